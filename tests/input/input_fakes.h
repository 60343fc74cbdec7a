// The fakes of the input system's neighbours (input_fakes.cpp) and what they record.
#pragma once
#include <vector>

#include "core/types.h"

namespace input_test {
extern double frame_fraction;           // what frame_position_scale scales by (0-1)
extern int reset_pulses;                // cpu_drive_reset_line(0, pulse) calls
extern std::vector<u8> mixer_block;     // the 32 bytes mixer_save_settings writes
extern std::vector<u8> mixer_loaded;    // what the last mixer_load_settings read
extern int mixer_load_calls;
}  // namespace input_test
