// The blit globals and blit_table: every slot of the ten families holds its named member,
// every other slot is null.
#include "oslayer/blitters/blit.h"
#include "oslayer/blitters/blit_members.h"

const u8 *blit_src;
int blit_srcpitch;
u8 *blit_dst;
int blit_dstpitch;
int blit_width;
int blit_height;
const u32 *blit_lookup;
const u8 *blit_dirtymap;
int blit_dirtystride;
u8 blit_dirtycount;

u32 palette_lookup8[256];

static constexpr std::array<BlitRoutine, BLIT_TABLE_SLOTS> build_blit_table()
{
    std::array<BlitRoutine, BLIT_TABLE_SLOTS> table{};
#define BLIT_SLOT(S, D, X, Y, E, F, NAME) table[blit_slot(S, D, X, Y, E, F)] = NAME;
    BLIT_ALL_FAMILIES(BLIT_SLOT)
#undef BLIT_SLOT
    return table;
}

constinit std::array<BlitRoutine, BLIT_TABLE_SLOTS> blit_table = build_blit_table();
