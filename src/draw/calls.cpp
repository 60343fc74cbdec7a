// The public drawing calls: elements, bitmap copies (plain, scrolled and rotated/zoomed), fills,
// the crosshair and the double plot. Every call takes game coordinates: positions, flips and
// clips are mapped through Machine->orientation (exchange x and y, then mirror x against the
// bitmap's width, then y against its height) before the core of the destination's depth runs.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/cpuintrf.h"
#include "draw/drawgfx.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

int screen_orientation()
{
    return Machine ? Machine->orientation : 0;
}

bool dirty_support()
{
    return Machine && Machine->config && (Machine->config->video_flags & VF_DIRTY_SUPPORT);
}

// The pen of palette colour `colour`; false when the machine has no such pen.
bool palette_pen(s32 colour, u32 *pen)
{
    if (!Machine || !Machine->pens || !Machine->config || colour < 0 ||
        (u32)colour >= Machine->config->total_colors)
        return false;
    *pen = Machine->pens[colour];
    return true;
}

// extent - size - v, kept inside the int range (positions and clips far outside the bitmap
// stay far outside it).
int mirrored(int extent, int size, int v)
{
    const s64 m = (s64)extent - size - v;
    return (int)std::clamp<s64>(m, INT32_MIN, INT32_MAX);
}

// Maps a game rectangle through the orientation onto a bitmap of w x h (bitmap axes).
ClipRect map_clip(const ClipRect &c, int o, int w, int h)
{
    ClipRect m = c;
    if (o & ORIENT_SWAP_XY)
        m = ClipRect{c.min_y, c.max_y, c.min_x, c.max_x};
    if (o & ORIENT_FLIP_X) {
        const s32 lo = m.min_x;
        m.min_x = mirrored(w, 1, m.max_x);
        m.max_x = mirrored(w, 1, lo);
    }
    if (o & ORIENT_FLIP_Y) {
        const s32 lo = m.min_y;
        m.min_y = mirrored(h, 1, m.max_y);
        m.max_y = mirrored(h, 1, lo);
    }
    return m;
}

// Maps a position (and, when invert_flips, the flips) of an item of w x h bitmap pixels onto a
// bitmap of bw x bh. Flips are exchanged with the axes.
[[gnu::always_inline]] inline void map_position(int o, int bw, int bh, int w, int h,
                                                bool invert_flips, int *x, int *y, int *flip_x,
                                                int *flip_y)
{
    if (o & ORIENT_SWAP_XY) {
        std::swap(*x, *y);
        std::swap(*flip_x, *flip_y);
    }
    if (o & ORIENT_FLIP_X) {
        *x = mirrored(bw, w, *x);
        if (invert_flips)
            *flip_x = !*flip_x;
    }
    if (o & ORIENT_FLIP_Y) {
        *y = mirrored(bh, h, *y);
        if (invert_flips)
            *flip_y = !*flip_y;
    }
}

// The element sequence shared by drawgfx, pdrawgfx and pdrawgfx_mask (and the unscaled
// zoomed calls): checks, wraps, alpha fallback, pens-used shortcut, orientation, dispatch.
// Inlined into each of the three: a call level less on the path of every element.
[[gnu::always_inline]] inline void element_call(PixelBitmap *bitmap, const GfxSet *gfx, u32 code,
                                                u32 color, int flip_x, int flip_y, int sx, int sy,
                                                const ClipRect *clip, u32 mode, s32 value,
                                                PixelBitmap *pri_bitmap, u32 pri_mask)
{
    if (!gfx) {
        ui_popup_text("drawgfx() gfx == 0");
        return;
    }
    const bool raw = mode < TRANS_MODE_COUNT && raw_mode_flags[mode];
    if (!raw && !gfx->colortable) {
        ui_popup_text("drawgfx() gfx->colortable == 0");
        return;
    }
    if (!bitmap || gfx->element_count == 0)
        return;

    // Wrapped only when out of range: a division per call is a noticeable part of a small
    // element's cost.
    if (code >= gfx->element_count)
        code %= gfx->element_count;
    if (!raw && color >= (u32)gfx->color_code_count)
        color = gfx->color_code_count > 0 ? color % (u32)gfx->color_code_count : 0;

    // Without direct colour there is no blend: the translucent pen of mode 11 shows on even
    // frames only, mode 12 draws its pens plainly.
    if (!direct_rgb_active && (mode == TRANS_ALPHA_ONE || mode == TRANS_ALPHA)) {
        if (mode == TRANS_ALPHA_ONE && (frame_number() & 1)) {
            mode = TRANS_PENS;
            value = (s32)((1u << (value & 31)) | (1u << ((value >> 8) & 31)));
        } else {
            mode = TRANS_PEN;
            value &= 0xff;
        }
    }

    // A wholly transparent element is not drawn; one without transparent pens is opaque.
    if (gfx->pens_used && (mode == TRANS_PEN || mode == TRANS_PENS)) {
        const u32 mask = mode == TRANS_PEN ? ((u32)value < 32 ? 1u << value : 0u) : (u32)value;
        const u32 used = gfx->pens_used[code];
        if ((used & ~mask) == 0)
            return;
        if ((used & mask) == 0)
            mode = TRANS_OPAQUE;
    }

    const int o = screen_orientation();
    ClipRect mapped;
    if (clip) {
        mapped = map_clip(*clip, o, bitmap->width, bitmap->height);
        clip = &mapped;
    }
    map_position(o, bitmap->width, bitmap->height, gfx_element_extent_x(gfx),
                 gfx_element_extent_y(gfx), true, &sx, &sy, &flip_x, &flip_y);

    switch (bitmap->depth) {
    case 8:
        drawgfx_to8(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                    pri_bitmap, pri_mask);
        break;
    case 15:
    case 16:
        drawgfx_to16(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                     pri_bitmap, pri_mask);
        break;
    default:
        drawgfx_to32(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                     pri_bitmap, pri_mask);
        break;
    }
}

