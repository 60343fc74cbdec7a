// The sound interface and the sound latches.
#include "sound/sndintrf.h"

#include "core/driver.h"
#include "sound/mixer.h"
#include "oslayer/osdepend.h"
#include "sound/samples.h"
#include "sound/streams.h"
#include "core/timer.h"

// The chip types; an entry's index is its type number. This build carries the no-chip entry.
const SoundChipInterface sound_chip_table[] = {
    {0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// Counted from the initialiser, so adding an entry also widens the range chip_of accepts. With the
// single entry the count is 1, and type 0 is the only number that finds a chip.
const int sound_chip_count = sizeof sound_chip_table / sizeof sound_chip_table[0];

// Marks the start of the current sound frame: re-armed at every frame end, never fires.
static TimerNode *sound_frame_timer;
// Frames per second; multiplied by the seconds elapsed on the frame timer it gives the fraction of
// the frame that has passed.
static double sound_frame_rate;
// This flag and the next are set only once their subsystem has started, so sound_system_stop can
// be called from a half-finished start and undoes just what came up.
static int sound_mixer_opened;
static int sound_streams_ready;

// The chip type of a configuration entry, or null when the type is not in the table.
static const SoundChipInterface *chip_of(const SoundConfig *entry) {
    // The range check comes before the table is indexed; callers get null for a null entry or a
    // foreign type and must test it before using any function pointer.
    if (!entry || entry->sound_type < 0 || entry->sound_type >= sound_chip_count)
        return nullptr;
    return &sound_chip_table[entry->sound_type];
}

// Calls fn for every entry of the machine's sound list: at most MAX_SOUND, up to the first of
// type 0.
template <typename Fn>
static int for_each_sound_entry(Fn fn) {
    // No machine counts as an empty list and gives 0, so stop and reset can run without one.
    if (!Machine || !Machine->config)
        return 0;
    for (int i = 0; i < MAX_SOUND; i++) {
        const SoundConfig *entry = &Machine->config->sound_chips[i];
        if (entry->sound_type == 0)
            break;
        // The chip passed may be null, so every fn has to test it. A nonzero result ends the walk
        // at once, which start uses to give up at the first chip that fails; stop, update and
        // reset return 0 to reach the whole list.
        if (fn(entry, chip_of(entry)) != 0)
            return 1;
    }
    return 0;
}

// Lookups go by index alone, so an entry inserted out of place would send a type to another chip's
// functions. The check ends at the first mismatch.
int sound_chip_table_verify(const SoundChipInterface *table, int count) {
    for (int i = 0; i < count; i++) {
        if (table[i].chip_type != i) {
            error_log_printf("Sound #%d wrong ID %d: check enum SOUND_... in src/sndintrf!\n", i,
                             table[i].chip_type);
            // Lists the entries before the bad one, whose numbers were already found right, to
            // show where the order breaks.
            for (int j = 0; j < i; j++)
                error_log_printf("ID %2d: %s\n", j, table[j].chip_name);
            return 1;
        }
    }
    return 0;
}

// The frame timer, mixer and streams come up before the chips, because a chip's start function may
// create streams, and these reserve mixer channels.
int sound_system_start(void) {
    if (sound_chip_table_verify(sound_chip_table, sound_chip_count) != 0)
        return 1;

    // Cleared before anything can fail, since sound_system_stop frees whatever this pointer holds.
    Machine->sample_set = nullptr;
    sound_frame_rate = 1.0 / (1.0 / Machine->config->frame_rate);

    // A start that fails stops what it had started, since the machine does not stop the sound
    // system after a failed start.
    sound_frame_timer = timer_start_once(TIME_NEVER, 0, nullptr);
    // Nothing else has started yet, so this failure returns without calling sound_system_stop.
    if (!sound_frame_timer) {
        error_log_printf("sound_system_start: no timer left for the sound frame\n");
        return 1;
    }
    if (mixer_open() != 0) {
        sound_system_stop();
        return 1;
    }
    sound_mixer_opened = 1;
    if (stream_channels_init() != 0) {
        sound_system_stop();
        return 1;
    }
    sound_streams_ready = 1;

    int failed = for_each_sound_entry([](const SoundConfig *entry, const SoundChipInterface *chip) {
        // A type outside the table has nothing to start.
        if (!chip || !chip->start_chips)
            return 0;
        return chip->start_chips(entry) != 0 ? 1 : 0;
    });
    if (failed) {
        // The stop walks the whole list, so stop_chips is also called for the entry that failed
        // and for later ones that were not started; a chip's stop function has to cope with that.
        sound_system_stop();
        return 1;
    }
    return 0;
}

// Tears down in the reverse order of the start: chips first, while their streams and channels
// still exist, then streams, mixer and timer. Flags and pointers are cleared on the way, so a
// second call does not release those again.
void sound_system_stop(void) {
    for_each_sound_entry([](const SoundConfig *, const SoundChipInterface *chip) {
        if (chip && chip->stop_chips)
            chip->stop_chips();
        return 0;
    });
    if (sound_streams_ready) {
        stream_channels_free();
        sound_streams_ready = 0;
    }
    if (sound_mixer_opened) {
        mixer_close();
        sound_mixer_opened = 0;
    }
    if (sound_frame_timer) {
        timer_release(sound_frame_timer);
        sound_frame_timer = nullptr;
    }
    if (Machine) {
        sample_set_free(Machine->sample_set);
        Machine->sample_set = nullptr;
    }
}

// The order matters: chips update first, the streams then make the rest of the frame, and the
// mixer sends it out. The timer is re-armed last, so that sound_frame_position still measures the
// ending frame while samples are being made.
void sound_system_update(void) {
    for_each_sound_entry([](const SoundConfig *, const SoundChipInterface *chip) {
        if (chip && chip->update_chips)
            chip->update_chips();
        return 0;
    });
    streams_frame_update();
    mixer_frame_output();
    if (sound_frame_timer)
        timer_rearm(sound_frame_timer, TIME_NEVER);
}

void sound_system_reset(void) {
    for_each_sound_entry([](const SoundConfig *, const SoundChipInterface *chip) {
        if (chip && chip->reset_chips)
            chip->reset_chips();
        return 0;
    });
}

const char *sound_entry_name(const SoundConfig *entry) {
    const SoundChipInterface *chip = chip_of(entry);
    return chip && chip->chip_name ? chip->chip_name : "";
}

int sound_entry_chip_count(const SoundConfig *entry) {
    const SoundChipInterface *chip = chip_of(entry);
    return chip && chip->count_chips ? chip->count_chips(entry) : 0;
}

int sound_entry_clock(const SoundConfig *entry) {
    const SoundChipInterface *chip = chip_of(entry);
    return chip && chip->chip_clock ? chip->chip_clock(entry) : 0;
}

// Scales count by elapsed seconds times frames per second. At 60 frames a second, 1/120 second
// into the frame, a count of 800 gives 800 * (1/120) * 60 = 400. Fractions are cut toward zero.
int sound_frame_position(int count) {
    // Limited in floating point first, so a long frame cannot overflow the conversion.
    const double p = count * timer_elapsed_time(sound_frame_timer) * sound_frame_rate;
    // A negative count is limited from the other side, so the result stays between 0 and count for
    // either sign.
    if (count >= 0)
        return p >= count ? count : (int)p;
    return p <= count ? count : (int)p;
}

// ---- sound latches ---------------------------------------------------------------------------

static int sound_latch_value[4];
// 1 once the current value has been read, 0 after each delivery; it serves only the overwrite
// warning and does not hold back a write.
static int sound_latch_read[4];
// The last word posted by the 16-bit writes, kept apart from the delivered value so that two
// byte-wide writes merge even when the first is still waiting on its timer. The 8-bit writes leave
// it alone.
static int sound_latch_word[4];
static int sound_latch_idle_value;

static const char *const sound_latch_warning[4] = {
    "Warning: sound latch written before being read. Previous: %02x, new: %02x\n",
    "Warning: sound latch 2 written before being read. Previous: %02x, new: %02x\n",
    "Warning: sound latch 3 written before being read. Previous: %02x, new: %02x\n",
    "Warning: sound latch 4 written before being read. Previous: %02x, new: %02x\n",
};

// Logs only when an unread value is replaced by a different one; repeating the same value is
// silent. The test must precede the store, as it needs the old value.
static void latch_deliver(int n, int value) {
    if (sound_latch_read[n] == 0 && value != sound_latch_value[n])
        error_log_printf(sound_latch_warning[n], sound_latch_value[n], value);
    sound_latch_value[n] = value;
    sound_latch_read[n] = 0;
}

// The value travels as the timer's parameter, so several writes posted before a delivery keep
// their own values.
static void latch_post(int n, int value, TimerCallback deliver) {
    // With the timer pool exhausted the value is delivered at once rather than lost.
    if (!timer_start_once(0.0, value, deliver))
        latch_deliver(n, value);
}

// Reading marks the latch as read but leaves the value in place, so further reads return the same
// until a delivery or a clear.
static int latch_read(int n, int mask) {
    sound_latch_read[n] = 1;
    return sound_latch_value[n] & mask;
}

// N counts from 1, the arrays from 0. Each latch needs its own deliver function because the timer
// callback receives only the value. Set bits of keep_mask keep the old word: 0x1234 with mask
// 0xff00 and data 0x0056 becomes 0x1256. Clear stores the idle value at once, without a timer, and
// leaves the read flag as it was.
#define SOUND_LATCH_HANDLERS(N)                                                                 \
    void sound_latch_##N##_deliver(int value) { latch_deliver(N - 1, value); }                  \
    int sound_latch_##N##_read(u32) { return latch_read(N - 1, 0xff); }                         \
    int sound_latch_##N##_read16(u32, u32) { return latch_read(N - 1, 0xffff); }                \
    void sound_latch_##N##_write(u32, u32 data) {                                               \
        latch_post(N - 1, (int)(data & 0xff), sound_latch_##N##_deliver);                       \
    }                                                                                           \
    void sound_latch_##N##_write16(u32, u32 data, u32 keep_mask) {                              \
        int &word = sound_latch_word[N - 1];                                                    \
        word = (int)(((u32)word & keep_mask) | (data & ~keep_mask & 0xffff));                   \
        latch_post(N - 1, word, sound_latch_##N##_deliver);                                     \
    }                                                                                           \
    void sound_latch_##N##_clear(u32, u32) { sound_latch_value[N - 1] = sound_latch_idle_value; }

SOUND_LATCH_HANDLERS(1)
SOUND_LATCH_HANDLERS(2)
SOUND_LATCH_HANDLERS(3)
SOUND_LATCH_HANDLERS(4)

void sound_latch_set_idle_value(int value) { sound_latch_idle_value = value; }
