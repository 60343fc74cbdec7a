// An in-memory file layer for tests: osd_fopen and the osd_file_ operations over a map of
// path -> bytes. Files opened for writing replace the stored file on osd_file_close only when
// every write succeeded, like the real layer.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/types.h"

namespace fakes {

extern std::map<std::string, std::vector<u8>> disk;
// Bytes that writes may still store before they fail (disk full); -1 = unlimited.
extern long write_budget;
// The path osd_fopen uses: state files "sta/<game>-<slot>.sta", NVRAM "nvram/<game>.nv",
// anything else "<kind>/<game>/<name>".
std::string disk_path(const char *game, const char *name, int kind);

}  // namespace fakes
