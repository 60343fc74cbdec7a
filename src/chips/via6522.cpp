// 6522 VIA.
#include "chips/via6522.h"

#include "chips/chiptimer.h"
#include "core/driver.h"
#include "core/timer.h"

namespace {

// Interrupt flag and enable bits.
constexpr u8 INT_CA2 = 0x01;
constexpr u8 INT_CA1 = 0x02;
constexpr u8 INT_SR = 0x04;
constexpr u8 INT_CB2 = 0x08;
constexpr u8 INT_CB1 = 0x10;
constexpr u8 INT_T2 = 0x20;
constexpr u8 INT_T1 = 0x40;
// In IFR this bit sums up the other seven: set while a flag is both raised and enabled. The stored
// ier never holds it.
constexpr u8 INT_ANY = 0x80;

// ACR bits.
constexpr u8 ACR_PA_LATCH = 0x01;
constexpr u8 ACR_PB_LATCH = 0x02;
constexpr u8 ACR_T2_COUNT = 0x20;
constexpr u8 ACR_T1_CONTINUOUS = 0x40;
constexpr u8 ACR_PB7 = 0x80;

// The in_ fields hold the last levels reported or read from the board, the out_ fields the last
// levels written or driven. The record is in use once interface is non-null.
struct Via6522State {
    const Via6522Interface *interface;
    u8 in_a, in_ca1, in_ca2, out_a, out_ca2, ddr_a;
    u8 in_b, in_cb1, in_cb2, out_b, out_cb2, ddr_b;
    u8 t1_latch_lo, t1_latch_hi;
    // Loaded when T2's high byte is written; read back in pulse-counting mode while no T2 timer is
    // pending.
    u8 t2_count_lo, t2_count_hi;
    u8 t2_latch_lo, t2_latch_hi;
    u8 sr;
    u8 pcr, acr;
    u8 ier;
    u8 ifr;
    // Non-null while a T1 timeout is pending. The counter is then worked out from the time left,
    // otherwise from t1_time.
    TimerNode *t1_timer;
    double t1_time;             // when T1 last stopped (or the chip was configured)
    TimerNode *t2_timer;
    double t2_time;
    double seconds_per_cycle;   // 0 without a clock
    double cycles_per_second;
};

Via6522State via_chips[VIA6522_MAX_CHIPS];

Via6522State *configured(int chip)
{
    if (chip < 0 || chip >= VIA6522_MAX_CHIPS || !via_chips[chip].interface)
        return nullptr;
    return &via_chips[chip];
}

// High byte times 256 plus low byte: the set-up values B5 and F3 (hex) give 181 * 256 + 243 =
// 46579.
int t1_latch(const Via6522State &v) { return v.t1_latch_hi * 256 + v.t1_latch_lo; }
int t2_latch(const Via6522State &v) { return v.t2_latch_hi * 256 + v.t2_latch_lo; }

// A timer from latch L lasts L + 3 cycles; without a clock it never expires.
double timer_duration(const Via6522State &v, int latch)
{
    // Latch 46579 lasts 46582 cycles, which is 46.582 ms at 1 MHz.
    return v.seconds_per_cycle > 0.0 ? (latch + 3) * v.seconds_per_cycle : TIME_NEVER;
}

// Whole cycles in a time, truncated; 0 for no time or no clock.
s64 cycles_in(const Via6522State &v, double seconds)
{
    double c = seconds * v.cycles_per_second;
    // Written as a negated test so that a NaN product also ends as 0.
    if (!(c > 0.0))
        return 0;
    // Converting a double beyond the range of s64 is undefined, so huge values stop at 4.0e18,
    // which still fits.
    return c < 4.0e18 ? (s64)c : (s64)4.0e18;
}

s64 cycles_since(const Via6522State &v, double then) { return cycles_in(v, scheduler_time_now() - then); }

// A timer already pending keeps its expiry time; the new rate applies to later starts and to
// turning times into cycles.
void set_clock(Via6522State &v, int hertz)
{
    v.cycles_per_second = hertz > 0 ? (double)hertz : 0.0;
    v.seconds_per_cycle = hertz > 0 ? 1.0 / hertz : 0.0;
}

void irq(const Via6522State &v, int state)
{
    if (v.interface->irq_line)
        v.interface->irq_line(state);
}

// Every new flag calls the IRQ routine again while an enabled flag is set.
void set_flag(Via6522State &v, u8 flag)
{
    v.ifr |= flag;
    if (v.ifr & v.ier) {
        v.ifr |= INT_ANY;
        irq(v, 1);
    }
}

// A flag that is still set is left alone, so a free-running T1 whose flag nobody clears does not
// call the IRQ routine at each expiry.
void set_timer_flag(Via6522State &v, u8 flag)
{
    if (!(v.ifr & flag))
        set_flag(v, flag);
}

// Removes the flags in mask and works out the summary bit afresh. With IFR C2, IER 42 and mask 02
// (hex), T1 is left over and IFR becomes C0; with nothing enabled left the line is released, even
// if it was already low, so the IRQ routine must accept repeated zeros.
void clear_flags(Via6522State &v, u8 mask)
{
    v.ifr = (v.ifr & ~mask) & 0x7F;
    if (v.ifr & v.ier)
        v.ifr |= INT_ANY;
    else
        irq(v, 0);
}

// Bits set as inputs reach the handler as 0: latch A5 with DDR 0F (hex) writes 05. With no output
// bits the handler is not called.
void drive_port_b(const Via6522State &v)
{
    if (v.interface->write_port_b && v.ddr_b)
        v.interface->write_port_b(0, v.out_b & v.ddr_b);
}

void drive_port_a(const Via6522State &v)
{
    if (v.interface->write_port_a && v.ddr_a)
        v.interface->write_port_a(0, v.out_a & v.ddr_a);
}

// Re-arming the pending timer instead of starting another keeps a single T1 timeout per chip.
void start_t1(Via6522State &v, int chip)
{
    double duration = timer_duration(v, t1_latch(v));
    if (v.t1_timer)
        timer_rearm(v.t1_timer, duration);
    else
        v.t1_timer = timer_start_once(duration, chip, via6522_timer1_expired);
}

// Port accesses with handshake clear the C1 flag, and the C2 flag unless C2 is an input with
// independent interrupt.
u8 port_a_flags(const Via6522State &v) { return (v.pcr & 0x0A) == 0x02 ? INT_CA1 : INT_CA1 | INT_CA2; }
// PCR bits 7 and 5 decide: 0x20 marks CB2 as an independent input, leaving its flag alone, while
// PCR 0 clears both flags (0x18).
u8 port_b_flags(const Via6522State &v) { return (v.pcr & 0xA0) == 0x20 ? INT_CB1 : INT_CB1 | INT_CB2; }

// CA2 / CB2 in handshake output mode go low on a port access.
void ca2_handshake_low(Via6522State &v)
{
    // Testing out_ca2 avoids a second call while the line is already low. The active CA1 edge in
    // via6522_set_ca1 raises it again.
    if ((v.pcr & 0x0C) == 0x08 && v.out_ca2) {
        v.out_ca2 = 0;
        if (v.interface->write_ca2)
            v.interface->write_ca2(0, 0);
    }
}

// Called for writes of port B only, while port A's handshake also runs on reads.
void cb2_handshake_low(Via6522State &v)
{
    if ((v.pcr & 0xC0) == 0x80 && v.out_cb2) {
        v.out_cb2 = 0;
        if (v.interface->write_cb2)
            v.interface->write_cb2(0, 0);
    }
}

// With latching on, in_a keeps what via6522_set_ca1 captured at the active edge and the handler is
// not asked. Output bits come from the latch, the others from the pins: latch F0, DDR F0 and pins
// 3C (hex) read FC.
int read_port_a(Via6522State &v)
{
    if (!(v.acr & ACR_PA_LATCH) && v.interface->read_port_a)
        v.in_a = (u8)v.interface->read_port_a(0);
    return (v.out_a & v.ddr_a) | (v.in_a & ~v.ddr_a & 0xFF);
}

// Counter value of a timer from the time left, or counting on from the stop.
int t1_counter(Via6522State &v)
{
    if (v.t1_timer)
        return (int)(cycles_in(v, timer_remaining_time(v.t1_timer)) & 0xFFFF);
    s64 n = cycles_since(v, v.t1_time);
    if (v.acr & ACR_T1_CONTINUOUS) {
        s64 latch = t1_latch(v);
        // The count wraps within the latch: latch 10 after 23 cycles gives 10 - 3 - 1 = 6. A zero
        // latch is handled apart because the modulo would divide by zero.
        return latch ? (int)((latch - n % latch - 1) & 0xFFFF) : 0xFFFF;
    }
    // After a one-shot expiry the counter runs on down from FFFF: 5 cycles later it reads FFFA
    // (hex).
    return (int)(~n & 0xFFFF);
}

// A pending timer takes precedence over the mode bit, so switching ACR to pulse counting does not
// change the reading until that timer ends.
int t2_counter(Via6522State &v)
{
    if (v.t2_timer)
        return (int)(cycles_in(v, timer_remaining_time(v.t2_timer)) & 0xFFFF);
    if (v.acr & ACR_T2_COUNT)
        return v.t2_count_hi * 256 + v.t2_count_lo;
    return (int)(~cycles_since(v, v.t2_time) & 0xFFFF);
}

void release_timers(Via6522State &v, int chip)
{
    chip_timer_release(v.t1_timer, via6522_timer1_expired, chip);
    chip_timer_release(v.t2_timer, via6522_timer2_expired, chip);
}

}  // namespace

