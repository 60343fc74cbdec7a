// Overlays built from a driver's list of coloured rectangles and circles, merged like stacked
// coloured film, and the shades that light a vector game's overlay by the beam's brightness.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "video/artwork.h"
#include "video/artwork_internal.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"

namespace {

// An 8-bit overlay holds at most 255 colours: 0xFF is the mask value of copied circles.
constexpr int OVERLAY_MAX_COLORS_8 = 255;

// Turns an element's alpha into the 0 to 255 range that the one-byte transparency table can hold:
// 0xFFFF gives 24, 300 gives 255 and 100 stays 100.
int element_alpha(u16 alpha)
{
    if (alpha == 0xFFFF)
        return 24;
    return alpha > 255 ? 255 : alpha;
}

// The value has all bits of a pixel set, 8 or 16 of them. It marks the pixels outside a copied
// circle's disc.
u32 mask_value(void) { return artwork_screen_depth() == 8 ? 0xFFu : 0xFFFFu; }

void too_many_colors(int found, int allowed)
{
    error_log_printf("Too many colors in overlay.\n");
    error_log_printf("Colors found: %d\tMax Allowed: %d\n", found, allowed);
}

// The colour index of (r, g, b) at an alpha: on 8-bit screens the first matching entry or a new
// one; -1 when the 8-bit table is full.
int color_index(Artwork *a, int r, int g, int b, int alpha)
{
    // Deeper screens compute the index straight from the colour. The alpha plays no part there and
    // the table cannot fill up.
    if (a->pen_bitmap->depth != 8)
        return artwork_cube_index(r, g, b);
    for (int i = 0; i < a->color_count; i++) {
        const u8 *c = a->index_palette + 3 * i;
        // Below 255 the transparency must match as well, so one red at alphas 24 and 100 takes two
        // entries. From 255 up the colour alone decides.
        if (c[0] == r && c[1] == g && c[2] == b && (alpha >= 255 || a->transparency[i] == alpha))
            return i;
    }
    if (a->color_count >= OVERLAY_MAX_COLORS_8)
        return -1;
    const int i = a->color_count++;
    a->index_palette[3 * i + 0] = (u8)r;
    a->index_palette[3 * i + 1] = (u8)g;
    a->index_palette[3 * i + 2] = (u8)b;
    a->transparency[i] = (u8)std::min(alpha, 255);
    // Counts the entries that are less than opaque; overlay_count_colors sizes its array by this
    // number.
    if (alpha <= 254)
        a->transparent_count++;
    return i;
}

// Gives up the backdrop together with the overlay. The output bitmap goes first, while the two
// pointers can still tell whether either layer exists.
void release_all(void)
{
    if (artwork_backdrop || artwork_overlay) {
        bitmap_destroy(artwork_bitmap);
        artwork_bitmap = nullptr;
    }
    artwork_release(&artwork_backdrop);
    artwork_release(&artwork_overlay);
}

}  // namespace

// Stretches the element list in place to a screen of width by height. The first element gives the
// size of the frame the list was drawn for, and a negative min_x ends the list.
void overlay_scale_elements(OverlayElement *elements, int width, int height)
{
    if (!elements || elements[0].min_x < 0)
        return;
    const OverlayElement &f = elements[0];
    // Avoids a division by zero below. It also leaves a list alone whose first element is a
    // circle, since a circle carries a negative marker in max_y.
    if (f.max_x + 1 <= 0 || f.max_y + 1 <= 0)
        return;
    // With swapped axes the elements' x runs along the screen's height, so the two sizes change
    // places.
    const bool swap = Machine && (Machine->orientation & ORIENT_SWAP_XY);
    // The factors are 16.16 fixed point: a frame with max_x 255 on a width of 512 gives 2.0, and x
    // 100 becomes 200. Both are taken before the loop, because f refers to the first element and
    // the loop overwrites it.
    const s64 xf = ((s64)(swap ? height : width) << 16) / (f.max_x + 1);
    const s64 yf = ((s64)(swap ? width : height) << 16) / (f.max_y + 1);
    for (OverlayElement *e = elements; e->min_x >= 0; e++) {
        e->min_x = (int)((e->min_x * xf) >> 16);
        e->max_x = (int)((e->max_x * xf) >> 16);
        e->min_y = (int)((e->min_y * yf) >> 16);
        // A negative max_y is a circle marker and must survive unchanged. The circle's radius lies
        // in max_x and was scaled with the x factor above.
        if (e->max_y >= 0)
            e->max_y = (int)((e->max_y * yf) >> 16);
    }
}

