// The memory system: lookup tables, set-up from the drivers' maps, handler installation, the
// fixed handlers and the save-state ranges. The access entry points are in memory_access.cpp.
#include "core/memory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "core/state.h"

// ---- shared state ---------------------------------------------------------------------------

// Slot 0 starts with the no-op handlers: before memory_init every access lands there (see
// idle_lookup below); memory_init puts the unmapped handlers in it.
#define ZOVI_IDLE_SLOT(fn) {{reinterpret_cast<GenericHandler>(fn), 0}}
// The initialiser fills slot 0 only; the other slots start null, and from HANDLER_DYNAMIC up a
// null handler is what dynamic_slot takes as a free slot. CPUs of the same bus width share these
// tables, so a slot taken for one CPU also serves the others.
HandlerSlot mem_read8_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read8);
HandlerSlot mem_read16_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read16);
HandlerSlot mem_read32_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read32);
HandlerSlot mem_write8_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write8);
HandlerSlot mem_write16_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write16);
HandlerSlot mem_write32_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write32);
HandlerSlot port_read8_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read8);
HandlerSlot port_read16_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read16);
HandlerSlot port_read32_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_read32);
HandlerSlot port_write8_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write8);
HandlerSlot port_write16_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write16);
HandlerSlot port_write32_handlers[HANDLER_SLOTS] = ZOVI_IDLE_SLOT(nop_write32);
#undef ZOVI_IDLE_SLOT
// The 8-bit handlers of the codes below 32, held apart from mem_read8_handlers and
// mem_write8_handlers because bank_set_read_handler and bank_set_write_handler may replace a
// bank's slot there. They look the plain handler of a code up here, so an earlier replacement does
// not leak into a later one.
MemoryReadHandler fixed_read8_handlers[32];
MemoryWriteHandler fixed_write8_handlers[32];

// One entry per CPU, in the order of the configuration's CPU list. The size equals MAX_CPU, and
// the range checks on cpu numbers below use the same literal 8, so the three have to change
// together.
MemoryContext memory_contexts[8];
// Indexed by the bank's handler code, which is also its number, so entry 0 stands for no bank.
BankInfo bank_info[MAX_BANKS + 1];
// Indexed by handler code: the banks sit at their own numbers and the selected CPU's RAM sits at
// HANDLER_RAM, which memory_select_cpu rewrites. A null entry means that no memory is behind the
// code.
u8 *bank_base[32];
// Filled from the front without gaps. The first entry with null data ends the list, and the
// searches below stop there.
ExternalBlock external_blocks[MAX_EXTERNAL_BLOCKS];

// While no CPU is selected (before memory_init, after memory_release) the selected state points
// at a table of code 0 with mask 0, so a stray access reaches slot 0 instead of a null table.
static u8 idle_lookup[4096];
u8 *active_read_lookup = idle_lookup;
u8 *active_write_lookup = idle_lookup;
u8 *active_port_read_lookup = idle_lookup;
u8 *active_port_write_lookup = idle_lookup;
u32 active_address_mask = 0;
u32 active_port_mask = 0;
OpbaseOverrideFn active_opbase_override = nullptr;
u8 *opcode_fetch_base = nullptr;
u8 *operand_fetch_base = nullptr;
u8 last_opcode_entry = HANDLER_ROM;
u32 active_ram_length = 0;
int memory_selected_cpu = -1;
// Raised when subtables, handler slots, banks or save-range nodes run out. Installation carries on
// after that, and memory_init tests the flag once the maps are installed, so the functions in
// between need no error result of their own.
int memory_shortage = 0;

