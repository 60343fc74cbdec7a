// Serial EEPROM behind a driver's handler in the test machine's map: commands shifted in by the
// CPU, the data-out stream, the reset delay, the serial buffer's limit, the NVRAM file over two
// runs, and interfaces the chip refuses.
#include <cstring>
#include <string>
#include <vector>

#include "chips/chip_machine.h"
#include "chips/eeprom.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"

namespace {

constexpr u32 EEPROM = 0x4500;      // write: bit 0 data in, bit 1 clock, bit 2 reset released
constexpr int DI = 0x01, CLK = 0x02, CS = 0x04;

// 64 cells of 16 bits, three-bit read, write and erase commands.
const EepromInterface intf93 = {6, 16, "110", "101", "111", "100000000", "100110000", 0};
const EepromInterface intf93_multi = {6, 16, "110", "101", "111", "100000000", "100110000", 1};

void eeprom_w(u32, u32 data)
{
    serial_eeprom_write_bit(data & DI);
    serial_eeprom_set_reset_line((data & CS) ? 0 : 1);
    serial_eeprom_set_clock_line((data & CLK) ? 1 : 0);
}
int eeprom_r(u32) { return serial_eeprom_read_bit(); }

std::string bits(int value, int count)
{
    std::string out;
    for (int i = count - 1; i >= 0; i--)
        out += ((value >> i) & 1) ? '1' : '0';
    return out;
}

const u8 defaults[4] = {0xA5, 0xA5, 0x5A, 0x5A};

// The driver's NVRAM hook.
void on_nvram(FakeFileHandle *file, int write)
{
    if (write)
        serial_eeprom_save(file);
    else if (file)
        serial_eeprom_load(file);
    else
        serial_eeprom_set_data(defaults, sizeof defaults);
}

class EepromTest : public ChipMachine {
protected:
    const EepromInterface *intf = &intf93;
    std::vector<int> seen;

    void SetUp() override
    {
        ChipMachine::SetUp();
        read_rows = {{EEPROM, EEPROM, eeprom_r}};
        write_rows = {{EEPROM, EEPROM, eeprom_w}};
        game_init = [this] { serial_eeprom_setup(intf); };
        start();
        // The chip's record is static and set-up keeps the busy count: wait out what an
        // earlier test left, as a fresh program would find it.
        for (int i = 0; i < 8 && serial_eeprom_read_bit() == 0; i++) {
        }
    }

    // The NVRAM transfer of the run sequence (before the run loop: 0; after it: 1).
    static void nvram(int write)
    {
        FakeFileHandle *file = osd_fopen("chipt", nullptr, FT_NVRAM, write);
        on_nvram(file, write);
        if (file)
            osd_file_close(file);
    }
    static std::vector<u8> nvram_file() { return fakes::disk["nvram/chipt.nv"]; }

    // Script steps that clock a bit string in with the chip selected.
    static void shift(std::vector<testcpu::Step> &steps, const std::string &text)
    {
        for (char c : text) {
            int bit = c == '1' ? DI : 0;
            steps.push_back({1, [=] { testcpu::write(EEPROM, CS | bit); }});
            steps.push_back({1, [=] { testcpu::write(EEPROM, CS | CLK | bit); }});
        }
    }
    void read_out(std::vector<testcpu::Step> &steps, int clocks)
    {
        steps.push_back({1, [this] { seen.push_back(testcpu::read(EEPROM)); }});
        for (int i = 0; i < clocks; i++) {
            steps.push_back({1, [] { testcpu::write(EEPROM, CS); }});
            steps.push_back({1, [] { testcpu::write(EEPROM, CS | CLK); }});
            steps.push_back({1, [this] { seen.push_back(testcpu::read(EEPROM)); }});
        }
    }
    static void deselect(std::vector<testcpu::Step> &steps)
    {
        steps.push_back({1, [] { testcpu::write(EEPROM, 0); }});
    }
    void run(std::vector<testcpu::Step> steps)
    {
        testcpu::script(0, std::move(steps));
        run_for(0.001);
    }
    static std::string write_command(int address, int value) { return "101" + bits(address, 6) + bits(value, 16); }
    static std::string read_command(int address) { return "110" + bits(address, 6); }
};

TEST_F(EepromTest, WritesNeedTheUnlockCommand)
{
    std::vector<testcpu::Step> steps;
    shift(steps, write_command(3, 0x1234));     // locked from set-up
    deselect(steps);
    shift(steps, "100110000");                  // unlock
    deselect(steps);
    shift(steps, write_command(3, 0x1234));
    deselect(steps);
    shift(steps, "100000000");                  // lock
    deselect(steps);
    shift(steps, write_command(4, 0x5678));
    deselect(steps);
    shift(steps, "111" + bits(3, 6));           // erase, locked
    run(steps);
    EXPECT_TRUE(fakes::logged("EEPROM write 1234 to address 03"));
    EXPECT_TRUE(fakes::logged("EEPROM unlock"));
    EXPECT_TRUE(fakes::logged("EEPROM lock"));
    EXPECT_TRUE(fakes::logged("EEPROM erase address 03"));
    int refused = 0;
    for (const std::string &line : fakes::log_lines)
        refused += line == "Error: EEPROM is locked\n";
    EXPECT_EQ(refused, 3);
    nvram(1);
    std::vector<u8> file = nvram_file();
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(std::vector<u8>(file.begin() + 6, file.begin() + 10), (std::vector<u8>{0x12, 0x34, 0xFF, 0xFF}));
}

TEST_F(EepromTest, ReadStreamsTheCellMsbFirstAfterALeadingZero)
{
    const u8 cells[6] = {0, 0, 0, 0, 0x12, 0x34};
    serial_eeprom_set_data(cells, sizeof cells);
    std::vector<testcpu::Step> steps;
    shift(steps, read_command(2));
    read_out(steps, 18);
    run(steps);
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1}));
    EXPECT_TRUE(fakes::logged("EEPROM read 1234 from address 02"));
}

