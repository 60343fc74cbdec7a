// The memory system: every emulated CPU's memory and port spaces.
//
// A driver describes each space with static maps (MemoryReadEntry, MemoryWriteEntry,
// PortReadEntry, PortWriteEntry rows). memory_init turns them into two-level lookup tables that
// give every address a one-byte handler code:
//   0            no handler (a set-up shortage; behaves as unmapped)
//   1-24         bank n: memory at bank_base[n]
//   25           RAM (the CPU's code region, or memory reached through a bank)
//   26           ROM: read like RAM, writes refused and logged
//   27           RAM with an opcode copy: writes go to both
//   28           no-op: reads give 0, writes are dropped
//   31           unmapped: the value every lookup entry starts with
//   32-191       dynamic slots: a handler function together with the start of its range
//   192-255      level-1 entries only: subtable number (code - 192)
// The access entry points (mem8_a16_read and the other families) resolve each access through the
// selected CPU's tables (memory_select_cpu) and either touch memory directly or call the handler
// of the code's slot with the address minus the slot's offset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/types.h"

// ---------------------------------------------------------------------------------------------
// Handler types. 8-bit handlers get the offset from the start of their range (in bytes); 16- and
// 32-bit handlers get the element index (offset >> 1 or >> 2), the data placed in its lane and
// the keep mask, whose set bits mark the bits of the element that the access leaves alone.

typedef int (*MemoryReadHandler)(u32 offset);                          // returns 0-255
typedef void (*MemoryWriteHandler)(u32 offset, u32 data);
typedef int (*MemoryRead16Handler)(u32 offset, u32 keep_mask);         // returns 16 bits
typedef void (*MemoryWrite16Handler)(u32 offset, u32 data, u32 keep_mask);
typedef u32 (*MemoryRead32Handler)(u32 offset, u32 keep_mask);         // returns 32 bits
typedef void (*MemoryWrite32Handler)(u32 offset, u32 data, u32 keep_mask);
typedef MemoryReadHandler PortReadHandler;
typedef MemoryWriteHandler PortWriteHandler;
typedef MemoryRead16Handler PortRead16Handler;
typedef MemoryWrite16Handler PortWrite16Handler;
typedef MemoryRead32Handler PortRead32Handler;
typedef MemoryWrite32Handler PortWrite32Handler;

// The type every handler slot stores; cast back to the table's own type to call.
typedef void (*GenericHandler)(void);

// Called on an opcode-base change with the new PC; returns the address to use, or -1
// (0xFFFFFFFF) when it has dealt with the change itself.
typedef u32 (*OpbaseOverrideFn)(u32 pc);

// ---------------------------------------------------------------------------------------------
// Handler codes.

enum {
    HANDLER_NONE = 0,
    HANDLER_BANK1 = 1, HANDLER_BANK2, HANDLER_BANK3, HANDLER_BANK4, HANDLER_BANK5,
    HANDLER_BANK6, HANDLER_BANK7, HANDLER_BANK8, HANDLER_BANK9, HANDLER_BANK10,
    HANDLER_BANK11, HANDLER_BANK12, HANDLER_BANK13, HANDLER_BANK14, HANDLER_BANK15,
    HANDLER_BANK16, HANDLER_BANK17, HANDLER_BANK18, HANDLER_BANK19, HANDLER_BANK20,
    HANDLER_BANK21, HANDLER_BANK22, HANDLER_BANK23, HANDLER_BANK24,
    HANDLER_RAM = 25,
    HANDLER_ROM = 26,
    HANDLER_RAMROM = 27,
    HANDLER_NOP = 28,
    HANDLER_UNMAPPED = 31,
    HANDLER_DYNAMIC = 32,       // first dynamic slot
    HANDLER_SLOTS = 192,        // slots per handler table; also the first subtable code
    HANDLER_SUBTABLE = 192
};

#define MAX_BANKS           24
#define MAX_SUBTABLES       64
#define MAX_EXTERNAL_BLOCKS 64

// ---------------------------------------------------------------------------------------------
// Map rows. A map starts with a marker row {MAP_MARKER, type word}, may hold address-bits
// markers and ends with {MAP_MARKER, 0}. A row with start = end = 0xFFFFFFFF is an ordinary
// range. Earlier rows win where rows overlap. The handler field holds a function or a handler
// code (31 or less) stored in its place.

