// The timer pool: firing order, the slice cut, re-arming from a callback, pool exhaustion and the
// one-second rebase.
#include <cmath>

#include "core/sched_fixture.h"

namespace {

std::vector<int> fired;
std::vector<double> fired_at;

void record_fire(int param)
{
    fired.push_back(param);
    fired_at.push_back(scheduler_time_now());
}

class TimerTest : public SchedTest {
protected:
    void SetUp() override
    {
        SchedTest::SetUp();
        fired.clear();
        fired_at.clear();
    }

    // Fires timers with every CPU suspended (no reset pass: the CPUs keep their reset suspension).
    void fire_all(int max = 1000)
    {
        int cpu, cycles;
        for (int i = 0; i < max && timer_free_count() < TIMER_POOL_SIZE; i++)
            ASSERT_EQ(scheduler_next_slice(&cpu, &cycles), 0);
    }
};

struct OrderCase {
    const char *name;
    std::vector<double> delays;
    std::vector<int> order;
};

TEST_F(TimerTest, FiringOrderFollowsExpiryWithFirstInFirstOutWithinOneNanosecond)
{
    const OrderCase cases[] = {
        {"equal expiries fire in start order", {1e-3, 1e-3, 1e-3}, {0, 1, 2}},
        {"5e-10 s earlier still goes after", {1e-3, 1e-3 - 5e-10}, {0, 1}},
        {"2e-9 s earlier goes before", {1e-3, 1e-3 - 2e-9}, {1, 0}},
        {"later start, earlier expiry", {2e-3, 1e-3, 3e-3}, {1, 0, 2}},
        {"zero delays in start order", {0, 0, 1e-6, 0}, {0, 1, 3, 2}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        setup();
        fired.clear();
        fired_at.clear();
        for (size_t i = 0; i < c.delays.size(); i++)
            ASSERT_NE(timer_start_once(c.delays[i], (int)i, record_fire), nullptr);
        fire_all();
        EXPECT_EQ(fired, c.order);
        for (size_t i = 0; i < fired.size(); i++)
            EXPECT_DOUBLE_EQ(fired_at[i], c.delays[fired[i]]);
        cpu_run_loop_finish();
        state_registry_clear();
    }
}

TEST_F(TimerTest, DisabledTimerFiresOnlyOnceEnabledAgain)
{
    setup();
    TimerNode *late = timer_start_once(1e-3, 1, record_fire);
    TimerNode *stop = timer_start_once(2e-3, 2, record_fire);
    EXPECT_EQ(timer_enable(late, 0), 1);
    int cpu, cycles;
    scheduler_next_slice(&cpu, &cycles);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_EQ(timer_enable(late, 1), 0);
    scheduler_next_slice(&cpu, &cycles);
    EXPECT_EQ(fired, (std::vector<int>{2, 1}));
    (void)stop;
}

TimerNode *self_timer;
int self_fires;

void rearm_self(int param)
{
    self_fires++;
    record_fire(param);
    if (self_fires < 3)
        timer_rearm(self_timer, 1e-3);
}

TEST_F(TimerTest, OneShotRearmedFromItsCallbackStaysAliveAndFiresAgain)
{
    setup();
    self_fires = 0;
    self_timer = timer_start_once(5e-4, 7, rearm_self);
    fire_all();
    EXPECT_EQ(fired, (std::vector<int>{7, 7, 7}));
    ASSERT_EQ(fired_at.size(), 3u);
    EXPECT_NEAR(fired_at[1], 1.5e-3, 1e-12);
    EXPECT_NEAR(fired_at[2], 2.5e-3, 1e-12);
    EXPECT_EQ(timer_free_count(), TIMER_POOL_SIZE);
}

void rearm_periodic(int param)
{
    record_fire(param);
    if (fired.size() == 1)
        timer_rearm(self_timer, 3e-3);
    else if (fired.size() == 4)
        timer_release(self_timer);   // a callback releasing its own timer
}

TEST_F(TimerTest, PeriodicRearmedFromItsCallbackKeepsTheNewExpiry)
{
    setup();
    self_timer = timer_start_periodic(1e-3, 3, rearm_periodic);
    fire_all();
    ASSERT_EQ(fired_at.size(), 4u);
    EXPECT_NEAR(fired_at[0], 1e-3, 1e-12);
    EXPECT_NEAR(fired_at[1], 4e-3, 1e-12);   // re-armed: 3 ms after the first firing
    EXPECT_NEAR(fired_at[2], 5e-3, 1e-12);   // then every period again
    EXPECT_NEAR(fired_at[3], 6e-3, 1e-12);
    // Released from its own callback: back in the pool exactly once.
    EXPECT_EQ(timer_free_count(), TIMER_POOL_SIZE);
    TimerNode *a = timer_start_once(1.0, 0, nullptr);
    TimerNode *b = timer_start_once(1.0, 0, nullptr);
    EXPECT_NE(a, b);
}

TEST_F(TimerTest, PoolOf256ThenNullAndLogged)
{
    setup();
    std::vector<TimerNode *> timers;
    for (int i = 0; i < TIMER_POOL_SIZE; i++) {
        timers.push_back(timer_start_once(1.0 + i, i, record_fire));
        ASSERT_NE(timers.back(), nullptr) << i;
    }
    EXPECT_EQ(timer_start_once(1.0, 0, record_fire), nullptr);
    EXPECT_EQ(timer_start_periodic(1.0, 0, record_fire), nullptr);
    EXPECT_TRUE(fakes::logged("timer pool exhausted"));
    // A timed wait without a timer to end it would never end: the CPU does not wait.
    scheduler_set_suspend(0, 0, SUSPEND_ANY);
    active_cpu_suspend_for(0.1);
    EXPECT_EQ(cpu_timeline[0].suspend_reasons, 0u);
    active_cpu_hold_for(0.1);
    EXPECT_EQ(cpu_timeline[0].suspend_reasons, 0u);
    timer_release(timers[10]);
    EXPECT_NE(timer_start_once(0.5, 99, record_fire), nullptr);
}

TEST_F(TimerTest, FullPoolAtResetStopsTheMachineCleanly)
{
    setup();
    for (int i = 0; i < TIMER_POOL_SIZE - 2; i++)
        ASSERT_NE(timer_start_once(10.0, i, nullptr), nullptr);
    EXPECT_EQ(machine_reset_pass(), 1);
    EXPECT_TRUE(fakes::logged("frame timers: the timer pool is exhausted, stopping the machine"));
    // The whole loop ends the same way: cores' exit, no CPUs left.
    setup();
    for (int i = 0; i < TIMER_POOL_SIZE - 2; i++)
        timer_start_once(10.0, i, nullptr);
    cpu_run_loop();
    EXPECT_EQ(cpu_count(), 0);
    EXPECT_EQ(testcpu::calls_of("exit").size(), 1u);
}

// ---- the slice cut --------------------------------------------------------------------------------

struct CutCase {
    const char *name;
    double delay_cycles;   // delay of the timer started after 100 cycles, in cycles
    bool burn;             // the core has a burn operation
    int left;              // counter after the start
    bool enable = false;   // a disabled timer of that expiry enabled instead of a new one
};

class SliceCutTest : public TimerTest {
protected:
    testcpu::Options options() override
    {
        testcpu::Options o;
        o.with_burn = burn;
        return o;
    }
    bool burn = false;
};

TEST_F(SliceCutTest, TimerInsideASliceCutsItAndBooksTheRestAsLost)
{
    const CutCase cases[] = {
        {"zero delay ends the slice at once", 0.0, false, 0},
        {"2.5 cycles leaves 3", 2.5, false, 3},
        {"2.5 cycles through burn", 2.5, true, 3},
        {"beyond the slice changes nothing", 20000.0, false, 9900},
        {"enabling a disabled timer cuts the same way", 2.5, false, 3, true},
        {"enabling one beyond the slice changes nothing", 20000.0, false, 9900, true},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        burn = c.burn;
        TearDown();
        SetUp();
        setup();
        scheduler_set_suspend(0, 0, SUSPEND_ANY);
        // The slice runs up to this timer: 10000 cycles.
        timer_start_once(10000.5 * kCycle, 1, record_fire);
        TimerNode *disabled = nullptr;
        if (c.enable) {
            disabled = timer_start_once((100 + c.delay_cycles) * kCycle, 2, record_fire);
            timer_enable(disabled, 0);
        }
        int left_after = -1;
        testcpu::script(0, {{100, [&] {
                                 if (c.enable)
                                     timer_enable(disabled, 1);
                                 else
                                     timer_start_once(c.delay_cycles * kCycle, 2, record_fire);
                                 left_after = testcpu::cycles_left;
                             }}});
        ASSERT_EQ(run_loop_pass(), 0);
        auto runs = testcpu::calls_of("run");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].a, 10000);
        EXPECT_EQ(left_after, c.left);
        EXPECT_EQ(testcpu::calls_of("burn").size(), c.burn && c.left != 9900 ? 1u : 0u);
        // Lost cycles advance neither the clock nor the count of cycles run.
        EXPECT_NEAR(cpu_timeline[0].local_time, (100 + c.left) * kCycle, 1e-12);
        EXPECT_EQ(cpu_run_state[0].cycles_before_slice, 100 + c.left);
        if (c.delay_cycles == 0.0) {
            // The zero-delay timer fires at the instant it was started, before the CPU goes on.
            ASSERT_EQ(run_loop_pass(), 0);
            ASSERT_EQ(fired, std::vector<int>{2});
            EXPECT_NEAR(fired_at[0], 100 * kCycle, 1e-12);
            runs = testcpu::calls_of("run");
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_NEAR(runs[1].time, 100 * kCycle, 1e-12);
        }
    }
}

