// The phoneme speech chip, played from recorded samples: each command byte's phoneme sounds as
// the sample of that name in the "votrax" sample set, at a pitch and loudness its intonation
// bits raise, on one mixer channel.
#pragma once
#include "sound/samples.h"

// The phonemes by code (0-63), the sample names of the set; a null entry follows them.
extern const char *const votrax_phoneme_names[65];

extern SampleSet *speech_samples;   // the loaded set, or null
extern int speech_channel;          // the mixer channel given at start
extern int speech_base_rate;        // 8000 Hz
extern int speech_base_volume;      // 230 percent

// Loads the set and keeps the channel (reserved by the caller).
void votrax_speech_start(int channel);
// Frees the set.
void votrax_speech_stop(void);
// A command byte: bits 0-5 the phoneme, bits 6-7 the intonation.
void votrax_speech_write(int data);
// 1 while a phoneme sounds.
int votrax_speech_busy(void);
