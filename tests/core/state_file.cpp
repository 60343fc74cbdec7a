// The save-state file: header layout, round trip, refused files, byte swapping, tags, failed
// writes and slot files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "core/state.h"

namespace {

// The variables of a small machine: machine-wide items and one CPU's items under tag 1.
struct Board {
    u8 ram[5];
    u16 pc;
    s32 irq_vector[2];
    int watchdog;
    double clock_scale;
    u8 cpu_regs[3];
};

Board board;
int postloads;
int presaves;
void count_postload(void) { postloads++; }
void count_presave(void) { presaves++; }

void register_board(Board *b) {
    state_save_select_tag(0);
    state_save_add_u8("memory", 0, "00000000-00000004", b->ram, 5);
    state_save_add_i32("cpu", 0, "irq vector", b->irq_vector, 2);
    state_save_add_int("cpu", 0, "watchdog count", &b->watchdog);
    state_save_add_double("cpu", 0, "clock scale", &b->clock_scale, 1);
    state_save_add_postload(count_postload);
    state_save_select_tag(1);
    state_save_add_u16("m6809", 0, "PC", &b->pc, 1);
    state_save_add_u8("m6809", 0, "regs", b->cpu_regs, 3);
    state_save_add_presave(count_presave);
    state_save_select_tag(0);
}

void fill_board(Board *b) {
    for (int i = 0; i < 5; i++)
        b->ram[i] = static_cast<u8>(0x10 + i);
    b->pc = 0xc123;
    b->irq_vector[0] = -2;
    b->irq_vector[1] = 0x01020304;
    b->watchdog = -1;
    b->clock_scale = 1.5;
    b->cpu_regs[0] = 0xaa;
    b->cpu_regs[1] = 0xbb;
    b->cpu_regs[2] = 0xcc;
}

MachineConfig config;
DriverEntry drv;

class StateFile : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::reset();
        fakes::disk.clear();
        fakes::write_budget = -1;
        state_registry_clear();
        memset(&board, 0, sizeof board);
        postloads = presaves = 0;
        drv = DriverEntry{};
        drv.name = "dozerod";
        drv.config = &config;
        memset(Machine, 0, sizeof *Machine);
        Machine->driver = &drv;
        Machine->config = &config;
        Machine->sample_rate = 44100;
        register_board(&board);
    }
    void TearDown() override { state_registry_clear(); }

    // Saves the board into slot '1' the way the run loop does: tag 0, then the CPU's tag.
    int save(char slot = '1') {
        FakeFileHandle *file = state_slot_open("dozerod", slot, 1);
        EXPECT_NE(nullptr, file);
        int result = state_save_save_begin(file);
        state_save_select_tag(0);
        state_save_store_tag();
        state_save_select_tag(1);
        state_save_store_tag();
        state_save_select_tag(0);
        result |= state_save_write_file();
        result |= state_slot_close(file);
        return result;
    }

    // Loads slot '1': the read result (0 applied).
    int load(char slot = '1') {
        FakeFileHandle *file = state_slot_open("dozerod", slot, 0);
        if (!file)
            return -1;
        int result = state_save_read_file(file);
        if (result == 0) {
            state_save_select_tag(0);
            state_save_restore_tag();
            state_save_select_tag(1);
            state_save_restore_tag();
            state_save_select_tag(0);
            state_save_drop_buffer();
        }
        state_slot_close(file);
        return result;
    }

    std::vector<u8> &slot_file(char slot = '1') {
        char name[2] = {slot, 0};
        return fakes::disk[fakes::disk_path("dozerod", name, FT_STATE)];
    }
};