// Draws a filled disc of the given value into a new square bitmap of side 2r, with fill around it.
// The caller owns the bitmap; a radius of 0 or less gives null, as a failed allocation does.
PixelBitmap *overlay_circle_bitmap(int r, u32 value, u32 fill)
{
    PixelBitmap *bm = r > 0 ? bitmap_create_oriented(2 * r, 2 * r) : nullptr;
    if (!bm) {
        error_log_printf("Not enough memory for artwork!\n");
        return nullptr;
    }
    artwork_fill(bm, fill);
    auto span = [&](int x, int y, int n) {
        for (int k = 0; k < n; k++)
            artwork_plot(bm, x + k, y, value);
    };
    // A midpoint circle walk over one eighth of the outline: dx and dy hold twice x and y, and d
    // tells when y must step inwards. For r = 4 the eight rows come out 2, 6, 6, 8, 8, 6, 6 and 2
    // pixels wide.
    int x = 0, y = r, dx = 0, dy = 2 * r, d = 1 - r;
    while (x < y) {
        const int xn = x + 1;
        dx += 2;
        int t = dx;
        if (d >= 0) {
            y -= 1;
            dy -= 2;
            t = dx - dy;
        }
        d += t + 1;
        // Each step fills four rows by symmetry: one near the top, one near the bottom, and with x
        // and y exchanged one above and one below the middle. Later steps may widen a row that was
        // filled before.
        span(r - xn, r - y, dx);
        span(r - xn, y - 1 + r, dx);
        span(r - y, r - xn, dy);
        span(r - y, x + r, dy);
        x = xn;
    }
    return bm;
}

// Lays an element over the overlay with its corner at (x, y). Returns 1, or 0 when the colour
// table is full; the overlay is then partly merged, and overlay_create throws it away.
int overlay_blend_colors(Artwork *a, PixelBitmap *colors, PixelBitmap *alphas, int x, int y)
{
    int ew, eh, ow, oh;
    artwork_game_size(colors, &ew, &eh);
    artwork_game_size(a->index_bitmap, &ow, &oh);
    // Only the part of the element over the overlay is merged.
    const int j0 = std::max(0, -x), j1 = std::min(ew, ow - x);
    const int i0 = std::max(0, -y), i1 = std::min(eh, oh - y);
    for (int i = i0; i < i1; i++) {
        for (int j = j0; j < j1; j++) {
            // Both bitmaps hold colour indices, so the RGB values come from the table of the
            // overlay.
            const u8 *o = a->index_palette + 3 * artwork_read_pixel(a->index_bitmap, x + j, y + i);
            const u8 *e = a->index_palette + 3 * artwork_read_pixel(colors, j, i);
            // Works with the light each film takes away, 255 minus the colour, and adds the two
            // amounts. White takes away nothing, so red on white stays red.
            int r = 510 - o[0] - e[0], g = 510 - o[1] - e[1], b = 510 - o[2] - e[2];
            const int m = std::max(r, std::max(g, b));
            // When more than 255 would be taken away, all three are scaled down so that the
            // largest becomes 248. Red on green gives 255, 255, 510, then 124, 124, 248, and so
            // the colour (131, 131, 7).
            if (m > 255) {
                r = r * 248 / m;
                g = g * 248 / m;
                b = b * 248 / m;
            }
            // The alphas add up and stop at 255: 200 and 100 give 255.
            const int alpha = std::min(255, (int)artwork_read_pixel(alphas, j, i) +
                                                (int)artwork_read_pixel(a->alpha_bitmap, x + j, y + i));
            const int index = color_index(a, 255 - r, 255 - g, 255 - b, alpha);
            if (index < 0)
                return 0;
            artwork_plot(a->index_bitmap, x + j, y + i, (u32)index);
            artwork_plot(a->alpha_bitmap, x + j, y + i, (u32)alpha);
        }
    }
    return 1;
}

