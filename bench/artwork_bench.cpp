// The artwork hot path: composing a backdrop (8-bit) and a tinted overlay (16-bit) with a
// Dozerod-sized 256 x 256 screen once per drawn frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/artwork.h"
#include "video/artwork_internal.h"
#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "oslayer/screen.h"

namespace {

// Times artwork_compose over a 256 x 256 screen, once with a backdrop at 8 bits and once with an
// overlay at 16. Each benchmark calls start() to rebuild these shared globals, sets up its
// artwork, refreshes the pens, composes in the timed loop and shuts the artwork down. Machine and
// shadow_palette keep raw pointers into the globals, so they have to outlive each run.
MachineInstance machine;
MachineConfig config;
DriverEntry driver;
std::vector<u32> pens;
std::vector<u8> shadow;

void start(int depth, int colors)
{
    artwork_shutdown();
    // The old screen has to go before machine is reset, which overwrites the pointer to it.
    osd_release_bitmap(machine.screen_bitmap);
    machine = MachineInstance{};
    config = MachineConfig{};
    driver = DriverEntry{};
    driver.name = "bench";
    driver.config = &config;
    config.total_colors = (u32)colors;
    machine.driver = &driver;
    machine.config = &config;
    machine.color_depth = depth;
    machine.screen_bitmap = osd_alloc_bitmap(256, 256, depth);
    pens.resize((size_t)colors);
    shadow.resize((size_t)colors * 3);
    for (int i = 0; i < colors; i++) {
        pens[(size_t)i] = (u32)i;
        // Three bytes per pen, each wrapping at 256: pen 40 gets 280 - 256 = 24, 520 - 512 = 8 and
        // 120.
        shadow[(size_t)i * 3 + 0] = (u8)(i * 7);
        shadow[(size_t)i * 3 + 1] = (u8)(i * 13);
        shadow[(size_t)i * 3 + 2] = (u8)(i * 3);
    }
    // Taken after the resize, which may move the storage.
    machine.pens = pens.data();
    shadow_palette = shadow.data();
    shadow_pen_count = colors;
    Machine = &machine;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            artwork_put(machine.screen_bitmap, x, y, (u32)((x * 5 + y * 3) % 16));
}

const OverlayElement elements[] = {
    {0, 255, 0, 255, 255, 255, 255, 0},
    {0, 255, 0, 63, 255, 40, 40, 160},
    {0, 255, 192, 255, 40, 255, 40, 160},
    {128, 60, 128, OVERLAY_BLENDED_CIRCLE, 40, 40, 255, 120},
    {-1, 0, 0, 0, 0, 0, 0, 0},
};

void BM_BackdropCompose8(benchmark::State &state)
{
    start(8, 256);
    artwork_alloc_bitmaps(256, 256, &artwork_backdrop);
    // The screen drawn by start() uses pens 0 to 15, so the backdrop's begin just past them.
    artwork_backdrop->first_pen = 16;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            artwork_put(artwork_backdrop->index_bitmap, x, y, (u32)((x + y) % 200));
    artwork_create_output(256, 256);
    artwork_refresh_pens();
    for (auto _ : state) {
        artwork_compose(artwork_bitmap, machine.screen_bitmap, 0);
        benchmark::DoNotOptimize(artwork_bitmap->line[0]);
    }
    artwork_shutdown();
}
BENCHMARK(BM_BackdropCompose8);

void BM_OverlayCompose16(benchmark::State &state)
{
    // Room for the 16 screen pens plus the 32768 passed to overlay_create.
    start(16, 32768 + 16);
    overlay_create(elements, 16, 32768);
    artwork_refresh_pens();
    for (auto _ : state) {
        artwork_compose(artwork_bitmap, machine.screen_bitmap, 0);
        benchmark::DoNotOptimize(artwork_bitmap->line[0]);
    }
    artwork_shutdown();
}
BENCHMARK(BM_OverlayCompose16);

}  // namespace
