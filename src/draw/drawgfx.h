// The drawing library: graphics layouts and decoded graphics sets, transparency modes, the
// shared drawing tables, the drawing cores for 8-bit, 15/16-bit and 32-bit bitmaps (element
// drawer, bitmap copier, rotate-and-zoom copier), the scanline calls, the public drawing calls
// and the pixel functions.
//
// Coordinates: the element and bitmap copy cores (drawgfx_to*, copybitmap_to*) take bitmap
// coordinates; the rotate-and-zoom cores and the scanline calls take game coordinates and apply
// Machine->orientation themselves. The public calls (drawgfx, copybitmap, ...) map game
// coordinates and dispatch on the bitmap's depth.
#pragma once
#include <cstddef>

#include "core/driver.h"
#include "core/types.h"

// ---------------------------------------------------------------------------------------------
// Graphics layouts

#define MAX_GFX_PLANES 8
#define MAX_GFX_SIZE   64

// A layout value with bit 31 set is a fraction of the graphics region: numerator in bits 27-30,
// denominator in bits 23-26, plus an offset in bits (bits 0-22). REGION_FRACTION(1, 2) + 4 is
// "half the region, plus 4 bits".
#define REGION_FRACTION(n, d) (0x80000000u | ((u32)(n) << 27) | ((u32)(d) << 23))
#define IS_REGION_FRACTION(v) ((((u32)(v)) & 0x80000000u) != 0)
#define REGION_FRACTION_NUM(v) ((((u32)(v)) >> 27) & 0x0f)
#define REGION_FRACTION_DEN(v) ((((u32)(v)) >> 23) & 0x0f)
#define REGION_FRACTION_OFFSET(v) (((u32)(v)) & 0x007fffffu)

// How a graphics set's elements lie in the source bytes. All offsets are bit positions, bit b
// being bit (0x80 >> (b & 7)) of byte b >> 3. Plane 0 supplies the most significant bit of a pen.
struct GfxSetLayout {
    u16 width;                          // element width in pixels, 1 to 64
    u16 height;                         // element height in pixels, 1 to 64
    u32 total;                          // number of elements, or a REGION_FRACTION
    u16 planes;                         // bits per pixel, 1 to 8
    u32 plane_offset[MAX_GFX_PLANES];   // bit position of each plane within an element
    u32 x_offset[MAX_GFX_SIZE];         // bit position of each pixel column within a row
    u32 y_offset[MAX_GFX_SIZE];         // bit position of each pixel row within an element
    u16 element_stride;                 // bits from one element to the next
};

// One row of a machine configuration's gfx_decode_list; region -1 ends the list.
struct GfxSetDecodeEntry {
    s32 region;                         // memory region (number or id); -1 ends the list
    u32 offset;                         // byte offset of the first element in the region
    const GfxSetLayout *layout;
    s32 color_base;                     // index in pen_colortable of colour code 0
    s32 color_codes;                    // number of colour codes
};

// Flags of GfxSet::flags.
#define GFXSET_PACKED  0x01   // two 4-bit pixels per byte: pixel 2j low nibble, 2j + 1 high nibble
#define GFXSET_SWAPXY  0x02   // pixels stored transposed: the drawers read rows as columns

// A decoded graphics set: one byte (or nibble, when packed) per pixel holding its pen, in the
// screen bitmap's axis order.
struct GfxSet {
    s32 width;              // stored element width (layout height on a swapped screen)
    s32 height;             // stored element height
    u32 element_count;
    s32 colors_per_code;    // 1 << planes
    u32 *colortable;        // pens of colour code 0 onwards (into pen_colortable); null until set
    s32 color_code_count;
    u32 *pens_used;         // per element, bit p set when pen p occurs; null above 5 planes
    u8 *pixels;             // element n at pixels + n * element_stride
    s32 row_stride;         // bytes per stored row (= width)
    s32 element_stride;     // bytes per element (= width * height)
    u32 flags;              // GFXSET_*
};

// The destination extent of one element: columns and rows it covers in the bitmap. A set
// stored with exchanged axes holds one stored row per destination column, so it covers
// `height` columns and `width` rows; for square elements both forms agree. The element
// drawers clip with these, and anything that places or mirrors an element in bitmap
// coordinates (bitmap width - extent_x - x under a mirrored screen) must use them too.
inline int gfx_element_extent_x(const GfxSet *gfx)
{
    return (gfx->flags & GFXSET_SWAPXY) ? gfx->height : gfx->width;
}
inline int gfx_element_extent_y(const GfxSet *gfx)
{
    return (gfx->flags & GFXSET_SWAPXY) ? gfx->width : gfx->height;
}

