// The profiler's section marks as the run loop places them around a CPU slice: the cost of an
// open-close pair with the profiler off (one flag test each) and on (two counter reads).
#include <benchmark/benchmark.h>

#include "ui/profiler.h"

namespace {

// Open-close pairs around a stand-in for a CPU slice, the CPU changing at every pair.
void mark_pairs(benchmark::State &state) {
    int cpu = 0;
    for (auto _ : state) {
        profiler_section(PROFILER_CPU1 + (cpu & 7));
        benchmark::DoNotOptimize(cpu);
        profiler_section(PROFILER_END);
        cpu++;
    }
}

}  // namespace

static void BM_ProfilerMarkPairOff(benchmark::State &state) {
    profiler_disable();
    mark_pairs(state);
}
BENCHMARK(BM_ProfilerMarkPairOff);

static void BM_ProfilerMarkPairOn(benchmark::State &state) {
    profiler_enable();
    mark_pairs(state);
    profiler_disable();
}
BENCHMARK(BM_ProfilerMarkPairOn);
