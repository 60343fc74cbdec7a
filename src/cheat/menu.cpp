// The cheat menus: the cheat menu of the configuration menu with its page dispatch, the page that
// switches cheats on and off with its "More Info" and value-choice pages, and the help page.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cheat/cheat.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "input/input.h"
#include "input/inptport.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

// Page states are ints: a list of 200 cheats has more rows than a byte can number.
int top_menu_state;     // the open page's state, 0 while the top menu shows
int list_page_state;    // 0 list, 1 "More Info", 2 value page
int value_cheat;        // the cheat whose value is being chosen
int value_choice = -1;  // the value being chosen, -1 when none

// The text window's work buffer: the characters of its lines and one byte more for each.
constexpr std::size_t TEXT_WINDOW_BYTES = 2048;

std::string footer(int caption) {
    return std::string(ui_string_lookup(36)) + " " + ui_string_lookup(caption) + " " + ui_string_lookup(37);
}

bool is_comment(int row) { return row >= 0 && row < cheat_count && (cheat_list[row].flags & CHEAT_FLAG_COMMENT); }

bool is_bcd(int value) { return (value & 0x0F) <= 9 && ((value >> 4) & 0x0F) <= 9; }

// The keys of a page of text: Select or Cancel goes back (0; at once when `back`), Config Menu
// closes the menu (-1), else the page stays at `state`; the screen is redrawn whole on leaving.
int text_page_keys(int state, bool back) {
    int r = state;
    if (back || ui_key_newly_down(IPT_UI_SELECT) || ui_key_newly_down(IPT_UI_CANCEL))
        r = 0;
    if (ui_key_newly_down(IPT_UI_CONFIGURE))
        r = -1;
    if (r == 0 || r == -1)
        screen_full_refresh();
    return r;
}

}  // namespace

void cheat_menu_reset(void) {
    top_menu_state = 0;
    list_page_state = 0;
    value_cheat = 0;
    value_choice = -1;
}

int cheat_top_menu(PixelBitmap *bitmap, int state) {
    enum { ROWS = 9 };
    int s = state - 1;
    if (top_menu_state != 0) {
        int r;
        switch (s) {
        case 0: r = cheat_list_page(bitmap, top_menu_state); break;
        case 1: r = cheat_edit_list_page(bitmap, top_menu_state); break;
        case 2: r = search_start_page(bitmap, top_menu_state); break;
        case 3: r = search_continue_page(bitmap, top_menu_state); break;
        case 4: r = search_results_page(bitmap, top_menu_state); break;
        case 6: r = watch_list_page(bitmap, top_menu_state); break;
        case 7: r = cheat_help_page(bitmap, top_menu_state); break;
        default: r = 0; break;
        }
        top_menu_state = r == -1 ? 0 : r;
        return s + 1;
    }
    static const int strings[ROWS] = {78, 79, 80, 81, 82, 83, 84, 85, 4};
    const char *items[ROWS + 1];
    for (int i = 0; i < ROWS; i++)
        items[i] = ui_string_lookup(strings[i]);
    items[ROWS] = nullptr;
    if (s < 0 || s >= ROWS)
        s = 0;
    ui_menu_draw(bitmap, items, nullptr, nullptr, s, 0);
    cheat_page_step_row(s, ROWS);
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == 8)
            return 0;
        if (s == 5) {
            search_restore();
        } else {
            top_menu_state = 1;
            screen_full_refresh();
        }
    }
    if (ui_key_newly_down(IPT_UI_CANCEL))
        return 0;
    if (ui_key_newly_down(IPT_UI_CONFIGURE))
        return -1;
    return s + 1;
}

