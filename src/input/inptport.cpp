// Input ports: the default input table, the expansion of a driver's template rows into entries,
// the sequence and label of an entry, the per-frame recomputation of the 20 port values
// (defaults, vblank, coins and lockouts, reset, impulse, toggle, joystick masking) and the read
// handlers that the memory maps name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "core/run.h"

// ---------------------------------------------------------------------------------------------
// The default input table

InputTypeDefault default_input_table[DEFAULT_INPUT_ROWS];

namespace {

// Backing store for the table's names. Each row's name points into this array, so callers can
// format a name in a local buffer and reuse it. Text beyond 31 characters is cut off.
char default_names[DEFAULT_INPUT_ROWS][32];

// Up to five codes of a default sequence.
struct Keys {
    InputCode codes[5] = {};
    int count = 0;
    // Codes past the fifth are dropped silently, so a longer default needs a bigger array here. An
    // empty list leaves count at 0, which means a row without keys.
    Keys(std::initializer_list<InputCode> list = {}) {
        for (InputCode code : list)
            if (count < 5) codes[count++] = code;
    }
};

// Appends rows to default_input_table in call order. The order matters for analog types and
// pedals, because entry_default_row finds the increasing key by stepping one row forward from the
// type's own row.
struct TableBuilder {
    int rows = 0;
    void add(u32 type, const char *name, const Keys &keys) {
        if (rows >= DEFAULT_INPUT_ROWS) std::abort();   // the table's layout is fixed
        InputTypeDefault &row = default_input_table[rows];
        row.type = type;
        if (name) {
            std::snprintf(default_names[rows], sizeof default_names[rows], "%s", name);
            row.name = default_names[rows];
        } else {
            row.name = nullptr;
        }
        // Clearing first leaves the positions after the given codes in the state sequence_clear
        // sets, since the loop below writes only keys.count of them.
        sequence_clear(row.seq);
        for (int i = 0; i < keys.count; i++) row.seq[i] = keys.codes[i];
        rows++;
    }
};

void build_default_input_table() {
    TableBuilder t;
    const InputCode OR = SEQ_OR, NOT = SEQ_NOT;
    auto ju = joycode_up, jd = joycode_down, jl = joycode_left, jr = joycode_right;
    auto jb = joycode_button;

    t.add(IPT_UI_CONFIGURE, "Config Menu", {KEYCODE_TAB});
    t.add(IPT_UI_ON_SCREEN_DISPLAY, "On Screen Display", {KEYCODE_TILDE});
    t.add(IPT_UI_PAUSE, "Pause", {KEYCODE_P});
    t.add(IPT_UI_RESET_MACHINE, "Reset Game", {KEYCODE_F3});
    t.add(IPT_UI_SHOW_GFX, "Show Gfx", {KEYCODE_F4});
    t.add(IPT_UI_FRAMESKIP_DEC, "Frameskip Dec", {KEYCODE_F8});
    t.add(IPT_UI_FRAMESKIP_INC, "Frameskip Inc", {KEYCODE_F9});
    t.add(IPT_UI_THROTTLE, "Throttle", {KEYCODE_F10});
    // F11 is shared with Show Profiler, so the NOT on left shift keeps the two apart. This
    // sequence already uses all five places of Keys.
    t.add(IPT_UI_SHOW_FPS, "Show FPS", {KEYCODE_F11, NOT, KEYCODE_LCONTROL, NOT, KEYCODE_LSHIFT});
    t.add(IPT_UI_SHOW_PROFILER, "Show Profiler", {KEYCODE_F11, KEYCODE_LSHIFT});
    t.add(IPT_UI_SNAPSHOT, "Save Snapshot", {KEYCODE_F12});
    t.add(IPT_UI_TOGGLE_CHEAT, "Toggle Cheat", {KEYCODE_F6});
    t.add(IPT_UI_UP, "UI Up", {KEYCODE_UP, OR, ju(1)});
    t.add(IPT_UI_DOWN, "UI Down", {KEYCODE_DOWN, OR, jd(1)});
    t.add(IPT_UI_LEFT, "UI Left", {KEYCODE_LEFT, OR, jl(1)});
    t.add(IPT_UI_RIGHT, "UI Right", {KEYCODE_RIGHT, OR, jr(1)});
    t.add(IPT_UI_SELECT, "UI Select", {KEYCODE_ENTER, OR, jb(1, 1)});
    t.add(IPT_UI_CANCEL, "UI Cancel", {KEYCODE_ESC});
    // Page up and page down serve two functions each: without left shift they pan vertically, with
    // it horizontally. Changing one of these four rows means checking its partner.
    t.add(IPT_UI_PAN_UP, "Pan Up", {KEYCODE_PGUP, NOT, KEYCODE_LSHIFT});
    t.add(IPT_UI_PAN_DOWN, "Pan Down", {KEYCODE_PGDN, NOT, KEYCODE_LSHIFT});
    t.add(IPT_UI_PAN_LEFT, "Pan Left", {KEYCODE_PGUP, KEYCODE_LSHIFT});
    t.add(IPT_UI_PAN_RIGHT, "Pan Right", {KEYCODE_PGDN, KEYCODE_LSHIFT});
    t.add(IPT_UI_TOGGLE_DEBUG, "Toggle Debugger", {KEYCODE_F5});
    t.add(IPT_UI_SAVE_STATE, "Save State", {KEYCODE_F7, KEYCODE_LSHIFT});
    t.add(IPT_UI_LOAD_STATE, "Load State", {KEYCODE_F7, NOT, KEYCODE_LSHIFT});
    t.add(IPT_UI_ADD_CHEAT, "Add Cheat", {KEYCODE_A});
    t.add(IPT_UI_DELETE_CHEAT, "Delete Cheat", {KEYCODE_D});
    t.add(IPT_UI_SAVE_CHEAT, "Save Cheat", {KEYCODE_S});
    t.add(IPT_UI_WATCH_VALUE, "Watch Value", {KEYCODE_W});
    t.add(IPT_START1, "1 Player Start", {KEYCODE_1});
    t.add(IPT_START2, "2 Players Start", {KEYCODE_2});
    t.add(IPT_START3, "3 Players Start", {KEYCODE_3});
    t.add(IPT_START4, "4 Players Start", {KEYCODE_4});
    t.add(IPT_COIN1, "Coin 1", {KEYCODE_5});
    t.add(IPT_COIN2, "Coin 2", {KEYCODE_6});
    t.add(IPT_COIN3, "Coin 3", {KEYCODE_7});
    t.add(IPT_COIN4, "Coin 4", {KEYCODE_8});
    t.add(IPT_SERVICE1, "Service 1", {KEYCODE_9});
    t.add(IPT_SERVICE2, "Service 2", {KEYCODE_0});
    t.add(IPT_SERVICE3, "Service 3", {KEYCODE_MINUS});
    t.add(IPT_SERVICE4, "Service 4", {KEYCODE_EQUALS});
    t.add(IPT_TILT, "Tilt", {KEYCODE_T});

    // The players' sticks and buttons: for each player the four directions, the buttons, and
    // for players 1 and 2 the right and the left stick of twin-stick games.
    struct PlayerKeys {
        Keys dirs[4];      // up, down, left, right
        Keys buttons[10];
        int button_rows;   // 10, or 4 for players 3 and 4
        Keys right[4], left[4];
        bool twin_sticks;
    };
    // Directions are listed as up, down, left, right, matching the consecutive joystick types that
    // the loop below computes. Player 2 has twin-stick rows with empty key lists: the rows still
    // supply a type and a name, but no default keys.
    const PlayerKeys players[4] = {
        {{{KEYCODE_UP, OR, ju(1)}, {KEYCODE_DOWN, OR, jd(1)}, {KEYCODE_LEFT, OR, jl(1)}, {KEYCODE_RIGHT, OR, jr(1)}},
         {{KEYCODE_LCONTROL, OR, jb(1, 1)}, {KEYCODE_LALT, OR, jb(1, 2)}, {KEYCODE_SPACE, OR, jb(1, 3)},
          {KEYCODE_LSHIFT, OR, jb(1, 4)}, {KEYCODE_Z, OR, jb(1, 5)}, {KEYCODE_X, OR, jb(1, 6)}, {KEYCODE_C},
          {KEYCODE_V}, {KEYCODE_B}, {KEYCODE_N}},
         10,
         {{KEYCODE_I, OR, jb(1, 2)}, {KEYCODE_K, OR, jb(1, 3)}, {KEYCODE_J, OR, jb(1, 1)}, {KEYCODE_L, OR, jb(1, 4)}},
         {{KEYCODE_E, OR, ju(1)}, {KEYCODE_D, OR, jd(1)}, {KEYCODE_S, OR, jl(1)}, {KEYCODE_F, OR, jr(1)}},
         true},
        {{{KEYCODE_R, OR, ju(2)}, {KEYCODE_F, OR, jd(2)}, {KEYCODE_D, OR, jl(2)}, {KEYCODE_G, OR, jr(2)}},
         {{KEYCODE_A, OR, jb(2, 1)}, {KEYCODE_S, OR, jb(2, 2)}, {KEYCODE_Q, OR, jb(2, 3)}, {KEYCODE_W, OR, jb(2, 4)},
          {jb(2, 5)}, {jb(2, 6)}, {}, {}, {}, {}},
         10,
         {{}, {}, {}, {}},
         {{}, {}, {}, {}},
         true},
        {{{KEYCODE_I, OR, ju(3)}, {KEYCODE_K, OR, jd(3)}, {KEYCODE_J, OR, jl(3)}, {KEYCODE_L, OR, jr(3)}},
         {{KEYCODE_RCONTROL, OR, jb(3, 1)}, {KEYCODE_RSHIFT, OR, jb(3, 2)}, {KEYCODE_ENTER, OR, jb(3, 3)},
          {jb(3, 4)}},
         4,
         {},
         {},
         false},
        {{{ju(4)}, {jd(4)}, {jl(4)}, {jr(4)}},
         {{jb(4, 1)}, {jb(4, 2)}, {jb(4, 3)}, {jb(4, 4)}},
         4,
         {},
         {},
         false},
    };
    static const char *const dir_names[4] = {"Up", "Down", "Left", "Right"};
    char name[32];
    for (int p = 0; p < 4; p++) {
        const PlayerKeys &k = players[p];
        // The player number, counted from 0, sits from bit 16 upward, where player_of reads it
        // back. Player 3, for example, is 2 << 16 = 0x20000.
        const u32 player = static_cast<u32>(p) << 16;
        for (int d = 0; d < 4; d++) {
            std::snprintf(name, sizeof name, "P%d %s", p + 1, dir_names[d]);
            // Adding d works only while the four direction types are consecutive in the order of
            // dir_names. direction_masked depends on the same order to find a direction's
            // opposite.
            t.add((IPT_JOYSTICK_UP + d) | player, name, k.dirs[d]);
        }
        for (int b = 0; b < k.button_rows; b++) {
            std::snprintf(name, sizeof name, "P%d Button %d", p + 1, b + 1);
            t.add((IPT_BUTTON1 + b) | player, name, k.buttons[b]);
        }
        if (!k.twin_sticks) continue;
        for (int d = 0; d < 4; d++) {
            std::snprintf(name, sizeof name, "P%d Right/%s", p + 1, dir_names[d]);
            t.add((IPT_JOYSTICKRIGHT_UP + d) | player, name, k.right[d]);
        }
        for (int d = 0; d < 4; d++) {
            std::snprintf(name, sizeof name, "P%d Left/%s", p + 1, dir_names[d]);
            t.add((IPT_JOYSTICKLEFT_UP + d) | player, name, k.left[d]);
        }
    }

    // Pedals, each followed by its second key, the auto release.
    const Keys pedals[4] = {
        {KEYCODE_LCONTROL, OR, jb(1, 1)}, {KEYCODE_A, OR, jb(2, 1)}, {KEYCODE_RCONTROL, OR, jb(3, 1)}, {jb(4, 1)}};
    for (int p = 0; p < 4; p++) {
        const u32 player = static_cast<u32>(p) << 16;
        std::snprintf(name, sizeof name, "Pedal %d", p + 1);
        t.add(IPT_PEDAL | player, name, pedals[p]);
        std::snprintf(name, sizeof name, "P%d Auto Release <Y/N>", p + 1);
        // This row must directly follow its pedal row, because the second key is looked up by
        // position and not by its own type.
        t.add((IPT_PEDAL + IPT_SECOND_KEY_OFFSET) | player, name, {KEYCODE_Y});
    }

    // The other analog types: the decreasing key, then (as type + 54) the increasing key.
    static const char *const analog_names[8] = {"Paddle",  "Paddle V", "Dial",       "Dial V",
                                                "Track X", "Track Y",  "AD Stick X", "AD Stick Y"};
    const Keys horizontal[4][2] = {
        {{KEYCODE_LEFT, OR, jl(1)}, {KEYCODE_RIGHT, OR, jr(1)}},
        {{KEYCODE_D, OR, jl(2)}, {KEYCODE_G, OR, jr(2)}},
        {{KEYCODE_J, OR, jl(3)}, {KEYCODE_L, OR, jr(3)}},
        {{jl(4)}, {jr(4)}}};
    const Keys vertical[4][2] = {
        {{KEYCODE_UP, OR, ju(1)}, {KEYCODE_DOWN, OR, jd(1)}},
        {{KEYCODE_R, OR, ju(2)}, {KEYCODE_F, OR, jd(2)}},
        {{KEYCODE_I, OR, ju(3)}, {KEYCODE_K, OR, jd(3)}},
        {{ju(4)}, {jd(4)}}};
    // Walks eight consecutive types, where an even offset from IPT_PADDLE is horizontal and an odd
    // one vertical. Offset 3 is "Dial V", and 3 % 2 == 1 selects the up and down keys. The types
    // and analog_names must stay in the same order.
    for (u32 type = IPT_PADDLE; type <= IPT_AD_STICK_Y; type++) {
        const bool is_vertical = (type - IPT_PADDLE) % 2 == 1;
        for (int p = 0; p < 4; p++) {
            const u32 player = static_cast<u32>(p) << 16;
            if (p == 0)
                std::snprintf(name, sizeof name, "%s", analog_names[type - IPT_PADDLE]);
            else
                std::snprintf(name, sizeof name, "%s %d", analog_names[type - IPT_PADDLE], p + 1);
            const auto &keys = is_vertical ? vertical[p] : horizontal[p];
            t.add(type | player, name, keys[0]);
            // Kept directly after the decreasing key's row, as entry_default_row reaches it with
            // row++.
            t.add((type + IPT_SECOND_KEY_OFFSET) | player, name, keys[1]);
        }
    }

    t.add(IPT_UNKNOWN, "UNKNOWN", {});
    // The end row stops the search in default_row and is also its answer for a type that is not in
    // the table: no name and a cleared sequence.
    t.add(IPT_END, nullptr, {});
    // Together with the check in add, this makes the program stop at startup if the number of rows
    // differs from DEFAULT_INPUT_ROWS in either direction. Adding or removing a row therefore
    // means changing that constant too.
    if (t.rows != DEFAULT_INPUT_ROWS) std::abort();
}

// The initializer runs the builder during static initialization, before main. Static initializers
// in other source files must not count on the table, since C++ does not fix the order between
// files.
const bool default_table_built = (build_default_input_table(), true);

// Handed out for disabled entries and for cheat entries while cheats are off. It has static
// lifetime, so the returned pointer stays valid.
const InputSequence empty_sequence = {SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE,
                                      SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE,
                                      SEQ_NONE, SEQ_NONE, SEQ_NONE, SEQ_NONE};

// The first row of the type, or the end row.
const InputTypeDefault *default_row(u32 type) {
    // The whole type word is compared, player bits included, so a caller holding an entry's type
    // must strip the other flags first, as entry_default_row does. The first match wins.
    const InputTypeDefault *row = default_input_table;
    while (row->type != IPT_END && row->type != type) row++;
    return row;
}

u32 base_type(u32 type) { return type & IPF_MASK_TYPE; }
// A range test, so it relies on the analog types being numbered without a gap from IPT_PADDLE to
// IPT_PEDAL. Flags and player bits are masked off before comparing.
bool is_analog(u32 type) { return base_type(type) >= IPT_PADDLE && base_type(type) <= IPT_PEDAL; }

}  // namespace

