// Whole runs of the Dozerod test ROM set in-process, as the run benchmarks make them: a fresh
// folder for each run (so the notice shows, as on a first run), the test set on the ROM path,
// the headless input devices and audio, and the start-up screens passed by keys fed at the
// keyboard reads.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/coreopts.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/run.h"
#include "integration/run_folders.h"
#include "oslayer/config.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "romset/unzip.h"

namespace dozerod_bench_run {

// Before the game's first frame the start-up screens wait for keys: O and K for the notice, then
// Enter for the information screens, each held for two keyboard reads and let go for two.
inline void pass_startup_screens(int reads) {
    constexpr int KEY_O = 0x18, KEY_K = 0x25, KEY_ENTER = 0x1c;
    static const int keys[] = {KEY_O, KEY_K, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER};
    for (int k : {KEY_O, KEY_K, KEY_ENTER}) input_headless_set_key(k, 0);
    if (frame_number() > 0) return;
    const int step = reads / 2;
    if (step % 2 == 0 && step / 2 < 6) input_headless_set_key(keys[step / 2], 1);
}

// Makes the run folder under /tmp and sets the options, the paths and the devices up; an empty
// string when no folder could be made. offscreen: SDL's offscreen window (nothing is drawn),
// else the headless backend's canvas.
inline std::string start(const char *name, bool offscreen) {
    std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    run_folders::put_under(pattern);
    run_folders::set_path(rompath, ZOVI_TEST_ROMS);
    decompose_rom_sample_path(rompath, samplepath);
    core_options = CoreOptions{};
    core_options.skip_prompts = 1;   // the test set's CRCs are not the list's
    frameskip = 0;
    if (offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    }
    input_devices_use_headless(1);
    host_window_use_headless(offscreen ? 0 : 1);
    audio_use_headless(1);
    return pattern;
}

// One run of the given frames from an empty folder: true when the game ran.
inline bool run(const std::string &root, int frames) {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    stat_cache_flush();
    zipfile_cache_flush();
    input_headless_reset();
    input_headless_set_read_hook(pass_startup_screens);
    frames_to_run = frames;
    frame_counter = 0;
    force_escape = 0;
    return game_run(0) == 0;
}

// Puts the devices back and removes the folder.
inline void finish(const std::string &root) {
    input_headless_set_read_hook(nullptr);
    host_window_use_headless(0);
    zipfile_cache_flush();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace dozerod_bench_run
