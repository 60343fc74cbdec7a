// What the artwork loader and the overlay construction share: pixel access at the screen's
// depth, plotting in game coordinates (clipped), the colour cube and the checks of the screen.
#pragma once
#include "video/artwork.h"
#include "romset/romload.h"

// Pixels in bitmap coordinates, 8 bits or 16 bits wide; callers stay inside the bitmap.
inline u32 artwork_get(const PixelBitmap *bm, int x, int y)
{
    if (bm->depth == 8)
        return static_cast<const u8 *>(bm->line[y])[x];
    return static_cast<const u16 *>(bm->line[y])[x];
}
inline void artwork_put(PixelBitmap *bm, int x, int y, u32 value)
{
    if (bm->depth == 8)
        static_cast<u8 *>(bm->line[y])[x] = static_cast<u8>(value);
    else
        static_cast<u16 *>(bm->line[y])[x] = static_cast<u16>(value);
}

int artwork_screen_depth(void);
// 1 on 8- and 16-bit screens; else logs the refusal and gives 0.
int artwork_depth_supported(void);
// A bitmap of width x height in screen-bitmap coordinates at the screen's depth, or null.
PixelBitmap *artwork_create_bitmap(int width, int height);
void artwork_game_size(const PixelBitmap *bm, int *width, int *height);
// Plot and read in game coordinates; points outside the bitmap are left out (read: 0).
void artwork_plot(PixelBitmap *bm, int x, int y, u32 value);
u32 artwork_read_pixel(PixelBitmap *bm, int x, int y);
void artwork_fill(PixelBitmap *bm, u32 value);
u32 artwork_pen(int color);
// The 32768-colour cube: 3 bytes per index, channels (v << 3) | (v >> 2); null out of memory.
u8 *artwork_make_cube(void);
// Creates artwork_bitmap (screen-bitmap coordinates); on failure releases both artworks.
int artwork_create_output(int width, int height);
// Gives an artwork its own pens from `first_pen` on: on 8-bit screens every shade entry names the
// colour itself; a game that modifies its palette gets the artwork's colours set and its pens
// applied (then 1, else 0).
int artwork_take_pens(Artwork *a, int first_pen, bool eight_bit);
