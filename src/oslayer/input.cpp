// The OS layer's input devices: the keyboard, mice and joysticks of the platform layer read once
// per frame (and on demand), the element lists and codes the input system names them by, the key
// latching, the console keys used while no game window is shown, the analog readings and the OS
// layer's changes to the default key assignments.
#include <cstdio>
#include <cstring>

#include "oslayer/config.h"
#include "oslayer/dinput.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/console.h"
#include "oslayer/platform/events.h"
#include "oslayer/platform/ostime.h"

// ---------------------------------------------------------------------------------------------
// Tables

const DinputKey dinput_key_table[] = {
    {KEYCODE_ESC, 0x01, 0x1b, 0x1b},   {KEYCODE_1, 0x02, 0x31, 0x31},      {KEYCODE_2, 0x03, 0x32, 0x32},
    {KEYCODE_3, 0x04, 0x33, 0x33},     {KEYCODE_4, 0x05, 0x34, 0x34},      {KEYCODE_5, 0x06, 0x35, 0x35},
    {KEYCODE_6, 0x07, 0x36, 0x36},     {KEYCODE_7, 0x08, 0x37, 0x37},      {KEYCODE_8, 0x09, 0x38, 0x38},
    {KEYCODE_9, 0x0a, 0x39, 0x39},     {KEYCODE_0, 0x0b, 0x30, 0x30},      {KEYCODE_MINUS, 0x0c, 0xbd, 0x2d},
    {KEYCODE_EQUALS, 0x0d, 0xbb, 0x3d}, {KEYCODE_BACKSPACE, 0x0e, 0x08, 0x08}, {KEYCODE_TAB, 0x0f, 0x09, 0x09},
    {KEYCODE_Q, 0x10, 0x51, 0x51},     {KEYCODE_W, 0x11, 0x57, 0x57},      {KEYCODE_E, 0x12, 0x45, 0x45},
    {KEYCODE_R, 0x13, 0x52, 0x52},     {KEYCODE_T, 0x14, 0x54, 0x54},      {KEYCODE_Y, 0x15, 0x59, 0x59},
    {KEYCODE_U, 0x16, 0x55, 0x55},     {KEYCODE_I, 0x17, 0x49, 0x49},      {KEYCODE_O, 0x18, 0x4f, 0x4f},
    {KEYCODE_P, 0x19, 0x50, 0x50},     {KEYCODE_OPENBRACE, 0x1a, 0xdb, 0x5b}, {KEYCODE_CLOSEBRACE, 0x1b, 0xdd, 0x5d},
    {KEYCODE_ENTER, 0x1c, 0x0d, 0x0d}, {KEYCODE_LCONTROL, 0x1d, 0x11, 0},  {KEYCODE_A, 0x1e, 0x41, 0x41},
    {KEYCODE_S, 0x1f, 0x53, 0x53},     {KEYCODE_D, 0x20, 0x44, 0x44},      {KEYCODE_F, 0x21, 0x46, 0x46},
    {KEYCODE_G, 0x22, 0x47, 0x47},     {KEYCODE_H, 0x23, 0x48, 0x48},      {KEYCODE_J, 0x24, 0x4a, 0x4a},
    {KEYCODE_K, 0x25, 0x4b, 0x4b},     {KEYCODE_L, 0x26, 0x4c, 0x4c},      {KEYCODE_COLON, 0x27, 0xba, 0x3b},
    {KEYCODE_QUOTE, 0x28, 0xde, 0x27}, {KEYCODE_TILDE, 0x29, 0xc0, 0x60},  {KEYCODE_LSHIFT, 0x2a, 0x10, 0},
    {KEYCODE_BACKSLASH, 0x2b, 0xdc, 0x5c}, {KEYCODE_Z, 0x2c, 0x5a, 0x5a},  {KEYCODE_X, 0x2d, 0x58, 0x58},
    {KEYCODE_C, 0x2e, 0x43, 0x43},     {KEYCODE_V, 0x2f, 0x56, 0x56},      {KEYCODE_B, 0x30, 0x42, 0x42},
    {KEYCODE_N, 0x31, 0x4e, 0x4e},     {KEYCODE_M, 0x32, 0x4d, 0x4d},      {KEYCODE_COMMA, 0x33, 0xbc, 0x2c},
    {KEYCODE_STOP, 0x34, 0xbe, 0x2e},  {KEYCODE_SLASH, 0x35, 0xbf, 0x2f},  {KEYCODE_RSHIFT, 0x36, 0x10, 0},
    {KEYCODE_ASTERISK, 0x37, 0x6a, 0x2a}, {KEYCODE_LALT, 0x38, 0x12, 0},   {KEYCODE_SPACE, 0x39, 0x20, 0x20},
    {KEYCODE_CAPSLOCK, 0x3a, 0x14, 0}, {KEYCODE_F1, 0x3b, 0x70, 0},        {KEYCODE_F2, 0x3c, 0x71, 0},
    {KEYCODE_F3, 0x3d, 0x72, 0},       {KEYCODE_F4, 0x3e, 0x73, 0},        {KEYCODE_F5, 0x3f, 0x74, 0},
    {KEYCODE_F6, 0x40, 0x75, 0},       {KEYCODE_F7, 0x41, 0x76, 0},        {KEYCODE_F8, 0x42, 0x77, 0},
    {KEYCODE_F9, 0x43, 0x78, 0},       {KEYCODE_F10, 0x44, 0x79, 0},       {KEYCODE_NUMLOCK, 0x45, 0x90, 0},
    {KEYCODE_SCRLOCK, 0x46, 0x91, 0},  {KEYCODE_7_PAD, 0x47, 0x67, 0},     {KEYCODE_8_PAD, 0x48, 0x68, 0},
    {KEYCODE_9_PAD, 0x49, 0x69, 0},    {KEYCODE_MINUS_PAD, 0x4a, 0x6d, 0}, {KEYCODE_4_PAD, 0x4b, 0x64, 0},
    {KEYCODE_5_PAD, 0x4c, 0x65, 0},    {KEYCODE_6_PAD, 0x4d, 0x66, 0},     {KEYCODE_PLUS_PAD, 0x4e, 0x6b, 0},
    {KEYCODE_1_PAD, 0x4f, 0x61, 0},    {KEYCODE_2_PAD, 0x50, 0x62, 0},     {KEYCODE_3_PAD, 0x51, 0x63, 0},
    {KEYCODE_0_PAD, 0x52, 0x60, 0},    {KEYCODE_DEL_PAD, 0x53, 0x6e, 0},   {KEYCODE_F11, 0x57, 0x7a, 0},
    {KEYCODE_F12, 0x58, 0x7b, 0},      {CODE_OTHER, 0x64, 0x7c, 0},        {CODE_OTHER, 0x65, 0x7d, 0},
    {CODE_OTHER, 0x66, 0x7e, 0},       {KEYCODE_ENTER_PAD, 0x9c, 0x0d, 0}, {KEYCODE_RCONTROL, 0x9d, 0x11, 0},
    {KEYCODE_SLASH_PAD, 0xb5, 0x6f, 0}, {KEYCODE_PRTSCR, 0xb7, 0x00, 0},   {KEYCODE_RALT, 0xb8, 0x12, 0},
    {KEYCODE_HOME, 0xc7, 0x24, 0},     {KEYCODE_UP, 0xc8, 0x26, 0},        {KEYCODE_PGUP, 0xc9, 0x21, 0},
    {KEYCODE_LEFT, 0xcb, 0x25, 0},     {KEYCODE_RIGHT, 0xcd, 0x27, 0},     {KEYCODE_END, 0xcf, 0x23, 0},
    {KEYCODE_DOWN, 0xd0, 0x28, 0},     {KEYCODE_PGDN, 0xd1, 0x22, 0},      {KEYCODE_INSERT, 0xd2, 0x2d, 0},
    {KEYCODE_DEL, 0xd3, 0x2e, 0},      {KEYCODE_LWIN, 0xdb, 0x5b, 0},      {KEYCODE_RWIN, 0xdc, 0x5c, 0},
    {KEYCODE_MENU, 0xdd, 0x5d, 0},
};
const int dinput_key_table_rows = static_cast<int>(sizeof dinput_key_table / sizeof dinput_key_table[0]);
static_assert(sizeof dinput_key_table / sizeof dinput_key_table[0] == 106, "the key table has 106 rows");