namespace {

// The CPU list ends at the first entry whose core number is 0 once the flag bits are masked off,
// so an entry holding nothing but CPU_FLAG_AUDIO ends it too. Without a machine the count is 0,
// which turns the per-CPU loops below into no-ops.
int machine_cpu_count() {
    if (!Machine || !Machine->config)
        return 0;
    int n = 0;
    while (n < MAX_CPU && (Machine->config->cpus[n].cpu_type & ~CPU_TYPE_FLAGS_MASK) != 0)
        n++;
    return n;
}

const CpuConfig &cpu_config(int cpu) { return Machine->config->cpus[cpu]; }

// Null for a core number beyond the core table. The callers handle that case, and checked_width
// turns it into a set-up failure.
const CpuCoreInterface *cpu_core(int cpu) {
    u32 type = cpu_config(cpu).cpu_type & ~CPU_TYPE_FLAGS_MASK;
    return type < CPU_CORE_TABLE_SIZE ? &cpu_core_table[type] : nullptr;
}

// Shift from byte addresses to bus elements: on a 16-bit bus address 0x1006 is element 0x803.
// Other widths count as 8 bits here; checked_width is what rejects them.
int width_shift(int data_width) { return data_width == 32 ? 2 : data_width == 16 ? 1 : 0; }

// The width as a map's kind marker stores it under MAP_WIDTH_MASK; 0 marks a width that is not
// supported.
int width_code(int data_width) {
    return data_width == 8 ? 1 : data_width == 16 ? 2 : data_width == 32 ? 3 : 0;
}

// For example 16 bits give 0xFFFF. The count of 32 needs its own case because shifting a 32-bit
// value by 32 is undefined in C++.
u32 low_bits_mask(int bits) {
    if (bits <= 0)
        return 0;
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

bool is_bank(uintptr_t code) { return code >= HANDLER_BANK1 && code <= HANDLER_BANK24; }

// A uniform view of one row of any of the four map kinds.
struct RowView {
    u32 start, end;
    uintptr_t handler;
    // Set for memory write rows alone; the generic view_row leaves both output pointers null for
    // the other three kinds.
    u8 **base_out;
    int *size_out;
};

template <typename Row>
RowView view_row(const Row &row) {
    return {row.start, row.end, (uintptr_t)row.handler, nullptr, nullptr};
}
template <>
RowView view_row<MemoryWriteEntry>(const MemoryWriteEntry &row) {
    return {row.start, row.end, (uintptr_t)row.handler, row.base_out, row.size_out};
}

// Number of rows before the end row.
template <typename Row>
int map_length(const Row *map) {
    // A null map counts as empty. Marker rows are included in the count, so the callers have to
    // skip them while walking.
    int n = 0;
    if (map)
        while (!map_row_is_end(map[n].start, map[n].end))
            n++;
    return n;
}

// Selected-state pointers follow a lookup block that moved.
void refresh_selected_lookups() {
    if (memory_selected_cpu < 0)
        return;
    // These four pointers are copies of the context's table pointers. After a realloc in
    // get_subtable the old copies would point into freed memory, so they have to be taken again
    // before the next access.
    MemoryContext &c = memory_contexts[memory_selected_cpu];
    active_read_lookup = c.memory_space.read.data;
    active_write_lookup = c.memory_space.write.data;
    active_port_read_lookup = c.port_space.read.data;
    active_port_write_lookup = c.port_space.write.data;
}

HandlerSlot *table_for(bool memory, bool write, int width) {
    // Indexed by memory or port, then read or write, then width. Both flags are used directly as 0
    // or 1, which is why the port tables come first and the read tables precede the write tables.
    static HandlerSlot *const tables[2][2][3] = {
        {{port_read8_handlers, port_read16_handlers, port_read32_handlers},
         {port_write8_handlers, port_write16_handlers, port_write32_handlers}},
        {{mem_read8_handlers, mem_read16_handlers, mem_read32_handlers},
         {mem_write8_handlers, mem_write16_handlers, mem_write32_handlers}}};
    int w = width == 32 ? 2 : width == 16 ? 1 : 0;
    return tables[memory][write][w];
}

// The subtable of a level-1 entry, made when missing; null when none can be made.
u8 *get_subtable(AddressSpace *space, LookupTable *t, u32 entry) {
    // A table is one allocation: the level-1 entries come first and the subtables follow, each one
    // byte code per bus element. A level-1 entry of HANDLER_SUBTABLE or more is the number of a
    // subtable, while a lower one is the handler code for its whole block.
    u32 level1_size = 1u << space->level1_bits;
    u32 sub_size = 1u << space->level2_bits;
    u8 code = t->data[entry];
    if (code >= HANDLER_SUBTABLE)
        return t->data + level1_size + (size_t)(code - HANDLER_SUBTABLE) * sub_size;
    if (t->subtable_count >= MAX_SUBTABLES) {
        memory_print("error: ran out of memory subtables\n");
        memory_shortage = 1;
        return nullptr;
    }
    // Room grows by eight subtables at a time. The realloc may move the block, so a subtable
    // pointer obtained earlier is no longer valid after this call; lookup_fill_range fetches its
    // pointer anew for each end of a range.
    if (t->subtable_count == t->subtable_room) {
        u32 room = t->subtable_room + 8;
        u8 *grown = (u8 *)realloc(t->data, level1_size + (size_t)room * sub_size);
        if (!grown) {
            memory_print("error: ran out of memory allocating memory subtable\n");
            memory_shortage = 1;
            return nullptr;
        }
        t->data = grown;
        t->subtable_room = (u8)room;
        // The selected CPU may be the one whose table moved.
        if (space->cpu == memory_selected_cpu)
            refresh_selected_lookups();
    }
    u32 number = t->subtable_count++;
    u8 *sub = t->data + level1_size + (size_t)number * sub_size;
    // The new subtable starts as copies of the code that covered the whole block, so addresses of
    // the block outside the range being installed keep their handler.
    memset(sub, code, sub_size);
    // The entry is a single byte, so HANDLER_SUBTABLE plus the highest subtable number has to fit
    // in 8 bits; that bounds MAX_SUBTABLES.
    t->data[entry] = (u8)(HANDLER_SUBTABLE + number);
    return sub;
}

// Dynamic slot of a (function, start) pair; 0 when all are taken.
u8 dynamic_slot(HandlerSlot *handlers, GenericHandler fn, u32 start, int cpu) {
    // Slots are taken in order and are not given back before the next handler_tables_init, so the
    // first null slot proves that the pair is not further on. The start belongs to the key because
    // it becomes the slot's offset: one function installed at 0x8000 and at 0x9000 needs two
    // slots.
    for (int i = HANDLER_DYNAMIC; i < HANDLER_SLOTS; i++) {
        if (!handlers[i].handler) {
            handlers[i].handler = fn;
            handlers[i].offset = start;
            return (u8)i;
        }
        if (handlers[i].handler == fn && handlers[i].offset == start)
            return (u8)i;
    }
    memory_print("cpu #%d: ran out of memory handler slots!\n", cpu);
    memory_shortage = 1;
    // HANDLER_NONE is code 0, whose slot holds the unmapped handler after set-up, so the range
    // still has a callable handler.
    return HANDLER_NONE;
}

// Logging helpers of the fixed handlers.
bool small_cpu() { return active_cpu_address_bits() <= 20; }

// Works on the selected CPU's region. The offset is 64 bits wide so that neither the callers'
// multiplication by 2 or 4 nor the addition of size can wrap and make a high address look like a
// low one.
u8 *ram_at(u64 offset, u32 size) {
    u8 *ram = bank_base[HANDLER_RAM];
    if (!ram || offset + size > active_ram_length)
        return nullptr;
    return ram + offset;
}

// Bits set in keep stay as they were. With old 0x1234, data 0x00AB and keep 0xFF00 the result is
// 0x12AB, a write to the low byte alone.
u32 combine(u32 old, u32 data, u32 keep) { return (old & keep) | (data & ~keep); }

// The CPU's external block that holds an address, or null.
const ExternalBlock *external_block_at(int cpu, u32 address) {
    for (int i = 0; i < MAX_EXTERNAL_BLOCKS && external_blocks[i].data; i++) {
        const ExternalBlock &b = external_blocks[i];
        if (b.region == REGION_CPU1 + cpu && address >= b.start && address <= b.end)
            return &b;
    }
    return nullptr;
}

// Bytes from p to the end of the memory-system memory that holds it (a code region or an external
// block); 0 when p lies in none.
u64 memory_room(const u8 *p) {
    if (!p)
        return 0;
    // The length is compared with the distance from base, so a pointer to the last byte yields 1
    // and one just past the end yields 0.
    auto room_in = [p](const u8 *base, u64 length) -> u64 {
        if (!base || p < base || (u64)(p - base) >= length)
            return 0;
        return length - (u64)(p - base);
    };
    for (int i = 0; i < MAX_EXTERNAL_BLOCKS && external_blocks[i].data; i++) {
        const ExternalBlock &b = external_blocks[i];
        if (u64 room = room_in(b.data, (u64)b.end - b.start + 1))
            return room;
    }
    for (const MemoryContext &c : memory_contexts)
        if (u64 room = room_in(c.ram_base, c.ram_length))
            return room;
    return 0;
}

}  // namespace

// The flush matters because some callers end the process straight after the message. The result is
// 0 and carries no information.
int memory_print(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
    return 0;
}

// ---- lookup tables --------------------------------------------------------------------------

void lookup_fill_range(AddressSpace *space, int write, u32 start, u32 end, u8 code) {
    // Writes one code over a byte range of the two-level table. Blocks covered in full get the
    // code in level 1, while a partly covered block at either end is edited through its subtable.
    // A space whose table is not allocated is left alone.
    LookupTable *t = write ? &space->write : &space->read;
    if (!t->data)
        return;
    // Ranges beyond the space are cut to it.
    u32 top = low_bits_mask(space->address_bits);
    if (start > end || start > top)
        return;
    if (end > top)
        end = top;
    // Only banks and dynamic slots take the start of their range; the fixed slots keep offset 0,
    // so RAM, ROM, no-op and unmapped handlers see the address itself.
    if (is_bank(code) || code >= HANDLER_DYNAMIC)
        t->handlers[code].offset = start;
    // The bank's start is also noted in bank_info, because bank_set_read_handler and
    // bank_set_write_handler later derive slot offsets from it and may by then have changed the
    // slot itself.
    if (is_bank(code)) {
        if (write)
            bank_info[code].write_offset = start;
        else
            bank_info[code].read_offset = start;
    }
    // Both ends are split into a level-1 index and a position in the block, counted in bus
    // elements. With 16 address bits, an 8-bit bus and level2_bits of 4, the range 0x1008-0x2FFF
    // gives block 0x100 from position 8 and block 0x2FF up to position 15: a subtable is edited
    // for 0x100, and 0x101-0x2FF are filled in level 1.
    int shift = width_shift(space->data_width);
    int l2 = space->level2_bits;
    u32 mask2 = (1u << l2) - 1;
    u32 first1 = start >> (l2 + shift), first2 = (start >> shift) & mask2;
    u32 last1 = end >> (l2 + shift), last2 = (end >> shift) & mask2;

    if (first2 != 0) {
        u8 *sub = get_subtable(space, t, first1);
        // When the range starts and ends in the same block, this one fill does everything, even
        // when it reaches the block's last element.
        if (last1 == first1) {
            if (sub)
                memset(sub + first2, code, last2 - first2 + 1);
            return;
        }
        if (sub)
            memset(sub + first2, code, mask2 - first2 + 1);
        first1++;
    }
    // A range that ends inside a block leaves the rest of that block as it was. A last2 equal to
    // mask2 means the final block is covered to its end and can join the level-1 fill below.
    if (last2 != mask2) {
        u8 *sub = get_subtable(space, t, last1);
        if (sub)
            memset(sub, code, last2 + 1);
        if (last1 == first1)
            return;
        // The indices are unsigned, so stepping back from block 0 would wrap and make the final
        // fill run far past the table.
        if (last1 == 0)
            return;
        last1--;
    }
    // After both ends are trimmed nothing may be left in between, as with a range that touches two
    // neighbouring blocks partly. Filling level 1 replaces subtable references too, so whatever
    // was installed inside those blocks is covered.
    if (first1 <= last1)
        memset(t->data + first1, code, last1 - first1 + 1);
}

u8 lookup_code_at(const AddressSpace *space, int write, u32 address) {
    const LookupTable *t = write ? &space->write : &space->read;
    if (!t->data)
        return HANDLER_NONE;
    // The address goes through the space's mask first, so mirrored addresses give the same code.
    // Unlike this lookup, lookup_fill_range works on unmasked addresses.
    int shift = width_shift(space->data_width);
    u32 m = address & space->address_mask;
    u8 e = t->data[m >> (space->level2_bits + shift)];
    if (e >= HANDLER_SUBTABLE)
        e = t->data[(1u << space->level1_bits) + ((size_t)(e - HANDLER_SUBTABLE) << space->level2_bits) +
                    ((m >> shift) & ((1u << space->level2_bits) - 1))];
    return e;
}

void lookup_install(AddressSpace *space, int write, u32 start, u32 end, GenericHandler handler) {
    // Installs a handler or a handler code for one memory range. The handler argument may be a
    // small code instead of a function pointer, and map_handler_is_code tells the two apart.
    // Reading ROM is the same as reading RAM, so the read side folds both ROM codes into
    // HANDLER_RAM.
    uintptr_t h = (uintptr_t)handler;
    if (!write && (h == HANDLER_ROM || h == HANDLER_RAMROM))
        h = HANDLER_RAM;
    int cpu = space->cpu;
    MemoryContext &ctx = memory_contexts[cpu];
    // RAM that reaches beyond the code region, or lies in an external block that straddles the
    // region's end, cannot be reached through the RAM code: it becomes a bank over the memory
    // that backs it, the same memory its base pointer receives.
    bool ram_like = h == HANDLER_RAM || (write && h == HANDLER_RAMROM);
    bool sparse = false;
    if (ram_like && (end >= ctx.ram_length || external_block_at(cpu, start))) {
        sparse = true;
        uintptr_t bank = HANDLER_NONE;
        // The search takes the bank already made for this CPU and start, or else the first unused
        // one. The read and write rows of one RAM area therefore share a bank. Banks named by the
        // drivers' maps carry cpu 0xFF from check_rows and can't match, which is why
        // memory_check_maps has to run first.
        for (int n = 1; n <= MAX_BANKS; n++) {
            BankInfo &b = bank_info[n];
            if (!b.used || (b.cpu == cpu && b.start == start)) {
                b.used = 1;
                b.cpu = (u8)cpu;
                b.start = start;
                bank = n;
                break;
            }
        }
        if (bank == HANDLER_NONE) {
            memory_print("cpu #%d: ran out of banks for sparse memory regions!\n", cpu);
            memory_shortage = 1;
        }
        h = bank;
    }
    LookupTable *t = write ? &space->write : &space->read;
    u8 code = map_handler_is_code(h) ? (u8)h : dynamic_slot(t->handlers, handler, start, cpu);
    lookup_fill_range(space, write, start, end, code);
    // A bank starts out over the memory that lies at its own address, if there is any;
    // memory_set_bank can point it elsewhere later.
    if (is_bank(code)) {
        u8 *memory = memory_address_pointer(cpu, start);
        // A bank made for RAM beyond the region needs memory behind its whole range; without it
        // the bank stays empty and its accesses are logged as unmapped.
        if (sparse && memory_room(memory) < (u64)end - start + 1)
            memory = nullptr;
        bank_base[code] = memory;
    }
}

void port_lookup_install(AddressSpace *space, int write, u32 start, u32 end, GenericHandler handler) {
    // Unlike lookup_install this neither makes banks nor touches bank_base, since a port space has
    // no memory region behind it.
    uintptr_t h = (uintptr_t)handler;
    LookupTable *t = write ? &space->write : &space->read;
    u8 code = map_handler_is_code(h) ? (u8)h : dynamic_slot(t->handlers, handler, start, space->cpu);
    lookup_fill_range(space, write, start, end, code);
}

// ---- selection --------------------------------------------------------------------------------

void memory_select_cpu(int cpu) {
    // Publishes a CPU's context into the active_ variables that memory accesses use. A request for
    // a CPU without tables is ignored and leaves the earlier selection in force.
    if (cpu < 0 || cpu >= 8 || !memory_contexts[cpu].memory_space.read.data)
        return;
    MemoryContext &c = memory_contexts[cpu];
    memory_selected_cpu = cpu;
    last_opcode_entry = HANDLER_ROM;
    // The fixed RAM handlers find the region through this entry and active_ram_length, so the two
    // have to change together.
    bank_base[HANDLER_RAM] = c.ram_base;
    active_ram_length = c.ram_length;
    operand_fetch_base = c.ram_base;
    opcode_fetch_base = c.opcode_rom;
    refresh_selected_lookups();
    active_address_mask = c.memory_space.address_mask;
    active_port_mask = c.port_space.address_mask;
    active_opbase_override = c.opbase_override;
}

u8 *memory_address_pointer(int cpu, u32 address) {
    // External blocks are searched first. A block may start below the end of the code region, and
    // for such addresses the block is the memory that counts; asking the region first would split
    // one RAM area over two allocations.
    if (cpu < 0 || cpu >= 8)
        return nullptr;
    if (const ExternalBlock *b = external_block_at(cpu, address))
        return b->data + (address - b->start);
    const MemoryContext &c = memory_contexts[cpu];
    if (c.ram_base && address < c.ram_length)
        return c.ram_base + address;
    return nullptr;
}

// Returns the previous function so that the caller can restore it. For the selected CPU the active
// copy is changed as well, so the new function applies without another memory_select_cpu.
OpbaseOverrideFn memory_set_opbase_override(int cpu, OpbaseOverrideFn function) {
    if (cpu < 0 || cpu >= 8)
        return nullptr;
    OpbaseOverrideFn previous = memory_contexts[cpu].opbase_override;
    memory_contexts[cpu].opbase_override = function;
    if (cpu == memory_selected_cpu)
        active_opbase_override = function;
    return previous;
}

// Changes the stored base only; opcode_fetch_base takes it over at the next memory_select_cpu for
// this CPU.
void memory_set_opcode_rom(int cpu, u8 *base) {
    if (cpu >= 0 && cpu < 8)
        memory_contexts[cpu].opcode_rom = base;
}

// Numbers outside the bank codes are ignored, which keeps the HANDLER_RAM entry of the same array
// out of reach. A null base makes the bank act as unmapped.
void memory_set_bank(int bank, u8 *base) {
    if (bank >= HANDLER_BANK1 && bank <= HANDLER_BANK24)
        bank_base[bank] = base;
}

// ---- release ------------------------------------------------------------------------------------

void memory_release(void) {
    // May be called at any time, also twice in a row or after a set-up that stopped halfway: the
    // freed entries are reset to empty, and free accepts the null pointers of tables that were not
    // allocated.
    for (MemoryContext &c : memory_contexts) {
        free(c.memory_space.read.data);
        free(c.memory_space.write.data);
        free(c.port_space.read.data);
        free(c.port_space.write.data);
        c = MemoryContext{};
    }
    for (ExternalBlock &b : external_blocks) {
        free(b.data);
        b = ExternalBlock{};
    }
    memory_selected_cpu = -1;
    active_read_lookup = active_write_lookup = idle_lookup;
    active_port_read_lookup = active_port_write_lookup = idle_lookup;
    active_address_mask = active_port_mask = 0;
    active_opbase_override = nullptr;
    opcode_fetch_base = operand_fetch_base = nullptr;
    // Banks may point into the freed blocks.
    memset(bank_base, 0, sizeof bank_base);
    active_ram_length = 0;
    // Stray accesses reach slot 0 of the idle table: make them silent again, as before set-up.
    const GenericHandler idle[2][3] = {
        {reinterpret_cast<GenericHandler>(nop_read8), reinterpret_cast<GenericHandler>(nop_read16),
         reinterpret_cast<GenericHandler>(nop_read32)},
        {reinterpret_cast<GenericHandler>(nop_write8), reinterpret_cast<GenericHandler>(nop_write16),
         reinterpret_cast<GenericHandler>(nop_write32)}};
    // The expression 8 << w runs through the widths 8, 16 and 32 that table_for expects.
    for (int memory = 0; memory < 2; memory++)
        for (int write = 0; write < 2; write++)
            for (int w = 0; w < 3; w++)
                table_for(memory, write, 8 << w)[0] = HandlerSlot{idle[write][w], 0};
}

// ---- set-up ---------------------------------------------------------------------------------

int handler_tables_init(void) {
    // Rebuilds the twelve handler tables from nothing. Clearing them also frees the dynamic slots
    // and sets the offsets to 0, so no handler of an earlier machine survives.
    HandlerSlot *all[] = {mem_read8_handlers,   mem_read16_handlers,   mem_read32_handlers,
                          mem_write8_handlers,  mem_write16_handlers,  mem_write32_handlers,
                          port_read8_handlers,  port_read16_handlers,  port_read32_handlers,
                          port_write8_handlers, port_write16_handlers, port_write32_handlers};
    for (HandlerSlot *t : all)
        memset(t, 0, sizeof(HandlerSlot) * HANDLER_SLOTS);
    memset(fixed_read8_handlers, 0, sizeof fixed_read8_handlers);
    memset(fixed_write8_handlers, 0, sizeof fixed_write8_handlers);
    memset(bank_base, 0, sizeof bank_base);

    static const MemoryReadHandler bank_reads[MAX_BANKS] = {
        bank_read_1,  bank_read_2,  bank_read_3,  bank_read_4,  bank_read_5,  bank_read_6,
        bank_read_7,  bank_read_8,  bank_read_9,  bank_read_10, bank_read_11, bank_read_12,
        bank_read_13, bank_read_14, bank_read_15, bank_read_16, bank_read_17, bank_read_18,
        bank_read_19, bank_read_20, bank_read_21, bank_read_22, bank_read_23, bank_read_24};
    static const MemoryWriteHandler bank_writes[MAX_BANKS] = {
        bank_write_1,  bank_write_2,  bank_write_3,  bank_write_4,  bank_write_5,  bank_write_6,
        bank_write_7,  bank_write_8,  bank_write_9,  bank_write_10, bank_write_11, bank_write_12,
        bank_write_13, bank_write_14, bank_write_15, bank_write_16, bank_write_17, bank_write_18,
        bank_write_19, bank_write_20, bank_write_21, bank_write_22, bank_write_23, bank_write_24};
    auto g = [](auto fn) { return reinterpret_cast<GenericHandler>(fn); };

    // Bank n has code n while the arrays count from 0, hence the shift by one.
    for (int n = 1; n <= MAX_BANKS; n++) {
        fixed_read8_handlers[n] = bank_reads[n - 1];
        fixed_write8_handlers[n] = bank_writes[n - 1];
    }
    fixed_read8_handlers[HANDLER_RAM] = ram_read8;
    fixed_read8_handlers[HANDLER_NOP] = nop_read8;
    fixed_write8_handlers[HANDLER_RAM] = ram_write8;
    fixed_write8_handlers[HANDLER_ROM] = rom_write8;
    fixed_write8_handlers[HANDLER_RAMROM] = ramrom_write8;
    fixed_write8_handlers[HANDLER_NOP] = nop_write8;
    // Codes without a behaviour of their own (0 after a shortage, 29, 30, ROM codes in read
    // tables) act as unmapped.
    for (int c = 0; c < 32; c++) {
        if (!fixed_read8_handlers[c])
            fixed_read8_handlers[c] = unmapped_mem_read8;
        if (!fixed_write8_handlers[c])
            fixed_write8_handlers[c] = unmapped_mem_write8;
    }
    // Slots from 32 up are left null on purpose: those are the ones dynamic_slot hands out.
    for (int c = 0; c < 32; c++) {
        mem_read8_handlers[c].handler = g(fixed_read8_handlers[c]);
        mem_write8_handlers[c].handler = g(fixed_write8_handlers[c]);
    }
    // Ports of 8-bit CPUs use the same fixed handlers except for unmapped accesses.
    for (int c = 0; c < 32; c++) {
        // Copied before any range is installed, so the offsets are still 0. From here on the port
        // slots and the memory slots change independently.
        port_read8_handlers[c] = mem_read8_handlers[c];
        port_write8_handlers[c] = mem_write8_handlers[c];
    }
    // These codes hold the unmapped memory handlers, whose messages speak of memory and which may
    // fall back to RAM; ports get their own versions. The read list is longer because the two ROM
    // codes have no read handler, while on the write side they do.
    for (int c : {0, 26, 27, 29, 30, 31})
        port_read8_handlers[c].handler = g(unmapped_port_read8);
    for (int c : {0, 29, 30, 31})
        port_write8_handlers[c].handler = g(unmapped_port_write8);

    // 16- and 32-bit tables: RAM and banks are reached directly; their slots only serve as the
    // fallback when no memory is behind them.
    struct Wide {
        HandlerSlot *table;
        GenericHandler rom, ramrom, nop, unmapped;
    } wide[] = {
        {mem_read16_handlers, nullptr, nullptr, g(nop_read16), g(unmapped_mem_read16)},
        {mem_read32_handlers, nullptr, nullptr, g(nop_read32), g(unmapped_mem_read32)},
        {mem_write16_handlers, g(rom_write16), g(ramrom_write16), g(nop_write16), g(unmapped_mem_write16)},
        {mem_write32_handlers, g(rom_write32), g(ramrom_write32), g(nop_write32), g(unmapped_mem_write32)},
        {port_read16_handlers, nullptr, nullptr, g(nop_read16), g(unmapped_port_read16)},
        {port_read32_handlers, nullptr, nullptr, g(nop_read32), g(unmapped_port_read32)},
        {port_write16_handlers, g(rom_write16), g(ramrom_write16), g(nop_write16), g(unmapped_port_write16)},
        {port_write32_handlers, g(rom_write32), g(ramrom_write32), g(nop_write32), g(unmapped_port_write32)},
    };
    // The null entries in the list above, along with the RAM and bank slots that nothing sets
    // here, end up with the unmapped handler through the inner loop, so none of the first 32 slots
    // stays null.
    for (const Wide &w : wide) {
        w.table[HANDLER_ROM].handler = w.rom;
        w.table[HANDLER_RAMROM].handler = w.ramrom;
        w.table[HANDLER_NOP].handler = w.nop;
        for (int c = 0; c < 32; c++)
            if (!w.table[c].handler)
                w.table[c].handler = w.unmapped;
    }
    return 1;
}

// The address width is not a field of the core; it is found by looking up the core's byte-read
// function in readmem_to_bits. A core without a match ends the whole program, so
// memory_contexts_create doesn't get an error to handle.
int cpu_memory_address_bits(int cpu) {
    const CpuCoreInterface *core = cpu_core(cpu);
    if (core) {
        for (const ReadmemBits &row : readmem_to_bits)
            if (core->read_byte_fn && row.read == core->read_byte_fn)
                return row.bits;
    }
    memory_print("CPU #%d memory handlers don't have a table entry in readmem_to_bits!\n", cpu);
    exit(1);
}

int port_address_bits(int /*cpu*/) { return 16; }

// Sizes the two table levels and starts both tables as unmapped. On failure the tables made so far
// stay in the space, and memory_init frees them through memory_release.
int address_space_create(int cpu, AddressSpace *space, int address_bits, int data_width, int is_memory) {
    space->cpu = cpu;
    space->address_bits = address_bits;
    space->data_width = data_width;
    space->element_bits = address_bits - width_shift(data_width);
    space->address_mask = low_bits_mask(address_bits);
    space->is_memory = is_memory;
    // Small spaces get 4096 level-1 entries: 16 address bits on an 8-bit bus leave 4 bits for
    // level 2, so one entry covers 16 bytes. Larger spaces are split about evenly with a little
    // more for level 1: 24 address bits on a 16-bit bus make 23 element bits, split into 13 and
    // 10.
    space->level1_bits = space->element_bits < 20 ? 12 : (space->element_bits + 4) / 2;
    space->level2_bits = space->element_bits - space->level1_bits;
    HandlerSlot *read = table_for(is_memory, false, data_width);
    HandlerSlot *write = table_for(is_memory, true, data_width);
    size_t size = (size_t)1 << space->level1_bits;
    space->read = LookupTable{(u8 *)malloc(size), 0, 0, read};
    if (!space->read.data) {
        memory_print("cpu #%d couldn't allocate read table\n", cpu);
        return 0;
    }
    space->write = LookupTable{(u8 *)malloc(size), 0, 0, write};
    if (!space->write.data) {
        memory_print("cpu #%d couldn't allocate write table\n", cpu);
        return 0;
    }
    memset(space->read.data, HANDLER_UNMAPPED, size);
    memset(space->write.data, HANDLER_UNMAPPED, size);
    return 1;
}

int memory_contexts_create(void) {
    for (MemoryContext &c : memory_contexts)
        c = MemoryContext{};
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        MemoryContext &c = memory_contexts[n];
        // Opcodes are fetched from the same bytes as operands until memory_set_opcode_rom gives
        // the CPU a separate copy. A CPU without a region gets length 0, so no address falls
        // inside it.
        c.ram_base = c.opcode_rom = get_region_base(REGION_CPU1 + n);
        c.ram_length = c.ram_base ? get_region_length(REGION_CPU1 + n) : 0;
        const CpuCoreInterface *core = cpu_core(n);
        int width = core ? core->data_bus_width : 8;
        if (!address_space_create(n, &c.memory_space, cpu_memory_address_bits(n), width, 1))
            return 0;
        if (!address_space_create(n, &c.port_space, port_address_bits(n), width, 0))
            return 0;
    }
    return 1;
}

