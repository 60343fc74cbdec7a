// Electronic volume control: up to four chips of four channels each, attenuated in 0.5 dB steps
// from 0 to -31.5 dB, with a fixed -32 dB, a fixed 0 dB and a mute per channel. The CPU writes
// control bytes (channel, mode) and gain bytes (for the channel selected last); a reset line puts
// every channel back to 0 dB. The driver hears of every change of a channel's level in percent.
//
// Chip numbers run from 0 to 3, channels from 0 to 3; a chip out of range or not started reads 0
// and ignores writes.
#pragma once

#define VOLUME_CONTROL_MAX_CHIPS 4

struct VolumeControlInterface {
    void (*volume_changed)(int channel, int percent);   // required
};

// Stores the interface, then pulses the reset line (0, then 1).
void volume_control_start(int chip, const VolumeControlInterface *intf);
// Level 0 holds the chip in reset: every channel at 0 dB, writes ignored.
void volume_control_reset_line(int chip, int level);
// select non-zero: a control byte (bits 1-0 channel, 2 on, 3 0 dB, 4 -32 dB); 0: a gain byte
// (6 bits, 0x3F = 0 dB) for the selected channel.
void volume_control_write(int chip, int data, int select);
int volume_control_gain_percent(int chip, int channel);
float volume_control_gain_db(int chip, int channel);
