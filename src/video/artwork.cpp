// Artwork: backdrops and overlays read from PNG files, scaled to the screen, given pens of the
// game's palette and merged with the game picture after every drawn frame.
#include "video/artwork.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "video/artwork_internal.h"
#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"
#include "video/png.h"
#include "oslayer/screen.h"

// Loads an image into an Artwork record that keeps two layers apart: colour numbers in
// index_bitmap, and the pens drawn from them in pen_bitmap. The readers decode and scale the PNG
// once. The refresh functions rebuild pens and brightness from the game's palette, and the compose
// functions use only those prepared tables to merge a screen into a destination. So pens must be
// taken or refreshed after loading and before composing. These three globals are the state shared
// by all the steps, and a null pointer means that layer is absent.
Artwork *artwork_backdrop;
Artwork *artwork_overlay;
// Owned here: artwork_create_output replaces it and artwork_shutdown destroys it. The compose
// functions don't touch it directly but write to whatever destination they are given.
PixelBitmap *artwork_bitmap;

// ---------------------------------------------------------------------------------------------
// Helpers shared with the overlay construction

int artwork_screen_depth(void)
{
    // The screen bitmap's own depth wins once it exists; before that the machine's colour depth
    // stands in. Without a Machine the result is 0, which artwork_depth_supported refuses.
    if (!Machine)
        return 0;
    if (Machine->screen_bitmap)
        return Machine->screen_bitmap->depth;
    return Machine->color_depth;
}

int artwork_depth_supported(void)
{
    const int depth = artwork_screen_depth();
    if (depth == 8 || depth == 16)
        return 1;
    error_log_printf("Artwork is not supported on %d-bit screens. Artwork disabled.\n", depth);
    return 0;
}

PixelBitmap *artwork_create_bitmap(int width, int height)
{
    // bitmap_create_oriented exchanges the sizes under ORIENT_SWAP_XY; these sizes are already
    // in screen-bitmap coordinates, so they are exchanged first.
    if (Machine && (Machine->orientation & ORIENT_SWAP_XY))
        std::swap(width, height);
    // A zero or negative size counts as a failed allocation, so callers need just the one null
    // test.
    if (width <= 0 || height <= 0)
        return nullptr;
    return bitmap_create_oriented(width, height);
}

// The game-coordinate extent of a bitmap.
void artwork_game_size(const PixelBitmap *bm, int *width, int *height)
{
    *width = bm->width;
    *height = bm->height;
    if (Machine && (Machine->orientation & ORIENT_SWAP_XY))
        std::swap(*width, *height);
}

// Maps a point in game coordinates to the bitmap's coordinates: 0 when it lies outside.
static inline int map_point(const PixelBitmap *bm, int *x, int *y)
{
    // The swap comes first because the flips are measured in the bitmap's own columns and rows.
    // With a 288x224 bitmap under ORIENT_SWAP_XY and ORIENT_FLIP_X, game point (10, 20) becomes
    // column 20, row 10, then column 288 - 1 - 20 = 267. The caller's x and y change only when the
    // point lies inside.
    const int o = Machine ? Machine->orientation : 0;
    int c = *x, r = *y;
    if (o & ORIENT_SWAP_XY)
        std::swap(c, r);
    if (o & ORIENT_FLIP_X)
        c = bm->width - 1 - c;
    if (o & ORIENT_FLIP_Y)
        r = bm->height - 1 - r;
    if (c < 0 || r < 0 || c >= bm->width || r >= bm->height)
        return 0;
    *x = c;
    *y = r;
    return 1;
}

// Takes game coordinates, unlike artwork_put, which is used with the bitmap's own. Points outside
// the bitmap are dropped silently.
void artwork_plot(PixelBitmap *bm, int x, int y, u32 value)
{
    if (map_point(bm, &x, &y))
        artwork_put(bm, x, y, value);
}

// Returns 0 for a point outside, which a caller can't tell from a stored 0.
u32 artwork_read_pixel(PixelBitmap *bm, int x, int y)
{
    return map_point(bm, &x, &y) ? artwork_get(bm, x, y) : 0;
}

// Walks the bitmap's own coordinates; orientation doesn't matter when every pixel gets the same
// value.
void artwork_fill(PixelBitmap *bm, u32 value)
{
    for (int y = 0; y < bm->height; y++)
        for (int x = 0; x < bm->width; x++)
            artwork_put(bm, x, y, value);
}

