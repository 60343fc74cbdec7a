// Bitmap copy core: every mode, flip, position and clip against a pixel-by-pixel reference
// (margins included), and the worked cases.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

// Keeps the bits a pixel of b's depth can store: 8 at depth 8, all 32 at depth 32 and 16 at 15 or
// 16, so depth 15 keeps its top bit too. 0x12345 becomes 0x45 at depth 8 and 0x2345 at depth 16.
u32 trunc(const PixelBitmap *b, u32 v)
{
    return b->depth == 8 ? (v & 0xff) : b->depth == 32 ? v : (v & 0xffff);
}

// The destination's depth alone picks the core, and 15 shares the 16-bit one. Callers pass a
// source of the same depth.
void run_copy(PixelBitmap *dest, const PixelBitmap *src, int fx, int fy, int sx, int sy,
              const ClipRect *clip, u32 mode, s32 value)
{
    switch (dest->depth) {
    case 8: copybitmap_to8(dest, src, fx, fy, sx, sy, clip, mode, value); break;
    case 15:
    case 16: copybitmap_to16(dest, src, fx, fy, sx, sy, clip, mode, value); break;
    default: copybitmap_to32(dest, src, fx, fy, sx, sy, clip, mode, value); break;
    }
}

// The copy by its definition, one pixel at a time. A pen index at or beyond pen_count (the
// palette's size) leaves the pixel as it is.
void reference_copy(PixelBitmap *dest, const PixelBitmap *src, int flip_x, int flip_y, int sx,
                    int sy, const ClipRect *clip, u32 mode, s32 value, const u32 *pens,
                    u32 pen_count = 0)
{
    for (int y = 0; y < dest->height; y++)
        for (int x = 0; x < dest->width; x++) {
            if (clip && (x < clip->min_x || x > clip->max_x || y < clip->min_y || y > clip->max_y))
                continue;
            // (u, v) is the place within the positioned source, before any flip. At sx = -2, x = 0
            // gives u = 2, so the source's first two columns fall off the left edge.
            const int u = x - sx, v = y - sy;
            if (u < 0 || u >= src->width || v < 0 || v >= src->height)
                continue;
            // Flips mirror inside the source, so the covered destination rectangle is the same
            // with or without them.
            const u32 s = px(src, flip_x ? src->width - 1 - u : u, flip_y ? src->height - 1 - v : v);
            const u32 d = px(dest, x, y);
            switch (mode) {
            case TRANS_OPAQUE:
                // The default pen_count of 0 rejects every index, so a palette mode called without
                // a count stores nothing.
                if (s < pen_count)
                    set_px(dest, x, y, trunc(dest, pens[s]));
                break;
            case TRANS_OPAQUE_RAW: set_px(dest, x, y, s); break;
            case TRANS_PEN_RAW:
                // The compare uses all 32 bits: -1 becomes 0xffffffff, which no 8-bit or 16-bit
                // pixel equals, so all of those are copied.
                if (s != (u32)value)
                    set_px(dest, x, y, s);
                break;
            case TRANS_BLEND:
                // The limit applies to the combined index, not to s or d alone. d = 0x03, s = 0x05
                // and shift 4 look up pen 0x53.
                if ((d | (s << (value & 31))) < pen_count)
                    set_px(dest, x, y, trunc(dest, pens[d | (s << (value & 31))]));
                break;
            case TRANS_BLEND_RAW: set_px(dest, x, y, trunc(dest, d | (s << (value & 31)))); break;
            }
        }
}

// Writes the visible pixels only, leaving the margins as an earlier bitmap_fill_all set them.
void fill_random(PixelBitmap *b, TestRng &rng, u32 mask)
{
    for (int y = 0; y < b->height; y++)
        for (int x = 0; x < b->width; x++)
            set_px(b, x, y, rng.next() & mask);
}

} // namespace

