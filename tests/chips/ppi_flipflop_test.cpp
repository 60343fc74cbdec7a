// 8255 PPI in the test machine's map (mode words, port C bit set/reset, unmapped chips and
// registers) and the D flip-flop's truth table.
#include <string>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/ppi8255.h"
#include "chips/ttl7474.h"

namespace {

constexpr u32 PPI0 = 0x4300;
constexpr u32 PPI1 = 0x4304;
constexpr u32 PPI2 = 0x4308;    // mapped, but beyond the configured count

std::vector<std::string> events;
int port_c_input = 0xAB;

void note(const char *what, u32 value)
{
    char text[32];
    snprintf(text, sizeof text, "%s:%02X", what, (unsigned)value);
    events.push_back(text);
}
int read_a(u32) { note("ra", 0x11); return 0x11; }
int read_b(u32) { note("rb", 0x22); return 0x22; }
int read_c(u32) { note("rc", (u32)port_c_input); return port_c_input; }
void write_a(u32, u32 data) { note("wa", data); }
void write_b(u32, u32 data) { note("wb", data); }
void write_c(u32, u32 data) { note("wc", data); }

class PpiTest : public ChipMachine {
protected:
    Ppi8255Interface intf{};
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        events.clear();
        port_c_input = 0xAB;
        intf.count = 2;
        intf.port_a_read[0] = read_a;
        intf.port_b_read[0] = read_b;
        intf.port_c_read[0] = read_c;
        intf.port_a_write[0] = write_a;
        intf.port_b_write[0] = write_b;
        intf.port_c_write[0] = write_c;     // chip 1 has no handlers
        read_rows = {{PPI0, PPI0 + 3, ppi8255_chip0_read}, {PPI1, PPI1 + 3, ppi8255_chip1_read},
                     {PPI2, PPI2 + 3, ppi8255_chip2_read}};
        write_rows = {{PPI0, PPI0 + 3, ppi8255_chip0_write}, {PPI1, PPI1 + 3, ppi8255_chip1_write},
                      {PPI2, PPI2 + 3, ppi8255_chip2_write}};
        game_init = [this] { ppi8255_configure(&intf); };
        start();
    }
    static testcpu::Step write(int cycles, u32 address, int data)
    {
        return {cycles, [=] { testcpu::write(address, data); }};
    }
    testcpu::Step read(int cycles, u32 address)
    {
        return {cycles, [this, address] { seen.push_back(testcpu::read(address)); }};
    }
    void run(std::vector<testcpu::Step> steps)
    {
        testcpu::script(0, std::move(steps));
        run_for(0.001);
    }
};

TEST_F(PpiTest, AfterConfigurationEveryPortIsAnInput)
{
    run({read(10, PPI0), write(1, PPI0, 0x12), read(1, PPI0 + 3)});
    EXPECT_EQ(seen, (std::vector<int>{0x11, 0xFF}));   // the control register reads 0xFF
    EXPECT_EQ(events, (std::vector<std::string>{"ra:11", "wa:FF"}));
}

struct ModeCase {
    int mode;
    std::vector<std::string> sent;      // what the mode word sends A, B, C
    std::vector<std::string> reads;     // what reads of A, B and C call
    std::vector<int> values;            // and return
};

