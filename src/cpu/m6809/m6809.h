// The Motorola 6809 processor core (entry CPU_M6809 of cpu_core_table).
//
// The core keeps the registers of the CPU being run in the one global m6809_context; the CPU
// interface swaps contexts when several 6809s share the core. Data goes through mem8_a16_read /
// mem8_a16_write, one byte per call, big-endian; instruction bytes are fetched straight from
// opcode_fetch_base / operand_fetch_base + (PC & active_address_mask).
//
// Interrupts are looked at only when something can raise or unmask one: a line asserted, a context
// loaded, CC written through the register interface, ANDCC, ORCC, CWAI, SYNC, RTI and a PULS/PULU
// of CC. NMI is accepted only after an LDS or LEAS has run since reset. Interrupt-entry cycles are
// kept in extra_cycles and charged by the next (or the running) m6809_run.
#pragma once
#include "core/types.h"

// int_state bits
#define M6809_WAIT_CWAI  0x08   // state stacked by CWAI, waiting for an interrupt
#define M6809_WAIT_SYNC  0x10   // waiting after SYNC for a line to be asserted
#define M6809_NMI_ARMED  0x20   // LDS or LEAS has run since reset: NMI is accepted

// CC bits
#define M6809_CC_E 0x80
#define M6809_CC_F 0x40
#define M6809_CC_H 0x20
#define M6809_CC_I 0x10
#define M6809_CC_N 0x08
#define M6809_CC_Z 0x04
#define M6809_CC_V 0x02
#define M6809_CC_C 0x01

// Register numbers of read_register / write_register / describe.
enum {
    M6809_PC = 1, M6809_S, M6809_CC, M6809_A, M6809_B, M6809_U, M6809_X, M6809_Y, M6809_DP,
    M6809_NMI_STATE, M6809_IRQ_STATE, M6809_FIRQ_STATE
};
#define M6809_PREVIOUS_PC (-1)
// -2 - k: the 16-bit stack word at S + 2k
#define M6809_STACK_WORD(k) (-2 - (k))

// Interrupt codes of the core (interrupt generators' results).
#define M6809_INT_NONE 0
#define M6809_INT_IRQ  1
#define M6809_INT_FIRQ 2
#define M6809_INT_NMI  4

// Lines of drive_irq_line
#define M6809_IRQ_LINE  0
#define M6809_FIRQ_LINE 1

// The register context. 16-bit registers sit in the low half of a 32-bit word (upper half 0);
// dp holds DP * 256. A is the high byte of d, B the low byte.
struct M6809Context {
    u32 pc;
    u32 previous_pc;    // address of the instruction being executed
    u32 d;
    u32 dp;
    u32 u;
    u32 s;
    u32 x;
    u32 y;
    u8 cc;
    u8 last_opcode;     // last main-page opcode byte fetched
    u8 irq_line_state[2];   // [0] IRQ, [1] FIRQ; nonzero = asserted
    s32 extra_cycles;   // interrupt-entry cycles not yet charged to a run
    int (*irq_ack_hook)(int line);
    u8 int_state;       // WAIT_CWAI | WAIT_SYNC | NMI_ARMED
    u8 nmi_line_state;
};

extern M6809Context m6809_context;
extern int m6809_cycles_left;       // cycles still to run in the current slice
extern u32 effective_address;       // effective address of the instruction being executed

extern const u8 m6809_flags_inc[256];   // N, Z, V after an 8-bit increment, by result
extern const u8 m6809_flags_dec[256];   // N, Z, V after an 8-bit decrement, by result
extern const char m6809_register_layout[];
extern const char m6809_window_layout[20];

// ---- the core's operations (fields of its cpu_core_table entry) ----------------------------
void m6809_startup(void);
void m6809_cpu_reset(void *argument);
void m6809_cpu_exit(void);
int m6809_run(int cycles);
int m6809_save_context(void *destination);   // returns sizeof(M6809Context)
void m6809_load_context(void *source);
unsigned m6809_read_pc(void);
void m6809_write_pc(unsigned pc);
unsigned m6809_read_sp(void);
void m6809_write_sp(unsigned sp);
unsigned m6809_read_register(int reg);
void m6809_write_register(int reg, unsigned value);
void m6809_drive_nmi(int state);
void m6809_drive_irq(int line, int state);
void m6809_install_ack_hook(int (*callback)(int line));
const char *m6809_describe(void *context, int what);
int m6809_disassemble_byte(char *buffer, unsigned pc);

// ---- shared by the core's parts --------------------------------------------------------------
// Takes at most one pending IRQ or FIRQ that its mask allows; ends a SYNC wait when a line is set.
void check_pending_interrupts(void);
// Moves the fetch bases when pc has entered another level-1 lookup entry.
void refresh_opcode_base(void);
// Decodes the indexed postbyte at pc into effective_address and charges its extra cycles.
void m6809_indexed_ea(void);
