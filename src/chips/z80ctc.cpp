// Z80 CTC.
#include "chips/z80ctc.h"

#include <cstring>

#include "chips/chiptimer.h"
#include "oslayer/osdepend.h"
#include "core/timer.h"

namespace {

// Channel control word bits.
constexpr int CTC_CONTROL = 0x01;
constexpr int CTC_RESET = 0x02;
constexpr int CTC_CONSTANT = 0x04;
constexpr int CTC_TRIGGER_START = 0x08;
constexpr int CTC_RISING_EDGE = 0x10;
constexpr int CTC_PRESCALE_256 = 0x20;
constexpr int CTC_COUNTER = 0x40;
constexpr int CTC_INTERRUPT = 0x80;
// Bit 8 lies above the byte the register handlers pass on, so storing a new control word cancels a
// wait for a trigger.
constexpr int CTC_WAITING = 0x100;      // internal: timer waiting for its trigger edge

struct Z80CtcState {
    int vector;                 // bits 7-3 of the last vector word
    int clock;
    double period_16;           // seconds per count with each prescaler; 0 without a clock
    double period_256;
    void (*report_interrupt)(int state);
    MemoryWriteHandler zero_count_out[4];
    int no_timer_mask;
    int mode[4];
    int time_constant[4];
    int down_count[4];
    int trigger_level[4];
    TimerNode *timer[4];
    int interrupt_state[4];     // 1 requested, 2 in service
};

Z80CtcState ctc_chips[CTC_MAX_CHIPS];
int ctc_chip_count;             // chips set up by the last ctc_init

Z80CtcState *chip_record(int chip)
{
    return chip >= 0 && chip < ctc_chip_count ? &ctc_chips[chip] : nullptr;
}

// ctc_channel_timer_expired undoes this with param >> 2 and param & 3, so chip 1, channel 2
// travels as 6.
int timer_param(int chip, int channel) { return chip * 4 + channel; }

void release_channel_timer(int chip, int channel)
{
    // Callback and parameter match those given to timer_start_periodic. The record is indexed
    // without chip_record so that ctc_init can release timers of chips beyond the current count.
    chip_timer_release(ctc_chips[chip].timer[channel], ctc_channel_timer_expired,
                       timer_param(chip, channel));
}

double period_per_count(const Z80CtcState &c, int channel)
{
    return (c.mode[channel] & CTC_PRESCALE_256) ? c.period_256 : c.period_16;
}

double prescaled_frequency(const Z80CtcState &c, int channel)
{
    double period = period_per_count(c, channel);
    return period > 0.0 ? 1.0 / period : 0.0;
}

// Channel 0 has the highest priority: a channel in service hides the requests below it.
int chip_interrupt_state(const Z80CtcState &c)
{
    int state = 0;
    // Goes from lowest to highest priority, so a channel in service overwrites what the lower ones
    // added while higher requests are still merged in. Channel 3 requesting and channel 1 in
    // service give 2; a request on channel 0 makes it 3.
    for (int ch = 3; ch >= 0; ch--) {
        if (c.interrupt_state[ch] & 2)
            state = c.interrupt_state[ch];
        else
            state |= c.interrupt_state[ch];
    }
    return state;
}

void report(const Z80CtcState &c)
{
    if (c.report_interrupt)
        c.report_interrupt(chip_interrupt_state(c));
}

// Starts the channel's periodic timer from its time constant (a running one is released first).
// Without a clock there is no period, and no timer runs.
void start_channel_timer(int chip, int channel)
{
    Z80CtcState &c = ctc_chips[chip];
    double per_count = period_per_count(c, channel);
    release_channel_timer(chip, channel);
    if ((c.no_timer_mask >> channel) & 1)
        return;
    if (!(per_count > 0.0))
        return;
    // A clock of 4000000 Hz, prescaler 16 and time constant 250 give a period of 1 ms.
    c.timer[channel] = timer_start_periodic(c.time_constant[channel] * per_count,
                                            timer_param(chip, channel), ctc_channel_timer_expired);
}

}  // namespace

