// The watches over the cheat machine: their text, their owners through activation and delete,
// the watch list and the watch editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cheat/cheat_tools_support.h"

using namespace cheat_test;
using namespace ui_test;

namespace {

class CheatWatches : public CheatToolsTest {
  protected:
    // A watch cheat (code 998) at `address`, appended to the list; returns its index.
    int watch_cheat(u32 address) {
        cheat_insert(cheat_count);
        const int c = cheat_count - 1;
        cheat_list[c].entries[0].address = address;
        cheat_entry_set_code(&cheat_list[c].entries[0], 998, c);
        return c;
    }
    int list(int state, std::vector<std::vector<int>> keys) { return frames(watch_list_page, state, keys); }
    int edit(int w, int state, std::vector<std::vector<int>> keys) {
        return frames([w](PixelBitmap *b, int s) { return watch_editor_page(b, s, w); }, state, keys);
    }
};

TEST_F(CheatWatches, TextByBytesAndLabel) {
    struct Case {
        int bytes, label_type;
        std::string label;
        std::string text;
    };
    const std::string long_label(300, 'x');
    const Case cases[] = {
        {1, 0, "", "12"},
        {3, 1, "", "12 34 56 (0100)"},
        {3, 2, "", "12 34 56 ()"},
        {2, 2, "Lives", "12 34 (Lives)"},
        {16, 0, "", "12 34 56 78 00 00 00 00 00 00 00 00 00 00 00 AB"},
        {16, 2, long_label, "12 34 56 78 00 00 00 00 00 00 00 00 00 00 00 AB (" + long_label + ")"},
    };
    const int bytes[] = {0x12, 0x34, 0x56, 0x78};
    for (int i = 0; i < 4; i++)
        poke(0x0100 + i, bytes[i]);
    poke(0x010F, 0xAB);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CheatWatch w;
        w.address = 0x0100;
        w.byte_count = c.bytes;
        w.label_type = c.label_type;
        w.label = c.label;
        EXPECT_EQ(watch_text(w), c.text);
    }
}

TEST_F(CheatWatches, DrawnWhereTheyStandWhileShown) {
    poke(0x0200, 0x5A);
    ASSERT_EQ(watch_add(-1, 0, 0x0200), 0);
    ASSERT_EQ(watch_add(-1, 0, 0x0201), 1);
    EXPECT_EQ(watch_table[1].y, Machine->ui_char_height);   // stacked down the left edge
    glyphs.clear();
    watches_draw(bitmap);
    EXPECT_EQ(glyph_lines(glyphs), (std::vector<std::string>{"5A", "00"}));
    watches_shown = 0;
    glyphs.clear();
    watches_draw(bitmap);
    EXPECT_TRUE(glyphs.empty());
}

TEST_F(CheatWatches, LongWatchesStayInsideTheScreenWhole) {
    // 42 x 29 cells; sixteen bytes take 47 and go on in the next line, moved up or left when
    // there is no room for them where the watch stands.
    struct Case {
        int x, y, label_type;
        std::string label;
        std::vector<std::string> lines;
    };
    const std::string bytes14 = "12 34 56 78 00 00 00 00 00 00 00 00 00 00";
    const int H = Machine->ui_height, W = Machine->ui_width;
    const Case cases[] = {
        {0, 0, 0, "", {bytes14, "00 AB"}},
        {0, 0, 2, "Lives", {bytes14, "00 AB (Lives)"}},
        {0, 0, 1, "", {bytes14, "00 AB (0100)"}},
        {W - 60, 16, 2, "Lives", {"12 34 56", "78 00 00", "00 00 00", "00 00 00", "00 00 00", "AB (Lives)"}},
        {W - 1, 0, 2, "Lives", {"12", "34", "56", "78", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00",
                                "00", "AB", "(L", "iv", "es", ")"}},
        {0, H - 1, 2, std::string(60, 'x'), {bytes14, "00 AB", "(" + std::string(41, 'x'), std::string(19, 'x') + ")"}},
    };
    const int bytes[] = {0x12, 0x34, 0x56, 0x78};
    for (int i = 0; i < 4; i++)
        poke(0x0100 + i, bytes[i]);
    poke(0x010F, 0xAB);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        watch_table_start();
        ASSERT_EQ(watch_add(-1, 0, 0x0100), 0);
        CheatWatch &w = watch_table[0];
        w.byte_count = 16;
        w.label_type = c.label_type;
        w.label = c.label;
        w.x = c.x;
        w.y = c.y;
        glyphs.clear();
        watches_draw(bitmap);
        EXPECT_EQ(glyph_lines(glyphs), c.lines);
        EXPECT_TRUE(glyphs_outside(glyphs, Rect{0, 0, W, H}).empty());
    }
}