// Returns a pointer into the table and not a copy. An unlisted type gives the end row's cleared
// sequence, so the result is not null.
const InputCode *input_type_default_sequence(u32 type) { return default_row(type)->seq; }

// ---------------------------------------------------------------------------------------------
// Building the entries

InputPort *input_ports_build(const InputPortTemplate *templates) {
    // Works in two passes: the first counts the entries, the second fills them. A null template
    // list or a failed allocation returns null. Otherwise the caller owns the array and releases
    // it with input_ports_dispose.
    if (!templates) return nullptr;
    int count = 0;
    for (const InputPortTemplate *row = templates; base_type(row->type) != IPT_END; row++) {
        // An analog row yields two entries even if its parameter row is absent, because the second
        // pass then supplies one. Extension rows add nothing themselves. This count must agree
        // with the second pass, or that pass would write beyond the array.
        if (is_analog(row->type)) count += 2;
        else if (base_type(row->type) != IPT_EXTENSION) count += 1;
    }
    // One extra element holds the closing IPT_END entry that the loops over the array stop at.
    InputPort *ports = static_cast<InputPort *>(std::calloc(static_cast<size_t>(count) + 1, sizeof(InputPort)));
    if (!ports) return nullptr;

    InputPort *out = ports;
    const InputPortTemplate *row = templates;
    while (base_type(row->type) != IPT_END) {
        if (base_type(row->type) == IPT_EXTENSION) {   // an extension row without an input: skipped
            row++;
            continue;
        }
        // The group: an analog row with its parameter row, or one row.
        InputPortTemplate group[2];
        int group_size = 1;
        group[0] = *row++;
        if (is_analog(group[0].type)) {
            if (base_type(row->type) == IPT_EXTENSION) {
                // The first extension row after an analog row is taken as its parameters, never as
                // key codes. Codes for the decreasing key can only come after it, and those for
                // the increasing key after that.
                group[1] = *row++;
            } else {
                // A driver's analog row without its parameter row: a neutral one stands in, so
                // the analog code always finds its parameters (sensitivity 100, no key delta).
                group[1] = InputPortTemplate{0, group[0].mask, IPT_EXTENSION | (100u << 8), IP_NAME_DEFAULT};
            }
            group_size = 2;
        }
        // The group's first row decides for both entries, so an analog parameter entry starts with
        // SEQ_USE_DEFAULT as well. Port starts and dip switches have no key and get SEQ_NONE.
        const u32 t = base_type(group[0].type);
        const InputCode default_code =
            (t == IPT_END || t == IPT_PORT || t == IPT_DIPSWITCH_NAME || t == IPT_DIPSWITCH_SETTING) ? SEQ_NONE
                                                                                                     : SEQ_USE_DEFAULT;
        for (int g = 0; g < group_size; g++) {
            out->mask = group[g].mask;
            out->default_value = group[g].default_value;
            out->type = group[g].type;
            out->name = group[g].name;
            sequence_set_one(out->seq, default_code);
            // An extension row at this point overrides the default sequence just set. Its mask and
            // default_value fields are reused here to carry a key code and a joystick code.
            if (base_type(row->type) == IPT_EXTENSION) {   // the key and joystick codes of the entry
                const InputCode key = row->mask, joystick = row->default_value;
                // Codes from STANDARD_CODE_COUNT upward are special markers and cannot be one side
                // of an OR. A special key code is used alone, except that SEQ_NONE gives way to
                // the joystick code. A special joystick code leaves the key alone. Two ordinary
                // codes become key OR joystick.
                if (key > STANDARD_CODE_COUNT - 1)
                    sequence_set_one(out->seq, key == SEQ_NONE ? joystick : key);
                else if (joystick > STANDARD_CODE_COUNT - 1)
                    sequence_set_one(out->seq, key);
                else
                    sequence_set_three(out->seq, key, SEQ_OR, joystick);
                row++;
            }
            out++;
        }
    }
    out->type = IPT_END;
    sequence_clear(out->seq);
    return ports;
}

