// The cheat menus: the top menu and its dispatch, the list page that switches cheats on and off,
// its "More Info" and value pages, the help page, and the "Cheat" item of the configuration menu.
#include <functional>
#include <string>
#include <vector>

#include "cheat/cheat.h"
#include "draw/drawgfx.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "core/coreopts.h"
#include "input/inptport.h"
#include "input/input.h"
#include "cheat/cheat_machine.h"

using namespace cheat_test;
using namespace ui_test;

namespace {

constexpr int K_TAB_KEY = 0x0f;

using Keys = std::vector<std::vector<int>>;

int add_cheat(const std::string &name, int code, u32 address, int data, const std::string &description = "") {
    cheat_insert(cheat_count);
    const int c = cheat_count - 1;
    cheat_list[c].name = name;
    cheat_list[c].description = description;
    CheatEntry &e = cheat_list[c].entries[0];
    e.address = address;
    e.data = u8(data);
    cheat_entry_set_code(&e, code, c);
    return c;
}

}  // namespace

class CheatMenuTest : public CheatMachine {
  protected:
    // Runs the page once per key row (an empty row between presses lets a key go up) and returns
    // the state it gave last; `shown` gets the text of the last frame.
    int run_page(const std::function<int(int)> &page, int state, Keys keys) {
        // Every UI key up, as the key tests last saw it: each run starts with fresh presses.
        forget_presses();
        for (u32 type = IPT_UI_CONFIGURE; type <= IPT_UI_WATCH_VALUE; type++) {
            ui_key_down_repeat(type, 8);
            ui_key_newly_down(type);
        }
        script(std::move(keys));
        for (;;) {
            try {
                step();
            } catch (const ScriptEnd &) {
                break;
            }
            glyphs.clear();
            state = page(state);
            shown.clear();
            for (const std::string &l : glyph_lines(glyphs)) {
                for (char ch : l)
                    if (ch != ' ' || shown.empty() || shown.back() != ' ')
                        shown += ch;
                shown += "\n";
            }
        }
        return state;
    }
    int list(int state, Keys keys) {
        return run_page([&](int s) { return cheat_list_page(bitmap, s); }, state, std::move(keys));
    }
    int top(int state, Keys keys) {
        return run_page([&](int s) { return cheat_top_menu(bitmap, s); }, state, std::move(keys));
    }
    void SetUp() override {
        CheatMachine::SetUp();
        start_engine("");
    }
    std::string shown;
};

TEST_F(CheatMenuTest, EmptyListShowsOnlyTheReturnRow) {
    EXPECT_EQ(list(1, {{}}), 1);
    EXPECT_NE(shown.find("Return to Prior Menu"), std::string::npos);
    const int refreshes = record.full_refreshes;
    EXPECT_EQ(list(1, {{K_ENTER}}), 0);
    EXPECT_EQ(record.full_refreshes, refreshes + 1);
}