// The pen of a palette colour; a colour past the palette gives the first pen rather than a
// read past the table.
u32 artwork_pen(int color)
{
    if (!Machine || !Machine->pens || !Machine->config)
        return 0;
    if (color < 0 || (u32)color >= Machine->config->total_colors)
        color = 0;
    return Machine->pens[color];
}

// Builds a palette of 32768 RGB triples, one for each 5-5-5 colour, so that a pixel's cube index
// is also its palette entry. The caller owns the block and releases it with free; null means out
// of memory.
u8 *artwork_make_cube(void)
{
    u8 *cube = static_cast<u8 *>(std::malloc(32768 * 3));
    if (!cube)
        return nullptr;
    for (int i = 0; i < 32768; i++) {
        const int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
        // The top bits are repeated in the low ones so that 5 bits span the full 0 to 255 range:
        // 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
        cube[3 * i + 0] = static_cast<u8>((r << 3) | (r >> 2));
        cube[3 * i + 1] = static_cast<u8>((g << 3) | (g >> 2));
        cube[3 * i + 2] = static_cast<u8>((b << 3) | (b >> 2));
    }
    return cube;
}

// Channels go in as 0 to 1; hue comes out in degrees, saturation and value as 0 to 1. For (1, 0.5,
// 0) delta is 1 and hue is 60 * 0.5 = 30. Greys, black included, have no delta, so they get hue
// and saturation 0 and no division takes place.
void artwork_rgb_to_hsv(float r, float g, float b, float *h, float *s, float *v)
{
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float delta = max - min;
    *v = max;
    if (delta > 0.0f) {
        *s = delta / max;
        float hue;
        if (r == max)
            hue = 60.0f * ((g - b) / delta);
        else if (g == max)
            hue = 60.0f * (2.0f + (b - r) / delta);
        else
            hue = 60.0f * (4.0f + (r - g) / delta);
        // Reds that lean to blue come out negative: (1, 0, 1) gives -60, which wraps to 300.
        if (hue < 0.0f)
            hue += 360.0f;
        *h = hue;
    } else {
        *s = 0.0f;
        *h = 0.0f;
    }
}

// Reverses artwork_rgb_to_hsv, with hue in degrees from 0. Hue 30, saturation 1, value 1 falls in
// sector 0 with f = 0.5, so t = 0.5 and p = 0, which gives back (1, 0.5, 0). The default case
// serves sector 5, from 300 degrees up.
void artwork_hsv_to_rgb(float h, float s, float v, float *r, float *g, float *b)
{
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    const float hh = h / 60.0f;
    const int sector = static_cast<int>(hh);
    const float f = hh - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading images

void artwork_file_name(const char *filename, char *out, int out_size)
{
    std::string name = filename ? filename : "";
    // The length test must come first, since a shorter name would make the pointer start before
    // the string. The extension is compared without regard to case, so "a.PNG" is kept while "a"
    // becomes "a.png". A result longer than out_size is cut off.
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0)
        name += ".png";
    std::snprintf(out, (size_t)out_size, "%s", name.c_str());
}

// Frees the buffers but not the PngInfo itself. Clearing the pointers and counts makes a second
// call harmless.
static void png_free_all(PngInfo *p)
{
    std::free(p->image);
    std::free(p->palette);
    std::free(p->transparency);
    p->image = nullptr;
    p->palette = nullptr;
    p->transparency = nullptr;
    p->palette_count = 0;
    p->transparent_count = 0;
}

// Looks the file up under the running driver's name. The checks on Machine matter because
// artwork_read_screen_rect gets here without testing it. The caller closes the returned handle.
static FakeFileHandle *open_artwork(const char *filename)
{
    char name[1024];
    artwork_file_name(filename, name, sizeof name);
    const char *game = (Machine && Machine->driver && Machine->driver->name) ? Machine->driver->name : "";
    FakeFileHandle *f = osd_fopen(game, name, FT_ARTWORK, 0);
    if (!f)
        error_log_printf("Unable to open PNG %s\n", filename ? filename : "");
    return f;
}

