// Cheat files and the cheat list: the loader's reading of lines, the files of the cheat_file
// option, saving and reading back, and the list operations.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cheat/cheat.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "cheat/cheat_machine.h"

using namespace cheat_test;

namespace {

// Writes small cheat files, starts the engine on them and checks the list that results, then
// edits, saves and reloads it to check the other direction. start_engine takes the cheat_file
// option and rebuilds the global list, so the cases of a table do not affect each other. Loaded
// cheats are compared as text made by entries_of, and saved files byte for byte through read_all,
// which opens them in binary so that CR and line ends count.
std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A cheat's entries as "cpu address data code state minimum maximum" lines, for comparisons.
std::string entries_of(const Cheat &cheat) {
    std::string out;
    char line[96];
    for (const CheatEntry &e : cheat.entries) {
        // The line ends with the delay. "0 0011 02 1 08 0 255 0" is CPU 0, address 0x11, data 2,
        // code 1, state 08 (a byte write), range 0 to 255 and no delay.
        std::snprintf(line, sizeof line, "%d %04X %02X %d %02X %d %d %d\n", e.cpu, unsigned(e.address),
                      unsigned(e.data), e.code, unsigned(e.state), e.minimum, e.maximum, e.delay);
        out += line;
    }
    return out;
}

}  // namespace

using CheatFileTest = CheatMachine;

