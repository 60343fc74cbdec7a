// The whole sound path: a stream through the sound system, the mixer and the OS stream into the
// headless audio device; and the same path with the sound off.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/mixer.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"
#include "sound/sndintrf.h"
#include "sound/sound_support.h"
#include "sound/streams.h"

extern int verbose;

namespace {

int next_value;

void ramp(int, s16 *buffer, int length) {
    for (int i = 0; i < length; i++)
        buffer[i] = (s16)(next_value++ * 3);
}

class SoundPath : public testing::Test {
protected:
    void SetUp() override {
        audio_use_headless(1);
        audio_headless_reset();
        next_value = 1;
        verbose = 0;
    }
    void TearDown() override {
        sound_system_stop();
        audio_headless_reset();
    }
};

TEST_F(SoundPath, AStreamReachesTheAudioBuffer) {
    soundtest::setup_machine(60, 44100, false);
    mixer_load_settings(nullptr);
    ASSERT_EQ(sound_system_start(), 0);
    // As a chip's start would: a 22050 Hz stream on the first channel.
    ASSERT_EQ(stream_create("ramp", 100, 22050, 0, ramp), 0);
    // Frames of 735 samples (1470 bytes) while the queue stays inside the band.
    u32 written = 0;
    for (int f = 0; f < 3; f++) {
        audio_headless_set_play_cursor(written + 32768 - 10000);
        sound_system_update();
        written += 1470;
        EXPECT_EQ(mixer_frame_sample_count(), 735);
    }
    u32 size = 0;
    const u8 *buffer = audio_headless_buffer(&size);
    ASSERT_EQ(size, 32768u);
    // Each source sample twice, continuous across the frames.
    for (u32 i = 0; i < 3 * 735; i++) {
        s16 s;
        memcpy(&s, buffer + 2 * i, 2);
        ASSERT_EQ(s, (s16)((i / 2 + 1) * 3)) << i;
    }
}

TEST_F(SoundPath, SoundOffRunsSilently) {
    soundtest::setup_machine(60, 0, true);
    ASSERT_EQ(sound_system_start(), 0);
    EXPECT_EQ(mixer_frame_sample_count(), 0);
    for (int f = 0; f < 5; f++)
        sound_system_update();
    EXPECT_EQ(mixer_frame_sample_count(), 0);
    EXPECT_EQ(audio_headless_buffer(nullptr), nullptr);
}

}  // namespace