// Resolves the REGION_FRACTION values of a layout copy against a region of region_length bytes.
// Refuses (returns nonzero, layout left unchanged) a fraction with denominator 0, a fractional
// total with element_stride 0, and sizes outside the record (width or height 0 or above 64,
// planes 0 or above 8). 0 on success.
int gfx_layout_resolve(GfxSetLayout *layout, u32 region_length);
// Number of source bits a resolved layout reads: one past the highest bit position of its last
// element (0 for an empty set). A set fits a region when offset * 8 + this <= length * 8.
u64 gfx_layout_source_bits(const GfxSetLayout *layout);

// Decodes every element of a resolved layout from source; null when memory runs out.
// colortable null, color_code_count 0, flags 0. Reads Machine->orientation.
GfxSet *gfx_decode(const u8 *source, const GfxSetLayout *layout);
// (Re)decodes element `element` of a set from source; replaces its pixels and pens_used mask.
void gfx_decode_char(GfxSet *set, u32 element, const u8 *source, const GfxSetLayout *layout);
// Frees a decoded set (pens_used, pixels, the record); null is ignored.
void gfx_free(GfxSet *set);

// ---------------------------------------------------------------------------------------------
// Transparency modes (the mode argument of the drawing calls)

enum : u32 {
    TRANS_OPAQUE = 0,          // every pixel through the pen entries
    TRANS_OPAQUE_RAW = 1,      // every pixel as colour base + pen
    TRANS_PEN = 2,             // pen == value skipped
    TRANS_PEN_RAW = 3,
    TRANS_PENS = 4,            // pen p skipped when bit (p mod 32) of value is set
    TRANS_PENS_RAW = 5,
    TRANS_COLOUR = 6,          // pen skipped when its driver colour-table entry == value
    TRANS_PEN_TABLE = 7,       // per-pen draw mode from draw_mode_table
    TRANS_PEN_TABLE_RAW = 8,
    TRANS_BLEND = 9,           // bitmap copies only
    TRANS_BLEND_RAW = 10,      // destination OR (colour base + pen)
    TRANS_ALPHA_ONE = 11,      // 15/16 and 32 bits: value bits 0-7 transparent, 8-15 alpha pen
    TRANS_ALPHA = 12,          // 15/16 and 32 bits: every pixel blended
    TRANS_MODE_COUNT = 13
};

// Nonzero for the raw modes 1, 3, 5, 8 and 10.
inline int trans_mode_is_raw(u32 mode)
{
    return mode == TRANS_OPAQUE_RAW || mode == TRANS_PEN_RAW || mode == TRANS_PENS_RAW ||
           mode == TRANS_PEN_TABLE_RAW || mode == TRANS_BLEND_RAW;
}

// Entries of draw_mode_table.
#define DRAW_MODE_SKIP   0
#define DRAW_MODE_DRAW   1
#define DRAW_MODE_SHADOW 2

// Per-pen draw mode of the pen-table modes 7 and 8; zero at start, filled by drivers.
extern u8 draw_mode_table[256];

// Owned by the palette manager (palette.h): 16-bit shadow entries indexed by a destination
// pixel; null when the palette has none.
extern u16 *shadow_table;
// Owned by the tilemap system (tilemap.h): the screen-sized 8-bit priority bitmap, or null.
extern PixelBitmap *priority_bitmap;

// Alpha weights: row l, entry v = (l * v) >> 8, rows 0 to 256.
extern u8 alpha_table[257][256];
// The rows weighting the colour drawn and the destination colour (row 256 and row 0 after
// alpha_tables_init).
extern const u8 *alpha_source_row;
extern const u8 *alpha_dest_row;
// Fills alpha_table and points alpha_source_row at row 256 and alpha_dest_row at row 0.
void alpha_tables_init(void);

// ---------------------------------------------------------------------------------------------
// Drawing cores, bitmap coordinates

// Draws element `code` of `gfx` at (sx, sy) of an 8-bit (drawgfx_to8) or 15/16-bit
// (drawgfx_to16) bitmap, clipped to the bitmap and to clip (null: the bitmap), in the given
// transparency mode; with pri_bitmap, through the priority rule with pri_mask.
void drawgfx_to8(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                 int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                 PixelBitmap *pri_bitmap, u32 pri_mask);
void drawgfx_to16(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                  int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                  PixelBitmap *pri_bitmap, u32 pri_mask);

