// Access entry points of the wide buses, the fixed handlers' lane masks and the opcode-base
// change.
#include "memory_dozerod.h"
#include "memory_fixture.h"

#include <cstring>

namespace {

using memfake::CORE_A16;
using memfake::CORE_X;

struct WideCall {
    u32 index, data, keep;
};
std::vector<WideCall> wide_calls;
int rd16(u32 index, u32 keep) {
    wide_calls.push_back({index, 0, keep});
    return 0xA1B2;
}
void wr16(u32 index, u32 data, u32 keep) { wide_calls.push_back({index, data, keep}); }
u32 rd32(u32 index, u32 keep) {
    wide_calls.push_back({index, 0, keep});
    return 0x11223344;
}
void wr32(u32 index, u32 data, u32 keep) { wide_calls.push_back({index, data, keep}); }

class MemoryAccess : public MemoryTest {};

// On a 16-bit big-endian bus, RAM holds host words: the byte at an even address is host byte
// offset ^ 1. Handler ranges get the element index, the data in its lane and the keep mask.
TEST_F(MemoryAccess, BigEndian16Bus) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_16),
                                        {0x8000, 0x80FF, MEM_READ_FN(rd16)},
                                        {0x0000, 0x7FFF, MR_RAM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_16),
                                         {0x8000, 0x80FF, MEM_WRITE_FN(wr16), nullptr, nullptr},
                                         {0x0000, 0x7FFF, MW_RAM, nullptr, nullptr},
                                         {0xA000, 0xAFFF, MW_ROM, nullptr, nullptr},
                                         MAP_END};
    memfake::set_core(CORE_X, 16, 16, mem16be_a16_read_byte, mem16be_a16_write_byte, mem16be_a16_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x8000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(mem16be_a16_read_byte(0x1001), region[0][0x1000]);
    EXPECT_EQ(mem16be_a16_read_byte(0x1000), region[0][0x1001]);
    u16 host;
    memcpy(&host, &region[0][0x1000], 2);
    EXPECT_EQ(mem16be_a16_read_word(0x1000), host);
    mem16be_a16_write_word(0x2000, 0xBEEF);
    memcpy(&host, &region[0][0x2000], 2);
    EXPECT_EQ(host, 0xBEEF);
    EXPECT_EQ(mem16be_a16_read_byte(0x2000), 0xBE);

    struct Case {
        const char *what;
        int write, word;
        u32 address, data;
        WideCall expect;
        int result;
    } cases[] = {
        {"byte write even", 1, 0, 0x8004, 0x5A, {2, 0x5A00, 0x00FF}, -1},
        {"byte write odd", 1, 0, 0x8005, 0x5A, {2, 0x005A, 0xFF00}, -1},
        {"word write", 1, 1, 0x8006, 0x1234, {3, 0x1234, 0}, -1},
        {"byte read even", 0, 0, 0x8002, 0, {1, 0, 0x00FF}, 0xA1},
        {"byte read odd", 0, 0, 0x8003, 0, {1, 0, 0xFF00}, 0xB2},
        {"word read", 0, 1, 0x8002, 0, {1, 0, 0}, 0xA1B2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wide_calls.clear();
        int v = -1;
        if (c.write) {
            c.word ? mem16be_a16_write_word(c.address, (int)c.data) : mem16be_a16_write_byte(c.address, (int)c.data);
        } else {
            v = c.word ? mem16be_a16_read_word(c.address) : mem16be_a16_read_byte(c.address);
        }
        ASSERT_EQ(wide_calls.size(), 1u);
        EXPECT_EQ(wide_calls[0].index, c.expect.index);
        EXPECT_EQ(wide_calls[0].data, c.expect.data);
        EXPECT_EQ(wide_calls[0].keep, c.expect.keep);
        if (!c.write) {
            EXPECT_EQ(v, c.result);
        }
    }
    // ROM writes and unmapped accesses reach the 16-bit fixed handlers.
    fakes::log_lines.clear();
    mem16be_a16_write_byte(0xA010, 0x77);
    mem16be_a16_write_word(0xC000, 0x1234);
    ASSERT_EQ(fakes::log_lines.size(), 2u);
    EXPECT_EQ(fakes::log_lines[0], "cpu #0 (PC=00000000): word write to 0000A010 = 7700 & FF00\n");
    EXPECT_EQ(fakes::log_lines[1], "cpu #0 (PC=00000000): unmapped memory word write to 0000C000 = 1234 & FFFF\n");
}

// On a 32-bit big-endian bus a word read at offset 2 of a handler range passes keep mask
// 0xFFFF0000 and returns the low 16 bits of the result; bytes and words of RAM are lane-swapped.
TEST_F(MemoryAccess, BigEndian32Bus) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_32),
                                        {0x10000, 0x100FF, MEM_READ_FN(rd32)},
                                        {0x00000, 0x0FFFF, MR_RAM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_32),
                                         {0x10000, 0x100FF, MEM_WRITE_FN(wr32), nullptr, nullptr},
                                         {0x00000, 0x0FFFF, MW_RAM, nullptr, nullptr},
                                         MAP_END};
    memfake::set_core(CORE_X, 32, 24, mem32be_a24_read_byte, mem32be_a24_write_byte, mem32be_a24_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    wide_calls.clear();
    EXPECT_EQ(mem32be_a24_read_word(0x10006), 0x3344);
    EXPECT_EQ(mem32be_a24_read_word(0x10004), 0x1122);
    EXPECT_EQ(mem32be_a24_read_byte(0x10001), 0x22);
    EXPECT_EQ(mem32be_a24_read_dword(0x10008), 0x11223344u);
    ASSERT_EQ(wide_calls.size(), 4u);
    EXPECT_EQ(wide_calls[0].index, 1u);
    EXPECT_EQ(wide_calls[0].keep, 0xFFFF0000u);
    EXPECT_EQ(wide_calls[1].keep, 0x0000FFFFu);
    EXPECT_EQ(wide_calls[2].keep, 0xFF00FFFFu);
    EXPECT_EQ(wide_calls[3].keep, 0u);
    wide_calls.clear();
    mem32be_a24_write_byte(0x10003, 0xAB);
    mem32be_a24_write_word(0x10000, 0xCDEF);
    EXPECT_EQ(wide_calls.at(0).data, 0xABu);
    EXPECT_EQ(wide_calls.at(0).keep, 0xFFFFFF00u);
    EXPECT_EQ(wide_calls.at(1).data, 0xCDEF0000u);
    EXPECT_EQ(wide_calls.at(1).keep, 0x0000FFFFu);
    mem32be_a24_write_dword(0x100, 0x01020304);
    EXPECT_EQ(mem32be_a24_read_byte(0x100), 0x01);
    EXPECT_EQ(mem32be_a24_read_byte(0x103), 0x04);
    EXPECT_EQ(mem32be_a24_read_word(0x102), 0x0304);
}

