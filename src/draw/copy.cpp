// Bitmap copy cores for 8-bit, 15/16-bit and 32-bit bitmaps: copy a whole source bitmap into a
// destination of the same pixel width, clipped to the destination and the clip, optionally
// mirrored, with one of five pixel rules. Bitmap coordinates. The plain, remapped and OR-blended
// copies are the row movers' template; pen lookups stay inside the palette.
#include <cstring>

#include "draw/drawgfx.h"
#include "draw/rowmove.h"
#include "ui/usrintrf.h"

namespace {

int bytes_per_pixel(int depth)
{
    return depth == 8 ? 1 : (depth == 15 || depth == 16) ? 2 : 4;
}

// Mode 3 at 8 bits: single pixels until the source is word aligned, then four pixels per
// 32-bit word (skipped whole when every byte is the transparent value).
void copy_row_pen8(u8 *d, const u8 *s, int w, bool backwards, u8 value)
{
    const u32 v4 = value * 0x01010101u;
    int i = 0;
    if (!backwards) {
        while (i < w && ((uintptr_t)(s + i) & 3)) {
            if (s[i] != value)
                d[i] = s[i];
            i++;
        }
        for (; i + 4 <= w; i += 4) {
            u32 word;
            std::memcpy(&word, s + i, 4);
            if (word == v4)
                continue;
            const u32 diff = word ^ v4;
            if ((diff & 0xff) && (diff & 0xff00) && (diff & 0xff0000) && (diff & 0xff000000)) {
                std::memcpy(d + i, s + i, 4);
                continue;
            }
            for (int k = 0; k < 4; k++)
                if (s[i + k] != value)
                    d[i + k] = s[i + k];
        }
        for (; i < w; i++)
            if (s[i] != value)
                d[i] = s[i];
    } else {
        // Source read backwards: s points at the source pixel of destination column 0.
        const u8 *sp = s;
        while (i < w && (((uintptr_t)(sp - 3)) & 3)) {
            if (*sp != value)
                d[i] = *sp;
            i++;
            sp--;
        }
        for (; i + 4 <= w; i += 4, sp -= 4) {
            u32 word;
            std::memcpy(&word, sp - 3, 4);
            if (word == v4)
                continue;
            for (int k = 0; k < 4; k++)
                if (sp[-k] != value)
                    d[i + k] = sp[-k];
        }
        for (; i < w; i++, sp--)
            if (*sp != value)
                d[i] = *sp;
    }
}

template <typename T>
void copy_core(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
               int sy, const ClipRect *clip, u32 mode, s32 value)
{
    if (!dest || !source || bytes_per_pixel(dest->depth) != (int)sizeof(T) ||
        bytes_per_pixel(source->depth) != (int)sizeof(T))
        return;

    // Clip x, then y, against the destination and the clip (64-bit: no overflow at the edges).
    s64 x0 = sx, x1 = (s64)sx + source->width - 1;
    if (x0 < 0) x0 = 0;
    if (clip && x0 < clip->min_x) x0 = clip->min_x;
    if (x1 > dest->width - 1) x1 = dest->width - 1;
    if (clip && x1 > clip->max_x) x1 = clip->max_x;
    if (x0 > x1)
        return;
    s64 y0 = sy, y1 = (s64)sy + source->height - 1;
    if (y0 < 0) y0 = 0;
    if (clip && y0 < clip->min_y) y0 = clip->min_y;
    if (y1 > dest->height - 1) y1 = dest->height - 1;
    if (clip && y1 > clip->max_y) y1 = clip->max_y;
    if (y0 > y1)
        return;
    // Only a rectangle that is left gets a refused mode reported.
    if (mode != TRANS_OPAQUE && mode != TRANS_OPAQUE_RAW && mode != TRANS_PEN_RAW &&
        mode != TRANS_BLEND && mode != TRANS_BLEND_RAW) {
        ui_popup_text("copybitmap pen mode not supported");
        return;
    }
    // A transparent value the pixel cannot hold matches no pixel: the plain copy.
    if (mode == TRANS_PEN_RAW && sizeof(T) < 4 && (u32)value > (sizeof(T) == 1 ? 0xffu : 0xffffu))
        mode = TRANS_OPAQUE_RAW;

    const int left_skip = (int)(x0 - sx), top_skip = (int)(y0 - sy);
    const int w = (int)(x1 - x0 + 1), h = (int)(y1 - y0 + 1);
    const u32 *pens = Machine ? Machine->pens : nullptr;
    if ((mode == TRANS_OPAQUE || mode == TRANS_BLEND) && !pens)
        return;
    const u32 pen_count = rowmove::palette_pen_count();

    // The source pixel of destination column 0 of the first row, and the steps between rows.
    const int srow0 = flip_y ? source->height - 1 - top_skip : top_skip;
    const int scol0 = flip_x ? source->width - 1 - left_skip : left_skip;
    const T *s = static_cast<const T *>(source->line[srow0]) + scol0;
    const ptrdiff_t source_pitch =
        static_cast<const T *>(source->line[1]) - static_cast<const T *>(source->line[0]);
    const s32 src_modulo = (s32)(flip_y ? -source_pitch : source_pitch);
    T *d = static_cast<T *>(dest->line[y0]) + x0;
    const s32 dst_modulo =
        (s32)(static_cast<T *>(dest->line[1]) - static_cast<T *>(dest->line[0]));

    using rowmove::Kind;
    using rowmove::move_rows;
    const u32 shift = (u32)value;
    switch (mode) {
    case TRANS_OPAQUE:
        if (flip_x)
            move_rows<T, Kind::remap, true>(s, w, h, src_modulo, d, dst_modulo, pens, pen_count,
                                            0);
        else
            move_rows<T, Kind::remap, false>(s, w, h, src_modulo, d, dst_modulo, pens, pen_count,
                                             0);
        break;
    case TRANS_OPAQUE_RAW:
        if (flip_x)
            move_rows<T, Kind::copy, true>(s, w, h, src_modulo, d, dst_modulo, nullptr, 0, 0);
        else
            move_rows<T, Kind::copy, false>(s, w, h, src_modulo, d, dst_modulo, nullptr, 0, 0);
        break;
    case TRANS_PEN_RAW:
        for (int j = 0; j < h; j++) {
            const T *sr = s + (ptrdiff_t)j * src_modulo;
            T *dr = d + (ptrdiff_t)j * dst_modulo;
            if constexpr (sizeof(T) == 1) {
                copy_row_pen8(dr, sr, w, flip_x != 0, (u8)value);
            } else {
                const ptrdiff_t step = flip_x ? -1 : 1;
                for (int i = 0; i < w; i++, sr += step)
                    if ((u32)*sr != (u32)value)
                        dr[i] = *sr;
            }
        }
        break;
    case TRANS_BLEND:
        if (flip_x)
            move_rows<T, Kind::or_shift_remap, true>(s, w, h, src_modulo, d, dst_modulo, pens,
                                                     pen_count, shift);
        else
            move_rows<T, Kind::or_shift_remap, false>(s, w, h, src_modulo, d, dst_modulo, pens,
                                                      pen_count, shift);
        break;
    case TRANS_BLEND_RAW:
        if (flip_x)
            move_rows<T, Kind::or_shift, true>(s, w, h, src_modulo, d, dst_modulo, nullptr, 0,
                                               shift);
        else
            move_rows<T, Kind::or_shift, false>(s, w, h, src_modulo, d, dst_modulo, nullptr, 0,
                                                shift);
        break;
    }
}

} // namespace

void copybitmap_to8(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                    int sy, const ClipRect *clip, u32 mode, s32 value)
{
    copy_core<u8>(dest, source, flip_x, flip_y, sx, sy, clip, mode, value);
}

void copybitmap_to16(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y,
                     int sx, int sy, const ClipRect *clip, u32 mode, s32 value)
{
    copy_core<u16>(dest, source, flip_x, flip_y, sx, sy, clip, mode, value);
}

void copybitmap_to32(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y,
                     int sx, int sy, const ClipRect *clip, u32 mode, s32 value)
{
    copy_core<u32>(dest, source, flip_x, flip_y, sx, sy, clip, mode, value);
}
