// 6821 PIA: up to eight peripheral interface adapters, each with ports A and B (output latch,
// data direction register, control register) and control lines CA1, CA2, CB1, CB2.
//
// A driver configures each chip once with an interface record of callbacks (kept by pointer),
// calls pia6821_reset_all at every machine reset, puts the chip's handlers in its maps and
// reports inputs through the set operations. Chip numbers run from 0 to 7; a chip out of range
// or not configured reads 0 and ignores writes.
#pragma once
#include "core/memory.h"
#include "core/types.h"

#define PIA6821_MAX_CHIPS 8

// Register order: bit 0 set swaps offsets 1 and 2 (port B at 1, control A at 2).
#define PIA6821_STANDARD_ORDER  0
#define PIA6821_ALTERNATE_ORDER 1

// Any entry may be null. Readers are called with offset 0; writers with (0, value).
struct Pia6821Interface {
    MemoryReadHandler read_port_a;
    MemoryReadHandler read_port_b;
    MemoryReadHandler read_ca1;
    MemoryReadHandler read_cb1;
    MemoryReadHandler read_ca2;
    MemoryReadHandler read_cb2;
    MemoryWriteHandler write_port_a;    // the driven bits (latch AND DDR)
    MemoryWriteHandler write_port_b;
    MemoryWriteHandler write_ca2;       // level 0 or 1, while CA2 is an output
    MemoryWriteHandler write_cb2;
    void (*irq_a_line)(int state);      // 1 asserted, 0 cleared; a routine shared by several
    void (*irq_b_line)(int state);      // lines sees their OR
};

void pia6821_configure(int chip, int addressing, const Pia6821Interface *intf);
void pia6821_unconfigure_all(void);
void pia6821_reset_all(void);

int pia6821_read_register(int chip, u32 offset);
void pia6821_write_register(int chip, u32 offset, int data);
void pia6821_set_input_a(int chip, int data);
void pia6821_set_input_b(int chip, int data);
void pia6821_set_ca1(int chip, int level);
void pia6821_set_ca2(int chip, int level);
void pia6821_set_cb1(int chip, int level);
void pia6821_set_cb2(int chip, int level);

// What the per-chip handlers read back without side effects (0 for a chip not configured).
enum { PIA6821_IN_A, PIA6821_IN_B, PIA6821_IN_CA1, PIA6821_IN_CA2, PIA6821_IN_CB1, PIA6821_IN_CB2 };
int pia6821_input_level(int chip, int which);

