// 8255 PPI.
#include "chips/ppi8255.h"

#include "core/cpuintrf.h"
#include "oslayer/osdepend.h"

namespace {

struct Ppi8255State {
    // Index 0, 1 and 2 stand for ports A, B and C, the same numbers as the register offsets. A
    // null entry means no handler.
    MemoryReadHandler port_read[3];
    MemoryWriteHandler port_write[3];
    int group_a_mode;
    int group_b_mode;
    int io_a;           // 0xFF input, 0 output
    int io_b;
    int io_c;           // set bits are inputs (each half moves together)
    int latch_a, latch_b, latch_c;
    int control;        // the last control byte; never read back
};

Ppi8255State ppi_chips[PPI8255_MAX_CHIPS];
// Reads and writes are limited to this many chips, while the handler setters accept any slot up to
// PPI8255_MAX_CHIPS.
int ppi_chip_count;

// Output lines carry the latch, input lines read as 1.
int output_value(int latch, int direction) { return ((latch & ~direction) | direction) & 0xFF; }

void send(MemoryWriteHandler writer, int value)
{
    if (writer)
        writer(0, (u32)value);
}

Ppi8255State *chip_slot(int chip)
{
    return chip >= 0 && chip < PPI8255_MAX_CHIPS ? &ppi_chips[chip] : nullptr;
}

}  // namespace

void ppi8255_configure(const Ppi8255Interface *intf)
{
    // A null interface configures no chips, so later reads return 0 and writes are only logged.
    int count = intf ? intf->count : 0;
    // Keeps the count within the chip array whatever the interface asks for.
    ppi_chip_count = count < 0 ? 0 : count > PPI8255_MAX_CHIPS ? PPI8255_MAX_CHIPS : count;
    for (int chip = 0; chip < ppi_chip_count; chip++) {
        Ppi8255State &c = ppi_chips[chip];
        c.group_a_mode = 0;
        c.group_b_mode = 0;
        // Ports start as inputs. The control value set below has the same four direction bits on
        // that ppi8255_write tests, so the two agree.
        c.io_a = c.io_b = c.io_c = 0xFF;
        c.latch_a = c.latch_b = c.latch_c = 0;
        c.control = 0x1B;
        // Handlers are copied here, replacing any set earlier, so the individual setters must be
        // called after this. No port writer is called during configuration.
        c.port_read[0] = intf->port_a_read[chip];
        c.port_read[1] = intf->port_b_read[chip];
        c.port_read[2] = intf->port_c_read[chip];
        c.port_write[0] = intf->port_a_write[chip];
        c.port_write[1] = intf->port_b_write[chip];
        c.port_write[2] = intf->port_c_write[chip];
    }
}

int ppi8255_read(int chip, int offset)
{
    if (chip < 0 || chip >= ppi_chip_count) {
        error_log_printf("Attempting to read an unmapped 8255 chip\n");
        return 0;
    }
    if (offset < 0 || offset > 3) {
        error_log_printf("Attempting to read an invalid 8255 register\n");
        return 0;
    }
    Ppi8255State &c = ppi_chips[chip];
    switch (offset) {
    case 0:
    case 1: {
        int io = offset == 0 ? c.io_a : c.io_b;
        // An output port returns its own latch and does not call the read handler.
        if (io == 0)
            return offset == 0 ? c.latch_a : c.latch_b;
        if (c.port_read[offset])
            return c.port_read[offset](0) & 0xFF;
        error_log_printf("8255 chip %d: Port %c is being read but has no handler.  PC: %04X\n", chip,
                         offset == 0 ? 'A' : 'B', active_cpu_read_pc());
        return 0;
    }
    case 2:
        if (c.io_c == 0)
            return c.latch_c;
        // The halves of port C can have different directions. With io_c 0xF0, handler value 0x5A
        // and latch 0x33, the result is 0x50 | 0x03 = 0x53.
        if (c.port_read[2])
            return ((c.port_read[2](0) & 0xFF) & c.io_c) | (c.latch_c & ~c.io_c);
        return 0xFF;
    // The control register cannot be read back; its address gives 0xFF.
    default:
        return 0xFF;
    }
}

