// Pixel functions: single pixels and boxes plotted and read in game coordinates, one routine per
// operation, pixel width and screen orientation, so that no call tests the orientation; their
// table; and the selection of the four routines everyone calls through (with raw_mode_flags).
//
// A game point (x, y) maps to bitmap column c and row r by exchanging x and y first (swapped
// orientations), then mirroring against the bitmap's own width and height. Nothing is clipped:
// callers keep their points and boxes inside the bitmap.
#include "draw/pixelfn.h"
#include "oslayer/osdepend.h"

PixelPlotFn pixel_plot;
PixelReadFn pixel_read;
BoxPlotFn box_plot;
DirtyMarkFn dirty_mark;
u8 raw_mode_flags[TRANS_MODE_COUNT];

namespace {

// Bitmap column of game point (x, y) under orientation O, on a bitmap W wide.
template <int O>
inline int column_of(int w, int x, int y)
{
    const int c = (O & ORIENT_SWAP_XY) ? y : x;
    return (O & ORIENT_FLIP_X) ? w - 1 - c : c;
}
template <int O>
inline int row_of(int h, int x, int y)
{
    const int r = (O & ORIENT_SWAP_XY) ? x : y;
    return (O & ORIENT_FLIP_Y) ? h - 1 - r : r;
}

// The bitmap rectangle (inclusive; possibly empty) under the game rectangle from (x1, y1) to
// (x2, y2) on a W x H bitmap.
template <int O>
inline void map_rect(int w, int h, int x1, int y1, int x2, int y2, int *c0, int *r0, int *c1,
                     int *r1)
{
    int a0 = x1, a1 = x2, b0 = y1, b1 = y2;
    if (O & ORIENT_SWAP_XY) {
        a0 = y1;
        a1 = y2;
        b0 = x1;
        b1 = x2;
    }
    if (O & ORIENT_FLIP_X) {
        const int t = a0;
        a0 = w - 1 - a1;
        a1 = w - 1 - t;
    }
    if (O & ORIENT_FLIP_Y) {
        const int t = b0;
        b0 = h - 1 - b1;
        b1 = h - 1 - t;
    }
    *c0 = a0;
    *c1 = a1;
    *r0 = b0;
    *r1 = b1;
}

template <typename T, int O, bool Dirty>
void plot(PixelBitmap *bitmap, int x, int y, u32 pen)
{
    const int c = column_of<O>(bitmap->width, x, y), r = row_of<O>(bitmap->height, x, y);
    static_cast<T *>(bitmap->line[r])[c] = (T)pen;
    if constexpr (Dirty)
        osd_mark_dirty_blocks(c, r, c, r);
}

template <typename T, int O>
u32 read(PixelBitmap *bitmap, int x, int y)
{
    const int c = column_of<O>(bitmap->width, x, y), r = row_of<O>(bitmap->height, x, y);
    return static_cast<const T *>(bitmap->line[r])[c];
}

template <typename T, int O, bool Dirty>
void box(PixelBitmap *bitmap, int x, int y, int width, int height, u32 pen)
{
    int c0, r0, c1, r1;
    map_rect<O>(bitmap->width, bitmap->height, x, y, x + width - 1, y + height - 1, &c0, &r0,
                &c1, &r1);
    if constexpr (Dirty)
        osd_mark_dirty_blocks(c0, r0, c1, r1);
    if (width <= 0 || height <= 0)
        return;
    for (int r = r0; r <= r1; r++) {
        T *row = static_cast<T *>(bitmap->line[r]);
        for (int c = c0; c <= c1; c++)
            row[c] = (T)pen;
    }
}

// A game rectangle of the screen bitmap, marked dirty in bitmap coordinates.
template <int O>
void mark(int x1, int y1, int x2, int y2)
{
    const PixelBitmap *screen = Machine ? Machine->screen_bitmap : nullptr;
    if (!screen)
        return;
    int c0, r0, c1, r1;
    map_rect<O>(screen->width, screen->height, x1, y1, x2, y2, &c0, &r0, &c1, &r1);
    osd_mark_dirty_blocks(c0, r0, c1, r1);
}

} // namespace

