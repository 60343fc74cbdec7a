// The element blitter family as one template: destination pixel type, source walk (straight or
// exchanged axes), priority use, kernel, colour source (raw base or pen entries) and packing.
// The per-depth sources (gfxblit8.cpp, gfxblit16.cpp, gfxblit32.cpp) instantiate it once per
// named member. Internal to the drawing library.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw/gfxblit.h"

namespace gfxblit {

// The transparency rules. Each is combined with a colour source: raw (colour base + pen) or
// remapped (pen entries).
enum class Kernel {
    opaque,      // every pixel drawn
    pen,         // pen == value skipped
    pens,        // pen skipped when bit (pen & 31) of value is set
    colour,      // pen skipped when its colour-table entry == value
    pen_table,   // pen == value skipped, else by draw_mode_table: 1 draw, 2 shadow, other skip
    blend,       // pen == value skipped, else destination OR colour
    alpha_one,   // pen == value skipped; pen == alpha_pen blended; others drawn
    alpha,       // pen == value skipped, else blended
};

// How a run (one line, or one column of an exchanged-axes source) is traversed. Every shape
// gives the same pixels as walking the run one pixel at a time.
enum class Shape {
    blocks8,          // 8 source bytes per step, then single pixels
    packed_blocks8,   // odd first nibble, 8 nibbles (4 bytes) per step, pairs, last low nibble
    word_skip,        // align the source to 4 bytes, then 4 pixels per word; a word of four
                      // transparent pens is passed over whole
    word,             // as word_skip, without the whole-word shortcut
    packed_pairs,     // odd first nibble, then pairs, then a last low nibble
    single,           // one pixel at a time
};

template <Kernel K, bool Packed>
constexpr Shape shape_of()
{
    if constexpr (K == Kernel::opaque)
        return Packed ? Shape::packed_blocks8 : Shape::blocks8;
    else if constexpr (Packed)
        return Shape::packed_pairs;
    else if constexpr (K == Kernel::pen || K == Kernel::blend || K == Kernel::alpha_one ||
                       K == Kernel::alpha)
        return Shape::word_skip;
    else if constexpr (K == Kernel::pens)
        return Shape::word;
    else
        return Shape::single;
}

// Byte k of a word loaded from memory with memcpy, in memory order.
template <typename W>
inline u32 byte_of(W w, int k)
{
    if constexpr (std::endian::native == std::endian::little)
        return (u32)(w >> (8 * k)) & 0xff;
    else
        return (u32)(w >> (8 * ((int)sizeof(W) - 1 - k))) & 0xff;
}

// The per-pixel rule: transparency test, priority rule and store.
template <typename Pixel, Kernel K, bool Raw, bool Pri>
struct PixelRule {
    const u32 *pens;
    u32 base;
    s32 value;
    const u16 *colour_table;
    u32 mask;
    s32 alpha_pen;
    // Source part of the alpha pen's blend; worked out when the pen first occurs, so a pen
    // that the element never holds is never looked up.
    bool alpha_ready = false;
    u32 alpha_part = 0;

    explicit PixelRule(const GfxBlitParams<Pixel> &p)
        : pens(p.pen_entries), base((u32)p.colour_base), value(p.value),
          colour_table(p.colour_table), mask(p.pri_mask), alpha_pen(p.alpha_pen)
    {
    }

    Pixel colour(u32 n) const
    {
        if constexpr (Raw)
            return (Pixel)(base + n);
        else
            return (Pixel)pens[n];
    }

    static Pixel shadow(Pixel d)
    {
        if constexpr (sizeof(Pixel) == 1)
            return (Pixel)shadow_table[d];
        else if constexpr (sizeof(Pixel) == 2)
            return shadow_table[d];
        else
            return d < 65536 ? (Pixel)shadow_table[d] : d;   // no entry: left as it is
    }

    static u32 weigh(const u8 *row, u32 c)
    {
        if constexpr (sizeof(Pixel) == 2)
            return alpha_weigh15(row, c);
        else
            return alpha_weigh32(row, c);
    }

    // Stores through the priority rule: written only when the mask lets the priority pixel's
    // value through; the priority pixel becomes 31 either way.
    void draw(Pixel *d, u8 *pr, Pixel v) const
    {
        if constexpr (Pri) {
            if (!((mask >> (*pr & 31)) & 1))
                *d = v;
            *pr = 31;
        } else {
            (void)pr;
            *d = v;
        }
    }