namespace {

// Handler codes that never belong in a map row.
bool invalid_map_code(uintptr_t h) { return h == HANDLER_NONE || h == 29 || h == 30; }

template <typename Row>
int check_rows(int cpu, const Row *map, const char *what, bool mark_banks) {
    // Rejects codes that have no meaning in a map before anything is installed from it. Marker
    // rows hold type information and no handler, so they are skipped.
    for (int i = 0; !map_row_is_end(map[i].start, map[i].end); i++) {
        if (map_row_is_marker(map[i].start, map[i].end))
            continue;
        uintptr_t h = (uintptr_t)map[i].handler;
        if (invalid_map_code(h)) {
            memory_print("cpu #%d has an invalid handler code %d in its %s map!\n", cpu, (int)h, what);
            return 0;
        }
        if (mark_banks && is_bank(h)) {
            bank_info[h].used = 1;
            bank_info[h].cpu = 0xFF;
        }
    }
    return 1;
}

// Checks a map's kind marker (when its first row is one) against the kind, direction and width
// the map must have; prints the message of the first mismatch and returns 0.
template <typename Row>
int check_kind_marker(int cpu, const Row *map, u32 kind, u32 direction, int width, const char *wrong_kind,
                      const char *wrong_direction, const char *wrong_width) {
    // The marker is optional: a map whose first row is an ordinary range passes without a check.
    if (!map || !map_row_is_marker(map[0].start, map[0].end))
        return 1;
    // In a marker row the end field carries the type bits instead of an address.
    u32 type = map[0].end;
    if ((type & MAP_TYPE_KIND_MASK) != kind) {
        memory_print(wrong_kind, cpu);
        return 0;
    }
    if ((type & MAP_TYPE_DIR_MASK) != direction) {
        memory_print(wrong_direction, cpu);
        return 0;
    }
    if ((type & MAP_WIDTH_MASK) != (u32)width_code(width)) {
        memory_print(wrong_width, cpu, width, type);
        return 0;
    }
    return 1;
}

// The core's data width of a CPU, or 0 after the message when it is not 8, 16 or 32.
int checked_width(int cpu) {
    // A missing core gives width 0 and is reported as an invalid width as well.
    const CpuCoreInterface *core = cpu_core(cpu);
    int width = core ? core->data_bus_width : 0;
    if (!width_code(width)) {
        memory_print("cpu #%d has invalid memory width!\n", cpu);
        return 0;
    }
    return width;
}

const char *const wrong_memory_width =
    "cpu #%d uses wrong data width memory handlers! (width = %d, memory = %08x)\n";
const char *const wrong_port_width = "cpu #%d uses wrong data width port handlers! (width = %d, memory = %08x)\n";

}  // namespace

