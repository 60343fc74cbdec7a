// The vector display's per-frame path: a screen update that erases the previous frame and draws
// a list of 1000 lines, plain and antialiased, on an 8-bit 640 x 480 screen; and one DVG list run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "video/avgdvg.h"
#include "video/generic.h"
#include "video/vector.h"
#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/screen.h"

namespace {

// Times two halves of vector drawing: painting a point list to a bitmap, and running a display
// list held in vector memory. Both benchmarks go through start, which rebuilds the shared Machine,
// palette and display from nothing, since the framework may call a benchmark function several
// times. The bitmap it returns belongs to the caller.
MachineConfig config;
DriverEntry driver;
u32 pens[256];

PixelBitmap *start(int antialias)
{
    // The display and pens of an earlier run are let go before Machine is zeroed and set up again.
    vector_display_stop();
    screen_release_pens();
    std::memset(Machine, 0, sizeof *Machine);
    config = MachineConfig{};
    config.total_colors = 16;
    Machine->config = &config;
    Machine->driver = &driver;
    Machine->color_depth = 8;
    Machine->visible_area = {0, 1024, 0, 768};
    std::vector<u8> rgb(16 * 3);
    for (int c = 0; c < 16; c++) {
        rgb[3 * c] = u8(c & 1 ? 255 : c * 8);
        rgb[3 * c + 1] = u8(c & 2 ? 255 : c * 4);
        rgb[3 * c + 2] = u8(c & 4 ? 255 : c * 2);
    }
    osd_setup_palette_pens(16, rgb.data(), pens, 0, nullptr, nullptr);
    Machine->pens = pens;
    core_options.antialias = antialias;
    core_options.translucency = 1;
    core_options.beam_width = antialias ? 0x18000 : 0x10000;
    core_options.vector_flicker = 0;
    vector_display_start();
    vector_coordinate_shift(16);
    return osd_alloc_bitmap(640, 480, 8);
}

void frame(int seed)
{
    vector_list_reset();
    for (int k = 0; k < 1000; k++) {
        // The seed moves every point from one frame to the next. With seed 0, k = 1 gives x = 97
        // and y = 61, both shifted left by 16 bits; every seventh point has intensity 0.
        int x = ((k * 97 + seed) % 1000) << 16, y = ((k * 61 + seed) % 740) << 16;
        vector_list_append_point(x, y, 1 + k % 15, k % 7 ? 200 : 0);
    }
}

void BM_VectorUpdate(benchmark::State &state)
{
    PixelBitmap *bitmap = start(int(state.range(0)));
    int seed = 0;
    for (auto _ : state) {
        frame(seed++);
        vector_screen_update(bitmap, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    osd_release_bitmap(bitmap);
    vector_display_stop();
}
BENCHMARK(BM_VectorUpdate)->Arg(0)->Arg(1);

void BM_DvgList(benchmark::State &state)
{
    PixelBitmap *bitmap = start(0);
    std::vector<u8> ram(0x4000, 0);
    // 1000 vectors of op 8 then a halt.
    for (int k = 0; k < 1000; k++) {
        // Each vector is two 16-bit words stored low byte first: k = 1 gives 0x8001 and 0x7007, so
        // the bytes 01 80 07 70. The operands stay below 300 and never reach the op bits.
        int w1 = 0x8000 | (k % 300), w2 = 0x7000 | ((k * 7) % 300);
        ram[4 * k] = u8(w1);
        ram[4 * k + 1] = u8(w1 >> 8);
        ram[4 * k + 2] = u8(w2);
        ram[4 * k + 3] = u8(w2 >> 8);
    }
    // Byte 4000 is 4 * 1000, right behind the last vector, so the list ends there.
    ram[4000] = 0x00;
    ram[4001] = 0xb0;
    vectorram = ram.data();
    vectorram_size = int(ram.size());
    vector_display_stop();
    avgdvg_setup(1);
    for (auto _ : state) avgdvg_run_dvg_list();
    state.SetItemsProcessed(state.iterations() * 1000);
    avgdvg_shutdown();
    osd_release_bitmap(bitmap);
}
BENCHMARK(BM_DvgList);

}  // namespace

BENCHMARK_MAIN();