TEST_F(CheatMenuTest, RowsShowNamesMoreInfoAndSubItems) {
    add_cheat("Lives", 0, 0x10, 3, "Keeps three");
    add_cheat("Note", 999, 0, 0);
    add_cheat("Bomb", 1, 0x11, 1);
    add_cheat("Time", 0, 0x12, 9);
    cheat_set_active(3, 1);
    list(1, {{}});
    EXPECT_NE(shown.find("Lives (More Info...) Off"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Bomb Set"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Time On"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nNote\n"), std::string::npos) << shown;
}

TEST_F(CheatMenuTest, TheSelectedRowOfALongListActs) {
    for (int i = 0; i < 150; i++)
        add_cheat("Cheat " + std::to_string(i), 0, u32(0x100 + i), i, i == 140 ? "Row 140 text" : "");
    // Row 140 selected: Left switches that cheat and no other.
    EXPECT_EQ(list(141, {{K_LEFT}}), 141);
    EXPECT_TRUE(cheat_list[140].flags & CHEAT_FLAG_ACTIVE);
    EXPECT_EQ(cheats_active_count, 1);
    EXPECT_NE(shown.find("Cheat 140 (More Info...)"), std::string::npos) << shown;
    // Select opens its "More Info"; Select again comes back to the same row.
    EXPECT_EQ(list(141, {{}, {K_ENTER}, {}}), 141);
    EXPECT_NE(shown.find("More Info for\nCheat 140\nRow 140 text"), std::string::npos) << shown;
    EXPECT_EQ(list(141, {{K_ENTER}, {}}), 141);
    EXPECT_NE(shown.find("Cheat 140 (More Info...)"), std::string::npos) << shown;
    EXPECT_EQ(list(141, {{K_RIGHT}}), 141);
    EXPECT_EQ(cheats_active_count, 0);
    // Down and Up move by one and wrap over the Return row.
    EXPECT_EQ(list(141, {{K_DOWN}}), 142);
    EXPECT_EQ(list(151, {{K_DOWN}}), 1);
    EXPECT_EQ(list(1, {{K_UP}}), 151);
}

TEST_F(CheatMenuTest, LongNamesAreCutInsideTheBoxAndKeepTheirState) {
    // 42 cells across: a row with a state keeps 5 cells of frame and the state beside its label.
    const std::string name37 = "Infinite lives and time for players 1";
    ASSERT_EQ(name37.size(), 37u);
    const std::string long_name = "Start on the last stage with every weapon and all the keys";
    add_cheat(name37, 0, 0x10, 3, "Keeps them");
    add_cheat(long_name, 0, 0x11, 3);
    cheat_set_active(1, 1);
    add_cheat(long_name, 1, 0x12, 1);
    add_cheat(long_name, 999, 0, 0);
    bitmap_fill(bitmap, 7, nullptr);
    list(5, {{}});   // the Return row selected
    EXPECT_EQ(shown, "Infinite lives and time for player Off\n"    // 34 + 5 + 3 cells
                     "Start on the last stage with every On\n"     // its 35th character a blank
                     "Start on the last stage with every Set\n"
                     "Start on the last stage with every we\n"     // a comment: no state
                     "\x1a Return to Prior Menu \x1b\n");
    Rect box = painted(bitmap, 7);
    EXPECT_LE(box.right, Machine->ui_width);
    box = Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};   // inside the frame
    EXPECT_TRUE(glyphs_outside(last_frame, box).empty()) << glyph_lines(glyphs_outside(last_frame, box)).front();
}

TEST_F(CheatMenuTest, LongMoreInfoIsCutAboveItsFooter) {
    // 19 lines of 41 characters fit the window: the title, the name, a blank, 14 lines of the
    // description (the last one cut with "..."), a blank and the footer.
    std::string description;
    for (int i = 0; i < 40; i++)
        description += "Line " + std::to_string(i) + " of a description that goes on. ";
    add_cheat("Lives", 0, 0x10, 3, description);
    EXPECT_EQ(list(1, {{K_ENTER}, {}}), 1);
    bitmap_fill(bitmap, 7, nullptr);
    list(1, {{}});
    const std::vector<std::string> shown_lines = glyph_lines(last_frame);
    ASSERT_EQ(shown_lines.size(), 17u) << shown;   // the blank lines draw no glyph
    EXPECT_EQ(shown_lines[0], "More Info for");
    EXPECT_EQ(shown_lines[1], "Lives");
    EXPECT_EQ(shown_lines[2], "Line 0 of a description that goes on.");
    EXPECT_EQ(shown_lines[15], "Line 13 of a description that goes on....");
    EXPECT_EQ(shown_lines[16], "\x1a Return to Prior Menu \x1b");
    Rect box = painted(bitmap, 7);
    EXPECT_LE(box.bottom, Machine->ui_height);
    box = Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    EXPECT_TRUE(glyphs_outside(last_frame, box).empty());
    // The footer's keys still work: Select goes back to the list.
    EXPECT_EQ(list(1, {{K_ENTER}, {}}), 1);
    EXPECT_NE(shown.find("Lives (More Info...) Off"), std::string::npos) << shown;
}

TEST_F(CheatMenuTest, UpAndDownStepOverComments) {
    add_cheat("A", 0, 0x10, 1);
    add_cheat("Note", 999, 0, 0);
    add_cheat("B", 0, 0x11, 1);
    EXPECT_EQ(list(1, {{K_DOWN}}), 3);
    EXPECT_EQ(list(3, {{K_UP}}), 1);
    EXPECT_EQ(list(1, {{K_UP}}), 4);
    start_engine("");
    add_cheat("Only", 999, 0, 0);
    add_cheat("Notes", 999, 0, 0);
    EXPECT_EQ(list(3, {{K_UP}}), 3);
    EXPECT_EQ(list(3, {{K_DOWN}}), 3);
}

TEST_F(CheatMenuTest, OneShotCheatIsSetBySelectOnly) {
    add_cheat("Bomb", 1, 0x9000, 0x42);
    list(1, {{K_LEFT}, {}, {K_RIGHT}});
    EXPECT_FALSE(cheat_list[0].flags & CHEAT_FLAG_ACTIVE);
    list(1, {{}, {K_ENTER}});
    EXPECT_TRUE(cheat_list[0].flags & CHEAT_FLAG_ACTIVE);
    cheat_engine_frame(bitmap);
    EXPECT_EQ(handler_bytes[0], 0x42);
    EXPECT_FALSE(cheat_list[0].flags & CHEAT_FLAG_ACTIVE);
}

TEST_F(CheatMenuTest, ValuePageWrapsAndSets) {
    const int c = add_cheat("Level", 62, 0x9000, 9);   // values 1 to 9
    EXPECT_EQ(cheat_list[c].entries[0].minimum, 1);
    // Select opens the value page at the stored data (0); Right from 0 goes to 1.
    EXPECT_EQ(list(1, {{K_ENTER}, {}}), 1);
    EXPECT_NE(shown.find("Select a value\n00 (0)"), std::string::npos) << shown;
    list(1, {{K_RIGHT}, {}});
    EXPECT_NE(shown.find("01 (1)"), std::string::npos) << shown;
    list(1, {{K_LEFT}, {}});
    EXPECT_NE(shown.find("09 (9)"), std::string::npos) << shown;
    list(1, {{K_RIGHT}, {}});
    EXPECT_NE(shown.find("01 (1)"), std::string::npos) << shown;
    // Cancel keeps the value for the next opening.
    EXPECT_EQ(list(1, {{K_ESC}, {}, {K_ENTER}, {}}), 1);
    EXPECT_NE(shown.find("01 (1)"), std::string::npos) << shown;
    list(1, {{K_LEFT}, {}, {K_ENTER}, {}});
    EXPECT_NE(shown.find("Level Set"), std::string::npos) << shown;
    EXPECT_EQ(cheat_list[c].entries[0].data, 9);
    EXPECT_TRUE(cheat_list[c].flags & CHEAT_FLAG_ACTIVE);
    EXPECT_EQ(cheat_list[c].entries[0].maximum, 9);
}

TEST_F(CheatMenuTest, BcdValueStepsOverNonDecimalDigits) {
    const int c = add_cheat("Stage", 63, 0x9000, 0x25);
    cheat_list[c].entries[0].data = 0x19;
    list(1, {{K_ENTER}, {}, {K_RIGHT}, {}});
    EXPECT_NE(shown.find("20 (32)"), std::string::npos) << shown;
    list(1, {{K_LEFT}, {}});
    EXPECT_NE(shown.find("19 (25)"), std::string::npos) << shown;
    list(1, {{K_ESC}, {}});
}

TEST_F(CheatMenuTest, TopMenuDispatchAndConfigMenuKey) {
    add_cheat("Level", 62, 0x9000, 9);
    // Down and Up wrap over the nine rows.
    EXPECT_EQ(top(1, {{K_UP}}), 9);
    EXPECT_EQ(top(9, {{K_DOWN}}), 1);
    // The list page opens, the value page inside it; Config Menu there goes back to the top menu.
    EXPECT_EQ(top(1, {{K_ENTER}, {}, {K_ENTER}, {}, {K_TAB_KEY}, {}}), 1);
    EXPECT_NE(shown.find("Enable/Disable a Cheat"), std::string::npos) << shown;
    EXPECT_EQ(top(1, {{K_TAB_KEY}}), -1);
    EXPECT_EQ(top(1, {{}, {K_ESC}}), 0);
    EXPECT_EQ(top(9, {{}, {K_ENTER}}), 0);
    // Help opens and closes.
    EXPECT_EQ(top(8, {{}, {K_ENTER}, {}}), 8);
    EXPECT_NE(shown.find("Help not available yet"), std::string::npos) << shown;
    EXPECT_EQ(top(8, {{K_ESC}, {}}), 8);
    EXPECT_NE(shown.find("General Help"), std::string::npos) << shown;
    // "Restore Previous Results" opens no page and says how the restore went.
    ui_start();
    EXPECT_EQ(top(6, {{}, {K_ENTER}, {}}), 6);
    EXPECT_NE(shown.find("Restore Previous Results"), std::string::npos) << shown;
    script({{}});
    EXPECT_NE(ui_frame().find("Search not initialized"), std::string::npos);
}

TEST_F(CheatMenuTest, ConfigMenuHasTheCheatItemOnlyWithTheOption) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        core_options.cheat = on;
        ui_config_menu_build();
        script({{}});
        step();
        glyphs.clear();
        ui_config_menu(bitmap, 1);
        std::string all;
        for (const std::string &l : glyph_lines(glyphs))
            all += "|" + l;
        EXPECT_EQ(all.find("|Cheat") != std::string::npos, on == 1) << all;
    }
}

TEST_F(CheatMenuTest, CheatItemOpensTheCheatMenu) {
    core_options.cheat = 1;
    ui_config_menu_build();
    // "Cheat" is the third item from the end, before "Reset Game" and "Return to Game".
    const int state = run_page([&](int s) { return ui_config_menu(bitmap, s); }, 1,
                               {{K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_ENTER}, {}});
    EXPECT_GE(state, 4096 + 1);
    EXPECT_NE(shown.find("Enable/Disable a Cheat"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Configure Watchpoints"), std::string::npos) << shown;
}
