// The memory search over the cheat machine: which map rows are searched, every comparison of a
// search step, the one-match cheat, the results page and the one-step undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "cheat/cheat_tools_support.h"

using namespace cheat_test;
using namespace ui_test;

namespace {

int region_bytes(const SearchTable &table) {
    int total = 0;
    for (const SearchRegion &r : table)
        total += static_cast<int>(r.buffer.size());
    return total;
}

class CheatSearch : public CheatToolsTest {
  protected:
    // Searches only the write rows given (the memory itself stays the machine's).
    void search_only(std::vector<MemoryWriteEntry> rows) {
        map_ = {MEMORY_WRITE_START(MAP_WIDTH_8)};
        for (const MemoryWriteEntry &r : rows)
            map_.push_back(r);
        map_.push_back(MAP_END);
        saved_map_ = input_test::machine_config.cpus[0].write_map;
        input_test::machine_config.cpus[0].write_map = map_.data();
    }
    void TearDown() override {
        if (saved_map_)
            input_test::machine_config.cpus[0].write_map = saved_map_;
        CheatToolsTest::TearDown();
    }
    // Select on row `row` of the start or continue page.
    void start(int row) { frames(search_start_page, row + 1, {{K_ENTER}}); }
    void step_search(int row) { frames(search_continue_page, row + 1, {{K_ENTER}}); }
    u8 mask_at(u32 address) {
        for (const SearchRegion &r : search_candidates)
            if (address >= r.start && address <= r.end)
                return r.buffer[address - r.start];
        return 0;
    }

