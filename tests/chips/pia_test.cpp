// 6821 PIA in the test machine's map: ports and DDRs, both register orders, wired-OR interrupts
// on the CPU's IRQ line, CA2/CB2 strobes, save-state post-load, machine reset, 16-bit lanes and
// the chips' bounds.
#include <cstdio>
#include <string>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/pia6821.h"

namespace {

constexpr u32 PIA0 = 0x4200;    // standard order
constexpr u32 PIA1 = 0x4210;    // alternate order

std::vector<std::string> events;
int port_a_input = 0x3C;
int reads_of_port_a;
bool irq_b_reads_port_b;

void note(const char *what, u32 value)
{
    char text[32];
    snprintf(text, sizeof text, "%s:%02X", what, (unsigned)value);
    events.push_back(text);
}
int read_a(u32) { reads_of_port_a++; return port_a_input; }
void write_a(u32, u32 data) { note("pa", data); }
void write_b(u32, u32 data) { note("pb", data); }
void write_ca2(u32, u32 level) { note("ca2", level); }
void write_cb2(u32, u32 level) { note("cb2", level); }
void write_ca2_1(u32, u32 level) { note("1ca2", level); }
void write_cb2_1(u32, u32 level) { note("1cb2", level); }
// Both chips' IRQ A lines and chip 0's IRQ B line are wired to the CPU's IRQ line.
void cpu_irq(int state)
{
    note("irq", (u32)state);
    ChipMachine::drive_irq(state);
}
void irq_b(int state)
{
    note("irqb", (u32)state);
    if (state && irq_b_reads_port_b)
        pia6821_read_register(0, 2);
}

const Pia6821Interface chip0_intf = {read_a, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     write_a, write_b, write_ca2, write_cb2, cpu_irq, irq_b};
const Pia6821Interface chip1_intf = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     write_a, write_b, write_ca2_1, write_cb2_1, cpu_irq, nullptr};

class PiaTest : public ChipMachine {
protected:
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        events.clear();
        port_a_input = 0x3C;
        reads_of_port_a = 0;
        irq_b_reads_port_b = false;
        read_rows = {{PIA0, PIA0 + 7, pia6821_chip0_read}, {PIA1, PIA1 + 3, pia6821_chip1_read}};
        write_rows = {{PIA0, PIA0 + 7, pia6821_chip0_write}, {PIA1, PIA1 + 3, pia6821_chip1_write}};
        game_init = [] {
            pia6821_unconfigure_all();
            pia6821_configure(0, PIA6821_STANDARD_ORDER, &chip0_intf);
            pia6821_configure(1, PIA6821_ALTERNATE_ORDER, &chip1_intf);
        };
        machine_reset = pia6821_reset_all;
        start();
        events.clear();
    }
    static testcpu::Step write(int cycles, u32 address, int data)
    {
        return {cycles, [=] { testcpu::write(address, data); }};
    }
    testcpu::Step read(int cycles, u32 address)
    {
        return {cycles, [this, address] { seen.push_back(testcpu::read(address)); }};
    }
    testcpu::Step line(int cycles)
    {
        return {cycles, [this] { seen.push_back(ChipMachine::irq_line()); }};
    }
    void run(std::vector<testcpu::Step> steps)
    {
        testcpu::script(0, std::move(steps));
        run_for(0.001);
    }
};

TEST_F(PiaTest, PortReadMixesLatchAndInputsByDirection)
{
    run({write(10, PIA0, 0xF0),         // DDR A (control A selects the DDR after reset)
         write(1, PIA0 + 1, 0x04),      // data register
         write(1, PIA0, 0xA5),
         read(1, PIA0)});
    EXPECT_EQ(seen, (std::vector<int>{0xAC}));
    // The DDR change drives the (empty) latch through it; the latch write drives 0xA0.
    EXPECT_EQ(events, (std::vector<std::string>{"pa:00", "pa:A0"}));
}

TEST_F(PiaTest, DataDirectionWritesDriveTheLatchOnlyWhenTheyChangeIt)
{
    run({write(10, PIA0 + 1, 0x04), write(1, PIA0, 0xFF),     // latch with DDR 0: nothing
         write(1, PIA0 + 1, 0x00),
         write(1, PIA0, 0x0F),          // DDR 0 -> 0x0F: the latch through it
         write(1, PIA0, 0x0F),          // the same again: nothing
         write(1, PIA0, 0x00),          // to 0: nothing
         read(1, PIA0)});               // the DDR, no reader called
    EXPECT_EQ(events, (std::vector<std::string>{"pa:0F"}));
    EXPECT_EQ(seen, (std::vector<int>{0x00}));
    EXPECT_EQ(reads_of_port_a, 0);
}