#define MAP_MARKER 0xFFFFFFFFu

#define MAP_TYPE_READ        0x40000000u
#define MAP_TYPE_WRITE       0x80000000u
#define MAP_TYPE_DIR_MASK    0xC0000000u
#define MAP_TYPE_MEMORY      0x10000000u
#define MAP_TYPE_PORT        0x20000000u
#define MAP_TYPE_KIND_MASK   0x30000000u
#define MAP_ADDRESS_BITS     0x08000000u
#define MAP_WIDTH_8          1u
#define MAP_WIDTH_16         2u
#define MAP_WIDTH_32         3u
#define MAP_WIDTH_MASK       3u

struct MemoryReadEntry {
    u32 start;
    u32 end;                    // inclusive
    MemoryReadHandler handler = nullptr;
};

struct MemoryWriteEntry {
    u32 start;
    u32 end;
    MemoryWriteHandler handler = nullptr;
    u8 **base_out = nullptr;    // receives where the range's memory lives; may be null
    int *size_out = nullptr;    // receives end - start + 1; may be null
};

struct PortReadEntry {
    u32 start;
    u32 end;
    PortReadHandler handler = nullptr;
};

struct PortWriteEntry {
    u32 start;
    u32 end;
    PortWriteHandler handler = nullptr;
};

// Handler codes as row handlers.
#define MEM_READ_CODE(code)   ((MemoryReadHandler)(uintptr_t)(code))
#define MEM_WRITE_CODE(code)  ((MemoryWriteHandler)(uintptr_t)(code))
#define PORT_READ_CODE(code)  ((PortReadHandler)(uintptr_t)(code))
#define PORT_WRITE_CODE(code) ((PortWriteHandler)(uintptr_t)(code))

// 16- and 32-bit handlers in a map row (the row keeps them in the 8-bit handler type).
#define MEM_READ_FN(fn)   ((MemoryReadHandler)(GenericHandler)(fn))
#define MEM_WRITE_FN(fn)  ((MemoryWriteHandler)(GenericHandler)(fn))
#define PORT_READ_FN(fn)  ((PortReadHandler)(GenericHandler)(fn))
#define PORT_WRITE_FN(fn) ((PortWriteHandler)(GenericHandler)(fn))

#define MR_BANK(n)   MEM_READ_CODE(HANDLER_BANK1 + (n) - 1)
#define MR_RAM       MEM_READ_CODE(HANDLER_RAM)
#define MR_ROM       MEM_READ_CODE(HANDLER_ROM)
#define MR_RAMROM    MEM_READ_CODE(HANDLER_RAMROM)
#define MR_NOP       MEM_READ_CODE(HANDLER_NOP)
#define MR_UNMAPPED  MEM_READ_CODE(HANDLER_UNMAPPED)
#define MW_BANK(n)   MEM_WRITE_CODE(HANDLER_BANK1 + (n) - 1)
#define MW_RAM       MEM_WRITE_CODE(HANDLER_RAM)
#define MW_ROM       MEM_WRITE_CODE(HANDLER_ROM)
#define MW_RAMROM    MEM_WRITE_CODE(HANDLER_RAMROM)
#define MW_NOP       MEM_WRITE_CODE(HANDLER_NOP)
#define MW_UNMAPPED  MEM_WRITE_CODE(HANDLER_UNMAPPED)
#define PR_RAM       PORT_READ_CODE(HANDLER_RAM)
#define PR_NOP       PORT_READ_CODE(HANDLER_NOP)
#define PR_UNMAPPED  PORT_READ_CODE(HANDLER_UNMAPPED)
#define PW_RAM       PORT_WRITE_CODE(HANDLER_RAM)
#define PW_NOP       PORT_WRITE_CODE(HANDLER_NOP)
#define PW_UNMAPPED  PORT_WRITE_CODE(HANDLER_UNMAPPED)

