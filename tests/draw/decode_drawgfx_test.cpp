// Element drawing cores: clipping, dirty marking, member selection and the mode table of
// drawgfx_to8, drawgfx_to16 and drawgfx_to32, against a pixel-by-pixel reference of the element
// rules.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "decode_support.h"

namespace {

// A hand-built set: `count` elements of w x h, any flags, pens below 64.
struct TestSet {
    // Zeroed, so a set has no colour table and no colour codes until a test supplies them.
    GfxSet set{};
    std::vector<u8> pixels;
    // The set points into this object's own vector, so it is usable only while the TestSet lives,
    // and a copied TestSet would still point at the first one's pixels.
    TestSet(int w, int h, u32 count, u32 flags, TestRng &rng, int pen_limit = 64)
    {
        set.width = w;
        set.height = h;
        set.element_count = count;
        set.colors_per_code = 64;
        // Packed sets keep this stride of w bytes although a row needs only (w + 1) / 2. At w = 5,
        // bytes 0 to 2 of each row are read and the other two are padding.
        set.row_stride = w;
        set.element_stride = w * h;
        set.flags = flags;
        pixels.resize((size_t)w * h * count);
        // A packed byte holds two pens, so any byte value is valid and pen_limit does not apply;
        // its pens are below 16 by their size.
        for (auto &p : pixels)
            p = (flags & GFXSET_PACKED) ? (u8)rng.next() : (u8)(rng.next() % pen_limit);
        set.pixels = pixels.data();
    }
};

// row and col count in stored order; the caller has already applied flips and exchanged axes. In a
// packed row the even column is the low nibble: column 5 is the high nibble of byte 2.
u32 source_pen(const GfxSet &g, u32 code, int row, int col)
{
    const u8 *e = g.pixels + (size_t)code * g.element_stride + (size_t)row * g.row_stride;
    if (g.flags & GFXSET_PACKED)
        return (col & 1) ? e[col / 2] >> 4 : e[col / 2] & 0x0f;
    return e[col];
}

// Looks up each 5-bit channel in its own alpha row entry, then adds the two packed results. Bit 15
// of both inputs is ignored. The sum is taken on the packed value, so a channel that overflows
// carries into the next one, and the mask drops what passes bit 15.
u32 blend15(u32 s, u32 d)
{
    const u32 sp = alpha_source_row[s & 31] | alpha_source_row[(s >> 5) & 31] << 5 |
                   alpha_source_row[(s >> 10) & 31] << 10;
    const u32 dp = alpha_dest_row[d & 31] | alpha_dest_row[(d >> 5) & 31] << 5 |
                   alpha_dest_row[(d >> 10) & 31] << 10;
    return (sp + dp) & 0xffff;
}

// The same rule with three 8-bit channels. The top byte of s and d has no part in it; only a carry
// out of the third channel can reach bit 24.
u32 blend32(u32 s, u32 d)
{
    u32 sp = 0, dp = 0;
    for (int k = 0; k < 3; k++) {
        sp |= (u32)alpha_source_row[(s >> (8 * k)) & 0xff] << (8 * k);
        dp |= (u32)alpha_dest_row[(d >> (8 * k)) & 0xff] << (8 * k);
    }
    return sp + dp;
}

// One set of arguments handed unchanged to both the drawing core and its check, so the two cannot
// differ in their input. Value-initialised, it means element 0 at (0, 0), without flips, clip or
// priority.
struct DrawCall {
    u32 code, color;
    int flip_x, flip_y, sx, sy;
    bool use_clip;
    ClipRect clip;
    u32 mode;
    s32 value;
    bool use_pri;
    u32 pri_mask;
};

// The element rules, one destination pixel at a time.
void reference_draw(PixelBitmap *bm, const GfxSet &g, const DrawCall &c, PixelBitmap *pri)
{
    // Colours are computed in 32 bits and cut to the pixel width only when combined or stored.
    const u32 mask = bm->depth == 8 ? 0xff : bm->depth == 32 ? 0xffffffffu : 0xffff;
    auto blend = [&](u32 c, u32 d) { return bm->depth == 32 ? blend32(c, d) : blend15(c & 0xffff, d); };
    // A colour code selects a run of colors_per_code entries: with 64 per code, colour 2 starts at
    // entry 128 of the set's table.
    const u32 *pens = g.colortable ? g.colortable + (size_t)c.color * g.colors_per_code : nullptr;
    // The driver's table is parallel to the pen table, so the distance from the start of the pen
    // table is reused. A set whose table begins 8 entries in, with colour 2, reads driver entry 8
    // + 128 + n.
    const u16 *ctab = (c.mode == TRANS_COLOUR)
                          ? Machine->driver_colortable + (pens - Machine->pen_colortable)
                          : nullptr;
    for (int y = 0; y < bm->height; y++)
        for (int x = 0; x < bm->width; x++) {
            if (c.use_clip && (x < c.clip.min_x || x > c.clip.max_x || y < c.clip.min_y ||
                               y > c.clip.max_y))
                continue;
            // An exchanged-axes set covers one destination column per stored row.
            const bool swap = g.flags & GFXSET_SWAPXY;
            // With exchanged axes the covered area exchanges its sides as well: a set 7 wide and 5
            // high covers 5 columns and 7 rows.
            const int u = x - c.sx, v = y - c.sy;
            if (u < 0 || u >= (swap ? g.height : g.width) || v < 0 ||
                v >= (swap ? g.width : g.height))
                continue;
            u32 n;
            // Here x walks the stored rows and y the stored columns, yet the flips still belong to
            // the destination axes. For a set of height 5, flip_x at u = 0 reads stored row 4.
            if (g.flags & GFXSET_SWAPXY)
                n = source_pen(g, c.code, c.flip_x ? g.height - 1 - u : u,
                               c.flip_y ? g.width - 1 - v : v);
            else
                n = source_pen(g, c.code, c.flip_y ? g.height - 1 - v : v,
                               c.flip_x ? g.width - 1 - u : u);
            const u32 d = px(bm, x, y);
            const u32 base = c.color;
            const u32 value = (u32)c.value;
            bool skip = false;
            u32 out = 0;
            switch (c.mode) {
            case 0: out = pens[n]; break;
            case 1: out = base + n; break;
            case 2: skip = n == value; out = pens[n]; break;
            case 3: skip = n == value; out = base + n; break;
            // The value is a mask of transparent pens. Only the low five bits of the pen choose
            // the bit, so pen 33 is tested against bit 1.
            case 4: skip = (value >> (n & 31)) & 1; out = pens[n]; break;
            case 5: skip = (value >> (n & 31)) & 1; out = base + n; break;
            // Transparency depends on the driver's entry for the pen, not on the pen number, so
            // several pens can vanish at once.
            case 6: skip = ctab[n] == (value & 0xffffffffu); out = pens[n]; break;
            case 7:
            case 8: {
                // The table sorts pens into drawn (1), shadow (2) and left alone (any other
                // number). Modes 7 and 8 differ only in how a drawn pen gets its colour: by the
                // table or as base + n.
                const u8 m = draw_mode_table[n];
                skip = n == value || (m != 1 && m != 2);
                if (m == 1)
                    out = c.mode == 7 ? pens[n] : base + n;
                else
                    out = d < 65536 ? shadow_table[d] : d;   // no entry: the pixel stays
                break;
            }
            // Merges into the pixel already there, so bits set in the destination stay set.
            case 10: skip = n == value; out = d | ((base + n) & mask); break;
            // The value packs two pens: the low byte is transparent and the next one blended, so
            // 0x0305 skips pen 5 and blends pen 3. If both bytes name the same pen it is skipped,
            // since skip is tested before the store.
            case 11:
                skip = n == (value & 0xff);
                out = n == ((value >> 8) & 0xff) ? blend(pens[n], d) : pens[n];
                break;
            case 12: skip = n == value; out = blend(pens[n], d); break;
            }
            // Leaving before the priority step matters: a transparent pixel must not change the
            // priority bitmap.
            if (skip)
                continue;
            if (pri) {
                // The old priority is read before it is overwritten with 31, and the overwrite
                // happens even if the mask then blocks the colour. Only the low five bits select
                // the mask bit: priority 34 tests bit 2.
                const u32 p = px(pri, x, y);
                set_px(pri, x, y, 31);
                if ((c.pri_mask >> (p & 31)) & 1)
                    continue;
            }
            set_px(bm, x, y, out & mask);
        }
}

// Passes a null clip when use_clip is off, so the core must fall back on the bitmap's own bounds,
// as the reference does.
void run_draw(PixelBitmap *bm, const GfxSet &g, const DrawCall &c, PixelBitmap *pri)
{
    if (bm->depth == 8)
        drawgfx_to8(bm, &g, c.code, c.color, c.flip_x, c.flip_y, c.sx, c.sy,
                    c.use_clip ? &c.clip : nullptr, c.mode, c.value, pri, c.pri_mask);
    else if (bm->depth == 32)
        drawgfx_to32(bm, &g, c.code, c.color, c.flip_x, c.flip_y, c.sx, c.sy,
                     c.use_clip ? &c.clip : nullptr, c.mode, c.value, pri, c.pri_mask);
    else
        drawgfx_to16(bm, &g, c.code, c.color, c.flip_x, c.flip_y, c.sx, c.sy,
                     c.use_clip ? &c.clip : nullptr, c.mode, c.value, pri, c.pri_mask);
}

// Tables of the test machine: 4 colour codes of 64 entries.
struct Tables {
    std::vector<u32> pen_colortable;
    std::vector<u16> driver_colortable;
    std::vector<u16> shadows;
    // Room for four colour codes of 64 pens behind the sets' colour-table offset.
    explicit Tables(TestRng &rng) : pen_colortable(1024), driver_colortable(1024), shadows(65536)
    {
        for (auto &p : pen_colortable)
            p = rng.next();
        // Just four different entries, the same small range as the mode 6 value, so that the mode
        // both skips and draws often.
        for (auto &d : driver_colortable)
            d = (u16)(rng.next() % 4);
        for (auto &s : shadows)
            s = (u16)rng.next();
        // These globals point into the vectors of this object, so it must stay alive for as long
        // as anything draws through them. Tests build it after test_machine_reset, so that its
        // pointers are the ones in force.
        Machine->pen_colortable = pen_colortable.data();
        Machine->driver_colortable = driver_colortable.data();
        shadow_table = shadows.data();
    }
};

} // namespace

