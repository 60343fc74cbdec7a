// Zoomed element drawers: an element scaled by independent 16.16 horizontal and vertical
// factors, without priority (drawgfxzoom) or against priority_bitmap (drawgfxzoom_pri with bit
// 31 added to the mask, drawgfxzoom_pri_mask with the mask as given). At 1.0 on both axes they
// are drawgfx itself; scaled, each depth and mode has its own row loop stepping 16.16 source
// indices. Game coordinates; nothing is marked dirty.
//
// The scaled element covers (scale x width + 0x8000) >> 16 columns, but a mirrored screen
// places it with (scale x width + 0x7fff) >> 16: at an exact half the mirrored element lands
// one column further right (and likewise for rows).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "draw/drawgfx.h"
#include "draw/gfxblit.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

struct ZoomJob {
    PixelBitmap *dest;
    PixelBitmap *pri;         // null: no priority
    u32 pri_mask;
    const u8 *src;            // the element, one pen per byte, straight rows
    int src_modulo;
    const u32 *pens;          // the colour code's pens
    u32 base;                 // raw colour base
    s32 value;                // transparent pen (mode 11: bits 0-7), mask (mode 4), pen (mode 6)
    s32 alpha_pen;            // mode 11
    bool colour_known;        // mode 6: value holds a palette pen
    int x0, x1, y0, y1;       // destination area, exclusive ends
    int x_index0, dx, y_index, dy;
};

template <typename T>
inline T shadow_of(T d)
{
    if (!shadow_table)
        return d;   // no shadows: the pixel keeps its value
    if constexpr (sizeof(T) == 4)
        return d < 65536 ? (T)shadow_table[d] : d;
    else
        return (T)shadow_table[d];
}

template <typename T>
inline T blend_of(u32 c, T d)
{
    if constexpr (sizeof(T) == 2)
        return alpha_blend15(c, d);
    else
        return (T)alpha_blend32(c, d);
}

// The pixel rule of mode M for pen n over destination d: false when the pen is transparent;
// else *write tells whether a value is stored (pen-table entries other than draw and shadow
// store nothing) and *out holds it.
template <typename T, u32 M>
inline bool zoom_pixel(const ZoomJob &j, u32 n, T d, bool *write, T *out)
{
    *write = true;
    if constexpr (M == TRANS_PENS) {
        if (((u32)j.value >> (n & 31)) & 1)
            return false;
        *out = (T)j.pens[n];
    } else if constexpr (M == TRANS_COLOUR) {
        if (j.colour_known && j.pens[n] == (u32)j.value)
            return false;
        *out = (T)j.pens[n];
    } else {
        if ((s32)n == j.value)
            return false;
        if constexpr (M == TRANS_PEN) {
            *out = (T)j.pens[n];
        } else if constexpr (M == TRANS_PEN_RAW) {
            *out = (T)(j.base + n);
        } else if constexpr (M == TRANS_PEN_TABLE || M == TRANS_PEN_TABLE_RAW) {
            const u8 m = draw_mode_table[n];
            if (m == DRAW_MODE_DRAW)
                *out = M == TRANS_PEN_TABLE ? (T)j.pens[n] : (T)(j.base + n);
            else if (m == DRAW_MODE_SHADOW)
                *out = shadow_of<T>(d);
            else
                *write = false;
        } else if constexpr (M == TRANS_BLEND_RAW) {
            *out = (T)(d | (T)(j.base + n));
        } else if constexpr (M == TRANS_ALPHA_ONE) {
            *out = (s32)n == j.alpha_pen ? blend_of<T>(j.pens[n], d) : (T)j.pens[n];
        } else {
            static_assert(M == TRANS_ALPHA, "mode without a scaled rule");
            *out = blend_of<T>(j.pens[n], d);
        }
    }
    return true;
}

template <typename T, u32 M, bool Pri>
void zoom_rows(const ZoomJob &j)
{
    int y_index = j.y_index;
    for (int y = j.y0; y < j.y1; y++, y_index += j.dy) {
        const u8 *row = j.src + (size_t)(y_index >> 16) * j.src_modulo;
        T *d = static_cast<T *>(j.dest->line[y]);
        u8 *p = Pri ? static_cast<u8 *>(j.pri->line[y]) : nullptr;
        int x_index = j.x_index0;
        for (int x = j.x0; x < j.x1; x++, x_index += j.dx) {
            bool write;
            T out = 0;
            if (!zoom_pixel<T, M>(j, row[x_index >> 16], d[x], &write, &out))
                continue;
            if constexpr (Pri) {
                if (write && !((j.pri_mask >> (p[x] & 31)) & 1))
                    d[x] = out;
                p[x] = 31;
            } else if (write) {
                d[x] = out;
            }
        }
    }
}

template <typename T, u32 M>
void zoom_mode(const ZoomJob &j)
{
    if (j.pri)
        zoom_rows<T, M, true>(j);
    else
        zoom_rows<T, M, false>(j);
}