// Marker rows: the kind marker that opens a map, the address-bits marker and the end row.
#define MEMORY_READ_START(width)   {MAP_MARKER, MAP_TYPE_READ | MAP_TYPE_MEMORY | (width)}
#define MEMORY_WRITE_START(width)  {MAP_MARKER, MAP_TYPE_WRITE | MAP_TYPE_MEMORY | (width)}
#define PORT_READ_START(width)     {MAP_MARKER, MAP_TYPE_READ | MAP_TYPE_PORT | (width)}
#define PORT_WRITE_START(width)    {MAP_MARKER, MAP_TYPE_WRITE | MAP_TYPE_PORT | (width)}
#define MAP_ADDRESS_BITS_ROW(bits) {MAP_MARKER, MAP_ADDRESS_BITS | (bits)}
#define MAP_END                    {MAP_MARKER, 0}

// A row's handler as a number: a code when 31 or less.
template <typename F> inline uintptr_t map_handler_value(F fn) { return (uintptr_t)fn; }
inline bool map_handler_is_code(uintptr_t value) { return value <= HANDLER_UNMAPPED; }
inline bool map_row_is_marker(u32 start, u32 end) { return start == MAP_MARKER && end != MAP_MARKER; }
inline bool map_row_is_end(u32 start, u32 end) { return start == MAP_MARKER && end == 0; }

// ---------------------------------------------------------------------------------------------
// Handler tables and lookup tables.

struct HandlerSlot {
    GenericHandler handler;     // null when empty
    u32 offset;                 // subtracted from the masked address before the call
};

// The twelve shared handler tables (192 slots each): memory/port x read/write x 8/16/32 bits.
extern HandlerSlot mem_read8_handlers[HANDLER_SLOTS], mem_read16_handlers[HANDLER_SLOTS],
    mem_read32_handlers[HANDLER_SLOTS];
extern HandlerSlot mem_write8_handlers[HANDLER_SLOTS], mem_write16_handlers[HANDLER_SLOTS],
    mem_write32_handlers[HANDLER_SLOTS];
extern HandlerSlot port_read8_handlers[HANDLER_SLOTS], port_read16_handlers[HANDLER_SLOTS],
    port_read32_handlers[HANDLER_SLOTS];
extern HandlerSlot port_write8_handlers[HANDLER_SLOTS], port_write16_handlers[HANDLER_SLOTS],
    port_write32_handlers[HANDLER_SLOTS];
// The fixed 8-bit memory handlers by code, which bank_set_read/write_handler copy from.
extern MemoryReadHandler fixed_read8_handlers[32];
extern MemoryWriteHandler fixed_write8_handlers[32];

struct LookupTable {
    u8 *data;                   // level-1 array followed by the subtables; moves when it grows
    u8 subtable_count;          // subtables in use, 0-64
    u8 subtable_room;           // subtables the block has room for
    HandlerSlot *handlers;      // the handler table of this space's kind, direction and width
};

struct AddressSpace {
    int cpu;
    int address_bits;
    int data_width;             // 8, 16 or 32
    int element_bits;
    u32 address_mask;
    LookupTable read;
    LookupTable write;
    int is_memory;              // 1 memory space, 0 port space
    int level1_bits;
    int level2_bits;
};

struct MemoryContext {
    u8 *opcode_rom;             // where opcodes are fetched (normally the code region)
    u8 *ram_base;               // the code region
    OpbaseOverrideFn opbase_override;
    AddressSpace memory_space;
    AddressSpace port_space;
    u32 ram_length;             // length of the code region (0 when absent)
};

struct BankInfo {
    u8 used;
    u8 cpu;                     // CPU whose sparse region holds the bank; 0xFF when a map names it
    u32 start;                  // start of the sparse region
    u32 read_offset;            // start of the range last installed with the bank in a read table
    u32 write_offset;
};

struct ExternalBlock {
    u32 start;
    u32 end;                    // inclusive
    u8 region;                  // the CPU's code region id
    u8 *data;                   // null ends the list
};

extern MemoryContext memory_contexts[8];
extern BankInfo bank_info[MAX_BANKS + 1];       // 1-24 used
extern u8 *bank_base[32];                       // 1-24 banks, 25 the selected CPU's RAM
extern ExternalBlock external_blocks[MAX_EXTERNAL_BLOCKS];

// The selected CPU's state, read by the access entry points and the CPU cores.
extern u8 *active_read_lookup;
extern u8 *active_write_lookup;
extern u8 *active_port_read_lookup;
extern u8 *active_port_write_lookup;
extern u32 active_address_mask;
extern u32 active_port_mask;
extern OpbaseOverrideFn active_opbase_override;
extern u8 *opcode_fetch_base;
extern u8 *operand_fetch_base;
extern u8 last_opcode_entry;
extern u32 active_ram_length;                   // bytes behind bank_base[25]
extern int memory_selected_cpu;                 // the CPU memory_select_cpu chose last; -1 none

