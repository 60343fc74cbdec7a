// A scripted CPU core for tests of the scheduler, the run loop and anything else that needs a CPU
// whose behaviour is known to the cycle.
//
// testcpu::install() puts the core into cpu_core_table slot CPU_TEST; a machine configuration then
// uses cpu_type CPU_TEST. Like a real core it keeps the registers of the CPU being run in one
// global context (so two CPUs of this type share it and the CPU interface swaps contexts). Each
// context carries the number of the CPU it belongs to (`id`), set when the core is started for
// that CPU; the core uses it to pick that CPU's script, and records it with every call, so a test
// sees both which context the core held and which CPU was active.
//
// A run of N cycles consumes the CPU's script: each step consumes its cycles, then runs its
// action (which may start timers, touch memory through the bus, drive lines, suspend...). When the
// script is empty the rest of the slice is consumed in instructions of `instruction_cycles`
// cycles (so a run may overshoot like a real core, ending with a negative counter).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/cpuintrf.h"

#define CPU_TEST 2

namespace testcpu {

struct Context {
    u32 pc;
    u32 sp;
    u32 regs[4];            // registers 3-6 of the register interface
    int id;                 // the CPU this context belongs to
    int nmi_line;
    int irq_line[4];
    int resets;
    IrqAckCallback ack;
};

extern Context context;     // the registers of the CPU being run
extern int cycles_left;     // the core's cycle counter

// One recorded call into the core.
struct Call {
    std::string what;       // "init", "reset", "exit", "run", "burn", "save", "load", "nmi",
                            // "irq", "ack_hook", "internal"
    int context_id;         // context.id when it was called
    int active;             // active_cpu at the time (-1 between slices)
    int a, b;               // run: cycles; burn: cycles; irq: line, state; nmi: state; internal: type
    double time;            // scheduler_time_now() at the call
};
extern std::vector<Call> calls;

struct Step {
    int cycles;                     // cycles consumed before the action
    std::function<void()> action;   // may be empty
};

// Options of the core entry, applied by install().
struct Options {
    bool with_burn = false;         // the entry has a burn_cycles operation
    int address_shift = 0;
    unsigned pc_byte_base = 0;
    int irq_lines = 2;
    int context_size = -1;          // -1: sizeof(Context); 0 makes cpu_setup refuse the core
    int core_index = CPU_TEST;      // a wrong value makes cpu_setup refuse the table
    bool register_state = false;    // init registers module "testcpu" (pc, regs) for save states
};

extern int instruction_cycles;      // granularity of the free run (default 1)

// Clears calls, scripts, the context and the options, and registers the core.
void install(const Options &options = Options());
void uninstall();

// Appends steps to CPU `cpu`'s script.
void script(int cpu, std::vector<Step> steps);
// Steps still waiting in CPU `cpu`'s script.
size_t script_left(int cpu);

// Calls of one kind, optionally of one CPU's context only.
std::vector<Call> calls_of(const std::string &what, int context_id = -1);
// Sum of the budgets of the "run" calls of one context (what the CPU was asked to run; the cycles
// actually run are booked in cpu_run_state[n].cycles_before_slice).
long cycles_requested(int context_id);

// Through the core's bus entry points (read_byte_fn / write_byte_fn of its entry).
int read(u32 address);
void write(u32 address, int data);

// Takes IRQ line `line` the way a core does: calls the installed acknowledge callback.
int acknowledge(int line);

// The entry as installed (for tests that need to tweak it further).
CpuCoreInterface &entry();

}  // namespace testcpu
