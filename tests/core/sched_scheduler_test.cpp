// The scheduler with two test CPUs: round robin, context swaps, suspend versus hold, triggers and
// zero-delay timers.
#include "core/sched_fixture.h"

namespace {

class TwoCpuTest : public SchedTest {
protected:
    // Two test CPUs, both running, no frame timers.
    void two_cpus()
    {
        add_cpu();
        add_cpu();
        setup();
        // Clears the suspension left by setup() without a reset pass, which would start the frame
        // timers and disturb the slice lengths the tests expect.
        scheduler_set_suspend(0, 0, SUSPEND_ANY);
        scheduler_set_suspend(1, 0, SUSPEND_ANY);
    }
};

// CPU 0 is asked for 1000 cycles but stops at 300. The pick moves on to CPU 1 for 1000, then
// returns to CPU 0 for the missing 700. Both are now at 1000, the timer fires, and picking
// restarts at CPU 0, giving 0, 1, 0, 0, 1. Without the restart, the fourth run would be CPU 1's.
TEST_F(TwoCpuTest, RoundRobinStartsAfterTheLastPickAndAgainAtCpu0AfterTimersFire)
{
    two_cpus();
    EXPECT_EQ(cpu_context_shared(0), 1);
    EXPECT_EQ(cpu_context_shared(1), 1);
    // Static, because the timer callback is a lambda without captures. It is zeroed separately
    // since static storage outlives a single run of the test.
    static int fires;
    fires = 0;
    timer_start_periodic(1000.5 * kCycle, 0, [](int) { fires++; });
    // CPU 0 ends its first slice early (after 300 cycles).
    testcpu::script(0, {{300, [] { scheduler_fire_trigger(12345); }}});
    ASSERT_TRUE(run_until([] { return testcpu::calls_of("run").size() >= 5; }));
    auto runs = testcpu::calls_of("run");
    std::vector<int> order;
    for (auto &r : runs)
        order.push_back(r.context_id);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(runs[0].a, 1000);
    EXPECT_EQ(runs[1].a, 1000);
    EXPECT_EQ(runs[2].a, 700);
    EXPECT_EQ(fires, 1);
    // Each CPU's run saw its own context and was the active CPU; between slices none is.
    for (auto &r : runs)
        EXPECT_EQ(r.active, r.context_id);
    EXPECT_EQ(active_cpu, -1);
    // Counts cycles really run, so the early end adds 300 and not the 1000 asked for.
    EXPECT_EQ(cpu_run_state[0].cycles_before_slice, 300 + 700 + runs[3].a);
}

struct WaitCase {
    const char *name;
    bool hold;
};

TEST_F(TwoCpuTest, SuspendedCpuSkipsTheMissedTimeHeldCpuRunsItLater)
{
    const WaitCase cases[] = {{"suspend", false}, {"hold", true}};
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        two_cpus();
        // Has no callback and serves to bound the slices, so neither CPU runs more than 0.01 s
        // ahead in one go.
        timer_start_periodic(0.01, 0, nullptr);
        static bool hold;
        hold = c.hold;
        static int held_seen, suspended_seen;
        held_seen = suspended_seen = -1;
        testcpu::script(1, {{100, [] {
                                 if (hold)
                                     active_cpu_hold_for(0.1);
                                 else
                                     active_cpu_suspend_for(0.1);
                                 // Read inside the slice, right after the wait begins, because by
                                 // the time the test body looks the wait is over. Exactly one of
                                 // the two queries must be true for each kind of wait.
                                 held_seen = scheduler_is_held(1, SUSPEND_TRIGGER);
                                 suspended_seen = scheduler_is_suspended(1, SUSPEND_TRIGGER);
                             }}});
        // Every CPU that can run has reached 0.2 s when this timer fires.
        static double cpu0, cpu1;
        cpu0 = cpu1 = -1;
        timer_start_once(0.2, 0, [](int) {
            cpu0 = cpu_run_state[0].cycles_before_slice;
            cpu1 = cpu_run_state[1].cycles_before_slice;
        });
        ASSERT_TRUE(run_until([] { return cpu0 >= 0; }));
        EXPECT_EQ(held_seen, c.hold ? 1 : 0);
        EXPECT_EQ(suspended_seen, c.hold ? 0 : 1);
        // The first run after the wait starts where the CPU stopped (hold) or at the wake-up (suspend).
        auto runs = testcpu::calls_of("run", 1);
        ASSERT_GE(runs.size(), 2u);
        // Run 0 is the slice in which the CPU began to wait, so run 1 is the first after it.
        double resumed_at = runs[1].time;
        if (c.hold)
            EXPECT_NEAR(resumed_at, 100 * kCycle, 1e-9);
        else
            EXPECT_NEAR(resumed_at, 0.1 + 100 * kCycle, 1e-9);
        // By 0.2 s the held CPU has caught up with CPU 0; the suspended one has lost 0.1 s.
        EXPECT_NEAR(cpu0, 0.2 * kClock, 2);
        if (c.hold)
            EXPECT_NEAR(cpu1, cpu0, 2);
        else
            EXPECT_NEAR(cpu1, cpu0 - 0.1 * kClock, 2);
    }
}