// ---------------------------------------------------------------------------------------------
// The 8-bit, 16-address-bit family: the 6809's bus. Inline, as every data access of the core
// goes through them.

inline int mem8_a16_read(u32 address) {
    u32 m = address & active_address_mask;
    u32 e = active_read_lookup[m >> 4];
    if (e >= HANDLER_SUBTABLE)
        e = active_read_lookup[4096 + ((e - HANDLER_SUBTABLE) << 4) + (m & 15)];
    if (e == HANDLER_RAM)
        return bank_base[HANDLER_RAM][m];
    const HandlerSlot &slot = mem_read8_handlers[e];
    return reinterpret_cast<MemoryReadHandler>(slot.handler)(m - slot.offset) & 0xFF;
}

inline void mem8_a16_write(u32 address, int data) {
    u32 m = address & active_address_mask;
    u32 e = active_write_lookup[m >> 4];
    if (e >= HANDLER_SUBTABLE)
        e = active_write_lookup[4096 + ((e - HANDLER_SUBTABLE) << 4) + (m & 15)];
    if (e == HANDLER_RAM) {
        bank_base[HANDLER_RAM][m] = (u8)data;
        return;
    }
    const HandlerSlot &slot = mem_write8_handlers[e];
    reinterpret_cast<MemoryWriteHandler>(slot.handler)(m - slot.offset, (u32)data & 0xFF);
}

void mem8_a16_set_opcode_base(u32 pc);

// The other memory families. 8-bit members: _read, _write, _set_opcode_base; 16-bit members:
// _read_byte, _read_word, _write_byte, _write_word, _set_opcode_base; 32-bit members also
// _read_dword and _write_dword.
#define ZOVI_MEM8_FAMILY(p) \
    int p##_read(u32 address); void p##_write(u32 address, int data); void p##_set_opcode_base(u32 pc);
#define ZOVI_MEM16_FAMILY(p) \
    int p##_read_byte(u32 address); int p##_read_word(u32 address); \
    void p##_write_byte(u32 address, int data); void p##_write_word(u32 address, int data); \
    void p##_set_opcode_base(u32 pc);
#define ZOVI_MEM32_FAMILY(p) \
    int p##_read_byte(u32 address); int p##_read_word(u32 address); u32 p##_read_dword(u32 address); \
    void p##_write_byte(u32 address, int data); void p##_write_word(u32 address, int data); \
    void p##_write_dword(u32 address, u32 data); void p##_set_opcode_base(u32 pc);
ZOVI_MEM8_FAMILY(mem8_a20)
ZOVI_MEM8_FAMILY(mem8_a21)
ZOVI_MEM8_FAMILY(mem8_a24)
ZOVI_MEM16_FAMILY(mem16be_a16)
ZOVI_MEM16_FAMILY(mem16be_a24)
ZOVI_MEM16_FAMILY(mem16be_a32)
ZOVI_MEM16_FAMILY(mem16le_a16)
ZOVI_MEM16_FAMILY(mem16le_a17)
ZOVI_MEM16_FAMILY(mem16le_a29)
ZOVI_MEM16_FAMILY(mem16le_a32)
ZOVI_MEM32_FAMILY(mem32be_a18)
ZOVI_MEM32_FAMILY(mem32be_a24)
ZOVI_MEM32_FAMILY(mem32be_a29)
ZOVI_MEM32_FAMILY(mem32be_a32)
ZOVI_MEM32_FAMILY(mem32le_a26)
ZOVI_MEM32_FAMILY(mem32le_a29)
ZOVI_MEM32_FAMILY(mem32le_a32)

// Port families (no opcode-base change).
int port8_a16_read(u32 address);
void port8_a16_write(u32 address, int data);
#define ZOVI_PORT16_FAMILY(p) \
    int p##_read_byte(u32 address); int p##_read_word(u32 address); \
    void p##_write_byte(u32 address, int data); void p##_write_word(u32 address, int data);
