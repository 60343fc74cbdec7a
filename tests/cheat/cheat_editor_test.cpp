// The cheat editor over the cheat machine: the edit list's keys on long lists, the field editor
// on long cheats, the code steps and the ready-made names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cheat/cheat.h"
#include "cheat/cheat_tools_support.h"

using namespace cheat_test;
using namespace ui_test;

namespace {

class CheatEditor : public CheatToolsTest {
  protected:
    // Appends a cheat named `name` with `entries` entries at addresses 0x100 + entry index.
    int add_cheat(const std::string &name, int entries = 1) {
        cheat_insert(cheat_count);
        const int c = cheat_count - 1;
        cheat_list[c].name = name;
        for (int j = 1; j < entries; j++)
            cheat_entry_insert(c, j);
        for (int j = 0; j < entries; j++)
            cheat_list[c].entries[static_cast<std::size_t>(j)].address = 0x100 + static_cast<u32>(j);
        return c;
    }
    int editor(int c, int state, std::vector<std::vector<int>> keys) {
        return frames([c](PixelBitmap *b, int s) { return cheat_editor_page(b, s, c); }, state, keys);
    }
    int list(int state, std::vector<std::vector<int>> keys) { return frames(cheat_edit_list_page, state, keys); }
    // The editor row of field f (0 CPU, 1 address, 2 value, 3 code) of entry j, as a page state.
    static int row(int j, int f) { return 2 + 4 * j + f + 1; }
};

TEST_F(CheatEditor, LongCheatTheRightRowActs) {
    const int c = add_cheat("long", 40);
    // UI Right on the value row of entry 39 (row 160) changes that entry only.
    EXPECT_EQ(editor(c, row(39, 2), {{K_RIGHT}}), row(39, 2));
    for (int j = 0; j < 40; j++)
        EXPECT_EQ(cheat_list[c].entries[static_cast<std::size_t>(j)].data, j == 39 ? 1 : 0) << j;
    // Delete Cheat on the address row of entry 37 removes entry 37.
    editor(c, row(37, 1), {{K_DELETE}});
    ASSERT_EQ(cheat_list[c].entries.size(), 39u);
    EXPECT_EQ(cheat_list[c].entries[37].address, 0x100u + 38);
    // The Return row is the last: 2 + 4 x 39 rows before it.
    EXPECT_EQ(editor(c, 2 + 4 * 39 + 1, {{K_ENTER}}), 0);
    // UI Down from the Return row wraps to the Name row.
    EXPECT_EQ(editor(c, 2 + 4 * 39 + 1, {{K_DOWN}}), 1);
    // Texts of any length are drawn without a fixed buffer, in the editor and in the list.
    cheat_list[c].name = std::string(3000, 'n');
    cheat_list[c].description = std::string(3000, 'd');
    EXPECT_EQ(editor(c, 1, {{}}), 1);
    EXPECT_EQ(list(1, {{}}), 1);
}

TEST_F(CheatEditor, LongListTheRightRowActs) {
    for (int i = 0; i < 150; i++)
        add_cheat("c" + std::to_string(i));
    cheat_list[140].entries[0].address = 0x0777;
    // Watch Value on row 140 watches cheat 140's first entry; Delete Cheat removes cheat 140.
    EXPECT_EQ(list(141, {{K_WATCH}, {}, {K_DELETE}}), 141);
    EXPECT_EQ(watch_table[0].address, 0x0777u);
    EXPECT_EQ(watch_table[0].owner, -1);
    ASSERT_EQ(cheat_count, 149);
    EXPECT_EQ(cheat_list[140].name, "c141");
    EXPECT_EQ(cheat_list[139].name, "c139");
    // Add Cheat on row 140 puts a new cheat in front of it.
    list(141, {{K_ADD}});
    ASSERT_EQ(cheat_count, 150);
    EXPECT_EQ(cheat_list[140].name, "(none)");
    EXPECT_EQ(cheat_list[141].name, "c141");
    // Select on row 140 opens the editor of cheat 140; its keys then reach that cheat.
    EXPECT_EQ(list(141, {{K_ENTER}}), 141);
    list(141, {{K_DOWN}, {}, {K_DOWN}, {}, {K_DOWN}, {}, {K_RIGHT}});   // row 3: entry 0's address
    EXPECT_EQ(cheat_list[140].entries[0].address, 1u);
    EXPECT_EQ(list(141, {{K_ESC}}), 141);   // the editor closes, the list stays
    EXPECT_EQ(list(141, {{K_ESC}}), 0);
}

TEST_F(CheatEditor, EditListOnTheReturnRow) {
    const std::string file = folder + "/cheat.dat";
    add_cheat("first");
    const int c = add_cheat("second");
    cheat_list[c].entries[0].address = 0x0123;
    cheat_list[c].entries[0].data = 5;
    // Save Cheat on the Return row appends the last cheat to the cheat file.
    EXPECT_EQ(list(3, {{K_SAVE}}), 3);
    std::ifstream in(file);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), "dozerod:0:00000123:05:000:second\n");
    // Add Cheat there appends; Delete Cheat there removes the last and selects the new Return row.
    list(3, {{K_ADD}});
    ASSERT_EQ(cheat_count, 3);
    EXPECT_EQ(cheat_list[2].name, "(none)");
    EXPECT_EQ(list(4, {{K_DELETE}}), 3);
    EXPECT_EQ(cheat_count, 2);
    // Watch Value on the Return row does nothing; an empty list ignores Delete and Save.
    list(3, {{K_WATCH}});
    EXPECT_EQ(watch_find_free(), 0);
    cheat_engine_stop();
    EXPECT_EQ(list(1, {{K_DELETE}, {}, {K_SAVE}}), 1);
    EXPECT_EQ(cheat_count, 0);
}

