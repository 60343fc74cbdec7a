// The game the display tests and benchmarks open their display for: a 60 Hz game named
// "dozerod" with an 8-bit screen; and the display the benchmarks present.
#pragma once
#include <cstdlib>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/window.h"

// Fills in the records (kept by the caller for as long as the display is open) and makes them
// the running machine's.
inline void display_machine_install(MachineConfig &config, DriverEntry &driver) {
    config.frame_rate = 60.0f;
    driver.name = "dozerod";
    driver.description = "Dozerod";
    driver.config = &config;
    Machine->driver = &driver;
    Machine->config = &config;
    Machine->color_depth = 8;
}

// For the benchmarks, after they set the display options: SDL's offscreen driver, the game
// above, headless input, and the system started with a 256 x 240 8-bit display open and a
// bitmap of that size holding diagonal bands (x ^ y) over a palette of three ramps; null when
// the display does not open. display_bench_close() closes what it opened.
inline PixelBitmap *display_bench_open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    static MachineConfig config{};
    static DriverEntry driver{};
    display_machine_install(config, driver);
    input_devices_use_headless(1);
    if (osd_start_system() != 0 || osd_open_display(256, 240, 8, 60, 0, 0) != 0)
        return nullptr;
    PixelBitmap *bitmap = osd_alloc_bitmap(256, 240, 8);
    osd_change_visible_area(0, 255, 0, 239);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++) static_cast<u8 *>(bitmap->line[y])[x] = static_cast<u8>(x ^ y);
    for (int i = 0; i < 256; i++) set_palette_entry(i, static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 3));
    return bitmap;
}

inline void display_bench_close(PixelBitmap *bitmap) {
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    osd_stop_system();
}