int cheat_list_page(PixelBitmap *bitmap, int state) {
    int s = state - 1;
    if (list_page_state == 1 || list_page_state == 2) {
        const int r = list_page_state == 1 ? cheat_info_page(bitmap, 1, s) : cheat_value_page(bitmap, 2, value_cheat);
        list_page_state = r;
        if (r == -1) {
            list_page_state = 0;
            return -1;
        }
        return s + 1;
    }
    list_page_state = 0;
    const int rows = cheat_count + 1, last = cheat_count;
    if (s < 0 || s >= rows)
        s = 0;

    std::vector<std::string> texts(static_cast<std::size_t>(rows));
    std::vector<const char *> items(std::size_t(rows) + 1, nullptr), subitems(std::size_t(rows) + 1, nullptr);
    for (int i = 0; i < cheat_count; i++) {
        const Cheat &cheat = cheat_list[i];
        texts[std::size_t(i)] = cheat.description.empty() ? cheat.name
                                                          : cheat.name + " (" + ui_string_lookup(90) + "...)";
        if (cheat.flags & CHEAT_FLAG_COMMENT)
            subitems[std::size_t(i)] = "";
        else if (cheat.flags & CHEAT_FLAG_ONE_SHOT)
            subitems[std::size_t(i)] = ui_string_lookup(96);
        else
            subitems[std::size_t(i)] = ui_string_lookup((cheat.flags & CHEAT_FLAG_ACTIVE) ? 7 : 8);
        // A long name is cut so that the row stays inside the menu box with its state beside it.
        cheat_row_cut_label(texts[std::size_t(i)], true, std::strlen(subitems[std::size_t(i)]));
        items[std::size_t(i)] = texts[std::size_t(i)].c_str();
    }
    texts[std::size_t(last)] = ui_string_lookup(5);
    cheat_row_cut_label(texts[std::size_t(last)], false, 0);
    items[std::size_t(last)] = texts[std::size_t(last)].c_str();
    ui_menu_draw(bitmap, items.data(), subitems.data(), nullptr, s, 0);

    if (ui_key_down_repeat(IPT_UI_DOWN, 8)) {
        s = s + 1 > last ? 0 : s + 1;
        while (s != last && is_comment(s))
            s++;
    }
    if (ui_key_down_repeat(IPT_UI_UP, 8)) {
        s = s - 1 < 0 ? last : s - 1;
        while (s != last && is_comment(s))
            s = s - 1 < 0 ? last : s - 1;
    }
    const bool left = ui_key_down_repeat(IPT_UI_LEFT, 8) != 0;
    const bool right = ui_key_down_repeat(IPT_UI_RIGHT, 8) != 0;
    if ((left || right) && s < cheat_count) {
        const u8 flags = cheat_list[s].flags;
        if (!(flags & (CHEAT_FLAG_COMMENT | CHEAT_FLAG_ONE_SHOT))) {
            cheat_set_active(s, (flags & CHEAT_FLAG_ACTIVE) ? 0 : 1);
            cheats_enabled = 1;
        }
    }
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == last) {
            list_page_state = 0;
            screen_full_refresh();
            return 0;
        }
        const Cheat &cheat = cheat_list[s];
        if ((cheat.flags & CHEAT_FLAG_ONE_SHOT) && (cheat.flags & (CHEAT_FLAG_VALUE_CHOICE | CHEAT_FLAG_VALUE_BCD))) {
            value_cheat = s;
            list_page_state = 2;
            screen_full_refresh();
        } else if (cheat.flags & CHEAT_FLAG_ONE_SHOT) {
            cheat_set_active(s, 1);
            cheats_enabled = 1;
        } else if (!cheat.description.empty()) {
            list_page_state = 1;
            screen_full_refresh();
        }
    }
    return cheat_page_leave_keys(s + 1);
}

