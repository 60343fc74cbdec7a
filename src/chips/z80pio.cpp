// Z80 PIO.
#include "chips/z80pio.h"

#include <cstring>

#include "oslayer/osdepend.h"

namespace {

// Models both sides of a two-port parallel interface: the CPU writes control words and data, the
// peripheral supplies input, fetches output and strobes. In the handshake modes a transfer moves a
// ready level through set_ready, and pio_check_interrupt then derives the request bit from it, so
// ready has to be updated first. The acknowledge and return calls add and remove the service bit,
// and chip_interrupt_state merges both ports by priority for the driver's callback. Nothing takes
// effect before pio_init.
constexpr int MODE_OUTPUT = 0;
constexpr int MODE_INPUT = 1;
constexpr int MODE_BIDIRECTIONAL = 2;
constexpr int MODE_BIT = 3;
// Lies outside 0 to 3, so it cannot clash with a mode taken from a control byte's top two bits.
constexpr int MODE_BIT_SELECT = 0x13;   // mode 3 chosen, I/O select word still to come

constexpr int IC_ENABLE = 0x80;
constexpr int IC_AND = 0x40;
constexpr int IC_HIGH = 0x20;
constexpr int IC_MASK_FOLLOWS = 0x10;

struct Z80PioState {
    int vector[2];
    void (*report_interrupt)(int state);
    void (*ready_out[2])(int level);
    int mode[2];
    int interrupt_control[2];
    int interrupt_mask[2];
    int io_select[2];
    int ready[2];
    int input[2];
    int output[2];
    int strobe[2];
    int interrupt_state[2];     // 1 requested, 2 in service
};

Z80PioState pio_chip;
int pio_chip_count;

Z80PioState *chip_record(int chip) { return chip >= 0 && chip < pio_chip_count ? &pio_chip : nullptr; }

int port_index(int port) { return port ? 1 : 0; }
char port_letter(int p) { return p ? 'B' : 'A'; }

// Port A has the higher priority: its service hides everything, port B's service hides only
// port B's request.
int chip_interrupt_state(const Z80PioState &c)
{
    // State 2 returned alone hides port A's own new request too. With port A requesting and port B
    // in service the result is 3.
    if (c.interrupt_state[0] & 2)
        return 2;
    int b = (c.interrupt_state[1] & 2) ? 2 : c.interrupt_state[1];
    return c.interrupt_state[0] | b;
}

void report(const Z80PioState &c)
{
    if (c.report_interrupt)
        c.report_interrupt(chip_interrupt_state(c));
}

void set_ready(Z80PioState &c, int p, int level)
{
    c.ready[p] = level;
    if (c.ready_out[p])
        c.ready_out[p](level);
}

}  // namespace

// Re-evaluates one port's request; reports only a change.
static void pio_check_interrupt(Z80PioState &c, int p)
{
    int request = 0;
    int control = c.interrupt_control[p];
    if (control & IC_ENABLE) {
        if (c.mode[p] == MODE_BIT) {
            int mask = c.interrupt_mask[p];
            int lines = c.input[p] & c.io_select[p] & ~mask & 0xFF;
            if (!(control & IC_HIGH))
                lines ^= mask;
            request = (control & IC_AND) ? lines == mask : lines == 0;
            // In mode 2 port B's ready level serves port A's input, so its being low raises port
            // B's request even though port B is in bit mode.
            if (p == 1 && c.mode[0] == MODE_BIDIRECTIONAL && c.ready[1] == 0)
                request = 1;
        } else {
            // The request follows the ready level rather than an edge: it stays up while ready is
            // low and falls when the CPU's next transfer raises ready.
            request = c.ready[p] == 0;
        }
    }
    int state = request ? (c.interrupt_state[p] | 1) : (c.interrupt_state[p] & ~1);
    if (state != c.interrupt_state[p]) {
        c.interrupt_state[p] = state;
        report(c);
    }
}

void pio_init(const Z80PioInterface *intf)
{
    memset(&pio_chip, 0, sizeof pio_chip);
    int count = intf ? intf->count : 0;
    pio_chip_count = count < 0 ? 0 : count > PIO_MAX_CHIPS ? PIO_MAX_CHIPS : count;
    // Leaves before intf is read, which covers a null interface, and chip_record then returns null
    // for every chip number.
    if (pio_chip_count == 0)
        return;
    pio_chip.report_interrupt = intf->report_interrupt;
    pio_chip.ready_out[0] = intf->ready_out_a;
    pio_chip.ready_out[1] = intf->ready_out_b;
    pio_reset(0);
}

