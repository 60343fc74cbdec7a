// Z80 CTC: up to two counter/timer chips of four channels each, with daisy-chain interrupts.
//
// A channel counts down from its time constant on the chip clock through a prescaler of 16 or
// 256 (timer mode, a periodic pool timer) or on edges of its CLK/TRG input (counter mode, the
// trigger handlers). At zero it pulses its zero-count output, requests an interrupt when enabled
// and reloads. The chip reports its interrupt state (bit 0 requested, bit 1 in service) to the
// driver, hands out a vector on the acknowledge and ends the service on the return.
//
// A driver fills a Z80CtcInterface, calls ctc_init at machine set-up and ctc_reset (or the
// per-chip reset routines) at machine reset, and puts the register and trigger handlers in its
// maps. A chip number above the set-up count reads 0 and ignores writes.
#pragma once
#include "core/memory.h"
#include "core/types.h"

#define CTC_MAX_CHIPS 2

struct Z80CtcInterface {
    int count;                                      // chips to set up, at most 2
    int clock[CTC_MAX_CHIPS];                       // chip clock in Hz
    int no_timer_mask[CTC_MAX_CHIPS];               // bit n: channel n never starts a timer
    void (*report_interrupt[CTC_MAX_CHIPS])(int state);   // may be null
    MemoryWriteHandler zero_count_out0[CTC_MAX_CHIPS];    // called with (0, level); may be null
    MemoryWriteHandler zero_count_out1[CTC_MAX_CHIPS];
    MemoryWriteHandler zero_count_out2[CTC_MAX_CHIPS];    // channel 3 has no output
};

void ctc_init(const Z80CtcInterface *intf);
void ctc_reset(int chip);
void ctc_reset_chip0(void);
void ctc_reset_chip1(void);

void ctc_write_channel(int chip, int channel, int data);
int ctc_read_channel(int chip, int channel);
void ctc_trigger_input(int chip, int channel, u32 offset, int level);
double ctc_get_period(int chip, int channel);   // seconds; 0 in reset and in counter mode

// Daisy chain: the acknowledge returns the vector of the channel taken into service.
int ctc_interrupt_entry(int chip);
void ctc_interrupt_return(int chip);

// The channels' timer callback; the parameter is chip x 4 + channel.
void ctc_channel_timer_expired(int param);

// Per-chip handlers: the channel is the offset's low two bits.
void ctc0_register_write(u32 offset, u32 data);
void ctc1_register_write(u32 offset, u32 data);
int ctc0_register_read(u32 offset);
int ctc1_register_read(u32 offset);

// CLK/TRG inputs: ctc<C>_trigger<N>_write (chip C, channel N) takes the level in the data.
template <int C, int N>
void ctc_trigger_write(u32 offset, u32 data)
{
    static_assert(C >= 0 && C < CTC_MAX_CHIPS && N >= 0 && N < 4);
    ctc_trigger_input(C, N, offset, (int)(data & 0xff));
}

void ctc0_trigger0_write(u32 offset, u32 data);
void ctc0_trigger1_write(u32 offset, u32 data);
void ctc0_trigger2_write(u32 offset, u32 data);
void ctc0_trigger3_write(u32 offset, u32 data);
void ctc1_trigger0_write(u32 offset, u32 data);
void ctc1_trigger1_write(u32 offset, u32 data);
void ctc1_trigger2_write(u32 offset, u32 data);
void ctc1_trigger3_write(u32 offset, u32 data);
