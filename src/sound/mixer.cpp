// The mixer.
//
// Positions within a frame are output samples counted from the frame's first sample, which sits
// at mixer_ring_base in both rings. A channel may run ahead of the present (a stream pushes its
// whole frame at once); what lies beyond the frame's end is carried into the next frame.
#include "sound/mixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "sound/filter.h"
#include "oslayer/osdepend.h"
#include "sound/sndintrf.h"

static_assert((MIXER_RING_SIZE & (MIXER_RING_SIZE - 1)) == 0, "the ring size is a power of two");
static_assert(OSD_SOUND_MAX_FRAME_SAMPLES <= MIXER_RING_SIZE / 2,
              "a frame and what runs ahead of it fit one ring");

#define RING_MASK (MIXER_RING_SIZE - 1)
#define FILTER_TAPS 31

// The effective volume is bounded at 256 times unity, so that a scaled 16-bit sample (s x v)
// stays inside 32 bits and 16 channels summed through the filter stay inside the rings' range.
#define MIXER_MAX_VOLUME 65535u

MixerChannel mixer_channels[MIXER_MAX_CHANNELS];

static int mixer_is_open;
static int mixer_channels_used;
static int mixer_output_enabled;
static int mixer_stereo;
static s32 mixer_left_acc[MIXER_RING_SIZE];
static s32 mixer_right_acc[MIXER_RING_SIZE];
static int mixer_ring_base;
static s16 mixer_output_buffer[2 * MIXER_RING_SIZE];
static int mixer_frame_samples;

// The levels read from the game's configuration file (255: none stored).
#define NO_LEVEL_16 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255
static int mixer_config_levels[MIXER_MAX_CHANNELS] = {NO_LEVEL_16};
static int mixer_config_default_levels[MIXER_MAX_CHANNELS] = {NO_LEVEL_16};
static int mixer_config_mismatch;

// Pushed through a channel's filter when its sample stops, to drain the filter's tail.
static const s8 mixer_zero_block[FILTER_TAPS] = {};

static int bound_frame_samples(int count) {
    if (count < 0)
        return 0;
    return count > OSD_SOUND_MAX_FRAME_SAMPLES ? OSD_SOUND_MAX_FRAME_SAMPLES : count;
}

static MixerChannel *channel_at(int channel) {
    if (channel < 0 || channel >= MIXER_MAX_CHANNELS)
        return nullptr;
    return &mixer_channels[channel];
}

// Output slots a channel may still fill without reaching the current frame's first slot.
static int ring_room(const MixerChannel *ch) {
    int room = MIXER_RING_SIZE - 1 - ch->samples_this_frame;
    return room > 0 ? room : 0;
}

static s32 effective_volume(const MixerChannel *ch, int side_volume) {
    if (!mixer_output_enabled || ch->mixing_level <= 0 || side_volume <= 0)
        return 0;
    u32 v = ((u32)ch->mixing_level * (u32)side_volume * 256u << ch->gain) / 10000u;
    return (s32)(v > MIXER_MAX_VOLUME ? MIXER_MAX_VOLUME : v);
}

// Scaled samples: 8-bit data weigh as 16-bit data of 256 times their value. 16-bit data shift
// arithmetically on the plain paths and divide toward zero on the filter paths.
static inline s32 scale_plain(s8 s, s32 v) { return s * v; }
static inline s32 scale_plain(s16 s, s32 v) { return (s * v) >> 8; }
static inline s32 scale_filtered(s8 s, s32 v) { return s * v; }
static inline s32 scale_filtered(s16 s, s32 v) { return (s * v) / 256; }

// ---- resampling ------------------------------------------------------------------------------

