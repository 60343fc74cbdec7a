// Row movers: the row operations of the bitmap copiers (plain copy, copy through the pens, and
// the two OR-blends of a shifted source into the destination), as one template that the
// copiers run and as callable functions of their own, eight per pixel width:
// row_move<8|16|32>_<kind>[_flipx]. Internal to the drawing library apart from the named
// functions.
//
// Arguments: source (first pixel read; the flipx forms read toward lower addresses), length
// (pixels per row), rows, source modulo (signed, in source pixels, from one row's first pixel to
// the next), destination (written toward higher addresses), destination modulo, then the pen
// lookup (remap kinds) and the shift (OR kinds, used modulo 32).
//
// A pen lookup is the caller's table of 32-bit pens, which must hold an entry for every index
// that its source and destination pixels can form. The one table whose size the movers know is
// the machine's own pens (Machine->pens, one entry per colour of the game): a lookup into it, or
// into a slice of it, stops at its last entry, and a pixel whose index lies beyond keeps its
// destination value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw/drawgfx.h"

namespace rowmove {

enum class Kind {
    copy,             // d = s
    remap,            // d = pens[s]
    or_shift,         // d = d | (s << shift)
    or_shift_remap,   // d = pens[d | (s << shift)]
};

// The number of pens the machine's own table holds.
inline u32 palette_pen_count()
{
    return (Machine && Machine->config) ? Machine->config->total_colors : 0;
}

// No bound: the lookup covers every index a 32-bit value can form.
constexpr u64 kWholeTable = u64(1) << 32;

// The number of entries pen lookup `pens` may be indexed with: what is left of the machine's
// pens from `pens` on when it points into them, else the whole 32-bit index range.
inline u64 pen_lookup_count(const u32 *pens)
{
    if (!Machine || !Machine->pens || !Machine->config)
        return kWholeTable;
    const uintptr_t first = (uintptr_t)Machine->pens, at = (uintptr_t)pens;
    const u64 count = Machine->config->total_colors;
    if (at < first || (at - first) / sizeof(u32) > count)
        return kWholeTable;
    return count - (at - first) / sizeof(u32);
}

template <typename T, Kind K>
inline void move_pixel(T *d, u32 s, const u32 *pens, u64 pen_count, u32 shift)
{
    if constexpr (K == Kind::copy) {
        *d = (T)s;
    } else if constexpr (K == Kind::remap) {
        if (s < pen_count)
            *d = (T)pens[s];
    } else if constexpr (K == Kind::or_shift) {
        *d = (T)((u32)*d | (s << shift));
    } else {
        const u32 index = (u32)*d | (s << shift);
        if (index < pen_count)
            *d = (T)pens[index];
    }
}

template <typename T, Kind K, bool FlipX>
void move_rows(const T *src, u32 length, u32 rows, s32 src_modulo, T *dst, s32 dst_modulo,
               const u32 *pens, u64 pen_count, u32 shift)
{
    shift &= 31;
    constexpr ptrdiff_t step = FlipX ? -1 : 1;
    for (u32 r = 0; r < rows; r++) {
        const T *s = src + (ptrdiff_t)r * src_modulo;
        T *d = dst + (ptrdiff_t)r * dst_modulo;
        if constexpr (K == Kind::copy && !FlipX) {
            if (length)
                std::memmove(d, s, (size_t)length * sizeof(T));   // a bitmap may copy onto itself
        } else {
            u32 i = 0;
            for (; length - i >= 8; i += 8) {
#pragma GCC unroll 8
                for (u32 k = 0; k < 8; k++)
                    move_pixel<T, K>(d + i + k, s[(ptrdiff_t)(i + k) * step], pens, pen_count,
                                     shift);
            }
            for (; i < length; i++)
                move_pixel<T, K>(d + i, s[(ptrdiff_t)i * step], pens, pen_count, shift);
        }
    }
}

} // namespace rowmove

#define ROW_MOVE_DECLARE(D)                                                                       \
    void row_move##D##_copy(const u##D *src, u32 length, u32 rows, s32 src_modulo, u##D *dst,     \
                            s32 dst_modulo);                                                      \
    void row_move##D##_copy_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,          \
                                  u##D *dst, s32 dst_modulo);                                     \
    void row_move##D##_remap(const u##D *src, u32 length, u32 rows, s32 src_modulo, u##D *dst,    \
                             s32 dst_modulo, const u32 *pens);                                    \
    void row_move##D##_remap_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,         \
                                   u##D *dst, s32 dst_modulo, const u32 *pens);                   \
    void row_move##D##_or_shift(const u##D *src, u32 length, u32 rows, s32 src_modulo,            \
                                u##D *dst, s32 dst_modulo, u32 shift);                            \
    void row_move##D##_or_shift_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,      \
                                      u##D *dst, s32 dst_modulo, u32 shift);                      \
    void row_move##D##_or_shift_remap(const u##D *src, u32 length, u32 rows, s32 src_modulo,      \
                                      u##D *dst, s32 dst_modulo, const u32 *pens, u32 shift);     \
    void row_move##D##_or_shift_remap_flipx(const u##D *src, u32 length, u32 rows,                \
                                            s32 src_modulo, u##D *dst, s32 dst_modulo,            \
                                            const u32 *pens, u32 shift);

ROW_MOVE_DECLARE(8)
ROW_MOVE_DECLARE(16)
ROW_MOVE_DECLARE(32)
