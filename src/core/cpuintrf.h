// The CPU interface: processor cores are reached only through the entries of cpu_core_table.
// Also the interrupt and CPU-line requests, the run loop, the frame timing queries and the watchdog.
//
// The machine's CPUs (up to 8, the leading entries of MachineConfig::cpus whose type is nonzero)
// each get a CpuRunState with a pointer to their core and a register context. active_cpu names the
// CPU being run or addressed; it is -1 between slices, and the accessors of the active CPU use
// CPU 0 then.
#pragma once
#include "core/driver.h"
#include "core/timer.h"
#include "core/types.h"

// ---- core types ----------------------------------------------------------------------------
// CpuConfig::cpu_type low byte. CPU_DUMMY ends the CPU list. Slots from CPU_CORE_COUNT up to
// CPU_CORE_TABLE_SIZE - 1 are empty until a core is registered with cpu_core_register (tests put
// their scripted core there).
enum {
    CPU_DUMMY = 0,
    CPU_M6809 = 1,
    CPU_CORE_COUNT = 2,        // the cores this system carries
    CPU_CORE_TABLE_SIZE = 4    // room for registered cores
};

// describe() codes besides the core's own register numbers.
enum {
    INFO_FLAGS = 128,
    INFO_NAME = 129,
    INFO_FAMILY = 130,
    INFO_VERSION = 131,
    INFO_SOURCE_FILE = 132,
    INFO_CREDITS = 133,
    INFO_REGISTER_LAYOUT = 134,   // signed bytes: register numbers, -1 new line, 0 ends
    INFO_WINDOW_LAYOUT = 135      // four bytes per debugger window: x, y, width, height
};

// Line states for cpu_drive_irq_line, cpu_drive_nmi_line, cpu_drive_reset_line, cpu_drive_halt_line.
enum {
    LINE_CLEAR = 0,
    LINE_ASSERT = 1,
    LINE_HOLD = 2,    // asserted until the core acknowledges the line
    LINE_PULSE = 3    // asserted and at once cleared again
};

// Triggers (scheduler_fire_trigger). TRIGGER_INTERRUPT + cpu fires whenever a line of that CPU
// was asserted, held or pulsed or an internal interrupt was applied to it.
#define TRIGGER_SLICE_END   (-1000)
#define TRIGGER_INTERRUPT   (-2000)
#define TRIGGER_HOLD_FOR    (-3000)
#define TRIGGER_SUSPEND_FOR (-4000)

typedef int (*IrqAckCallback)(int line);
typedef int (*FrameInterruptFn)(void);

// The memory system's byte entry points for a core (mem8_a16_read etc.).
typedef int (*CpuReadByteFn)(u32 address);                  // returns 0-255
typedef void (*CpuWriteByteFn)(u32 address, int data);
typedef void (*CpuSetOpcodeBaseFn)(u32 address);

// One entry of cpu_core_table. A null operation means the core does not have it.
struct CpuCoreInterface {
    int core_index;                                  // must equal the entry's index
    void (*init_core)(void);                         // one-time set-up for the current CPU
    void (*reset_core)(void *argument);              // with the CPU's reset_argument
    void (*exit_core)(void);                         // may be null
    int (*run_cycles)(int cycles);                   // returns the cycles run
    void (*burn_cycles)(int cycles);                 // optional
    int (*save_registers)(void *destination);        // null destination: only the context size
    void (*load_registers)(void *source);
    void *(*read_cycle_table)(int which);            // optional
    void (*write_cycle_table)(int which, void *table);
    unsigned (*read_pc)(void);
    void (*write_pc)(unsigned pc);
    unsigned (*read_sp)(void);
    void (*write_sp)(unsigned sp);
    unsigned (*read_register)(int reg);
    void (*write_register)(int reg, unsigned value);
    void (*drive_nmi_line)(int state);               // 0 clear, 1 asserted
    void (*drive_irq_line)(int line, int state);     // 0 clear, 1 asserted
    void (*install_irq_ack)(IrqAckCallback callback);
    void (*raise_internal_interrupt)(int type);      // optional
    const char *(*describe)(void *context, int what);
    int (*disassemble_at)(char *buffer, unsigned pc);
    int irq_line_count;
    int default_irq_vector;
    int *cycle_counter;                              // cycles left in the running slice
    double clock_scale;
    int int_code_none, int_code_irq, int_code_nmi;   // int_code_irq -1000: the stored vector
    int data_bus_width;                              // 8, 16 or 32
    CpuReadByteFn read_byte_fn;
    CpuWriteByteFn write_byte_fn;
    CpuReadByteFn internal_read_fn;                  // null in every core
    CpuWriteByteFn internal_write_fn;
    unsigned pc_byte_base;
    CpuSetOpcodeBaseFn change_opcode_base;
    int address_shift_count;                         // >0 shift right, <0 shift left
    int address_width;
    int byte_order;                                  // 0 little-endian, 1 big-endian
    int alignment;
    int max_instruction_bytes;
};

