// Output through display surfaces (the ddraw option): the display device of the game window,
// in full screen a display mode chosen by score among the host's modes, the primary surface
// (with a chain of two back buffers for triple buffering), an off-screen stretch surface when
// the device stretches, an 8-bit palette, the gamma ramp of full-screen brightness and the
// window's clipper. Each frame is drawn by the display blitters either straight into the locked
// target surface at a whole-number scale or into the stretch surface, which the device then
// stretches onto the screen. Lost surfaces are made again and the frame redrawn, a busy surface
// skips the frame, and any other failure hands the frame to the window's plain drawing path.
#pragma once
#include "oslayer/platform/display_surface.h"
#include "core/types.h"

// The 8-bit palette as the surfaces take it: red, green, blue, flags per pen.
extern u8 ddraw_palette_entries[256][4];

// The game's screen as given to the display set-up, for the mode score.
extern int surface_screen_width, surface_screen_height, surface_screen_depth;
extern double best_mode_score;
struct BestMode {
    int width, height, bits, refresh;
};
extern BestMode best_mode;

// The device and its surfaces (each null when absent).
extern int dd_object;                   // 1 while the display device is open
extern HostSurface *primary_surface;
extern HostSurface *back_surface;       // the back buffer of a full-screen flipping chain
extern HostSurface *blit_surface;       // the stretch surface: the visible area + 2 each way
extern HostPalette *dd_palette;
extern HostGamma *dd_gamma_control;
extern HostClipper *dd_clipper;
extern SurfaceDesc display_mode_desc;   // the primary's description
extern SurfaceDesc blit_surface_desc;
extern int mode_switched;

// Always 0: on any failure the device stays closed (dd_object 0) and frames go the plain way.
int directdraw_start();
// Releases everything and gives the desktop its mode back.
void directdraw_shutdown();
// 1 while the device and its primary surface are there.
int directdraw_running();
// Non-zero when the frame was handled (drawn, or skipped while a surface is busy); 0 when the
// plain path must draw it.
int present_with_directdraw(PixelBitmap *bitmap, int update_all);

// The steps of the start and of one frame.
void directdraw_choose_mode();
int directdraw_make_surfaces();
void release_surfaces();
int present_into_target_surface(PixelBitmap *bitmap, int update_all);
int present_via_blit_surface(PixelBitmap *bitmap, int update_all);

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
