// Pixel functions: plot and read at 8, 16 and 32 bits in every orientation, boxes and their
// dirty rectangles, the screen dirty mark, and what the selection picks.
#include <gtest/gtest.h>

#include "decode_support.h"
#include "draw/pixelfn.h"

namespace {

// The point map: game (x, y) to bitmap (column, row) on a W x H bitmap.
void point_map(int o, int w, int h, int x, int y, int *c, int *r)
{
    // The swap comes first, so the flips act on bitmap columns and rows; w and h must therefore be
    // the stored bitmap's size, not the game's. With swap and X flip on a 16 x 8 bitmap, (2, 3)
    // becomes (3, 2) and then column 16 - 1 - 3 = 12, row 2.
    if (o & ORIENT_SWAP_XY)
        std::swap(x, y);
    *c = (o & ORIENT_FLIP_X) ? w - 1 - x : x;
    *r = (o & ORIENT_FLIP_Y) ? h - 1 - y : y;
}

// Row of the plot functions in pixel_function_table, where an entry sits at row * 8 + orientation.
// Rows 0, 2 and 4 are the plain forms for 8, 16 and 32 bits, and the dirty form follows each.
// Depth 15 falls through to the 16-bit rows.
int plot_row(int depth, bool dirty)
{
    return (depth == 8 ? 0 : depth == 32 ? 4 : 2) + (dirty ? 1 : 0);
}

} // namespace

TEST(PixelFunctions, PlotAndReadEveryDepthAndOrientation)
{
    for (int depth : {8, 16, 32})
        for (int o = 0; o < 8; o++) {
            const bool swap = o & ORIENT_SWAP_XY;
            const int gw = 13, gh = 7;
            // The bitmap takes the game size with its sides exchanged under a swap, so the mapped
            // points cover it exactly.
            const int bw = swap ? gh : gw, bh = swap ? gw : gh;
            Bitmap bm(bw, bh, depth);
            bitmap_fill_all(bm.b, 0xE1);
            const int pr = plot_row(depth, false);
            // The read functions follow the six plot rows, one row per depth and with no dirty
            // variant.
            const int rr = depth == 8 ? 6 : depth == 32 ? 8 : 7;
            const PixelPlotFn plot = pixel_function_table[pr * 8 + o].plot;
            const PixelReadFn read = pixel_function_table[rr * 8 + o].read;
            // The whole area is plotted before anything is read back, so two points landing on one
            // pixel can show up as a wrong value in the earlier one.
            for (int y = 0; y < gh; y++)
                for (int x = 0; x < gw; x++)
                    plot(bm.b, x, y, 0xAB000000u | (u32)(x * 256 + y * 17 + 1));
            for (int y = 0; y < gh; y++)
                for (int x = 0; x < gw; x++) {
                    int c, r;
                    point_map(o, bw, bh, x, y, &c, &r);
                    const u32 full = 0xAB000000u | (u32)(x * 256 + y * 17 + 1);
                    // A plot keeps the low bits that fit the depth. Point (2, 3) plots 0xAB000234,
                    // which is stored as 0x34, 0x0234 or the full value. At 8 bits the result
                    // depends on y alone, since x * 256 falls outside the low byte.
                    const u32 stored = depth == 8 ? full & 0xff : depth == 32 ? full : full & 0xffff;
                    // The pixel is first fetched at the independently mapped position, which tests
                    // the plot by itself; the next check then tests that the read function maps
                    // the same way.
                    ASSERT_EQ(px(bm.b, c, r), stored) << depth << " o " << o << " " << x << "," << y;
                    ASSERT_EQ(read(bm.b, x, y), stored) << depth << " o " << o;
                }
            EXPECT_TRUE(margins_hold(bm.b, 0xE1)) << depth << " o " << o;
        }
}

TEST(PixelFunctions, WorkedPointsAndTruncation)
{
    Bitmap bm(256, 240, 8);
    // Both axes are mirrored: column 256 - 1 - 0 = 255 and row 240 - 1 - 0 = 239.
    pixel_plot8_fxfy(bm.b, 0, 0, 1);
    EXPECT_EQ(px(bm.b, 255, 239), 1u);
    pixel_plot8_sw(bm.b, 10, 20, 2);
    EXPECT_EQ(px(bm.b, 20, 10), 2u);
    pixel_plot8_n(bm.b, 3, 3, 0x1234);
    EXPECT_EQ(pixel_read8_n(bm.b, 3, 3), 0x34u);
    Bitmap b16(4, 4, 16);
    pixel_plot16_n(b16.b, 1, 1, 0xAB1234);
    EXPECT_EQ(pixel_read16_n(b16.b, 1, 1), 0x1234u);
}

