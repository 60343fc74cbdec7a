// Z80 CTC in the test machine's map: timer and counter channels, trigger starts, the daisy chain
// through the CPU's IRQ line and acknowledge hook, and the chip's bounds.
#include <vector>

#include "chips/chip_machine.h"
#include "chips/z80ctc.h"

namespace {

constexpr u32 CTC = 0x4000;         // channels 0-3
constexpr u32 TRIGGER = 0x4010;     // CLK/TRG 0-3
constexpr u32 RETI = 0x4020;        // the CPU's return from interrupt
constexpr double COUNT = 16.0 / 4000000.0;   // seconds per count, prescaler 16 at 4 MHz

struct Report {
    int state;
    double time;
};
std::vector<Report> reports;
std::vector<int> pulses;

void report_interrupt(int state)
{
    reports.push_back({state, scheduler_time_now()});
    ChipMachine::drive_irq(state & 1);
}
void zero_count_1(u32, u32 level) { pulses.push_back((int)level); }
void reti_w(u32, u32) { ctc_interrupt_return(0); }
int acknowledge(int) { return ctc_interrupt_entry(0); }

std::vector<int> states()
{
    std::vector<int> out;
    for (const Report &r : reports)
        out.push_back(r.state);
    return out;
}

class CtcTest : public ChipMachine {
protected:
    Z80CtcInterface intf{};
    std::vector<int> seen;      // values the script recorded

    void SetUp() override
    {
        ChipMachine::SetUp();
        reports.clear();
        pulses.clear();
        intf.count = 1;
        intf.clock[0] = 4000000;
        intf.report_interrupt[0] = report_interrupt;
        intf.zero_count_out1[0] = zero_count_1;
        read_rows = {{CTC, CTC + 3, ctc0_register_read}};
        write_rows = {{CTC, CTC + 3, ctc0_register_write},
                      {TRIGGER + 0, TRIGGER + 0, ctc0_trigger0_write},
                      {TRIGGER + 1, TRIGGER + 1, ctc0_trigger1_write},
                      {TRIGGER + 2, TRIGGER + 2, ctc0_trigger2_write},
                      {TRIGGER + 3, TRIGGER + 3, ctc0_trigger3_write},
                      {RETI, RETI, reti_w}};
        game_init = [this] { ctc_init(&intf); };
        machine_reset = ctc_reset_chip0;
        ack_hook = acknowledge;
        start();
        reports.clear();
    }

