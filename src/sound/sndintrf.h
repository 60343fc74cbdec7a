// The sound interface: the sound-chip table, the sound system's start, stop, update and reset,
// the frame-relative sound clock and the four sound latches.
#pragma once
#include "core/types.h"

struct SoundConfig;

// One entry per sound-chip type; an entry's index in sound_chip_table is its type number.
struct SoundChipInterface {
    int chip_type;
    const char *chip_name;
    int (*count_chips)(const SoundConfig *entry);   // null: no chips
    int (*chip_clock)(const SoundConfig *entry);    // null: no clock
    int (*start_chips)(const SoundConfig *entry);   // 0 = success
    void (*stop_chips)(void);
    void (*update_chips)(void);
    void (*reset_chips)(void);
};

extern const SoundChipInterface sound_chip_table[];
extern const int sound_chip_count;   // entries in sound_chip_table

int sound_system_start(void);        // nonzero on failure (what had started is stopped again)
void sound_system_stop(void);
void sound_system_update(void);      // once per frame
void sound_system_reset(void);       // at every machine reset

// Checks that every entry's chip_type equals its index; 0, or 1 after logging the entries.
int sound_chip_table_verify(const SoundChipInterface *table, int count);

// The chip's name ("" for a type outside the table, never null), chip count and clock.
const char *sound_entry_name(const SoundConfig *entry);
int sound_entry_chip_count(const SoundConfig *entry);
int sound_entry_clock(const SoundConfig *entry);

// A per-frame count scaled to the part of the current sound frame elapsed, never beyond count.
int sound_frame_position(int count);

// The sound latches: a main CPU writes, a sound CPU reads; the handlers fit the memory maps'
// handler types. Writes arrive through a zero-delay timer, at the end of the running CPU slice.
int sound_latch_1_read(u32 offset);
int sound_latch_2_read(u32 offset);
int sound_latch_3_read(u32 offset);
int sound_latch_4_read(u32 offset);
int sound_latch_1_read16(u32 offset, u32 keep_mask);
int sound_latch_2_read16(u32 offset, u32 keep_mask);
int sound_latch_3_read16(u32 offset, u32 keep_mask);
int sound_latch_4_read16(u32 offset, u32 keep_mask);
void sound_latch_1_write(u32 offset, u32 data);
void sound_latch_2_write(u32 offset, u32 data);
void sound_latch_3_write(u32 offset, u32 data);
void sound_latch_4_write(u32 offset, u32 data);
void sound_latch_1_write16(u32 offset, u32 data, u32 keep_mask);
void sound_latch_2_write16(u32 offset, u32 data, u32 keep_mask);
void sound_latch_3_write16(u32 offset, u32 data, u32 keep_mask);
void sound_latch_4_write16(u32 offset, u32 data, u32 keep_mask);
void sound_latch_1_clear(u32 offset, u32 data);
void sound_latch_2_clear(u32 offset, u32 data);
void sound_latch_3_clear(u32 offset, u32 data);
void sound_latch_4_clear(u32 offset, u32 data);
void sound_latch_1_deliver(int value);
void sound_latch_2_deliver(int value);
void sound_latch_3_deliver(int value);
void sound_latch_4_deliver(int value);
void sound_latch_set_idle_value(int value);   // what the clear handlers store
