// The access entry points of every bus family, generated from one template per data width, and
// their opcode-base changes.
#include <cstring>

#include "core/cpuintrf.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"

namespace {

// Lookup of one address: L1S the level-1 index shift, N entries per subtable, B where the
// subtables begin, S the element shift (0, 1, 2 for 8-, 16-, 32-bit data).
template <int L1S, int N, int B, int S>
inline u32 lookup(const u8 *table, u32 m) {
    // Takes the top bits of m as the level-1 index. This indexing holds only while N << S equals 1
    // << L1S, so that one subtable covers exactly the span of one level-1 entry, and while B
    // equals the number of level-1 entries. The caller must already have masked m to the width of
    // the space, or the index runs past level 1.
    u32 e = table[m >> L1S];
    // A code of 192 or more names a subtable instead of a handler. With L1S 4, N 16, B 4096 and S
    // 0, address 0x1234 reads entry 0x123; if that holds 194, the final code is at 4096 + 2 * 16 +
    // 4 = 4132.
    if (e >= HANDLER_SUBTABLE)
        e = table[B + (e - HANDLER_SUBTABLE) * N + ((m >> S) & (N - 1))];
    // Callers index 192-slot handler tables with this value unchecked, so a subtable entry must
    // never itself hold a subtable code: there is no third level.
    return e;
}

// True for banks 1-24 and RAM (25). Code 0, ROM, RAM with an opcode copy, no-op, unmapped and
// dynamic slots all give false and go through their slot's handler.
inline bool direct_code(u32 code) { return code >= HANDLER_BANK1 && code <= HANDLER_RAM; }

// Memory behind a direct code (RAM or a bank) at byte offset a with room for size bytes, or null
// when none is there (the access then goes through the slot, which holds the unmapped handler).
inline u8 *direct_memory(u32 code, u32 a, u32 size) {
    // Codes 1-25 index this array directly, so the caller must have tested direct_code first. A
    // bank that has not been pointed at memory yet has a null base.
    u8 *base = bank_base[code];
    if (!base)
        return nullptr;
    // The sum is made in 64 bits because a 32-bit one could wrap: a = 0xFFFFFFFE with size 4 would
    // give 2 and pass the test. Only RAM has a known length here; a bank is used without a length
    // check, so whoever sets its base must provide memory for the whole range.
    if (code == HANDLER_RAM && (u64)a + size > active_ram_length)
        return nullptr;
    return base + a;
}

// ---- 8-bit data -----------------------------------------------------------------------------

template <int L1S, int N, int B>
int mem8_read(u32 address) {
    // Masking drops address bits above the CPU's space, so higher addresses mirror into it and the
    // level-1 index stays within the table.
    u32 m = address & active_address_mask;
    u32 e = lookup<L1S, N, B, 0>(active_read_lookup, m);
    // Only RAM takes the short path. Banks go through their slots here, unlike in the 16- and
    // 32-bit templates, because bank_set_read_handler may have put another function in slots 1-24
    // of the 8-bit table.
    if (e == HANDLER_RAM)
        return bank_base[HANDLER_RAM][m];
    const HandlerSlot &slot = mem_read8_handlers[e];
    // The stored pointer is cast back to the type it was installed with before the call. The
    // handler sees an offset relative to its range: with a slot offset of 0x2000, address 0x2005
    // arrives as 5. Masking keeps any higher bits of the returned int from the CPU core.
    return reinterpret_cast<MemoryReadHandler>(slot.handler)(m - slot.offset) & 0xFF;
}

template <int L1S, int N, int B>
void mem8_write(u32 address, int data) {
    u32 m = address & active_address_mask;
    // Resolves through the write table, which is separate from the read table, so the same address
    // can be RAM for reads and something else for writes.
    u32 e = lookup<L1S, N, B, 0>(active_write_lookup, m);
    if (e == HANDLER_RAM) {
        bank_base[HANDLER_RAM][m] = (u8)data;
        return;
    }
    const HandlerSlot &slot = mem_write8_handlers[e];
    // The data is cut to a byte first, so a negative int such as -1 reaches the handler as 0xFF
    // and not as 0xFFFFFFFF.
    reinterpret_cast<MemoryWriteHandler>(slot.handler)(m - slot.offset, (u32)data & 0xFF);
}

// ---- 16-bit data ----------------------------------------------------------------------------

template <bool BE, int L1S, int N, int B>
struct Bus16 {
    // Bit position of a byte within its 16-bit element. On a big-endian bus the even byte is the
    // upper one (a = 0 gives 8, a = 1 gives 0); on a little-endian bus it is the reverse.
    static u32 byte_shift(u32 a) { return BE ? ((~a & 1) * 8) : ((a & 1) * 8); }

