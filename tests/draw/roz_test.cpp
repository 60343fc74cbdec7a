// Rotate-and-zoom copy core: the three walks against a per-pixel reference, every screen
// orientation against the unrotated copy, the worked cases and the clip and priority guards.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

// Arguments of one copy, in game coordinates. Starts and steps are 16.16 fixed point: ixx and ixy
// move the source x and y for one destination column, iyx and iyy for one destination row.
struct RozArgs {
    // Unsigned, so a start left of or above the source is held as its wrapped value: -2 pixels is
    // 0xFFFE0000.
    u32 start_x, start_y;
    int ixx, ixy, iyx, iyy;
    int wrap;
    bool use_clip;
    ClipRect clip;
    // Pen -1 means no source value is transparent, and priority 0 means the priority bitmap is
    // left alone.
    s32 pen, priority;
};

// Calls the copy core for the destination's depth directly. The mode is TRANS_PEN even for pen -1,
// so the core has to treat that pen as matching nothing, as the reference does.
void run_roz(PixelBitmap *dest, const PixelBitmap *src, const RozArgs &a)
{
    if (dest->depth == 8)
        copyrozbitmap_to8(dest, src, a.start_x, a.start_y, a.ixx, a.ixy, a.iyx, a.iyy, a.wrap,
                          a.use_clip ? &a.clip : nullptr, TRANS_PEN, a.pen, a.priority);
    else if (dest->depth == 32)
        copyrozbitmap_to32(dest, src, a.start_x, a.start_y, a.ixx, a.ixy, a.iyx, a.iyy, a.wrap,
                           a.use_clip ? &a.clip : nullptr, TRANS_PEN, a.pen, a.priority);
    else
        copyrozbitmap_to16(dest, src, a.start_x, a.start_y, a.ixx, a.ixy, a.iyx, a.iyy, a.wrap,
                           a.use_clip ? &a.clip : nullptr, TRANS_PEN, a.pen, a.priority);
}

// Orientation 0, one pixel at a time, from the definition of the mapping.
void reference_roz(PixelBitmap *dest, const PixelBitmap *src, PixelBitmap *pri, const RozArgs &a)
{
    // Each source position is computed afresh from x and y instead of being stepped along, so this
    // loop shares no running state with the walks it checks. Source, destination and priority
    // bitmap are all taken as unrotated.
    for (int y = 0; y < dest->height; y++)
        for (int x = 0; x < dest->width; x++) {
            if (a.use_clip && (x < a.clip.min_x || x > a.clip.max_x || y < a.clip.min_y ||
                               y > a.clip.max_y))
                continue;
            // The steps are cast to unsigned so that negative ones wrap modulo 2^32 with defined
            // behaviour; signed products could overflow.
            const u32 cx = a.start_x + (u32)x * (u32)a.ixx + (u32)y * (u32)a.iyx;
            const u32 cy = a.start_y + (u32)x * (u32)a.ixy + (u32)y * (u32)a.iyy;
            u32 c, r;
            if (a.wrap) {
                // The mask replaces a modulo and is right just for sizes that are powers of two,
                // which is why the wrapping trials pick their sizes by shifting 1.
                c = (cx >> 16) & (src->width - 1);
                r = (cy >> 16) & (src->height - 1);
            } else {
                // One unsigned comparison rejects both sides: one pixel left of the source is
                // 0xFFFF0000, far above any width used here. Widening to 64 bits keeps the shifted
                // size from overflowing.
                if ((u64)cx >= ((u64)src->width << 16) || (u64)cy >= ((u64)src->height << 16))
                    continue;
                c = cx >> 16;
                r = cy >> 16;
            }
            const u32 s = px(src, c, r);
            // The -1 test has to come first, because converted to unsigned it would equal a 32-bit
            // pixel of 0xffffffff.
            if (a.pen != -1 && s == (u32)a.pen)
                continue;
            set_px(dest, x, y, s);
            // Priority is ORed in after the clip, range and pen tests, so it changes under copied
            // pixels and nowhere else. Only the low byte counts: 0x0102 adds 0x02.
            if (a.priority && pri)
                set_px(pri, x, y, px(pri, x, y) | (a.priority & 0xff));
        }
}