TEST(DrawGfx, EveryModeFlipClipAndLayoutMatchesTheElementRules)
{
    TestRng rng(1234);
    alpha_tables_init();
    // Depth, mode and layout step at different rates and repeat after 3 * 12 * 4 = 144 trials, so
    // 9000 trials meet each combination at least 62 times with new sizes, positions and tables.
    for (int trial = 0; trial < 9000; trial++) {
        test_machine_reset(0, VF_DIRTY_SUPPORT);
        Tables tables(rng);
        // Values 0 to 3 include two that leave the pixel alone, 0 and 3, beside the drawn 1 and
        // the shadow 2.
        for (int i = 0; i < 256; i++)
            draw_mode_table[i] = (u8)(rng.next() % 4);
        // Rows other than the initial ones make the blend visible.
        alpha_source_row = alpha_table[rng.range(0, 256)];
        // Chosen independently of the source row, so the two weights need not complement each
        // other.
        alpha_dest_row = alpha_table[rng.range(0, 256)];

        static const int depths[] = {8, 16, 32};
        const int depth = depths[trial % 3];
        static const u32 modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
        const u32 mode = modes[(trial / 3) % 12];
        const u32 layout = (trial / 36) % 4;   // straight, packed, swapped, swapped packed
        const bool swap = layout >= 2;
        const int w = rng.range(1, 20);
        const int h = (swap && (trial & 4)) ? w : rng.range(1, 20);   // square and not
        const u32 flags = (swap ? GFXSET_SWAPXY : 0) | ((layout & 1) ? GFXSET_PACKED : 0);
        // Mask modes get pens up to 63, which exercises the wrap to five bits in unpacked sets.
        // The others stay below 16, so that a transparent value from the same range often matches
        // a pen.
        TestSet ts(w, h, 3, flags, rng, (mode == 4 || mode == 5) ? 64 : 16);
        // Starting 8 entries in makes mode 6 depend on the table's true offset; colour * 64 alone
        // would read the wrong driver entries.
        ts.set.colortable = tables.pen_colortable.data() + 8;
        ts.set.color_code_count = 4;

        DrawCall c{};
        c.code = rng.next() % 3;
        // In raw modes the colour is a number added to the pen, and it may exceed 16 bits to test
        // the cut to the pixel width. In the others it is a colour code and must stay below the 4
        // that exist.
        c.color = (mode == 1 || mode == 3 || mode == 5 || mode == 8 || mode == 10)
                      ? rng.next() % 0x30000
                      : rng.next() % 4;
        c.flip_x = rng.next() & 1;
        c.flip_y = rng.next() & 1;
        const int bw = rng.range(1, 40), bh = rng.range(1, 30);
        // Elements are at most 20 pixels wide and high, so this range reaches from wholly outside
        // on one side to wholly outside on the other.
        c.sx = rng.range(-25, bw + 3);
        c.sy = rng.range(-25, bh + 3);
        c.use_clip = rng.next() & 1;
        c.clip = ClipRect{rng.range(-10, 30), rng.range(-2, 60), rng.range(-10, 25), rng.range(-2, 45)};
        c.mode = mode;
        c.value = (mode == 4 || mode == 5) ? (s32)rng.next()
                  : mode == 6              ? rng.range(0, 3)
                  : mode == 11             ? rng.range(0, 15) | rng.range(0, 15) << 8
                                           : rng.range(0, 15);
        c.use_pri = rng.next() & 1;
        // Makes bit 31 more likely. It decides about pixels whose priority is already 31, the
        // number left behind by earlier drawing.
        c.pri_mask = rng.next() | ((rng.next() & 1) << 31);
        if (mode >= 11 && depth == 8)
            continue;   // covered below: nothing is drawn

        Bitmap bm(bw, bh, depth), ref(bw, bh, depth), pri(bw, bh, 8), pri_ref(bw, bh, 8);
        bitmap_fill_all(bm.b, 0x69);
        for (int y = 0; y < bh; y++)
            for (int x = 0; x < bw; x++) {
                // About half the pixels are kept below 65536. At 32 bits a plain random number
                // would hardly ever be that small, and the shadow lookup would go untested.
                set_px(bm.b, x, y, (rng.next() & 1) ? rng.next() : rng.next() & 0xffff);
                set_px(pri.b, x, y, rng.next() % 64);
            }
        // Both pairs start from identical blocks, margins included, so a later difference can only
        // come from the two drawing functions.
        std::memcpy(ref.b->block, bm.b->block, bitmap_block_bytes(bm.b));
        std::memcpy(pri_ref.b->block, pri.b->block, bitmap_block_bytes(pri.b));
        run_draw(bm.b, ts.set, c, c.use_pri ? pri.b : nullptr);
        reference_draw(ref.b, ts.set, c, c.use_pri ? pri_ref.b : nullptr);
        ASSERT_EQ(0, std::memcmp(bm.b->block, ref.b->block, bitmap_block_bytes(bm.b)))
            << "trial " << trial << " depth " << depth << " mode " << mode << " layout " << layout
            << " w " << w << " h " << h << " sx " << c.sx << " sy " << c.sy << " flips "
            << c.flip_x << c.flip_y;
        ASSERT_EQ(0, std::memcmp(pri.b->block, pri_ref.b->block, bitmap_block_bytes(pri.b)))
            << "trial " << trial << " mode " << mode;
        ASSERT_TRUE(popup_messages.empty());
    }
}

