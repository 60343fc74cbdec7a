// The settings pages of the configuration menu through the headless harness: the menu's items and
// its way into each page and back, the DIP switch page, the input assignment pages with their
// sequence recording, the analog controls page and the calibration page.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/coreopts.h"
#include "input/input.h"
#include "oslayer/platform/ostime.h"
#include "ui/ui_harness.h"
#include "core/run.h"

using namespace ui_test;

namespace {

// One row of a list page as drawn: the row selected (the right arrow at its left), the adjust
// arrows around its value, and the value drawn highlighted.
struct Row {
    std::string label, value;
    bool selected = false, left = false, right = false, lit = false;
};

std::string trim(const std::string &s) {
    const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rows of the list drawn last; label and value are parted by a gap of two cells or more.
std::vector<Row> menu_rows() {
    std::map<int, std::vector<Glyph>> by_y;
    for (const Glyph &g : glyphs.empty() ? last_frame : glyphs)
        by_y[g.y].push_back(g);
    std::vector<Row> rows;
    for (auto &[y, list] : by_y) {
        Row r;
        for (const Glyph &g : list)
            r.lit = r.lit || (g.color == 1 && g.code != ' ');
        std::string l = glyph_lines(list).front();
        if (!l.empty() && l.front() == '\x1a') {
            r.selected = true;
            l.erase(0, 1);
        }
        if (!l.empty() && l.back() == '\x1b')
            l.pop_back();
        for (auto [c, flag] : {std::pair<char, bool *>{'\x11', &r.left}, {'\x10', &r.right}}) {
            const std::size_t p = l.find(c);
            if (p != std::string::npos) {
                *flag = true;
                l.replace(p, 1, "  ");
            }
        }
        l = trim(l);
        const std::size_t gap = l.find("  ");
        r.label = trim(l.substr(0, gap));
        if (gap != std::string::npos)
            r.value = trim(l.substr(gap));
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> labels(const std::vector<Row> &rows) {
    std::vector<std::string> out;
    for (const Row &r : rows)
        out.push_back(r.label);
    return out;
}

std::optional<Row> find_row(const std::vector<Row> &rows, const std::string &label) {
    for (const Row &r : rows)
        if (r.label == label)
            return r;
    return std::nullopt;
}

std::string selected_label() {
    for (const Row &r : menu_rows())
        if (r.selected)
            return r.label;
    return "";
}

const char *const kReturn = "Return to Main Menu";

// A small game: a port of buttons (one cheat-only, one disabled, an unknown and an unnamed one),
// a switch with a cheat-only setting, one whose value matches none of its settings, a cheat-only
// switch, and an analog control.
const InputPortTemplate small_ports[] = {
    PORT_START
    PORT_BIT(0x01, 0x01, IPT_BUTTON1)
    PORT_BIT(0x02, 0x02, IPT_BUTTON2 | IPF_CHEAT_ONLY)
    PORT_BIT(0x04, 0x04, IPT_BUTTON3 | IPF_DISABLED)
    PORT_BIT(0x08, 0x08, IPT_UNKNOWN)
    PORT_BIT_NAME(0x10, 0x10, IPT_BUTTON4, nullptr)
    PORT_START
    PORT_DIPNAME(0x0c, 0x04, "Lives")
    PORT_DIPSETTING(0x00, "2")
    PORT_DIPSETTING(0x04, "3")
    {0, 0x08, IPT_DIPSWITCH_SETTING | IPF_CHEAT_ONLY, "4"},
    PORT_DIPSETTING(0x0c, "5")
    PORT_DIPNAME(0x30, 0x30, "Odd")
    PORT_DIPSETTING(0x00, "Low")
    PORT_DIPSETTING(0x10, "High")
    {0x40, 0x00, IPT_DIPSWITCH_NAME | IPF_CHEAT_ONLY, "Hidden"},
    PORT_DIPSETTING(0x00, "No")
    PORT_DIPSETTING(0x40, "Yes")
    PORT_START
    PORT_ANALOG(0xff, 0x80, IPT_DIAL, 50, 10, 0, 0)
    INPUT_PORTS_END

std::string sequence_text(const InputCode *seq) {
    char buffer[96];
    sequence_to_text(seq, buffer, sizeof buffer);
    return buffer;
}

class Settings : public UiTest {
  protected:
    // Runs a page (or the menu) once per script row, advancing the clock by `ms` after each
    // frame; stops when the state drops to 0 or below. Returns the last state.
    template <typename Page>
    int drive(Page page, int state, std::vector<std::vector<int>> keys, int ms = 0) {
        script(std::move(keys));
        try {
            for (;;) {
                step();
                state = page(bitmap, state);
                ostime_virtual_advance(static_cast<u64>(ms));
                if (state <= 0)
                    return state;
            }
        } catch (const ScriptEnd &) {
        }
        return state;
    }

    InputPort *entry_named(const char *name) {
        for (InputPort *e = Machine->input_ports; (e->type & IPF_MASK_TYPE) != IPT_END; e++)
            if (e->name != IP_NAME_DEFAULT && e->name && std::string(e->name) == name)
                return e;
        return nullptr;
    }
};

int menu(PixelBitmap *bitmap, int state) { return ui_config_menu(bitmap, state); }

}  // namespace

TEST_F(Settings, MenuItemsByGame) {
    const std::vector<std::string> common_head = {"Input (general)", "Input (this game)", "Dip Switches"};
    const std::vector<std::string> common_tail = {"Bookkeeping Info", "Game Information", "Game History",
                                                  "Reset Game", "Return to Game"};
    struct Case {
        const char *name;
        const InputPortTemplate *ports;
        int cheat;
        bool analog;
    };
    INPUT_PORTS_START(no_analog)
        PORT_START
        PORT_BIT(0x01, 0x01, IPT_BUTTON1)
    INPUT_PORTS_END
    INPUT_PORTS_START(cheat_analog)
        PORT_START
        PORT_ANALOG(0xff, 0x80, IPT_DIAL | IPF_CHEAT_ONLY, 50, 10, 0, 0)
    INPUT_PORTS_END
    const Case cases[] = {
        {"dozerod", input_test::dozerod_ports, 0, true},
        {"no analog", no_analog, 0, false},
        {"cheat-only analog, cheat off", cheat_analog, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use_template(c.ports);
        core_options.cheat = c.cheat;
        ui_config_menu_build();
        std::vector<std::string> expected = common_head;
        if (c.analog)
            expected.push_back("Analog Controls");
        expected.insert(expected.end(), common_tail.begin(), common_tail.end());
        glyphs.clear();
        EXPECT_EQ(ui_config_menu(bitmap, 1), 1);
        EXPECT_EQ(labels(menu_rows()), expected);
        EXPECT_EQ(selected_label(), "Input (general)");
    }
    // The build's OS layer needs no calibration: its page goes straight back to the list.
    record.full_refreshes = 0;
    EXPECT_EQ(ui_calibration_page(bitmap, 1), 0);
    EXPECT_GT(record.full_refreshes, 0);
}

TEST_F(Settings, MenuOpensEachPageAndComesBack) {
    struct Case {
        int item;
        const char *first_row;   // the page's first row label
    };
    const Case cases[] = {
        {0, "Config Menu"}, {1, "Track Y"}, {2, "Coinage"}, {3, "Track Y Key/Joy Speed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first_row);
        forget_presses();
        // Enter opens the page (page state 1 of the item); the page draws on the next frame.
        int state = drive(menu, c.item + 1, {{input_test::SC_ENTER}, {}});
        EXPECT_EQ(state, 4096 + c.item + 1);
        std::vector<Row> rows = menu_rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().label, c.first_row);
        EXPECT_TRUE(rows.front().selected);
        // Esc goes back to the list with the page's item selected.
        state = drive(menu, state, {{input_test::SC_ESC}, {}});
        EXPECT_EQ(state, c.item + 1);
        EXPECT_EQ(selected_label(), std::vector<std::string>({"Input (general)", "Input (this game)", "Dip Switches",
                                                              "Analog Controls"})[c.item]);
    }
    // Tab inside the DIP switch page closes the menu; the next opening is inside the page, on
    // the same switch.
    forget_presses();
    int state = drive(menu, 3, {{input_test::SC_ENTER}, {}, {K_DOWN}, {}, {K_TAB}});
    EXPECT_EQ(state, 0);
    state = drive(menu, -1, {{}});
    EXPECT_EQ(state, 1 * 4096 * 2 + 2 + 1);   // page state 2 (the second switch) of item 2
    EXPECT_EQ(selected_label(), "Bonus Life");
}

TEST_F(Settings, DipSwitchTable) {
    // Dozerod's switches with their current settings, then the return row; only switch rows
    // have values.
    int state = drive(ui_dip_switch_page, 1, {{}});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Coinage", "1 Coin/1 Credit"}, {"Bonus Life", "10000 points"}, {"Lives", "3"}, {"Free Play", "Off"},
        {"Cocktail", "No"}, {"Reset Hall of Fame", "No"}, {"Reset Game Data", "No"}, {"Service Mode", "Off"},
        {kReturn, ""}};
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Row &r : menu_rows())
        shown.push_back({r.label, r.value});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(state, 1);

    // Right on "Lives" steps to "4": the switch's value moves into the port.
    state = drive(ui_dip_switch_page, 1, {{K_DOWN}, {}, {K_DOWN}, {K_RIGHT}, {}, {}});
    EXPECT_EQ(state, 3);
    const std::optional<Row> lives = find_row(menu_rows(), "Lives");
    ASSERT_TRUE(lives);
    EXPECT_EQ(lives->value, "4");
    frame();
    EXPECT_EQ(port(6) & 0x0c, 0x08);
}

TEST_F(Settings, DipSwitchArrowsAndLimits) {
    use_template(small_ports);
    struct Case {
        const char *name;
        const char *sw;
        u16 start;
        int cheat;
        int key;             // 0: none
        bool left, right;    // the arrows drawn before the key
        const char *value;   // the value shown after the key
        u16 stored;
    };
    const Case cases[] = {
        {"first setting: no left arrow", "Lives", 0x00, 0, K_LEFT, false, true, "2", 0x00},
        {"middle, next cheat-only: Right stops", "Lives", 0x04, 0, K_RIGHT, true, false, "3", 0x04},
        {"the cheat option shows it", "Lives", 0x04, 1, K_RIGHT, true, true, "4", 0x08},
        {"last setting: Right changes nothing", "Lives", 0x0c, 1, K_RIGHT, true, false, "5", 0x0c},
        {"Left over a cheat-only setting stops", "Lives", 0x0c, 0, K_LEFT, false, false, "5", 0x0c},
        {"invalid, Right: the first setting", "Odd", 0x30, 0, K_RIGHT, true, true, "Low", 0x00},
        {"invalid, Left: the first setting", "Odd", 0x30, 0, K_LEFT, true, true, "Low", 0x00},
        {"a valid one steps", "Odd", 0x00, 0, K_RIGHT, false, true, "High", 0x10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        core_options.cheat = c.cheat;
        InputPort *sw = entry_named(c.sw);
        ASSERT_NE(sw, nullptr);
        sw->default_value = c.start;
        const int row = std::string(c.sw) == "Lives" ? 0 : 1;
        forget_presses();
        int state = drive(ui_dip_switch_page, row + 1, {{}});
        const std::optional<Row> before = find_row(menu_rows(), c.sw);
        ASSERT_TRUE(before);
        EXPECT_TRUE(before->selected);
        EXPECT_EQ(before->left, c.left);
        EXPECT_EQ(before->right, c.right);
        if (c.start == 0x30) {
            EXPECT_EQ(before->value, "INVALID");
        }
        record.full_refreshes = 0;
        state = drive(ui_dip_switch_page, state, {{c.key}, {}});
        EXPECT_EQ(state, row + 1);
        EXPECT_EQ(record.full_refreshes, 1);   // every press refreshes, changed or not
        EXPECT_EQ(find_row(menu_rows(), c.sw).value_or(Row{}).value, c.value);
        EXPECT_EQ(sw->default_value, c.stored);
    }
    // The cheat-only switch is listed only with the cheat option on.
    for (int cheat : {0, 1}) {
        core_options.cheat = cheat;
        drive(ui_dip_switch_page, 1, {{}});
        EXPECT_EQ(find_row(menu_rows(), "Hidden").has_value(), cheat == 1);
    }
}

TEST_F(Settings, ListKeysWrapAndLeave) {
    struct Case {
        const char *name;
        int state;
        std::vector<int> keys;
        int result;
        int refreshes;
    };
    // Dozerod's DIP page: eight switches and the return row (row 8).
    const Case cases[] = {
        {"Up on the first row: the return row", 1, {K_UP}, 9, 0},
        {"Down on the return row: the first", 9, {K_DOWN}, 1, 0},
        {"Down and Up together cancel out", 1, {K_DOWN, K_UP}, 1, 0},
        {"Enter on a switch does nothing", 2, {K_ENTER}, 2, 0},
        {"Enter on the return row: back", 9, {K_ENTER}, 0, 1},
        {"Esc: back", 4, {K_ESC}, 0, 1},
        {"Tab: close", 4, {K_TAB}, -1, 1},
        {"Esc and Tab: Tab wins", 4, {K_ESC, K_TAB}, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forget_presses();
        record.full_refreshes = 0;
        // A frame with no key first, so the page sees the last case's keys released.
        EXPECT_EQ(drive(ui_dip_switch_page, c.state, {{}, c.keys}), c.result);
        EXPECT_EQ(record.full_refreshes, c.refreshes);
    }
    // Pages with nothing to list go back at once.
    INPUT_PORTS_START(bare)
        PORT_START
        PORT_BIT(0x01, 0x01, IPT_UNKNOWN)
    INPUT_PORTS_END
    use_template(bare);
    for (auto page : {ui_dip_switch_page, ui_analog_page, ui_game_inputs_page})
        EXPECT_EQ(page(bitmap, 1), 0);
    use_template(nullptr);
    for (auto page : {ui_dip_switch_page, ui_analog_page, ui_game_inputs_page, ui_general_inputs_page})
        EXPECT_EQ(page(bitmap, 1), 0);
}

TEST_F(Settings, GameInputsListTheGamesEntries) {
    drive(ui_game_inputs_page, 1, {{}});
    const std::vector<std::string> expected = {
        "Track Y", "Track Y", "Track X", "Track X", "Track Y 2", "Track Y 2", "Track X 2", "Track X 2",
        "P1 Button 1", "P2 Button 1", "Coin 1", "Coin 2", "1 Player Start", "2 Players Start", "Service Mode",
        "Service 1", kReturn};
    const std::vector<Row> rows = menu_rows();
    EXPECT_EQ(labels(rows), expected);
    // Values follow the default table; only an entry with a sequence of its own is highlighted.
    const std::optional<Row> coin = find_row(rows, "Coin 1"), service = find_row(rows, "Service Mode");
    ASSERT_TRUE(coin && service);
    EXPECT_EQ(coin->value, "5");
    EXPECT_FALSE(coin->lit);
    EXPECT_EQ(service->value, "F2");
    EXPECT_TRUE(service->lit);

    // Disabled and cheat-only entries are listed (with no sequence); unknown and unnamed ones
    // are not.
    use_template(small_ports);
    drive(ui_game_inputs_page, 1, {{}});
    // An analog entry's parameter entry follows the row after the type's own (the increasing key).
    const InputTypeDefault *dial_row = default_input_table;
    while (dial_row->type != IPT_DIAL)
        dial_row++;
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Row &r : menu_rows())
        shown.push_back({r.label, r.value});
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"P1 Button 1", sequence_text(input_type_default_sequence(IPT_BUTTON1))},
                         {"P1 Button 2", "None"},
                         {"P1 Button 3", "None"},
                         {"Dial", sequence_text(input_type_default_sequence(IPT_DIAL))},
                         {"Dial", sequence_text(dial_row[1].seq)},
                         {kReturn, ""}}));
}