// The record must stay valid as long as the chip is used, since only its address is kept. Ports,
// flags and enables are not cleared here; via6522_reset_all does that. A null interface leaves an
// earlier configuration in place.
void via6522_configure(int chip, const Via6522Interface *intf)
{
    if (chip < 0 || chip >= VIA6522_MAX_CHIPS || !intf)
        return;
    Via6522State &v = via_chips[chip];
    // The record may still name timers of an earlier run.
    release_timers(v, chip);
    v.interface = intf;
    v.t1_latch_lo = 0xF3;
    v.t1_latch_hi = 0xB5;
    v.t2_latch_lo = 0xFF;
    v.t2_latch_hi = 0xFF;
    v.t1_time = v.t2_time = scheduler_time_now();
    // Without a running machine the clock is 0, and the timers never expire until
    // via6522_set_clock gives a rate.
    int clock = Machine && Machine->config ? Machine->config->cpus[0].clock : 0;
    set_clock(v, clock);
}

void via6522_set_clock(int chip, int hertz)
{
    if (Via6522State *v = configured(chip))
        set_clock(*v, hertz);
}

void via6522_reset_all(void)
{
    for (int chip = 0; chip < VIA6522_MAX_CHIPS; chip++) {
        Via6522State &v = via_chips[chip];
        // Timers left running would raise flags and IRQs after the reset.
        release_timers(v, chip);
        // Taken before the record is replaced, because the copy below loses the flags.
        bool irq_asserted = v.interface && (v.ifr & INT_ANY);
        // Only the wiring, latches, stop times and clock rates survive. Everything else, including
        // DDRs, input levels, ACR, PCR and IER, returns to 0.
        Via6522State kept{};
        kept.interface = v.interface;
        kept.t1_latch_lo = v.t1_latch_lo;
        kept.t1_latch_hi = v.t1_latch_hi;
        kept.t2_latch_lo = v.t2_latch_lo;
        kept.t2_latch_hi = v.t2_latch_hi;
        kept.t1_time = v.t1_time;
        kept.t2_time = v.t2_time;
        kept.seconds_per_cycle = v.seconds_per_cycle;
        kept.cycles_per_second = v.cycles_per_second;
        v = kept;
        // After the reset no flag is set: a line left asserted is released.
        if (irq_asserted)
            irq(v, 0);
    }
}