TEST_F(StateFile, HeaderAndItemLayoutAreExact) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    const std::vector<u8> &file = slot_file();
    // 24 + ram 5 + irq vector 8 + watchdog 4 + clock 8 + PC 2 + regs 3
    ASSERT_EQ(24u + 5 + 8 + 4 + 8 + 2 + 3, file.size());
    EXPECT_EQ(state_save_file_size(), file.size());
    const u8 header[20] = {'Z', 'O', 'V', 'I', 'S', 'A', 'V', 'E', 1, 0,
                           'd', 'o', 'z', 'e', 'r', 'o', 'd', 0, 0, 0};
    EXPECT_EQ(0, memcmp(header, file.data(), 20));
    u32 sig = state_registry_signature();
    EXPECT_EQ((std::vector<u8>{u8(sig), u8(sig >> 8), u8(sig >> 16), u8(sig >> 24)}),
              std::vector<u8>(file.begin() + 20, file.begin() + 24));
    // Registry order: cpu (clock scale, irq vector, watchdog count), m6809 (PC, regs), memory.
    size_t at = 24;
    double scale;
    memcpy(&scale, &file[at], 8);
    EXPECT_EQ(1.5, scale);
    at += 8;
    s32 vec[2];
    memcpy(vec, &file[at], 8);
    EXPECT_EQ(-2, vec[0]);
    EXPECT_EQ(0x01020304, vec[1]);
    at += 8;
    EXPECT_EQ((std::vector<u8>{0xff, 0xff, 0xff, 0xff}), std::vector<u8>(&file[at], &file[at] + 4));
    at += 4;
    EXPECT_EQ(0x23, file[at]);   // PC little-endian on this host
    EXPECT_EQ(0xc1, file[at + 1]);
    at += 2;
    EXPECT_EQ((std::vector<u8>{0xaa, 0xbb, 0xcc}), std::vector<u8>(&file[at], &file[at] + 3));
    at += 3;
    EXPECT_EQ((std::vector<u8>{0x10, 0x11, 0x12, 0x13, 0x14}), std::vector<u8>(&file[at], &file[at] + 5));
    EXPECT_EQ(1, presaves);   // the CPU tag's pre-save ran once
}

TEST_F(StateFile, NameFieldAndSoundFlag) {
    struct { const char *name; int sample_rate; const char *field; u8 flags; } cases[] = {
        {"abcdefghij", 0, "abcdefghij", 1},
        {"abcdefghijkl", 22050, "abcdefghij", 0},
        {"a", 0, "a\0\0\0\0\0\0\0\0\0", 1},
    };
    for (auto &c : cases) {
        drv.name = c.name;
        Machine->sample_rate = c.sample_rate;
        ASSERT_EQ(0, save());
        EXPECT_EQ(c.flags, slot_file()[9]) << c.name;
        EXPECT_EQ(0, memcmp(c.field, &slot_file()[10], 10)) << c.name;
    }
}

TEST_F(StateFile, SaveLoadInAFreshRunAndSaveAgainIsByteIdentical) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    std::vector<u8> first = slot_file();

    // A fresh run: the registry is built again over other variables.
    state_registry_clear();
    static Board fresh;
    memset(&fresh, 0, sizeof fresh);
    register_board(&fresh);
    ASSERT_EQ(0, load());
    EXPECT_TRUE(fakes::popups.empty());
    EXPECT_EQ(0, memcmp(&board.ram, &fresh.ram, sizeof board.ram));
    EXPECT_EQ(0xc123, fresh.pc);
    EXPECT_EQ(-1, fresh.watchdog);
    EXPECT_EQ(1.5, fresh.clock_scale);
    EXPECT_EQ(0x01020304, fresh.irq_vector[1]);
    EXPECT_EQ(0xcc, fresh.cpu_regs[2]);
    EXPECT_EQ(1, postloads);   // the machine-wide post-load ran once, under tag 0

    ASSERT_EQ(0, save());
    EXPECT_EQ(first, slot_file());
}