int memory_check_maps(void) {
    // Bank ownership starts afresh here, and check_rows then marks the banks that the maps name.
    // All CPUs are checked before memory_populate installs anything, so a bank named by a later
    // CPU is reserved in time.
    for (BankInfo &b : bank_info)
        b = BankInfo{};
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        int width = checked_width(n);
        if (!width)
            return 0;
        const MemoryReadEntry *r = cpu_config(n).read_map;
        if (!check_kind_marker(n, r, MAP_TYPE_MEMORY, MAP_TYPE_READ, width,
                               "cpu #%d has port handlers in place of memory read handlers!\n",
                               "cpu #%d has memory write handlers in place of memory read handlers!\n",
                               wrong_memory_width))
            return 0;
        if (r && !check_rows(n, r, "memory read", true))
            return 0;
        const MemoryWriteEntry *w = cpu_config(n).write_map;
        if (!check_kind_marker(n, w, MAP_TYPE_MEMORY, MAP_TYPE_WRITE, width,
                               "cpu #%d has port handlers in place of memory write handlers!\n",
                               "cpu #%d has memory read handlers in place of memory write handlers!\n",
                               wrong_memory_width))
            return 0;
        if (w && !check_rows(n, w, "memory write", true))
            return 0;
    }
    return 1;
}

