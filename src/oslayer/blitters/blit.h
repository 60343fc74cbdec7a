// The display blitters: 720 routines that copy the visible area of the screen bitmap into a
// display buffer, converting every pixel to the display's format, enlarging it 1-3 times across
// and 1-4 times down, with an optional scan-line gap (left alone or written black) after the
// image lines of every source line and an optional skip of the 16 x 16 blocks that the dirty
// grid shows unchanged.
//
// A routine takes no arguments and returns nothing: the presentation code describes one copy in
// a BlitRequest, run_blitter turns it into the blit globals below and calls the routine of
// blit_table that the request selects. The routines read only the blit globals (and, for a
// 32-bit source on a 16-bit display, the channel shifts of the display), the source lines, the
// lookup entries and the grid bytes; they write only the display lines of their area,
// blit_height (left at 0) and, in the dirty forms, blit_dirtycount.
//
// Member names: blit<S>to<D>_x<X>_y<Y>[_scanskip|_scanblack][_dirty], S the source depth (8, 16
// for 15- and 16-bit bitmaps, 32), D the display depth (8, 16 for 15- and 16-bit displays, 24,
// 32). blit_members.h declares all of them.
#pragma once
#include <array>

#include "core/types.h"

// A blit_table entry.
typedef void (*BlitRoutine)(void);

// One copy, as a presenter describes it.
struct BlitRequest {
    void *dst_bits;          // first byte of the display buffer
    int dst_pitch;           // bytes from one display row to the next
    int dst_depth;           // display bits per pixel: 8, 15, 16, 24 or 32
    int dst_xoffset;         // display column of the copy's left edge, in pixels
    int dst_yoffset;         // display row of the copy's top edge
    int dst_xscale;          // times each source pixel is repeated across, 1-3
    int dst_yscale;          // display lines written from each source line, 1-4
    int dst_scanlines;       // non-zero: one more display line follows each source line's lines
    const void *src_bits;    // pixel (0, 0) of the source bitmap (its row 0 pointer)
    int src_pitch;           // bytes from one source row to the next
    int src_depth;           // source bits per pixel: 8, 15, 16 or 32
    const u32 *src_lookup;   // colour lookup indexed by the source pixel, or null
    int src_xoffset;         // first source column copied
    int src_yoffset;         // first source row copied
    int src_width;           // columns copied
    int src_height;          // rows copied
    const u8 *dirty_map;     // the dirty grid, or null when dirty marking is off
    int dirty_stride;        // bytes per grid row (256)
};

// The blit globals, set by run_blitter just before each call.
extern const u8 *blit_src;          // first source pixel: the left pixel of the area's top line
extern int blit_srcpitch;           // bytes from one source line to the next (may be negative)
extern u8 *blit_dst;                // first display pixel: the left pixel of the first image line
extern int blit_dstpitch;           // bytes from one display line to the next (may be negative)
extern int blit_width;              // source pixels per line
extern int blit_height;             // source lines; counted down to 0 by the routine
extern const u32 *blit_lookup;      // colour lookup, one entry per source value; null for 8-bit
                                    // displays and 32-bit sources
extern const u8 *blit_dirtymap;     // grid byte of the block at the area's top-left pixel
extern int blit_dirtystride;        // bytes from one grid row to the next
extern u8 blit_dirtycount;          // the dirty forms' own count of source lines left before
                                    // the grid row advances (16 at the start of every call)

// The display pixels of the 256 values of an 8-bit bitmap, for 15-, 16-, 24- and 32-bit
// displays (a 16-bit pixel is held in both halves of its entry); filled by the presentation
// code before each blit that needs it.
extern u32 palette_lookup8[256];

// slot = 384 x (source bytes - 1) + 96 x (display bytes - 1) + 24 x (X - 1) + 6 x (Y - 1)
//        + 2 x effect + dirty, with bytes = (depth + 7) / 8 and effect 0 none, 1 scanskip,
//        2 scanblack.
constexpr int BLIT_TABLE_SLOTS = 1536;

constexpr int blit_slot(int src_depth, int dst_depth, int xscale, int yscale, int effect,
                        int dirty)
{
    return 384 * ((src_depth + 7) / 8 - 1) + 96 * ((dst_depth + 7) / 8 - 1) + 24 * (xscale - 1) +
           6 * (yscale - 1) + 2 * effect + dirty;
}

// The 720 routines at their slots; every other slot is null.
extern std::array<BlitRoutine, BLIT_TABLE_SLOTS> blit_table;
