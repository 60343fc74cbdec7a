// 8-bit reads and writes through mem8_a16_read / mem8_a16_write over RAM, ROM and a handler
// range of a Dozerod-shaped 6809 memory map.
#include <benchmark/benchmark.h>

#include <vector>

#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "core/memory.h"

CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];
int active_cpu_index(void) { return 0; }
unsigned active_cpu_read_pc(void) { return 0; }
int active_cpu_address_bits(void) { return 16; }
// The memory behind CPU 1's region, zero-filled. The two functions below report this region alone;
// any other number gets a null base and length 0.
static std::vector<u8> code_region(0x10000);
u8 *get_region_base(int number) { return number == REGION_CPU1 ? code_region.data() : nullptr; }
u32 get_region_length(int number) { return number == REGION_CPU1 ? 0x10000 : 0; }

namespace {

// Written by port_w and read by port_r, so the handlers do a little real work on shared state.
u8 latch;
int port_r(u32 offset) { return (int)(offset + latch); }
void port_w(u32, u32 data) { latch = (u8)data; }

const MemoryReadEntry readmem[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {0x0000, 0x7fff, MR_RAM},
    {0x9500, 0x9501, port_r},
    {0x9502, 0x9502, port_r},
    {0x9c00, 0x9cff, MR_RAM},
    {0xa000, 0xffff, MR_ROM},
    MAP_END};
const MemoryWriteEntry writemem[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {0x0000, 0x7fff, MW_RAM},
    {0x9000, 0x9000, port_w},
    {0x9200, 0x9200, port_w},
    {0x9c00, 0x9cff, MW_RAM},
    {0xa000, 0xffff, MW_ROM},
    MAP_END};

// Sets up the memory system for one benchmark call and releases it at the end. The core table
// entry and the maps are filled in before memory_init(), and the CPU is selected after it. Machine
// keeps pointers to this object's members, so the object must outlive every access.
struct Machine6809 {
    MachineConfig config{};
    DriverEntry driver{};
    Machine6809() {
        cpu_core_table[1].core_index = 1;
        cpu_core_table[1].data_bus_width = 8;
        cpu_core_table[1].address_width = 16;
        cpu_core_table[1].read_byte_fn = mem8_a16_read;
        cpu_core_table[1].write_byte_fn = mem8_a16_write;
        // The index of the cpu_core_table entry filled in above; the two must match.
        config.cpus[0].cpu_type = 1;
        config.cpus[0].read_map = readmem;
        config.cpus[0].write_map = writemem;
        Machine->config = &config;
        Machine->driver = &driver;
        memory_init();
        memory_select_cpu(0);
    }
    ~Machine6809() { memory_release(); }
};

// span is a mask, so it must be a power of two less one. The step of 7 is odd and so reaches every
// address of the range before repeating: with span 0x00ff, a = 252 is followed by 259 & 0xff = 3.
void bench_read(benchmark::State &state, u32 base, u32 span) {
    Machine6809 machine;
    u32 a = 0, sum = 0;
    for (auto _ : state) {
        sum += (u32)mem8_a16_read(base + (a & span));
        a += 7;
    }
    // Uses the sum, so that the compiler cannot drop the reads as unneeded.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void bench_write(benchmark::State &state, u32 base, u32 span) {
    Machine6809 machine;
    u32 a = 0;
    for (auto _ : state) {
        mem8_a16_write(base + (a & span), (int)a);
        a += 7;
    }
    benchmark::ClobberMemory();
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadRam(benchmark::State &s) { bench_read(s, 0x0000, 0x7fff); }
// Covers 0xa000 to 0xdfff, a part of the ROM range, because the whole range is not a power of two
// long.
void BM_ReadRom(benchmark::State &s) { bench_read(s, 0xa000, 0x3fff); }
void BM_ReadHandler(benchmark::State &s) { bench_read(s, 0x9500, 0x0001); }
void BM_ReadSubtableRam(benchmark::State &s) { bench_read(s, 0x9c00, 0x00ff); }
void BM_WriteRam(benchmark::State &s) { bench_write(s, 0x0000, 0x7fff); }
// A span of 0 keeps every write at 0x9000, the single address of that handler entry.
void BM_WriteHandler(benchmark::State &s) { bench_write(s, 0x9000, 0x0000); }

}  // namespace

// Created during static initialisation, before main() runs the registered benchmarks, so
// Machine6809 can fill it in without a check.
MachineInstance *Machine = new MachineInstance{};

BENCHMARK(BM_ReadRam);
BENCHMARK(BM_ReadRom);
BENCHMARK(BM_ReadHandler);
BENCHMARK(BM_ReadSubtableRam);
BENCHMARK(BM_WriteRam);
BENCHMARK(BM_WriteHandler);
