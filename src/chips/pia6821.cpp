// 6821 PIA.
#include "chips/pia6821.h"

#include <cstring>

#include "core/state.h"

namespace {

// Control register bits.
constexpr u8 C1_ENABLE = 0x01;
constexpr u8 C1_RISING = 0x02;
// Set, the port address reaches the data register; clear, it reaches the data direction register.
constexpr u8 DATA_SELECT = 0x04;
constexpr u8 C2_BIT3 = 0x08;        // input: C2 interrupt enable; output: level / pulse
constexpr u8 C2_BIT4 = 0x10;        // input: C2 rising edge; output: follow bit 3
constexpr u8 C2_OUTPUT = 0x20;

// A null interface marks a chip as not configured. The irq_a1 to irq_b2 flags latch edges even
// while their interrupt is disabled; the irq_a_state and irq_b_state fields hold the line levels
// last worked out from flags and enable bits.
struct Pia6821State {
    const Pia6821Interface *interface;
    u8 addressing;
    u8 in_a, in_ca1, in_ca2, out_a, out_ca2, ddr_a, ctl_a, irq_a1, irq_a2, irq_a_state;
    u8 in_b, in_cb1, in_cb2, out_b, out_cb2, ddr_b, ctl_b, irq_b1, irq_b2, irq_b_state;
};

Pia6821State pia_chips[PIA6821_MAX_CHIPS];

// The common guard of the chip operations: a bad number and an unconfigured slot both give null,
// so callers can use the interface pointer without another test.
Pia6821State *configured(int chip)
{
    if (chip < 0 || chip >= PIA6821_MAX_CHIPS || !pia_chips[chip].interface)
        return nullptr;
    return &pia_chips[chip];
}

enum { REG_PORT_A, REG_CONTROL_A, REG_PORT_B, REG_CONTROL_B };

// Only the low two offset bits count, so the four registers repeat through a larger address range.
// Offset 1 is control A in standard order and port B in alternate order.
int register_of(const Pia6821State &p, u32 offset)
{
    static const int alternate[4] = {REG_PORT_A, REG_PORT_B, REG_CONTROL_A, REG_CONTROL_B};
    int reg = (int)(offset & 3);
    return (p.addressing & 1) ? alternate[reg] : reg;
}

// The level a wired-OR interrupt routine sees: set when any configured chip has a line routed
// to it asserted.
int wired_or_level(void (*routine)(int))
{
    for (const Pia6821State &p : pia_chips) {
        if (!p.interface)
            continue;
        // Lines are matched by routine address, so two chips share a line simply by naming the
        // same function.
        if (p.interface->irq_a_line == routine && p.irq_a_state)
            return 1;
        if (p.interface->irq_b_line == routine && p.irq_b_state)
            return 1;
    }
    return 0;
}

// Recomputes both line levels from flags and enables, and must run after a change to either. A
// routine is called only when this chip's own line changes. If two lines share a routine and one
// of them drops, the routine is called with 1 while the other is still asserted.
void update_irq(Pia6821State &p)
{
    u8 a = (p.irq_a1 && (p.ctl_a & C1_ENABLE)) || (p.irq_a2 && (p.ctl_a & C2_BIT3));
    if (a != p.irq_a_state) {
        // Stored before the call because wired_or_level reads it, and because the routine may
        // access the chip and enter this function again.
        p.irq_a_state = a;
        if (p.interface->irq_a_line)
            p.interface->irq_a_line(wired_or_level(p.interface->irq_a_line));
    }
    // Worked out after the A routine has returned, so changes that routine made to side B are
    // included.
    u8 b = (p.irq_b1 && (p.ctl_b & C1_ENABLE)) || (p.irq_b2 && (p.ctl_b & C2_BIT3));
    if (b != p.irq_b_state) {
        p.irq_b_state = b;
        if (p.interface->irq_b_line)
            p.interface->irq_b_line(wired_or_level(p.interface->irq_b_line));
    }
}

void drive_port(MemoryWriteHandler writer, u8 out, u8 ddr)
{
    // With no output bits the writer is not called at all. Otherwise input bits are passed as 0.
    if (writer && ddr)
        writer(0, out & ddr);
}

// C2 driven low; with pulse mode (control bit 3) at once high again.
void c2_strobe(MemoryWriteHandler writer, u8 &out_c2, u8 control)
{
    // Acts only for an output with bit 4 clear. In the other output mode the level follows bit 3,
    // and an input is not driven.
    if ((control & (C2_OUTPUT | C2_BIT4)) != C2_OUTPUT)
        return;
    // The writer hears of the fall only if the line was high; a line already low is not reported
    // again.
    if (out_c2 && writer)
        writer(0, 0);
    out_c2 = 0;
    // Without this bit the line stays low until the active C1 transition raises it through
    // c2_raise.
    if (control & C2_BIT3) {
        if (writer)
            writer(0, 1);
        out_c2 = 1;
    }
}

// A C2 output raised by the active C1 transition in handshake mode.
void c2_raise(MemoryWriteHandler writer, u8 &out_c2)
{
    if (!out_c2 && writer)
        writer(0, 1);
    out_c2 = 1;
}

void write_ddr(MemoryWriteHandler writer, u8 &ddr, u8 out, u8 data)
{
    // Rewriting the same direction causes no port callback. A real change sends the existing latch
    // again, since newly enabled output bits now show their stored values.
    if (data == ddr)
        return;
    ddr = data;
    drive_port(writer, out, ddr);
}

void write_control(Pia6821State &p, u8 &ctl, MemoryWriteHandler c2_writer, u8 &out_c2, int data)
{
    // Bits 6 and 7 are the interrupt flags, which are put together on a control read and cannot be
    // written.
    data &= 0x3F;
    if (data & C2_OUTPUT) {
        // Bit 3 sets the level in all output modes, so 0x3C drives C2 high, 0x34 drives it low,
        // and choosing handshake mode (0x20) also starts it low.
        u8 level = (data & C2_BIT3) ? 1 : 0;
        if (level != out_c2 && c2_writer)
            c2_writer(0, level);
        out_c2 = level;
    }
    ctl = (u8)data;
    // A flag latched while its interrupt was disabled asserts the line as soon as the enable bit
    // is written.
    update_irq(p);
}

void post_load(int chip)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    const Pia6821Interface *intf = p->interface;
    // The line levels are not among the saved fields, so this compares the loaded flags with the
    // level from before the load and calls the routine only where the two differ.
    update_irq(*p);
    drive_port(intf->write_port_a, p->out_a, p->ddr_a);
    drive_port(intf->write_port_b, p->out_b, p->ddr_b);
    if (intf->write_ca2)
        intf->write_ca2(0, p->out_ca2);
    if (intf->write_cb2)
        intf->write_cb2(0, p->out_cb2);
}

