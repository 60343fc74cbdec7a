// Save states through the real file-access layer, in a temporary state folder: one file per
// slot, a byte-identical round trip, refused files on disk, and no half-written file left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/saved_files.h"
#include "oslayer/fileio.h"
#include "core/state.h"

// The file layer asks this before opening high-score files; none are opened here.
int hiscore_allowed(void) { return 1; }

namespace {

std::string folder;

std::vector<u8> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<u8> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

struct Vars {
    u8 ram[7];
    u16 pc;
    int counter;
};
Vars vars;

void register_vars(Vars *v) {
    state_save_select_tag(0);
    state_save_add_u8("memory", 0, "ram", v->ram, 7);
    state_save_add_int("cpu", 0, "counter", &v->counter);
    state_save_select_tag(1);
    state_save_add_u16("m6809", 0, "PC", &v->pc, 1);
    state_save_select_tag(0);
}

int save(char slot) {
    FakeFileHandle *file = state_slot_open("dozerod", slot, 1);
    if (!file)
        return -1;
    int result = state_save_save_begin(file);
    for (int tag = 0; tag < 2; tag++) {
        state_save_select_tag(tag);
        state_save_store_tag();
    }
    state_save_select_tag(0);
    result |= state_save_write_file();
    result |= state_slot_close(file);
    return result;
}

int load(char slot) {
    FakeFileHandle *file = state_slot_open("dozerod", slot, 0);
    if (!file)
        return -1;
    int result = state_save_read_file(file);
    if (result == 0) {
        for (int tag = 0; tag < 2; tag++) {
            state_save_select_tag(tag);
            state_save_restore_tag();
        }
        state_save_select_tag(0);
        state_save_drop_buffer();
    }
    state_slot_close(file);
    return result;
}

DriverEntry drv;

class StateDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zovi_state_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        free(state_directory);
        state_directory = strdup(folder.c_str());
        fakes::reset();
        state_registry_clear();
        drv = DriverEntry{};
        drv.name = "dozerod";
        memset(Machine, 0, sizeof *Machine);
        Machine->driver = &drv;
        Machine->sample_rate = 44100;
        memset(&vars, 0, sizeof vars);
        register_vars(&vars);
    }
    void TearDown() override {
        state_registry_clear();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string slot_path(char slot) { return folder + "/dozerod-" + slot + ".sta"; }
};

TEST_F(StateDisk, RoundTripInAFreshRunIsByteIdentical) {
    for (int i = 0; i < 7; i++)
        vars.ram[i] = static_cast<u8>(i * 3);
    vars.pc = 0xbeef;
    vars.counter = -7;
    ASSERT_EQ(0, save('1'));
    std::vector<u8> first = read_file(slot_path('1'));
    ASSERT_EQ(24u + 7 + 4 + 2, first.size());
    EXPECT_EQ(0, memcmp("ZOVISAVE", first.data(), 8));
    EXPECT_TRUE(saved_files::temporaries_in(folder).empty());

    state_registry_clear();
    static Vars fresh;
    register_vars(&fresh);
    ASSERT_EQ(0, load('1'));
    EXPECT_EQ(0xbeef, fresh.pc);
    EXPECT_EQ(-7, fresh.counter);
    EXPECT_EQ(18, fresh.ram[6]);
    ASSERT_EQ(0, save('1'));
    EXPECT_EQ(first, read_file(slot_path('1')));
}

TEST_F(StateDisk, EverySlotHasItsOwnFile) {
    vars.pc = 1;
    ASSERT_EQ(0, save('1'));
    vars.pc = 2;
    ASSERT_EQ(0, save('a'));
    EXPECT_TRUE(exists(slot_path('1')));
    EXPECT_TRUE(exists(slot_path('a')));
    ASSERT_EQ(0, load('1'));
    EXPECT_EQ(1, vars.pc);
    ASSERT_EQ(0, load('a'));
    EXPECT_EQ(2, vars.pc);
}

TEST_F(StateDisk, TruncatedOrForeignFileOnDiskIsRefused) {
    vars.pc = 0x1111;
    ASSERT_EQ(0, save('1'));
    std::vector<u8> good = read_file(slot_path('1'));
    std::vector<std::vector<u8>> bad = {
        std::vector<u8>(good.begin(), good.end() - 1),
        std::vector<u8>(good.begin(), good.begin() + 20),
        std::vector<u8>(good.size(), 0x41),
    };
    for (const std::vector<u8> &bytes : bad) {
        write_file(slot_path('1'), bytes);
        vars.pc = 0x2222;
        fakes::popups.clear();
        EXPECT_EQ(1, load('1'));
        EXPECT_EQ(0x2222, vars.pc);
        EXPECT_EQ(1u, fakes::popups.size());
        EXPECT_EQ(bytes, read_file(slot_path('1')));   // a refused load does not touch the file
    }
}

TEST_F(StateDisk, FailedSaveLeavesTheGoodFileAndNoTemporary) {
    vars.pc = 0x3333;
    ASSERT_EQ(0, save('1'));
    std::vector<u8> good = read_file(slot_path('1'));

    static u32 huge;
    state_save_add_u32("zzz", 0, "huge", &huge, 0x40000000u);   // no buffer can hold it
    EXPECT_NE(0, save('1'));
    EXPECT_EQ(good, read_file(slot_path('1')));
    EXPECT_TRUE(saved_files::temporaries_in(folder).empty());
}

// A disk that fills up only when the last buffered bytes go out, at the close: the save is
// reported as failed and the earlier file stays. The few bytes of a save are buffered, so a
// disk that takes no more than 8 of them refuses the rest when they are flushed.
TEST_F(StateDisk, SaveFailingOnlyAtTheCloseIsReported) {
    vars.pc = 0x4444;
    ASSERT_EQ(0, save('1'));
    std::vector<u8> good = read_file(slot_path('1'));
    vars.pc = 0x5555;
    fakes::popups.clear();
    {
        saved_files::DiskFullAfter full(8);
        EXPECT_NE(0, save('1'));
    }
    ASSERT_EQ(1u, fakes::popups.size());
    EXPECT_EQ("Error: Unable to write the save file", fakes::popups[0]);
    EXPECT_EQ(good, read_file(slot_path('1')));
    EXPECT_TRUE(saved_files::temporaries_in(folder).empty());   // the temporary is gone
}

}  // namespace
