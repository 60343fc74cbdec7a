// The cheat editor: the "Add/Edit a Cheat" list, where cheats are added, deleted, saved and
// watched, and the field editor of one cheat (name, description and each entry's CPU, address,
// value and code). Any number of entries and any length of text is shown and reachable.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cheat/internal.h"
#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

// Ready-made cheat names, ended by an empty text.
const char *const canned_cheat_names[] = {
    "Infinite Lives", "Infinite Lives PL1", "Infinite Lives PL2", "Infinite Time", "Infinite Time PL1",
    "Infinite Time PL2", "Invincibility", "Invincibility PL1", "Invincibility PL2", "Infinite Energy",
    "Infinite Energy PL1", "Infinite Energy PL2", "Select next level", "Select current level", "Infinite Ammo",
    "Infinite Ammo PL1", "Infinite Ammo PL2", "Infinite Bombs", "Infinite Bombs PL1", "Infinite Bombs PL2",
    "Infinite Smart Bombs", "Infinite Smart Bombs PL1", "Infinite Smart Bombs PL2", "Select Score PL1",
    "Select Score PL2", "Drain all Energy Now! PL1", "Drain all Energy Now! PL2", "Watch me for good answer",
    "Infinite", "Always have", "Get", "Lose", "Finish this", "---> <ENTER> To Edit <---", "",
};
// Must match the table above: stepping left from index 0 lands here, while stepping right wraps
// when it meets the empty text.
constexpr int CANNED_LAST = 33;   // the last non-empty name

int edit_list_state;   // 0 the list shows, else the open editor's state (its selection + 1)
int text_entry;        // the editor's text entry is on
// It starts at 0 and is moved before it is used, so the first UI Right gives entry 1 and the first
// UI Left gives entry 33.
int canned_index;      // shared by every cheat for the whole run

bool valid_code(int code) {
    for (const int *c = valid_cheat_codes; *c != -1; c++)
        if (*c == code)
            return true;
    return false;
}

// The flags belong to the whole cheat, so either the maximum or the data byte is shown and edited
// for all its entries.
bool value_choice(const Cheat &cheat) { return cheat.flags & (CHEAT_FLAG_VALUE_CHOICE | CHEAT_FLAG_VALUE_BCD); }

