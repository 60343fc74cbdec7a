// The sound interface: start, update, stop and their failures, the chip table, the frame clock
// and the four latches.
#include <gtest/gtest.h>

#include "fakes/fake_log.h"
#include "sound/mixer.h"
#include "sound/sndintrf.h"
#include "sound/os_stream_fake.h"
#include "sound/sound_support.h"

namespace {

class SoundInterface : public testing::Test {
protected:
    void SetUp() override {
        soundtest::setup_machine(60, 44100, false);
        soundtest::next_frame_samples = 735;
        mixer_load_settings(nullptr);
    }
    void TearDown() override { sound_system_stop(); }
};

TEST_F(SoundInterface, StartUpdateAndStopWithoutChips) {
    Machine->sample_set = reinterpret_cast<SampleSet *>(&soundtest::config);   // stale
    ASSERT_EQ(sound_system_start(), 0);
    EXPECT_EQ(Machine->sample_set, nullptr);
    EXPECT_EQ(fakes::count("osd_sound_stream_open"), 1);
    EXPECT_EQ(mixer_frame_sample_count(), 735);
    sound_system_reset();
    for (int i = 0; i < 3; i++) {
        soundtest::elapsed = 0.01;
        sound_system_update();
        EXPECT_EQ(soundtest::elapsed, 0.0);   // the frame clock restarts
    }
    EXPECT_EQ(fakes::count("osd_sound_stream_write"), 3);
    EXPECT_EQ(soundtest::rearms, 3);
    EXPECT_EQ(soundtest::frames.back(), std::vector<s16>(735, 0));   // a frame of silence

    sound_system_stop();
    EXPECT_EQ(fakes::count("osd_sound_stream_close"), 1);
    EXPECT_EQ(soundtest::releases, 1);
    EXPECT_EQ(fakes::count("sample_set_free"), 1);
    sound_system_stop();   // a second stop has nothing left to undo
    EXPECT_EQ(fakes::count("osd_sound_stream_close"), 1);
    EXPECT_EQ(soundtest::releases, 1);
}

TEST_F(SoundInterface, StartWithTheSoundOffStillHandsOutEmptyFrames) {
    Machine->sample_rate = 0;
    ASSERT_EQ(sound_system_start(), 0);
    sound_system_update();
    sound_system_update();
    EXPECT_EQ(fakes::count("osd_sound_stream_write"), 2);
    EXPECT_TRUE(soundtest::frames.back().empty());
}

TEST_F(SoundInterface, StartFailsCleanlyWithoutAFrameTimer) {
    soundtest::pool_exhausted = true;
    EXPECT_EQ(sound_system_start(), 1);
    EXPECT_EQ(fakes::count("osd_sound_stream_open"), 0);
    EXPECT_EQ(sound_frame_position(735), 0);
    sound_system_stop();
    EXPECT_EQ(fakes::count("osd_sound_stream_close"), 0);
}

TEST_F(SoundInterface, ChipTableIdsMustMatchTheirIndex) {
    EXPECT_EQ(sound_chip_table_verify(sound_chip_table, sound_chip_count), 0);
    const SoundChipInterface bad[] = {
        {0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {1, "First", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {5, "Second", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    EXPECT_EQ(sound_chip_table_verify(bad, 3), 1);
    const std::vector<std::string> expected = {
        "Sound #2 wrong ID 5: check enum SOUND_... in src/sndintrf!\n", "ID  0: \n",
        "ID  1: First\n"};
    EXPECT_EQ(fakes::log_lines, expected);
}

TEST_F(SoundInterface, EntryQueriesNeverReturnNull) {
    for (int type : {0, 1, 7, -1}) {
        SoundConfig entry = {type, nullptr};
        ASSERT_NE(sound_entry_name(&entry), nullptr);
        EXPECT_STREQ(sound_entry_name(&entry), "");
        EXPECT_EQ(sound_entry_chip_count(&entry), 0);
        EXPECT_EQ(sound_entry_clock(&entry), 0);
    }
    EXPECT_STREQ(sound_entry_name(nullptr), "");
}

TEST_F(SoundInterface, FramePositionScalesAndNeverPassesTheCount) {
    ASSERT_EQ(sound_system_start(), 0);
    struct Case {
        double elapsed;
        int count, expected;
    };
    const Case cases[] = {
        {1.0 / 120, 735, 367}, {0.02, 735, 735},       {1.0, 735, 735},    {1e9, 735, 735},
        {0.0, 735, 0},         {1.0 / 120, -735, -367}, {1e9, -735, -735}, {1.0 / 120, 0, 0},
    };
    for (const Case &c : cases) {
        soundtest::elapsed = c.elapsed;
        EXPECT_EQ(sound_frame_position(c.count), c.expected) << c.elapsed << " " << c.count;
    }
}

TEST_F(SoundInterface, LatchesWarnWhenAValueIsOverwrittenUnread) {
    // Latch 1 is fresh (value 0, never read): its first delivery of another value warns too.
    sound_latch_1_write(0, 0x12);
    EXPECT_EQ(soundtest::pending.size(), 1u);
    EXPECT_EQ(sound_latch_1_read(0), 0);   // not delivered before the timer fires
    fakes::log_lines.clear();
    soundtest::fire_pending();
    sound_latch_1_write(0, 0x34);
    soundtest::fire_pending();
    sound_latch_1_write(0, 0x34);   // the same value again: no warning
    soundtest::fire_pending();
    EXPECT_EQ(sound_latch_1_read(0), 0x34);
    sound_latch_1_write(0, 0x56);   // read since the last write: no warning
    soundtest::fire_pending();
    const std::vector<std::string> expected = {
        "Warning: sound latch written before being read. Previous: 12, new: 34\n"};
    EXPECT_EQ(fakes::log_lines, expected);
    EXPECT_EQ(sound_latch_1_read(0), 0x56);

    // Latch 4 reports its own previous value; a write keeps its low byte only.
    sound_latch_4_write(0, 0x177);
    soundtest::fire_pending();
    fakes::log_lines.clear();
    sound_latch_4_write(0, 0x99);
    soundtest::fire_pending();
    ASSERT_EQ(fakes::log_lines.size(), 1u);
    EXPECT_EQ(fakes::log_lines[0],
              "Warning: sound latch 4 written before being read. Previous: 77, new: 99\n");
}

TEST_F(SoundInterface, FirstDeliveriesToAFreshLatchBothWarn) {
    // A fresh latch: 0x12 then 0x34 without a read log two lines.
    sound_latch_2_write(0, 0x12);
    soundtest::fire_pending();
    sound_latch_2_write(0, 0x34);
    soundtest::fire_pending();
    const std::vector<std::string> expected = {
        "Warning: sound latch 2 written before being read. Previous: 00, new: 12\n",
        "Warning: sound latch 2 written before being read. Previous: 12, new: 34\n"};
    EXPECT_EQ(fakes::log_lines, expected);
}

TEST_F(SoundInterface, WordWritesClearsAndAFullTimerPool) {
    // A 16-bit write keeps the word's bits under the mask: 0x1234 and 0xabcd under 0xff00.
    sound_latch_3_write16(0, 0x1234, 0);
    soundtest::fire_pending();
    sound_latch_3_write16(0, 0xabcd, 0xff00);
    soundtest::fire_pending();
    EXPECT_EQ(sound_latch_3_read16(0, 0), 0x12cd);
    EXPECT_EQ(sound_latch_3_read(0), 0xcd);

    // A clear takes effect at once; a write still pending then overwrites it.
    sound_latch_set_idle_value(0x5a);
    sound_latch_3_write(0, 0x42);
    sound_latch_3_clear(0, 0);
    EXPECT_EQ(sound_latch_3_read(0), 0x5a);
    soundtest::fire_pending();
    EXPECT_EQ(sound_latch_3_read(0), 0x42);
    sound_latch_set_idle_value(0);

    // With no timer left, a write is delivered at once instead of being lost.
    soundtest::pool_exhausted = true;
    sound_latch_3_write(0, 0x77);
    EXPECT_EQ(sound_latch_3_read(0), 0x77);
}

}  // namespace
