/*
 * Replaces the machine core, PNG writer, console, input codes, log and CPU memory for the ROM-set
 * tests. The fake functions either record their calls in the romset_test variables or answer with
 * values a test has put there. That state is global and outlives a test, so reset() has to run
 * before each one; it also rebuilds the machine record and the CPU table. The file helpers fill a
 * temporary folder, and use_paths() points the ROM and sample search at it.
 */
#include "romset/fakes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "oslayer/fileio.h"
#include "input/input.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/console.h"
#include "video/png.h"
#include "video/tilemap.h"
#include "romset/unzip.h"
#include "core/run.h"

namespace romset_test {
std::vector<std::string> log_lines;
int full_refreshes;
int tilemap_flip = -1;
ClipRect osd_area;
int png_result;
int png_calls;
PixelBitmap png_last;
std::vector<int> console_keys;
int hiscore_allowed_value = 1;
int selected_cpu = -1;
int fake_active_cpu = 0;
u8 cpu_ram[2][0x10000];
MachineConfig machine_config;
MachineInstance machine;
}  // namespace romset_test

using namespace romset_test;

// ---- the machine core ----
MachineInstance *Machine = &romset_test::machine;
int bailing;
CoreOptions core_options;
void screen_full_refresh(void) { full_refreshes++; }
int hiscore_allowed(void) { return hiscore_allowed_value; }
void tilemap_flip_assign(Tilemap *, int flip) { tilemap_flip = flip; }
void osd_change_visible_area(int min_x, int max_x, int min_y, int max_y) {
    osd_area = ClipRect{min_x, max_x, min_y, max_y};
}

// ---- PNG: writes a small marker so that the file has contents ----
int png_save_bitmap(FakeFileHandle *file, PixelBitmap *bitmap) {
    // Failing calls are counted and recorded too, so a test can tell a failure in the writer from
    // a save that never got this far.
    png_calls++;
    // A copy of the record keeps size and depth readable after the caller has released its bitmap.
    png_last = *bitmap;
    if (png_result == 0) osd_file_write(file, "PNG", 3);
    return png_result == 0 ? 1 : 0;   // the writer's own form: 1 when it wrote the image
}

// ---- console ----
int console_key_waiting() { return console_keys.empty() ? 0 : 1; }
int console_read_key() {
    // An empty queue answers at once instead of waiting, so a prompt cannot hang the test run.
    if (console_keys.empty()) return -1;
    int k = console_keys.front();
    console_keys.erase(console_keys.begin());
    return k;
}
void console_use_fd(int) {}

// ---- input codes: each console key as the input system reports it at the ROM prompt ----
static bool ctrl_c_held;
// Takes one key from the queue per call. Key 3, the ASCII code of Ctrl+C, is returned as KEYCODE_C
// and makes code_is_down() report left Ctrl and C as held until the next poll. Any other key
// becomes KEYCODE_X, whatever its value.
int code_poll_any(void) {
    const int key = console_read_key();
    ctrl_c_held = key == 3;
    if (key < 0) return KEYCODE_ENTER;   // the end of the input counts as Enter
    return ctrl_c_held ? int(KEYCODE_C) : int(KEYCODE_X);
}
int code_is_down(int code) { return ctrl_c_held && (code == KEYCODE_LCONTROL || code == KEYCODE_C); }

// ---- log ----
void error_log_printf(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_lines.push_back(text);
}

// ---- two CPUs with 64 KB of RAM each, reached through the selected CPU ----
static int fake_read(u32 address) { return cpu_ram[selected_cpu == 1 ? 1 : 0][address & 0xffff]; }
// Addresses wrap at 64 KB and data is cut to a byte: writing 0x1ff to 0x12345 stores 0xff at
// 0x2345. Any selection other than 1, including the initial -1, reaches the first CPU's RAM.
static void fake_write(u32 address, int data) { cpu_ram[selected_cpu == 1 ? 1 : 0][address & 0xffff] = u8(data); }
CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];
int active_cpu_index(void) { return fake_active_cpu; }
void memory_select_cpu(int cpu) { selected_cpu = cpu; }

