// A vector machine for the display and generator tests: eight colours on an 8-bit 256 x 256
// screen whose visible area maps vector coordinates one to one onto pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "video/vector.h"
#include "core/coreopts.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "oslayer/screen.h"
#include "video/vector_fakes.h"

struct VectorFixture : ::testing::Test {
    MachineConfig config{};
    DriverEntry driver{};
    u32 pens[256] = {};
    PixelBitmap *bitmap = nullptr;
    // black, dim red, dim green, red, green, yellow, dim yellow, blue
    std::vector<u8> rgb = {0, 0, 0, 128, 0, 0, 0, 128, 0, 255, 0, 0,
                           0, 255, 0, 255, 255, 0, 128, 128, 0, 0, 0, 255};

    void SetUp() override
    {
        fakes::reset();
        vectorfakes::timer_delays.clear();
        std::memset(Machine, 0, sizeof *Machine);
        std::memset(dirty_grid, 0, sizeof dirty_grid);
        config.total_colors = 8;
        config.screen_width = config.screen_height = 256;
        Machine->config = &config;
        Machine->driver = &driver;
        Machine->color_depth = 8;
        Machine->visible_area = {0, 256, 0, 256};
        Machine->pens = pens;
        core_options.antialias = 0;
        core_options.translucency = 1;
        core_options.beam_width = 0x10000;
        core_options.vector_flicker = 0;
        vector_intensity_store(1.5f);
        vector_gamma_store(1.2f);
        ASSERT_EQ(0, osd_setup_palette_pens(8, rgb.data(), pens, 0, nullptr, nullptr));
        bitmap = osd_alloc_bitmap(256, 256, 8);
        clear_screen();
    }
    void TearDown() override
    {
        vector_display_stop();
        osd_release_bitmap(bitmap);
        screen_release_pens();
        Machine->pens = nullptr;
    }
    void clear_screen()
    {
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) vector_pixel_put8(bitmap, x, y, pens[0]);
    }
    void start()
    {
        ASSERT_EQ(0, vector_display_start());
        vector_coordinate_shift(16);
    }
    u32 at(int x, int y) { return vector_pixel_get8(bitmap, x, y); }
    // Pixels that are not the background.
    std::vector<std::pair<int, int>> lit()
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++)
                if (at(x, y) != pens[0]) out.push_back({x, y});
        return out;
    }
    static int dirty_blocks()
    {
        int n = 0;
        for (u8 b : dirty_grid) n += b != 0;
        return n;
    }
    // One frame: a move to (x0, y0) and a line to (x1, y1) of colour c.
    void line(int x0, int y0, int x1, int y1, int c)
    {
        vector_list_append_point(x0 << 16, y0 << 16, c, 0);
        vector_list_append_point(x1 << 16, y1 << 16, c, 255);
    }
};
