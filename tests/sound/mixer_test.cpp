// The mixer: reservation, contributions and clipping, resampling with and without the filter,
// sides, sample playback, bounds, sound off and the settings block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "sound/mixer.h"
#include "oslayer/osdepend.h"
#include "sound/os_stream_fake.h"
#include "sound/reference.h"
#include "sound/sound_support.h"

using soundtest::frames;

namespace {

// Drives the mixer through its public calls and compares the 16-bit frames that reach a recording
// audio stream with values worked out by hand or by a reference model. A test opens the mixer at a
// chosen rate and frame size, reserves channels, feeds them samples or stream blocks, then takes a
// frame. The fake stream both records what is written and answers with the sample count for the
// next frame, so it sets how much the mixer must produce. Channel state is shared through
// mixer_channels, which some tests read directly, and stored levels must be loaded before the
// mixer opens.
class Mixer : public testing::Test {
protected:
    // Closes first, so a test can call this once per case and start again with no reserved
    // channels. An ASSERT inside a helper leaves only the helper, so a failed open does not end
    // the calling test by itself.
    void open(int rate = 44100, bool stereo = false, int frame = 735, bool filter = false) {
        mixer_close();
        soundtest::setup_machine(60, rate, stereo);
        core_options.resample_filter = filter;
        // Must be set before mixer_open, because the fake stream answers the open with this count.
        // At rate 0 it answers 0 whatever is set here.
        soundtest::next_frame_samples = frame;
        mixer_load_settings(nullptr);   // no stored levels
        ASSERT_EQ(mixer_open(), 0);
    }
    void TearDown() override { mixer_close(); }

    // Mixes one frame and returns a copy of what the fake stream recorded last, so a later call
    // does not change a result already held. The write happens with the sound off too, which keeps
    // back() valid there.
    std::vector<s16> frame() {
        mixer_frame_output();
        return frames.back();
    }
};

// Expected frames are built at full length, so comparing with one checks the frame's size as well
// as its samples.
std::vector<s16> constant(int count, s16 value) { return std::vector<s16>(count, value); }

TEST_F(Mixer, ReservationTakesLevelPanAndGainFromTheWord) {
    open();
    // 0x164 is 0x100 + 0x64: the low byte holds level 100 and the bit above it pans left.
    EXPECT_EQ(mixer_reserve_channel(0x164), 0);
    EXPECT_EQ(mixer_channels[0].pan, MIXER_PAN_LEFT);
    EXPECT_EQ(mixer_query_level(0), 100);
    EXPECT_EQ(mixer_query_default_level(0), 100);
    EXPECT_STREQ(mixer_query_channel_name(0), "<channel #0> (Lt)");

    struct Case {
        int word, level, pan, gain;
        const char *name;
    };
    // Level bytes over 100 are scaled down; the expected values equal byte * 25 / 255, truncated.
    // For example 200 gives 19.6, so 19, and 101 gives 9.9, so 9.
    const Case cases[] = {
        {200, 19, 0, 0, "<channel #1>"},
        {255, 25, 0, 0, "<channel #2>"},
        {101, 9, 0, 0, "<channel #3>"},
        {MIXER_LEVEL_WORD(60, MIXER_PAN_RIGHT, 3), 60, 2, 3, "<channel #4> (Rt)"},
    };
    for (const Case &c : cases) {
        const int ch = mixer_reserve_channel(c.word);
        SCOPED_TRACE(ch);
        EXPECT_EQ(mixer_query_level(ch), c.level);
        EXPECT_EQ(mixer_query_default_level(ch), c.level);
        EXPECT_EQ(mixer_channels[ch].pan, c.pan);
        EXPECT_EQ(mixer_channels[ch].gain, c.gain);
        EXPECT_EQ(mixer_channels[ch].left_volume, 100);
        EXPECT_STREQ(mixer_query_channel_name(ch), c.name);
    }
    // Channels 0 to 4 are taken by now, so these three become 5, 6 and 7 and the call returns the
    // first of them.
    const int words[3] = {50, 50, 50};
    EXPECT_EQ(mixer_reserve_channels(3, words), 5);
    EXPECT_NE(mixer_query_channel_name(7), nullptr);
    EXPECT_EQ(mixer_query_channel_name(8), nullptr);    // never reserved
    EXPECT_EQ(mixer_query_channel_name(16), nullptr);
    EXPECT_EQ(mixer_query_channel_name(-1), nullptr);
}

TEST_F(Mixer, ChannelNamesKeepTheirSuffixWithinTheField) {
    open();
    const int ch = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_RIGHT, 0));
    const std::string long_name(60, 'x');
    mixer_assign_channel_name(ch, long_name.c_str());
    const std::string name = mixer_query_channel_name(ch);
    // The 39 characters are 34 of the name plus the five of " (Rt)": a long name is cut to make
    // room for the suffix, not the suffix dropped.
    EXPECT_EQ(name.size(), 39u);
    EXPECT_EQ(name, std::string(34, 'x') + " (Rt)");
    mixer_assign_channel_name(ch, "AY-3-8910 #0 Ch A");
    EXPECT_STREQ(mixer_query_channel_name(ch), "AY-3-8910 #0 Ch A (Rt)");
}

