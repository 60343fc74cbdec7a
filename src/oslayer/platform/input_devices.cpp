// The input-device calls, handed to the backend in use, and the keyboard's keys: the one table
// that ties SDL's scancodes to the OS layer's scan codes and names each key.
#include "oslayer/platform/input_devices.h"

#include <SDL_scancode.h>

#include <cstdio>

#include "oslayer/platform/input_devices_backend.h"

// Routes each input-device call through one backend pointer, to SDL or to the headless devices,
// and holds the table of keys. Calls that take a mouse or joystick number check it first, so a
// backend is not asked about a device outside the limits. The table is the single source for key
// names and for translating SDL's scancodes; an index built from it on first use answers both
// lookups without a search. What cannot be answered comes back as a null name, a scan code or
// button count of 0, or a read result of 1.
const KeyboardKey keyboard_keys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Esc"},
    {0x02, SDL_SCANCODE_1, "1"},
    {0x03, SDL_SCANCODE_2, "2"},
    {0x04, SDL_SCANCODE_3, "3"},
    {0x05, SDL_SCANCODE_4, "4"},
    {0x06, SDL_SCANCODE_5, "5"},
    {0x07, SDL_SCANCODE_6, "6"},
    {0x08, SDL_SCANCODE_7, "7"},
    {0x09, SDL_SCANCODE_8, "8"},
    {0x0a, SDL_SCANCODE_9, "9"},
    {0x0b, SDL_SCANCODE_0, "0"},
    {0x0c, SDL_SCANCODE_MINUS, "-"},
    {0x0d, SDL_SCANCODE_EQUALS, "="},
    {0x0e, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {0x0f, SDL_SCANCODE_TAB, "Tab"},
    {0x10, SDL_SCANCODE_Q, "Q"},
    {0x11, SDL_SCANCODE_W, "W"},
    {0x12, SDL_SCANCODE_E, "E"},
    {0x13, SDL_SCANCODE_R, "R"},
    {0x14, SDL_SCANCODE_T, "T"},
    {0x15, SDL_SCANCODE_Y, "Y"},
    {0x16, SDL_SCANCODE_U, "U"},
    {0x17, SDL_SCANCODE_I, "I"},
    {0x18, SDL_SCANCODE_O, "O"},
    {0x19, SDL_SCANCODE_P, "P"},
    {0x1a, SDL_SCANCODE_LEFTBRACKET, "["},
    {0x1b, SDL_SCANCODE_RIGHTBRACKET, "]"},
    {0x1c, SDL_SCANCODE_RETURN, "Enter"},
    {0x1d, SDL_SCANCODE_LCTRL, "Left Ctrl"},
    {0x1e, SDL_SCANCODE_A, "A"},
    {0x1f, SDL_SCANCODE_S, "S"},
    {0x20, SDL_SCANCODE_D, "D"},
    {0x21, SDL_SCANCODE_F, "F"},
    {0x22, SDL_SCANCODE_G, "G"},
    {0x23, SDL_SCANCODE_H, "H"},
    {0x24, SDL_SCANCODE_J, "J"},
    {0x25, SDL_SCANCODE_K, "K"},
    {0x26, SDL_SCANCODE_L, "L"},
    {0x27, SDL_SCANCODE_SEMICOLON, ";"},
    {0x28, SDL_SCANCODE_APOSTROPHE, "'"},
    {0x29, SDL_SCANCODE_GRAVE, "`"},
    {0x2a, SDL_SCANCODE_LSHIFT, "Left Shift"},
    {0x2b, SDL_SCANCODE_BACKSLASH, "\\"},
    {0x2c, SDL_SCANCODE_Z, "Z"},
    {0x2d, SDL_SCANCODE_X, "X"},
    {0x2e, SDL_SCANCODE_C, "C"},
    {0x2f, SDL_SCANCODE_V, "V"},
    {0x30, SDL_SCANCODE_B, "B"},
    {0x31, SDL_SCANCODE_N, "N"},
    {0x32, SDL_SCANCODE_M, "M"},
    {0x33, SDL_SCANCODE_COMMA, ","},
    {0x34, SDL_SCANCODE_PERIOD, "."},
    {0x35, SDL_SCANCODE_SLASH, "/"},
    {0x36, SDL_SCANCODE_RSHIFT, "Right Shift"},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, "Keypad *"},
    {0x38, SDL_SCANCODE_LALT, "Left Alt"},
    {0x39, SDL_SCANCODE_SPACE, "Space"},
    {0x3a, SDL_SCANCODE_CAPSLOCK, "Caps Lock"},
    {0x3b, SDL_SCANCODE_F1, "F1"},
    {0x3c, SDL_SCANCODE_F2, "F2"},
    {0x3d, SDL_SCANCODE_F3, "F3"},
    {0x3e, SDL_SCANCODE_F4, "F4"},
    {0x3f, SDL_SCANCODE_F5, "F5"},
    {0x40, SDL_SCANCODE_F6, "F6"},
    {0x41, SDL_SCANCODE_F7, "F7"},
    {0x42, SDL_SCANCODE_F8, "F8"},
    {0x43, SDL_SCANCODE_F9, "F9"},
    {0x44, SDL_SCANCODE_F10, "F10"},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock"},
    {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock"},
    {0x47, SDL_SCANCODE_KP_7, "Keypad 7"},
    {0x48, SDL_SCANCODE_KP_8, "Keypad 8"},
    {0x49, SDL_SCANCODE_KP_9, "Keypad 9"},
    {0x4a, SDL_SCANCODE_KP_MINUS, "Keypad -"},
    {0x4b, SDL_SCANCODE_KP_4, "Keypad 4"},
    {0x4c, SDL_SCANCODE_KP_5, "Keypad 5"},
    {0x4d, SDL_SCANCODE_KP_6, "Keypad 6"},
    {0x4e, SDL_SCANCODE_KP_PLUS, "Keypad +"},
    {0x4f, SDL_SCANCODE_KP_1, "Keypad 1"},
    {0x50, SDL_SCANCODE_KP_2, "Keypad 2"},
    {0x51, SDL_SCANCODE_KP_3, "Keypad 3"},
    {0x52, SDL_SCANCODE_KP_0, "Keypad 0"},
    {0x53, SDL_SCANCODE_KP_PERIOD, "Keypad ."},
    {0x56, SDL_SCANCODE_NONUSBACKSLASH, "< >"},
    {0x57, SDL_SCANCODE_F11, "F11"},
    {0x58, SDL_SCANCODE_F12, "F12"},
    {0x64, SDL_SCANCODE_F13, "F13"},
    {0x65, SDL_SCANCODE_F14, "F14"},
    {0x66, SDL_SCANCODE_F15, "F15"},
    {0x8d, SDL_SCANCODE_KP_EQUALS, "Keypad ="},
    {0x9c, SDL_SCANCODE_KP_ENTER, "Keypad Enter"},
    {0x9d, SDL_SCANCODE_RCTRL, "Right Ctrl"},
    {0xb5, SDL_SCANCODE_KP_DIVIDE, "Keypad /"},
    {0xb7, SDL_SCANCODE_PRINTSCREEN, "Print Screen"},
    {0xb8, SDL_SCANCODE_RALT, "Right Alt"},
    {0xc5, SDL_SCANCODE_PAUSE, "Pause"},
    {0xc7, SDL_SCANCODE_HOME, "Home"},
    {0xc8, SDL_SCANCODE_UP, "Up Arrow"},
    {0xc9, SDL_SCANCODE_PAGEUP, "Page Up"},
    {0xcb, SDL_SCANCODE_LEFT, "Left Arrow"},
    {0xcd, SDL_SCANCODE_RIGHT, "Right Arrow"},
    {0xcf, SDL_SCANCODE_END, "End"},
    {0xd0, SDL_SCANCODE_DOWN, "Down Arrow"},
    {0xd1, SDL_SCANCODE_PAGEDOWN, "Page Down"},
    {0xd2, SDL_SCANCODE_INSERT, "Insert"},
    {0xd3, SDL_SCANCODE_DELETE, "Delete"},
    {0xdb, SDL_SCANCODE_LGUI, "Left Windows"},
    {0xdc, SDL_SCANCODE_RGUI, "Right Windows"},
    {0xdd, SDL_SCANCODE_APPLICATION, "Menu"},
};
// Derived from the table, so a new row needs no second edit.
const int keyboard_key_count = static_cast<int>(sizeof keyboard_keys / sizeof keyboard_keys[0]);

