// The on-screen watches: up to 20 byte strips of emulated memory drawn over the game every
// frame, the "Configure Watchpoints" list and the editor of one watch.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "romset/hiscore.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

// Shows live bytes of emulated CPU memory over the game and gives the cheat pages their shared row
// drawing, key handling and text wrapping. The list and editor pages change watch_table in place,
// and watches_draw reads that same table, fetching the bytes afresh on each call. While
// editor_state is nonzero the list page hands the whole frame to the editor, whose return value
// becomes the next editor_state. A slot counts as free when its byte_count is 0, and
// watches_in_use lets the drawing return before it scans the table.
CheatWatch watch_table[WATCH_COUNT];
int watches_in_use;
int watches_shown = 1;

namespace {

constexpr int WATCH_BYTES_MAX = 16;
constexpr int LABEL_TYPED_MAX = 254;   // the label takes no further typed character at this length

int editor_state;          // 0 the list shows, else the open editor's state
int editor_text_entry;     // the editor's text entry is on

std::string format(const char *fmt, unsigned value) {
    char piece[16];
    std::snprintf(piece, sizeof piece, fmt, value);
    return piece;
}

// An address in the width of the CPU's bus: 4 digits up to 16 address bits, else 8.
std::string address_text(int cpu, u32 address) {
    return format(cpu_slot_address_bits(cpu) <= 16 ? "%04X" : "%08X", address);
}

// Both ways out of the editor, its last row and the leave keys, pass through here so that text
// entry is not still on when an editor opens again.
void end_text_entry() {
    editor_text_entry = 0;
    osd_read_typed_char(1);
}

}  // namespace

std::size_t cheat_row_limit(void) {
    // Whole cells only: 320 pixels at 6 per character give 53. A character width of 0 gives a
    // limit of 0 instead of a division by zero.
    return Machine->ui_char_width > 0 ? static_cast<std::size_t>(Machine->ui_width / Machine->ui_char_width) : 0;
}

void cheat_row_cut_label(std::string &label, bool with_value, std::size_t value_size) {
    // The menu box frames a row with 3 cells, and a row with a value with 5.
    const std::size_t limit = cheat_row_limit(), frame = with_value ? 5 : 3;
    // With a limit of 40 and a value of 10 characters, the label keeps at most 40 - 5 - 10 = 25.
    // The sizes are unsigned, so the comparison before the subtraction keeps a value wider than
    // the box from wrapping to a huge length; the label is then emptied.
    if (label.size() + frame + value_size > limit)
        label.resize(limit > frame + value_size ? limit - frame - value_size : 0);
}

void cheat_menu_draw_rows(PixelBitmap *bitmap, const std::vector<std::string> &items,
                          const std::vector<std::string> *values, int selected, bool flag_selected) {
    // A row wider than the UI area could not be shown anyway: its value is cut first, then its
    // label, so that every row fits the menu box.
    const std::size_t limit = cheat_row_limit();
    // The cuts are made on copies, so the caller's strings keep their full text.
    std::vector<std::string> shown_items(items), shown_values;
    if (values)
        shown_values = *values;
    for (std::size_t i = 0; i < shown_items.size(); i++) {
        std::string &item = shown_items[i];
        const bool with_value = values && i < shown_values.size();
        // The value is measured against the uncut label. With a limit of 40, a label of 30 and a
        // value of 10, the value shrinks to 5 and the label stays whole; with a label of 38 the
        // value is emptied and the label is then cut to 35.
        if (with_value && item.size() + 5 + shown_values[i].size() > limit)
            shown_values[i].resize(limit > item.size() + 5 ? limit - item.size() - 5 : 0);
        cheat_row_cut_label(item, with_value, with_value ? shown_values[i].size() : 0);
    }
    // These pointers lead into the shown strings, so they are taken after the last cut, and the
    // strings must not change until ui_menu_draw has returned. A null ends each list.
    std::vector<const char *> item_ptrs, value_ptrs;
    std::string flags(shown_items.size() + 1, '\0');
    for (std::size_t i = 0; i < shown_items.size(); i++) {
        item_ptrs.push_back(shown_items[i].c_str());
        if (values)
            value_ptrs.push_back(i < shown_values.size() ? shown_values[i].c_str() : "");
    }
    item_ptrs.push_back(nullptr);
    value_ptrs.push_back(nullptr);
    if (flag_selected && selected >= 0 && selected < static_cast<int>(shown_items.size()))
        flags[static_cast<std::size_t>(selected)] = 1;
    ui_menu_draw(bitmap, item_ptrs.data(), values ? value_ptrs.data() : nullptr, flag_selected ? flags.data() : nullptr,
                 selected, 0);
}