// bw and bh are the size of the stored bitmap, already exchanged for swapping orientations. For a
// 6 x 4 game bitmap stored as 4 x 6 under swap and X flip, (5, 1) becomes (1, 5) and then column 4
// - 1 - 1 = 2, row 5.
void game_to_bitmap(int bw, int bh, int o, int x, int y, int *c, int *r)
{
    if (o & ORIENT_SWAP_XY)
        std::swap(x, y);
    if (o & ORIENT_FLIP_X)
        x = bw - 1 - x;
    if (o & ORIENT_FLIP_Y)
        y = bh - 1 - y;
    *c = x;
    *r = y;
}

// Stores a game-space bitmap in screen orientation o.
void orient_into(PixelBitmap *stored, const PixelBitmap *game, int o)
{
    // The caller must size stored for the orientation, with its sides exchanged under a swap. The
    // mapping is then one to one and each stored pixel is written once.
    for (int y = 0; y < game->height; y++)
        for (int x = 0; x < game->width; x++) {
            int c, r;
            game_to_bitmap(stored->width, stored->height, o, x, y, &c, &r);
            set_px(stored, c, r, px(game, x, y));
        }
}

bool same_pixels(const PixelBitmap *a, const PixelBitmap *b)
{
    // Without this test a smaller b would be read outside its pixels.
    if (a->width != b->width || a->height != b->height)
        return false;
    for (int y = 0; y < a->height; y++)
        for (int x = 0; x < a->width; x++)
            if (px(a, x, y) != px(b, x, y))
                return false;
    return true;
}

// Draws one random argument set for a walk: 0 scales, 1 also rotates, 2 wraps. The order of the
// rng calls fixes which cases a seed produces, so adding or moving a call changes all later
// trials.
RozArgs random_args(TestRng &rng, int sw, int sh, int walk)
{
    // Zeroing matters for walk 0, which never assigns ixy and iyx and needs both to be 0.
    RozArgs a{};
    // Starts reach from two source widths before the source to three after its origin, so many
    // runs enter or leave the source part way or miss it altogether.
    a.start_x = (u32)rng.range(-2 * sw * 65536, 3 * sw * 65536);
    a.start_y = (u32)rng.range(-2 * sh * 65536, 3 * sh * 65536);
    a.ixx = rng.range(-3 * 65536, 3 * 65536);
    a.iyy = rng.range(-3 * 65536, 3 * 65536);
    // An exact step of one pixel is unlikely to come from the random range, so it is forced in
    // about a quarter of the cases.
    if (rng.next() % 4 == 0)
        a.ixx = 0x10000;
    if (walk != 0) {   // walk 0: scaling only
        a.ixy = rng.range(-2 * 65536, 2 * 65536);
        a.iyx = rng.range(-2 * 65536, 2 * 65536);
    }
    // Clearing low bits rounds down, also for negative values: with the whole-pixel mask a step of
    // -1.25 becomes -2. A step of 0x10000 passes both masks unchanged.
    if (rng.next() % 3 == 0) {
        // Whole and half pixels: the edges of the fixed-point mapping.
        const u32 m = (rng.next() & 1) ? 0xffff0000u : 0xffff8000u;
        a.start_x &= m;
        a.start_y &= m;
        a.ixx = (int)((u32)a.ixx & m);
        a.ixy = (int)((u32)a.ixy & m);
        a.iyx = (int)((u32)a.iyx & m);
        a.iyy = (int)((u32)a.iyy & m);
    }
    a.wrap = walk == 2;
    a.use_clip = rng.next() & 1;
    // The order is min_x, max_x, min_y, max_y. The ranges overlap, so a clip may reach outside the
    // destination or have its minimum above its maximum, in which case nothing may be copied.
    a.clip = ClipRect{rng.range(-5, 30), rng.range(0, 45), rng.range(-5, 20), rng.range(0, 30)};
    // Pens are small so that they can match the low values the tests put into their sources.
    a.pen = (rng.next() & 1) ? -1 : (s32)rng.range(0, 3);
    // Values above 0xff check that the bits beyond the low byte are dropped.
    a.priority = (rng.next() & 1) ? rng.range(0, 0x3ff) : 0;
    return a;
}

} // namespace

