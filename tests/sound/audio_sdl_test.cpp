// The SDL2 audio device backend under SDL's disk and dummy drivers: a frame written through the
// OS stream reaches the device; a driver that cannot start leaves the game running silently.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"
#include "sound/sound_support.h"

extern int verbose;

namespace {

class SdlAudio : public testing::Test {
protected:
    void SetUp() override {
        audio_use_headless(0);
        soundtest::setup_machine(60, 44100, true);
        verbose = 0;
    }
    void TearDown() override { osd_sound_stream_close(); }

    // Waits until the device has played the first `bytes` bytes of the buffer after at least
    // one full turn (the first turn may have started before they were written).
    bool wait_until_played(u32 bytes) {
        u32 last = 0;
        int turns = 0;
        for (int i = 0; i < 1000; i++) {
            u32 play = 0;
            if (audio_buffer_position(&play, nullptr) != AUDIO_OK)
                return false;
            if (play < last)
                turns++;
            last = play;
            if (turns >= 1 && play > bytes + 4096)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

std::vector<s16> pattern_frame(int samples) {
    std::vector<s16> frame(2 * samples);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = (s16)(i * 37 + 11);
    return frame;
}

TEST_F(SdlAudio, AFrameReachesTheDiskDriver) {
    char path[] = "/tmp/zovi_audio_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);

    testing::internal::CaptureStderr();
    ASSERT_EQ(osd_sound_stream_open(1), 735);
    const std::vector<s16> frame = pattern_frame(735);
    EXPECT_GE(osd_sound_stream_write(frame.data()), 719);
    EXPECT_TRUE(wait_until_played(735 * 4));
    osd_sound_stream_close();
    // The disk driver announces itself; the stream reports nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Error"), std::string::npos);

    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expected(reinterpret_cast<const char *>(frame.data()), frame.size() * 2);
    EXPECT_NE(written.find(expected), std::string::npos) << written.size() << " bytes played";
    unlink(path);
}

TEST_F(SdlAudio, TheDummyDriverPlaysTheBuffer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    int count = osd_sound_stream_open(1);
    ASSERT_EQ(count, 735);
    u32 written = 0;
    for (int f = 0; f < 3; f++) {
        const std::vector<s16> frame = pattern_frame(count);   // the count last asked for
        written += (u32)count * 4;
        count = osd_sound_stream_write(frame.data());
        EXPECT_GE(count, 719);
        EXPECT_LE(count, 751);
    }
    EXPECT_TRUE(wait_until_played(written));
    osd_set_attenuation(-20);
    osd_set_sound_audible(0);
    osd_set_sound_audible(1);
    osd_sound_stream_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SdlAudio, NoDeviceMeansSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(osd_sound_stream_open(1), 735);
    const std::vector<s16> frame = pattern_frame(735);
    for (int f = 0; f < 3; f++)
        EXPECT_EQ(osd_sound_stream_write(frame.data()), 735);
    osd_sound_stream_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error creating DirectSound: 80004005\n");
}

}  // namespace
