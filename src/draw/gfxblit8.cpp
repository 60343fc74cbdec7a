// Element blitters for 8-bit destinations: the 60 members of the family, each storing the low
// byte of what its kernel draws, and the 30 out-of-line copies gfx_blit8_spare1 to 30.
#include "draw/gfxblit_kernels.h"

GFXBLIT_COMMON_FAMILY(8)
GFXBLIT_SPARES8