// copybitmap's mode translation: the remapped modes become their raw forms.
void copy_mode_translate(u32 *mode, s32 *value)
{
    if (*mode == TRANS_OPAQUE) {
        *mode = TRANS_OPAQUE_RAW;
    } else if (*mode == TRANS_PEN) {
        *mode = TRANS_PEN_RAW;
    } else if (*mode == TRANS_COLOUR) {
        // The pen of a colour the palette does not hold matches no pixel: a plain copy.
        u32 pen;
        if (palette_pen(*value, &pen)) {
            *mode = TRANS_PEN_RAW;
            *value = (s32)pen;
        } else {
            *mode = TRANS_OPAQUE_RAW;
        }
    }
}

// A scroll value brought into 0 .. n - 1, or n for a negative multiple of n.
int scroll_normalise(int s, int n)
{
    if (s >= 0)
        return s % n;
    return n - (int)((-(s64)s) % n);
}

// The length of the run of equal values starting at index i.
int scroll_run(const int *values, int count, int i)
{
    int k = 1;
    while (i + k < count && values[i + k] == values[i])
        k++;
    return k;
}

} // namespace

void drawgfx(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x, int flip_y,
             int sx, int sy, const ClipRect *clip, u32 mode, s32 value)
{
    element_call(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value, nullptr, 0);
}

void pdrawgfx(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
              int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
              u32 priority_mask)
{
    element_call(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                 priority_bitmap, priority_mask | 0x80000000u);
}

void pdrawgfx_mask(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                   int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                   u32 priority_mask)
{
    element_call(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                 priority_bitmap, priority_mask);
}

void copybitmap(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                int sy, const ClipRect *clip, u32 mode, s32 value)
{
    copy_mode_translate(&mode, &value);
    copybitmap_raw(dest, source, flip_x, flip_y, sx, sy, clip, mode, value);
}

void copybitmap_raw(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                    int sy, const ClipRect *clip, u32 mode, s32 value)
{
    if (!dest || !source)
        return;
    const int o = screen_orientation();
    ClipRect mapped;
    if (clip) {
        mapped = map_clip(*clip, o, dest->width, dest->height);
        clip = &mapped;
    }
    // The source is stored in screen orientation already: only its place is mirrored.
    map_position(o, dest->width, dest->height, source->width, source->height, false, &sx, &sy,
                 &flip_x, &flip_y);
    switch (dest->depth) {
    case 8: copybitmap_to8(dest, source, flip_x, flip_y, sx, sy, clip, mode, value); break;
    case 15:
    case 16: copybitmap_to16(dest, source, flip_x, flip_y, sx, sy, clip, mode, value); break;
    default: copybitmap_to32(dest, source, flip_x, flip_y, sx, sy, clip, mode, value); break;
    }
}

void copybitmap_scroll(PixelBitmap *dest, const PixelBitmap *source, int rows,
                       const int *row_scroll, int cols, const int *col_scroll,
                       const ClipRect *clip, u32 mode, s32 value)
{
    copy_mode_translate(&mode, &value);
    copybitmap_scroll_raw(dest, source, rows, row_scroll, cols, col_scroll, clip, mode, value);
}

