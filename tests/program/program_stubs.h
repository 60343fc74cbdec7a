// What the program tests' stand-ins record.
#pragma once
#include <string>

namespace program_test {
extern std::string decomposed_rom_path;
extern std::string decomposed_sample_path;
extern int frontend_calls;
}  // namespace program_test
