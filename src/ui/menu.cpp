// The configuration menu: its item list, the menu box, the page dispatch, and the bookkeeping
// and history pages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chips/ticket.h"
#include "cheat/cheat.h"
#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "romset/datafile.h"
#include "core/driver.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

int cw() { return Machine->ui_char_width; }
int ch() { return Machine->ui_char_height; }

// Centred x of a text of `length` characters, halved unsigned: a row wider than the UI area
// lands beyond its right edge and is clipped away.
int centred(int length) {
    return static_cast<int>((static_cast<unsigned>(Machine->ui_width) - static_cast<unsigned>(length * cw())) / 2);
}

// Menu item kinds.
enum {
    // Each kind picks the page in the switch of ui_config_menu. The kinds are independent of row
    // numbers, because optional items shift the rows below them.
    KIND_DIP = 0, KIND_GENERAL_INPUTS, KIND_GAME_INPUTS, KIND_ANALOG, KIND_CALIBRATE, KIND_BOOKKEEPING,
    KIND_GAME_INFO, KIND_HISTORY, KIND_CHEAT, KIND_RESET, KIND_RETURN = 11,
};
enum { MAX_ITEMS = 20 };
// Parallel to config_menu_kinds: row i has its title here and its kind there. The titles end with
// a null pointer, which is where ui_menu_draw stops counting.
const char *config_menu_items[MAX_ITEMS];
int config_menu_kinds[MAX_ITEMS];
int config_menu_count;
// Where the menu was when it closed, in the numbering of ui_config_menu: a plain row below 4096,
// or a row plus 4096 times the page state when it closed from inside a page.
int config_menu_saved_state;

// Where ui_menu_draw last opened the window of a cut value (width 0: it showed none).
struct ValueWindow {
    int x, y, w, h;
    bool operator==(const ValueWindow &) const = default;
};
ValueWindow last_window;

// Wrapped history text on the heap, kept while the history page is open and freed when it is left.
// Null means nothing is loaded.
char *history_text;
int history_scroll;
enum { HISTORY_SIZE = 8192 };

// The leading newline ends the line before it, and the tab asks ui_scroll_text_draw to centre this
// one.
std::string closing_line() {
    return std::string("\n\t") + ui_string_lookup(36) + " " + ui_string_lookup(4) + " " + ui_string_lookup(37);
}

}  // namespace

