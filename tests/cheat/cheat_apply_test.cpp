// Cheats applied every frame: what each code writes and when, activation with its conflict test,
// the master switch and the Toggle Cheat key, and the watches of watch cheats.
#include <functional>
#include <string>
#include <vector>

#include "cheat/cheat.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "cheat/cheat_machine.h"

using namespace cheat_test;
using namespace ui_test;

namespace {

// Runs the cheat engine one frame at a time on the fixture's machine and compares what reaches
// memory, the cheat flags and the screen text with expected results. A test starts the engine,
// fills cheat_list from a file or with add_cheat, activates cheats by index through
// cheat_set_active, then steps cheat_engine_frame or, where keys and messages matter, ui_frame.
// Writes to the handler area are logged as text in handler_writes, which is how timing is checked.
// The list, the active count and the watch table are globals, so the table tests restart the
// engine for each case.
constexpr int K_F6 = 0x40;   // Toggle Cheat

// Appends a one-entry cheat and returns its index.
int add_cheat(const char *name, int code, u32 address, int data, int cpu = 0) {
    // Inserting at cheat_count appends; the index is read afterwards, when the count has already
    // grown by one.
    cheat_insert(cheat_count);
    const int c = cheat_count - 1;
    cheat_list[c].name = name;
    CheatEntry &e = cheat_list[c].entries[0];
    e.cpu = cpu;
    e.address = address;
    e.data = u8(data);
    // Set through the function, not by plain assignment, because it also derives the entry's
    // class, range and delay and the cheat's mode flags.
    cheat_entry_set_code(&e, code, c);
    return c;
}

}  // namespace

using CheatApplyTest = CheatMachine;

