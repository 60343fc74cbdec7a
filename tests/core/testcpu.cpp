/*
 * Plays scripted steps in place of real instructions and logs calls that the CPU interface makes
 * into the core. install() clears the shared state and registers an entry built from the options,
 * so scripts must be queued after it. A run takes steps from the queue that context.id picks,
 * moves the cycle counter and the PC together, and fires each step's action from inside the slice.
 * Tests then read the log through calls_of() and cycles_requested().
 */
#include "core/testcpu.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/memory.h"
#include "core/state.h"

namespace testcpu {

Context context;
int cycles_left;
std::vector<Call> calls;
int instruction_cycles = 1;

static Options options;
// Keyed by CPU number. A std::map keeps references to its elements valid on insertion, so an
// action may queue steps for another CPU while core_run holds its own queue.
static std::map<int, std::deque<Step>> scripts;

static void record(const char *what, int a = 0, int b = 0)
{
    calls.push_back({what, context.id, active_cpu, a, b, scheduler_time_now()});
}

static void core_init(void)
{
    // Set before record(), so that the "init" call is already logged under the right CPU.
    context.id = active_cpu_index();
    record("init");
    if (options.register_state) {
        int instance = active_cpu_index();
        state_save_add_u32("testcpu", instance, "pc", &context.pc, 1);
        state_save_add_u32("testcpu", instance, "regs", context.regs, 4);
    }
}

static void core_reset(void *)
{
    // Only the PC is cleared; id, the acknowledge callback and the reset count survive, so a test
    // can count the resets of one context.
    context.resets++;
    context.pc = 0;
    record("reset");
}

static void core_exit(void) { record("exit"); }

// The result is derived from the counter rather than summed up, so whatever an action does to
// cycles_left counts as well: if a 30-cycle step in a run of 100 sets it to 0, the run ends there
// and returns 100.
static int core_run(int cycles)
{
    cycles_left = cycles;
    record("run", cycles);
    std::deque<Step> &steps = scripts[context.id];
    while (cycles_left > 0) {
        if (steps.empty()) {
            int k = instruction_cycles > 0 ? instruction_cycles : 1;
            // Rounds up to whole instructions: 10 cycles left at 4 each give 3 instructions, the
            // counter ends at -2 and a run of 10 returns 12.
            int instructions = (cycles_left + k - 1) / k;
            context.pc += instructions;
            cycles_left -= instructions * k;
            break;
        }
        Step &step = steps.front();
        // A step longer than the slice is split: 10 cycles in a slice of 4 leave 6 for the next
        // run, and the action waits until they are used up.
        int n = step.cycles < cycles_left ? step.cycles : cycles_left;
        step.cycles -= n;
        cycles_left -= n;
        context.pc += n;
        if (step.cycles == 0) {
            // The action is copied and its step popped before the call, because pop_front()
            // destroys the step and the action may itself append to this queue.
            std::function<void()> action = step.action;
            steps.pop_front();
            if (action)
                action();
        }
    }
    return cycles - cycles_left;
}

static void core_burn(int cycles)
{
    record("burn", cycles);
    cycles_left -= cycles;
}

static int core_save(void *destination)
{
    // A null destination only asks for the size, so it copies nothing and is not logged.
    if (destination) {
        record("save");
        memcpy(destination, &context, sizeof(context));
    }
    return options.context_size >= 0 ? options.context_size : (int)sizeof(Context);
}

static void core_load(void *source)
{
    if (source) {
        // Copied before record(), so the "load" call carries the id of the context coming in, not
        // the one replaced.
        memcpy(&context, source, sizeof(context));
        record("load");
    }
}

static unsigned core_read_pc(void) { return context.pc; }
static void core_write_pc(unsigned pc) { context.pc = pc; }
static unsigned core_read_sp(void) { return context.sp; }
static void core_write_sp(unsigned sp) { context.sp = sp; }

static unsigned core_read_register(int reg)
{
    if (reg == 1)
        return context.pc;
    if (reg == 2)
        return context.sp;
    // Registers 3-6 map to regs[0]-regs[3], so register 5 is regs[2]; an unknown number reads as 0
    // and writes to it are ignored.
    if (reg >= 3 && reg <= 6)
        return context.regs[reg - 3];
    return 0;
}

static void core_write_register(int reg, unsigned value)
{
    if (reg == 1)
        context.pc = value;
    else if (reg == 2)
        context.sp = value;
    else if (reg >= 3 && reg <= 6)
        context.regs[reg - 3] = value;
}

static void core_nmi(int state)
{
    context.nmi_line = state;
    record("nmi", state);
}

static void core_irq(int line, int state)
{
    // A line outside 0-3 is not stored but still logged.
    if (line >= 0 && line < 4)
        context.irq_line[line] = state;
    record("irq", line, state);
}

static void core_ack_hook(IrqAckCallback callback)
{
    context.ack = callback;
    record("ack_hook");
}

static void core_internal(int type) { record("internal", type); }

// Register texts: 1 PC, 2 SP, 3-6 R0-R3 (long texts, so that a state text has to break lines),
// 7 an empty text (skipped).
static const char register_layout[] = {1, 2, 3, 4, 5, 6, 7, -1, 3, 0};

static const char *core_describe(void *, int what)
{
    static char text[8][64];
    static int next;
    // Eight buffers are used in turn, so a returned register text stays intact until the eighth
    // call after it.
    char *buffer = text[next++ & 7];
    switch (what) {
    case 1: snprintf(buffer, 64, "PC:%04X", context.pc); return buffer;
    case 2: snprintf(buffer, 64, "SP:%04X", context.sp); return buffer;
    case 3: case 4: case 5: case 6:
        snprintf(buffer, 64, "R%d:%08X-----------------", what - 3, context.regs[what - 3]);
        return buffer;
    case INFO_FLAGS: return "--------";
    case INFO_NAME: return "Test CPU";
    case INFO_FAMILY: return "Scripted";
    case INFO_VERSION: return "1.0";
    case INFO_SOURCE_FILE: return "tests/core/testcpu.cpp";
    case INFO_CREDITS: return "Test suite.";
    case INFO_REGISTER_LAYOUT: return register_layout;
    case INFO_WINDOW_LAYOUT: return default_window_layout;
    }
    return "";
}

static int core_disassemble(char *buffer, unsigned pc)
{
    sprintf(buffer, "NOP ; at %X", pc);
    return 1;
}

static CpuCoreInterface make_entry(void)
{
    CpuCoreInterface e{};
    e.core_index = options.core_index;
    e.init_core = core_init;
    e.reset_core = core_reset;
    e.exit_core = core_exit;
    e.run_cycles = core_run;
    e.burn_cycles = options.with_burn ? core_burn : nullptr;
    e.save_registers = core_save;
    e.load_registers = core_load;
    e.read_pc = core_read_pc;
    e.write_pc = core_write_pc;
    e.read_sp = core_read_sp;
    e.write_sp = core_write_sp;
    e.read_register = core_read_register;
    e.write_register = core_write_register;
    e.drive_nmi_line = core_nmi;
    e.drive_irq_line = core_irq;
    e.install_irq_ack = core_ack_hook;
    e.raise_internal_interrupt = core_internal;
    e.describe = core_describe;
    e.disassemble_at = core_disassemble;
    e.irq_line_count = options.irq_lines;
    e.default_irq_vector = 0x38;
    // Points at the live counter, which core_run tests again after each action.
    e.cycle_counter = &cycles_left;
    e.clock_scale = 1.0;
    e.int_code_none = 0;
    e.int_code_irq = 1;
    e.int_code_nmi = 4;
    e.data_bus_width = 8;
    e.read_byte_fn = mem8_a16_read;   // the memory system finds the bus by this entry point
    e.write_byte_fn = mem8_a16_write;
    e.pc_byte_base = options.pc_byte_base;
    e.change_opcode_base = mem8_a16_set_opcode_base;
    e.address_shift_count = options.address_shift;
    e.address_width = 16;
    e.byte_order = 1;
    e.alignment = 1;
    e.max_instruction_bytes = 3;
    return e;
}

void install(const Options &o)
{
    options = o;
    calls.clear();
    scripts.clear();
    context = Context{};
    cycles_left = 0;
    instruction_cycles = 1;
    // Built after the options are stored, since make_entry() reads them.
    CpuCoreInterface e = make_entry();
    cpu_core_register(CPU_TEST, &e);
}

void uninstall() { cpu_core_unregister(CPU_TEST); }

void script(int cpu, std::vector<Step> steps)
{
    for (Step &s : steps)
        scripts[cpu].push_back(std::move(s));
}

size_t script_left(int cpu) { return scripts[cpu].size(); }

// A negative context_id matches every context.
std::vector<Call> calls_of(const std::string &what, int context_id)
{
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.what == what && (context_id < 0 || c.context_id == context_id))
            out.push_back(c);
    return out;
}

long cycles_requested(int context_id)
{
    long total = 0;
    for (const Call &c : calls_of("run", context_id))
        total += c.a;
    return total;
}

int read(u32 address) { return cpu_core_table[CPU_TEST].read_byte_fn(address); }
void write(u32 address, int data) { cpu_core_table[CPU_TEST].write_byte_fn(address, data); }

// The callback is part of the context, so the one called belongs to the CPU whose registers are
// loaded; -1 means none is installed.
int acknowledge(int line) { return context.ack ? context.ack(line) : -1; }

CpuCoreInterface &entry() { return cpu_core_table[CPU_TEST]; }

}  // namespace testcpu
