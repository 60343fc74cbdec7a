// Element blitters for 32-bit destinations from sets stored with exchanged axes: the 25 members
// of the swap_pri and swap groups, storing whole 32-bit colours. The combinations without a
// member of their own (swap pen_p4, pen_raw_p4 and colour_p4, swap_pri colour, pen_table and
// pen_table_raw) are drawn by the 32-bit element drawer with the same template.
#include "gfxblit_kernels.h"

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