TEST(CopyBitmap, MatchesPixelReferenceForEveryModeFlipAndClip)
{
    TestRng rng(21);
    // Large enough for the indices made below: opaque pixels reach 0xffff, and the blend index at
    // most 0xff | 0x0f << 8 = 0xfff.
    std::vector<u32> pens(1 << 20);
    for (auto &p : pens)
        p = rng.next();
    const u32 modes[] = {TRANS_OPAQUE, TRANS_OPAQUE_RAW, TRANS_PEN_RAW, TRANS_BLEND,
                         TRANS_BLEND_RAW};
    for (int depth : {8, 16, 15, 32}) {
        for (int trial = 0; trial < 600; trial++) {
            test_machine_reset();
            test_machine.pens = pens.data();
            // A palette smaller than the pixel values: indices beyond it are left alone.
            test_config.total_colors = (trial & 2) ? 200 + rng.next() % 4000 : (u32)pens.size();
            // The modes repeat every five trials and the palette switch every four, so each mode
            // meets both the full and the short palette.
            const u32 mode = modes[trial % 5];
            const int dw = rng.range(1, 40), dh = rng.range(1, 20);
            const int sw = rng.range(1, 50), sh = rng.range(1, 25);
            Bitmap dest(dw, dh, depth), ref(dw, dh, depth), src(sw, sh, depth);
            // Small pixel values so that the blend index stays inside the pen table.
            const u32 wide = depth == 8 ? 0xff : depth == 32 ? 0xffffffffu : 0xffff;
            const u32 smask = (mode == TRANS_BLEND) ? 0x0f : (mode == TRANS_OPAQUE) ? wide & 0xffff : wide;
            fill_random(src.b, rng, mode == TRANS_PEN_RAW ? 3 : smask);
            // The margins get a known byte first, then the visible pixels turn random, then the
            // whole block goes to ref. The reference never writes a margin, so a stray store by
            // the core shows up in the memcmp.
            bitmap_fill_all(dest.b, 0x3C);
            fill_random(dest.b, rng, mode == TRANS_BLEND ? 0xff : wide);
            std::memcpy(ref.b->block, dest.b->block, bitmap_block_bytes(dest.b));
            const int fx = rng.next() & 1, fy = rng.next() & 1;
            const int sx = rng.range(-60, 45), sy = rng.range(-30, 25);
            // Blend shifts get a multiple of 32 on top: 3 + 64 = 67 must act like 3. In pen mode
            // the value comes from the same small range as the source pixels, so skipped and
            // copied pixels both occur.
            const s32 value = mode == TRANS_PEN_RAW ? rng.range(0, 3)
                              : mode == TRANS_BLEND  ? rng.range(0, 8) + 32 * rng.range(0, 2)
                                                     : rng.range(0, 40);
            // The minimum may exceed the maximum, and the rectangle may miss the bitmap
            // altogether; both must copy nothing, as in the reference.
            ClipRect clip{rng.range(-10, 30), rng.range(0, 60), rng.range(-10, 15), rng.range(0, 30)};
            const bool use_clip = rng.next() & 1;
            run_copy(dest.b, src.b, fx, fy, sx, sy, use_clip ? &clip : nullptr, mode, value);
            reference_copy(ref.b, src.b, fx, fy, sx, sy, use_clip ? &clip : nullptr, mode, value,
                           pens.data(), test_config.total_colors);
            ASSERT_EQ(0, std::memcmp(dest.b->block, ref.b->block, bitmap_block_bytes(dest.b)))
                << "depth " << depth << " trial " << trial << " mode " << mode;
            EXPECT_TRUE(popup_messages.empty());
        }
    }
}