    void put(Pixel *d, u8 *pr, u32 n)
    {
        if constexpr (K == Kernel::opaque) {
            draw(d, pr, colour(n));
        } else if constexpr (K == Kernel::pen) {
            if ((s32)n != value)
                draw(d, pr, colour(n));
        } else if constexpr (K == Kernel::pens) {
            if (!(((u32)value >> (n & 31)) & 1))
                draw(d, pr, colour(n));
        } else if constexpr (K == Kernel::colour) {
            if ((s32)colour_table[n] != value)
                draw(d, pr, colour(n));
        } else if constexpr (K == Kernel::pen_table) {
            if ((s32)n == value)
                return;
            const u8 m = draw_mode_table[n];
            if (m == DRAW_MODE_DRAW)
                draw(d, pr, colour(n));
            else if (m == DRAW_MODE_SHADOW)
                draw(d, pr, shadow(*d));
        } else if constexpr (K == Kernel::blend) {
            if ((s32)n != value)
                draw(d, pr, (Pixel)(*d | colour(n)));
        } else if constexpr (K == Kernel::alpha) {
            static_assert(sizeof(Pixel) != 1, "no 8-bit alpha kernel");
            if ((s32)n != value) {
                if constexpr (sizeof(Pixel) == 2)
                    draw(d, pr, alpha_blend15(colour(n), *d));
                else
                    draw(d, pr, alpha_blend32(colour(n), *d));
            }
        } else {
            static_assert(sizeof(Pixel) != 1, "no 8-bit alpha kernel");
            if ((s32)n == value)
                return;
            if ((s32)n == alpha_pen) {
                if (!alpha_ready) {
                    alpha_part = weigh(alpha_source_row, colour(n));
                    alpha_ready = true;
                }
                draw(d, pr, (Pixel)(alpha_part + weigh(alpha_dest_row, *d)));
            } else {
                draw(d, pr, colour(n));
            }
        }
    }
};

// One run of len pixels from source s (packed: starting at the high nibble of s[0] when odd),
// to destination offsets off, off + step, ... of dst (and pri).
template <typename Pixel, bool Pri, Shape S, typename Rule>
struct Runner {
    Rule rule;
    Pixel *dst;
    u8 *pri;
    bool word_ok;    // the transparent value fits a byte, so a word can be compared whole
    u32 pattern;     // the transparent value in all four bytes

    void at(ptrdiff_t off, u32 n)
    {
        if constexpr (Pri)
            rule.put(dst + off, pri + off, n);
        else
            rule.put(dst + off, nullptr, n);
    }

