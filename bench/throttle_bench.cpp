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
#include <ctime>

#include "dozerod_bench_run.h"
#include "oslayer/ticker.h"

namespace {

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
    throttle = with_throttle;
    RunCost cost;
    const double cpu0 = process_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    cost.ok = dozerod_bench_run::run(root, frames);
    cost.cpu = process_seconds() - cpu0;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    cost.emulated = frame_number() / 60.0;
    return cost;
}

void BM_CpuWhileThrottled(benchmark::State &state) {
    const std::string root = dozerod_bench_run::start("zovi_throttle_bench", true);
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    autoframeskip = 1;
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
    dozerod_bench_run::finish(root);
}
BENCHMARK(BM_CpuWhileThrottled)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