static void mixer_configure_resampling(MixerChannel *ch, int source_rate, int cutoff_limit,
                                       int restart) {
    const unsigned f = source_rate > 0 ? (unsigned)source_rate : 0;
    const unsigned l = cutoff_limit > 0 ? (unsigned)cutoff_limit : 0;
    const unsigned o = Machine->sample_rate > 0 ? (unsigned)Machine->sample_rate : 0;

    if (restart) {
        ch->pivot = 0;
        ch->frac = 0;
    }
    if (f != ch->from_frequency || o != ch->to_frequency || l != ch->lowpass_frequency) {
        fir_filter_free(ch->filter);
        ch->filter = nullptr;
        if (core_options.resample_filter && f != 0 && o != 0 && (f != o || l != 0)) {
            unsigned c = f < o ? f / 2 : o / 2;
            if (l != 0 && l < c)
                c = l;
            ch->filter = fir_lowpass_create((double)c / (f > o ? f : o), FILTER_TAPS);
        }
    }
    ch->lowpass_frequency = l;
    ch->from_frequency = f;
    ch->to_frequency = o;
    // The step is bounded so that the fraction arithmetic stays inside an int.
    double step = o != 0 ? f * 65536.0 / o : 0.0;
    ch->step = step > (double)0x3fffffff ? 0x3fffffff : (int)step;

    if (ch->filter && ch->state_dirty) {
        ch->state_dirty = 0;
        fir_state_clear(ch->filter, ch->left_state);
        fir_state_clear(ch->filter, ch->right_state);
    }
}

// Adds up to `limit` output samples of the source to one ring, from the channel's current
// position; returns the output samples made and moves *source past what was used.
template <typename T>
static int mixer_accumulate(MixerChannel *ch, FirState *state, s32 v, s32 *ring, int limit,
                            const T **source, int available) {
    const T *src = *source;
    int p = (mixer_ring_base + ch->samples_this_frame) & RING_MASK;
    int made = 0;
    if (limit <= 0 || available < 0)
        return 0;
    const FirFilter *filter = ch->filter;
    const int f = (int)ch->from_frequency;
    const int o = (int)ch->to_frequency;

    if (!filter && f == o) {
        // Same rate: runs that stop at the ring's end, the leftover samples first, then four
        // per step.
        int n = available < limit ? available : limit;
        made = n;
        while (n > 0) {
            int run = MIXER_RING_SIZE - p;
            if (run > n)
                run = n;
            s32 *r = ring + p;
            int i = 0;
            for (; i < (run & 3); i++)
                r[i] += scale_plain(src[i], v);
            for (; i < run; i += 4) {
                r[i] += scale_plain(src[i], v);
                r[i + 1] += scale_plain(src[i + 1], v);
                r[i + 2] += scale_plain(src[i + 2], v);
                r[i + 3] += scale_plain(src[i + 3], v);
            }
            src += run;
            p = (p + run) & RING_MASK;
            n -= run;
        }
    } else if (!filter) {
        // Another rate without the filter: each slot takes the nearest earlier source sample.
        int pos = ch->frac >> 16;
        int frac = ch->frac & 0xffff;
        const int step = ch->step;
        while (pos < available && made < limit) {
            ring[p] += scale_plain(src[pos], v);
            p = (p + 1) & RING_MASK;
            made++;
            frac += step;
            pos += frac >> 16;
            frac &= 0xffff;
        }
        // A step past the block's end starts the next block that much later.
        if (pos > available) {
            frac += (pos - available) << 16;
            pos = available;
        }
        ch->frac = frac;
        src += pos;
    } else if (f == 0) {
        made = limit;
    } else if (f < o) {
        // Up-sampling: every slot pushes the current source sample and takes one output.
        int pos = 0;
        while (pos < available && made < limit) {
            fir_state_push(filter, state, scale_filtered(src[pos], v));
            ch->pivot += f;
            if (ch->pivot > 0) {
                ch->pivot -= o;
                pos++;
            }
            ring[p] += fir_output_sample(filter, state);
            p = (p + 1) & RING_MASK;
            made++;
        }
        src += pos;
    } else {
        // Down-sampling: every source sample is pushed; an output is taken every f / o of them.
        int pos = 0;
        while (pos < available && made < limit) {
            fir_state_push(filter, state, scale_filtered(src[pos], v));
            pos++;
            ch->pivot -= o;
            if (ch->pivot < 0) {
                ch->pivot += f;
                ring[p] += fir_output_sample(filter, state);
                p = (p + 1) & RING_MASK;
                made++;
            }
        }
        src += pos;
    }
    *source = src;
    return made;
}

static int mixer_accumulate_8(MixerChannel *ch, FirState *state, s32 v, s32 *ring, int limit,
                              const s8 **source, int available) {
    return mixer_accumulate(ch, state, v, ring, limit, source, available);
}