void ppi8255_write(int chip, int offset, int data)
{
    if (chip < 0 || chip >= ppi_chip_count) {
        error_log_printf("Attempting to write an unmapped 8255 chip\n");
        return;
    }
    if (offset < 0 || offset > 3) {
        error_log_printf("Attempting to write an invalid 8255 register\n");
        return;
    }
    Ppi8255State &c = ppi_chips[chip];
    data &= 0xFF;
    static const char letters[3] = {'A', 'B', 'C'};
    if (offset < 3) {
        int *latch[3] = {&c.latch_a, &c.latch_b, &c.latch_c};
        int direction[3] = {c.io_a, c.io_b, c.io_c};
        *latch[offset] = data;
        // The latch keeps the raw byte while the handler gets input lines as 1. Writing 0x12 to
        // port C with its low half as input sends 0x1F.
        int value = output_value(data, direction[offset]);
        if (c.port_write[offset])
            c.port_write[offset](0, (u32)value);
        else
            error_log_printf("8255 chip %d: Port %c is being written to but has no handler.  PC: %08X - %02X\n",
                             chip, letters[offset], active_cpu_read_pc(), value);
        return;
    }

    c.control = data;
    // Bit 7 chooses between the two meanings of a control byte: set, it programs modes and
    // directions; clear, it changes a single bit of port C.
    if (data & 0x80) {
        c.group_a_mode = (data >> 5) & 3;
        c.group_b_mode = (data >> 2) & 1;
        // Other modes are recorded and logged, but the ports go on working as plain inputs and
        // outputs with the directions set below.
        if (c.group_a_mode || c.group_b_mode)
            error_log_printf("8255 chip %d: Setting an unsupported mode!\n", chip);
        c.io_a = (data & 0x10) ? 0xFF : 0;
        c.io_b = (data & 0x02) ? 0xFF : 0;
        // Bit 3 covers the upper half of port C and bit 0 the lower half. A byte of 0x90 makes A
        // an input and both B and C outputs.
        c.io_c = ((data & 0x08) ? 0xF0 : 0) | ((data & 0x01) ? 0x0F : 0);
        // Setting a mode clears the latches, so the writers below get 0 on output lines and 1 on
        // input lines; for 0x90 they get 0xFF, 0 and 0.
        c.latch_a = c.latch_b = c.latch_c = 0;
        send(c.port_write[0], c.io_a);
        send(c.port_write[1], c.io_b);
        send(c.port_write[2], output_value(c.latch_c, c.io_c));
    } else {
        // Bits 1 to 3 pick the line and bit 0 its new value. 0x0D picks bit 6 and sets it, adding
        // 0x40 to the latch.
        int bit = (data >> 1) & 7;
        if (data & 1)
            c.latch_c |= 1 << bit;
        else
            c.latch_c &= ~(1 << bit);
        // Sends the whole port, not just the changed bit, and does so even if the bit already had
        // that value.
        send(c.port_write[2], output_value(c.latch_c, c.io_c));
    }
}

// These setters replace one handler and leave latches and directions alone. The new handler is not
// called until the next access that uses it, and a chip number out of range is ignored.
void ppi8255_set_port_a_read(int chip, MemoryReadHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_read[0] = handler; }
void ppi8255_set_port_b_read(int chip, MemoryReadHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_read[1] = handler; }
void ppi8255_set_port_c_read(int chip, MemoryReadHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_read[2] = handler; }
void ppi8255_set_port_a_write(int chip, MemoryWriteHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_write[0] = handler; }
void ppi8255_set_port_b_write(int chip, MemoryWriteHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_write[1] = handler; }
void ppi8255_set_port_c_write(int chip, MemoryWriteHandler handler) { if (Ppi8255State *c = chip_slot(chip)) c->port_write[2] = handler; }

// Entry points with the chip number fixed, so a caller passes just the offset and data.
int ppi8255_chip0_read(u32 offset) { return ppi8255_chip_read<0>(offset); }
int ppi8255_chip1_read(u32 offset) { return ppi8255_chip_read<1>(offset); }
int ppi8255_chip2_read(u32 offset) { return ppi8255_chip_read<2>(offset); }
int ppi8255_chip3_read(u32 offset) { return ppi8255_chip_read<3>(offset); }
void ppi8255_chip0_write(u32 offset, u32 data) { ppi8255_chip_write<0>(offset, data); }
void ppi8255_chip1_write(u32 offset, u32 data) { ppi8255_chip_write<1>(offset, data); }
void ppi8255_chip2_write(u32 offset, u32 data) { ppi8255_chip_write<2>(offset, data); }
void ppi8255_chip3_write(u32 offset, u32 data) { ppi8255_chip_write<3>(offset, data); }