TEST(DrawGfx, ClippingSkipsFlipsAndDirtyMarks)
{
    TestRng rng(2);
    test_machine_reset(0, VF_DIRTY_SUPPORT);
    TestSet ts(8, 8, 1, 0, rng);
    // Each pen equals its stored column, so a drawn pixel tells which column it came from.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ts.pixels[y * 8 + x] = (u8)x;
    Bitmap bm(32, 16, 8);
    bitmap_fill_all(bm.b, 0xEE);

    // At sx = -3, mirrored: columns 7, 6, 5 are cut, column 0 shows stored column 4.
    drawgfx_to8(bm.b, &ts.set, 0, 0x40, 1, 0, -3, 2, nullptr, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    // Column 0 is the fourth of the element, and mirroring gives 7 - 3 = 4, added to colour 0x40.
    // Column 4 shows stored column 0, and column 5 is past the element.
    EXPECT_EQ(px(bm.b, 0, 2), 0x44u);
    EXPECT_EQ(px(bm.b, 4, 9), 0x40u);
    EXPECT_EQ(px(bm.b, 5, 2), 0xEEu);
    // The marked rectangle is the clipped one with inclusive ends: columns 0 to 4 are what is left
    // of -3 to 4.
    ASSERT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(dirty_marks[0].min_x, 0);
    EXPECT_EQ(dirty_marks[0].max_x, 4);
    EXPECT_EQ(dirty_marks[0].min_y, 2);
    EXPECT_EQ(dirty_marks[0].max_y, 9);

    // Wholly outside the bitmap or the clip: nothing drawn, nothing marked.
    dirty_marks.clear();
    const ClipRect clip{10, 20, 0, 15};
    // The edges are tested exactly: columns 1 to 8 end before the clip's 10, column 32 is the
    // first beyond the bitmap, and rows -8 to -1 end just above it.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 1, 0, &clip, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 32, 0, nullptr, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, -8, nullptr, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    // The far edge, 0x7ffffffc + 7, does not fit in an int. The element must be rejected without a
    // wrapped sum making it look visible.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0x7ffffffc, 0x7ffffffc, nullptr, TRANS_OPAQUE_RAW, 0,
                nullptr, 0);
    EXPECT_TRUE(dirty_marks.empty());

    // A clip wider than the bitmap is cut to it, at both depths.
    Bitmap b16(12, 6, 16);
    bitmap_fill_all(b16.b, 0x77);
    bitmap_fill_all(bm.b, 0x77);
    const ClipRect huge{-1000, 1000, -1000, 1000};
    // The steps place the 8 x 8 element outside, across and inside the edges of both bitmaps, and
    // the low bit of each position varies the flips.
    for (int sy = -9; sy <= 16; sy += 5)
        for (int sx = -9; sx <= 32; sx += 3) {
            drawgfx_to8(bm.b, &ts.set, 0, 1, sx & 1, sy & 1, sx, sy, &huge, TRANS_OPAQUE_RAW, 0,
                        nullptr, 0);
            drawgfx_to16(b16.b, &ts.set, 0, 1, sx & 1, sy & 1, sx, sy, &huge, TRANS_OPAQUE_RAW, 0,
                         nullptr, 0);
        }
    EXPECT_TRUE(margins_hold(bm.b, 0x77));
    EXPECT_TRUE(margins_hold(b16.b, 0x77));
    EXPECT_EQ(px(b16.b, 11, 5), px(b16.b, 11, 5) & 0xffff);
    // The last pixel of the small bitmap must have been drawn. Otherwise intact margins could
    // simply mean that nothing was drawn near that corner.
    EXPECT_NE(px(b16.b, 11, 5), 0x7777u);
}