static int mixer_accumulate_16(MixerChannel *ch, FirState *state, s32 v, s32 *ring, int limit,
                               const s16 **source, int available) {
    return mixer_accumulate(ch, state, v, ring, limit, source, available);
}

static int accumulate(MixerChannel *ch, FirState *state, s32 v, s32 *ring, int limit,
                      const s8 **source, int available) {
    return mixer_accumulate_8(ch, state, v, ring, limit, source, available);
}

static int accumulate(MixerChannel *ch, FirState *state, s32 v, s32 *ring, int limit,
                      const s16 **source, int available) {
    return mixer_accumulate_16(ch, state, v, ring, limit, source, available);
}

// Adds a channel's source by sides: mono and left channels into the left ring, right channels
// into the right ring, centre channels into both from the same source position. Returns the
// output samples made (of the left pass for a centre channel).
template <typename T>
static int mixer_add_by_sides(MixerChannel *ch, s32 left_v, s32 right_v, int limit,
                              const T **source, int available) {
    if (!mixer_stereo || ch->pan == MIXER_PAN_LEFT)
        return accumulate(ch, ch->left_state, left_v, mixer_left_acc, limit, source, available);
    if (ch->pan == MIXER_PAN_RIGHT)
        return accumulate(ch, ch->right_state, right_v, mixer_right_acc, limit, source, available);

    const T *start = *source;
    const int pivot = ch->pivot;
    const int frac = ch->frac;
    int made = accumulate(ch, ch->left_state, left_v, mixer_left_acc, limit, source, available);
    *source = start;
    ch->pivot = pivot;
    ch->frac = frac;
    accumulate(ch, ch->right_state, right_v, mixer_right_acc, limit, source, available);
    return made;
}

// ---- sample playback -------------------------------------------------------------------------

template <typename T>
static void mixer_advance_channel(MixerChannel *ch, int n) {
    const s32 left_v = effective_volume(ch, ch->left_volume);
    const s32 right_v = effective_volume(ch, ch->right_volume);
    const T *start = reinterpret_cast<const T *>(ch->data_start);
    const T *end = reinterpret_cast<const T *>(ch->data_end);
    const T *current = reinterpret_cast<const T *>(ch->data_current);
    const int room = ring_room(ch);
    if (n > room)
        n = room;

    while (n > 0) {
        int made = mixer_add_by_sides(ch, left_v, right_v, n, &current, (int)(end - current));
        ch->samples_this_frame += made;
        n -= made;
        if (current >= end) {
            // An empty sample never starts, so a loop always moves back by at least one sample.
            if (ch->is_looping && end > start) {
                current -= end - start;
            } else {
                ch->is_playing = 0;
                break;
            }
        } else if (made == 0) {
            break;
        }
    }
    ch->data_current = reinterpret_cast<const u8 *>(current);
}

static void mixer_advance_channel_8(MixerChannel *ch, int n) { mixer_advance_channel<s8>(ch, n); }
static void mixer_advance_channel_16(MixerChannel *ch, int n) { mixer_advance_channel<s16>(ch, n); }

// Run whenever a sample stops: the filter's output, the tail of the ended sound, still reaches
// the rings while zeros fill its history. The channel's position is left where it was.
static void mixer_flush_filter_state(MixerChannel *ch) {
    ch->state_dirty = 1;
    if (!ch->filter)
        return;   // without a filter the zeros would add nothing
    const int saved = ch->samples_this_frame;
    const s8 *source = mixer_zero_block;
    mixer_add_by_sides(ch, 0, 0, ring_room(ch), &source, FILTER_TAPS);
    ch->samples_this_frame = saved;
}

static void mixer_update_to(MixerChannel *ch, int position) {
    const int d = position - ch->samples_this_frame;
    if (ch->is_stream || d <= 0 || !ch->is_playing)
        return;
    if (ch->is_16bit)
        mixer_advance_channel_16(ch, d);
    else
        mixer_advance_channel_8(ch, d);
    if (!ch->is_playing)
        mixer_flush_filter_state(ch);
}

static void mixer_update_to_now(MixerChannel *ch) {
    mixer_update_to(ch, sound_frame_position(mixer_frame_samples));
}