#define ZOVI_PORT32_FAMILY(p) \
    int p##_read_byte(u32 address); int p##_read_word(u32 address); u32 p##_read_dword(u32 address); \
    void p##_write_byte(u32 address, int data); void p##_write_word(u32 address, int data); \
    void p##_write_dword(u32 address, u32 data);
ZOVI_PORT16_FAMILY(port16be_a16)
ZOVI_PORT16_FAMILY(port16le_a16)
ZOVI_PORT32_FAMILY(port32be_a16)
ZOVI_PORT32_FAMILY(port32le_a16)
ZOVI_PORT32_FAMILY(port32le_a24)

// Address bits of each memory family, found by its byte-read entry point.
struct ReadmemBits {
    int bits;
    int (*read)(u32 address);
};
#define READMEM_TO_BITS_COUNT 18
extern const ReadmemBits readmem_to_bits[READMEM_TO_BITS_COUNT];

// The memory space's address bits of a CPU, from its core's byte-read entry point (a core whose
// entry point is not in readmem_to_bits ends the program). port_address_bits: 16 for every CPU.
int cpu_memory_address_bits(int cpu);
int port_address_bits(int cpu);

// ---------------------------------------------------------------------------------------------
// Set-up, selection and release.

// Builds everything from the running machine's CPU configurations: 1 success, 0 failure (after
// printing the reason on standard output).
int memory_init(void);
// Frees the lookup tables and external blocks.
void memory_release(void);

// Steps of memory_init, each 1 on success or 0 after printing its message.
int handler_tables_init(void);
int memory_contexts_create(void);
int address_space_create(int cpu, AddressSpace *space, int address_bits, int data_width, int is_memory);
int memory_check_maps(void);
int port_check_maps(void);
int memory_allocate_external(void);
int memory_populate(void);
int port_populate(void);

// Makes a CPU's tables current for the access entry points.
void memory_select_cpu(int cpu);
// Where the CPU's memory at the address lives: inside the external block that covers it, else in
// the code region; null when neither holds the address.
u8 *memory_address_pointer(int cpu, u32 address);
OpbaseOverrideFn memory_set_opbase_override(int cpu, OpbaseOverrideFn function);
void memory_set_opcode_rom(int cpu, u8 *base);
// Points bank n (1-24) at memory.
void memory_set_bank(int bank, u8 *base);

// Enter ranges into lookup tables. A handler is a function or a code (31 or less).
void lookup_install(AddressSpace *space, int write, u32 start, u32 end, GenericHandler handler);
void port_lookup_install(AddressSpace *space, int write, u32 start, u32 end, GenericHandler handler);
void lookup_fill_range(AddressSpace *space, int write, u32 start, u32 end, u8 code);
// The handler code at an address of a table (lookups through the subtables), for diagnostics.
u8 lookup_code_at(const AddressSpace *space, int write, u32 address);