int via6522_read_register(int chip, u32 offset)
{
    Via6522State *p = configured(chip);
    if (!p)
        return 0;
    Via6522State &v = *p;
    // Only the low four bits count, so the registers repeat every 16 offsets.
    switch (offset & 15) {
    case 0: {
        if (!(v.acr & ACR_PB_LATCH) && v.interface->read_port_b)
            v.in_b = (u8)v.interface->read_port_b(0);
        clear_flags(v, port_b_flags(v));
        // With T1 driving PB7, bit 7 reads the level in out_b even if the DDR makes it an input.
        u8 mask = v.ddr_b | ((v.acr & ACR_PB7) ? 0x80 : 0);
        return (v.out_b & mask) | (v.in_b & ~mask & 0xFF);
    }
    case 1: {
        int value = read_port_a(v);
        clear_flags(v, port_a_flags(v));
        ca2_handshake_low(v);
        return value;
    }
    // The same port A value as register 1, but without touching flags or CA2.
    case 15:
        return read_port_a(v);
    case 2:
        return v.ddr_b;
    case 3:
        return v.ddr_a;
    // Reading the low byte acknowledges T1's interrupt; reading the high byte does not.
    case 4:
        clear_flags(v, INT_T1);
        return t1_counter(v) & 0xFF;
    case 5:
        return (t1_counter(v) >> 8) & 0xFF;
    case 6:
        return v.t1_latch_lo;
    case 7:
        return v.t1_latch_hi;
    case 8:
        clear_flags(v, INT_T2);
        return t2_counter(v) & 0xFF;
    case 9:
        return (t2_counter(v) >> 8) & 0xFF;
    case 10:
        return v.sr;        // the SR flag stays
    case 11:
        return v.acr;
    case 12:
        return v.pcr;
    case 13:
        return v.ifr;
    default:
        return v.ier | 0x80;
    }
}

