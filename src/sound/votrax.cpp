// Speech through samples: the command's phoneme plays its sample once, cutting off the one still
// sounding; the intonation raises the rate by 256 Hz and the volume by about 3 percent a step.
#include "sound/votrax.h"

#include "sound/mixer.h"
#include "oslayer/osdepend.h"

const char *const votrax_phoneme_names[65] = {
    "EH3", "EH2", "EH1", "PA0", "DT",  "A1",  "A2",  "ZH",  "AH2", "I3",  "I2",  "I1",  "M",
    "N",   "B",   "V",   "CH",  "SH",  "Z",   "AW1", "NG",  "AH1", "OO1", "OO",  "L",   "K",
    "J",   "H",   "G",   "F",   "D",   "S",   "A",   "AY",  "Y1",  "UH3", "AH",  "P",   "O",
    "I",   "U",   "Y",   "T",   "R",   "E",   "W",   "AE",  "AE1", "AW2", "UH2", "UH1", "UH",
    "O2",  "O1",  "IU",  "U1",  "THV", "TH",  "ER",  "EH",  "E1",  "AW",  "PA1", "STOP", nullptr,
};

SampleSet *speech_samples;
int speech_channel;
int speech_base_rate = 8000;
int speech_base_volume = 230;

void votrax_speech_start(int channel) {
    speech_samples = sample_set_load(votrax_phoneme_names, "votrax");
    speech_base_rate = 8000;
    speech_base_volume = 230;
    speech_channel = channel;
}

void votrax_speech_stop(void) {
    sample_set_free(speech_samples);
    speech_samples = nullptr;
}

void votrax_speech_write(int data) {
    const int phoneme = data & 0x3f;
    const int intonation = (data >> 6) & 0x03;
    error_log_printf("Speech : %s at intonation %d\n", votrax_phoneme_names[phoneme], intonation);
    if (phoneme == 63) mixer_halt_sample(speech_channel);
    if (!speech_samples || phoneme >= speech_samples->count) return;
    const Sample *sample = speech_samples->sample[phoneme];
    if (!sample || sample->length == 0) return;

    mixer_assign_volume(speech_channel, speech_base_volume + intonation * 800 / 255);
    const int frequency = speech_base_rate + 256 * intonation;
    const int length = static_cast<int>(sample->length);
    // A 16-bit recording played as bytes would be noise twice as long: it goes to the mixer as
    // words, at the same rate.
    if (sample->resolution == 16)
        mixer_start_sample16(speech_channel, reinterpret_cast<const s16 *>(sample->data), length & ~1, frequency, 0);
    else
        mixer_start_sample8(speech_channel, reinterpret_cast<const s8 *>(sample->data), length, frequency, 0);
}

int votrax_speech_busy(void) { return mixer_query_playing(speech_channel); }
