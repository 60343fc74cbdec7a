// Scanline draw and read: runs in game coordinates land where the orientation puts them, at
// every depth, and read back unchanged; runs that leave the bitmap are cut to it.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

// Depth 15 is listed beside 16 because it is stored in 16-bit pixels too and has to behave the
// same.
const int kDepths[] = {8, 15, 16, 32};

// Bitmap position of game point (x, y) under orientation o (swap first, then mirror).
void game_to_bitmap(const PixelBitmap *b, int o, int x, int y, int *c, int *r)
{
    // The mirrors use the stored bitmap's size, so the caller must already have exchanged its
    // sides for a swapping orientation.
    int cx = x, cy = y;
    if (o & ORIENT_SWAP_XY)
        std::swap(cx, cy);
    if (o & ORIENT_FLIP_X)
        cx = b->width - 1 - cx;
    if (o & ORIENT_FLIP_Y)
        cy = b->height - 1 - cy;
    *c = cx;
    *r = cy;
}

// Bits of a value that survive storing at this depth. Depth 15 keeps all 16 bits; the top one is
// not cleared.
u32 depth_mask(int depth)
{
    return depth == 8 ? 0xff : depth == 32 ? 0xffffffffu : 0xffff;
}

} // namespace

TEST(Scanline, DrawThenReadReturnsTheRunInEveryOrientationAndDepth)
{
    TestRng rng(3);
    for (int o = 0; o < 8; o++)
        for (int depth : kDepths) {
            test_machine_reset(o);
            // Game size 40 x 24; the bitmap is stored in screen orientation.
            const bool swap = o & ORIENT_SWAP_XY;
            Bitmap bm(swap ? 24 : 40, swap ? 40 : 24, depth);
            bitmap_fill_all(bm.b, 0xA5);
            std::vector<u8> run8(30);
            std::vector<u16> run16(30);
            // One pen for each possible 16-bit value, so a random run can index the table without
            // a range check.
            std::vector<u32> pens(65536);
            for (auto &p : pens)
                p = rng.next();
            for (size_t i = 0; i < run8.size(); i++) {
                run8[i] = (u8)rng.next();
                run16[i] = (u16)rng.next();
            }
            // The run covers columns 7 to 36 of 40. Each form below draws on its own row, 13 to
            // 16, so no check depends on pixels left by another.
            const int x = 7, y = 13;
            // A null pen table stores the values as they are, and -1 makes no value transparent.
            scanline_draw8(bm.b, x, y, 30, run8.data(), nullptr, -1);
            for (int k = 0; k < 30; k++) {
                int c, r;
                game_to_bitmap(bm.b, o, x + k, y, &c, &r);
                ASSERT_EQ(px(bm.b, c, r), run8[k]) << "o " << o << " depth " << depth;
            }
            std::vector<u8> back8(30);
            scanline_read8(bm.b, x, y, 30, back8.data());
            EXPECT_EQ(back8, run8);

            scanline_draw16(bm.b, x, y + 1, 30, run16.data(), nullptr, -1);
            std::vector<u16> back16(30);
            scanline_read16(bm.b, x, y + 1, 30, back16.data());
            // An 8-bit bitmap keeps the low byte, so 0x1234 reads back as 0x34; the other depths
            // return the full value.
            for (int k = 0; k < 30; k++)
                ASSERT_EQ(back16[k], depth == 8 ? (run16[k] & 0xff) : run16[k]);

            // The whole game row, through a pen table.
            std::vector<u16> row(40);
            for (auto &v : row)
                v = (u16)rng.next();
            // Starting at 0 with the full width of 40 touches both ends of the row, where a
            // mapping that is off by one would leave the bitmap.
            scanline_draw16(bm.b, 0, y + 2, 40, row.data(), pens.data(), -1);
            for (int k = 0; k < 40; k++) {
                int c, r;
                game_to_bitmap(bm.b, o, k, y + 2, &c, &r);
                ASSERT_EQ(px(bm.b, c, r), pens[row[k]] & depth_mask(depth)) << k;
            }

            // 32-bit values, with and without pens and a transparent value.
            std::vector<u32> run32(30);
            for (auto &v : run32)
                v = rng.next();
            // The value 5 is planted while transparency is off, so it must be stored like any
            // other here; the later draw uses the same value as transparent.
            run32[4] = 5;
            run32[9] = 5;
            scanline_draw32(bm.b, x, y + 3, 30, run32.data(), nullptr, -1);
            std::vector<u32> back32(30);
            scanline_read32(bm.b, x, y + 3, 30, back32.data());
            for (int k = 0; k < 30; k++)
                ASSERT_EQ(back32[k], run32[k] & depth_mask(depth)) << "o " << o << " " << k;
            std::vector<u32> small(30);
            for (auto &v : small)
                v = rng.next() % 8;
            // Guarantees at least one transparent pixel whatever the random values are.
            small[0] = 5;
            std::vector<u32> before(30);
            // The row is saved first, because the transparent pixels must still show these values
            // after the next draw.
            scanline_read32(bm.b, x, y + 3, 30, before.data());
            // Transparency is decided on the run value before the pen lookup: the value 5 is
            // skipped, whatever colour pens[5] holds.
            scanline_draw32(bm.b, x, y + 3, 30, small.data(), pens.data(), 5);
            scanline_read32(bm.b, x, y + 3, 30, back32.data());
            for (int k = 0; k < 30; k++)
                ASSERT_EQ(back32[k], small[k] == 5 ? before[k] : pens[small[k]] & depth_mask(depth));
            EXPECT_TRUE(margins_hold(bm.b, 0xA5)) << "o " << o << " depth " << depth;
        }
}