void ctc_init(const Z80CtcInterface *intf)
{
    // Timers of an earlier set-up would go on firing into the cleared records.
    for (int chip = 0; chip < CTC_MAX_CHIPS; chip++)
        for (int ch = 0; ch < 4; ch++)
            release_channel_timer(chip, ch);
    // Trigger inputs start out low here, and ctc_reset leaves them as they are, so a line held
    // high over a reset gives no new edge.
    memset(ctc_chips, 0, sizeof ctc_chips);
    int count = intf ? intf->count : 0;
    ctc_chip_count = count < 0 ? 0 : count > CTC_MAX_CHIPS ? CTC_MAX_CHIPS : count;
    for (int chip = 0; chip < ctc_chip_count; chip++) {
        Z80CtcState &c = ctc_chips[chip];
        c.clock = intf->clock[chip];
        c.no_timer_mask = intf->no_timer_mask[chip];
        c.report_interrupt = intf->report_interrupt[chip];
        c.zero_count_out[0] = intf->zero_count_out0[chip];
        c.zero_count_out[1] = intf->zero_count_out1[chip];
        c.zero_count_out[2] = intf->zero_count_out2[chip];
        c.zero_count_out[3] = nullptr;
        c.period_16 = c.clock > 0 ? 16.0 / c.clock : 0.0;
        c.period_256 = c.clock > 0 ? 256.0 / c.clock : 0.0;
        ctc_reset(chip);
    }
}

void ctc_reset(int chip)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return;
    for (int ch = 0; ch < 4; ch++) {
        // Storing the reset bit alone also drops interrupt enable, counter mode and a pending time
        // constant; 256 is what a written 0 stands for. The vector is kept.
        c->mode[ch] = CTC_RESET;
        c->time_constant[ch] = 256;
        release_channel_timer(chip, ch);
        c->interrupt_state[ch] = 0;
    }
    report(*c);
}

void ctc_reset_chip0(void) { ctc_reset(0); }
void ctc_reset_chip1(void) { ctc_reset(1); }

void ctc_write_channel(int chip, int channel, int data)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return;
    channel &= 3;
    int mode = c->mode[channel];

    // A pending time constant takes the next byte whatever its bits, so this test must come before
    // the control word test. After control word 0x05, a byte 0x03 means a count of 3, not a reset.
    if (mode & CTC_CONSTANT) {
        // The time constant; what follows is decided by the mode as it was before the write.
        c->time_constant[channel] = data ? data : 256;
        c->mode[channel] &= ~(CTC_RESET | CTC_CONSTANT);
        if (!(mode & CTC_COUNTER)) {
            if (!(mode & CTC_TRIGGER_START))
                start_channel_timer(chip, channel);
            else
                c->mode[channel] |= CTC_WAITING;
        }
        c->down_count[channel] = c->time_constant[channel];
        return;
    }

    if (data & CTC_CONTROL) {
        // Without the reset bit a running timer is left alone and keeps the period it was started
        // with until it is started again.
        c->mode[channel] = data;
        error_log_printf("CTC ch.%d mode = %02x\n", channel, data);
        if (data & CTC_RESET) {
            release_channel_timer(chip, channel);
            if (c->interrupt_state[channel] != 0) {
                c->interrupt_state[channel] = 0;
                report(*c);
            }
        }
        return;
    }

    if (channel == 0) {
        // The low three bits are left clear for ctc_interrupt_entry, which adds 2 x channel (0 to
        // 6).
        c->vector = data & 0xF8;
        error_log_printf("CTC Vector = %02x\n", c->vector);
    }
}

int ctc_read_channel(int chip, int channel)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return 0;
    channel &= 3;
    if (c->mode[channel] & CTC_COUNTER)
        return c->down_count[channel];
    error_log_printf("CTC clock %f\n", prescaled_frequency(*c, channel));
    TimerNode *timer = c->timer[channel];
    double per_count = period_per_count(*c, channel);
    if (!timer || !(per_count > 0.0))
        return 0;
    double counts = timer_remaining_time(timer) / per_count;
    // Drops the fraction and adds 1: 99.4 periods left read as 100. The limits keep the conversion
    // to int in range, and the final mask turns 256 into 0.
    int whole = counts > 0.0 ? (counts < 65536.0 ? (int)counts : 65535) : 0;
    return (whole + 1) & 0xFF;
}

void ctc_trigger_input(int chip, int channel, u32, int level)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return;
    channel &= 3;
    level = level != 0;
    // Only a change of level can be an edge, so repeated writes of the same level neither start
    // nor count anything.
    if (level == c->trigger_level[channel])
        return;
    c->trigger_level[channel] = level;

    int mode = c->mode[channel];
    bool active = level ? (mode & CTC_RISING_EDGE) != 0 : (mode & CTC_RISING_EDGE) == 0;
    if (!active)
        return;

    if ((mode & (CTC_WAITING | CTC_COUNTER)) == CTC_WAITING) {
        error_log_printf("CTC clock %f\n", prescaled_frequency(*c, channel));
        start_channel_timer(chip, channel);
    }
    // Waiting ends with the first active edge, so later edges do not restart the timer.
    c->mode[channel] &= ~CTC_WAITING;

    // A counter-mode channel counts its edges whatever the reset bit says.
    if (mode & CTC_COUNTER) {
        // Compares the count before the decrement, so the step from 1 to 0 fires. With a time
        // constant of 3 the third edge does, and the expiry routine reloads 3.
        if (c->down_count[channel]-- == 1)
            ctc_channel_timer_expired(timer_param(chip, channel));
    }
}

