// Folder options for whole runs in tests: every folder the program writes to is put under one
// temporary root.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "oslayer/config.h"
#include "oslayer/fileio.h"

namespace run_folders {

// Replaces a string option's value.
inline void set_path(char *&option, const std::string &value) {
    free(option);
    option = strdup(value.c_str());
}

// States, NVRAM, configuration, high scores, input logs, memory cards, snapshots and artwork
// under root.
inline void put_under(const std::string &root) {
    set_path(state_directory, root + "/sta");
    set_path(nvram_directory, root + "/nvram");
    set_path(cfg_directory, root + "/cfg");
    set_path(hiscore_directory, root + "/hi");
    set_path(input_directory, root + "/inp");
    set_path(memcard_directory, root + "/memcard");
    set_path(snapshot_directory, root + "/snap");
    set_path(artwork_directory, root + "/artwork");
}

}  // namespace run_folders
