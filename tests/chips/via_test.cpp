// 6522 VIA in the test machine's map, clocked at 1 MHz (a cycle is a microsecond) beside the
// 4 MHz CPU, so that the CPU's accesses fall between the chip's cycles: timers on the machine
// core's pool, PB7, the interrupt registers on the CPU's IRQ line, control lines, the shift
// register, machine reset with running timers, and the chips' bounds.
#include <cstdio>
#include <string>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/via6522.h"

namespace {

constexpr u32 VIA = 0x4400;     // 32 bytes: offsets 16 and up reach the low four bits
constexpr double CYCLE = 1e-6;     // one chip cycle
constexpr int CPU = 4;              // CPU cycles per chip cycle

enum { ORB = 0, ORA = 1, DDRB = 2, DDRA = 3, T1CL = 4, T1CH = 5, T1LL = 6, T1LH = 7,
       T2CL = 8, T2CH = 9, SR = 10, ACR = 11, PCR = 12, IFR = 13, IER = 14, ORA_NH = 15 };

struct Irq {
    int state;
    double time;
};
std::vector<Irq> irqs;
std::vector<std::string> events;
std::vector<double> t2_runs;

void note(const char *what, u32 value)
{
    char text[32];
    snprintf(text, sizeof text, "%s:%02X", what, (unsigned)value);
    events.push_back(text);
}
void irq_line(int state)
{
    irqs.push_back({state, scheduler_time_now()});
    ChipMachine::drive_irq(state);
}
void write_a(u32, u32 data) { note("pa", data); }
void write_b(u32, u32 data) { note("pb", data); }
void write_ca2(u32, u32 level) { note("ca2", level); }
void write_cb2(u32, u32 level) { note("cb2", level); }
int read_a(u32) { return 0x3C; }
void shift_out(int data) { note("so", (u32)data); }
void shift_out_ext(int data) { note("soe", (u32)data); }
void shift_in_ext() { note("sie", 0); }
void t2_elapsed(double seconds) { t2_runs.push_back(seconds); }

const Via6522Interface via_intf = {read_a, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   write_a, write_b, write_ca2, write_cb2, irq_line,
                                   shift_out, t2_elapsed, shift_out_ext, shift_in_ext};

std::vector<int> states()
{
    std::vector<int> out;
    for (const Irq &i : irqs)
        out.push_back(i.state);
    return out;
}

class ViaTest : public ChipMachine {
protected:
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        irqs.clear();
        events.clear();
        t2_runs.clear();
        read_rows = {{VIA, VIA + 31, via6522_chip0_read}};
        write_rows = {{VIA, VIA + 31, via6522_chip0_write}};
        game_init = [] {
            via6522_configure(0, &via_intf);
            via6522_set_clock(0, 1000000);
        };
        machine_reset = via6522_reset_all;
        start();
        irqs.clear();
    }
    static testcpu::Step write(int cycles, int reg, int data)
    {
        return {cycles, [=] { testcpu::write(VIA + reg, data); }};
    }
    testcpu::Step read(int cycles, int reg)
    {
        return {cycles, [this, reg] { seen.push_back(testcpu::read(VIA + reg)); }};
    }
    testcpu::Step line(int cycles)
    {
        return {cycles, [this] { seen.push_back(ChipMachine::irq_line()); }};
    }
    static void w(int reg, int data) { via6522_write_register(0, (u32)reg, data); }
    static int r(int reg) { return via6522_read_register(0, (u32)reg); }
};