TEST_F(PpiTest, ModeWordsSetDirectionsAndClearTheLatches)
{
    const ModeCase cases[] = {
        {0x9B, {"wa:FF", "wb:FF", "wc:FF"}, {"ra:11", "rb:22", "rc:AB"}, {0x11, 0x22, 0xAB}},
        {0x80, {"wa:00", "wb:00", "wc:00"}, {}, {0x00, 0x00, 0x00}},
        {0x88, {"wa:00", "wb:00", "wc:F0"}, {"rc:AB"}, {0x00, 0x00, 0xA0}},
        {0x91, {"wa:FF", "wb:00", "wc:0F"}, {"ra:11", "rc:AB"}, {0x11, 0x00, 0x0B}},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        ppi8255_write(0, 0, 0x5A);   // latches set before the mode word
        ppi8255_write(0, 2, 0x5A);
        events.clear();
        testcpu::write(PPI0 + 3, c.mode);
        EXPECT_EQ(events, c.sent);
        events.clear();
        std::vector<int> values;
        for (int port = 0; port < 3; port++)
            values.push_back(testcpu::read(PPI0 + port));
        EXPECT_EQ(events, c.reads);
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(PpiTest, PortCHalvesAndBitSetReset)
{
    run({write(10, PPI0 + 3, 0x88),        // C upper half input, the rest outputs
         write(1, PPI0 + 2, 0x05),         // sends 0xF5
         read(1, PPI0 + 2),                // 0xAB's upper half, the latch's lower half
         write(1, PPI0 + 3, 0x07),         // bit 3 set
         write(1, PPI0 + 3, 0x06),         // and cleared
         write(1, PPI0 + 3, 0x01)});       // bit 0 set
    EXPECT_EQ(seen, (std::vector<int>{0xA5}));
    EXPECT_EQ(events, (std::vector<std::string>{"wa:00", "wb:00", "wc:F0", "wc:F5", "rc:AB", "wc:FD",
                                                "wc:F5", "wc:F5"}));
}

TEST_F(PpiTest, UnsupportedModesRunAsModeZero)
{
    testcpu::write(PPI0 + 3, 0xA0);
    EXPECT_TRUE(fakes::logged("8255 chip 0: Setting an unsupported mode!"));
    events.clear();
    EXPECT_EQ(testcpu::read(PPI0), 0);
    EXPECT_EQ(testcpu::read(PPI0 + 1), 0);
    EXPECT_EQ(testcpu::read(PPI0 + 2), 0);
    EXPECT_TRUE(events.empty());     // all outputs: no reader called
}

TEST_F(PpiTest, UnmappedChipsRegistersAndMissingHandlers)
{
    EXPECT_EQ(testcpu::read(PPI2), 0);
    EXPECT_TRUE(fakes::logged("Attempting to read an unmapped 8255 chip"));
    testcpu::write(PPI2, 1);
    EXPECT_TRUE(fakes::logged("Attempting to write an unmapped 8255 chip"));
    for (int chip : {-1, 4, 100}) {
        EXPECT_EQ(ppi8255_read(chip, 0), 0);
        ppi8255_write(chip, 0, 0);
    }
    EXPECT_EQ(ppi8255_read(0, 4), 0);
    EXPECT_TRUE(fakes::logged("Attempting to read an invalid 8255 register"));
    ppi8255_write(0, -1, 0);
    EXPECT_TRUE(fakes::logged("Attempting to write an invalid 8255 register"));
    EXPECT_TRUE(events.empty());

    // Chip 1 has no handlers.
    EXPECT_EQ(testcpu::read(PPI1), 0);
    EXPECT_TRUE(fakes::logged("8255 chip 1: Port A is being read but has no handler.  PC: "));
    EXPECT_EQ(testcpu::read(PPI1 + 2), 0xFF);
    testcpu::write(PPI1 + 1, 0x12);
    EXPECT_TRUE(fakes::logged("8255 chip 1: Port B is being written to but has no handler."));
    EXPECT_TRUE(fakes::logged(" - FF"));
    fakes::log_lines.clear();
    testcpu::write(PPI1 + 3, 0x80);         // missing handlers skipped silently
    EXPECT_TRUE(fakes::log_lines.empty());

    // A handler set after configuration takes over.
    ppi8255_set_port_b_write(1, write_b);
    testcpu::write(PPI1 + 1, 0x34);
    EXPECT_EQ(events, (std::vector<std::string>{"wb:34"}));
}

// ---- D flip-flop --------------------------------------------------------------------------------

int changes;
void on_change() { changes++; }
const DFlipFlopInterface flipflop_intf = {on_change};

struct FlipFlopStep {
    int clear, preset, clock, d;
    int q, q_inverted, calls;
};

TEST(DFlipFlop, TruthTableOfA7474)
{
    changes = 0;
    dflipflop_configure(1, &flipflop_intf);
    EXPECT_EQ(dflipflop_read_q(1), -1);
    EXPECT_EQ(dflipflop_read_q_inverted(1), -1);
    const FlipFlopStep steps[] = {
        {-1, -1, 0, -1, -1, -1, 0},     // the clock starts high: it must fall first
        {-1, -1, 1, -1, 1, 0, 1},       // rising edge: Q = d (1)
        {-1, -1, -1, -1, 1, 0, 0},      // nothing given: nothing changes
        {-1, -1, 0, 0, 1, 0, 0},        // d 0, clock low
        {-1, -1, 1, -1, 0, 1, 1},       // rising edge: Q = 0
        {-1, 1, -1, -1, 1, 0, 1},       // preset
        {1, -1, -1, -1, 1, 1, 1},       // preset and clear: both high
        {-1, 0, -1, -1, 0, 1, 1},       // clear alone
        {-1, -1, 0, 1, 0, 1, 0},        // clock falls while clear holds
        {-1, -1, 1, -1, 0, 1, 0},       // and rises: no edge while clear is asserted
        {0, -1, -1, -1, 0, 1, 0},       // released: the outputs stay
        {-1, -1, 1, -1, 0, 1, 0},       // still high: no edge
        {-1, -1, 0, -1, 0, 1, 0},
        {-1, -1, 1, -1, 1, 0, 1},       // a new rising edge loads d (1)
    };
    int i = 0;
    for (const FlipFlopStep &s : steps) {
        SCOPED_TRACE(i++);
        int before = changes;
        dflipflop_set_inputs(1, s.clear, s.preset, s.clock, s.d);
        EXPECT_EQ(dflipflop_read_q(1), s.q);
        EXPECT_EQ(dflipflop_read_q_inverted(1), s.q_inverted);
        EXPECT_EQ(changes - before, s.calls);
    }
}

TEST(DFlipFlop, IndicesOutOfRangeOrNotConfiguredDoNothing)
{
    changes = 0;
    dflipflop_configure(4, &flipflop_intf);
    dflipflop_configure(-1, &flipflop_intf);
    dflipflop_configure(2, nullptr);
    const DFlipFlopInterface no_routine = {nullptr};
    dflipflop_configure(3, &no_routine);
    for (int index : {2, 3, 4, -1, 99}) {
        dflipflop_set_inputs(index, 0, 1, -1, -1);
        EXPECT_EQ(dflipflop_read_q(index), 0);
        EXPECT_EQ(dflipflop_read_q_inverted(index), 0);
    }
    EXPECT_EQ(changes, 0);
}

}  // namespace