namespace romset_test {

static std::string temp_root;

void reset() {
    log_lines.clear();
    full_refreshes = 0;
    tilemap_flip = -1;
    osd_area = ClipRect{};
    png_result = 0;
    png_calls = 0;
    png_last = PixelBitmap{};
    console_keys.clear();
    hiscore_allowed_value = 1;
    selected_cpu = -1;
    fake_active_cpu = 0;
    std::memset(cpu_ram, 0, sizeof cpu_ram);
    bailing = 0;
    core_options = CoreOptions{};
    core_options.skip_prompts = 1;
    // This must come before the machine record is overwritten, because the record holds the
    // regions and their memory could not be found afterwards.
    free_all_regions();
    machine = MachineInstance{};
    machine_config = MachineConfig{};
    // The type is the index into cpu_core_table, so it has to match the entry filled in below.
    machine_config.cpus[0].cpu_type = 2;
    machine_config.cpus[1].cpu_type = 2;
    machine_config.screen_width = 256;
    machine_config.screen_height = 240;
    machine_config.initial_visible_area = ClipRect{0, 255, 0, 239};
    // Set only now, since clearing the record above wiped the pointer.
    machine.config = &machine_config;
    machine.sample_rate = 44100;
    Machine = &machine;
    std::memset(cpu_core_table, 0, sizeof cpu_core_table);
    cpu_core_table[2].core_index = 2;
    cpu_core_table[2].data_bus_width = 8;
    cpu_core_table[2].address_width = 16;
    cpu_core_table[2].read_byte_fn = fake_read;
    cpu_core_table[2].write_byte_fn = fake_write;
    // a 16-bit big-endian core in slot 3, for the byte-order tests
    cpu_core_table[3].core_index = 3;
    // This entry keeps the null read and write functions left by the memset, so it describes a CPU
    // but cannot access memory.
    cpu_core_table[3].data_bus_width = 16;
    cpu_core_table[3].byte_order = 1;
    cpu_core_table[3].address_width = 24;
    // Both caches remember files of earlier tests, and such answers must not reach the next one.
    zipfile_cache_flush();
    stat_cache_flush();
    screen_flip_x = screen_flip_y = 0;
    for (int i = 0; i < 4; i++) coin_count[i] = coin_last_state[i] = coin_lockout[i] = 0;
    snapshot_counter = 0;
}

// Only one folder exists at a time: a further call deletes the previous one, and paths into it
// stop working.
std::string temp_folder() {
    if (!temp_root.empty()) std::filesystem::remove_all(temp_root);
    char pattern[] = "/tmp/zovi-romset-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    char *made = mkdtemp(pattern);
    temp_root = made ? made : "/tmp/zovi-romset";
    static bool registered = false;
    // The exit handler is registered once, however often a folder is made. It reads temp_root when
    // it runs and so removes the last folder.
    if (!registered) {
        registered = true;
        std::atexit([] {
            if (!temp_root.empty()) std::filesystem::remove_all(temp_root);
        });
    }
    return temp_root;
}

// Replaces an existing file; empty data leaves a file of length 0.
void write_file(const std::string &path, const std::vector<u8> &data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

// A missing file gives an empty vector, just like an empty one, so use file_exists() to tell them
// apart.
std::vector<u8> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string &path) { return std::filesystem::exists(path); }

void set_path(char **option, const std::string &value) {
    // The old value is freed, so the option must be null or hold heap memory, never a string
    // literal.
    std::free(*option);
    *option = strdup(value.c_str());
}

void use_paths(const std::string &roms, const std::string &samples) {
    set_path(&rompath, roms);
    set_path(&samplepath, samples);
    // Splitting needs both options in place. The caches are emptied after it because they may hold
    // answers from before the change, such as a folder remembered as absent.
    decompose_rom_sample_path(rompath, samplepath);
    stat_cache_flush();
    zipfile_cache_flush();
}

bool log_contains(const std::string &text) {
    for (const std::string &l : log_lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string fixture(const std::string &name) { return std::string(ZOVI_FIXTURES) + "/romset/" + name; }

void copy_fixture(const std::string &name, const std::string &to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    // Overwriting lets a test swap one zip for another at the same path; it must then call
    // zipfile_cache_flush() if the first was already opened.
    std::filesystem::copy_file(fixture(name), to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace romset_test