// A range at the top of a 32-bit space: the external-block search must end (no wrap of
// end + 1) and the block is reached through a bank.
TEST_F(MemoryAccess, TopOfThirtyTwoBitSpace) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_32),
                                        {0xFFFFF000, 0xFFFFFFFF, MR_RAM},
                                        {0x00000000, 0x0000FFFF, MR_ROM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_32),
                                         {0xFFFFF000, 0xFFFFFFFF, MW_RAM, nullptr, nullptr},
                                         MAP_END};
    memfake::set_core(CORE_X, 32, 32, mem32be_a32_read_byte, mem32be_a32_write_byte, mem32be_a32_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(external_blocks[0].start, 0xFFFFF000u);
    EXPECT_EQ(external_blocks[0].end, 0xFFFFFFFFu);
    EXPECT_EQ(external_blocks[1].data, nullptr);
    mem32be_a32_write_dword(0xFFFFFFFC, 0xCAFEBABE);
    EXPECT_EQ(mem32be_a32_read_dword(0xFFFFFFFC), 0xCAFEBABEu);
    EXPECT_EQ(mem32be_a32_read_byte(0xFFFFFFFF), 0xBE);
    // The save ranges of a large CPU: only what the maps declare RAM.
    SaveStateModule *m = state_module_lookup("memory");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->instances[0], nullptr);
    EXPECT_STREQ(m->instances[0]->name, "fffff000-ffffffff");
    EXPECT_EQ(m->instances[0]->count, 0x400u);
    EXPECT_EQ(m->instances[0]->next, nullptr);
}

