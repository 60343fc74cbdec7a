// Input devices: one keyboard as 256 scan-code bytes, up to 4 mice as relative movement with 4
// buttons, up to 4 joysticks as an 80-byte state record with the ranges of their X, Y and Z axes.
//
// Scan codes are those of the OS layer's key table (0x01 Escape, 0x1e A, 0x1d left Ctrl, 0xc8
// cursor up, ...); a key the host has and the table does not gets a scan code of its own here.
//
// Two backends sit behind these calls: SDL2 (the default), fed by the one event pump
// (platform/events.h), and a scripted headless one for tests. Switch before the devices open.
#pragma once
#include "core/types.h"

#define INPUT_MAX_MICE 4
#define INPUT_MAX_JOYSTICKS 4
#define INPUT_KEY_DOWN 0x80   // bit 7 of a keyboard byte: the key is down

// A mouse's state: the movement since the previous read and its 4 buttons (bit 7 = down;
// 0 left, 1 right, 2 middle, 3 the first side button). 16 bytes.
struct MouseState {
    s32 dx, dy, dz;
    u8 buttons[4];
};

// A joystick's state: absolute axes, 2 sliders, 4 hats (hundredths of a degree clockwise from up,
// 0xffffffff when centred), 32 buttons (bit 7 = down). 80 bytes.
struct JoystickState {
    s32 x, y, z;
    s32 rx, ry, rz;
    s32 sliders[2];
    u32 hats[4];
    u8 buttons[32];
};
static_assert(sizeof(MouseState) == 16, "the mouse record is 16 bytes");
static_assert(sizeof(JoystickState) == 80, "the joystick record is 80 bytes");

struct AxisRange {
    s32 minimum, maximum;
};

// What a joystick has: axes (bit 0 X, bit 1 Y, bit 2 Z), their ranges and names, its buttons.
struct JoystickCaps {
    int axes;
    AxisRange ranges[3];
    const char *axis_names[3];   // "X Axis", "Y Axis", "Z Axis"
    int buttons;                 // 0-32
};

// Opens the keyboard, and the mice and joysticks when asked; 0, or nonzero when the input
// service cannot start (nothing is then open). Devices that cannot be opened are left out.
int input_devices_open(int want_mice, int want_joysticks);
void input_devices_close();

int input_devices_keyboard_count();   // 0 or 1
int input_devices_mouse_count();      // 0-4
int input_devices_joystick_count();   // 0-4

// The name of the keyboard's key at a scan code (0-255), or null when it has no such key.
const char *input_devices_key_name(int scan_code);
// The 256 keyboard bytes (INPUT_KEY_DOWN = down); 0, or nonzero when it cannot be read.
int input_devices_read_keyboard(u8 state[256]);

// A mouse's button count (0-4) and the name of a button ("Button 1" ...).
int input_devices_mouse_buttons(int mouse);
const char *input_devices_mouse_button_name(int mouse, int button);
// Fills state with the movement since the previous read and the buttons; 0, or nonzero for a
// mouse that does not exist.
int input_devices_read_mouse(int mouse, MouseState *state);

// 0 with the joystick's capabilities, nonzero for a joystick that does not exist.
int input_devices_joystick_caps(int joystick, JoystickCaps *caps);
const char *input_devices_joystick_button_name(int joystick, int button);   // "Button 1" ...
int input_devices_read_joystick(int joystick, JoystickState *state);        // 0, or nonzero

// 1 when a window of the program has the keyboard focus.
int input_devices_have_focus();
// 1 when the game window exists and is shown.
int input_devices_window_visible();
// 0 when no window of the program can ever get the keyboard focus (SDL's offscreen and dummy
// drivers have no keyboard): keys can then come only from the console.
int input_devices_focus_possible();
// Captures the mouse (relative motion, cursor hidden, kept in the window) or frees it.
void input_devices_capture_mouse(int capture);

// The scan code of a key of the table by the SDL scancode (0 when the key has none); the
// table behind it is the one the SDL backend reads keys with.
int input_devices_scan_from_sdl(int sdl_scancode);

// Switches every call above to the scripted backend (1) or back to SDL (0).
void input_devices_use_headless(int on);

// ---- the headless backend's script ---------------------------------------------------------
// Back to its start: one keyboard with every key of the table up, no mice, no joysticks, the
// window shown and focused, nothing failing, the mouse free.
void input_headless_reset();
// Devices present after the next open (mice and joysticks only when asked for by the open).
void input_headless_set_devices(int keyboards, int mice, int joysticks);
void input_headless_set_key(int scan_code, int down);
// A function called before every keyboard read with the number of reads before it (null: none),
// to script keys over a run; the count starts at 0 here.
void input_headless_set_read_hook(void (*hook)(int reads));
void input_headless_move_mouse(int mouse, int dx, int dy);
void input_headless_set_mouse_button(int mouse, int button, int down);
// A joystick's axes (bits as in JoystickCaps) with their ranges, and its button count.
void input_headless_set_joystick_caps(int joystick, int axes, AxisRange range, int buttons);
void input_headless_set_joystick_axis(int joystick, int axis, s32 value);   // 0 X, 1 Y, 2 Z
void input_headless_set_joystick_button(int joystick, int button, int down);
void input_headless_set_window(int visible, int focus);
// Whether the window could ever get the focus (1 after a reset; 0 stands for SDL's offscreen
// driver).
void input_headless_set_focus_possible(int possible);
// A keyboard with a key at every one of the 256 scan codes (the keys outside the table are
// named "Key %02X").
void input_headless_set_every_scan_code(int on);
// Failure paths: the open, or every keyboard read.
void input_headless_fail_open(int fail);
void input_headless_fail_keyboard(int fail);
// 1 while the mouse is captured.
int input_headless_mouse_captured();