TEST(CopyBitmap, PenModeWordTestEqualsPixelRuleAtEveryAlignmentAndLength)
{
    test_machine_reset();
    TestRng rng(8);
    for (int offset = 0; offset < 8; offset++)
        for (int len = 1; len <= 13; len++)
            for (int flip = 0; flip < 2; flip++)
                for (int pattern = 0; pattern < 6; pattern++) {
                    Bitmap src(offset + len, 1, 8), dest(offset + len, 1, 8), ref(offset + len, 1, 8);
                    // Pattern 0 is wholly transparent. Pattern n draws from 0 to n, so the
                    // transparent 0 gets rarer, from about one pixel in two at pattern 1 to one in
                    // six at pattern 5.
                    for (int x = 0; x < offset + len; x++)
                        set_px(src.b, x, 0, pattern == 0 ? 0 : (rng.next() % (pattern + 1)));
                    bitmap_fill_all(dest.b, 0x77);
                    bitmap_fill_all(ref.b, 0x77);
                    // Only the last len columns are copied: the clip starts at offset.
                    ClipRect clip{offset, offset + len - 1, 0, 0};
                    // The mirror axis belongs to the whole bitmap, not to the clip. With offset 3,
                    // len 5 and flip set, destination column 3 shows source column 4 and column 7
                    // shows column 0.
                    copybitmap_to8(dest.b, src.b, flip, 0, 0, 0, &clip, TRANS_PEN_RAW, 0);
                    // The null pen table is allowed because TRANS_PEN_RAW stores source pixels
                    // directly.
                    reference_copy(ref.b, src.b, flip, 0, 0, 0, &clip, TRANS_PEN_RAW, 0, nullptr);
                    ASSERT_EQ(0, std::memcmp(dest.b->block, ref.b->block, bitmap_block_bytes(ref.b)))
                        << offset << " " << len << " " << flip;
                }
}

TEST(CopyBitmap, WorkedCases)
{
    test_machine_reset();
    // A mirrored 10-wide source at sx = -2 shows its column 7 at x 0.
    Bitmap src(10, 1, 8), dest(32, 1, 8);
    for (int x = 0; x < 10; x++)
        set_px(src.b, x, 0, 0x10 + x);
    // Column x shows source column 9 - (x + 2) = 7 - x, so x = 7 shows column 0 and x = 8 lies
    // past the source and stays 0.
    copybitmap_to8(dest.b, src.b, 1, 0, -2, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(dest.b, 0, 0), 0x17u);
    EXPECT_EQ(px(dest.b, 7, 0), 0x10u);
    EXPECT_EQ(px(dest.b, 8, 0), 0u);

    // Blend raw: 0x03 | 0x05 << 4 = 0x53; the shift is taken mod 32.
    Bitmap one(1, 1, 8), d1(1, 1, 8);
    set_px(one.b, 0, 0, 0x05);
    for (s32 shift : {4, 36}) {
        // Restored for each shift, since the blend reads it. Left at 0x53, the second round would
        // pass even if nothing were stored.
        set_px(d1.b, 0, 0, 0x03);
        copybitmap_to8(d1.b, one.b, 0, 0, 0, 0, nullptr, TRANS_BLEND_RAW, shift);
        EXPECT_EQ(px(d1.b, 0, 0), 0x53u);
    }

    // Mode 3 with a transparent value no 8-bit pixel can hold (-1 for none, 0x1ff) copies every
    // pixel, 255 included, at every alignment.
    Bitmap row(12, 1, 8), drow(12, 1, 8);
    // The run of 0xff would be taken as transparent if the value were cut to 8 bits, as both -1
    // and 0x1ff would become 0xff.
    for (int x = 0; x < 12; x++)
        set_px(row.b, x, 0, x < 8 ? 0xff : x);
    for (s32 value : {-1, 0x1ff, 256})
        for (int flip = 0; flip < 2; flip++) {
            bitmap_fill_all(drow.b, 0x11);
            copybitmap_to8(drow.b, row.b, flip, 0, 0, 0, nullptr, TRANS_PEN_RAW, value);
            for (int x = 0; x < 12; x++)
                EXPECT_EQ(px(drow.b, x, 0), px(row.b, flip ? 11 - x : x, 0)) << value << " " << x;
            EXPECT_TRUE(margins_hold(drow.b, 0x11));
        }

    // A source larger than the destination is cut to it.
    Bitmap big(100, 50, 16), small(10, 5, 16);
    bitmap_fill_all(small.b, 0x99);
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 100; x++)
            set_px(big.b, x, y, 0x4242);
    ClipRect wide{-100, 1000, -100, 1000};
    // The source covers columns -20 to 79 and rows -7 to 42, so it surrounds the 10 x 5
    // destination. The margins hold only if the oversized clip is cut to the bitmap too.
    copybitmap_to16(small.b, big.b, 0, 1, -20, -7, &wide, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(small.b, 9, 4), 0x4242u);
    EXPECT_TRUE(margins_hold(small.b, 0x99));

    // 32 bits, both flips, a 4 x 2 source at (0, 0): destination (0, 0) shows source (3, 1);
    // mode 3 compares all 32 bits.
    Bitmap src32(4, 2, 32), d32(4, 2, 32);
    // Each pixel names its own place: row in the upper digit, column in the lower. The 0xAB on top
    // shows that all 32 bits travel.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            set_px(src32.b, x, y, 0xAB000000u + (u32)(y * 16 + x));
    copybitmap_to32(d32.b, src32.b, 1, 1, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(d32.b, 0, 0), 0xAB000013u);
    EXPECT_EQ(px(d32.b, 3, 1), 0xAB000000u);
    bitmap_fill_all(d32.b, 0);
    copybitmap_to32(d32.b, src32.b, 0, 0, 0, 0, nullptr, TRANS_PEN_RAW, (s32)0xAB000002u);
    EXPECT_EQ(px(d32.b, 2, 0), 0u);
    EXPECT_EQ(px(d32.b, 1, 0), 0xAB000001u);
    // 2 matches only the low bits of 0xAB000002, so the pixel skipped by the previous call is now
    // copied.
    copybitmap_to32(d32.b, src32.b, 0, 0, 0, 0, nullptr, TRANS_PEN_RAW, 2);
    EXPECT_EQ(px(d32.b, 2, 0), 0xAB000002u);
}

