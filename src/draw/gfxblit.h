// The element blitter family: the innermost loops of element drawing. Each member copies one
// already clipped rectangle of one element of a graphics set into the rows of a bitmap, walking
// the element forwards or backwards on each axis, reading one source row per destination line
// (or, for sets stored with exchanged axes, per destination column), optionally testing and
// updating an 8-bit priority bitmap, and treating every source pen by one transparency rule.
//
// A member is named gfx_blit<depth>_<group>_<kernel>[_p4]:
//   depth   8 (8-bit bitmaps), 16 (depth 15 and 16), 32 (32-bit direct colour)
//   group   swap_pri (exchanged axes, with priority), swap (exchanged axes),
//           pri (straight, with priority), plain (straight)
//   kernel  opaque, opaque_raw, pen, pen_raw, pens, pens_raw, colour, pen_table, pen_table_raw,
//           blend_raw, and at 16 and 32 bits alpha_one and alpha; at 32 bits also blend,
//           alpha_one_raw, alpha_raw and colour_raw (colour_raw_p4 also at 16 bits)
//   _p4     the source holds two pens per byte (pen 2j low nibble, 2j + 1 high nibble)
//
// Arguments, in this order:
//   src, src_width, src_height, src_modulo   the element's first byte, its stored size, row bytes
//   left_skip, top_skip                      destination columns / rows clipped away at the
//                                            left / top (counted before any flip)
//   flip_x, flip_y                           non-zero: mirrored left-right / top-bottom
//   dst, dst_width, dst_height, dst_modulo   top-left pixel of the clipped rectangle, its size,
//                                            row distance in pixels
//   pen_entries (remapped kernels)           the colour code's 32-bit pens
//   or colour_base (raw kernels)             integer added to the pen
//   pri_dst, pri_mask (priority groups)      priority byte under dst (rows dst_modulo bytes
//                                            apart); a pixel is stored only when bit
//                                            (priority & 31) of pri_mask is clear, and its
//                                            priority byte becomes 31 either way
//   colour_table (colour)                    the colour code's 16-bit driver colour-table entries
//   value                                    transparent pen / pen mask / colour-table value
//   alpha_pen (alpha_one)                    the pen that is drawn blended
//
// All members are instances of one template (gfxblit_kernels.h); the entry points below keep
// each of them callable by its name. Members check nothing and keep no state.
#pragma once
#include "draw/drawgfx.h"
#include "core/types.h"

// The arguments of one blit, as one record (the template's form of the argument list). Pixel is
// u8, u16 or u32 by destination depth; unused fields are ignored by the kernel.
template <typename Pixel>
struct GfxBlitParams {
    const u8 *src;
    s32 src_width, src_height, src_modulo;
    s32 left_skip, top_skip;
    s32 flip_x, flip_y;
    Pixel *dst;
    s32 dst_width, dst_height, dst_modulo;
    const u32 *pen_entries;      // remapped kernels
    s32 colour_base;             // raw kernels
    u8 *pri_dst;                 // priority groups
    u32 pri_mask;
    const u16 *colour_table;     // colour kernel
    s32 value;
    s32 alpha_pen;               // alpha_one kernel
};

// The weighted 15-bit colour: each 5-bit field (bits 0, 5, 10) of c through one alpha row.
inline u32 alpha_weigh15(const u8 *row, u32 c)
{
    return (u32)row[c & 31] | ((u32)row[(c >> 5) & 31] << 5) | ((u32)row[(c >> 10) & 31] << 10);
}

// The weighted 32-bit colour: each 8-bit channel (bits 0, 8, 16) of c through one alpha row.
inline u32 alpha_weigh32(const u8 *row, u32 c)
{
    return (u32)row[c & 0xff] | ((u32)row[(c >> 8) & 0xff] << 8) |
           ((u32)row[(c >> 16) & 0xff] << 16);
}