// `items` ends with a null pointer; `subitems` and `flags` may be null, otherwise they run
// parallel to it. A nonzero flag draws that row's value in colour 1. Bit 0 of `arrows` puts a
// triangle before the selected value, bit 1 one after it. Everything is gathered into one display
// list, drawn over the box at the end.
void ui_menu_draw(PixelBitmap *bitmap, const char **items, const char **subitems, const char *flags, int selected,
                  int arrows) {
    const int W = Machine->ui_width, H = Machine->ui_height;
    const char *left_triangle = ui_string_lookup(32), *right_triangle = ui_string_lookup(33);
    const char *up = ui_string_lookup(34), *down = ui_string_lookup(35);
    const char *right_arrow = ui_string_lookup(36), *left_arrow = ui_string_lookup(37);
    const int limit = W / cw();
    int count = 0, maxlen = 0;
    for (; items[count]; count++) {
        // The 3 cells are a margin of one and a half on each side, where the selection arrows go;
        // a value adds its length and a gap of 2. A 10-character item with a 4-character value
        // needs 10 + 3 + 4 + 2 = 19 cells.
        int len = static_cast<int>(std::strlen(items[count])) + 3;
        if (subitems && subitems[count])
            len += static_cast<int>(std::strlen(subitems[count])) + 2;
        if (len <= limit && len > maxlen)   // only rows that fit widen the box
            maxlen = len;
    }
    // A row takes one and a half character heights. With H = 224 and ch = 8 that is 224 / 12 - 1 =
    // 17 rows, and the box is (3 * 17 + 1) * 8 / 2 = 208 high, half a character of padding
    // included at top and bottom.
    int visible = H / (3 * ch() / 2) - 1, top = 0;
    if (visible > count) {
        visible = count;
    } else {
        // Keeps the selected row near the middle until the list's ends stop it. With 30 items, 17
        // visible and row 20 selected, top is 20 - 8 = 12; for row 29 it would be 21 and is held
        // at 13.
        top = selected - visible / 2;
        if (top < 0) top = 0;
        if (top > count - visible) top = count - visible;
    }
    const int leftoffs = (W - maxlen * cw()) / 2;
    const int box_height = (3 * visible + 1) * ch() / 2;
    const int topoffs = (H - box_height) / 2;
    ui_draw_frame_box(bitmap, leftoffs, topoffs, maxlen * cw(), box_height);

    enum { MAX_DL = 256 };
    UiTextItem dl[MAX_DL];
    int n = 0;
    auto put = [&](const char *text, int color, int x, int y) {
        // The last slot stays free for the null entry that ends the list. The entries hold the
        // caller's pointers, so the texts must live until ui_draw_text_list has run.
        if (n < MAX_DL - 1)
            dl[n++] = {text, color, x, y};
    };
    bool selected_cut = false;
    int shown_length = 0;
    for (int r = 0; r < visible; r++) {
        const int k = top + r;
        const int y = topoffs + (3 * r + 1) * ch() / 2;
        // When items lie above or below the visible part, the first or last row shows a scroll
        // arrow in place of its item.
        if (r == 0 && k > 0) {
            put(up, 0, centred(static_cast<int>(std::strlen(up))), y);
        } else if (r == visible - 1 && k < count - 1) {
            put(down, 0, centred(static_cast<int>(std::strlen(down))), y);
        } else if (subitems && subitems[k]) {
            const int item_len = static_cast<int>(std::strlen(items[k]));
            put(items[k], 0, leftoffs + 3 * cw() / 2, y);
            const char *sub = subitems[k];
            int sub_len = static_cast<int>(std::strlen(sub));
            // The 5 cells are the two margins and the gap counted in the width pass. This cuts the
            // values of rows that were too wide to widen the box.
            if (sub_len > maxlen - (item_len + 5)) {
                sub = "...";
                sub_len = 3;
                if (k == selected)
                    selected_cut = true;
            }
            // The left triangle is placed by the length actually drawn, so a cut value counts as
            // the 3 characters of the dots.
            if (k == selected)
                shown_length = sub_len;
            put(sub, (flags && flags[k]) ? 1 : 0, leftoffs + (maxlen - sub_len - 1) * cw() - cw() / 2, y);
        } else {
            put(items[k], 0, centred(static_cast<int>(std::strlen(items[k]))), y);
        }
    }
    const int sel_y = topoffs + (3 * (selected - top) + 1) * ch() / 2;
    // Triangles need a value on the selected row and a nonzero `arrows`; otherwise the row is
    // marked by a pair of arrows pointing inwards.
    if (subitems && selected >= 0 && selected < count && subitems[selected] && arrows) {
        if (arrows & 1)
            put(left_triangle, 0, leftoffs + (maxlen - (shown_length + 2)) * cw() - cw() / 2 - 1, sel_y);
        if (arrows & 2)
            put(right_triangle, 0, leftoffs + (maxlen - 1) * cw() - cw() / 2, sel_y);
    } else {
        put(left_arrow, 0, leftoffs + (maxlen - 1) * cw() - cw() / 2, sel_y);
    }
    put(right_arrow, 0, leftoffs + cw() / 2, sel_y);
    dl[n] = {nullptr, 0, 0, 0};
    ui_draw_text_list(bitmap, dl);

    // The selected value shows as "...": its whole text opens in a framed window at the right
    // edge, just below the selected row, or above it when there is no room below. The window
    // reaches past the menu box, so when it moves or closes the screen is redrawn once to take
    // away what the box does not cover.
    ValueWindow window{};
    if (selected_cut) {
        const char *sub = subitems[selected];
        const char *end = sub + std::strlen(sub);
        const int per_line = W / cw() - 2;
        int w, h;
        ui_measure_wrapped_text(&w, &h, sub, end, per_line);
        const int x = W - w;
        int y = topoffs + (selected - top + 1) * 3 * ch() / 2;
        if (y + h > H)
            y = topoffs + (selected - top) * 3 * ch() / 2 - h;
        if (y < 0)   // taller than the room above: the frame box starts at the top, so does the text
            y = 0;
        ui_draw_frame_box(bitmap, x, y, w, h);
        ui_draw_wrapped_text(bitmap, sub, end, per_line, x + cw() / 2, y + ch() / 2, 0);
        window = {x, y, w, h};
    }
    // A window that opens where none was needs no redraw, since nothing old is left behind. One
    // that stays in place compares equal and causes none either.
    if (last_window.w != 0 && !(window == last_window))
        screen_full_refresh();
    last_window = window;
}

