// The vector display: each frame a list of beam positions (points, with colour and intensity)
// and clip rectangles, drawn into the screen bitmap as one-pixel or antialiased lines blended
// with what is already there, with flicker, an intensity multiplier and gamma. The previous
// frame's list and the pixels it drew are kept, so only what changed is erased and marked in
// the OS layer's dirty grid. The vector generators (avgdvg.h) produce the lists.
#pragma once
#include "core/types.h"

// One list entry. A clip entry (status 2) holds its second corner in pixel_start, pixel_end.
struct VectorPoint {
    s32 x, y;               // vector coordinates, vector_shift fraction bits
    u32 colour;             // colour index
    u32 intensity;          // 0-255 after the multiplier and flicker
    s32 pixel_start;        // pixel-list range drawn for this point (clip: x2)
    s32 pixel_end;          // (clip: y2)
    u32 status;             // 1 draw and mark dirty, 0 unchanged, 2 clip rectangle
};

constexpr int VECTOR_LIST_SIZE = 5000;          // entries per list; 4999 are kept
constexpr int VECTOR_PIXEL_LIST_SIZE = 850000;  // pixels recorded per frame

// Settings (vector_flags: bit 0 mirror X, bit 1 mirror Y, bit 2 exchange X and Y).
extern int vector_flags;
extern int vector_shift;
extern int vector_translucency;
extern int vector_antialias;
extern int vector_beam_width;        // 16.16
extern int vector_flicker_kept;      // 0-255: percent x 2.55

// Lists and tables (allocated by vector_display_start).
extern VectorPoint *vector_list_current;
extern VectorPoint *vector_list_previous;
extern int vector_list_current_count;
extern int vector_list_previous_count;
extern u32 *vector_pixel_list;
extern int vector_pixel_count;
extern u32 *vector_inverse_cos;       // 2049 entries
extern u8 *vector_intensity_table;    // 256 x n: [intensity x n + colour]
extern u16 *vector_mix_table;         // n x n
extern u16 *vector_pen_to_colour;     // 65536
extern int vector_colour_count;       // n
extern u8 vector_gamma[256];
extern u8 vector_gamma_reversed[256];

int vector_display_start(void);       // 0, or 1 on failure (nothing left allocated)
void vector_display_stop(void);
void vector_list_reset(void);
void vector_list_append_point(int x, int y, int colour, int intensity);
void vector_list_append_clip(int x1, int y1, int x2, int y2);
void vector_mirror_x(int flag);
void vector_mirror_y(int flag);
void vector_exchange_xy(int flag);
void vector_coordinate_shift(int bits);
void vector_intensity_store(float multiplier);
float vector_intensity_fetch(void);
void vector_flicker_store(float percent);   // also sets vector_flicker_kept
float vector_flicker_fetch(void);           // percent
void vector_gamma_store(float gamma);       // rebuilds both gamma tables
float vector_gamma_fetch(void);

// The video update of a vector game.
void vector_screen_update(PixelBitmap *bitmap, int full_refresh);
void vector_draw_line_to(int x, int y, int colour, int intensity, int dirty);
void vector_clip_apply(int x1, int y1, int x2, int y2);
void vector_list_compare(void);

void vector_pixel_put8(PixelBitmap *bitmap, int x, int y, u32 pen);
u32 vector_pixel_get8(PixelBitmap *bitmap, int x, int y);
void vector_pixel_put16(PixelBitmap *bitmap, int x, int y, u32 pen);
u32 vector_pixel_get16(PixelBitmap *bitmap, int x, int y);