TEST_F(ViaTest, OneShotT1RunsLatchPlusThreeCyclesAndTheCounterReadReleasesTheIrq)
{
    double started = 0;
    testcpu::script(0, {write(10, IER, 0xC0), write(1, T1CL, 0x10),
                        {1, [&] { testcpu::write(VIA + T1CH, 0x00); started = now(); }},
                        read(5 * CPU + 2, T1CL),   // 13.5 chip cycles left
                        line(80), read(1, IFR),
                        read(1, T1CL),          // clears the flag: the line drops
                        line(1), read(1, IFR)});
    run_for(0.001);
    // Clearing a flag always tells the line (0), also at the T1C-H write.
    // (The T1C-L reads clear the flag as well.)
    ASSERT_EQ(states(), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_NEAR(irqs[2].time, started + 19 * CYCLE, 1e-9);
    EXPECT_EQ(seen[0], 13);
    EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.begin() + 3), (std::vector<int>{1, 0xC0}));
    EXPECT_EQ(seen[4], 0);
    EXPECT_EQ(seen[5], 0x00);
}

TEST_F(ViaTest, FreeRunningT1TogglesPb7AndRaisesTheIrqOnce)
{
    testcpu::script(0, {write(10, DDRB, 0xFF), write(1, IER, 0xC0), write(1, T1LL, 0x20),
                        write(1, T1LH, 0x00),   // latch only: T1 does not start
                        write(1, ACR, 0xC0)});  // free-running with PB7: starts T1
    run_for(0.000130);
    // The ACR write finds no timer running and drives PB7 high; every expiry (35 cycles)
    // inverts it.
    EXPECT_EQ(events, (std::vector<std::string>{"pb:00", "pb:80", "pb:00", "pb:80", "pb:00"}));
    // The T1 latch write cleared the flag (0); later expiries find the flag set.
    EXPECT_EQ(states(), (std::vector<int>{0, 1}));
}

TEST_F(ViaTest, OneShotT1DrivesPb7LowAtTheStartAndHighAtTheExpiry)
{
    w(DDRB, 0x80);
    w(ACR, 0x80);
    w(T1CL, 0x05);
    events.clear();
    testcpu::script(0, {write(10, T1CH, 0x00), write(2, ORB, 0x00),
                        read(1, ORB), read(10 * CPU, ORB)});
    run_for(0.0001);
    EXPECT_EQ(events, (std::vector<std::string>{"pb:00", "pb:00", "pb:80"}));
    // The ORB write keeps PB7; the IRB read shows it although DDRB bit 7 drives it anyway.
    EXPECT_EQ(seen, (std::vector<int>{0x00, 0x80}));
    w(DDRB, 0x00);
    EXPECT_EQ(r(ORB) & 0x80, 0x80);
}

TEST_F(ViaTest, InterruptEnableAndFlagRegisters)
{
    w(PCR, 0x00);                   // CA1 active on high to low
    w(IER, 0x82);                   // CA1 enabled
    via6522_set_ca1(0, 1);
    via6522_set_ca1(0, 0);          // flag: IRQ
    via6522_set_ca1(0, 1);
    via6522_set_ca1(0, 0);          // a new edge with the flag set: called again
    EXPECT_EQ(r(IFR), 0x82);
    EXPECT_EQ(r(IER), 0x82);
    w(IER, 0x7F);                   // every enable off: released
    EXPECT_EQ(r(IFR), 0x02);
    EXPECT_EQ(r(IER), 0x80);
    w(IER, 0x82);                   // the pending flag asserts it again
    w(IFR, 0x80);                   // clears every flag
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_EQ(r(IFR), 0x00);
}