namespace {
// Whether the game has an analog control that the analog page would list.
bool game_has_analog_controls() {
    if (!Machine->input_ports)
        return false;
    // The list ends at an entry of type IPT_END. The range test relies on the analog types lying
    // together from IPT_PADDLE to IPT_PEDAL, and cheat-only controls count only while cheats are
    // enabled.
    for (const InputPort *e = Machine->input_ports; (e->type & IPF_MASK_TYPE) != IPT_END; e++) {
        const u32 type = e->type & IPF_MASK_TYPE;
        if (type >= IPT_PADDLE && type <= IPT_PEDAL && (!(e->type & IPF_CHEAT_ONLY) || core_options.cheat))
            return true;
    }
    return false;
}
}  // namespace

void ui_config_menu_build(void) {
    // Forgets the window of an earlier menu, so that the next ui_menu_draw doesn't take it for one
    // that has just closed.
    last_window = ValueWindow{};
    config_menu_count = 0;
    // Has no bounds check: with all the optional items there are 11 entries and the terminator,
    // within MAX_ITEMS. Keep that true when adding items.
    auto add = [](int string, int kind) {
        config_menu_items[config_menu_count] = ui_string_lookup(string);
        config_menu_kinds[config_menu_count++] = kind;
    };
    add(49, KIND_GENERAL_INPUTS);
    add(54, KIND_GAME_INPUTS);
    add(50, KIND_DIP);
    if (game_has_analog_controls())
        add(51, KIND_ANALOG);
    if (osd_calibration_needed())
        add(52, KIND_CALIBRATE);
    add(53, KIND_BOOKKEEPING);
    add(55, KIND_GAME_INFO);
    add(56, KIND_HISTORY);
    if (core_options.cheat)
        add(59, KIND_CHEAT);
    add(57, KIND_RESET);
    add(58, KIND_RETURN);
    config_menu_items[config_menu_count] = nullptr;
}

// Takes the page state and hands it back unchanged through ui_page_leave until a key leaves the
// page.
int ui_bookkeeping_page(PixelBitmap *bitmap, int state) {
    int s = state - 1;
    char line[128];
    std::string text;
    if (dispensed_tickets != 0) {
        std::snprintf(line, sizeof line, "%s: %u\n\n", ui_string_lookup(64), static_cast<unsigned>(dispensed_tickets));
        text += line;
    }
    for (int i = 0; i < 4; i++) {
        std::snprintf(line, sizeof line, "%s %c: ", ui_string_lookup(65), 'A' + i);
        text += line;
        if (coin_count[i] != 0) {
            std::snprintf(line, sizeof line, "%u", static_cast<unsigned>(coin_count[i]));
            text += line;
        } else {
            // A counter at zero shows a text instead of the number.
            text += ui_string_lookup(9);
        }
        if (coin_lockout[i]) {
            text += " ";
            text += ui_string_lookup(66);
        }
        text += "\n";
    }
    text += closing_line();
    ui_text_window_draw(bitmap, text.c_str());
    return ui_page_leave(s, ui_key_newly_down(IPT_UI_SELECT) || ui_key_newly_down(IPT_UI_CANCEL));
}