void input_ports_dispose(InputPort *ports) { std::free(ports); }

// The entry whose sequence an entry uses: back over "same as previous" entries, never past the
// port's start or the array's first entry.
static const InputPort *sequence_owner(const InputPort *entry) {
    // Stepping back stops at the first live entry, so the search cannot run off the front of
    // Machine->input_ports. The entry passed in must belong to that array for this bound to work.
    const InputPort *first = Machine ? Machine->input_ports : nullptr;
    while (entry->seq[0] == SEQ_SAME_AS_PREVIOUS && base_type(entry->type) != IPT_PORT && entry != first) entry--;
    return entry;
}

// The type that controls an entry: its own, or for an analog parameter entry the analog entry's.
static u32 controlling_type(const InputPort *entry) {
    const InputPort *first = Machine ? Machine->input_ports : nullptr;
    // The build step places a parameter entry directly after its analog entry, so entry - 1 is the
    // owner. The player number and the disabled and cheat flags on the analog row thereby govern
    // both keys.
    if (base_type(entry->type) == IPT_EXTENSION && entry != first) return (entry - 1)->type;
    return entry->type;
}

// The default row for an entry (the row after it, the increasing key, for a parameter entry).
static const InputTypeDefault *entry_default_row(const InputPort *entry, u32 type) {
    // Only the type and player bits are kept, because the table rows carry no other flags and
    // would not match otherwise. The step forward is skipped on the end row, which is the last one
    // in the table.
    const InputTypeDefault *row = default_row(type & (IPF_MASK_TYPE | IPF_PLAYER_MASK));
    if (base_type(entry->type) == IPT_EXTENSION && row->type != IPT_END) row++;
    return row;
}

