// The 128 pixel functions by name: <operation><width>[_dirty]_<orientation>, the orientation
// suffix being n, fx, fy, fxfy, sw, swfx, swfy or swfxfy (orientations 0 to 7). They are the
// entries of pixel_function_table (drawgfx.h), row by row.
#pragma once
#include "draw/drawgfx.h"

// Generates the prototypes of the pixel functions from one list of orientations, which expands a
// macro M eight times with a name suffix, an orientation number and the caller's further
// arguments. pixelfn.cpp uses the same list to define the functions and to fill
// pixel_function_table, where pixel_functions_select finds an entry at row * 8 + orientation. The
// order 0 to 7 must therefore stay as it is.
#define PIXFN_ORIENTATIONS(M, ...)                                                                \
    M(n, 0, __VA_ARGS__)                                                                          \
    M(fx, 1, __VA_ARGS__)                                                                         \
    M(fy, 2, __VA_ARGS__)                                                                         \
    M(fxfy, 3, __VA_ARGS__)                                                                       \
    M(sw, 4, __VA_ARGS__)                                                                         \
    M(swfx, 5, __VA_ARGS__)                                                                       \
    M(swfy, 6, __VA_ARGS__)                                                                       \
    M(swfxfy, 7, __VA_ARGS__)

// The pen is 32 bits at every pixel width and is cut on storing: 0x1234 leaves 0x34 in an 8-bit
// bitmap.
#define PIXFN_DECLARE_PLOT(S, O, NAME) void NAME##_##S(PixelBitmap *bitmap, int x, int y, u32 pen);
#define PIXFN_DECLARE_READ(S, O, NAME) u32 NAME##_##S(PixelBitmap *bitmap, int x, int y);
// Takes a size, not a far corner: width 4 at x = 10 covers game x 10 to 13, and a width or height
// of zero or less writes no pixel.
#define PIXFN_DECLARE_BOX(S, O, NAME)                                                             \
    void NAME##_##S(PixelBitmap *bitmap, int x, int y, int width, int height, u32 pen);
// Both corners are inclusive; the bitmap is Machine->screen_bitmap, and without one the call does
// nothing.
#define PIXFN_DECLARE_MARK(S, O, NAME) void NAME##_##S(int min_x, int min_y, int max_x, int max_y);

PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot8)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot8_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot16)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot16_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot32)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_PLOT, pixel_plot32_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_READ, pixel_read8)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_READ, pixel_read16)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_READ, pixel_read32)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot8)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot8_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot16)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot16_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot32)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_BOX, box_plot32_dirty)
PIXFN_ORIENTATIONS(PIXFN_DECLARE_MARK, dirty_mark)
