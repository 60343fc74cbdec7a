// Memory maps turned into lookup tables: the Dozerod-shaped layout, overlaps, subtables, the
// address-bits marker, banks, sparse and external memory, port maps and set-up failures.
#include "memory_dozerod.h"
#include "memory_fixture.h"

namespace {

using memfake::CORE_A16;
using memfake::CORE_X;

class MemoryMaps : public MemoryTest {
protected:
    void dozerod() {
        dz::calls.clear();
        cpu(0, CORE_A16, dz::readmem, dz::writemem, 0x10000);
        ASSERT_EQ(init(), 1);
    }
    u8 level1(int write, u32 entry) {
        const LookupTable &t = write ? space().write : space().read;
        return t.data[entry];
    }
};

// Expected level-1 codes of a table as (first entry, last entry, code); 0xFF = a subtable.
struct Span {
    u32 first, last;
    u8 code;
};

TEST_F(MemoryMaps, DozerodLookupLayout) {
    dozerod();
    const u8 SUB = 0xFF;
    const std::vector<Span> read_spans = {
        {0x000, 0x7FF, HANDLER_RAM}, {0x800, 0x94F, HANDLER_UNMAPPED}, {0x950, 0x950, SUB},
        {0x951, 0x95F, HANDLER_UNMAPPED}, {0x960, 0x960, SUB}, {0x961, 0x96F, HANDLER_UNMAPPED},
        {0x970, 0x970, SUB}, {0x971, 0x981, HANDLER_UNMAPPED}, {0x982, 0x982, SUB},
        {0x983, 0x9BF, HANDLER_UNMAPPED}, {0x9C0, 0x9CF, HANDLER_RAM}, {0x9D0, 0x9FF, HANDLER_UNMAPPED},
        {0xA00, 0xFFF, HANDLER_RAM}};
    u8 pixel = lookup_code_at(&space(), 1, 0x0800);
    EXPECT_GE(pixel, HANDLER_DYNAMIC);
    EXPECT_LT(pixel, HANDLER_SUBTABLE);
    const std::vector<Span> write_spans = {
        {0x000, 0x07F, HANDLER_RAM}, {0x080, 0x7FF, pixel}, {0x800, 0x8FF, HANDLER_UNMAPPED},
        {0x900, 0x902, SUB}, {0x903, 0x906, HANDLER_UNMAPPED}, {0x907, 0x907, SUB},
        {0x908, 0x91F, HANDLER_UNMAPPED}, {0x920, 0x920, SUB}, {0x921, 0x937, HANDLER_UNMAPPED},
        {0x938, 0x938, SUB}, {0x939, 0x96F, HANDLER_UNMAPPED}, {0x970, 0x970, SUB},
        {0x971, 0x9BF, HANDLER_UNMAPPED}, {0x9C0, 0x9CF, HANDLER_RAM}, {0x9D0, 0x9FF, HANDLER_UNMAPPED},
        {0xA00, 0xFFF, HANDLER_ROM}};
    for (int write = 0; write < 2; write++)
        for (const Span &s : write ? write_spans : read_spans)
            for (u32 e = s.first; e <= s.last; e++) {
                u8 code = level1(write, e);
                if (s.code == SUB)
                    EXPECT_GE(code, HANDLER_SUBTABLE) << write << " entry " << std::hex << e;
                else
                    EXPECT_EQ(code, s.code) << write << " entry " << std::hex << e;
            }
    EXPECT_EQ(space().read.subtable_count, 4);
    EXPECT_EQ(space().write.subtable_count, 7);
    EXPECT_EQ(lookup_code_at(&space(), 1, 0x9700), HANDLER_NOP);
    EXPECT_EQ(lookup_code_at(&space(), 1, 0x9701), HANDLER_UNMAPPED);
    // No external block: the region covers the whole space.
    EXPECT_EQ(external_blocks[0].data, nullptr);
    u8 *base = region[0].data();
    EXPECT_EQ(dz::spriteram, base);
    EXPECT_EQ(dz::videoram, base + 0x800);
    EXPECT_EQ(dz::videoram_size, 0x7800);
    EXPECT_EQ(dz::nvram, base + 0x9C00);
    EXPECT_EQ(dz::nvram_size, 256);
}

TEST_F(MemoryMaps, DozerodAccessesResolve) {
    dozerod();
    struct Case {
        const char *what;
        int write;
        u32 address;
        u32 data;
        int result;          // read result; -1 = not checked
        int handler;         // handler id called, 0 = none
        u32 offset;          // offset it receives
        const char *log;     // a line expected in the log, or null for no log
    };
    const Case cases[] = {
        {"trackball low", 0, 0x9500, 0, 0x40 + dz::TRACKBALL, dz::TRACKBALL, 0, nullptr},
        {"trackball high", 0, 0x9501, 0, 0x40 + dz::TRACKBALL, dz::TRACKBALL, 1, nullptr},
        {"port 4", 0, 0x9502, 0, 0x40 + dz::PORT4, dz::PORT4, 0, nullptr},
        {"random", 0, 0x9820, 0, 0x40 + dz::RANDOM, dz::RANDOM, 0, nullptr},
        {"rom read", 0, 0xA123, 0, pattern(0xA123), 0, 0, nullptr},
        {"rom write", 1, 0xA123, 0x55, -1, 0, 0, "cpu #0 (PC=00001234): byte write to ROM 0000A123 = 55\n"},
        {"unmapped read", 0, 0x8000, 0, pattern(0x8000), 0, 0,
         "cpu #0 (PC=00001234): unmapped memory byte read from 00008000\n"},
        {"unmapped write", 1, 0x9701, 0x12, -1, 0, 0,
         "cpu #0 (PC=00001234): unmapped memory byte write to 00009701 = 12\n"},
        {"pixel ram", 1, 0x0805, 0xAB, -1, dz::PIXEL, 5, nullptr},
        {"pixel ram end", 1, 0x7FFF, 0x01, -1, dz::PIXEL, 0x77FF, nullptr},
        {"coin meter", 1, 0x9020, 0x03, -1, dz::COIN, 0, nullptr},
        {"no-op write", 1, 0x9700, 0x77, -1, 0, 0, nullptr},
        {"nvram read", 0, 0x9C10, 0, pattern(0x9C10), 0, 0, nullptr},
        {"address above 16 bits is masked", 0, 0x19500, 0, 0x40 + dz::TRACKBALL, dz::TRACKBALL, 0, nullptr},
    };
    memfake::pc = 0x1234;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dz::calls.clear();
        fakes::log_lines.clear();
        if (c.write) {
            mem8_a16_write(c.address, (int)c.data);
        } else {
            EXPECT_EQ(mem8_a16_read(c.address), c.result);
        }
        if (c.handler) {
            ASSERT_EQ(dz::calls.size(), 1u);
            EXPECT_EQ(dz::calls[0].id, c.handler);
            EXPECT_EQ(dz::calls[0].offset, c.offset);
            if (c.write) {
                EXPECT_EQ(dz::calls[0].data, c.data);
            }
        } else {
            EXPECT_TRUE(dz::calls.empty());
        }
        if (c.log) {
            ASSERT_EQ(fakes::log_lines.size(), 1u);
            EXPECT_EQ(fakes::log_lines[0], c.log);
        } else {
            EXPECT_TRUE(fakes::log_lines.empty());
        }
    }
    // RAM writes land in the region, ROM writes do not.
    mem8_a16_write(0x0123, 0x99);
    EXPECT_EQ(region[0][0x0123], 0x99);
    EXPECT_EQ(mem8_a16_read(0x0123), 0x99);
    EXPECT_EQ(region[0][0xA123], pattern(0xA123));
    mem8_a16_write(0x9C20, 0x5A);
    EXPECT_EQ(dz::nvram[0x20], 0x5A);
}