TEST(DrawGfx, UnsupportedModesReportAndAlphaAtEightBitsIsSilent)
{
    TestRng rng(3);
    test_machine_reset(0, VF_DIRTY_SUPPORT);
    // Entries of 9 differ from the 0x33 fill, so a pixel drawn by a refused mode would be noticed.
    std::vector<u32> colortable(64, 9);
    TestSet ts(8, 8, 1, 0, rng);
    ts.set.colortable = colortable.data();
    Bitmap bm(16, 16, 8), b16(16, 16, 16), pri(16, 16, 8);
    bitmap_fill_all(bm.b, 0x33);
    bitmap_fill_all(b16.b, 0x33);

    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, TRANS_BLEND, 0, nullptr, 0);
    // Passing a priority bitmap is what changes the message from drawgfx to pdrawgfx, for the same
    // kind of refusal.
    drawgfx_to16(b16.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, 13, 0, pri.b, 0);
    // The mode is refused before the set's colours or the priority bitmap are looked at: a
    // set without a colour table and a priority bitmap of another pitch still get the message.
    Bitmap narrow(8, 16, 8);
    TestSet bare(8, 8, 1, 0, rng);
    drawgfx_to16(b16.b, &bare.set, 0, 0, 0, 0, 2, 3, nullptr, TRANS_BLEND, 0, nullptr, 0);
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, 0xffffffffu, 0, narrow.b, 0);
    Bitmap b32(16, 16, 32);
    bitmap_fill_all(b32.b, 0x33);
    drawgfx_to32(b32.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, TRANS_BLEND, 0, nullptr, 0);
    drawgfx_to32(b32.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, 14, 0, pri.b, 0);
    // Clipped away: no message, no mark.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 16, 3, nullptr, TRANS_BLEND, 0, nullptr, 0);
    drawgfx_to32(b32.b, &ts.set, 0, 0, 0, 0, 2, 16, nullptr, TRANS_BLEND, 0, nullptr, 0);
    // Two messages come from each pair of visible calls. The last two calls lie just outside, at
    // column 16 and row 16, and add neither a message nor a mark.
    ASSERT_EQ(popup_messages.size(), 6u);
    EXPECT_EQ(popup_messages[0], "drawgfx pen mode not supported");
    EXPECT_EQ(popup_messages[1], "pdrawgfx pen mode not supported");
    EXPECT_EQ(popup_messages[2], "drawgfx pen mode not supported");
    EXPECT_EQ(popup_messages[3], "pdrawgfx pen mode not supported");
    EXPECT_EQ(popup_messages[4], "drawgfx pen mode not supported");
    EXPECT_EQ(popup_messages[5], "pdrawgfx pen mode not supported");
    EXPECT_EQ(dirty_marks.size(), 6u);   // marked before the mode is looked at
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(px(b32.b, x, y), 0x33333333u);

    // Emptied so that the alpha calls below are judged by their own messages alone.
    popup_messages.clear();
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, TRANS_ALPHA_ONE, 0x0102, nullptr, 0);
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 2, 3, nullptr, TRANS_ALPHA, 1, pri.b, 0);
    EXPECT_TRUE(popup_messages.empty());
    EXPECT_TRUE(margins_hold(bm.b, 0x33));
    // The priority bitmap is checked too: an alpha mode at 8 bits must leave it at 0 as well as
    // drawing nothing.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            ASSERT_EQ(px(bm.b, x, y), 0x33u);
            ASSERT_EQ(px(b16.b, x, y), 0x3333u);
            ASSERT_EQ(px(pri.b, x, y), 0u);
        }
}