  private:
    std::vector<MemoryWriteEntry> map_;
    const MemoryWriteEntry *saved_map_ = nullptr;
};

void handler_w(u32, u32) {}

TEST_F(CheatSearch, RegionsAreRamAndFirstEightBanksWithinTheAddressSpace) {
    search_only({
        {0x0000, 0x00FF, MW_RAM, nullptr, nullptr},
        {0xFFFFFFFF, MAP_ADDRESS_BITS | 16, nullptr, nullptr, nullptr},   // a marker row: skipped
        {0x0100, 0x01FF, MW_ROM, nullptr, nullptr},
        {0x0200, 0x02FF, handler_w, nullptr, nullptr},
        {0x0300, 0x030F, MW_BANK(1), nullptr, nullptr},
        {0x0310, 0x031F, MW_BANK(8), nullptr, nullptr},
        {0x0320, 0x032F, MW_BANK(9), nullptr, nullptr},
        {0x0330, 0x033F, MW_RAMROM, nullptr, nullptr},
        {0x0340, 0x034F, MW_NOP, nullptr, nullptr},
        {0x0500, 0x04FF, MW_RAM, nullptr, nullptr},        // end below start
        {0xFFF0, 0x1000F, MW_RAM, nullptr, nullptr},       // beyond the 16-bit space
        {0x00000000, 0xFFFFFFFF, MW_RAM, nullptr, nullptr},  // the whole 32-bit space: outside too
        {0x0400, 0x0400, MW_RAM, nullptr, nullptr},
    });
    EXPECT_EQ(search_regions_build(0), 0);
    const std::vector<std::pair<u32, u32>> want = {{0x0000, 0x00FF}, {0x0300, 0x030F}, {0x0310, 0x031F}, {0x0400, 0x0400}};
    for (const SearchTable *t : {&search_values_start, &search_values_previous, &search_candidates,
                                 &search_values_backup, &search_candidates_backup}) {
        ASSERT_EQ(t->size(), want.size());
        for (std::size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ((*t)[i].start, want[i].first);
            EXPECT_EQ((*t)[i].end, want[i].second);
            EXPECT_EQ((*t)[i].buffer.size(), want[i].second - want[i].first + 1);
        }
    }
    EXPECT_EQ(search_regions_build(1), 0);   // no such CPU: no region
    EXPECT_TRUE(search_candidates.empty());
}

TEST_F(CheatSearch, SeventyRamRowsKeepSixtyThreeRegions) {
    std::vector<MemoryWriteEntry> rows;
    for (u32 i = 0; i < 70; i++)
        rows.push_back({0x1000 + 0x10 * i, 0x1000 + 0x10 * i + 0x0F, MW_RAM, nullptr, nullptr});
    search_only(rows);
    for (u32 i = 0; i < 70; i++)
        poke(0x1000 + 0x10 * i, 0x40);
    start(2);
    ASSERT_EQ(search_candidates.size(), 63u);
    EXPECT_EQ(search_candidates.back().start, 0x1000u + 0x10 * 62);
    EXPECT_EQ(region_bytes(search_values_start), 63 * 16);
    EXPECT_EQ(search_values_start[62].buffer[0], 0x40);
    search_value = 0x40;
    step_search(1);
    EXPECT_EQ(popup(), "Matches found: 63\n");
}

TEST_F(CheatSearch, StepComparisonTable) {
    struct Case {
        int row;        // 1 Lives, 2 Timers, 3 Energy, 4 Status
        int setting;    // value, delta, energy or status mode
        int prev, now;
        int mask;       // candidate mask after the step (0 ruled out)
    };
    const Case cases[] = {
        {1, 3, 0, 3, 0xFF}, {1, 3, 0, 2, 0xFF}, {1, 3, 0, 4, 0}, {1, 2, 0, 1, 0xFF}, {1, 0, 0, 255, 0},
        {2, -1, 5, 4, 0xFF}, {2, -1, 0, 255, 0}, {2, -1, 5, 5, 0}, {2, 2, 254, 0, 0}, {2, 2, 10, 12, 0xFF},
        {3, 0, 7, 7, 0xFF}, {3, 0, 7, 8, 0},          // E
        {3, 1, 7, 6, 0xFF}, {3, 1, 7, 7, 0},          // L
        {3, 2, 7, 8, 0xFF}, {3, 2, 7, 7, 0},          // G
        {3, 3, 7, 7, 0xFF}, {3, 3, 7, 8, 0},          // LE
        {3, 4, 7, 7, 0xFF}, {3, 4, 7, 6, 0},          // GE
        {3, 5, 7, 8, 0xFF}, {3, 5, 7, 7, 0},          // NE
        {3, 6, 7, 7, 0xFF}, {3, 6, 7, 6, 0xFF}, {3, 6, 7, 5, 0}, {3, 6, 7, 8, 0},   // FE
        {4, 0, 0x0F, 0x0E, 0xFE}, {4, 1, 0x0F, 0x0E, 0x01},
        {4, 0, 0x00, 0xFF, 0}, {4, 1, 0x5A, 0x5A, 0},
    };
    search_only({{0x0200, 0x0200, MW_RAM, nullptr, nullptr}});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " setting " << c.setting << " " << c.prev << " -> " << c.now);
        poke(0x0200, c.prev);
        start(2);
        EXPECT_EQ(mask_at(0x0200), 0xFF);
        search_value = c.row == 1 ? c.setting : 0;
        search_delta = c.row == 2 ? c.setting : 0;
        search_energy_mode = c.row == 3 ? c.setting : 0;
        search_status_mode = c.row == 4 ? c.setting : 0;
        poke(0x0200, c.now);
        step_search(c.row);
        EXPECT_EQ(mask_at(0x0200), c.mask);
        EXPECT_EQ(search_values_previous[0].buffer[0], c.now);   // every byte is sampled again
        EXPECT_EQ(search_state, 3);
    }
}

TEST_F(CheatSearch, LivesStartWithOneMatchAddsNamedCheat) {
    poke(0x0123, 3);
    // UI Right on the Lives row three times: the value to search for becomes 3.
    EXPECT_EQ(frames(search_start_page, 2, {{K_RIGHT}, {}, {K_RIGHT}, {}, {K_RIGHT}, {}}), 2);
    EXPECT_EQ(search_value, 3);
    start(1);
    EXPECT_EQ(popup(), "One match found - added to list\n");
    ASSERT_EQ(cheat_count, 1);
    const Cheat &c = cheat_list[0];
    EXPECT_EQ(c.name, "00000123 (0) = 03");
    EXPECT_EQ(c.flags & CHEAT_FLAG_ACTIVE, 0);
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].cpu, 0);
    EXPECT_EQ(c.entries[0].address, 0x0123u);
    EXPECT_EQ(c.entries[0].data, 3);
    EXPECT_EQ(c.entries[0].code, 0);
    EXPECT_EQ(search_state, 1);

    // A second byte holding 2 makes two matches: a count, and no further cheat.
    poke(0x4000, 2);
    start(1);
    EXPECT_EQ(popup(), "Matches found: 2\n");
    EXPECT_EQ(cheat_count, 1);
}