    // A script step that records a value.
    testcpu::Step note(int cycles, std::function<int()> value)
    {
        return {cycles, [this, value] { seen.push_back(value()); }};
    }
    static testcpu::Step write(int cycles, u32 address, int data)
    {
        return {cycles, [=] { testcpu::write(address, data); }};
    }
};

TEST_F(CtcTest, TimerChannelRequestsOnceEveryMillisecondUntilAcknowledged)
{
    double written = 0;
    testcpu::script(0, {write(100, CTC, 0x87),
                        {1, [&] { testcpu::write(CTC, 250); written = now(); }},
                        note(2010, [] { return testcpu::read(CTC); }),    // 124.375 counts left
                        note(1950, [] { return testcpu::read(CTC); }),    // 2.5 counts left
                        note(100, [] { return ChipMachine::irq_line(); })});
    run_for(0.0035);
    ASSERT_EQ(states(), (std::vector<int>{1}));   // the later expiries find the request set
    EXPECT_NEAR(reports[0].time, written + 0.001, 1e-9);
    EXPECT_NEAR(ctc_get_period(0, 0), 0.001, 1e-12);
    EXPECT_EQ(seen, (std::vector<int>{125, 3, 1}));
    EXPECT_EQ(irq_line(), 1);
    EXPECT_TRUE(fakes::logged("CTC ch.0 mode = 87"));
}

TEST_F(CtcTest, TimeConstantZeroCountsTwoHundredFiftySix)
{
    testcpu::script(0, {write(10, CTC + 3, 0x27), write(1, CTC + 3, 0)});   // prescaler 256
    run_for(0.0001);
    EXPECT_NEAR(ctc_get_period(0, 3), 256 * 256 / 4000000.0, 1e-12);
}

TEST_F(CtcTest, CounterChannelCountsRisingEdgesEvenInReset)
{
    u32 trg = TRIGGER + 1;
    testcpu::script(0, {write(10, CTC + 1, 0xD7), write(1, CTC + 1, 3),
                        write(1, trg, 1), write(1, trg, 1),     // a repeated level is no edge
                        write(1, trg, 0), write(1, trg, 1), write(1, trg, 0),
                        note(1, [] { return testcpu::read(CTC + 1); }),
                        write(1, trg, 1),                       // the third rising edge
                        note(1, [] { return testcpu::read(CTC + 1); }),
                        // Counter mode, falling edge, reset: the counter still counts.
                        write(1, CTC + 1, 0x43), write(1, trg, 0),
                        note(1, [] { return testcpu::read(CTC + 1); })});
    run_for(0.0001);
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(pulses, (std::vector<int>{1, 0}));
    EXPECT_EQ(states(), (std::vector<int>{1, 0}));   // the reset word drops the request
    EXPECT_DOUBLE_EQ(ctc_get_period(0, 1), 0.0);   // in reset
    EXPECT_TRUE(fakes::logged("CTC ch.1 mode = d7"));
}

TEST_F(CtcTest, VectoredAcknowledgeAndReturnThroughTheCpuInterface)
{
    std::vector<int> vectors;
    auto ack = [&] { vectors.push_back(testcpu::acknowledge(0)); };
    auto line = [&] { seen.push_back(irq_line()); };
    // Vector 0x46 on channel 0, a vector word on channel 1 (ignored), channel 2 timing 1 ms.
    testcpu::script(0, {write(10, CTC, 0x46), write(1, CTC + 1, 0x20),
                        write(1, CTC + 2, 0x87), write(1, CTC + 2, 250),
                        {4400, line},                       // 1.1 ms: requested
                        {1, ack}, {1, line},                // in service
                        {400, [] { testcpu::write(RETI, 0); }}, {1, line},
                        {3600, line},                       // 2.1 ms: requested again
                        {1, ack}, {1, line},                // held in service past 3 ms
                        {4400, [] { testcpu::write(RETI, 0); }}, {1, line}});
    run_for(0.0035);
    EXPECT_EQ(vectors, (std::vector<int>{0x44, 0x44}));
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 1, 0, 1}));
    // Request, service, return; request, service, expiry in service (3), return leaves 1.
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 0, 1, 2, 3, 1}));
    EXPECT_TRUE(fakes::logged("CTC Vector = 40"));
}

TEST_F(CtcTest, HigherChannelsShowThroughAChannelInService)
{
    // Counter mode, time constant 1: every rising edge is a zero count.
    std::vector<int> vectors;
    std::vector<testcpu::Step> steps;
    for (int ch = 1; ch < 4; ch++) {
        steps.push_back(write(1, CTC + ch, 0xD7));
        steps.push_back(write(1, CTC + ch, 1));
    }
    steps.push_back(write(1, CTC, 0x10));   // vector 0x10
    steps.push_back(write(1, TRIGGER + 2, 1));
    steps.push_back({1, [&] { vectors.push_back(testcpu::acknowledge(0)); }});
    steps.push_back(write(1, TRIGGER + 3, 1));     // below the channel in service: hidden
    steps.push_back(write(1, TRIGGER + 1, 1));     // above it: shows
    steps.push_back(write(1, RETI, 0));
    steps.push_back({1, [&] { vectors.push_back(testcpu::acknowledge(0)); }});
    testcpu::script(0, steps);
    run_for(0.0001);
    // Channel 2 in service hides channel 3 but not channel 1; after the return channel 1 is
    // taken, and in its service channel 3 is hidden again.
    EXPECT_EQ(states(), (std::vector<int>{1, 2, 2, 3, 1, 2}));
    EXPECT_EQ(vectors, (std::vector<int>{0x14, 0x12}));
}

