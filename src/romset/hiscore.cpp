// High-score saver.
#include "romset/hiscore.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "core/run.h"

static HiscoreRange *range_list;
static int scores_loaded;
static std::string hiscore_game;

const HiscoreRange *hiscore_ranges() { return range_list; }
int hiscore_loaded() { return scores_loaded; }

// ---------------------------------------------------------------------------------------
// Byte access to a CPU's space

// The core of CPU n, or null when the machine has no such CPU.
static const CpuCoreInterface *cpu_core_of(int cpu) {
    if (!Machine || !Machine->config || cpu < 0 || cpu >= MAX_CPU) return nullptr;
    for (int i = 0; i <= cpu; i++)
        if ((Machine->config->cpus[i].cpu_type & ~u32(CPU_TYPE_FLAGS_MASK)) == 0) return nullptr;
    u32 type = Machine->config->cpus[cpu].cpu_type & ~u32(CPU_TYPE_FLAGS_MASK);
    return type < u32(CPU_CORE_TABLE_SIZE) ? &cpu_core_table[type] : nullptr;
}

void cpu_space_write_byte(int cpu, int address, int data) {
    const CpuCoreInterface *core = cpu_core_of(cpu);
    if (!core || !core->write_byte_fn) return;
    int remembered = active_cpu_index();
    memory_select_cpu(cpu);
    core->write_byte_fn(u32(address), data & 0xff);
    if (cpu != remembered) memory_select_cpu(remembered);
}

int cpu_space_read_byte(int cpu, int address) {
    const CpuCoreInterface *core = cpu_core_of(cpu);
    if (!core || !core->read_byte_fn) return 0;
    int remembered = active_cpu_index();
    memory_select_cpu(cpu);
    int value = core->read_byte_fn(u32(address));
    if (cpu != remembered) memory_select_cpu(remembered);
    return value & 0xff;
}

// ---------------------------------------------------------------------------------------
// The range list

