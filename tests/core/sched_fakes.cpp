// Fakes for the scheduler tests: a flat 64 KB memory behind the memory system's selected-CPU
// state, stand-ins for the 6809 entry points that cpu_core_table names, and recording fakes of
// the high-score saver, the frame update and the pop-up text.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/sched_fixture.h"
#include "cpu/m6809/m6809.h"
#include "fakes/fake_log.h"
#include "romset/hiscore.h"
#include "core/memory.h"
#include "ui/usrintrf.h"
#include "core/run.h"

// ---- memory -----------------------------------------------------------------------------------

u8 *active_read_lookup;
// memory_reset points the lookups, the mask and the RAM bank at the fake memory. Selecting a CPU
// does not change them, so all CPUs see the same 64 KB.
u8 *active_write_lookup;
u32 active_address_mask;
u8 *bank_base[32];
HandlerSlot mem_read8_handlers[HANDLER_SLOTS];
HandlerSlot mem_write8_handlers[HANDLER_SLOTS];

namespace schedfake {

u8 ram[0x10000];
// Each entry holds the handler slot for 16 addresses, so 4096 entries cover the 64 KB.
static u8 read_lookup[4096];
static u8 write_lookup[4096];
int selected_cpu = -1;
long select_count;
std::vector<u32> opcode_bases;
// Reads and writes draw from this one counter, so no two mappings share a slot number until
// memory_reset rewinds it.
int next_slot = HANDLER_DYNAMIC;

// Returns every address to plain zeroed RAM and drops mappings and records, so nothing carries
// over between tests.
void memory_reset()
{
    memset(ram, 0, sizeof(ram));
    memset(read_lookup, HANDLER_RAM, sizeof(read_lookup));
    memset(write_lookup, HANDLER_RAM, sizeof(write_lookup));
    memset(mem_read8_handlers, 0, sizeof(mem_read8_handlers));
    memset(mem_write8_handlers, 0, sizeof(mem_write8_handlers));
    selected_cpu = -1;
    select_count = 0;
    opcode_bases.clear();
    next_slot = HANDLER_DYNAMIC;
    active_read_lookup = read_lookup;
    active_write_lookup = write_lookup;
    active_address_mask = 0xFFFF;
    bank_base[HANDLER_RAM] = ram;
}

// The end address is inclusive, and the range widens to whole 16-byte blocks: 0x1234 to 0x1238
// claims 0x1230 to 0x123F. The slot still keeps the unrounded start as its base.
void map_write_handler(u32 start, u32 end, MemoryWriteHandler handler)
{
    int slot = next_slot++;
    mem_write8_handlers[slot] = {reinterpret_cast<GenericHandler>(handler), start};
    for (u32 a = start >> 4; a <= end >> 4; a++)
        write_lookup[a] = (u8)slot;
}

void map_read_handler(u32 start, u32 end, MemoryReadHandler handler)
{
    int slot = next_slot++;
    mem_read8_handlers[slot] = {reinterpret_cast<GenericHandler>(handler), start};
    for (u32 a = start >> 4; a <= end >> 4; a++)
        read_lookup[a] = (u8)slot;
}

int frame_updates;
int frame_update_result;
std::vector<double> frame_update_times;
std::function<void()> on_frame_update;
int hiscore_polls;

std::vector<std::pair<int, int>> m6809_irq_calls;
int m6809_resets;

}  // namespace schedfake

// Only records the choice, which lets a test check that the running CPU's memory was selected
// again.
void memory_select_cpu(int cpu)
{
    schedfake::selected_cpu = cpu;
    schedfake::select_count++;
}

void mem8_a16_set_opcode_base(u32 pc) { schedfake::opcode_bases.push_back(pc); }

// ---- the 6809 entry points ------------------------------------------------------------------------

int m6809_cycles_left;
// The one live register set, like that of a real core; saving and loading copy it out and in.
static M6809Context fake_6809;

void m6809_startup(void) {}
void m6809_cpu_reset(void *) { schedfake::m6809_resets++; }
void m6809_cpu_exit(void) {}
// Uses up the budget exactly, so a 6809 slice never overshoots.
int m6809_run(int cycles) { m6809_cycles_left = 0; return cycles; }
// A null destination copies nothing but still returns the size, which lets a caller ask how large
// a buffer it needs.
int m6809_save_context(void *destination)
{
    if (destination)
        memcpy(destination, &fake_6809, sizeof(fake_6809));
    return (int)sizeof(fake_6809);
}
void m6809_load_context(void *source)
{
    if (source)
        memcpy(&fake_6809, source, sizeof(fake_6809));
}
unsigned m6809_read_pc(void) { return fake_6809.pc; }
// Keeps 16 bits, so 0x12345 becomes 0x2345.
void m6809_write_pc(unsigned pc) { fake_6809.pc = pc & 0xFFFF; }
unsigned m6809_read_sp(void) { return fake_6809.s; }
void m6809_write_sp(unsigned sp) { fake_6809.s = sp & 0xFFFF; }
unsigned m6809_read_register(int) { return 0; }
void m6809_write_register(int, unsigned) {}
void m6809_drive_nmi(int) {}
void m6809_drive_irq(int line, int state) { schedfake::m6809_irq_calls.push_back({line, state}); }
void m6809_install_ack_hook(int (*)(int)) {}
const char *m6809_describe(void *, int what)
{
    switch (what) {
    case INFO_NAME: return "M6809";
    case INFO_SOURCE_FILE: return "src/cpu/m6809/m6809.cpp";
    }
    return "";
}
int m6809_disassemble_byte(char *buffer, unsigned) { strcpy(buffer, "NOP"); return 1; }

// ---- neighbours ---------------------------------------------------------------------------------------

void hiscore_read_ranges(const char *) { fakes::call("hiscore_read_ranges"); }
void hiscore_arm() { fakes::call("hiscore_arm"); }
void hiscore_poll() { schedfake::hiscore_polls++; }
void hiscore_finish() { fakes::call("hiscore_finish"); }

// The count and time are recorded before the hook runs, so the hook sees the current update
// already counted. The result is read after it, so a hook can end the run from within the same
// update.
int frame_update(void)
{
    schedfake::frame_updates++;
    schedfake::frame_update_times.push_back(scheduler_time_now());
    if (schedfake::on_frame_update)
        schedfake::on_frame_update();
    return schedfake::frame_update_result;
}

// Formats into a fixed buffer, cutting longer texts to 511 characters, and keeps the result for
// the tests.
void ui_popup_text(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fakes::popups.push_back(text);
}
