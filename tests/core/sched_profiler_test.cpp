// The run loop's profiler marks: each CPU slice is charged to that CPU's section, and nothing is
// charged while the profiler is off.
#include <cstring>

#include "core/sched_fixture.h"
#include "ui/profiler.h"

namespace {

u32 clock_reads;
u32 counted_clock() { return clock_reads += 10; }   // every read ten ticks on

class ProfilerMarksTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        std::memset(profiler_ticks, 0, sizeof profiler_ticks);
        std::memset(profiler_switches, 0, sizeof profiler_switches);
        profiler_slot = 0;
        clock_reads = 0;
        profiler_clock = counted_clock;
    }
    void TearDown() override
    {
        profiler_disable();
        profiler_clock = profiler_read_tsc;
        SchedTest::TearDown();
    }
};

TEST_F(ProfilerMarksTest, EachSliceIsChargedToItsCpu)
{
    add_cpu();
    add_cpu();
    start();
    run_frames(1);
    for (int type = 0; type < PROFILER_TOTAL; type++)
        EXPECT_EQ(profiler_ticks[0][type], 0u) << type;   // off: one flag test, nothing charged
    EXPECT_EQ(profiler_switches[0], 0);

    profiler_enable();
    for (int pass = 0; pass < 20; pass++) {
        run_loop_pass();
        EXPECT_EQ(profiler_depth, 0);   // every slice's section is closed again
    }
    // Each slice opens and closes once: 10 ticks per slice, one switch per slice.
    const u64 charged = profiler_ticks[0][PROFILER_CPU1] + profiler_ticks[0][PROFILER_CPU2];
    EXPECT_GT(profiler_ticks[0][PROFILER_CPU1], 0u);
    EXPECT_GT(profiler_ticks[0][PROFILER_CPU2], 0u);
    EXPECT_EQ(charged, 10u * static_cast<u64>(profiler_switches[0]));
    EXPECT_EQ(clock_reads, 20u * static_cast<u32>(profiler_switches[0]));
}

}  // namespace