// 16-bit unmapped write with keep 0x00FF at word index 0x10: logs address 00000020, data 1234 and
// mask FF00, and on a small CPU changes only the high lane of the RAM word.
TEST_F(MemoryAccess, UnmappedWideHandlers) {
    memfake::set_core(CORE_X, 16, 16, mem16be_a16_read_byte, mem16be_a16_write_byte, mem16be_a16_set_opcode_base);
    cpu(0, CORE_X, nullptr, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    u16 before = 0x5566;
    memcpy(&region[0][0x20], &before, 2);
    fakes::log_lines.clear();
    unmapped_mem_write16(0x10, 0x1234, 0x00FF);
    EXPECT_EQ(fakes::log_lines.at(0), "cpu #0 (PC=00000000): unmapped memory word write to 00000020 = 1234 & FF00\n");
    u16 after;
    memcpy(&after, &region[0][0x20], 2);
    EXPECT_EQ(after, 0x1266);
    EXPECT_EQ(unmapped_mem_read16(0x10, 0), 0x1266);
    EXPECT_EQ(fakes::log_lines.at(1), "cpu #0 (PC=00000000): unmapped memory word read from 00000020 & FFFF\n");
    unmapped_mem_read32(0x8, 0xFFFF0000);
    EXPECT_EQ(fakes::log_lines.at(2), "cpu #0 (PC=00000000): unmapped memory dword read from 00000020 & 0000FFFF\n");
}

// The opcode-base change: RAM and ROM move the fetch bases to RAM, a handler range logs and
// leaves them, an override can redirect or swallow the change, and selection forces a refresh.
TEST_F(MemoryAccess, OpcodeBaseChange) {
    cpu(0, CORE_A16, dz::readmem, dz::writemem, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(last_opcode_entry, HANDLER_ROM);
    u8 *ram = region[0].data();
    EXPECT_EQ(operand_fetch_base, ram);
    mem8_a16_set_opcode_base(0xA000);
    EXPECT_EQ(last_opcode_entry, HANDLER_RAM);
    EXPECT_EQ(operand_fetch_base, ram);
    EXPECT_EQ(opcode_fetch_base, ram);
    fakes::log_lines.clear();
    memfake::pc = 0x9502;
    mem8_a16_set_opcode_base(0x9502);
    EXPECT_GE(last_opcode_entry, HANDLER_DYNAMIC);
    EXPECT_EQ(operand_fetch_base, ram);
    ASSERT_EQ(fakes::log_lines.size(), 1u);
    EXPECT_EQ(fakes::log_lines[0], "cpu #0 (PC=00009502): warning - op-code execute on mapped I/O\n");
    // A separate opcode copy stays the same distance from the operands.
    std::vector<u8> decrypted(0x10000, 0xEE);
    memory_set_opcode_rom(0, decrypted.data());
    memory_select_cpu(0);
    EXPECT_EQ(last_opcode_entry, HANDLER_ROM);
    EXPECT_EQ(opcode_fetch_base, decrypted.data());
    mem8_a16_set_opcode_base(0xB000);
    EXPECT_EQ(opcode_fetch_base, decrypted.data());
    EXPECT_EQ(operand_fetch_base, ram);
    // An override returning -1 leaves everything alone.
    static u32 seen = 0;
    OpbaseOverrideFn swallow = [](u32 pc) -> u32 { seen = pc; return 0xFFFFFFFFu; };
    EXPECT_EQ(memory_set_opbase_override(0, swallow), nullptr);
    EXPECT_EQ(active_opbase_override, swallow);
    mem8_a16_set_opcode_base(0x9500);
    EXPECT_EQ(seen, 0x9500u);
    EXPECT_EQ(last_opcode_entry, HANDLER_RAM);
    EXPECT_EQ(memory_set_opbase_override(0, nullptr), swallow);
}

// Two CPUs keep their own tables; selection switches everything the entry points read.
TEST_F(MemoryAccess, SelectSwitchesCpus) {
    static const MemoryReadEntry r1[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x0000, 0xFFFF, MR_RAM}, MAP_END};
    static const MemoryReadEntry r2[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x0000, 0x0FFF, MR_RAM}, MAP_END};
    cpu(0, CORE_A16, r1, nullptr, 0x10000);
    cpu(1, CORE_A16, r2, nullptr, 0x1000);
    region[1][0x10] = 0x99;
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(mem8_a16_read(0x10), pattern(0x10));
    memory_select_cpu(1);
    EXPECT_EQ(mem8_a16_read(0x10), 0x99);
    EXPECT_EQ(active_read_lookup, memory_contexts[1].memory_space.read.data);
    EXPECT_EQ(bank_base[HANDLER_RAM], region[1].data());
    // An unmapped read of CPU 1 past its short region logs and gives 0.
    memfake::active = 1;
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a16_read(0x8000), 0);
    EXPECT_EQ(fakes::log_lines.at(0), "cpu #1 (PC=00000000): unmapped memory byte read from 00008000\n");
}