TEST_F(CheatWatches, ClearedWatchReenabledByHandSurvivesCheatZeroGoingOff) {
    const int c = watch_cheat(0x0010);
    ASSERT_EQ(c, 0);
    cheat_set_active(c, 1);
    EXPECT_EQ(watch_table[0].owner, 0);
    EXPECT_EQ(watch_table[0].byte_count, 1);
    cheat_set_active(c, 0);
    EXPECT_EQ(watch_table[0].byte_count, 0);
    EXPECT_EQ(watch_table[0].owner, -1);   // given back, not left to cheat 0

    // The player switches watch 0 on again in the editor: one byte at 0x0020.
    edit(0, 3, {{K_RIGHT}});
    watch_table[0].address = 0x0020;
    ASSERT_EQ(watch_table[0].byte_count, 1);
    cheat_set_active(c, 1);   // the cheat's watch takes the next free slot
    EXPECT_EQ(watch_table[1].owner, 0);
    cheat_set_active(c, 0);
    EXPECT_EQ(watch_table[1].byte_count, 0);
    EXPECT_EQ(watch_table[0].byte_count, 1);
    EXPECT_EQ(watch_table[0].address, 0x0020u);
    EXPECT_EQ(watches_in_use, 1);
}

TEST_F(CheatWatches, DeleteMovesOwnersWithTheList) {
    for (u32 i = 0; i < 3; i++)
        cheat_set_active(watch_cheat(0x0030 + i), 1);
    ASSERT_EQ(watch_table[2].owner, 2);
    cheat_delete(1);
    EXPECT_EQ(watch_table[0].owner, 0);
    EXPECT_EQ(watch_table[1].owner, -1);   // the deleted cheat's watch stays, owned by nobody
    EXPECT_EQ(watch_table[1].byte_count, 1);
    EXPECT_EQ(watch_table[2].owner, 1);    // the old cheat 2 is cheat 1 now
    cheat_set_active(1, 0);
    EXPECT_EQ(watch_table[2].byte_count, 0);
    EXPECT_EQ(watch_table[1].byte_count, 1);
    EXPECT_EQ(watch_table[0].byte_count, 1);

    // A cheat inserted in front moves the owners up.
    cheat_insert(0);
    EXPECT_EQ(watch_table[0].owner, 1);
    cheat_set_active(1, 0);
    EXPECT_EQ(watch_table[0].byte_count, 0);
}

TEST_F(CheatWatches, AllWatchesOnLeavesNoFreeWatch) {
    for (int i = 0; i < WATCH_COUNT; i++)
        ASSERT_EQ(watch_add(-1, 0, static_cast<u32>(i)), i);
    EXPECT_EQ(watch_find_free(), -1);
    EXPECT_EQ(watch_add(-1, 0, 0x40), -1);
    const int c = watch_cheat(0x50);
    cheat_set_active(c, 1);   // active without a watch
    EXPECT_NE(cheat_list[c].flags & CHEAT_FLAG_ACTIVE, 0);
    for (const CheatWatch &w : watch_table)
        EXPECT_EQ(w.owner, -1);
}

