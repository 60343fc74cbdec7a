// The processor time a throttled game takes: the Dozerod test ROM set run in-process in SDL's
// offscreen window (the run sequence, 6809, video, palette, presentation and UI; nothing is drawn,
// nobody sees it), for about 10 emulated seconds throttled to the game's 60 frames per second, and
// the same run unthrottled, side by side in each iteration.
//
// Counters, per emulated second: cpu_throttled and cpu_unthrottled (processor seconds of the
// whole process), wall_throttled (seconds of real time: about 1 when the throttle keeps time), and
// throttled_share = cpu_throttled / wall_throttled, the share of one core that a throttled game
// keeps busy (near 1.0 for a throttle that spins, near cpu_unthrottled for one that sleeps).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/run.h"
#include "oslayer/fileio.h"
#include "integration/run_folders.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/ticker.h"
#include "romset/unzip.h"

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

double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct RunCost {
    double cpu = 0, wall = 0, emulated = 0;   // seconds
    bool ok = false;
};

// One run of the game from a fresh folder (the notice shown, as on a first run) for the frames.
RunCost run_game(const std::string &root, int with_throttle, int frames) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
    stat_cache_flush();
    zipfile_cache_flush();
    input_headless_reset();
    input_headless_set_read_hook(pass_startup_screens);
    throttle = with_throttle;
    frames_to_run = frames;
    frame_counter = 0;
    force_escape = 0;
    RunCost cost;
    const double cpu0 = process_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    cost.ok = game_run(0) == 0;
    cost.cpu = process_seconds() - cpu0;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    cost.emulated = frame_number() / 60.0;
    return cost;
}

void BM_CpuWhileThrottled(benchmark::State &state) {
    char pattern[] = "/tmp/zovi_throttle_bench_XXXXXX";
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
    autoframeskip = 1;
    frameskip = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    input_devices_use_headless(1);
    host_window_use_headless(0);
    audio_use_headless(1);
    tick_reader();   // the counter's rate is measured once, outside the runs

    // About 10 emulated seconds: the frame limit counts from the first emulated second on.
    const int frames = 540;
    RunCost throttled, unthrottled;
    int runs = 0;
    for (auto _ : state) {
        const RunCost t = run_game(root, 1, frames);
        const RunCost u = run_game(root, 0, frames);
        if (!t.ok || !u.ok || t.emulated <= 0 || u.emulated <= 0) {
            state.SkipWithError("the run failed");
            break;
        }
        throttled.cpu += t.cpu, throttled.wall += t.wall, throttled.emulated += t.emulated;
        unthrottled.cpu += u.cpu, unthrottled.wall += u.wall, unthrottled.emulated += u.emulated;
        state.SetIterationTime(t.wall + u.wall);
        runs++;
    }
    if (runs > 0) {
        state.counters["emulated_s"] = throttled.emulated / runs;
        state.counters["cpu_throttled"] = throttled.cpu / throttled.emulated;
        state.counters["cpu_unthrottled"] = unthrottled.cpu / unthrottled.emulated;
        state.counters["wall_throttled"] = throttled.wall / throttled.emulated;
        state.counters["throttled_share"] = throttled.cpu / throttled.wall;
    }
    input_headless_set_read_hook(nullptr);
    zipfile_cache_flush();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
BENCHMARK(BM_CpuWhileThrottled)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
