// The CPU interface: set-up, shared contexts, the accessor families, state texts and the checks
// of the core table.
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "core/sched_fixture.h"

namespace {

// The empty subclass gives these tests their own suite name; the machine comes from SchedTest,
// with the test core's default options.
class CpuIntrfTest : public SchedTest {};

// Runs one machine per table row and checks it at two moments: after cpu_setup, when each CPU is
// still held by SUSPEND_RESET, and after the reset pass, when nothing suspends it. No CPU may be
// left active at either moment.
TEST_F(CpuIntrfTest, SetupCountsCpusSharesContextsAndLeavesNoCpuActive)
{
    struct Case {
        const char *name;
        std::vector<u32> types;
        int count;
        // One expected cpu_context_shared value per counted CPU, so it needs at least count
        // entries. It is 1 when another CPU of the machine uses the same core: two test CPUs give
        // {1, 1}, a test CPU beside a 6809 gives {0, 0}.
        std::vector<int> shared;
    } cases[] = {
        {"one test CPU", {CPU_TEST}, 1, {0}},
        {"two test CPUs share the core", {CPU_TEST, CPU_TEST}, 2, {1, 1}},
        {"test CPU and 6809", {CPU_TEST, CPU_M6809}, 2, {0, 0}},
        {"audio flag keeps the type", {CPU_TEST, CPU_TEST | CPU_FLAG_AUDIO}, 2, {1, 1}},
        {"the flag alone ends the list", {CPU_TEST, CPU_FLAG_AUDIO, CPU_TEST}, 1, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so each row first tears that machine down
        // and builds a fresh one. Without this, add_cpu would append to the CPUs of the row
        // before. The framework's own TearDown pairs with the last SetUp.
        TearDown();
        SetUp();
        for (u32 t : c.types)
            add_cpu(t);
        setup();
        EXPECT_EQ(cpu_count(), c.count);
        for (int i = 0; i < c.count; i++) {
            EXPECT_EQ(cpu_context_shared(i), c.shared[i]) << i;
            EXPECT_NE(cpu_context_buffer(i), nullptr);
            EXPECT_TRUE(scheduler_is_suspended(i, SUSPEND_RESET));
        }
        EXPECT_EQ(active_cpu, -1);
        ASSERT_EQ(machine_reset_pass(), 0);
        EXPECT_EQ(active_cpu, -1);
        for (int i = 0; i < c.count; i++)
            EXPECT_FALSE(scheduler_is_suspended(i, SUSPEND_ANY));
    }
}

// Both CPUs run on one core, so the second init must not overwrite what the first left. The ids 0
// and 1 in the two buffers show that each state was saved separately, and the two init calls that
// init runs per CPU, not per core.
TEST_F(CpuIntrfTest, SharedContextsStartFromTheCoresInitialState)
{
    add_cpu();
    add_cpu();
    setup();
    // Each CPU's saved context is the one its init left behind.
    auto *c0 = static_cast<testcpu::Context *>(cpu_context_buffer(0));
    auto *c1 = static_cast<testcpu::Context *>(cpu_context_buffer(1));
    EXPECT_EQ(c0->id, 0);
    EXPECT_EQ(c1->id, 1);
    EXPECT_EQ(testcpu::calls_of("init").size(), 2u);
}

// The core accessors take a type and the slot accessors a CPU number. Both must answer bad
// arguments with "", 0 or the default layout instead of reading outside their tables.
TEST_F(CpuIntrfTest, CoreTypeAndSlotAccessorsGiveNeutralValuesForUnknowns)
{
    add_cpu();
    setup();
    EXPECT_STREQ(core_name(CPU_DUMMY), "");    // the dummy answers only with a context
    EXPECT_STREQ(core_name(CPU_M6809), "M6809");
    // The audio flag is stripped before the table is looked up, so the flagged type finds the same
    // core.
    EXPECT_STREQ(core_name(CPU_TEST | CPU_FLAG_AUDIO), "Test CPU");
    EXPECT_STREQ(core_name(5), "");
    EXPECT_STREQ(core_name(3), "");            // an empty slot
    EXPECT_EQ(core_address_bits(CPU_DUMMY), 16);
    EXPECT_EQ(core_address_bits(5), 0);
    EXPECT_EQ(core_address_mask(CPU_M6809), 0xFFFFu);
    EXPECT_EQ(core_endianness(CPU_M6809), 1);
    EXPECT_EQ(core_max_instruction_length(CPU_M6809), 4);
    EXPECT_EQ(core_data_width(5), 0);
    EXPECT_EQ(core_window_layout(5), default_window_layout);

    EXPECT_EQ(cpu_slot_address_bits(0), 16);
    EXPECT_EQ(cpu_slot_address_mask(0), 0xFFFFu);
    // Only CPU 0 exists here, so slot 1 is the first number past the end; -1 below covers the
    // other side.
    EXPECT_EQ(cpu_slot_address_bits(1), 0);
    EXPECT_EQ(cpu_slot_data_width(1), 0);
    EXPECT_STREQ(cpu_slot_name(0), "Test CPU");
    EXPECT_STREQ(cpu_slot_name(1), "");
    EXPECT_EQ(cpu_slot_window_layout(1), default_window_layout);
    EXPECT_EQ(cpu_slot_window_layout(-1), default_window_layout);
    EXPECT_EQ(cpu_slot_register(3, 1), 0u);
    EXPECT_STREQ(cpu_slot_state_text(3), "");

    // Between slices the active-CPU accessors answer for CPU 0; the describe family gives "".
    EXPECT_EQ(active_cpu_index(), 0);
    EXPECT_STREQ(active_cpu_name(), "");
    EXPECT_EQ(active_cpu_address_mask(), 0xFFFFu);
    EXPECT_EQ(cpu_slot_enabled(0), 0);   // still held in reset before the reset pass
    EXPECT_EQ(cpu_slot_enabled(8), 0);
}

// Calls the table entry directly, without cpu_setup. The dummy only tests whether the context
// pointer is null, so any address will do and the char needs no value.
TEST_F(CpuIntrfTest, DummyCore)
{
    const CpuCoreInterface &d = cpu_core_table[CPU_DUMMY];
    char context;
    EXPECT_STREQ(d.describe(nullptr, INFO_NAME), "");
    EXPECT_STREQ(d.describe(&context, INFO_NAME), "Dummy");
    EXPECT_STREQ(d.describe(&context, INFO_FAMILY), "no CPU");
    EXPECT_STREQ(d.describe(&context, INFO_VERSION), "0.0");
    EXPECT_STREQ(d.describe(&context, INFO_SOURCE_FILE), "src/core/cpuintrf.cpp");
    EXPECT_STREQ(d.describe(&context, INFO_CREDITS), "The ZOVI team.");
    EXPECT_STREQ(d.describe(&context, 1), "");
    char text[8];
    EXPECT_EQ(d.disassemble_at(text, 0x1234), 1);
    EXPECT_STREQ(text, "???");
    // The dummy reports its whole budget as run, so a slice given to it ends at once.
    EXPECT_EQ(d.run_cycles(77), 77);
    EXPECT_EQ(d.save_registers(nullptr), 0);
    EXPECT_EQ(d.irq_line_count, 1);
    EXPECT_EQ(d.int_code_irq, -1);
    EXPECT_EQ(d.max_instruction_bytes, 1);
}

// A negative shift moves the PC left and a positive one right, and the base is added: 0x1234 with
// -1 gives 0x2468, with 1 gives 0x091A, and with base 0x100 gives 0x1334.
struct ShiftCase {
    int shift;
    unsigned base;
    unsigned pc;
    unsigned byte_address;
};

class PcShiftTest : public SchedTest, public ::testing::WithParamInterface<ShiftCase> {
protected:
    // SchedTest::SetUp calls this while installing the test core, so the parameters are in force
    // before the test body sets up the machine.
    testcpu::Options options() override
    {
        testcpu::Options o;
        o.address_shift = GetParam().shift;
        o.pc_byte_base = GetParam().base;
        return o;
    }
};

TEST_P(PcShiftTest, PcByteAddress)
{
    add_cpu();
    setup();
    active_cpu_write_pc(GetParam().pc);
    EXPECT_EQ(active_cpu_pc_byte_address(), GetParam().byte_address);
}

INSTANTIATE_TEST_SUITE_P(Shifts, PcShiftTest,
                         ::testing::Values(ShiftCase{0, 0, 0x1234, 0x1234},
                                           ShiftCase{0, 0x100, 0x1234, 0x1334},
                                           ShiftCase{-1, 0, 0x1234, 0x2468},
                                           ShiftCase{1, 0, 0x1234, 0x091A}));

TEST_F(CpuIntrfTest, StateTextBreaksLinesBefore79Columns)
{
    add_cpu();
    setup();
    // Register 1 supplies the address of the disassembly line: the text checked below must begin
    // that line with BEEF.
    cpu_slot_set_register(0, 1, 0xBEEF);
    std::string text = cpu_slot_state_text(0);
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("CPU #0 [Test CPU]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nBEEF: NOP ; at BEEF\n\n"), std::string::npos) << text;
    std::istringstream lines(text);
    std::string line;
    int register_lines = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 79u) << line;
        if (line.find("R0:") != std::string::npos)
            register_lines++;
    }
    // R0 appears twice (before and after the -1 line break of the layout).
    EXPECT_EQ(register_lines, 2);
    EXPECT_EQ(active_cpu, -1);
}