namespace {

const InputDevicesBackend *backend = &input_sdl_backend;

// Scan code -> row of keyboard_keys (-1 none), and SDL scancode -> scan code, built once.
struct KeyIndex {
    // Signed, because row 0 is a real key (Esc) and a missing one needs -1.
    short row_of_scan[256];
    // Here 0 can mean no key, since no row of the table uses scan code 0.
    u8 scan_of_sdl[SDL_NUM_SCANCODES];
    KeyIndex() {
        for (short &r : row_of_scan) r = -1;
        for (u8 &s : scan_of_sdl) s = 0;
        for (int i = 0; i < keyboard_key_count; i++) {
            // Both values index the arrays unchecked: a row's scan code must stay below 256 and
            // its SDL scancode below SDL_NUM_SCANCODES. If two rows shared a code, the later one
            // would win. The Enter row, for example, is row 27, so row_of_scan[0x1c] becomes 27
            // and scan_of_sdl[SDL_SCANCODE_RETURN] becomes 0x1c.
            row_of_scan[keyboard_keys[i].scan_code] = static_cast<short>(i);
            scan_of_sdl[keyboard_keys[i].sdl_scancode] = keyboard_keys[i].scan_code;
        }
    }
};
// The index is built at the first call, and the language makes that first construction happen once
// even when threads race for it.
const KeyIndex &key_index() {
    static const KeyIndex index;
    return index;
}

bool valid_mouse(int mouse) { return mouse >= 0 && mouse < INPUT_MAX_MICE; }
bool valid_joystick(int joystick) { return joystick >= 0 && joystick < INPUT_MAX_JOYSTICKS; }

}  // namespace