TEST(PixelFunctions, BoxesFillAndMarkTheirMappedRectangle)
{
    // A 3 x 2 box at (5, 7), orientation 1, 256 wide: columns 248-250 of rows 7-8.
    test_machine_reset();
    Bitmap bm(256, 16, 8);
    // The mirror reverses the columns: game columns 5 and 7 become 250 and 248, so the far side of
    // the box supplies min_x. The mark must come out ordered all the same.
    box_plot8_dirty_fx(bm.b, 5, 7, 3, 2, 9);
    ASSERT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(dirty_marks[0].min_x, 248);
    EXPECT_EQ(dirty_marks[0].max_x, 250);
    EXPECT_EQ(dirty_marks[0].min_y, 7);
    EXPECT_EQ(dirty_marks[0].max_y, 8);
    // The background is expected to be 0 because the new bitmap was never filled.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 256; x++)
            ASSERT_EQ(px(bm.b, x, y), (x >= 248 && x <= 250 && y >= 7 && y <= 8) ? 9u : 0u);

    // Every depth and orientation: the box covers the mapped rectangle and nothing else; the
    // dirty form marks it first.
    for (int depth : {8, 16, 32})
        for (int o = 0; o < 8; o++) {
            // The reset also has to leave dirty_marks empty, or the check for exactly one mark
            // would count those of earlier rounds.
            test_machine_reset(o);
            const bool swap = o & ORIENT_SWAP_XY;
            const int gw = 11, gh = 9, bw = swap ? gh : gw, bh = swap ? gw : gh;
            Bitmap b(bw, bh, depth), want(bw, bh, depth);
            // Dirty box rows; the plain box forms sit one row before each, at 9, 11 and 13.
            const int row = depth == 8 ? 10 : depth == 32 ? 14 : 12;
            pixel_function_table[row * 8 + o].box(b.b, 2, 3, 4, 5, 0x00777777u);
            // The extremes start beyond any real coordinate, so the first mapped point replaces
            // all four. Collecting them point by point gives the expected mark without knowing
            // which corner the orientation turns into the minimum.
            int c0 = 1 << 30, r0 = 1 << 30, c1 = -1, r1 = -1;
            for (int y = 3; y < 8; y++)
                for (int x = 2; x < 6; x++) {
                    int c, r;
                    point_map(o, bw, bh, x, y, &c, &r);
                    set_px(want.b, c, r, 0x00777777u);
                    c0 = std::min(c0, c);
                    c1 = std::max(c1, c);
                    r0 = std::min(r0, r);
                    r1 = std::max(r1, r);
                }
            // Comparing the whole block also catches writes outside the box. It relies on both
            // bitmaps having started with the same contents.
            ASSERT_EQ(0, std::memcmp(b.b->block, want.b->block, bitmap_block_bytes(b.b)))
                << depth << " o " << o;
            ASSERT_EQ(dirty_marks.size(), 1u);
            EXPECT_EQ(dirty_marks[0].min_x, c0);
            EXPECT_EQ(dirty_marks[0].max_x, c1);
            EXPECT_EQ(dirty_marks[0].min_y, r0);
            EXPECT_EQ(dirty_marks[0].max_y, r1);
        }

    // An empty box draws nothing; its dirty form still passes its (inverted) rectangle.
    test_machine_reset();
    Bitmap e(8, 8, 16);
    // With width 0 the right edge is 2 + 0 - 1 = 1, one less than the left edge 2.
    box_plot16_dirty_n(e.b, 2, 2, 0, 3, 5);
    box_plot16_n(e.b, 2, 2, 3, -1, 5);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(px(e.b, x, y), 0u);
    // The one mark comes from the dirty call; the plain box with height -1 adds none.
    ASSERT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(dirty_marks[0].min_x, 2);
    EXPECT_EQ(dirty_marks[0].max_x, 1);
}