struct OrderCase {
    u32 address;
    const char *event;   // the callback a write of 0xFF makes: a DDR drives its port, a control
                         // register with C2 an output drives C2 high
};

TEST_F(PiaTest, BothRegisterOrdersAndOffsetsWrapping)
{
    const OrderCase cases[] = {
        {PIA0 + 0, "pa:00"}, {PIA0 + 1, "ca2:01"}, {PIA0 + 2, "pb:00"}, {PIA0 + 3, "cb2:01"},
        {PIA0 + 5, "ca2:01"}, {PIA0 + 6, "pb:00"},
        {PIA1 + 0, "pa:00"}, {PIA1 + 1, "pb:00"}, {PIA1 + 2, "1ca2:01"}, {PIA1 + 3, "1cb2:01"},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        pia6821_reset_all();
        events.clear();
        testcpu::write(c.address, 0xFF);
        EXPECT_EQ(events, (std::vector<std::string>{c.event}));
    }
}

TEST_F(PiaTest, WiredOrInterruptAcrossTwoChipsOnTheCpuLine)
{
    // CA1 interrupts on (high-to-low edges), data registers selected.
    pia6821_write_register(0, 1, 0x05);
    pia6821_write_register(1, 2, 0x05);
    events.clear();
    run({{10, [] { pia6821_set_ca1(0, 1); pia6821_set_ca1(0, 0); }},   // chip 0 asserts
         {1, [] { pia6821_chip1_set_ca1(0, 1); pia6821_chip1_set_ca1(0, 0); }},   // chip 1 too
         line(1),
         read(1, PIA0 + 1),             // control A: the CA1 flag
         read(1, PIA0),                 // port A data: chip 0's flag cleared
         line(1),
         read(1, PIA1),                 // chip 1's flag cleared: the line drops
         line(1)});
    EXPECT_EQ(events, (std::vector<std::string>{"irq:01", "irq:01", "irq:01", "irq:00"}));
    EXPECT_EQ(seen, (std::vector<int>{1, 0x85, 0x3C, 1, 0x00, 0}));
}

TEST_F(PiaTest, Ca2HandshakeAndPulseOnPortAReads)
{
    pia6821_write_register(0, 1, 0x24);     // CA2 output, handshake, data register
    events.clear();
    pia6821_set_ca1(0, 1);
    pia6821_set_ca1(0, 0);                   // active CA1: CA2 high
    pia6821_read_register(0, 0);             // the read drives it low
    pia6821_write_register(0, 0, 0x12);      // a port A write never strobes
    pia6821_read_register(0, 0);             // already low: nothing
    pia6821_set_ca1(0, 1);
    pia6821_set_ca1(0, 0);                   // high again
    EXPECT_EQ(events, (std::vector<std::string>{"ca2:01", "ca2:00", "ca2:01"}));

    pia6821_write_register(0, 1, 0x2C);     // pulse mode: CA2 follows bit 3 at the write
    events.clear();
    pia6821_read_register(0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"ca2:00", "ca2:01"}));
    pia6821_write_register(0, 1, 0x3C);     // bits 5 and 3 already high: nothing
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(PiaTest, Cb2StrobesOnPortBWritesAndRisesAgainOnlyWhenServed)
{
    pia6821_write_register(0, 3, 0x3C);     // CB2 high (follows bit 3)
    pia6821_write_register(0, 3, 0x25);     // handshake, data register, CB1 interrupt on
    pia6821_write_register(0, 2, 0x00);     // (CB2 already low from the control write)
    events.clear();
    pia6821_write_register(0, 3, 0x2D);     // pulse mode: CB2 high
    pia6821_read_register(0, 2);             // a port B read never strobes
    pia6821_write_register(0, 2, 0x01);      // low and high again
    EXPECT_EQ(events, (std::vector<std::string>{"cb2:01", "cb2:00", "cb2:01"}));

    pia6821_write_register(0, 3, 0x25);     // handshake: CB2 low
    events.clear();
    pia6821_set_cb1(0, 1);
    pia6821_set_cb1(0, 0);                   // the flag stays set: CB2 stays low
    pia6821_read_register(0, 2);
    irq_b_reads_port_b = true;               // the interrupt routine serves the port
    pia6821_set_cb1(0, 1);
    pia6821_set_cb1(0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"irqb:01", "irqb:00", "irqb:01", "irqb:00", "cb2:01"}));
}