TEST_F(CheatEditor, CodeSteps) {
    struct Case {
        int from, key, to;
    };
    const Case cases[] = {
        {11, K_RIGHT, 20}, {20, K_LEFT, 11}, {21, K_RIGHT, 40}, {40, K_LEFT, 21}, {41, K_RIGHT, 60},
        {60, K_LEFT, 41},  {65, K_RIGHT, 70}, {70, K_LEFT, 65}, {75, K_RIGHT, 998}, {998, K_LEFT, 75},
        {998, K_RIGHT, 999}, {999, K_RIGHT, 0}, {0, K_LEFT, 999}, {0, K_RIGHT, 1},
    };
    const int c = add_cheat("codes", 2);
    CheatEntry &e = cheat_list[c].entries[0];
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
        cheat_entry_set_code(&e, k.from, c);
        editor(c, row(0, 3), {{k.key}});
        EXPECT_EQ(e.code, k.to);
    }
    // Code 62 makes the value a choice: the third row of each entry reads "Max" and shows the
    // maximum, which UI Right then changes.
    cheat_entry_set_code(&e, 61, c);
    editor(c, row(0, 3), {{K_RIGHT}});
    ASSERT_EQ(e.code, 62);
    e.maximum = 9;
    editor(c, row(0, 2), {{K_RIGHT}});
    EXPECT_EQ(e.maximum, 10);
    editor(c, 1, {{}});
    const std::string all = text();
    EXPECT_NE(all.find("Max"), std::string::npos) << all;
    EXPECT_EQ(all.find("Value"), std::string::npos) << all;
    EXPECT_NE(all.find("0A (10)"), std::string::npos) << all;
}

TEST_F(CheatEditor, EntryFieldsAndEntries) {
    const int c = add_cheat("fields", 2);
    CheatEntry *e = &cheat_list[c].entries[0];
    // With the left Alt key, UI Right on an address adds 16; on the CPU row it still moves by one
    // CPU (one CPU here: CPU 0 again, the address kept masked).
    e->address = 0xFFF8;
    editor(c, row(0, 1), {{K_LALT, K_RIGHT}});
    EXPECT_EQ(e->address, 0x0008u);
    editor(c, row(0, 0), {{K_LALT, K_RIGHT}});
    EXPECT_EQ(e->cpu, 0);
    EXPECT_EQ(e->address, 0x0008u);
    // The value wraps modulo 256.
    editor(c, row(0, 2), {{K_LEFT}});
    EXPECT_EQ(e->data, 0xFF);
    // Hex digits typed on an address row shift in from the right.
    editor(c, row(0, 1), {{K_ENTER}, {}, {K_1}, {}, {K_2}, {}, {K_3}, {}, {K_4}, {}, {K_ENTER}});
    EXPECT_EQ(e->address, 0x1234u);

    // Add Cheat on the Name row appends a zeroed entry; on entry 1's address row it inserts a
    // zeroed entry between entries 0 and 1.
    editor(c, 1, {{K_ADD}});
    ASSERT_EQ(cheat_list[c].entries.size(), 3u);
    EXPECT_EQ(cheat_list[c].entries[2].address, 0u);
    EXPECT_EQ(cheat_list[c].entries[2].code, 0);
    editor(c, row(1, 1), {{K_ADD}});
    ASSERT_EQ(cheat_list[c].entries.size(), 4u);
    EXPECT_EQ(cheat_list[c].entries[0].address, 0x1234u);
    EXPECT_EQ(cheat_list[c].entries[1].address, 0u);
    EXPECT_EQ(cheat_list[c].entries[2].address, 0x101u);
    // Delete Cheat on the Description row removes the last entry, never the only one.
    editor(c, 2, {{K_DELETE}, {}, {K_DELETE}, {}, {K_DELETE}, {}, {K_DELETE}});
    ASSERT_EQ(cheat_list[c].entries.size(), 1u);
    EXPECT_EQ(cheat_list[c].entries[0].address, 0x1234u);
}

TEST_F(CheatEditor, ReadyMadeNamesAndTextEntry) {
    const int c = add_cheat("");
    editor(c, 1, {{}});
    EXPECT_NE(text().find("(none)"), std::string::npos) << text();   // an empty name shows "(none)"
    // The shared index starts at 0: UI Right gives name 1, UI Left twice wraps to the last.
    editor(c, 1, {{K_RIGHT}});
    EXPECT_EQ(cheat_list[c].name, "Infinite Lives PL1");
    editor(c, 1, {{K_LEFT}, {}, {K_LEFT}});
    EXPECT_EQ(cheat_list[c].name, "---> <ENTER> To Edit <---");
    editor(c, 1, {{K_RIGHT}});
    EXPECT_EQ(cheat_list[c].name, "Infinite Lives");
    // Text entry on the Name row: no typed text arrives, so the name stays; Add Cheat is ignored
    // while it is on.
    editor(c, 1, {{K_ENTER}, {}, {K_ADD}, {}});
    EXPECT_EQ(cheat_list[c].name, "Infinite Lives");
    EXPECT_EQ(cheat_list[c].entries.size(), 1u);
    EXPECT_EQ(editor(c, 1, {{K_TAB}}), -1);
}

}  // namespace
