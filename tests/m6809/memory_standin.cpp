// A small stand-in for the memory system, used only while the real one is not in the tree: one
// 8-bit, 16-address-bit space per CPU whose maps hold RAM rows and handler rows on 16-byte
// boundaries. The harness builds the same maps for the real system.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"

// Turns the CPU's read and write maps into lookup tables with one code byte per 16 addresses. A
// code is either HANDLER_RAM or the index of a slot in the handler arrays. memory_init builds the
// tables and fetches the RAM base, and memory_select_cpu then publishes both through the globals,
// so init must come first.
HandlerSlot mem_read8_handlers[HANDLER_SLOTS], mem_write8_handlers[HANDLER_SLOTS];
u8 *bank_base[32];
u8 *active_read_lookup, *active_write_lookup;
u32 active_address_mask = 0xFFFF;
u8 *opcode_fetch_base, *operand_fetch_base;
u8 last_opcode_entry;

// 4096 entries of 16 addresses span 64 KB: address 0x1234 uses entry 0x123.
static u8 read_table[4096], write_table[4096];
static u8 *ram;

static int standin_unmapped_read(u32) { return 0xFF; }
static void standin_unmapped_write(u32, u32) {}

int memory_init(void) {
    ram = get_region_base(REGION_CPU1);
    std::memset(mem_read8_handlers, 0, sizeof mem_read8_handlers);
    std::memset(mem_write8_handlers, 0, sizeof mem_write8_handlers);
    mem_read8_handlers[HANDLER_UNMAPPED].handler = (GenericHandler)standin_unmapped_read;
    mem_write8_handlers[HANDLER_UNMAPPED].handler = (GenericHandler)standin_unmapped_write;
    std::memset(read_table, HANDLER_UNMAPPED, sizeof read_table);
    std::memset(write_table, HANDLER_UNMAPPED, sizeof write_table);
    int slot = HANDLER_DYNAMIC;
    const CpuConfig &cpu = Machine->config->cpus[0];
    const MemoryReadEntry *r = cpu.read_map;
    while (!(r->start == MAP_MARKER && r->end == 0)) r++;
    // Rows are applied last to first, so where two overlap the earlier one in the map wins.
    for (r--; r >= cpu.read_map; r--) {
        if (r->start == MAP_MARKER) continue;
        uintptr_t h = (uintptr_t)r->handler;
        u8 code = (u8)HANDLER_RAM;
        // Values up to HANDLER_UNMAPPED, null included, make the row RAM; larger ones are function
        // pointers and take a slot.
        if (h > HANDLER_UNMAPPED) {
            mem_read8_handlers[slot] = HandlerSlot{(GenericHandler)r->handler, r->start};
            code = (u8)slot++;
        }
        // Both ends are inclusive: 0xFF00-0xFF0F fills 0xFF0 - 0xFF0 + 1 = 1 entry.
        std::memset(read_table + (r->start >> 4), code, ((r->end >> 4) - (r->start >> 4)) + 1);
    }
    const MemoryWriteEntry *w = cpu.write_map;
    while (!(w->start == MAP_MARKER && w->end == 0)) w++;
    for (w--; w >= cpu.write_map; w--) {
        if (w->start == MAP_MARKER) continue;
        uintptr_t h = (uintptr_t)w->handler;
        u8 code = (u8)HANDLER_RAM;
        if (h > HANDLER_UNMAPPED) {
            mem_write8_handlers[slot] = HandlerSlot{(GenericHandler)w->handler, w->start};
            // Numbering continues from the read rows, so read and write handlers never share an
            // index.
            code = (u8)slot++;
        }
        std::memset(write_table + (w->start >> 4), code, ((w->end >> 4) - (w->start >> 4)) + 1);
    }
    return 1;
}

void memory_release(void) { ram = nullptr; }

void memory_select_cpu(int) {
    last_opcode_entry = HANDLER_ROM;
    bank_base[HANDLER_RAM] = ram;
    operand_fetch_base = opcode_fetch_base = ram;
    active_read_lookup = read_table;
    active_write_lookup = write_table;
    active_address_mask = 0xFFFF;
}

// Outside RAM only the entry code changes; the fetch bases stay as they were.
void mem8_a16_set_opcode_base(u32 pc) {
    u8 code = read_table[(pc & 0xFFFF) >> 4];
    last_opcode_entry = code;
    if (code != HANDLER_RAM) return;
    opcode_fetch_base = operand_fetch_base = ram;
}
