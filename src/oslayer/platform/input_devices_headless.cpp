// The scripted input devices for tests: key, mouse and joystick states that the test sets, a
// window that is shown and focused unless the script says otherwise, and settable failures.
#include <cstdio>
#include <cstring>

#include "oslayer/platform/input_devices_backend.h"

namespace {

// One range serves all the axes of a scripted stick; the axis mask in axes says which of them the
// caps report as present.
struct ScriptedJoystick {
    int axes = 7;   // X, Y and Z
    AxisRange range = {-32768, 32767};
    int buttons = 6;
    JoystickState state = {};
};

// The setters write here and the backend calls read from here. mice and joysticks are what the
// next open will find, while open_mice and open_joysticks are what the current open was given. The
// member initialisers double as the reset state, because input_headless_reset assigns a fresh
// Script.
struct Script {
    int keyboards = 1, mice = 0, joysticks = 0;   // present on the next open
    int open = 0;
    int open_mice = 0, open_joysticks = 0;        // opened
    u8 keys[256] = {};
    MouseState mice_state[INPUT_MAX_MICE] = {};
    ScriptedJoystick sticks[INPUT_MAX_JOYSTICKS];
    int visible = 1, focus = 1;
    int focus_possible = 1;
    int fail_open = 0, fail_keyboard = 0;
    int every_scan_code = 0;                      // a key at each of the 256 scan codes
    int captured = 0;
};
Script script;
// Called before every keyboard read with the number of reads before it, so that a test can
// change the keys as the program goes on (null: none).
void (*read_hook)(int reads);
int reads_done;

bool mouse_ok(int mouse) { return mouse >= 0 && mouse < INPUT_MAX_MICE; }
bool joystick_ok(int joystick) { return joystick >= 0 && joystick < INPUT_MAX_JOYSTICKS; }

// A failing open returns before any field changes. Otherwise the counts are copied, so a later
// input_headless_set_devices shows for mice and joysticks only after another open. With 3 mice and
// 2 joysticks scripted, an open with (1, 0) gives 3 mice and 0 joysticks.
int headless_open(int want_mice, int want_joysticks) {
    if (script.fail_open) return 1;
    script.open = 1;
    script.open_mice = want_mice ? script.mice : 0;
    script.open_joysticks = want_joysticks ? script.joysticks : 0;
    return 0;
}

// Scripted keys, buttons, axes and unread mouse movement survive a close; only the opened counts
// and the capture are dropped.
void headless_close() {
    script.open = 0;
    script.open_mice = script.open_joysticks = 0;
    script.captured = 0;
}

int headless_keyboard_count() { return script.keyboards; }
int headless_mouse_count() { return script.open ? script.open_mice : 0; }
int headless_joystick_count() { return script.open ? script.open_joysticks : 0; }

// The key table's own name wins; a made-up name is given only while every_scan_code is set. Each
// code has its own static buffer, so a returned pointer is not overwritten by a call for another
// code. scan_code must be 0-255, as it indexes the buffers directly.
const char *headless_key_name(int scan_code) {
    const char *name = keyboard_key_name(scan_code);
    if (name || !script.every_scan_code) return name;
    static char names[256][12];
    std::snprintf(names[scan_code], sizeof names[scan_code], "Key %02X", scan_code & 0xff);
    return names[scan_code];
}

int headless_read_keyboard(u8 state[256]) {
    // The hook runs ahead of the failure check and the copy, so keys it sets, or a failure it
    // switches on, already apply to this read. The count moves only while a hook is installed, and
    // failed reads count too.
    if (read_hook) read_hook(reads_done++);
    if (script.fail_keyboard) return 1;
    std::memcpy(state, script.keys, sizeof script.keys);
    return 0;
}

int headless_mouse_buttons(int mouse) { return mouse < headless_mouse_count() ? 4 : 0; }

int headless_read_mouse(int mouse, MouseState *state) {
    if (mouse >= headless_mouse_count()) return 1;
    MouseState &m = script.mice_state[mouse];
    *state = m;
    // Movement is handed out once, while buttons stay as set. Moves of (5, 0) and (3, -2) read as
    // (8, -2), and the next read gives (0, 0).
    m.dx = m.dy = m.dz = 0;
    return 0;
}

int headless_joystick_caps(int joystick, JoystickCaps *caps) {
    if (joystick >= headless_joystick_count()) return 1;
    static const char *const names[3] = {"X Axis", "Y Axis", "Z Axis"};
    const ScriptedJoystick &j = script.sticks[joystick];
    caps->axes = j.axes & 7;
    // Ranges and names are filled in for all three axes, even those whose bit is clear, so a
    // caller has to test caps->axes first.
    for (int a = 0; a < 3; a++) {
        caps->ranges[a] = j.range;
        caps->axis_names[a] = names[a];
    }
    caps->buttons = j.buttons;
    return 0;
}

int headless_read_joystick(int joystick, JoystickState *state) {
    if (joystick >= headless_joystick_count()) return 1;
    *state = script.sticks[joystick].state;
    return 0;
}

int headless_have_focus() { return script.focus; }
int headless_window_visible() { return script.visible; }
int headless_focus_possible() { return script.focus_possible; }
void headless_capture_mouse(int capture) { script.captured = capture ? 1 : 0; }

}  // namespace