    // Works the same for memory and ports: the caller passes the lookup table, mask and handler
    // table that belong together, and the handler table must be a 16-bit one because the slots are
    // cast to 16-bit handler types.
    static int read_byte(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 1>(table, m);
        const HandlerSlot &slot = handlers[c];
        // Everything below works on the offset within the range, including the choice of byte
        // lane. The lane therefore agrees with the bus address only when the slot's offset is
        // even.
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            // Direct memory holds each 16-bit element in host order, which this XOR takes to be
            // little-endian. The word 0x1234 lies there as 34 12, so the big-endian byte at offset
            // 0, 0x12, is found at offset 1.
            if (u8 *p = direct_memory(c, BE ? (a ^ 1) : a, 1))
                return *p;
        }
        u32 shift = byte_shift(a);
        // Set bits tell the handler which half is not being asked for. For shift 8 this gives
        // 0x00FF, for shift 0 it gives 0xFF00.
        u32 keep = ~(0xFFu << shift) & 0xFFFF;
        // The handler returns the whole element with the byte still in its lane, so the result is
        // shifted down before the cut to 8 bits.
        return (reinterpret_cast<MemoryRead16Handler>(slot.handler)(a >> 1, keep) >> shift) & 0xFF;
    }
    static int read_word(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 1>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, a, 2)) {
                // memcpy reads the element in host order without requiring p to be aligned. No
                // swap is needed for either bus order, as the memory is already kept as host-order
                // words.
                u16 v;
                memcpy(&v, p, 2);
                return v;
            }
        }
        // A keep mask of 0 says that all 16 bits are accessed. The handler gets an element index,
        // so the lowest address bit is lost on this path.
        return reinterpret_cast<MemoryRead16Handler>(slot.handler)(a >> 1, 0) & 0xFFFF;
    }
    static void write_byte(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address, int data) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 1>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, BE ? (a ^ 1) : a, 1)) {
                *p = (u8)data;
                // The slot's handler must not run as well once the byte is in memory; the code
                // below is only for handler codes and for direct codes without usable memory.
                return;
            }
        }
        u32 shift = byte_shift(a);
        u32 keep = ~(0xFFu << shift) & 0xFFFF;
        // The byte is placed in its lane and the mask protects the other one. Writing 0x5A to an
        // even offset on a big-endian bus sends data 0x5A00 with keep mask 0x00FF.
        reinterpret_cast<MemoryWrite16Handler>(slot.handler)(a >> 1, ((u32)data & 0xFF) << shift, keep);
    }
    static void write_word(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address, int data) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 1>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, a, 2)) {
                // Narrowing to u16 before the copy makes exactly two bytes change, whatever the
                // upper half of the int holds.
                u16 v = (u16)data;
                memcpy(p, &v, 2);
                return;
            }
        }
        reinterpret_cast<MemoryWrite16Handler>(slot.handler)(a >> 1, (u32)data & 0xFFFF, 0);
    }
};

// ---- 32-bit data ----------------------------------------------------------------------------

template <bool BE, int L1S, int N, int B>
struct Bus32 {
    // Bit position of a byte within its 32-bit element. Big-endian offsets 0, 1, 2, 3 give 24, 16,
    // 8, 0; little-endian offsets give 0, 8, 16, 24.
    static u32 byte_shift(u32 a) { return BE ? ((~a & 3) * 8) : ((a & 3) * 8); }
    // Bit position of a 16-bit half: only bit 1 of the offset counts. Offset 0 gives 16 on a
    // big-endian bus and 0 on a little-endian one; offset 2 gives the opposite.
    static u32 word_shift(u32 a) { return BE ? ((~a & 2) * 8) : ((a & 2) * 8); }

