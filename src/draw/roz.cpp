// Rotate-and-zoom copy cores for 8-bit, 15/16-bit and 32-bit bitmaps: fill a rectangle of the
// destination from a source bitmap through an affine mapping in 16.16 fixed point, with one
// transparent source value (-1: none, at every depth), optional wrap-around and optional
// priority bits ORed into priority_bitmap. Game coordinates: the screen orientation is applied
// here; the rectangle is cut to the destination.
#include <algorithm>
#include <utility>

#include "draw/drawgfx.h"

namespace {

int bytes_per_pixel(int depth)
{
    return depth == 8 ? 1 : (depth == 15 || depth == 16) ? 2 : 4;
}

template <typename T, bool Trans>
struct RozWalk {
    PixelBitmap *dest;
    const PixelBitmap *source;
    int sx, ex, sy, ey;     // destination rectangle, bitmap coordinates, inclusive
    u32 start_x, start_y;
    u32 inc_xx, inc_xy, inc_yx, inc_yy;
    u32 pen;                // the transparent source value (Trans only)
    const PixelBitmap *pri; // null: no priority writes
    u8 pri_value;

    inline void put(T *d, u8 *p, T s) const
    {
        if (!Trans || (u32)s != pen) {
            *d = s;
            if (p)
                *p |= pri_value;
        }
    }
    inline u8 *pri_at(int y, int x) const
    {
        return pri ? static_cast<u8 *>(pri->line[y]) + x : nullptr;
    }

    // The wrapping walk (Wrap: source indices masked, every pixel read) and the rotating walk
    // (a pixel is read only where both source coordinates lie inside the source).
    template <bool Wrap>
    void affine() const
    {
        const u32 wmask = (u32)source->width - 1, hmask = (u32)source->height - 1;
        const u64 wlim = (u64)source->width << 16, hlim = (u64)source->height << 16;
        u32 row_x = start_x, row_y = start_y;
        for (int y = sy; y <= ey; y++, row_x += inc_yx, row_y += inc_yy) {
            T *d = static_cast<T *>(dest->line[y]) + sx;
            u8 *p = pri_at(y, sx);
            u32 cx = row_x, cy = row_y;
            for (int x = sx; x <= ex; x++, d++, cx += inc_xx, cy += inc_xy) {
                if constexpr (Wrap)
                    put(d, p,
                        static_cast<const T *>(source->line[(cy >> 16) & hmask])[(cx >> 16) & wmask]);
                else if (cx < wlim && cy < hlim)
                    put(d, p, static_cast<const T *>(source->line[cy >> 16])[cx >> 16]);
                if (p)
                    p++;
            }
        }
    }