void mixer_channel_catch_up(MixerChannel *channel, int position) {
    if (channel < mixer_channels || channel >= mixer_channels + MIXER_MAX_CHANNELS)
        return;
    mixer_update_to(channel, position);
}

template <typename T>
static void mixer_start_sample(int channel, const T *data, int length, int frequency, int loop) {
    MixerChannel *ch = channel_at(channel);
    if (Machine->sample_rate == 0 || !ch || !mixer_is_open || ch->is_stream)
        return;
    mixer_update_to_now(ch);

    // Whole samples only. An empty sample would make no progress (a loop of it would never end):
    // it stops the channel instead.
    const int count = data && length > 0 ? length / (int)sizeof(T) : 0;
    if (count == 0) {
        if (ch->is_playing) {
            ch->is_playing = 0;
            mixer_flush_filter_state(ch);
        }
        return;
    }
    mixer_configure_resampling(ch, frequency, ch->cutoff, 1);
    ch->data_start = ch->data_current = reinterpret_cast<const u8 *>(data);
    ch->data_end = reinterpret_cast<const u8 *>(data + count);
    ch->is_playing = 1;
    ch->is_looping = loop;
    ch->is_16bit = sizeof(T) == 2;
}

void mixer_start_sample8(int channel, const s8 *data, int length, int frequency, int loop) {
    mixer_start_sample(channel, data, length, frequency, loop);
}

void mixer_start_sample16(int channel, const s16 *data, int length, int frequency, int loop) {
    mixer_start_sample(channel, data, length, frequency, loop);
}

void mixer_halt_sample(int channel) {
    MixerChannel *ch = channel_at(channel);
    if (!ch || !mixer_is_open)
        return;
    mixer_update_to_now(ch);
    if (ch->is_playing) {
        ch->is_playing = 0;
        mixer_flush_filter_state(ch);
    }
}

int mixer_query_playing(int channel) {
    MixerChannel *ch = channel_at(channel);
    if (!ch)
        return 0;
    if (mixer_is_open)
        mixer_update_to_now(ch);
    return ch->is_playing;
}

void mixer_assign_frequency(int channel, int frequency) {
    MixerChannel *ch = channel_at(channel);
    if (!ch || !mixer_is_open || !ch->is_playing)
        return;
    mixer_update_to_now(ch);
    mixer_configure_resampling(ch, frequency, ch->cutoff, 0);
}

// ---- levels and volumes ----------------------------------------------------------------------

void mixer_assign_volume(int channel, int volume) {
    MixerChannel *ch = channel_at(channel);
    if (!ch)
        return;
    if (mixer_is_open)
        mixer_update_to_now(ch);
    ch->left_volume = volume;
    ch->right_volume = volume;
}

void mixer_assign_stereo_volume(int channel, int left, int right) {
    MixerChannel *ch = channel_at(channel);
    if (!ch)
        return;
    if (mixer_is_open)
        mixer_update_to_now(ch);
    ch->left_volume = left;
    ch->right_volume = right;
}

void mixer_assign_level(int channel, int level) {
    MixerChannel *ch = channel_at(channel);
    if (!ch)
        return;
    if (mixer_is_open)
        mixer_update_to_now(ch);
    ch->mixing_level = level;
}

int mixer_query_level(int channel) {
    MixerChannel *ch = channel_at(channel);
    return ch ? ch->mixing_level : 0;
}

int mixer_query_default_level(int channel) {
    MixerChannel *ch = channel_at(channel);
    return ch ? ch->default_mixing_level : 0;
}

void mixer_assign_cutoff(int channel, int frequency) {
    MixerChannel *ch = channel_at(channel);
    if (ch)
        ch->cutoff = frequency;
}

void mixer_enable_output(int enable) {
    if (mixer_is_open)
        for (int i = 0; i < mixer_channels_used; i++)
            mixer_update_to_now(&mixer_channels[i]);
    mixer_output_enabled = enable;
}

// ---- open, close, reservation ----------------------------------------------------------------