const InputCode *input_port_active_sequence(const InputPort *entry) {
    // Ownership is resolved first, so the type, the flags and the default row below are all those
    // of the entry that supplies the sequence. The result points into that entry, the default
    // table or empty_sequence, and the caller must not free it.
    entry = sequence_owner(entry);
    const u32 type = controlling_type(entry);
    if ((type & IPF_DISABLED) || ((type & IPF_CHEAT_ONLY) && !core_options.cheat)) return empty_sequence;
    if (entry->seq[0] == SEQ_USE_DEFAULT) return entry_default_row(entry, type)->seq;
    return entry->seq;
}

const char *input_port_label(const InputPort *entry) {
    // An entry's own text wins over the table's. The result can be null: a type without a default
    // row ends at the end row, whose name is null.
    if (entry->name != IP_NAME_DEFAULT) return entry->name;
    return entry_default_row(entry, controlling_type(entry))->name;
}

// ---------------------------------------------------------------------------------------------
// The frame update

u16 port_values[MAX_INPUT_PORTS];
// The bits of each port that are inverted for the vertical blank. input_ports_frame_update sets
// them, and input_ports_end_of_vblank uses them to flip the same bits back.
u16 vblank_bits[MAX_INPUT_PORTS];
// The analog entry of each port, or null if it has none. There is one slot per port, so if a port
// lists several analog entries, the last one is kept.
InputPort *analog_entries[MAX_INPUT_PORTS];
// Called once per frame, if set, with the finished values. The array is passed writable, so the
// hook can replace them as well as record them.
void (*input_log_frame_hook)(u16 values[MAX_INPUT_PORTS]) = nullptr;
void (*input_log_analog_hook)(u16 *value) = nullptr;