// A hook takes no argument, so the chip number has to be fixed in the function itself.
template <int N> void post_load_chip() { post_load(N); }

}  // namespace

void pia6821_post_load_0(void) { post_load_chip<0>(); }
void pia6821_post_load_1(void) { post_load_chip<1>(); }
void pia6821_post_load_2(void) { post_load_chip<2>(); }
void pia6821_post_load_3(void) { post_load_chip<3>(); }
void pia6821_post_load_4(void) { post_load_chip<4>(); }
void pia6821_post_load_5(void) { post_load_chip<5>(); }
void pia6821_post_load_6(void) { post_load_chip<6>(); }
void pia6821_post_load_7(void) { post_load_chip<7>(); }

// Indexed by chip number; it needs one entry for each possible chip, since pia6821_configure reads
// it without a further check.
static void (*const pia_post_load_hooks[PIA6821_MAX_CHIPS])(void) = {
    pia6821_post_load_0, pia6821_post_load_1, pia6821_post_load_2, pia6821_post_load_3,
    pia6821_post_load_4, pia6821_post_load_5, pia6821_post_load_6, pia6821_post_load_7,
};

void pia6821_configure(int chip, int addressing, const Pia6821Interface *intf)
{
    if (chip < 0 || chip >= PIA6821_MAX_CHIPS || !intf)
        return;
    Pia6821State &p = pia_chips[chip];
    // The record is kept by pointer and must stay valid until the chips are unconfigured.
    // Registers and latches are not cleared here; pia6821_reset_all does that.
    p.interface = intf;
    p.addressing = (u8)addressing;

    static const char module[] = "6821pia";
    // Pointers to members let one loop register the same fields for whichever chip is being
    // configured, with the chip number telling the instances apart.
    struct Item { const char *name; u8 Pia6821State::*field; };
    static const Item items[] = {
        {"in_a", &Pia6821State::in_a},     {"in_ca1", &Pia6821State::in_ca1},
        {"in_ca2", &Pia6821State::in_ca2}, {"out_a", &Pia6821State::out_a},
        {"out_ca2", &Pia6821State::out_ca2}, {"ddr_a", &Pia6821State::ddr_a},
        {"ctl_a", &Pia6821State::ctl_a},   {"irq_a1", &Pia6821State::irq_a1},
        {"irq_a2", &Pia6821State::irq_a2}, {"in_b", &Pia6821State::in_b},
        {"in_cb1", &Pia6821State::in_cb1}, {"in_cb2", &Pia6821State::in_cb2},
        {"out_b", &Pia6821State::out_b},   {"out_cb2", &Pia6821State::out_cb2},
        {"ddr_b", &Pia6821State::ddr_b},   {"ctl_b", &Pia6821State::ctl_b},
        {"irq_b1", &Pia6821State::irq_b1}, {"irq_b2", &Pia6821State::irq_b2},
    };
    for (const Item &item : items)
        state_save_add_u8(module, chip, item.name, &(p.*item.field), 1);
    state_save_add_postload(pia_post_load_hooks[chip]);
}

