/*
 * Builds a one-CPU machine in memory for the cheat tests and supplies the CPU-interface functions
 * that this program links in place of the scheduler-driven ones. SetUp fills the buffers, points
 * CPU slot 0 at the two maps and builds the memory system. After that, peek and poke go through
 * the mapped address space, so an access may land in RAM, the bank buffer or the handler pair. The
 * functions at the end answer from Machine, so their results follow whatever configuration and
 * regions SetUp or a test has installed.
 */
#include "cheat/cheat_machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cheat/cheat.h"
#include "romset/romload.h"
#include "oslayer/config.h"
#include "core/testcpu.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "romset/hiscore.h"
#include "input/input_support.h"
#include "core/memory.h"
#include "core/state.h"

namespace cheat_test {

std::vector<u8> handler_bytes;
std::vector<u8> bank_bytes;
std::vector<u8> ram_bytes;
std::vector<std::string> handler_writes;

namespace {

int handler_read(u32 offset) { return handler_bytes[offset & 0x0FFF]; }
// The mask keeps the index inside the 4096-byte buffer, while the log keeps the offset unmasked.
// Offset 5 with data 0x142 stores 0x42 at index 5 and logs "5:42".
void handler_write(u32 offset, u32 data) {
    handler_bytes[offset & 0x0FFF] = u8(data);
    char text[32];
    std::snprintf(text, sizeof text, "%X:%02X", unsigned(offset), unsigned(data & 0xFF));
    handler_writes.push_back(text);
}

const MemoryReadEntry read_map[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {0x0000, 0x7FFF, MR_RAM},
    {0x8000, 0x8FFF, MR_BANK(1)},
    {0x9000, 0x9FFF, handler_read},
    {0xA000, 0xFFFF, MR_RAM},
    MAP_END,
};
const MemoryWriteEntry write_map[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {0x0000, 0x7FFF, MW_RAM, nullptr, nullptr},
    {0x8000, 0x8FFF, MW_BANK(1), nullptr, nullptr},
    {0x9000, 0x9FFF, handler_write, nullptr, nullptr},
    {0xA000, 0xFFFF, MW_RAM, nullptr, nullptr},
    {MAP_MARKER, 0, nullptr, nullptr, nullptr},
};

// Owns the characters cheat_file points at, so the pointer stays valid after start_engine returns.
std::string option_value;

}  // namespace

void CheatMachine::SetUp() {
    UiTest::SetUp();
    folder = input_test::temp_folder();
    testcpu::install();
    state_registry_clear();
    handler_bytes.assign(0x1000, 0);
    bank_bytes.assign(0x1000, 0);
    handler_writes.clear();
    ram_bytes.assign(0x10000, 0);
    CpuConfig &cpu = input_test::machine_config.cpus[0];
    cpu.cpu_type = CPU_TEST;
    cpu.clock = 1000000;
    cpu.read_map = read_map;
    cpu.write_map = write_map;
    Machine->regions[0] = MemoryRegion{ram_bytes.data(), u32(ram_bytes.size()), REGION_CPU1, 0};
    // The CPU slot, its maps and the region must be in place before this call. Zero means failure,
    // and the assertion then leaves SetUp at once, with no bank set.
    ASSERT_NE(memory_init(), 0);
    memory_set_bank(1, bank_bytes.data());
    memory_select_cpu(0);
    core_options.cheat = 1;
}

void CheatMachine::TearDown() {
    // The engine stops while the memory system and the CPU core still exist; both are taken down
    // below.
    cheat_engine_stop();
    core_options.cheat = 0;
    cheat_file = nullptr;
    memory_release();
    state_registry_clear();
    testcpu::uninstall();
    Machine->regions[0] = MemoryRegion{};
    input_test::machine_config.cpus[0] = CpuConfig{};
    UiTest::TearDown();
}

int CheatMachine::peek(u32 address) { return cpu_space_read_byte(0, int(address)); }
void CheatMachine::poke(u32 address, int value) { cpu_space_write_byte(0, int(address), value); }

std::string CheatMachine::write_file(const std::string &name, const std::string &text) {
    const std::string path = folder + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    // A failed open marks the test as failed but does not end it, and the path is still returned.
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

void CheatMachine::start_engine(const std::string &option) {
    option_value = option;
    cheat_file = option_value.data();
    cheat_engine_start();
}

void CheatMachine::frame() {
    step();
    cheat_engine_frame(bitmap);
}

std::string CheatMachine::ui_frame() {
    step();
    // Drops glyphs from earlier frames, so the returned text belongs to this frame alone; a frame
    // that draws nothing gives an empty string.
    ui_test::glyphs.clear();
    ui_process_frame(bitmap);
    std::string all;
    for (const std::string &line : ui_test::glyph_lines(ui_test::glyphs))
        all += line + "\n";
    return all;
}

}  // namespace cheat_test

// ---- the few CPU-interface services the memory system and the cheat engine use ---------------
// (the real CPU interface brings the scheduler along, which these tests do not run).

CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];
int active_cpu = -1;

// Returns 0 on success and 1 for a type outside 1 to CPU_CORE_TABLE_SIZE - 1. The interface is
// copied into the table.
int cpu_core_register(int type, const CpuCoreInterface *core) {
    if (type <= 0 || type >= CPU_CORE_TABLE_SIZE) return 1;
    cpu_core_table[type] = *core;
    return 0;
}
void cpu_core_unregister(int type) {
    if (type > 0 && type < CPU_CORE_TABLE_SIZE) cpu_core_table[type] = CpuCoreInterface{};
}
int active_cpu_index(void) { return active_cpu < 0 ? 0 : active_cpu; }
unsigned active_cpu_read_pc(void) { return 0; }
int active_cpu_address_bits(void) { return 16; }
double scheduler_time_now(void) { return 0.0; }

// Counts up to the first slot whose type is 0, so a gap hides the slots after it.
int cpu_count(void) {
    int n = 0;
    while (n < MAX_CPU && Machine->config->cpus[n].cpu_type != 0) n++;
    return n;
}
int cpu_slot_address_bits(int cpu) { return cpu >= 0 && cpu < cpu_count() ? 16 : 0; }
unsigned cpu_slot_address_mask(int cpu) { return cpu >= 0 && cpu < cpu_count() ? 0xFFFFu : 0u; }

// A region type match wins; otherwise the number serves as an index into the regions, and out of
// range gives null.
u8 *get_region_base(int number) {
    for (MemoryRegion &r : Machine->regions)
        if (r.base && (r.type == u32(number))) return r.base;
    return number >= 0 && number < MAX_MEMORY_REGIONS ? Machine->regions[number].base : nullptr;
}
// Uses the same lookup order as get_region_base, so base and length describe the same region.
u32 get_region_length(int number) {
    for (MemoryRegion &r : Machine->regions)
        if (r.base && (r.type == u32(number))) return r.length;
    return number >= 0 && number < MAX_MEMORY_REGIONS ? Machine->regions[number].length : 0;
}
const char default_window_layout[20] = {};