void hiscore_free_ranges() {
    while (range_list) {
        HiscoreRange *next = range_list->next;
        delete range_list;
        range_list = next;
    }
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one field: hex digits up to the first other character, which is skipped. Values
// that would not fit are saturated, so a silly field cannot wrap into a valid one.
static const char *parse_field(const char *p, int *out) {
    u64 v = 0;
    while (*p && hex_value(*p) >= 0) {
        v = v * 16 + u64(hex_value(*p));
        if (v > 0x7fffffffu) v = 0x7fffffffu;
        p++;
    }
    if (*p) p++;
    *out = int(v);
    return p;
}

// A range must lie inside the address space of a CPU the machine has.
static bool range_is_valid(const HiscoreRange &r) {
    const CpuCoreInterface *core = cpu_core_of(r.cpu);
    if (!core || r.length < 1 || r.address < 0) return false;
    int bits = core->address_width;
    if (bits <= 0 || bits > 32) return false;
    u64 space = u64(1) << bits;
    return u64(r.address) + u64(r.length) <= space;
}

void hiscore_read_ranges(const char *name) {
    hiscore_free_ranges();
    hiscore_game = name ? name : "";
    FakeFileHandle *file = osd_fopen(nullptr, "hiscore.dat", FT_HIGHSCORE_DB, 0);
    if (!file) return;
    const size_t name_length = hiscore_game.size();
    enum { SEARCHING, IN_BLOCK, READING } state = SEARCHING;
    HiscoreRange **tail = &range_list;
    char line[48];
    while (osd_file_gets(line, sizeof line, file)) {
        // A line is read 47 characters at a time; what a longer line holds beyond them is
        // dropped, so its tail can neither open a block nor add a range.
        if (!std::strchr(line, '\n')) {
            char rest[48];
            while (osd_file_gets(rest, sizeof rest, file) && !std::strchr(rest, '\n')) {}
        }
        if (state == SEARCHING) {
            if (name_length && std::strncmp(line, hiscore_game.c_str(), name_length) == 0 && line[name_length] == ':')
                state = IN_BLOCK;
            continue;
        }
        const char *colon = std::strchr(line, ':');
        if (!colon || hex_value(colon[1]) < 0) {
            if (state == READING) break;
            continue;
        }
        HiscoreRange r{};
        const char *p = line;
        p = parse_field(p, &r.cpu);
        p = parse_field(p, &r.address);
        p = parse_field(p, &r.length);
        p = parse_field(p, &r.start_value);
        parse_field(p, &r.end_value);
        state = READING;
        if (!range_is_valid(r)) {
            error_log_printf("hiscore.dat: %s: range cpu %d address %x length %x refused\n", hiscore_game.c_str(),
                             r.cpu, unsigned(r.address), unsigned(r.length));
            continue;
        }
        HiscoreRange *node = new (std::nothrow) HiscoreRange(r);
        if (!node) {
            hiscore_free_ranges();
            break;
        }
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    osd_file_close(file);
}

// ---------------------------------------------------------------------------------------
// Arm, poll, load, save

void hiscore_arm() {
    scores_loaded = 0;
    for (HiscoreRange *r = range_list; r; r = r->next) {
        cpu_space_write_byte(r->cpu, r->address, ~r->start_value & 0xff);
        cpu_space_write_byte(r->cpu, r->address + r->length - 1, ~r->end_value & 0xff);
    }
}

int hiscore_memory_ready() {
    for (HiscoreRange *r = range_list; r; r = r->next) {
        if (cpu_space_read_byte(r->cpu, r->address) != r->start_value) return 0;
        if (cpu_space_read_byte(r->cpu, r->address + r->length - 1) != r->end_value) return 0;
    }
    return 1;
}

static const char *game_name() {
    if (!hiscore_game.empty()) return hiscore_game.c_str();
    return (Machine && Machine->driver && Machine->driver->name) ? Machine->driver->name : "";
}

// A buffer of the range's length; false when none can be had.
static bool range_buffer(const HiscoreRange *r, std::vector<u8> *data) {
    try {
        data->resize(size_t(r->length));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void hiscore_file_load() {
    FakeFileHandle *file = osd_fopen(game_name(), nullptr, FT_HIGHSCORE, 0);
    scores_loaded = 1;   // a first run without a file still saves at the end
    if (!file) return;
    for (HiscoreRange *r = range_list; r; r = r->next) {
        std::vector<u8> data;
        if (!range_buffer(r, &data)) {
            osd_file_seek(file, r->length, SEEK_CUR);   // the later ranges keep their bytes
            continue;
        }
        int got = osd_file_read(file, data.data(), r->length);
        for (int i = 0; i < got; i++) cpu_space_write_byte(r->cpu, r->address + i, data[size_t(i)]);
    }
    osd_file_close(file);
}

void hiscore_file_save() {
    FakeFileHandle *file = osd_fopen(game_name(), nullptr, FT_HIGHSCORE, 1);
    if (!file) {
        // Refused on purpose while input is recorded or played back or after cheats; any
        // other refusal loses the scores and is worth a line.
        if (hiscore_allowed())
            osd_report_not_written(osd_write_path(game_name(), FT_HIGHSCORE), "this run's high scores are not saved");
        return;
    }
    for (HiscoreRange *r = range_list; r; r = r->next) {
        std::vector<u8> data;
        if (!range_buffer(r, &data)) {
            osd_file_abandon(file);
            return;
        }
        for (int i = 0; i < r->length; i++) data[size_t(i)] = u8(cpu_space_read_byte(r->cpu, r->address + i));
        if (osd_file_write(file, data.data(), r->length) != r->length) {
            osd_file_abandon(file);   // keep the old scores rather than half of the new ones
            return;
        }
    }
    if (osd_file_close(file) != 0)
        osd_report_not_written(osd_write_path(game_name(), FT_HIGHSCORE), "this run's high scores are not saved");
}

void hiscore_poll() {
    if (!range_list || scores_loaded) return;
    if (hiscore_memory_ready()) hiscore_file_load();
}

void hiscore_finish() {
    if (scores_loaded && range_list) hiscore_file_save();
    hiscore_free_ranges();
}