void copybitmap_scroll_raw(PixelBitmap *dest, const PixelBitmap *source, int rows,
                           const int *row_scroll, int cols, const int *col_scroll,
                           const ClipRect *clip, u32 mode, s32 value)
{
    if (!dest || !source)
        return;
    const bool swap = (screen_orientation() & ORIENT_SWAP_XY) != 0;
    const int sw = swap ? source->height : source->width;
    const int sh = swap ? source->width : source->height;
    const int dw = swap ? dest->height : dest->width;
    const int dh = swap ? dest->width : dest->height;
    if (sw <= 0 || sh <= 0)
        return;
    const ClipRect k = clip ? *clip : ClipRect{0, dw - 1, 0, dh - 1};
    auto copy = [&](int x, int y, const ClipRect &c) {
        copybitmap(dest, source, 0, 0, x, y, &c, mode, value);
    };

    if (rows == 0 && cols == 0) {
        copy(0, 0, k);
    } else if (rows == 0 && cols > 0 && col_scroll) {
        // Column bands scrolled vertically.
        const int cw = sw / cols;
        for (int i = 0; i < cols;) {
            const int n = scroll_run(col_scroll, cols, i);
            const int s = scroll_normalise(col_scroll[i], sh);
            ClipRect strip = k;
            strip.min_x = std::max(i * cw, k.min_x);
            strip.max_x = std::min((i + n) * cw - 1, k.max_x);
            copy(0, s, strip);
            copy(0, s - sh, strip);
            i += n;
        }
    } else if (cols == 0 && rows > 0 && row_scroll) {
        // Row bands scrolled horizontally.
        const int rh = sh / rows;
        for (int i = 0; i < rows;) {
            const int n = scroll_run(row_scroll, rows, i);
            const int s = scroll_normalise(row_scroll[i], sw);
            ClipRect strip = k;
            strip.min_y = std::max(i * rh, k.min_y);
            strip.max_y = std::min((i + n) * rh - 1, k.max_y);
            copy(s, 0, strip);
            copy(s - sw, 0, strip);
            i += n;
        }
    } else if (rows == 1 && cols == 1 && row_scroll && col_scroll) {
        // One offset each way: the source tiled over the whole destination.
        const int sx0 = scroll_normalise(row_scroll[0], sw);
        const int sy0 = scroll_normalise(col_scroll[0], sh);
        for (int x = sx0 - sw; x < dw; x += sw)
            for (int y = sy0 - sh; y < dh; y += sh)
                copy(x, y, k);
    } else if (rows == 1 && cols > 1 && row_scroll && col_scroll) {
        // One horizontal offset, column bands scrolled vertically.
        const int sx = scroll_normalise(row_scroll[0], sw);
        const int cw = sw / cols;
        for (int i = 0; i < cols;) {
            const int n = scroll_run(col_scroll, cols, i);
            const int s = scroll_normalise(col_scroll[i], sh);
            ClipRect strip = k;
            strip.min_x = std::max(i * cw + sx, k.min_x);
            strip.max_x = std::min((i + n) * cw + sx - 1, k.max_x);
            copy(sx, s, strip);
            copy(sx, s - sh, strip);
            strip.min_x = std::max(i * cw + sx - sw, k.min_x);
            strip.max_x = std::min((i + n) * cw + sx - 1 - sw, k.max_x);
            copy(sx - sw, s, strip);
            copy(sx - sw, s - sh, strip);
            i += n;
        }
    } else if (cols == 1 && rows > 1 && row_scroll && col_scroll) {
        // One vertical offset, row bands scrolled horizontally.
        const int sy = scroll_normalise(col_scroll[0], sh);
        const int rh = sh / rows;
        for (int i = 0; i < rows;) {
            const int n = scroll_run(row_scroll, rows, i);
            const int s = scroll_normalise(row_scroll[i], sw);
            ClipRect strip = k;
            strip.min_y = std::max(i * rh + sy, k.min_y);
            strip.max_y = std::min((i + n) * rh + sy - 1, k.max_y);
            copy(s, sy, strip);
            copy(s - sw, sy, strip);
            strip.min_y = std::max(i * rh + sy - sh, k.min_y);
            strip.max_y = std::min((i + n) * rh + sy - 1 - sh, k.max_y);
            copy(s, sy - sh, strip);
            copy(s - sw, sy - sh, strip);
            i += n;
        }
    }
    // Any other combination of counts draws nothing.
}