    static int read_byte(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        // The lane and the element index both come from this relative offset, so the slot's offset
        // must be a multiple of 4 for them to match the bus address.
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            // Elements are stored as host-order 32-bit values, so the big-endian byte order is
            // mirrored across four bytes: offset 0 is read from offset 3, offset 1 from offset 2.
            if (u8 *p = direct_memory(c, BE ? (a ^ 3) : a, 1))
                return *p;
        }
        u32 shift = byte_shift(a);
        // No cut to the element width is needed here, since the mask fills all 32 bits. Big-endian
        // offset 1 has shift 16 and so gives 0xFF00FFFF.
        u32 keep = ~(0xFFu << shift);
        return (reinterpret_cast<MemoryRead32Handler>(slot.handler)(a >> 2, keep) >> shift) & 0xFF;
    }
    static int read_word(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            // Flipping bit 1 swaps the two halves, while the bytes inside each half are already in
            // host order. The element 0x11223344 is stored as 44 33 22 11; the big-endian word at
            // offset 0 is read from offset 2 and gives 0x1122.
            if (u8 *p = direct_memory(c, BE ? (a ^ 2) : a, 2)) {
                u16 v;
                memcpy(&v, p, 2);
                return v;
            }
        }
        u32 shift = word_shift(a);
        // For a big-endian word at offset 0 the shift is 16 and the mask 0x0000FFFF: the handler
        // is asked for the upper half only.
        u32 keep = ~(0xFFFFu << shift);
        return (reinterpret_cast<MemoryRead32Handler>(slot.handler)(a >> 2, keep) >> shift) & 0xFFFF;
    }
    static u32 read_dword(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            // Asks for room for all four bytes, so a read that would cross the end of RAM goes to
            // the slot's handler instead of being done in part.
            if (u8 *p = direct_memory(c, a, 4)) {
                u32 v;
                memcpy(&v, p, 4);
                return v;
            }
        }
        // All 32 bits are wanted, and the handler type already returns u32, so neither shift nor
        // cut follows.
        return reinterpret_cast<MemoryRead32Handler>(slot.handler)(a >> 2, 0);
    }
    static void write_byte(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address, int data) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, BE ? (a ^ 3) : a, 1)) {
                *p = (u8)data;
                return;
            }
        }
        u32 shift = byte_shift(a);
        // Cutting the data to a byte before shifting matters: a sign-extended value would
        // otherwise spill into the lanes that the keep mask marks as untouched.
        reinterpret_cast<MemoryWrite32Handler>(slot.handler)(a >> 2, ((u32)data & 0xFF) << shift,
                                                            ~(0xFFu << shift));
    }
    static void write_word(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address, int data) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, BE ? (a ^ 2) : a, 2)) {
                u16 v = (u16)data;
                memcpy(p, &v, 2);
                return;
            }
        }
        u32 shift = word_shift(a);
        // Writing 0xBEEF at big-endian offset 2 has shift 0 and sends 0x0000BEEF with keep mask
        // 0xFFFF0000; at offset 0 it sends 0xBEEF0000 with 0x0000FFFF.
        reinterpret_cast<MemoryWrite32Handler>(slot.handler)(a >> 2, ((u32)data & 0xFFFF) << shift,
                                                            ~(0xFFFFu << shift));
    }
    static void write_dword(const u8 *table, u32 mask, HandlerSlot *handlers, u32 address, u32 data) {
        u32 m = address & mask;
        u32 c = lookup<L1S, N, B, 2>(table, m);
        const HandlerSlot &slot = handlers[c];
        u32 a = m - slot.offset;
        if (direct_code(c)) {
            if (u8 *p = direct_memory(c, a, 4)) {
                memcpy(p, &data, 4);
                return;
            }
        }
        reinterpret_cast<MemoryWrite32Handler>(slot.handler)(a >> 2, data, 0);
    }
};

// ---- opcode-base change ---------------------------------------------------------------------