TEST_F(Mixer, ContributionOfOneSample) {
    struct Case {
        int level, volume, gain, bits, sample, expected;
    };
    // The results follow sample * v / 256, where v is 256 at level and volume 100 and doubles with
    // each gain step. Level 75 with gain 2 gives 192 * 4 = 768, so 999 becomes 2997. An 8-bit
    // sample is first raised to 16 bits, so 10 becomes 2560.
    const Case cases[] = {
        {100, 100, 0, 16, 1000, 1000},
        {100, 100, 1, 16, 1000, 2000},
        {50, 100, 0, 16, 1000, 500},
        {100, 100, 0, 8, 10, 2560},
        {100, 100, 0, 8, -128, -32768},
        {50, 100, 0, 16, -1001, -501},   // an arithmetic shift: -500.5 rounds down
        {100, 50, 0, 16, -1001, -501},
        {75, 100, 2, 16, 999, 2997},     // v = 768
        {0, 100, 0, 16, 30000, 0},
    };
    static s16 data16[4];
    static s8 data8[4];
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " volume " << c.volume
                                        << " gain " << c.gain << " bits " << c.bits);
        open();
        const int ch = mixer_reserve_channel(MIXER_LEVEL_WORD(c.level, 0, c.gain));
        mixer_assign_volume(ch, c.volume);
        // Both arrays are filled although a case plays only one. A value such as 1000 does not fit
        // data8, but that array is played only in the 8-bit cases.
        for (int i = 0; i < 4; i++) {
            data16[i] = (s16)c.sample;
            data8[i] = (s8)c.sample;
        }
        // Lengths are passed in bytes, not samples. The four samples loop at the output rate, so
        // they fill all 735 outputs with one value.
        if (c.bits == 16)
            mixer_start_sample16(ch, data16, sizeof data16, 44100, 1);
        else
            mixer_start_sample8(ch, data8, sizeof data8, 44100, 1);
        const std::vector<s16> out = frame();
        ASSERT_EQ(out.size(), 735u);
        EXPECT_EQ(out, constant(735, (s16)c.expected));
    }
}

TEST_F(Mixer, SumsAreClippedAndOutputCanBeDisabled) {
    struct Case {
        s16 a, b, expected;
    };
    const Case cases[] = {{20000, 20000, 32767}, {-20000, -20000, -32768}, {20000, -20000, 0},
                          {30000, 5000, 32767}};
    static s16 a[2], b[2];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        open();
        a[0] = a[1] = c.a;
        b[0] = b[1] = c.b;
        mixer_start_sample16(mixer_reserve_channel(100), a, sizeof a, 44100, 1);
        mixer_start_sample16(mixer_reserve_channel(100), b, sizeof b, 44100, 1);
        EXPECT_EQ(frame(), constant(735, c.expected));
    }
    // The mixer from the last case is still open with both samples looping. A disabled output
    // still delivers a full frame of zeros, and enabling it brings back the clipped 30000 + 5000.
    mixer_enable_output(0);
    EXPECT_EQ(frame(), constant(735, 0));
    mixer_enable_output(1);
    EXPECT_EQ(frame(), constant(735, 32767));
}