TEST(DrawGfx, WorkedModeCases)
{
    TestRng rng(4);
    test_machine_reset();
    Tables tables(rng);
    TestSet ts(4, 1, 1, 0, rng);
    const u8 pens4[4] = {0, 1, 2, 3};
    std::memcpy(ts.pixels.data(), pens4, 4);
    ts.set.colortable = tables.pen_colortable.data();
    Bitmap bm(4, 1, 8), pri(4, 1, 8);

    // Mode 6 with value 0 skips exactly the pens whose driver entry is 0.
    const u16 entries[4] = {5, 0, 0, 7};
    // Overwrites the first four entries in place, so the pointer held by Machine stays valid. Pens
    // 1 and 2 now map to 0 and are the ones skipped.
    std::memcpy(tables.driver_colortable.data(), entries, sizeof entries);
    bitmap_fill_all(bm.b, 0xAA);
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_COLOUR, 0, nullptr, 0);
    EXPECT_EQ(px(bm.b, 0, 0), tables.pen_colortable[0] & 0xff);
    EXPECT_EQ(px(bm.b, 1, 0), 0xAAu);
    EXPECT_EQ(px(bm.b, 2, 0), 0xAAu);
    EXPECT_EQ(px(bm.b, 3, 0), tables.pen_colortable[3] & 0xff);

    // Mode 7 with an empty draw-mode table draws nothing and leaves the priorities.
    bitmap_fill_all(bm.b, 0x07);
    bitmap_fill_all(pri.b, 0x02);
    // The full mask would block the colours in any case, so the unchanged priorities are the real
    // proof that the pens were skipped before the priority step. The value 0xff matches no pen of
    // this set.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN_TABLE, 0xff, pri.b, ~0u);
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(px(bm.b, x, 0), 0x07u);
        EXPECT_EQ(px(pri.b, x, 0), 0x02u);
    }
    // Shadow entries: destination 7 becomes the shadow's low byte, and the priority pixel 31
    // even where the mask blocks the store; without a shadow table a shadow keeps the pixel.
    draw_mode_table[2] = DRAW_MODE_SHADOW;
    tables.shadows[7] = 0x1234;
    // Bit 2 of the mask matches priority 2, so the shadow is blocked while the priority still
    // becomes 31.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN_TABLE, 0xff, pri.b, 1u << 2);
    EXPECT_EQ(px(bm.b, 2, 0), 0x07u);
    EXPECT_EQ(px(pri.b, 2, 0), 31u);
    // With an empty mask the pixel passes even at priority 31, and the shadow of 7, 0x1234, is
    // stored as its low byte 0x34.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN_TABLE, 0xff, pri.b, 0);
    EXPECT_EQ(px(bm.b, 2, 0), 0x34u);
    EXPECT_EQ(px(bm.b, 1, 0), 0x07u);   // draw mode 0: left alone
    // Without the table the shadow pen has nothing to look up, so the pixel must keep the 0x34 of
    // the previous call.
    shadow_table = nullptr;
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN_TABLE, 0xff, nullptr, 0);
    EXPECT_EQ(px(bm.b, 2, 0), 0x34u);
    EXPECT_EQ(shadow_table, nullptr);

    // Mode 11 at 16 bits, value 0x0305: pen 5 transparent, pen 3 blended (initial rows: the
    // entry's low 15 bits).
    alpha_tables_init();
    TestSet t6(6, 1, 1, 0, rng);
    for (int i = 0; i < 6; i++)
        t6.pixels[i] = (u8)i;
    t6.set.colortable = tables.pen_colortable.data();
    // Bits 15 and 16 are set to show that blending drops them: the result is 0x7fff. The next
    // entry is stored unblended and keeps its bit 15, giving 0xf00d.
    tables.pen_colortable[3] = 0x0001ffff;
    tables.pen_colortable[4] = 0x0000f00d;
    Bitmap b16(6, 1, 16);
    bitmap_fill_all(b16.b, 0x11);
    drawgfx_to16(b16.b, &t6.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_ALPHA_ONE, 0x0305, nullptr, 0);
    EXPECT_EQ(px(b16.b, 3, 0), 0x7fffu);
    EXPECT_EQ(px(b16.b, 4, 0), 0xf00du);
    EXPECT_EQ(px(b16.b, 5, 0), 0x1111u);

    // A packed set in mode 4 is read two pens per byte, low nibble first.
    TestSet tp(4, 1, 1, GFXSET_PACKED, rng);
    // Low nibble first, 0x21 and 0x03 give pens 1, 2, 3 and 0. The last two bytes belong to the
    // row's stride but hold no pen of this 4-wide element.
    const u8 bytes[4] = {0x21, 0x03, 0x00, 0x10};
    std::memcpy(tp.pixels.data(), bytes, 4);
    tp.set.colortable = tables.pen_colortable.data();
    bitmap_fill_all(bm.b, 0xAA);
    drawgfx_to8(bm.b, &tp.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PENS, 1, nullptr, 0);
    EXPECT_EQ(px(bm.b, 0, 0), tables.pen_colortable[1] & 0xff);
    EXPECT_EQ(px(bm.b, 1, 0), tables.pen_colortable[2] & 0xff);
    EXPECT_EQ(px(bm.b, 2, 0), tables.pen_colortable[3] & 0xff);
    EXPECT_EQ(px(bm.b, 3, 0), 0xAAu);   // pen 0, bit 0 of the mask
}