TEST_F(Settings, GeneralInputsListTheDefaultTable) {
    struct Case {
        const char *name;
        u32 flag_on_pause;   // set on the "Pause" row
        int cheat;
        bool pause_listed;
    };
    const Case cases[] = {
        {"plain", 0, 0, true},
        {"disabled", IPF_DISABLED, 1, false},
        {"cheat-only, cheat off", IPF_CHEAT_ONLY, 0, false},
        {"cheat-only, cheat on", IPF_CHEAT_ONLY, 1, true},
    };
    InputTypeDefault *pause = nullptr;
    for (InputTypeDefault *r = default_input_table; r->type != IPT_END; r++)
        if (r->type == IPT_UI_PAUSE)
            pause = r;
    ASSERT_NE(pause, nullptr);
    const u32 pause_type = pause->type;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pause->type = pause_type | c.flag_on_pause;
        core_options.cheat = c.cheat;
        forget_presses();
        drive(ui_general_inputs_page, 1, {{}});
        const std::vector<Row> rows = menu_rows();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].label, "Config Menu");
        EXPECT_EQ(rows[0].value, "Tab");
        EXPECT_EQ(rows[2].label, c.pause_listed ? "Pause" : "Reset Game");
        for (const Row &r : rows)
            EXPECT_FALSE(r.lit) << r.label;
    }
    pause->type = pause_type;
    // Up from the first row: the return row, after the last table row before "UNKNOWN" (the
    // list scrolls to its end).
    forget_presses();
    drive(ui_general_inputs_page, 1, {{K_UP}, {}});
    const std::vector<Row> rows = menu_rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().label, kReturn);
    EXPECT_TRUE(rows.back().selected);
    EXPECT_EQ(rows[rows.size() - 2].label, "AD Stick Y 4");
}