TEST_F(StateFile, RefusedFilesChangeNothing) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    const std::vector<u8> good = slot_file();
    u32 sig = state_registry_signature();
    char sig_text[128];
    snprintf(sig_text, sizeof sig_text, "Error: Incompatible save file (signature %08x, expected %08x)",
             0x00000001u, sig);
    char length_short[96], length_long[96];
    snprintf(length_short, sizeof length_short,
             "Error: Save file has the wrong length (%zu bytes, %zu expected)", good.size() - 1, good.size());
    snprintf(length_long, sizeof length_long,
             "Error: Save file has the wrong length (%zu bytes, %zu expected)", good.size() + 1, good.size());
    char length_header[96];
    snprintf(length_header, sizeof length_header,
             "Error: Save file has the wrong length (12 bytes, %zu expected)", good.size());

    struct Case {
        const char *what;
        std::vector<u8> bytes;
        std::string popup;
    };
    std::vector<Case> cases;
    auto edited = [&](auto edit) { std::vector<u8> b = good; edit(b); return b; };
    cases.push_back({"truncated by one", edited([](std::vector<u8> &b) { b.pop_back(); }), length_short});
    cases.push_back({"one byte too many", edited([](std::vector<u8> &b) { b.push_back(0); }), length_long});
    cases.push_back({"header cut", edited([](std::vector<u8> &b) { b.resize(12); }), length_header});
    cases.push_back({"magic only, cut", edited([](std::vector<u8> &b) { b.resize(5); }),
                     "Error: This is not a zovi save file"});
    cases.push_back({"empty", {}, "Error: This is not a zovi save file"});
    cases.push_back({"foreign", edited([](std::vector<u8> &b) { b[3] = 'X'; b[8] = 2; }),
                     "Error: This is not a zovi save file"});
    cases.push_back({"version 2", edited([](std::vector<u8> &b) { b[8] = 2; }),
                     "Error: Wrong version in save file (2, 1 expected)"});
    cases.push_back({"other registry",
                     edited([](std::vector<u8> &b) { b[20] = 1; b[21] = b[22] = b[23] = 0; }), sig_text});

    for (const Case &c : cases) {
        slot_file() = c.bytes;
        Board before;
        memset(&board, 0x77, sizeof board);
        before = board;
        fakes::popups.clear();
        postloads = 0;
        EXPECT_EQ(1, load()) << c.what;
        ASSERT_EQ(1u, fakes::popups.size()) << c.what;
        EXPECT_EQ(c.popup, fakes::popups[0]) << c.what;
        EXPECT_EQ(0, memcmp(&before, &board, sizeof board)) << c.what;
        EXPECT_EQ(0, postloads) << c.what;
        // Restoring after a refusal has no buffer to read from.
        state_save_restore_tag();
        EXPECT_EQ(0, memcmp(&before, &board, sizeof board)) << c.what;
    }
}

TEST_F(StateFile, SoundMismatchWarnsAndLoads) {
    struct { int saved_rate, loaded_rate; const char *warning; } cases[] = {
        {0, 44100, "Warning: Game was saved with sound off, but sound is on.  Result may be interesting."},
        {44100, 0, "Warning: Game was saved with sound on, but sound is off.  Result may be interesting."},
        {22050, 44100, nullptr},
    };
    for (auto &c : cases) {
        fill_board(&board);
        Machine->sample_rate = c.saved_rate;
        ASSERT_EQ(0, save());
        board.pc = 0;
        Machine->sample_rate = c.loaded_rate;
        fakes::popups.clear();
        EXPECT_EQ(0, load());
        EXPECT_EQ(0xc123, board.pc);
        if (c.warning) {
            ASSERT_EQ(1u, fakes::popups.size());
            EXPECT_EQ(c.warning, fakes::popups[0]);
        } else {
            EXPECT_TRUE(fakes::popups.empty());
        }
    }
}