// Builds artwork_overlay anew from a list that ends at a negative min_x. The artwork functions
// work on a half-built overlay here, so the failures after both allocations go through
// release_all.
void overlay_create(const OverlayElement *elements, int first_pen, int pen_count)
{
    if (!Machine || !Machine->screen_bitmap || !elements)
        return;
    if (!artwork_depth_supported())
        return;
    artwork_release(&artwork_overlay);
    const int sw = Machine->screen_bitmap->width, sh = Machine->screen_bitmap->height;
    if (!artwork_alloc_bitmaps(sw, sh, &artwork_overlay))
        return;
    if (!artwork_create_output(sw, sh))
        return;
    Artwork *a = artwork_overlay;
    a->first_pen = first_pen;
    const bool eight = artwork_screen_depth() == 8;
    const u32 mask = mask_value();
    int background;
    if (eight) {
        a->index_palette = static_cast<u8 *>(std::calloc(256, 3));
        a->transparency = static_cast<u8 *>(std::calloc(256, 1));
        if (!a->index_palette || !a->transparency) {
            error_log_printf("Not enough memory for overlay!\n");
            release_all();
            return;
        }
        // Entry 0 is white with alpha 0, a clear film. It covers the overlay wherever no element
        // lies, and it counts as one colour and one transparent colour.
        a->index_palette[0] = a->index_palette[1] = a->index_palette[2] = 255;
        a->transparency[0] = 0;
        a->color_count = 1;
        a->transparent_count = 1;
        background = 0;
    } else {
        a->index_palette = artwork_make_cube();
        if (!a->index_palette) {
            error_log_printf("Unable to allocate memory for artwork\n");
            release_all();
            return;
        }
        a->color_count = 32768;
        // The last of the 32768 cube entries plays the part that entry 0 has on 8 bits.
        background = 0x7FFF;
    }
    artwork_fill(a->index_bitmap, (u32)background);
    artwork_fill(a->alpha_bitmap, 0);

    int ow, oh;
    artwork_game_size(a->index_bitmap, &ow, &oh);
    for (const OverlayElement *e = elements; e->min_x >= 0; e++) {
        const int alpha = element_alpha(e->alpha);
        // The colour is looked up before any clipping, so on 8 bits even an element wholly off the
        // overlay can take a table entry.
        const int index = color_index(a, e->red, e->green, e->blue, alpha);
        if (index < 0) {
            too_many_colors(a->color_count + 1, std::min(pen_count, OVERLAY_MAX_COLORS_8));
            release_all();
            return;
        }
        PixelBitmap *colors = nullptr, *alphas = nullptr;
        // The outcome of the merge: 1 for done, 0 for a full colour table, -1 for lack of memory.
        int ok = 1;
        if (e->max_y >= 0) {
            // A rectangle, cut to the overlay first so that a huge one costs nothing.
            const int x0 = std::max(e->min_x, 0), x1 = std::min(e->max_x, ow - 1);
            const int y0 = std::max(e->min_y, 0), y1 = std::min(e->max_y, oh - 1);
            if (x1 < x0 || y1 < y0)
                continue;
            colors = bitmap_create_oriented(x1 - x0 + 1, y1 - y0 + 1);
            alphas = bitmap_create_oriented(x1 - x0 + 1, y1 - y0 + 1);
            if (colors && alphas) {
                artwork_fill(colors, (u32)index);
                artwork_fill(alphas, (u32)alpha);
                ok = overlay_blend_colors(a, colors, alphas, x0, y0);
            } else {
                error_log_printf("Not enough memory for artwork!\n");
                ok = -1;
            }
        } else if (e->max_y == OVERLAY_BLENDED_CIRCLE || e->max_y == OVERLAY_COPIED_CIRCLE) {
            const int r = e->max_x;
            if (r <= 0)
                continue;
            if (e->max_y == OVERLAY_BLENDED_CIRCLE) {
                // Around the disc the colour is the background and the alpha 0, which the blend
                // leaves as it finds, so the square's corners do not show.
                colors = overlay_circle_bitmap(r, (u32)index, (u32)background);
                alphas = colors ? overlay_circle_bitmap(r, (u32)alpha, 0) : nullptr;
                if (colors && alphas)
                    ok = overlay_blend_colors(a, colors, alphas, e->min_x - r, e->min_y - r);
                else
                    ok = -1;
            } else {
                // Copied: the disc replaces what lies under it, colour and alpha alike (an
                // opaque alpha equals the mask value on 8 bits, so the disc itself decides).
                colors = overlay_circle_bitmap(r, (u32)index, mask);
                if (colors) {
                    for (int i = 0; i < 2 * r; i++)
                        for (int j = 0; j < 2 * r; j++) {
                            if (artwork_read_pixel(colors, j, i) == mask)
                                continue;
                            const int tx = e->min_x - r + j, ty = e->min_y - r + i;
                            if (tx < 0 || ty < 0 || tx >= ow || ty >= oh)
                                continue;
                            artwork_plot(a->index_bitmap, tx, ty, (u32)index);
                            artwork_plot(a->alpha_bitmap, tx, ty, (u32)alpha);
                        }
                } else {
                    ok = -1;
                }
            }
        }
        // Freed before the outcome is judged, so that the failure returns below leave no element
        // bitmap behind.
        bitmap_destroy(colors);
        bitmap_destroy(alphas);
        if (ok == 0) {
            too_many_colors(a->color_count + 1, std::min(pen_count, OVERLAY_MAX_COLORS_8));
            release_all();
            return;
        }
        if (ok < 0) {
            release_all();
            return;
        }
    }

    // On deeper screens color_count is 32768, so the caller must grant at least that many pens
    // there.
    if (a->color_count > pen_count) {
        too_many_colors(a->color_count, pen_count);
        release_all();
        return;
    }
    if (artwork_take_pens(a, first_pen, eight))
        overlay_refresh_pens();
}