// On success the caller owns *bitmap, *alpha when it isn't null, and the palette and transparency
// left in p; the image data is already freed. On failure both bitmaps are null. Pixels are palette
// numbers on an 8-bit screen and cube indices otherwise, with p's palette replaced by the cube to
// match.
int artwork_read_png(const char *filename, PixelBitmap **bitmap, PixelBitmap **alpha,
                     PngInfo *p)
{
    *bitmap = nullptr;
    *alpha = nullptr;
    std::memset(p, 0, sizeof *p);
    FakeFileHandle *f = open_artwork(filename);
    if (!f)
        return 0;
    const int parsed = png_parse_file(f, p);
    osd_file_close(f);
    if (!parsed)
        return 0;

    const int depth = artwork_screen_depth();
    // Each refusal just logs its reason and leaves this flag set, so the buffers are released in
    // one place below.
    bool refused = true;
    if (p->bit_depth > 8) {
        error_log_printf("Unsupported bit depth %i (8 bit max.)\n", p->bit_depth);
    } else if (p->interlace_method != 0) {
        error_log_printf("Interlace unsupported\n");
    } else if (depth == 8 && p->color_type != 3) {
        error_log_printf("Use 8bit artwork for 8bpp modes. Artwork disabled.\n");
    } else if (p->color_type != 2 && p->color_type != 3 && p->color_type != 6) {
        error_log_printf("Unsupported color type %i \n", p->color_type);
    } else if (p->color_type != 3 && p->bit_depth != 8) {
        // RGB rows below 8 bits per channel are packed: reading them 3 or 4 bytes per pixel
        // would run past each row.
        error_log_printf("Unsupported bit depth %i for color type %i\n", p->bit_depth,
                         p->color_type);
    } else if (p->color_type == 3 && (!p->palette || p->palette_count == 0)) {
        error_log_printf("Palette image without a palette\n");
    } else {
        refused = false;
    }
    if (refused) {
        png_free_all(p);
        return 0;
    }

    const int w = (int)p->width, h = (int)p->height;
    if (p->color_type == 3) {
        if (!png_unpack_pixels(p)) {
            png_free_all(p);
            return 0;
        }
        // Every pixel must name a colour of the palette: the palette and the pens are read
        // through it.
        const size_t count = (size_t)p->width * p->height;
        for (size_t i = 0; i < count; i++) {
            if (p->image[i] >= p->palette_count) {
                error_log_printf("Pixel value %d past the palette of %u colors\n", p->image[i],
                                 (unsigned)p->palette_count);
                png_free_all(p);
                return 0;
            }
        }
        png_drop_unused_pens(p);
        *bitmap = bitmap_create_oriented(w, h);
        if (!*bitmap) {
            error_log_printf("Unable to allocate memory for artwork\n");
            png_free_all(p);
            return 0;
        }
        // An 8-bit screen keeps the image's own colour numbers and palette. No alpha bitmap is
        // made, though p's transparency table stays for the caller.
        if (depth == 8) {
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    artwork_plot(*bitmap, x, y, p->image[(size_t)y * w + x]);
        } else {
            u8 *cube = artwork_make_cube();
            if (p->transparency && p->transparent_count)
                *alpha = bitmap_create_oriented(w, h);
            if (!cube || (p->transparency && p->transparent_count && !*alpha)) {
                error_log_printf("Unable to allocate memory for artwork\n");
                std::free(cube);
                bitmap_destroy(*bitmap);
                bitmap_destroy(*alpha);
                *bitmap = *alpha = nullptr;
                png_free_all(p);
                return 0;
            }
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const int index = p->image[(size_t)y * w + x];
                    const u8 *c = p->palette + 3 * index;
                    artwork_plot(*bitmap, x, y, (u32)artwork_cube_index(c[0], c[1], c[2]));
                    // A PNG transparency table may be shorter than the palette; entries past its
                    // end are opaque, hence 255.
                    if (*alpha)
                        artwork_plot(*alpha, x, y,
                                     (u32)index < p->transparent_count ? p->transparency[index] : 255);
                }
            }
            // The image's palette can go only now, because the loop above read its colours through
            // c. From here on the pixels are cube indices, so the cube has to take its place.
            std::free(p->palette);
            p->palette = cube;
            p->palette_count = 32768;
        }
    } else {
        const int bpp = p->color_type == 6 ? 4 : 3;
        u8 *cube = artwork_make_cube();
        *bitmap = bitmap_create_oriented(w, h);
        if (p->color_type == 6)
            *alpha = bitmap_create_oriented(w, h);
        if (!cube || !*bitmap || (p->color_type == 6 && !*alpha)) {
            error_log_printf("Unable to allocate memory for artwork\n");
            std::free(cube);
            bitmap_destroy(*bitmap);
            bitmap_destroy(*alpha);
            *bitmap = *alpha = nullptr;
            png_free_all(p);
            return 0;
        }
        // RGB pixels carry their own colours, so any palette or transparency table that came with
        // the file is dropped in favour of the cube and, for RGBA, the alpha bitmap.
        std::free(p->palette);
        std::free(p->transparency);
        p->transparency = nullptr;
        p->transparent_count = 0;
        p->palette = cube;
        p->palette_count = 32768;
        for (int y = 0; y < h; y++) {
            // Rows are found through row_bytes and pixels through bpp, with bpp 3 for RGB and 4
            // for RGBA. The fourth byte is read only when *alpha exists, which here means RGBA.
            const u8 *row = p->image + (size_t)y * p->row_bytes;
            for (int x = 0; x < w; x++) {
                const u8 *px = row + (size_t)x * bpp;
                artwork_plot(*bitmap, x, y, (u32)artwork_cube_index(px[0], px[1], px[2]));
                if (*alpha)
                    artwork_plot(*alpha, x, y, px[3]);
            }
        }
    }
    std::free(p->image);
    p->image = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Records

