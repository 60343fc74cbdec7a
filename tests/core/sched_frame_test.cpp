// The run loop and the frame timing: vblank pulses and frame interrupts, scanline timing, the
// frame update, resets, the watchdog and state save requests.
#include <algorithm>
#include <cmath>

#include "core/sched_fixture.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"

namespace {

const double kFrame = 1.0 / 60;
const double kScanline = (1.0 / 60 - 0.0025) / 240;

class FrameTest : public SchedTest {};

// Dozerod's machine reset: IRQ at scanline 0, FIRQ at scanline 92.
std::vector<double> scanline_timer_delays;
// Runs as the machine reset hook. It keeps both delays for the test to check and starts one-shot
// timers with them, the nearer of which bounds the first slice.
void scanline_timers(void)
{
    double irq = time_until_scanline(0);
    double firq = time_until_scanline(92);
    scanline_timer_delays = {irq, firq};
    timer_start_once(irq, 0, nullptr);
    timer_start_once(firq, 1, nullptr);
}

TEST_F(FrameTest, DozerodShapedTiming)
{
    config.cpus[0].frame_interrupt = interrupt_source_none;
    config.cpus[0].frame_interrupts = 1;
    config.on_machine_reset = scanline_timers;
    add_cpu();
    start();
    EXPECT_EQ(vblank_multiplier, 1);
    EXPECT_DOUBLE_EQ(vblank_period, kFrame);
    EXPECT_DOUBLE_EQ(scanline_period, kScanline);
    EXPECT_NEAR(scanline_duration() * 1e6, 59.03, 0.01);
    // The pulse marks the start of the vertical blank, so the first is due at 14.167 ms and not at
    // the end of the frame.
    EXPECT_DOUBLE_EQ(timer_absolute_expiry(vblank_timer), kFrame - 0.0025);
    // At the reset instant scanline 0 is one frame away; scanline 92 is 92 lines away.
    ASSERT_EQ(scanline_timer_delays.size(), 2u);
    EXPECT_DOUBLE_EQ(scanline_timer_delays[0], kFrame);
    EXPECT_NEAR(scanline_timer_delays[1], 92 * kScanline, 1e-15);
    EXPECT_EQ(active_cpu, -1);

    run_frames(3);
    auto runs = testcpu::calls_of("run");
    ASSERT_FALSE(runs.empty());
    // 92 lines of 59.03 microseconds are 5430.6 microseconds, which at 1.25 MHz is 6788.2 cycles,
    // cut to 6788.
    EXPECT_EQ(runs[0].a, 6788);   // the first slice ends at the FIRQ timer
    // The frame update runs at each vblank pulse; the vertical blank ends 2.5 ms later.
    ASSERT_EQ(schedfake::frame_updates, 3);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(schedfake::frame_update_times[k], (k + 1) * kFrame - 0.0025, 1e-12);
    EXPECT_EQ(fakes::count("input_ports_end_of_vblank"), 3);
    EXPECT_EQ(in_vblank(), 0);
    EXPECT_EQ(frame_number(), 3);
}

// One entry per CPU in both lists. A reload is the multiplier divided by that CPU's interrupts per
// frame, that is, how many pulses pass between its interrupts: 2 and 3 interrupts need 6 pulses,
// so the reloads are 3 and 2. A CPU with no frame interrupts gets -1 and does not affect the
// multiplier.
struct MultiplierCase {
    std::vector<int> frame_interrupts;
    int multiplier;
    std::vector<int> reloads;
};

TEST_F(FrameTest, VblankMultiplierIsTheSmallestCommonMultiple)
{
    const MultiplierCase cases[] = {
        {{1}, 1, {1}},
        {{2, 3}, 6, {3, 2}},
        {{1, 4}, 4, {4, 1}},
        {{0}, 1, {-1}},
        {{-1}, 1, {-1}},
        {{3, 0}, 3, {1, -1}},
    };
    for (const MultiplierCase &c : cases) {
        SCOPED_TRACE(c.multiplier);
        TearDown();
        SetUp();
        for (int n : c.frame_interrupts)
            add_cpu().frame_interrupts = n;
        start();
        EXPECT_EQ(vblank_multiplier, c.multiplier);
        EXPECT_DOUBLE_EQ(vblank_period, 1.0 / (c.multiplier * 60.0));
        for (size_t i = 0; i < c.reloads.size(); i++)
            EXPECT_EQ(cpu_run_state[i].vblank_reload, c.reloads[i]);
    }
}

std::vector<double> generator_times;
std::vector<int> generator_ints_left;
// Stands in for a driver's interrupt generator: it notes when it was called and how many
// interrupts remain in the frame. The vectors outlive a test, so each test that uses it clears
// them first.
int counting_generator(void)
{
    generator_times.push_back(scheduler_time_now());
    generator_ints_left.push_back(active_cpu_frame_ints_left());
    return 0;
}

TEST_F(FrameTest, FrameInterruptsArriveAtEveryTheirPulse)
{
    generator_times.clear();
    generator_ints_left.clear();
    CpuConfig &c = add_cpu();
    c.frame_interrupts = 3;
    c.frame_interrupt = counting_generator;
    start();
    run_frames(2);
    ASSERT_EQ(generator_times.size(), 6u);
    // Pulses come every 1/180 s, shifted 2.5 ms early so that the last one of a frame falls on the
    // start of the vertical blank: 3.06, 8.61 and 14.17 ms in the first frame.
    double first = 1.0 / 180 - 0.0025;
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(generator_times[k], first + k / 180.0, 1e-12) << k;
    // Counted down within each frame, from frame_interrupts - 1 at the start of a vertical blank.
    EXPECT_EQ(generator_ints_left, (std::vector<int>{2, 1, 0, 2, 1, 0}));
}

TEST_F(FrameTest, LongVerticalBlankRunsCatchUpPulsesWithoutInterrupts)
{
    generator_times.clear();
    generator_ints_left.clear();
    config.vblank_duration = 5000;   // longer than the 1/240 s pulse period
    CpuConfig &c = add_cpu();
    c.frame_interrupts = 4;
    c.frame_interrupt = counting_generator;
    start();
    EXPECT_TRUE(generator_times.empty());
    EXPECT_EQ(vblank_pulses_left, 3);
    EXPECT_NEAR(timer_absolute_expiry(vblank_timer), 2.0 / 240 - 0.005, 1e-15);
    run_frames(1);
    EXPECT_NEAR(generator_times.at(0), 2.0 / 240 - 0.005, 1e-12);
    EXPECT_EQ(schedfake::frame_updates, 1);
    EXPECT_NEAR(schedfake::frame_update_times.at(0), 1.0 / 60 - 0.005, 1e-12);
}

TEST_F(FrameTest, ScanlineQueriesInsideAFrame)
{
    add_cpu();
    start();
    run_frames(1);   // now at the start of frame 1
    double frame_start = timer_absolute_start(refresh_timer);
    // The timer callback below captures nothing, so it can reach the probe only through static
    // storage.
    static std::function<void()> probe;
    bool probed = false;
    probe = [&] {
        double now = scheduler_time_now();
        EXPECT_EQ(current_scanline(), 100);
        EXPECT_NEAR(beam_x_position(), 128, 1);
        // A line already passed: the same line of the next frame.
        EXPECT_NEAR(time_until_scanline(50), frame_start + kFrame + 50 * kScanline - now, 1e-12);
        EXPECT_NEAR(time_until_scanline(200), frame_start + 200 * kScanline - now, 1e-12);
        // The beam is part way through the frame, so a negative scale must give a result between
        // -10 and 0.
        int f = frame_position_scale(-10);
        EXPECT_GE(f, -10);
        EXPECT_LE(f, 0);
        // 100.5 lines are 5.932 ms, or 0.3559 of a frame, so a scale of 1000 gives 355.
        EXPECT_EQ(frame_position_scale(1000), (int)((now - frame_start) * 1000 * 60));
        // Both cycle counts drop the fraction: 20833.3 becomes 20833 per frame, and 73.8 becomes
        // 73 per scanline.
        EXPECT_EQ(active_cpu_cycles_per_frame(), (int)(kFrame * kClock));
        EXPECT_EQ(active_cpu_cycles_per_scanline(), (int)(kScanline * kClock));
        EXPECT_NEAR(active_cpu_cycles_since_frame_start(), 100.5 * kScanline * kClock, 1);
        EXPECT_NEAR(active_cpu_cycles_to_frame_end(), (kFrame - 100.5 * kScanline) * kClock, 1);
        probed = true;
    };
    timer_start_once(frame_start + 100.5 * kScanline - scheduler_time_now(), 0, [](int) { probe(); });
    ASSERT_TRUE(run_until([&] { return probed; }));
    // The static probe refers to local variables, so it is emptied before they go out of scope.
    probe = nullptr;
}

// Zero slices per frame counts as one. The interrupt rate changes meaning at 50000: below it the
// value is a frequency, so 49999 gives 1/49999 s; from there on it is a period in nanoseconds, so
// 50000 gives 50 microseconds.
TEST_F(FrameTest, TimeSlicePulseAndTimedInterruptPeriods)
{
    struct Case {
        int slices;
        double period;
    } cases[] = {{0, kFrame}, {1, kFrame}, {4, kFrame / 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slices);
        TearDown();
        SetUp();
        config.slices_per_frame = c.slices;
        add_cpu().timer_interrupt_rate = 49999;
        add_cpu().timer_interrupt_rate = 50000;
        start();
        EXPECT_DOUBLE_EQ(timeslice_period, c.period);
        EXPECT_DOUBLE_EQ(cpu_run_state[0].timer_interrupt_period, 1.0 / 49999);
        EXPECT_DOUBLE_EQ(cpu_run_state[1].timer_interrupt_period, 50e-6);
    }
}

TEST_F(FrameTest, AudioCpuStaysSuspendedWithoutSound)
{
    generator_times.clear();
    generator_ints_left.clear();
    // A sample rate of zero means no sound. It is set before the reset pass, which then leaves the
    // flagged CPU suspended: it gets no slices and its interrupt generator is not called.
    Machine->sample_rate = 0;
    add_cpu();
    CpuConfig &audio = add_cpu(CPU_TEST | CPU_FLAG_AUDIO);
    audio.frame_interrupts = 1;
    audio.frame_interrupt = counting_generator;
    start();
    run_frames(3);
    EXPECT_TRUE(scheduler_is_suspended(1, SUSPEND_DISABLED));
    EXPECT_TRUE(generator_times.empty());
    EXPECT_EQ(cpu_run_state[1].frame_interrupts_left, -1);
    EXPECT_TRUE(testcpu::calls_of("run", 1).empty());
}

// With this flag the update moves from the vblank pulse at 14.17 ms to the end of the blank at
// 16.67 ms.
TEST_F(FrameTest, UpdateAfterVblankRunsAtTheEndOfTheVerticalBlank)
{
    config.video_flags = VF_UPDATE_AFTER_VBLANK;
    add_cpu();
    start();
    run_frames(2);
    ASSERT_EQ(schedfake::frame_updates, 2);
    EXPECT_NEAR(schedfake::frame_update_times[0], kFrame, 1e-12);
    EXPECT_NEAR(schedfake::frame_update_times[1], 2 * kFrame, 1e-12);
}

TEST_F(FrameTest, ResetDuringTheVerticalBlankDropsItsEnd)
{
    add_cpu();
    start();
    run_frames(1);
    int ends_before = 0;
    // Also serves as a flag: while it is negative no reset has been requested, so later updates do
    // not ask for another.
    double reset_at = -1;
    schedfake::on_frame_update = [&] {
        if (reset_at < 0) {
            machine_reset_request();
            reset_at = scheduler_time_now();
            ends_before = fakes::count("input_ports_end_of_vblank");
        }
    };
    // run_until performs the pending reset itself, so this stops just after the reset pass.
    ASSERT_TRUE(run_until([&] { return reset_at >= 0 && !reset_requested; }));
    // The slice in progress finished first: it ran up to the end of the vertical blank, which
    // was due at the reset.
    double reset_done = scheduler_time_now();
    EXPECT_NEAR(reset_done - reset_at, 0.0025, 1e-6);
    EXPECT_EQ(frame_counter, 0);
    // Through the whole first frame after the reset, the old frame's end of vblank never comes.
    ASSERT_TRUE(run_until([] { return schedfake::frame_updates >= 3; }));
    EXPECT_EQ(fakes::count("input_ports_end_of_vblank"), ends_before);
    EXPECT_EQ(frame_counter, 0);
    EXPECT_NEAR(schedfake::frame_update_times.back() - reset_done, kFrame - 0.0025, 1e-6);
    EXPECT_EQ(fakes::count("hiscore_finish"), 1);
}

// Several ends of vblank can be outstanding at once here, so the reset has to drop all of them and
// not just the latest.
TEST_F(FrameTest, ResetWithAVerticalBlankLongerThanAFrameDropsEveryOldEnd)
{
    // 20 ms of vertical blank in a 16.7 ms frame: two ends of vblank are pending at times.
    config.vblank_duration = 20000;
    add_cpu();
    start();
    schedfake::on_frame_update = [] {
        if (schedfake::frame_updates == 2)
            machine_reset_request();
    };
    // Waiting in two steps stops once with the request pending and once with the reset done, so
    // the count and time below are taken right after the reset.
    ASSERT_TRUE(run_until([] { return reset_requested != 0; }));
    ASSERT_TRUE(run_until([] { return reset_requested == 0; }));
    int ends_before = fakes::count("input_ports_end_of_vblank");
    double reset_done = scheduler_time_now();
    // Up to the first vblank pulse of the new run no end of vblank comes: the first one is due
    // 20 ms after the reset.
    ASSERT_TRUE(run_until([] { return schedfake::frame_updates >= 4; }));
    EXPECT_LT(scheduler_time_now() - reset_done, 0.02);
    EXPECT_EQ(fakes::count("input_ports_end_of_vblank"), ends_before);
    EXPECT_EQ(frame_counter, 0);
    // Each end of vblank completes one frame, so two frames add exactly two calls.
    run_frames(2);
    EXPECT_EQ(fakes::count("input_ports_end_of_vblank"), ends_before + 2);
}

// Calls setup and not start, because cpu_run_loop makes its own reset pass. The loop returns when
// frame_update gives a nonzero result, here on the fourth update, and must by then have called the
// core's exit once and released the contexts.
TEST_F(FrameTest, QuitFromTheFrameUpdateEndsTheLoop)
{
    add_cpu();
    setup();
    schedfake::on_frame_update = [] {
        if (schedfake::frame_updates == 4)
            schedfake::frame_update_result = 1;
    };
    cpu_run_loop();
    EXPECT_EQ(schedfake::frame_updates, 4);
    EXPECT_EQ(testcpu::calls_of("exit").size(), 1u);
    EXPECT_EQ(cpu_count(), 0);
    EXPECT_EQ(cpu_context_buffer(0), nullptr);
    EXPECT_EQ(fakes::count("hiscore_finish"), 1);
}

TEST_F(FrameTest, PoolRunningOutInTheMiddleOfARunStopsTheMachineCleanly)
{
    add_cpu();
    start();
    run_frames(1);
    // Takes every free timer until the pool returns null. Their expiry, 10 seconds away, lies far
    // beyond the test, so none is freed again.
    while (timer_start_once(10.0, 0, nullptr))
        ;
    // The next vertical blank cannot schedule its end: the loop ends as on a quit.
    int passes = 0;
    // The limit turns a machine that fails to stop into a failed check and not an endless loop.
    while (!run_loop_pass() && passes < 100000)
        passes++;
    EXPECT_TRUE(fakes::logged("end of vblank: the timer pool is exhausted, stopping the machine"));
    // One update belongs to the completed frame; the other is made at the pulse that could not
    // schedule its end.
    EXPECT_EQ(schedfake::frame_updates, 2);
}

TEST_F(FrameTest, UnusableTimingValuesAreRefused)
{
    config.frame_rate = 0;
    add_cpu();
    setup();
    // A frame rate of zero gives no usable frame length, so the reset pass reports failure instead
    // of deriving timers from it.
    EXPECT_EQ(machine_reset_pass(), 1);
    EXPECT_TRUE(fakes::logged("frame rate 0.000000 is not usable"));

    TearDown();
    SetUp();
    config.vblank_duration = 20000;   // longer than the frame
    add_cpu().timer_interrupt_rate = -5;   // no periodic interrupt
    start();
    EXPECT_EQ(cpu_run_state[0].timer_interrupt_timer, nullptr);
    // Subtracting a 20 ms blank from a 16.7 ms frame would leave a negative visible time, so the
    // lines share the whole frame: 69.4 microseconds each.
    EXPECT_DOUBLE_EQ(scanline_period, kFrame / 240);
    run_frames(2);
}

// ---- watchdog -------------------------------------------------------------------------------------

TEST_F(FrameTest, WatchdogResetsExactlyTwiceTheFrameRateInFramesAfterTheLastKick)
{
    struct Case {
        float rate;
        int frames;
    } cases[] = {{60, 120}, {30, 60}, {57.5f, 115}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        TearDown();
        SetUp();
        config.frame_rate = c.rate;
        add_cpu();
        start();
        EXPECT_EQ(watchdog_counter, -1);
        run_frames(5);
        // Kicked twice in frame 5 (armed once), then never again.
        testcpu::script(0, {{1000, [] { watchdog_kick_w(0, 0); }}, {1000, [] { watchdog_kick_w(0, 0); }}});
        // The kicks run in the next slice, which still belongs to this frame, so the count starts
        // here.
        int kicked_frame = frame_counter;
        // The condition is tested before run_until handles a reset, so it returns with the request
        // pending and the frame counter intact. The reset pass is then made explicitly below.
        ASSERT_TRUE(run_until([] { return reset_requested != 0; }, 50000000));
        EXPECT_EQ(frame_counter - kicked_frame, c.frames);
        EXPECT_EQ(std::count(fakes::log_lines.begin(), fakes::log_lines.end(), "watchdog armed\n"), 1);
        EXPECT_TRUE(fakes::logged("reset caused by the watchdog\n"));
        EXPECT_EQ(fakes::count("hiscore_finish"), 1);
        ASSERT_EQ(machine_reset_pass(), 0);
        EXPECT_EQ(watchdog_counter, -1);
    }
}

TEST_F(FrameTest, WatchdogNeverKickedNeverResets)
{
    add_cpu();
    start();
    // 300 frames are well past the 120 that would reset an armed watchdog.
    run_frames(300);
    EXPECT_EQ(reset_requested, 0);
    EXPECT_EQ(watchdog_counter, -1);
    // Reading kicks the watchdog too and returns all bits set. The unarmed checks therefore come
    // before the reads, which leave the counter at 2 * 60 = 120.
    EXPECT_EQ(watchdog_kick_r(0), 0xFF);
    EXPECT_EQ(watchdog_kick16_r(0, 0), 0xFFFF);
    EXPECT_EQ(watchdog_counter, 120);
}

// ---- state requests ----------------------------------------------------------------------------------

class StateTest : public SchedTest {
protected:
    testcpu::Options options() override
    {
        testcpu::Options o;
        o.register_state = true;
        return o;
    }
    // Removes what an earlier test may have left: files on the fake disk, and a write budget of 0,
    // which makes saves fail.
    void SetUp() override
    {
        SchedTest::SetUp();
        fakes::disk.clear();
        fakes::write_budget = -1;
    }
};

// Saves known values, overwrites them, and loads them back. Both CPUs share a core, so each
// register has to return to its own context.
TEST_F(StateTest, SaveAndLoadRestoreEveryCpusContext)
{
    add_cpu();
    add_cpu();
    start();
    run_frames(1);
    cpu_slot_set_register(0, 3, 0x1111);
    cpu_slot_set_register(1, 3, 0x2222);
    // Set by hand to show that the saved state covers the watchdog as well as the CPU contexts.
    watchdog_counter = 77;
    // Kind 1 saves and kind 2 loads, and the character names the slot. Scheduling only records the
    // request; the next pass carries it out and sets the kind back to 0.
    state_request_schedule(1, '3');
    run_loop_pass();
    EXPECT_EQ(state_request_kind, 0);
    ASSERT_EQ(fakes::disk.count(fakes::disk_path("testgame", "3", FT_STATE)), 1u);

    cpu_slot_set_register(0, 3, 0xAAAA);
    cpu_slot_set_register(1, 3, 0xBBBB);
    watchdog_counter = 5;
    state_request_schedule(2, '3');
    run_loop_pass();
    EXPECT_EQ(state_request_kind, 0);
    EXPECT_EQ(cpu_slot_register(0, 3), 0x1111u);
    EXPECT_EQ(cpu_slot_register(1, 3), 0x2222u);
    EXPECT_EQ(watchdog_counter, 77);
    EXPECT_EQ(active_cpu, -1);
}

// A request that fails is still cleared, so it is not tried again on each pass. The failed save
// must leave no file behind, and loading an empty slot must leave the registers as they were.
TEST_F(StateTest, FailedSaveAndMissingSlotChangeNothing)
{
    add_cpu();
    start();
    cpu_slot_set_register(0, 3, 0x1234);
    fakes::write_budget = 0;   // the disk is full
    state_request_schedule(1, '1');
    run_loop_pass();
    EXPECT_EQ(state_request_kind, 0);
    EXPECT_EQ(fakes::disk.count(fakes::disk_path("testgame", "1", FT_STATE)), 0u);

    state_request_schedule(2, '2');   // nothing saved there
    run_loop_pass();
    EXPECT_EQ(state_request_kind, 0);
    EXPECT_EQ(cpu_slot_register(0, 3), 0x1234u);
}

}  // namespace
