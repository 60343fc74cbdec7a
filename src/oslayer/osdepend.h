// Services of the OS layer that the rest of the system calls.
#pragma once
#include <cstdarg>

#include "bitmap.h"
#include "types.h"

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
// The snapshot request: saves a PNG of the bitmap.
void osd_take_snapshot(PixelBitmap *bitmap);
