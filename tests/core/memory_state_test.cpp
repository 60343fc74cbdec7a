// Save-state ranges: which memory the state file holds.
#include "memory_dozerod.h"
#include "memory_fixture.h"

namespace {

using memfake::CORE_A16;
using memfake::CORE_X;

struct Item {
    std::string name;
    u32 count;
    int type;
    void *data;
};

std::vector<Item> items(const char *module, int instance) {
    std::vector<Item> out;
    SaveStateModule *m = state_module_lookup(module);
    if (!m)
        return out;
    for (SaveStateItem *i = m->instances[instance]; i; i = i->next)
        out.push_back({i->name, i->count, i->type, i->data});
    return out;
}

class MemoryState : public MemoryTest {};

// Dozerod's 6809 registers exactly two items: 0x9700 (handler read, no-op write) and the ROM
// are left out; the handler addresses below stay in because each row changes one side only.
TEST_F(MemoryState, DozerodRanges) {
    cpu(0, CORE_A16, dz::readmem, dz::writemem, 0x10000);
    ASSERT_EQ(init(), 1);
    auto got = items("memory", 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "00000000-000096ff");
    EXPECT_EQ(got[0].count, 38656u);
    EXPECT_EQ(got[0].type, SS_UINT8);
    EXPECT_EQ(got[0].data, region[0].data());
    EXPECT_EQ(got[1].name, "00009701-00009fff");
    EXPECT_EQ(got[1].count, 2303u);
    EXPECT_EQ(got[1].data, region[0].data() + 0x9701);
    EXPECT_TRUE(items("bank", 1).empty());
}

// A 16-bit bus registers runs as 16-bit arrays with half the byte count; an odd run loses its
// last byte.
TEST_F(MemoryState, SixteenBitBusHalvesCounts) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_16),
                                        {0x1000, 0x1FFF, MR_ROM},
                                        {0x2000, 0x2002, MR_ROM},
                                        MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_16),
                                         {0x1000, 0x1FFF, MW_ROM, nullptr, nullptr},
                                         {0x2000, 0x2002, MW_ROM, nullptr, nullptr},
                                         MAP_END};
    memfake::set_core(CORE_X, 16, 16, mem16be_a16_read_byte, mem16be_a16_write_byte, mem16be_a16_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x3000);
    ASSERT_EQ(init(), 1);
    auto got = items("memory", 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "00000000-00000fff");
    EXPECT_EQ(got[0].count, 0x800u);
    EXPECT_EQ(got[0].type, SS_UINT16);
    EXPECT_EQ(got[1].name, "00002003-00002fff");
    EXPECT_EQ(got[1].count, (0xFFDu) >> 1);
}

// Two CPUs naming bank 3 with sizes 0x1000 and 0x4000 register the bank once, 0x4000 bytes.
TEST_F(MemoryState, BankRegisteredOnceAtLargestSize) {
    static const MemoryReadEntry r1[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x4000, 0x4FFF, MR_BANK(3)}, MAP_END};
    static const MemoryReadEntry r2[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x4000, 0x7FFF, MR_BANK(3)}, MAP_END};
    cpu(0, CORE_A16, r1, nullptr, 0x10000);
    cpu(1, CORE_A16, r2, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    auto got = items("bank", 3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ram");
    EXPECT_EQ(got[0].count, 0x4000u);
    EXPECT_EQ(got[0].data, region[1].data() + 0x4000);   // CPU 1's map was installed last
}

// A bank saves no more than the memory behind its base: the write row (installed last) puts the
// base 0x1000 bytes before the region's end, so the 0x4000-byte read row is cut to 0x1000.
TEST_F(MemoryState, BankCutToMemoryBehindIt) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x0000, 0x3FFF, MR_BANK(1)}, MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8), {0xF000, 0xFFFF, MW_BANK(1)}, MAP_END};
    cpu(0, CORE_A16, r, w, 0x10000);
    ASSERT_EQ(init(), 1);
    auto got = items("bank", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, region[0].data() + 0xF000);
    EXPECT_EQ(got[0].count, 0x1000u);
}

