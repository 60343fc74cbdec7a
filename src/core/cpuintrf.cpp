// The CPU interface: the core table, the machine's CPUs and their contexts, the accessors, and
// the interrupt and CPU-line requests.
#include "core/cpuintrf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/m6809/m6809.h"
#include "core/cpuexec.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "core/state.h"

// ---- the dummy core -------------------------------------------------------------------------

static int dummy_cycles_left;

// The stubs give the dummy core every operation that callers use without a null check, such as
// reset, run and the line inputs.
static void dummy_nothing(void) {}
static void dummy_reset(void *) {}
// Reports the whole slice as executed, so that time still moves on.
static int dummy_run(int cycles) { return cycles; }
static int dummy_save(void *) { return 0; }
static void dummy_load(void *) {}
static unsigned dummy_read0(void) { return 0; }
static void dummy_write_u(unsigned) {}
static unsigned dummy_read_reg(int) { return 0; }
static void dummy_write_reg(int, unsigned) {}
static void dummy_nmi(int) {}
static void dummy_irq(int, int) {}
static void dummy_ack(IrqAckCallback) {}

static const char *dummy_describe(void *context, int what)
{
    if (!context && what != 0)
        return "";
    switch (what) {
    case INFO_NAME: return "Dummy";
    case INFO_FAMILY: return "no CPU";
    case INFO_VERSION: return "0.0";
    case INFO_SOURCE_FILE: return "src/core/cpuintrf.cpp";
    case INFO_CREDITS: return "The ZOVI team.";
    }
    return "";
}

static int dummy_disassemble(char *buffer, unsigned)
{
    strcpy(buffer, "???");
    return 1;
}

// Indexed by CPU type: an entry's position must equal its core_index, or cpu_setup ends the
// program. Optional operations may be null, and the accessors below check for that. An empty entry
// has no run operation and counts as free.
CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE] = {
    {
        CPU_DUMMY, dummy_nothing, dummy_reset, dummy_nothing, dummy_run, nullptr, dummy_save,
        dummy_load, nullptr, nullptr, dummy_read0, dummy_write_u, dummy_read0, dummy_write_u,
        dummy_read_reg, dummy_write_reg, dummy_nmi, dummy_irq, dummy_ack, nullptr,
        dummy_describe, dummy_disassemble,
        1, 0, &dummy_cycles_left, 1.0, 0, -1, -1, 8,
        mem8_a16_read, mem8_a16_write, nullptr, nullptr, 0, mem8_a16_set_opcode_base,
        0, 16, 0, 1, 1,
    },
    {
        CPU_M6809, m6809_startup, m6809_cpu_reset, m6809_cpu_exit, m6809_run, nullptr,
        m6809_save_context, m6809_load_context, nullptr, nullptr, m6809_read_pc, m6809_write_pc,
        m6809_read_sp, m6809_write_sp, m6809_read_register, m6809_write_register,
        m6809_drive_nmi, m6809_drive_irq, m6809_install_ack_hook, nullptr,
        m6809_describe, m6809_disassemble_byte,
        2, 0, &m6809_cycles_left, 1.0, M6809_INT_NONE, M6809_INT_IRQ, M6809_INT_NMI, 8,
        mem8_a16_read, mem8_a16_write, nullptr, nullptr, 0, mem8_a16_set_opcode_base,
        0, 16, 1, 1, 4,
    },
    {},
    {},
};

// A slot holds a core when it has a run operation (the built-in ones always do).
static inline bool core_slot_present(int type)
{
    return type >= 0 && type < CPU_CORE_TABLE_SIZE && cpu_core_table[type].run_cycles != nullptr;
}

int cpu_core_register(int type, const CpuCoreInterface *core)
{
    // The built-in cores cannot be replaced. The interface is copied, so the caller's struct may
    // go away, but the functions and the cycle counter it points to must stay valid.
    if (type < CPU_CORE_COUNT || type >= CPU_CORE_TABLE_SIZE || !core || !core->run_cycles)
        return 1;
    cpu_core_table[type] = *core;
    return 0;
}

void cpu_core_unregister(int type)
{
    // cpu_run_state points straight into the table, so a core must not be removed while a machine
    // still uses it: its operations would turn null under the running CPUs.
    if (type >= CPU_CORE_COUNT && type < CPU_CORE_TABLE_SIZE)
        cpu_core_table[type] = CpuCoreInterface{};
}

// ---- machine CPUs -------------------------------------------------------------------------------

CpuRunState cpu_run_state[MAX_CPU];
// -1 when no CPU is current, as between slices. Most accessors then fall back to CPU 0; the
// description texts come back empty instead.
int active_cpu = -1;
int cpu_total;
int slice_cycles;

// Two buffers, because cpu_slot_state_text copies the text of active_cpu_state_text into its own.
// Each call overwrites the result of the previous one.
static char state_text_buffer[1040];
static char slot_state_text_buffer[1040];

// Returned by the window layout queries when the type or slot has no core. A core that offers no
// layout gives an empty string instead.
const char default_window_layout[20] = {
    0, 0, 80, 5,
    0, 5, 24, 17,
    25, 5, 55, 8,
    25, 14, 55, 8,
    0, 23, 80, 1,
};

static inline u32 type_of(u32 cpu_type) { return cpu_type & ~(u32)CPU_TYPE_FLAGS_MASK; }

