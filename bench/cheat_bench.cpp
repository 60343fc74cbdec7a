// The cheat engine's per-frame work with a full list of 200 active cheats on the Dozerod board's
// RAM (byte writes, bit operations, sampled compares and repeating writes), every byte reached
// through cpu_space_read_byte / cpu_space_write_byte and the real memory system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "cheat/cheat.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "dozerod_bench_machine.h"
#include "drivers/dozerod.h"
#include "core/memory.h"
#include "core/run.h"

namespace {

void BM_CheatFrame200Active(benchmark::State &state) {
    bench_dozerod_memory_start();
    cheat_engine_stop();
    cheats_enabled = 1;
    static const int codes[] = {0, 20, 40, 9, 2};
    for (int i = 0; i < CHEAT_LIST_MAX; i++) {
        cheat_insert(i);
        CheatEntry &e = cheat_list[i].entries[0];
        e.address = static_cast<u32>(i * 8);   // distinct addresses: no conflicts
        e.data = static_cast<u8>(i);
        cheat_entry_set_code(&e, codes[i % 5], i);
        cheat_set_active(i, 1);
    }
    if (cheats_active_count != CHEAT_LIST_MAX)
        std::abort();
    for (auto _ : state)
        cheat_engine_frame(nullptr);
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * CHEAT_LIST_MAX);
    cheat_engine_stop();
}
BENCHMARK(BM_CheatFrame200Active);

}  // namespace
