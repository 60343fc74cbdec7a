// The OS layer's input devices: set-up and release around a run, the per-frame poll, the
// released state (while paused the devices, and the mouse above all, are let go) and the
// polled state that the key and joystick tests of osdepend.h read.
//
// Without a shown game window (the start-up prompts on the console), or without the keyboard
// focus while console keys come, the keys come from the console instead: a poll takes one
// waiting console key, and the keys it stands for (a letter, a digit, Enter, Ctrl+C as left Ctrl
// and C; any other byte Space) read as down until a key test has read them (at most 8 polls),
// then up for one poll. The end of the console input reads as Enter pressed again and again, so
// a prompt that takes any key never waits for input that cannot come (osd_keys_exhausted tells
// the screens that want other keys); an interrupt (force_escape) holds Ctrl+C.
#pragma once
#include "oslayer/platform/input_devices.h"
#include "core/types.h"

// Opens the devices after the window exists (from osd_start_system): the keyboard, mice with the
// mouse option, joysticks with the joystick option; builds the element lists. 0, or 1 when the
// input service cannot start.
int dinput_open_devices();
// Releases every device (from osd_stop_system).
void dinput_release_devices();
// 1: the devices are let go (the mouse is freed); 0: taken again (the mouse only when in use).
// Then the cursor follows the window's rule (cursor_visibility_hook). Pausing and resuming
// (osd_set_paused, through input_release_hook), the window's first show and the first analog
// reading call it.
void dinput_set_released(int released);
// Reads every device: once per frame (and per pass of a menu, the pause or a start-up screen)
// from osd_finish_frame; the key tests also read them when the last poll is more than a quarter
// of a second old. Runs the one event pump first.
void dinput_poll_devices();
// 1 while the mouse is held by the game (devices not released, mouse in use, a mouse exists).
int dinput_mouse_captured();

// The polled state.
extern u8 key_state[256];            // 0 or 1 per scan code
extern u8 key_state_previous[256];
extern u8 key_state_latched[256];    // what key tests report (0xff = down)
extern JoystickState joystick_states[INPUT_MAX_JOYSTICKS];
extern AxisRange joystick_axis_ranges[INPUT_MAX_JOYSTICKS][3];
extern MouseState mouse_states[INPUT_MAX_MICE];
extern int dinput_released;
extern int mouse_in_use;
// The window layer's cursor rule (update_cursor_visibility), set by the system start
// (osd_start_system) while the window exists.
extern void (*cursor_visibility_hook)();

// One row of the key table: the standard code of a scan code, with the key's virtual-key code
// and character (0 for none), which the OS code of a key carries in bits 8-15 and 16-23.
struct DinputKey {
    u32 standard_code;
    u8 scan_code;
    u8 vk;
    u8 character;
};
extern const DinputKey dinput_key_table[];
extern const int dinput_key_table_rows;   // 106

// A key's scan code in the low byte of its OS code.
inline int os_key_scan_code(u32 os_code) { return static_cast<int>(os_code & 0xff); }