TEST(CopyBitmap, RefusedModesShowAMessageAndCopyNothing)
{
    for (u32 mode : {2u, 4u, 5u, 6u, 7u, 8u, 11u, 12u, 13u, 200u}) {
        test_machine_reset();
        Bitmap src(4, 4, 8), dest(4, 4, 8), s16(4, 4, 16), d16(4, 4, 16);
        bitmap_fill_all(src.b, 1);
        bitmap_fill_all(s16.b, 1);
        // The three calls that reach a visible rectangle, one per core, give one message each. The
        // later one at sx = 4 starts just past the last column and adds none, hence the count of
        // 3.
        copybitmap_to8(dest.b, src.b, 0, 0, 0, 0, nullptr, mode, 0);
        copybitmap_to16(d16.b, s16.b, 0, 0, 1, 1, nullptr, mode, 0);
        Bitmap src32(4, 4, 32), d32(4, 4, 32);
        bitmap_fill_all(src32.b, 1);
        copybitmap_to32(d32.b, src32.b, 0, 0, 0, 0, nullptr, mode, 0);
        // A rectangle that clips to nothing returns before the mode is looked at.
        copybitmap_to8(dest.b, src.b, 0, 0, 4, 0, nullptr, mode, 0);
        ASSERT_EQ(popup_messages.size(), 3u) << mode;
        for (const std::string &m : popup_messages)
            EXPECT_EQ(m, "copybitmap pen mode not supported");
        EXPECT_TRUE(margins_hold(d32.b, 0));
        EXPECT_EQ(px(d32.b, 1, 1), 0u);
        EXPECT_TRUE(margins_hold(dest.b, 0));
        EXPECT_TRUE(margins_hold(d16.b, 0));
        EXPECT_EQ(px(dest.b, 0, 0), 0u);
        EXPECT_EQ(px(d16.b, 3, 3), 0u);
    }
    // Bitmaps of another pixel width than the core's are left alone.
    test_machine_reset();
    Bitmap s8(4, 4, 8), d16(4, 4, 16);
    // A nonzero source, so that a pixel copied in spite of the width mismatch would show against
    // the zero destination.
    bitmap_fill_all(s8.b, 1);
    copybitmap_to16(d16.b, s8.b, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(d16.b, 0, 0), 0u);
}