// The script stores these from inside the slice and the test checks them after it.
int cpu1_register_seen;
unsigned cpu0_register_after;
int selected_after;

// While CPU 0 runs, its registers are live in the core it shares with CPU 1. Reaching CPU 1 must
// therefore swap contexts both ways and select CPU 0's memory again afterwards.
TEST_F(CpuIntrfTest, SwapAccessorsReachAnotherCpuFromInsideASlice)
{
    add_cpu();
    add_cpu();
    start();
    cpu_slot_set_register(0, 3, 0x100);
    cpu_slot_set_register(1, 3, 0x200);
    EXPECT_EQ(cpu_slot_register(0, 3), 0x100u);
    EXPECT_EQ(cpu_slot_register(1, 3), 0x200u);
    testcpu::script(0, {{10, [] {
                            cpu1_register_seen = (int)cpu_slot_register(1, 3);
                            cpu_slot_set_register(1, 4, 0x44);
                            cpu0_register_after = active_cpu_read_register(3);
                            selected_after = schedfake::selected_cpu;
                        }}});
    ASSERT_TRUE(run_until([] { return testcpu::script_left(0) == 0; }));
    EXPECT_EQ(cpu1_register_seen, 0x200);
    EXPECT_EQ(cpu0_register_after, 0x100u);   // CPU 0's registers came back
    EXPECT_EQ(cpu_slot_register(1, 4), 0x44u);
    EXPECT_EQ(selected_after, 0);    // the running CPU's memory selected again
}

