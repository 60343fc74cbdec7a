// The OS layer's side of the emulated screen's colours and memory: the pens that the palette
// manager works with (a shadow palette of RGB triples with a changed flag per pen, the 15/16-bit
// and 32-bit display lookups built from it), the gamma, brightness and pause-dimming state, the
// display's channel shifts, the grid of 16 x 16 blocks drawn since the last present and the
// display's visible area. Bitmaps themselves come from bitmap.h; osd_mark_dirty_blocks and
// osd_change_visible_area are declared in osdepend.h as well.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------------------------------------
// The display's pixel format, set by the display back ends; the defaults describe a 15-bit
// 5-5-5 pixel and a 0x00RRGGBB pixel.
struct ChannelShifts {
    int red_loss, green_loss, blue_loss;     // right shift from 8 bits to the 15/16-bit width
    int red_pos16, green_pos16, blue_pos16;  // bit position in a 15/16-bit display pixel
    int red_pos32, green_pos32, blue_pos32;  // bit position in a 24/32-bit display pixel
};
extern ChannelShifts channel_shifts;

// ---------------------------------------------------------------------------------------------
// The dirty grid: byte [r][c] (at r x 256 + c) is 1 when the 16 x 16 block of the visible area
// at x 16c..16c+15, y 16r..16r+15 (counted from the visible area's top-left corner) was drawn
// since the last present. It covers a visible area of at most 4096 x 1200 pixels.
constexpr int DIRTY_GRID_STRIDE = 256;
constexpr int DIRTY_GRID_ROWS = 75;
constexpr int DIRTY_GRID_SIZE = DIRTY_GRID_STRIDE * DIRTY_GRID_ROWS;  // 19200
extern u8 dirty_grid[DIRTY_GRID_SIZE];

// Marks the blocks under the inclusive rectangle (screen-bitmap coordinates) while the dirty
// option is on; rectangles outside the visible area are ignored.
void osd_mark_dirty_blocks(int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------------------------
// The display's visible area in screen-bitmap coordinates, with its width and height.
extern ClipRect display_visible_area;
extern int display_visible_width;
extern int display_visible_height;

// Stores the visible area, logs it, passes it to the UI area and, when it is larger than 1 x 1
// both ways, to the window layer through window_visible_area_hook.
void osd_change_visible_area(int min_x, int max_x, int min_y, int max_y);

// ---------------------------------------------------------------------------------------------
// Pen state, created by osd_setup_palette_pens and freed by screen_release_pens.
extern int shadow_pen_count;     // 256 (8-bit), colours + 2 (15/16-bit), 32768 (direct 15), 2 (direct 32)
extern u8 *shadow_palette;       // 3 bytes (R, G, B) per pen, as set; gamma is not applied here
extern u8 *shadow_pen_dirty;     // 1 per pen that changed since it was last pushed
extern int pens_dirty;           // 1 when a shadow_pen_dirty byte may be set
extern int modifiable_palette;   // pens may change after start (osd_modify_pen needs it)
extern u32 *pen_lookup16;        // 15/16-bit display pixel of each pen, in both halves
extern u32 *pen_lookup32;        // 24/32-bit display pixel of each pen
extern const u8 *debug_palette;  // the debugger's palette as given to osd_setup_palette_pens

// Creates the pens for count colours (3 bytes each) and writes one pen per colour to pens_out
// (for direct colour: the pens of full red, green and blue). debug_pens_out may be null, else
// receives 16 pens. Sets the UI font's colour table. 0 on success, 1 when memory ran out.
int osd_setup_palette_pens(int count, const u8 *rgb, u32 *pens_out, int modifiable,
                           const u8 *debug_palette_in, u32 *debug_pens_out);
// Changes one pen's colour; needs a modifiable palette.
void osd_modify_pen(u32 pen, u8 red, u8 green, u8 blue);
// The colour of a pen.
void osd_read_pen_rgb(u32 pen, u8 *red, u8 *green, u8 *blue);
// Frees the changed flags, the shadow palette and both lookups (the display's teardown).
void screen_release_pens();

// ---------------------------------------------------------------------------------------------
// Colour state. The display gamma is display_gamma: the C library already owns the name gamma.
extern float display_gamma;       // 0.5 to 2.0, from the gamma option
extern float brightness_factor;   // brightness percent x 0.01
extern float pause_dim_factor;    // 0.65 while paused, else 1.0
extern int gamma_table[256];      // corrected level of each 8-bit level
extern int gamma_table_dirty;     // the table must be rebuilt before the next pen push

void osd_change_gamma(float new_gamma);
float osd_current_gamma();
void osd_change_brightness(int percent);
int osd_current_brightness();
// Pause (1) and resume (0): the input devices are released while paused, so the mouse is free,
// and taken again on resume (input_release_hook); the pens are dimmed to 0.65 while paused.
void osd_set_paused(int paused);

// Sets every changed flag and pens_dirty.
void mark_all_pens_dirty();
// The per-frame pen steps of frame presentation: rebuild gamma_table (clears gamma_table_dirty);
// push the changed pens of an 8-bit screen through display_palette_entry_setter; rebuild the
// changed lookup entries of a 15/16-bit screen (marking the whole grid dirty first).
void refresh_gamma_table();
void push_changed_pens();
void update_pen_lookups();

// ---------------------------------------------------------------------------------------------
// Hooks into the layers that sit on either side of this one; each may be null.
// The display back end's palette-entry setter for 8-bit displays.
extern void (*display_palette_entry_setter)(int pen, u8 red, u8 green, u8 blue);
// The window layer's visible-area change (it resizes the window and shows it the first time).
extern void (*window_visible_area_hook)(int min_x, int max_x, int min_y, int max_y);
// The input devices' release while paused (1) and acquisition again on resume (0): the input
// layer's dinput_set_released, set by the system start (osd_start_system) once the devices
// are open.
extern void (*input_release_hook)(int released);