    void scaling() const
    {
        const u64 wlim = (u64)source->width << 16, hlim = (u64)source->height << 16;
        int first = sx;
        u32 x_start = start_x;
        // Columns left of (or beyond) the source are skipped once for all rows.
        while (x_start >= wlim && first <= ex) {
            x_start += inc_xx;
            first++;
        }
        if (first > ex || sy > ey)
            return;
        u32 cy = start_y;
        if (inc_xx == 0x10000) {
            // Whole source columns, one per destination column.
            s32 col = (s32)x_start >> 16;
            if (col < 0) {
                first -= col;
                col = 0;
            }
            if ((s64)col >= source->width || first > ex)
                return;
            const int n = (int)std::min<s64>((s64)ex - first + 1, (s64)source->width - col);
            for (int y = sy; y <= ey; y++, cy += inc_yy) {
                if (cy >= hlim)
                    continue;
                const T *s = static_cast<const T *>(source->line[cy >> 16]) + col;
                T *d = static_cast<T *>(dest->line[y]) + first;
                u8 *p = pri_at(y, first);
                for (int i = 0; i < n; i++)
                    put(d + i, p ? p + i : nullptr, s[i]);
            }
            return;
        }
        for (int y = sy; y <= ey; y++, cy += inc_yy) {
            if (cy >= hlim)
                continue;
            const T *srow = static_cast<const T *>(source->line[cy >> 16]);
            T *d = static_cast<T *>(dest->line[y]) + first;
            u8 *p = pri_at(y, first);
            u32 cx = x_start;
            for (int x = first; x <= ex && cx < wlim; x++, d++, cx += inc_xx) {
                put(d, p, srow[cx >> 16]);
                if (p)
                    p++;
            }
        }
    }
};

// Mirrors one bitmap axis of the walk: the rectangle's range lo .. hi on that axis becomes
// dest_extent - 1 - hi .. dest_extent - 1 - lo, and the walk starts at the source position of
// the old far end, mirrored in the source. `along` is the source coordinate on the axis,
// `across` the other one; inc_along steps `along` per pixel on the axis, inc_across steps
// `across` per pixel on the axis, and inc_back steps `along` per pixel on the other axis. The
// two cross steps change sign.
void mirror_axis(u32 &along, u32 &across, u32 inc_along, u32 &inc_across, u32 &inc_back, int &lo,
                 int &hi, int source_extent, int dest_extent)
{
    const u32 span = (u32)(hi - lo);
    along = ((u32)source_extent << 16) - 1 - (along + span * inc_along);
    across += span * inc_across;
    inc_across = 0u - inc_across;
    inc_back = 0u - inc_back;
    const int new_lo = dest_extent - 1 - hi, new_hi = dest_extent - 1 - lo;
    lo = new_lo;
    hi = new_hi;
}

template <typename T, bool Trans>
void roz_walk(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y, int inc_xx,
              int inc_xy, int inc_yx, int inc_yy, int wraparound, const ClipRect *clip, s32 pen,
              s32 priority)
{
    if (!dest || !source || bytes_per_pixel(dest->depth) != (int)sizeof(T) ||
        bytes_per_pixel(source->depth) != (int)sizeof(T) || source->width <= 0 ||
        source->height <= 0)
        return;
    const int orientation = Machine ? Machine->orientation : 0;

    // The destination rectangle in game coordinates, cut to the destination.
    const bool swap = (orientation & ORIENT_SWAP_XY) != 0;
    const int gw = swap ? dest->height : dest->width;
    const int gh = swap ? dest->width : dest->height;
    int sx = 0, ex = gw - 1, sy = 0, ey = gh - 1;
    if (clip) {
        if (clip->min_x > sx) sx = clip->min_x;
        if (clip->max_x < ex) ex = clip->max_x;
        if (clip->min_y > sy) sy = clip->min_y;
        if (clip->max_y < ey) ey = clip->max_y;
    }
    if (sx > ex || sy > ey)
        return;
    u32 ixx = (u32)inc_xx, ixy = (u32)inc_xy, iyx = (u32)inc_yx, iyy = (u32)inc_yy;
    start_x += (u32)sx * ixx + (u32)sy * iyx;
    start_y += (u32)sx * ixy + (u32)sy * iyy;

    if (swap) {
        std::swap(start_x, start_y);
        std::swap(sx, sy);
        std::swap(ex, ey);
        std::swap(ixx, iyy);
        std::swap(ixy, iyx);
    }
    if (orientation & ORIENT_FLIP_X)
        mirror_axis(start_x, start_y, ixx, ixy, iyx, sx, ex, source->width, dest->width);
    if (orientation & ORIENT_FLIP_Y)
        mirror_axis(start_y, start_x, iyy, iyx, ixy, sy, ey, source->height, dest->height);

    RozWalk<T, Trans> walk;
    walk.dest = dest;
    walk.source = source;
    walk.sx = sx;
    walk.ex = ex;
    walk.sy = sy;
    walk.ey = ey;
    walk.start_x = start_x;
    walk.start_y = start_y;
    walk.inc_xx = ixx;
    walk.inc_xy = ixy;
    walk.inc_yx = iyx;
    walk.inc_yy = iyy;
    walk.pen = (u32)pen;
    walk.pri_value = (u8)priority;
    // Priority bits go only into a priority bitmap that exists and covers the destination.
    const PixelBitmap *pri = priority_bitmap;
    walk.pri = (priority && pri && pri->depth == 8 && pri->width >= dest->width &&
                pri->height >= dest->height)
                   ? pri
                   : nullptr;

    if (wraparound)
        walk.template affine<true>();
    else if (ixy != 0 || iyx != 0)
        walk.template affine<false>();
    else
        walk.scaling();
}

template <typename T>
void roz_core(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y, int inc_xx,
              int inc_xy, int inc_yx, int inc_yy, int wraparound, const ClipRect *clip, s32 pen,
              s32 priority)
{
    if (pen == -1)
        roz_walk<T, false>(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy,
                           wraparound, clip, pen, priority);
    else
        roz_walk<T, true>(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy,
                          wraparound, clip, pen, priority);
}

} // namespace

void copyrozbitmap_to8(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                       int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                       const ClipRect *clip, u32 /*mode*/, s32 pen, s32 priority)
{
    roz_core<u8>(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy, wraparound, clip,
                 pen, priority);
}

void copyrozbitmap_to16(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                        int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                        const ClipRect *clip, u32 /*mode*/, s32 pen, s32 priority)
{
    roz_core<u16>(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy, wraparound,
                  clip, pen, priority);
}

void copyrozbitmap_to32(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                        int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                        const ClipRect *clip, u32 /*mode*/, s32 pen, s32 priority)
{
    roz_core<u32>(dest, source, start_x, start_y, inc_xx, inc_xy, inc_yx, inc_yy, wraparound,
                  clip, pen, priority);
}