TEST_F(CpuIntrfTest, TotalCyclesCountWhatRanIncludingTheRunningSlice)
{
    add_cpu();
    start();
    // 107 instructions make 749 cycles, one short of the 750 left after the probe, so a 108th runs
    // and the slice ends 6 cycles over budget.
    testcpu::instruction_cycles = 7;   // runs overshoot their budget
    static unsigned inside;
    testcpu::script(0, {{250, [] { inside = active_cpu_total_cycles(); }}});
    // This expiry ends the first slice and so sets its budget of 1000 cycles: 250 before the probe
    // and 750 after it.
    timer_start_once(1000.5 * kCycle, 0, nullptr);
    ASSERT_TRUE(run_until([] { return testcpu::calls_of("run").size() >= 1; }));
    EXPECT_EQ(inside, 250u);
    int ran = cpu_run_state[0].cycles_before_slice;
    EXPECT_EQ(ran, 250 + 756);   // 750 left, run as 108 instructions of 7
    // Between slices the last slice is not counted twice.
    EXPECT_EQ(active_cpu_total_cycles(), (unsigned)ran);
    EXPECT_EQ(active_cpu_cycles_this_slice(), 0);
}

// The message names two different numbers: 2 is the core's place in the table and 3 the index the
// core claims. The machine's only CPU is number 0.
TEST_F(CpuIntrfTest, WrongCoreIndexEndsTheProgram)
{
    add_cpu();
    testcpu::Options o;
    o.core_index = 3;
    testcpu::install(o);
    // The message goes to standard output; the child sends it to standard error for the check.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            cpu_setup();
        },
        ::testing::ExitedWithCode(1),
        "CPU #2 \\[Test CPU\\] wrong ID 3: check enum CPU_\\.\\.\\. in src/core/cpuintrf\\.h!");
}

TEST_F(CpuIntrfTest, CoreWithoutContextAborts)
{
    add_cpu();
    testcpu::Options o;
    o.context_size = 0;
    testcpu::install(o);
    // EXPECT_DEATH accepts a signal or any nonzero exit code, unlike the neighbouring tests, which
    // insist on exit code 1.
    EXPECT_DEATH(cpu_setup(), "");
}

TEST_F(CpuIntrfTest, UnknownCpuTypeEndsTheProgram)
{
    // Type 3 is an empty slot of the core table, as the accessor test above shows.
    add_cpu(3);
    EXPECT_EXIT(cpu_setup(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
