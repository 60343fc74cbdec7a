// Whole runs of the Dozerod test ROM set in-process, unthrottled, frame skip off: the run
// sequence, 6809, memory system, timers, Dozerod's video, palette and presentation, with the
// headless input devices and audio. Counter fps = emulated frames per second (the start-up, the
// ROM loading and the shutdown included). Argument: the window, 0 = the headless backend's
// canvas (the drawing a real window gets), 1 = SDL's offscreen driver (nothing is drawn: nobody
// sees it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "oslayer/fileio.h"
#include "integration/run_folders.h"
#include "oslayer/platform/audio.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/osdepend.h"
#include "romset/unzip.h"
#include "core/run.h"

namespace {

namespace fs = std::filesystem;

constexpr int KEY_O = 0x18, KEY_K = 0x25, KEY_ENTER = 0x1c;

// Before the game's first frame the start-up screens wait for keys: O and K for the notice, then
// Enter for the information screens, each held for two keyboard reads and let go for two.
void pass_startup_screens(int reads) {
    static const int keys[] = {KEY_O, KEY_K, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER};
    for (int k : {KEY_O, KEY_K, KEY_ENTER}) input_headless_set_key(k, 0);
    if (frame_number() > 0) return;
    const int step = reads / 2;
    if (step % 2 == 0 && step / 2 < 6) input_headless_set_key(keys[step / 2], 1);
}

void BM_DozerodRun(benchmark::State &state) {
    const int frames = 3000;
    const bool offscreen = state.range(0) == 1;
    char pattern[] = "/tmp/zovi_dozerod_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = pattern;
    run_folders::put_under(root);
    run_folders::set_path(rompath, ZOVI_TEST_ROMS);
    decompose_rom_sample_path(rompath, samplepath);
    core_options = CoreOptions{};
    core_options.skip_prompts = 1;   // the test set's CRCs are not the list's
    throttle = 0;
    autoframeskip = 0;
    frameskip = 0;
    if (offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    }
    input_devices_use_headless(1);
    host_window_use_headless(offscreen ? 0 : 1);
    audio_use_headless(1);

    int run = 0;
    for (auto _ : state) {
        // Each run starts as a first one: no configuration file, so the notice is shown again.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        stat_cache_flush();
        zipfile_cache_flush();
        input_headless_reset();
        input_headless_set_read_hook(pass_startup_screens);
        frames_to_run = frames;
        frame_counter = 0;
        force_escape = 0;
        if (game_run(0) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        run++;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(run) * frames, benchmark::Counter::kIsRate);
    input_headless_set_read_hook(nullptr);
    host_window_use_headless(0);
    zipfile_cache_flush();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
BENCHMARK(BM_DozerodRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