namespace {

// Two packed elements whose data ends where an unreadable page begins, rows of (w + 1) / 2
// bytes, and the same pens one per byte.
struct GuardedPackedSet {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    u8 *map = nullptr;
    GfxSet packed{}, unpacked{};
    std::vector<u8> pens;
    GuardedPackedSet(int w, int h, u32 flags, TestRng &rng)
    {
        // An anonymous mapping starts out zeroed, which the nibble-by-nibble OR below relies on.
        map = static_cast<u8 *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(map, MAP_FAILED);
        // A read beyond the data faults at once instead of quietly returning some byte.
        EXPECT_EQ(0, mprotect(map + page, page, PROT_NONE));
        const int row = (w + 1) / 2, element = row * h;
        // Both elements must fit in one page, and the last byte sits right before the guarded one.
        // For 7 x 5 a row takes 4 bytes and an element 20, so the data begins 40 bytes before the
        // boundary.
        u8 *data = map + page - 2 * element;
        pens.resize((size_t)2 * w * h);
        for (int e = 0; e < 2; e++)
            for (int r = 0; r < h; r++)
                for (int col = 0; col < w; col++) {
                    const u8 p = (u8)(rng.next() % 16);
                    pens[(size_t)(e * h + r) * w + col] = p;
                    // Each pen is stored twice, as a byte and as a nibble. With an odd width the
                    // high nibble of a row's last byte stays 0 and belongs to no column.
                    data[e * element + r * row + col / 2] |= (u8)((col & 1) ? p << 4 : p);
                }
        for (GfxSet *g : {&packed, &unpacked}) {
            g->width = w;
            g->height = h;
            g->element_count = 2;
            g->colors_per_code = 64;
            g->color_code_count = 4;
        }
        packed.flags = flags | GFXSET_PACKED;
        packed.row_stride = row;
        packed.element_stride = element;
        packed.pixels = data;
        unpacked.flags = flags;
        unpacked.row_stride = w;
        unpacked.element_stride = w * h;
        unpacked.pixels = pens.data();
    }
    // Releases both pages. An object must not be copied, because the copy would unmap the same
    // range again.
    ~GuardedPackedSet() { munmap(map, 2 * page); }
};

} // namespace