int artwork_alloc_bitmaps(int width, int height, Artwork **out)
{
    *out = nullptr;
    // Zeroed memory leaves every pointer null until it is filled, so a failure at any later step
    // can hand the half-built record to artwork_release.
    Artwork *a = static_cast<Artwork *>(std::calloc(1, sizeof(Artwork)));
    if (!a) {
        error_log_printf("Not enough memory for artwork!\n");
        return 0;
    }
    a->index_bitmap = artwork_create_bitmap(width, height);
    a->alpha_bitmap = artwork_create_bitmap(width, height);
    a->pen_bitmap = artwork_create_bitmap(width, height);
    a->pen_bitmap_full = artwork_create_bitmap(width, height);
    if (!a->index_bitmap || !a->alpha_bitmap || !a->pen_bitmap || !a->pen_bitmap_full) {
        error_log_printf("Not enough memory for artwork!\n");
        artwork_release(&a);
        return 0;
    }
    // Pixels that scaling doesn't reach, and images without alpha, keep these zeros.
    artwork_fill(a->index_bitmap, 0);
    artwork_fill(a->alpha_bitmap, 0);
    // The shade table has a row of 256 brightness levels for each of 256 colours, read as index *
    // 256 + brightness. The brightness table has one entry for every 16-bit pen value.
    // overlay_colors has one entry per pixel, row by row in the bitmap's own coordinates.
    a->shade_table = static_cast<u16 *>(std::calloc(65536, sizeof(u16)));
    a->brightness = static_cast<u8 *>(std::calloc(65536, 1));
    a->overlay_colors = static_cast<u64 *>(std::calloc((size_t)width * height, sizeof(u64)));
    if (!a->shade_table || !a->brightness || !a->overlay_colors) {
        error_log_printf("Not enough memory.\n");
        artwork_release(&a);
        return 0;
    }
    *out = a;
    return 1;
}

// Releases the record with everything it owns, the palette and transparency taken over from the
// PNG included, and clears the caller's pointer. An empty slot is accepted.
void artwork_release(Artwork **artwork)
{
    Artwork *a = *artwork;
    if (!a)
        return;
    bitmap_destroy(a->pen_bitmap);
    bitmap_destroy(a->pen_bitmap_full);
    bitmap_destroy(a->alpha_bitmap);
    bitmap_destroy(a->index_bitmap);
    std::free(a->index_palette);
    std::free(a->transparency);
    std::free(a->brightness);
    std::free(a->overlay_colors);
    std::free(a->shade_table);
    std::free(a);
    *artwork = nullptr;
}

// Scales src into dest by 16.16 steps: dest (x, y) takes src ((x * sx) >> 16, (y * sy) >> 16);
// destination pixels whose source lies outside src are left as they are.
static void scale_into(PixelBitmap *dest, const PixelBitmap *src, u32 sx, u32 sy)
{
    // With sx = 32768, a half step, dest column 5 takes source column (5 * 32768) >> 16 = 2.
    // Source positions only grow along a row or column, so the first one outside ends the loop.
    // Whole pixels are copied without blending, since averaging two colour numbers would name an
    // unrelated colour.
    for (int y = 0; y < dest->height; y++) {
        const u64 ry = ((u64)y * sy) >> 16;
        if (ry >= (u64)src->height)
            break;
        for (int x = 0; x < dest->width; x++) {
            const u64 rx = ((u64)x * sx) >> 16;
            if (rx >= (u64)src->width)
                break;
            artwork_put(dest, x, y, artwork_get(src, (int)rx, (int)ry));
        }
    }
}