TEST_F(TwoCpuTest, TriggerResumesWaitingCpuUnlessAnotherReasonRemains)
{
    struct Case {
        const char *name;
        bool also_halted;
    } cases[] = {{"only the trigger", false}, {"halted as well", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        two_cpus();
        static bool halted;
        halted = c.also_halted;
        // After 50 cycles CPU 1 waits for trigger 77 and, in the second case, also takes a halt
        // that the trigger must not lift.
        testcpu::script(1, {{50, [] {
                                active_cpu_suspend_until_trigger(77);
                                if (halted)
                                    scheduler_set_suspend(1, 1, SUSPEND_HALT);
                            }}});
        trigger_after(500 * kCycle, 77);
        static bool done;
        done = false;
        // Ends the test well after the trigger at cycle 500, leaving CPU 1 time to run again if it
        // can.
        timer_start_once(2000.5 * kCycle, 0, [](int) { done = true; });
        ASSERT_TRUE(run_until([] { return done; }));
        // The awaited trigger is forgotten once it fires, even when another reason keeps the CPU
        // suspended.
        EXPECT_EQ(cpu_timeline[1].trigger, 0);
        auto runs = testcpu::calls_of("run", 1);
        if (c.also_halted) {
            EXPECT_EQ(cpu_timeline[1].suspend_reasons, SUSPEND_HALT);
            // The single run is the one in which it began to wait.
            EXPECT_EQ(runs.size(), 1u);
        } else {
            EXPECT_EQ(cpu_timeline[1].suspend_reasons, 0u);
            ASSERT_GE(runs.size(), 2u);
            EXPECT_NEAR(runs[1].time, 500 * kCycle, 1e-12);   // woke at the trigger
        }
    }
}

TEST_F(TwoCpuTest, ZeroDelayTimerFiresWhenEveryCpuHasReachedItsTimeAndNoneIsPast)
{
    two_cpus();
    // Would allow 5000-cycle slices, so the 100 cycles given to CPU 1 below can only come from the
    // zero-delay timer.
    timer_start_once(5000.5 * kCycle, 0, nullptr);
    static double fired_at, cpu0_at, cpu1_at;
    fired_at = cpu0_at = cpu1_at = -1;
    // CPU 0 starts the timer at cycle 100, which ends its own slice there. CPU 1 is still at 0, so
    // it is given just 100 cycles, and the timer fires once both stand at the same time.
    testcpu::script(0, {{100, [] {
                            timer_start_once(0, 0, [](int) {
                                fired_at = scheduler_time_now();
                                cpu0_at = cpu_timeline[0].local_time;
                                cpu1_at = cpu_timeline[1].local_time;
                            });
                        }}});
    ASSERT_TRUE(run_until([] { return fired_at >= 0; }));
    EXPECT_NEAR(fired_at, 100 * kCycle, 1e-12);
    EXPECT_NEAR(cpu0_at, 100 * kCycle, 1e-12);
    EXPECT_NEAR(cpu1_at, 100 * kCycle, 1e-12);
    auto runs = testcpu::calls_of("run");
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[1].context_id, 1);
    EXPECT_EQ(runs[1].a, 100);   // CPU 1 ran up to the timer, not past it
}

TEST_F(TwoCpuTest, ClockScaleChangesTheCpuRate)
{
    two_cpus();
    scheduler_set_clock_scale(1, 2.0);
    EXPECT_DOUBLE_EQ(scheduler_clock_scale(1), 2.0);
    EXPECT_DOUBLE_EQ(cpu_cycles_per_second[1], 2 * kClock);
    // Slices are cut down to whole cycles: 1000.7 gives 1000 for CPU 0, and at double rate 2001.4
    // gives 2001 for CPU 1. Doubling the already rounded 1000 would give 2000, so the fraction
    // tells the two apart.
    timer_start_once(1000.7 * kCycle, 0, nullptr);
    ASSERT_TRUE(run_until([] { return testcpu::calls_of("run").size() >= 2; }));
    EXPECT_EQ(testcpu::calls_of("run", 0)[0].a, 1000);
    EXPECT_EQ(testcpu::calls_of("run", 1)[0].a, 2001);
}

}  // namespace
