// Interrupts and CPU lines: requests reach the cores at the exact emulated time, delivery of
// interrupt numbers, acknowledge, enables and vectors, reset and halt lines.
#include "core/sched_fixture.h"

namespace {

class InterruptTest : public SchedTest {
protected:
    // The CPUs set up and running (without the reset pass: no frame timers).
    void running(int count = 1, u32 type = CPU_TEST)
    {
        // The CPUs are added before setup(), and clearing every suspend reason afterwards makes
        // them eligible to run, since setup() leaves them suspended.
        for (int i = 0; i < count; i++)
            add_cpu(type);
        setup();
        for (int i = 0; i < count; i++)
            scheduler_set_suspend(i, 0, SUSPEND_ANY);
        for (int i = 0; i < count; i++)
            cpu_reset_one(i);   // installs the acknowledge callback
        // Forgets the reset and callback-install calls made just above, so a test's counts start
        // from zero.
        testcpu::calls.clear();
    }

    // Fires the zero-delay timers that requests made now have started.
    void apply()
    {
        int cpu, cycles;
        // Picking a slice fires the timers that are due but runs no core code, so a request takes
        // effect without emulated cycles passing. The picked CPU and cycle count are dropped.
        scheduler_next_slice(&cpu, &cycles);
        // Keep the CPU from running: only timers were wanted.
    }