template <int L1S, int N, int B, int S>
void set_opcode_base(u32 pc, const HandlerSlot *read_handlers) {
    // The override runs before any lookup and may replace the PC. When it returns 0xFFFFFFFF it
    // has dealt with the change itself, so the fetch bases and last_opcode_entry must be left as
    // it set them.
    if (active_opbase_override) {
        pc = active_opbase_override(pc);
        if (pc == 0xFFFFFFFFu)
            return;
    }
    // Opcodes are located through the read table of the selected CPU, so the bases follow whatever
    // the read side maps at the PC.
    u32 code = lookup<L1S, N, B, S>(active_read_lookup, pc & active_address_mask);
    // Recorded before the base is known to exist, so it also holds the code of a region that
    // cannot be executed from.
    last_opcode_entry = (u8)code;
    u8 *base;
    if (code >= HANDLER_RAM && code <= HANDLER_RAMROM)
        base = bank_base[HANDLER_RAM];
    else if (code >= HANDLER_BANK1 && code <= HANDLER_BANK24)
        base = bank_base[code];
    else
        base = nullptr;
    // Reached for codes with no memory behind them, such as dynamic handlers, and for a bank whose
    // base is still null. The old fetch bases stay in force after the warning.
    if (!base) {
        error_log_printf("cpu #%d (PC=%08X): warning - op-code execute on mapped I/O\n",
                         active_cpu_index(), active_cpu_read_pc());
        return;
    }
    // Moving both bases by the same distance keeps a separate opcode copy in step with RAM.
    uintptr_t fresh = (uintptr_t)base - read_handlers[code].offset;
    // Must be taken before operand_fetch_base is overwritten below. The new base is biased by the
    // slot's offset so that it can be indexed with the full address: for a bank starting at
    // 0x4000, address 0x4010 lands 0x10 bytes into the bank. Unsigned integers are used because
    // the biased value may lie outside the buffer and the distance may wrap.
    uintptr_t distance = (uintptr_t)opcode_fetch_base - (uintptr_t)operand_fetch_base;
    operand_fetch_base = (u8 *)fresh;
    opcode_fetch_base = (u8 *)(fresh + distance);
}

}  // namespace

// ---- the 8-bit families -------------------------------------------------------------------------

void mem8_a16_set_opcode_base(u32 pc) { set_opcode_base<4, 16, 4096, 0>(pc, mem_read8_handlers); }

// Each family member is a thin wrapper that fixes the geometry at compile time. The arguments are
// the level-1 shift, the entries per subtable and the level-1 size, and they must match the way
// the selected CPU's tables were laid out.
#define MEM8_MEMBER(p, l1s, n, b)                                                           \
    int p##_read(u32 address) { return mem8_read<l1s, n, b>(address); }                   \
    void p##_write(u32 address, int data) { mem8_write<l1s, n, b>(address, data); }        \
    void p##_set_opcode_base(u32 pc) { set_opcode_base<l1s, n, b, 0>(pc, mem_read8_handlers); }

// The figures follow from the address width: 20 bits with shift 8 leave 12 bits, so 4096 level-1
// entries, and 8 bits, so 256 subtable entries. For 16- and 32-bit data a subtable has one entry
// per element: mem16be_a24 has shift 11 and 2048 / 2 = 1024 entries.
MEM8_MEMBER(mem8_a20, 8, 256, 4096)
MEM8_MEMBER(mem8_a21, 9, 512, 4096)
MEM8_MEMBER(mem8_a24, 10, 1024, 16384)

#define MEM16_MEMBER(p, be, l1s, n, b)                                                                 \
    int p##_read_byte(u32 a) {                                                                         \
        return Bus16<be, l1s, n, b>::read_byte(active_read_lookup, active_address_mask, mem_read16_handlers, a); \
    }                                                                                                  \
    int p##_read_word(u32 a) {                                                                         \
        return Bus16<be, l1s, n, b>::read_word(active_read_lookup, active_address_mask, mem_read16_handlers, a); \
    }                                                                                                  \
    void p##_write_byte(u32 a, int d) {                                                                \
        Bus16<be, l1s, n, b>::write_byte(active_write_lookup, active_address_mask, mem_write16_handlers, a, d); \
    }                                                                                                  \
    void p##_write_word(u32 a, int d) {                                                                \
        Bus16<be, l1s, n, b>::write_word(active_write_lookup, active_address_mask, mem_write16_handlers, a, d); \
    }                                                                                                  \
    void p##_set_opcode_base(u32 pc) { set_opcode_base<l1s, n, b, 1>(pc, mem_read16_handlers); }