// Width and height are in screen-bitmap coordinates. *out is set only after everything has
// succeeded. When artwork is switched off or the depth isn't supported, the function returns
// before touching *out.
void artwork_read(const char *filename, int first_pen, int pen_count, int width, int height,
                  Artwork **out)
{
    if (!core_options.artwork || !Machine)
        return;
    if (!artwork_depth_supported())
        return;
    // The old artwork goes first, so a failed load leaves the slot empty instead of showing the
    // previous picture.
    artwork_release(out);

    PngInfo p;
    PixelBitmap *image = nullptr, *alpha = nullptr;
    if (!artwork_read_png(filename, &image, &alpha, &p))
        return;
    Artwork *a = nullptr;
    if (!artwork_alloc_bitmaps(width, height, &a)) {
        bitmap_destroy(image);
        bitmap_destroy(alpha);
        png_free_all(&p);
        return;
    }
    // Ownership of the palette and transparency moves into the record here; p's pointers are
    // cleared to mark that. Failures before this point free them through p, later ones through
    // artwork_release.
    a->first_pen = first_pen;
    a->color_count = (int)p.palette_count;
    a->index_palette = p.palette;
    a->transparent_count = (int)p.transparent_count;
    a->transparency = p.transparency;
    p.palette = nullptr;
    p.transparency = nullptr;

    // An image read on a 16-bit screen always counts 32768 colours, the size of the cube, so
    // pen_count must be at least that there. On an 8-bit screen it is the count left in the
    // image's palette.
    if (a->color_count > pen_count) {
        error_log_printf("Too many colors in artwork.\n");
        error_log_printf("Colors found: %d\tMax Allowed: %d\n", a->color_count, pen_count);
        artwork_release(&a);
        bitmap_destroy(image);
        bitmap_destroy(alpha);
        return;
    }

    // The steps are worked out in game coordinates; under ORIENT_SWAP_XY the bitmap's columns
    // run along the game's y, so the two factors exchange.
    int game_w, game_h;
    artwork_game_size(a->index_bitmap, &game_w, &game_h);
    // The step is source size over destination size in 16.16: a 320-pixel image on a 640-pixel
    // game width gives (320 << 16) / 640 = 32768. The 64-bit shift keeps large widths from
    // overflowing.
    u32 sx = (u32)(((u64)p.width << 16) / (u64)game_w);
    u32 sy = (u32)(((u64)p.height << 16) / (u64)game_h);
    if (Machine->orientation & ORIENT_SWAP_XY)
        std::swap(sx, sy);
    scale_into(a->index_bitmap, image, sx, sy);
    bitmap_destroy(image);
    if (alpha) {
        scale_into(a->alpha_bitmap, alpha, sx, sy);
        bitmap_destroy(alpha);
    }

    // Colours past the cube on 8-bit screens are impossible (an 8-bit screen takes palette
    // images only), so every shade entry names the colour itself until overlay pens replace it.
    artwork_take_pens(a, first_pen, artwork_screen_depth() == 8);
    *out = a;
}

// Returns 1 only when the game can modify its palette and the artwork's colours were put into it.
// Otherwise it returns 0 with pen_bitmap not yet filled, and a refresh function has to do that
// later.
int artwork_take_pens(Artwork *a, int first_pen, bool eight_bit)
{
    // Each colour's row holds the same number at all brightness levels: with first_pen 16, colour
    // 3 fills entries 768 to 1023 with 19. The limit of 256 rows is the table's size.
    if (eight_bit)
        for (int i = 0; i < std::min(a->color_count, 256); i++)
            for (int b = 0; b < 256; b++)
                a->shade_table[i * 256 + b] = (u16)(first_pen + i);
    if (!Machine->config || !(Machine->config->video_flags & VIDEO_MODIFIES_PALETTE))
        return 0;
    for (int k = 0; k < a->color_count; k++) {
        const u8 *c = a->index_palette + 3 * k;
        palette_change_color(first_pen + k, c[0], c[1], c[2]);
    }
    // The new colours are applied before artwork_apply_pens, which looks its pens up in
    // Machine->pens.
    palette_apply_changes();
    artwork_apply_pens(a);
    return 1;
}