TEST_F(Mixer, HalfRateStreamWithoutTheFilterRepeatsEachSample) {
    open();
    const int ch = mixer_reserve_channel(100);
    // 735 outputs at half the rate span 367.5 source samples, so 368 are needed to cover the
    // frame.
    EXPECT_EQ(mixer_stream_samples_due(ch, 22050), 368);
    std::vector<s16> block(368);
    for (int i = 0; i < 368; i++)
        block[i] = (s16)(i * 10 + 1);
    mixer_push_stream_block(ch, block.data(), 368 * 2, 22050);
    // The step is the source rate over the output rate in 16.16 fixed point: 22050 / 44100 = 0.5,
    // or 0x8000.
    EXPECT_EQ(mixer_channels[ch].step, 0x8000);
    EXPECT_EQ(mixer_channels[ch].filter, nullptr);
    const std::vector<s16> out = frame();
    for (int i = 0; i < 735; i++)
        ASSERT_EQ(out[i], block[i / 2]) << i;

    // The 736th output sample made is carried into the next frame, which continues with the
    // next block.
    EXPECT_EQ(mixer_channels[ch].samples_this_frame, 1);
    // With one output carried over, 734 remain, which is exactly 367 source samples. The count is
    // still 368, one above the whole part, so the stream makes slightly more than the frame takes.
    EXPECT_EQ(mixer_stream_samples_due(ch, 22050), 368);
    std::vector<s16> next(368);
    for (int i = 0; i < 368; i++)
        next[i] = (s16)(-i * 7 - 3);
    mixer_push_stream_block(ch, next.data(), 368 * 2, 22050);
    const std::vector<s16> out2 = frame();
    // The carried output is number 735 counted from 0, made from block[735 / 2] = block[367]. The
    // new block therefore starts one slot late, hence the (i - 1) / 2 below.
    EXPECT_EQ(out2[0], block[367]);
    for (int i = 1; i < 735; i++)
        ASSERT_EQ(out2[i], next[(i - 1) / 2]) << i;
}

TEST_F(Mixer, StreamsThroughTheFilterMatchTheFilteredModel) {
    // Up-sampling pushes the current source sample at every output slot (each source sample
    // twice at half the output rate); down-sampling pushes every source sample and takes an
    // output after every second. Both use the 0.25 filter.
    struct Case {
        int rate;
        int block;
        bool up;
    };
    // At twice the output rate, 735 outputs span 1470 source samples, and the count due is again
    // one more.
    for (const Case &c : {Case{22050, 368, true}, Case{88200, 1471, false}}) {
        SCOPED_TRACE(c.rate);
        open(44100, false, 735, true);
        const int ch = mixer_reserve_channel(100);
        ASSERT_EQ(mixer_stream_samples_due(ch, c.rate), c.block);
        std::vector<s16> block(c.block);
        u32 seed = 12345;
        // The fixed seed gives the same noise on each run. Values stay within -12000 to 11999 to
        // leave headroom for filter overshoot, since reference_fir does not clip its result.
        for (s16 &s : block) {
            seed = seed * 1103515245u + 12345u;
            s = (s16)((int)(seed >> 16) % 24000 - 12000);
        }
        mixer_push_stream_block(ch, block.data(), c.block * 2, c.rate);
        ASSERT_NE(mixer_channels[ch].filter, nullptr);
        const std::vector<int> coefficients = soundtest::reference_coefficients(0.25, 31);
        const std::vector<s16> out = frame();

        std::vector<s64> pushed;
        std::vector<long> taken;   // the newest pushed input of each output
        if (c.up) {
            // Slots 0, 1, 2, 3 push source samples 0, 1, 1, 2, so the first sample is pushed once
            // and later ones twice. This runs one slot ahead of the i / 2 pattern of the
            // unfiltered path.
            for (int j = 0; j < 735; j++) {
                pushed.push_back(block[(j + 1) / 2]);
                taken.push_back(j);
            }
        } else {
            for (int i = 0; i < c.block; i++)
                pushed.push_back(block[i]);
            // Output 0 is taken after input 0 and output 1 after input 2. The last needs input
            // 1468, which lies within the 1471 pushed.
            for (int j = 0; j < 735; j++)
                taken.push_back(2L * j);
        }
        // reference_fir counts inputs before the first as 0, which matches a channel whose filter
        // history is still empty after the open.
        for (int j = 0; j < 735; j++)
            ASSERT_EQ(out[j], soundtest::reference_fir(coefficients, pushed, taken[j])) << j;
    }
}

