// Element blitters for 15/16-bit destinations: the 68 members of the family (the 60 shared
// with 8 bits, plus alpha_one and alpha), each storing the low 16 bits of what its kernel draws.
#include "gfxblit_kernels.h"

GFXBLIT_COMMON_FAMILY(16)
GFXBLIT_GROUPS(GFXBLIT_MEMBER_ALPHA_ONE, 16, alpha_one, alpha_one, false)
GFXBLIT_GROUPS(GFXBLIT_MEMBER_PENS_VALUE, 16, alpha, alpha, false)
