// The settings pages of the configuration menu: the input assignment pages (the default input
// table, and the running game's own entries) with interactive sequence recording, the DIP switch
// page, the analog controls page and the joystick calibration page.
//
// Every page runs one frame per call: page(bitmap, page state >= 1) returns the page state for the
// next frame, 0 to go back to the menu list, or -1 to close the menu. Inside a list page the
// state less one is the selected row; the input pages add 4096 while they record a sequence.
// Changes go straight into the live input records, which the input system reads on its next port
// update and stores in the configuration files at the end of the game.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/coreopts.h"
#include "core/driver.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

enum {
    RECORDING = 4096,      // added to the selected row while an input page records
    MAX_INPUT_ROWS = 398,  // listed rows of an input page, the return row not counted
    MAX_SWITCHES = 47,
    MAX_ANALOG = 10,
    LABEL_SIZE = 40,
    SEQUENCE_TEXT_SIZE = 96,
    REPEAT_SPEED = 8,
};

// The value texts of the input pages' rows, rebuilt on every frame.
char sequence_text_buffers[MAX_INPUT_ROWS + 2][SEQUENCE_TEXT_SIZE];
// 1: the next recording replaces the row's sequence; 0 (only right after a stored recording):
// it is appended to it as an alternative.
int record_replace = 1;

int calibration_active;
char calibration_text[256];

u32 type_of(u32 type) { return type & IPF_MASK_TYPE; }

// Whether an entry or row may be listed with the current cheat option.
bool shown(u32 type) { return !(type & IPF_CHEAT_ONLY) || core_options.cheat; }

// UI Down then UI Up (repeating) on a list of `count` rows, the return row the last.
int move_selection(int s, int count) {
    if (ui_key_down_repeat(IPT_UI_DOWN, REPEAT_SPEED))
        s = s < count - 1 ? s + 1 : 0;
    if (ui_key_down_repeat(IPT_UI_UP, REPEAT_SPEED))
        s = s > 0 ? s - 1 : count - 1;
    return s;
}

// UI Select on the return row and UI Cancel go back (-1), Config Menu closes (-2); leaving
// requests a full refresh. Returns the page result, s + 1.
int leave_keys(int s, int count, bool select_pressed) {
    const bool cancel = ui_key_newly_down(IPT_UI_CANCEL) != 0;
    return ui_page_leave(s, (select_pressed && s == count - 1) || cancel);
}

// ---- the input assignment pages ---------------------------------------------------------------

// One listed row of an input page: its label, the sequence shown, the sequence recorded into,
// whether it has an assignment of its own, and the sequence that a cancel leaves behind.
struct InputRow {
    const char *label;
    const InputCode *shown;
    InputCode *recorded;
    bool own;
};

int input_page(PixelBitmap *bitmap, int state, const InputRow *rows, int count, InputCode fallback) {
    const char *items[MAX_INPUT_ROWS + 2];
    const char *subitems[MAX_INPUT_ROWS + 2];
    char flags[MAX_INPUT_ROWS + 2];
    int s = state - 1;
    const int total = count + 1;
    const bool recording = s >= RECORDING;
    const int row = s % RECORDING < total ? s % RECORDING : 0;
    for (int i = 0; i < count; i++) {
        items[i] = rows[i].label;
        sequence_to_text(rows[i].shown, sequence_text_buffers[i], SEQUENCE_TEXT_SIZE);
        subitems[i] = sequence_text_buffers[i];
        flags[i] = rows[i].own ? 1 : 0;
    }
    items[count] = ui_string_lookup(4);
    subitems[count] = nullptr;
    flags[count] = 0;
    items[total] = nullptr;

    if (recording) {
        if (row >= count)   // a stale state past the list: back to selection
            return 1;
        subitems[row] = "    ";
        ui_menu_draw(bitmap, items, subitems, flags, row, 3);
        int answer = sequence_record_step(rows[row].recorded, record_replace);
        if (answer == -1)
            return s + 1;
        if (answer == 1 || rows[row].recorded[0] == SEQ_NONE) {
            sequence_set_one(rows[row].recorded, fallback);
            answer = 1;
        }
        screen_full_refresh();
        record_replace = answer == 1 ? 1 : 0;
        return row + 1;
    }

    s = row;
    ui_menu_draw(bitmap, items, subitems, flags, s, 0);
    const int moved = move_selection(s, total);
    if (moved != s)
        record_replace = 1;
    s = moved;
    const bool select = ui_key_newly_down(IPT_UI_SELECT) != 0;
    if (select && s < count) {
        sequence_record_begin();
        s += RECORDING;
        screen_full_refresh();
    }
    const int result = leave_keys(s, total, select);
    if (result <= 0)
        record_replace = 1;
    return result;
}

}  // namespace

