// The memory search over the Dozerod driver's own memory write map, with the real libraries.
#include <gtest/gtest.h>

#include "cheat/tools.h"
#include "core/cpuintrf.h"
#include "drivers/dozerod.h"
#include "core/run.h"

TEST(CheatSearchDozerod, SearchesTheTwoPlainRamRows) {
    const MachineConfig *saved = Machine->config;
    Machine->config = &dozerod_machine_config;
    cpu_setup();
    ASSERT_EQ(search_regions_build(0), 0);
    ASSERT_EQ(search_candidates.size(), 2u);
    EXPECT_EQ(search_candidates[0].start, 0x0000u);
    EXPECT_EQ(search_candidates[0].end, 0x07FFu);
    EXPECT_EQ(search_candidates[1].start, 0x9C00u);
    EXPECT_EQ(search_candidates[1].end, 0x9CFFu);
    std::size_t bytes = 0;
    for (const SearchRegion &r : search_values_start)
        bytes += r.buffer.size();
    EXPECT_EQ(bytes, 2304u);   // the pixel RAM row 0x0800-0x7FFF has a handler and is not searched
    search_tables_stop();
    Machine->config = saved;
}