TEST_F(ViaTest, MachineResetReleasesRunningTimers)
{
    testcpu::script(0, {write(10, IER, 0xE0), write(1, T1CL, 0x00), write(1, T1CH, 0x01),
                        write(1, T2CL, 0x00), write(1, T2CH, 0x02)});
    run_for(0.0001);
    int running = timer_free_count();
    reset_machine();
    int after_reset = timer_free_count();
    irqs.clear();
    run_for(0.002);
    EXPECT_TRUE(irqs.empty());
    EXPECT_EQ(r(IFR), 0);
    // The latches survive: the old high byte starts T1 with its old period, on one timer.
    double started = 0;
    testcpu::script(0, {write(10, IER, 0xC0), {1, [&] { testcpu::write(VIA + T1CH, 0x01); started = now(); }}});
    run_for(0.001);
    ASSERT_EQ(states(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(irqs[1].time, started + 259 * CYCLE, 1e-9);
    // The reset gave both timers back, and the new one-shot went back at its expiry.
    EXPECT_EQ(after_reset, running + 2);
    EXPECT_EQ(timer_free_count(), after_reset);
}

TEST_F(ViaTest, MachineResetReleasesAnAssertedIrq)
{
    w(IER, 0x82);
    via6522_set_ca1(0, 1);
    via6522_set_ca1(0, 0);
    run_for(0.0001);
    EXPECT_EQ(irq_line(), 1);
    reset_machine();
    run_for(0.0001);
    EXPECT_EQ(states(), (std::vector<int>{1, 0}));
    EXPECT_EQ(irq_line(), 0);
}

TEST_F(ViaTest, T2OneShotAndPulseCounting)
{
    double started = 0;
    testcpu::script(0, {write(10, IER, 0xA0), write(1, T2CL, 0x10),
                        {1, [&] { testcpu::write(VIA + T2CH, 0x00); started = now(); }},
                        read(30 * CPU + 2, T2CL),   // 11.5 cycles after the expiry: 0xFF - 11
                        read(1, T2CH)});
    run_for(0.0001);
    ASSERT_EQ(states(), (std::vector<int>{0, 1, 0}));   // the T2C-L read clears the flag
    EXPECT_NEAR(irqs[1].time, started + 19 * CYCLE, 1e-9);
    ASSERT_EQ(t2_runs.size(), 1u);
    EXPECT_NEAR(t2_runs[0], 19 * CYCLE, 1e-9);
    EXPECT_EQ(seen, (std::vector<int>{0xF4, 0xFF}));

    w(ACR, 0x20);                   // pulse counting: no timer, the written bytes read back
    w(T2CL, 0x34);
    w(T2CH, 0x12);
    w(T2CL, 0x99);                  // the latch only
    EXPECT_EQ(r(T2CH), 0x12);
    EXPECT_EQ(r(T2CL), 0x34);
    run_for(0.001);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 0, 0}));   // no expiry in pulse counting
}

TEST_F(ViaTest, T2RestartedWhileRunningReportsTheTimeItRan)
{
    w(T2CL, 0xFF);
    testcpu::script(0, {write(10, T2CH, 0x00), write(100 * CPU, T2CH, 0x00)});
    run_for(0.0002);
    ASSERT_EQ(t2_runs.size(), 1u);
    EXPECT_NEAR(t2_runs[0], 100 * CYCLE, 1e-9);
}

TEST_F(ViaTest, ControlLinesHandshakeAndManualOutputs)
{
    w(PCR, 0x0E);                   // CA2 manual high
    w(PCR, 0x0E);
    w(PCR, 0x0C);                   // manual low
    w(PCR, 0xE0);                   // CB2 manual high
    EXPECT_EQ(events, (std::vector<std::string>{"ca2:01", "ca2:00", "cb2:01"}));
    events.clear();
    w(PCR, 0x08);                   // CA2 handshake; CA1 on high to low
    via6522_set_ca1(0, 1);
    via6522_set_ca1(0, 0);          // CA2 high
    EXPECT_EQ(r(ORA_NH), 0x3C);     // no handshake on offset 15
    w(ORA_NH, 0x00);
    EXPECT_EQ(r(ORA), 0x3C);        // low
    r(ORA);                         // already low: nothing
    via6522_set_ca1(0, 1);
    via6522_set_ca1(0, 0);
    w(ORA, 0x00);
    EXPECT_EQ(events, (std::vector<std::string>{"ca2:01", "ca2:00", "ca2:01", "ca2:00"}));
    // A CA2 edge while CA2 is an output is not even recorded.
    via6522_set_ca2(0, 1);
    EXPECT_EQ(via6522_chip0_get_ca2(0), 0);
    w(PCR, 0x04);                   // CA2 input, rising edge
    via6522_chip0_set_ca2(0, 1);
    EXPECT_EQ(via6522_chip0_get_ca2(0), 1);
    EXPECT_EQ(r(IFR) & 0x01, 0x01);
}

