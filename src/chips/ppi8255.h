// 8255 PPI: up to four programmable peripheral interfaces in mode 0 (basic input/output):
// ports A, B and C (C by halves), each an input or an output as the mode word sets it, plus the
// single-bit set/reset of port C. The handshake modes 1 and 2 are not emulated (logged, treated
// as mode 0).
//
// A driver describes each chip's port wiring in a Ppi8255Interface, calls ppi8255_configure at
// machine set-up and puts the per-chip handlers in its maps. Registers: 0 port A, 1 port B,
// 2 port C, 3 control. A chip at or above the configured count is unmapped: logged, reads 0.
#pragma once
#include "core/memory.h"
#include "core/types.h"

#define PPI8255_MAX_CHIPS 4

// Per chip; any handler may be null. Readers are called with offset 0, writers with (0, value).
struct Ppi8255Interface {
    int count;                                          // chips, at most 4
    MemoryReadHandler port_a_read[PPI8255_MAX_CHIPS];
    MemoryReadHandler port_b_read[PPI8255_MAX_CHIPS];
    MemoryReadHandler port_c_read[PPI8255_MAX_CHIPS];
    MemoryWriteHandler port_a_write[PPI8255_MAX_CHIPS];
    MemoryWriteHandler port_b_write[PPI8255_MAX_CHIPS];
    MemoryWriteHandler port_c_write[PPI8255_MAX_CHIPS];
};

void ppi8255_configure(const Ppi8255Interface *intf);
int ppi8255_read(int chip, int offset);
void ppi8255_write(int chip, int offset, int data);

// Replace one handler of a chip after configuration.
void ppi8255_set_port_a_read(int chip, MemoryReadHandler handler);
void ppi8255_set_port_b_read(int chip, MemoryReadHandler handler);
void ppi8255_set_port_c_read(int chip, MemoryReadHandler handler);
void ppi8255_set_port_a_write(int chip, MemoryWriteHandler handler);
void ppi8255_set_port_b_write(int chip, MemoryWriteHandler handler);
void ppi8255_set_port_c_write(int chip, MemoryWriteHandler handler);

// Per-chip handlers: ppi8255_chip<N>_read / _write, N = 0 to 3.
template <int N> int ppi8255_chip_read(u32 offset) { return ppi8255_read(N, (int)offset) & 0xff; }
template <int N> void ppi8255_chip_write(u32 offset, u32 data) { ppi8255_write(N, (int)offset, (int)(data & 0xff)); }

int ppi8255_chip0_read(u32 offset);
int ppi8255_chip1_read(u32 offset);
int ppi8255_chip2_read(u32 offset);
int ppi8255_chip3_read(u32 offset);
void ppi8255_chip0_write(u32 offset, u32 data);
void ppi8255_chip1_write(u32 offset, u32 data);
void ppi8255_chip2_write(u32 offset, u32 data);
void ppi8255_chip3_write(u32 offset, u32 data);