TEST(Scanline, WorkedPlacements)
{
    const u8 run[4] = {1, 2, 3, 4};
    // Each case gives the pixel of run[0] and the step to the next one. With swap and X flip, game
    // row 5 becomes column 255 - 5 = 250 and the run goes down the rows; with X flip alone it
    // starts at column 255 and goes left.
    struct Case {
        int orientation;
        int c0, r0, dc, dr;   // first pixel and step in the 256 x 256 bitmap
    } cases[] = {
        {0, 0, 5, 1, 0},
        {ORIENT_SWAP_XY, 5, 0, 0, 1},
        {ORIENT_FLIP_X, 255, 5, -1, 0},
        {ORIENT_SWAP_XY | ORIENT_FLIP_X, 255 - 5, 0, 0, 1},
    };
    for (const Case &c : cases) {
        test_machine_reset(c.orientation);
        Bitmap bm(256, 256, 8);
        scanline_draw8(bm.b, 0, 5, 4, run, nullptr, -1);
        int set = 0;
        for (int r = 0; r < 256; r++)
            for (int x = 0; x < 256; x++)
                set += px(bm.b, x, r) != 0;
        // Counting works because the run has no zeros and the new bitmap holds nothing else; a
        // fifth pixel set anywhere fails here.
        EXPECT_EQ(set, 4);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(px(bm.b, c.c0 + k * c.dc, c.r0 + k * c.dr), run[k]) << c.orientation;
    }
}