// Rows written earlier in a map win where rows overlap, in the read and the write table.
TEST_F(MemoryMaps, EarlierRowsWin) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x1004, 0x1007, dz::rd<1>},
                                        {0x1000, 0x1fff, dz::rd<2>},
                                        {0x0000, 0xffff, MR_RAM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x2000, 0x2000, MW_NOP, nullptr, nullptr},
                                         {0x0000, 0xffff, MW_RAM, nullptr, nullptr},
                                         MAP_END};
    cpu(0, CORE_A16, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    struct Case {
        u32 address;
        int id;
        u32 offset;
    } cases[] = {{0x1003, 2, 3}, {0x1004, 1, 0}, {0x1007, 1, 3}, {0x1008, 2, 8}, {0x0FFF, 0, 0}, {0x2000, 0, 0}};
    for (const Case &c : cases) {
        dz::calls.clear();
        int v = mem8_a16_read(c.address);
        if (c.id) {
            ASSERT_EQ(dz::calls.size(), 1u) << std::hex << c.address;
            EXPECT_EQ(dz::calls[0].id, c.id);
            EXPECT_EQ(dz::calls[0].offset, c.offset);
        } else {
            EXPECT_TRUE(dz::calls.empty());
            EXPECT_EQ(v, pattern(c.address));
        }
    }
    mem8_a16_write(0x2000, 0xEE);
    mem8_a16_write(0x2001, 0xEE);
    EXPECT_EQ(region[0][0x2000], pattern(0x2000));
    EXPECT_EQ(region[0][0x2001], 0xEE);
}

