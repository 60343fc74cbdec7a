// High-score saver on a machine with two RAM CPUs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "oslayer/fileio.h"
#include "romset/hiscore.h"
#include "romset/fakes.h"

using namespace romset_test;

namespace {

const char *kDatabase =
    "; high-score table descriptions\n"
    "other:\n"
    "0:0010:04:00:ff\n"
    "tstgame:\n"
    "sharer:\n"
    "0:0100:08:00:ff\n"
    "8:0100:04:00:ff\n"            // CPU 8: no such CPU
    "2:0100:04:00:ff\n"            // CPU 2: this machine has two
    "0:0200:0:00:ff\n"             // length 0
    "0:fff0:20:00:ff\n"            // runs past the 64 KB space
    "0:0000:fffffffff:00:ff\n"     // absurd length
    "1:0200:3\n"                   // three fields: markers 0 and 0
    "not a range\n"
    "0:0300:04:00:ff\n";           // after the block: never read

class Hiscores : public ::testing::Test {
  protected:
    std::string t, old_cwd;
    void SetUp() override {
        reset();
        t = temp_folder();
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_EQ(chdir(t.c_str()), 0);
        set_path(&hiscore_directory, t + "/hi");
        std::string db = kDatabase;
        write_file(t + "/hiscore.dat", std::vector<u8>(db.begin(), db.end()));
    }
    void TearDown() override {
        hiscore_free_ranges();
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
    }
    // The game sets up its table: the markers and some scores.
    static void game_initialises(u8 first_score) {
        for (int i = 0; i < 8; i++) cpu_ram[0][0x100 + i] = u8(first_score + i);
        cpu_ram[0][0x100] = 0x00;
        cpu_ram[0][0x107] = 0xff;
        cpu_ram[1][0x200] = 0;
        cpu_ram[1][0x201] = first_score;
        cpu_ram[1][0x202] = 0;
    }
};

int count(const HiscoreRange *r) {
    int n = 0;
    for (; r; r = r->next) n++;
    return n;
}

}  // namespace

TEST_F(Hiscores, RangesAreReadAndBadOnesRefused) {
    hiscore_read_ranges("tstgame");
    const HiscoreRange *r = hiscore_ranges();
    ASSERT_EQ(count(r), 2);
    EXPECT_EQ(r->cpu, 0);
    EXPECT_EQ(r->address, 0x100);
    EXPECT_EQ(r->length, 8);
    EXPECT_EQ(r->start_value, 0x00);
    EXPECT_EQ(r->end_value, 0xff);
    EXPECT_EQ(r->next->cpu, 1);
    EXPECT_EQ(r->next->length, 3);
    EXPECT_EQ(r->next->start_value, 0);
    EXPECT_EQ(r->next->end_value, 0);
    int refused = 0;
    for (const std::string &l : log_lines)
        if (l.find("refused") != std::string::npos) refused++;
    EXPECT_EQ(refused, 5);

    hiscore_read_ranges("sharer");   // a second game name of the same block
    EXPECT_EQ(count(hiscore_ranges()), 2);
    hiscore_read_ranges("other");
    EXPECT_EQ(count(hiscore_ranges()), 1);
    hiscore_read_ranges("tstgam");   // a prefix is no match
    EXPECT_EQ(hiscore_ranges(), nullptr);
    hiscore_read_ranges("nogame");
    EXPECT_EQ(hiscore_ranges(), nullptr);
}

// Lines are read 47 characters at a time: the rest of a longer line is dropped, never read as
// a line of its own that could open a block or add a range.
TEST_F(Hiscores, OverLongLinesAreCutNotSplit) {
    auto pad = [](std::string text, size_t length) { return text + std::string(length - text.size(), ' '); };
    const std::string db = "longgame:\n" +
                           pad("0:0100:04:00:ff", 47) + "0:0300:04:00:ff\n" +   // the tail is no range
                           pad("1:0180:04:00:ff", 47) + "\n" +                   // exactly 47, then its newline
                           "0:0200:02:00:ff\n" +
                           "; " + std::string(45, 'x') + "ghost:\n" +           // the tail opens no block
                           "0:0500:02:00:ff\n";
    write_file(t + "/hiscore.dat", std::vector<u8>(db.begin(), db.end()));
    hiscore_read_ranges("longgame");
    std::vector<int> addresses;
    for (const HiscoreRange *r = hiscore_ranges(); r; r = r->next) addresses.push_back(r->address);
    EXPECT_EQ(addresses, (std::vector<int>{0x100, 0x180, 0x200}));
    hiscore_read_ranges("ghost");
    EXPECT_EQ(hiscore_ranges(), nullptr);
}