// Turns a page's 0-based row into its return value: row + 1 to stay, 0 to go back to the item
// list, -1 to close the whole menu. Configure is tested last, so it wins over `back` when both
// keys arrive together. Both ways out redraw the screen to remove the page.
int ui_page_leave(int row, bool back) {
    if (back)
        row = -1;
    if (ui_key_newly_down(IPT_UI_CONFIGURE))
        row = -2;
    if (row == -1 || row == -2)
        screen_full_refresh();
    return row + 1;
}

// Draws the part of `text` that starts `*scroll` lines down, and writes a clamped value back to
// `*scroll`, so callers may step past the end. Lines are counted by their newlines, so the last
// one needs a newline to count.
void ui_scroll_text_draw(PixelBitmap *bitmap, int *scroll, int columns, int rows, const char *text) {
    const int width = (columns + 1) * cw();
    const int height = (3 * rows + 1) * ch() / 2;
    const std::size_t fit = columns > 0 ? static_cast<std::size_t>(columns) : 0;   // characters a row holds
    int left = (Machine->ui_width - width) / 2;
    if (left < 0) left = 0;
    const int top = (Machine->ui_height - height) / 2;
    ui_draw_frame_box(bitmap, left, top, width, height);
    int lines = 0;
    for (const char *p = text; *p; p++)
        if (*p == '\n')
            lines++;
    int visible = rows;
    if (*scroll > 0) {
        if (lines > rows) {
            visible = rows - 1;
            if (*scroll > lines - visible)
                *scroll = lines - visible;
        } else {
            *scroll = 0;
        }
    }
    enum { MAX_DL = 256 };
    UiTextItem dl[MAX_DL];
    // Owns the cut copies that the display list points to, so it has to outlive the draw call
    // below.
    std::string kept[MAX_DL];
    int n = 0;
    auto y_of = [&](int k) { return top + (3 * k + 1) * ch() / 2; };
    if (*scroll > 0) {
        dl[n] = {ui_string_lookup(34), 0, centred(static_cast<int>(std::strlen(ui_string_lookup(34)))), y_of(n)};
        n++;
    }
    const int shown = lines - *scroll > visible ? visible - 1 : visible;
    const char *p = text;
    for (int skip = 0; skip < *scroll && *p; skip++) {
        p = std::strchr(p, '\n');
        // Past the last newline, p moves to the terminator and the loop ends.
        p = p ? p + 1 : text + std::strlen(text);
    }
    // Two slots are held back, for the down arrow and the terminating entry.
    for (int i = 0; i < shown && *p && n < MAX_DL - 2; i++) {
        const char *end = std::strchr(p, '\n');
        if (!end)
            end = p + std::strlen(p);
        std::string line(p, end);
        // Nothing is drawn over the box's frame or past it: a line is cut at the box's width
        // (a centred line, which starts half a cell further left, one character shorter).
        if (!line.empty() && line[0] == '\t') {
            kept[n] = line.substr(1, fit > 0 ? fit - 1 : 0);
            dl[n] = {kept[n].c_str(), 0,
                     (Machine->ui_width - (static_cast<int>(kept[n].size()) + 1) * cw()) / 2, y_of(n)};
        } else {
            kept[n] = line.substr(0, fit);
            dl[n] = {kept[n].c_str(), 0, left + cw() / 2, y_of(n)};
        }
        n++;
        p = *end ? end + 1 : end;
    }
    if (shown == visible - 1) {
        dl[n] = {ui_string_lookup(35), 0, centred(static_cast<int>(std::strlen(ui_string_lookup(35)))), y_of(n)};
        n++;
    }
    dl[n] = {nullptr, 0, 0, 0};
    ui_draw_text_list(bitmap, dl);
}