template <typename T>
void zoom_depth(const ZoomJob &j, u32 mode)
{
    switch (mode) {
    case TRANS_PEN: zoom_mode<T, TRANS_PEN>(j); break;
    case TRANS_PEN_RAW: zoom_mode<T, TRANS_PEN_RAW>(j); break;
    case TRANS_PENS: zoom_mode<T, TRANS_PENS>(j); break;
    case TRANS_COLOUR: zoom_mode<T, TRANS_COLOUR>(j); break;
    case TRANS_PEN_TABLE: zoom_mode<T, TRANS_PEN_TABLE>(j); break;
    case TRANS_PEN_TABLE_RAW: zoom_mode<T, TRANS_PEN_TABLE_RAW>(j); break;
    case TRANS_BLEND_RAW: zoom_mode<T, TRANS_BLEND_RAW>(j); break;
    case TRANS_ALPHA_ONE:
        if constexpr (sizeof(T) != 1)
            zoom_mode<T, TRANS_ALPHA_ONE>(j);
        break;
    case TRANS_ALPHA:
        if constexpr (sizeof(T) != 1)
            zoom_mode<T, TRANS_ALPHA>(j);
        break;
    }
}

bool zoom_mode_supported(u32 mode)
{
    switch (mode) {
    case TRANS_PEN:
    case TRANS_PEN_RAW:
    case TRANS_PENS:
    case TRANS_COLOUR:
    case TRANS_PEN_TABLE:
    case TRANS_PEN_TABLE_RAW:
    case TRANS_BLEND_RAW:
    case TRANS_ALPHA_ONE:
    case TRANS_ALPHA:
        return true;
    default:
        return false;
    }
}

// Element sizes whose 16.16 indices fit a signed 32-bit number.
constexpr int kZoomMaxExtent = 0x7fff;

// A mirrored clip edge, kept inside the int range.
int clamp_int(s64 v)
{
    return (int)std::clamp<s64>(v, INT32_MIN, INT32_MAX);
}