// A save whose file cannot be created loses the scores: it says so in the log.
TEST_F(Hiscores, ASaveThatCannotOpenItsFileIsLogged) {
    write_file(t + "/blocked", {0});
    set_path(&hiscore_directory, t + "/blocked/hi");
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    game_initialises(0x40);
    hiscore_poll();
    log_lines.clear();
    hiscore_finish();
    EXPECT_TRUE(log_contains(t + "/blocked/hi/tstgame.hi could not be written: this run's high scores are not saved\n"));
}

TEST_F(Hiscores, ArmPollFinishAndRoundTrip) {
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    EXPECT_EQ(cpu_ram[0][0x100], 0xff);
    EXPECT_EQ(cpu_ram[0][0x107], 0x00);
    EXPECT_EQ(cpu_ram[1][0x200], 0xff);
    EXPECT_EQ(cpu_ram[1][0x202], 0xff);
    hiscore_poll();
    EXPECT_EQ(hiscore_loaded(), 0);

    game_initialises(0x40);
    hiscore_poll();   // no file yet: loading is attempted, saving enabled
    EXPECT_EQ(hiscore_loaded(), 1);
    cpu_ram[0][0x103] = 0x99;   // a new high score
    hiscore_finish();
    EXPECT_EQ(hiscore_ranges(), nullptr);
    std::vector<u8> saved = read_file(t + "/hi/tstgame.hi");
    EXPECT_EQ(saved, (std::vector<u8>{0x00, 0x41, 0x42, 0x99, 0x44, 0x45, 0x46, 0xff, 0x00, 0x40, 0x00}));

    // the next run: the game sets up its defaults, then the saved table comes back
    std::memset(cpu_ram, 0, sizeof cpu_ram);
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    game_initialises(0x10);
    hiscore_poll();
    EXPECT_EQ(cpu_ram[0][0x103], 0x99);
    EXPECT_EQ(cpu_ram[1][0x201], 0x40);
    EXPECT_EQ(selected_cpu, 0);   // CPU 0's context is selected again after touching CPU 1
    hiscore_finish();
    EXPECT_EQ(read_file(t + "/hi/tstgame.hi"), saved);
}

TEST_F(Hiscores, AGameThatNeverSetsUpItsTableNeverLoadsOrSaves) {
    write_file(t + "/hi/tstgame.hi", {1, 2, 3});
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    for (int frame = 0; frame < 3; frame++) hiscore_poll();
    hiscore_finish();
    EXPECT_EQ(read_file(t + "/hi/tstgame.hi"), (std::vector<u8>{1, 2, 3}));
}

TEST_F(Hiscores, AShortFileLoadsWhatItHas) {
    write_file(t + "/hi/tstgame.hi", {0x00, 0x77, 0x78});
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    game_initialises(0x20);
    hiscore_poll();
    EXPECT_EQ(cpu_ram[0][0x101], 0x77);
    EXPECT_EQ(cpu_ram[0][0x102], 0x78);
    EXPECT_EQ(cpu_ram[0][0x103], 0x23);   // the game's own value stays
    EXPECT_EQ(cpu_ram[1][0x201], 0x20);
}

TEST_F(Hiscores, NothingIsSavedWhileHighScoresAreRefused) {
    hiscore_read_ranges("tstgame");
    hiscore_arm();
    game_initialises(0x30);
    hiscore_allowed_value = 0;
    hiscore_poll();
    log_lines.clear();
    hiscore_finish();
    EXPECT_FALSE(file_exists(t + "/hi/tstgame.hi"));
    EXPECT_FALSE(log_contains("hiscore: cannot write"));   // refused on purpose, not a failure
}

TEST_F(Hiscores, ByteAccessGoesThroughTheCpusSpaceAndRestoresTheSelection) {
    fake_active_cpu = 0;
    cpu_space_write_byte(1, 0x1234, 0x1ab);
    EXPECT_EQ(cpu_ram[1][0x1234], 0xab);
    EXPECT_EQ(selected_cpu, 0);
    EXPECT_EQ(cpu_space_read_byte(1, 0x1234), 0xab);
    EXPECT_EQ(selected_cpu, 0);
    fake_active_cpu = 1;
    cpu_space_write_byte(1, 0x10, 5);
    EXPECT_EQ(selected_cpu, 1);
    EXPECT_EQ(cpu_space_read_byte(2, 0x10), 0);   // no such CPU: nothing happens
    cpu_space_write_byte(7, 0x10, 5);
}
