// Stand-ins for the program's in-process tests: file access over plain host files (input logs
// are opened by the name given, as a path), the split of the ROM and sample paths, and
// front-end commands that run none.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oslayer/config.h"
#include "oslayer/fileio.h"
#include "program/program_stubs.h"

char *rompath = nullptr;
char *samplepath = nullptr;
char *cfg_directory = nullptr;
char *nvram_directory = nullptr;
char *memcard_directory = nullptr;
char *input_directory = nullptr;
char *hiscore_directory = nullptr;
char *state_directory = nullptr;
char *artwork_directory = nullptr;
char *snapshot_directory = nullptr;

namespace program_test {
std::string decomposed_rom_path;
std::string decomposed_sample_path;
int frontend_calls = 0;
}  // namespace program_test

void decompose_rom_sample_path(const char *rom_path, const char *sample_path) {
    program_test::decomposed_rom_path = rom_path ? rom_path : "";
    program_test::decomposed_sample_path = sample_path ? sample_path : "";
}

int frontend_commands(const char *) {
    program_test::frontend_calls++;
    return 1234;
}

FakeFileHandle *osd_fopen(const char *game, const char *filename, int, int write) {
    std::string path = game ? game : "";
    if (filename != nullptr) path += std::string("/") + filename;
    FILE *f = fopen(path.c_str(), write ? "wb" : "rb");
    if (f == nullptr) return nullptr;
    FakeFileHandle *h = new FakeFileHandle{};
    h->file = f;
    h->kind = FH_HOST_FILE;
    return h;
}

int osd_file_read(FakeFileHandle *file, void *buffer, int length) {
    return (int)fread(buffer, 1, (size_t)length, file->file);
}

int osd_file_write(FakeFileHandle *file, const void *buffer, int length) {
    return (int)fwrite(buffer, 1, (size_t)length, file->file);
}

int osd_file_seek(FakeFileHandle *file, int offset, int whence) { return fseek(file->file, offset, whence); }

int osd_file_tell(FakeFileHandle *file) { return (int)ftell(file->file); }

int osd_file_close(FakeFileHandle *file) {
    int result = fclose(file->file) == 0 ? 0 : -1;
    delete file;
    return result;
}
