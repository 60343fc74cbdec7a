// Z80 PIO in the test machine's map: handshakes, bit-control mode, the daisy chain through the
// CPU's acknowledge hook, and the chip's bounds.
#include <vector>

#include "chips/chip_machine.h"
#include "chips/z80pio.h"

namespace {

constexpr u32 PIO = 0x4100;     // +0 A data, +1 A control, +2 B data, +3 B control
constexpr u32 RETI = 0x4110;

std::vector<int> reports;
std::vector<int> ready_a, ready_b;

void report_interrupt(int state)
{
    reports.push_back(state);
    ChipMachine::drive_irq(state & 1);
}
void ready_out_a(int level) { ready_a.push_back(level); }
void ready_out_b(int level) { ready_b.push_back(level); }
void reti_w(u32, u32) { pio_interrupt_return(0); }
int acknowledge(int) { return pio_interrupt_entry(0); }

class PioTest : public ChipMachine {
protected:
    Z80PioInterface intf{1, report_interrupt, ready_out_a, ready_out_b};
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        read_rows = {{PIO, PIO + 3, pio0_register_read}};
        write_rows = {{PIO, PIO + 3, pio0_register_write}, {RETI, RETI, reti_w}};
        game_init = [this] { pio_init(&intf); };
        machine_reset = pio0_reset;
        ack_hook = acknowledge;
        start();
        clear();
    }
    void clear()
    {
        reports.clear();
        ready_a.clear();
        ready_b.clear();
        seen.clear();
    }
    static testcpu::Step write(int cycles, u32 address, int data)
    {
        return {cycles, [=] { testcpu::write(address, data); }};
    }
    testcpu::Step note(int cycles, std::function<int()> value)
    {
        return {cycles, [this, value] { seen.push_back(value()); }};
    }
    void run(std::vector<testcpu::Step> steps)
    {
        testcpu::script(0, std::move(steps));
        run_for(0.001);
    }
};

TEST_F(PioTest, OutputHandshakeRequestsWhenThePeripheralTakesTheByte)
{
    run({write(10, PIO + 1, 0x0F),                  // port A: output
         write(1, PIO + 1, 0x30),                   // vector
         write(1, PIO + 1, 0x87),                   // interrupts on: ready is low, so at once
         write(1, PIO, 0x55),                       // ready rises, the request clears
         note(1, [] { return pio0_port_a_output_read(0); }),   // ready falls: request
         note(1, [] { return ChipMachine::irq_line(); }),
         note(1, [] { return testcpu::acknowledge(0); }),
         note(1, [] { return ChipMachine::irq_line(); }),
         write(1, RETI, 0)});
    EXPECT_EQ(seen, (std::vector<int>{0x55, 1, 0x30, 0}));
    // Requested, cleared, requested; in service (2); after the return still requested.
    EXPECT_EQ(reports, (std::vector<int>{1, 0, 1, 2, 1}));
    EXPECT_EQ(ready_a, (std::vector<int>{1, 0}));
    EXPECT_TRUE(fakes::logged("PIO-A Mode 0"));
    EXPECT_TRUE(fakes::logged("PIO-A Controll 87"));
}

TEST_F(PioTest, InputHandshakeOnPortBWithItsOwnVector)
{
    run({write(10, PIO + 3, 0x4F),                  // port B: input
         write(1, PIO + 3, 0x20),
         write(1, PIO + 3, 0x87),                   // ready low after reset: requested
         note(1, [] { return testcpu::read(PIO + 2); }),   // ready rises: cleared
         {1, [] { pio0_port_b_input_write(0, 0x9A); }},    // ready falls: requested
         note(1, [] { return testcpu::acknowledge(0); }),
         write(1, RETI, 0),
         note(1, [] { return testcpu::read(PIO + 2); })});
    EXPECT_EQ(seen, (std::vector<int>{0x00, 0x20, 0x9A}));
    EXPECT_EQ(reports, (std::vector<int>{1, 0, 1, 2, 1, 0}));
    EXPECT_EQ(ready_b, (std::vector<int>{1, 0, 1}));
}

TEST_F(PioTest, BitModeSelectWordAndMaskWord)
{
    run({write(10, PIO + 1, 0xCF),                  // mode 3: the select word comes next
         write(1, PIO + 1, 0x0F),                   // taken as the select word, not a mode
         write(1, PIO + 1, 0x97),                   // interrupt control, mask follows
         write(1, PIO + 1, 0xF0),                   // the mask
         write(1, PIO, 0xA5),                       // the output latch only
         {1, [] { pio0_port_a_input_write(0, 0x3C); }},
         note(1, [] { return testcpu::read(PIO); })});
    // Lines 0-3 are inputs (select 0x0F): input bits there, output latch bits above.
    EXPECT_EQ(seen, (std::vector<int>{0xAC}));
    EXPECT_TRUE(fakes::logged("PIO-A Mode 13"));
    EXPECT_FALSE(fakes::logged("PIO-A Mode 0"));   // the select word is no mode word
    EXPECT_TRUE(fakes::logged("PIO-A interrupt mask f0"));
}

struct BitCase {
    int select, control, mask, input, requested;
};