namespace {

// Players 1-4 x sticks (main, right, left) x directions (up, down, left, right): the frame on
// which the direction went down, 0 while it is up.
u32 four_way_press_frame[4][3][4];
// Starts at 1 because a stamp of 0 means the direction is up.
u32 four_way_frame = 1;

// Per entry of the live array (port starts not counted), sized from the array.
std::vector<u32> entry_was_pressed, impulse_frames_left, playback_reset_state;

void size_entry_state(const InputPort *ports) {
    // The count includes dip switch settings and parameter entries, since the running indexes in
    // input_ports_frame_update advance over them too. The vectors only grow, and resize keeps the
    // state already stored.
    size_t count = 0;
    for (const InputPort *e = ports; base_type(e->type) != IPT_END; e++)
        if (base_type(e->type) != IPT_PORT) count++;
    if (entry_was_pressed.size() < count) {
        entry_was_pressed.resize(count, 0);
        impulse_frames_left.resize(count, 0);
        playback_reset_state.resize(count, 0);
    }
}

// Covers twelve consecutive types, three sticks of four directions. The offset from
// IPT_JOYSTICK_UP therefore splits into the stick (offset / 4) and the direction (offset % 4).
bool is_direction(u32 type) { return base_type(type) >= IPT_JOYSTICK_UP && base_type(type) <= IPT_JOYSTICKLEFT_RIGHT; }
int player_of(u32 type) { return static_cast<int>((type & IPF_PLAYER_MASK) >> 16); }

int sensitivity_of(const InputPort *parameters) {
    const int s = static_cast<int>(IPF_SENSITIVITY(parameters->type));
    return s > 0 ? s : 1;   // a sensitivity of 0 would divide by zero
}

// Records the press frames of the directions before any port value is computed. This has to be a
// separate pass, because direction_masked compares an entry with other directions that may come
// later in the array or in another port.
void four_way_pass(const InputPort *ports) {
    int port = -1;
    for (const InputPort *e = ports; base_type(e->type) != IPT_END; e++) {
        if (base_type(e->type) == IPT_PORT) {
            if (++port >= MAX_INPUT_PORTS) break;
            continue;
        }
        if (!is_direction(e->type)) continue;
        const InputCode *seq = input_port_active_sequence(e);
        if (seq[0] == SEQ_NONE || seq[0] == KEYCODE_A) continue;
        const u32 t = base_type(e->type) - IPT_JOYSTICK_UP;
        u32 &pressed = four_way_press_frame[player_of(e->type)][t / 4][t % 4];
        if (sequence_is_down(seq)) {
            // The stamp is written only on the change from up to down, so a held direction keeps
            // the frame on which it was first pressed. That age is what the 4-way rule compares.
            if (pressed == 0) pressed = four_way_frame;
        } else {
            pressed = 0;
        }
    }
    four_way_frame++;
}

// Whether a held direction's bit is masked: its opposite is held, or on a 4-way stick another
// direction is held while this one is the most recent.
bool direction_masked(u32 type) {
    const u32 t = base_type(type) - IPT_JOYSTICK_UP;
    const u32 *frames = four_way_press_frame[player_of(type)][t / 4];
    const u32 dir = t % 4;
    // The order up, down, left, right makes dir ^ 1 the opposite: 0 and 1 swap, as do 2 and 3.
    // With both held, each one masks the other and neither reaches the port.
    if (frames[dir ^ 1] != 0) return true;
    if (!(type & IPF_FOUR_WAY)) return false;
    // The newest direction gives way to the one already held. If right went down on frame 10 and
    // up on frame 15, the stamps are {15, 0, 0, 10}: up is the latest and is masked, right stays.
    // Once right is released, up comes through. On a tie the lower index counts as latest, so up
    // and right pressed together leave right.
    u32 latest = 0;
    for (u32 d = 1; d < 4; d++)
        if (frames[d] > frames[latest]) latest = d;
    if (latest != dir) return false;
    for (u32 d = 0; d < 4; d++)
        if (d != dir && frames[d] != 0) return true;
    return false;
}

}  // namespace