int cheat_info_page(PixelBitmap *bitmap, int state, int c) {
    const bool has_text = c >= 0 && c < cheat_count && !cheat_list[c].description.empty();
    if (!has_text) {
        ui_text_window_draw(bitmap, ("\n\n\t" + footer(5)).c_str());
        return text_page_keys(state, true);
    }
    // The text window shows at most `rows` lines of `columns` characters and drops what follows,
    // so the text is laid out here in lines that fit: a description too long for the window is
    // cut (its last line shown ends in "...") and the footer always shows.
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height;
    const int columns = cw > 0 ? Machine->ui_width / cw - 1 : 0;
    const int rows = ch > 0 ? (2 * Machine->ui_height - ch) / (3 * ch) : 0;
    std::vector<std::string> lines;
    for (const std::string &title : {std::string(ui_string_lookup(91)), cheat_list[c].name})
        for (const std::string &line : cheat_text_lines(title, columns - 1))   // after a centring tab
            lines.push_back("\t" + line);
    lines.emplace_back();
    for (const std::string &line : cheat_text_lines(cheat_list[c].description, columns))
        lines.push_back(line);
    std::vector<std::string> tail{"", "\t" + footer(5)};
    if (rows < 2)
        tail.erase(tail.begin());
    // The window also lays its lines out in a work buffer of its own, each line taking its
    // characters and one more, with room for a whole line left before each one.
    std::size_t room = 0, bytes = std::size_t(columns) + 1;
    for (const std::string &line : tail)
        bytes += line.size() + 1;
    while (room < lines.size() && room + tail.size() < std::size_t(rows > 0 ? rows : 0) &&
           bytes + lines[room].size() + 1 <= TEXT_WINDOW_BYTES)
        bytes += lines[room++].size() + 1;
    if (lines.size() > room) {
        lines.resize(room);
        if (!lines.empty()) {
            std::string &end = lines.back();
            const std::size_t keep = columns > 3 ? std::size_t(columns) - 3 : 0;
            if (end.size() > keep)
                end.resize(keep);
            end += "...";
        }
    }
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    for (std::size_t i = 0; i < tail.size(); i++)
        text += (i ? "\n" : "") + tail[i];
    ui_text_window_draw(bitmap, text.c_str());
    return text_page_keys(state, false);
}

int cheat_value_page(PixelBitmap *bitmap, int state, int c) {
    if (c < 0 || c >= cheat_count) {
        screen_full_refresh();
        return 0;
    }
    Cheat &cheat = cheat_list[c];
    CheatEntry &first = cheat.entries.front();
    if (value_choice == -1)
        value_choice = first.data;
    char line[64];
    std::snprintf(line, sizeof line, "\n\t%.2X (%d)\n", unsigned(value_choice), value_choice);
    const std::string text = std::string("\t") + ui_string_lookup(115) + line + "\t" + footer(10);
    ui_text_window_draw(bitmap, text.c_str());

    int step = 0;
    if (ui_key_down_repeat(IPT_UI_LEFT, 2))
        step = -1;
    if (ui_key_down_repeat(IPT_UI_RIGHT, 2))
        step = 1;
    int r = state;
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (value_choice != -1)
            first.data = u8(value_choice);
        cheat_set_active(c, 1);
        cheats_enabled = 1;
        value_choice = -1;
        r = 0;
    } else if (ui_key_newly_down(IPT_UI_CANCEL)) {
        r = 0;
    } else if (ui_key_newly_down(IPT_UI_CONFIGURE)) {
        r = -1;
    }
    if (r == 0 || r == -1) {
        screen_full_refresh();
        return r;
    }
    if (step != 0) {
        const int minimum = first.minimum, maximum = first.maximum;
        const bool bcd = (cheat.flags & CHEAT_FLAG_VALUE_BCD) != 0;
        int v = value_choice, tries = 0;
        do {
            v += step;
            if (v < minimum)
                v = maximum;
            if (v > maximum)
                v = minimum;
        } while (bcd && !is_bcd(v) && ++tries < 1000);
        value_choice = v;
    }
    return r;
}

int cheat_help_page(PixelBitmap *bitmap, int state) {
    const std::string text = std::string(ui_string_lookup(98)) + "\n\n\t" + footer(5);
    ui_text_window_draw(bitmap, text.c_str());
    return text_page_keys(state, false);
}
