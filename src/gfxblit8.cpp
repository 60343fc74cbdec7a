// Element blitters for 8-bit destinations: the 60 members of the family, each storing the low
// byte of what its kernel draws.
#include "gfxblit_kernels.h"

GFXBLIT_COMMON_FAMILY(8)