TEST(CopyRoz, WalksMatchPerPixelReference)
{
    TestRng rng(77);
    for (int depth : {8, 16, 32})
        for (int trial = 0; trial < 900; trial++) {
            test_machine_reset();
            const int walk = trial % 3;   // scaling, rotating, wrapping
            // Wrapping sources need power-of-two sides for the coordinate mask; the other walks
            // take any size, down to a single pixel.
            const int sw = walk == 2 ? 1 << rng.range(0, 5) : rng.range(1, 30);
            const int sh = walk == 2 ? 1 << rng.range(0, 5) : rng.range(1, 30);
            const int dw = rng.range(1, 40), dh = rng.range(1, 25);
            Bitmap src(sw, sh, depth), dest(dw, dh, depth), ref(dw, dh, depth);
            Bitmap pri(dw, dh, 8), pri_ref(dw, dh, 8);
            // Each column has its own band of values, 0 to 4 in column 0, 8 to 12 in column 1 and
            // so on, so sampling a wrong column always shows.
            for (int y = 0; y < sh; y++)
                for (int x = 0; x < sw; x++)
                    set_px(src.b, x, y, rng.next() % 5 + (x << 3));
            // Destination and reference start from the same fill, as do the two priority bitmaps;
            // pixels that neither side writes then compare equal.
            bitmap_fill_all(dest.b, 0xC3);
            bitmap_fill_all(ref.b, 0xC3);
            bitmap_fill_all(pri.b, 0x10);
            bitmap_fill_all(pri_ref.b, 0x10);
            // The core finds its priority bitmap through this global, not through an argument. It
            // is set after the reset and must match the destination's size.
            priority_bitmap = pri.b;
            const RozArgs a = random_args(rng, sw, sh, walk);
            run_roz(dest.b, src.b, a);
            reference_roz(ref.b, src.b, pri_ref.b, a);
            // The comparison takes in the whole block, so a write outside the visible pixels fails
            // as well.
            ASSERT_EQ(0, std::memcmp(dest.b->block, ref.b->block, bitmap_block_bytes(ref.b)))
                << "depth " << depth << " trial " << trial << " walk " << walk;
            ASSERT_EQ(0, std::memcmp(pri.b->block, pri_ref.b->block, bitmap_block_bytes(pri.b)))
                << "trial " << trial;
        }
}

// Uses the copy at orientation 0 as the reference: the copy is run once on game-space bitmaps and
// once on oriented ones with the same arguments, and orienting the first result must give the
// second.
TEST(CopyRoz, EveryOrientationEqualsTheOrientedUnrotatedCopy)
{
    TestRng rng(99);
    for (int trial = 0; trial < 800; trial++) {
        // Orientation changes with each trial and the walk after every eight, so all 24 pairs come
        // up once in 24 trials.
        const int o = trial % 8;
        const int walk = (trial / 8) % 3;
        const int depth = trial % 3 == 0 ? 32 : (trial & 1) ? 16 : 8;
        const bool swap = o & ORIENT_SWAP_XY;
        const int sw = walk == 2 ? 1 << rng.range(0, 4) : rng.range(1, 20);
        const int sh = walk == 2 ? 1 << rng.range(0, 4) : rng.range(1, 20);
        const int gw = rng.range(1, 30), gh = rng.range(1, 20);
        Bitmap src(sw, sh, depth), game(gw, gh, depth), game_pri(gw, gh, 8);
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++)
                set_px(src.b, x, y, rng.next() % 7 + 1);
        for (int y = 0; y < gh; y++)
            for (int x = 0; x < gw; x++) {
                // The background of 100 to 115 cannot be confused with source values, which run
                // from 1 to 7.
                set_px(game.b, x, y, 100 + (rng.next() & 15));
                // The starting priorities vary so that an overwrite in place of an OR can be told
                // apart.
                set_px(game_pri.b, x, y, rng.next() & 0x70);
            }
        Bitmap s_o(swap ? sh : sw, swap ? sw : sh, depth);
        Bitmap d_o(swap ? gh : gw, swap ? gw : gh, depth), p_o(swap ? gh : gw, swap ? gw : gh, 8);
        // The oriented copies must be made before the first run, because that run changes game and
        // game_pri in place.
        orient_into(s_o.b, src.b, o);
        orient_into(d_o.b, game.b, o);
        orient_into(p_o.b, game_pri.b, o);
        const RozArgs a = random_args(rng, sw, sh, walk);

        // The reset sets the screen orientation the core works by, so it comes before each run,
        // and the priority global is set again after it.
        test_machine_reset(0);
        priority_bitmap = game_pri.b;
        run_roz(game.b, src.b, a);
        test_machine_reset(o);
        priority_bitmap = p_o.b;
        run_roz(d_o.b, s_o.b, a);

        // The expected bitmaps are built from the finished unrotated result, including its
        // priorities.
        Bitmap want(d_o.b->width, d_o.b->height, depth), want_pri(d_o.b->width, d_o.b->height, 8);
        orient_into(want.b, game.b, o);
        orient_into(want_pri.b, game_pri.b, o);
        ASSERT_TRUE(same_pixels(d_o.b, want.b)) << "trial " << trial << " o " << o << " walk " << walk;
        ASSERT_TRUE(same_pixels(p_o.b, want_pri.b)) << "trial " << trial;
    }
}