TEST(PixelFunctions, PlotDirtyFormsMarkThePointAndTheScreenMarkMapsToTheScreen)
{
    test_machine_reset();
    Bitmap bm(16, 8, 32);
    pixel_plot32_dirty_swfx(bm.b, 2, 3, 1);   // column 16 - 1 - 3, row 2
    ASSERT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(dirty_marks[0].min_x, 12);
    EXPECT_EQ(dirty_marks[0].max_x, 12);
    EXPECT_EQ(dirty_marks[0].min_y, 2);
    // The plain form draws without marking, so the count stays at 1.
    pixel_plot32_swfx(bm.b, 2, 4, 1);
    EXPECT_EQ(dirty_marks.size(), 1u);

    // Orientation 5 on a 256 x 240 screen turns (0, 0, 9, 19) into (236, 0, 255, 9).
    Bitmap screen(256, 240, 8);
    // The mark functions get no bitmap argument; they take the size to mirror against from the
    // machine's screen bitmap, so it must be set before the call.
    test_machine.screen_bitmap = screen.b;
    dirty_marks.clear();
    dirty_mark_swfx(0, 0, 9, 19);
    ASSERT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(dirty_marks[0].min_x, 236);
    EXPECT_EQ(dirty_marks[0].min_y, 0);
    EXPECT_EQ(dirty_marks[0].max_x, 255);
    EXPECT_EQ(dirty_marks[0].max_y, 9);
    // Expected min_x, min_y, max_x, max_y, indexed by orientation. Orientation 3 mirrors both
    // axes: columns 255 - 9 = 246 to 255 and rows 239 - 19 = 220 to 239. Orientation 6 swaps
    // first, giving rows 239 - 9 = 230 to 239.
    const int rect[8][4] = {{0, 0, 9, 19},     {246, 0, 255, 19}, {0, 220, 9, 239},
                            {246, 220, 255, 239}, {0, 0, 19, 9},   {236, 0, 255, 9},
                            {0, 230, 19, 239}, {236, 230, 255, 239}};
    for (int o = 0; o < 8; o++) {
        dirty_marks.clear();
        pixel_function_table[15 * 8 + o].mark(0, 0, 9, 19);
        ASSERT_EQ(dirty_marks.size(), 1u);
        EXPECT_EQ(dirty_marks[0].min_x, rect[o][0]) << o;
        EXPECT_EQ(dirty_marks[0].min_y, rect[o][1]) << o;
        EXPECT_EQ(dirty_marks[0].max_x, rect[o][2]) << o;
        EXPECT_EQ(dirty_marks[0].max_y, rect[o][3]) << o;
    }
    // Without a screen bitmap there is nothing to mark.
    test_machine.screen_bitmap = nullptr;
    dirty_marks.clear();
    dirty_mark_fx(0, 0, 1, 1);
    EXPECT_TRUE(dirty_marks.empty());
}

TEST(PixelFunctions, SelectionFollowsDepthOrientationAndDirtySupport)
{
    for (int depth : {8, 15, 16, 32})
        for (int o = 0; o < 8; o++)
            for (bool dirty : {false, true}) {
                // Orientation, dirty support and depth are the inputs of the selection, so all
                // three are set before pixel_functions_select runs. The test then compares the
                // chosen pointers with the table entries and draws nothing.
                test_machine_reset(o, dirty ? VF_DIRTY_SUPPORT : 0);
                test_machine.color_depth = depth;
                pixel_functions_select();
                EXPECT_EQ(pixel_plot, pixel_function_table[plot_row(depth, dirty) * 8 + o].plot);
                EXPECT_EQ(pixel_read,
                          pixel_function_table[(depth == 8 ? 6 : depth == 32 ? 8 : 7) * 8 + o].read);
                // The box rows repeat the order of the plot rows nine rows further on: 8-bit dirty
                // is plot row 1 and box row 10.
                EXPECT_EQ(box_plot,
                          pixel_function_table[(plot_row(depth, dirty) + 9) * 8 + o].box);
                // The mark varies with orientation alone; the same row is expected with and
                // without dirty support.
                EXPECT_EQ(dirty_mark, pixel_function_table[15 * 8 + o].mark);
            }
    // The flag table and the predicate must agree for each mode, so a change to one needs the same
    // change in the other.
    for (u32 mode = 0; mode < TRANS_MODE_COUNT; mode++)
        EXPECT_EQ(raw_mode_flags[mode] != 0, trans_mode_is_raw(mode)) << mode;
}