// Subtables exist only for level-1 entries that a range boundary cuts; a new subtable starts as
// copies of its entry's old code, and later ranges in the same entry reuse it.
TEST_F(MemoryMaps, SubtablesOnlyForCutEntries) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x9500, 0x9500, dz::rd<3>},
                                        {0x9508, 0x9509, dz::rd<4>},
                                        {0x9000, 0x90FE, dz::rd<1>},
                                        {0x8000, 0x80FF, dz::rd<2>},
                                        {0x9400, 0x95FF, MR_RAM},
                                        MAP_END};
    cpu(0, CORE_A16, r, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    const LookupTable &t = space().read;
    EXPECT_EQ(t.subtable_count, 2);   // 0x90F and 0x950
    for (u32 e = 0x800; e <= 0x80F; e++)
        EXPECT_LT(t.data[e], HANDLER_SUBTABLE);
    EXPECT_GE(t.data[0x90F], HANDLER_SUBTABLE);
    EXPECT_GE(t.data[0x950], HANDLER_SUBTABLE);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x90FF), HANDLER_UNMAPPED);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x90FE), lookup_code_at(&space(), 0, 0x9000));
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x9501), HANDLER_RAM);   // copied from the old entry
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x950F), HANDLER_RAM);
    EXPECT_NE(lookup_code_at(&space(), 0, 0x9508), HANDLER_RAM);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x9508), lookup_code_at(&space(), 0, 0x9509));
}

// An address-bits marker of 12 bits makes addresses 0x1000 apart alias.
TEST_F(MemoryMaps, AddressBitsMarkerAliases) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        MAP_ADDRESS_BITS_ROW(12),
                                        {0x0000, 0x07ff, MR_RAM},
                                        {0x0800, 0x0800, dz::rd<1>},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x0000, 0x07ff, MW_RAM, nullptr, nullptr},
                                         MAP_END};
    cpu(0, CORE_A16, r, w, 0x1000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(active_address_mask, 0x0FFFu);
    mem8_a16_write(0x5234, 0x42);
    EXPECT_EQ(region[0][0x234], 0x42);
    for (u32 a : {0x0234u, 0x1234u, 0xF234u})
        EXPECT_EQ(mem8_a16_read(a), 0x42) << std::hex << a;
    dz::calls.clear();
    mem8_a16_read(0x3800);
    ASSERT_EQ(dz::calls.size(), 1u);
    EXPECT_EQ(dz::calls[0].offset, 0u);
}

// Two rows naming the same function at the same start share a slot; another start takes a slot
// of its own with its own offset.
TEST_F(MemoryMaps, DynamicSlotsKeyedByFunctionAndStart) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x1000, 0x1000, dz::rd<1>},
                                        {0x1000, 0x10FF, dz::rd<1>},
                                        {0x2000, 0x20FF, dz::rd<1>},
                                        MAP_END};
    cpu(0, CORE_A16, r, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    u8 a = lookup_code_at(&space(), 0, 0x1000), b = lookup_code_at(&space(), 0, 0x10FF);
    u8 c = lookup_code_at(&space(), 0, 0x2000);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(mem_read8_handlers[a].offset, 0x1000u);
    EXPECT_EQ(mem_read8_handlers[c].offset, 0x2000u);
    dz::calls.clear();
    mem8_a16_read(0x2010);
    EXPECT_EQ(dz::calls.at(0).offset, 0x10u);
}

