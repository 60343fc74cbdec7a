// 6522 VIA: up to eight versatile interface adapters, each with ports A and B, control lines
// CA1, CA2, CB1, CB2, two 16-bit timers (T1 one-shot or free-running with PB7 output, T2 one-shot
// or pulse counting), a shift register and the IFR/IER interrupt registers.
//
// A driver configures each chip once with an interface record (kept by pointer), sets the chip's
// clock when it is not the first CPU's, calls via6522_reset_all at every machine reset, puts the
// chip's handlers in its maps and reports inputs through the set operations. Timers run on the
// machine core's pool: a timer started from latch L lasts L + 3 cycles. Chip numbers run from
// 0 to 7; a chip out of range or not configured reads 0 and ignores writes.
#pragma once
#include "core/memory.h"
#include "core/types.h"

#define VIA6522_MAX_CHIPS 8

// Any entry may be null. Readers are called with offset 0; writers with (0, value).
struct Via6522Interface {
    MemoryReadHandler read_port_a;
    MemoryReadHandler read_port_b;
    // Never called: the control lines come in through the set operations. Kept so that the
    // record has the usual layout; leave them null.
    MemoryReadHandler read_ca1;
    MemoryReadHandler read_cb1;
    MemoryReadHandler read_ca2;
    MemoryReadHandler read_cb2;
    MemoryWriteHandler write_port_a;        // the driven bits (latch AND DDR)
    MemoryWriteHandler write_port_b;
    MemoryWriteHandler write_ca2;           // level 0 or 1, while CA2 is an output
    MemoryWriteHandler write_cb2;
    void (*irq_line)(int state);            // 1 asserted, 0 cleared
    void (*shift_out)(int data);            // SR mode 110: each byte written to SR
    void (*t2_elapsed)(double seconds);     // time run by T2's timer at its expiry or restart
    void (*shift_out_ext)(int data);        // SR mode 111
    void (*shift_in_ext)(void);             // ACR written with SR mode 011
};

void via6522_configure(int chip, const Via6522Interface *intf);
// A clock of 0 Hz or less stops the chip's timers: they never expire and the counters stand.
void via6522_set_clock(int chip, int hertz);
void via6522_reset_all(void);

int via6522_read_register(int chip, u32 offset);
void via6522_write_register(int chip, u32 offset, int data);
void via6522_set_input_a(int chip, int data);
void via6522_set_input_b(int chip, int data);
void via6522_set_ca1(int chip, int level);
void via6522_set_ca2(int chip, int level);
void via6522_set_cb1(int chip, int level);
void via6522_set_cb2(int chip, int level);
void via6522_set_shift_input(int chip, int data);

// The timers' callbacks (the parameter is the chip number).
void via6522_timer1_expired(int chip);
void via6522_timer2_expired(int chip);

// What the per-chip handlers read back without side effects (0 for a chip not configured).
enum { VIA6522_IN_A, VIA6522_IN_B, VIA6522_IN_CA1, VIA6522_IN_CA2, VIA6522_IN_CB1, VIA6522_IN_CB2 };
int via6522_input_level(int chip, int which);

// ---- per-chip handlers: via6522_chip<N>_<op>, N = 0 to 7 ------------------------------------
template <int N> int via6522_chip_read(u32 offset) { return via6522_read_register(N, offset) & 0xff; }
template <int N> void via6522_chip_write(u32 offset, u32 data) { via6522_write_register(N, offset, (int)(data & 0xff)); }
template <int N> void via6522_chip_set_porta_input(u32, u32 data) { via6522_set_input_a(N, (int)(data & 0xff)); }
template <int N> void via6522_chip_set_portb_input(u32, u32 data) { via6522_set_input_b(N, (int)(data & 0xff)); }
template <int N> int via6522_chip_get_porta_input(u32) { return via6522_input_level(N, VIA6522_IN_A); }
template <int N> int via6522_chip_get_portb_input(u32) { return via6522_input_level(N, VIA6522_IN_B); }
template <int N> void via6522_chip_set_ca1(u32, u32 data) { via6522_set_ca1(N, (data & 0xff) != 0); }
template <int N> void via6522_chip_set_ca2(u32, u32 data) { via6522_set_ca2(N, (data & 0xff) != 0); }
template <int N> void via6522_chip_set_cb1(u32, u32 data) { via6522_set_cb1(N, (data & 0xff) != 0); }
template <int N> void via6522_chip_set_cb2(u32, u32 data) { via6522_set_cb2(N, (data & 0xff) != 0); }
template <int N> int via6522_chip_get_ca1(u32) { return via6522_input_level(N, VIA6522_IN_CA1); }
template <int N> int via6522_chip_get_ca2(u32) { return via6522_input_level(N, VIA6522_IN_CA2); }
template <int N> int via6522_chip_get_cb1(u32) { return via6522_input_level(N, VIA6522_IN_CB1); }
template <int N> int via6522_chip_get_cb2(u32) { return via6522_input_level(N, VIA6522_IN_CB2); }

// The named entry points of one chip (defined in via6522.cpp).
#define VIA6522_CHIP_HANDLERS(N)                                        \
    int via6522_chip##N##_read(u32 offset);                             \
    void via6522_chip##N##_write(u32 offset, u32 data);                 \
    void via6522_chip##N##_set_porta_input(u32 offset, u32 data);       \
    void via6522_chip##N##_set_portb_input(u32 offset, u32 data);       \
    int via6522_chip##N##_get_porta_input(u32 offset);                  \
    int via6522_chip##N##_get_portb_input(u32 offset);                  \
    void via6522_chip##N##_set_ca1(u32 offset, u32 data);               \
    void via6522_chip##N##_set_ca2(u32 offset, u32 data);               \
    void via6522_chip##N##_set_cb1(u32 offset, u32 data);               \
    void via6522_chip##N##_set_cb2(u32 offset, u32 data);               \
    int via6522_chip##N##_get_ca1(u32 offset);                          \
    int via6522_chip##N##_get_ca2(u32 offset);                          \
    int via6522_chip##N##_get_cb1(u32 offset);                          \
    int via6522_chip##N##_get_cb2(u32 offset);

VIA6522_CHIP_HANDLERS(0)
VIA6522_CHIP_HANDLERS(1)
VIA6522_CHIP_HANDLERS(2)
VIA6522_CHIP_HANDLERS(3)
VIA6522_CHIP_HANDLERS(4)
VIA6522_CHIP_HANDLERS(5)
VIA6522_CHIP_HANDLERS(6)
VIA6522_CHIP_HANDLERS(7)