// Every mode, depth, layout, flip and left clip draws a packed set as the same pens stored one
// per byte, and reads nothing beyond the last element's last byte.
TEST(DrawGfx, PackedSetsDrawAsTheirPensInEveryMode)
{
    TestRng rng(77);
    alpha_tables_init();
    static const u32 modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    for (int depth : {8, 16, 32})
        for (u32 mode : modes) {
            if (depth == 8 && mode >= TRANS_ALPHA_ONE)
                continue;
            // Counts the draws that altered the picture. Two untouched bitmaps compare equal, so
            // without this count a mode that drew nothing would pass.
            int changed = 0;
            for (int layout = 0; layout < 4; layout++) {   // exchanged axes, priority
                test_machine_reset();
                Tables tables(rng);
                for (auto &m : draw_mode_table)
                    m = (u8)(rng.next() % 4);
                alpha_source_row = alpha_table[rng.range(0, 256)];
                alpha_dest_row = alpha_table[rng.range(0, 256)];
                // An odd width leaves half of each row's last byte unused, the case where reading
                // in pairs could run too far.
                GuardedPackedSet g(7, 5, (layout & 1) ? GFXSET_SWAPXY : 0, rng);
                g.packed.colortable = g.unpacked.colortable = tables.pen_colortable.data() + 8;
                for (int f = 0; f < 8; f++) {
                    DrawCall c{};
                    // The second element is the one whose end touches the unreadable page.
                    c.code = 1;
                    c.color = trans_mode_is_raw(mode) ? rng.next() % 0x30000 : rng.next() % 4;
                    c.flip_x = f & 1;
                    c.flip_y = (f >> 1) & 1;
                    // With 3 columns cut, an unflipped row begins at stored column 3, in the high
                    // nibble of byte 1, so the reader has to start in the middle of a byte.
                    c.sx = (f & 4) ? -3 : 1;   // an odd number of columns clipped away
                    c.sy = (f & 4) ? -1 : 1;
                    c.mode = mode;
                    // The mask has only even bits, so odd pens are always drawn while some even
                    // ones may be transparent.
                    c.value = (mode == 4 || mode == 5) ? (s32)(rng.next() & 0x5555)
                              : mode == 6              ? rng.range(0, 3)
                              : mode == 11             ? rng.range(0, 15) | rng.range(0, 15) << 8
                                                       : rng.range(0, 15);
                    c.use_pri = layout & 2;
                    c.pri_mask = rng.next();
                    Bitmap a(10, 10, depth), b(10, 10, depth), pa(10, 10, 8), pb(10, 10, 8);
                    bitmap_fill_all(a.b, 0x3c);
                    for (int y = 0; y < 10; y++)
                        for (int x = 0; x < 10; x++) {
                            set_px(a.b, x, y, rng.next());
                            set_px(pa.b, x, y, rng.next() % 64);
                        }
                    std::memcpy(b.b->block, a.b->block, bitmap_block_bytes(a.b));
                    std::memcpy(pb.b->block, pa.b->block, bitmap_block_bytes(pa.b));
                    // Keeps the picture from before the draw, because both bitmaps are about to be
                    // modified.
                    const std::vector<u8> start(static_cast<u8 *>(a.b->block),
                                                static_cast<u8 *>(a.b->block) + bitmap_block_bytes(a.b));
                    run_draw(a.b, g.packed, c, c.use_pri ? pa.b : nullptr);
                    run_draw(b.b, g.unpacked, c, c.use_pri ? pb.b : nullptr);
                    ASSERT_EQ(0, std::memcmp(a.b->block, b.b->block, bitmap_block_bytes(a.b)))
                        << "depth " << depth << " mode " << mode << " layout " << layout
                        << " flips " << c.flip_x << c.flip_y << " at " << c.sx;
                    ASSERT_EQ(0, std::memcmp(pa.b->block, pb.b->block, bitmap_block_bytes(pa.b)));
                    changed += std::memcmp(a.b->block, start.data(), start.size()) != 0;
                }
            }
            EXPECT_GT(changed, 0) << "depth " << depth << " mode " << mode;
        }
}