int cheat_page_row(int state, int rows) {
    const int row = state - 1;
    // An out-of-range state falls back to the first row: with 21 rows, state 21 is row 20, while
    // states 22, 0 and -1 give row 0.
    return row < 0 || row >= rows ? 0 : row;
}

// `rows` must be above 0, since it is the divisor. Adding rows - 1 steps up without going
// negative: row 0 of 8 becomes 7. If both keys fire in one frame the row ends where it began, yet
// the result is still true.
bool cheat_page_step_row(int &row, int rows) {
    bool stepped = false;
    if (ui_key_down_repeat(IPT_UI_DOWN, 8)) {
        row = (row + 1) % rows;
        stepped = true;
    }
    if (ui_key_down_repeat(IPT_UI_UP, 8)) {
        row = (row + rows - 1) % rows;
        stepped = true;
    }
    return stepped;
}

// Cancel is tested first and wins when both keys are pressed. Callers pass a `stay` of 1 or more,
// so a result of 0 or below can only mean that a leave key was pressed.
int cheat_page_leave_keys(int stay) {
    if (ui_key_newly_down(IPT_UI_CANCEL)) {
        screen_full_refresh();
        return 0;
    }
    if (ui_key_newly_down(IPT_UI_CONFIGURE)) {
        screen_full_refresh();
        return -1;
    }
    return stay;
}

int cheat_list_run_editor(PixelBitmap *bitmap, int &editor_state, int row, int edited_rows,
                          int (*editor)(PixelBitmap *bitmap, int state, int row)) {
    // A result of -1 also clears editor_state, so the menu does not reopen inside the editor. A
    // result of 0 brings the list back on the next frame, and row + 1 keeps the same row selected
    // there.
    const int result = row < edited_rows ? editor(bitmap, editor_state, row) : 0;
    if (result == -1) {
        editor_state = 0;
        return -1;
    }
    editor_state = result;
    return row + 1;
}

int cheat_cpu_step(int cpu, int direction) {
    const int count = cpu_count();
    if (count <= 0)
        return 0;
    auto skipped = [](int n) {
        return Machine && Machine->config && Machine->sample_rate == 0 &&
               (Machine->config->cpus[n].cpu_type & CPU_FLAG_AUDIO);
    };
    int next = cpu + direction;
    // The range test comes first so that the lambda indexes only CPUs within the count. With CPUs
    // 0, 1 (audio) and 2 and a sample rate of 0, a step up from 0 lands on 1 and moves on to 2; a
    // further step reaches 3 and wraps to 0.
    if (next >= 0 && next < count && skipped(next))
        next += direction;
    if (next < 0)
        next = count - 1;
    if (next >= count)
        next = 0;
    return next;
}

void watch_table_start(void) {
    watches_in_use = 0;
    watches_shown = 1;
    for (int i = 0; i < WATCH_COUNT; i++) {
        watch_table[i] = CheatWatch{};
        // One text line per slot: with characters 8 pixels high, slot 3 starts at y 24. Without a
        // Machine every slot starts at 0.
        watch_table[i].y = i * (Machine ? Machine->ui_char_height : 0);
    }
    editor_state = 0;
    editor_text_entry = 0;
}

void watch_table_stop(void) {
    for (CheatWatch &w : watch_table)
        w = CheatWatch{};
    watches_in_use = 0;
}

// Bytes are two hex digits parted by spaces, which is where cheat_text_lines can break them. Two
// bytes at C000 with label type 1 read like "3E 00 (C000)" on a CPU with 16 address bits.
std::string watch_text(const CheatWatch &w) {
    const int n = w.byte_count > WATCH_BYTES_MAX ? WATCH_BYTES_MAX : w.byte_count;
    std::string text;
    for (int k = 0; k < n; k++) {
        const int byte = cpu_space_read_byte(w.cpu, static_cast<int>(w.address + static_cast<u32>(k)));
        text += format(k == 0 ? "%.2X" : " %02X", static_cast<unsigned>(byte));
    }
    if (w.label_type == 1)
        text += " (" + address_text(w.cpu, w.address) + ")";
    else if (w.label_type == 2)
        text += " (" + w.label + ")";
    return text;
}

std::vector<std::string> cheat_text_lines(const std::string &text, int columns) {
    // At least one column, so each pass of the inner loop removes a character or more and the loop
    // ends.
    const std::size_t n = columns > 1 ? static_cast<std::size_t>(columns) : 1;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', start);
        std::string rest = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        while (rest.size() > n) {
            // The last space within reach ends the line and is dropped; a longer word is cut.
            const std::size_t space = rest.rfind(' ', n);
            // The search includes index n itself, so a space right after n characters still allows
            // a full line: "AB CD EF" at 5 columns gives "AB CD" and "EF". A space at index 0 is
            // not used, as it would make an empty line.
            const std::size_t cut = space != std::string::npos && space > 0 ? space : n;
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut == space ? cut + 1 : cut);
        }
        // The remainder is added even when empty, so empty text yields one empty line and blank
        // lines in the text are kept.
        lines.push_back(rest);
        if (newline == std::string::npos)
            return lines;
        start = newline + 1;
    }
}

