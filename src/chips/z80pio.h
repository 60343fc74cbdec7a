// Z80 PIO: one parallel interface chip with ports A and B, each in output (0), input (1),
// bidirectional (2, port A only) or bit-control (3) mode, with ready/strobe handshakes and
// daisy-chain interrupts like the CTC's (state bit 0 requested, bit 1 in service).
//
// A driver fills a Z80PioInterface, calls pio_init at machine set-up and pio_reset at machine
// reset, puts the register handlers in its maps and drives the peripheral side through the port
// handlers and the strobe operations. Ports: 0 is A, any other value B. The chip number is 0; any
// other chip, or chip 0 before pio_init set it up, reads 0 and ignores writes.
#pragma once
#include "core/types.h"

#define PIO_MAX_CHIPS 1

struct Z80PioInterface {
    int count;                              // chips to set up, at most 1
    void (*report_interrupt)(int state);    // may be null
    void (*ready_out_a)(int level);         // port A's ready line; may be null
    void (*ready_out_b)(int level);
};

void pio_init(const Z80PioInterface *intf);
void pio_reset(int chip);
void pio0_reset(void);

void pio_write_control(int chip, int port, int data);
int pio_read_control(int chip, int port);
void pio_write_data(int chip, int port, int data);
int pio_read_data(int chip, int port);

// Peripheral side.
void pio_write_port_input(int chip, int port, int data);
int pio_read_port_output(int chip, int port);
void pio_strobe(int chip, int port, int level);
void pio_strobe_a(int chip, int level);
void pio_strobe_b(int chip, int level);

// Daisy chain.
int pio_interrupt_entry(int chip);
void pio_interrupt_return(int chip);

// Handlers of chip 0: offset bit 1 selects the port, bit 0 control (1) or data (0).
void pio0_register_write(u32 offset, u32 data);
int pio0_register_read(u32 offset);
void pio0_port_a_input_write(u32 offset, u32 data);
void pio0_port_b_input_write(u32 offset, u32 data);
int pio0_port_a_output_read(u32 offset);
int pio0_port_b_output_read(u32 offset);
