// What the front-end unit tests need besides the front-end, file-access, zip and ROM-list code:
// the running-machine record, the log, CPU core and sound-chip names, and the helpers of
// frontend_support.h.
#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "frontend/frontend_support.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "video/png.h"
#include "sound/sndintrf.h"
#include "video/tilemap.h"
#include "core/run.h"
#include "romset/unzip.h"

MachineInstance *Machine = nullptr;
int bailing = 0;

void error_log_printf(const char *, ...) {}
int hiscore_allowed(void) { return 1; }

// The ROM-list helpers' neighbours (machine helpers that no front-end code calls).
CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];
void screen_full_refresh(void) {}
void tilemap_flip_assign(Tilemap *, int) {}
int png_save_bitmap(FakeFileHandle *, PixelBitmap *) { return 1; }
void osd_change_visible_area(int, int, int, int) {}
int code_poll_any(void) { return 0; }
int code_is_down(int) { return 0; }

// Core 1 is the 6809; core 2 has a name with blanks, a quote and parentheses.
const char *core_name(u32 type) {
    // Only the low byte picks the core, so flag bits above it change nothing: 0x8001 still gives
    // "M6809".
    switch (type & 0xff) {
    case 1: return "M6809";
    case 2: return "Test \"CPU\" (x)";
    default: return "";
    }
}

// Sound type 1: two chips with a clock; type 2: no chip count and no clock.
const char *sound_entry_name(const SoundConfig *entry) {
    switch (entry->sound_type) {
    case 1: return "Tone Chip";
    case 2: return "DAC";
    default: return "";
    }
}
int sound_entry_chip_count(const SoundConfig *entry) { return entry->sound_type == 1 ? 2 : 0; }
int sound_entry_clock(const SoundConfig *entry) { return entry->sound_type == 1 ? 1500000 : 0; }

namespace frontend_test {

// Nothing here empties this list, so a test that counts lines must clear it first.
std::vector<std::string> report_lines;

// The return value is the full formatted length, as with printf, even when the stored line is cut
// to 1023 characters.
int collect_report_line(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report_lines.push_back(text);
    return n;
}

std::string fixture(const std::string &name) { return std::string(ZOVI_FIXTURES) + "/frontend/" + name; }

static std::vector<std::string> temp_roots;

std::string temp_folder() {
    char pattern[] = "/tmp/zovi-frontend-XXXXXX";
    char *made = mkdtemp(pattern);
    std::string dir = made ? made : "/tmp/zovi-frontend";
    // The list is empty only on the first call, so the clean-up is registered once and then
    // removes every folder added later.
    if (temp_roots.empty())
        std::atexit([] {
            for (const std::string &d : temp_roots) std::filesystem::remove_all(d);
        });
    temp_roots.push_back(dir);
    return dir;
}

// Missing parent folders are made first, and the stream closes on return, so the bytes can be read
// back at once.
void write_file(const std::string &path, const std::string &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The paths are heap copies because the next call frees them. The caches are flushed last, so that
// no lookup is answered from the folders used before.
void use_paths(const std::string &roms, const std::string &samples) {
    std::free(rompath);
    rompath = strdup(roms.c_str());
    std::free(samplepath);
    samplepath = strdup(samples.c_str());
    decompose_rom_sample_path(rompath, samplepath);
    stat_cache_flush();
    zipfile_cache_flush();
}

std::string capture(const std::function<void(FILE *)> &fn) {
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    // The text and size are dependable only after the stream is flushed or closed, hence fclose
    // before the copy.
    fn(f);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

// The working folder belongs to the whole process, so a failed return aborts rather than letting
// later tests run in the wrong place. If dir can't be entered, fn is not run.
void in_folder(const std::string &dir, const std::function<void()> &fn) {
    char here[4096];
    if (!getcwd(here, sizeof here)) here[0] = '\0';
    if (chdir(dir.c_str()) != 0) return;
    fn();
    if (chdir(here) != 0) std::abort();
}

int game_index(const char *name) {
    for (int i = 0; driver_table[i]; i++)
        if (strcasecmp(driver_table[i]->name, name) == 0) return i;
    return -1;
}

}  // namespace frontend_test
