// Dozerod's test ROM set recorded and played back, in-process and headless: a run of 600 frames
// with a scripted trackball, buttons, a coin and a machine reset is recorded; played back from the
// NVRAM it started with and without any live input, it draws the same screens, and what it records
// meanwhile is the first log byte for byte; played back with frame skip it reads the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "dozerod/dozerod_run_harness.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/input_devices.h"

namespace {

namespace fs = std::filesystem;
using namespace dozerod_run;

constexpr int kLogHeader = 32;              // the game's name, zero-filled
constexpr int kResetAt = 300;               // the frame of the machine reset
const int kHashedFrames[] = {1, 60, 600};   // frames counted over the reset

struct Script {
    bool live_inputs = false;   // the trackball, buttons and coin are moved (the recording run)
    bool reset_done = false;
    int frames_before = 0, last_frame = 0;   // frames of the passes before a reset
    std::map<int, std::vector<u32>> hashes;  // frame -> CRC of each screen line
    std::vector<u32> strip;                  // the input strip's line 201 at the last hashed frame
};
Script script;

void read_hook(int reads) {
    // The start-up screens read their keys outside the ports, while emulated time stands still:
    // the log holds none of them.
    if (pass_startup_screens(reads)) return;
    // The frame counter starts again at a reset; the script counts on over it.
    const int frame = frame_number();
    if (frame < script.last_frame) script.frames_before += script.last_frame;
    script.last_frame = frame;
    const int elapsed = script.frames_before + frame;

    if (script.live_inputs) {
        input_headless_move_mouse(0, 2 + elapsed % 5, -1 - elapsed % 3);
        input_headless_set_key(KEY_LCTRL, (elapsed + 20) / 40 % 2);   // button 1: 40 frames held, 40 not
        input_headless_set_key(KEY_5, elapsed >= 100 && elapsed < 104);
        input_headless_set_key(KEY_1, elapsed >= 150 && elapsed < 153);
    }
    // The reset is the user interface's, not a port's: both runs ask for it.
    if (elapsed == kResetAt && !script.reset_done) {
        script.reset_done = true;
        machine_reset_request();
    }
    for (int f : kHashedFrames)
        if (f == elapsed && !script.hashes.count(f)) {
            script.hashes[f] = screen_hash();
            script.strip = screen_line_colours(201);
        }
}

// Opens a log as the front end does: a recording gets the 32-byte header, a playback is read
// past it.
FakeFileHandle *open_log(const char *name, bool write) {
    FakeFileHandle *file = osd_fopen(name, nullptr, FT_INPUT_LOG, write ? 1 : 0);
    if (!file) return nullptr;
    char header[kLogHeader] = {};
    if (write) {
        std::strncpy(header, driver_table[0]->name, kLogHeader - 1);
        osd_file_write(file, header, kLogHeader);
    } else {
        osd_file_read(file, header, kLogHeader);
    }
    return file;
}

class DozerodRecord : public Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        mouse = 1;
    }
    void TearDown() override {
        close_logs();
        mouse = 0;
        frameskip = 0;
        Fixture::TearDown();
    }
    static void fresh_script(bool live_inputs) {
        script = Script{};
        script.live_inputs = live_inputs;
        script_with(read_hook);
        input_headless_set_devices(1, 1, 0);
    }
    // The NVRAM folder back as the recording found it.
    void restore_nvram() {
        fs::remove_all(root + "/nvram");
        fs::copy(root + "/nvram-before", root + "/nvram", fs::copy_options::recursive);
    }
    static void close_logs() {
        for (FakeFileHandle **file : {&core_options.record_file, &core_options.playback_file}) {
            if (*file) osd_file_close(*file);
            *file = nullptr;
        }
    }
};

TEST_F(DozerodRecord, APlaybackFromTheSameNvramDrawsTheRecordedRunAndRecordsTheSameLog) {
    // A first run leaves a boot count in NVRAM; the folder is kept as the recording found it.
    fresh_script(false);
    ASSERT_EQ(run(30), 0) << console;
    ASSERT_TRUE(fs::exists(root + "/nvram/dozerod.nv")) << console;
    fs::copy(root + "/nvram", root + "/nvram-before", fs::copy_options::recursive);

    fresh_script(true);
    core_options.record_file = open_log("run1", true);
    ASSERT_NE(core_options.record_file, nullptr);
    ASSERT_EQ(run(600), 0) << console;
    close_logs();
    const std::map<int, std::vector<u32>> recorded = script.hashes;
    ASSERT_EQ(recorded.size(), 3u) << console;
    ASSERT_TRUE(script.reset_done);
    // The scripted controls reached the machine: at frame 600 the trackball's bytes (pixels
    // 0-63 of the strip) have bits set, and button 1 is held, a clear bit in the buttons' byte
    // (pixels 64-95), whose bits are all set at rest.
    ASSERT_EQ(script.strip.size(), 256u);
    const std::set<u32> trackball(script.strip.begin(), script.strip.begin() + 64);
    const std::set<u32> buttons(script.strip.begin() + 64, script.strip.begin() + 96);
    EXPECT_EQ(trackball.size(), 2u);
    EXPECT_EQ(buttons.size(), 2u);

    const std::vector<u8> first_log = read_file(root + "/inp/run1.inp");
    // The header, a block of 20 values at init and at every frame, one value per trackball read.
    ASSERT_GT(first_log.size(), static_cast<size_t>(kLogHeader + 600 * 40)) << console;

    restore_nvram();
    fresh_script(false);
    core_options.playback_file = open_log("run1", false);
    ASSERT_NE(core_options.playback_file, nullptr);
    core_options.record_file = open_log("run2", true);
    ASSERT_NE(core_options.record_file, nullptr);
    ASSERT_EQ(run(600), 0) << console;
    close_logs();

    ASSERT_EQ(script.hashes.size(), 3u) << console;
    for (int f : kHashedFrames) {
        const std::vector<u32> &a = recorded.at(f), &b = script.hashes.at(f);
        ASSERT_EQ(a.size(), 240u);
        ASSERT_EQ(b.size(), 240u);
        for (int y = 0; y < 240; y++) EXPECT_EQ(b[y], a[y]) << "frame " << f << " line " << y;
    }
    const std::vector<u8> second_log = read_file(root + "/inp/run2.inp");
    EXPECT_EQ(second_log.size(), first_log.size());
    EXPECT_TRUE(second_log == first_log);

    // Frame skip leaves the emulated run as it was: a playback that skips 6 frames in 12 reads
    // the ports in the same order and sees the same values; it runs longer to the frame limit,
    // which counts the frames shown, and records the live controls after the log's end.
    restore_nvram();
    fresh_script(false);
    frameskip = 6;
    core_options.playback_file = open_log("run1", false);
    core_options.record_file = open_log("run3", true);
    ASSERT_NE(core_options.record_file, nullptr);
    ASSERT_EQ(run(600), 0) << console;
    close_logs();
    const std::vector<u8> third_log = read_file(root + "/inp/run3.inp");
    ASSERT_GE(third_log.size(), first_log.size());
    EXPECT_TRUE(std::equal(first_log.begin(), first_log.end(), third_log.begin()));
}

}  // namespace
