// Services of the OS layer that the rest of the system calls.
#pragma once
#include <cstdarg>

#include "oslayer/bitmap.h"
#include "core/types.h"

// Formats a line into "error.log" when the log option opened it; does nothing otherwise.
void error_log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Start and stop of the OS layer around one game.
// Creates the main window and starts the input devices; nonzero on failure.
int osd_start_system();
// Releases the input devices and turns the keyboard LEDs off.
void osd_stop_system();

// The display.
// Creates the display for the game; nonzero on failure.
int osd_open_display(int width, int height, int depth, int frames_per_second, int video_flags,
                     int orientation);
// Closes the display and frees its buffers.
void osd_teardown_display();
// Stores the visible area in bitmap coordinates, logs it, updates the UI area and resizes the
// window when the area is larger than 1 x 1.
void osd_change_visible_area(int min_x, int max_x, int min_y, int max_y);
// Marks the 16 x 16 blocks of the dirty grid under the inclusive rectangle (clipped to the
// visible area) when dirty marking is on; does nothing otherwise.
void osd_mark_dirty_blocks(int x1, int y1, int x2, int y2);
// Nonzero when the current frame is to be skipped (not drawn).
int osd_will_skip_frame();
// The per-frame work: LEDs, throttling, presentation, frame skipping, message pump, input polling.
void osd_finish_frame(PixelBitmap *bitmap, PixelBitmap *debugger_bitmap, int led_bits);
// The snapshot request: saves a PNG of the bitmap; 0 when it was written, else nonzero.
int osd_take_snapshot(PixelBitmap *bitmap);

// The audio stream. Nothing plays while the sound is off (the machine's sample_rate is 0).
// A frame never holds more than this many samples per channel.
#define OSD_SOUND_MAX_FRAME_SAMPLES 4096
// Opens the stream (the channel count comes from the machine configuration); returns the first
// frame's sample count, 0 when the sound is off.
int osd_sound_stream_open(int stereo);
// Plays one frame of the count last returned (interleaved left/right in stereo); returns the
// next frame's sample count.
int osd_sound_stream_write(const s16 *samples);
void osd_sound_stream_close();
// Attenuation in decibels, clamped to -32 .. 0.
void osd_set_attenuation(int db);
int osd_get_attenuation();
// 0 silences the stream, nonzero restores the attenuation.
void osd_set_sound_audible(int audible);

// Set when the run must end as if Escape had been pressed (the window closed, a quit request, the
// frames_to_run limit); the key tests then report Escape as pressed on every other pass of the
// running loop (each pass ends with the poll of osd_finish_frame), the same for every test made
// in one pass. Defined with the event pump (platform/events.h), which sets it for a close or
// quit without a handler.
extern int force_escape;

// The input devices, for the input system (the device set-up, polling and mouse capture are in
// dinput.h). Codes and lists are those of the input system (input.h).
struct OsInputCode;
struct InputTypeDefault;
// The keyboard's keys, and the joysticks' and mice's elements; each list ends with a null name.
const OsInputCode *osd_keyboard_codes();
const OsInputCode *osd_joystick_codes();
// Nonzero while the key of an OS key code is down (polls the devices when the last poll is more
// than a quarter of a second old).
int osd_key_down(u32 os_code);
// 1 when no key can ever come: the keys are read from the console, whose input has ended (no
// game window is shown, or the window can never get the keyboard focus).
int osd_keys_exhausted();
// 1 while the joystick or mouse element of an OS code is down.
int osd_joystick_code_down(u32 os_code);
// The mouse movement of player 0-3 since the last poll, and the analog joystick position of
// player 0-3 (-128..128 per axis); 0 for a player without one.
void osd_read_mouse_deltas(int player, int *dx, int *dy);
void osd_read_analog_joystick(int player, int *x, int *y);
// The OS layer's changes to the default input table (the Config Menu key, the hotrod layouts).
void osd_adjust_input_defaults(InputTypeDefault *table);
// Text entry and joystick calibration: none here.
int osd_read_typed_char(int flush);
int osd_calibration_needed();
void osd_calibration_begin();
const char *osd_calibration_next_prompt();
void osd_calibration_take_sample();
void osd_calibration_end();