MEM16_MEMBER(mem16be_a16, true, 4, 8, 4096)
MEM16_MEMBER(mem16be_a24, true, 11, 1024, 8192)
MEM16_MEMBER(mem16be_a32, true, 15, 16384, 131072)
MEM16_MEMBER(mem16le_a16, false, 4, 8, 4096)
MEM16_MEMBER(mem16le_a17, false, 5, 16, 4096)
MEM16_MEMBER(mem16le_a29, false, 13, 4096, 65536)
MEM16_MEMBER(mem16le_a32, false, 15, 16384, 131072)

#define MEM32_MEMBER(p, be, l1s, n, b)                                                                 \
    int p##_read_byte(u32 a) {                                                                         \
        return Bus32<be, l1s, n, b>::read_byte(active_read_lookup, active_address_mask, mem_read32_handlers, a); \
    }                                                                                                  \
    int p##_read_word(u32 a) {                                                                         \
        return Bus32<be, l1s, n, b>::read_word(active_read_lookup, active_address_mask, mem_read32_handlers, a); \
    }                                                                                                  \
    u32 p##_read_dword(u32 a) {                                                                        \
        return Bus32<be, l1s, n, b>::read_dword(active_read_lookup, active_address_mask, mem_read32_handlers, a); \
    }                                                                                                  \
    void p##_write_byte(u32 a, int d) {                                                                \
        Bus32<be, l1s, n, b>::write_byte(active_write_lookup, active_address_mask, mem_write32_handlers, a, d); \
    }                                                                                                  \
    void p##_write_word(u32 a, int d) {                                                                \
        Bus32<be, l1s, n, b>::write_word(active_write_lookup, active_address_mask, mem_write32_handlers, a, d); \
    }                                                                                                  \
    void p##_write_dword(u32 a, u32 d) {                                                               \
        Bus32<be, l1s, n, b>::write_dword(active_write_lookup, active_address_mask, mem_write32_handlers, a, d); \
    }                                                                                                  \
    void p##_set_opcode_base(u32 pc) { set_opcode_base<l1s, n, b, 2>(pc, mem_read32_handlers); }

MEM32_MEMBER(mem32be_a18, true, 6, 16, 4096)
MEM32_MEMBER(mem32be_a24, true, 11, 512, 8192)
MEM32_MEMBER(mem32be_a29, true, 14, 4096, 32768)
MEM32_MEMBER(mem32be_a32, true, 15, 8192, 131072)
MEM32_MEMBER(mem32le_a26, false, 12, 1024, 16384)
MEM32_MEMBER(mem32le_a29, false, 14, 4096, 32768)
MEM32_MEMBER(mem32le_a32, false, 15, 8192, 131072)

// ---- the port families ---------------------------------------------------------------------------

int port8_a16_read(u32 address) {
    // Ports have a mask and tables of their own, set apart from the memory ones, so the same
    // number can mean different things on the two buses.
    u32 m = address & active_port_mask;
    u32 e = lookup<4, 16, 4096, 0>(active_port_read_lookup, m);
    // There is no RAM shortcut here: each code, fixed or dynamic, is served by the function in its
    // slot, so the slot for every code that occurs must be filled.
    const HandlerSlot &slot = port_read8_handlers[e];
    return reinterpret_cast<PortReadHandler>(slot.handler)(m - slot.offset) & 0xFF;
}

void port8_a16_write(u32 address, int data) {
    // The write side mirrors the read: same mask and geometry, but the port write table and its
    // handlers.
    u32 m = address & active_port_mask;
    u32 e = lookup<4, 16, 4096, 0>(active_port_write_lookup, m);
    const HandlerSlot &slot = port_write8_handlers[e];
    reinterpret_cast<PortWriteHandler>(slot.handler)(m - slot.offset, (u32)data & 0xFF);
}