// Copies the whole source bitmap (same pixel width) to (sx, sy) of dest, clipped, optionally
// mirrored; modes 0, 1, 3, 9 and 10.
void copybitmap_to8(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                    int sy, const ClipRect *clip, u32 mode, s32 value);
void copybitmap_to16(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y,
                     int sx, int sy, const ClipRect *clip, u32 mode, s32 value);

// Rotate-and-zoom copy (16.16 positions and steps, game coordinates; the screen orientation is
// applied here). pen: source value not copied (-1 none); priority: nonzero ORs its low 8 bits
// into priority_bitmap under every pixel copied. mode is not read (always TRANS_PEN).
void copyrozbitmap_to8(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                       int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                       const ClipRect *clip, u32 mode, s32 pen, s32 priority);
void copyrozbitmap_to16(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                        int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                        const ClipRect *clip, u32 mode, s32 pen, s32 priority);

// ---------------------------------------------------------------------------------------------
// Scanline calls, game coordinates, any destination depth

// Draws length values from (x, y) along the game's row: pens[v] (v itself when pens is null),
// values equal to transparent skipped (-1: none).
void scanline_draw8(PixelBitmap *bitmap, int x, int y, u32 length, const u8 *source_run,
                    const u32 *run_pens, int transparent);
void scanline_draw16(PixelBitmap *bitmap, int x, int y, u32 length, const u16 *source_run,
                     const u32 *run_pens, int transparent);
// As scanline_draw8/16 with the coordinates in run_orientation; stores the low 8 bits of
// priority into priority_bitmap under every pixel drawn.
void scanline_draw_pri8(PixelBitmap *bitmap, int x, int y, u32 length, const u8 *source_run,
                        const u32 *run_pens, int transparent, int run_orientation, u32 priority);
void scanline_draw_pri16(PixelBitmap *bitmap, int x, int y, u32 length, const u16 *source_run,
                         const u32 *run_pens, int transparent, int run_orientation,
                         u32 priority);
// Reads length pixels from (x, y) along the game's row.
void scanline_read8(PixelBitmap *bitmap, int x, int y, u32 length, u8 *buffer);
void scanline_read16(PixelBitmap *bitmap, int x, int y, u32 length, u16 *buffer);

// ---------------------------------------------------------------------------------------------
// 32-bit drawing cores, bitmap coordinates (the rotate-and-zoom core: game coordinates). Their
// rules are those of the 8-bit and 15/16-bit cores above, storing whole 32-bit pixels.

void drawgfx_to32(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                  int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                  PixelBitmap *pri_bitmap, u32 pri_mask);
void copybitmap_to32(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y,
                     int sx, int sy, const ClipRect *clip, u32 mode, s32 value);
void copyrozbitmap_to32(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                        int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                        const ClipRect *clip, u32 mode, s32 pen, s32 priority);
// Scanline calls with 32-bit source values, into a bitmap of any depth.
void scanline_draw32(PixelBitmap *bitmap, int x, int y, u32 length, const u32 *source_run,
                     const u32 *run_pens, int transparent);
void scanline_draw_pri32(PixelBitmap *bitmap, int x, int y, u32 length, const u32 *source_run,
                         const u32 *run_pens, int transparent, int run_orientation,
                         u32 priority);
void scanline_read32(PixelBitmap *bitmap, int x, int y, u32 length, u32 *buffer);

// ---------------------------------------------------------------------------------------------
// The public calls, game coordinates: positions, flips and clips are mapped through
// Machine->orientation, then the core of the destination's depth draws.

// Nonzero for the raw modes 1, 3, 5, 8 and 10 once pixel_functions_select has run; all zero
// before. drawgfx reads it to tell raw modes from remapped ones.
extern u8 raw_mode_flags[TRANS_MODE_COUNT];

// Draws element `code` of gfx at (sx, sy) in colour code `color` (a raw pen base in the raw
// modes). Code wraps at the element count, a remapped colour at the colour-code count. Without
// direct colour, modes 11 and 12 fall back to plain transparency (mode 11 shows its alpha pen on
// even frames only).
void drawgfx(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x, int flip_y,
             int sx, int sy, const ClipRect *clip, u32 mode, s32 value);
// As drawgfx, tested and marked against priority_bitmap with priority_mask | 0x80000000.
void pdrawgfx(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
              int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
              u32 priority_mask);
// As pdrawgfx with the mask as given.
void pdrawgfx_mask(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                   int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                   u32 priority_mask);