void via6522_write_register(int chip, u32 offset, int data)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    const Via6522Interface *intf = v.interface;
    u8 d = (u8)data;
    switch (offset & 15) {
    case 0:
        // With PB7 driven by T1, the latch keeps the level T1 gave it.
        v.out_b = (v.acr & ACR_PB7) ? (u8)((v.out_b & 0x80) | (d & 0x7F)) : d;
        // The data goes out before CB2 falls, so a device that reacts to the handshake finds the
        // new byte on the port.
        drive_port_b(v);
        clear_flags(v, port_b_flags(v));
        cb2_handshake_low(v);
        break;
    case 1:
        v.out_a = d;
        drive_port_a(v);
        clear_flags(v, port_a_flags(v));
        ca2_handshake_low(v);
        break;
    case 15:
        v.out_a = d;
        drive_port_a(v);
        break;
    case 2:
        if (d != v.ddr_b) {
            v.ddr_b = d;
            drive_port_b(v);
        }
        break;
    case 3:
        if (d != v.ddr_a) {
            v.ddr_a = d;
            drive_port_a(v);
        }
        break;
    // Both offsets reach only the latch. A running T1 keeps its current timeout and uses the new
    // value at its next start or reload.
    case 4:
    case 6:
        v.t1_latch_lo = d;
        break;
    // Changes the latch and acknowledges T1 but does not start it; offset 5 does.
    case 7:
        v.t1_latch_hi = d;
        clear_flags(v, INT_T1);
        break;
    case 5:
        v.t1_latch_hi = d;
        clear_flags(v, INT_T1);
        // PB7 goes low for the length of the timeout; the one-shot expiry raises it again.
        if (v.acr & ACR_PB7) {
            v.out_b &= 0x7F;
            drive_port_b(v);
        }
        start_t1(v, chip);
        break;
    case 8:
        v.t2_latch_lo = d;
        break;
    case 9:
        v.t2_latch_hi = d;
        // The low byte written earlier takes effect only now, together with the high byte, so
        // software must write the low byte first.
        v.t2_count_hi = d;
        v.t2_count_lo = v.t2_latch_lo;
        clear_flags(v, INT_T2);
        if (v.acr & ACR_T2_COUNT) {
            v.t2_time = scheduler_time_now();
        } else if (v.t2_timer) {
            // The elapsed time is reported before the re-arm, which starts a new timeout.
            if (intf->t2_elapsed)
                intf->t2_elapsed(timer_elapsed_time(v.t2_timer));
            timer_rearm(v.t2_timer, timer_duration(v, t2_latch(v)));
        } else {
            v.t2_timer = timer_start_once(timer_duration(v, t2_latch(v)), chip, via6522_timer2_expired);
        }
        break;
    case 10:
        v.sr = d;
        if (intf->shift_out && (v.acr & 0x1C) == 0x18)
            intf->shift_out(d);
        if (intf->shift_out_ext && (v.acr & 0x1C) == 0x1C) {
            intf->shift_out_ext(d);
            // The whole byte is handed over at once, so the shift is flagged complete immediately.
            set_flag(v, INT_SR);
        }
        break;
    case 11:
        v.acr = d;
        if (d & ACR_PB7) {
            // PB7 takes the level T1 would be giving: low while a timeout is pending, high when T1
            // is stopped.
            if (v.t1_timer)
                v.out_b &= 0x7F;
            else
                v.out_b |= 0x80;
            drive_port_b(v);
        }
        // An ACR write with this bit set starts T1 afresh from its latch, even if it was already
        // running.
        if (d & ACR_T1_CONTINUOUS)
            start_t1(v, chip);
        if (intf->shift_in_ext && (d & 0x1C) == 0x0C)
            intf->shift_in_ext();
        break;
    case 12:
        v.pcr = d;
        // Both bits set mean CA2 is driven by hand, with bit 1 as the level: 0x0C gives 0, 0x0E
        // gives 1.
        if ((d & 0x0C) == 0x0C) {
            u8 level = (d >> 1) & 1;
            if (level != v.out_ca2) {
                v.out_ca2 = level;
                if (intf->write_ca2)
                    intf->write_ca2(0, level);
            }
        }
        if ((d & 0xC0) == 0xC0) {
            // Bit 5 is the level for CB2: 0xC0 gives 0, 0xE0 gives 1.
            u8 level = (d >> 5) & 1;
            if (level != v.out_cb2) {
                v.out_cb2 = level;
                if (intf->write_cb2)
                    intf->write_cb2(0, level);
            }
        }
        break;
    case 13:
        // Flags are cleared by writing ones: 0x40 clears T1 alone, while a byte with bit 7 set
        // clears all seven.
        clear_flags(v, (d & 0x80) ? 0x7F : (u8)(d & 0x7F));
        break;
    default: {
        // Bit 7 selects set or clear for the other bits written as 1: 0xC0 enables T1, 0x40
        // disables it, and the rest stay as they were.
        if (d & 0x80)
            v.ier |= d & 0x7F;
        else
            v.ier &= ~(d & 0x7F);
        // Enabling a flag that is already raised asserts the line at once, and disabling the last
        // pending one releases it. The IRQ routine is called only when the summary bit changes.
        bool pending = (v.ifr & v.ier & 0x7F) != 0;
        if ((v.ifr & INT_ANY) && !pending) {
            v.ifr &= 0x7F;
            irq(v, 0);
        } else if (!(v.ifr & INT_ANY) && pending) {
            v.ifr |= INT_ANY;
            irq(v, 1);
        }
        break;
    }
    }
}