static const CpuCoreInterface *core_of_type(u32 cpu_type)
{
    u32 type = type_of(cpu_type);
    // The range is checked while the type is still unsigned, so a huge value cannot turn negative
    // in the cast.
    if (type >= CPU_CORE_TABLE_SIZE || !core_slot_present((int)type))
        return nullptr;
    return &cpu_core_table[type];
}

static u32 config_cpu_type(int cpu)
{
    // Type 0, the dummy core, stands for a slot outside the table or for no machine.
    if (cpu < 0 || cpu >= MAX_CPU || !Machine || !Machine->config)
        return 0;
    return Machine->config->cpus[cpu].cpu_type;
}

// The core of a CPU of the machine; the dummy core for anything else.
static const CpuCoreInterface *core_of_cpu(int cpu)
{
    if (cpu >= 0 && cpu < MAX_CPU && cpu_run_state[cpu].core)
        return cpu_run_state[cpu].core;
    return &cpu_core_table[CPU_DUMMY];
}

static inline bool machine_cpu(int cpu) { return cpu >= 0 && cpu < cpu_total; }

static inline int current_cpu(void) { return active_cpu >= 0 ? active_cpu : 0; }

void cpu_setup(void)
{
    for (int i = 0; i < CPU_CORE_TABLE_SIZE; i++) {
        if (!core_slot_present(i))
            continue;
        if (cpu_core_table[i].core_index != i) {
            printf("CPU #%d [%s] wrong ID %d: check enum CPU_... in src/core/cpuintrf.h!\n", i,
                   core_name(i), cpu_core_table[i].core_index);
            exit(1);
        }
    }

    const MachineConfig *config = Machine ? Machine->config : nullptr;
    int count = 0;
    // The list ends at the first entry of type 0; entries after such a gap are not counted as CPUs
    // of the machine.
    while (config && count < MAX_CPU && type_of(config->cpus[count].cpu_type) != 0)
        count++;

    // Contexts left from an earlier machine are freed here, before the memset wipes the only
    // pointers to them.
    for (int i = 0; i < MAX_CPU; i++)
        free(cpu_run_state[i].context);
    memset(cpu_run_state, 0, sizeof(cpu_run_state));
    for (int i = 0; i < MAX_CPU; i++) {
        u32 type = config ? config->cpus[i].cpu_type : 0;
        const CpuCoreInterface *core = core_of_type(type);
        if (!core) {
            // An unknown type is fatal only for a counted CPU. The remaining slots get the dummy
            // core, so that every slot has a core to point to.
            if (i < count) {
                printf("CPU #%d has an unknown type %u: check enum CPU_... in src/core/cpuintrf.h!\n",
                       i, type_of(type));
                exit(1);
            }
            core = &cpu_core_table[CPU_DUMMY];
        }
        cpu_run_state[i].core = core;
    }
    // Must be set before the loop below: cpu_slot_source_file returns an empty string for CPUs
    // beyond the count, and with a count of 0 all of them would compare equal and look shared.
    cpu_total = count;

    for (int i = 0; i < count; i++) {
        CpuRunState &cpu = cpu_run_state[i];
        active_cpu = i;
        // A null destination asks the core only for the size of its context.
        int size = cpu.core->save_registers(nullptr);
        if (size <= 0) {
            error_log_printf("CPU #%d claims to need no context buffer!\n", i);
            abort();
        }
        cpu.context = calloc(1, (size_t)size);
        if (!cpu.context) {
            error_log_printf("CPU #%d failed to allocate context buffer (%d bytes)!\n", i, size);
            abort();
        }
        cpu.context_shared = 0;
        // CPUs whose cores come from the same source file share one set of live registers, even if
        // their types differ. Two M6809s are both marked shared and get swapped in and out; a
        // single one keeps its registers in the core.
        for (int j = 0; j < count; j++)
            if (j != i && strcmp(cpu_slot_source_file(j), cpu_slot_source_file(i)) == 0)
                cpu.context_shared = 1;
        for (int line = 0; line < 8; line++) {
            cpu_irq_line_state[i * 8 + line] = 0;
            cpu_irq_line_vector[i * 8 + line] = cpu.core->default_irq_vector;
        }
        // Selected before init_core, so that what the core registers goes under the same tag, n +
        // 1, that saving and loading select for this CPU.
        state_save_select_tag(i + 1);
        if (cpu.core->init_core)
            cpu.core->init_core();
        // Stores the state after init as this CPU's own, before the next CPU on the same core is
        // initialized over it.
        if (cpu.context_shared)
            cpu.core->save_registers(cpu.context);
    }

    state_save_select_tag(0);
    if (count > 0) {
        state_save_add_u8("cpu", 0, "irq enable", cpu_irq_enable, count);
        state_save_add_i32("cpu", 0, "irq vector", cpu_irq_vector, count);
        state_save_add_u8("cpu", 0, "irqline state", cpu_irq_line_state, count * 8);
        state_save_add_i32("cpu", 0, "irqline vector", cpu_irq_line_vector, count * 8);
        state_save_add_i32("cpu", 0, "watchdog count", &watchdog_counter, 1);
    }

    scheduler_init();
    frame_timers_forget();
    active_cpu = -1;
}