// Clearing the interface pointers makes the chips read 0 and ignore writes. No interrupt routine
// is called, even for a line that was asserted.
void pia6821_unconfigure_all(void) { memset(pia_chips, 0, sizeof pia_chips); }

// Works in three passes: collect the routines with an asserted line, clear the chips, then call
// the routines. Interface and register order survive; latches, directions, controls and input
// levels become 0.
void pia6821_reset_all(void)
{
    // Lines asserted now would stay asserted at their receivers: after the reset every line is
    // clear, so each routine that saw a line asserted is told 0 (once).
    void (*asserted[2 * PIA6821_MAX_CHIPS])(int);
    int asserted_count = 0;
    // Adds a routine once however many lines share it. Eight chips with two lines each can give at
    // most 16 entries, the size of the array.
    auto note = [&](void (*routine)(int)) {
        if (!routine)
            return;
        for (int i = 0; i < asserted_count; i++)
            if (asserted[i] == routine)
                return;
        asserted[asserted_count++] = routine;
    };
    for (Pia6821State &p : pia_chips) {
        if (!p.interface)
            continue;
        if (p.irq_a_state)
            note(p.interface->irq_a_line);
        if (p.irq_b_state)
            note(p.interface->irq_b_line);
    }
    // The clearing finishes for the whole set before a routine is called, so a routine that looks
    // at another chip finds it reset too.
    for (Pia6821State &p : pia_chips) {
        const Pia6821Interface *intf = p.interface;
        u8 addressing = p.addressing;
        p = Pia6821State{};
        p.interface = intf;
        p.addressing = addressing;
    }
    for (int i = 0; i < asserted_count; i++)
        asserted[i](0);
}

int pia6821_read_register(int chip, u32 offset)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return 0;
    const Pia6821Interface *intf = p->interface;
    int value = 0;
    switch (register_of(*p, offset)) {
    case REG_PORT_A:
        // Reading the direction register has no side effects: flags and C2 stay as they are.
        if (!(p->ctl_a & DATA_SELECT))
            return p->ddr_a;
        // Without a reader, the value last given to pia6821_set_input_a is used.
        if (intf->read_port_a)
            p->in_a = (u8)intf->read_port_a(0);
        // Output bits come from the latch and input bits from the pins. With DDR 0xF0, latch 0xA5
        // and input 0x3C the result is 0xA0 + 0x0C = 0xAC.
        value = (p->out_a & p->ddr_a) + (p->in_a & ~p->ddr_a & 0xFF);
        // A data read is how the processor acknowledges the interrupt: both flags go, and
        // update_irq then releases the line.
        p->irq_a1 = p->irq_a2 = 0;
        update_irq(*p);
        // CA2 strobes on a port A read.
        c2_strobe(intf->write_ca2, p->out_ca2, p->ctl_a);
        return value;
    case REG_PORT_B:
        if (!(p->ctl_b & DATA_SELECT))
            return p->ddr_b;
        if (intf->read_port_b)
            p->in_b = (u8)intf->read_port_b(0);
        value = (p->out_b & p->ddr_b) + (p->in_b & ~p->ddr_b & 0xFF);
        // Clears the side B flags as on side A, but CB2 is not strobed here; that happens on a
        // port B write.
        p->irq_b1 = p->irq_b2 = 0;
        update_irq(*p);
        return value;
    case REG_CONTROL_A:
        // Polls the control inputs first, so an edge since the last poll is latched and shows in
        // the flags returned below.
        if (intf->read_ca1)
            pia6821_set_ca1(chip, intf->read_ca1(0) & 0xff);
        if (intf->read_ca2)
            pia6821_set_ca2(chip, intf->read_ca2(0) & 0xff);
        value = p->ctl_a;
        if (p->irq_a1)
            value |= 0x80;
        // Bit 6 reports the CA2 flag only while CA2 is an input. Reading the control register
        // clears neither flag.
        if (p->irq_a2 && !(p->ctl_a & C2_OUTPUT))
            value |= 0x40;
        return value;
    default:
        if (intf->read_cb1)
            pia6821_set_cb1(chip, intf->read_cb1(0) & 0xff);
        if (intf->read_cb2)
            pia6821_set_cb2(chip, intf->read_cb2(0) & 0xff);
        value = p->ctl_b;
        if (p->irq_b1)
            value |= 0x80;
        if (p->irq_b2 && !(p->ctl_b & C2_OUTPUT))
            value |= 0x40;
        return value;
    }
}