// Computes each port from its default bits, then inverts the mask of every active input. Inverting
// serves both polarities: with mask 0x10, a default of 0xff becomes 0xef and a default of 0x00
// becomes 0x10. The arrays are cleared first, so with no usable port list the ports read 0.
void input_ports_frame_update(void) {
    std::memset(port_values, 0, sizeof port_values);
    std::memset(vblank_bits, 0, sizeof vblank_bits);
    std::memset(analog_entries, 0, sizeof analog_entries);

    InputPort *ports = Machine ? Machine->input_ports : nullptr;
    if (!ports || base_type(ports->type) == IPT_END) return;
    if (base_type(ports->type) != IPT_PORT) {
        error_log_printf("Error in InputPort definition: expecting PORT_START\n");
        return;
    }
    size_entry_state(ports);
    // Must come before the port loop, which reads the stamps through direction_masked.
    four_way_pass(ports);

    const int vblank_duration = Machine->config ? Machine->config->vblank_duration : 0;
    size_t j = 0;   // running index of the entries, port starts not counted
    InputPort *e = ports;
    // Each turn starts on a port start and ends on the next one or on the end entry. Ports beyond
    // MAX_INPUT_PORTS are ignored.
    for (int p = 0; p < MAX_INPUT_PORTS && base_type(e->type) == IPT_PORT; p++) {
        InputPort *first = ++e;   // past the port start
        u16 value = 0;
        // The defaults of the whole port are merged before any input is applied, since the inputs
        // only flip bits. Mask 0x0c with default 0x08 sets bits 2 and 3 to 10 and leaves the rest
        // alone. Settings and parameter entries are left out because their fields do not describe
        // bits of the port.
        for (InputPort *d = first; base_type(d->type) != IPT_END && base_type(d->type) != IPT_PORT; d++) {
            const u32 t = base_type(d->type);
            if (t != IPT_DIPSWITCH_SETTING && t != IPT_EXTENSION)
                value = static_cast<u16>((value & ~d->mask) | (d->mask & d->default_value));
        }
        // The index j advances in the loop header, so entries skipped with continue are counted
        // too and j stays in step with size_entry_state.
        for (; base_type(e->type) != IPT_END && base_type(e->type) != IPT_PORT; e++, j++) {
            const u32 t = base_type(e->type);
            if (t == IPT_DIPSWITCH_SETTING || t == IPT_EXTENSION) continue;
            if (t == IPT_VBLANK) {
                vblank_bits[p] ^= e->mask;
                value ^= e->mask;
                if (vblank_duration == 0)
                    error_log_printf("Warning: you are using IPT_VBLANK with vblank_duration = 0. You need to "
                                     "increase vblank_duration for IPT_VBLANK to work.\n");
                continue;
            }
            if (is_analog(e->type)) {
                // Analog bits stay at their default here; input_ports_end_of_vblank and
                // input_port_value process the registered entry later.
                analog_entries[p] = e;
                if (analog_reset[p]) {
                    analog_reset[p] = 0;
                    // Puts the position at the entry's default, in units scaled by the sensitivity
                    // percentage: a default of 128 at sensitivity 50 gives 128 * 100 / 50 = 256.
                    // Setting current and previous alike leaves no movement between them. The
                    // parameters are at e + 1, as input_ports_build guarantees.
                    analog_current[p] = analog_previous[p] = e->default_value * 100 / sensitivity_of(e + 1);
                }
                continue;
            }
            if (sequence_is_down(input_port_active_sequence(e))) {
                // The continue also bypasses the pressed flag, so a coin key that went down during
                // the lockout and is still held when it ends counts as a new press.
                if (t >= IPT_COIN1 && t <= IPT_COIN4 && coin_lockout[t - IPT_COIN1]) continue;   // locked out
                // Pulses the reset line only on the frame the key goes down. During playback the
                // live key is ignored here, and the loop at the end of the function takes over.
                if ((e->type & IPF_CPU_RESET) && !entry_was_pressed[j] && !input_playback_file)
                    cpu_drive_reset_line(0, LINE_PULSE);
                if (e->type & IPF_IMPULSE) {
                    const u32 length = (e->type & IPF_IMPULSE_LENGTH) >> 8;
                    if (length == 0) error_log_printf("error in input port definition: IPF_IMPULSE with length = 0\n");
                    // Only a new press loads the counter, so holding the key gives a single
                    // impulse. The bit itself is flipped by the countdown below, starting in this
                    // same frame.
                    if (!entry_was_pressed[j]) impulse_frames_left[j] = length;
                } else if (e->type & IPF_TOGGLE_SWITCH) {
                    if (!entry_was_pressed[j]) {
                        // The flipped default is stored in the live entry, so later frames start
                        // from the new state. The defaults of this frame are already merged, which
                        // is why value has to be flipped separately.
                        e->default_value ^= e->mask;
                        value ^= e->mask;
                    }
                } else if (is_direction(e->type)) {
                    if (!direction_masked(e->type)) value ^= e->mask;
                } else {
                    value ^= e->mask;
                }
                entry_was_pressed[j] = 1;
            } else {
                entry_was_pressed[j] = 0;
            }
            // Runs whether or not the key is still held. With length 3, a one-frame tap flips the
            // bit on that frame and the next two, as the counter goes 3, 2, 1, 0. Setting the
            // pressed flag keeps a second tap during the impulse from restarting it.
            if ((e->type & IPF_IMPULSE) && impulse_frames_left[j] > 0) {
                impulse_frames_left[j]--;
                entry_was_pressed[j] = 1;
                value ^= e->mask;
            }
        }
        port_values[p] = value;
    }

    if (input_log_frame_hook) input_log_frame_hook(port_values);
    if (input_playback_file) {
        // During playback the reset keys follow the played-back values.
        int p = -1;
        // Counts entries exactly as j does above, so it indexes playback_reset_state by the same
        // numbering.
        size_t k = 0;
        for (const InputPort *r = ports; base_type(r->type) != IPT_END; r++) {
            if (base_type(r->type) == IPT_PORT) {
                p++;
                continue;
            }
            if ((r->type & IPF_CPU_RESET) && p < MAX_INPUT_PORTS) {
                // A bit that differs from its default means pressed, whichever polarity the port
                // uses. The values are read after the frame hook has run, so changes it made are
                // seen here. The stored state limits the reset to one pulse per press.
                const bool pressed = ((port_values[p] ^ r->default_value) & r->mask) != 0;
                if (pressed && !playback_reset_state[k]) cpu_drive_reset_line(0, LINE_PULSE);
                playback_reset_state[k] = pressed ? 1 : 0;
            }
            k++;
        }
    }
}

