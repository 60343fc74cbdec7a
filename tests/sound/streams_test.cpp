// Sound streams: due counts, frame updates and catch-ups, the RC low-pass against a step
// response computed here, multi-output streams and slow streams that run ahead of the frame.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_log.h"
#include "sound/mixer.h"
#include "sound/sndintrf.h"
#include "sound/os_stream_fake.h"
#include "sound/reference.h"
#include "sound/sound_support.h"
#include "sound/streams.h"

using soundtest::frames;

namespace {

struct Call {
    int param;
    int offset;   // where the callback was asked to write, from the buffer's start
    int length;
};
std::vector<Call> calls;
int next_value;          // the ramp the callback writes continues across calls
s16 constant_value;      // written instead while nonzero
bool alternate;          // writes -32768, 32767, ... instead

void fill(int param, s16 *buffer, int length) {
    calls.push_back({param, (int)(buffer - stream_slots[param].buffer), length});
    for (int i = 0; i < length; i++) {
        if (alternate)
            buffer[i] = (next_value++ & 1) ? 32767 : -32768;
        else
            buffer[i] = constant_value ? constant_value : (s16)(next_value++);
    }
}

class Streams : public testing::Test {
protected:
    void SetUp() override { open(44100, false); }
    // The sound system started with no chips: the mixer and the streams are open, and the sound
    // clock runs from the fake frame timer.
    void open(int rate, bool stereo) {
        sound_system_stop();
        soundtest::setup_machine(60, rate, stereo);
        soundtest::next_frame_samples = 735;
        mixer_load_settings(nullptr);
        ASSERT_EQ(sound_system_start(), 0);
        calls.clear();
        next_value = 1;
        constant_value = 0;
        alternate = false;
    }
    void TearDown() override { sound_system_stop(); }
    // Sets the sound clock so that 368 due samples scale to `position`.
    void at_position(double position) { soundtest::elapsed = (position + 0.5) / (368 * 60.0); }
    std::vector<s16> frame() {
        sound_system_update();
        return frames.back();
    }
};

TEST_F(Streams, FrameUpdateMakesTheRestOfTheFrame) {
    const int ch = stream_create("test", 100, 22050, 0, fill);
    ASSERT_EQ(ch, 0);
    EXPECT_STREQ(mixer_query_channel_name(ch), "test");
    EXPECT_EQ(stream_slots[ch].us_per_sample, 45);
    EXPECT_EQ(mixer_stream_samples_due(ch, 22050), 368);
    const std::vector<s16> out = frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].offset, 0);
    EXPECT_EQ(calls[0].length, 368);
    EXPECT_EQ(stream_slots[ch].samples_done, 0);
    for (int i = 0; i < 735; i++)
        ASSERT_EQ(out[i], i / 2 + 1) << i;
}

TEST_F(Streams, CatchUpWaitsForItsMinimumInterval) {
    const int ch = stream_create("test", 100, 22050, 0, fill);
    at_position(22);   // 22 x 45 us = 990 us: not yet worth a call
    stream_catch_up(ch, 1000);
    EXPECT_TRUE(calls.empty());
    at_position(23);
    stream_catch_up(ch, 1000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].offset, 0);
    EXPECT_EQ(calls[0].length, 23);
    at_position(40);
    stream_catch_up(ch, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].offset, 23);
    EXPECT_EQ(calls[1].length, 17);
    at_position(30);   // behind what was made: nothing
    stream_catch_up(ch, 0);
    EXPECT_EQ(calls.size(), 2u);

    // The frame end makes the rest after what the catch-ups made; the frame holds all of it,
    // in order.
    const std::vector<s16> out = frame();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].offset, 40);
    EXPECT_EQ(calls[2].length, 328);
    EXPECT_EQ(stream_slots[ch].samples_done, 0);
    for (int i = 0; i < 735; i++)
        ASSERT_EQ(out[i], i / 2 + 1) << i;
}

