// blit8to8, 8-bit source to 8-bit display: the source byte is the display pixel; no lookup.
// Its 72 members, one per scale pair, effect and grid use.
#include "oslayer/blitters/blit_frame.h"
#include "oslayer/blitters/blit_members.h"

namespace {
using Family = blitters::Copy8;
}

#define BLIT_MEMBER(S, D, X, Y, E, F, NAME) BLIT_DEFINE_MEMBER(Family, X, Y, E, F, NAME)
BLIT_FAMILY(BLIT_MEMBER, 8, 8)