// Blend of a 15-bit colour s over the 16-bit destination pixel d: both weighted (s through
// alpha_source_row, d through alpha_dest_row) and added as one packed sum with no clamp per
// field, so a field that overflows carries into the next. Bit 15 of s and d is not read.
inline u16 alpha_blend15(u32 s, u32 d)
{
    return (u16)(alpha_weigh15(alpha_source_row, s) + alpha_weigh15(alpha_dest_row, d));
}

// Blend of a 32-bit colour s over the 32-bit destination pixel d: three 8-bit channels weighted
// as above and added as one 32-bit sum with no clamp per channel (the third carries into bit
// 24). Bits 24-31 of s and d are not read.
inline u32 alpha_blend32(u32 s, u32 d)
{
    return alpha_weigh32(alpha_source_row, s) + alpha_weigh32(alpha_dest_row, d);
}

#define GFX_BLIT_ARGS(PIXEL)                                                                      \
    const u8 *src, s32 src_width, s32 src_height, s32 src_modulo, s32 left_skip, s32 top_skip,    \
        s32 flip_x, s32 flip_y, PIXEL *dst, s32 dst_width, s32 dst_height, s32 dst_modulo
#define GFX_BLIT_PRI_ARGS u8 *pri_dst, u32 pri_mask

// Number of members of each depth's family.
enum : int { GFX_BLIT8_MEMBERS = 60, GFX_BLIT16_MEMBERS = 68, GFX_BLIT32_SWAP_MEMBERS = 25 };