void pio_reset(int chip)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    for (int p = 0; p < 2; p++) {
        c->interrupt_mask[p] = 0xFF;
        c->interrupt_control[p] = 0;
        c->mode[p] = MODE_INPUT;
        set_ready(*c, p, 0);
        c->output[p] = 0;
        c->interrupt_state[p] = 0;
        c->strobe[p] = 0;
    }
    report(*c);
}

void pio0_reset(void) { pio_reset(0); }

void pio_write_control(int chip, int port, int data)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    int p = port_index(port);
    char letter = port_letter(p);

    if (c->mode[p] == MODE_BIT_SELECT) {
        c->io_select[p] = data;
        c->mode[p] = MODE_BIT;
        return;
    }
    if (c->interrupt_control[p] & IC_MASK_FOLLOWS) {
        c->interrupt_mask[p] = data;
        c->interrupt_control[p] &= ~IC_MASK_FOLLOWS;
        error_log_printf("PIO-%c interrupt mask %02x\n", letter, data);
        return;
    }
    switch (data & 0x0F) {
    case 0x0F:
        c->mode[p] = data >> 6;
        if (c->mode[p] == MODE_BIT)
            c->mode[p] = MODE_BIT_SELECT;
        error_log_printf("PIO-%c Mode %x\n", letter, c->mode[p]);
        break;
    case 0x07:
        // 0xB7 stores 0xB0, and its mask bit makes the next byte the interrupt mask; without that
        // bit the mask stays 0.
        c->interrupt_control[p] = data & 0xF0;
        c->interrupt_mask[p] = 0;
        error_log_printf("PIO-%c Controll %02x\n", letter, data);
        break;
    case 0x03:
        c->interrupt_control[p] = (c->interrupt_control[p] & ~IC_ENABLE) | (data & IC_ENABLE);
        error_log_printf("PIO-%c enable %02x\n", letter, data & 0x80);
        break;
    default:
        // The three command patterns above are odd, so a command byte with bit 0 clear reaches
        // this branch and is a vector.
        if (!(data & 1)) {
            c->vector[p] = data;
            error_log_printf("PIO-%c vector %02x\n", letter, data);
        } else {
            error_log_printf("PIO-%c illegal command %02x\n", letter, data);
        }
        break;
    }
    // A command can raise a request at once: enabling interrupts on an output port whose ready is
    // low does.
    pio_check_interrupt(*c, p);
}

int pio_read_control(int chip, int port)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return 0;
    error_log_printf("PIO-%c controll read\n", port_letter(port_index(port)));
    return 0;
}

void pio_write_data(int chip, int port, int data)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    int p = port_index(port);
    // The byte is stored in every mode and before ready goes up, so a callback that fetches it at
    // once gets the new one. In bit mode it shows on the lines selected as outputs.
    c->output[p] = data;
    switch (c->mode[p]) {
    case MODE_OUTPUT:
    case MODE_BIDIRECTIONAL:
        set_ready(*c, p, 1);
        pio_check_interrupt(*c, p);
        break;
    case MODE_BIT_SELECT:
        error_log_printf("PIO-%c data write,bad mode\n", port_letter(p));
        break;
    default:
        break;
    }
}

static int bit_mode_value(const Z80PioState &c, int p)
{
    // Takes input lines from the peripheral and the others from the output latch: select 0x0F,
    // input 0x35 and output 0xA2 give 0xA5.
    return (c.io_select[p] & c.input[p]) | (~c.io_select[p] & c.output[p]);
}

int pio_read_data(int chip, int port)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return 0;
    int p = port_index(port);
    switch (c->mode[p]) {
    case MODE_OUTPUT:
        return c->output[p];
    case MODE_INPUT:
        set_ready(*c, p, 1);
        pio_check_interrupt(*c, p);
        return c->input[p];
    case MODE_BIDIRECTIONAL:
        // Port A's input handshake runs on port B's lines.
        if (p == 1)
            error_log_printf("PIO-B mode 2 \n");
        set_ready(*c, 1, 1);
        pio_check_interrupt(*c, p);
        return c->input[p];
    case MODE_BIT:
        return bit_mode_value(*c, p);
    default:
        error_log_printf("PIO-%c data read,bad mode\n", port_letter(p));
        return 0;
    }
}