// Needs the screen bitmap to exist, since its size becomes the artwork's size; before that the
// call does nothing.
void artwork_read_screen_sized(Artwork **out, const char *filename, int first_pen, int pen_count)
{
    if (!Machine || !Machine->screen_bitmap)
        return;
    artwork_read(filename, first_pen, pen_count, Machine->screen_bitmap->width,
                 Machine->screen_bitmap->height, out);
}

void artwork_read_sized(Artwork **out, const char *filename, int first_pen, int pen_count,
                        int width, int height)
{
    artwork_read(filename, first_pen, pen_count, width, height, out);
}

// Creates artwork_bitmap at width x height (screen-bitmap coordinates); on failure both
// artworks are released.
int artwork_create_output(int width, int height)
{
    // The old bitmap is destroyed first, and the pointer is overwritten straight away, with null
    // if creation fails. Attaching a second artwork therefore simply replaces the output.
    bitmap_destroy(artwork_bitmap);
    artwork_bitmap = artwork_create_bitmap(width, height);
    if (artwork_bitmap)
        return 1;
    artwork_release(&artwork_backdrop);
    artwork_release(&artwork_overlay);
    error_log_printf("Not enough memory for artwork!\n");
    return 0;
}

void backdrop_attach(const char *filename, int first_pen, int pen_count)
{
    artwork_read_screen_sized(&artwork_backdrop, filename, first_pen, pen_count);
    // A failed read leaves the pointer null, so no output bitmap is made for it.
    if (artwork_backdrop)
        artwork_create_output(artwork_backdrop->index_bitmap->width,
                              artwork_backdrop->index_bitmap->height);
}

void overlay_attach(const char *filename, int first_pen, int pen_count)
{
    artwork_read_screen_sized(&artwork_overlay, filename, first_pen, pen_count);
    if (artwork_overlay)
        artwork_create_output(Machine->screen_bitmap->width, Machine->screen_bitmap->height);
}

// ---------------------------------------------------------------------------------------------
// Pens

void artwork_apply_pens(Artwork *a)
{
    // Pens are cut to the width of a pixel in this bitmap.
    const u32 mask = a->pen_bitmap->depth == 8 ? 0xFFu : 0xFFFFu;
    for (int y = 0; y < a->pen_bitmap->height; y++)
        for (int x = 0; x < a->pen_bitmap->width; x++)
            artwork_put(a->pen_bitmap, x, y,
                        artwork_pen(a->first_pen + (int)artwork_get(a->index_bitmap, x, y)) & mask);
}

// Fills the table by pen value, not by colour number, so that a screen pixel can be looked up
// directly.
void artwork_pen_brightness(Artwork *a)
{
    if (!Machine || !Machine->pens || !Machine->config)
        return;
    int count = (int)std::min<u32>(Machine->config->total_colors, 65536);
    count = std::min(count, artwork_screen_depth() == 8 ? 256 : 65536);
    // Counting down lets the lowest colour number win when several share a pen: if colours 3 and
    // 40 both use pen 7, 40 writes first and 3 overwrites it.
    for (int i = count - 1; i >= 0; i--) {
        u8 r, g, b;
        const u32 pen = Machine->pens[i];
        osd_read_pen_rgb(pen, &r, &g, &b);
        a->brightness[pen & 0xFFFF] = (u8)artwork_brightness_of(r, g, b);
    }
}

void backdrop_refresh_pens(void)
{
    if (!artwork_backdrop)
        return;
    artwork_apply_pens(artwork_backdrop);
    artwork_pen_brightness(artwork_backdrop);
}

