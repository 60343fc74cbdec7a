// Fakes of the machine core, console, PNG writer and log for the ROM-set tests, plus helpers
// for temporary folders and the path options.
#pragma once
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/types.h"

namespace romset_test {

extern std::vector<std::string> log_lines;   // every error_log_printf line
extern int full_refreshes;                   // screen_full_refresh calls
extern int tilemap_flip;                     // last tilemap_flip_assign flip (-1 none)
extern ClipRect osd_area;                    // last osd_change_visible_area
extern int png_result;                       // 0: png_save_bitmap writes; nonzero: it fails
extern int png_calls;
extern PixelBitmap png_last;                 // size and depth of the last bitmap written
extern std::vector<int> console_keys;        // keys console_read_key hands out (then -1)
extern int hiscore_allowed_value;
extern int selected_cpu;                     // memory_select_cpu's last argument
extern int fake_active_cpu;                       // what active_cpu_index reports
extern u8 cpu_ram[2][0x10000];               // the fake CPUs' address spaces
extern MachineConfig machine_config;         // two fake CPUs of type 2 (16-bit address, 8-bit data)
extern MachineInstance machine;

// Clears every fake, the machine record (Machine points at it) and the regions.
void reset();
// A fresh, empty temporary folder (removed by the next call or at exit).
std::string temp_folder();
// Writes a file (folders created).
void write_file(const std::string &path, const std::vector<u8> &data);
std::vector<u8> read_file(const std::string &path);
bool file_exists(const std::string &path);
// Sets a path option to a heap copy of the text.
void set_path(char **option, const std::string &value);
// Sets rompath and samplepath and splits them; empties the file-status and zip caches.
void use_paths(const std::string &roms, const std::string &samples = "");
bool log_contains(const std::string &text);
// Copies a fixture of tests/fixtures/romset to a path.
void copy_fixture(const std::string &fixture, const std::string &to);
std::string fixture(const std::string &name);

}  // namespace romset_test
