// Element blitters for 15/16-bit destinations: the 68 members of the family (the 60 shared
// with 8 bits, plus alpha_one and alpha), the straight colour_raw_p4 member with priority, and
// the 26 out-of-line copies gfx_blit16_spare1 to 26; each stores the low 16 bits of what its
// kernel draws.
#include "draw/gfxblit_kernels.h"

GFXBLIT_COMMON_FAMILY(16)
GFXBLIT_GROUPS(GFXBLIT_MEMBER_ALPHA_ONE, 16, alpha_one, alpha_one, false)
GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, 16, alpha, alpha, false)
GFXBLIT_MEMBER_COLOUR_RAW(16, pri, colour_raw_p4, colour, true)
GFXBLIT_SPARES_WIDE(16)
