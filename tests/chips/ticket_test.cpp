// Ticket dispenser in the test machine's map: the dispensing cycle on LED 2, the polarities, one
// timer chain however often the motor is switched on or the dispenser is set up, and the count
// that the configuration file restored.
#include <utility>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/ticket.h"

namespace {

constexpr u32 STATUS = 0x4600;
constexpr u32 CONTROL = 0x4601;

class TicketTest : public ChipMachine {
protected:
    int period = 100, motor_on_high = 1, status_active_high = 1;
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        read_rows = {{STATUS, STATUS, tickets_status_read}};
        write_rows = {{CONTROL, CONTROL, tickets_control_write}};
        game_init = [this] { tickets_setup(period, motor_on_high, status_active_high); };
    }
    void begin()
    {
        start();
        dispensed_tickets = 0;
        chiptest::led_calls.clear();
    }
    static testcpu::Step write(int cycles, int data)
    {
        return {cycles, [=] { testcpu::write(CONTROL, data); }};
    }
    testcpu::Step status(int cycles)
    {
        return {cycles, [this] { seen.push_back(testcpu::read(STATUS)); }};
    }
    static constexpr int ms = 4000;     // cycles per millisecond at 4 MHz
};

TEST_F(TicketTest, OneTicketEveryTwoPeriodsWithLedTwoLitWhileItIsOut)
{
    begin();
    testcpu::script(0, {status(10), write(1, 0x80),
                        status(100 * ms + 10),          // one period on: dispensing
                        status(100 * ms),               // two periods: not
                        write(10 * ms, 0x00),           // motor off
                        status(1)});
    run_for(0.5);
    EXPECT_EQ(seen, (std::vector<int>{0x00, 0x80, 0x00, 0x00}));
    EXPECT_EQ(dispensed_tickets, 1u);
    using Led = std::pair<unsigned, int>;
    EXPECT_EQ(chiptest::led_calls, (std::vector<Led>{{2, 1}, {2, 0}, {2, 0}}));
}

struct Polarity {
    int motor_on_high, status_active_high;
    int start, stop;        // control values
    int idle, dispensing;   // status values
};

TEST_F(TicketTest, PolaritiesOfMotorAndStatus)
{
    const Polarity cases[] = {
        {1, 1, 0x80, 0x00, 0x00, 0x80},
        {0, 1, 0x00, 0x80, 0x00, 0x80},
        {1, 0, 0x80, 0x00, 0x80, 0x00},
        {0, 0, 0x7F, 0xFF, 0x80, 0x00},     // only bit 7 counts
    };
    for (const Polarity &c : cases) {
        SCOPED_TRACE(testing::Message() << c.motor_on_high << c.status_active_high);
        motor_on_high = c.motor_on_high;
        status_active_high = c.status_active_high;
        seen.clear();
        begin();
        testcpu::script(0, {status(10), write(1, c.start), status(100 * ms + 10), write(1, c.stop),
                            status(300 * ms)});
        run_for(0.5);
        EXPECT_EQ(seen, (std::vector<int>{c.idle, c.dispensing, c.dispensing}));
        EXPECT_EQ(dispensed_tickets, 1u);   // stopped at the dispensed level: it stays there
        stop();
    }
}

TEST_F(TicketTest, SwitchingTheMotorOnTwiceKeepsOneTimer)
{
    begin();
    int free_before = timer_free_count();
    int free_running = 0;
    testcpu::script(0, {write(10, 0x80),
                        write(50 * ms, 0x80),           // no restart, status unchanged
                        {1, [&] { free_running = timer_free_count(); }},
                        status(50 * ms + 10)});         // the tick came one period after the first
    run_for(0.11);
    EXPECT_EQ(free_running, free_before - 1);
    EXPECT_EQ(seen, (std::vector<int>{0x80}));
    EXPECT_EQ(dispensed_tickets, 1u);
}

TEST_F(TicketTest, StoppingAfterTicksReleasesTheTimerThatIsPending)
{
    begin();
    int free_before = timer_free_count();
    testcpu::script(0, {write(10, 0x80), write(350 * ms, 0x00)});   // three ticks, then off
    run_for(0.61);
    EXPECT_EQ(dispensed_tickets, 2u);
    EXPECT_EQ(timer_free_count(), free_before);
    // Started again: back at the not-dispensed level, one chain.
    testcpu::script(0, {write(10, 0x80), status(1), status(200 * ms + 10)});
    run_for(0.25);
    EXPECT_EQ(seen, (std::vector<int>{0x00, 0x00}));
    EXPECT_EQ(dispensed_tickets, 3u);
}

TEST_F(TicketTest, SetUpKeepsTheRestoredCountAndStopsAPendingChain)
{
    begin();
    testcpu::script(0, {write(10, 0x80)});
    run_for(0.05);
    // The configuration file restored the count before the (repeated) set-up.
    dispensed_tickets = 41;
    tickets_setup(100, 1, 1);
    EXPECT_EQ(dispensed_tickets, 41u);
    // Switched on again before the old chain's tick was due: only the new chain runs, a
    // ticket every 200 ms from now.
    testcpu::script(0, {write(10, 0x80)});
    run_for(0.45);
    EXPECT_EQ(dispensed_tickets, 43u);
}

TEST_F(TicketTest, PeriodBelowOneMillisecondStillLetsTimePass)
{
    period = 0;
    begin();
    testcpu::script(0, {write(10, 0x80)});
    run_for(0.0105);
    EXPECT_EQ(dispensed_tickets, 5u);
}

}  // namespace