// Makes a CPU current and returns the previous one for cpu_leave. It does not save the registers
// of the CPU that was current: a caller that may interrupt a running CPU on the same core must do
// that itself, as with_cpu does.
int cpu_enter(int cpu)
{
    int previous = active_cpu;
    active_cpu = cpu;
    memory_select_cpu(cpu);
    if (cpu_run_state[cpu].context_shared)
        cpu_run_state[cpu].core->load_registers(cpu_run_state[cpu].context);
    return previous;
}

void cpu_leave(int cpu, int previous)
{
    if (cpu_run_state[cpu].context_shared)
        cpu_run_state[cpu].core->save_registers(cpu_run_state[cpu].context);
    active_cpu = previous;
    // With no previous CPU, the memory map of this one stays selected; the run loop selects the
    // right map before each slice anyway.
    if (previous >= 0)
        memory_select_cpu(previous);
}

// Calls f with CPU n made current: directly when n is already active (unless always is set),
// otherwise saving the active CPU's shared context first and loading it again afterwards.
template <class F>
static auto with_cpu(int n, bool always, F f) -> decltype(f())
{
    if (!always && n == active_cpu)
        return f();
    int active = active_cpu;
    bool active_shared = active >= 0 && cpu_run_state[active].context_shared;
    // Needed because n may use the same core as the active CPU, and cpu_enter would then load over
    // registers that exist nowhere else during a slice.
    if (active_shared)
        cpu_run_state[active].core->save_registers(cpu_run_state[active].context);
    int previous = cpu_enter(n);
    auto result = f();
    cpu_leave(n, previous);
    // Must come after cpu_leave, which first takes CPU n's registers out of the core.
    if (active_shared)
        cpu_run_state[active].core->load_registers(cpu_run_state[active].context);
    return result;
}

// ---- active CPU -------------------------------------------------------------------------------

static inline const CpuCoreInterface *active_core(void) { return core_of_cpu(current_cpu()); }

int active_cpu_index(void) { return current_cpu(); }
// Changes the number only; neither the registers nor the memory map follow, unlike with cpu_enter.
void active_cpu_set_index(int n) { active_cpu = n; }

// A core without the operation reads as 0, and the matching writes do nothing.
unsigned active_cpu_read_pc(void) { return active_core()->read_pc ? active_core()->read_pc() : 0; }

void active_cpu_write_pc(unsigned pc)
{
    if (active_core()->write_pc)
        active_core()->write_pc(pc);
}

static unsigned pc_to_byte_address(const CpuCoreInterface *core, unsigned pc)
{
    int shift = core->address_shift_count;
    // A positive shift suits a PC that counts units smaller than a byte, a negative one larger
    // units: with 3, 0x100 becomes 0x20; with -1, it becomes 0x200.
    unsigned address = shift >= 0 ? pc >> shift : pc << -shift;
    return core->pc_byte_base + address;
}

unsigned active_cpu_pc_byte_address(void)
{
    // Uses the core of the configured type and falls back to the slot's core when the type has
    // none in the table.
    const CpuCoreInterface *core = core_of_type(config_cpu_type(current_cpu()));
    if (!core)
        core = active_core();
    return pc_to_byte_address(core, active_cpu_read_pc());
}

unsigned active_cpu_read_sp(void) { return active_core()->read_sp ? active_core()->read_sp() : 0; }

void active_cpu_write_sp(unsigned sp)
{
    if (active_core()->write_sp)
        active_core()->write_sp(sp);
}

int active_cpu_save_context(void *destination)
{
    // Returns the core's context size, or 0 without a save operation; cpu_setup relies on the same
    // operation to size the buffers.
    return active_core()->save_registers ? active_core()->save_registers(destination) : 0;
}

void active_cpu_load_context(void *source)
{
    if (active_core()->load_registers)
        active_core()->load_registers(source);
}

void *active_cpu_cycle_table(int which)
{
    return active_core()->read_cycle_table ? active_core()->read_cycle_table(which) : nullptr;
}

void active_cpu_set_cycle_table(int which, void *table)
{
    if (active_core()->write_cycle_table)
        active_core()->write_cycle_table(which, table);
}

unsigned active_cpu_read_register(int reg)
{
    return active_core()->read_register ? active_core()->read_register(reg) : 0;
}

void active_cpu_write_register(int reg, unsigned value)
{
    if (active_core()->write_register)
        active_core()->write_register(reg, value);
}

// Between slices the core's counter holds what the last slice left over; only the CPU whose slice
// is running has a slice in progress.
static inline bool slice_running_for(int cpu) { return scheduler_running_cpu() == cpu; }

int active_cpu_cycles_this_slice(void)
{
    int cpu = current_cpu();
    if (!slice_running_for(cpu))
        return 0;
    // Cycles given, less those still in the counter and those cut from the slice: 1000 given, 300
    // left and 100 cut make 600 executed.
    return slice_cycles - *core_of_cpu(cpu)->cycle_counter - cpu_timeline[cpu].skipped_cycles;
}

int active_cpu_cycles_left(void) { return *active_core()->cycle_counter; }

void active_cpu_set_opcode_base(u32 address)
{
    if (active_core()->change_opcode_base)
        active_core()->change_opcode_base(address);
}

unsigned active_cpu_total_cycles(void)
{
    int cpu = current_cpu();
    // The finished slices plus the executed part of the running one. The sum is unsigned and wraps
    // round, so the difference between two readings stays right across the wrap.
    unsigned total = (unsigned)cpu_run_state[cpu].cycles_before_slice;
    if (slice_running_for(cpu))
        total += (unsigned)(slice_cycles - *core_of_cpu(cpu)->cycle_counter - cpu_timeline[cpu].skipped_cycles);
    return total;
}