void pia6821_write_register(int chip, u32 offset, int data)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    const Pia6821Interface *intf = p->interface;
    data &= 0xFF;
    switch (register_of(*p, offset)) {
    case REG_PORT_A:
        if (p->ctl_a & DATA_SELECT) {
            // The latch is stored even when no bit is an output, so the value appears once the
            // direction register enables it.
            p->out_a = (u8)data;
            drive_port(intf->write_port_a, p->out_a, p->ddr_a);
        } else {
            write_ddr(intf->write_port_a, p->ddr_a, p->out_a, (u8)data);
        }
        break;
    case REG_PORT_B:
        if (p->ctl_b & DATA_SELECT) {
            p->out_b = (u8)data;
            drive_port(intf->write_port_b, p->out_b, p->ddr_b);
            // CB2 strobes on a port B write.
            c2_strobe(intf->write_cb2, p->out_cb2, p->ctl_b);
        } else {
            write_ddr(intf->write_port_b, p->ddr_b, p->out_b, (u8)data);
        }
        break;
    case REG_CONTROL_A:
        write_control(*p, p->ctl_a, intf->write_ca2, p->out_ca2, data);
        break;
    default:
        write_control(*p, p->ctl_b, intf->write_cb2, p->out_cb2, data);
        break;
    }
}

void pia6821_set_input_a(int chip, int data)
{
    // Just stores the pins. If the interface has a port A reader, the next data read replaces this
    // value.
    if (Pia6821State *p = configured(chip))
        p->in_a = (u8)data;
}

void pia6821_set_input_b(int chip, int data)
{
    if (Pia6821State *p = configured(chip))
        p->in_b = (u8)data;
}

// Both levels must be 0 or 1, which is why callers reduce theirs first. A repeated level is not an
// edge.
static bool active_edge(u8 old_level, u8 level, bool rising)
{
    return level != old_level && (rising ? level == 1 : level == 0);
}

void pia6821_set_ca1(int chip, int level)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    u8 l = level != 0;
    // The edge is judged against the control register as it stands now; changing the edge bit
    // later does not create a flag for a past transition.
    if (active_edge(p->in_ca1, l, p->ctl_a & C1_RISING)) {
        p->irq_a1 = 1;
        update_irq(*p);
        // Handshake mode: the active CA1 transition raises CA2 again.
        if ((p->ctl_a & (C2_OUTPUT | C2_BIT4 | C2_BIT3)) == C2_OUTPUT)
            c2_raise(p->interface->write_ca2, p->out_ca2);
    }
    // Stored after the callbacks, so a routine that reads the level back during the update still
    // gets the old one.
    p->in_ca1 = l;
}

void pia6821_set_ca2(int chip, int level)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    u8 l = level != 0;
    // As an output CA2 ignores edges from outside, but the level is still recorded below for later
    // comparison.
    if (!(p->ctl_a & C2_OUTPUT) && active_edge(p->in_ca2, l, p->ctl_a & C2_BIT4)) {
        p->irq_a2 = 1;
        update_irq(*p);
    }
    p->in_ca2 = l;
}

void pia6821_set_cb1(int chip, int level)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    u8 l = level != 0;
    // A flag set here stays until port B is read, so a second edge before that read leaves the
    // interrupt state unchanged.
    if (active_edge(p->in_cb1, l, p->ctl_b & C1_RISING)) {
        p->irq_b1 = 1;
        update_irq(*p);
        // CB2 in handshake mode goes high again only once the interrupt routine, called during
        // the update, has read port B (which clears the CB1 flag).
        if ((p->ctl_b & (C2_OUTPUT | C2_BIT4 | C2_BIT3)) == C2_OUTPUT && !p->irq_b1)
            c2_raise(p->interface->write_cb2, p->out_cb2);
    }
    p->in_cb1 = l;
}