// Every memory family resolves RAM and a handler range that cuts level-1 entries with its own
// geometry, and its opcode-base change finds the RAM.
TEST_F(MemoryAccess, EveryFamilyResolves) {
    struct Family {
        const char *name;
        int width, bits;
        CpuReadByteFn read;
        CpuWriteByteFn write;
        CpuSetOpcodeBaseFn opbase;
    } families[] = {
#define F8(p, b) {#p, 8, b, p##_read, p##_write, p##_set_opcode_base}
#define FW(p, w, b) {#p, w, b, p##_read_byte, p##_write_byte, p##_set_opcode_base}
        F8(mem8_a16, 16), F8(mem8_a20, 20), F8(mem8_a21, 21), F8(mem8_a24, 24),
        FW(mem16be_a16, 16, 16), FW(mem16be_a24, 16, 24), FW(mem16be_a32, 16, 32),
        FW(mem16le_a16, 16, 16), FW(mem16le_a17, 16, 17), FW(mem16le_a29, 16, 29), FW(mem16le_a32, 16, 32),
        FW(mem32be_a18, 32, 18), FW(mem32be_a24, 32, 24), FW(mem32be_a29, 32, 29), FW(mem32be_a32, 32, 32),
        FW(mem32le_a26, 32, 26), FW(mem32le_a29, 32, 29), FW(mem32le_a32, 32, 32),
#undef F8
#undef FW
    };
    // Two handler ranges cut two level-1 entries, so two subtables are in use.
    static MemoryReadEntry r[] = {{MAP_MARKER, 0}, {0x8004, 0x800B, nullptr}, {0x9038, 0x903B, nullptr},
                                  {0x0000, 0xFFFF, MR_RAM}, MAP_END};
    static MemoryWriteEntry w[] = {{MAP_MARKER, 0}, {0x0000, 0xFFFF, MW_RAM}, MAP_END};
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        u32 wc = f.width == 8 ? MAP_WIDTH_8 : f.width == 16 ? MAP_WIDTH_16 : MAP_WIDTH_32;
        r[0].end = MAP_TYPE_READ | MAP_TYPE_MEMORY | wc;
        w[0].end = MAP_TYPE_WRITE | MAP_TYPE_MEMORY | wc;
        r[1].handler = r[2].handler = f.width == 8 ? dz::rd<7> : f.width == 16 ? MEM_READ_FN(rd16) : MEM_READ_FN(rd32);
        memfake::set_core(CORE_X, f.width, f.bits, f.read, f.write, f.opbase);
        cpu(0, CORE_X, r, w, 0x10000);
        memory_release();
        ASSERT_EQ(init(), 1);
        EXPECT_EQ(space().address_bits, f.bits);
        f.write(0x1235, 0x6D);
        EXPECT_EQ(f.read(0x1235), 0x6D);
        // Big-endian buses keep host elements: byte a sits at host offset a ^ 1 or a ^ 3.
        u32 lane_xor = strstr(f.name, "be_") ? (f.width == 16 ? 1 : 3) : 0;
        EXPECT_EQ(f.read(0x8003), pattern(0x8003 ^ lane_xor));
        dz::calls.clear();
        wide_calls.clear();
        f.read(0x8009);
        size_t calls = dz::calls.size() + wide_calls.size();
        EXPECT_EQ(calls, 1u);
        if (f.width == 8 && !dz::calls.empty()) {
            EXPECT_EQ(dz::calls[0].offset, 5u);
        } else if (!wide_calls.empty()) {
            EXPECT_EQ(wide_calls[0].index, 5u / (f.width / 8));
        }
        EXPECT_EQ(f.read(0x903C), pattern(0x903C ^ lane_xor));
        EXPECT_EQ(f.read(0x9037), pattern(0x9037 ^ lane_xor));
        dz::calls.clear();
        wide_calls.clear();
        f.read(0x903B);
        EXPECT_EQ(dz::calls.size() + wide_calls.size(), 1u);
        f.opbase(0x1000);
        EXPECT_EQ(last_opcode_entry, HANDLER_RAM);
        EXPECT_EQ(operand_fetch_base, region[0].data());
    }
}

