// The mixer: 16 channels fed by sound streams or by sample playback, scaled by volume and
// mixing level, resampled to the output rate (plain, or through the FIR low-pass) and summed
// into 32-bit rings; once per frame the frame's sums are clipped to 16 bits and handed to the OS
// audio stream, which answers with the next frame's sample count.
#pragma once
#include "core/types.h"

struct FirFilter;
struct FirState;
struct FakeFileHandle;

#define MIXER_MAX_CHANNELS 16
#define MIXER_NAME_LENGTH 40      // the name field, terminator included
#define MIXER_RING_SIZE 8192      // slots of each accumulator ring (a power of two)

// Level word of a reservation: bits 0-7 the default mixing level, bits 8-9 the pan, bits 10-11
// the gain (an extra left shift of the volume).
#define MIXER_PAN_CENTER 0
#define MIXER_PAN_LEFT 1
#define MIXER_PAN_RIGHT 2
#define MIXER_LEVEL_WORD(level, pan, gain) ((level) | ((pan) << 8) | ((gain) << 10))

struct MixerChannel {
    char name[MIXER_NAME_LENGTH];  // "<channel #%d>" by default, " (Lt)" / " (Rt)" appended
    int left_volume;               // percent, 100 at reservation
    int right_volume;
    int gain;                      // 0-3
    int pan;                       // MIXER_PAN_*
    int mixing_level;              // current level, 0-100 in practice
    int default_mixing_level;      // the level the channel was reserved with
    int config_mixing_level;       // stored in the game's configuration file (255 = none)
    int config_default_mixing_level;
    int samples_this_frame;        // output samples already added for the current frame
    int frac;                      // 16.16 source fraction (resampling without the filter)
    int pivot;                     // resampling counter (resampling through the filter)
    int step;                      // 16.16 source step per output sample
    unsigned from_frequency;       // source rate
    unsigned to_frequency;         // output rate the step was computed for
    unsigned lowpass_frequency;    // cut-off limit the current filter was built with
    FirFilter *filter;             // the resampling low-pass, or null
    FirState *left_state;
    FirState *right_state;
    int state_dirty;               // a sample ended: the next set-up clears the histories
    int cutoff;                    // cut-off limit for the next filter build (0 = none)
    int is_stream;                 // fed by a stream (refuses sample playback)
    int is_playing;
    int is_looping;
    int is_16bit;
    const u8 *data_start;
    const u8 *data_end;
    const u8 *data_current;
};

extern MixerChannel mixer_channels[MIXER_MAX_CHANNELS];

// Opens the OS audio stream and takes its first frame's sample count; 0.
int mixer_open(void);
void mixer_close(void);

// Reserves consecutive channels with their level words and returns the first. More than 16
// channels in all log a message and end the program with exit status 1.
int mixer_reserve_channels(int count, const int *level_words);
int mixer_reserve_channel(int level_word);
// Names a channel (null: "<channel #%d>"), with " (Lt)" or " (Rt)" by its pan; a name too long
// for the field is shortened so that the suffix still fits.
void mixer_assign_channel_name(int channel, const char *name);
// The channel's name, or null for a channel that was never reserved.
const char *mixer_query_channel_name(int channel);

// A stream's frame of 16-bit samples at its own rate (length in bytes).
void mixer_push_stream_block(int channel, const s16 *samples, int length, int rate);
// Source samples at `rate` that fill the rest of the frame (0 once the channel is a whole frame
// ahead), at most MIXER_STREAM_MAX_DUE.
#define MIXER_STREAM_MAX_DUE 16384
int mixer_stream_samples_due(int channel, int rate);
int mixer_frame_sample_count(void);
// Brings every channel to the frame's end and hands the frame to the OS; once per frame.
void mixer_frame_output(void);

// Sample playback (length in bytes; 8-bit data are signed bytes, 16-bit data native words).
void mixer_start_sample8(int channel, const s8 *data, int length, int frequency, int loop);
void mixer_start_sample16(int channel, const s16 *data, int length, int frequency, int loop);
void mixer_halt_sample(int channel);
int mixer_query_playing(int channel);
void mixer_assign_frequency(int channel, int frequency);

// Levels and volumes.
void mixer_assign_volume(int channel, int volume);
void mixer_assign_stereo_volume(int channel, int left, int right);
void mixer_assign_level(int channel, int level);
int mixer_query_level(int channel);
int mixer_query_default_level(int channel);
void mixer_assign_cutoff(int channel, int frequency);
void mixer_enable_output(int enable);

// Brings a channel to a position of the current frame (in output samples).
void mixer_channel_catch_up(MixerChannel *channel, int position);

// The 32-byte settings block of the game's configuration file: 16 default levels, then 16
// levels, one byte each (255 for a channel not reserved).
void mixer_load_settings(FakeFileHandle *file);
void mixer_save_settings(FakeFileHandle *file);