// Formats a message to standard output; returns 0.
int memory_print(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Nonzero when a range could not get a working code (out of dynamic slots, banks or subtables,
// or out of memory) since the last memory_init; memory_init fails on it.
extern int memory_shortage;

// ---------------------------------------------------------------------------------------------
// Handler installation after memory_init. The memory installers return where the memory behind
// the start address lives. Called for a CPU whose space has another data width, they print
// their fatal message and end the program with status 1.

u8 *install_mem_read_handler(int cpu, u32 start, u32 end, MemoryReadHandler handler);
u8 *install_mem_read16_handler(int cpu, u32 start, u32 end, MemoryRead16Handler handler);
u8 *install_mem_read32_handler(int cpu, u32 start, u32 end, MemoryRead32Handler handler);
u8 *install_mem_write_handler(int cpu, u32 start, u32 end, MemoryWriteHandler handler);
u8 *install_mem_write16_handler(int cpu, u32 start, u32 end, MemoryWrite16Handler handler);
u8 *install_mem_write32_handler(int cpu, u32 start, u32 end, MemoryWrite32Handler handler);
void install_port_read_handler(int cpu, u32 start, u32 end, PortReadHandler handler);
void install_port_read16_handler(int cpu, u32 start, u32 end, PortRead16Handler handler);
void install_port_read32_handler(int cpu, u32 start, u32 end, PortRead32Handler handler);
void install_port_write_handler(int cpu, u32 start, u32 end, PortWriteHandler handler);
void install_port_write16_handler(int cpu, u32 start, u32 end, PortWrite16Handler handler);
void install_port_write32_handler(int cpu, u32 start, u32 end, PortWrite32Handler handler);

// Retarget slot n (1-24) of the 8-bit memory read or write table; handler is a function or a
// code (25-28, 31 or a bank 1-24).
void bank_set_read_handler(int bank, u32 offset, MemoryReadHandler handler);
void bank_set_write_handler(int bank, u32 offset, MemoryWriteHandler handler);

// The fixed handlers.
int unmapped_mem_read8(u32 offset);
int unmapped_mem_read16(u32 offset, u32 keep_mask);
u32 unmapped_mem_read32(u32 offset, u32 keep_mask);
void unmapped_mem_write8(u32 offset, u32 data);
void unmapped_mem_write16(u32 offset, u32 data, u32 keep_mask);
void unmapped_mem_write32(u32 offset, u32 data, u32 keep_mask);
int unmapped_port_read8(u32 offset);
int unmapped_port_read16(u32 offset, u32 keep_mask);
u32 unmapped_port_read32(u32 offset, u32 keep_mask);
void unmapped_port_write8(u32 offset, u32 data);
void unmapped_port_write16(u32 offset, u32 data, u32 keep_mask);
void unmapped_port_write32(u32 offset, u32 data, u32 keep_mask);
void rom_write8(u32 offset, u32 data);
void rom_write16(u32 offset, u32 data, u32 keep_mask);
void rom_write32(u32 offset, u32 data, u32 keep_mask);
int nop_read8(u32 offset);
int nop_read16(u32 offset, u32 keep_mask);
u32 nop_read32(u32 offset, u32 keep_mask);
void nop_write8(u32 offset, u32 data);
void nop_write16(u32 offset, u32 data, u32 keep_mask);
void nop_write32(u32 offset, u32 data, u32 keep_mask);
int ram_read8(u32 offset);
void ram_write8(u32 offset, u32 data);
void ramrom_write8(u32 offset, u32 data);
void ramrom_write16(u32 offset, u32 data, u32 keep_mask);
void ramrom_write32(u32 offset, u32 data, u32 keep_mask);
#define ZOVI_BANK_HANDLERS(n) int bank_read_##n(u32 offset); void bank_write_##n(u32 offset, u32 data);
ZOVI_BANK_HANDLERS(1) ZOVI_BANK_HANDLERS(2) ZOVI_BANK_HANDLERS(3) ZOVI_BANK_HANDLERS(4)
ZOVI_BANK_HANDLERS(5) ZOVI_BANK_HANDLERS(6) ZOVI_BANK_HANDLERS(7) ZOVI_BANK_HANDLERS(8)
ZOVI_BANK_HANDLERS(9) ZOVI_BANK_HANDLERS(10) ZOVI_BANK_HANDLERS(11) ZOVI_BANK_HANDLERS(12)
ZOVI_BANK_HANDLERS(13) ZOVI_BANK_HANDLERS(14) ZOVI_BANK_HANDLERS(15) ZOVI_BANK_HANDLERS(16)
ZOVI_BANK_HANDLERS(17) ZOVI_BANK_HANDLERS(18) ZOVI_BANK_HANDLERS(19) ZOVI_BANK_HANDLERS(20)
ZOVI_BANK_HANDLERS(21) ZOVI_BANK_HANDLERS(22) ZOVI_BANK_HANDLERS(23) ZOVI_BANK_HANDLERS(24)
#undef ZOVI_BANK_HANDLERS

// ---------------------------------------------------------------------------------------------
// Save-state ranges: every CPU's writable memory and every bank the maps name, registered under
// module "memory" (items "%08x-%08x") and "bank" (item "ram").

struct SaveRangeNode {
    SaveRangeNode *next;
    u32 start;
    u32 end;                    // inclusive
    u32 flags;                  // byte 0 read side, byte 1 write side: 1 RAM, 2 not RAM, 0 not covered
};

// Returns 1, or 0 after a message when a map holds a code that does not belong there.
int memory_register_state(void);
// Merges one classified range into a list (ascending, non-overlapping); returns the new head.
SaveRangeNode *save_range_merge(SaveRangeNode *head, u32 start, u32 end, u32 flags);
void save_range_free(SaveRangeNode *head);
void save_range_register(int cpu, u32 start, u32 end);