void via6522_timer1_expired(int chip)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    if (v.acr & ACR_T1_CONTINUOUS) {
        // Toggling once per timeout gives a square wave whose half period is latch + 3 cycles.
        if (v.acr & ACR_PB7)
            v.out_b ^= 0x80;
        // The latch is read again for each period, so a value written meanwhile takes effect here.
        timer_rearm(v.t1_timer, timer_duration(v, t1_latch(v)));
    } else {
        if (v.acr & ACR_PB7)
            v.out_b |= 0x80;
        v.t1_timer = nullptr;   // the pool takes the one-shot timer back after this call
        v.t1_time = scheduler_time_now();
    }
    drive_port_b(v);
    set_timer_flag(v, INT_T1);
}

void via6522_timer2_expired(int chip)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    // Must come before the pointer is dropped, since the elapsed time is read from the timer.
    if (v.interface->t2_elapsed)
        v.interface->t2_elapsed(timer_elapsed_time(v.t2_timer));
    v.t2_timer = nullptr;
    v.t2_time = scheduler_time_now();
    // Raised last: the IRQ routine then finds T2 stopped, and a restart from it gets a new timer.
    set_timer_flag(v, INT_T2);
}

void via6522_set_input_a(int chip, int data)
{
    // Only stored. With a read handler and latching off, the next port A read replaces it.
    if (Via6522State *v = configured(chip))
        v->in_a = (u8)data;
}

void via6522_set_input_b(int chip, int data)
{
    if (Via6522State *v = configured(chip))
        v->in_b = (u8)data;
}

void via6522_set_ca1(int chip, int level)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    u8 l = level != 0;
    if (l == v.in_ca1)
        return;
    // PCR bit 0 chooses the active edge: 1 for rising, 0 for falling. The other edge is just
    // recorded.
    if (l == ((v.pcr & 0x01) ? 1 : 0)) {
        // The port is captured before the flag is raised, so an interrupt handler reads the data
        // that belonged to this edge.
        if ((v.acr & ACR_PA_LATCH) && v.interface->read_port_a)
            v.in_a = (u8)v.interface->read_port_a(0);
        set_flag(v, INT_CA1);
        if ((v.pcr & 0x0C) == 0x08 && !v.out_ca2) {
            v.out_ca2 = 1;
            if (v.interface->write_ca2)
                v.interface->write_ca2(0, 1);
        }
    }
    v.in_ca1 = l;
}

void via6522_set_cb1(int chip, int level)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    u8 l = level != 0;
    if (l == v.in_cb1)
        return;
    // PCR bit 4 chooses CB1's active edge; the capture and handshake steps mirror those for CA1.
    if (l == ((v.pcr & 0x10) ? 1 : 0)) {
        if ((v.acr & ACR_PB_LATCH) && v.interface->read_port_b)
            v.in_b = (u8)v.interface->read_port_b(0);
        set_flag(v, INT_CB1);
        if ((v.pcr & 0xC0) == 0x80 && !v.out_cb2) {
            v.out_cb2 = 1;
            if (v.interface->write_cb2)
                v.interface->write_cb2(0, 1);
        }
    }
    v.in_cb1 = l;
}

