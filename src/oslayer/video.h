// Frame presentation: the OS layer's end of every emulated frame. The display is opened once
// per game; after each frame osd_finish_frame keeps the 12-frame cycle with its skip table,
// holds the emulation to the game's rate by busy-waiting on the cycle counter, measures the
// speed, adjusts the automatic frame skip, draws the speed text, brings gamma and changed pens
// to the display, presents the bitmap through the window layer, handles the video keys, pumps
// the window's events and polls the input devices. osd_open_display and its kin are declared
// in osdepend.h.
#pragma once
#include <cstddef>

#include "core/types.h"

// Display parameters, set by osd_open_display.
extern int video_depth;          // 8, 16 or 32 (15 is stored as 16)
extern double video_fps;         // the game's frame rate
extern int video_attributes;
extern int video_orientation;
extern int video_vector;
extern int video_direct_rgb;

// Frame timing state.
extern int frame_cycle_index;           // 0-11
extern s64 cycle_start_ticks;
extern s64 cycle_target_ticks;
extern int throttle_reset_pending;
extern int speed_percent;
extern int frameskip_adjust;
extern int show_fps;
extern int fps_show_frames;
extern int vector_update_count;         // counted by the vector generator
extern int vector_updates_shown;
extern int vector_second_accumulator;
extern s64 average_start_ticks, average_end_ticks;
extern int average_frames;
extern int last_led_state;
extern int alt_enter_held;

// 1 = the frame is skipped; rows by frame-skip level, columns by cycle index.
extern const u8 frame_skip_table[12][12];
// Frame times a drawn frame stands for.
extern const u8 frame_weight_table[12][12];

// The steps of osd_finish_frame.
void throttle_and_present(PixelBitmap *bitmap);
void draw_speed_text(PixelBitmap *bitmap);
void adjust_autoframeskip();
void handle_video_ui_keys();
void present_current_frame(PixelBitmap *bitmap);
void debugger_display_update(PixelBitmap *bitmap);

// The speed text for the current level, speed and rate ("%s%2d%4d%%%4d/%d fps").
void format_speed_text(char *out, size_t size);

// Back to the state at program start (tests).
void video_reset_state();