// Expects input_ports_frame_update to have run for this frame, since that fills vblank_bits and
// analog_entries. Clearing the bits after flipping them back keeps a repeated call from inverting
// them again.
void input_ports_end_of_vblank(void) {
    for (int p = 0; p < MAX_INPUT_PORTS; p++) {
        if (vblank_bits[p]) {
            port_values[p] ^= vblank_bits[p];
            vblank_bits[p] = 0;
        }
    }
    // Comes before the loop so that the devices are read once for all ports, ahead of the per-port
    // updates.
    analog_read_devices();
    for (int p = 0; p < MAX_INPUT_PORTS; p++)
        if (analog_entries[p]) update_analog_port(p);
}

// A port number out of range reads as 0. For a port with an analog entry, the interpolation runs
// on every read before the value is fetched, so two reads within one frame can differ.
u16 input_port_value(int port) {
    if (port < 0 || port >= MAX_INPUT_PORTS) return 0;
    if (analog_entries[port]) analog_port_interpolate(port);
    return port_values[port];
}

// ---------------------------------------------------------------------------------------------
// The read handlers

#define INPUT_PORT_HANDLER_BODIES(N)                                                        \
    int input_port_byte_handler_##N(u32) { return input_port_value(N) & 0xff; }             \
    int input_port_word_handler_##N(u32, u32) { return input_port_value(N); }