TEST_F(TimerTest, PickOfZeroCyclesFiresTheTimersAtTheirOwnTime)
{
    setup();
    scheduler_set_suspend(0, 0, SUSPEND_ANY);
    testcpu::cycles_left = 500;   // whatever the last slice left in the counter
    double seen_now = -1;
    int seen_running = 0;
    static std::function<void()> probe;
    probe = [&] {
        seen_now = scheduler_time_now();
        seen_running = scheduler_running_cpu();
    };
    timer_start_once(0.5e-6, 0, [](int) { probe(); });
    int cpu = -1, cycles = -1;
    // 0.5 microseconds at 1.25 MHz is less than a cycle: nothing runs, the timer fires.
    scheduler_next_slice(&cpu, &cycles);
    EXPECT_EQ(testcpu::calls_of("run").size(), 0u);
    EXPECT_DOUBLE_EQ(seen_now, 0.5e-6);
    EXPECT_EQ(seen_running, -1);
    EXPECT_EQ(scheduler_running_cpu(), cpu == 0 && cycles > 0 ? 0 : -1);
    probe = nullptr;
}

TEST_F(TimerTest, RebaseEverySecondKeepsTimeCounting)
{
    setup();
    scheduler_set_suspend(0, 0, SUSPEND_ANY);
    TimerNode *tick = timer_start_periodic(0.25, 5, record_fire);
    TimerNode *never = timer_start_once(TIME_NEVER, 0, nullptr);
    double never_expiry = timer_absolute_expiry(never);
    ASSERT_TRUE(run_until([] { return fired.size() >= 20; }));
    for (size_t i = 0; i < fired_at.size(); i++)
        EXPECT_NEAR(fired_at[i], 0.25 * (i + 1), 1e-9) << i;
    EXPECT_LT(cpu_timeline[0].local_time, 1.0);
    EXPECT_GT(scheduler_time_now(), 4.9);
    EXPECT_NEAR(timer_absolute_start(tick) + 0.25, timer_absolute_expiry(tick), 1e-9);
    EXPECT_DOUBLE_EQ(timer_absolute_expiry(never), never_expiry);
}

}  // namespace