// Ranges that name the unmapped or no-op code leave those slots' offsets at 0, so every other
// unmapped access still reports and reads its own address.
TEST_F(MemoryMaps, UnmappedAndNopSlotsKeepOffsetZero) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x4000, 0x4FFF, MR_UNMAPPED},
                                        {0x5000, 0x5FFF, MR_NOP},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x6000, 0x6FFF, MW_UNMAPPED, nullptr, nullptr},
                                         MAP_END};
    cpu(0, CORE_A16, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    install_mem_read_handler(0, 0x7000, 0x70FF, MR_UNMAPPED);
    install_mem_write_handler(0, 0x7100, 0x71FF, MW_NOP);
    EXPECT_EQ(mem_read8_handlers[HANDLER_UNMAPPED].offset, 0u);
    EXPECT_EQ(mem_read8_handlers[HANDLER_NOP].offset, 0u);
    EXPECT_EQ(mem_write8_handlers[HANDLER_UNMAPPED].offset, 0u);
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a16_read(0x8000), pattern(0x8000));
    EXPECT_EQ(mem8_a16_read(0x4001), pattern(0x4001));
    mem8_a16_write(0x6002, 0x11);
    EXPECT_EQ(mem8_a16_read(0x5003), 0);
    ASSERT_EQ(fakes::log_lines.size(), 3u);
    EXPECT_EQ(fakes::log_lines[0], "cpu #0 (PC=00000000): unmapped memory byte read from 00008000\n");
    EXPECT_EQ(fakes::log_lines[1], "cpu #0 (PC=00000000): unmapped memory byte read from 00004001\n");
    EXPECT_EQ(fakes::log_lines[2], "cpu #0 (PC=00000000): unmapped memory byte write to 00006002 = 11\n");
    EXPECT_EQ(region[0][0x6002], 0x11);   // a small CPU's unmapped writes reach its RAM
}

// Banks named by a map start at the map's own memory and follow memory_set_bank;
// bank_set_read_handler retargets the bank's slot.
TEST_F(MemoryMaps, BanksAndRetargeting) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x4000, 0x7FFF, MR_BANK(1)},
                                        {0x0000, 0xFFFF, MR_RAM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x4000, 0x7FFF, MW_BANK(1), nullptr, nullptr},
                                         {0x0000, 0xFFFF, MW_RAM, nullptr, nullptr},
                                         MAP_END};
    cpu(0, CORE_A16, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(bank_info[1].used, 1);
    EXPECT_EQ(bank_info[1].cpu, 0xFF);
    EXPECT_EQ(bank_base[1], region[0].data() + 0x4000);
    EXPECT_EQ(mem8_a16_read(0x4020), pattern(0x4020));
    std::vector<u8> rom(0x4000);
    for (size_t i = 0; i < rom.size(); i++)
        rom[i] = (u8)(0xFF - i);
    memory_set_bank(1, rom.data());
    EXPECT_EQ(mem8_a16_read(0x4020), 0xFF - 0x20);
    mem8_a16_write(0x4021, 0x5C);
    EXPECT_EQ(rom[0x21], 0x5C);
    bank_set_read_handler(1, 0x100, MR_RAM);
    EXPECT_EQ(mem8_a16_read(0x4020), pattern(0x4120));
    bank_set_read_handler(1, 0x10, dz::rd<9>);
    dz::calls.clear();
    mem8_a16_read(0x4020);
    EXPECT_EQ(dz::calls.at(0).offset, 0x30u);
    // The opcode base follows a bank.
    bank_set_read_handler(1, 0, MR_BANK(1));
    mem8_a16_set_opcode_base(0x4010);
    EXPECT_EQ(last_opcode_entry, HANDLER_BANK1);
    EXPECT_EQ(operand_fetch_base + 0x4010, rom.data() + 0x10);
    EXPECT_EQ(opcode_fetch_base + 0x4010, rom.data() + 0x10);
}