// Decides how many shades each transparent colour gets, in proportion to the pixels it covers. The
// caller frees the array; null means no memory or no pens left.
int *overlay_count_colors(Artwork *a, int pen_count)
{
    // At least one element is asked for, since an allocation of zero bytes may return null and
    // would look like a failure.
    int *counts = static_cast<int *>(std::calloc((size_t)std::max(a->transparent_count, 1), sizeof(int)));
    if (!counts) {
        error_log_printf("Not enough memory!\n");
        return nullptr;
    }
    long total = 0;
    for (int y = 0; y < a->index_bitmap->height; y++)
        for (int x = 0; x < a->index_bitmap->width; x++) {
            const int v = (int)artwork_get(a->index_bitmap, x, y);
            if (v < a->transparent_count) {
                counts[v]++;
                total++;
            }
        }
    int reserve = 3;
    // Three shades are set aside per transparent colour if the pens allow it. With 256 pens, 10
    // colours and 9 of them transparent, 256 - 10 - 27 = 219 pens remain, so the reserve stays 3.
    if (pen_count - a->color_count - 3 * a->transparent_count < 0) {
        reserve = 0;
        error_log_printf("Too many colors in overlay. Vector colors may be wrong.\n");
    }
    const int available = pen_count - (a->color_count - a->transparent_count) -
                          reserve * a->transparent_count;
    if (available <= 0) {
        error_log_printf("No pens left for overlay shades.\n");
        std::free(counts);
        return nullptr;
    }
    // Pixels per pen. In that example 228 pens are available, so 61440 pixels give a unit of 269,
    // and a colour covering 30720 of them gets 114 + 3 = 117 shades. With fewer pixels than pens
    // the unit is 0, and the raw pixel counts stand until the cut below.
    const long unit = total / available;
    if (unit)
        for (int i = 0; i < a->transparent_count; i++)
            counts[i] = (int)(counts[i] / unit) + reserve;
    // Every shade past the first takes a pen after the overlay's colours: cut them to the pens
    // there are.
    int spare = std::max(0, pen_count - a->color_count);
    for (int i = 0; i < a->transparent_count; i++) {
        if (counts[i] <= 1)
            continue;
        // The first shade uses the colour's own pen, hence the + 1. With 5 spare pens, counts of 4
        // and 6 become 4 and 3, and a third colour is cut to 1.
        counts[i] = std::min(counts[i], spare + 1);
        spare -= counts[i] - 1;
    }
    return counts;
}