double ctc_get_period(int chip, int channel)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return 0.0;
    channel &= 3;
    if (c->mode[channel] & CTC_RESET)
        return 0.0;
    if (c->mode[channel] & CTC_COUNTER) {
        error_log_printf("CTC %d is CounterMode : Can't calcrate period\n", channel);
        return 0.0;
    }
    return c->time_constant[channel] * period_per_count(*c, channel);
}

void ctc_channel_timer_expired(int param)
{
    int chip = param >> 2;
    int channel = param & 3;
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return;
    // Reached from the pool timer and from counted edges alike. A zero count while a request is
    // pending adds nothing, but one during service turns state 2 into 3 and is kept for later.
    if ((c->mode[channel] & CTC_INTERRUPT) && !(c->interrupt_state[channel] & 1)) {
        c->interrupt_state[channel] |= 1;
        report(*c);
    }
    if (c->zero_count_out[channel]) {
        // Sends both levels because a receiver such as ctc_trigger_input acts only on changes;
        // whichever edge it is set to, it sees one active edge per zero count.
        c->zero_count_out[channel](0, 1);
        c->zero_count_out[channel](0, 0);
    }
    c->down_count[channel] = c->time_constant[channel];
}

int ctc_interrupt_entry(int chip)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return 0;
    int channel = 0;
    // Channel 0 is looked at first, which gives it the highest priority. The request bit is
    // dropped as service begins, so a later zero count can request again.
    while (channel < 4 && c->interrupt_state[channel] == 0)
        channel++;
    if (channel == 4) {
        error_log_printf("CTC entry INT : non IRQ\n");
        channel = 0;
    } else if (c->interrupt_state[channel] == 1) {
        c->interrupt_state[channel] = 2;
    }
    report(*c);
    // With vector 0xE0, channel 2 returns 0xE4; when no channel is active, channel 0's entry is
    // returned.
    return c->vector + 2 * channel;
}

void ctc_interrupt_return(int chip)
{
    Z80CtcState *c = chip_record(chip);
    if (!c)
        return;
    for (int ch = 0; ch < 4; ch++) {
        // Ends service on the highest channel only, so nested lower ones stay in service. State 3
        // becomes 1, and the report then shows the request that came in meanwhile.
        if (c->interrupt_state[ch] & 2) {
            c->interrupt_state[ch] &= ~2;
            break;
        }
    }
    report(*c);
}

void ctc0_register_write(u32 offset, u32 data) { ctc_write_channel(0, (int)(offset & 3), (int)(data & 0xff)); }
void ctc1_register_write(u32 offset, u32 data) { ctc_write_channel(1, (int)(offset & 3), (int)(data & 0xff)); }
// The mask makes a full count of 256 read as 0.
int ctc0_register_read(u32 offset) { return ctc_read_channel(0, (int)(offset & 3)) & 0xff; }
int ctc1_register_read(u32 offset) { return ctc_read_channel(1, (int)(offset & 3)) & 0xff; }

void ctc0_trigger0_write(u32 offset, u32 data) { ctc_trigger_write<0, 0>(offset, data); }
void ctc0_trigger1_write(u32 offset, u32 data) { ctc_trigger_write<0, 1>(offset, data); }
void ctc0_trigger2_write(u32 offset, u32 data) { ctc_trigger_write<0, 2>(offset, data); }
void ctc0_trigger3_write(u32 offset, u32 data) { ctc_trigger_write<0, 3>(offset, data); }
void ctc1_trigger0_write(u32 offset, u32 data) { ctc_trigger_write<1, 0>(offset, data); }
void ctc1_trigger1_write(u32 offset, u32 data) { ctc_trigger_write<1, 1>(offset, data); }
void ctc1_trigger2_write(u32 offset, u32 data) { ctc_trigger_write<1, 2>(offset, data); }
void ctc1_trigger3_write(u32 offset, u32 data) { ctc_trigger_write<1, 3>(offset, data); }
