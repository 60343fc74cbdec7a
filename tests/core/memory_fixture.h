// A small machine for the memory tests: up to two CPUs, each with a code region of its own, a
// core chosen by bus, and the maps under test. memory_init runs on the Machine record.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "core/memory.h"
#include "core/state.h"

namespace memfake {

// Core slots of the fake cpu_core_table: 1 an 8-bit, 16-address-bit core (the 6809's bus),
// 2 and 3 filled by tests with other buses (set_core).
enum { CORE_A16 = 1, CORE_X = 2, CORE_Y = 3 };

extern unsigned pc;            // what active_cpu_read_pc returns
extern int active;             // what active_cpu_index returns

// Puts a core with the given bus into a slot of cpu_core_table.
void set_core(int slot, int data_width, int address_bits, CpuReadByteFn read, CpuWriteByteFn write,
              CpuSetOpcodeBaseFn opbase);

}  // namespace memfake

class MemoryTest : public ::testing::Test {
protected:
    MachineConfig config{};
    DriverEntry driver{};
    RomModule roms[1] = {{nullptr, 0, 0, 0}};
    std::vector<u8> region[2];

    void SetUp() override {
        fakes::reset();
        state_registry_clear();
        state_save_select_tag(0);
        *Machine = MachineInstance{};
        Machine->config = &config;
        Machine->driver = &driver;
        driver.roms = roms;
        memfake::pc = 0;
        memfake::active = 0;
        memfake::set_core(memfake::CORE_A16, 8, 16, mem8_a16_read, mem8_a16_write, mem8_a16_set_opcode_base);
    }
    void TearDown() override {
        memory_release();
        state_registry_clear();
        *Machine = MachineInstance{};
    }

    // CPU n with core type, maps and a code region of length bytes (0 = none), filled with
    // byte i = i * 7 + 3 so region reads are recognisable.
    void cpu(int n, int type, const MemoryReadEntry *r, const MemoryWriteEntry *w, u32 length,
             const PortReadEntry *pr = nullptr, const PortWriteEntry *pw = nullptr) {
        config.cpus[n].cpu_type = type;
        config.cpus[n].read_map = r;
        config.cpus[n].write_map = w;
        config.cpus[n].port_read_map = pr;
        config.cpus[n].port_write_map = pw;
        region[n].assign(length, 0);
        for (u32 i = 0; i < length; i++)
            region[n][i] = (u8)(i * 7 + 3);
        Machine->regions[n] = MemoryRegion{length ? region[n].data() : nullptr, length,
                                           (u32)(REGION_CPU1 + n), 0};
    }
    static u8 pattern(u32 i) { return (u8)(i * 7 + 3); }

    // memory_init with its console output captured.
    int init(std::string *out = nullptr) {
        ::testing::internal::CaptureStdout();
        int ok = memory_init();
        std::string text = ::testing::internal::GetCapturedStdout();
        if (out)
            *out = text;
        if (ok)
            memory_select_cpu(0);
        return ok;
    }
    const AddressSpace &space(int n = 0) { return memory_contexts[n].memory_space; }
};
