// The colour and screen-memory hot paths: dirty-block marking (once per drawn element or
// pixel), the per-frame palette update of a shared 8-bit palette, the 16-bit pen lookups after
// a gamma change, and a Dozerod-sized PNG snapshot written and read back.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "video/palette.h"
#include "video/png.h"
#include "oslayer/screen.h"
#include "core/state.h"
#include "core/run.h"

namespace {

// Times the colour and screen-memory paths on a game made up in memory. The palette and PNG
// benchmarks first call start_game, which clears what the last one left, fills Machine and builds
// the pens; the dirty-block benchmarks set only the visible area they need. The PNG pair draws a
// patterned screen through those pens and writes or reads it through the fake file layer, whose
// records are emptied in every iteration.
MachineConfig config;
DriverEntry driver;
std::vector<u8> game_rgb;

void game_palette(u8 *palette, u16 *, const u8 *)
{
    std::memcpy(palette, game_rgb.data(), game_rgb.size());
}

void start_game(int depth, u32 colors, u32 video_flags)
{
    // Palette, pens and registered state from the previous benchmark are dropped before Machine is
    // zeroed beneath them.
    palette_close();
    screen_release_pens();
    state_registry_clear();
    fakes::reset();
    std::memset(Machine, 0, sizeof *Machine);
    config = MachineConfig{};
    driver = DriverEntry{};
    driver.name = "bench";
    driver.manufacturer = "Tarvo";
    driver.description = "Bench";
    config.total_colors = colors;
    config.video_flags = video_flags;
    config.on_palette_init = game_palette;
    Machine->config = &config;
    Machine->driver = &driver;
    Machine->color_depth = depth;
    direct_rgb_active = 0;
    // Must be filled before palette_open and palette_build_pens, because game_palette copies from
    // it, taking its whole size: 3 bytes for each colour.
    game_rgb.resize(3 * (size_t)colors);
    for (u32 i = 0; i < colors; i++) {
        // The casts wrap at 256: colour 7 gets red 259 - 256 = 3, green 77 and blue 0. The first
        // 2048 colours are all different; with 4096, each one occurs twice.
        game_rgb[3 * i] = static_cast<u8>(i * 37);
        game_rgb[3 * i + 1] = static_cast<u8>(i * 11);
        game_rgb[3 * i + 2] = static_cast<u8>(i >> 3);
    }
    palette_open();
    palette_build_pens();
}

void BM_MarkDirtyBlocks_Element(benchmark::State &state)
{
    display_visible_area = ClipRect{0, 255, 0, 239};
    display_visible_width = 256;
    display_visible_height = 240;
    int x = 0, y = 0;
    for (auto _ : state) {
        // x reaches 255 and y 239, so some 16 x 16 elements run past the right and bottom edges of
        // the visible area, up to 270 and 254.
        osd_mark_dirty_blocks(x, y, x + 15, y + 15);
        x = (x + 37) & 255;
        y = (y + 23) % 240;
        benchmark::DoNotOptimize(dirty_grid[0]);
    }
}
BENCHMARK(BM_MarkDirtyBlocks_Element);

void BM_MarkDirtyBlocks_Pixel(benchmark::State &state)
{
    display_visible_area = ClipRect{0, 255, 0, 239};
    display_visible_width = 256;
    display_visible_height = 240;
    int x = 0, y = 0;
    for (auto _ : state) {
        osd_mark_dirty_blocks(x, y, x, y);
        x = (x + 37) & 255;
        y = (y + 23) % 240;
        benchmark::DoNotOptimize(dirty_grid[0]);
    }
}
BENCHMARK(BM_MarkDirtyBlocks_Pixel);

// One frame of a modifiable 8-bit palette of 2048 colours with 200 in use, `changed` of them
// given new colours each frame.
void BM_PaletteApplyChanges_Pens8(benchmark::State &state)
{
    const int changed = static_cast<int>(state.range(0));
    start_game(8, 2048, VIDEO_MODIFIES_PALETTE);
    std::memset(palette_color_flags, 0, 2048);
    // Flags the first 200 of the 2048 colours as in use. The call after it applies the starting
    // palette outside the timed loop.
    std::memset(palette_color_flags, CF_VISIBLE | CF_CACHED, 200);
    palette_apply_changes();
    u8 shade = 0;
    for (auto _ : state) {
        // With 16 changes the indices are 0, 7, up to 105: all distinct and all among the 200 in
        // use. The shade differs from the previous frame's, even when it wraps from 255 to 0, so
        // each change is a real one.
        for (int i = 0; i < changed; i++)
            palette_change_color(i * 7 % 200, shade, static_cast<u8>(i), 40);
        shade++;
        benchmark::DoNotOptimize(palette_apply_changes());
    }
}
BENCHMARK(BM_PaletteApplyChanges_Pens8)->Arg(0)->Arg(16);

// A brightness change on a 16-bit screen of 4096 colours: every lookup entry rebuilt.
void BM_UpdatePenLookups16(benchmark::State &state)
{
    start_game(16, 4096, 0);
    for (auto _ : state) {
        // Marked inside the loop so that each iteration begins with every pen dirty.
        mark_all_pens_dirty();
        refresh_gamma_table();
        update_pen_lookups();
        benchmark::DoNotOptimize(pen_lookup16[5]);
    }
}
BENCHMARK(BM_UpdatePenLookups16);

PixelBitmap *dozerod_screen()
{
    PixelBitmap *bitmap = osd_alloc_bitmap(256, 240, 8);
    // Draws cells 8 pixels wide and 4 high from 32 pens: x = 20, y = 9 gives 2 ^ 2 = 0.
    // Machine->pens is read here, so start_game must have run; the caller releases the bitmap.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++)
            static_cast<u8 *>(bitmap->line[y])[x] =
                static_cast<u8>(Machine->pens[((x / 8) ^ (y / 4)) & 31]);
    return bitmap;
}

void BM_PngSaveSnapshot(benchmark::State &state)
{
    start_game(8, 2048, 0);
    PixelBitmap *bitmap = dozerod_screen();
    for (auto _ : state) {
        FakeFileHandle *file = osd_fopen("bench", "snap.png", FT_SNAPSHOT, 1);
        benchmark::DoNotOptimize(png_save_bitmap(file, bitmap));
        osd_file_close(file);
        // The fakes' records would otherwise pile up over the iterations.
        fakes::log_lines.clear();
        fakes::calls.clear();
    }
    osd_release_bitmap(bitmap);
}
BENCHMARK(BM_PngSaveSnapshot)->Unit(benchmark::kMicrosecond);

void BM_PngParse(benchmark::State &state)
{
    start_game(8, 2048, 0);
    PixelBitmap *bitmap = dozerod_screen();
    // The snapshot is written once, outside the timing; each iteration below opens it again for
    // reading.
    FakeFileHandle *out = osd_fopen("bench", "snap.png", FT_SNAPSHOT, 1);
    png_save_bitmap(out, bitmap);
    osd_file_close(out);
    osd_release_bitmap(bitmap);
    for (auto _ : state) {
        FakeFileHandle *file = osd_fopen("bench", "snap.png", FT_SNAPSHOT, 0);
        // Zeroed so that a buffer the parser leaves unset is a null pointer, which free accepts.
        PngInfo info{};
        benchmark::DoNotOptimize(png_parse_file(file, &info));
        osd_file_close(file);
        std::free(info.image);
        std::free(info.palette);
        std::free(info.transparency);
        fakes::log_lines.clear();
        fakes::calls.clear();
    }
}
BENCHMARK(BM_PngParse)->Unit(benchmark::kMicrosecond);

}  // namespace