TEST_F(PiaTest, Ca2InputFlagShowsOnlyWhileAnInput)
{
    pia6821_write_register(0, 1, 0x10);     // CA2 input, rising edge, interrupt off
    pia6821_set_ca2(0, 1);
    EXPECT_EQ(pia6821_read_register(0, 1), 0x50);
    pia6821_write_register(0, 1, 0x30);     // CA2 output: the flag no longer shows
    EXPECT_EQ(pia6821_read_register(0, 1) & 0x40, 0);
    pia6821_read_register(0, 0);             // DDR selected: flags stay
    pia6821_write_register(0, 1, 0x34);
    pia6821_read_register(0, 0);             // the data read clears the flags
    pia6821_set_ca2(0, 0);
    pia6821_set_ca2(0, 1);                   // an output: no flag, but the level is kept
    EXPECT_EQ(pia6821_read_register(0, 1) & 0xC0, 0);
    EXPECT_EQ(pia6821_chip0_get_ca2(0), 1);
}

TEST_F(PiaTest, PostLoadReportsTheRestoredLinesAndOutputs)
{
    pia6821_write_register(0, 0, 0xFF);     // DDR A
    pia6821_write_register(0, 1, 0x05);
    pia6821_write_register(0, 0, 0x5A);
    pia6821_write_register(0, 3, 0x38);     // CB2 high
    pia6821_set_ca1(0, 1);
    pia6821_set_ca1(0, 0);                   // IRQ A asserted
    state_request_schedule(1, 'a');
    run_for(0.001);
    pia6821_read_register(0, 0);             // IRQ A released
    pia6821_write_register(0, 0, 0x00);
    events.clear();
    state_request_schedule(2, 'a');
    run_for(0.001);
    // Chip 1's hook re-reports its C2 outputs too.
    std::vector<std::string> chip0;
    for (const std::string &e : events)
        if (e[0] != '1')
            chip0.push_back(e);
    EXPECT_EQ(chip0, (std::vector<std::string>{"irq:01", "pa:5A", "ca2:00", "cb2:01"}));
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(irq_line(), 1);
}

TEST_F(PiaTest, MachineResetReleasesAnAssertedLine)
{
    pia6821_write_register(0, 1, 0x05);
    run({{10, [] { pia6821_set_ca1(0, 1); pia6821_set_ca1(0, 0); }}, line(10)});
    EXPECT_EQ(seen, (std::vector<int>{1}));
    reset_machine();
    run_for(0.001);
    EXPECT_EQ(events.back(), "irq:00");
    EXPECT_EQ(irq_line(), 0);
    // Everything is back at 0: offset 0 reads DDR A and calls no reader.
    EXPECT_EQ(pia6821_read_register(0, 0), 0);
    EXPECT_EQ(reads_of_port_a, 0);
}

struct LaneCase {
    bool msb;
    u32 data, keep;
    int written;    // -1: nothing written
};

TEST_F(PiaTest, SixteenBitLanesWriteOnlyTheirOwnByte)
{
    const LaneCase cases[] = {
        {false, 0x1234, 0xFF00, 0x34}, {false, 0x1234, 0x00FF, -1}, {false, 0x1234, 0x0000, 0x34},
        {true, 0x1234, 0x00FF, 0x12},  {true, 0x1234, 0xFF00, -1},  {true, 0x1234, 0x0000, 0x12},
    };
    for (const LaneCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.msb << " keep " << std::hex << c.keep);
        pia6821_write_register(0, 0, 0x00);  // DDR A 0
        if (c.msb)
            pia6821_chip0_write_msb16(0, c.data, c.keep);
        else
            pia6821_chip0_write_lsb16(0, c.data, c.keep);
        int ddr = pia6821_read_register(0, 0);
        EXPECT_EQ(ddr, c.written < 0 ? 0 : c.written);
        EXPECT_EQ(pia6821_chip0_read_lsb16(0, 0), ddr);
        EXPECT_EQ(pia6821_chip0_read_msb16(0, 0), ddr << 8);
    }
}

TEST_F(PiaTest, ChipsNotConfiguredReadZeroAndIgnoreWrites)
{
    pia6821_configure(8, 0, &chip0_intf);
    pia6821_configure(-1, 0, &chip0_intf);
    for (int chip : {2, 7, 8, -1}) {
        SCOPED_TRACE(chip);
        pia6821_write_register(chip, 1, 0x05);
        pia6821_set_input_a(chip, 0x55);
        pia6821_set_ca1(chip, 1);
        pia6821_set_ca1(chip, 0);
        EXPECT_EQ(pia6821_read_register(chip, 1), 0);
        EXPECT_EQ(pia6821_input_level(chip, PIA6821_IN_A), 0);
    }
    pia6821_chip2_set_porta_input(0, 0x55);
    EXPECT_EQ(pia6821_chip2_get_porta_input(0), 0);
    EXPECT_EQ(pia6821_chip2_read(1), 0);
    EXPECT_TRUE(events.empty());
}

}  // namespace