TEST_F(StateFile, SwapFlagReversesMultiByteElementsOnly) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    std::vector<u8> &file = slot_file();
    file[9] |= 2;
    // PC at 24 + 8 + 8 + 4 = 44: bytes 12 34.
    file[44] = 0x12;
    file[45] = 0x34;
    memset(&board, 0, sizeof board);
    ASSERT_EQ(0, load());
    EXPECT_EQ(0x1234, board.pc);
    EXPECT_EQ(0x04030201, board.irq_vector[1]);       // swapped
    EXPECT_EQ(-1, board.watchdog);                    // an int is never swapped
    EXPECT_EQ(0xaa, board.cpu_regs[0]);               // bytes are never swapped
    EXPECT_EQ(0x10, board.ram[0]);
    double expected = 1.5;
    state_save_swap64(&expected, 1);
    EXPECT_EQ(0, memcmp(&expected, &board.clock_scale, 8));
}

TEST_F(StateFile, ItemsAreCopiedOnlyUnderTheirTag) {
    fill_board(&board);
    FakeFileHandle *file = state_slot_open("dozerod", '1', 1);
    ASSERT_EQ(0, state_save_save_begin(file));
    state_save_select_tag(0);
    state_save_store_tag();
    state_save_select_tag(1);
    state_save_store_tag();
    ASSERT_EQ(0, state_save_write_file());
    state_slot_close(file);

    memset(&board, 0, sizeof board);
    file = state_slot_open("dozerod", '1', 0);
    ASSERT_EQ(0, state_save_read_file(file));
    state_save_select_tag(0);
    state_save_restore_tag();
    EXPECT_EQ(0, board.pc);              // tag 1: untouched by the machine-wide pass
    EXPECT_EQ(0x10, board.ram[0]);
    state_save_select_tag(2);            // no items under tag 2
    state_save_restore_tag();
    EXPECT_EQ(0, board.pc);
    state_save_select_tag(1);
    state_save_restore_tag();
    EXPECT_EQ(0xc123, board.pc);
    state_save_drop_buffer();
    state_slot_close(file);
}

TEST_F(StateFile, FailedWriteIsReportedAndKeepsTheEarlierFile) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    const std::vector<u8> good = slot_file();

    board.pc = 0x4444;
    fakes::write_budget = 10;   // the disk fills up during the write
    fakes::popups.clear();
    EXPECT_EQ(1, save());
    EXPECT_EQ(1u, fakes::popups.size());
    EXPECT_EQ(good, slot_file());

    // Even a caller that closes with the plain close keeps the earlier file.
    fakes::write_budget = 3;
    FakeFileHandle *file = state_slot_open("dozerod", '1', 1);
    ASSERT_EQ(0, state_save_save_begin(file));
    state_save_store_tag();
    EXPECT_EQ(1, state_save_write_file());
    osd_file_close(file);
    EXPECT_EQ(good, slot_file());

    // Every write goes through and only the close fails (the disk fills up at the last
    // buffered bytes): reported the same way, the earlier file kept.
    fakes::write_budget = -1;
    fakes::failing.insert("osd_file_close");
    fakes::popups.clear();
    EXPECT_EQ(1, save());
    ASSERT_EQ(1u, fakes::popups.size());
    EXPECT_EQ("Error: Unable to write the save file", fakes::popups[0]);
    EXPECT_TRUE(fakes::logged("state_slot_close: the save file could not be completed"));
    EXPECT_EQ(good, slot_file());
    fakes::failing.clear();
}

TEST_F(StateFile, UnallocatableBufferIsNeverWrittenThrough) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    const std::vector<u8> good = slot_file();

    // An item too large for a state file: the buffer cannot be made.
    static u32 huge_item;
    state_save_add_u32("zzz", 0, "huge", &huge_item, 0x40000000u);
    fakes::log_lines.clear();
    EXPECT_NE(0, save());
    EXPECT_TRUE(fakes::logged("malloc failed in state_save_save_begin\n"));
    EXPECT_EQ(good, slot_file());
    // And such a registry refuses every file.
    EXPECT_EQ(1, load());
}

std::string hook_order;
void hook_first(void) { hook_order += "1"; }
void hook_second(void) { hook_order += "2"; }
void hook_tag2(void) { hook_order += "t"; }

