// Hot paths of the drawing cores: bitmap copies, scanline draws and element draws.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <vector>

#include "drawgfx.h"
#include "oslayer/bitmap.h"
#include "oslayer/osdepend.h"
#include "usrintrf.h"

// Services the drawing code calls, reduced to nothing.
static MachineInstance bench_machine;
static MachineConfig bench_config;
MachineInstance *Machine = &bench_machine;
u16 *shadow_table = nullptr;
PixelBitmap *priority_bitmap = nullptr;
void ui_popup_text(const char *, ...) {}
void error_log_printf(const char *, ...) {}
void osd_mark_dirty_blocks(int, int, int, int) {}

namespace {

struct Bitmap {
    PixelBitmap *b;
    Bitmap(int w, int h, int d) : b(osd_alloc_bitmap(w, h, d)) {}
    ~Bitmap() { osd_release_bitmap(b); }
};

void fill_pattern(PixelBitmap *b)
{
    for (int y = 0; y < b->height; y++)
        for (int x = 0; x < b->width; x++) {
            const u32 v = ((x * 7 + y * 13) & 15) * ((x ^ y) & 1);   // half of it pen 0
            if (b->depth == 8)
                static_cast<u8 *>(b->line[y])[x] = (u8)v;
            else
                static_cast<u16 *>(b->line[y])[x] = (u16)v;
        }
}

void BM_copybitmap(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    const u32 mode = (u32)state.range(1);
    const int flip = (int)state.range(2);
    bench_machine.config = &bench_config;
    Bitmap src(256, 256, depth), dest(256, 256, depth);
    fill_pattern(src.b);
    for (auto _ : state) {
        if (depth == 8)
            copybitmap_to8(dest.b, src.b, flip, 0, 0, 0, nullptr, mode, 0);
        else
            copybitmap_to16(dest.b, src.b, flip, 0, 0, 0, nullptr, mode, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_copybitmap)
    ->ArgNames({"depth", "mode", "flip_x"})
    ->Args({8, TRANS_OPAQUE_RAW, 0})
    ->Args({8, TRANS_OPAQUE_RAW, 1})
    ->Args({8, TRANS_PEN_RAW, 0})
    ->Args({8, TRANS_BLEND_RAW, 0})
    ->Args({16, TRANS_OPAQUE_RAW, 0})
    ->Args({16, TRANS_PEN_RAW, 0});

void BM_copyrozbitmap(benchmark::State &state)
{
    const int rotate = (int)state.range(0);
    const int wrap = (int)state.range(1);
    bench_machine.config = &bench_config;
    bench_machine.orientation = 0;
    Bitmap src(256, 256, 8), dest(256, 256, 8);
    fill_pattern(src.b);
    for (auto _ : state) {
        copyrozbitmap_to8(dest.b, src.b, 0x10000, 0x8000, 0xF000, rotate ? 0x1000 : 0,
                          rotate ? -0x1000 : 0, 0xF000, wrap, nullptr, TRANS_PEN, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_copyrozbitmap)->ArgNames({"rotate", "wrap"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Dozerod's use: 256 pixels through the palette bank's pens, no transparency.
void BM_scanline_draw8(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    bench_machine.config = &bench_config;
    bench_machine.orientation = (int)state.range(1);
    Bitmap dest(256, 256, depth);
    std::vector<u8> run(256);
    std::vector<u32> pens(256);
    for (int i = 0; i < 256; i++) {
        run[i] = (u8)(i * 5);
        pens[i] = 0x100 + i;
    }
    int y = 0;
    for (auto _ : state) {
        scanline_draw8(dest.b, 0, y, 256, run.data(), pens.data(), -1);
        y = (y + 1) & 255;
        benchmark::ClobberMemory();
    }
    bench_machine.orientation = 0;
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_scanline_draw8)
    ->ArgNames({"depth", "orientation"})
    ->Args({8, 0})
    ->Args({8, ORIENT_SWAP_XY | ORIENT_FLIP_X})
    ->Args({16, 0})
    ->Args({32, 0});

// Element draws through the core and the blitter family: 16 x 16 elements over a 256 x 256
// bitmap, partly clipped at the edges.
void BM_drawgfx(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    const u32 mode = (u32)state.range(1);
    bench_machine.config = &bench_config;
    bench_machine.orientation = 0;
    GfxSetLayout layout{};
    layout.width = 16;
    layout.height = 16;
    layout.total = 64;
    layout.planes = 4;
    for (int p = 0; p < 4; p++)
        layout.plane_offset[p] = p;
    for (int i = 0; i < 16; i++) {
        layout.x_offset[i] = i * 4;
        layout.y_offset[i] = i * 64;
    }
    layout.element_stride = 1024;
    std::vector<u8> rom(64 * 128);
    for (size_t i = 0; i < rom.size(); i++)
        rom[i] = (u8)(i * 37 + (i >> 3));
    GfxSet *gfx = gfx_decode(rom.data(), &layout);
    std::vector<u32> colortable(16 * 16);
    for (size_t i = 0; i < colortable.size(); i++)
        colortable[i] = (u32)i;
    gfx->colortable = colortable.data();
    gfx->color_code_count = 16;
    Bitmap dest(256, 256, depth);
    u32 n = 0;
    for (auto _ : state) {
        const int sx = (int)(n * 29 % 272) - 8, sy = (int)(n * 53 % 272) - 8;
        if (depth == 8)
            drawgfx_to8(dest.b, gfx, n & 63, n & 15, n & 1, n & 2, sx, sy, nullptr, mode, 0,
                        nullptr, 0);
        else
            drawgfx_to16(dest.b, gfx, n & 63, n & 15, n & 1, n & 2, sx, sy, nullptr, mode, 0,
                         nullptr, 0);
        n++;
        benchmark::ClobberMemory();
    }
    gfx_free(gfx);
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_drawgfx)
    ->ArgNames({"depth", "mode"})
    ->Args({8, TRANS_OPAQUE})
    ->Args({8, TRANS_PEN})
    ->Args({16, TRANS_OPAQUE})
    ->Args({16, TRANS_PEN});

} // namespace