TEST_F(CtcTest, TriggerStartWaitsForTheActiveEdgeAndIsNotRestarted)
{
    double started = 0;
    testcpu::script(0, {write(10, CTC, 0x8F), write(1, CTC, 250),      // falling edge starts
                        note(1, [] { return testcpu::read(CTC); }),   // no timer yet
                        write(400, TRIGGER, 1),                        // rising: not active
                        note(1, [] { return testcpu::read(CTC); }),
                        {400, [&] { testcpu::write(TRIGGER, 0); started = now(); }},
                        write(2000, TRIGGER, 1), write(1, TRIGGER, 0)});   // no restart
    run_for(0.0015);
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    ASSERT_EQ(states(), (std::vector<int>{1}));
    EXPECT_NEAR(reports[0].time, started + 0.001, 1e-9);
    EXPECT_TRUE(fakes::logged("CTC clock 250000.000000"));
}

TEST_F(CtcTest, ResetWordStopsTheTimerAndANewConstantRestartsIt)
{
    double restarted = 0;
    testcpu::script(0, {write(10, CTC, 0x87), write(1, CTC, 250),
                        write(2000, CTC, 0x03),                         // reset: stopped
                        note(1, [] { return testcpu::read(CTC); }),
                        write(8000, CTC, 0x87),
                        {1, [&] { testcpu::write(CTC, 125); restarted = now(); }}});
    run_for(0.004);
    EXPECT_EQ(seen, (std::vector<int>{0}));
    ASSERT_EQ(states(), (std::vector<int>{1}));
    EXPECT_NEAR(reports[0].time, restarted + 125 * COUNT, 1e-9);
}

TEST_F(CtcTest, MachineResetStopsEveryChannel)
{
    testcpu::script(0, {write(10, CTC, 0x87), write(1, CTC, 250)});
    run_for(0.0005);
    reset_machine();
    reports.clear();
    run_for(0.003);
    EXPECT_TRUE(reports.empty());
    EXPECT_DOUBLE_EQ(ctc_get_period(0, 0), 0.0);
}

TEST_F(CtcTest, AcknowledgeWithoutRequestAndCounterPeriodAreLogged)
{
    ctc_write_channel(0, 0, 0x48);
    EXPECT_EQ(ctc_interrupt_entry(0), 0x48);
    EXPECT_TRUE(fakes::logged("CTC entry INT : non IRQ"));
    ctc_write_channel(0, 1, 0x45);   // counter mode, time constant follows
    EXPECT_DOUBLE_EQ(ctc_get_period(0, 1), 0.0);
    EXPECT_TRUE(fakes::logged("CTC 1 is CounterMode : Can't calcrate period"));
}

TEST_F(CtcTest, ChipsNotSetUpReadZeroAndIgnoreWrites)
{
    for (int chip : {1, 2, -1}) {
        SCOPED_TRACE(chip);
        ctc_write_channel(chip, 0, 0x87);
        ctc_write_channel(chip, 0, 250);
        ctc_trigger_input(chip, 0, 0, 1);
        EXPECT_EQ(ctc_read_channel(chip, 0), 0);
        EXPECT_EQ(ctc_interrupt_entry(chip), 0);
        EXPECT_DOUBLE_EQ(ctc_get_period(chip, 0), 0.0);
        ctc_interrupt_return(chip);
        ctc_reset(chip);
    }
    ctc1_register_write(0, 0x87);
    EXPECT_EQ(ctc1_register_read(0), 0);
    ctc_channel_timer_expired(7);   // chip 1, channel 3
    EXPECT_TRUE(reports.empty());
}

}  // namespace