extern CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];

// Puts a core into slot type (CPU_CORE_COUNT .. CPU_CORE_TABLE_SIZE - 1); its core_index should be
// type. 0 on success, 1 for a slot that cannot take it. cpu_core_unregister empties the slot.
int cpu_core_register(int type, const CpuCoreInterface *core);
void cpu_core_unregister(int type);

// One per CPU slot.
struct CpuRunState {
    const CpuCoreInterface *core;
    int frame_interrupts_left;
    int cycles_before_slice;
    int vblank_countdown, vblank_reload;
    TimerNode *frame_interrupt_timer;
    double frame_interrupt_period;
    TimerNode *timer_interrupt_timer;
    double timer_interrupt_period;
    void *context;
    int context_shared;
};

extern CpuRunState cpu_run_state[MAX_CPU];
extern int active_cpu;       // -1 = none
extern int cpu_total;        // number of CPUs of the machine
extern int slice_cycles;     // cycles requested for the running slice

// ---- set-up ----------------------------------------------------------------------------------
void cpu_setup(void);

// Make CPU n current for a call into its core from outside its slice (returns the active CPU to
// give back to cpu_leave), and undo it.
int cpu_enter(int cpu);
void cpu_leave(int cpu, int previous);

// ---- active CPU -----------------------------------------------------------------------------
int active_cpu_index(void);
void active_cpu_set_index(int n);
unsigned active_cpu_read_pc(void);
void active_cpu_write_pc(unsigned pc);
unsigned active_cpu_pc_byte_address(void);
unsigned active_cpu_read_sp(void);
void active_cpu_write_sp(unsigned sp);
int active_cpu_save_context(void *destination);
void active_cpu_load_context(void *source);
void *active_cpu_cycle_table(int which);
void active_cpu_set_cycle_table(int which, void *table);
unsigned active_cpu_read_register(int reg);
void active_cpu_write_register(int reg, unsigned value);
int active_cpu_cycles_this_slice(void);
int active_cpu_cycles_left(void);
void active_cpu_set_opcode_base(u32 address);
unsigned active_cpu_total_cycles(void);
int active_cpu_address_bits(void);
unsigned active_cpu_address_mask(void);
int active_cpu_address_shift(void);
int active_cpu_endianness(void);
int active_cpu_alignment(void);
int active_cpu_max_instruction_length(void);
const char *active_cpu_name(void);
const char *active_cpu_family(void);
const char *active_cpu_version(void);
const char *active_cpu_source_file(void);
const char *active_cpu_credits(void);
const char *active_cpu_register_layout(void);
const char *active_cpu_window_layout(void);
const char *active_cpu_flags_text(void);
const char *active_cpu_info(int what);
int active_cpu_disassemble(char *buffer, unsigned pc);
const char *active_cpu_state_text(void);

// ---- core types (a cpu_type word; bits 8-15 ignored) ---------------------------------------------
int core_address_shift(u32 type);
int core_address_bits(u32 type);
unsigned core_address_mask(u32 type);
int core_endianness(u32 type);
int core_data_width(u32 type);
int core_alignment(u32 type);
int core_max_instruction_length(u32 type);
const char *core_name(u32 type);
const char *core_family(u32 type);
const char *core_version(u32 type);
const char *core_source_file(u32 type);
const char *core_credits(u32 type);
const char *core_register_layout(u32 type);
const char *core_window_layout(u32 type);

// ---- a CPU by number, without swap ---------------------------------------------------------------
int cpu_slot_address_bits(int cpu);
unsigned cpu_slot_address_mask(int cpu);
int cpu_slot_endianness(int cpu);
int cpu_slot_data_width(int cpu);
int cpu_slot_alignment(int cpu);
int cpu_slot_max_instruction_length(int cpu);
const char *cpu_slot_name(int cpu);
const char *cpu_slot_family(int cpu);
const char *cpu_slot_version(int cpu);
const char *cpu_slot_source_file(int cpu);
const char *cpu_slot_credits(int cpu);
const char *cpu_slot_register_layout(int cpu);
const char *cpu_slot_window_layout(int cpu);

// ---- a CPU by number, with its context swapped in --------------------------------------------------
unsigned cpu_slot_register(int cpu, int reg);
void cpu_slot_set_register(int cpu, int reg, unsigned value);
int cpu_slot_disassemble(int cpu, char *buffer, unsigned pc);
const char *cpu_slot_flags_text(int cpu);
const char *cpu_slot_info(int cpu, int what);
const char *cpu_slot_state_text(int cpu);