// On 8-bit screens this only looks up pens. On deeper ones it prepares, for each pixel, a packed
// colour for overlay_compose to brighten, a pen dimmed by alpha and a pen at full value. It must
// run again after the palette, index_bitmap or alpha_bitmap changes.
void overlay_refresh_pens(void)
{
    Artwork *a = artwork_overlay;
    if (!a)
        return;
    if (a->pen_bitmap->depth == 8) {
        artwork_apply_pens(a);
    } else {
        const int width = a->pen_bitmap->width;
        for (int y = 0; y < a->pen_bitmap->height; y++) {
            for (int x = 0; x < width; x++) {
                const int alpha = (int)artwork_get(a->alpha_bitmap, x, y);
                u8 r, g, b;
                osd_read_pen_rgb(artwork_pen(a->first_pen + (int)artwork_get(a->index_bitmap, x, y)),
                                 &r, &g, &b);
                // m is the strongest channel and v is that channel scaled by alpha. For colour
                // (200, 100, 0) with alpha 128, m = 200 and v = 200 * 128 / 255 = 100. They are
                // packed above the three channels, m from bit 32 and v from bit 24, where
                // overlay_compose unpacks them.
                const u64 m = std::max(r, std::max(g, b));
                const u64 v = m * (u64)alpha / 255;
                a->overlay_colors[(size_t)y * width + x] =
                    (m << 32) | (v << 24) | ((u64)r << 16) | ((u64)g << 8) | b;
                float h, s, val, fr, fg, fb;
                // Working in HSV changes the brightness while hue and saturation stay. The same
                // (200, 100, 0) at alpha 128 gives about (100, 50, 0) for pen_bitmap, and about
                // (255, 127, 0) for pen_bitmap_full, which ignores alpha.
                artwork_rgb_to_hsv(r / 255.0f, g / 255.0f, b / 255.0f, &h, &s, &val);
                artwork_hsv_to_rgb(h, s, val * (float)alpha / 255.0f, &fr, &fg, &fb);
                artwork_put(a->pen_bitmap, x, y,
                            artwork_pen(a->first_pen +
                                        artwork_cube_index((int)(fr * 255), (int)(fg * 255),
                                                           (int)(fb * 255))) & 0xFFFF);
                artwork_hsv_to_rgb(h, s, 1.0f, &fr, &fg, &fb);
                artwork_put(a->pen_bitmap_full, x, y,
                            artwork_pen(a->first_pen +
                                        artwork_cube_index((int)(fr * 255), (int)(fg * 255),
                                                           (int)(fb * 255))) & 0xFFFF);
            }
        }
    }
    artwork_pen_brightness(a);
}

void artwork_refresh_pens(void)
{
    backdrop_refresh_pens();
    overlay_refresh_pens();
}

// ---------------------------------------------------------------------------------------------
// Composition

static void copy_pens(PixelBitmap *dest, const PixelBitmap *src)
{
    // Copies just the area both bitmaps share, at 1 byte per pixel for depth 8 and 2 otherwise.
    // Bitmaps of different depths are left alone, as a raw copy would misread the pixels.
    const int w = std::min(dest->width, src->width), h = std::min(dest->height, src->height);
    const size_t bytes = (size_t)w * (dest->depth == 8 ? 1 : 2);
    if (dest->depth != src->depth)
        return;
    for (int y = 0; y < h; y++)
        std::memcpy(dest->line[y], src->line[y], bytes);
}

static bool modifies_palette(void)
{
    return Machine && Machine->config && (Machine->config->video_flags & VIDEO_MODIFIES_PALETTE);
}

// Starts from the backdrop and lets a game pixel through only where it is strictly brighter:
// brightness 120 over 80 shows the game, while equal values keep the backdrop.
void backdrop_compose(PixelBitmap *dest, PixelBitmap *screen)
{
    Artwork *a = artwork_backdrop;
    if (!a || !dest || !screen || dest->depth != screen->depth)
        return;
    // A game that changes its palette can alter a pen's colour between frames, so the brightness
    // table is rebuilt on each call; for other games the last refresh still holds.
    if (modifies_palette())
        artwork_pen_brightness(a);
    copy_pens(dest, a->pen_bitmap);
    const int w = std::min({dest->width, screen->width, a->pen_bitmap->width});
    const int h = std::min({dest->height, screen->height, a->pen_bitmap->height});
    const u8 *bright = a->brightness;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const u32 s = artwork_get(screen, x, y);
            if (bright[s & 0xFFFF] > bright[artwork_get(a->pen_bitmap, x, y) & 0xFFFF])
                artwork_put(dest, x, y, s);
        }
}