void copyrozbitmap(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                   int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                   const ClipRect *clip, u32 mode, s32 value, s32 priority)
{
    if (mode == TRANS_OPAQUE) {
        value = -1;
    } else if (mode == TRANS_COLOUR) {
        // A colour the palette does not hold has no pen: nothing is transparent.
        u32 pen;
        value = palette_pen(value, &pen) ? (s32)pen : -1;
    } else if (mode != TRANS_PEN) {
        ui_popup_text("copyrozbitmap unsupported trans %02x", mode);
        return;
    }
    if (!dest)
        return;
    switch (dest->depth) {
    case 8:
        copyrozbitmap_to8(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy,
                          wraparound, clip, TRANS_PEN, value, priority);
        break;
    case 15:
    case 16:
        copyrozbitmap_to16(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy,
                           wraparound, clip, TRANS_PEN, value, priority);
        break;
    default:
        copyrozbitmap_to32(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy,
                           wraparound, clip, TRANS_PEN, value, priority);
        break;
    }
}

void bitmap_fill(PixelBitmap *bitmap, u32 pen, const ClipRect *clip)
{
    if (!bitmap)
        return;
    int x0 = 0, x1 = bitmap->width - 1, y0 = 0, y1 = bitmap->height - 1;
    if (clip) {
        const ClipRect m = map_clip(*clip, screen_orientation(), bitmap->width, bitmap->height);
        x0 = std::max(x0, m.min_x);
        x1 = std::min(x1, m.max_x);
        y0 = std::max(y0, m.min_y);
        y1 = std::min(y1, m.max_y);
    }
    if (x0 > x1 || y0 > y1)
        return;
    if (dirty_support())
        osd_mark_dirty_blocks(x0, y0, x1, y1);

    const size_t n = (size_t)(x1 - x0 + 1);
    const int bpp = bitmap->depth == 8 ? 1 : (bitmap->depth == 15 || bitmap->depth == 16) ? 2 : 4;
    auto row = [&](int y) { return static_cast<u8 *>(bitmap->line[y]) + (size_t)x0 * bpp; };
    // One byte value gives the whole pixel: fill bytes; otherwise the first row pixel by pixel
    // and block copies of it.
    const bool bytes = bpp == 1 || (bpp == 2 && (pen & 0xff) == ((pen >> 8) & 0xff)) ||
                       (bpp == 4 && pen == 0);
    if (bytes) {
        for (int y = y0; y <= y1; y++)
            std::memset(row(y), (int)(pen & 0xff), n * bpp);
        return;
    }
    if (bpp == 2) {
        u16 *first = reinterpret_cast<u16 *>(row(y0));
        for (size_t i = 0; i < n; i++)
            first[i] = (u16)pen;
    } else {
        u32 *first = reinterpret_cast<u32 *>(row(y0));
        for (size_t i = 0; i < n; i++)
            first[i] = pen;
    }
    for (int y = y0 + 1; y <= y1; y++)
        std::memcpy(row(y), row(y0), n * bpp);
}

void crosshair_draw(PixelBitmap *bitmap, int x, int y, const ClipRect *clip)
{
    if (!bitmap || !pixel_plot || !Machine || !Machine->ui_font || !Machine->ui_font->colortable)
        return;
    const u32 pen = Machine->ui_font->colortable[1];
    // The pixel functions do not clip: the arms stay inside the clip and the bitmap, both in
    // game coordinates (a null clip is the whole bitmap).
    const bool swap = (screen_orientation() & ORIENT_SWAP_XY) != 0;
    ClipRect k{0, (swap ? bitmap->height : bitmap->width) - 1, 0,
               (swap ? bitmap->width : bitmap->height) - 1};
    if (clip) {
        k.min_x = std::max(k.min_x, clip->min_x);
        k.max_x = std::min(k.max_x, clip->max_x);
        k.min_y = std::max(k.min_y, clip->min_y);
        k.max_y = std::min(k.max_y, clip->max_y);
    }
    auto inside = [&](s64 px, s64 py) {
        return px >= k.min_x && px <= k.max_x && py >= k.min_y && py <= k.max_y;
    };
    for (int i = 1; i <= 5; i++) {
        const s64 points[4][2] = {
            {(s64)x + i, y}, {(s64)x - i, y}, {x, (s64)y + i}, {x, (s64)y - i}};
        for (const auto &p : points)
            if (inside(p[0], p[1]))
                pixel_plot(bitmap, (int)p[0], (int)p[1], pen);
    }
}

void pixel_plot_both(PixelBitmap *a, PixelBitmap *b, int x, int y, u32 pen)
{
    if (!pixel_plot)
        return;
    const bool swap = (screen_orientation() & ORIENT_SWAP_XY) != 0;
    for (PixelBitmap *bitmap : {a, b}) {
        if (!bitmap)
            continue;
        const int w = swap ? bitmap->height : bitmap->width;
        const int h = swap ? bitmap->width : bitmap->height;
        if (x >= 0 && x < w && y >= 0 && y < h)
            pixel_plot(bitmap, x, y, pen);
    }
}
