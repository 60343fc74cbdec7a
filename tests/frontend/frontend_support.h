// Helpers of the front-end unit tests: fixture paths, temporary folders, the path options and
// the text a writer leaves in a stream.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace frontend_test {

// tests/fixtures/frontend/<name>
std::string fixture(const std::string &name);
// A fresh, empty temporary folder (removed at exit).
std::string temp_folder();
void write_file(const std::string &path, const std::string &bytes);
// Sets rompath and samplepath, splits them and empties the file-status and zip caches.
void use_paths(const std::string &roms, const std::string &samples = "");
// What fn writes into a stream.
std::string capture(const std::function<void(FILE *)> &fn);
// Runs fn with the working folder changed to dir.
void in_folder(const std::string &dir, const std::function<void()> &fn);
// The index of the game in driver_table, or -1.
int game_index(const char *name);

// The lines collect_report_line received (tests clear it first).
extern std::vector<std::string> report_lines;
int collect_report_line(const char *format, ...);

}  // namespace frontend_test
