// The sound interface: the sound-chip table and the sound system's start, stop, update and reset.
#pragma once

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

int sound_system_start(void);        // nonzero on failure
void sound_system_stop(void);
void sound_system_update(void);      // once per frame
void sound_system_reset(void);       // at every machine reset

const char *sound_entry_name(const SoundConfig *entry);
int sound_entry_chip_count(const SoundConfig *entry);
int sound_entry_clock(const SoundConfig *entry);