int mixer_open(void) {
    if (mixer_is_open)
        mixer_close();
    memset(mixer_channels, 0, sizeof mixer_channels);
    int failed = 0;
    for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {
        MixerChannel *ch = &mixer_channels[i];
        ch->mixing_level = 255;
        ch->default_mixing_level = 255;
        ch->config_mixing_level = mixer_config_levels[i];
        ch->config_default_mixing_level = mixer_config_default_levels[i];
        ch->left_state = fir_state_create();
        ch->right_state = fir_state_create();
        if (!ch->left_state || !ch->right_state)
            failed = 1;
    }
    if (failed) {
        for (MixerChannel &ch : mixer_channels) {
            fir_state_free(ch.left_state);
            fir_state_free(ch.right_state);
            ch.left_state = ch.right_state = nullptr;
        }
        error_log_printf("mixer_open: out of memory\n");
        return 1;
    }

    mixer_channels_used = 0;
    mixer_stereo = Machine->config ? (int)(Machine->config->sound_flags & SF_STEREO) : 0;
    mixer_ring_base = 0;
    memset(mixer_left_acc, 0, sizeof mixer_left_acc);
    memset(mixer_right_acc, 0, sizeof mixer_right_acc);
    mixer_is_open = 1;
    mixer_frame_samples = bound_frame_samples(osd_sound_stream_open(mixer_stereo));
    mixer_output_enabled = 1;
    return 0;
}

void mixer_close(void) {
    if (!mixer_is_open)
        return;
    osd_sound_stream_close();
    for (MixerChannel &ch : mixer_channels) {
        fir_filter_free(ch.filter);
        fir_state_free(ch.left_state);
        fir_state_free(ch.right_state);
        ch.filter = nullptr;
        ch.left_state = ch.right_state = nullptr;
        ch.is_playing = 0;
    }
    mixer_is_open = 0;
}

int mixer_reserve_channels(int count, const int *level_words) {
    if (count < 0)
        count = 0;
    if (mixer_channels_used + count > MIXER_MAX_CHANNELS) {
        error_log_printf("Too many mixer channels (requested %d, available %d)\n",
                         mixer_channels_used + count, MIXER_MAX_CHANNELS);
        fprintf(stderr, "Too many mixer channels (requested %d, available %d)\n",
                mixer_channels_used + count, MIXER_MAX_CHANNELS);
        exit(1);
    }
    const int first = mixer_channels_used;
    for (int i = 0; i < count; i++) {
        const int number = first + i;
        MixerChannel *ch = &mixer_channels[number];
        const int word = level_words ? level_words[i] : 0;
        int level = word & 0xff;
        if (level > 100)
            level = level * 25 / 255;
        ch->default_mixing_level = level;
        ch->pan = (word >> 8) & 3;
        ch->gain = (word >> 10) & 3;
        ch->left_volume = 100;
        ch->right_volume = 100;
        ch->mixing_level = level;

        // The stored levels apply only while every channel's default matches the stored one;
        // a stored level of 255 (none: a file cut short) keeps the default.
        if (!mixer_config_mismatch) {
            if (ch->default_mixing_level == ch->config_default_mixing_level) {
                if (ch->config_mixing_level != 255)
                    ch->mixing_level = ch->config_mixing_level;
            } else {
                mixer_config_mismatch = 1;
                for (int j = 0; j < number; j++)
                    mixer_assign_level(j, mixer_channels[j].default_mixing_level);
            }
        }
        mixer_assign_channel_name(number, nullptr);
    }
    mixer_channels_used += count;
    return first;
}

int mixer_reserve_channel(int level_word) { return mixer_reserve_channels(1, &level_word); }

void mixer_assign_channel_name(int channel, const char *name) {
    MixerChannel *ch = channel_at(channel);
    if (!ch)
        return;
    const char *suffix = ch->pan == MIXER_PAN_LEFT ? " (Lt)" : ch->pan == MIXER_PAN_RIGHT ? " (Rt)" : "";
    char base[MIXER_NAME_LENGTH];
    if (name)
        snprintf(base, sizeof base, "%s", name);   // a copy: the name may be the channel's own
    else
        snprintf(base, sizeof base, "<channel #%d>", channel);
    // The suffix always fits: the base gives way to it.
    const int room = MIXER_NAME_LENGTH - 1 - (int)strlen(suffix);
    snprintf(ch->name, sizeof ch->name, "%.*s%s", room, base, suffix);
}

const char *mixer_query_channel_name(int channel) {
    MixerChannel *ch = channel_at(channel);
    if (!ch || ch->name[0] == 0)
        return nullptr;
    return ch->name;
}

