// The program's game window and its plain drawing path: created hidden at start, sized and
// placed to the visible area and the aspect rule, kept in proportion while the user drags it,
// maximized to a whole-number scale, switched between a framed window and full screen, drawn
// each frame by a 1:1 copy of a buffer that the display blitters fill, and closed at the end.
// A close of the window ends the run through force_escape and the normal shutdown.
#pragma once
#include "oslayer/platform/host_window.h"
#include <cstddef>

#include "core/types.h"

// Window state.
extern int debugger_focus;
extern int window_shown;
extern HostRect window_visible_rect;       // left, top, right + 1, bottom + 1
extern int window_visible_width, window_visible_height;
extern double window_aspect;
extern int window_swap_xy;
extern int window_aspect_bits;
extern int narrow_aspect;
extern HostRect saved_window_rect;
extern HostRect restore_window_rect;
extern PixelBitmap *last_presented_bitmap;
extern int pending_full_redraws;
extern s64 last_pump_ticks;
extern int palette_changed;
// The display mode that stands for the screen: set from the desktop when switching to full
// screen without display surfaces, else by the surface output.
extern int display_mode_width, display_mode_height, display_mode_bits;
// Multiplies the aspect under hardware stretching (set by the surface output's mode choice).
extern double mode_pixel_shape;

int create_main_window();
int main_window_exists();
int display_setup(int width, int height, int depth, int attributes, int orientation);
void window_set_visible_area(int min_x, int max_x, int min_y, int max_y);
// Edges: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left,
// 8 bottom-right (also used to fit a rectangle outright).
void constrain_window_rect(HostRect *rect, int edge);
void maximize_window();
void switch_window_full_screen();
void fit_window_to_display();
int present_frame(PixelBitmap *bitmap, int update_all);
int present_with_gdi(PixelBitmap *bitmap, int update_all);
void set_palette_entry(int pen, u8 red, u8 green, u8 blue);
void drain_window_messages();
void pump_messages_if_due();
void set_keyboard_leds(int bits);
int get_keyboard_leds();
void update_cursor_visibility();
void window_close();
// The window's event handler (the window procedure), registered with the event pump.
struct PlatformEvent;
void main_window_proc(const PlatformEvent *event);

// The scale that fits the visible area into an area, capped at 3, even for the doubled axis of
// the aspect bits, at least 1.
void window_scale_for(int area_width, int area_height, int *xs, int *ys);
// Bytes of the drawing buffer now held.
size_t window_buffer_size();
// Back to the state at program start (tests).
void window_reset_state();