// The entries are positional and must keep the order of InputDevicesBackend. Several share a
// signature, so swapping two of those would still compile.
const InputDevicesBackend input_headless_backend = {
    headless_open,           headless_close,         headless_keyboard_count, headless_mouse_count,
    headless_joystick_count, headless_key_name,      headless_read_keyboard,  headless_mouse_buttons,
    headless_read_mouse,     headless_joystick_caps, headless_read_joystick,  headless_have_focus,
    headless_window_visible, headless_focus_possible, headless_capture_mouse,
};

// This also closes the devices, since open goes back to 0. The hook and its count live outside
// Script and are cleared separately.
void input_headless_reset() {
    script = Script{};
    read_hook = nullptr;
    reads_done = 0;
}

void input_headless_set_read_hook(void (*hook)(int reads)) {
    read_hook = hook;
    reads_done = 0;
}

void input_headless_set_devices(int keyboards, int mice, int joysticks) {
    script.keyboards = keyboards > 0 ? 1 : 0;
    // The clamp keeps the counts within mice_state and sticks, which the reads index: 9 mice
    // become 4, and -1 becomes 0.
    script.mice = mice < 0 ? 0 : (mice > INPUT_MAX_MICE ? INPUT_MAX_MICE : mice);
    script.joysticks = joysticks < 0 ? 0 : (joysticks > INPUT_MAX_JOYSTICKS ? INPUT_MAX_JOYSTICKS : joysticks);
}

void input_headless_set_key(int scan_code, int down) {
    if (scan_code >= 0 && scan_code < 256) script.keys[scan_code] = down ? INPUT_KEY_DOWN : 0;
}

// Movement adds up until a read takes it. The index is checked against the array size and not the
// opened count, so a mouse can be scripted before the open.
void input_headless_move_mouse(int mouse, int dx, int dy) {
    if (!mouse_ok(mouse)) return;
    script.mice_state[mouse].dx += dx;
    script.mice_state[mouse].dy += dy;
}

void input_headless_set_mouse_button(int mouse, int button, int down) {
    if (mouse_ok(mouse) && button >= 0 && button < 4)
        script.mice_state[mouse].buttons[button] = down ? INPUT_KEY_DOWN : 0;
}

void input_headless_set_joystick_caps(int joystick, int axes, AxisRange range, int buttons) {
    if (!joystick_ok(joystick)) return;
    script.sticks[joystick].axes = axes & 7;
    script.sticks[joystick].range = range;
    // 32 is the size of the buttons array in JoystickState, so a reported count never exceeds the
    // record.
    script.sticks[joystick].buttons = buttons < 0 ? 0 : (buttons > 32 ? 32 : buttons);
}

// The value is stored as given, without clamping to the scripted range; an axis other than 0-2 is
// ignored.
void input_headless_set_joystick_axis(int joystick, int axis, s32 value) {
    if (!joystick_ok(joystick)) return;
    JoystickState &s = script.sticks[joystick].state;
    if (axis == 0) s.x = value;
    else if (axis == 1) s.y = value;
    else if (axis == 2) s.z = value;
}

// The limit is the record's 32 buttons, not the scripted count: button 10 can be set on a stick
// that reports 6.
void input_headless_set_joystick_button(int joystick, int button, int down) {
    if (joystick_ok(joystick) && button >= 0 && button < 32)
        script.sticks[joystick].state.buttons[button] = down ? INPUT_KEY_DOWN : 0;
}

// The two flags are independent, so a hidden window that still has the focus can be scripted.
void input_headless_set_window(int visible, int focus) {
    script.visible = visible ? 1 : 0;
    script.focus = focus ? 1 : 0;
}

void input_headless_set_focus_possible(int possible) { script.focus_possible = possible ? 1 : 0; }

void input_headless_set_every_scan_code(int on) { script.every_scan_code = on ? 1 : 0; }

// The failure stays on for each open until it is cleared here or by a reset.
void input_headless_fail_open(int fail) { script.fail_open = fail ? 1 : 0; }
void input_headless_fail_keyboard(int fail) { script.fail_keyboard = fail ? 1 : 0; }
int input_headless_mouse_captured() { return script.captured; }