    // Gives (line, state) pairs in the order the core received them, so a test can compare the
    // whole sequence at once.
    std::vector<std::pair<int, int>> irq_calls(int id = -1)
    {
        std::vector<std::pair<int, int>> out;
        for (auto &c : testcpu::calls_of("irq", id))
            out.push_back({c.a, c.b});
        return out;
    }
    std::vector<int> nmi_calls()
    {
        std::vector<int> out;
        for (auto &c : testcpu::calls_of("nmi"))
            out.push_back(c.a);
        return out;
    }
};

void irq_to_cpu1(u32, u32 data) { cpu_drive_irq_line(1, 0, (int)data); }

TEST_F(InterruptTest, LineDrivenFromAMemoryHandlerReachesTheOtherCpuAtThatInstant)
{
    running(2);
    schedfake::map_write_handler(0x9000, 0x900F, irq_to_cpu1);
    // Lets slices run to 5000 whole cycles. If the write did not cut CPU 0's slice, its next run
    // would start at cycle 5000 instead of 200. The extra half cycle keeps the expiry off a cycle
    // boundary.
    timer_start_once(5000.5 * kCycle, 0, nullptr);
    testcpu::script(0, {{200, [] { testcpu::write(0x9005, LINE_ASSERT); }}});
    // CPU 1 stops after 10 cycles, so only the interrupt can bring it back.
    testcpu::script(1, {{10, [] { active_cpu_hold_until_interrupt(); }}});
    ASSERT_TRUE(run_until([] { return !testcpu::calls_of("irq").empty(); }));
    auto irqs = testcpu::calls_of("irq");
    ASSERT_EQ(irqs.size(), 1u);
    EXPECT_EQ(irqs[0].context_id, 1);     // CPU 1's context was loaded
    EXPECT_EQ(irqs[0].active, 1);         // and CPU 1 made current
    EXPECT_EQ(irqs[0].a, 0);
    EXPECT_EQ(irqs[0].b, 1);
    EXPECT_NEAR(irqs[0].time, 200 * kCycle, 1e-12);
    EXPECT_EQ(cpu_irq_line_state[1 * 8 + 0], LINE_ASSERT);
    // CPU 0's slice ended at the write; CPU 1 was woken by its interrupt trigger.
    auto cpu0_runs = testcpu::calls_of("run", 0);
    ASSERT_GE(cpu0_runs.size(), 2u);
    EXPECT_NEAR(cpu0_runs[1].time, 200 * kCycle, 1e-12);
    EXPECT_EQ(cpu_timeline[1].suspend_reasons, 0u);
    EXPECT_EQ(active_cpu, -1);
}

// One row: the number passed to cpu_raise_interrupt for a core type, the line changes the core
// must see, and the state left in the line tables.
struct DeliverCase {
    const char *name;
    u32 type;
    int number;
    std::vector<std::pair<int, int>> irqs;   // (line, state) driven
    std::vector<int> nmis;
    int line;                                // line whose vector is checked, -1 none
    int vector;
};

TEST_F(InterruptTest, InterruptNumbersBecomeLineChanges)
{
    const DeliverCase cases[] = {
        {"no interrupt", CPU_TEST, 0, {}, {}, -1, 0},
        {"NMI code pulses NMI", CPU_TEST, 4, {}, {1, 0}, -1, 0},
        {"IRQ code holds line 0", CPU_TEST, 1, {{0, 1}}, {}, 0, 1},
        {"a vector holds line 0 with it", CPU_TEST, 0x38, {{0, 1}}, {}, 0, 0x38},
        {"2 on another core is line 0", CPU_TEST, 2, {{0, 1}}, {}, 0, 2},
        {"2 on the 6809 is FIRQ, line 1", CPU_M6809, 2, {{1, 1}}, {}, 1, 2},
        {"1 on the 6809 is IRQ, line 0", CPU_M6809, 1, {{0, 1}}, {}, 0, 1},
    };
    for (const DeliverCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh machine because the CPU type changes, so the fixture is torn down
        // and set up by hand inside the test body.
        TearDown();
        SetUp();
        running(1, c.type);
        // This log is separate from testcpu::calls, which running() clears, so it must be emptied
        // here or an earlier 6809 row would leak into the next.
        schedfake::m6809_irq_calls.clear();
        cpu_raise_interrupt(0, c.number);
        apply();
        // The 6809 rows are recorded by their own fake, and only their IRQ calls are compared. The
        // nmis column counts for the test core alone.
        if (c.type == CPU_M6809) {
            EXPECT_EQ(schedfake::m6809_irq_calls, c.irqs);
        } else {
            EXPECT_EQ(irq_calls(), c.irqs);
            EXPECT_EQ(nmi_calls(), c.nmis);
        }
        if (c.line >= 0) {
            // The core is told state 1, while the table keeps LINE_HOLD. That difference is what
            // lets the acknowledge clear the line later. The CPU is 0, so the line number is the
            // index.
            EXPECT_EQ(cpu_irq_line_state[c.line], LINE_HOLD);
            EXPECT_EQ(cpu_irq_line_vector[c.line], c.vector);
        }
    }
}

int hook_line = -1;
// Returns a value unlike the stored vector 0x38, so the result shows who answered, and records the
// line it was asked about.
int driver_hook(int line)
{
    hook_line = line;
    return 0x99;
}

TEST_F(InterruptTest, AcknowledgeClearsAHeldLineAndReturnsTheVectorOrTheHookResult)
{
    running();
    cpu_raise_interrupt(0, 0x38);
    apply();
    testcpu::calls.clear();
    // Goes through the callback that cpu_reset_one installed in running(). The held line drops
    // during the acknowledge itself: no apply() is needed before the (0, 0) call shows up.
    EXPECT_EQ(testcpu::acknowledge(0), 0x38);
    EXPECT_EQ(irq_calls(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(cpu_irq_line_state[0], LINE_CLEAR);

    // An asserted (not held) line stays asserted; a driver hook answers instead of the vector.
    cpu_drive_irq_line(0, 1, LINE_ASSERT);
    apply();
    cpu_install_irq_ack_hook(0, driver_hook);
    testcpu::calls.clear();
    EXPECT_EQ(testcpu::acknowledge(1), 0x99);
    EXPECT_EQ(hook_line, 1);
    EXPECT_TRUE(irq_calls().empty());
    EXPECT_EQ(cpu_irq_line_state[1], LINE_ASSERT);
}

TEST_F(InterruptTest, DisablingInterruptsAndNewVectorsDropPendingLines)
{
    running();
    // The test core has two IRQ lines, and dropping pending interrupts drives both to 0, whether
    // or not they were raised.
    const std::vector<std::pair<int, int>> all_clear = {{0, 0}, {1, 0}};
    irq_enable_w(0, 0x100);   // only the low byte counts: 0
    apply();
    EXPECT_EQ(cpu_irq_enable[0], 0);
    EXPECT_EQ(irq_calls(), all_clear);
    EXPECT_EQ(nmi_calls(), std::vector<int>{0});
    EXPECT_EQ(interrupt_source_irq(), 0);
    EXPECT_EQ(interrupt_source_nmi(), 0);

    // With interrupts enabled the sources give 1 and 4, the same IRQ and NMI codes that the
    // delivery table above passes in.
    irq_enable_w(0, 1);
    EXPECT_EQ(interrupt_source_irq(), 1);
    EXPECT_EQ(interrupt_source_nmi(), 4);
    testcpu::entry().int_code_irq = -1000;   // the generator returns the stored vector

    testcpu::calls.clear();
    // Set directly, so that the next write, masked to 0xFF, equals the stored vector and must not
    // drop the pending lines.
    cpu_irq_vector[0] = 0xFF;
    irq_vector_w(0, 0x1FF);   // same value: nothing
    apply();
    EXPECT_TRUE(irq_calls().empty());
    // A different vector is stored and also clears the lines, because an interrupt pending with
    // the old vector is no longer valid.
    irq_vector_w(0, 0xCF);
    apply();
    EXPECT_EQ(cpu_irq_vector[0], 0xCF);
    EXPECT_EQ(irq_calls(), all_clear);
    EXPECT_EQ(interrupt_source_irq(), 0xCF);

    // Line vectors: only lines the core has.
    cpu0_irq_vector_w(1, 0x1AB);
    cpu0_irq_vector_w(2, 0x12);
    EXPECT_EQ(cpu_irq_line_vector[1], 0xAB);
    EXPECT_EQ(cpu_irq_line_vector[2], 0x38);
    EXPECT_EQ(interrupt_source_none(), 0);
}

TEST_F(InterruptTest, ResetLineHoldsTheCpuAndResetsItOnRelease)
{
    running();
    cpu_drive_reset_line(0, LINE_ASSERT);
    apply();
    EXPECT_TRUE(scheduler_is_suspended(0, SUSPEND_RESET));
    EXPECT_EQ(cpu_slot_enabled(0), 0);
    cpu_drive_irq_line(0, 0, LINE_ASSERT);   // dropped
    cpu_drive_nmi_line(0, LINE_ASSERT);      // dropped
    apply();
    EXPECT_TRUE(irq_calls().empty());
    EXPECT_TRUE(nmi_calls().empty());
    // Asserting the line only suspends. The core's reset waits for the release.
    EXPECT_TRUE(testcpu::calls_of("reset").empty());

    cpu_drive_reset_line(0, LINE_CLEAR);
    apply();
    EXPECT_EQ(testcpu::calls_of("reset").size(), 1u);
    // A reset installs the acknowledge callback again, so each reset that follows a release must
    // be paired with one install.
    EXPECT_EQ(testcpu::calls_of("ack_hook").size(), 1u);
    EXPECT_FALSE(scheduler_is_suspended(0, SUSPEND_ANY));

    // A pulse resets without suspending.
    cpu_drive_reset_line(0, LINE_PULSE);
    apply();
    // The count is cumulative: one reset from the release above and one from the pulse.
    EXPECT_EQ(testcpu::calls_of("reset").size(), 2u);
    EXPECT_FALSE(scheduler_is_suspended(0, SUSPEND_ANY));
}

TEST_F(InterruptTest, HaltLineSuspendsAndResumes)
{
    running();
    cpu_drive_halt_line(0, 1);
    apply();
    EXPECT_TRUE(scheduler_is_suspended(0, SUSPEND_HALT));
    // As with reset, a line driven while the CPU is halted does not reach the core.
    cpu_drive_irq_line(0, 0, LINE_ASSERT);
    apply();
    EXPECT_TRUE(irq_calls().empty());
    cpu_drive_halt_line(0, 0);
    apply();
    EXPECT_FALSE(scheduler_is_suspended(0, SUSPEND_ANY));
}

TEST_F(InterruptTest, UnknownStatesAreLoggedAndStillWakeTheCpu)
{
    running();
    // Interrupt triggers are numbered per CPU from TRIGGER_INTERRUPT, so this waits for an
    // interrupt on CPU 0.
    scheduler_suspend_until_trigger(0, TRIGGER_INTERRUPT + 0);
    // State 5 matches no known state: it is logged and not passed to the core, yet the interrupt
    // trigger still fires and ends the wait.
    cpu_drive_irq_line(0, 0, 5);
    apply();
    EXPECT_TRUE(fakes::logged("cpu_manualirqcallback cpu #0, line 0, unknown state 5\n"));
    EXPECT_TRUE(irq_calls().empty());
    EXPECT_EQ(cpu_timeline[0].suspend_reasons, 0u);

    scheduler_suspend_until_trigger(0, TRIGGER_INTERRUPT + 0);
    cpu_drive_nmi_line(0, 6);
    apply();
    EXPECT_TRUE(fakes::logged("cpu_manualnmicallback cpu #0 unknown state 6\n"));
    EXPECT_TRUE(nmi_calls().empty());
    EXPECT_EQ(cpu_timeline[0].suspend_reasons, 0u);
}

TEST_F(InterruptTest, InternalInterruptAndRequestsForMissingCpus)
{
    running();
    scheduler_suspend_until_trigger(0, TRIGGER_INTERRUPT + 0);
    // The type, 3, goes to the core unchanged, and the request wakes the waiting CPU as a line
    // change does.
    cpu_request_internal_interrupt(0, 3);
    apply();
    auto internal = testcpu::calls_of("internal");
    ASSERT_EQ(internal.size(), 1u);
    EXPECT_EQ(internal[0].a, 3);
    EXPECT_EQ(cpu_timeline[0].suspend_reasons, 0u);

    // Requests work through timers, so an unchanged free count shows that a bad CPU number is
    // turned away before a timer is taken from the pool.
    int free_before = timer_free_count();
    // Only CPU 0 exists here: -1 lies below the range and 1 is the first index past it.
    for (int cpu : {-1, 1, 7, 8, 9}) {
        cpu_drive_irq_line(cpu, 0, LINE_ASSERT);
        cpu_drive_nmi_line(cpu, LINE_ASSERT);
        cpu_raise_interrupt(cpu, 1);
        cpu_request_internal_interrupt(cpu, 1);
        cpu_drop_pending_interrupts(cpu);
        cpu_drive_reset_line(cpu, LINE_PULSE);
        cpu_drive_halt_line(cpu, 1);
    }
    EXPECT_EQ(timer_free_count(), free_before);
    apply();
    EXPECT_TRUE(irq_calls().empty());
}

}  // namespace
