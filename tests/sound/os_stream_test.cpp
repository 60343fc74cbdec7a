// The OS audio stream over the headless audio backend: buffer sizing, the count sequences
// against a play cursor the test sets, wrapped writes, volume, failures and sound off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"
#include "oslayer/platform/ostime.h"
#include "sound/sound_support.h"

// The options the stream reads.
int verbose = 0;
int throttle = 1;
int volume = 0;

namespace {

class OsStream : public testing::Test {
protected:
    void SetUp() override {
        audio_use_headless(1);
        audio_headless_reset();
        verbose = 0;
        throttle = 1;
        volume = 0;
    }
    void TearDown() override {
        osd_sound_stream_close();
        audio_headless_reset();
        if (ostime_virtual_active())
            ostime_virtual_end();
    }

    int open(float frame_rate, int rate, bool stereo) {
        soundtest::setup_machine(frame_rate, rate, stereo);
        block_align = stereo ? 4 : 2;
        write_cursor = 0;
        count = osd_sound_stream_open(stereo);
        return count;
    }
    u32 buffer_size() {
        u32 bytes = 0;
        audio_headless_buffer(&bytes);
        return bytes;
    }
    // Writes one frame of `count` samples with `queued` bytes ahead of the play cursor (or the
    // cursor left as it is for a negative value); returns the next count.
    int write(int queued, s16 value = 0) {
        const u32 size = buffer_size();
        if (queued >= 0 && size)
            audio_headless_set_play_cursor((write_cursor + size - (u32)queued) % size);
        std::vector<s16> frame((size_t)count * block_align / 2, value);
        if (size && !lock_fails)   // a failed lock writes nothing
            write_cursor = (write_cursor + (u32)count * block_align) % size;
        count = osd_sound_stream_write(frame.data());
        return count;
    }