// The 128 named routines.
#define PIXFN_PLOT(S, O, NAME, T, DIRTY)                                                          \
    void NAME##_##S(PixelBitmap *bitmap, int x, int y, u32 pen)                                   \
    {                                                                                             \
        plot<T, O, DIRTY>(bitmap, x, y, pen);                                                     \
    }
#define PIXFN_READ(S, O, NAME, T)                                                                 \
    u32 NAME##_##S(PixelBitmap *bitmap, int x, int y) { return read<T, O>(bitmap, x, y); }
#define PIXFN_BOX(S, O, NAME, T, DIRTY)                                                           \
    void NAME##_##S(PixelBitmap *bitmap, int x, int y, int width, int height, u32 pen)            \
    {                                                                                             \
        box<T, O, DIRTY>(bitmap, x, y, width, height, pen);                                       \
    }
#define PIXFN_MARK(S, O, NAME)                                                                    \
    void NAME##_##S(int min_x, int min_y, int max_x, int max_y)                                   \
    {                                                                                             \
        mark<O>(min_x, min_y, max_x, max_y);                                                      \
    }

PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot8, u8, false)
PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot8_dirty, u8, true)
PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot16, u16, false)
PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot16_dirty, u16, true)
PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot32, u32, false)
PIXFN_ORIENTATIONS(PIXFN_PLOT, pixel_plot32_dirty, u32, true)
PIXFN_ORIENTATIONS(PIXFN_READ, pixel_read8, u8)
PIXFN_ORIENTATIONS(PIXFN_READ, pixel_read16, u16)
PIXFN_ORIENTATIONS(PIXFN_READ, pixel_read32, u32)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot8, u8, false)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot8_dirty, u8, true)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot16, u16, false)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot16_dirty, u16, true)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot32, u32, false)
PIXFN_ORIENTATIONS(PIXFN_BOX, box_plot32_dirty, u32, true)
PIXFN_ORIENTATIONS(PIXFN_MARK, dirty_mark)

#define PIXFN_ENTRY(S, O, MEMBER, NAME) {.MEMBER = NAME##_##S},

const PixelFunction pixel_function_table[128] = {
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot8)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot8_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot16)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot16_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot32)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, plot, pixel_plot32_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, read, pixel_read8)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, read, pixel_read16)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, read, pixel_read32)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot8)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot8_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot16)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot16_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot32)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, box, box_plot32_dirty)
    PIXFN_ORIENTATIONS(PIXFN_ENTRY, mark, dirty_mark)
};

void pixel_functions_select(void)
{
    if (!Machine)
        return;
    const int o = Machine->orientation & 7;
    const int depth = Machine->color_depth;
    const bool dirty = Machine->config && (Machine->config->video_flags & VF_DIRTY_SUPPORT);
    int plot_row, read_row, box_row;
    if (depth == 8) {
        plot_row = dirty ? 1 : 0;
        read_row = 6;
        box_row = dirty ? 10 : 9;
    } else if (depth == 15 || depth == 16) {
        plot_row = dirty ? 3 : 2;
        read_row = 7;
        box_row = dirty ? 12 : 11;
    } else {
        plot_row = dirty ? 5 : 4;
        read_row = 8;
        box_row = dirty ? 14 : 13;
    }
    pixel_plot = pixel_function_table[plot_row * 8 + o].plot;
    pixel_read = pixel_function_table[read_row * 8 + o].read;
    box_plot = pixel_function_table[box_row * 8 + o].box;
    dirty_mark = pixel_function_table[15 * 8 + o].mark;
    raw_mode_flags[TRANS_OPAQUE_RAW] = 1;
    raw_mode_flags[TRANS_PEN_RAW] = 1;
    raw_mode_flags[TRANS_PENS_RAW] = 1;
    raw_mode_flags[TRANS_PEN_TABLE_RAW] = 1;
    raw_mode_flags[TRANS_BLEND_RAW] = 1;
}