TEST(CopyRoz, WorkedCases)
{
    test_machine_reset();
    Bitmap src(8, 4, 8), dest(16, 4, 8);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            set_px(src.b, x, y, 0x20 + x);
    // Zeroing leaves start_y, the cross steps, wrap, clip and priority off, so each case below
    // sets just what it is about.
    RozArgs a{};
    a.ixx = a.iyy = 0x10000;
    a.pen = -1;

    // Start 3.5 pixels left of the source: columns 0-3 untouched, column 4 shows column 0.
    a.start_x = (u32)(-(3 * 65536 + 32768));
    bitmap_fill_all(dest.b, 0xEE);
    // Column x samples x - 3.5 rounded down: columns 0 to 3 fall before the source, column 4
    // samples 0.5 and reads column 0, column 11 samples 7.5 and reads column 7, and column 12
    // samples 8.5, outside.
    run_roz(dest.b, src.b, a);
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(px(dest.b, x, 0), 0xEEu);
    EXPECT_EQ(px(dest.b, 4, 0), 0x20u);
    EXPECT_EQ(px(dest.b, 11, 3), 0x27u);
    EXPECT_EQ(px(dest.b, 12, 3), 0xEEu);

    // Start just past the right edge: nothing drawn.
    a.start_x = 8u << 16;
    bitmap_fill_all(dest.b, 0xEE);
    // 8 << 16 equals the source width in fixed point, the first position that no longer counts as
    // inside.
    run_roz(dest.b, src.b, a);
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(px(dest.b, x, 0), 0xEEu);

    // Half steps double the source, double steps halve it.
    a.start_x = 0;
    a.ixx = 0x8000;
    run_roz(dest.b, src.b, a);
    // At half a pixel per column, columns 14 and 15 both read source column 7, so all 16 columns
    // are covered.
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(px(dest.b, x, 1), 0x20u + x / 2);
    a.ixx = 0x20000;
    bitmap_fill_all(dest.b, 0xEE);
    run_roz(dest.b, src.b, a);
    // Column 3 reads source column 6; column 4 would read column 8 and therefore keeps its fill.
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(px(dest.b, x, 1), 0x20u + 2 * x);
    EXPECT_EQ(px(dest.b, 4, 1), 0xEEu);

    // Wrap-around on 256 x 256: pixel 256 reads column 0.
    Bitmap big(256, 256, 16), d16(4, 4, 16);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            set_px(big.b, x, y, x * 3 + 1);
    RozArgs w{};
    // This is 256 in 16.16, and masking with 255 brings it back to column 0. Column 3 then reads
    // source column 3, which holds 3 * 3 + 1 = 10.
    w.start_x = 0x01000000;
    w.ixx = w.iyy = 0x10000;
    w.wrap = 1;
    w.pen = -1;
    run_roz(d16.b, big.b, w);
    EXPECT_EQ(px(d16.b, 0, 0), 1u);
    EXPECT_EQ(px(d16.b, 3, 0), 10u);

    // Pen 0 leaves the destination wherever the source is 0; priority ORs its low byte.
    Bitmap s2(4, 1, 8), d2(4, 1, 8), p2(4, 1, 8);
    // The source row becomes 0, 5, 0, 6, so transparent and drawn pixels alternate.
    set_px(s2.b, 1, 0, 5);
    set_px(s2.b, 3, 0, 6);
    bitmap_fill_all(d2.b, 0x44);
    bitmap_fill_all(p2.b, 0x01);
    priority_bitmap = p2.b;
    RozArgs p{};
    p.ixx = p.iyy = 0x10000;
    p.pen = 0;
    p.priority = 0x0102;
    run_roz(d2.b, s2.b, p);
    EXPECT_EQ(px(d2.b, 0, 0), 0x44u);
    EXPECT_EQ(px(d2.b, 1, 0), 5u);
    EXPECT_EQ(px(p2.b, 0, 0), 0x01u);
    // 0x01 | 0x02 = 0x03: the old priority bit survives and the 0x01 in the high byte of 0x0102 is
    // not used.
    EXPECT_EQ(px(p2.b, 1, 0), 0x03u);
    EXPECT_EQ(px(p2.b, 3, 0), 0x03u);

    // On a mirrored screen, game column 0 of the source lands on game column 0 of the
    // destination: both are stored mirrored.
    test_machine_reset(ORIENT_FLIP_X);
    Bitmap d3(8, 4, 8);
    RozArgs m{};
    m.ixx = m.iyy = 0x10000;
    m.pen = -1;
    run_roz(d3.b, src.b, m);
    // Stored column 7 is game column 0 in both bitmaps, as both are 8 wide, so an unscaled copy
    // leaves the stored order as it was.
    EXPECT_EQ(px(d3.b, 7, 0), px(src.b, 7, 0));
    EXPECT_EQ(px(d3.b, 0, 2), px(src.b, 0, 2));
}