TEST_F(Mixer, FilteredSumsAboveUnityClipInsteadOfWrapping) {
    // Full scale at eight times unity (gain 3) through the filter: the sum needs 64 bits.
    static s16 high[64], low[64];
    for (int i = 0; i < 64; i++) {
        high[i] = 32767;
        low[i] = -32768;
    }
    open(44100, true, 735, true);
    // Eight times 32767 is 262136; multiplied by coefficients that total about 32768, the sum
    // reaches some 8.6 billion, past the range of 32 bits.
    const int left = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_LEFT, 3));
    const int right = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_RIGHT, 3));
    mixer_start_sample16(left, high, sizeof high, 22050, 1);
    mixer_start_sample16(right, low, sizeof low, 22050, 1);
    // The first frame is thrown away because the filter starts there from an empty history and
    // climbs to its steady value.
    frame();
    const std::vector<s16> out = frame();
    for (int i = 0; i < 735; i++) {
        ASSERT_EQ(out[2 * i], 32767) << i;
        ASSERT_EQ(out[2 * i + 1], -32768) << i;
    }
}

TEST_F(Mixer, SidesInMonoAndStereo) {
    static s16 data[2] = {1000, 1000};
    // Mono: a channel panned right still sounds, through the left ring with its left volume.
    open(44100, false);
    int ch = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_RIGHT, 0));
    // The two volumes differ so that the result shows which one mono uses: the left 50 gives 500,
    // the right 100 would give 1000.
    mixer_assign_stereo_volume(ch, 50, 100);
    mixer_start_sample16(ch, data, sizeof data, 44100, 1);
    EXPECT_EQ(frame(), constant(735, 500));

    // Stereo: left, right and centre channels, interleaved left then right.
    open(44100, true);
    const int l = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_LEFT, 0));
    const int r = mixer_reserve_channel(MIXER_LEVEL_WORD(50, MIXER_PAN_RIGHT, 0));
    const int c = mixer_reserve_channel(MIXER_LEVEL_WORD(100, MIXER_PAN_CENTER, 0));
    mixer_assign_stereo_volume(c, 25, 50);
    for (int n : {l, r, c})
        mixer_start_sample16(n, data, sizeof data, 44100, 1);
    const std::vector<s16> out = frame();
    ASSERT_EQ(out.size(), 1470u);
    // Left is 1000 from l plus 25% of 1000 from c. Right is 500 from r at level 50 plus 50% of
    // 1000 from c.
    for (int i = 0; i < 735; i++) {
        ASSERT_EQ(out[2 * i], 1000 + 250) << i;
        ASSERT_EQ(out[2 * i + 1], 500 + 500) << i;
    }
}

TEST_F(Mixer, SamplesStopOrLoopAtTheirEnd) {
    static s16 data[100];
    for (int i = 0; i < 100; i++)
        data[i] = (s16)(i + 1);

    open();
    const int once = mixer_reserve_channel(100);
    mixer_start_sample16(once, data, sizeof data, 44100, 0);
    std::vector<s16> out = frame();
    for (int i = 0; i < 735; i++)
        ASSERT_EQ(out[i], i < 100 ? data[i] : 0) << i;
    EXPECT_EQ(mixer_query_playing(once), 0);

    open();
    const int loop = mixer_reserve_channel(100);
    mixer_start_sample16(loop, data, sizeof data, 44100, 1);
    out = frame();
    for (int i = 0; i < 735; i++)
        ASSERT_EQ(out[i], data[i % 100]) << i;
    // 735 outputs are seven full loops plus 35 samples, so the second frame must resume at
    // data[35] instead of restarting.
    out = frame();
    EXPECT_EQ(out[0], data[35]);
    EXPECT_EQ(mixer_query_playing(loop), 1);
    mixer_halt_sample(loop);
    EXPECT_EQ(mixer_query_playing(loop), 0);
}