TEST_F(CheatWatches, ListRowsAndDeleteKeys) {
    watch_add(-1, 0, 0x1234);
    watch_add(-1, 0, 0x0042);
    list(1, {{}});
    const std::string all = text();
    EXPECT_NE(all.find("Watchpoint 0: 1234"), std::string::npos) << all;
    EXPECT_NE(all.find("Watchpoint 2: Disabled"), std::string::npos) << all;

    EXPECT_EQ(list(21, {{K_DELETE}}), 21);   // on the Return row: nothing
    EXPECT_EQ(watch_table[0].byte_count, 1);
    list(2, {{K_DELETE}});
    EXPECT_EQ(watch_table[1].byte_count, 0);
    EXPECT_EQ(watch_table[1].address, 0x0042u);   // only the byte count changes
    EXPECT_EQ(watch_table[0].byte_count, 1);
    watch_add(-1, 0, 0x0043);
    list(21, {{K_LSHIFT, K_DELETE}});
    for (const CheatWatch &w : watch_table)
        EXPECT_EQ(w.byte_count, 0);

    // UI Up from row 0 wraps to the Return row, Select there goes back; Select on a watch row
    // opens its editor, whose Return row comes back to the list.
    EXPECT_EQ(list(1, {{K_UP}, {}, {K_ENTER}}), 0);
    EXPECT_EQ(list(4, {{K_ENTER}}), 4);
    // The editor has the keys now: UI Up goes from its row 0 to its Return row, Select there
    // comes back to the list with watch 3 still selected.
    EXPECT_EQ(list(4, {{K_UP}, {}, {K_ENTER}}), 4);
    EXPECT_EQ(list(4, {{K_DOWN}}), 5);
}

TEST_F(CheatWatches, EditorFieldSteps) {
    struct Case {
        int row, key;
        int before, after;   // the field's value
    };
    const int W = Machine->ui_width, H = Machine->ui_height;
    const Case cases[] = {
        {0, K_LEFT, 0, 0},   {0, K_RIGHT, 0, 0},            // one CPU: stays CPU 0
        {1, K_LEFT, 0, 0xFFFF}, {1, K_RIGHT, 0xFFFF, 0},    // masked to the 16-bit space
        {2, K_LEFT, 0, 16},  {2, K_RIGHT, 16, 0}, {2, K_RIGHT, 3, 4},
        {3, K_LEFT, 0, 2},   {3, K_RIGHT, 2, 0},
        {5, K_LEFT, 0, W - 1}, {5, K_RIGHT, W - 1, 0},
        {6, K_LEFT, 0, H - 1}, {6, K_RIGHT, H - 1, 0},
    };
    CheatWatch &w = watch_table[3];
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " from " << c.before);
        int *fields[] = {&w.cpu, nullptr, &w.byte_count, &w.label_type, nullptr, &w.x, &w.y};
        if (c.row == 1)
            w.address = static_cast<u32>(c.before);
        else
            *fields[c.row] = c.before;
        EXPECT_EQ(edit(3, c.row + 1, {{c.key}}), c.row + 1);
        EXPECT_EQ(c.row == 1 ? static_cast<int>(w.address) : *fields[c.row], c.after);
    }
    // The editor keeps watches_in_use up to date.
    w.byte_count = 0;
    edit(3, 1, {{}});
    EXPECT_EQ(watches_in_use, 0);
    w.byte_count = 2;
    edit(3, 1, {{}});
    EXPECT_EQ(watches_in_use, 1);
}

TEST_F(CheatWatches, EditorTypesAnAddressInHex) {
    CheatWatch &w = watch_table[0];
    w.address = 0xBEEF;
    // Select on the address row starts text entry; the digits shift in from the right.
    edit(0, 2, {{K_ENTER}, {}, {K_1}, {}, {K_2}, {}, {K_3}, {}, {K_4}, {}});
    EXPECT_EQ(w.address, 0x1234u);
    // A label of any length is shown without a fixed buffer.
    w.label = std::string(600, 'L');
    w.label_type = 2;
    w.byte_count = 16;
    edit(0, 5, {{}});
    glyphs.clear();
    watches_draw(bitmap);
    EXPECT_FALSE(glyphs.empty());
    w.label.clear();
    // No typed text arrives on the label row: the label stays empty.
    edit(0, 5, {{K_ENTER}, {}, {K_A}, {}});
    EXPECT_EQ(w.label, "");
    // Cancel leaves the editor; Config Menu closes the menu.
    EXPECT_EQ(edit(0, 5, {{K_ESC}}), 0);
    EXPECT_EQ(edit(0, 5, {{K_TAB}}), -1);
}

}  // namespace