void watches_draw(PixelBitmap *bitmap) {
    if (!watches_in_use || !watches_shown)
        return;
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height;
    const int W = Machine->ui_width, H = Machine->ui_height;
    if (cw <= 0 || ch <= 0)
        return;
    for (const CheatWatch &w : watch_table) {
        if (w.byte_count == 0)
            continue;
        // The text goes on in further lines where it would pass the UI area's right edge, broken
        // between bytes and words; a watch placed too far right for one byte moves left, and one
        // too low for its lines moves up.
        int x = w.x;
        // Two cells hold the two digits of one byte. With a width of 320 and 8-pixel characters, x
        // 316 becomes 304. Only the local copy moves; the watch keeps its stored position.
        if (W - x < 2 * cw)
            x = W - 2 * cw > 0 ? W - 2 * cw : 0;
        std::vector<std::string> lines = cheat_text_lines(watch_text(w), (W - x) / cw);
        if (lines.size() > static_cast<std::size_t>(H / ch))
            lines.resize(static_cast<std::size_t>(H / ch));
        int y = w.y;
        // The line count was capped at H / ch just above, so this cannot go negative. Three
        // 8-pixel lines at y 216 in a height of 224 would end at 240, so they start at 200.
        if (y + static_cast<int>(lines.size()) * ch > H)
            y = H - static_cast<int>(lines.size()) * ch;
        for (const std::string &line : lines) {
            ui_draw_text_at(bitmap, line.c_str(), x, y);
            y += ch;
        }
    }
}

int watch_find_free(void) {
    for (int i = 0; i < WATCH_COUNT; i++)
        if (watch_table[i].byte_count == 0)
            return i;
    return -1;
}

// The slot's x and y are left alone, so the new watch appears where that slot was last placed.
int watch_add(int owner, int cpu, u32 address) {
    const int i = watch_find_free();
    if (i < 0)
        return -1;
    CheatWatch &w = watch_table[i];
    w.owner = owner;
    w.address = address;
    w.cpu = cpu;
    w.byte_count = 1;
    w.label_type = 0;
    w.label.clear();
    watches_in_use = 1;
    return i;
}

void watches_release_owner(int cheat) {
    if (cheat < 0)
        return;   // hand-made watches belong to no cheat and are never cleared by one
    for (CheatWatch &w : watch_table)
        if (w.owner == cheat) {
            // The position is kept for the slot's next user. watches_in_use may stay 1 with
            // nothing left on; watches_draw then skips the slots by their byte_count.
            w.owner = -1;
            w.address = 0;
            w.cpu = 0;
            w.byte_count = 0;
            w.label_type = 0;
            w.label.clear();
        }
}

// Owners are indexes into the cheat list, so this must run once for each deletion. After cheat 3
// goes, owner 3 becomes -1 and owner 5 becomes 4.
void watches_cheat_deleted(int cheat) {
    if (cheat < 0)
        return;
    for (CheatWatch &w : watch_table) {
        if (w.owner == cheat)
            w.owner = -1;
        else if (w.owner > cheat)
            w.owner--;
    }
}

int watch_list_page(PixelBitmap *bitmap, int state) {
    constexpr int ROWS = WATCH_COUNT + 1;
    int s = cheat_page_row(state, ROWS);
    // While the editor is open the list neither draws nor reads keys, so the row cannot change
    // under the editor.
    if (editor_state != 0)
        return cheat_list_run_editor(bitmap, editor_state, s, WATCH_COUNT, watch_editor_page);

    std::vector<std::string> items;
    for (int i = 0; i < WATCH_COUNT; i++) {
        const CheatWatch &w = watch_table[i];
        std::string row = std::string(ui_string_lookup(86)) + " " + std::to_string(i) + ": ";
        row += w.byte_count != 0 ? address_text(w.cpu, w.address) : std::string(ui_string_lookup(87));
        items.push_back(row);
    }
    items.push_back(ui_string_lookup(5));
    cheat_menu_draw_rows(bitmap, items, nullptr, s, false);

    if (ui_key_newly_down(IPT_UI_DELETE_CHEAT)) {
        // Left Shift switches off the whole table, otherwise just the selected row. Only
        // byte_count is zeroed, so address, label and position remain in the slot.
        if (code_is_down(KEYCODE_LSHIFT)) {
            for (CheatWatch &w : watch_table)
                w.byte_count = 0;
        } else if (s < WATCH_COUNT) {
            watch_table[s].byte_count = 0;
        }
    }
    cheat_page_step_row(s, ROWS);
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == WATCH_COUNT) {
            screen_full_refresh();
            return 0;
        }
        editor_state = 1;
        editor_text_entry = 0;
        screen_full_refresh();
    }
    return cheat_page_leave_keys(s + 1);
}

