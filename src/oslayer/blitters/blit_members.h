// The 720 display blitters by name. Each list calls M(S, D, X, Y, E, F, NAME) once per member:
// S and D the source and display depths of the name, X and Y the scales, E the effect (0 none,
// 1 scanskip, 2 scanblack), F 1 for the dirty forms; within a family the members come in slot
// order.
#pragma once
#include "oslayer/blitters/blit.h"

// The six variants of one scale pair, in slot order.
#define BLIT_VARIANTS(M, S, D, X, Y)                                                              \
    M(S, D, X, Y, 0, 0, blit##S##to##D##_x##X##_y##Y)                                             \
    M(S, D, X, Y, 0, 1, blit##S##to##D##_x##X##_y##Y##_dirty)                                     \
    M(S, D, X, Y, 1, 0, blit##S##to##D##_x##X##_y##Y##_scanskip)                                  \
    M(S, D, X, Y, 1, 1, blit##S##to##D##_x##X##_y##Y##_scanskip_dirty)                            \
    M(S, D, X, Y, 2, 0, blit##S##to##D##_x##X##_y##Y##_scanblack)                                 \
    M(S, D, X, Y, 2, 1, blit##S##to##D##_x##X##_y##Y##_scanblack_dirty)

#define BLIT_ROW(M, S, D, X)                                                                      \
    BLIT_VARIANTS(M, S, D, X, 1)                                                                  \
    BLIT_VARIANTS(M, S, D, X, 2)                                                                  \
    BLIT_VARIANTS(M, S, D, X, 3)                                                                  \
    BLIT_VARIANTS(M, S, D, X, 4)

// The 72 members of one family.
#define BLIT_FAMILY(M, S, D)                                                                      \
    BLIT_ROW(M, S, D, 1)                                                                          \
    BLIT_ROW(M, S, D, 2)                                                                          \
    BLIT_ROW(M, S, D, 3)

// All ten families.
#define BLIT_ALL_FAMILIES(M)                                                                      \
    BLIT_FAMILY(M, 8, 8)                                                                          \
    BLIT_FAMILY(M, 8, 16)                                                                         \
    BLIT_FAMILY(M, 8, 24)                                                                         \
    BLIT_FAMILY(M, 8, 32)                                                                         \
    BLIT_FAMILY(M, 16, 16)                                                                        \
    BLIT_FAMILY(M, 16, 24)                                                                        \
    BLIT_FAMILY(M, 16, 32)                                                                        \
    BLIT_FAMILY(M, 32, 16)                                                                        \
    BLIT_FAMILY(M, 32, 24)                                                                        \
    BLIT_FAMILY(M, 32, 32)

#define BLIT_DECLARE(S, D, X, Y, E, F, NAME) void NAME(void);
BLIT_ALL_FAMILIES(BLIT_DECLARE)
#undef BLIT_DECLARE