namespace {
// Wraps the history text in place at the column limit: the nearest blank at or before the first
// character past the limit becomes a newline. A line with no blank is cut there by putting a
// newline in front of that character, while the text (terminator included) stays within
// `capacity` bytes; without room the word stays whole, the page cuts it at the box's edge, and
// the text after it is wrapped on.
void wrap_history(char *text, std::size_t capacity, int columns) {
    int column = 0;
    for (char *p = text; *p; p++) {
        if (*p == '\n') {
            column = 0;
            continue;
        }
        if (++column <= columns)
            continue;
        // With a limit of 10, "hello wonderful" passes it at the second "e" of "wonderful". The
        // search goes back to the blank, which becomes the newline, and counting restarts with
        // "wonderful". The search stops at the start of the line, so earlier lines stay as they
        // are.
        char *q = p;
        while (q > text && *q != ' ' && q[-1] != '\n')
            q--;
        if (*q == ' ') {
            *q = '\n';
            p = q;
        } else {
            const std::size_t rest = std::strlen(p);
            // The 2 bytes are the new newline and the terminator.
            if (static_cast<std::size_t>(p - text) + rest + 2 > capacity) {
                while (p[1] && p[1] != ' ' && p[1] != '\n')
                    p++;   // the next blank ends the line
                // The column count is left above the limit, so the blank that follows is at once
                // past it and becomes the newline.
                continue;
            }
            std::memmove(p + 1, p, rest + 1);
            *p = '\n';
        }
        // After an inserted newline the loop steps to the displaced character, which counts as
        // column 1 of the new line.
        column = 0;
    }
}
}  // namespace

// Loads and wraps the text when the page opens, then draws it and handles the keys on each pass.
// If there is no memory or no text for the game, a short message takes its place.
int ui_history_page(PixelBitmap *bitmap, int state) {
    int r = state - 1;
    const int columns = Machine->ui_width / cw() - 3;
    // Solves the box height of ui_scroll_text_draw for its rows and leaves 8 rows of the screen
    // free. With a height of 240 and ch = 8 that is 472 / 24 - 8 = 11.
    const int rows = (2 * Machine->ui_height - ch()) / (3 * ch()) - 8;
    if (!history_text) {
        const std::string closing = closing_line() + "\n";
        history_text = static_cast<char *>(std::malloc(HISTORY_SIZE));
        // The reader gets the buffer less the closing line's room, so the line always fits.
        const int room = HISTORY_SIZE - static_cast<int>(closing.size());
        if (history_text && datafile_load_game_text(Machine->driver, history_text, room) == 0) {
            history_text[room - 1] = '\0';
            history_scroll = 0;
            // Wrapping is given `room` rather than the whole buffer, because the newlines it
            // inserts may use up the space. The text then has at most room - 1 characters, and the
            // closing line with its terminator fills the buffer at most exactly.
            wrap_history(history_text, static_cast<std::size_t>(room), columns);
            std::strcat(history_text, closing.c_str());
        } else {
            std::free(history_text);
            history_text = nullptr;
        }
    }
    if (history_text) {
        ui_scroll_text_draw(bitmap, &history_scroll, columns, rows, history_text);
    } else {
        std::string text = std::string("\t") + ui_string_lookup(31) + "\n\n\t" + ui_string_lookup(36) + " " +
                           ui_string_lookup(4) + " " + ui_string_lookup(37);
        ui_text_window_draw(bitmap, text.c_str());
    }
    if (history_scroll > 0 && ui_key_down_repeat(IPT_UI_UP, 4))
        history_scroll = history_scroll == 2 ? 0 : history_scroll - 1;
    if (ui_key_down_repeat(IPT_UI_DOWN, 4))
        history_scroll = history_scroll == 0 ? 2 : history_scroll + 1;
    if (ui_key_newly_down(IPT_UI_SELECT) || ui_key_newly_down(IPT_UI_CANCEL))
        r = -1;
    if (ui_key_newly_down(IPT_UI_CONFIGURE))
        r = -2;
    if (r == -1 || r == -2) {
        screen_full_refresh();
        // The next opening loads the text again and starts at its top.
        std::free(history_text);
        history_text = nullptr;
    }
    return r + 1;
}