int ui_general_inputs_page(PixelBitmap *bitmap, int state) {
    static InputRow rows[MAX_INPUT_ROWS];
    if (!Machine->input_ports)
        return 0;
    int count = 0;
    for (InputTypeDefault *r = default_input_table; r->type != IPT_END && count < MAX_INPUT_ROWS; r++) {
        if (!r->name || type_of(r->type) == IPT_UNKNOWN || (r->type & IPF_DISABLED) || !shown(r->type))
            continue;
        rows[count++] = InputRow{r->name, r->seq, r->seq, false};
    }
    if (count == 0)
        return 0;
    return input_page(bitmap, state, rows, count, SEQ_NONE);
}

int ui_game_inputs_page(PixelBitmap *bitmap, int state) {
    static InputRow rows[MAX_INPUT_ROWS];
    if (!Machine->input_ports)
        return 0;
    int count = 0;
    for (InputPort *e = Machine->input_ports; type_of(e->type) != IPT_END && count < MAX_INPUT_ROWS; e++) {
        const char *label = input_port_label(e);
        if (!label || e->seq[0] == SEQ_NONE || type_of(e->type) == IPT_UNKNOWN)
            continue;
        rows[count++] = InputRow{label, input_port_active_sequence(e), e->seq, e->seq[0] != SEQ_USE_DEFAULT};
    }
    if (count == 0)
        return 0;
    return input_page(bitmap, state, rows, count, SEQ_USE_DEFAULT);
}

// ---- the DIP switch page ----------------------------------------------------------------------

namespace {

bool shown_setting(const InputPort *e) { return type_of(e->type) == IPT_DIPSWITCH_SETTING && shown(e->type); }

// The setting entry that matches the switch's current value, or null (an invalid value).
InputPort *current_setting(InputPort *name) {
    for (InputPort *e = name + 1; type_of(e->type) == IPT_DIPSWITCH_SETTING; e++)
        if (e->default_value == name->default_value)
            return e;
    return nullptr;
}

}  // namespace

int ui_dip_switch_page(PixelBitmap *bitmap, int state) {
    InputPort *switches[MAX_SWITCHES];
    const char *items[MAX_SWITCHES + 2];
    const char *subitems[MAX_SWITCHES + 2];
    int count = 0;
    if (Machine->input_ports)
        for (InputPort *e = Machine->input_ports; type_of(e->type) != IPT_END && count < MAX_SWITCHES; e++)
            if (type_of(e->type) == IPT_DIPSWITCH_NAME && input_port_label(e) && !(e->type & IPF_DISABLED) &&
                shown(e->type))
                switches[count++] = e;
    if (count == 0)
        return 0;
    const int total = count + 1;
    int s = state - 1;
    if (s >= total)
        s = 0;

    for (int i = 0; i < count; i++) {
        items[i] = input_port_label(switches[i]);
        const InputPort *setting = current_setting(switches[i]);
        subitems[i] = setting ? setting->name : ui_string_lookup(11);
    }
    items[count] = ui_string_lookup(4);
    subitems[count] = nullptr;
    items[total] = nullptr;

    int arrows = 0;
    if (s < count) {
        const InputPort *setting = current_setting(switches[s]);
        // A name entry is never a setting, so the entry before the first setting stops the left arrow.
        if (!setting || shown_setting(setting - 1))
            arrows |= 1;
        if (!setting || shown_setting(setting + 1))
            arrows |= 2;
    }
    ui_menu_draw(bitmap, items, subitems, nullptr, s, arrows);
    s = move_selection(s, total);

    if (s < count) {
        InputPort *name = switches[s];
        for (int direction : {1, -1}) {
            if (!ui_key_down_repeat(direction > 0 ? IPT_UI_RIGHT : IPT_UI_LEFT, REPEAT_SPEED))
                continue;
            InputPort *setting = current_setting(name);
            InputPort *next = nullptr;
            if (!setting) {
                if (type_of(name[1].type) == IPT_DIPSWITCH_SETTING)
                    next = name + 1;
            } else if (shown_setting(setting + direction)) {
                next = setting + direction;
            }
            if (next)
                name->default_value = next->default_value & name->mask;
            screen_full_refresh();
        }
    }
    return leave_keys(s, total, ui_key_newly_down(IPT_UI_SELECT) != 0);
}

