// blit8to32, 8-bit source to 32-bit display: the byte's whole lookup entry.
// Its 72 members, one per scale pair, effect and grid use.
#include "oslayer/blitters/blit_frame.h"
#include "oslayer/blitters/blit_members.h"

namespace {
using Family = blitters::ConvertFamily<blitters::Lookup8, blitters::Store32>;
}

#define BLIT_MEMBER(S, D, X, Y, E, F, NAME) BLIT_DEFINE_MEMBER(Family, X, Y, E, F, NAME)
BLIT_FAMILY(BLIT_MEMBER, 8, 32)