TEST(CopyRoz, ClipLargerThanTheBitmapAndMissingPriorityBitmapStayInside)
{
    for (int o = 0; o < 8; o++)
        for (int walk = 0; walk < 3; walk++)
            for (int depth : {8, 16, 32}) {
                test_machine_reset(o);
                Bitmap src(16, 16, depth), dest(12, 9, depth);
                // A source of all 1s on a fill of 0x7E makes any copied pixel differ from the
                // background, whatever position it was sampled from.
                bitmap_fill_all(src.b, 0x01);
                bitmap_fill_all(dest.b, 0x7E);
                RozArgs a{};
                // The negative start puts the source inside the destination. At orientation 0
                // without rotation, column 5 is the first to reach source x 0, and row 4 the first
                // to reach source y 0, as 4 * 0.75 = 3.
                a.start_x = (u32)(-5 * 65536);
                a.start_y = (u32)(-3 * 65536);
                a.ixx = 0x10000;
                a.iyy = 0xC000;
                a.ixy = walk ? 0x800 : 0;
                a.wrap = walk == 2;
                a.use_clip = true;
                // The clip exceeds the destination on all four sides, so the core has to cut it to
                // the bitmap before it derives any pixel position from it.
                a.clip = ClipRect{-40, 100, -30, 70};
                a.pen = -1;
                a.priority = 0x80;   // no priority bitmap: pixels are still copied
                run_roz(dest.b, src.b, a);
                EXPECT_TRUE(margins_hold(dest.b, 0x7E)) << "o " << o << " walk " << walk;
                int copied = 0;
                for (int y = 0; y < 9; y++)
                    for (int x = 0; x < 12; x++)
                        copied += px(dest.b, x, y) !=
                                  (depth == 8 ? 0x7Eu : depth == 32 ? 0x7E7E7E7Eu : 0x7E7Eu);
                // The margin check alone would also pass if nothing were drawn, so some copied
                // pixels are required too.
                EXPECT_GT(copied, 0);
                // A priority bitmap smaller than the destination is not written either.
                Bitmap small(4, 4, 8);
                bitmap_fill_all(small.b, 0x00);
                // The second run repeats the copy with priority still requested, but 4 x 4
                // priority pixels cannot hold positions of a 12 x 9 destination.
                priority_bitmap = small.b;
                run_roz(dest.b, src.b, a);
                EXPECT_TRUE(margins_hold(small.b, 0x00));
            }
}

