// Presenting one 256 x 240 8-bit frame in the SDL2 window with SDL's offscreen driver: the blit
// into the drawing buffer, its copy into a streaming texture of the picture's size and the one
// present, in frames per second (counter fps).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "display/display_machine.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/screen.h"
#include "oslayer/video.h"
#include "oslayer/window.h"

namespace {

void BM_PresentFrame256x240x8(benchmark::State &state) {
    window = 1;
    ddraw = 0;
    hwstretch = 0;
    maximize = 0;
    dirty = 0;
    PixelBitmap *bitmap = display_bench_open();
    if (!bitmap) {
        state.SkipWithError("no window");
        return;
    }
    // Through the drawing path itself: present_frame leaves out a window nobody can see.
    for (auto _ : state) present_with_gdi(bitmap, 0);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    display_bench_close(bitmap);
}
BENCHMARK(BM_PresentFrame256x240x8)->Unit(benchmark::kMicrosecond);

}  // namespace
