// The shared part of the whole-run tests of the Dozerod test ROM set.
#include "dozerod/dozerod_run_harness.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "oslayer/fileio.h"
#include "integration/run_folders.h"
#include "oslayer/platform/audio.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/screen.h"
#include "oslayer/osdepend.h"
#include "romset/unzip.h"
#include "core/run.h"

// Fixture::SetUp clears throttle, and Fixture::run sets frames_to_run before each run.
extern int throttle;
extern int frames_to_run;

namespace dozerod_run {

namespace {

namespace fs = std::filesystem;

// Once set, it stays set over a machine reset, where the frame counter starts again, so the
// start-up keys are not pressed a second time. Only script_with clears it.
bool game_started;   // the start-up screens are passed

}  // namespace

std::vector<u32> screen_line_colours(int y) {
    std::vector<u32> colours;
    const PixelBitmap *b = Machine->screen_bitmap;
    if (!b || y < 0 || y >= b->height) return colours;
    for (int x = 0; x < b->width; x++) {
        u8 r, g, bl;
        // Each pixel is read as one byte, so this holds for an 8-bit screen bitmap only.
        osd_read_pen_rgb(static_cast<const u8 *>(b->line[y])[x], &r, &g, &bl);
        colours.push_back(static_cast<u32>(r << 16 | g << 8 | bl));
    }
    return colours;
}

std::vector<u32> screen_hash() {
    std::vector<u32> lines;
    const PixelBitmap *b = Machine->screen_bitmap;
    if (!b) return lines;
    for (int y = 0; y < b->height; y++) {
        std::vector<u8> rgb;
        // Each colour is split into red, green and blue bytes, so the CRC does not depend on the
        // host's byte order. One CRC per line lets a test leave out lines that may change.
        for (u32 c : screen_line_colours(y))
            rgb.insert(rgb.end(), {static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c)});
        lines.push_back(static_cast<u32>(crc32(0L, rgb.data(), static_cast<uInt>(rgb.size()))));
    }
    return lines;
}

std::vector<u8> read_file(const std::string &path) {
    // A file that can't be opened gives an empty vector, the same as an empty file; callers check
    // the size.
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pass_startup_screens(int reads) {
    if (game_started) return false;
    if (frame_number() <= 0) {
        static const int keys[] = {KEY_O, KEY_K, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER};
        // Each key takes four reads, two down and two up: reads 0-1 press O, 4-5 press K and 8-9
        // the first Enter. From read 24 on nothing is pressed.
        const int step = reads / 2;
        for (int k : {KEY_O, KEY_K, KEY_ENTER}) input_headless_set_key(k, 0);
        if (step % 2 == 0 && step / 2 < 6) input_headless_set_key(keys[step / 2], 1);
        return true;
    }
    game_started = true;
    for (int k : {KEY_O, KEY_K, KEY_ENTER}) input_headless_set_key(k, 0);
    return false;
}

void Fixture::SetUp() {
    char pattern[] = "/tmp/zovi_dozerod_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The folders move under the new root first; the caches are then flushed so that nothing found
    // by an earlier test is used for these paths.
    run_folders::put_under(root);
    run_folders::set_path(rompath, ZOVI_TEST_ROMS);
    decompose_rom_sample_path(rompath, samplepath);
    stat_cache_flush();
    zipfile_cache_flush();
    core_options = CoreOptions{};
    // Must follow the assignment above, which would put it back to its default.
    core_options.skip_prompts = 1;   // the test set's CRCs are not the list's
    throttle = 0;
    input_devices_use_headless(1);
    host_window_use_headless(1);
    audio_use_headless(1);
}

void Fixture::TearDown() {
    input_headless_set_read_hook(nullptr);
    zipfile_cache_flush();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void Fixture::script_with(void (*hook)(int reads)) {
    game_started = false;
    input_headless_reset();
    input_headless_set_read_hook(hook);
}

int Fixture::run(int frames) {
    frames_to_run = frames;
    // Left from an earlier run in the same process, the count would carry over into this one's.
    frame_counter = 0;
    force_escape = 0;   // the frame limit of the run before ended it through here
    testing::internal::CaptureStdout();
    const int result = game_run(0);
    console = testing::internal::GetCapturedStdout();
    return result;
}

}  // namespace dozerod_run