TEST(DrawGfx, BadCallsDrawNothingOutsideTheBitmaps)
{
    TestRng rng(5);
    test_machine_reset();
    TestSet ts(8, 8, 2, 0, rng);
    std::vector<u32> colortable(64 * 2, 1);
    Bitmap bm(16, 16, 8), narrow(8, 16, 8), pri(16, 16, 8);
    bitmap_fill_all(bm.b, 0x5A);
    bitmap_fill_all(narrow.b, 0x5A);
    // No colour table in a remapped mode, an element beyond the set, no set at all.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, nullptr, 0);
    // The set has two elements, numbered 0 and 1, so 2 is the first invalid code.
    drawgfx_to8(bm.b, &ts.set, 2, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    drawgfx_to8(bm.b, nullptr, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0, nullptr, 0);
    // A priority bitmap of another pitch than the destination.
    ts.set.colortable = colortable.data();
    // The destination is 16 pixels wide and this priority bitmap 8, so their rows do not
    // correspond. The call must draw nothing and leave the priority margins intact.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 4, 4, nullptr, TRANS_OPAQUE, 0, narrow.b, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(px(bm.b, x, y), 0x5Au);
    EXPECT_TRUE(margins_hold(narrow.b, 0x5A));
    // A priority bitmap with fewer rows clips the element to it.
    Bitmap short_pri(16, 4, 8);
    bitmap_fill_all(short_pri.b, 0);
    // Only rows 0 to 3 exist in both bitmaps, so the 8-row element is drawn down to row 3, and row
    // 4 keeps its 0x5A.
    drawgfx_to8(bm.b, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, short_pri.b, 0);
    EXPECT_EQ(px(bm.b, 0, 3), 1u);
    EXPECT_EQ(px(bm.b, 0, 4), 0x5Au);
    EXPECT_TRUE(margins_hold(short_pri.b, 0));
}
