// The profiler's section marks as the run loop places them around a CPU slice: the cost of an
// open-close pair with the profiler off (one flag test each) and on (two counter reads).
#include <benchmark/benchmark.h>

#include "profiler.h"

static void BM_ProfilerMarkPairOff(benchmark::State &state) {
    profiler_disable();
    int cpu = 0;
    for (auto _ : state) {
        profiler_section(PROFILER_CPU1 + (cpu & 7));
        benchmark::DoNotOptimize(cpu);
        profiler_section(PROFILER_END);
        cpu++;
    }
}
BENCHMARK(BM_ProfilerMarkPairOff);

static void BM_ProfilerMarkPairOn(benchmark::State &state) {
    profiler_enable();
    int cpu = 0;
    for (auto _ : state) {
        profiler_section(PROFILER_CPU1 + (cpu & 7));
        benchmark::DoNotOptimize(cpu);
        profiler_section(PROFILER_END);
        cpu++;
    }
    profiler_disable();
}
BENCHMARK(BM_ProfilerMarkPairOn);