void pio_write_port_input(int chip, int port, int data)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    int p = port_index(port);
    c->input[p] = data;
    switch (c->mode[p]) {
    case MODE_OUTPUT:
        error_log_printf("PIO-%c OUTPUT mode and data write\n", port_letter(p));
        break;
    case MODE_INPUT:
        set_ready(*c, p, 0);
        pio_check_interrupt(*c, p);
        break;
    case MODE_BIDIRECTIONAL:
        // The request for port A's input is therefore raised on port B, with port B's vector, if
        // port B's interrupts are enabled.
        set_ready(*c, 1, 0);
        pio_check_interrupt(*c, 1);
        break;
    case MODE_BIT:
        pio_check_interrupt(*c, p);
        break;
    default:
        break;
    }
}

int pio_read_port_output(int chip, int port)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return 0;
    int p = port_index(port);
    switch (c->mode[p]) {
    case MODE_OUTPUT:
    case MODE_BIDIRECTIONAL:
        // Fetching the byte counts as the peripheral's acknowledgement: ready falls and, with
        // interrupts enabled, the CPU is asked for another byte.
        set_ready(*c, p, 0);
        pio_check_interrupt(*c, p);
        return c->output[p];
    case MODE_INPUT:
        error_log_printf("PIO-%c INPUT mode and data read\n", port_letter(p));
        return c->output[p];
    case MODE_BIT:
        return bit_mode_value(*c, p);
    default:
        return c->output[p];
    }
}

void pio_strobe(int chip, int port, int level)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    int p = port_index(port);
    if (c->mode[p] != MODE_OUTPUT)
        return;
    level &= 1;
    // Only a change from 0 to 1 counts, so the level has to return to 0 before another strobe is
    // seen.
    if (c->strobe[p] == 0 && level == 1) {
        error_log_printf("PIO-%c positive strobe\n", port_letter(p));
        set_ready(*c, p, 0);
        if (c->interrupt_control[p] & IC_ENABLE)
            c->interrupt_state[p] |= 1;
    }
    c->strobe[p] = level;
    report(*c);
}

void pio_strobe_a(int chip, int level) { pio_strobe(chip, 0, level); }
void pio_strobe_b(int chip, int level) { pio_strobe(chip, 1, level); }

int pio_interrupt_entry(int chip)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return 0;
    int p = 0;
    // The request bit stays set beside the service bit, since pio_check_interrupt clears it once
    // the CPU has served the handshake. Port B is looked at only when port A's state is 0.
    if (c->interrupt_state[0] == 1)
        c->interrupt_state[0] = 3;
    if (c->interrupt_state[0] == 0) {
        if (c->interrupt_state[1] == 1) {
            c->interrupt_state[1] = 3;
            p = 1;
        } else {
            error_log_printf("PIO entry INT : non IRQ\n");
        }
    }
    report(*c);
    return c->vector[p];
}

void pio_interrupt_return(int chip)
{
    Z80PioState *c = chip_record(chip);
    if (!c)
        return;
    // Ends one service per call, port A first. State 3 falls back to 1 if the handshake was not
    // served, so the request is reported again.
    if (c->interrupt_state[0] & 2)
        c->interrupt_state[0] &= ~2;
    else if (c->interrupt_state[1] & 2)
        c->interrupt_state[1] &= ~2;
    report(*c);
}

void pio0_register_write(u32 offset, u32 data)
{
    // Offsets 0 to 3 are port A data, port A control, port B data and port B control; higher
    // offset bits are ignored.
    int port = (offset >> 1) & 1;
    if (offset & 1)
        pio_write_control(0, port, (int)(data & 0xff));
    else
        pio_write_data(0, port, (int)(data & 0xff));
}

int pio0_register_read(u32 offset)
{
    int port = (offset >> 1) & 1;
    if (offset & 1)
        return pio_read_control(0, port) & 0xff;
    return pio_read_data(0, port) & 0xff;
}

void pio0_port_a_input_write(u32, u32 data) { pio_write_port_input(0, 0, (int)(data & 0xff)); }
void pio0_port_b_input_write(u32, u32 data) { pio_write_port_input(0, 1, (int)(data & 0xff)); }
int pio0_port_a_output_read(u32) { return pio_read_port_output(0, 0) & 0xff; }
int pio0_port_b_output_read(u32) { return pio_read_port_output(0, 1) & 0xff; }