// Element drawn scaled by 16.16 factors (0x10000 = 1.0; at 1.0 on both axes, drawgfx itself).
// Scaled, modes 2, 3, 4, 6, 7, 8, 10, 11 and 12; nothing is marked dirty.
void drawgfxzoom(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                 int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                 int scale_x, int scale_y);
// With priority_bitmap and priority_mask | 0x80000000 (drawgfxzoom_pri) or the mask as given.
void drawgfxzoom_pri(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                     int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                     int scale_x, int scale_y, u32 priority_mask);
void drawgfxzoom_pri_mask(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color,
                          int flip_x, int flip_y, int sx, int sy, const ClipRect *clip, u32 mode,
                          s32 value, int scale_x, int scale_y, u32 priority_mask);

// Copies the whole source to (sx, sy). copybitmap turns mode 0 into 1, 2 into 3 and 6 into 3
// with the pen of colour `value`; copybitmap_raw passes the mode as given. The source is in
// screen orientation already: its position is mapped, its content is not mirrored.
void copybitmap(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                int sy, const ClipRect *clip, u32 mode, s32 value);
void copybitmap_raw(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx,
                    int sy, const ClipRect *clip, u32 mode, s32 value);
// Copies the source as a plane repeating in both directions, scrolled by `rows` row values
// (each a horizontal offset of one band of rows) or `cols` column values (each a vertical
// offset of one band of columns). Both counts above 1 draw nothing.
void copybitmap_scroll(PixelBitmap *dest, const PixelBitmap *source, int rows,
                       const int *row_scroll, int cols, const int *col_scroll,
                       const ClipRect *clip, u32 mode, s32 value);
void copybitmap_scroll_raw(PixelBitmap *dest, const PixelBitmap *source, int rows,
                           const int *row_scroll, int cols, const int *col_scroll,
                           const ClipRect *clip, u32 mode, s32 value);
// Rotated and zoomed copy (16.16 start and steps); modes 0, 2 and 6.
void copyrozbitmap(PixelBitmap *dest, const PixelBitmap *source, u32 start_x, u32 start_y,
                   int inc_xx, int inc_xy, int inc_yx, int inc_yy, int wraparound,
                   const ClipRect *clip, u32 mode, s32 value, s32 priority);
// Fills the clipped bitmap (null clip: all of it) with one pen; marks it dirty.
void bitmap_fill(PixelBitmap *bitmap, u32 pen, const ClipRect *clip);
// Plots a small cross around (x, y) through pixel_plot in the UI font's pen 1, inside the clip
// (null: the bitmap) and the bitmap; the centre is not drawn.
void crosshair_draw(PixelBitmap *bitmap, int x, int y, const ClipRect *clip);
// Plots one pixel into both bitmaps through pixel_plot (a point outside a bitmap is left out).
void pixel_plot_both(PixelBitmap *a, PixelBitmap *b, int x, int y, u32 pen);

// ---------------------------------------------------------------------------------------------
// Pixel functions: one plot, read, box and dirty-mark routine per pixel width and orientation,
// in game coordinates. They do not clip: callers keep points and boxes inside the bitmap.

typedef void (*PixelPlotFn)(PixelBitmap *bitmap, int x, int y, u32 pen);
typedef u32 (*PixelReadFn)(PixelBitmap *bitmap, int x, int y);
typedef void (*BoxPlotFn)(PixelBitmap *bitmap, int x, int y, int width, int height, u32 pen);
typedef void (*DirtyMarkFn)(int min_x, int min_y, int max_x, int max_y);

// One entry of pixel_function_table; the row says which member is valid.
union PixelFunction {
    PixelPlotFn plot;
    PixelReadFn read;
    BoxPlotFn box;
    DirtyMarkFn mark;
};
// 16 rows of 8 orientations, entry row * 8 + orientation: rows 0-5 plot (8, 8 dirty, 16,
// 16 dirty, 32, 32 dirty), 6-8 read (8, 16, 32), 9-14 box (as plot), 15 dirty mark.
extern const PixelFunction pixel_function_table[128];

extern PixelPlotFn pixel_plot;
extern PixelReadFn pixel_read;
extern BoxPlotFn box_plot;
extern DirtyMarkFn dirty_mark;
// Selects pixel_plot, pixel_read, box_plot and dirty_mark for Machine's depth and orientation
// (the dirty-marking rows with VF_DIRTY_SUPPORT) and sets raw_mode_flags.
void pixel_functions_select(void);
