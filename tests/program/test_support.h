// Helpers of the program tests: temporary folders and small files.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace program_test {

// A new empty folder under the system's temporary folder.
inline std::string make_temp_folder() {
    char pattern[] = "/tmp/zovi_program_XXXXXX";
    char *dir = mkdtemp(pattern);
    return dir ? dir : "";
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void remove_folder(const std::string &dir) {
    if (dir.size() > 5) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

}  // namespace program_test
