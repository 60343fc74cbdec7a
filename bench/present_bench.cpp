// Presenting one 256 x 240 8-bit frame in the SDL2 window with SDL's offscreen driver: the blit
// into the drawing buffer, its copy into the window's canvas and the one texture upload and
// present, in frames per second (counter fps).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bitmap.h"
#include "config.h"
#include "driver.h"
#include "osdepend.h"
#include "platform/host_window.h"
#include "platform/input_devices.h"
#include "screen.h"
#include "video.h"
#include "window.h"

namespace {

void BM_PresentFrame256x240x8(benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    static MachineConfig config{};
    static DriverEntry driver{};
    config.frame_rate = 60.0f;
    driver.name = "dozerod";
    driver.description = "Dozerod";
    driver.config = &config;
    Machine->driver = &driver;
    Machine->config = &config;
    Machine->color_depth = 8;
    window = 1;
    ddraw = 0;
    hwstretch = 0;
    maximize = 0;
    dirty = 0;
    input_devices_use_headless(1);
    if (osd_start_system() != 0 || osd_open_display(256, 240, 8, 60, 0, 0) != 0) {
        state.SkipWithError("no window");
        return;
    }
    PixelBitmap *bitmap = osd_alloc_bitmap(256, 240, 8);
    osd_change_visible_area(0, 255, 0, 239);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++) static_cast<u8 *>(bitmap->line[y])[x] = static_cast<u8>(x ^ y);
    for (int i = 0; i < 256; i++) set_palette_entry(i, static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 3));
    // Through the drawing path itself: present_frame leaves out a window nobody can see.
    for (auto _ : state) present_with_gdi(bitmap, 0);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    osd_stop_system();
}
BENCHMARK(BM_PresentFrame256x240x8)->Unit(benchmark::kMicrosecond);

}  // namespace