TEST_F(CheatSearch, RestoreUndoesOneStepOnce) {
    search_only({{0x0200, 0x020F, MW_RAM, nullptr, nullptr}});
    search_restore();
    EXPECT_EQ(popup(), "Search not initialized\n");
    start(3);
    EXPECT_EQ(popup(), "All values saved\n");
    search_restore();
    EXPECT_EQ(popup(), "No previous values saved\n");
    EXPECT_EQ(search_state, 1);

    search_energy_mode = 2;   // G: only bytes that went up stay
    poke(0x0205, 9);
    step_search(3);
    EXPECT_EQ(mask_at(0x0204), 0);
    EXPECT_EQ(mask_at(0x0205), 0xFF);
    search_restore();
    EXPECT_EQ(popup(), "Restoration successful\n");
    EXPECT_EQ(search_state, 2);
    EXPECT_EQ(mask_at(0x0204), 0xFF);
    EXPECT_EQ(search_values_previous[0].buffer[5], 0);   // the values before the step are back
    search_restore();
    EXPECT_EQ(popup(), "Previous values already restored\n");
    EXPECT_EQ(mask_at(0x0204), 0xFF);
}

TEST_F(CheatSearch, ResultsPageListsFiveHundredAndActsOnTheRow) {
    search_only({{0x0000, 0x02FF, MW_RAM, nullptr, nullptr}});
    poke(0x0001, 0x44);
    start(2);
    // The page lists the first 500 candidates, then the Return row.
    frames(search_results_page, 1, {{}});
    std::string all = text();
    EXPECT_NE(all.find("0000 = 00"), std::string::npos) << all;
    EXPECT_NE(all.find("0001 = 44"), std::string::npos) << all;

    // Add Cheat on row 499 adds the 500th candidate.
    EXPECT_EQ(frames(search_results_page, 500, {{K_ADD}}), 500);
    ASSERT_EQ(cheat_count, 1);
    EXPECT_EQ(cheat_list[0].name, "000001F3 (0) = 00");
    // UI Down from row 499 reaches the Return row (row 500), then wraps to row 0.
    EXPECT_EQ(frames(search_results_page, 500, {{K_DOWN}, {}, {K_DOWN}}), 1);
    // Delete Cheat rules the row's address out; Watch Value watches it.
    frames(search_results_page, 2, {{K_WATCH}, {}, {K_DELETE}});
    EXPECT_EQ(mask_at(0x0001), 0);
    EXPECT_EQ(watch_table[0].byte_count, 1);
    EXPECT_EQ(watch_table[0].address, 0x0001u);
    EXPECT_EQ(watch_table[0].owner, -1);
    EXPECT_EQ(watches_in_use, 1);
    // Select on the Return row goes back; on a result row it stays.
    EXPECT_EQ(frames(search_results_page, 501, {{K_ENTER}}), 0);
    EXPECT_EQ(frames(search_results_page, 1, {{K_ENTER}}), 1);
}

TEST_F(CheatSearch, NoRegionMeansNoCandidate) {
    search_only({{0x0100, 0x01FF, MW_ROM, nullptr, nullptr}});
    start(1);
    EXPECT_EQ(popup(), "Matches found: 0\n");
    search_candidate_to_cheat(0);
    EXPECT_EQ(cheat_count, 0);
    // Only the Return row: Add Cheat there does nothing, Select leaves.
    EXPECT_EQ(frames(search_results_page, 1, {{K_ADD}, {}, {K_ENTER}}), 0);
    EXPECT_EQ(cheat_count, 0);
}

}  // namespace