// Every port member resolves handler ranges that cut level-1 entries with the geometry of the
// 16-bit port space it is built with (port32le_a24 too), passes the element index, the data in
// its lane and the keep mask, and sends what no row covers to the unmapped handler.
TEST_F(MemoryAccess, EveryPortFamilyResolves) {
    struct PortFamily {
        const char *name;
        int width;
        bool big_endian;
        int (*read_byte)(u32);
        void (*write_byte)(u32, int);
        int (*read_word)(u32);   // wide members only
    } families[] = {
        {"port8_a16", 8, false, port8_a16_read, port8_a16_write, nullptr},
        {"port16be_a16", 16, true, port16be_a16_read_byte, port16be_a16_write_byte, port16be_a16_read_word},
        {"port16le_a16", 16, false, port16le_a16_read_byte, port16le_a16_write_byte, port16le_a16_read_word},
        {"port32be_a16", 32, true, port32be_a16_read_byte, port32be_a16_write_byte, port32be_a16_read_word},
        {"port32le_a16", 32, false, port32le_a16_read_byte, port32le_a16_write_byte, port32le_a16_read_word},
        {"port32le_a24", 32, false, port32le_a24_read_byte, port32le_a24_write_byte, port32le_a24_read_word},
    };
    static PortReadEntry pr[] = {{MAP_MARKER, 0}, {0x8004, 0x800B, nullptr}, {0x9038, 0x903B, nullptr}, MAP_END};
    static PortWriteEntry pw[] = {{MAP_MARKER, 0}, {0x8004, 0x800B, nullptr}, MAP_END};
    for (const PortFamily &f : families) {
        SCOPED_TRACE(f.name);
        const u32 wc = f.width == 8 ? MAP_WIDTH_8 : f.width == 16 ? MAP_WIDTH_16 : MAP_WIDTH_32;
        pr[0].end = MAP_TYPE_READ | MAP_TYPE_PORT | wc;
        pw[0].end = MAP_TYPE_WRITE | MAP_TYPE_PORT | wc;
        pr[1].handler = pr[2].handler = f.width == 8 ? PORT_READ_FN(dz::rd<7>) : f.width == 16 ? PORT_READ_FN(rd16) : PORT_READ_FN(rd32);
        pw[1].handler = f.width == 8 ? PORT_WRITE_FN(dz::wr<7>) : f.width == 16 ? PORT_WRITE_FN(wr16) : PORT_WRITE_FN(wr32);
        if (f.width == 8)
            memfake::set_core(CORE_X, 8, 16, mem8_a16_read, mem8_a16_write, mem8_a16_set_opcode_base);
        else if (f.width == 16)
            memfake::set_core(CORE_X, 16, 16, mem16be_a16_read_byte, mem16be_a16_write_byte, mem16be_a16_set_opcode_base);
        else
            memfake::set_core(CORE_X, 32, 18, mem32be_a18_read_byte, mem32be_a18_write_byte, mem32be_a18_set_opcode_base);
        cpu(0, CORE_X, nullptr, nullptr, 0x10000, pr, pw);
        memory_release();
        ASSERT_EQ(init(), 1);
        EXPECT_EQ(memory_contexts[0].port_space.address_bits, 16);

        // Offset 5 of the first range: the element index and the lane of byte 5.
        const u32 element = f.width / 8, shift = f.width == 8 ? 0
                                                 : f.big_endian ? (~5u & (element - 1)) * 8
                                                                : (5u & (element - 1)) * 8;
        const u32 keep = f.width == 8 ? 0 : ~(0xFFu << shift) & (f.width == 16 ? 0xFFFFu : 0xFFFFFFFFu);
        const u32 result = f.width == 8 ? 0x47 : f.width == 16 ? 0xA1B2 : 0x11223344;
        dz::calls.clear();
        wide_calls.clear();
        EXPECT_EQ(u32(f.read_byte(0x8009)), (result >> shift) & 0xFF);
        f.write_byte(0x8009, 0x5A);
        if (f.width == 8) {
            ASSERT_EQ(dz::calls.size(), 2u);
            EXPECT_EQ(dz::calls[0].offset, 5u);
            EXPECT_EQ(dz::calls[1].offset, 5u);
            EXPECT_EQ(dz::calls[1].data, 0x5Au);
        } else {
            ASSERT_EQ(wide_calls.size(), 2u);
            EXPECT_EQ(wide_calls[0].index, 5u / element);
            EXPECT_EQ(wide_calls[0].keep, keep);
            EXPECT_EQ(wide_calls[1].index, 5u / element);
            EXPECT_EQ(wide_calls[1].data, 0x5Au << shift);
            EXPECT_EQ(wide_calls[1].keep, keep);
            wide_calls.clear();
            // a word at offset 4: the whole element on a 16-bit bus, its lane on a 32-bit one
            EXPECT_EQ(u32(f.read_word(0x8008)), f.width == 16 ? 0xA1B2u : f.big_endian ? 0x1122u : 0x3344u);
        }
        // The second range's last address, then the addresses just outside both ranges.
        dz::calls.clear();
        wide_calls.clear();
        f.read_byte(0x903B);
        EXPECT_EQ(dz::calls.size() + wide_calls.size(), 1u);
        for (u32 outside : {0x8003u, 0x800Cu, 0x9037u, 0x903Cu}) {
            fakes::log_lines.clear();
            dz::calls.clear();
            wide_calls.clear();
            f.read_byte(outside);
            EXPECT_EQ(dz::calls.size() + wide_calls.size(), 0u) << std::hex << outside;
            ASSERT_EQ(fakes::log_lines.size(), 1u) << std::hex << outside;
            EXPECT_NE(fakes::log_lines[0].find("unmapped port"), std::string::npos);
        }
    }
}

