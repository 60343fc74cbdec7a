// The Dozerod board's machine record and memory system as the cheat benchmarks run them: the
// real memory maps over a zeroed 64 KiB CPU region, CPU 0 selected.
#pragma once
#include <cstdlib>
#include <vector>

#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "drivers/dozerod.h"
#include "core/memory.h"
#include "core/run.h"

// Sets the machine up on the first call (aborting when the memory system cannot start); true
// on that call only, so that a benchmark can add its own once-only set-up.
inline bool bench_dozerod_memory_start() {
    static std::vector<u8> cpu_region(0x10000, 0);
    static bool started = false;
    if (started)
        return false;
    started = true;
    Machine->config = &dozerod_machine_config;
    Machine->driver = &driver_dozerod;
    cpu_setup();
    Machine->regions[0] = MemoryRegion{cpu_region.data(), static_cast<u32>(cpu_region.size()), REGION_CPU1, 0};
    if (!memory_init())
        std::abort();
    memory_select_cpu(0);
    return true;
}