int port_check_maps(void) {
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        int width = checked_width(n);
        if (!width)
            return 0;
        const PortReadEntry *r = cpu_config(n).port_read_map;
        const PortWriteEntry *w = cpu_config(n).port_write_map;
        if (!check_kind_marker(n, r, MAP_TYPE_PORT, MAP_TYPE_READ, width,
                               "cpu #%d has memory handlers in place of I/O read handlers!\n",
                               "cpu #%d has port write handlers in place of port read handlers!\n",
                               wrong_port_width) ||
            !check_kind_marker(n, w, MAP_TYPE_PORT, MAP_TYPE_WRITE, width,
                               "cpu #%d has memory handlers in place of I/O write handlers!\n",
                               "cpu #%d has port read handlers in place of port write handlers!\n",
                               wrong_port_width))
            return 0;
        if (r && !check_rows(n, r, "port read", false))
            return 0;
        if (w && !check_rows(n, w, "port write", false))
            return 0;
    }
    return 1;
}

int memory_allocate_external(void) {
    // Gives memory to mapped ranges that the code regions don't cover. It has to run after
    // memory_contexts_create, which supplies the region lengths, and before memory_populate, which
    // looks for these blocks when it sets banks and base pointers.
    if (!Machine->driver || !Machine->driver->roms)
        return 1;
    int count = machine_cpu_count();
    int used = 0;
    while (used < MAX_EXTERNAL_BLOCKS && external_blocks[used].data)
        used++;
    for (int n = 0; n < count; n++) {
        const MemoryContext &ctx = memory_contexts[n];
        // CPUs with more than 20 address bits also get memory behind rows that have a handler
        // function; for smaller ones a function row counts only if it is a write row with a base
        // pointer.
        bool large = ctx.memory_space.address_bits > 20;
        // The eligible rows of both maps.
        std::vector<RowView> rows;
        auto eligible_code = [&](uintptr_t h) {
            return (h >= HANDLER_BANK1 && h <= HANDLER_RAMROM) || (h != HANDLER_NOP && large);
        };
        if (const MemoryReadEntry *r = cpu_config(n).read_map)
            for (int i = 0; !map_row_is_end(r[i].start, r[i].end); i++)
                if (!map_row_is_marker(r[i].start, r[i].end) && eligible_code((uintptr_t)r[i].handler))
                    rows.push_back(view_row(r[i]));
        if (const MemoryWriteEntry *w = cpu_config(n).write_map)
            for (int i = 0; !map_row_is_end(w[i].start, w[i].end); i++) {
                if (map_row_is_marker(w[i].start, w[i].end))
                    continue;
                uintptr_t h = (uintptr_t)w[i].handler;
                // A write row with a base pointer needs memory even when a function handles the
                // writes, because memory_populate stores the address of that memory there.
                if (h != HANDLER_NOP && (w[i].base_out || eligible_code(h)))
                    rows.push_back(view_row(w[i]));
            }
        u64 floor = ctx.ram_length;
        // Each pass makes one block, beginning at the lowest start among the rows that reach past
        // the floor. With a region of 0x10000 bytes and rows 0xFF00-0x100FF and 0x10100-0x101FF,
        // the first pass makes the single block 0xFF00-0x101FF of 0x300 bytes, which overlaps the
        // region's last 0x100 bytes.
        for (;;) {
            u64 lowest = ~(u64)0;
            for (const RowView &row : rows)
                if (row.end >= floor && row.start < lowest)
                    lowest = row.start;
            if (lowest == ~(u64)0)
                break;
            u64 end = lowest;
            // Rows that overlap the block or follow it directly are merged in. The rows are in no
            // particular order, so a later row can bring an earlier one into reach; the passes
            // repeat until the end stops moving.
            for (bool changed = true; changed;) {
                changed = false;
                for (const RowView &row : rows)
                    if (row.start <= end + 1 && row.end > end) {
                        end = row.end;
                        changed = true;
                    }
            }
            u64 size = end - lowest + 1;
            if (used >= MAX_EXTERNAL_BLOCKS) {
                memory_print("cpu #%d: too many external memory blocks!\n", n);
                return 0;
            }
            // The size is 64 bits wide because a block may span 4 GB; where size_t can't hold it,
            // the request counts as a failed allocation. The memory starts zeroed.
            u8 *data = size <= (u64)SIZE_MAX ? (u8 *)calloc((size_t)size, 1) : nullptr;
            if (!data) {
                memory_print("malloc(%d) failed (lowest: %x - end: %x)\n", (int)size, (u32)lowest, (u32)end);
                return 0;
            }
            external_blocks[used++] = ExternalBlock{(u32)lowest, (u32)end, (u8)(REGION_CPU1 + n), data};
            // Rows that end inside the finished block no longer qualify, so the floor rises with
            // each block and the loop ends.
            floor = end + 1;
        }
    }
    return 1;
}

namespace {

// Address-bits markers narrow a space's mask (never widen it beyond the space's own bits).
template <typename Row>
void apply_address_bits(AddressSpace *space, const Row *map) {
    // The low byte of the marker's end field is a bit count: 0x14 means 20 bits and a mask of
    // 0xFFFFF, so higher address bits are dropped on access. The table sizes keep the space's full
    // width. If a read and a write map both carry a marker, the write map's is applied last and
    // decides.
    for (int i = 0; !map_row_is_end(map[i].start, map[i].end); i++)
        if (map_row_is_marker(map[i].start, map[i].end) && (map[i].end & MAP_ADDRESS_BITS))
            space->address_mask = low_bits_mask((int)(map[i].end & 0xFF)) & low_bits_mask(space->address_bits);
}

}  // namespace

int memory_populate(void) {
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        AddressSpace *space = &memory_contexts[n].memory_space;
        if (const MemoryReadEntry *r = cpu_config(n).read_map) {
            apply_address_bits(space, r);
            // Rows are installed from last to first, so where ranges overlap the earlier row of
            // the map overwrites the later one and wins.
            for (int i = map_length(r) - 1; i >= 0; i--)
                if (!map_row_is_marker(r[i].start, r[i].end))
                    lookup_install(space, 0, r[i].start, r[i].end, reinterpret_cast<GenericHandler>(r[i].handler));
        }
        if (const MemoryWriteEntry *w = cpu_config(n).write_map) {
            apply_address_bits(space, w);
            for (int i = map_length(w) - 1; i >= 0; i--) {
                const MemoryWriteEntry &row = w[i];
                if (map_row_is_marker(row.start, row.end))
                    continue;
                lookup_install(space, 1, row.start, row.end, reinterpret_cast<GenericHandler>(row.handler));
                // The pointer is the memory that backs the row's start, in the region or an
                // external block, and null when there is none.
                if (row.base_out)
                    *row.base_out = memory_address_pointer(n, row.start);
                // The size is computed in 64 bits because end - start + 1 wraps to 0 in 32 bits
                // for a row that covers the whole 4 GB space.
                if (row.size_out)
                    *row.size_out = (int)((u64)row.end - row.start + 1);
            }
        }
    }
    return 1;
}

