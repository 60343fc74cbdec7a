// The ROM-set audit over the fixture ROM folder: verdicts and report lines per set, clones that
// borrow from their parent's zip, a clone whose own files are missing, a present but empty set
// of a game without parent, and a ROM list longer than the old fixed record table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "romset/audit.h"
#include "romset/romload.h"
#include "core/driver.h"
#include "frontend/frontend_support.h"

using namespace frontend_test;

namespace {

// Checks the ROM audit through the records of audit_collect and through the verdict and lines of
// audit_report. The first test walks a table of these cases over the fixture folder and compares
// the reported text exactly. The other two put a driver of their own into a slot of driver_table,
// because the audit functions take an index into that table, and put the saved entry back at the
// end.
struct AuditCase {
    const char *game;
    int result;
    std::vector<std::string> lines;
};

TEST(Audit, RatesEverySetOfTheFixtureFolder) {
    use_paths(fixture("roms"));
    // An empty list of lines is a check as well: correct sets and sets that are not found must
    // report nothing.
    const AuditCase cases[] = {
        {"dozerod", AUD_INCORRECT,
         {"dozerod : dozfnla.bin     4096 bytes 1c43539e INCORRECT CHECKSUM: 4b276721\n",
          "dozerod : dozfnlb.bin     4096 bytes c48b91b8 NOT FOUND\n",
          "dozerod : dozfnlc.bin     4096 bytes 6ad436dd NOT FOUND\n",
          "dozerod : dozfnld.bin     4096 bytes f7188ddb NOT FOUND\n",
          "dozerod : dozfnle.bin     4096 bytes d5330bee NOT FOUND\n",
          "dozerod : dozfnlf.bin     4096 bytes 695d16a3 NOT FOUND\n",
          "dozerod : dozpix0.bin     4096 bytes e6ea15ae NOT FOUND\n",
          "dozerod : dozpix1.bin     4096 bytes d722f459 NOT FOUND\n",
          "dozerod : dozpix2.bin     4096 bytes 1e99143c NOT FOUND\n",
          "dozerod : dozpix3.bin     4096 bytes 274342a0 NOT FOUND\n",
          "dozerod : dozrprom.bin    2048 bytes f28f87ed NOT FOUND\n",
          "dozerod : dozgprom.bin    2048 bytes 921b0328 NOT FOUND\n",
          "dozerod : dozbprom.bin    2048 bytes 04350348 NOT FOUND\n"}},
        {"dozefix", AUD_CORRECT, {}},
        // own dozfnla.bin from its folder, dozpix0j.bin by CRC from the parent's zip
        {"dozefixj", AUD_CORRECT, {}},
        {"dozefixb", AUD_CLONE_NOTFOUND, {}},
        {"bestset", AUD_BEST_AVAILABLE,
         {"bestset : nodump.bin        16 bytes NO GOOD DUMP KNOWN\n",
          "bestset : redump.bin        16 bytes ROM NEEDS REDUMP\n",
          "bestset : missing0.bin      16 bytes NOT FOUND - NO GOOD DUMP KNOWN\n"}},
        {"badset", AUD_INCORRECT,
         {"badset  : short.bin         32 bytes 87cba1b2 INCORRECT LENGTH:       16\n",
          "badset  : wrong.bin         16 bytes 811999e8 INCORRECT CHECKSUM: 68780b48\n",
          "badset  : gone.bin          16 bytes 600df00d NOT FOUND\n"}},
        // present but empty, and no parent: bad, not "a clone without its own files"
        {"emptyset", AUD_INCORRECT,
         {"emptyset: empty1.bin        16 bytes 11111111 NOT FOUND\n",
          "emptyset: empty2.bin        16 bytes 22222222 NOT FOUND\n"}},
        {"vertgame", AUD_NOTFOUND, {}},
        {"vertgamea", AUD_NOTFOUND, {}},
    };
    for (const AuditCase &c : cases) {
        // The callback adds to report_lines, so without this a game would be compared together
        // with the lines of the games before it.
        report_lines.clear();
        EXPECT_EQ(audit_report(game_index(c.game), collect_report_line), c.result) << c.game;
        EXPECT_EQ(report_lines, c.lines) << c.game;
    }

    // The answer is 1 for a clone without its own files and for a set that is not there at all. A
    // set that is present but empty, such as emptyset, gives 0.
    EXPECT_EQ(audit_set_missing(game_index("dozefixb")), 1);
    EXPECT_EQ(audit_set_missing(game_index("dozefixj")), 0);
    EXPECT_EQ(audit_set_missing(game_index("dozefix")), 0);
    EXPECT_EQ(audit_set_missing(game_index("vertgame")), 1);
    EXPECT_EQ(audit_set_missing(game_index("emptyset")), 0);

    const AuditRecord *records = nullptr;
    // One record per file of the ROM list, in the order of the report lines: index 0 is short.bin,
    // index 2 is gone.bin.
    ASSERT_EQ(audit_collect(game_index("badset"), &records), 3);
    EXPECT_STREQ(records[0].name, "short.bin");
    EXPECT_EQ(records[0].expected_length, 32);
    EXPECT_EQ(records[0].found_length, 16);
    EXPECT_EQ(records[0].status, AUD_LENGTH_MISMATCH);
    EXPECT_EQ(records[2].found_crc, 0x600df00du);   // not found: the expected CRC
    EXPECT_EQ(records[2].found_length, 0);
    // A set that is not found yields 0 records, not a list of missing files.
    EXPECT_EQ(audit_collect(game_index("vertgame"), &records), 0);

    // The CRC is looked up in this game's own list: 898419d7 is its dozpix0.bin, while ece95b37 is
    // the dozfnla.bin of its clone dozefixj.
    EXPECT_EQ(romlist_contains_crc(driver_table[game_index("dozefix")], 0x898419d7), 1);
    EXPECT_EQ(romlist_contains_crc(driver_table[game_index("dozefix")], 0xece95b37), 0);
    EXPECT_EQ(audit_verify_samples(game_index("dozefix"), collect_report_line), 0);
}

TEST(Audit, AGameWithoutROMListIsCorrect) {
    use_paths(fixture("roms"));
    // The entry bears the name of a set that the fixture folder does hold, so the results below
    // come from the missing ROM list and not from a missing set.
    static const DriverEntry no_roms = {"x.c", &placeholder_driver, "dozefix", "No ROMs", "1990", "x",
                                        nullptr, nullptr, nullptr, nullptr, 0};
    const int slot = game_index("bestset");
    const DriverEntry *saved = driver_table[slot];
    driver_table[slot] = &no_roms;
    const AuditRecord *records = nullptr;
    // -1 stands for "no ROM list", apart from the 0 of a set that is not found.
    EXPECT_EQ(audit_collect(slot, &records), -1);
    EXPECT_EQ(audit_report(slot, collect_report_line), AUD_CORRECT);
    // driver_table is shared by the tests of this process, and others look up bestset in it.
    driver_table[slot] = saved;
}

TEST(Audit, ALongROMListWithLongNamesKeepsEveryRecord) {
    // 150 files with 30-character names: more records and longer names than a table of 100
    // records of 20-byte names holds.
    const std::string dir = temp_folder();
    // Just the first of the 150 files exists, with 16 bytes that do not have the CRC listed for
    // it. Record 0 is therefore a bad checksum and the last one is not found.
    write_file(dir + "/biggame/f000_with_a_long_long_name.bin", std::string(16, 'x'));
    use_paths(dir);
    // These are static, so the clears below drop what an earlier run of the test in the same
    // process left behind.
    static std::vector<std::string> names;
    static std::vector<RomModule> list;
    names.clear();
    list.clear();
    // All names are stored before the next loop takes their c_str(): a growing vector moves its
    // strings, which could leave earlier pointers dangling.
    for (int i = 0; i < 150; i++) {
        char n[40];
        std::snprintf(n, sizeof n, "f%03d_with_a_long_long_name.bin", i);
        names.push_back(n);
    }
    // The region row comes first and carries its marker in place of a name pointer. Its size, 150
    // * 16 = 2400 bytes, just holds the files.
    list.push_back({reinterpret_cast<const char *>(uintptr_t(ROMENTRY_REGION)), 0, 150 * 16, REGION_CPU1});
    // File i lies at offset i * 16 and has the CRC 0x1000 + i. The last one, i = 149, is at 2384
    // with 0x1095, the value expected in the last report line.
    for (int i = 0; i < 150; i++) list.push_back({names[i].c_str(), u32(i * 16), rom_pack_length(16), 0x1000u + i});
    list.push_back({reinterpret_cast<const char *>(uintptr_t(ROMENTRY_END)), 0, 0, 0});
    static DriverEntry big = {"big.c", &placeholder_driver, "biggame", "Big Game", "1990", "x",
                              nullptr, nullptr, nullptr, nullptr, 0};
    // The pointer is taken after the last push_back, since a growing list moves its rows.
    big.roms = list.data();

    const int slot = game_index("bestset");
    const DriverEntry *saved = driver_table[slot];
    driver_table[slot] = &big;
    const AuditRecord *records = nullptr;
    ASSERT_EQ(audit_collect(slot, &records), 150);
    EXPECT_STREQ(records[0].name, "f000_with_a_long_long_name.bin");
    EXPECT_EQ(records[0].status, AUD_BAD_CHECKSUM);
    EXPECT_STREQ(records[149].name, "f149_with_a_long_long_name.bin");
    EXPECT_EQ(records[149].status, AUD_ROM_NOT_FOUND);
    report_lines.clear();
    EXPECT_EQ(audit_report(slot, collect_report_line), AUD_INCORRECT);
    ASSERT_EQ(report_lines.size(), 150u);
    EXPECT_EQ(report_lines[149], "biggame : f149_with_a_long_long_name.bin      16 bytes 00001095 NOT FOUND\n");
    driver_table[slot] = saved;
}

}  // namespace