// A run that crosses from the code region into an external block is registered in pieces, each
// within its own memory.
TEST_F(MemoryState, RunsSplitAtAllocations) {
    static const MemoryReadEntry r[] = {MEMORY_READ_START(MAP_WIDTH_8), {0x8000, 0x8FFF, MR_RAM}, MAP_END};
    static const MemoryWriteEntry w[] = {MEMORY_WRITE_START(MAP_WIDTH_8), {0x8000, 0x8FFF, MW_RAM, nullptr, nullptr}, MAP_END};
    cpu(0, CORE_A16, r, w, 0x8000);
    ASSERT_EQ(init(), 1);
    auto got = items("memory", 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "00000000-00007fff");
    EXPECT_EQ(got[0].data, region[0].data());
    EXPECT_EQ(got[1].name, "00008000-00008fff");
    EXPECT_EQ(got[1].data, external_blocks[0].data);
}

// Rows are classified as they are installed: the first row of a map without a kind marker is a
// range like any other (here the only RAM of a 24-bit CPU), and an unmapped row names nothing
// to save. A code that no map may hold (29) stops the set-up with a message.
TEST_F(MemoryState, EveryInstalledRowIsClassified) {
    static const MemoryReadEntry r[] = {{0x1000, 0x1FFF, MR_RAM}, {0x2000, 0x2FFF, MR_UNMAPPED}, MAP_END};
    static const MemoryWriteEntry w[] = {{0x1000, 0x1FFF, MW_RAM, nullptr, nullptr},
                                         {0x2000, 0x2FFF, MW_UNMAPPED, nullptr, nullptr}, MAP_END};
    memfake::set_core(CORE_X, 8, 24, mem8_a24_read, mem8_a24_write, mem8_a24_set_opcode_base);
    cpu(0, CORE_X, r, w, 0x4000);
    ASSERT_EQ(init(), 1);
    auto got = items("memory", 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "00001000-00001fff");
    EXPECT_EQ(got[0].data, region[0].data() + 0x1000);
    memory_release();
    state_registry_clear();

    static const MemoryReadEntry bad[] = {{0x1000, 0x1FFF, MEM_READ_CODE(29)}, MAP_END};
    cpu(0, CORE_X, bad, nullptr, 0x4000);
    std::string out;
    EXPECT_EQ(init(&out), 0);
    EXPECT_NE(out.find("cpu #0 has an invalid handler code 29"), std::string::npos) << out;
}

// The range merge: splits keep the old flags, a new side replaces only its own byte, and a range
// ending at 0xFFFFFFFF ends the loop.
TEST_F(MemoryState, RangeMerge) {
    SaveRangeNode *list = nullptr;
    list = save_range_merge(list, 0x0000, 0xFFFF, 0x101);
    list = save_range_merge(list, 0x1000, 0x1FFF, 0x002);
    list = save_range_merge(list, 0x1800, 0x27FF, 0x200);
    list = save_range_merge(list, 0xFFFF0000, 0xFFFFFFFF, 0x001);
    struct Node {
        u32 start, end, flags;
    } expect[] = {{0x0000, 0x0FFF, 0x101}, {0x1000, 0x17FF, 0x102}, {0x1800, 0x1FFF, 0x202},
                  {0x2000, 0x27FF, 0x201}, {0x2800, 0xFFFF, 0x101}, {0xFFFF0000, 0xFFFFFFFF, 0x001}};
    SaveRangeNode *n = list;
    for (const Node &e : expect) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->start, e.start);
        EXPECT_EQ(n->end, e.end);
        EXPECT_EQ(n->flags, e.flags) << std::hex << e.start;
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
    save_range_free(list);
}

}  // namespace