TEST_F(PioTest, BitModeInterruptConditionTable)
{
    const BitCase cases[] = {
        {0xFF, 0xE7, -1, 0x00, 1},      // AND, active high, every line compared
        {0xFF, 0xE7, -1, 0x01, 0},
        {0xFF, 0xA7, -1, 0x00, 1},      // OR, active high
        {0xFF, 0xA7, -1, 0x01, 0},
        {0xFF, 0xD7, 0xF0, 0x30, 1},    // AND, active low, lines 0-3: all low
        {0xFF, 0xD7, 0xF0, 0x31, 0},
        {0x00, 0xE7, -1, 0xFF, 1},      // output lines take no part
        {0xFF, 0x67, -1, 0x00, 0},      // interrupts off
    };
    for (const BitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.control << " in " << c.input);
        pio_reset(0);
        pio_write_port_input(0, 0, c.input);
        pio_write_control(0, 0, 0xCF);
        pio_write_control(0, 0, c.select);
        reports.clear();
        pio_write_control(0, 0, c.control);
        if (c.mask >= 0)
            pio_write_control(0, 0, c.mask);
        pio_write_port_input(0, 0, c.input);
        EXPECT_EQ(!reports.empty() && reports.back() == 1, c.requested == 1);
    }
}

TEST_F(PioTest, DaisyChainPriorityBetweenThePorts)
{
    // Both ports output mode with interrupts on: each requests while its ready is low.
    pio_write_control(0, 0, 0x0F);
    pio_write_control(0, 0, 0x10);
    pio_write_control(0, 1, 0x0F);
    pio_write_control(0, 1, 0x20);
    pio_write_control(0, 1, 0x87);      // B requests
    pio_write_control(0, 0, 0x87);      // A requests
    reports.clear();
    EXPECT_EQ(pio_interrupt_entry(0), 0x10);    // A in service: 2, B's request hidden
    pio_interrupt_return(0);                     // A: 1 again, B: 1
    pio_write_data(0, 0, 0);                     // A's condition gone
    EXPECT_EQ(pio_interrupt_entry(0), 0x20);    // B in service
    pio_read_port_output(0, 0);                  // A requests while B is in service
    EXPECT_EQ(reports, (std::vector<int>{2, 1, 1, 2, 3}));
    // Port A in service already: its vector, no message.
    fakes::log_lines.clear();
    pio_interrupt_return(0);
    EXPECT_EQ(pio_interrupt_entry(0), 0x10);
    EXPECT_EQ(pio_interrupt_entry(0), 0x10);
    EXPECT_FALSE(fakes::logged("non IRQ"));
}

TEST_F(PioTest, StrobeActsOnlyOnAnOutputPort)
{
    pio_write_control(0, 1, 0x4F);      // B input
    pio_write_control(0, 1, 0x87);
    reports.clear();
    ready_b.clear();
    pio_strobe_b(0, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ready_b.empty());

    pio_write_control(0, 0, 0x0F);      // A output, ready low, interrupts off
    pio_write_control(0, 0, 0x83);      // enable alone: requests (ready low)
    pio_interrupt_entry(0);
    pio_interrupt_return(0);
    pio_write_data(0, 0, 1);            // ready high, request cleared
    reports.clear();
    pio_strobe_a(0, 1);                 // rising strobe: ready low, request
    pio_strobe_a(0, 1);                 // no edge: reported, nothing changes
    EXPECT_EQ(reports, (std::vector<int>{1, 1}));
    EXPECT_EQ(ready_a.back(), 0);
    EXPECT_TRUE(fakes::logged("PIO-A positive strobe"));
}

TEST_F(PioTest, MessagesOfAccessesWithoutMeaning)
{
    EXPECT_EQ(testcpu::read(PIO + 1), 0);
    EXPECT_TRUE(fakes::logged("PIO-A controll read"));
    EXPECT_EQ(pio_interrupt_entry(0), 0);
    EXPECT_TRUE(fakes::logged("PIO entry INT : non IRQ"));
    pio_write_control(0, 1, 0x05);
    EXPECT_TRUE(fakes::logged("PIO-B illegal command 05"));
    pio_write_control(0, 1, 0xCF);
    pio_write_data(0, 1, 1);
    EXPECT_EQ(pio_read_data(0, 1), 0);
    EXPECT_TRUE(fakes::logged("PIO-B data write,bad mode"));
    EXPECT_TRUE(fakes::logged("PIO-B data read,bad mode"));
}

TEST_F(PioTest, ChipsNotSetUpReadZeroAndIgnoreWrites)
{
    pio_write_port_input(0, 0, 0x77);
    for (int chip : {1, -1}) {
        pio_write_control(chip, 0, 0x0F);
        pio_write_data(chip, 0, 0x12);
        EXPECT_EQ(pio_read_data(chip, 0), 0);
        EXPECT_EQ(pio_read_port_output(chip, 0), 0);
        EXPECT_EQ(pio_interrupt_entry(chip), 0);
    }
    EXPECT_EQ(pio_read_data(0, 0), 0x77);   // chip 0 untouched: still input mode
    Z80PioInterface none{0, nullptr, nullptr, nullptr};
    pio_init(&none);
    pio0_register_write(1, 0x0F);
    EXPECT_EQ(pio0_register_read(0), 0);
    EXPECT_EQ(pio0_port_a_output_read(0), 0);
}

}  // namespace
