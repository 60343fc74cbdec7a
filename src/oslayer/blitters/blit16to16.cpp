// blit16to16, 15/16-bit source to 16-bit display: the word's lookup entry, its low half (both
// halves in the blocks at X = 2 and X = 3).
// Its 72 members, one per scale pair, effect and grid use.
#include "oslayer/blitters/blit_frame.h"
#include "oslayer/blitters/blit_members.h"

namespace {
using Family = blitters::ConvertFamily<blitters::Lookup16, blitters::Store16>;
}

#define BLIT_MEMBER(S, D, X, Y, E, F, NAME) BLIT_DEFINE_MEMBER(Family, X, Y, E, F, NAME)
BLIT_FAMILY(BLIT_MEMBER, 16, 16)
