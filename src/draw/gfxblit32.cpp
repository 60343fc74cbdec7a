// Element blitters for 32-bit destinations, storing whole 32-bit colours: the 25 members of the
// swap_pri and swap groups (sets stored with exchanged axes), the 30 members of the pri and
// plain groups (sets stored straight) and the 26 out-of-line copies gfx_blit32_spare1 to 26.
// The combinations that the 32-bit element drawer runs without a member of the groups are drawn
// by those copies.
#include "draw/gfxblit_kernels.h"

#define GFXBLIT_SWAP_BOTH(M, NAME, K, PACKED)                                                     \
    M(32, swap_pri, NAME, K, PACKED)                                                              \
    M(32, swap, NAME, K, PACKED)

GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_PENS, opaque, opaque, false)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_PENS, opaque_p4, opaque, true)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_RAW, opaque_raw, opaque, false)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_RAW, opaque_raw_p4, opaque, true)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_PENS_VALUE, pen, pen, false)
GFXBLIT_MEMBER_PENS_VALUE(32, swap_pri, pen_p4, pen, true)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_RAW_VALUE, pen_raw, pen, false)
GFXBLIT_MEMBER_RAW_VALUE(32, swap_pri, pen_raw_p4, pen, true)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_PENS_VALUE, pens, pens, false)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_RAW_VALUE, pens_raw, pens, false)
GFXBLIT_MEMBER_COLOUR(32, swap_pri, colour_p4, colour, true)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_RAW_VALUE, blend_raw, blend, false)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_ALPHA_ONE, alpha_one, alpha_one, false)
GFXBLIT_SWAP_BOTH(GFXBLIT_MEMBER_PENS_VALUE, alpha, alpha, false)

// Straight sources with priority (18 members).
GFXBLIT_MEMBER_RAW(32, pri, opaque_raw, opaque, false)
GFXBLIT_MEMBER_RAW(32, pri, opaque_raw_p4, opaque, true)
GFXBLIT_MEMBER_RAW_VALUE(32, pri, pen_raw, pen, false)
GFXBLIT_MEMBER_RAW_VALUE(32, pri, pen_raw_p4, pen, true)
GFXBLIT_MEMBER_RAW_VALUE(32, pri, blend_raw, blend, false)
GFXBLIT_MEMBER_RAW_VALUE(32, pri, pens_raw, pens, false)
GFXBLIT_MEMBER_COLOUR_RAW(32, pri, colour_raw_p4, colour, true)
GFXBLIT_MEMBER_ALPHA_ONE_RAW(32, pri, alpha_one_raw, alpha_one, false)
GFXBLIT_MEMBER_RAW_VALUE(32, pri, alpha_raw, alpha, false)
GFXBLIT_MEMBER_PENS(32, pri, opaque, opaque, false)
GFXBLIT_MEMBER_PENS(32, pri, opaque_p4, opaque, true)
GFXBLIT_MEMBER_PENS_VALUE(32, pri, pen, pen, false)
GFXBLIT_MEMBER_PENS_VALUE(32, pri, pen_p4, pen, true)
GFXBLIT_MEMBER_PENS_VALUE(32, pri, blend, blend, false)
GFXBLIT_MEMBER_PENS_VALUE(32, pri, pens, pens, false)
GFXBLIT_MEMBER_COLOUR(32, pri, colour_p4, colour, true)
GFXBLIT_MEMBER_ALPHA_ONE(32, pri, alpha_one, alpha_one, false)
GFXBLIT_MEMBER_PENS_VALUE(32, pri, alpha, alpha, false)

// Straight sources without priority (12 members).
GFXBLIT_MEMBER_RAW(32, plain, opaque_raw_p4, opaque, true)
GFXBLIT_MEMBER_RAW_VALUE(32, plain, pen_raw, pen, false)
GFXBLIT_MEMBER_RAW_VALUE(32, plain, blend_raw, blend, false)
GFXBLIT_MEMBER_RAW_VALUE(32, plain, pens_raw, pens, false)
GFXBLIT_MEMBER_ALPHA_ONE_RAW(32, plain, alpha_one_raw, alpha_one, false)
GFXBLIT_MEMBER_RAW_VALUE(32, plain, alpha_raw, alpha, false)
GFXBLIT_MEMBER_PENS(32, plain, opaque_p4, opaque, true)
GFXBLIT_MEMBER_PENS_VALUE(32, plain, pen, pen, false)
GFXBLIT_MEMBER_PENS_VALUE(32, plain, blend, blend, false)
GFXBLIT_MEMBER_PENS_VALUE(32, plain, pens, pens, false)
GFXBLIT_MEMBER_ALPHA_ONE(32, plain, alpha_one, alpha_one, false)
GFXBLIT_MEMBER_PENS_VALUE(32, plain, alpha, alpha, false)

GFXBLIT_SPARES_WIDE(32)