namespace {

// OS codes of joystick and mouse elements: index | kind << 8 | device << 12.
enum { ELEMENT_AXIS_BELOW = 0, ELEMENT_AXIS_ABOVE = 1, ELEMENT_BUTTON = 2, ELEMENT_MOUSE_BUTTON = 3 };
constexpr u32 element_code(int device, int kind, int index) {
    return static_cast<u32>(index | kind << 8 | device << 12);
}

// The standard code of a joystick or mouse element: the first four directions and six buttons of
// each joystick have one; everything else is "other".
u32 joystick_standard_code(u32 os_code) {
    static const u32 elements[10] = {
        element_code(0, ELEMENT_AXIS_BELOW, 0), element_code(0, ELEMENT_AXIS_ABOVE, 0),
        element_code(0, ELEMENT_AXIS_BELOW, 1), element_code(0, ELEMENT_AXIS_ABOVE, 1),
        element_code(0, ELEMENT_BUTTON, 0),     element_code(0, ELEMENT_BUTTON, 1),
        element_code(0, ELEMENT_BUTTON, 2),     element_code(0, ELEMENT_BUTTON, 3),
        element_code(0, ELEMENT_BUTTON, 4),     element_code(0, ELEMENT_BUTTON, 5),
    };
    for (u32 j = 0; j < 4; j++)
        for (u32 k = 0; k < 10; k++)
            if (os_code == (elements[k] | j << 12)) return JOYCODE_FIRST + 10 * j + k;
    return CODE_OTHER;
}

const DinputKey *key_row_of_scan(int scan) {
    for (const DinputKey &row : dinput_key_table)
        if (row.scan_code == scan) return &row;
    return nullptr;
}

// The element lists: 256 entries each, the null end entry included, with their names.
constexpr int kListSize = 256;
constexpr int kNameSize = 48;
struct ElementList {
    OsInputCode entries[kListSize] = {};
    char names[kListSize][kNameSize] = {};
    int count = 0;
    void clear() {
        count = 0;
        entries[0] = OsInputCode{nullptr, 0, 0};
    }
    // Appends an entry; false when only the end entry's room is left.
    bool add(const char *name, u32 os_code, u32 standard_code) {
        if (count >= kListSize - 1) return false;
        std::snprintf(names[count], kNameSize, "%s", name);
        entries[count] = OsInputCode{names[count], os_code, standard_code};
        count++;
        entries[count] = OsInputCode{nullptr, 0, 0};
        return true;
    }
};
ElementList key_list;
ElementList joystick_list;
bool key_list_built = false;

int keyboard_count = 0, mouse_count = 0, joystick_count = 0;
bool devices_open = false;
u64 last_poll_ms = 0;
bool polled_once = false;
bool analog_read_once = false;

// While force_escape is set, Escape reads as up for one whole pass of the running loop (a game
// frame, or a pass of a menu, the pause or a start-up screen: each ends with one poll from
// osd_finish_frame) and as down for the next, and so on, so every test made in a pass sees the
// same state, however many there are, and each pass that tests it sees a fresh press every other
// time. The state changes only at a pass's poll after a test has read it: a pass that tests
// nothing does not make a test miss a press. It starts up, so that a frame limit of n frames
// shows n frames.
int escape_phase = 0;
bool escape_phase_read = false;
// The console key held now (its keys are down in key_state): it stays down until a key test has
// read one of its keys, or for at most console_hold_polls polls when no test looks at them, and
// is followed by one poll with every key up, so that each console key is one whole press that the
// screen waiting for it sees, even when two polls come between two of its tests.
bool console_held = false;
bool console_held_read = false;
int console_held_polls = 0;
constexpr int console_hold_polls = 8;

// The keys of the next console key, as scan codes (none when no key is waiting).
void console_keys(u8 state[256]) {
    std::memset(state, 0, 256);
    if (force_escape) {   // an interrupt at the console: Ctrl+C
        state[0x1d] = state[0x2e] = 1;
        return;
    }
    if (!console_key_waiting()) {
        if (console_input_ended()) state[0x1c] = 1;   // no key will come: Enter
        return;
    }
    const int c = console_read_key();
    if (c < 0) {
        state[0x1c] = 1;
        return;
    }
    auto by_character = [](int ch) -> int {
        for (const DinputKey &row : dinput_key_table)
            if (row.character && row.character == ch) return row.scan_code;
        return 0;
    };
    int scan = 0;
    if (c >= 'a' && c <= 'z') {
        scan = by_character(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        scan = by_character(c);
        state[0x2a] = 1;   // left Shift
    } else if (c == '\n') {
        scan = 0x1c;
    } else {
        scan = by_character(c);
        if (!scan && c >= 1 && c <= 26) {   // Ctrl and a letter
            state[0x1d] = 1;
            scan = by_character(c - 1 + 'A');
        }
    }
    state[scan ? scan : 0x39] = 1;   // any other key: Space
}

// Whether the keys come from the console at this poll: no game window is shown, or the window
// has no keyboard focus while a console key is held or waiting, or while the console's input has
// ended on a window that can never get the focus (SDL's offscreen driver).
bool keys_from_console() {
    if (!input_devices_window_visible()) return true;
    if (input_devices_have_focus()) return false;
    return console_held || console_key_waiting() || (console_input_ended() && !input_devices_focus_possible());
}

// The keys of a poll that reads the console: the held key while no test has read it yet, else
// every key up after a held key, else the next console key (or none).
void console_poll(u8 state[256]) {
    if (console_held && !console_held_read && ++console_held_polls < console_hold_polls) return;
    if (console_held) {
        std::memset(state, 0, 256);
        console_held = false;
        return;
    }
    console_keys(state);
    console_held = false;
    for (int i = 0; i < 256; i++) console_held |= state[i] != 0;
    console_held_read = false;
    console_held_polls = 0;
}

}  // namespace

u8 key_state[256];
u8 key_state_previous[256];
u8 key_state_latched[256];
JoystickState joystick_states[INPUT_MAX_JOYSTICKS];
AxisRange joystick_axis_ranges[INPUT_MAX_JOYSTICKS][3];
MouseState mouse_states[INPUT_MAX_MICE];
int dinput_released = 0;
int mouse_in_use = 0;
void (*cursor_visibility_hook)();

// ---------------------------------------------------------------------------------------------
// Lists

static void dinput_build_key_list() {
    key_list.clear();
    for (int scan = 0; scan < 256; scan++) {
        const char *name = input_devices_key_name(scan);
        if (!name) continue;
        const DinputKey *row = key_row_of_scan(scan);
        const u32 os_code = row ? static_cast<u32>(scan | row->vk << 8 | row->character << 16) : static_cast<u32>(scan);
        if (!key_list.add(name, os_code, row ? row->standard_code : CODE_OTHER)) break;
    }
    key_list_built = true;
}

static void dinput_build_joystick_list() {
    joystick_list.clear();
    char name[kNameSize];
    for (int m = 0; m < mouse_count; m++) {
        const int buttons = input_devices_mouse_buttons(m);
        for (int b = 0; b < buttons && b < 4; b++) {
            const char *button = input_devices_mouse_button_name(m, b);
            if (!button) button = "";
            if (mouse_count == 1)
                std::snprintf(name, sizeof name, "Mouse %s", button);
            else
                std::snprintf(name, sizeof name, "Mouse %d %s", m + 1, button);
            const u32 code = element_code(m, ELEMENT_MOUSE_BUTTON, b);
            joystick_list.add(name, code, joystick_standard_code(code));
        }
    }
    for (int j = 0; j < joystick_count; j++) {
        JoystickCaps caps;
        if (input_devices_joystick_caps(j, &caps) != 0) continue;
        for (int axis = 0; axis < 3; axis++) {
            if (!(caps.axes & (1 << axis))) continue;
            const char *axis_name = caps.axis_names[axis] ? caps.axis_names[axis] : "";
            std::snprintf(name, sizeof name, "J%d %s -", j + 1, axis_name);
            u32 code = element_code(j, ELEMENT_AXIS_BELOW, axis);
            joystick_list.add(name, code, joystick_standard_code(code));
            std::snprintf(name, sizeof name, "J%d %s +", j + 1, axis_name);
            code = element_code(j, ELEMENT_AXIS_ABOVE, axis);
            joystick_list.add(name, code, joystick_standard_code(code));
            joystick_axis_ranges[j][axis] = caps.ranges[axis];
        }
        for (int b = 0; b < caps.buttons && b < 32; b++) {
            const char *button = input_devices_joystick_button_name(j, b);
            std::snprintf(name, sizeof name, "J%d %s", j + 1, button ? button : "");
            const u32 code = element_code(j, ELEMENT_BUTTON, b);
            joystick_list.add(name, code, joystick_standard_code(code));
        }
    }
}

const OsInputCode *osd_keyboard_codes() {
    if (!key_list_built) dinput_build_key_list();
    return key_list.entries;
}

const OsInputCode *osd_joystick_codes() { return joystick_list.entries; }

// ---------------------------------------------------------------------------------------------
// Set-up, release, poll

int dinput_open_devices() {
    if (devices_open) dinput_release_devices();
    if (input_devices_open(mouse, joystick) != 0) return 1;
    devices_open = true;
    if (verbose) std::fprintf(stderr, "Using DirectInput %d\n", 5);
    keyboard_count = input_devices_keyboard_count();
    mouse_count = input_devices_mouse_count();
    joystick_count = input_devices_joystick_count();
    if (mouse_count > INPUT_MAX_MICE) mouse_count = INPUT_MAX_MICE;
    if (joystick_count > INPUT_MAX_JOYSTICKS) joystick_count = INPUT_MAX_JOYSTICKS;
    std::memset(joystick_states, 0, sizeof joystick_states);
    std::memset(joystick_axis_ranges, 0, sizeof joystick_axis_ranges);
    std::memset(mouse_states, 0, sizeof mouse_states);
    std::memset(key_state, 0, sizeof key_state);
    std::memset(key_state_previous, 0, sizeof key_state_previous);
    std::memset(key_state_latched, 0, sizeof key_state_latched);
    polled_once = false;
    escape_phase = 0;
    escape_phase_read = false;
    console_held = false;
    dinput_build_key_list();
    dinput_build_joystick_list();
    if (verbose)
        std::fprintf(stderr, "Keyboards=%d  Mice=%d  Joysticks=%d\n", keyboard_count, mouse_count, joystick_count);
    return 0;
}

void dinput_release_devices() {
    if (devices_open) {
        input_devices_capture_mouse(0);
        input_devices_close();
    }
    devices_open = false;
    keyboard_count = mouse_count = joystick_count = 0;
    mouse_in_use = 0;
    analog_read_once = false;
    dinput_build_joystick_list();   // no elements are left
}

int dinput_mouse_captured() { return !dinput_released && mouse_in_use && mouse_count > 0 ? 1 : 0; }

// Released, the mouse is given back to the desktop (no relative mode, no grab) and the cursor
// follows the window's rule again.
void dinput_set_released(int released) {
    dinput_released = released ? 1 : 0;
    input_devices_capture_mouse(dinput_mouse_captured());
    if (cursor_visibility_hook) cursor_visibility_hook();
}

// A press that lasted a single poll is reported at least once; the latched view is brought up to
// date only on a poll on which no key changed.
static void keyboard_latch_update() {
    bool changed = false;
    for (int i = 0; i < 256; i++) {
        if (key_state[i] != key_state_previous[i]) {
            changed = true;
            if (!key_state[i] && !key_state_latched[i]) key_state_latched[i] = 0xff;
        }
    }
    if (!changed)
        for (int i = 0; i < 256; i++) key_state_latched[i] = key_state[i] ? 0xff : 0;
    std::memcpy(key_state_previous, key_state, sizeof key_state);
}

// Reads every device; the poll of a pass and the polls of key tests that found the state stale.
static void poll_devices() {
    last_poll_ms = ostime_milliseconds();
    polled_once = true;
    platform_pump_events();   // the window's events, and the keys and mouse movement with them

    // Without a shown window, or while the window has no keyboard focus (SDL's offscreen driver
    // gives it none) and a key was typed at the console, the keys come from the console.
    if (keys_from_console()) {
        // A console key is a whole press, unlatched, so no key of an earlier poll lingers.
        console_poll(key_state);
        std::memcpy(key_state_previous, key_state, sizeof key_state);
        for (int i = 0; i < 256; i++) key_state_latched[i] = key_state[i] ? 0xff : 0;
        return;
    }
    console_held = false;
    if (!input_devices_have_focus()) {
        std::memset(key_state, 0, sizeof key_state);
        keyboard_latch_update();
        return;
    }
    u8 raw[256];
    if (keyboard_count > 0 && input_devices_read_keyboard(raw) == 0) {
        for (int i = 0; i < 256; i++) key_state[i] = raw[i] >> 7;
    } else {
        std::memset(key_state, 0, sizeof key_state);   // no keyboard to read: every key up
    }
    keyboard_latch_update();

    for (int j = 0; j < joystick_count; j++) {
        JoystickState state;
        if (input_devices_read_joystick(j, &state) == 0) joystick_states[j] = state;
    }
    for (int m = 0; m < mouse_count; m++) {
        MouseState state;
        if (mouse_in_use && !dinput_released && input_devices_read_mouse(m, &state) == 0)
            mouse_states[m] = state;
        else
            mouse_states[m].dx = mouse_states[m].dy = mouse_states[m].dz = 0;   // no stale movement
    }
}

void dinput_poll_devices() {
    if (force_escape && escape_phase_read) {
        escape_phase ^= 1;
        escape_phase_read = false;
    }
    poll_devices();
}

// ---------------------------------------------------------------------------------------------
// Tests of keys and elements

int osd_key_down(u32 os_code) {
    if (!polled_once || ostime_milliseconds() - last_poll_ms > 250) poll_devices();
    const int scan = os_key_scan_code(os_code);
    if (scan == 1 && force_escape) {
        escape_phase_read = true;
        return escape_phase;
    }
    if (console_held && key_state[scan]) console_held_read = true;
    return static_cast<s8>(key_state_latched[scan]);
}

int osd_keys_exhausted() {
    return console_input_ended() && (!input_devices_window_visible() ||
                                     (!input_devices_have_focus() && !input_devices_focus_possible()));
}

int osd_joystick_code_down(u32 os_code) {
    const int index = static_cast<int>(os_code & 0xff);
    const int kind = static_cast<int>((os_code >> 8) & 0xf);
    const int device = static_cast<int>((os_code >> 12) & 0xf);
    switch (kind) {
    case ELEMENT_BUTTON:
        if (device >= joystick_count || index >= 32) return 0;
        return joystick_states[device].buttons[index] >> 7;
    case ELEMENT_MOUSE_BUTTON:
        if (device >= mouse_count || index >= 4) return 0;
        return mouse_states[device].buttons[index] >> 7;
    case ELEMENT_AXIS_BELOW:
    case ELEMENT_AXIS_ABOVE: {
        if (device >= joystick_count || index >= 3) return 0;
        const JoystickState &s = joystick_states[device];
        const s64 v = index == 0 ? s.x : (index == 1 ? s.y : s.z);
        const s64 lo = joystick_axis_ranges[device][index].minimum;
        const s64 hi = joystick_axis_ranges[device][index].maximum;
        const s64 c = (lo + hi) / 2;
        if (kind == ELEMENT_AXIS_ABOVE) return v > c + (hi - c) / 4 ? 1 : 0;
        return v < c - (c - lo) / 4 ? 1 : 0;
    }
    default:
        return 0;
    }
}

// The first analog reading takes the mouse, unless the devices are released (a frame stepped
// while paused): then the resume takes it.
static void analog_first_reading() {
    if (analog_read_once) return;
    analog_read_once = true;
    mouse_in_use = 1;
    dinput_set_released(dinput_released);
}

static int stick_axis(s64 value, const AxisRange &range) {
    const s64 lo = range.minimum, hi = range.maximum;
    if (hi == lo) return 0;   // an axis without a range stays centred
    s64 v = (value - (lo + hi) / 2) * 257 / (hi - lo);
    if (v < -128) v = -128;
    if (v > 128) v = 128;
    return static_cast<int>(v);
}

void osd_read_analog_joystick(int player, int *x, int *y) {
    analog_first_reading();
    *x = *y = 0;
    if (player < 0 || player >= joystick_count) return;
    *x = stick_axis(joystick_states[player].x, joystick_axis_ranges[player][0]);
    *y = stick_axis(joystick_states[player].y, joystick_axis_ranges[player][1]);
}

void osd_read_mouse_deltas(int player, int *dx, int *dy) {
    analog_first_reading();
    *dx = *dy = 0;
    if (player < 0 || player >= mouse_count) return;
    *dx = mouse_states[player].dx;
    *dy = mouse_states[player].dy;
}

// ---------------------------------------------------------------------------------------------
// Default key assignments

void osd_adjust_input_defaults(InputTypeDefault *table) {
    struct Change {
        u32 type;
        InputCode a, b, c;
    };
    const InputCode none = SEQ_NONE, or_ = SEQ_OR;
    static const Change hotrod_changes[] = {
        {IPT_UI_SELECT, KEYCODE_LCONTROL, none, none},
        {IPT_START1, KEYCODE_1, none, none},
        {IPT_START2, KEYCODE_2, none, none},
        {IPT_COIN1, KEYCODE_3, none, none},
        {IPT_COIN2, KEYCODE_4, none, none},
        {IPT_JOYSTICKRIGHT_UP, KEYCODE_R, none, none},
        {IPT_JOYSTICKRIGHT_DOWN, KEYCODE_F, none, none},
        {IPT_JOYSTICKRIGHT_LEFT, KEYCODE_D, none, none},
        {IPT_JOYSTICKRIGHT_RIGHT, KEYCODE_G, none, none},
        {IPT_JOYSTICKLEFT_UP, KEYCODE_8_PAD, none, none},
        {IPT_JOYSTICKLEFT_DOWN, KEYCODE_2_PAD, none, none},
        {IPT_JOYSTICKLEFT_LEFT, KEYCODE_4_PAD, none, none},
        {IPT_JOYSTICKLEFT_RIGHT, KEYCODE_6_PAD, none, none},
        {IPT_BUTTON1, KEYCODE_LCONTROL, or_, joycode_button(1, 1)},
        {IPT_BUTTON2, KEYCODE_LALT, or_, joycode_button(1, 2)},
        {IPT_BUTTON3, KEYCODE_SPACE, or_, joycode_button(1, 3)},
        {IPT_BUTTON4, KEYCODE_LSHIFT, or_, joycode_button(1, 4)},
        {IPT_BUTTON5, KEYCODE_Z, or_, joycode_button(1, 5)},
        {IPT_BUTTON6, KEYCODE_X, or_, joycode_button(1, 6)},
        {IPT_BUTTON1 | IPF_PLAYER2, KEYCODE_A, or_, joycode_button(2, 1)},
        {IPT_BUTTON2 | IPF_PLAYER2, KEYCODE_S, or_, joycode_button(2, 2)},
        {IPT_BUTTON3 | IPF_PLAYER2, KEYCODE_Q, or_, joycode_button(2, 3)},
        {IPT_BUTTON4 | IPF_PLAYER2, KEYCODE_W, or_, joycode_button(2, 4)},
        {IPT_BUTTON5 | IPF_PLAYER2, KEYCODE_E, or_, joycode_button(2, 5)},
        {IPT_BUTTON6 | IPF_PLAYER2, KEYCODE_OPENBRACE, or_, joycode_button(2, 6)},
    };
    const bool hotrod_layout = hotrod || hotrodse;
    for (InputTypeDefault *row = table; row->type != IPT_END; row++) {
        if (row->type == IPT_UI_CONFIGURE) {
            sequence_clear(row->seq);
            row->seq[0] = KEYCODE_TAB;
            row->seq[1] = SEQ_NOT;
            row->seq[2] = KEYCODE_LALT;
            row->seq[3] = SEQ_NOT;
            row->seq[4] = KEYCODE_RALT;
        }
        if (!hotrod_layout) continue;
        for (InputCode &code : row->seq) {
            if (code == KEYCODE_UP) code = KEYCODE_8_PAD;
            else if (code == KEYCODE_DOWN) code = KEYCODE_2_PAD;
            else if (code == KEYCODE_LEFT) code = KEYCODE_4_PAD;
            else if (code == KEYCODE_RIGHT) code = KEYCODE_6_PAD;
        }
        for (const Change &change : hotrod_changes)
            if (row->type == change.type) sequence_set_three(row->seq, change.a, change.b, change.c);
    }
}

// ---------------------------------------------------------------------------------------------
// Text entry and calibration: not offered here.

int osd_read_typed_char(int) { return 0; }
int osd_calibration_needed() { return 0; }
void osd_calibration_begin() {}
const char *osd_calibration_next_prompt() { return nullptr; }
void osd_calibration_take_sample() {}
void osd_calibration_end() {}