// A 24-bit CPU's RAM above its code region becomes the first free bank (not one a map names),
// backed by a zeroed external block that the row's base pointer also sees.
TEST_F(MemoryMaps, SparseRamBecomesBank) {
    static u8 *base = nullptr;
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x200000, 0x2000FF, MR_BANK(1)},
                                        {0x100000, 0x100FFF, MR_RAM},
                                        {0x000000, 0x00FFFF, MR_ROM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x100000, 0x100FFF, MW_RAM, &base, nullptr},
                                         MAP_END};
    memfake::set_core(CORE_X, 8, 24, mem8_a24_read, mem8_a24_write, mem8_a24_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x100010), HANDLER_BANK2);
    EXPECT_EQ(lookup_code_at(&space(), 1, 0x100010), HANDLER_BANK2);
    EXPECT_EQ(bank_info[2].cpu, 0);
    EXPECT_EQ(bank_info[2].start, 0x100000u);
    ASSERT_NE(external_blocks[0].data, nullptr);
    EXPECT_EQ(external_blocks[0].start, 0x100000u);
    EXPECT_EQ(external_blocks[0].end, 0x100FFFu);
    EXPECT_EQ(base, external_blocks[0].data);
    EXPECT_EQ(bank_base[2], base);
    EXPECT_EQ(mem8_a24_read(0x100010), 0);
    mem8_a24_write(0x100010, 0x77);
    EXPECT_EQ(base[0x10], 0x77);
    EXPECT_EQ(mem8_a24_read(0x100010), 0x77);
    EXPECT_EQ(mem8_a24_read(0x001234), pattern(0x1234));
    // The same start again reuses the bank.
    install_mem_read_handler(0, 0x100000, 0x1000FF, MR_RAM);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x100010), HANDLER_BANK2);
    EXPECT_EQ(bank_info[3].used, 0);
    // Unmapped reads of a large CPU give 0.
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a24_read(0x300000), 0);
    EXPECT_EQ(fakes::log_lines.at(0), "cpu #0 (PC=00000000): unmapped memory byte read from 00300000\n");
}

// RAM straddling the end of a code region becomes a bank over the block behind it on every CPU
// size, so the CPU never reads past the region. Without a ROM list no block is made: the bank
// then stays empty and its accesses are logged, touching nothing.
TEST_F(MemoryMaps, RamStraddlingRegionEnd) {
    static u8 *base = nullptr;
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x8000, 0x17FFF, MR_RAM}, MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x8000, 0x17FFF, MW_RAM, &base, nullptr},
                                         MAP_END};
    static const MemoryReadEntry r16[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x7000, 0x8FFF, MR_RAM}, MAP_END};
    memfake::set_core(CORE_X, 8, 24, mem8_a24_read, mem8_a24_write, mem8_a24_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x8000), HANDLER_BANK1);
    ASSERT_NE(external_blocks[0].data, nullptr);
    EXPECT_EQ(external_blocks[0].start, 0x8000u);
    EXPECT_EQ(base, external_blocks[0].data);
    mem8_a24_write(0x17FFF, 0x5A);
    EXPECT_EQ(base[0xFFFF], 0x5A);
    EXPECT_EQ(mem8_a24_read(0x17FFF), 0x5A);
    EXPECT_EQ(mem8_a24_read(0x8000), 0);   // the block, not the region

    memory_release();
    driver.roms = nullptr;
    cpu(0, CORE_A16, r16, nullptr, 0x8000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(external_blocks[0].data, nullptr);
    EXPECT_EQ(bank_base[HANDLER_BANK1], nullptr);
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a16_read(0x8FFF), 0);
    ASSERT_EQ(fakes::log_lines.size(), 1u);
    EXPECT_EQ(fakes::log_lines[0], "cpu #0 (PC=00000000): unmapped memory byte read from 00008FFF\n");
}

