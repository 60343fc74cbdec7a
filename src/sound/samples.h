// Sample sets: recorded sounds that some boards play instead of emulating analogue or speech
// circuits, read from WAV files in a game's sample folder or zip file on the sample path.
#pragma once
#include <cstdint>

#include "core/types.h"

struct FakeFileHandle;

// One decoded sound, a single allocation (data follows the record).
struct Sample {
    u32 length;        // bytes of data
    u32 sample_rate;   // samples per second, from the WAV header
    u32 resolution;    // bits per sample: 8 or 16
    u8 *data;          // 8-bit samples as signed bytes, 16-bit ones as signed little-endian words
};
// The name the sound system's side gives the same record.
typedef Sample SoundSample;

// A loaded set, a single allocation: one pointer per name of the list, null where the sample
// was missing or unreadable.
struct SampleSet {
    int count;
    Sample **sample;
};

// A new set for the null-ended name list, or null (samples option off, no names, out of
// memory). A first name "*name" is no sample: it names a shared set searched after the game's.
SampleSet *sample_set_load(const char *const *names, const char *game);
// A new sample from an open WAV file (mono PCM, 8 or 16 bits), or null.
Sample *wav_read_sample(FakeFileHandle *file);
// Frees every sample and the set; null is ignored.
void sample_set_free(SampleSet *set);