TEST(Scanline, TransparentValueAndPenTable)
{
    test_machine_reset();
    Bitmap bm(16, 4, 8);
    const u8 run[4] = {0, 7, 0, 7};
    bitmap_fill_all(bm.b, 0x11);
    // With 0 transparent, the first and third pixels keep the fill of 0x11. The same run is then
    // drawn with -1, and its zeros are stored.
    scanline_draw8(bm.b, 0, 0, 4, run, nullptr, 0);
    EXPECT_EQ(px(bm.b, 0, 0), 0x11u);
    EXPECT_EQ(px(bm.b, 1, 0), 7u);
    EXPECT_EQ(px(bm.b, 2, 0), 0x11u);
    EXPECT_EQ(px(bm.b, 3, 0), 7u);
    scanline_draw8(bm.b, 0, 1, 4, run, nullptr, -1);
    EXPECT_EQ(px(bm.b, 0, 1), 0u);
    EXPECT_EQ(px(bm.b, 2, 1), 0u);

    Bitmap wide(16, 4, 32);
    const u32 pens[8] = {0xdeadbeef, 1, 2, 3, 4, 5, 6, 0x87654321};
    // The run 0, 7, 0, 7 picks pens 0 and 7, whose full 32 bits must arrive in the bitmap although
    // the run is 8-bit.
    scanline_draw8(wide.b, 2, 3, 4, run, pens, -1);
    EXPECT_EQ(px(wide.b, 2, 3), 0xdeadbeefu);
    EXPECT_EQ(px(wide.b, 3, 3), 0x87654321u);

    Bitmap b16(16, 4, 16);
    set_px(b16.b, 0, 0, 0x1234);
    u8 low;
    // Reading a deeper bitmap into bytes returns the low byte of the pixel, not a converted
    // colour.
    scanline_read8(b16.b, 0, 0, 1, &low);
    EXPECT_EQ(low, 0x34);
}

TEST(Scanline, PriorityFormsMapRelativeToTheScreenAndStoreThePriority)
{
    test_machine_reset(ORIENT_SWAP_XY | ORIENT_FLIP_Y);
    Bitmap bm(32, 20, 16);
    Bitmap pri(32, 20, 8);
    // The priority forms reach their priority bitmap through this global, so it is set after the
    // reset and matches the destination's size.
    priority_bitmap = pri.b;
    const u16 run[3] = {9, 0, 9};
    // Given in the screen's own orientation: stored at pixel x of row y, unmapped.
    scanline_draw_pri16(bm.b, 4, 6, 3, run, nullptr, 0, ORIENT_SWAP_XY | ORIENT_FLIP_Y, 0x1A7);
    EXPECT_EQ(px(bm.b, 4, 6), 9u);
    EXPECT_EQ(px(bm.b, 5, 6), 0u);
    EXPECT_EQ(px(bm.b, 6, 6), 9u);
    // The priority 0x1A7 is stored as its low byte.
    EXPECT_EQ(px(pri.b, 4, 6), 0xA7u);
    EXPECT_EQ(px(pri.b, 5, 6), 0u);   // transparent pixel: priority left alone
    EXPECT_EQ(px(pri.b, 6, 6), 0xA7u);

    // Given in game orientation 0: mapped by the screen orientation.
    const u8 run8[2] = {3, 4};
    scanline_draw_pri8(bm.b, 1, 2, 2, run8, nullptr, -1, 0, 5);
    int c, r;
    // The second pixel of the run is game (2, 2): the swap leaves it as it is and the Y flip gives
    // row 20 - 1 - 2 = 17, at column 2.
    game_to_bitmap(bm.b, ORIENT_SWAP_XY | ORIENT_FLIP_Y, 2, 2, &c, &r);
    EXPECT_EQ(px(bm.b, c, r), 4u);
    EXPECT_EQ(px(pri.b, c, r), 5u);

    // The 32-bit form, in the screen's orientation: unmapped, priority stored.
    const u32 run32[2] = {0x11223344, 0x55667788};
    scanline_draw_pri32(bm.b, 10, 1, 2, run32, nullptr, -1, ORIENT_SWAP_XY | ORIENT_FLIP_Y, 0x42);
    // The 16-bit destination keeps the low half of 0x55667788.
    EXPECT_EQ(px(bm.b, 11, 1), 0x7788u);
    EXPECT_EQ(px(pri.b, 10, 1), 0x42u);

    // Without a priority bitmap the run is still drawn.
    priority_bitmap = nullptr;
    scanline_draw_pri8(bm.b, 0, 0, 2, run8, nullptr, -1, ORIENT_SWAP_XY | ORIENT_FLIP_Y, 5);
    EXPECT_EQ(px(bm.b, 0, 0), 3u);
}