TEST_F(ViaTest, DirectionRegistersAndWrappedOffsets)
{
    testcpu::write(VIA + 16 + DDRA, 0x0F);      // offset 19 is DDRA
    testcpu::write(VIA + ORA, 0xFF);
    testcpu::write(VIA + DDRA, 0x0F);           // unchanged: nothing
    testcpu::write(VIA + DDRA, 0x00);           // to 0: nothing
    EXPECT_EQ(events, (std::vector<std::string>{"pa:00", "pa:0F"}));
    EXPECT_EQ(testcpu::read(VIA + 16 + DDRA), 0x00);
}

TEST_F(ViaTest, ShiftRegisterModes)
{
    w(IER, 0x84);
    w(ACR, 0x18);                   // 110: shift out under the chip's clock
    w(SR, 0x5A);
    w(ACR, 0x1C);                   // 111: external clock, sets the SR flag
    w(SR, 0xA5);
    EXPECT_EQ(r(SR), 0xA5);         // reading SR leaves its flag
    EXPECT_EQ(r(IFR), 0x84);
    w(ACR, 0x0C);                   // 011: shift in under an external clock
    via6522_set_shift_input(0, 0x66);
    EXPECT_EQ(r(SR), 0x66);
    EXPECT_EQ(events, (std::vector<std::string>{"so:5A", "soe:A5", "sie:00"}));
    EXPECT_EQ(states(), (std::vector<int>{1, 1}));
}

TEST_F(ViaTest, NoClockAndNoTimerAreGuarded)
{
    // Without a clock a timer never expires and the counters stand still.
    via6522_set_clock(0, 0);
    w(IER, 0xC0);
    w(T1CL, 0x10);
    w(T1CH, 0x00);
    run_for(0.001);
    EXPECT_EQ(states(), (std::vector<int>{0}));   // the T1C-H write's clear only
    EXPECT_EQ(r(T1CL), 0x00);
    via6522_set_clock(0, 1000000);
    via6522_reset_all();

    // Free-running with a latch of 0 while the pool has no timer to give.
    std::vector<TimerNode *> taken;
    while (TimerNode *t = timer_start_once(TIME_NEVER, 0, nullptr))
        taken.push_back(t);
    w(T1CL, 0x00);
    w(T1LH, 0x00);
    w(ACR, 0x40);
    EXPECT_EQ(r(T1CL), 0xFF);
    EXPECT_EQ(r(T1CH), 0xFF);
    for (TimerNode *t : taken)
        timer_release(t);
}

TEST_F(ViaTest, ChipsNotConfiguredReadZeroAndIgnoreWrites)
{
    via6522_configure(8, &via_intf);
    via6522_configure(-1, &via_intf);
    for (int chip : {1, 7, 8, -1}) {
        SCOPED_TRACE(chip);
        via6522_write_register(chip, IER, 0xFF);
        via6522_write_register(chip, T1CH, 0);
        via6522_set_ca1(chip, 1);
        via6522_set_input_a(chip, 0x12);
        via6522_set_clock(chip, 100);
        EXPECT_EQ(via6522_read_register(chip, IER), 0);
        EXPECT_EQ(via6522_input_level(chip, VIA6522_IN_A), 0);
        via6522_timer1_expired(chip);
        via6522_timer2_expired(chip);
    }
    EXPECT_EQ(via6522_chip1_read(IER), 0);
    run_for(0.001);
    EXPECT_TRUE(irqs.empty());
}

}  // namespace