void via6522_set_ca2(int chip, int level)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    u8 l = level != 0;
    if ((v.pcr & 0x08) || l == v.in_ca2)
        return;     // an output: not even recorded
    // PCR bit 2 set makes the rising edge active, clear the falling one.
    if (l == ((v.pcr & 0x04) ? 1 : 0))
        set_flag(v, INT_CA2);
    v.in_ca2 = l;
}

void via6522_set_cb2(int chip, int level)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    Via6522State &v = *p;
    u8 l = level != 0;
    // PCR bit 7 makes CB2 an output, and levels reported meanwhile are dropped; an unchanged level
    // is no edge.
    if ((v.pcr & 0x80) || l == v.in_cb2)
        return;
    if (l == ((v.pcr & 0x40) ? 1 : 0))
        set_flag(v, INT_CB2);
    v.in_cb2 = l;
}

void via6522_set_shift_input(int chip, int data)
{
    Via6522State *p = configured(chip);
    if (!p)
        return;
    set_flag(*p, INT_SR);
    p->sr = (u8)data;
}

int via6522_input_level(int chip, int which)
{
    Via6522State *v = configured(chip);
    if (!v)
        return 0;
    // Returns stored levels without calling the port handlers or clearing flags, so port values
    // may be older than the pins.
    switch (which) {
    case VIA6522_IN_A: return v->in_a;
    case VIA6522_IN_B: return v->in_b;
    case VIA6522_IN_CA1: return v->in_ca1;
    case VIA6522_IN_CA2: return v->in_ca2;
    case VIA6522_IN_CB1: return v->in_cb1;
    case VIA6522_IN_CB2: return v->in_cb2;
    }
    return 0;
}

// Gives each template instance a plain named function. N is pasted into the names, so it must be a
// bare digit.
#define VIA6522_CHIP_DEFINE(N)                                                                   \
    int via6522_chip##N##_read(u32 o) { return via6522_chip_read<N>(o); }                        \
    void via6522_chip##N##_write(u32 o, u32 d) { via6522_chip_write<N>(o, d); }                  \
    void via6522_chip##N##_set_porta_input(u32 o, u32 d) { via6522_chip_set_porta_input<N>(o, d); } \
    void via6522_chip##N##_set_portb_input(u32 o, u32 d) { via6522_chip_set_portb_input<N>(o, d); } \
    int via6522_chip##N##_get_porta_input(u32 o) { return via6522_chip_get_porta_input<N>(o); }  \
    int via6522_chip##N##_get_portb_input(u32 o) { return via6522_chip_get_portb_input<N>(o); }  \
    void via6522_chip##N##_set_ca1(u32 o, u32 d) { via6522_chip_set_ca1<N>(o, d); }              \
    void via6522_chip##N##_set_ca2(u32 o, u32 d) { via6522_chip_set_ca2<N>(o, d); }              \
    void via6522_chip##N##_set_cb1(u32 o, u32 d) { via6522_chip_set_cb1<N>(o, d); }              \
    void via6522_chip##N##_set_cb2(u32 o, u32 d) { via6522_chip_set_cb2<N>(o, d); }              \
    int via6522_chip##N##_get_ca1(u32 o) { return via6522_chip_get_ca1<N>(o); }                  \
    int via6522_chip##N##_get_ca2(u32 o) { return via6522_chip_get_ca2<N>(o); }                  \
    int via6522_chip##N##_get_cb1(u32 o) { return via6522_chip_get_cb1<N>(o); }                  \
    int via6522_chip##N##_get_cb2(u32 o) { return via6522_chip_get_cb2<N>(o); }

// One line per chip, matching the declarations in the header; raising VIA6522_MAX_CHIPS needs a
// new line in both lists.
VIA6522_CHIP_DEFINE(0)
VIA6522_CHIP_DEFINE(1)
VIA6522_CHIP_DEFINE(2)
VIA6522_CHIP_DEFINE(3)
VIA6522_CHIP_DEFINE(4)
VIA6522_CHIP_DEFINE(5)
VIA6522_CHIP_DEFINE(6)
VIA6522_CHIP_DEFINE(7)