TEST(Scanline, RunsLeavingTheBitmapAreCutAndZeroLengthTouchesNothing)
{
    for (int o = 0; o < 8; o++)
        for (int depth : kDepths) {
            test_machine_reset(o);
            // The stored size is 20 x 12 for every orientation, so under a swap the game area is
            // 12 wide and 20 high.
            Bitmap bm(20, 12, depth);
            Bitmap pri(20, 12, 8);
            priority_bitmap = pri.b;
            bitmap_fill_all(bm.b, 0x5A);
            bitmap_fill_all(pri.b, 0x5A);
            std::vector<u8> run(100, 1);
            std::vector<u16> run16(100, 2);
            // With a length of 100 the starts cover runs that enter from the left, overrun the
            // right edge, span the whole width or miss it. Column 19 and row 11 are the last ones
            // unswapped; row 19 is the last one under a swap.
            const int xs[] = {-50, -1, 0, 5, 19, 30};
            const int ys[] = {-3, -1, 0, 11, 19, 25};
            for (int x : xs)
                for (int y : ys) {
                    scanline_draw8(bm.b, x, y, 100, run.data(), nullptr, -1);
                    scanline_draw16(bm.b, x, y, 100, run16.data(), nullptr, -1);
                    // The priority forms get orientations 0, 3 and 5, so the cutting is tried with
                    // several mappings on the same screen.
                    scanline_draw_pri8(bm.b, x, y, 100, run.data(), nullptr, -1, 0, 7);
                    scanline_draw_pri16(bm.b, x, y, 100, run16.data(), nullptr, -1, 3, 7);
                    std::vector<u32> run32(100, 3);
                    scanline_draw32(bm.b, x, y, 100, run32.data(), nullptr, -1);
                    scanline_draw_pri32(bm.b, x, y, 100, run32.data(), nullptr, -1, 5, 7);
                    // The buffers are filled with 0xEE first, so a 0 found later shows that the
                    // read wrote it.
                    std::vector<u32> back32(100, 0xEE);
                    scanline_read32(bm.b, x, y, 100, back32.data());
                    std::vector<u8> back(100, 0xEE);
                    scanline_read8(bm.b, x, y, 100, back.data());
                    for (int k = 0; k < 100; k++) {
                        // Bit 4 of the orientation is the swap, which exchanges the limits.
                        // Elements outside the area must read as 0; the ones inside are not
                        // compared here.
                        const bool inside = x + k >= 0 && x + k < ((o & 4) ? 12 : 20) && y >= 0 &&
                                            y < ((o & 4) ? 20 : 12);
                        if (!inside) {
                            ASSERT_EQ(back[k], 0) << x << "," << y << " k " << k;
                            ASSERT_EQ(back32[k], 0u) << x << "," << y << " k " << k;
                        }
                    }
                }
            // Checked once after all 36 start positions, since a stray write from any of them
            // would stay visible.
            EXPECT_TRUE(margins_hold(bm.b, 0x5A)) << "o " << o << " depth " << depth;
            EXPECT_TRUE(margins_hold(pri.b, 0x5A)) << "o " << o;

            // The refill removes what the long runs drew, so the pixel check below is about the
            // zero-length draw alone.
            bitmap_fill_all(bm.b, 0x5A);
            scanline_draw8(bm.b, 0, 0, 0, run.data(), nullptr, -1);
            std::vector<u8> untouched(4, 0xEE);
            scanline_read8(bm.b, 0, 0, 0, untouched.data());
            EXPECT_EQ(px(bm.b, 0, 0) & 0xff, 0x5Au);
            // A read of length 0 leaves the buffer as it was, unlike a longer read outside the
            // bitmap, which sets its elements to 0.
            EXPECT_EQ(untouched[0], 0xEE);
        }
}