TEST_F(Mixer, AStoppedFilteredSampleDrainsItsTail) {
    static s8 data[50];
    memset(data, 100, sizeof data);
    open(44100, false, 735, true);
    const int ch = mixer_reserve_channel(100);
    // 50 samples at half the output rate last 100 output slots. Each 8-bit 100 counts as 25600
    // once raised to 16 bits.
    mixer_start_sample8(ch, data, sizeof data, 22050, 0);
    const std::vector<s16> out = frame();
    EXPECT_EQ(mixer_query_playing(ch), 0);
    // The flag stays set when the sample ends by itself, marking filter history that the next
    // start has to clear.
    EXPECT_TRUE(mixer_channels[ch].state_dirty);
    // The sample covers the first 100 output slots; the filter's tail follows it and dies away.
    EXPECT_NEAR(out[60], 25600, 300);
    int tail = 0;
    for (int i = 100; i < 120; i++)
        tail += out[i] != 0;
    EXPECT_GT(tail, 5);
    // The filter has at most 31 taps, so the last input, in slot 99, can reach no further than
    // slot 129. From 140 on the output must be exactly zero.
    for (int i = 140; i < 735; i++)
        ASSERT_EQ(out[i], 0) << i;
    // A restart after the end clears the histories: the first output is no tail of the last.
    mixer_start_sample8(ch, data, sizeof data, 22050, 0);
    EXPECT_FALSE(mixer_channels[ch].state_dirty);
}

TEST_F(Mixer, EmptySamplesStopTheChannelInsteadOfHanging) {
    struct Case {
        int bits, length, loop;
    };
    static s16 data16[4] = {5, 5, 5, 5};
    static s8 data8[4] = {5, 5, 5, 5};
    // One byte holds no whole 16-bit sample, so it counts as empty, as a negative length does.
    // With the loop flag set, an empty sample has no end to wrap from.
    for (const Case &c : {Case{16, 0, 1}, Case{16, 1, 1}, Case{8, 0, 1}, Case{16, 0, 0},
                          Case{16, -4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.length << " bytes");
        open();
        const int ch = mixer_reserve_channel(100);
        // Starting a valid looping sample first shows that the empty one stops the channel, and
        // that the old sample is not left sounding.
        mixer_start_sample16(ch, data16, sizeof data16, 44100, 1);   // playing before
        if (c.bits == 16)
            mixer_start_sample16(ch, data16, c.length, 44100, c.loop);
        else
            mixer_start_sample8(ch, data8, c.length, 44100, c.loop);
        EXPECT_EQ(mixer_query_playing(ch), 0);
        EXPECT_EQ(frame(), constant(735, 0));
    }
}

TEST_F(Mixer, FrameCountsStayWithinTheRings) {
    static s16 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int asked : {100000, 8192, -5}) {
        SCOPED_TRACE(asked);
        open(44100, true, asked);
        // Requests that are too large are cut to the maximum and a negative one becomes an empty
        // frame.
        const int expected = asked < 0 ? 0 : OSD_SOUND_MAX_FRAME_SAMPLES;
        EXPECT_EQ(mixer_frame_sample_count(), expected);
        const int ch = mixer_reserve_channel(100);
        mixer_start_sample16(ch, data, sizeof data, 44100, 1);
        std::vector<s16> block(4000, 9);
        const int stream = mixer_reserve_channel(100);
        // Four blocks of 4000 samples at the output rate offer 16000, and what is held must still
        // stay below the ring size.
        for (int i = 0; i < 4; i++)   // a stream pushing far more than a frame
            mixer_push_stream_block(stream, block.data(), 8000, 44100);
        EXPECT_LT(mixer_channels[stream].samples_this_frame, MIXER_RING_SIZE);
        EXPECT_EQ(frame().size(), (size_t)expected * 2);
        // The write answers with the raw count again, so the limit has to be applied after each
        // frame and not only at the open.
        EXPECT_EQ(mixer_frame_sample_count(), expected);
    }
}