std::string hex(const char *format, unsigned value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void stop_text_entry() {
    text_entry = 0;
    osd_read_typed_char(1);
}

// Applies UI Left (-1) or UI Right (+1) to row s of cheat c.
void adjust(int c, int s, int direction) {
    Cheat &cheat = cheat_list[c];
    if (s == 0) {
        canned_index += direction;
        if (canned_index < 0)
            canned_index = CANNED_LAST;
        // The name row stays in text entry if it was on, so a ready-made name can be extended by
        // typing.
        if (canned_cheat_names[canned_index][0] == '\0')
            canned_index = 0;
        cheat.name = canned_cheat_names[canned_index];
        return;
    }
    const int n = static_cast<int>(cheat.entries.size());
    // Row 0 is the name, row 1 the description, then each entry takes four rows: CPU, address,
    // value, code. Row 8 gives (8 - 2) / 4 = 1 and (8 - 2) % 4 = 2, the value of the second entry.
    // The Return row falls outside the range.
    if (s < 2 || s >= 2 + 4 * n)
        return;
    CheatEntry &entry = cheat.entries[static_cast<std::size_t>((s - 2) / 4)];
    // The step of 16 applies to addresses and values; the CPU and code rows ignore it.
    const int step = code_is_down(KEYCODE_LALT) ? 16 : 1;
    switch ((s - 2) % 4) {
    case 0:
        entry.cpu = cheat_cpu_step(entry.cpu, direction);
        // The other CPU may have a narrower address space, so the old address is cut to its mask.
        entry.address &= cpu_slot_address_mask(entry.cpu);
        break;
    case 1:
        // The sum is unsigned and wraps before the mask is applied: with a mask of FFFF, 0000
        // minus 1 becomes FFFF.
        entry.address = (entry.address + static_cast<u32>(direction * step)) & cpu_slot_address_mask(entry.cpu);
        text_entry = 0;
        break;
    case 2: {
        u8 &value = value_choice(cheat) ? entry.maximum : entry.data;
        // The cast keeps the low byte, so F8 plus 16 becomes 08.
        value = static_cast<u8>(value + direction * step);
        text_entry = 0;
        break;
    }
    default: {
        int code = entry.code;
        // Skips the gaps between listed codes: right from 11 goes to 20, and from 999 to 0. The
        // loop ends because 0 and 999 are both in the list.
        do {
            code += direction;
            if (code < 0)
                code = 999;
            if (code > 999)
                code = 0;
        } while (!valid_code(code));
        // The code is not assigned directly, because this call also derives the entry's class,
        // delay and limits and the cheat's mode flags. Stepping from 41 to 60, for example, moves
        // the data byte into the maximum and leaves the data 0.
        cheat_entry_set_code(&entry, code, c);
        text_entry = 0;
        break;
    }
    }
}

// Typed input while text entry is on: hex digits shift into an address, characters extend the
// name or description.
void take_typed_input(int c, int s) {
    Cheat &cheat = cheat_list[c];
    const int n = static_cast<int>(cheat.entries.size());
    if (s >= 2 && s < 2 + 4 * n && (s - 2) % 4 == 1) {
        const int digit = code_read_hex_digit();
        if (digit >= 0) {
            CheatEntry &entry = cheat.entries[static_cast<std::size_t>((s - 2) / 4)];
            // The oldest digit drops out at the top: with a mask of FFFF, typing 5 after 1234
            // gives 2345.
            entry.address = (entry.address * 16 + static_cast<u32>(digit)) & cpu_slot_address_mask(entry.cpu);
        }
    } else if (s == 0 || s == 1) {
        std::string &text = s == 0 ? cheat.name : cheat.description;
        const unsigned char t = static_cast<unsigned char>(osd_read_typed_char(0));
        // Code 8 empties the whole text, not just its last character. A ':' is accepted here, but
        // cheat_save refuses a cheat whose name or description holds one.
        if (t == 8)
            text.clear();
        else if (std::isprint(t))
            text += static_cast<char>(t);
    }
}

}  // namespace

// Draws and handles one frame of the editor for cheat c. The state carries the selected row plus 1
// between frames; returning 0 closes the editor, as happens at once when c is no longer in the
// list.
int cheat_editor_page(PixelBitmap *bitmap, int state, int c) {
    if (c < 0 || c >= cheat_count) {
        text_entry = 0;
        return 0;
    }
    Cheat &cheat = cheat_list[c];
    const int n = static_cast<int>(cheat.entries.size());
    // The last row is Return: two entries give 11 rows, with Return at row 10.
    const int rows = 2 + 4 * n + 1;
    int s = cheat_page_row(state, rows);

    const std::string none = ui_string_lookup(12);
    std::vector<std::string> items, values;
    items.push_back(ui_string_lookup(92));
    values.push_back(cheat.name.empty() ? none : cheat.name);
    items.push_back(ui_string_lookup(93));
    values.push_back(cheat.description.empty() ? none : cheat.description);
    for (const CheatEntry &e : cheat.entries) {
        const unsigned shown = value_choice(cheat) ? e.maximum : e.data;
        items.push_back(ui_string_lookup(13));
        values.push_back(std::to_string(e.cpu));
        items.push_back(ui_string_lookup(14));
        values.push_back(hex(cpu_slot_address_bits(e.cpu) <= 16 ? "%04X" : "%08X", e.address));
        items.push_back(ui_string_lookup(value_choice(cheat) ? 95 : 15));
        values.push_back(hex("%.2X", shown) + " (" + std::to_string(shown) + ")");
        items.push_back(ui_string_lookup(94));
        values.push_back(std::to_string(e.code));
    }
    items.push_back(ui_string_lookup(5));
    values.push_back("");
    cheat_menu_draw_rows(bitmap, items, &values, s, text_entry != 0);

    // The entry a row belongs to, or -1 for the name, description and Return rows.
    auto entry_of = [&](int row) {
        // Counted afresh at each call, since an add or delete earlier in the frame makes n stale.
        const int count = static_cast<int>(cheat.entries.size());
        return row >= 2 && row < 2 + 4 * count ? (row - 2) / 4 : -1;
    };
    if (!text_entry && ui_key_down_repeat(IPT_UI_ADD_CHEAT, 8)) {
        const int j = entry_of(s);
        // On an entry's row the new entry goes in front of it, so the selection then stands on the
        // same field of the new one.
        cheat_entry_insert(c, j >= 0 ? j : cheat.last_entry() + 1);
    }
    // A cheat keeps at least one entry; the list page relies on this when it reads entries[0].
    if (!text_entry && cheat.entries.size() > 1 && ui_key_down_repeat(IPT_UI_DELETE_CHEAT, 8)) {
        const int j = entry_of(s);
        cheat_entry_delete(c, j >= 0 ? j : cheat.last_entry());
    }
    // Moving to another row ends text entry, so typing cannot carry on into a different field.
    if (cheat_page_step_row(s, rows))
        text_entry = 0;
    if (ui_key_down_repeat(IPT_UI_LEFT, 1))
        adjust(c, s, -1);
    if (ui_key_down_repeat(IPT_UI_RIGHT, 1))
        adjust(c, s, +1);

    // Rows as they stand after this frame's adds and deletes.
    const int rows_now = 2 + 4 * static_cast<int>(cheat.entries.size()) + 1;
    // Deleting one of two entries from the Return row leaves 7 rows, so the selection moves from
    // 10 to 6, Return again.
    if (s >= rows_now)
        s = rows_now - 1;
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == rows_now - 1) {
            stop_text_entry();
            screen_full_refresh();
            return 0;
        }
        // Only the name, description and address rows take typed text; Select toggles it there.
        if (s == 0 || s == 1 || (entry_of(s) >= 0 && (s - 2) % 4 == 1)) {
            osd_read_typed_char(1);
            text_entry = !text_entry;
        } else {
            screen_full_refresh();
        }
    }
    if (const int leave = cheat_page_leave_keys(s + 1); leave <= 0) {
        stop_text_entry();
        return leave;
    }
    if (text_entry)
        take_typed_input(c, s);
    return s + 1;
}

