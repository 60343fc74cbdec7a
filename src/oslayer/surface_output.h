// Output through display surfaces: the full-screen display mode chosen by score among the
// host's modes, the display's channel shifts from a pixel format's masks and the gamma ramp of
// full-screen brightness. The surfaces themselves (a locked display surface, an off-screen
// surface that the host stretches) are not built: directdraw_start leaves this output off, so
// every frame goes through the window's plain drawing path.
#pragma once
#include "types.h"

// The 8-bit palette as the surfaces take it: red, green, blue, flags per pen.
extern u8 ddraw_palette_entries[256][4];

// The game's screen as given to the display set-up, for the mode score.
extern int surface_screen_width, surface_screen_height, surface_screen_depth;
extern double best_mode_score;
struct BestMode {
    int width, height, bits, refresh;
};
extern BestMode best_mode;

// Always 0: the surfaces are not made and frames go the plain way.
int directdraw_start();
void directdraw_shutdown();
// Non-zero when the frame was handled; 0 when the plain path must draw it (always, here).
int present_with_directdraw(PixelBitmap *bitmap, int update_all);

// The weight of a mode's depth for the screen's depth and the game's 32-bit flag.
double mode_depth_weight(int screen_bytes, int rgb32, int mode_bits);
// The score of one mode against the game's screen, the options and the frame rate.
double score_display_mode(int width, int height, int bits, int refresh);
// Scores every mode of the host; the first of equal best wins (best_mode, best_mode_score;
// width 0 when none scores). 0, or 1 when the modes cannot be listed ("Error enumerating
// modes: %08x").
int choose_display_mode();
// (mode width / mode height) / (4 / 3) when that lies between 1.25 and 1.6, else unchanged.
void set_mode_pixel_shape(int width, int height);
// Channel shifts from a pixel format: 16 bits (loss and 16-bit position) or 24/32 bits
// (32-bit position); other depths change nothing.
void set_channel_shifts(int bits, u32 red_mask, u32 green_mask, u32 blue_mask);
// One ramp of 256 entries for full-screen brightness.
void build_brightness_ramp(float brightness, u16 ramp[256]);
