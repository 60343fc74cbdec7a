// The few CPU-interface and region services the memory system calls, for its tests: a core table
// the tests fill, the active CPU's number, PC and address bits, and region look-up over
// Machine->regions.
#include "memory_fixture.h"

CpuCoreInterface cpu_core_table[CPU_CORE_TABLE_SIZE];

namespace memfake {

unsigned pc;
int active;

void set_core(int slot, int data_width, int address_bits, CpuReadByteFn read, CpuWriteByteFn write,
              CpuSetOpcodeBaseFn opbase) {
    CpuCoreInterface core{};
    core.core_index = slot;
    core.data_bus_width = data_width;
    core.address_width = address_bits;
    core.read_byte_fn = read;
    core.write_byte_fn = write;
    core.change_opcode_base = opbase;
    cpu_core_table[slot] = core;
}

}  // namespace memfake

int active_cpu_index(void) { return memfake::active; }
unsigned active_cpu_read_pc(void) { return memfake::pc; }

int active_cpu_address_bits(void) {
    u32 type = Machine->config->cpus[memfake::active].cpu_type & 0xff;
    return type < CPU_CORE_TABLE_SIZE ? cpu_core_table[type].address_width : 0;
}

static MemoryRegion *find_region(int number) {
    if (number >= 0 && number < MAX_MEMORY_REGIONS)
        return &Machine->regions[number];
    for (MemoryRegion &r : Machine->regions)
        if (r.base && r.type == (u32)number)
            return &r;
    return nullptr;
}

u8 *get_region_base(int number) {
    MemoryRegion *r = find_region(number);
    return r ? r->base : nullptr;
}

u32 get_region_length(int number) {
    MemoryRegion *r = find_region(number);
    return r ? r->length : 0;
}
