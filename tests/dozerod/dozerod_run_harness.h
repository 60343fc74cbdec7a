// Whole in-process runs of the Dozerod test ROM set for tests: the run sequence with the headless
// window, input devices and audio, every folder the program writes under one temporary root, the
// keys that pass the start-up screens, and the screen read back as colours.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"

namespace dozerod_run {

// PC scan codes of the keys the scripts press.
enum : int {
    KEY_O = 0x18, KEY_K = 0x25, KEY_ENTER = 0x1c, KEY_5 = 0x06, KEY_1 = 0x02, KEY_LCTRL = 0x1d,
};

// The colours (0xRRGGBB) of one line of the screen bitmap: the colours the pens stand for, so that
// what is compared does not depend on how pens were allotted. Empty without a screen.
std::vector<u32> screen_line_colours(int y);
// The CRC of each screen line's colours.
std::vector<u32> screen_hash();

std::vector<u8> read_file(const std::string &path);

// Called first by a keyboard-read hook: before the game's first frame the start-up screens wait
// for keys (O then K for the legal notice, then any key for the information screens), which this
// presses, each for two reads and let go for two, and returns true. At the first read of the
// game's frames it lets them go and returns false, as it does from then on.
bool pass_startup_screens(int reads);

// A run's fixture: a fresh temporary root for the folders, the test ROM set, no throttle, no
// prompts, the headless window, audio and input devices (a keyboard).
class Fixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Back to a fresh headless input script with this keyboard-read hook.
    static void script_with(void (*hook)(int reads));
    // Runs the game for the frame limit; returns game_run's result, with the console in console.
    int run(int frames);
    std::string root, console;
};

}  // namespace dozerod_run
