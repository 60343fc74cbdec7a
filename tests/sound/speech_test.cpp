// Speech through samples over the mixer and the recording OS stream, with sample sets of WAVs
// written by Python's wave module (8- and 16-bit copies of the same waveforms): the phoneme and
// intonation of a command byte, STOP, missing phonemes, samples off, and 16-bit sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "sound/mixer.h"
#include "sound/os_stream_fake.h"
#include "sound/sound_support.h"
#include "sound/votrax.h"

namespace {

std::vector<u8> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Speech : public testing::Test {
  protected:
    int channel = -1;
    // Opens the mixer at 44100 Hz, puts the set of this bit depth on the fake disk and starts
    // the speech on a fresh channel.
    void start(int bits, bool samples = true) {
        mixer_close();
        soundtest::setup_machine(60, 44100, false);
        soundtest::next_frame_samples = 735;
        mixer_load_settings(nullptr);
        ASSERT_EQ(mixer_open(), 0);
        fakes::disk.clear();
        for (const char *name : {"A1", "STOP"}) {
            const std::string file = std::string(ZOVI_SPEECH_WAVS) + "/" + std::to_string(bits) + "/votrax/" + name + ".wav";
            const std::vector<u8> bytes = read_bytes(file);
            ASSERT_FALSE(bytes.empty()) << file;
            fakes::disk[fakes::disk_path("votrax", name, FT_SAMPLE)] = bytes;
        }
        core_options.samples = samples ? 1 : 0;
        channel = mixer_reserve_channel(100);
        votrax_speech_start(channel);
    }
    void TearDown() override {
        votrax_speech_stop();
        mixer_close();
        fakes::disk.clear();
    }
    std::vector<s16> frame() {
        mixer_frame_output();
        return soundtest::frames.back();
    }
    bool logged(const std::string &line) const {
        for (const std::string &l : fakes::log_lines)
            if (l == line) return true;
        return false;
    }
};

TEST_F(Speech, TheIntonationSetsVolumeAndRate) {
    struct Case {
        int data;
        int volume, rate;
        const char *line;
    };
    const Case cases[] = {
        {0x05, 230, 8000, "Speech : A1 at intonation 0\n"},
        {0x45, 233, 8256, "Speech : A1 at intonation 1\n"},
        {0x85, 236, 8512, "Speech : A1 at intonation 2\n"},
        {0xc5, 239, 8768, "Speech : A1 at intonation 3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        start(8);
        votrax_speech_write(c.data);
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(mixer_channels[channel].left_volume, c.volume);
        EXPECT_EQ(mixer_channels[channel].from_frequency, static_cast<unsigned>(c.rate));
        EXPECT_EQ(mixer_channels[channel].is_16bit, 0);
        EXPECT_EQ(votrax_speech_busy(), 1);
        EXPECT_EQ(mixer_channels[channel].data_end - mixer_channels[channel].data_start, 400);
        votrax_speech_stop();
    }
}

TEST_F(Speech, ThePhonemeSoundsAboveUnityAndEnds) {
    start(8);
    votrax_speech_write(0xc5);
    // 400 samples at 8768 Hz are about 2012 output samples: the third frame ends it.
    const std::vector<s16> out = frame();
    int loudest = 0;
    for (s16 v : out) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    EXPECT_GT(loudest, 100 * 256);   // 99 x 256 at unity: the volume of 239 % lifts it
    frame();
    frame();
    EXPECT_EQ(votrax_speech_busy(), 0);
}

TEST_F(Speech, StopHaltsTheChannelThenPlaysItsOwnSample) {
    start(8);
    votrax_speech_write(0x05);
    votrax_speech_write(0x3f);
    EXPECT_TRUE(logged("Speech : STOP at intonation 0\n"));
    EXPECT_EQ(votrax_speech_busy(), 1);
    EXPECT_EQ(mixer_channels[channel].data_end - mixer_channels[channel].data_start, 200);   // STOP's
}

TEST_F(Speech, AMissingPhonemeOnlyLogsAndStopStillHalts) {
    start(8);
    fakes::disk.erase(fakes::disk_path("votrax", "STOP", FT_SAMPLE));
    votrax_speech_stop();
    votrax_speech_start(channel);
    votrax_speech_write(0x06);   // A2: not in the set
    EXPECT_TRUE(logged("Speech : A2 at intonation 0\n"));
    EXPECT_EQ(votrax_speech_busy(), 0);
    votrax_speech_write(0x05);
    EXPECT_EQ(votrax_speech_busy(), 1);
    votrax_speech_write(0x3f);   // STOP without a sample: halted, nothing played
    EXPECT_EQ(votrax_speech_busy(), 0);
}

TEST_F(Speech, WithSamplesOffWritesOnlyLog) {
    start(8, false);
    EXPECT_EQ(speech_samples, nullptr);
    votrax_speech_write(0xc5);
    EXPECT_TRUE(logged("Speech : A1 at intonation 3\n"));
    EXPECT_EQ(votrax_speech_busy(), 0);
    EXPECT_EQ(frame(), std::vector<s16>(735, 0));
}

TEST_F(Speech, ASixteenBitSetMixesLikeTheEightBitOne) {
    std::vector<std::vector<s16>> mixed[2];
    for (int bits : {8, 16}) {
        start(bits);
        votrax_speech_write(0xc5);
        EXPECT_EQ(mixer_channels[channel].is_16bit, bits == 16 ? 1 : 0);
        EXPECT_EQ(mixer_channels[channel].from_frequency, 8768u);
        for (int f = 0; f < 3; f++) mixed[bits / 16].push_back(frame());
        EXPECT_EQ(votrax_speech_busy(), 0);   // as long as the 8-bit one, not twice
        votrax_speech_stop();
    }
    EXPECT_EQ(mixed[0], mixed[1]);
}

}  // namespace