// RAM behind a short code region lives in an external block; the CPU and the row's base pointer
// both see it, and nothing reaches past the region.
TEST_F(MemoryMaps, ExternalBlockBehindShortRegion) {
    static u8 *base = nullptr, *straddle = nullptr, *inner = nullptr;
    static int size = 0;
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8),
                                        {0x7000, 0x8FFF, MR_RAM},
                                        {0xC000, 0xCFFF, MR_RAM},
                                        {0x0000, 0x6FFF, MR_ROM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8),
                                         {0x7100, 0x71FF, MW_RAM, &inner, nullptr},
                                         {0x7000, 0x8FFF, MW_RAM, &straddle, nullptr},
                                         {0xC000, 0xCFFF, MW_RAM, &base, &size},
                                         MAP_END};
    cpu(0, CORE_A16, r, w, 0x8000);
    ASSERT_EQ(init(), 1);
    ASSERT_NE(external_blocks[1].data, nullptr);
    EXPECT_EQ(external_blocks[0].start, 0x7000u);
    EXPECT_EQ(external_blocks[0].end, 0x8FFFu);
    EXPECT_EQ(external_blocks[1].start, 0xC000u);
    EXPECT_EQ(external_blocks[1].end, 0xCFFFu);
    EXPECT_EQ(straddle, external_blocks[0].data);
    EXPECT_EQ(base, external_blocks[1].data);
    EXPECT_EQ(size, 0x1000);
    EXPECT_EQ(memory_address_pointer(0, 0xC010), base + 0x10);
    EXPECT_EQ(memory_address_pointer(0, 0x9000), nullptr);
    EXPECT_EQ(mem8_a16_read(0xC010), 0);
    mem8_a16_write(0xC010, 0x3C);
    EXPECT_EQ(base[0x10], 0x3C);
    mem8_a16_write(0x8FFF, 0x4D);
    EXPECT_EQ(straddle[0x1FFF], 0x4D);
    EXPECT_EQ(mem8_a16_read(0x7000), 0);   // the block, not the region
    // A row inside the region's part of a straddling block is reached in the block as well.
    EXPECT_EQ(inner, straddle + 0x100);
    mem8_a16_write(0x7110, 0x66);
    EXPECT_EQ(inner[0x10], 0x66);
    EXPECT_EQ(mem8_a16_read(0x7110), 0x66);
    // An unmapped access past the region's end logs and touches nothing.
    fakes::log_lines.clear();
    EXPECT_EQ(mem8_a16_read(0xE000), 0);
    mem8_a16_write(0xE000, 1);
    EXPECT_EQ(fakes::log_lines.size(), 2u);
}

// Port maps: the first row is the kind marker and never installed, even as a range; handlers
// receive the offset from their range's start; unmapped ports log.
TEST_F(MemoryMaps, PortMaps) {
    static const PortReadEntry pr[] = {{0x10, 0x10, dz::rd<1>}, {0x20, 0x2F, dz::rd<2>}, MAP_END};
    static const PortWriteEntry pw[] = {PORT_WRITE_START(MAP_WIDTH_8), {0x30, 0x30, dz::wr<3>}, MAP_END};
    cpu(0, CORE_A16, nullptr, nullptr, 0x10000, pr, pw);
    ASSERT_EQ(init(), 1);
    dz::calls.clear();
    fakes::log_lines.clear();
    EXPECT_EQ(port8_a16_read(0x10), 0);
    EXPECT_EQ(port8_a16_read(0x25), 0x42);
    port8_a16_write(0x30, 0x99);
    ASSERT_EQ(dz::calls.size(), 2u);
    EXPECT_EQ(dz::calls[0].id, 2);
    EXPECT_EQ(dz::calls[0].offset, 5u);
    EXPECT_EQ(dz::calls[1].id, 3);
    EXPECT_EQ(dz::calls[1].data, 0x99u);
    ASSERT_EQ(fakes::log_lines.size(), 1u);
    EXPECT_EQ(fakes::log_lines[0], "cpu #0 (PC=00000000): unmapped port byte read from 00000010\n");
}