// ---- the frame -------------------------------------------------------------------------------

void mixer_push_stream_block(int channel, const s16 *samples, int length, int rate) {
    MixerChannel *ch = channel_at(channel);
    if (Machine->sample_rate == 0 || !ch || !mixer_is_open)
        return;
    ch->is_stream = 1;
    const s32 left_v = effective_volume(ch, ch->left_volume);
    const s32 right_v = effective_volume(ch, ch->right_volume);
    mixer_configure_resampling(ch, rate, ch->cutoff, 0);
    if (!samples || length <= 0)
        return;
    const s16 *source = samples;
    ch->samples_this_frame +=
        mixer_add_by_sides(ch, left_v, right_v, ring_room(ch), &source, length / 2);
}

int mixer_stream_samples_due(int channel, int rate) {
    MixerChannel *ch = channel_at(channel);
    const int output_rate = Machine->sample_rate;
    if (!ch || output_rate <= 0 || rate <= 0)
        return 0;
    // A channel already a whole frame ahead needs nothing more this frame.
    const int left = mixer_frame_samples - ch->samples_this_frame;
    if (left <= 0)
        return 0;
    const s64 due = (s64)left * rate / output_rate + 1;
    return due > MIXER_STREAM_MAX_DUE ? MIXER_STREAM_MAX_DUE : (int)due;
}

int mixer_frame_sample_count(void) { return mixer_frame_samples; }

static inline s16 clip16(s32 value) {
    return value > 32767 ? 32767 : value < -32768 ? -32768 : (s16)value;
}

void mixer_frame_output(void) {
    if (!mixer_is_open)
        return;
    for (int i = 0; i < mixer_channels_used; i++) {
        MixerChannel *ch = &mixer_channels[i];
        mixer_update_to(ch, mixer_frame_samples);
        // What a stream pushed beyond the frame's end carries over.
        const int carried = ch->samples_this_frame - mixer_frame_samples;
        ch->samples_this_frame = carried > 0 ? carried : 0;
    }

    const int count = mixer_frame_samples;
    if (mixer_stereo) {
        for (int i = 0; i < count; i++) {
            const int s = (mixer_ring_base + i) & RING_MASK;
            mixer_output_buffer[2 * i] = clip16(mixer_left_acc[s]);
            mixer_output_buffer[2 * i + 1] = clip16(mixer_right_acc[s]);
            mixer_left_acc[s] = 0;
            mixer_right_acc[s] = 0;
        }
    } else {
        for (int i = 0; i < count; i++) {
            const int s = (mixer_ring_base + i) & RING_MASK;
            mixer_output_buffer[i] = clip16(mixer_left_acc[s]);
            mixer_left_acc[s] = 0;
        }
    }
    mixer_frame_samples = bound_frame_samples(osd_sound_stream_write(mixer_output_buffer));
    mixer_ring_base = (mixer_ring_base + count) & RING_MASK;
}

// ---- settings --------------------------------------------------------------------------------

void mixer_load_settings(FakeFileHandle *file) {
    u8 defaults[MIXER_MAX_CHANNELS];
    u8 levels[MIXER_MAX_CHANNELS];
    memset(defaults, 0xff, sizeof defaults);
    memset(levels, 0xff, sizeof levels);
    if (file && osd_file_read(file, defaults, sizeof defaults) == (int)sizeof defaults)
        osd_file_read(file, levels, sizeof levels);
    for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {
        mixer_config_default_levels[i] = defaults[i];
        mixer_config_levels[i] = levels[i];
    }
    mixer_config_mismatch = 0;
}

void mixer_save_settings(FakeFileHandle *file) {
    u8 defaults[MIXER_MAX_CHANNELS];
    u8 levels[MIXER_MAX_CHANNELS];
    for (int i = 0; i < MIXER_MAX_CHANNELS; i++) {
        const bool reserved = i < mixer_channels_used;
        defaults[i] = reserved ? (u8)(mixer_channels[i].default_mixing_level & 0xff) : 0xff;
        levels[i] = reserved ? (u8)(mixer_channels[i].mixing_level & 0xff) : 0xff;
    }
    osd_file_write(file, defaults, sizeof defaults);
    osd_file_write(file, levels, sizeof levels);
}