// A map's address-bits marker narrows its space's mask but never widens it beyond the space's
// own bits: 24 bits on a 16-bit space keep the mask at 16 bits, so no lookup reaches past the
// space's tables.
TEST_F(MemoryAccess, AddressBitsMarkerNeverWidensTheSpace) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8), MAP_ADDRESS_BITS_ROW(24),
                                        {0x0000, 0xFFFF, MR_RAM}, MAP_END};
    cpu(0, CORE_A16, r, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(active_address_mask, 0xFFFFu);
    EXPECT_EQ(mem8_a16_read(0xFF1234), pattern(0x1234));
}

// Without a selected CPU (never initialised, or released) accesses reach no memory and do not
// crash.
TEST_F(MemoryAccess, AccessesWithoutTablesAreHarmless) {
    cpu(0, CORE_A16, dz::readmem, dz::writemem, 0x10000);
    ASSERT_EQ(init(), 1);
    memory_release();
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a16_read(0x1234), 0);
    mem8_a16_write(0x1234, 5);
    EXPECT_EQ(mem16be_a16_read_word(0x1234), 0);
    mem32be_a24_write_dword(0x1234, 5);
    EXPECT_EQ(port8_a16_read(0x12), 0);
    EXPECT_TRUE(fakes::log_lines.empty());
    memory_select_cpu(0);   // no tables: nothing selected
    EXPECT_EQ(memory_selected_cpu, -1);
}

}  // namespace