    bool lock_fails = false;
    int block_align = 4;
    u32 write_cursor = 0;
    int count = 0;
};

TEST_F(OsStream, BufferSizeAndSteadyCountsInTheBand) {
    struct Case {
        float frame_rate;
        int rate;
        bool stereo;
        u32 size;
        int first;
    };
    for (const Case &c : {Case{60, 44100, true, 65536, 735}, Case{60, 22050, false, 16384, 367},
                          Case{57, 44100, false, 33792, 773}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.frame_rate);
        audio_headless_reset();
        EXPECT_EQ(open(c.frame_rate, c.rate, c.stereo), c.first);
        EXPECT_EQ(buffer_size(), c.size);
        EXPECT_TRUE(audio_headless_playing());
        const AudioFormat format = audio_headless_output_format();
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_EQ(format.bits, 16);
        EXPECT_EQ(format.channels, c.stereo ? 2 : 1);
        osd_sound_stream_close();
    }

    // 44100 Hz at 60 frames per second, queued kept within 13107 .. 26214 bytes.
    open(60, 44100, true);
    for (int queued : {13107, 20000, 26214, 15000})
        EXPECT_EQ(write(queued), 735) << queued;
}

TEST_F(OsStream, FractionIsCarriedFromFrameToFrame) {
    throttle = 0;   // no adjustment: the counts are the carried-fraction counts
    EXPECT_EQ(open(57, 44100, true), 773);
    std::vector<int> counts;
    for (int i = 0; i < 6; i++)
        counts.push_back(write(100));   // far below the band, ignored without the throttle
    EXPECT_EQ(counts, (std::vector<int>{774, 774, 773, 774, 774, 773}));
}

TEST_F(OsStream, CountsFollowTheWaterMarks) {
    open(60, 44100, true);
    // Below the low water mark for 20 frames: +1, +2, ... +16, then +16.
    for (int k = 1; k <= 20; k++)
        ASSERT_EQ(write(1000), 735 + (k < 16 ? k : 16)) << k;
    // Back in the band: the adjustment holds for 10 frames and ends at the 11th.
    for (int k = 1; k <= 10; k++)
        ASSERT_EQ(write(20000), 751) << k;
    EXPECT_EQ(write(20000), 735);
    EXPECT_EQ(write(20000), 735);
    // Above the high water mark: -1, -2, ... -15, then -16.
    for (int k = 1; k <= 20; k++)
        ASSERT_EQ(write(40000), 735 - (k <= 15 ? k : 16)) << k;
    // The band is taken strictly: the marks themselves are inside.
    for (int k = 1; k <= 11; k++)
        write(13107);
    EXPECT_EQ(write(26214), 735);
}

TEST_F(OsStream, PlaybackFromTheStartCountsShortUntilTheQueueDrains) {
    // The play cursor follows the virtual clock from offset 0, where the write cursor starts
    // too: the queue counts as the whole buffer, so the frames run 1, 2, ... 16 samples short
    // and stay 16 short until the queue has fallen below the high water mark.
    ostime_virtual_begin(1000, 0, 1, 0);
    open(60, 44100, true);
    std::vector<int> counts;
    int back_in_band = -1;
    for (int f = 0; f < 1500 && back_in_band < 0; f++) {
        ostime_virtual_advance(f % 3 == 0 ? 16 : 17);   // 50 ms every 3 frames
        counts.push_back(write(-1));
        if (counts.back() == 735 && f > 20)
            back_in_band = f;
    }
    for (int k = 1; k <= 16; k++)
        EXPECT_EQ(counts[k - 1], 735 - k) << k;
    for (int f = 16; f < 100; f++)
        ASSERT_EQ(counts[f], 719) << f;
    EXPECT_GT(back_in_band, 100);
}

TEST_F(OsStream, WrappedWriteIsSplitIntoTwoRegions) {
    open(60, 44100, true);
    // 22 frames of 2940 bytes reach offset 64680; the 23rd wraps: 856 bytes at the end, 2084
    // at the start.
    for (int f = 0; f < 23; f++)
        ASSERT_EQ(write(20000, (s16)(f + 1)), 735);
    u32 size = 0;
    const u8 *buffer = audio_headless_buffer(&size);
    auto sample_at = [&](u32 offset) {
        s16 s;
        memcpy(&s, buffer + offset, 2);
        return s;
    };
    EXPECT_EQ(sample_at(64678), 22);
    for (u32 offset = 64680; offset < 65536; offset += 2)
        ASSERT_EQ(sample_at(offset), 23) << offset;
    for (u32 offset = 0; offset < 2084; offset += 2)
        ASSERT_EQ(sample_at(offset), 23) << offset;
    EXPECT_EQ(sample_at(2084), 1);   // the first frame's remainder is still there
    EXPECT_EQ(write_cursor, 2084u);
}

TEST_F(OsStream, AttenuationAndMute) {
    volume = -12;
    open(60, 44100, true);
    EXPECT_EQ(osd_get_attenuation(), -12);
    EXPECT_EQ(audio_headless_volume(), -1200);
    struct Case {
        int db, stored, hundredths;
    };
    for (const Case &c : {Case{-40, -32, -3200}, Case{5, 0, 0}, Case{-10, -10, -1000}}) {
        osd_set_attenuation(c.db);
        EXPECT_EQ(osd_get_attenuation(), c.stored);
        EXPECT_EQ(audio_headless_volume(), c.hundredths);
    }
    osd_set_sound_audible(0);
    EXPECT_EQ(audio_headless_volume(), AUDIO_VOLUME_MIN);
    osd_set_sound_audible(1);
    EXPECT_EQ(audio_headless_volume(), -1000);
}

TEST_F(OsStream, SoundOffOpensNothing) {
    verbose = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(open(60, 0, true), 0);
    EXPECT_EQ(audio_headless_buffer(nullptr), nullptr);
    for (int i = 0; i < 120; i++)
        EXPECT_EQ(write(-1), 0);
    osd_sound_stream_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(OsStream, EveryFailedStepIsReportedAndTheGameRunsSilently) {
    struct Case {
        AudioCall call;
        const char *message;
    };
    const Case cases[] = {
        {AUDIO_CALL_DEVICE_OPEN, "Error creating DirectSound: 88780032\n"},
        {AUDIO_CALL_OUTPUT_OPEN, "Error creating primary buffer: 88780032\n"},
        {AUDIO_CALL_SET_FORMAT, "Error setting primary format: 88780032\n"},
        {AUDIO_CALL_GET_FORMAT, "Error getting primary format: 88780032\n"},
        {AUDIO_CALL_BUFFER_CREATE, "Error creating DirectSound buffer: 88780032\n"},
        {AUDIO_CALL_LOCK, "Error locking stream buffer: 88780032\n"},
        {AUDIO_CALL_PLAY, "Error playing: 88780032\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        audio_headless_reset();
        audio_headless_fail(c.call, 0x88780032u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(open(60, 44100, true), 735);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(audio_headless_buffer(nullptr), nullptr);
        EXPECT_FALSE(audio_headless_playing());
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(write(-1), 735);
        osd_sound_stream_close();
    }
}

TEST_F(OsStream, UnderflowsAndOverflowsAreCountedAfterTheFirstHundredFrames) {
    verbose = 1;
    testing::internal::CaptureStderr();
    open(60, 44100, true);
    audio_headless_fail(AUDIO_CALL_LOCK, AUDIO_ERR_FAILED);
    lock_fails = true;
    for (int i = 0; i < 100; i++)   // not counted
        write(20000);
    for (int i = 0; i < 10; i++)
        write(20000);
    audio_headless_fail(AUDIO_CALL_LOCK, AUDIO_OK);
    lock_fails = false;
    for (int i = 0; i < 5; i++)
        write(65000);   // the frame runs past the play cursor
    osd_sound_stream_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Primary buffer: 44100 Hz, 16 bits, 2 channels\n"
              "Sound buffer: overflows=5 underflows=10\n");
}

}  // namespace