TEST_F(EepromTest, ResetDelayAnswersBusyFiveTimes)
{
    std::vector<testcpu::Step> steps;
    steps.push_back({1, [this] { seen.push_back(testcpu::read(EEPROM)); }});   // ready
    shift(steps, "11");
    deselect(steps);                                   // reset, with bits in the buffer
    for (int i = 0; i < 6; i++)
        steps.push_back({1, [this] { seen.push_back(testcpu::read(EEPROM)); }});
    run(steps);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(fakes::logged("EEPROM reset, buffer = 11"));
}

TEST_F(EepromTest, ClockPulsesAndClocksInReset)
{
    serial_eeprom_set_reset_line(1);
    serial_eeprom_write_bit(1);
    serial_eeprom_set_clock_line(0);
    serial_eeprom_set_clock_line(1);           // in reset: ignored
    serial_eeprom_set_reset_line(0);
    // Pulses count as edges although the line stays high: the unlock command.
    for (char c : std::string("100110000")) {
        serial_eeprom_write_bit(c == '1');
        serial_eeprom_set_clock_line(3);
    }
    EXPECT_TRUE(fakes::logged("EEPROM unlock"));
    EXPECT_FALSE(fakes::logged("EEPROM reset, buffer"));
}

TEST_F(EepromTest, TheFortiethBitIsDropped)
{
    std::vector<testcpu::Step> steps;
    shift(steps, std::string(40, '0'));
    deselect(steps);
    run(steps);
    int overflows = 0;
    for (const std::string &line : fakes::log_lines)
        overflows += line == "error: EEPROM serial buffer overflow\n";
    EXPECT_EQ(overflows, 1);
    EXPECT_TRUE(fakes::logged("EEPROM reset, buffer = " + std::string(39, '0') + "\n"));
}

TEST_F(EepromTest, OversizedPresetStaysInsideTheStore)
{
    std::vector<u8> big(4000, 0x77);
    serial_eeprom_set_data(big.data(), (int)big.size());
    serial_eeprom_set_data(nullptr, 10);
    serial_eeprom_set_data(big.data(), -1);
    // The chip's lines and buffer are intact: a read still works.
    std::vector<testcpu::Step> steps;
    shift(steps, read_command(63));
    read_out(steps, 2);
    run(steps);
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1}));     // 0x7777: leading 0, then 0, 1
    nvram(1);
    EXPECT_EQ(nvram_file(), std::vector<u8>(128, 0x77));
}

class EepromMultiTest : public EepromTest {
protected:
    void SetUp() override
    {
        intf = &intf93_multi;
        EepromTest::SetUp();
    }
};

TEST_F(EepromMultiTest, MultiReadGoesOnToTheNextCellAndWraps)
{
    std::vector<u8> cells(128, 0);
    cells[126] = 0x80;      // cell 63: 0x8001
    cells[127] = 0x01;
    cells[0] = 0xC0;        // cell 0: 0xC000
    serial_eeprom_set_data(cells.data(), (int)cells.size());
    std::vector<testcpu::Step> steps;
    shift(steps, read_command(63));
    read_out(steps, 18);
    run(steps);
    std::vector<int> expected = {0, 1};             // leading 0, then 0x8001 from its MSB
    for (int i = 0; i < 14; i++)
        expected.push_back(0);
    expected.push_back(1);
    expected.push_back(1);                          // cell 0 from its MSB: 1, 1
    expected.push_back(1);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(fakes::logged("EEPROM read 8001 from address 3f"));
    EXPECT_TRUE(fakes::logged("EEPROM read c000 from address 00"));
}