// A memory map's first row is installed when it is not a marker.
TEST_F(MemoryMaps, MemoryMapWithoutMarker) {
    static const MemoryReadEntry r[] = {{0x0000, 0x00FF, dz::rd<1>}, MAP_END};
    cpu(0, CORE_A16, r, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    dz::calls.clear();
    mem8_a16_read(0x0010);
    EXPECT_EQ(dz::calls.size(), 1u);
}

// Set-up failures: the message on standard output and memory_init returning 0.
TEST_F(MemoryMaps, InitFailures) {
    static const MemoryReadEntry port_kind[] = {PORT_READ_START(MAP_WIDTH_8), MAP_END};
    static const MemoryReadEntry write_dir[] = {{MAP_MARKER, MAP_TYPE_WRITE | MAP_TYPE_MEMORY | MAP_WIDTH_8, nullptr}, MAP_END};
    static const MemoryReadEntry wide[] = {MEMORY_READ_START(MAP_WIDTH_16), MAP_END};
    static const MemoryWriteEntry wr_port[] = {{MAP_MARKER, MAP_TYPE_WRITE | MAP_TYPE_PORT | MAP_WIDTH_8, nullptr, nullptr, nullptr}, MAP_END};
    static const MemoryWriteEntry wr_read[] = {{MAP_MARKER, MAP_TYPE_READ | MAP_TYPE_MEMORY | MAP_WIDTH_8, nullptr, nullptr, nullptr}, MAP_END};
    static const PortReadEntry pr_mem[] = {MEMORY_READ_START(MAP_WIDTH_8), MAP_END};
    static const PortReadEntry pr_write[] = {PORT_WRITE_START(MAP_WIDTH_8), MAP_END};
    static const PortWriteEntry pw_mem[] = {{MAP_MARKER, MAP_TYPE_WRITE | MAP_TYPE_MEMORY | MAP_WIDTH_8, nullptr}, MAP_END};
    static const PortWriteEntry pw_read[] = {PORT_READ_START(MAP_WIDTH_8), MAP_END};
    static const PortWriteEntry pw_wide[] = {PORT_WRITE_START(MAP_WIDTH_32), MAP_END};
    static const MemoryReadEntry bad_code[] = {MEMORY_READ_START(MAP_WIDTH_8), {0, 0xFF, MEM_READ_CODE(29)}, MAP_END};
    struct Case {
        const char *what;
        const MemoryReadEntry *r;
        const MemoryWriteEntry *w;
        const PortReadEntry *pr;
        const PortWriteEntry *pw;
        int width;
        const char *message;
    } cases[] = {
        {"invalid width", nullptr, nullptr, nullptr, nullptr, 12, "cpu #0 has invalid memory width!\n"},
        {"port kind", port_kind, nullptr, nullptr, nullptr, 8, "cpu #0 has port handlers in place of memory read handlers!\n"},
        {"write dir", write_dir, nullptr, nullptr, nullptr, 8, "cpu #0 has memory write handlers in place of memory read handlers!\n"},
        {"wrong width", wide, nullptr, nullptr, nullptr, 8,
         "cpu #0 uses wrong data width memory handlers! (width = 8, memory = 50000002)\n"},
        {"write port kind", nullptr, wr_port, nullptr, nullptr, 8, "cpu #0 has port handlers in place of memory write handlers!\n"},
        {"write read dir", nullptr, wr_read, nullptr, nullptr, 8, "cpu #0 has memory read handlers in place of memory write handlers!\n"},
        {"port read mem", nullptr, nullptr, pr_mem, nullptr, 8, "cpu #0 has memory handlers in place of I/O read handlers!\n"},
        {"port read write", nullptr, nullptr, pr_write, nullptr, 8, "cpu #0 has port write handlers in place of port read handlers!\n"},
        {"port write mem", nullptr, nullptr, nullptr, pw_mem, 8, "cpu #0 has memory handlers in place of I/O write handlers!\n"},
        {"port write read", nullptr, nullptr, nullptr, pw_read, 8, "cpu #0 has port read handlers in place of port write handlers!\n"},
        {"port wide", nullptr, nullptr, nullptr, pw_wide, 8,
         "cpu #0 uses wrong data width port handlers! (width = 8, memory = a0000003)\n"},
        {"bad code", bad_code, nullptr, nullptr, nullptr, 8, "cpu #0 has an invalid handler code 29 in its memory read map!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        memfake::set_core(CORE_X, c.width, 16, mem8_a16_read, mem8_a16_write, mem8_a16_set_opcode_base);
        cpu(0, CORE_X, c.r, c.w, 0x10000, c.pr, c.pw);
        std::string out;
        EXPECT_EQ(init(&out), 0);
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(memory_contexts[0].memory_space.read.data, nullptr);   // nothing left allocated
    }
}

// Running out of dynamic slots, subtables or sparse banks makes memory_init fail; the ranges that
// got no working code (code 0) act as unmapped instead of calling a null slot.
TEST_F(MemoryMaps, ShortagesFailInit) {
    // 161 (function, start) pairs: one more than the dynamic slots.
    static MemoryReadEntry slots[163];
    slots[0] = MEMORY_READ_START(MAP_WIDTH_8);
    for (int i = 0; i < 161; i++)
        slots[i + 1] = {(u32)(i * 0x10), (u32)(i * 0x10 + 0xF), dz::rd<1>};
    slots[162] = MAP_END;
    // 65 single addresses in different level-1 entries: one more than the subtables.
    static MemoryReadEntry subs[67];
    subs[0] = MEMORY_READ_START(MAP_WIDTH_8);
    for (int i = 0; i < 65; i++)
        subs[i + 1] = {(u32)(i * 0x10 + 1), (u32)(i * 0x10 + 1), MR_NOP};
    subs[66] = MAP_END;
    // 25 sparse RAM ranges on a 24-bit CPU: one more than the banks.
    static MemoryReadEntry sparse[27];
    sparse[0] = MEMORY_READ_START(MAP_WIDTH_8);
    for (int i = 0; i < 25; i++)
        sparse[i + 1] = {(u32)(0x100000 + i * 0x1000), (u32)(0x100000 + i * 0x1000 + 0xFFF), MR_RAM};
    sparse[26] = MAP_END;
    struct Case {
        const char *what;
        const MemoryReadEntry *r;
        int bits;
        const char *message;
    } cases[] = {
        {"slots", slots, 16, "cpu #0: ran out of memory handler slots!\n"},
        {"subtables", subs, 16, "error: ran out of memory subtables\n"},
        {"banks", sparse, 24, "cpu #0: ran out of banks for sparse memory regions!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bits == 24)
            memfake::set_core(CORE_X, 8, 24, mem8_a24_read, mem8_a24_write, mem8_a24_set_opcode_base);
        else
            memfake::set_core(CORE_X, 8, 16, mem8_a16_read, mem8_a16_write, mem8_a16_set_opcode_base);
        cpu(0, CORE_X, c.r, nullptr, 0x10000);
        std::string out;
        EXPECT_EQ(init(&out), 0);
        EXPECT_EQ(out, c.message);
    }
    // Installed at run time, a range without a slot reads as unmapped (no null call).
    cpu(0, CORE_A16, nullptr, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    std::string out;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 161; i++)
        install_mem_read_handler(0, (u32)(i * 0x10), (u32)(i * 0x10 + 0xF), dz::rd<1>);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "cpu #0: ran out of memory handler slots!\n");
    EXPECT_EQ(memory_shortage, 1);
    EXPECT_EQ(lookup_code_at(&space(), 0, 160 * 0x10), HANDLER_NONE);
    fakes::log_lines.clear();
    dz::calls.clear();
    EXPECT_EQ(mem8_a16_read(160 * 0x10 + 2), pattern(160 * 0x10 + 2));
    EXPECT_TRUE(dz::calls.empty());
    EXPECT_EQ(fakes::log_lines.at(0), "cpu #0 (PC=00000000): unmapped memory byte read from 00000A02\n");
}

// A core whose read entry point has no row in readmem_to_bits ends the program.
static int odd_read(u32) { return 0; }
TEST_F(MemoryMaps, UnknownFamilyExits) {
    memfake::set_core(CORE_X, 8, 16, odd_read, mem8_a16_write, mem8_a16_set_opcode_base);
    cpu(0, CORE_X, nullptr, nullptr, 0x10000);
    EXPECT_EXIT(memory_init(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