int port_populate(void) {
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        AddressSpace *space = &memory_contexts[n].port_space;
        if (const PortReadEntry *r = cpu_config(n).port_read_map) {
            apply_address_bits(space, r);
            for (int i = map_length(r) - 1; i >= 1; i--)
                if (!map_row_is_marker(r[i].start, r[i].end))
                    port_lookup_install(space, 0, r[i].start, r[i].end, reinterpret_cast<GenericHandler>(r[i].handler));
        }
        if (const PortWriteEntry *w = cpu_config(n).port_write_map) {
            apply_address_bits(space, w);
            for (int i = map_length(w) - 1; i >= 1; i--)
                if (!map_row_is_marker(w[i].start, w[i].end))
                    port_lookup_install(space, 1, w[i].start, w[i].end, reinterpret_cast<GenericHandler>(w[i].handler));
        }
    }
    return 1;
}

int memory_init(void) {
    // Releasing first makes a repeated call start from an empty state, and it clears the external
    // blocks that memory_allocate_external counts as used.
    memory_release();
    memory_shortage = 0;
    if (!Machine || !Machine->config) {
        memory_print("memory_init: no machine configuration\n");
        return 0;
    }
    // The steps depend on this order, and the first failure stops the chain: the contexts need the
    // handler tables, the map checks reserve banks before installation, and the external blocks
    // must exist before rows are installed over them.
    if (!handler_tables_init() || !memory_contexts_create() || !memory_check_maps() ||
        !port_check_maps() || !memory_allocate_external() || !memory_populate() || !port_populate()) {
        memory_release();
        return 0;
    }
    // A range that got no working code (its message is printed) leaves the machine unusable.
    if (memory_shortage) {
        memory_release();
        return 0;
    }
    // Save-state registration comes last because it reads the finished contexts, external blocks
    // and bank bases.
    if (!memory_register_state()) {
        memory_release();
        return 0;
    }
    return 1;
}

// ---- installation after set-up ------------------------------------------------------------------

namespace {

// Null means that there is nothing to install into, and the callers return quietly. A width that
// differs from the CPU's bus ends the program, because the handler would be stored in a table
// whose functions have another signature.
AddressSpace *installer_space(int cpu, bool memory, int width, const char *name) {
    if (cpu < 0 || cpu >= 8)
        return nullptr;
    AddressSpace *space = memory ? &memory_contexts[cpu].memory_space : &memory_contexts[cpu].port_space;
    if (!space->read.data)
        return nullptr;
    if (space->data_width != width) {
        memory_print("fatal: %s called on %d-bit cpu\n", name, space->data_width);
        exit(1);
    }
    return space;
}

template <typename F>
u8 *install_memory(const char *name, int width, int write, int cpu, u32 start, u32 end, F handler) {
    // Works on the live tables, so the change holds from the next access on. Returns the memory
    // behind the start address, or null when the range has none.
    AddressSpace *space = installer_space(cpu, true, width, name);
    if (!space)
        return nullptr;
    lookup_install(space, write, start, end, reinterpret_cast<GenericHandler>(handler));
    return memory_address_pointer(cpu, start);
}

template <typename F>
void install_port(const char *name, int width, int write, int cpu, u32 start, u32 end, F handler) {
    AddressSpace *space = installer_space(cpu, false, width, name);
    // There is no pointer to return, since ports have no memory behind them.
    if (space)
        port_lookup_install(space, write, start, end, reinterpret_cast<GenericHandler>(handler));
}

}  // namespace

u8 *install_mem_read_handler(int cpu, u32 start, u32 end, MemoryReadHandler handler) {
    return install_memory("install_mem_read_handler", 8, 0, cpu, start, end, handler);
}
u8 *install_mem_read16_handler(int cpu, u32 start, u32 end, MemoryRead16Handler handler) {
    return install_memory("install_mem_read16_handler", 16, 0, cpu, start, end, handler);
}
u8 *install_mem_read32_handler(int cpu, u32 start, u32 end, MemoryRead32Handler handler) {
    return install_memory("install_mem_read32_handler", 32, 0, cpu, start, end, handler);
}
u8 *install_mem_write_handler(int cpu, u32 start, u32 end, MemoryWriteHandler handler) {
    return install_memory("install_mem_write_handler", 8, 1, cpu, start, end, handler);
}
u8 *install_mem_write16_handler(int cpu, u32 start, u32 end, MemoryWrite16Handler handler) {
    return install_memory("install_mem_write16_handler", 16, 1, cpu, start, end, handler);
}
u8 *install_mem_write32_handler(int cpu, u32 start, u32 end, MemoryWrite32Handler handler) {
    return install_memory("install_mem_write32_handler", 32, 1, cpu, start, end, handler);
}
void install_port_read_handler(int cpu, u32 start, u32 end, PortReadHandler handler) {
    install_port("install_port_read_handler", 8, 0, cpu, start, end, handler);
}
void install_port_read16_handler(int cpu, u32 start, u32 end, PortRead16Handler handler) {
    install_port("install_port_read16_handler", 16, 0, cpu, start, end, handler);
}
void install_port_read32_handler(int cpu, u32 start, u32 end, PortRead32Handler handler) {
    install_port("install_port_read32_handler", 32, 0, cpu, start, end, handler);
}
void install_port_write_handler(int cpu, u32 start, u32 end, PortWriteHandler handler) {
    install_port("install_port_write_handler", 8, 1, cpu, start, end, handler);
}
void install_port_write16_handler(int cpu, u32 start, u32 end, PortWrite16Handler handler) {
    install_port("install_port_write16_handler", 16, 1, cpu, start, end, handler);
}
void install_port_write32_handler(int cpu, u32 start, u32 end, PortWrite32Handler handler) {
    install_port("install_port_write32_handler", 32, 1, cpu, start, end, handler);
}

void bank_set_read_handler(int bank, u32 offset, MemoryReadHandler handler) {
    if (bank < HANDLER_BANK1 || bank > HANDLER_BANK24)
        return;
    // Redirects an 8-bit bank to another handler by rewriting its slot. The slot's offset is what
    // gets subtracted from the address, so with a bank read from 0x8000 and offset 0x100 the slot
    // holds 0x7F00, and address 0x8004 reaches the handler as 0x104. Installing a range under the
    // same bank code later resets the offset.
    uintptr_t h = (uintptr_t)handler;
    HandlerSlot &slot = mem_read8_handlers[bank];
    // ram_read8 is named directly because the fixed read handlers of the ROM codes are the
    // unmapped ones. The slot offset is the negated argument, in unsigned arithmetic that wraps,
    // so the handler sees the address plus offset.
    if (h >= HANDLER_RAM && h <= HANDLER_RAMROM) {
        slot = {reinterpret_cast<GenericHandler>(ram_read8), 0 - offset};
    } else if (is_bank(h)) {
        slot = {reinterpret_cast<GenericHandler>(fixed_read8_handlers[h]), bank_info[h].read_offset - offset};
    } else if (h <= HANDLER_UNMAPPED) {
        slot = {reinterpret_cast<GenericHandler>(fixed_read8_handlers[h]), bank_info[bank].read_offset - offset};
    } else {
        slot = {reinterpret_cast<GenericHandler>(handler), bank_info[bank].read_offset - offset};
    }
}

void bank_set_write_handler(int bank, u32 offset, MemoryWriteHandler handler) {
    if (bank < HANDLER_BANK1 || bank > HANDLER_BANK24)
        return;
    uintptr_t h = (uintptr_t)handler;
    HandlerSlot &slot = mem_write8_handlers[bank];
    // The write side can use the fixed table for all three codes, since RAM, ROM and RAMROM each
    // have a write handler of their own.
    if (h >= HANDLER_RAM && h <= HANDLER_RAMROM) {
        slot = {reinterpret_cast<GenericHandler>(fixed_write8_handlers[h]), 0 - offset};
    } else if (is_bank(h)) {
        slot = {reinterpret_cast<GenericHandler>(fixed_write8_handlers[h]), bank_info[h].write_offset - offset};
    } else if (h <= HANDLER_UNMAPPED) {
        slot = {reinterpret_cast<GenericHandler>(fixed_write8_handlers[h]), bank_info[bank].write_offset - offset};
    } else {
        slot = {reinterpret_cast<GenericHandler>(handler), bank_info[bank].write_offset - offset};
    }
}

// ---- fixed handlers -----------------------------------------------------------------------------