// Reuses the memory templates with port tables. Shift 4 gives 4096 level-1 entries for 16 address
// bits, and each 16-byte span holds 8 word elements; the 32-bit version below has 4 elements for
// the same span.
#define PORT16_MEMBER(p, be)                                                                             \
    int p##_read_byte(u32 a) {                                                                           \
        return Bus16<be, 4, 8, 4096>::read_byte(active_port_read_lookup, active_port_mask, port_read16_handlers, a); \
    }                                                                                                    \
    int p##_read_word(u32 a) {                                                                           \
        return Bus16<be, 4, 8, 4096>::read_word(active_port_read_lookup, active_port_mask, port_read16_handlers, a); \
    }                                                                                                    \
    void p##_write_byte(u32 a, int d) {                                                                  \
        Bus16<be, 4, 8, 4096>::write_byte(active_port_write_lookup, active_port_mask, port_write16_handlers, a, d); \
    }                                                                                                    \
    void p##_write_word(u32 a, int d) {                                                                  \
        Bus16<be, 4, 8, 4096>::write_word(active_port_write_lookup, active_port_mask, port_write16_handlers, a, d); \
    }

// The two instances share tables and handlers and differ only in which byte lane an even address
// selects, so whole-word accesses behave alike in both.
PORT16_MEMBER(port16be_a16, true)
PORT16_MEMBER(port16le_a16, false)

#define PORT32_MEMBER(p, be)                                                                             \
    int p##_read_byte(u32 a) {                                                                           \
        return Bus32<be, 4, 4, 4096>::read_byte(active_port_read_lookup, active_port_mask, port_read32_handlers, a); \
    }                                                                                                    \
    int p##_read_word(u32 a) {                                                                           \
        return Bus32<be, 4, 4, 4096>::read_word(active_port_read_lookup, active_port_mask, port_read32_handlers, a); \
    }                                                                                                    \
    u32 p##_read_dword(u32 a) {                                                                          \
        return Bus32<be, 4, 4, 4096>::read_dword(active_port_read_lookup, active_port_mask, port_read32_handlers, a); \
    }                                                                                                    \
    void p##_write_byte(u32 a, int d) {                                                                  \
        Bus32<be, 4, 4, 4096>::write_byte(active_port_write_lookup, active_port_mask, port_write32_handlers, a, d); \
    }                                                                                                    \
    void p##_write_word(u32 a, int d) {                                                                  \
        Bus32<be, 4, 4, 4096>::write_word(active_port_write_lookup, active_port_mask, port_write32_handlers, a, d); \
    }                                                                                                    \
    void p##_write_dword(u32 a, u32 d) {                                                                 \
        Bus32<be, 4, 4, 4096>::write_dword(active_port_write_lookup, active_port_mask, port_write32_handlers, a, d); \
    }

PORT32_MEMBER(port32be_a16, true)
PORT32_MEMBER(port32le_a16, false)
// Port spaces are always built with 16 address bits, so this member uses that geometry too
// (its address is masked to the port space's 16 bits).
PORT32_MEMBER(port32le_a24, false)

// ---- address bits by family ------------------------------------------------------------------------

const ReadmemBits readmem_to_bits[READMEM_TO_BITS_COUNT] = {
    {16, mem8_a16_read},         {20, mem8_a20_read},         {21, mem8_a21_read},
    {24, mem8_a24_read},         {16, mem16be_a16_read_byte}, {24, mem16be_a24_read_byte},
    {32, mem16be_a32_read_byte}, {16, mem16le_a16_read_byte}, {17, mem16le_a17_read_byte},
    {29, mem16le_a29_read_byte}, {32, mem16le_a32_read_byte}, {24, mem32be_a24_read_byte},
    {29, mem32be_a29_read_byte}, {32, mem32be_a32_read_byte}, {26, mem32le_a26_read_byte},
    {29, mem32le_a29_read_byte}, {32, mem32le_a32_read_byte}, {18, mem32be_a18_read_byte},
};
