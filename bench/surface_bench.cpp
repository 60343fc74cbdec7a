// Presenting one 256 x 240 8-bit frame through the surface output with SDL's offscreen driver:
// the blit into the locked surface (straight at scale 1 in a window, or into the stretch
// surface and stretched over a full-screen mode), its copy into the window's canvas and the
// one texture upload and present, in frames per second (counter fps).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "display/display_machine.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/display_surface.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/screen.h"
#include "oslayer/surface_output.h"
#include "oslayer/video.h"
#include "oslayer/window.h"

namespace {

void BM_SurfacePresent256x240x8(benchmark::State &state) {
    window = state.range(0) ? 0 : 1;
    hwstretch = state.range(0);
    ddraw = 1;
    switchres = switchbpp = 0;
    maximize = 0;
    dirty = 0;
    throttle = 0;
    PixelBitmap *bitmap = display_bench_open();
    if (!bitmap) {
        state.SkipWithError("no window");
        return;
    }
    if (!directdraw_running()) {
        state.SkipWithError("no display surfaces");
    } else {
        present_with_directdraw(bitmap, 1);
        for (auto _ : state) present_with_directdraw(bitmap, 0);
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    display_bench_close(bitmap);
}
// 0: a window, straight into the surface; 1: full screen, stretched from the stretch surface.
BENCHMARK(BM_SurfacePresent256x240x8)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
