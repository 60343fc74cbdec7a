// A memory search step over the Dozerod board's searchable RAM (2,304 bytes through
// cpu_space_read_byte and the real memory system), as one key press on the continue page makes
// it; and the texts of one frame of the watch display with all 20 watches on, 16 bytes each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "dozerod_bench_machine.h"
#include "drivers/dozerod.h"
#include "core/memory.h"
#include "oslayer/bitmap.h"
#include "core/run.h"

namespace {

// The machine, with the search tables built over its RAM once.
void start_machine() {
    if (bench_dozerod_memory_start())
        search_regions_build(0);
}

void BM_SearchStepDozerodRam(benchmark::State &state) {
    start_machine();
    search_energy_mode = 0;   // "E": every byte stays a candidate, so every step reads all of them
    for (SearchRegion &r : search_candidates)
        r.buffer.assign(r.buffer.size(), 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(search_step(3));
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * 2304);
}
BENCHMARK(BM_SearchStepDozerodRam);

void BM_WatchesTwentyBytes16(benchmark::State &state) {
    start_machine();
    for (int i = 0; i < WATCH_COUNT; i++) {
        watch_table[i] = CheatWatch{};
        watch_table[i].byte_count = 16;
        watch_table[i].address = static_cast<u32>(16 * i);
        watch_table[i].label_type = 1;
    }
    std::size_t total = 0;
    for (auto _ : state)
        for (const CheatWatch &w : watch_table)
            total += watch_text(w).size();
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_WatchesTwentyBytes16);

}  // namespace