// Writes the overlay's colours into the palette from its first pen on. On 8-bit screens it also
// adds the shades and fills shade_table, which gives a pen for each colour and beam brightness.
// Returns 0 when there is no overlay or no shades can be given.
int overlay_allocate_pens(u8 *palette, int pen_count)
{
    Artwork *a = artwork_overlay;
    if (!a || !palette)
        return 0;
    const int fp = a->first_pen;
    if (a->pen_bitmap->depth != 8) {
        std::memcpy(palette + 3 * fp, a->index_palette, 3 * (size_t)a->color_count);
        return 1;
    }
    int *counts = overlay_count_colors(a, pen_count);
    if (!counts)
        return 0;
    std::memcpy(palette + 3 * fp, a->index_palette, 3 * (size_t)a->color_count);
    auto put = [&](int entry, float h, float s, float v) {
        float r, g, b;
        artwork_hsv_to_rgb(h, s, v, &r, &g, &b);
        palette[3 * entry + 0] = (u8)(r * 255);
        palette[3 * entry + 1] = (u8)(g * 255);
        palette[3 * entry + 2] = (u8)(b * 255);
    };
    int extra = 0;
    for (int i = 0; i < a->transparent_count; i++) {
        const u8 *c = a->index_palette + 3 * i;
        float h, s, v;
        artwork_rgb_to_hsv(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, &h, &s, &v);
        // The darkest shade is the colour's brightness scaled by its transparency: alpha 51 at
        // full brightness gives 0.2.
        const float av = a->transparency[i] * v / 255.0f;
        put(fp + i, h, s, av);
        const int n = counts[i];
        if (n > 1) {
            const int base = fp + a->color_count + extra;
            // The further shades climb evenly to full brightness: from 0.2 with n = 5 they are
            // 0.4, 0.6, 0.8 and 1.0.
            for (int j = 0; j <= n - 2; j++)
                put(base + j, h, s, av + (float)(j + 1) * (1.0f - av) / (float)(n - 1));
            for (int b = 0; b < 256; b++) {
                // Splits the 256 beam levels into n bands. With n = 5, levels 0 to 51 keep the
                // colour's own pen, 52 starts the first extra shade and 255 reaches the last.
                const int k = b * n / 256;
                a->shade_table[i * 256 + b] = (u16)(k == 0 ? fp + i : base + k - 1);
            }
            // The next colour's shades follow directly. The cut in overlay_count_colors keeps the
            // sum within pen_count.
            extra += n - 1;
        } else {
            for (int b = 0; b < 256; b++)
                a->shade_table[i * 256 + b] = (u16)(fp + i);
        }
    }
    // The remaining colours do not react to the beam: all 256 levels give the same pen.
    for (int i = a->transparent_count; i < a->color_count; i++)
        for (int b = 0; b < 256; b++)
            a->shade_table[i * 256 + b] = (u16)(fp + i);
    std::free(counts);
    return 1;
}
