// A game display on the headless window under the virtual clock: 1 ms ticks that advance with
// every read, a 60 Hz game, a 256 x 240 8-bit screen shown in a framed window.
#pragma once
#include <gtest/gtest.h>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "oslayer/dinput.h"
#include "display/display_fakes.h"
#include "display/display_machine.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/events.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/platform/ostime.h"
#include "oslayer/screen.h"
#include "oslayer/ticker.h"
#include "oslayer/video.h"
#include "oslayer/window.h"

// The cycle counter of the tests: microseconds of virtual time, one more at every read (so
// that the throttle's busy wait makes progress); tests advance it to stand for slow frames.
inline u64 fixture_ticks;
inline u64 fixture_step = 1;
inline u64 fixture_reads;
inline u64 fixture_tick_reader() {
    fixture_reads++;
    return fixture_ticks += fixture_step;
}
// The throttle's sleep under the virtual clock: the time asked for passes, plus an overrun that
// a test may set (a host that wakes late); the sleeps are counted.
inline s64 fixture_sleep_overrun;
inline int fixture_sleeps;
inline void fixture_tick_sleep(s64 ticks) {
    fixture_sleeps++;
    fixture_ticks += static_cast<u64>(ticks + fixture_sleep_overrun);
}

class DisplayFixture : public testing::Test {
protected:
    MachineConfig config{};
    DriverEntry driver{};
    PixelBitmap *bitmap = nullptr;

    void SetUp() override {
        displayfakes::reset();
        host_window_use_headless(1);
        host_headless_reset();
        input_devices_use_headless(1);
        input_headless_reset();
        ostime_virtual_begin(100000, 0, 1000, 0);
        fixture_ticks = 100000000;
        fixture_step = 1;
        tick_reader = fixture_tick_reader;
        tick_rate = 1000000;
        fixture_reads = 0;
        tick_sleep = fixture_tick_sleep;
        fixture_sleep_overrun = 0;
        fixture_sleeps = 0;
        window = 1;
        ddraw = 0;
        hwstretch = 0;
        maximize = 0;
        keepaspect = 1;
        scanlines = 0;
        throttle = 1;
        autoframeskip = 0;
        frameskip = 0;
        dirty = 0;
        syncrefresh = 0;
        frames_to_run = 0;
        resolution_width = resolution_height = resolution_depth = 0;
        force_escape = 0;
        video_reset_state();
        window_reset_state();
        display_machine_install(config, driver);
    }
    void TearDown() override {
        if (bitmap) {
            osd_teardown_display();
            osd_release_bitmap(bitmap);
        }
        osd_stop_system();
        ostime_virtual_end();
        Machine->driver = nullptr;
        Machine->config = nullptr;
        host_window_use_headless(0);
        input_devices_use_headless(0);
        force_escape = 0;
        tick_sleep = sleep_ticks;
    }
    // Starts the system and opens a width x height display of that depth, with the visible
    // area set as the core's first change does.
    void open(int width = 256, int height = 240, int depth = 8, int attributes = 0) {
        ASSERT_EQ(osd_start_system(), 0);
        ASSERT_EQ(osd_open_display(width, height, depth, 60, attributes, 0), 0);
        bitmap = osd_alloc_bitmap(width, height, depth);
        ASSERT_NE(bitmap, nullptr);
        osd_change_visible_area(0, width - 1, 0, height - 1);
    }
};
