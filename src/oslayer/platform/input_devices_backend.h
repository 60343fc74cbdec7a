// The table of calls that an input-device backend provides (used by input_devices.cpp and the
// event pump only).
#pragma once
#include "oslayer/platform/input_devices.h"

struct InputDevicesBackend {
    int (*open)(int want_mice, int want_joysticks);
    void (*close)();
    int (*keyboard_count)();
    int (*mouse_count)();
    int (*joystick_count)();
    const char *(*key_name)(int scan_code);   // null: no key there
    int (*read_keyboard)(u8 state[256]);
    int (*mouse_buttons)(int mouse);
    int (*read_mouse)(int mouse, MouseState *state);
    int (*joystick_caps)(int joystick, JoystickCaps *caps);
    int (*read_joystick)(int joystick, JoystickState *state);
    int (*have_focus)();
    int (*window_visible)();
    int (*focus_possible)();
    void (*capture_mouse)(int capture);
};

extern const InputDevicesBackend input_sdl_backend;
extern const InputDevicesBackend input_headless_backend;

// The keys of the keyboard: each with its scan code, its SDL scancode and its name. Every key of
// this table exists on an open keyboard of either backend; keyboard_key_name gives its name.
struct KeyboardKey {
    u8 scan_code;
    int sdl_scancode;
    const char *name;
};
extern const KeyboardKey keyboard_keys[];
extern const int keyboard_key_count;
const char *keyboard_key_name(int scan_code);

// The SDL backend's share of the event pump: one event from SDL's queue.
union SDL_Event;
void input_sdl_feed_event(const SDL_Event *event);