void pia6821_set_cb2(int chip, int level)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return;
    u8 l = level != 0;
    // Bit 4 picks the edge only while CB2 is an input; in output mode the same bit selects how the
    // line is driven.
    if (!(p->ctl_b & C2_OUTPUT) && active_edge(p->in_cb2, l, p->ctl_b & C2_BIT4)) {
        p->irq_b2 = 1;
        update_irq(*p);
    }
    p->in_cb2 = l;
}

int pia6821_input_level(int chip, int which)
{
    Pia6821State *p = configured(chip);
    if (!p)
        return 0;
    // Returns stored levels without calling the readers, so a port value may be older than what a
    // register read would fetch. An unknown selector gives 0.
    switch (which) {
    case PIA6821_IN_A: return p->in_a;
    case PIA6821_IN_B: return p->in_b;
    case PIA6821_IN_CA1: return p->in_ca1;
    case PIA6821_IN_CA2: return p->in_ca2;
    case PIA6821_IN_CB1: return p->in_cb1;
    case PIA6821_IN_CB2: return p->in_cb2;
    }
    return 0;
}

// Turns the templates into ordinary functions with fixed names, matching the declarations made by
// PIA6821_CHIP_HANDLERS; a handler added to one macro has to be added to the other.
#define PIA6821_CHIP_DEFINE(N)                                                                    \
    int pia6821_chip##N##_read(u32 o) { return pia6821_chip_read<N>(o); }                         \
    void pia6821_chip##N##_write(u32 o, u32 d) { pia6821_chip_write<N>(o, d); }                   \
    int pia6821_chip##N##_read_lsb16(u32 o, u32 k) { return pia6821_chip_read_lsb16<N>(o, k); }   \
    void pia6821_chip##N##_write_lsb16(u32 o, u32 d, u32 k) { pia6821_chip_write_lsb16<N>(o, d, k); } \
    int pia6821_chip##N##_read_msb16(u32 o, u32 k) { return pia6821_chip_read_msb16<N>(o, k); }   \
    void pia6821_chip##N##_write_msb16(u32 o, u32 d, u32 k) { pia6821_chip_write_msb16<N>(o, d, k); } \
    void pia6821_chip##N##_set_porta_input(u32 o, u32 d) { pia6821_chip_set_porta_input<N>(o, d); } \
    void pia6821_chip##N##_set_portb_input(u32 o, u32 d) { pia6821_chip_set_portb_input<N>(o, d); } \
    int pia6821_chip##N##_get_porta_input(u32 o) { return pia6821_chip_get_porta_input<N>(o); }  \
    int pia6821_chip##N##_get_portb_input(u32 o) { return pia6821_chip_get_portb_input<N>(o); }  \
    void pia6821_chip##N##_set_ca1(u32 o, u32 d) { pia6821_chip_set_ca1<N>(o, d); }              \
    void pia6821_chip##N##_set_ca2(u32 o, u32 d) { pia6821_chip_set_ca2<N>(o, d); }              \
    void pia6821_chip##N##_set_cb1(u32 o, u32 d) { pia6821_chip_set_cb1<N>(o, d); }              \
    void pia6821_chip##N##_set_cb2(u32 o, u32 d) { pia6821_chip_set_cb2<N>(o, d); }              \
    int pia6821_chip##N##_get_ca1(u32 o) { return pia6821_chip_get_ca1<N>(o); }                  \
    int pia6821_chip##N##_get_ca2(u32 o) { return pia6821_chip_get_ca2<N>(o); }                  \
    int pia6821_chip##N##_get_cb1(u32 o) { return pia6821_chip_get_cb1<N>(o); }                  \
    int pia6821_chip##N##_get_cb2(u32 o) { return pia6821_chip_get_cb2<N>(o); }

// One line for each chip number. Raising PIA6821_MAX_CHIPS also needs more lines here and more
// post-load hooks.
PIA6821_CHIP_DEFINE(0)
PIA6821_CHIP_DEFINE(1)
PIA6821_CHIP_DEFINE(2)
PIA6821_CHIP_DEFINE(3)
PIA6821_CHIP_DEFINE(4)
PIA6821_CHIP_DEFINE(5)
PIA6821_CHIP_DEFINE(6)
PIA6821_CHIP_DEFINE(7)
