// Emulated 6809 cycles per host second for an assembled instruction mix (bench/m6809_mix.a09)
// running through the real memory system, with the program in RAM and in ROM.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "m6809/harness.h"

namespace {

void run_mix(benchmark::State &state, bool from_rom) {
    m6809test::Harness::Options options;
    // The rows must be in the options before the harness is built from them. The upper range also
    // holds the 6809's vectors, with the reset vector at 0xFFFE.
    if (from_rom) {
        options.read_rows.push_back({0x1000, 0x1FFF, MR_ROM});
        options.write_rows.push_back({0x1000, 0x1FFF, MW_ROM, nullptr, nullptr});
        options.read_rows.push_back({0xF000, 0xFFFF, MR_ROM});
        options.write_rows.push_back({0xF000, 0xFFFF, MW_ROM, nullptr, nullptr});
    }
    m6809test::Harness h(options);
    std::string error;
    // When memory_ok is false load_hex is not called and error stays empty, which is how the
    // message below tells the two failures apart.
    if (!h.memory_ok || !h.load_hex("m6809_mix", &error)) {
        state.SkipWithError(error.empty() ? "memory_init failed" : error.c_str());
        return;
    }
    // Comes after the load, since a 6809 takes its start address from the reset vector in memory.
    h.reset();
    long long cycles = 0;
    for (auto _ : state) {
        // Adds up what run() returns, not the 100000 asked for.
        cycles += h.run(100000);
    }
    state.counters["cycles_per_second"] = benchmark::Counter((double)cycles, benchmark::Counter::kIsRate);
    // Relative to a 1.25 MHz chip: 125 million cycles in a second give 100.
    state.counters["times_real_chip"] =
        benchmark::Counter((double)cycles / 1.25e6, benchmark::Counter::kIsRate);
}

void BM_M6809MixRam(benchmark::State &state) { run_mix(state, false); }
void BM_M6809MixRom(benchmark::State &state) { run_mix(state, true); }

} // namespace

BENCHMARK(BM_M6809MixRam)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_M6809MixRom)->Unit(benchmark::kMicrosecond);
