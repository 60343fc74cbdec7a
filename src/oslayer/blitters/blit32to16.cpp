// blit32to16, 32-bit source to 16-bit display: the channels moved by the display's channel
// shifts, read at every call.
// Its 72 members, one per scale pair, effect and grid use.
#include "oslayer/blitters/blit_frame.h"
#include "oslayer/blitters/blit_members.h"

namespace {
using Family = blitters::Rgb32to16;
}

#define BLIT_MEMBER(S, D, X, Y, E, F, NAME) BLIT_DEFINE_MEMBER(Family, X, Y, E, F, NAME)
BLIT_FAMILY(BLIT_MEMBER, 32, 16)