    void run(const u8 *s, int odd, int len, ptrdiff_t off, ptrdiff_t step)
    {
        int i = 0;
        if constexpr (S == Shape::blocks8) {
            for (; len - i >= 8; i += 8) {
                u64 w;
                std::memcpy(&w, s + i, 8);
#pragma GCC unroll 8
                for (int k = 0; k < 8; k++)
                    at(off + (i + k) * step, byte_of(w, k));
            }
            for (; i < len; i++)
                at(off + i * step, s[i]);
        } else if constexpr (S == Shape::packed_blocks8 || S == Shape::packed_pairs) {
            const u8 *b = s;
            if (odd) {
                at(off, *b >> 4);
                b++;
                i = 1;
            }
            if constexpr (S == Shape::packed_blocks8) {
                for (; len - i >= 8; i += 8, b += 4) {
                    u32 w;
                    std::memcpy(&w, b, 4);
#pragma GCC unroll 4
                    for (int k = 0; k < 4; k++) {
                        const u32 byte = byte_of(w, k);
                        at(off + (i + 2 * k) * step, byte & 15);
                        at(off + (i + 2 * k + 1) * step, byte >> 4);
                    }
                }
            }
            for (; len - i >= 2; i += 2, b++) {
                at(off + i * step, *b & 15);
                at(off + (i + 1) * step, *b >> 4);
            }
            if (i < len)
                at(off + i * step, *b & 15);
        } else if constexpr (S == Shape::word_skip || S == Shape::word) {
            for (; i < len && ((uintptr_t)(s + i) & 3); i++)
                at(off + i * step, s[i]);
            for (; len - i >= 4; i += 4) {
                u32 w;
                std::memcpy(&w, s + i, 4);
                if constexpr (S == Shape::word_skip)
                    if (word_ok && w == pattern)
                        continue;
#pragma GCC unroll 4
                for (int k = 0; k < 4; k++)
                    at(off + (i + k) * step, byte_of(w, k));
            }
            for (; i < len; i++)
                at(off + i * step, s[i]);
        } else {
            (void)odd;
            for (; i < len; i++)
                at(off + i * step, s[i]);
        }
    }
};

// The whole blit: works out the source start and the walking directions once, then runs every
// line (straight source) or column (exchanged axes) of the clipped rectangle.
template <typename Pixel, bool Swap, bool Pri, Kernel K, bool Raw, bool Packed>
void blit(const GfxBlitParams<Pixel> &p)
{
    using Rule = PixelRule<Pixel, K, Raw, Pri>;
    Runner<Pixel, Pri, shape_of<K, Packed>(), Rule> runner{
        Rule(p), p.dst, p.pri_dst, (u32)p.value <= 255, (u32)p.value * 0x01010101u};

    const ptrdiff_t modulo = p.dst_modulo;
    int r0, c0, runs, len;
    ptrdiff_t pixel_step, run_step;
    if constexpr (!Swap) {
        c0 = p.flip_x ? p.src_width - p.dst_width - p.left_skip : p.left_skip;
        r0 = p.flip_y ? p.src_height - p.dst_height - p.top_skip : p.top_skip;
        runs = p.dst_height;
        len = p.dst_width;
        pixel_step = p.flip_x ? -1 : 1;
        run_step = p.flip_y ? -modulo : modulo;
    } else {
        // One source row per destination column.
        r0 = p.flip_x ? p.src_height - p.dst_width - p.left_skip : p.left_skip;
        c0 = p.flip_y ? p.src_width - p.dst_height - p.top_skip : p.top_skip;
        runs = p.dst_width;
        len = p.dst_height;
        pixel_step = p.flip_y ? -modulo : modulo;
        run_step = p.flip_x ? -1 : 1;
    }
    ptrdiff_t off = (p.flip_x ? p.dst_width - 1 : 0) + (p.flip_y ? (p.dst_height - 1) * modulo : 0);
    const u8 *row = p.src + (ptrdiff_t)r0 * p.src_modulo + (Packed ? c0 / 2 : c0);
    for (int r = 0; r < runs; r++) {
        runner.run(row, c0 & 1, len, off, pixel_step);
        row += p.src_modulo;
        off += run_step;
    }
}

} // namespace gfxblit

// ---------------------------------------------------------------------------------------------
// Entry points: each named member fills the parameter record and runs its template instance.

#define GFXBLIT_FILL(PIXEL)                                                                       \
    GfxBlitParams<PIXEL> p{};                                                                     \
    p.src = src;                                                                                  \
    p.src_width = src_width;                                                                      \
    p.src_height = src_height;                                                                    \
    p.src_modulo = src_modulo;                                                                    \
    p.left_skip = left_skip;                                                                      \
    p.top_skip = top_skip;                                                                        \
    p.flip_x = flip_x;                                                                            \
    p.flip_y = flip_y;                                                                            \
    p.dst = dst;                                                                                  \
    p.dst_width = dst_width;                                                                      \
    p.dst_height = dst_height;                                                                    \
    p.dst_modulo = dst_modulo

// Per group: its extra parameters, how they are stored, and its walk and priority flags.
#define GFXBLIT_PRI_PARAMS_swap_pri , u8 *pri_dst, u32 pri_mask
#define GFXBLIT_PRI_PARAMS_swap
#define GFXBLIT_PRI_PARAMS_pri , u8 *pri_dst, u32 pri_mask
#define GFXBLIT_PRI_PARAMS_plain
#define GFXBLIT_PRI_SET_swap_pri p.pri_dst = pri_dst, p.pri_mask = pri_mask
#define GFXBLIT_PRI_SET_swap (void)0
#define GFXBLIT_PRI_SET_pri p.pri_dst = pri_dst, p.pri_mask = pri_mask
#define GFXBLIT_PRI_SET_plain (void)0
#define GFXBLIT_SWAP_swap_pri true
#define GFXBLIT_SWAP_swap true
#define GFXBLIT_SWAP_pri false
#define GFXBLIT_SWAP_plain false
#define GFXBLIT_HAS_PRI_swap_pri true
#define GFXBLIT_HAS_PRI_swap false
#define GFXBLIT_HAS_PRI_pri true
#define GFXBLIT_HAS_PRI_plain false