TEST_F(Settings, RecordingXOrY) {
    // Coin 1 of dozerod, row 10 of the game inputs page.
    InputPort *coin = nullptr;
    for (InputPort *e = Machine->input_ports; (e->type & IPF_MASK_TYPE) != IPT_END; e++)
        if ((e->type & IPF_MASK_TYPE) == IPT_COIN1)
            coin = e;
    ASSERT_NE(coin, nullptr);
    const int row = 10, selected = row + 1;
    auto coin_row = [&] {
        const std::vector<Row> rows = menu_rows();
        return find_row(rows, "Coin 1").value_or(Row{});
    };
    using input_test::SC_X;
    using input_test::SC_Y;
    using input_test::SC_Z;

    // Enter starts the recording: the row shows blanks between both arrows.
    int state = drive(ui_game_inputs_page, selected, {{K_ENTER}, {}});
    EXPECT_EQ(state, 4096 + selected);
    Row r = coin_row();
    EXPECT_TRUE(r.selected && r.left && r.right);
    EXPECT_EQ(r.value, "");

    // X, then a pause: stored as the entry's own sequence, highlighted.
    state = drive(ui_game_inputs_page, state, {{SC_X}, {}, {}, {}, {}, {}, {}, {}, {}, {}}, 100);
    EXPECT_EQ(state, selected);
    drive(ui_game_inputs_page, state, {{}});
    r = coin_row();
    EXPECT_EQ(r.value, "X");
    EXPECT_TRUE(r.lit);

    // Enter again on the same row and Y: an alternative, "X or Y"; the port follows either key.
    state = drive(ui_game_inputs_page, state, {{K_ENTER}, {}, {SC_Y}, {}, {}, {}, {}, {}, {}, {}, {}, {}}, 100);
    EXPECT_EQ(state, selected);
    drive(ui_game_inputs_page, state, {{}});
    EXPECT_EQ(coin_row().value, "X or Y");
    EXPECT_EQ(coin->seq[0], InputCode(KEYCODE_X));
    EXPECT_EQ(coin->seq[1], InputCode(SEQ_OR));
    EXPECT_EQ(coin->seq[2], InputCode(KEYCODE_Y));

    // Away and back, then a recording: it replaces the sequence.
    state = drive(ui_game_inputs_page, state,
                  {{K_DOWN}, {}, {K_UP}, {}, {K_ENTER}, {}, {SC_Z}, {}, {}, {}, {}, {}, {}, {}, {}, {}}, 100);
    EXPECT_EQ(state, selected);
    drive(ui_game_inputs_page, state, {{}});
    EXPECT_EQ(coin_row().value, "Z");

    // Esc while recording: the entry follows the default again, no longer highlighted; the
    // page stays open.
    state = drive(ui_game_inputs_page, state, {{K_ENTER}, {}, {K_ESC}, {}, {}});
    EXPECT_EQ(state, selected);
    r = coin_row();
    EXPECT_EQ(r.value, "5");
    EXPECT_FALSE(r.lit);
    EXPECT_EQ(coin->seq[0], InputCode(SEQ_USE_DEFAULT));

    // On the general page a cancel leaves the row without an assignment; a recording there
    // changes the default table.
    forget_presses();
    state = drive(ui_general_inputs_page, 3, {{K_ENTER}, {}, {K_ESC}, {}, {}});
    EXPECT_EQ(state, 3);
    EXPECT_EQ(find_row(menu_rows(), "Pause").value_or(Row{}).value, "None");
    EXPECT_EQ(input_type_default_sequence(IPT_UI_PAUSE)[0], InputCode(SEQ_NONE));
    state = drive(ui_general_inputs_page, 3, {{K_ENTER}, {}, {SC_Z}, {}, {}, {}, {}, {}, {}, {}, {}, {}}, 100);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(input_type_default_sequence(IPT_UI_PAUSE)[0], InputCode(KEYCODE_Z));
}

