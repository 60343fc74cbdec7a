// Tilemap painting and sprite drawing: a 256 x 256 layer of 8 x 8 tiles painted onto a
// 256 x 224 screen opaque and masked at depths 8 and 16, and 64 plain 16 x 16 sprites.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "draw/drawgfx.h"
#include "video/palette.h"
#include "video/sprite.h"
#include "core/state.h"
#include "video/tilemap.h"

// Times a full-screen tilemap paint and the preparing and painting of 64 sprites on a small
// machine built in memory. Each benchmark calls setup, which fills the shared Machine with
// identity colour tables, a pen pattern and a screen bitmap, then runs its loop on that state and
// calls teardown to release it. The palette usage and save-state hooks are empty here, so their
// bookkeeping adds no work to the measured times.
u8 *palette_color_flags;
const u8 *alpha_source_row;
const u8 *alpha_dest_row;
void state_save_add_postload(SaveStateCallback) {}
void palette_usage_add_mask(int, u32, int) {}
void palette_usage_remove_mask(int, u32, int) {}
void palette_usage_add_pixels(int, int, const u8 *, int) {}
void palette_usage_remove_pixels(int, int, const u8 *, int) {}

namespace {

MachineConfig config;
std::vector<u32> pen_table(64);
std::vector<u16> color_table(64);
u8 pens[64 * 64];

void setup(int depth)
{
    config.total_colors = 64;
    config.colortable_length = 64;
    for (int i = 0; i < 64; i++) {
        pen_table[i] = i;
        color_table[i] = static_cast<u16>(i);
    }
    *Machine = MachineInstance{};
    Machine->config = &config;
    Machine->pen_colortable = pen_table.data();
    Machine->driver_colortable = color_table.data();
    Machine->screen_bitmap = osd_alloc_bitmap(256, 224, depth);
    Machine->visible_area = {0, 255, 0, 223};
    for (int i = 0; i < 64 * 64; i++)
        pens[i] = static_cast<u8>((i * 7 + i / 13) % 16);
    tilemap_system_start();
}

void teardown()
{
    tilemap_system_stop();
    // Machine holds the pointer to the bitmap, so the release has to come before the reset below
    // clears it.
    osd_release_bitmap(Machine->screen_bitmap);
    *Machine = MachineInstance{};
}

void tile_info_fn(u32 offset)
{
    // Cycles through 64 patterns of 64 pens: offset 65 gives pattern 1, at byte 64. The last
    // pattern starts at 63 * 64 = 4032, so a tile stays inside the 4096-byte array.
    tile_info.pen_data = pens + (offset % 64) * 64;
    tile_info.pal_data = Machine->pen_colortable;
    tile_info.pens_used = 0;
    tile_info.flags = offset & 3;
    tile_info.priority = 0;
}

void BM_TilemapPaint(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    const u32 type = state.range(1) ? TILEMAP_TYPE_TRANSPARENT : TILEMAP_TYPE_OPAQUE;
    setup(depth);
    Tilemap *tm = tilemap_new(tile_info_fn, tilemap_scan_by_rows, type, 8, 8, 32, 32);
    tilemap_transparent_pen_assign(tm, 0);
    tilemap_row_scroll_x(tm, 0, 13);
    tilemap_col_scroll_y(tm, 0, 7);
    for (auto _ : state) {
        tilemap_update_visible(tm);
        tilemap_paint(Machine->screen_bitmap, tm, 0, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 224);
    teardown();
}
BENCHMARK(BM_TilemapPaint)->Args({8, 0})->Args({8, 1})->Args({16, 0})->Args({16, 1});

void BM_SpritePrepareAndPaint(benchmark::State &state)
{
    setup(8);
    sprite_clip_setup();
    SpriteList *list = sprite_list_new(64, 0);
    list->kind = SPRITE_KIND_PLAIN;
    list->mask_priority_limit = 1;
    for (auto _ : state) {
        for (int i = 0; i < 64; i++) {
            Sprite &s = list->sprites[i];
            // Every sprite is reset and refilled in each iteration, so this work is part of the
            // measured time.
            s = Sprite{};
            s.priority = i & 1;
            s.flags = SPRITE_VISIBLE | (i & 3);
            s.pen_data = pens;
            s.line_offset = 64;
            s.pal_data = Machine->pen_colortable;
            s.tile_width = s.tile_height = s.total_width = s.total_height = 16;
            // x stays below 240 and y below 208, so a 16 x 16 sprite lies wholly on the 256 x 224
            // screen.
            s.x = (i * 37) % 240;
            s.y = (i * 53) % 208;
        }
        sprite_lists_prepare_all();
        // One call for each of the two priorities given out above, 32 sprites apiece.
        sprite_list_paint(list, 0);
        sprite_list_paint(list, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
    sprite_lists_free();
    teardown();
}
BENCHMARK(BM_SpritePrepareAndPaint);

} // namespace