void zoom_draw(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
               int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
               int scale_x, int scale_y, PixelBitmap *pri_bitmap, u32 pri_mask)
{
    if (!zoom_mode_supported(mode)) {
        ui_popup_text("drawgfxzoom unsupported trans %02x", mode);
        return;
    }
    if (!bitmap || !gfx || !gfx->colortable || !gfx->pixels || gfx->element_count == 0)
        return;
    const int w = gfx_element_extent_x(gfx), h = gfx_element_extent_y(gfx);
    if (w <= 0 || h <= 0 || w > kZoomMaxExtent || h > kZoomMaxExtent)
        return;

    ZoomJob j{};
    j.value = value;
    if (!direct_rgb_active && (mode == TRANS_ALPHA_ONE || mode == TRANS_ALPHA)) {
        mode = TRANS_PEN;
        j.value = value & 0xff;
    } else if (mode == TRANS_ALPHA_ONE) {
        j.value = value & 0xff;
        j.alpha_pen = (value >> 8) & 0xff;
    } else if (mode == TRANS_COLOUR) {
        // The transparent colour's pen; a colour the palette does not hold matches no pixel.
        j.colour_known = Machine && Machine->pens && Machine->config && value >= 0 &&
                         (u32)value < Machine->config->total_colors;
        j.value = j.colour_known ? (s32)Machine->pens[value] : 0;
    }
    if (bitmap->depth == 8 && (mode == TRANS_ALPHA_ONE || mode == TRANS_ALPHA))
        return;

    // Orientation: the scaled element is placed in bitmap coordinates.
    const int o = Machine ? Machine->orientation : 0;
    ClipRect c = clip ? *clip : ClipRect{0, bitmap->width - 1, 0, bitmap->height - 1};
    s64 x = sx, y = sy;
    if (o & ORIENT_SWAP_XY) {
        std::swap(x, y);
        std::swap(flip_x, flip_y);
        std::swap(scale_x, scale_y);
        if (clip)
            c = ClipRect{c.min_y, c.max_y, c.min_x, c.max_x};
    }
    if (o & ORIENT_FLIP_X) {
        x = bitmap->width - (((s64)scale_x * w + 0x7fff) >> 16) - x;
        if (clip) {
            const s64 lo = c.min_x;
            c.min_x = clamp_int((s64)bitmap->width - 1 - c.max_x);
            c.max_x = clamp_int((s64)bitmap->width - 1 - lo);
        }
        flip_x = !flip_x;
    }
    if (o & ORIENT_FLIP_Y) {
        y = bitmap->height - (((s64)scale_y * h + 0x7fff) >> 16) - y;
        if (clip) {
            const s64 lo = c.min_y;
            c.min_y = clamp_int((s64)bitmap->height - 1 - c.max_y);
            c.max_y = clamp_int((s64)bitmap->height - 1 - lo);
        }
        flip_y = !flip_y;
    }
    c.min_x = std::max(c.min_x, 0);
    c.max_x = std::min(c.max_x, bitmap->width - 1);
    c.min_y = std::max(c.min_y, 0);
    c.max_y = std::min(c.max_y, bitmap->height - 1);
    // The priority pixels are those under the destination pixels: the area stays inside a
    // priority bitmap of another size.
    if (pri_bitmap) {
        if (pri_bitmap->depth != 8)
            return;
        c.max_x = std::min(c.max_x, pri_bitmap->width - 1);
        c.max_y = std::min(c.max_y, pri_bitmap->height - 1);
    }

    const s64 scaled_w = ((s64)scale_x * w + 0x8000) >> 16;
    const s64 scaled_h = ((s64)scale_y * h + 0x8000) >> 16;
    if (scaled_w <= 0 || scaled_h <= 0)
        return;
    s64 dx = ((s64)w << 16) / scaled_w, dy = ((s64)h << 16) / scaled_h;
    s64 x_index0 = 0, y_index = 0;
    if (flip_x) {
        x_index0 = (scaled_w - 1) * dx;
        dx = -dx;
    }
    if (flip_y) {
        y_index = (scaled_h - 1) * dy;
        dy = -dy;
    }
    s64 ex = x + scaled_w, ey = y + scaled_h;
    if (x < c.min_x) {
        x_index0 += (c.min_x - x) * dx;
        x = c.min_x;
    }
    if (y < c.min_y) {
        y_index += (c.min_y - y) * dy;
        y = c.min_y;
    }
    ex = std::min<s64>(ex, (s64)c.max_x + 1);
    ey = std::min<s64>(ey, (s64)c.max_y + 1);
    if (ex <= x || ey <= y)
        return;

    code %= gfx->element_count;
    const u32 colour = gfx->color_code_count > 0 ? color % (u32)gfx->color_code_count : 0;
    j.dest = bitmap;
    j.pri = pri_bitmap;
    j.pri_mask = pri_mask;
    j.pens = gfx->colortable + (size_t)colour * gfx->colors_per_code;
    j.base = color;
    j.x0 = (int)x;
    j.x1 = (int)ex;
    j.y0 = (int)y;
    j.y1 = (int)ey;
    j.x_index0 = (int)x_index0;
    j.dx = (int)dx;
    j.y_index = (int)y_index;
    j.dy = (int)dy;

    // The element's rows, addressed through the set's element stride. Sets stored packed or
    // with exchanged axes are first laid out as one pen per byte in destination order.
    const u8 *element = gfx->pixels + (size_t)code * gfx->element_stride;
    std::vector<u8> unpacked;
    if (gfx->flags & (GFXSET_PACKED | GFXSET_SWAPXY)) {
        unpacked.resize((size_t)w * h);
        const bool swap = (gfx->flags & GFXSET_SWAPXY) != 0;
        const bool packed = (gfx->flags & GFXSET_PACKED) != 0;
        for (int v = 0; v < h; v++)
            for (int u = 0; u < w; u++) {
                const int row = swap ? u : v, col = swap ? v : u;
                const u8 *r = element + (size_t)row * gfx->row_stride;
                unpacked[(size_t)v * w + u] =
                    packed ? (u8)((col & 1) ? r[col / 2] >> 4 : r[col / 2] & 0x0f) : r[col];
            }
        j.src = unpacked.data();
        j.src_modulo = w;
    } else {
        j.src = element;
        j.src_modulo = gfx->row_stride;
    }

    switch (bitmap->depth) {
    case 8: zoom_depth<u8>(j, mode); break;
    case 15:
    case 16: zoom_depth<u16>(j, mode); break;
    default: zoom_depth<u32>(j, mode); break;
    }
}

} // namespace

void drawgfxzoom(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                 int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                 int scale_x, int scale_y)
{
    if (scale_x == 0 || scale_y == 0)
        return;
    if (scale_x == 0x10000 && scale_y == 0x10000) {
        drawgfx(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value);
        return;
    }
    zoom_draw(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value, scale_x,
              scale_y, nullptr, 0);
}

void drawgfxzoom_pri(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                     int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                     int scale_x, int scale_y, u32 priority_mask)
{
    if (scale_x == 0 || scale_y == 0)
        return;
    if (scale_x == 0x10000 && scale_y == 0x10000) {
        pdrawgfx(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                 priority_mask);
        return;
    }
    zoom_draw(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value, scale_x,
              scale_y, priority_bitmap, priority_mask | 0x80000000u);
}

void drawgfxzoom_pri_mask(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color,
                          int flip_x, int flip_y, int sx, int sy, const ClipRect *clip, u32 mode,
                          s32 value, int scale_x, int scale_y, u32 priority_mask)
{
    if (scale_x == 0 || scale_y == 0)
        return;
    if (scale_x == 0x10000 && scale_y == 0x10000) {
        pdrawgfx_mask(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                      priority_mask);
        return;
    }
    zoom_draw(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value, scale_x,
              scale_y, priority_bitmap, priority_mask);
}