TEST_F(EepromTest, CellsSurviveInTheNvramFileOverTwoRuns)
{
    nvram(0);                                       // no file yet: the driver's defaults
    std::vector<testcpu::Step> steps;
    shift(steps, "100110000");
    deselect(steps);
    shift(steps, write_command(5, 0xBEEF));
    deselect(steps);
    run(steps);
    nvram(1);
    stop();

    start();
    seen.clear();
    nvram(0);
    steps.clear();
    shift(steps, read_command(5));
    read_out(steps, 16);
    deselect(steps);
    shift(steps, read_command(0));
    read_out(steps, 16);
    run(steps);
    std::vector<int> expected = {0};
    for (char c : bits(0xBEEF, 16))
        expected.push_back(c - '0');
    expected.push_back(0);
    for (char c : bits(0xA5A5, 16))
        expected.push_back(c - '0');
    EXPECT_EQ(seen, expected);

    // A preset and then a short file: the bytes beyond the file's end keep the preset.
    fakes::disk["nvram/chipt.nv"] = {0x01, 0x02};
    nvram(0);
    const u8 preset[4] = {9, 9, 9, 9};
    serial_eeprom_set_data(preset, 4);
    FakeFileHandle *file = osd_fopen("chipt", nullptr, FT_NVRAM, 0);
    serial_eeprom_load(file);
    osd_file_close(file);
    nvram(1);
    std::vector<u8> saved = nvram_file();
    EXPECT_EQ(std::vector<u8>(saved.begin(), saved.begin() + 6), (std::vector<u8>{1, 2, 9, 9, 0xFF, 0xFF}));
}

struct BadInterface {
    int address_width, data_width;
    bool popup;     // refused as too large (else as a cell width it does not support)
};

bool eeprom_registered()
{
    for (SaveStateModule *m = state_registry_modules(); m; m = m->next)
        if (strcmp(m->name, "eeprom") == 0)
            return true;
    return false;
}

TEST_F(EepromTest, InterfacesThatDoNotFitAreRefusedAndLeaveTheChipInert)
{
    const BadInterface cases[] = {
        {10, 16, true}, {13, 1, true}, {11, 8, true}, {40, 8, true}, {-1, 8, true},
        {4, 0, false}, {4, 17, false}, {4, -3, false}, {4, 32, false},
    };
    for (const BadInterface &c : cases) {
        SCOPED_TRACE(testing::Message() << c.address_width << " x " << c.data_width);
        state_registry_clear();
        fakes::popups.clear();
        fakes::disk.clear();
        const EepromInterface bad = {c.address_width, c.data_width, "110", "101", "111", nullptr, nullptr, 1};
        serial_eeprom_setup(&bad);   // refused: the chip keeps no pointer to it
        EXPECT_EQ(fakes::popups, c.popup ? std::vector<std::string>{"EEPROM larger than eeprom allows"}
                                         : std::vector<std::string>{});
        EXPECT_FALSE(eeprom_registered());
        // Inert: lines and files do nothing, presets are dropped.
        std::vector<u8> big(5000, 0x11);
        serial_eeprom_set_data(big.data(), (int)big.size());
        serial_eeprom_set_reset_line(0);
        for (int i = 0; i < 60; i++) {
            serial_eeprom_write_bit(1);
            serial_eeprom_set_clock_line(3);
        }
        EXPECT_EQ(serial_eeprom_read_bit(), 0);
        nvram(1);
        EXPECT_TRUE(nvram_file().empty());
    }
    serial_eeprom_setup(nullptr);
    EXPECT_EQ(serial_eeprom_read_bit(), 0);

    // The largest stores that fit are taken.
    static const EepromInterface good[] = {{10, 8, "110", nullptr, nullptr, nullptr, nullptr, 0},
                                           {9, 16, "110", nullptr, nullptr, nullptr, nullptr, 0}};
    for (const EepromInterface &g : good) {
        state_registry_clear();
        fakes::popups.clear();
        serial_eeprom_setup(&g);
        EXPECT_TRUE(fakes::popups.empty());
        EXPECT_TRUE(eeprom_registered());
        nvram(1);
        EXPECT_EQ(nvram_file(), std::vector<u8>(1024, 0xFF));
    }
}

}  // namespace