// Only the pointer changes: nothing is closed on the old backend or opened on the new one, so
// choose the backend before input_devices_open.
void input_devices_use_headless(int on) { backend = on ? &input_headless_backend : &input_sdl_backend; }

int input_devices_open(int want_mice, int want_joysticks) { return backend->open(want_mice, want_joysticks); }
void input_devices_close() { backend->close(); }
int input_devices_keyboard_count() { return backend->keyboard_count(); }
int input_devices_mouse_count() { return backend->mouse_count(); }
int input_devices_joystick_count() { return backend->joystick_count(); }

// Reads the table alone, so it answers whichever backend is in use and whether or not a keyboard
// is present. Code 0x9c gives "Keypad Enter"; 0x54 has no row and gives null.
const char *keyboard_key_name(int scan_code) {
    if (scan_code < 0 || scan_code > 255) return nullptr;
    const int row = key_index().row_of_scan[scan_code];
    return row < 0 ? nullptr : keyboard_keys[row].name;
}

// Unlike keyboard_key_name, this asks the backend for its own name of the key, and gives null
// while the backend counts no keyboard.
const char *input_devices_key_name(int scan_code) {
    if (scan_code < 0 || scan_code > 255 || backend->keyboard_count() == 0) return nullptr;
    return backend->key_name(scan_code);
}

// SDL_SCANCODE_RCTRL gives 0x9d; a scancode that is out of range or not in the table gives 0,
// which callers can take as no key.
int input_devices_scan_from_sdl(int sdl_scancode) {
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    return key_index().scan_of_sdl[sdl_scancode];
}

int input_devices_read_keyboard(u8 state[256]) {
    // Without a keyboard the state array is left untouched, so a caller must look at the result
    // before reading it.
    if (backend->keyboard_count() == 0) return 1;
    return backend->read_keyboard(state);
}

int input_devices_mouse_buttons(int mouse) { return valid_mouse(mouse) ? backend->mouse_buttons(mouse) : 0; }

const char *input_devices_mouse_button_name(int mouse, int button) {
    static const char *const names[4] = {"Button 1", "Button 2", "Button 3", "Button 4"};
    // A mouse number out of range has 0 buttons, so this one test refuses a bad mouse as well as a
    // bad button. Buttons count from 0 and their names from 1: button 0 is "Button 1".
    if (button < 0 || button >= input_devices_mouse_buttons(mouse)) return nullptr;
    return names[button];
}

int input_devices_read_mouse(int mouse, MouseState *state) {
    // Refused here, the call leaves the caller's state unwritten.
    if (!valid_mouse(mouse) || !state) return 1;
    return backend->read_mouse(mouse, state);
}

int input_devices_joystick_caps(int joystick, JoystickCaps *caps) {
    if (!valid_joystick(joystick) || !caps) return 1;
    return backend->joystick_caps(joystick, caps);
}

const char *input_devices_joystick_button_name(int joystick, int button) {
    // Static, so a returned name stays valid after the call. The joysticks share the entries,
    // which works because the text depends on the button number alone. The longest, "Button 32",
    // needs 10 of the 20 bytes.
    static char names[32][20];
    JoystickCaps caps;
    // The order matters: caps has no values until the first call succeeds, and only then is
    // caps.buttons read. The last test keeps button inside names even when a joystick reports more
    // than 32.
    if (input_devices_joystick_caps(joystick, &caps) != 0 || button < 0 || button >= caps.buttons || button >= 32)
        return nullptr;
    // Static storage starts zeroed, so an empty first character means that this name has not been
    // written yet.
    if (!names[button][0]) std::snprintf(names[button], sizeof names[button], "Button %d", button + 1);
    return names[button];
}

// Follows the same convention as the mouse: 1 for a bad number or a null state, otherwise the
// backend's own result.
int input_devices_read_joystick(int joystick, JoystickState *state) {
    if (!valid_joystick(joystick) || !state) return 1;
    return backend->read_joystick(joystick, state);
}

int input_devices_have_focus() { return backend->have_focus(); }
int input_devices_window_visible() { return backend->window_visible(); }
int input_devices_focus_possible() { return backend->focus_possible(); }
void input_devices_capture_mouse(int capture) { backend->capture_mouse(capture); }