// ---------------------------------------------------------------------------------------------
// 8-bit destination (60 members)
void gfx_blit8_swap_pri_opaque(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit8_swap_opaque(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_pri_opaque(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit8_plain_opaque(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_swap_pri_opaque_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit8_swap_opaque_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_pri_opaque_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit8_plain_opaque_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_swap_pri_opaque_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit8_swap_opaque_raw(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_pri_opaque_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit8_plain_opaque_raw(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_swap_pri_opaque_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit8_swap_opaque_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_pri_opaque_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit8_plain_opaque_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_swap_pri_pen(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_pri_pen(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_swap_pri_pen_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_pri_pen_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_swap_pri_pen_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_pri_pen_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_swap_pri_pen_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_pri_pen_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen_raw_p4(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_swap_pri_pens(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pens(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_pri_pens(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pens(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_swap_pri_pens_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pens_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_pri_pens_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pens_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_swap_pri_colour(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_swap_colour(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_pri_colour(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_plain_colour(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_swap_pri_colour_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_swap_colour_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_pri_colour_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_plain_colour_p4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_swap_pri_pen_table(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen_table(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_pri_pen_table(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen_table(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_swap_pri_pen_table_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_pen_table_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_pri_pen_table_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_pen_table_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_swap_pri_blend_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_swap_blend_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_pri_blend_raw(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_plain_blend_raw(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);

// ---------------------------------------------------------------------------------------------
// 15/16-bit destination (68 members): stores the low 16 bits; alpha kernels blend 15-bit colours
void gfx_blit16_swap_pri_opaque(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit16_swap_opaque(GFX_BLIT_ARGS(u16), const u32 *pen_entries);
void gfx_blit16_pri_opaque(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit16_plain_opaque(GFX_BLIT_ARGS(u16), const u32 *pen_entries);
void gfx_blit16_swap_pri_opaque_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit16_swap_opaque_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries);
void gfx_blit16_pri_opaque_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit16_plain_opaque_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries);
void gfx_blit16_swap_pri_opaque_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit16_swap_opaque_raw(GFX_BLIT_ARGS(u16), s32 colour_base);
void gfx_blit16_pri_opaque_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit16_plain_opaque_raw(GFX_BLIT_ARGS(u16), s32 colour_base);
void gfx_blit16_swap_pri_opaque_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit16_swap_opaque_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base);
void gfx_blit16_pri_opaque_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit16_plain_opaque_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base);
void gfx_blit16_swap_pri_pen(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_pri_pen(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_swap_pri_pen_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_pri_pen_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_swap_pri_pen_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_pri_pen_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_swap_pri_pen_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_pri_pen_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_swap_pri_pens(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pens(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_pri_pens(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pens(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_swap_pri_pens_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pens_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_pri_pens_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pens_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_swap_pri_colour(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_swap_colour(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_pri_colour(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_plain_colour(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_swap_pri_colour_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_swap_colour_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_pri_colour_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_plain_colour_p4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_swap_pri_pen_table(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen_table(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_pri_pen_table(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen_table(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_swap_pri_pen_table_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_pen_table_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_pri_pen_table_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_pen_table_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_swap_pri_blend_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_blend_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_pri_blend_raw(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_blend_raw(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_swap_pri_alpha_one(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value, s32 alpha_pen);
void gfx_blit16_swap_alpha_one(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value, s32 alpha_pen);
void gfx_blit16_pri_alpha_one(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value, s32 alpha_pen);
void gfx_blit16_plain_alpha_one(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value, s32 alpha_pen);
void gfx_blit16_swap_pri_alpha(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_swap_alpha(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_pri_alpha(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_plain_alpha(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);

// ---------------------------------------------------------------------------------------------
// 32-bit destination, exchanged-axes source (25 members): stores whole 32-bit colours. The
// straight-source groups of this depth (pri, plain) are drawn by the same template.
void gfx_blit32_swap_pri_opaque(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit32_swap_opaque(GFX_BLIT_ARGS(u32), const u32 *pen_entries);
void gfx_blit32_swap_pri_opaque_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit32_swap_opaque_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries);
void gfx_blit32_swap_pri_opaque_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit32_swap_opaque_raw(GFX_BLIT_ARGS(u32), s32 colour_base);
void gfx_blit32_swap_pri_opaque_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit32_swap_opaque_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base);
void gfx_blit32_swap_pri_pen(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pen(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_swap_pri_pen_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pri_pen_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pen_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_swap_pri_pen_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pri_pens(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pens(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_swap_pri_pens_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_pens_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_swap_pri_colour_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_swap_pri_blend_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_blend_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_swap_pri_alpha_one(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value, s32 alpha_pen);
void gfx_blit32_swap_alpha_one(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value, s32 alpha_pen);
void gfx_blit32_swap_pri_alpha(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_swap_alpha(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);

// 32-bit destination, straight source, with priority (18 members).
void gfx_blit32_pri_opaque_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit32_pri_opaque_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS);
void gfx_blit32_pri_pen_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_pen_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_blend_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_pens_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_colour_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_pri_alpha_one_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value, s32 alpha_pen);
void gfx_blit32_pri_alpha_raw(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_opaque(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit32_pri_opaque_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS);
void gfx_blit32_pri_pen(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_pen_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_blend(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_pens(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_pri_colour_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_pri_alpha_one(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value, s32 alpha_pen);
void gfx_blit32_pri_alpha(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);

// 32-bit destination, straight source, without priority (12 members). Opaque unpacked sources,
// packed sources in the pen modes and the colour and pen-table kernels have no member here;
// the element drawer runs them through the copies below.
void gfx_blit32_plain_opaque_raw_p4(GFX_BLIT_ARGS(u32), s32 colour_base);
void gfx_blit32_plain_pen_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_plain_blend_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_plain_pens_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_plain_alpha_one_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value, s32 alpha_pen);
void gfx_blit32_plain_alpha_raw(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_plain_opaque_p4(GFX_BLIT_ARGS(u32), const u32 *pen_entries);
void gfx_blit32_plain_pen(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_plain_blend(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_plain_pens(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_plain_alpha_one(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value, s32 alpha_pen);
void gfx_blit32_plain_alpha(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);

// 15/16-bit destination: the straight colour_raw_p4 member with priority.
void gfx_blit16_pri_colour_raw_p4(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);

// ---------------------------------------------------------------------------------------------
// Out-of-line copies: gfx_blit<depth>_spare<N>, members of their own name for combinations that
// the element drawers reach under another name or not at all. Each takes the argument list of
// its group; GFXBLIT_SPARES8 and GFXBLIT_SPARES_WIDE (gfxblit_kernels.h) give the group, kernel
// and packing of every number.

// 8-bit destination (30 copies)
void gfx_blit8_spare1(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare2(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_spare3(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare4(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_spare5(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_spare6(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_spare7(GFX_BLIT_ARGS(u8), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit8_spare8(GFX_BLIT_ARGS(u8), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit8_spare9(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_spare10(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_spare11(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_spare12(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_spare13(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_spare14(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_spare15(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare16(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare17(GFX_BLIT_ARGS(u8), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_spare18(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare19(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit8_spare20(GFX_BLIT_ARGS(u8), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit8_spare21(GFX_BLIT_ARGS(u8), s32 colour_base);
void gfx_blit8_spare22(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_spare23(GFX_BLIT_ARGS(u8), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit8_spare24(GFX_BLIT_ARGS(u8), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit8_spare25(GFX_BLIT_ARGS(u8), s32 colour_base, s32 value);
void gfx_blit8_spare26(GFX_BLIT_ARGS(u8), const u32 *pen_entries);
void gfx_blit8_spare27(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);
void gfx_blit8_spare28(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_spare29(GFX_BLIT_ARGS(u8), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit8_spare30(GFX_BLIT_ARGS(u8), const u32 *pen_entries, s32 value);

// 16-bit destination (26 copies)
void gfx_blit16_spare1(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_spare2(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_spare3(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_spare4(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_spare5(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_spare6(GFX_BLIT_ARGS(u16), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit16_spare7(GFX_BLIT_ARGS(u16), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit16_spare8(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_spare9(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_spare10(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_spare11(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_spare12(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_spare13(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_spare14(GFX_BLIT_ARGS(u16), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_spare15(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit16_spare16(GFX_BLIT_ARGS(u16), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit16_spare17(GFX_BLIT_ARGS(u16), s32 colour_base);
void gfx_blit16_spare18(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_spare19(GFX_BLIT_ARGS(u16), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit16_spare20(GFX_BLIT_ARGS(u16), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit16_spare21(GFX_BLIT_ARGS(u16), s32 colour_base, s32 value);
void gfx_blit16_spare22(GFX_BLIT_ARGS(u16), const u32 *pen_entries);
void gfx_blit16_spare23(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);
void gfx_blit16_spare24(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_spare25(GFX_BLIT_ARGS(u16), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit16_spare26(GFX_BLIT_ARGS(u16), const u32 *pen_entries, s32 value);

// 32-bit destination (26 copies)
void gfx_blit32_spare1(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_spare2(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_spare3(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_spare4(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_spare5(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_spare6(GFX_BLIT_ARGS(u32), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit32_spare7(GFX_BLIT_ARGS(u32), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit32_spare8(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_spare9(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_spare10(GFX_BLIT_ARGS(u32), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit32_spare11(GFX_BLIT_ARGS(u32), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit32_spare12(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_spare13(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_spare14(GFX_BLIT_ARGS(u32), s32 colour_base, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_spare15(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, const u16 *colour_table, s32 value);
void gfx_blit32_spare16(GFX_BLIT_ARGS(u32), const u32 *pen_entries, GFX_BLIT_PRI_ARGS, s32 value);
void gfx_blit32_spare17(GFX_BLIT_ARGS(u32), s32 colour_base);
void gfx_blit32_spare18(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_spare19(GFX_BLIT_ARGS(u32), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit32_spare20(GFX_BLIT_ARGS(u32), s32 colour_base, const u16 *colour_table, s32 value);
void gfx_blit32_spare21(GFX_BLIT_ARGS(u32), s32 colour_base, s32 value);
void gfx_blit32_spare22(GFX_BLIT_ARGS(u32), const u32 *pen_entries);
void gfx_blit32_spare23(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
void gfx_blit32_spare24(GFX_BLIT_ARGS(u32), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit32_spare25(GFX_BLIT_ARGS(u32), const u32 *pen_entries, const u16 *colour_table, s32 value);
void gfx_blit32_spare26(GFX_BLIT_ARGS(u32), const u32 *pen_entries, s32 value);