// Chooses one of four ways to merge, by depth, by the vector flag on 8-bit screens and by
// first_pen on deeper ones. All of them read the game picture from screen and stay within the area
// common to the three bitmaps.
void overlay_compose(PixelBitmap *dest, PixelBitmap *screen)
{
    Artwork *a = artwork_overlay;
    if (!a || !dest || !screen || dest->depth != screen->depth)
        return;
    if (modifies_palette())
        artwork_pen_brightness(a);
    const int w = std::min({dest->width, screen->width, a->pen_bitmap->width});
    const int h = std::min({dest->height, screen->height, a->pen_bitmap->height});
    const u8 *bright = a->brightness;
    const u32 black = artwork_pen(0);
    if (dest->depth == 8) {
        // Vector games on 8 bits show the overlay everywhere and redraw only lit pixels, through
        // the shade table. Its entries are colour numbers, so artwork_pen must still turn them
        // into pens.
        if (Machine->config && (Machine->config->video_flags & VF_VECTOR)) {
            copy_pens(dest, a->pen_bitmap);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const int b = bright[artwork_get(screen, x, y) & 0xFF];
                    if (b > 0) {
                        const u32 index = artwork_get(a->index_bitmap, x, y) & 0xFF;
                        artwork_put(dest, x, y, artwork_pen(a->shade_table[index * 256 + b]));
                    }
                }
        } else {
            // Here the overlay acts as a coloured filter with two states: black game pixels stay
            // black, and any other takes the overlay's pen whatever its own brightness.
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    artwork_put(dest, x, y,
                                artwork_get(screen, x, y) == (black & 0xFF)
                                    ? black
                                    : artwork_get(a->pen_bitmap, x, y));
        }
        return;
    }
    // Artwork whose pens start at 2 needs no brightness: black game pixels show the alpha-dimmed
    // pen and all others the full-value one, both prepared by overlay_refresh_pens.
    if (a->first_pen == 2) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                artwork_put(dest, x, y,
                            artwork_get(screen, x, y) == (black & 0xFFFF)
                                ? artwork_get(a->pen_bitmap, x, y)
                                : artwork_get(a->pen_bitmap_full, x, y));
        return;
    }
    copy_pens(dest, a->pen_bitmap);
    // Must be the width overlay_refresh_pens used to fill overlay_colors; the clipped w could be
    // smaller and would shift every row.
    const int stride = a->pen_bitmap->width;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int b = bright[artwork_get(screen, x, y) & 0xFFFF];
            if (b <= 0)
                continue;
            const u64 c = a->overlay_colors[(size_t)y * stride + x];
            const int m = (int)((c >> 32) & 0xFF), v = (int)((c >> 24) & 0xFF);
            const int r = (int)((c >> 16) & 0xFF), g = (int)((c >> 8) & 0xFF), bl = (int)(c & 0xFF);
            // Brightness moves the strongest channel from v, for an unlit pixel, up to 255. With v
            // = 100 and b = 128, t = 100 + 155 * 128 / 255 = 177. Scaling (200, 100, 0) by t / m
            // with m = 200 then gives (177, 88, 0).
            const int t = v + (255 - v) * b / 255;
            int index;
            // A black overlay pixel has m = 0 and can't be divided by it, so it becomes a grey of
            // level t. In the other branch m is the largest channel, so no result exceeds t.
            if (r == 0 && g == 0 && bl == 0)
                index = artwork_cube_index(t, t, t);
            else
                index = artwork_cube_index(r * t / m, g * t / m, bl * t / m);
            artwork_put(dest, x, y, artwork_pen(a->first_pen + index) & 0xFFFF);
        }
}

// The last argument is ignored because both steps rebuild their whole area on every call. The
// overlay comes second, so its pixels are the ones that remain where both write.
void artwork_compose(PixelBitmap *dest, PixelBitmap *screen, int /*full_refresh*/)
{
    if (artwork_backdrop)
        backdrop_compose(dest, screen);
    if (artwork_overlay)
        overlay_compose(dest, screen);
}

void artwork_shutdown(void)
{
    if (artwork_backdrop || artwork_overlay || artwork_bitmap) {
        bitmap_destroy(artwork_bitmap);
        // Cleared so that a later artwork_create_output doesn't destroy the same bitmap twice.
        artwork_bitmap = nullptr;
    }
    artwork_release(&artwork_backdrop);
    artwork_release(&artwork_overlay);
}

// Reads only the size and screen position from the file, so it works without a screen or a
// supported depth. rect receives width and height, then the four screen values in the order the
// PNG reader stored them. On a 0 return rect is unchanged.
int artwork_read_screen_rect(const char *filename, int rect[6])
{
    if (!core_options.artwork)
        return 0;
    FakeFileHandle *f = open_artwork(filename);
    if (!f)
        return 0;
    PngInfo p;
    std::memset(&p, 0, sizeof p);
    const int found = png_parse_file_screen(f, &p);
    osd_file_close(f);
    if (!found)
        return 0;
    rect[0] = (int)p.width;
    rect[1] = (int)p.height;
    for (int i = 0; i < 4; i++)
        rect[2 + i] = p.screen[i];
    return 1;
}