TEST_F(Settings, AnalogRowsAndLimits) {
    // Dozerod's first control, Track Y: speed 8, not reversed, sensitivity 20.
    int state = drive(ui_analog_page, 1, {{}});
    std::vector<Row> rows = menu_rows();
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0].label, "Track Y Key/Joy Speed");
    EXPECT_EQ(rows[0].value, "8");
    EXPECT_TRUE(rows[0].left && rows[0].right);
    EXPECT_EQ(rows[1].label, "Track Y Reverse");
    EXPECT_EQ(rows[1].value, "Off");
    EXPECT_EQ(rows[2].label, "Track Y Sensitivity");
    EXPECT_EQ(rows[2].value, "20%");
    EXPECT_EQ(rows[4].label, "Track X Reverse");
    EXPECT_EQ(rows[4].value, "On");
    EXPECT_EQ(rows[12].label, kReturn);
    EXPECT_EQ(state, 1);

    InputPort *control = Machine->input_ports + 1, *parameters = control + 1;
    ASSERT_EQ(control->type & IPF_MASK_TYPE, u32(IPT_TRACKBALL_Y));
    struct Case {
        const char *name;
        int row;
        int start;   // speed, reverse (0/1) or sensitivity
        int key;
        const char *value;
        int end;
    };
    const Case cases[] = {
        {"speed up", 0, 8, K_RIGHT, "9", 9},          {"speed down", 0, 8, K_LEFT, "7", 7},
        {"speed stops at 1", 0, 1, K_LEFT, "1", 1},   {"speed stops at 255", 0, 255, K_RIGHT, "255", 255},
        {"reverse with Left", 1, 0, K_LEFT, "On", 1}, {"reverse with Right", 1, 1, K_RIGHT, "Off", 0},
        {"sensitivity stops at 1", 2, 1, K_LEFT, "1%", 1},
        {"sensitivity stops at 255", 2, 255, K_RIGHT, "255%", 255},
        {"sensitivity down", 2, 100, K_LEFT, "99%", 99},
    };
    const u32 control_type = control->type, parameter_type = parameters->type;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int shift = c.row == 0 ? 16 : 8;
        control->type = control_type;
        parameters->type = parameter_type;
        if (c.row == 1)
            control->type = c.start ? control_type | IPF_REVERSED : control_type & ~IPF_REVERSED;
        else
            parameters->type = (parameter_type & ~(0xffu << shift)) | (u32(c.start) << shift);
        const u32 before_control = control->type, before_parameters = parameters->type;
        forget_presses();
        state = drive(ui_analog_page, c.row + 1, {{c.key}, {}});
        EXPECT_EQ(state, c.row + 1);
        EXPECT_EQ(menu_rows()[static_cast<std::size_t>(c.row)].value, c.value);
        if (c.row == 1) {
            EXPECT_EQ(control->type, before_control ^ IPF_REVERSED);
            EXPECT_EQ(parameters->type, before_parameters);
        } else {
            EXPECT_EQ(parameters->type, (before_parameters & ~(0xffu << shift)) | (u32(c.end) << shift));
            EXPECT_EQ(control->type, before_control);
        }
    }
    // The return row has no arrows, and Left there changes nothing.
    control->type = control_type;
    parameters->type = parameter_type;
    forget_presses();
    state = drive(ui_analog_page, 13, {{K_LEFT}, {}});
    EXPECT_EQ(state, 13);
    EXPECT_FALSE(menu_rows().back().left);
    EXPECT_EQ(control->type, control_type);
    EXPECT_EQ(parameters->type, parameter_type);
}