#define GFXBLIT_RUN(D, G, K, RAW, PACKED)                                                         \
    GFXBLIT_PRI_SET_##G;                                                                          \
    gfxblit::blit<u##D, GFXBLIT_SWAP_##G, GFXBLIT_HAS_PRI_##G, gfxblit::Kernel::K, RAW, PACKED>(p)

// Entry points by argument list. FN is the entry point's name, G its group (which gives the
// walk, the priority use and the priority arguments), K the rule, RAW the colour source and
// PACKED the source form. An entry point whose combination another one already has runs the
// very same template instance under its own name.
#define GFXBLIT_DEF_PENS(FN, D, G, K, PACKED)                                                     \
    void FN(GFX_BLIT_ARGS(u##D), const u32 *pen_entries GFXBLIT_PRI_PARAMS_##G)                   \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.pen_entries = pen_entries;                                                              \
        GFXBLIT_RUN(D, G, K, false, PACKED);                                                      \
    }
#define GFXBLIT_DEF_RAW(FN, D, G, K, PACKED)                                                      \
    void FN(GFX_BLIT_ARGS(u##D), s32 colour_base GFXBLIT_PRI_PARAMS_##G)                          \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.colour_base = colour_base;                                                              \
        GFXBLIT_RUN(D, G, K, true, PACKED);                                                       \
    }
#define GFXBLIT_DEF_PENS_VALUE(FN, D, G, K, PACKED)                                               \
    void FN(GFX_BLIT_ARGS(u##D), const u32 *pen_entries GFXBLIT_PRI_PARAMS_##G, s32 value)        \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.pen_entries = pen_entries;                                                              \
        p.value = value;                                                                          \
        GFXBLIT_RUN(D, G, K, false, PACKED);                                                      \
    }
#define GFXBLIT_DEF_RAW_VALUE(FN, D, G, K, PACKED)                                                \
    void FN(GFX_BLIT_ARGS(u##D), s32 colour_base GFXBLIT_PRI_PARAMS_##G, s32 value)               \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.colour_base = colour_base;                                                              \
        p.value = value;                                                                          \
        GFXBLIT_RUN(D, G, K, true, PACKED);                                                       \
    }
#define GFXBLIT_DEF_COLOUR(FN, D, G, K, PACKED)                                                   \
    void FN(GFX_BLIT_ARGS(u##D), const u32 *pen_entries GFXBLIT_PRI_PARAMS_##G,                   \
            const u16 *colour_table, s32 value)                                                   \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.pen_entries = pen_entries;                                                              \
        p.colour_table = colour_table;                                                            \
        p.value = value;                                                                          \
        GFXBLIT_RUN(D, G, K, false, PACKED);                                                      \
    }
#define GFXBLIT_DEF_COLOUR_RAW(FN, D, G, K, PACKED)                                               \
    void FN(GFX_BLIT_ARGS(u##D), s32 colour_base GFXBLIT_PRI_PARAMS_##G,                          \
            const u16 *colour_table, s32 value)                                                   \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.colour_base = colour_base;                                                              \
        p.colour_table = colour_table;                                                            \
        p.value = value;                                                                          \
        GFXBLIT_RUN(D, G, K, true, PACKED);                                                       \
    }
#define GFXBLIT_DEF_ALPHA_ONE(FN, D, G, K, PACKED)                                                \
    void FN(GFX_BLIT_ARGS(u##D), const u32 *pen_entries GFXBLIT_PRI_PARAMS_##G, s32 value,        \
            s32 alpha_pen)                                                                        \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.pen_entries = pen_entries;                                                              \
        p.value = value;                                                                          \
        p.alpha_pen = alpha_pen;                                                                  \
        GFXBLIT_RUN(D, G, K, false, PACKED);                                                      \
    }
#define GFXBLIT_DEF_ALPHA_ONE_RAW(FN, D, G, K, PACKED)                                            \
    void FN(GFX_BLIT_ARGS(u##D), s32 colour_base GFXBLIT_PRI_PARAMS_##G, s32 value,               \
            s32 alpha_pen)                                                                        \
    {                                                                                             \
        GFXBLIT_FILL(u##D);                                                                       \
        p.colour_base = colour_base;                                                              \
        p.value = value;                                                                          \
        p.alpha_pen = alpha_pen;                                                                  \
        GFXBLIT_RUN(D, G, K, true, PACKED);                                                       \
    }

// Members named gfx_blit<D>_<G>_<NAME>, NAME being the kernel part (with _p4).
#define GFXBLIT_MEMBER_PENS(D, G, NAME, K, PACKED)                                                \
    GFXBLIT_DEF_PENS(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_RAW(D, G, NAME, K, PACKED)                                                 \
    GFXBLIT_DEF_RAW(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_PENS_VALUE(D, G, NAME, K, PACKED)                                          \
    GFXBLIT_DEF_PENS_VALUE(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_RAW_VALUE(D, G, NAME, K, PACKED)                                           \
    GFXBLIT_DEF_RAW_VALUE(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_COLOUR(D, G, NAME, K, PACKED)                                              \
    GFXBLIT_DEF_COLOUR(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_COLOUR_RAW(D, G, NAME, K, PACKED)                                          \
    GFXBLIT_DEF_COLOUR_RAW(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_ALPHA_ONE(D, G, NAME, K, PACKED)                                           \
    GFXBLIT_DEF_ALPHA_ONE(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)
#define GFXBLIT_MEMBER_ALPHA_ONE_RAW(D, G, NAME, K, PACKED)                                       \
    GFXBLIT_DEF_ALPHA_ONE_RAW(gfx_blit##D##_##G##_##NAME, D, G, K, PACKED)

// One kernel in all four groups.
#define GFXBLIT_GROUPS(M, D, NAME, K, PACKED)                                                     \
    M(D, swap_pri, NAME, K, PACKED)                                                               \
    M(D, swap, NAME, K, PACKED)                                                                   \
    M(D, pri, NAME, K, PACKED)                                                                    \
    M(D, plain, NAME, K, PACKED)

// The kernels that the 8-bit and the 15/16-bit families share: 60 members.
#define GFXBLIT_COMMON_FAMILY(D)                                                                  \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS, D, opaque, opaque, false)                                 \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS, D, opaque_p4, opaque, true)                               \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW, D, opaque_raw, opaque, false)                              \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW, D, opaque_raw_p4, opaque, true)                            \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, D, pen, pen, false)                                 \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, D, pen_p4, pen, true)                               \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW_VALUE, D, pen_raw, pen, false)                              \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW_VALUE, D, pen_raw_p4, pen, true)                            \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, D, pens, pens, false)                               \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW_VALUE, D, pens_raw, pens, false)                            \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_COLOUR, D, colour, colour, false)                               \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_COLOUR, D, colour_p4, colour, true)                             \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, D, pen_table, pen_table, false)                     \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW_VALUE, D, pen_table_raw, pen_table, false)                  \
    GFXBLIT_GROUPS(GFXBLIT_MEMBER_RAW_VALUE, D, blend_raw, blend, false)

// The out-of-line copies gfx_blit<D>_spare<N>: members of their own name for combinations that
// the element drawers either run through another name or never select. Each takes the argument
// list of its group.
#define GFXBLIT_SPARE(FORM, D, N, G, K, PACKED)                                                   \
    GFXBLIT_DEF_##FORM(gfx_blit##D##_spare##N, D, G, K, PACKED)

// The 30 copies at 8 bits, in the order of their numbers.
#define GFXBLIT_SPARES8                                                                           \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 1, swap_pri, colour, false)                                      \
    GFXBLIT_SPARE(RAW_VALUE, 8, 2, swap_pri, pen_table, false)                                    \
    GFXBLIT_SPARE(COLOUR, 8, 3, swap_pri, colour, false)                                          \
    GFXBLIT_SPARE(PENS_VALUE, 8, 4, swap_pri, pen_table, false)                                   \
    GFXBLIT_SPARE(RAW, 8, 5, swap, opaque, false)                                                 \
    GFXBLIT_SPARE(RAW_VALUE, 8, 6, swap, pen, true)                                               \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 7, swap, colour, false)                                          \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 8, swap, colour, true)                                           \
    GFXBLIT_SPARE(RAW_VALUE, 8, 9, swap, pen_table, false)                                        \
    GFXBLIT_SPARE(PENS, 8, 10, swap, opaque, false)                                               \
    GFXBLIT_SPARE(PENS_VALUE, 8, 11, swap, pen, true)                                             \
    GFXBLIT_SPARE(COLOUR, 8, 12, swap, colour, false)                                             \
    GFXBLIT_SPARE(COLOUR, 8, 13, swap, colour, true)                                              \
    GFXBLIT_SPARE(PENS_VALUE, 8, 14, swap, pen_table, false)                                      \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 15, pri, colour, false)                                          \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 16, pri, colour, true)                                           \
    GFXBLIT_SPARE(RAW_VALUE, 8, 17, pri, pen_table, false)                                        \
    GFXBLIT_SPARE(COLOUR, 8, 18, pri, colour, false)                                              \
    GFXBLIT_SPARE(COLOUR, 8, 19, pri, colour, true)                                               \
    GFXBLIT_SPARE(PENS_VALUE, 8, 20, pri, pen_table, false)                                       \
    GFXBLIT_SPARE(RAW, 8, 21, plain, opaque, false)                                               \
    GFXBLIT_SPARE(RAW_VALUE, 8, 22, plain, pen, true)                                             \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 23, plain, colour, false)                                        \
    GFXBLIT_SPARE(COLOUR_RAW, 8, 24, plain, colour, true)                                         \
    GFXBLIT_SPARE(RAW_VALUE, 8, 25, plain, pen_table, false)                                      \
    GFXBLIT_SPARE(PENS, 8, 26, plain, opaque, false)                                              \
    GFXBLIT_SPARE(PENS_VALUE, 8, 27, plain, pen, true)                                            \
    GFXBLIT_SPARE(COLOUR, 8, 28, plain, colour, false)                                            \
    GFXBLIT_SPARE(COLOUR, 8, 29, plain, colour, true)                                             \
    GFXBLIT_SPARE(PENS_VALUE, 8, 30, plain, pen_table, false)

// The 26 copies at 15/16 and at 32 bits: the 8-bit list without its numbers 5, 10, 16 and 19,
// which have no copy of their own at these depths.
#define GFXBLIT_SPARES_WIDE(D)                                                                    \
    GFXBLIT_SPARE(COLOUR_RAW, D, 1, swap_pri, colour, false)                                      \
    GFXBLIT_SPARE(RAW_VALUE, D, 2, swap_pri, pen_table, false)                                    \
    GFXBLIT_SPARE(COLOUR, D, 3, swap_pri, colour, false)                                          \
    GFXBLIT_SPARE(PENS_VALUE, D, 4, swap_pri, pen_table, false)                                   \
    GFXBLIT_SPARE(RAW_VALUE, D, 5, swap, pen, true)                                               \
    GFXBLIT_SPARE(COLOUR_RAW, D, 6, swap, colour, false)                                          \
    GFXBLIT_SPARE(COLOUR_RAW, D, 7, swap, colour, true)                                           \
    GFXBLIT_SPARE(RAW_VALUE, D, 8, swap, pen_table, false)                                        \
    GFXBLIT_SPARE(PENS_VALUE, D, 9, swap, pen, true)                                              \
    GFXBLIT_SPARE(COLOUR, D, 10, swap, colour, false)                                             \
    GFXBLIT_SPARE(COLOUR, D, 11, swap, colour, true)                                              \
    GFXBLIT_SPARE(PENS_VALUE, D, 12, swap, pen_table, false)                                      \
    GFXBLIT_SPARE(COLOUR_RAW, D, 13, pri, colour, false)                                          \
    GFXBLIT_SPARE(RAW_VALUE, D, 14, pri, pen_table, false)                                        \
    GFXBLIT_SPARE(COLOUR, D, 15, pri, colour, false)                                              \
    GFXBLIT_SPARE(PENS_VALUE, D, 16, pri, pen_table, false)                                       \
    GFXBLIT_SPARE(RAW, D, 17, plain, opaque, false)                                               \
    GFXBLIT_SPARE(RAW_VALUE, D, 18, plain, pen, true)                                             \
    GFXBLIT_SPARE(COLOUR_RAW, D, 19, plain, colour, false)                                        \
    GFXBLIT_SPARE(COLOUR_RAW, D, 20, plain, colour, true)                                         \
    GFXBLIT_SPARE(RAW_VALUE, D, 21, plain, pen_table, false)                                      \
    GFXBLIT_SPARE(PENS, D, 22, plain, opaque, false)                                              \
    GFXBLIT_SPARE(PENS_VALUE, D, 23, plain, pen, true)                                            \
    GFXBLIT_SPARE(COLOUR, D, 24, plain, colour, false)                                            \
    GFXBLIT_SPARE(COLOUR, D, 25, plain, colour, true)                                             \
    GFXBLIT_SPARE(PENS_VALUE, D, 26, plain, pen_table, false)