TEST_F(Streams, RcLowPassFollowsTheStepResponse) {
    const s64 k = soundtest::reference_rc_k(10000, 10000, 0, 10000, 22050);
    EXPECT_EQ(soundtest::reference_rc_k(10000, 10000, 0, 10000, 44100), 41640);

    struct Case {
        const char *what;
        bool catch_up;
        bool alternating;
    };
    for (const Case &c : {Case{"step", false, false}, Case{"step with a catch-up", true, false},
                          Case{"full-scale alternation", false, true}}) {
        SCOPED_TRACE(c.what);
        open(44100, false);
        const int ch = stream_create("rc", 100, 22050, 0, fill);
        stream_rc_filter_params(ch, 10000, 10000, 0, 10000);
        constant_value = c.alternating ? 0 : 10000;
        alternate = c.alternating;
        s32 last = 0;
        for (int f = 0; f < 2; f++) {
            if (c.catch_up) {
                at_position(23);
                stream_catch_up(ch, 0);
            }
            std::vector<s16> input(368);
            for (int i = 0; i < 368; i++)
                input[i] = c.alternating ? ((i & 1) ? -32768 : 32767) : 10000;
            frame();
            const std::vector<s16> expected = soundtest::reference_rc(input, k, last);
            for (int i = 0; i < 368; i++)
                ASSERT_EQ(stream_slots[ch].buffer[i], expected[i]) << "frame " << f << " " << i;
            EXPECT_EQ(stream_slots[ch].filter_last, expected.back());
            last = expected.back();
        }
    }

    // The same low-pass over a block of the caller's, and none without a capacitor.
    open(44100, false);
    const int ch = stream_create("rc", 100, 22050, 0, fill);
    stream_rc_filter_params(ch, 10000, 10000, 0, 10000);
    std::vector<s16> block(50, -20000);
    stream_apply_rc_filter(ch, block.data(), 50, 22050);
    EXPECT_EQ(block, soundtest::reference_rc(std::vector<s16>(50, -20000), k, 0));
    stream_rc_filter_params(ch, 10000, 10000, 0, 0);
    constant_value = 777;
    frame();
    for (int i = 0; i < 368; i++)
        ASSERT_EQ(stream_slots[ch].buffer[i], 777) << i;
}

void fill_pair(int param, s16 **buffers, int length) {
    calls.push_back({param, (int)(buffers[0] - stream_slots[0].buffer), length});
    EXPECT_EQ(buffers[1] - stream_slots[1].buffer, buffers[0] - stream_slots[0].buffer);
    for (int i = 0; i < length; i++) {
        buffers[0][i] = (s16)(next_value + i);
        buffers[1][i] = (s16)(-(next_value + i));
    }
    next_value += length;
}

TEST_F(Streams, MultiOutputStreamFeedsConsecutiveChannels) {
    open(44100, true);
    const char *names[2] = {"out L", "out R"};
    const int levels[2] = {MIXER_LEVEL_WORD(100, MIXER_PAN_LEFT, 0),
                           MIXER_LEVEL_WORD(100, MIXER_PAN_RIGHT, 0)};
    const int first = stream_create_multi_output(2, names, levels, 22050, 7, fill_pair);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(stream_slots[0].outputs, 2);
    EXPECT_STREQ(mixer_query_channel_name(0), "out L (Lt)");
    EXPECT_STREQ(mixer_query_channel_name(1), "out R (Rt)");
    at_position(10);
    stream_catch_up(first, 0);
    EXPECT_EQ(stream_slots[1].samples_done, 10);
    const std::vector<s16> out = frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].param, 7);
    EXPECT_EQ(calls[1].offset, 10);
    EXPECT_EQ(calls[1].length, 358);
    EXPECT_EQ(stream_slots[0].samples_done, 0);
    EXPECT_EQ(stream_slots[1].samples_done, 0);
    for (int i = 0; i < 735; i++) {
        ASSERT_EQ(out[2 * i], i / 2 + 1) << i;
        ASSERT_EQ(out[2 * i + 1], -(i / 2 + 1)) << i;
    }
}

TEST_F(Streams, SlowStreamRunningAheadOfTheFrameStaysBounded) {
    // At 50 Hz each source sample covers 886 output samples, more than a frame: the channel
    // runs ahead, gets nothing due while it is a whole frame ahead, and plays without a gap.
    const int ch = stream_create("slow", 100, 50, 0, fill);
    constant_value = 1000;
    for (int f = 0; f < 300; f++) {
        const int due = mixer_stream_samples_due(ch, 50);
        ASSERT_GE(due, 0);
        ASSERT_LE(due, 2);
        const std::vector<s16> out = frame();
        ASSERT_EQ(out, std::vector<s16>(735, 1000)) << "frame " << f;
        ASSERT_LT(mixer_channels[ch].samples_this_frame, 886) << "frame " << f;
    }
    for (const Call &c : calls) {
        ASSERT_GT(c.length, 0);
        ASSERT_LE(c.length, 2);
    }
}

TEST_F(Streams, SoundOffMakesNothing) {
    open(0, false);
    const int ch = stream_create("off", 100, 22050, 0, fill);
    at_position(100);
    stream_catch_up(ch, 0);
    frame();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(frames.back().empty());
}

}  // namespace