int unmapped_mem_read8(u32 offset) {
    error_log_printf("cpu #%d (PC=%08X): unmapped memory byte read from %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset);
    // On CPUs of up to 20 address bits an unmapped access still reaches the code region where it
    // lies inside it, after the message. memory_register_state relies on this when it saves the
    // whole region of such a CPU.
    if (small_cpu())
        if (u8 *p = ram_at(offset, 1))
            return *p;
    return 0;
}

int unmapped_mem_read16(u32 offset, u32 keep_mask) {
    // Word handlers receive offsets in elements, so the message multiplies by 2 to show the byte
    // address. keep_mask marks the bits that are not accessed, and the message prints its inverse.
    error_log_printf("cpu #%d (PC=%08X): unmapped memory word read from %08X & %04X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 2, (keep_mask ^ 0xFFFF) & 0xFFFF);
    if (small_cpu())
        if (u8 *p = ram_at((u64)offset * 2, 2)) {
            u16 v;
            // Read as the host stores it; memcpy avoids any demand on the alignment of the
            // address.
            memcpy(&v, p, 2);
            return v;
        }
    return 0;
}

u32 unmapped_mem_read32(u32 offset, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped memory dword read from %08X & %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 4, ~keep_mask);
    if (small_cpu())
        if (u8 *p = ram_at((u64)offset * 4, 4)) {
            u32 v;
            memcpy(&v, p, 4);
            return v;
        }
    return 0;
}

void unmapped_mem_write8(u32 offset, u32 data) {
    error_log_printf("cpu #%d (PC=%08X): unmapped memory byte write to %08X = %02X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset, data);
    if (small_cpu())
        if (u8 *p = ram_at(offset, 1))
            *p = (u8)data;
}

void unmapped_mem_write16(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped memory word write to %08X = %04X & %04X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 2, data, (keep_mask ^ 0xFFFF) & 0xFFFF);
    if (small_cpu())
        if (u8 *p = ram_at((u64)offset * 2, 2)) {
            u16 v;
            // Reading the old word first keeps the byte that a byte-wide write on a 16-bit bus
            // does not address.
            memcpy(&v, p, 2);
            v = (u16)combine(v, data, keep_mask);
            memcpy(p, &v, 2);
        }
}

void unmapped_mem_write32(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped memory dword write to %08X = %08X & %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 4, data, ~keep_mask);
    if (small_cpu())
        if (u8 *p = ram_at((u64)offset * 4, 4)) {
            u32 v;
            memcpy(&v, p, 4);
            v = combine(v, data, keep_mask);
            memcpy(p, &v, 4);
        }
}

int unmapped_port_read8(u32 offset) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port byte read from %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset);
    return 0;
}

int unmapped_port_read16(u32 offset, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port word read from %08X & %04X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 2, (keep_mask ^ 0xFFFF) & 0xFFFF);
    return 0;
}

u32 unmapped_port_read32(u32 offset, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port dword read from %08X & %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 4, ~keep_mask);
    return 0;
}

void unmapped_port_write8(u32 offset, u32 data) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port byte write to %08X = %02X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset, data);
}

void unmapped_port_write16(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port word write to %08X = %04X & %04X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 2, data, (keep_mask ^ 0xFFFF) & 0xFFFF);
}

void unmapped_port_write32(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): unmapped port dword write to %08X = %08X & %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 4, data, ~keep_mask);
}

void rom_write8(u32 offset, u32 data) {
    // Writes to ROM are logged and dropped, so the ROM contents stay unchanged.
    error_log_printf("cpu #%d (PC=%08X): byte write to ROM %08X = %02X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset, data);
}

void rom_write16(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): word write to %08X = %04X & %04X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 2, data, (keep_mask ^ 0xFFFF) & 0xFFFF);
}

