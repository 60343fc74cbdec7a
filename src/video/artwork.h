// Artwork: a backdrop behind and an overlay in front of the game picture. Artwork comes from
// PNG files (FT_ARTWORK, in the artwork folder or a zip) or, for overlays, from a list of
// coloured rectangles and circles; its colours become palette colours from a first pen the
// driver chooses. Only 8- and 16-bit screen bitmaps carry artwork: on 15- and 32-bit screens it
// is refused with a log line. Every failure logs and leaves the artwork unloaded.
#pragma once
#include "core/types.h"

struct PngInfo;

// One backdrop or overlay; owns every buffer it points to. All four bitmaps have the size the
// record was made with, in screen-bitmap coordinates, at the screen bitmap's depth.
struct Artwork {
    PixelBitmap *pen_bitmap;        // the artwork in pens: what composition copies
    PixelBitmap *pen_bitmap_full;   // 16-bit overlays with alpha: each colour at full value
    PixelBitmap *alpha_bitmap;      // alpha 0-255 per pixel (255 opaque)
    PixelBitmap *index_bitmap;      // the scaled picture in artwork colour indices
    u8 *index_palette;              // R, G, B per artwork colour index
    int color_count;
    u8 *transparency;               // alpha per artwork colour index
    int transparent_count;
    int first_pen;                  // palette colour of artwork colour 0
    u8 *brightness;                 // 65536 entries: brightness 0-255 of each pen value
    u64 *overlay_colors;            // per pixel (m << 32) | (v << 24) | (R << 16) | (G << 8) | B
    u16 *shade_table;               // 256 x 256: palette colour for index x 256 + brightness
};

extern Artwork *artwork_backdrop;     // null when none is loaded
extern Artwork *artwork_overlay;      // null when none is loaded
extern PixelBitmap *artwork_bitmap;   // the composed frame while artwork is loaded

// One element of a driver's overlay description; a list ends with an element whose min_x is
// negative. The first element is the full-screen rectangle that sets the list's coordinates.
struct OverlayElement {
    int min_x;      // rectangle left, or circle centre x
    int max_x;      // rectangle right (inclusive), or circle radius
    int min_y;      // rectangle top, or circle centre y
    int max_y;      // rectangle bottom (inclusive); -1 blended circle, -2 copied circle
    u8 red, green, blue;
    u16 alpha;      // 0-255 (255 and above opaque); 0xFFFF stands for 24
};
constexpr int OVERLAY_BLENDED_CIRCLE = -1;
constexpr int OVERLAY_COPIED_CIRCLE = -2;

// Brightness of a colour and its index in the 32768-colour cube.
inline int artwork_brightness_of(int r, int g, int b) { return (222 * r + 707 * g + 71 * b) / 1000; }
inline int artwork_cube_index(int r, int g, int b)
{
    return ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
}

// Attaching (from a driver's video or palette start).
void backdrop_attach(const char *filename, int first_pen, int pen_count);
void overlay_attach(const char *filename, int first_pen, int pen_count);
// Loads and scales one artwork to width x height (screen-bitmap coordinates); *out stays null
// on any failure.
void artwork_read(const char *filename, int first_pen, int pen_count, int width, int height,
                  Artwork **out);
void artwork_read_screen_sized(Artwork **out, const char *filename, int first_pen, int pen_count);
void artwork_read_sized(Artwork **out, const char *filename, int first_pen, int pen_count,
                        int width, int height);
// Reads an image into a bitmap of colour indices (and an alpha bitmap when it has alpha); on
// success info's palette (count entries) and transparency belong to the caller. 1 or 0.
int artwork_read_png(const char *filename, PixelBitmap **bitmap, PixelBitmap **alpha,
                     PngInfo *info);
// The name with ".png" appended unless it already ends in ".png" in any case.
void artwork_file_name(const char *filename, char *out, int out_size);
int artwork_alloc_bitmaps(int width, int height, Artwork **out);
void artwork_release(Artwork **artwork);

void artwork_apply_pens(Artwork *artwork);
void artwork_pen_brightness(Artwork *artwork);
void backdrop_refresh_pens(void);
void overlay_refresh_pens(void);
// Remaps the loaded backdrop and overlay to the current pens.
void artwork_refresh_pens(void);

void backdrop_compose(PixelBitmap *dest, PixelBitmap *screen);
void overlay_compose(PixelBitmap *dest, PixelBitmap *screen);
// Merges the backdrop and overlay with the screen bitmap into dest.
void artwork_compose(PixelBitmap *dest, PixelBitmap *screen, int full_refresh);
// Frees the artwork bitmap, the backdrop and the overlay.
void artwork_shutdown(void);
// The image's width and height and the four values of its "Screen" text: 1 when found.
int artwork_read_screen_rect(const char *filename, int rect[6]);

// HSV in single precision, as the overlay pens use it; hsv_to_rgb gives channels 0-1.
void artwork_rgb_to_hsv(float r, float g, float b, float *h, float *s, float *v);
void artwork_hsv_to_rgb(float h, float s, float v, float *r, float *g, float *b);

// Overlay construction.
void overlay_scale_elements(OverlayElement *elements, int width, int height);
void overlay_create(const OverlayElement *elements, int first_pen, int pen_count);
// Merges one element (game-coordinate bitmaps) at (x, y); points outside the overlay are left
// out. 0 when an 8-bit overlay ran out of colours.
int overlay_blend_colors(Artwork *artwork, PixelBitmap *colors, PixelBitmap *alphas, int x,
                         int y);
PixelBitmap *overlay_circle_bitmap(int radius, u32 value, u32 fill);
int *overlay_count_colors(Artwork *artwork, int pen_count);
int overlay_allocate_pens(u8 *palette, int pen_count);