static const CpuCoreInterface *active_type_core(void)
{
    const CpuCoreInterface *core = core_of_type(config_cpu_type(current_cpu()));
    return core ? core : active_core();
}

int active_cpu_address_bits(void) { return active_type_core()->address_width; }

static unsigned mask_of_bits(int bits)
{
    if (bits <= 0)
        return 0;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own. 16 bits
    // give 0xFFFF.
    if (bits >= 32)
        return 0xFFFFFFFFu;
    return (1u << bits) - 1;
}

unsigned active_cpu_address_mask(void) { return mask_of_bits(active_type_core()->address_width); }
int active_cpu_address_shift(void) { return active_type_core()->address_shift_count; }
int active_cpu_endianness(void) { return active_type_core()->byte_order; }
int active_cpu_alignment(void) { return active_type_core()->alignment; }
int active_cpu_max_instruction_length(void) { return active_type_core()->max_instruction_bytes; }

static const char *describe_of(const CpuCoreInterface *core, int what)
{
    if (!core || !core->describe)
        return "";
    const char *text = core->describe(nullptr, what);
    // Never returns null, so callers can pass the text straight to strcmp or strlen.
    return text ? text : "";
}

static const char *active_describe(int what)
{
    if (active_cpu < 0)
        return "";
    return describe_of(active_core(), what);
}

const char *active_cpu_name(void) { return active_describe(INFO_NAME); }
const char *active_cpu_family(void) { return active_describe(INFO_FAMILY); }
const char *active_cpu_version(void) { return active_describe(INFO_VERSION); }
const char *active_cpu_source_file(void) { return active_describe(INFO_SOURCE_FILE); }
const char *active_cpu_credits(void) { return active_describe(INFO_CREDITS); }
const char *active_cpu_register_layout(void) { return active_describe(INFO_REGISTER_LAYOUT); }
const char *active_cpu_window_layout(void) { return active_describe(INFO_WINDOW_LAYOUT); }
const char *active_cpu_flags_text(void) { return active_describe(INFO_FLAGS); }
const char *active_cpu_info(int what) { return active_describe(what); }

int active_cpu_disassemble(char *buffer, unsigned pc)
{
    // When 0 is returned the buffer has not been written, so the caller has to give it a first
    // value, as active_cpu_state_text does.
    if (active_cpu < 0 || !active_core()->disassemble_at)
        return 0;
    return active_core()->disassemble_at(buffer, pc);
}