// A line is game:cpu:address:data:code:name:description, with address and data in hex and the code
// in decimal. Too-wide values are cut, not refused: data 1FF becomes FF and address 12345 becomes
// 2345. A field that does not parse, a CPU the machine lacks or a missing name drops the line. An
// empty field is skipped, so "000::Desc" makes Desc the name.
TEST_F(CheatFileTest, LoaderLineTable) {
    struct Case {
        const char *what;
        std::string line;
        int cheats;                 // cheats read from the line alone
        // Null for lines that load nothing; the loop moves on before it would compare them.
        const char *name, *description;
        unsigned address, data;
        int code;
    };
    // Must outlive the table, because its row keeps a pointer from c_str(). The length shows that
    // names are not cut to a fixed size.
    const std::string long_name(3000, 'n');
    const Case cases[] = {
        {"plain line", "dozerod:0:0123:05:000:Infinite Lives\n", 1, "Infinite Lives", "", 0x123, 5, 0},
        {"with description", "dozerod:0:10:1:001:Name:More text\n", 1, "Name", "More text", 0x10, 1, 1},
        {"another game", "other:0:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"longer name with our prefix", "dozerodx:0:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"prefix without colon", "dozerod 0:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"comment", ";dozerod:0:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"CPU 1 on a one-CPU machine", "dozerod:1:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"CPU -1", "dozerod:-1:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"CPU not a number", "dozerod:z:0123:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"address not hex", "dozerod:0:01G3:05:000:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"code not a number", "dozerod:0:0123:05:0x1:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"code beyond an int", "dozerod:0:0123:05:4294967296:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"fields end before the code", "dozerod:0:0123:05\n", 0, nullptr, nullptr, 0, 0, 0},
        {"no name field", "dozerod:0:0123:05:000\n", 0, nullptr, nullptr, 0, 0, 0},
        {"data 1FF keeps 8 bits", "dozerod:0:0123:1FF:000:X\n", 1, "X", "", 0x123, 0xFF, 0},
        {"address masked to the CPU", "dozerod:0:12345:05:000:X\n", 1, "X", "", 0x2345, 5, 0},
        {"code 062 is decimal 62", "dozerod:0:0123:03:062:Pick\n", 1, "Pick", "", 0x123, 0, 62},
        {"empty sixth field", "dozerod:0:0123:05:000::Desc\n", 1, "Desc", "", 0x123, 5, 0},
        {"CRLF line end", "dozerod:0:0123:05:000:Name:Text\r\n", 1, "Name", "Text", 0x123, 5, 0},
        {"CRLF after the name", "dozerod:0:0123:05:000:Name\r\n", 1, "Name", "", 0x123, 5, 0},
        {"no line end", "dozerod:0:0123:05:000:Last", 1, "Last", "", 0x123, 5, 0},
        {"3000-character name", "dozerod:0:0123:05:000:" + long_name + ":d\n", 1, long_name.c_str(), "d",
         0x123, 5, 0},
        {"continuation first in the file", "dozerod:0:0123:05:501:X\n", 0, nullptr, nullptr, 0, 0, 0},
        {"1498 first in the file", "dozerod:0:0123:05:1498:X\n", 0, nullptr, nullptr, 0, 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_file("t" + std::to_string(n++) + ".dat", c.line);
        start_engine(path);
        // An ASSERT, since the checks below read cheat_list[0] and its first entry, which have to
        // exist.
        ASSERT_EQ(cheat_count, c.cheats);
        if (c.cheats == 0)
            continue;
        const Cheat &cheat = cheat_list[0];
        EXPECT_EQ(cheat.name, c.name);
        EXPECT_EQ(cheat.description, c.description);
        ASSERT_EQ(cheat.entries.size(), 1u);
        EXPECT_EQ(cheat.entries[0].address, c.address);
        EXPECT_EQ(cheat.entries[0].data, c.data);
        EXPECT_EQ(cheat.entries[0].code, c.code);
        // Loading a cheat does not switch it on.
        EXPECT_EQ(cheat.flags & CHEAT_FLAG_ACTIVE, 0);
    }
}

// The delay is a number of seconds times 60 frames: code 3 gives 2 x 60 = 120 and codes 7 and 44
// give 5 x 60 = 300. For value-choice codes the line's data becomes the maximum and the value
// itself starts at 0, so data 09 with code 62 gives the range 1 to 9 and data 0. Code 12 gets no
// class but keeps its data.
TEST_F(CheatFileTest, CodesDeriveClassRangeDelayAndModes) {
    struct Case {
        int code;
        // The class is kept in the entry's state, the modes in the flags of the whole cheat.
        u8 entry_class, modes;
        int minimum, maximum, data, delay;
    };
    // Lines carry data 0x09; fps is 60.
    const Case cases[] = {
        {0, CHEAT_ENTRY_BYTE_WRITE, 0, 0, 255, 9, 0},
        {1, CHEAT_ENTRY_BYTE_WRITE, CHEAT_FLAG_ONE_SHOT, 0, 255, 9, 0},
        {3, CHEAT_ENTRY_BYTE_WRITE, 0, 0, 255, 9, 120},
        {7, CHEAT_ENTRY_BYTE_WRITE, 0, 0, 255, 9, 300},
        {11, CHEAT_ENTRY_BYTE_WRITE, 0, 0, 255, 9, 0},
        {12, 0, 0, 0, 255, 9, 0},
        {21, CHEAT_ENTRY_BIT_OP, CHEAT_FLAG_ONE_SHOT, 0, 255, 9, 0},
        {22, CHEAT_ENTRY_BIT_OP, 0, 0, 255, 9, 60},
        {44, CHEAT_ENTRY_BIT_OP, 0, 0, 255, 9, 300},
        {60, CHEAT_ENTRY_BYTE_WRITE, CHEAT_FLAG_ONE_SHOT | CHEAT_FLAG_VALUE_CHOICE, 0, 9, 0, 0},
        {62, CHEAT_ENTRY_BYTE_WRITE, CHEAT_FLAG_ONE_SHOT | CHEAT_FLAG_VALUE_CHOICE, 1, 9, 0, 0},
        {64, CHEAT_ENTRY_BYTE_WRITE, CHEAT_FLAG_ONE_SHOT | CHEAT_FLAG_VALUE_BCD, 0, 9, 0, 0},
        {75, CHEAT_ENTRY_BYTE_WRITE, CHEAT_FLAG_ONE_SHOT | CHEAT_FLAG_VALUE_BCD, 1, 9, 0, 0},
        {998, 0, CHEAT_FLAG_WATCH, 0, 255, 0, 0},
        {999, 0, CHEAT_FLAG_COMMENT, 0, 255, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        char line[80];
        // Padding to three digits gives the form used in cheat files, such as 007 for code 7.
        std::snprintf(line, sizeof line, "dozerod:0:0123:09:%03d:C\n", c.code);
        start_engine(write_file("codes.dat", line));
        ASSERT_EQ(cheat_count, 1);
        const CheatEntry &e = cheat_list[0].entries[0];
        // Only the class bits are compared, so other bits in the state do not matter here.
        EXPECT_EQ(e.state & CHEAT_ENTRY_CLASS_BITS, c.entry_class);
        EXPECT_EQ(cheat_list[0].flags & CHEAT_MODE_BITS, c.modes);
        EXPECT_EQ(e.minimum, c.minimum);
        EXPECT_EQ(e.maximum, c.maximum);
        EXPECT_EQ(e.data, c.data);
        EXPECT_EQ(e.delay, c.delay);
        // A comment entry loses its address; the other codes keep the one from the line.
        EXPECT_EQ(e.address, c.code == 999 ? 0u : 0x123u);
    }
}

TEST_F(CheatFileTest, ContinuationsJoinTheCheatAboveInTheirOwnFile) {
    // The line for another game in the middle does not break the chain: the 502 line after it
    // still joins First.
    const std::string a = write_file("a.dat",
                                     "dozerod:0:0010:01:000:First\n"
                                     "dozerod:0:0011:02:501:First\n"
                                     "dozerod:0:0012:03:520:First\n"
                                     "other:0:0013:04:000:Other\n"
                                     "dozerod:0:0014:05:502:First\n");
    // The second file starts with continuations: they belong to no cheat of that file.
    const std::string b = write_file("b.dat",
                                     "dozerod:0:0020:01:501:Stray\n"
                                     "dozerod:0:0021:01:1499:Stray\n"
                                     "dozerod:0:0030:07:000:Second\n"
                                     "dozerod:0:0031:00:1498:Second\n");
    start_engine(a + ";" + b);
    ASSERT_EQ(cheat_count, 2);
    // Each continuation's code is stored with 500 taken off: 501, 520 and 502 become 1, 20 and 2.
    // State 08 is a byte write and 04 a bit operation, and code 2 brings the delay of 60.
    EXPECT_EQ(entries_of(cheat_list[0]),
              "0 0010 01 0 08 0 255 0\n0 0011 02 1 08 0 255 0\n0 0012 03 20 04 0 255 0\n0 0014 05 2 08 0 255 60\n");
    EXPECT_EQ(cheat_list[1].name, "Second");
    // The strays at the top of the second file were dropped, not added to First, whose four
    // entries were checked above.
    ASSERT_EQ(cheat_list[1].entries.size(), 2u);
    EXPECT_EQ(cheat_list[1].entries[1].code, 998);
    // One watch entry is enough to set the flag on the cheat, even though its first entry is a
    // byte write.
    EXPECT_TRUE(cheat_list[1].flags & CHEAT_FLAG_WATCH);
}

// Empty parts between semicolons are skipped and files load in the order given. The first named
// file stays the save file even when it does not exist, so a later save can create it.
TEST_F(CheatFileTest, OptionListsFilesAndTheFirstIsTheSaveFile) {
    const std::string a = write_file("a.dat", "dozerod:0:0001:01:000:A\n");
    const std::string b = write_file("b.dat", "dozerod:0:0002:02:000:B\n");
    const std::string missing = folder + "/missing.dat";
    struct Case {
        std::string option;
        const char *names;
        std::string save;
    };
    const Case cases[] = {
        {a + ";" + b, "AB", a},
        {";" + a + ";;" + b + ";", "AB", a},
        {b + ";" + a, "BA", b},
        {missing + ";" + a, "A", missing},
        {"", "", ""},
        {";;", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        start_engine(c.option);
        std::string names;
        // Joining the names checks both how many cheats were loaded and their order.
        for (int i = 0; i < cheat_count; i++)
            names += cheat_list[i].name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(cheat_save_file_name(), c.save);
    }
}

TEST_F(CheatFileTest, LoadingStopsAtTwoHundredCheats) {
    std::string text;
    for (int i = 0; i < 201; i++)
        text += "dozerod:0:" + std::to_string(i) + ":01:000:C" + std::to_string(i) + "\n";
    // "C199\n" is five characters long, so the continuation lands right after the line of the
    // 200th cheat.
    text.insert(text.find("C199\n") + 5, "dozerod:0:0:01:501:C199\n");
    start_engine(write_file("many.dat", text));
    ASSERT_EQ(cheat_count, CHEAT_LIST_MAX);
    EXPECT_EQ(cheat_list[199].name, "C199");
    // Reading stops once the list is full, so even a continuation of the last cheat is not taken.
    EXPECT_EQ(cheat_list[199].entries.size(), 1u);
    // Inserting into a full list does nothing; no cheat is pushed out or moved.
    cheat_insert(0);
    EXPECT_EQ(cheat_count, CHEAT_LIST_MAX);
    EXPECT_EQ(cheat_list[0].name, "C0");
}

TEST_F(CheatFileTest, SavedCheatsLoadBackEqual) {
    const std::string file = write_file("orig.dat",
                                        "dozerod:0:0100:00:998:Watch both:two bytes\n"
                                        "dozerod:0:0200:00:1498:Watch both:two bytes\n"
                                        "dozerod:0:0010:07:000:Three\n"
                                        "dozerod:0:0011:08:501:Three\n"
                                        "dozerod:0:0012:80:520:Three\n"
                                        "dozerod:0:0123:03:062:Pick\n"
                                        "dozerod:0:0124:2A:567:Pick\n");
    // The file does not exist yet. As the first name in the option it becomes the save file, while
    // the cheats come from the second.
    const std::string save = folder + "/saved.dat";
    start_engine(save + ";" + file);
    ASSERT_EQ(cheat_count, 3);
    // Taken before the chosen value changes below, so it describes what the reload has to give.
    std::string before[3];
    for (int i = 0; i < 3; i++)
        before[i] = cheat_list[i].name + "|" + cheat_list[i].description + "|" + entries_of(cheat_list[i]);
    cheat_list[2].entries[0].data = 2;   // a value chosen in the menu is not saved
    for (int i = 0; i < 3; i++)
        cheat_save(i);
    // Saving writes the address with eight hex digits and adds 500 to the code of each entry after
    // a cheat's first, so 998 becomes 1498. For code 62 the data field holds the maximum 03, not
    // the chosen 2.
    EXPECT_EQ(read_all(save),
              "dozerod:0:00000100:00:998:Watch both:two bytes\n"
              "dozerod:0:00000200:00:1498:Watch both:two bytes\n"
              "dozerod:0:00000010:07:000:Three\n"
              "dozerod:0:00000011:08:501:Three\n"
              "dozerod:0:00000012:80:520:Three\n"
              "dozerod:0:00000123:03:062:Pick\n"
              "dozerod:0:00000124:2A:567:Pick\n");
    // Only the saved file is named now, so the cheats can come from nowhere else.
    start_engine(save);
    ASSERT_EQ(cheat_count, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(cheat_list[i].name + "|" + cheat_list[i].description + "|" + entries_of(cheat_list[i]), before[i]);
}

TEST_F(CheatFileTest, SavingAppendsAndANamelessCheatKeepsItsLines) {
    // This text is no cheat line for the loader, but saving must leave it in place and append
    // after it.
    const std::string save = write_file("save.dat", "a;;b;\n");
    start_engine(save);
    EXPECT_EQ(cheat_count, 0);
    cheat_insert(0);
    // A new cheat is called "(none)", so the name is emptied to test how an empty one is saved.
    cheat_list[0].name.clear();
    cheat_entry_insert(0, 1);
    cheat_save(0);
    // The empty name is written as "(none)" because a line without a name would be dropped on
    // loading. The second entry has code 0 and is saved as 500, which joins it to the first again.
    const std::string expected = "a;;b;\ndozerod:0:00000000:00:000:(none)\ndozerod:0:00000000:00:500:(none)\n";
    EXPECT_EQ(read_all(save), expected);
    start_engine(save);
    ASSERT_EQ(cheat_count, 1);
    EXPECT_EQ(cheat_list[0].entries.size(), 2u);
    // An empty option names no save file: nothing is written anywhere.
    start_engine("");
    cheat_insert(0);
    cheat_save(0);
    EXPECT_EQ(read_all(save), expected);
}

TEST_F(CheatFileTest, ListOperations) {
    start_engine(write_file("l.dat", "dozerod:0:0001:01:000:A\ndozerod:0:0002:02:000:B\n"));
    cheat_insert(1);
    // An index past the end is clamped, so this appends. The list is now A, (none), B, (none).
    cheat_insert(99);
    ASSERT_EQ(cheat_count, 4);
    EXPECT_EQ(cheat_list[1].name, "(none)");
    EXPECT_EQ(cheat_list[3].name, "(none)");
    EXPECT_EQ(cheat_list[2].name, "B");
    // A new entry is all zeros, with no class and a maximum of 0, until a code is set on it.
    EXPECT_EQ(entries_of(cheat_list[1]), "0 0000 00 0 00 0 0 0\n");
    EXPECT_EQ(cheat_list[1].flags, 0);

    // Entries: inserting at the last entry's position puts the new one before it.
    Cheat &a = cheat_list[0];
    cheat_entry_insert(0, 0);
    EXPECT_EQ(entries_of(a), "0 0000 00 0 00 0 0 0\n0 0001 01 0 08 0 255 0\n");
    // Past the end again means append, which leaves A's own entry between two zeroed ones.
    cheat_entry_insert(0, 99);
    EXPECT_EQ(a.last_entry(), 2);
    EXPECT_EQ(a.entries[2].address, 0u);
    cheat_entry_delete(0, 0);
    // Clamped to the last entry. With the delete before it, both zeroed entries are gone and A's
    // own remains.
    cheat_entry_delete(0, 99);
    EXPECT_EQ(entries_of(a), "0 0001 01 0 08 0 255 0\n");
    cheat_entry_delete(0, 0);   // never the only entry
    EXPECT_EQ(a.entries.size(), 1u);

    cheat_set_active(2, 1);
    EXPECT_EQ(cheats_active_count, 1);
    // Deleting an active cheat must also take it out of the active count.
    cheat_delete(2);
    EXPECT_EQ(cheats_active_count, 0);
    cheat_delete(99);   // clamped to the last cheat
    ASSERT_EQ(cheat_count, 2);
    EXPECT_EQ(cheat_list[0].name, "A");
    EXPECT_EQ(cheat_list[1].name, "(none)");
}

TEST_F(CheatFileTest, EngineStartResetsTheUsedFlag) {
    start_engine(write_file("h.dat", "dozerod:0:0001:01:000:A\n"));
    EXPECT_EQ(cheats_used, 0);
    EXPECT_EQ(cheats_enabled, 1);
    cheat_set_active(0, 1);
    EXPECT_EQ(cheats_used, 1);
    cheat_set_active(0, 0);
    // Switching the cheat off does not clear the flag: it records that a cheat was used since the
    // engine started.
    EXPECT_EQ(cheats_used, 1);
    // The save file is h.dat itself, the only name in the option, so the same cheat is loaded
    // again.
    start_engine(cheat_save_file_name());
    EXPECT_EQ(cheats_used, 0);
    EXPECT_EQ(cheats_active_count, 0);
}

TEST_F(CheatFileTest, ALineWithANulByteIsDroppedAlone) {
    using namespace std::string_literals;
    // The s suffix makes this a std::string literal, which keeps the NUL bytes; as a plain C
    // string the text would end at the first one.
    const std::string text =
        "dozerod:0:0001:01:000:Before\n"
        "dozerod:0:0002:02:000:Has\0junk\n"s   // the first line of a cheat: its continuation goes with it
        "dozerod:0:0003:03:501:Has\n"
        "dozerod:0:0004:04:000:After\n"
        "dozerod:0:0005:05:501:Af\0ter\n"s     // a continuation: the next one still joins "After"
        "dozerod:0:0006:06:502:After\n"
        "dozerod:0:0007:07:000:Last\n";
    testing::internal::CaptureStderr();
    start_engine(write_file("nul.dat", text));
    const std::string err = testing::internal::GetCapturedStderr();
    std::string names;
    for (int i = 0; i < cheat_count; i++)
        names += cheat_list[i].name + "|";
    EXPECT_EQ(names, "Before|After|Last|");
    // A single entry shows that the continuation of the dropped cheat did not join the cheat
    // before it.
    EXPECT_EQ(entries_of(cheat_list[0]), "0 0001 01 0 08 0 255 0\n");
    EXPECT_EQ(entries_of(cheat_list[1]), "0 0004 04 0 08 0 255 0\n0 0006 06 2 08 0 255 60\n");
    // Both bad lines are reported in one message, which gives the number of the first.
    EXPECT_NE(err.find("2 lines hold a NUL byte (the first is line 2)"), std::string::npos) << err;
}

TEST_F(CheatFileTest, SavedCheatsReadBackAsTheSameCheat) {
    struct Case {
        const char *name, *description;
    };
    // The loader takes a CR before the line end as part of the line end, so a name or description
    // that really ends in CR has to be saved in a way that survives this.
    const Case cases[] = {
        {"\r", ""},            // a name that is a CR alone
        {"Name", "Desc\r"},    // a last field ending in CR
        {"Name\r", ""},
        {"N\r", "D"},
        {"Name", "Desc\r\r"},
    };
    // A file whose last line has no line end: the first saved line must not join it.
    const std::string save = write_file("save.dat", "dozerod:0:0009:09:000:Old");
    start_engine(save);
    ASSERT_EQ(cheat_count, 1);
    for (const Case &c : cases) {
        cheat_insert(cheat_count);
        Cheat &cheat = cheat_list[cheat_count - 1];
        cheat.name = c.name;
        cheat.description = c.description;
        // Needed for the comparison below: a new entry has state 0 and maximum 0, while the same
        // entry read from a file has state 08 and maximum 255.
        cheat_entry_set_code(&cheat.entries[0], 0, cheat_count - 1);
        // The second entry is saved as a continuation, so the reload also shows that it still
        // finds its cheat after a text with a CR.
        cheat_entry_insert(cheat_count - 1, 1);
        cheat.entries[1].address = 0x77;
        cheat_entry_set_code(&cheat.entries[1], 1, cheat_count - 1);
        cheat_save(cheat_count - 1);
    }
    std::vector<std::string> before;
    for (int i = 0; i < cheat_count; i++)
        before.push_back(cheat_list[i].name + "|" + cheat_list[i].description + "|" + entries_of(cheat_list[i]));
    start_engine(save);
    std::vector<std::string> after;
    for (int i = 0; i < cheat_count; i++)
        after.push_back(cheat_list[i].name + "|" + cheat_list[i].description + "|" + entries_of(cheat_list[i]));
    EXPECT_EQ(after, before);

    // A text the file cannot hold is not saved, and says so; the file stays as it was.
    const std::string kept = read_all(save);
    cheat_insert(0);
    // A colon separates fields, so this name would be read back as the name "Lives" and the
    // description "9".
    cheat_list[0].name = "Lives:9";
    testing::internal::CaptureStderr();
    cheat_save(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Lives:9\" is not saved"), std::string::npos) << err;
    // The refusal comes before anything is written, so not even part of the cheat reaches the
    // file.
    EXPECT_EQ(read_all(save), kept);
}