// The named walks through the public call at every depth, each against the reference walk:
// identity, zoom both ways, rotation, wrap-around, a start 2 pixels left of the source, a start
// at and past the source's right edge, and a clip reaching past the destination.
TEST(CopyRoz, NamedCasesMatchTheReferenceWalk)
{
    struct Case {
        const char *name;
        RozArgs a;
    };
    // The values follow the field order of RozArgs. In "wrap", adding 0u makes the negative start
    // unsigned, as the braces allow no narrowing; it is 3 rows above the source, and on 8 rows the
    // mask turns -3 into row 5.
    const Case cases[] = {
        {"identity", {0, 0, 0x10000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"zoom in", {0x8000, 0, 0x8000, 0, 0, 0x6000, 0, false, {}, 2, 0}},
        {"zoom out", {0, 0x10000, 0x28000, 0, 0, 0x20000, 0, false, {}, -1, 0}},
        {"rotation", {0x30000, 0, 0xddb3, 0x8000, -0x8000, 0xddb3, 0, false, {}, 1, 0}},
        {"wrap", {0x70000, -0x30000 + 0u, 0x10000, 0x2000, 0, 0x10000, 1, false, {}, -1, 0}},
        {"start 2 pixels left", {(u32)(-2 * 0x10000), 0, 0x10000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"start 2 pixels left, zoomed", {(u32)(-2 * 0x10000), 0, 0x18000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"start at the right edge", {16u << 16, 0, 0x10000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"start past the right edge", {40u << 16, 0, 0x10000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"start past the right edge, zoomed", {40u << 16, 0, 0xC000, 0, 0, 0x10000, 0, false, {}, -1, 0}},
        {"clip past the destination", {(u32)(-3 * 0x10000), 0, 0x10000, 0, 0, 0x10000, 0, true,
                                        {-20, 90, -7, 60}, -1, 0x40}},
    };
    for (int depth : {8, 16, 32})
        for (const Case &k : cases) {
            test_machine_reset();
            Bitmap src(16, 8, depth), dest(24, 12, depth), ref(24, 12, depth);
            Bitmap pri(24, 12, 8), pri_ref(24, 12, 8);
            // Values run from 1 to 128 without repeating, so they fit a byte and identify their
            // source pixel. At 32 bits the factor repeats the value in all four bytes, so that
            // losing a high byte shows.
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 16; x++)
                    set_px(src.b, x, y, (u32)(1 + x + 16 * y) * (depth == 32 ? 0x01010101u : 1u));
            bitmap_fill_all(dest.b, 0xD2);
            bitmap_fill_all(ref.b, 0xD2);
            priority_bitmap = pri.b;
            // The public entry selects the depth itself, and pen -1 goes in as TRANS_OPAQUE here,
            // a mode that run_roz does not use.
            copyrozbitmap(dest.b, src.b, k.a.start_x, k.a.start_y, k.a.ixx, k.a.ixy, k.a.iyx,
                          k.a.iyy, k.a.wrap, k.a.use_clip ? &k.a.clip : nullptr,
                          k.a.pen == -1 ? TRANS_OPAQUE : TRANS_PEN, k.a.pen, k.a.priority);
            reference_roz(ref.b, src.b, pri_ref.b, k.a);
            // The check does not stop the test, so one failing case still lets the rest report by
            // name.
            EXPECT_EQ(0, std::memcmp(dest.b->block, ref.b->block, bitmap_block_bytes(ref.b)))
                << k.name << " depth " << depth;
            EXPECT_EQ(0, std::memcmp(pri.b->block, pri_ref.b->block, bitmap_block_bytes(pri.b)))
                << k.name;
        }
}