TEST_F(StateFile, CallbacksRunNewestFirstUnderTheirTag) {
    state_save_select_tag(0);
    state_save_add_presave(hook_first);
    state_save_add_presave(hook_second);
    state_save_add_postload(hook_first);
    state_save_add_postload(hook_second);
    state_save_select_tag(2);
    state_save_add_presave(hook_tag2);
    state_save_add_postload(hook_tag2);
    state_save_select_tag(0);
    hook_order.clear();
    ASSERT_EQ(0, save());    // tags 0 and 1 only
    EXPECT_EQ("21", hook_order);
    hook_order.clear();
    ASSERT_EQ(0, load());
    EXPECT_EQ("21", hook_order);
}

TEST_F(StateFile, ItemRegisteredAfterTheOffsetsHasNoPlaceInTheBuffer) {
    fill_board(&board);
    static u8 late[64];
    memset(late, 0x99, sizeof late);
    FakeFileHandle *file = state_slot_open("dozerod", '1', 1);
    u32 size = state_save_file_size();
    ASSERT_EQ(0, state_save_save_begin(file));
    state_save_add_u8("aaa", 0, "late", late, sizeof late);   // first in file order, offset 0
    state_save_select_tag(0);
    state_save_store_tag();
    ASSERT_EQ(0, state_save_write_file());
    state_slot_close(file);
    ASSERT_EQ(size, slot_file().size());
    EXPECT_EQ('Z', slot_file()[0]);

    // Loading: an item added after the file was read is left as it is.
    state_registry_clear();
    register_board(&board);
    ASSERT_EQ(0, save());
    file = state_slot_open("dozerod", '1', 0);
    ASSERT_EQ(0, state_save_read_file(file));
    state_save_add_u8("aaa", 0, "late", late, sizeof late);
    state_save_restore_tag();
    state_save_drop_buffer();
    state_slot_close(file);
    EXPECT_EQ(0x99, late[0]);
    EXPECT_EQ(0x99, late[63]);
}

TEST_F(StateFile, SlotsHaveTheirOwnFiles) {
    fill_board(&board);
    ASSERT_EQ(0, save('1'));
    board.pc = 0x2222;
    ASSERT_EQ(0, save('2'));
    EXPECT_NE(slot_file('1'), slot_file('2'));
    EXPECT_EQ(2u, fakes::disk.size());
    EXPECT_EQ(1u, fakes::disk.count("sta/dozerod-1.sta"));
    EXPECT_EQ(1u, fakes::disk.count("sta/dozerod-2.sta"));
    ASSERT_EQ(0, load('1'));
    EXPECT_EQ(0xc123, board.pc);
    ASSERT_EQ(0, load('2'));
    EXPECT_EQ(0x2222, board.pc);
    EXPECT_EQ(-1, load('3'));           // no such slot file
    for (char slot : {'\0', '/', '\\', '\n'})
        EXPECT_EQ(nullptr, state_slot_open("dozerod", slot, 1)) << int(slot);
    EXPECT_EQ(2u, fakes::disk.size());
}

TEST_F(StateFile, SaveHandleClosedWithoutASaveKeepsTheEarlierFile) {
    fill_board(&board);
    ASSERT_EQ(0, save());
    const std::vector<u8> good = slot_file();
    FakeFileHandle *file = state_slot_open("dozerod", '1', 1);
    state_slot_close(file);
    EXPECT_EQ(good, slot_file());
}

TEST_F(StateFile, SwapHelpers) {
    u16 w[2] = {0x1234, 0xabcd};
    u32 d = 0x11223344;
    u64 q = 0x0102030405060708ull;
    state_save_swap16(w, 2);
    state_save_swap32(&d, 1);
    state_save_swap64(&q, 1);
    EXPECT_EQ(0x3412, w[0]);
    EXPECT_EQ(0xcdab, w[1]);
    EXPECT_EQ(0x44332211u, d);
    EXPECT_EQ(0x0807060504030201ull, q);
}

}  // namespace
