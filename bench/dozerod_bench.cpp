// Whole runs of the Dozerod test ROM set in-process, unthrottled, frame skip off: the run
// sequence, 6809, memory system, timers, Dozerod's video, palette and presentation, with the
// headless input devices and audio. Counter fps = emulated frames per second (the start-up, the
// ROM loading and the shutdown included). Argument: the window, 0 = the headless backend's
// canvas (the drawing a real window gets), 1 = SDL's offscreen driver (nothing is drawn: nobody
// sees it).
#include <benchmark/benchmark.h>

#include "dozerod_bench_run.h"

namespace {

void BM_DozerodRun(benchmark::State &state) {
    const int frames = 3000;
    const bool offscreen = state.range(0) == 1;
    const std::string root = dozerod_bench_run::start("zovi_dozerod_bench", offscreen);
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    throttle = 0;
    autoframeskip = 0;

    int run = 0;
    for (auto _ : state) {
        if (!dozerod_bench_run::run(root, frames)) {
            state.SkipWithError("the run failed");
            break;
        }
        run++;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(run) * frames, benchmark::Counter::kIsRate);
    dozerod_bench_run::finish(root);
}
BENCHMARK(BM_DozerodRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
