// blit16to24, 15/16-bit source to packed 24-bit display: the low three bytes of the word's
// lookup entry.
// Its 72 members, one per scale pair, effect and grid use.
#include "oslayer/blitters/blit_frame.h"
#include "oslayer/blitters/blit_members.h"

namespace {
using Family = blitters::ConvertFamily<blitters::Lookup16, blitters::Store24>;
}

#define BLIT_MEMBER(S, D, X, Y, E, F, NAME) BLIT_DEFINE_MEMBER(Family, X, Y, E, F, NAME)
BLIT_FAMILY(BLIT_MEMBER, 16, 24)