// Appends printf-style text to a fixed buffer, never past its end.
static void append_text(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
static void append_text(char *buffer, size_t size, const char *format, ...)
{
    // The buffer must already hold a terminated string. Text that does not fit is cut by
    // vsnprintf, and once the buffer is full further calls add nothing.
    size_t used = strlen(buffer);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

// Builds a header line, the registers in the order of the core's layout, and the instruction at
// the PC. With no CPU active, the header shows -1 and the register part is empty.
const char *active_cpu_state_text(void)
{
    char *buffer = state_text_buffer;
    const size_t size = sizeof(state_text_buffer);
    int cpu = current_cpu();
    buffer[0] = 0;
    append_text(buffer, size, "CPU #%d [%s]\n", active_cpu, core_name(config_cpu_type(cpu)));

    const char *layout = active_cpu >= 0 ? active_describe(INFO_REGISTER_LAYOUT) : "";
    int column = 0;
    // The layout is a zero-terminated list of register codes in which -1 starts a new line. The
    // chars are read as signed to recognize -1 and passed on as u8, so that codes above 127 stay
    // positive.
    for (const signed char *r = (const signed char *)layout; r && *r; r++) {
        if (*r == -1) {
            append_text(buffer, size, "\n");
            column = 0;
            continue;
        }
        const char *text = active_describe((u8)*r);
        int length = (int)strlen(text);
        if (length == 0)
            continue;
        // Keeps lines within 79 columns, counting the space after each text: at column 70, a text
        // of 9 characters would reach 80 and goes to the next line.
        if (column + length + 1 > 79) {
            append_text(buffer, size, "\n");
            column = 0;
        }
        append_text(buffer, size, "%s ", text);
        column += length + 1;
    }

    unsigned pc = active_cpu_read_pc();
    // One hex digit for every 4 address bits, rounded up: 16 bits print 4 digits, 18 bits print 5.
    append_text(buffer, size, "\n%0*X: ", (active_cpu_address_bits() + 3) / 4, pc);
    char line[256] = "";
    active_cpu_disassemble(line, pc);
    line[sizeof(line) - 1] = 0;
    append_text(buffer, size, "%s\n\n", line);
    return buffer;
}

// ---- core types -----------------------------------------------------------------------------------

int core_address_shift(u32 type) { auto c = core_of_type(type); return c ? c->address_shift_count : 0; }
// The queries by type need neither a machine nor an active CPU. Flag bits in the type are ignored,
// and a type without a core gives 0 or an empty string.
int core_address_bits(u32 type) { auto c = core_of_type(type); return c ? c->address_width : 0; }
unsigned core_address_mask(u32 type) { auto c = core_of_type(type); return c ? mask_of_bits(c->address_width) : 0; }
int core_endianness(u32 type) { auto c = core_of_type(type); return c ? c->byte_order : 0; }
int core_data_width(u32 type) { auto c = core_of_type(type); return c ? c->data_bus_width : 0; }
int core_alignment(u32 type) { auto c = core_of_type(type); return c ? c->alignment : 0; }
int core_max_instruction_length(u32 type) { auto c = core_of_type(type); return c ? c->max_instruction_bytes : 0; }
const char *core_name(u32 type) { return describe_of(core_of_type(type), INFO_NAME); }
const char *core_family(u32 type) { return describe_of(core_of_type(type), INFO_FAMILY); }
const char *core_version(u32 type) { return describe_of(core_of_type(type), INFO_VERSION); }
const char *core_source_file(u32 type) { return describe_of(core_of_type(type), INFO_SOURCE_FILE); }
const char *core_credits(u32 type) { return describe_of(core_of_type(type), INFO_CREDITS); }
const char *core_register_layout(u32 type) { return describe_of(core_of_type(type), INFO_REGISTER_LAYOUT); }

const char *core_window_layout(u32 type)
{
    const CpuCoreInterface *core = core_of_type(type);
    return core ? describe_of(core, INFO_WINDOW_LAYOUT) : default_window_layout;
}

// ---- a CPU by number, without swap ---------------------------------------------------------------

static const CpuCoreInterface *slot_core(int cpu)
{
    // Goes by the configured type and by cpu_total, so the queries below give 0 or an empty string
    // until cpu_setup has counted the CPUs. No registers are swapped, as the answers do not depend
    // on a CPU's state.
    return machine_cpu(cpu) ? core_of_type(config_cpu_type(cpu)) : nullptr;
}

int cpu_slot_address_bits(int cpu) { auto c = slot_core(cpu); return c ? c->address_width : 0; }
unsigned cpu_slot_address_mask(int cpu) { auto c = slot_core(cpu); return c ? mask_of_bits(c->address_width) : 0; }
int cpu_slot_endianness(int cpu) { auto c = slot_core(cpu); return c ? c->byte_order : 0; }
int cpu_slot_data_width(int cpu) { auto c = slot_core(cpu); return c ? c->data_bus_width : 0; }
int cpu_slot_alignment(int cpu) { auto c = slot_core(cpu); return c ? c->alignment : 0; }
int cpu_slot_max_instruction_length(int cpu) { auto c = slot_core(cpu); return c ? c->max_instruction_bytes : 0; }
const char *cpu_slot_name(int cpu) { return describe_of(slot_core(cpu), INFO_NAME); }
const char *cpu_slot_family(int cpu) { return describe_of(slot_core(cpu), INFO_FAMILY); }
const char *cpu_slot_version(int cpu) { return describe_of(slot_core(cpu), INFO_VERSION); }
const char *cpu_slot_source_file(int cpu) { return describe_of(slot_core(cpu), INFO_SOURCE_FILE); }
const char *cpu_slot_credits(int cpu) { return describe_of(slot_core(cpu), INFO_CREDITS); }
const char *cpu_slot_register_layout(int cpu) { return describe_of(slot_core(cpu), INFO_REGISTER_LAYOUT); }

const char *cpu_slot_window_layout(int cpu)
{
    const CpuCoreInterface *core = slot_core(cpu);
    return core ? describe_of(core, INFO_WINDOW_LAYOUT) : default_window_layout;
}

// ---- a CPU by number, with swap -------------------------------------------------------------------

unsigned cpu_slot_register(int cpu, int reg)
{
    if (!machine_cpu(cpu))
        return 0;
    // The register lives in the core or in a saved context, depending on which CPU is current;
    // with_cpu brings it into the core for the read.
    return with_cpu(cpu, false, [&] { return active_cpu_read_register(reg); });
}

void cpu_slot_set_register(int cpu, int reg, unsigned value)
{
    if (!machine_cpu(cpu))
        return;
    // The lambda returns 0 only because with_cpu stores and returns its result, which cannot be
    // void.
    with_cpu(cpu, false, [&] { active_cpu_write_register(reg, value); return 0; });
}

int cpu_slot_disassemble(int cpu, char *buffer, unsigned pc)
{
    if (!machine_cpu(cpu))
        return 0;
    return with_cpu(cpu, false, [&] { return active_cpu_disassemble(buffer, pc); });
}

const char *cpu_slot_flags_text(int cpu)
{
    if (!machine_cpu(cpu))
        return "";
    return with_cpu(cpu, false, [&] { return active_cpu_flags_text(); });
}

const char *cpu_slot_info(int cpu, int what)
{
    if (!machine_cpu(cpu))
        return "";
    return with_cpu(cpu, false, [&] { return active_cpu_info(what); });
}

const char *cpu_slot_state_text(int cpu)
{
    slot_state_text_buffer[0] = 0;
    if (!machine_cpu(cpu))
        return slot_state_text_buffer;
    // The text is copied while the CPU is still current, so a later active_cpu_state_text call
    // does not change what the caller holds.
    with_cpu(cpu, true, [&] {
        snprintf(slot_state_text_buffer, sizeof(slot_state_text_buffer), "%s",
                 active_cpu_state_text());
        return 0;
    });
    return slot_state_text_buffer;
}

int cpu_count(void) { return cpu_total; }
// The buffer belongs to the CPU interface: it is freed when the run loop finishes or the next
// machine is set up, so callers must not keep the pointer beyond that.
void *cpu_context_buffer(int cpu) { return cpu >= 0 && cpu < MAX_CPU ? cpu_run_state[cpu].context : nullptr; }
int cpu_context_shared(int cpu) { return cpu >= 0 && cpu < MAX_CPU ? cpu_run_state[cpu].context_shared : 0; }

int cpu_slot_enabled(int cpu)
{
    // A CPU that is only waiting for a trigger still counts as enabled; just halt, reset and
    // disable make this 0.
    if (cpu < 0 || cpu > 7)
        return 0;
    return !scheduler_is_suspended(cpu, SUSPEND_HALT | SUSPEND_RESET | SUSPEND_DISABLED);
}

void print_all_cpu_states(void)
{
    for (int i = 0; i < cpu_total; i++)
        puts(cpu_slot_state_text(i));
    fflush(stdout);
}

// ---- interrupts and CPU lines ---------------------------------------------------------------------

u8 cpu_irq_enable[MAX_CPU];
// Used as the interrupt number by interrupt_source_irq for cores that have no fixed IRQ code.
int cpu_irq_vector[MAX_CPU];
// Eight entries per CPU, line l of CPU n at n * 8 + l; the line vectors below use the same index.
u8 cpu_irq_line_state[MAX_CPU * 8];
int cpu_irq_line_vector[MAX_CPU * 8];
// When set, the hook's result replaces the stored line vector in the acknowledge.
IrqAckCallback driver_irq_ack_hooks[MAX_CPU];

// A request reaches a CPU of the machine that is not halted, held in reset or disabled (a held CPU
// still takes it).
static bool cpu_takes_requests(int cpu)
{
    // CPU numbers are packed into three bits of a timer parameter, so 7 is the highest that can be
    // addressed.
    if (!machine_cpu(cpu) || cpu > 7)
        return false;
    return !scheduler_is_suspended(cpu, SUSPEND_HALT | SUSPEND_RESET | SUSPEND_DISABLED);
}

static void interrupt_request_tick(int param);
static void internal_interrupt_tick(int param);
static void clear_interrupts_tick(int param);
static void reset_line_tick(int param);
static void halt_line_tick(int param);

void cpu_drive_irq_line(int cpu, int line, int state)
{
    if (!cpu_takes_requests(cpu))
        return;
    timer_start_once(0.0, (line & 7) | ((cpu & 7) << 3) | (state << 6), cpu_manualirqcallback);
}

void cpu_drive_nmi_line(int cpu, int state)
{
    if (!cpu_takes_requests(cpu))
        return;
    // Without a line number the CPU takes bits 0-2 and the state starts at bit 3. The other
    // request timers below are packed the same way.
    timer_start_once(0.0, (cpu & 7) | (state << 3), cpu_manualnmicallback);
}

void cpu_raise_interrupt(int cpu, int number)
{
    if (!cpu_takes_requests(cpu))
        return;
    timer_start_once(0.0, (cpu & 7) | (number << 3), interrupt_request_tick);
}

void cpu_request_internal_interrupt(int cpu, int type)
{
    // Checks only that the CPU exists, so the request also reaches one that is halted or held in
    // reset.
    if (!machine_cpu(cpu))
        return;
    timer_start_once(0.0, (cpu & 7) | (type << 3), internal_interrupt_tick);
}

void cpu_drop_pending_interrupts(int cpu)
{
    if (!machine_cpu(cpu))
        return;
    timer_start_once(0.0, cpu & 7, clear_interrupts_tick);
}

void cpu_enable_interrupts(int cpu, int enable)
{
    if (cpu < 0 || cpu >= MAX_CPU)
        return;
    cpu_irq_enable[cpu] = (u8)enable;
    // Switching off also lowers the lines already raised; the flag by itself only stops the
    // interrupt sources from choosing new ones.
    if (enable == 0)
        cpu_drop_pending_interrupts(cpu);
}

void cpu_drive_reset_line(int cpu, int state)
{
    // cpu_takes_requests would be wrong here: it refuses a CPU held in reset, which then could
    // never be released. The halt line below has the same need.
    if (!machine_cpu(cpu))
        return;
    timer_start_once(0.0, (cpu & 7) | (state << 3), reset_line_tick);
}

void cpu_drive_halt_line(int cpu, int state)
{
    if (!machine_cpu(cpu))
        return;
    timer_start_once(0.0, (cpu & 7) | (state << 3), halt_line_tick);
}

void cpu_store_irq_vector(int cpu, int line, int vector)
{
    cpu &= 7;
    line &= 7;
    // Lines the core does not have are ignored, so their entries keep the default vector.
    if (line < core_of_cpu(cpu)->irq_line_count)
        cpu_irq_line_vector[cpu * 8 + line] = vector;
}

void cpu_install_irq_ack_hook(int cpu, IrqAckCallback hook)
{
    if (cpu >= 0 && cpu < MAX_CPU)
        driver_irq_ack_hooks[cpu] = hook;
}

void irq_enable_w(u32, u32 data) { cpu_enable_interrupts(active_cpu_index(), data & 0xFF); }

void irq_vector_w(u32, u32 data)
{
    int cpu = active_cpu_index();
    // Only a changed vector drops the pending interrupts; writing the same value again has no
    // effect.
    if ((int)(data & 0xFF) != cpu_irq_vector[cpu]) {
        cpu_irq_vector[cpu] = data & 0xFF;
        cpu_drop_pending_interrupts(cpu);
    }
}

static void store_line_vector(int cpu, u32 offset, u32 data)
{
    // The write offset selects the line, wrapping every 8, and only the low byte of the data is
    // kept.
    int line = offset & 7;
    if (line < core_of_cpu(cpu)->irq_line_count)
        cpu_irq_line_vector[cpu * 8 + line] = data & 0xFF;
}

void cpu0_irq_vector_w(u32 offset, u32 data) { store_line_vector(0, offset, data); }
void cpu1_irq_vector_w(u32 offset, u32 data) { store_line_vector(1, offset, data); }
void cpu2_irq_vector_w(u32 offset, u32 data) { store_line_vector(2, offset, data); }
void cpu3_irq_vector_w(u32 offset, u32 data) { store_line_vector(3, offset, data); }
void cpu4_irq_vector_w(u32 offset, u32 data) { store_line_vector(4, offset, data); }
void cpu5_irq_vector_w(u32 offset, u32 data) { store_line_vector(5, offset, data); }
void cpu6_irq_vector_w(u32 offset, u32 data) { store_line_vector(6, offset, data); }
void cpu7_irq_vector_w(u32 offset, u32 data) { store_line_vector(7, offset, data); }

// Meant to be called while its CPU is entered, as cpu_deliver_interrupt does with a generator,
// because the result depends on active_cpu. A core code of -1000 means that the number comes from
// cpu_irq_vector.
int interrupt_source_irq(void)
{
    int cpu = active_cpu_index();
    const CpuCoreInterface *core = core_of_cpu(cpu);
    if (cpu_irq_enable[cpu] == 0)
        return core->int_code_none;
    return core->int_code_irq == -1000 ? cpu_irq_vector[cpu] : core->int_code_irq;
}

int interrupt_source_nmi(void)
{
    int cpu = active_cpu_index();
    const CpuCoreInterface *core = core_of_cpu(cpu);
    return cpu_irq_enable[cpu] ? core->int_code_nmi : core->int_code_none;
}

int interrupt_source_none(void) { return core_of_cpu(active_cpu_index())->int_code_none; }

// The core of CPU n calls this while it runs (no swap) when it takes IRQ line `line`.
static int irq_acknowledge(int n, int line)
{
    line &= 7;
    int vector = cpu_irq_line_vector[n * 8 + line];
    // A held line lasts until the core takes it and is lowered here. An asserted line stays up
    // until it is cleared by a request.
    if (cpu_irq_line_state[n * 8 + line] == LINE_HOLD) {
        const CpuCoreInterface *core = core_of_cpu(n);
        if (core->drive_irq_line)
            core->drive_irq_line(line, 0);
        cpu_irq_line_state[n * 8 + line] = LINE_CLEAR;
    }
    // The hook runs after a held line has been lowered, so a line it raises again is not undone
    // here.
    return driver_irq_ack_hooks[n] ? driver_irq_ack_hooks[n](line) : vector;
}

// The core passes only the line number to its callback, so each CPU needs a function of its own
// that supplies the CPU number.
int cpu0_irq_ack(int line) { return irq_acknowledge(0, line); }
int cpu1_irq_ack(int line) { return irq_acknowledge(1, line); }
int cpu2_irq_ack(int line) { return irq_acknowledge(2, line); }
int cpu3_irq_ack(int line) { return irq_acknowledge(3, line); }
int cpu4_irq_ack(int line) { return irq_acknowledge(4, line); }
int cpu5_irq_ack(int line) { return irq_acknowledge(5, line); }
int cpu6_irq_ack(int line) { return irq_acknowledge(6, line); }
int cpu7_irq_ack(int line) { return irq_acknowledge(7, line); }

// Indexed by CPU number; the entry is installed in the core each time the CPU is reset.
const IrqAckCallback cpu_irq_ack_callbacks[MAX_CPU] = {
    cpu0_irq_ack, cpu1_irq_ack, cpu2_irq_ack, cpu3_irq_ack,
    cpu4_irq_ack, cpu5_irq_ack, cpu6_irq_ack, cpu7_irq_ack,
};

void cpu_deliver_interrupt(int cpu, FrameInterruptFn generator, int number)
{
    // An interrupt for a CPU that is halted, held in reset or disabled is dropped, not kept for
    // later, and its generator is not called.
    if (!cpu_takes_requests(cpu))
        return;
    int previous = cpu_enter(cpu);
    const CpuCoreInterface *core = core_of_cpu(cpu);
    // Runs with the CPU already entered, so that the generator's calls act on this CPU. Its result
    // replaces the number passed in.
    if (generator)
        number = generator();
    if (number == core->int_code_none) {
        // nothing to deliver
    } else if (number == core->int_code_nmi) {
        cpu_manualnmicallback(cpu | (LINE_PULSE << 3));
    } else {
        int line = (type_of(config_cpu_type(cpu)) == CPU_M6809 && number == M6809_INT_FIRQ) ? 1 : 0;
        if (line < core->irq_line_count)
            cpu_irq_line_vector[cpu * 8 + line] = number;
        cpu_manualirqcallback(line | (cpu << 3) | (LINE_HOLD << 6));
    }
    cpu_leave(cpu, previous);
}

void cpu_manualnmicallback(int param)
{
    int cpu = param & 7;
    int state = param >> 3;
    if (!machine_cpu(cpu))
        return;
    const CpuCoreInterface *core = core_of_cpu(cpu);
    int previous = cpu_enter(cpu);
    switch (state) {
    case LINE_CLEAR:
        core->drive_nmi_line(0);
        break;
    case LINE_ASSERT:
    case LINE_HOLD:
        core->drive_nmi_line(1);
        break;
    case LINE_PULSE:
        // Raised and lowered at once, so the core sees a complete edge and the line is left ready
        // for the next pulse.
        core->drive_nmi_line(1);
        core->drive_nmi_line(0);
        break;
    default:
        error_log_printf("cpu_manualnmicallback cpu #%d unknown state %d\n", cpu, state);
        break;
    }
    cpu_leave(cpu, previous);
    // Wakes a CPU that waits for an interrupt. Clearing the line, state 0, is no reason to wake
    // it.
    if (state != 0)
        scheduler_fire_trigger(TRIGGER_INTERRUPT + cpu);
}

void cpu_manualirqcallback(int param)
{
    int cpu = (param >> 3) & 7;
    int line = param & 7;
    int state = param >> 6;
    if (!machine_cpu(cpu))
        return;
    const CpuCoreInterface *core = core_of_cpu(cpu);
    int previous = cpu_enter(cpu);
    // Recorded before the line is driven, so that an acknowledge coming from inside drive_irq_line
    // already finds the new state.
    cpu_irq_line_state[cpu * 8 + line] = (u8)state;
    switch (state) {
    case LINE_CLEAR:
        core->drive_irq_line(line, 0);
        break;
    case LINE_ASSERT:
    case LINE_HOLD:
        core->drive_irq_line(line, 1);
        break;
    case LINE_PULSE:
        core->drive_irq_line(line, 1);
        core->drive_irq_line(line, 0);
        break;
    default:
        error_log_printf("cpu_manualirqcallback cpu #%d, line %d, unknown state %d\n", cpu, line,
                         state);
        break;
    }
    cpu_leave(cpu, previous);
    if (state != 0)
        scheduler_fire_trigger(TRIGGER_INTERRUPT + cpu);
}

void cpu_apply_internal_interrupt(int cpu, int type)
{
    if (!machine_cpu(cpu))
        return;
    int previous = cpu_enter(cpu);
    const CpuCoreInterface *core = core_of_cpu(cpu);
    if (core->raise_internal_interrupt)
        core->raise_internal_interrupt(type);
    cpu_leave(cpu, previous);
    // Fired even if the core has no such operation, so a CPU waiting for an interrupt wakes up in
    // either case.
    scheduler_fire_trigger(TRIGGER_INTERRUPT + cpu);
}

void cpu_clear_interrupts(int cpu)
{
    if (!machine_cpu(cpu))
        return;
    int previous = cpu_enter(cpu);
    const CpuCoreInterface *core = core_of_cpu(cpu);
    core->drive_nmi_line(0);
    // Limited by the core's own line count and by the 8 lines there is room for per CPU.
    for (int line = 0; line < core->irq_line_count && line < 8; line++)
        core->drive_irq_line(line, 0);
    cpu_leave(cpu, previous);
}

void cpu_reset_one(int cpu)
{
    if (!machine_cpu(cpu))
        return;
    int previous = cpu_enter(cpu);
    const CpuCoreInterface *core = core_of_cpu(cpu);
    const MachineConfig *config = Machine ? Machine->config : nullptr;
    // Runs between cpu_enter and cpu_leave, so a shared core resets this CPU's registers and
    // stores them in its context. As in a machine reset, the acknowledge callback is installed
    // after the core's reset.
    core->reset_core(config ? config->cpus[cpu].reset_argument : nullptr);
    core->install_irq_ack(cpu_irq_ack_callbacks[cpu]);
    cpu_leave(cpu, previous);
}

static void reset_line_tick(int param)
{
    int cpu = param & 7;
    int state = param >> 3;
    switch (state) {
    case LINE_PULSE:
        cpu_reset_one(cpu);
        break;
    case LINE_ASSERT:
        scheduler_set_suspend(cpu, 1, SUSPEND_RESET);
        break;
    case LINE_CLEAR:
        // Clearing the line resets the CPU only if it was being held, so a repeated clear does
        // nothing. The reset comes before the release, and the CPU starts from its reset state.
        if (scheduler_is_suspended(cpu, SUSPEND_RESET)) {
            cpu_reset_one(cpu);
            scheduler_set_suspend(cpu, 0, SUSPEND_RESET);
        }
        break;
    }
}

static void halt_line_tick(int param)
{
    int cpu = param & 7;
    int state = param >> 3;
    // Only states 1 and 0 act; a pulse or a hold on the halt line changes nothing.
    if (state == 1)
        scheduler_set_suspend(cpu, 1, SUSPEND_HALT);
    else if (state == 0)
        scheduler_set_suspend(cpu, 0, SUSPEND_HALT);
}

// With no generator, the number unpacked from the parameter is delivered as it is.
static void interrupt_request_tick(int param) { cpu_deliver_interrupt(param & 7, nullptr, param >> 3); }
static void internal_interrupt_tick(int param) { cpu_apply_internal_interrupt(param & 7, param >> 3); }
// This parameter holds nothing but the CPU number, so there is nothing to unpack.
static void clear_interrupts_tick(int param) { cpu_clear_interrupts(param); }