TEST_F(Mixer, SoundOffIgnoresStreamsAndSamples) {
    static s16 data[4] = {100, 100, 100, 100};
    open(0);
    EXPECT_EQ(mixer_frame_sample_count(), 0);
    const int ch = mixer_reserve_channel(100);
    mixer_start_sample16(ch, data, sizeof data, 44100, 1);
    EXPECT_EQ(mixer_query_playing(ch), 0);
    mixer_push_stream_block(ch, data, sizeof data, 44100);
    // A block pushed with the sound off must not even mark the channel as a stream.
    EXPECT_EQ(mixer_channels[ch].is_stream, 0);
    EXPECT_EQ(mixer_stream_samples_due(ch, 22050), 0);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
}

TEST_F(Mixer, StreamChannelsRefuseSamples) {
    static s16 data[4] = {100, 100, 100, 100};
    open();
    const int ch = mixer_reserve_channel(100);
    // Pushing a block is what turns the channel into a stream channel, so it has to come before
    // the attempt to start a sample.
    mixer_push_stream_block(ch, data, sizeof data, 44100);
    mixer_start_sample16(ch, data, sizeof data, 44100, 1);
    EXPECT_EQ(mixer_query_playing(ch), 0);
}

TEST_F(Mixer, SeventeenthChannelEndsTheProgram) {
    open();
    const int words[16] = {};
    mixer_reserve_channels(16, words);
    // The death test runs the failing call in a child process, so the exit does not end the test
    // program.
    EXPECT_EXIT(mixer_reserve_channel(100), testing::ExitedWithCode(1),
                "Too many mixer channels \\(requested 17, available 16\\)");
}

TEST_F(Mixer, SettingsBlockSavesAndRestoresLevels) {
    fakes::disk.clear();
    open();
    mixer_reserve_channel(100);
    mixer_reserve_channel(50);
    mixer_reserve_channel(25);
    // Changes only the current level, so the saved block must show 50 as channel 1's default and
    // 80 as its level.
    mixer_assign_level(1, 80);
    FakeFileHandle *file = osd_fopen("game", "game.cfg", FT_CONFIG, 1);
    ASSERT_NE(file, nullptr);
    mixer_save_settings(file);
    osd_file_close(file);
    // The block is 32 bytes: 16 default levels, then 16 current levels, with 255 for channels that
    // were not reserved.
    std::vector<u8> expected(32, 255);
    expected[0] = 100, expected[1] = 50, expected[2] = 25;
    expected[16] = 100, expected[17] = 80, expected[18] = 25;
    EXPECT_EQ(fakes::disk[fakes::disk_path("game", "game.cfg", FT_CONFIG)], expected);

    struct Case {
        std::vector<u8> block;
        std::vector<int> levels;   // of the three channels once reserved again
    };
    auto block = [](std::vector<u8> defaults, std::vector<u8> levels) {
        std::vector<u8> b(32, 255);
        std::copy(defaults.begin(), defaults.end(), b.begin());
        std::copy(levels.begin(), levels.end(), b.begin() + 16);
        return b;
    };
    // Stored levels count only while the stored defaults match those of the channels reserved now.
    // In the 17-byte case only channel 0 has a stored level, 90, so the other two keep their
    // defaults.
    const Case cases[] = {
        {block({100, 50, 25}, {90, 40, 20}), {90, 40, 20}},
        // The third channel's default differs: the first two return to their defaults.
        {block({100, 50, 30}, {90, 40, 20}), {100, 50, 25}},
        // A file cut short leaves 255 (no level) where it ends.
        {std::vector<u8>{100, 50, 25, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                         255, 90},
         {90, 50, 25}},
        {std::vector<u8>{100, 50, 25, 255}, {100, 50, 25}},
    };
    for (const Case &c : cases) {
        fakes::disk[fakes::disk_path("game", "game.cfg", FT_CONFIG)] = c.block;
        mixer_close();
        FakeFileHandle *in = osd_fopen("game", "game.cfg", FT_CONFIG, 0);
        ASSERT_NE(in, nullptr);
        // Loading comes after the close and before the open, and the levels take effect as the
        // channels are reserved again.
        mixer_load_settings(in);
        osd_file_close(in);
        ASSERT_EQ(mixer_open(), 0);
        mixer_reserve_channel(100);
        mixer_reserve_channel(50);
        mixer_reserve_channel(25);
        // Levels are checked only after all three reservations, because a mismatch on the third
        // channel also resets the first two.
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(mixer_query_level(i), c.levels[i]) << i;
    }
}

}  // namespace