int cpu_count(void);
void *cpu_context_buffer(int cpu);
int cpu_context_shared(int cpu);
int cpu_slot_enabled(int cpu);
void print_all_cpu_states(void);

extern const char default_window_layout[20];

// ---- interrupts and CPU lines -------------------------------------------------------------------
extern u8 cpu_irq_enable[MAX_CPU];
extern int cpu_irq_vector[MAX_CPU];
extern u8 cpu_irq_line_state[MAX_CPU * 8];
extern int cpu_irq_line_vector[MAX_CPU * 8];
extern IrqAckCallback driver_irq_ack_hooks[MAX_CPU];

void cpu_drive_irq_line(int cpu, int line, int state);
void cpu_drive_nmi_line(int cpu, int state);
void cpu_raise_interrupt(int cpu, int number);
void cpu_request_internal_interrupt(int cpu, int type);
void cpu_drop_pending_interrupts(int cpu);
void cpu_enable_interrupts(int cpu, int enable);
void cpu_drive_reset_line(int cpu, int state);
void cpu_drive_halt_line(int cpu, int state);
void cpu_store_irq_vector(int cpu, int line, int vector);
void cpu_install_irq_ack_hook(int cpu, IrqAckCallback hook);
void irq_enable_w(u32 offset, u32 data);
void irq_vector_w(u32 offset, u32 data);
void cpu0_irq_vector_w(u32 offset, u32 data);
void cpu1_irq_vector_w(u32 offset, u32 data);
void cpu2_irq_vector_w(u32 offset, u32 data);
void cpu3_irq_vector_w(u32 offset, u32 data);
void cpu4_irq_vector_w(u32 offset, u32 data);
void cpu5_irq_vector_w(u32 offset, u32 data);
void cpu6_irq_vector_w(u32 offset, u32 data);
void cpu7_irq_vector_w(u32 offset, u32 data);

// Interrupt generators for CpuConfig::frame_interrupt and timer_interrupt.
int interrupt_source_irq(void);
int interrupt_source_nmi(void);
int interrupt_source_none(void);

// Acknowledge callbacks, installed into each core at every reset.
int cpu0_irq_ack(int line);
int cpu1_irq_ack(int line);
int cpu2_irq_ack(int line);
int cpu3_irq_ack(int line);
int cpu4_irq_ack(int line);
int cpu5_irq_ack(int line);
int cpu6_irq_ack(int line);
int cpu7_irq_ack(int line);
extern const IrqAckCallback cpu_irq_ack_callbacks[MAX_CPU];

// Delivery (called by the frame timing and by the zero-delay callbacks).
void cpu_deliver_interrupt(int cpu, FrameInterruptFn generator, int number);
void cpu_manualnmicallback(int param);
void cpu_manualirqcallback(int param);
void cpu_apply_internal_interrupt(int cpu, int type);
void cpu_clear_interrupts(int cpu);
void cpu_reset_one(int cpu);

// ---- run loop and frame timing (cpuexec.cpp) ----------------------------------------------------
void cpu_run_loop(void);
void machine_reset_request(void);
void state_request_schedule(int kind, char slot);   // kind 1 save, 2 load
void state_request_cancel(void);

extern int watchdog_counter;    // frames left before the watchdog resets the machine; -1 disarmed
void watchdog_kick_w(u32 offset, u32 data);
int watchdog_kick_r(u32 offset);
void watchdog_kick16_w(u32 offset, u32 data, u32 keep_mask);
int watchdog_kick16_r(u32 offset, u32 keep_mask);

void trigger_after(double seconds, int trigger);
void active_cpu_suspend_until_trigger(int trigger);
void active_cpu_suspend_until_interrupt(void);
void active_cpu_suspend_until_slice_end(void);
void active_cpu_suspend_for(double seconds);
void active_cpu_hold_until_trigger(int trigger);
void active_cpu_hold_until_interrupt(void);
void active_cpu_hold_until_slice_end(void);
void active_cpu_hold_for(double seconds);

int active_cpu_cycles_to_vblank_int(void);
int active_cpu_cycles_to_frame_end(void);
int active_cpu_cycles_per_frame(void);
int active_cpu_cycles_per_scanline(void);
int active_cpu_cycles_since_frame_start(void);
int active_cpu_frame_ints_left(void);
int frame_position_scale(int value);
int current_scanline(void);
double time_until_scanline(int line);
double scanline_duration(void);
int beam_x_position(void);
int in_vblank(void);
int frame_number(void);