int watch_editor_page(PixelBitmap *bitmap, int state, int index) {
    constexpr int ROWS = 8;
    if (index < 0 || index >= WATCH_COUNT)
        return 0;
    // A reference into the live table: each change takes effect at once, and leaving with Cancel
    // does not undo it.
    CheatWatch &w = watch_table[index];
    int s = cheat_page_row(state, ROWS);

    // The order here must agree with the values pushed below and with the row numbers in the
    // switch and the key handling: CPU, address, byte count, label type, label, x, y, return.
    static const int labels[ROWS] = {13, 14, 99, 100, 101, 102, 103, 5};
    static const int label_type_names[3] = {12, 14, 21};
    std::vector<std::string> items, values;
    for (int label : labels)
        items.push_back(ui_string_lookup(label));
    values.push_back(std::to_string(w.cpu));
    values.push_back(address_text(w.cpu, w.address));
    values.push_back(std::to_string(w.byte_count));
    values.push_back(ui_string_lookup(label_type_names[w.label_type >= 0 && w.label_type <= 2 ? w.label_type : 0]));
    values.push_back(w.label.empty() ? std::string(ui_string_lookup(12)) : w.label);
    values.push_back(std::to_string(w.x));
    values.push_back(std::to_string(w.y));
    values.push_back("");
    cheat_menu_draw_rows(bitmap, items, &values, s, editor_text_entry != 0);

    const u32 mask_now = cpu_slot_address_mask(w.cpu);
    if (cheat_page_step_row(s, ROWS))
        editor_text_entry = 0;
    for (int direction : {-1, +1}) {
        if (!ui_key_down_repeat(direction < 0 ? IPT_UI_LEFT : IPT_UI_RIGHT, 8))
            continue;
        switch (s) {
        case 0:
            w.cpu = cheat_cpu_step(w.cpu, direction);
            // The new CPU may have a narrower address space: with a mask of FFFF, address 12345
            // becomes 2345.
            w.address &= cpu_slot_address_mask(w.cpu);
            break;
        case 1:
            // Unsigned arithmetic and the mask make the address wrap: one below 0 is FFFF under a
            // mask of FFFF.
            w.address = (w.address + static_cast<u32>(direction)) & mask_now;
            editor_text_entry = 0;
            break;
        case 2:
            // Steps through 17 settings, 0 to 16, so a step down from 0 (off) gives the longest
            // strip.
            w.byte_count += direction;
            if (w.byte_count < 0)
                w.byte_count = WATCH_BYTES_MAX;
            if (w.byte_count > WATCH_BYTES_MAX)
                w.byte_count = 0;
            break;
        case 3:
            w.label_type += direction;
            if (w.label_type < 0)
                w.label_type = 2;
            if (w.label_type > 2)
                w.label_type = 0;
            break;
        case 4:
            editor_text_entry = 0;
            break;
        case 5:
            w.x += direction;
            if (w.x < 0)
                w.x = Machine->ui_width - 1;
            if (w.x >= Machine->ui_width)
                w.x = 0;
            break;
        case 6:
            w.y += direction;
            if (w.y < 0)
                w.y = Machine->ui_height - 1;
            if (w.y >= Machine->ui_height)
                w.y = 0;
            break;
        default:
            break;
        }
    }

    // Recounted from the whole table, because switching this watch off says nothing about the
    // others.
    watches_in_use = 0;
    for (const CheatWatch &any : watch_table)
        if (any.byte_count != 0)
            watches_in_use = 1;

    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == 7) {
            end_text_entry();
            screen_full_refresh();
            return 0;
        }
        if (s == 1 || s == 4) {
            osd_read_typed_char(1);
            editor_text_entry = !editor_text_entry;
        } else {
            screen_full_refresh();
        }
    }
    if (const int leave = cheat_page_leave_keys(s + 1); leave <= 0) {
        end_text_entry();
        return leave;
    }

    if (editor_text_entry) {
        if (s == 1) {
            const int digit = code_read_hex_digit();
            if (digit >= 0)
                w.address = (w.address * 16 + static_cast<u32>(digit)) & cpu_slot_address_mask(w.cpu);
        } else if (s == 4 && w.label.size() < LABEL_TYPED_MAX) {
            // The cast to unsigned char keeps the value in the range isprint accepts. Code 8,
            // backspace, clears the whole label instead of its last character.
            const unsigned char t = static_cast<unsigned char>(osd_read_typed_char(0));
            if (t == 8)
                w.label.clear();
            else if (std::isprint(t))
                w.label += static_cast<char>(t);
        }
    }
    return s + 1;
}