// Defines a byte and a word handler for ports 0 to 19; the address and mask arguments are ignored.
// The byte form returns the low half only, so a port value of 0xff12 reads as 0x12. If
// MAX_INPUT_PORTS grows, the new ports need lines here too.
INPUT_PORT_HANDLER_BODIES(0) INPUT_PORT_HANDLER_BODIES(1) INPUT_PORT_HANDLER_BODIES(2)
INPUT_PORT_HANDLER_BODIES(3) INPUT_PORT_HANDLER_BODIES(4) INPUT_PORT_HANDLER_BODIES(5)
INPUT_PORT_HANDLER_BODIES(6) INPUT_PORT_HANDLER_BODIES(7) INPUT_PORT_HANDLER_BODIES(8)
INPUT_PORT_HANDLER_BODIES(9) INPUT_PORT_HANDLER_BODIES(10) INPUT_PORT_HANDLER_BODIES(11)
INPUT_PORT_HANDLER_BODIES(12) INPUT_PORT_HANDLER_BODIES(13) INPUT_PORT_HANDLER_BODIES(14)
INPUT_PORT_HANDLER_BODIES(15) INPUT_PORT_HANDLER_BODIES(16) INPUT_PORT_HANDLER_BODIES(17)
INPUT_PORT_HANDLER_BODIES(18) INPUT_PORT_HANDLER_BODIES(19)
#undef INPUT_PORT_HANDLER_BODIES