// ---- per-chip handlers: pia6821_chip<N>_<op>, N = 0 to 7 ------------------------------------
template <int N> int pia6821_chip_read(u32 offset) { return pia6821_read_register(N, offset) & 0xff; }
template <int N> void pia6821_chip_write(u32 offset, u32 data) { pia6821_write_register(N, offset, (int)(data & 0xff)); }
// 16-bit lanes: the chip sits on one byte lane of a 16-bit bus; a write reaches it only when the
// keep mask leaves that lane's byte to the access.
template <int N> int pia6821_chip_read_lsb16(u32 offset, u32) { return pia6821_read_register(N, offset) & 0xff; }
template <int N> void pia6821_chip_write_lsb16(u32 offset, u32 data, u32 keep_mask)
{
    if ((keep_mask & 0x00FF) == 0)
        pia6821_write_register(N, offset, (int)(data & 0xff));
}
template <int N> int pia6821_chip_read_msb16(u32 offset, u32) { return (pia6821_read_register(N, offset) & 0xff) << 8; }
template <int N> void pia6821_chip_write_msb16(u32 offset, u32 data, u32 keep_mask)
{
    if ((keep_mask & 0xFF00) == 0)
        pia6821_write_register(N, offset, (int)((data >> 8) & 0xff));
}
template <int N> void pia6821_chip_set_porta_input(u32, u32 data) { pia6821_set_input_a(N, (int)(data & 0xff)); }
template <int N> void pia6821_chip_set_portb_input(u32, u32 data) { pia6821_set_input_b(N, (int)(data & 0xff)); }
template <int N> int pia6821_chip_get_porta_input(u32) { return pia6821_input_level(N, PIA6821_IN_A); }
template <int N> int pia6821_chip_get_portb_input(u32) { return pia6821_input_level(N, PIA6821_IN_B); }
template <int N> void pia6821_chip_set_ca1(u32, u32 data) { pia6821_set_ca1(N, (data & 0xff) != 0); }
template <int N> void pia6821_chip_set_ca2(u32, u32 data) { pia6821_set_ca2(N, (data & 0xff) != 0); }
template <int N> void pia6821_chip_set_cb1(u32, u32 data) { pia6821_set_cb1(N, (data & 0xff) != 0); }
template <int N> void pia6821_chip_set_cb2(u32, u32 data) { pia6821_set_cb2(N, (data & 0xff) != 0); }
template <int N> int pia6821_chip_get_ca1(u32) { return pia6821_input_level(N, PIA6821_IN_CA1); }
template <int N> int pia6821_chip_get_ca2(u32) { return pia6821_input_level(N, PIA6821_IN_CA2); }
template <int N> int pia6821_chip_get_cb1(u32) { return pia6821_input_level(N, PIA6821_IN_CB1); }
template <int N> int pia6821_chip_get_cb2(u32) { return pia6821_input_level(N, PIA6821_IN_CB2); }

// The named entry points of one chip (defined in pia6821.cpp).
#define PIA6821_CHIP_HANDLERS(N)                                                \
    int pia6821_chip##N##_read(u32 offset);                                     \
    void pia6821_chip##N##_write(u32 offset, u32 data);                         \
    int pia6821_chip##N##_read_lsb16(u32 offset, u32 keep_mask);                \
    void pia6821_chip##N##_write_lsb16(u32 offset, u32 data, u32 keep_mask);    \
    int pia6821_chip##N##_read_msb16(u32 offset, u32 keep_mask);                \
    void pia6821_chip##N##_write_msb16(u32 offset, u32 data, u32 keep_mask);    \
    void pia6821_chip##N##_set_porta_input(u32 offset, u32 data);               \
    void pia6821_chip##N##_set_portb_input(u32 offset, u32 data);               \
    int pia6821_chip##N##_get_porta_input(u32 offset);                          \
    int pia6821_chip##N##_get_portb_input(u32 offset);                          \
    void pia6821_chip##N##_set_ca1(u32 offset, u32 data);                       \
    void pia6821_chip##N##_set_ca2(u32 offset, u32 data);                       \
    void pia6821_chip##N##_set_cb1(u32 offset, u32 data);                       \
    void pia6821_chip##N##_set_cb2(u32 offset, u32 data);                       \
    int pia6821_chip##N##_get_ca1(u32 offset);                                  \
    int pia6821_chip##N##_get_ca2(u32 offset);                                  \
    int pia6821_chip##N##_get_cb1(u32 offset);                                  \
    int pia6821_chip##N##_get_cb2(u32 offset);

PIA6821_CHIP_HANDLERS(0)
PIA6821_CHIP_HANDLERS(1)
PIA6821_CHIP_HANDLERS(2)
PIA6821_CHIP_HANDLERS(3)
PIA6821_CHIP_HANDLERS(4)
PIA6821_CHIP_HANDLERS(5)
PIA6821_CHIP_HANDLERS(6)
PIA6821_CHIP_HANDLERS(7)

// Post-load hooks, registered by pia6821_configure: re-report the interrupt lines and outputs.
void pia6821_post_load_0(void);
void pia6821_post_load_1(void);
void pia6821_post_load_2(void);
void pia6821_post_load_3(void);
void pia6821_post_load_4(void);
void pia6821_post_load_5(void);
void pia6821_post_load_6(void);
void pia6821_post_load_7(void);
