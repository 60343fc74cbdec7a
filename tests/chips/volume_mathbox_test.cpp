// Electronic volume control and math box in the test machine's map: control and gain bytes with
// their reports, the level tables, the reset line; the math box's loads and computations.
#include <cmath>
#include <utility>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/mathbox.h"
#include "chips/volume.h"

namespace {

// ---- electronic volume control --------------------------------------------------------------------

constexpr u32 VOLUME = 0x4700;      // +0 control byte, +1 gain byte (chip 0)

using Change = std::pair<int, int>;
std::vector<Change> changes;
void volume_changed(int channel, int percent) { changes.push_back({channel, percent}); }
const VolumeControlInterface volume_intf = {volume_changed};

void volume_w(u32 offset, u32 data) { volume_control_write(0, (int)data, offset == 0); }

class VolumeTest : public ChipMachine {
protected:
    void SetUp() override
    {
        ChipMachine::SetUp();
        write_rows = {{VOLUME, VOLUME + 1, volume_w}};
        game_init = [] { volume_control_start(0, &volume_intf); };
        start();
        changes.clear();
    }
    static testcpu::Step write(int cycles, u32 address, int data)
    {
        return {cycles, [=] { testcpu::write(address, data); }};
    }
};

TEST_F(VolumeTest, ControlAndGainBytesReportEachChange)
{
    std::vector<float> db;
    auto note_db = [&] { db.push_back(volume_control_gain_db(0, 1)); };
    testcpu::script(0, {write(10, VOLUME, 0x05),       // channel 1 on: unchanged, no report
                        write(1, VOLUME + 1, 0x00),    // -31.5 dB
                        {1, note_db},
                        write(1, VOLUME + 1, 0x00),    // the same again: no report
                        write(1, VOLUME + 1, 0xC0),    // bits above 5 dropped: the same
                        write(1, VOLUME, 0x01),        // muted
                        {1, note_db},
                        write(1, VOLUME, 0x1D),        // -32 dB wins over 0 dB
                        {1, note_db},
                        write(1, VOLUME, 0x0D),        // 0 dB whatever the gain
                        write(1, VOLUME, 0x05),        // the stored gain again
                        write(1, VOLUME, 0x06),        // channel 2 selected
                        write(1, VOLUME + 1, 0x3E)});  // -0.5 dB on channel 2
    run_for(0.001);
    EXPECT_EQ(changes, (std::vector<Change>{{1, 2}, {1, 0}, {1, 2}, {1, 100}, {1, 2}, {2, 94}}));
    EXPECT_EQ(db, (std::vector<float>{-31.5f, -256.0f, -32.0f}));
    EXPECT_EQ(volume_control_gain_percent(0, 1), 2);
    EXPECT_EQ(volume_control_gain_percent(0, 2), 94);
}

TEST_F(VolumeTest, ResetLineHoldsEveryChannelAtZeroDecibels)
{
    volume_control_write(0, 0x04, 1);
    volume_control_write(0, 0x20, 0);       // channel 0: index 31
    volume_control_write(0, 0x03, 1);       // channel 3 muted
    changes.clear();
    volume_control_reset_line(0, 0);
    volume_control_write(0, 0x01, 1);       // lost: held in reset
    volume_control_write(0, 0x00, 0);
    volume_control_reset_line(0, 1);        // released: nothing changes by itself
    EXPECT_EQ(changes, (std::vector<Change>{{0, 100}, {3, 100}}));
    for (int ch = 0; ch < 4; ch++)
        EXPECT_FLOAT_EQ(volume_control_gain_db(0, ch), 0.0f);
}

TEST_F(VolumeTest, LevelTableIsTheListedPercentages)
{
    volume_control_write(0, 0x04, 1);
    for (int gain = 0x3F; gain >= 0; gain--) {
        int k = gain ^ 0x3F;
        SCOPED_TRACE(k);
        volume_control_write(0, gain, 0);
        int percent = volume_control_gain_percent(0, 0);
        double exact = 100.0 * std::pow(10.0, -k / 40.0);
        EXPECT_LE(percent, exact + 1e-9);        // rounded down
        EXPECT_GT(percent + 1, exact + 1e-9);
        EXPECT_FLOAT_EQ(volume_control_gain_db(0, 0), -0.5f * (float)k);
    }
    const int listed[] = {100, 94, 89, 84, 79, 74, 70, 66, 63, 59};
    for (int k = 0; k < 10; k++) {
        volume_control_write(0, k ^ 0x3F, 0);
        EXPECT_EQ(volume_control_gain_percent(0, 0), listed[k]);
    }
    volume_control_write(0, 40 ^ 0x3F, 0);
    EXPECT_EQ(volume_control_gain_percent(0, 0), 10);   // exactly 10, not 9
    volume_control_write(0, 0x14, 1);                    // -32 dB
    EXPECT_EQ(volume_control_gain_percent(0, 0), 2);
    volume_control_write(0, 0x00, 1);                    // muted
    EXPECT_EQ(volume_control_gain_percent(0, 0), 0);
}

TEST(VolumeControl, StartOnAFreshChipReportsNothing)
{
    changes.clear();
    volume_control_start(3, &volume_intf);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(volume_control_gain_percent(3, 0), 100);
}

TEST(VolumeControl, ChipsNotStartedAndChannelsOutOfRangeReadZero)
{
    changes.clear();
    const VolumeControlInterface no_routine = {nullptr};
    volume_control_start(2, &no_routine);
    volume_control_start(2, nullptr);
    volume_control_start(4, &volume_intf);
    volume_control_start(-1, &volume_intf);
    for (int chip : {2, 4, -1}) {
        volume_control_write(chip, 0x01, 1);
        volume_control_reset_line(chip, 0);
        EXPECT_EQ(volume_control_gain_percent(chip, 0), 0);
        EXPECT_FLOAT_EQ(volume_control_gain_db(chip, 0), 0.0f);
    }
    volume_control_start(1, &volume_intf);
    EXPECT_EQ(volume_control_gain_percent(1, 4), 0);
    EXPECT_EQ(volume_control_gain_percent(1, -1), 0);
    EXPECT_TRUE(changes.empty());
}

// ---- math box -----------------------------------------------------------------------------------

constexpr u32 MATHBOX = 0x4800;     // 32 commands
constexpr u32 STATUS = 0x4820, RESULT_LO = 0x4821, RESULT_HI = 0x4822;

struct Load {
    int command, data;
};
struct MathCase {
    const char *what;
    std::vector<Load> loads;    // commands, in order; the last one's result is checked
    int result;
};

class MathBoxTest : public ChipMachine {
protected:
    void SetUp() override
    {
        ChipMachine::SetUp();
        read_rows = {{STATUS, STATUS, math_box_status_read}, {RESULT_LO, RESULT_LO, math_box_result_lo_read},
                     {RESULT_HI, RESULT_HI, math_box_result_hi_read}};
        write_rows = {{MATHBOX, MATHBOX + 31, math_box_command_write}};
        start();
    }
    // Runs the commands through the CPU's writes; returns the result as the CPU reads it.
    int run(const std::vector<Load> &loads)
    {
        int result = -1;
        std::vector<testcpu::Step> steps;
        for (const Load &l : loads)
            steps.push_back({1, [=] { testcpu::write(MATHBOX + l.command, l.data); }});
        steps.push_back({1, [&] {
            result = testcpu::read(RESULT_LO) | testcpu::read(RESULT_HI) << 8;
            EXPECT_EQ(testcpu::read(STATUS), 0);
        }});
        testcpu::script(0, steps);
        run_for(0.001);
        return result;
    }
};

// Loads of a 16-bit register through its low and high commands.
std::vector<Load> word(int low_command, int value) { return {{low_command, value & 0xFF}, {low_command + 1, (value >> 8) & 0xFF}}; }
std::vector<Load> join(std::initializer_list<std::vector<Load>> parts)
{
    std::vector<Load> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Step C of command 0x14: RB:RA divided by R7 in R6 + 1 = 16 steps.
std::vector<Load> divide(int rb, int ra, int r7)
{
    return join({{{0x0C, 15}}, word(0x15, r7), word(0x0F, rb), word(0x0D, ra), {{0x14, 0}}});
}

TEST_F(MathBoxTest, CommandTable)
{
    const MathCase cases[] = {
        {"R0 load", word(0x00, 0x1234), 0x1234},
        {"R6 load is not sign-extended", {{0x0C, 0x80}}, 0x0080},
        {"0x14: 1:0000 / 0100", divide(0x0001, 0x0000, 0x0100), 0x0080},
        {"0x14: 0:1000 / 0100", divide(0x0000, 0x1000, 0x0100), 0x0008},
        {"0x14: divisor 0", divide(0x0000, 0x0100, 0x0000), 0xFFFF},
        {"0x14: negative divisor", divide(0x0001, 0x0000, 0xFF00), 0xFF80},
        {"0x14: negative high word, zero low word", divide(0xFFFF, 0x0000, 0x0100), 0x0000},
        // Step A: R0 x R4 - R1 x R5, upper 16 bits.
        {"0x0B rotation, first part", join({word(0x00, 0x4000), word(0x02, 0x2000), word(0x04, 0), word(0x06, 0),
                                              word(0x08, 0x4000), {{0x0A, 0}, {0x0B, 0}}}),
         0x1000},
        {"0x17 reads R7", {{0x17, 0}}, 0x1000},
        // RF stays negative after 0x0B: 0x12 stops after step B (R1 x R4 + R0 x R5).
        {"0x12 after 0x0B", {{0x12, 0}}, 0x0800},
        // 0x11: A, B and C in a row: (R1 x R4 + R0 x R5) / (R0 x R4 - R1 x R5), halved.
        {"0x11 whole chain", join({word(0x00, 0x4000), word(0x02, 0), word(0x04, 0), word(0x06, 0),
                                     word(0x08, 0x4000), {{0x0C, 15}, {0x0A, 0x00}, {0x11, 0x20}}}),
         0x4000},
        {"step E 3, 8", join({word(0x04, 3), word(0x06, 8), {{0x1E, 0}}}), 8},
        {"step E 16, 40", join({word(0x04, 16), word(0x06, 40), {{0x1E, 0}}}), 46},
        // 0x1D: R2 = |4 - 30| = 26, R3 = |40 - 0|: 40 + 26/4 + 26/8.
        {"0x1D differences", join({word(0x00, 30), word(0x02, 0), word(0x04, 4), {{0x06, 40}, {0x1D, 0}}}), 49},
        // Step D: two halvings from (0, 0) toward (100, 40) with RB far below.
        {"0x1C bisection", join({word(0x08, 0), word(0x15, 100), word(0x1A, 40), word(0x0F, 0xFC18),
                                   {{0x0C, 1}, {0x0A, 0}, {0x1C, 0}}}),
         10},
        {"0x1F leaves the result", join({word(0x00, 0x5555), {{0x1F, 0}}}), 0x5555},
    };
    for (const MathCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.loads), c.result);
    }
    EXPECT_TRUE(fakes::logged("math box function 0x1f"));
    math_box_command_write(32, 0x12);   // no such command
    EXPECT_EQ(math_box_result_lo_read(0), 0x55);
    EXPECT_EQ(math_box_result_hi_read(0), 0x55);
}

}  // namespace