void rom_write32(u32 offset, u32 data, u32 keep_mask) {
    error_log_printf("cpu #%d (PC=%08X): dword write to %08X = %08X & %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset * 4, data, ~keep_mask);
}

int nop_read8(u32) { return 0; }
int nop_read16(u32, u32) { return 0; }
u32 nop_read32(u32, u32) { return 0; }
void nop_write8(u32, u32) {}
void nop_write16(u32, u32, u32) {}
void nop_write32(u32, u32, u32) {}

int ram_read8(u32 offset) {
    u8 *p = ram_at(offset, 1);
    return p ? *p : 0;
}

void ram_write8(u32 offset, u32 data) {
    if (u8 *p = ram_at(offset, 1))
        *p = (u8)data;
}

namespace {

// The same place of the opcode copy as a RAM byte: opcodes and operands stay the same distance
// apart.
u8 *opcode_copy_at(u8 *ram_byte) {
    // The distance is computed on integers because the two bases may belong to different
    // allocations, where subtracting pointers is undefined. With no separate opcode copy the bases
    // are equal and the result is the same byte.
    return (u8 *)((uintptr_t)ram_byte + ((uintptr_t)opcode_fetch_base - (uintptr_t)operand_fetch_base));
}

template <typename T>
void ramrom_store(u64 byte_offset, u32 data, u32 keep_mask) {
    u8 *p = ram_at(byte_offset, sizeof(T));
    if (!p)
        return;
    T v;
    memcpy(&v, p, sizeof(T));
    v = (T)combine(v, data, keep_mask);
    memcpy(p, &v, sizeof(T));
    u8 *copy = opcode_copy_at(p);
    // The copy is merged with its own old value and not overwritten with the merged RAM value,
    // because its contents may differ from the RAM bytes; only the written bits become equal in
    // both.
    if (copy != p) {
        memcpy(&v, copy, sizeof(T));
        v = (T)combine(v, data, keep_mask);
        memcpy(copy, &v, sizeof(T));
    }
}

}  // namespace

void ramrom_write8(u32 offset, u32 data) {
    if (u8 *p = ram_at(offset, 1)) {
        *p = (u8)data;
        *opcode_copy_at(p) = (u8)data;
    }
}

void ramrom_write16(u32 offset, u32 data, u32 keep_mask) { ramrom_store<u16>((u64)offset * 2, data, keep_mask); }
void ramrom_write32(u32 offset, u32 data, u32 keep_mask) { ramrom_store<u32>((u64)offset * 4, data, keep_mask); }

namespace {

// A bank without memory behind it acts as unmapped.
template <int N>
int bank_read(u32 offset) {
    // The offset is relative to the start of the bank, since the bank's slot subtracts that start;
    // the message adds it back to show the CPU's address.
    if (u8 *base = bank_base[N])
        return base[offset];
    error_log_printf("cpu #%d (PC=%08X): unmapped memory byte read from %08X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset + bank_info[N].read_offset);
    return 0;
}

template <int N>
void bank_write(u32 offset, u32 data) {
    if (u8 *base = bank_base[N]) {
        base[offset] = (u8)data;
        return;
    }
    error_log_printf("cpu #%d (PC=%08X): unmapped memory byte write to %08X = %02X\n", active_cpu_index(),
                     active_cpu_read_pc(), offset + bank_info[N].write_offset, data);
}

}  // namespace

// A handler is called without a bank number, so each bank needs a function of its own with the
// number fixed at compile time.
#define ZOVI_BANK_HANDLERS(n) \
    int bank_read_##n(u32 offset) { return bank_read<n>(offset); } \
    void bank_write_##n(u32 offset, u32 data) { bank_write<n>(offset, data); }
ZOVI_BANK_HANDLERS(1) ZOVI_BANK_HANDLERS(2) ZOVI_BANK_HANDLERS(3) ZOVI_BANK_HANDLERS(4)
ZOVI_BANK_HANDLERS(5) ZOVI_BANK_HANDLERS(6) ZOVI_BANK_HANDLERS(7) ZOVI_BANK_HANDLERS(8)
ZOVI_BANK_HANDLERS(9) ZOVI_BANK_HANDLERS(10) ZOVI_BANK_HANDLERS(11) ZOVI_BANK_HANDLERS(12)
ZOVI_BANK_HANDLERS(13) ZOVI_BANK_HANDLERS(14) ZOVI_BANK_HANDLERS(15) ZOVI_BANK_HANDLERS(16)
ZOVI_BANK_HANDLERS(17) ZOVI_BANK_HANDLERS(18) ZOVI_BANK_HANDLERS(19) ZOVI_BANK_HANDLERS(20)
ZOVI_BANK_HANDLERS(21) ZOVI_BANK_HANDLERS(22) ZOVI_BANK_HANDLERS(23) ZOVI_BANK_HANDLERS(24)

// ---- save-state ranges -------------------------------------------------------------------------

namespace {

// A list node that cannot be allocated leaves the list incomplete: memory_init fails on it.
SaveRangeNode *merge_failed(SaveRangeNode *head) {
    memory_print("memory: out of memory classifying save ranges\n");
    memory_shortage = 1;
    return head;
}

}  // namespace

SaveRangeNode *save_range_merge(SaveRangeNode *head, u32 start_in, u32 end_in, u32 flags) {
    // Lays a range with its flags over a list that is sorted by address and free of overlaps, and
    // leaves it so. The 64-bit copies let start step past 0xFFFFFFFF, which ends the loop for a
    // range that reaches the top of the address space.
    u64 start = start_in, end = end_in;
    SaveRangeNode **link = &head;
    while (*link && (*link)->end < start)
        link = &(*link)->next;
    while (start <= end) {
        SaveRangeNode *node = *link;
        // Nothing covers start yet, so a new node fills the gap, up to the next node or the end of
        // the range. node->start is above start here, so subtracting 1 can't wrap.
        if (!node || node->start > start) {
            u64 piece_end = end;
            if (node && (u64)node->start - 1 < piece_end)
                piece_end = (u64)node->start - 1;
            SaveRangeNode *fresh = new (std::nothrow) SaveRangeNode{node, (u32)start, (u32)piece_end, flags};
            if (!fresh)
                return merge_failed(head);
            *link = fresh;
            link = &fresh->next;
            start = piece_end + 1;
            continue;
        }
        // The node begins before the range, so it is split at start. The next turn then meets the
        // second half, whose start matches exactly.
        if (node->start < start) {
            SaveRangeNode *rest = new (std::nothrow) SaveRangeNode{node->next, (u32)start, node->end, node->flags};
            if (!rest)
                return merge_failed(head);
            node->end = (u32)(start - 1);
            node->next = rest;
            link = &node->next;
            continue;
        }
        // The node reaches beyond the range, so its rest is cut off and keeps the old flags.
        if (node->end > end) {
            SaveRangeNode *tail = new (std::nothrow) SaveRangeNode{node->next, (u32)(end + 1), node->end, node->flags};
            if (!tail)
                return merge_failed(head);
            node->end = (u32)end;
            node->next = tail;
        }
        // Each byte of the flags is a lane of its own: a nonzero lane replaces the old value and a
        // zero lane leaves it. Laying 0x002 over 0x101 gives 0x102, so a later read row changes
        // the read lane without disturbing what the write rows said.
        for (u32 lane : {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u})
            if (flags & lane)
                node->flags = (node->flags & ~lane) | (flags & lane);
        start = (u64)node->end + 1;
        link = &node->next;
    }
    return head;
}

void save_range_free(SaveRangeNode *head) {
    while (head) {
        SaveRangeNode *next = head->next;
        delete head;
        head = next;
    }
}

namespace {

// Registers bytes of memory as elements of a bus's data width (an odd tail is left out); other
// widths register nothing.
void register_memory(const char *module, int instance, const char *name, u8 *data, u64 bytes, int width) {
    switch (width) {
    case 8: state_save_add_u8(module, instance, name, data, (unsigned)bytes); break;
    case 16: state_save_add_u16(module, instance, name, (u16 *)data, (unsigned)(bytes >> 1)); break;
    case 32: state_save_add_u32(module, instance, name, (u32 *)data, (unsigned)(bytes >> 2)); break;
    default: break;
    }
}

void register_piece(int cpu, u32 start, u32 end, u8 *data) {
    char name[32];
    // The name is built from the address range, for example 00008000-0000ffff, so it depends on
    // how the runs are split; another split gives the saved items other names.
    snprintf(name, sizeof name, "%08x-%08x", start, end);
    register_memory("memory", cpu, name, data, (u64)end - start + 1, memory_contexts[cpu].memory_space.data_width);
}

}  // namespace

void save_range_register(int cpu, u32 start_in, u32 end_in) {
    // A run is registered in pieces that each lie in one allocation (the code region or one
    // external block), so no item reaches past the memory behind it.
    const MemoryContext &ctx = memory_contexts[cpu];
    // With a 0x10000-byte region, a block at 0xFF00-0x101FF and a run of 0-0x101FF, this registers
    // 0-0xFEFF from the region and 0xFF00-0x101FF from the block.
    u64 start = start_in, end = end_in;
    while (start <= end) {
        u64 limit = end;
        u8 *data = nullptr;
        const ExternalBlock *inside = nullptr;
        u64 next_block = ~(u64)0;
        for (int i = 0; i < MAX_EXTERNAL_BLOCKS && external_blocks[i].data; i++) {
            const ExternalBlock &b = external_blocks[i];
            if (b.region != REGION_CPU1 + cpu)
                continue;
            if (start >= b.start && start <= b.end)
                inside = &b;
            else if (b.start > start && b.start < next_block)
                next_block = b.start;
        }
        // The block goes before the region, as in memory_address_pointer, so the bytes saved are
        // the ones the program really uses where both cover an address.
        if (inside) {
            data = inside->data + (start - inside->start);
            if (inside->end < limit)
                limit = inside->end;
        } else if (ctx.ram_base && start < ctx.ram_length) {
            data = ctx.ram_base + start;
            if ((u64)ctx.ram_length - 1 < limit)
                limit = (u64)ctx.ram_length - 1;
            // The region's piece stops short of the next block, whose memory replaces the region's
            // from there on.
            if (next_block != ~(u64)0 && next_block - 1 < limit)
                limit = next_block - 1;
        } else {
            // No memory here: go on at the next block, if any.
            if (next_block == ~(u64)0 || next_block > end)
                return;
            start = next_block;
            continue;
        }
        register_piece(cpu, (u32)start, (u32)limit, data);
        start = limit + 1;
    }
}

int memory_register_state(void) {
    // The largest size that any map row gives each bank, and the CPU of the last such row. Banks
    // made by lookup_install for outlying RAM stay at size 0, because their memory is already
    // saved through the RAM rows.
    u64 bank_size[MAX_BANKS + 1] = {};
    int bank_cpu[MAX_BANKS + 1] = {};
    int count = machine_cpu_count();
    for (int n = 0; n < count; n++) {
        const MemoryContext &ctx = memory_contexts[n];
        SaveRangeNode *list = nullptr;
        int bits = ctx.memory_space.address_bits;
        // The code region of a small CPU starts out as saved, and the map rows then take ROM and
        // handler ranges out again. Larger CPUs save just what their rows mark.
        if (bits <= 20) {
            u64 len = (u64)1 << bits;
            if (ctx.ram_length < len)
                len = ctx.ram_length;
            if (len > 0)
                list = save_range_merge(list, 0, (u32)(len - 1), 0x101);
        }
        // Turns a row into flags: the low lane describes reads and the next lane writes, with 1
        // for memory to save and 2 for none. A range is saved if either lane says 1, so a ROM area
        // with ROM rows in both maps ends as 0x202 and is left out.
        auto classify = [&](const RowView &row, bool write) -> bool {
            uintptr_t h = row.handler;
            u32 flags;
            if (!map_handler_is_code(h))
                flags = write ? (row.base_out ? 0x100 : 0x200) : 2;
            else if (h == HANDLER_RAM || h == HANDLER_RAMROM)
                flags = write ? 0x100 : 1;
            else if (h == HANDLER_ROM || h == HANDLER_NOP)
                flags = write ? 0x200 : 2;
            else if (is_bank(h)) {
                // The bank's address range itself is not saved, since what lies behind it can
                // change; its memory is registered by bank number at the end.
                flags = write ? 0x200 : 2;
                u64 size = (u64)row.end - row.start + 1;
                if (size > bank_size[h])
                    bank_size[h] = size;
                bank_cpu[h] = n;
            } else if (h == HANDLER_UNMAPPED) {
                return true;    // names nothing to save
            } else {
                memory_print("cpu #%d has an invalid handler code %d in its memory map!\n", n, (int)h);
                return false;
            }
            list = save_range_merge(list, row.start, row.end, flags);
            return true;
        };
        bool ok = true;
        // The rows are walked from last to first as in memory_populate, so the flags of
        // overlapping rows come out with the same winner as the installed handlers.
        if (const MemoryReadEntry *r = ctx.memory_space.read.data ? cpu_config(n).read_map : nullptr)
            for (int i = map_length(r) - 1; ok && i >= 0; i--)
                if (!map_row_is_marker(r[i].start, r[i].end))
                    ok = classify(view_row(r[i]), false);
        if (const MemoryWriteEntry *w = ctx.memory_space.read.data ? cpu_config(n).write_map : nullptr)
            for (int i = map_length(w) - 1; ok && i >= 0; i--)
                if (!map_row_is_marker(w[i].start, w[i].end))
                    ok = classify(view_row(w[i]), true);
        if (!ok || memory_shortage) {
            save_range_free(list);
            return 0;
        }
        for (SaveRangeNode *node = list; node;) {
            if (!(node->flags & 0x101)) {
                node = node->next;
                continue;
            }
            // Neighbouring nodes that are both to be saved join into one run even when their flags
            // differ, for example 0x101 beside 0x102.
            u32 run_start = node->start;
            SaveRangeNode *last = node;
            while (last->next && (last->next->flags & 0x101) && (u64)last->next->start == (u64)last->end + 1)
                last = last->next;
            save_range_register(n, run_start, last->end);
            node = last->next;
        }
        save_range_free(list);
    }
    for (int b = 1; b <= MAX_BANKS; b++) {
        // A bank saves no more than the memory behind its base holds.
        u64 size = std::min(bank_size[b], memory_room(bank_base[b]));
        if (size)
            register_memory("bank", b, "ram", bank_base[b], size, memory_contexts[bank_cpu[b]].memory_space.data_width);
    }
    return 1;
}