// ---- the analog controls page -----------------------------------------------------------------

int ui_analog_page(PixelBitmap *bitmap, int state) {
    InputPort *controls[MAX_ANALOG];
    static char labels[MAX_ANALOG * 3][LABEL_SIZE];
    static char values[MAX_ANALOG * 3][16];
    const char *items[MAX_ANALOG * 3 + 2];
    const char *subitems[MAX_ANALOG * 3 + 2];
    if (!Machine->input_ports)
        return 0;
    int count = 0;
    for (InputPort *e = Machine->input_ports; type_of(e->type) != IPT_END && count < MAX_ANALOG; e++)
        if (type_of(e->type) >= IPT_PADDLE && type_of(e->type) <= IPT_PEDAL && shown(e->type))
            controls[count++] = e;
    if (count == 0)
        return 0;
    const int settings = 3 * count, total = settings + 1;
    int s = state - 1;
    if (s >= total)
        s = 0;

    static const int names[3] = {61, 62, 63};
    for (int i = 0; i < settings; i++) {
        const InputPort *control = controls[i / 3];
        const u32 parameters = control[1].type;
        const char *label = input_port_label(control);
        std::snprintf(labels[i], LABEL_SIZE, "%s %s", label ? label : "", ui_string_lookup(names[i % 3]));
        switch (i % 3) {
        case 0: std::snprintf(values[i], sizeof values[i], "%u", IPF_DELTA(parameters)); break;
        case 1: std::snprintf(values[i], sizeof values[i], "%s", ui_string_lookup(control->type & IPF_REVERSED ? 7 : 8)); break;
        default: std::snprintf(values[i], sizeof values[i], "%3u%%", IPF_SENSITIVITY(parameters)); break;
        }
        items[i] = labels[i];
        subitems[i] = values[i];
    }
    items[settings] = ui_string_lookup(4);
    subitems[settings] = nullptr;
    items[total] = nullptr;

    ui_menu_draw(bitmap, items, subitems, nullptr, s, s < settings ? 3 : 0);
    s = move_selection(s, total);

    const bool left = ui_key_down_repeat(IPT_UI_LEFT, REPEAT_SPEED) != 0;
    const bool right = ui_key_down_repeat(IPT_UI_RIGHT, REPEAT_SPEED) != 0;
    if (s < settings && (left || right)) {
        InputPort *control = controls[s / 3];
        u32 &parameters = control[1].type;
        // One step per pressed arrow, each kept within 1-255 in its own byte of the type word.
        auto step = [&](int shift) {
            int value = static_cast<int>((parameters >> shift) & 0xffu);
            if (left && value > 1) value--;
            if (right && value < 255) value++;
            parameters = (parameters & ~(0xffu << shift)) | (static_cast<u32>(value) << shift);
        };
        switch (s % 3) {
        case 0: step(16); break;
        case 1:
            if (left) control->type ^= IPF_REVERSED;
            if (right) control->type ^= IPF_REVERSED;
            break;
        default: step(8); break;
        }
    }
    return leave_keys(s, total, ui_key_newly_down(IPT_UI_SELECT) != 0);
}

// ---- the joystick calibration page ------------------------------------------------------------

int ui_calibration_page(PixelBitmap *bitmap, int state) {
    int q = state - 1;
    if (!calibration_active) {
        osd_calibration_begin();
        calibration_active = 1;
        calibration_text[0] = '\0';
    }
    if (q < RECORDING) {
        const char *prompt = osd_calibration_next_prompt();
        screen_full_refresh();
        if (!prompt) {
            calibration_active = 0;
            osd_calibration_end();
            q = -1;
        } else {
            std::snprintf(calibration_text, sizeof calibration_text, "%s", prompt);
            ui_text_window_draw(bitmap, calibration_text);
            q += RECORDING;
        }
    } else {
        if (ui_key_newly_down(IPT_UI_CANCEL)) {
            // A cancelled calibration is ended too, so the OS layer never stays in it.
            calibration_active = 0;
            osd_calibration_end();
            q = -1;
        } else if (ui_key_newly_down(IPT_UI_SELECT)) {
            osd_calibration_take_sample();
            q %= 256;
        }
        ui_text_window_draw(bitmap, calibration_text);
    }
    if (ui_key_newly_down(IPT_UI_CONFIGURE))
        q = -2;
    if (q == -1 || q == -2)
        screen_full_refresh();
    return q + 1;
}
