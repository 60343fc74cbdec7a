// Colour depth and orientation choices of the game run sequence.
#include <gtest/gtest.h>

#include "core/driver.h"
#include "core/run.h"

namespace {

TEST(ColorDepth, DefaultsAndBitsPerPixelOption) {
    struct Case {
        u32 video_flags;
        u32 driver_flags;
        int bpp;
        int depth;
    } cases[] = {
        // defaults
        {0, 0, 0, 8},
        {0, DF_NEEDS_16BIT, 0, 16},
        {VF_DIRECT_RGB, 0, 0, 15},
        {VF_DIRECT_RGB | VF_RGB_32, 0, 0, 32},
        {VF_RGB_32, 0, 0, 8},                        // RGB_32 alone means nothing
        // 8 always gives 8
        {VF_DIRECT_RGB | VF_RGB_32, 0, 8, 8},
        {0, DF_NEEDS_16BIT, 8, 8},
        // 16 only for pen-based games
        {0, 0, 16, 16},
        {VF_DIRECT_RGB, 0, 16, 15},
        {VF_DIRECT_RGB | VF_RGB_32, 0, 16, 32},
        // 15 and 32 only for direct-colour games
        {0, 0, 15, 8},
        {0, DF_NEEDS_16BIT, 32, 16},
        {VF_DIRECT_RGB, 0, 32, 32},
        {VF_DIRECT_RGB | VF_RGB_32, 0, 15, 15},
        // other values keep the default
        {0, DF_NEEDS_16BIT, 24, 16},
        {VF_DIRECT_RGB, 0, -1, 15},
    };
    for (const Case &c : cases) {
        MachineConfig config{};
        config.video_flags = c.video_flags;
        DriverEntry drv{};
        drv.config = &config;
        drv.flags = c.driver_flags;
        EXPECT_EQ(c.depth, color_depth_choose(&drv, c.bpp))
            << "video " << c.video_flags << " flags " << c.driver_flags << " bpp " << c.bpp;
    }
}

TEST(Orientation, OptionsApplyInOrderToBothOrientations) {
    struct Case {
        u32 flags;
        int norotate, ror, rol, flipx, flipy;
        int orientation, ui;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {ROT90, 0, 0, 0, 0, 0, 5, 0},
        {ORIENT_FLIP_X, 0, 1, 0, 0, 0, 7, 5},   // exchanged to FLIP_Y, then XOR 5
        {0, 0, 1, 0, 0, 0, 5, 5},
        {0, 0, 1, 1, 0, 0, 0, 0},               // ror and rol cancel out
        {ORIENT_FLIP_Y, 0, 0, 1, 0, 0, 7, 6},   // exchanged to FLIP_X, then XOR 6
        {ROT180, 0, 1, 0, 0, 0, 6, 5},          // both flips: no exchange
        {ROT90, 1, 0, 0, 0, 0, 0, 0},           // norotate clears only the game's value
        {ROT90, 1, 1, 0, 0, 0, 5, 5},
        {ROT270, 1, 0, 0, 1, 1, 3, 3},
        {0, 0, 0, 0, 1, 0, 1, 1},
        {ROT90, 0, 0, 0, 1, 1, 6, 3},
        {ORIENT_SWAP_XY | 0x0008, 0, 0, 0, 0, 0, 4, 0},   // only the orientation bits count
    };
    for (const Case &c : cases) {
        int o = -1, ui = -1;
        orientation_choose(c.flags, c.norotate, c.ror, c.rol, c.flipx, c.flipy, &o, &ui);
        EXPECT_EQ(c.orientation, o) << "flags " << c.flags << " ror " << c.ror << " rol " << c.rol;
        EXPECT_EQ(c.ui, ui) << "flags " << c.flags << " ror " << c.ror << " rol " << c.rol;
    }
}

}  // namespace