// A delay counts the frames skipped between two writes, so the period is one longer: code 2 waits
// 60 frames and writes on 0, 61 and 122. Codes 5 and 6 start that wait when they find the byte
// changed: a change on frame 10 is put back on 10 + 61 = 71 or 10 + 121 = 131.
TEST_F(CheatApplyTest, EachCodeWritesOnItsFrames) {
    struct Case {
        const char *what;
        // For the codes 20 to 22 and 40 to 44 data is a bit mask: 0x10 with 0x81 set gives 0x91,
        // and 0x0F with 0x01 cleared gives 0x0E.
        int code, data, chosen;     // chosen: the value-choice codes' chosen value
        int initial;                // the byte before activation
        std::vector<std::pair<int, int>> game;   // (frame, value): the game sets the byte then
        int frames;
        const char *writes;         // "frame:value" of every write the cheat made
        bool active_after;
    };
    // Codes 8 to 11 work in cycles of three frames: they note the byte, skip a frame, then write
    // on the third unless the byte moved by -1, 0, +1 or +2 respectively. The expected value is an
    // int and does not wrap: from 254 code 11 expects 256, so a byte that rolled over to 0 still
    // gets the write on frame 2.
    const Case cases[] = {
        {"0 every frame", 0, 0x05, 0, 0, {}, 4, "0:05 1:05 2:05 3:05", true},
        {"1 once", 1, 0x05, 0, 0, {}, 4, "0:05", false},
        {"2 every 61 frames", 2, 0x05, 0, 0, {}, 130, "0:05 61:05 122:05", true},
        {"3 every 121 frames", 3, 0x05, 0, 0, {}, 250, "0:05 121:05 242:05", true},
        {"4 every 301 frames", 4, 0x05, 0, 0, {}, 320, "0:05 301:05", true},
        {"5 byte already right", 5, 0x05, 0, 5, {}, 80, "", true},
        {"5 puts a change back 61 frames on", 5, 0x05, 0, 5, {{10, 9}}, 80, "71:05", true},
        {"6 puts a change back 121 frames on", 6, 0x05, 0, 5, {{10, 9}}, 140, "131:05", true},
        {"8 on 0 writes every cycle", 8, 0x63, 0, 0, {}, 9, "2:63 5:63 8:63", true},
        {"8 compares with -1 unwrapped", 8, 0x63, 0, 0, {{1, 0xFF}}, 3, "2:63", true},
        {"9 unchanged byte", 9, 0x63, 0, 7, {}, 9, "", true},
        {"9 changed byte", 9, 0x63, 0, 7, {{1, 8}}, 6, "2:63", true},
        {"10 byte went up by one", 10, 0x63, 0, 5, {{1, 6}}, 3, "", true},
        {"10 byte stayed", 10, 0x63, 0, 5, {}, 3, "2:63", true},
        {"11 compares with 256 unwrapped", 11, 0x63, 0, 254, {{1, 0}}, 3, "2:63", true},
        {"20 sets bits", 20, 0x81, 0, 0x10, {}, 2, "0:91 1:91", true},
        {"21 sets bits once", 21, 0x81, 0, 0x10, {}, 3, "0:91", false},
        {"22 sets bits every 61 frames", 22, 0x81, 0, 0x10, {}, 62, "0:91 61:91", true},
        {"40 clears bits", 40, 0x01, 0, 0x0F, {}, 2, "0:0E 1:0E", true},
        {"41 clears bits once", 41, 0x01, 0, 0x0F, {}, 3, "0:0E", false},
        {"44 clears bits every 301 frames", 44, 0x01, 0, 0x0F, {}, 302, "0:0E 301:0E", true},
        {"60 waits while the byte keeps its value", 60, 0x09, 4, 7, {}, 20, "", true},
        {"60 writes the chosen value on a change", 60, 0x09, 4, 7, {{5, 8}}, 20, "5:04", false},
        {"64 sees a change made on the skipped frame", 64, 0x09, 3, 7, {{1, 8}}, 20, "2:03", false},
        {"65 after the skipped frame", 65, 0x09, 3, 7, {{2, 8}}, 20, "2:03", false},
        {"70 writes at once", 70, 0x09, 4, 7, {}, 3, "0:04", false},
        {"75 writes at once", 75, 0x09, 2, 7, {}, 3, "0:02", false},
        {"12 does nothing", 12, 0x05, 0, 0, {}, 3, "", true},
        {"998 does nothing", 998, 0x05, 0, 0, {}, 3, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start_engine("");
        const int i = add_cheat("C", c.code, 0x9000, c.data);
        // For a value-choice code the data given to add_cheat is the maximum, so the chosen value
        // has to be stored after the code is set.
        if (c.code >= 60)
            cheat_list[i].entries[0].data = u8(c.chosen);
        // The cases share this byte, so it gets its starting value before activation and the first
        // engine frame.
        handler_bytes[0] = u8(c.initial);
        handler_writes.clear();
        cheat_set_active(i, 1);
        std::string writes;
        for (int f = 0; f < c.frames; f++) {
            // The game's change comes before the engine frame, so the cheat can see it in the same
            // frame. It is stored directly in the array and so adds nothing to the write log.
            for (const auto &[frame, value] : c.game)
                if (frame == f)
                    handler_bytes[0] = u8(value);
            // Remembering the log's length limits the text below to writes made by this one engine
            // frame.
            const std::size_t before = handler_writes.size();
            cheat_engine_frame(bitmap);
            // A log entry reads "offset:value". Dropping its one-digit offset and putting the
            // frame in front turns "0:05" on frame 61 into "61:05".
            for (std::size_t w = before; w < handler_writes.size(); w++)
                writes += (writes.empty() ? "" : " ") + std::to_string(f) + handler_writes[w].substr(1);
        }
        EXPECT_EQ(writes, c.writes);
        // One-shot codes switch their cheat off after the write, and the active count has to
        // follow the flag.
        EXPECT_EQ((cheat_list[i].flags & CHEAT_FLAG_ACTIVE) != 0, c.active_after);
        EXPECT_EQ(cheats_active_count, c.active_after ? 1 : 0);
    }
}

TEST_F(CheatApplyTest, EntriesReachRamBanksAndHandlersThroughTheMemorySystem) {
    // Codes from 500 up continue the cheat above, with 500 added to the real code, so the three
    // lines make one cheat with three code 0 entries.
    start_engine(write_file("m.dat",
                            "dozerod:0:0100:11:000:Three places\n"
                            "dozerod:0:8010:22:500:Three places\n"
                            "dozerod:0:9020:33:500:Three places\n"));
    ASSERT_EQ(cheat_count, 1);
    cheat_set_active(0, 1);
    cheat_engine_frame(bitmap);
    EXPECT_EQ(ram_bytes[0x100], 0x11);
    EXPECT_EQ(bank_bytes[0x10], 0x22);
    EXPECT_EQ(handler_bytes[0x20], 0x33);
    // Reading back through the CPU's address must agree with the bank's own storage.
    EXPECT_EQ(peek(0x8010), 0x22);
}

// A conflict needs the same address, whatever the CPU, and entries that touch common bits. A byte
// write counts as touching the whole byte, while bit operations compare masks: 0x02 and 0x01 share
// nothing, 0x01 and 0x03 share bit 0, and mask 0 meets nothing. Watch and comment entries write
// nothing and so do not conflict.
TEST_F(CheatApplyTest, ConflictsCompareAddressesAndClasses) {
    struct Case {
        const char *what;
        int active_code, active_data;
        int code, data;
        u32 address;     // of the new cheat's entry (the active one is at 0x0010)
        int cpu;         // of the new cheat's entry
        bool conflict;
    };
    const Case cases[] = {
        {"two byte writes", 0, 1, 0, 2, 0x10, 0, true},
        {"another address", 0, 1, 0, 2, 0x11, 0, false},
        {"another CPU, same address", 0, 1, 0, 2, 0x10, 1, true},
        {"disjoint bit masks", 40, 0x02, 20, 0x01, 0x10, 0, false},
        {"overlapping bit masks", 40, 0x01, 20, 0x03, 0x10, 0, true},
        {"bits over a byte write", 0, 1, 20, 0x01, 0x10, 0, true},
        {"mask 0 over a byte write", 0, 1, 20, 0x00, 0x10, 0, false},
        {"byte write over bits", 21, 0x01, 1, 5, 0x10, 0, true},
        {"byte write over mask 0", 20, 0x00, 0, 5, 0x10, 0, false},
        {"watch entry", 0, 1, 998, 0, 0x10, 0, false},
        {"comment entry at address 0", 0, 1, 999, 0, 0x00, 0, false},
        {"value choice over a byte write", 0, 1, 62, 9, 0x10, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start_engine("");
        ui_start();   // no pop-up of the case before
        const int a = add_cheat("Active one", c.active_code, 0x10, c.active_data);
        cheat_set_active(a, 1);
        // Without an active first cheat there would be nothing to conflict with, and the rows
        // expecting no conflict would pass for the wrong reason.
        ASSERT_TRUE(cheat_list[a].flags & CHEAT_FLAG_ACTIVE);
        const int b = add_cheat("New", c.code, c.address, c.data, c.cpu);
        cheat_set_active(b, 1);
        EXPECT_EQ((cheat_list[b].flags & CHEAT_FLAG_ACTIVE) == 0, c.conflict);
        // On a conflict the new cheat is refused and the old one stays on, which leaves one
        // active.
        EXPECT_EQ(cheats_active_count, c.conflict ? 1 : 2);
        script({{}});
        const std::string shown = ui_frame();
        EXPECT_EQ(shown.find("Cheat conflict found: disable Active one") != std::string::npos, c.conflict) << shown;
    }
}

TEST_F(CheatApplyTest, InactiveCheatsNeverConflictAndAnEmptyNameShowsNone) {
    start_engine("");
    const int a = add_cheat("", 0, 0x10, 1);
    const int b = add_cheat("B", 0, 0x10, 2);
    cheat_set_active(b, 1);
    EXPECT_EQ(cheats_active_count, 1);
    // The same pair is tried in the other order, now with the nameless cheat as the active one
    // that the message has to name.
    cheat_set_active(b, 0);
    cheat_set_active(a, 1);
    cheat_set_active(b, 1);
    EXPECT_FALSE(cheat_list[b].flags & CHEAT_FLAG_ACTIVE);
    script({{}});
    EXPECT_NE(ui_frame().find("Cheat conflict found: disable (none)"), std::string::npos);
}

TEST_F(CheatApplyTest, ToggleCheatKey) {
    start_engine("");
    const int one_shot = add_cheat("Once", 1, 0x9000, 0x44);
    // No active cheat: the key alone does nothing and says nothing.
    script({{K_F6}, {}, {}, {K_LSHIFT, K_F6}, {}, {}, {}, {}});
    // Each ui_frame call uses up one key set of the script. This is the first, F6 alone.
    EXPECT_EQ(ui_frame(), "");
    EXPECT_EQ(cheats_enabled, 1);
    ui_frame();
    ui_frame();
    // With Shift it always switches the watch display.
    EXPECT_NE(ui_frame().find("Watchpoints Off"), std::string::npos);
    EXPECT_EQ(watches_shown, 0);

    // With the master switch off an active one-shot cheat waits; the key needs an active cheat.
    forget_presses();
    const int keep = add_cheat("Keep", 0, 0x9001, 0x55);
    cheat_set_active(keep, 1);
    script({{}, {K_F6}, {}, {}, {K_F6}, {}});
    ui_frame();
    EXPECT_NE(ui_frame().find("Cheats Off"), std::string::npos);
    EXPECT_EQ(cheats_enabled, 0);
    // Activation still works while the master switch is off; the cheat just is not applied, so its
    // single write is not used up.
    cheat_set_active(one_shot, 1);
    handler_writes.clear();
    ui_frame();
    ui_frame();
    EXPECT_NE(ui_frame().find("Cheats On"), std::string::npos);
    // Even the frame that switches cheats back on writes nothing; applying resumes with the next
    // frame, in list order.
    EXPECT_TRUE(handler_writes.empty());
    EXPECT_TRUE(cheat_list[one_shot].flags & CHEAT_FLAG_ACTIVE);
    ui_frame();
    EXPECT_EQ(handler_writes, (std::vector<std::string>{"0:44", "1:55"}));
    EXPECT_FALSE(cheat_list[one_shot].flags & CHEAT_FLAG_ACTIVE);
}

TEST_F(CheatApplyTest, WatchCheatsOwnTheirWatches) {
    start_engine(write_file("w.dat",
                            "dozerod:0:0100:00:998:Pair\n"
                            "dozerod:0:0200:00:1498:Pair\n"
                            "dozerod:0:0300:00:998:Single\n"));
    ASSERT_EQ(cheat_count, 2);
    cheat_set_active(0, 1);
    EXPECT_EQ(watch_table[0].owner, 0);
    EXPECT_EQ(watch_table[0].address, 0x100u);
    EXPECT_EQ(watch_table[1].owner, 0);
    EXPECT_EQ(watch_table[1].address, 0x200u);
    EXPECT_EQ(watch_table[0].byte_count, 1);
    // Two watches are on here, yet the value is 1: it is a flag and not a count.
    EXPECT_EQ(watches_in_use, 1);
    cheat_set_active(1, 1);
    EXPECT_EQ(watch_table[2].owner, 1);

    // Switching cheat 0 off clears its watches and gives them back to no cheat.
    cheat_set_active(0, 0);
    EXPECT_EQ(watch_table[0].byte_count, 0);
    EXPECT_EQ(watch_table[0].owner, -1);
    EXPECT_EQ(watch_table[1].owner, -1);
    // Re-enabled by hand, it survives cheat 0 going off again.
    watch_table[0].byte_count = 2;
    // A nonzero byte_count marks watch 0 as taken while its owner is still -1. Cheat 0 therefore
    // has to use other watches, and releasing by owner leaves this one alone.
    watch_table[0].address = 0x40;
    cheat_set_active(0, 1);
    cheat_set_active(0, 0);
    EXPECT_EQ(watch_table[0].byte_count, 2);
    EXPECT_EQ(watch_table[0].address, 0x40u);

    // Inserting before a cheat or deleting one moves the owners with the list.
    cheat_insert(0);
    EXPECT_EQ(watch_table[2].owner, 2);
    cheat_delete(0);
    EXPECT_EQ(watch_table[2].owner, 1);
    cheat_delete(1);
    EXPECT_EQ(watch_table[2].owner, -1);
    // Deleting a cheat only drops its ownership: the watch stays on, unlike after switching the
    // cheat off.
    EXPECT_EQ(watch_table[2].byte_count, 1);
}

TEST_F(CheatApplyTest, WatchCheatWithNoFreeWatchStillActivates) {
    start_engine(write_file("w.dat", "dozerod:0:0100:00:998:Watch\n"));
    // A watch with a nonzero byte_count is not free, so filling the table this way leaves the
    // cheat nothing to claim.
    for (CheatWatch &w : watch_table)
        w.byte_count = 1;
    cheat_set_active(0, 1);
    EXPECT_TRUE(cheat_list[0].flags & CHEAT_FLAG_ACTIVE);
    for (const CheatWatch &w : watch_table)
        EXPECT_EQ(w.owner, -1);
}