// A state of s + 1 goes in and out, 0 meaning closed and -1 asking to resume where the menu was
// left. Below 4096, s is the selected row; from there on, s % 4096 is the row and s / 4096 the
// state of its open page. The item list must have been built first.
int ui_config_menu(PixelBitmap *bitmap, int state) {
    int s = state == -1 ? config_menu_saved_state : state - 1;
    if (s < 4096) {
        // The saved row may lie past the end when the list was rebuilt with fewer items.
        if (s >= config_menu_count)
            s = 0;
        ui_menu_draw(bitmap, config_menu_items, nullptr, nullptr, s, 0);
        if (ui_key_down_repeat(IPT_UI_DOWN, 8))
            s = (s + 1) % config_menu_count;
        if (ui_key_down_repeat(IPT_UI_UP, 8))
            s = (s + config_menu_count - 1) % config_menu_count;
        if (ui_key_newly_down(IPT_UI_SELECT)) {
            const int kind = config_menu_kinds[s];
            if (kind == KIND_RESET) {
                machine_reset_request();
            } else if (kind == KIND_RETURN) {
                // Leaving by this item makes the next resume start at the first row, whereas
                // Cancel and Configure remember the row.
                config_menu_saved_state = 0;
                s = -1;
            } else {
                // Opens the page with state 1, its first row. Row 5 becomes 4101, which splits
                // into row 5 and page state 1 on the next call.
                s += 4096;
                screen_full_refresh();
            }
        }
        // The range test skips this when Select has just closed the menu or opened a page, so the
        // saved state and the new s stay as set.
        if (s >= 0 && s < 4096 && (ui_key_newly_down(IPT_UI_CANCEL) || ui_key_newly_down(IPT_UI_CONFIGURE))) {
            config_menu_saved_state = s;
            s = -1;
        }
        if (s == -1)
            screen_full_refresh();
        return s + 1;
    }
    const int item = s % 4096, page_state = s >> 12;
    int r;
    switch (config_menu_kinds[item]) {
    case KIND_DIP: r = ui_dip_switch_page(bitmap, page_state); break;
    case KIND_GENERAL_INPUTS: r = ui_general_inputs_page(bitmap, page_state); break;
    case KIND_GAME_INPUTS: r = ui_game_inputs_page(bitmap, page_state); break;
    case KIND_ANALOG: r = ui_analog_page(bitmap, page_state); break;
    case KIND_CALIBRATE: r = ui_calibration_page(bitmap, page_state); break;
    case KIND_BOOKKEEPING: r = ui_bookkeeping_page(bitmap, page_state); break;
    case KIND_GAME_INFO: r = ui_game_info_page(bitmap, page_state); break;
    case KIND_HISTORY: r = ui_history_page(bitmap, page_state); break;
    case KIND_CHEAT: r = cheat_top_menu(bitmap, page_state); break;
    // Reset and return act in the list itself and have no page.
    default: r = -1; break;
    }
    // The page asked to close the whole menu. Saving s with its page part lets a resume go
    // straight back into that page.
    if (r == -1) {
        config_menu_saved_state = s;
        s = -1;
    } else {
        // A result of 0 leaves just the row, so the list comes back with the same item selected.
        // Page state 3 of row 5 gives 3 * 4096 + 5 = 12293.
        s = r * 4096 + item;
    }
    return s + 1;
}