int cheat_edit_list_page(PixelBitmap *bitmap, int state) {
    const int rows = cheat_count + 1;
    int s = cheat_page_row(state, rows);
    // While an editor is open it takes over the whole frame, and none of the list's own keys are
    // handled.
    if (edit_list_state != 0)
        return cheat_list_run_editor(bitmap, edit_list_state, s, cheat_count, cheat_editor_page);

    std::vector<std::string> items;
    for (int i = 0; i < cheat_count; i++)
        items.push_back(cheat_list[i].name);
    items.push_back(ui_string_lookup(5));
    cheat_menu_draw_rows(bitmap, items, nullptr, s, false);

    const bool on_cheat = s < cheat_count;
    // The new cheat takes the selected position and pushes the others down; from the Return row it
    // goes to the end. Either way the selection is then on it.
    if (ui_key_down_repeat(IPT_UI_ADD_CHEAT, 8))
        cheat_insert(on_cheat ? s : cheat_count);
    if (cheat_count > 0 && ui_key_down_repeat(IPT_UI_DELETE_CHEAT, 8)) {
        if (s < cheat_count) {
            cheat_delete(s);
        } else {
            // From the Return row the last cheat goes, and the selection follows Return up: with
            // three cheats it moves from row 3 to row 2.
            cheat_delete(cheat_count - 1);
            s = cheat_count;
        }
    }
    if (cheat_count > 0 && ui_key_newly_down(IPT_UI_SAVE_CHEAT))
        cheat_save(s < cheat_count ? s : cheat_count - 1);
    if (s < cheat_count && ui_key_newly_down(IPT_UI_WATCH_VALUE)) {
        const CheatEntry &first = cheat_list[s].entries[0];
        // Owner -1 ties the watch to no cheat, so cheat_insert, which renumbers owners from its
        // position up, leaves it alone. Only the first entry's address is watched.
        watch_add(-1, first.cpu, first.address);
    }
    cheat_page_step_row(s, rows);
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s >= cheat_count) {
            screen_full_refresh();
            return 0;
        }
        // State 1 is row 0 plus 1, so the editor opens on the name row at the next call.
        edit_list_state = 1;
        text_entry = 0;
        screen_full_refresh();
    }
    return cheat_page_leave_keys(s + 1);
}
