// Zoomed element drawers: the scaled path against a per-pixel reference (every scaled mode,
// depth, flip, clip and the priority rule), the hand-over to drawgfx at 1.0, the size rounding
// and the mirror rounding, and the worked cases.
#include <gtest/gtest.h>

#include "decode_support.h"
#include "core/run.h"

namespace {

struct ZoomSet {
    GfxSet set{};
    std::vector<u8> pixels;
    ZoomSet(int w, int h, u32 count, TestRng &rng, int pen_limit)
    {
        set.width = w;
        set.height = h;
        set.element_count = count;
        set.colors_per_code = 64;
        // Rows wider than the element and elements further apart than w x h: the rows must be
        // found through the strides.
        set.row_stride = w + 3;
        set.element_stride = (w + 3) * h + 5;
        pixels.resize((size_t)set.element_stride * count);
        for (auto &p : pixels)
            p = (u8)(rng.next() % pen_limit);
        set.pixels = pixels.data();
    }
    u32 pen(u32 code, int row, int col) const
    {
        return pixels[(size_t)code * set.element_stride + (size_t)row * set.row_stride + col];
    }
};

// The blend by its definition, from the two alpha levels the trial picked: every channel of the
// colour (three 8-bit channels at 32 bits, three 5-bit ones below) weighed by the source level
// and the destination's by the destination level, (level x channel) >> 8, the two added, and the
// channel sums put together as one number, so that a sum beyond its channel's range carries into
// the channel above.
int source_level, dest_level;
u32 blend_model(int depth, u32 c, u32 d)
{
    const int bits = depth == 32 ? 8 : 5;
    const u32 field = (1u << bits) - 1;
    u64 sum = 0;
    for (int k = 0; k < 3; k++) {
        const u32 cc = (c >> (bits * k)) & field, dc = (d >> (bits * k)) & field;
        sum += (u64)((source_level * cc >> 8) + (dest_level * dc >> 8)) << (bits * k);
    }
    return (u32)sum;
}

struct ZoomCall {
    u32 code, color;
    int fx, fy, sx, sy;
    const ClipRect *clip;
    u32 mode;
    s32 value;
    int scale_x, scale_y;
    bool pri;
    u32 mask;
};

// The scaled drawing by its definition, orientation 0: destination pixel (sx + i, sy + j) of
// the SW x SH area shows element column ((i or SW - 1 - i) x dx) >> 16 and the like for rows.
void reference_zoom(PixelBitmap *bm, PixelBitmap *pri, const ZoomSet &z, const ZoomCall &c)
{
    const int w = z.set.width, h = z.set.height;
    const int sw = (c.scale_x * w + 0x8000) >> 16, sh = (c.scale_y * h + 0x8000) >> 16;
    if (sw <= 0 || sh <= 0)
        return;
    const int dx = (w << 16) / sw, dy = (h << 16) / sh;
    const u32 mask = bm->depth == 8 ? 0xff : bm->depth == 32 ? 0xffffffffu : 0xffff;
    const u32 *pens = z.set.colortable + (c.color % (u32)z.set.color_code_count) * 64;
    u32 tp = (u32)c.value, ap = ~0u, colour_pen = 0;
    u32 mode = c.mode;
    if (!direct_rgb_active && (mode == 11 || mode == 12)) {
        mode = 2;
        tp &= 0xff;
    } else if (mode == 11) {
        tp = c.value & 0xff;
        ap = (c.value >> 8) & 0xff;
    }
    if (mode == 6)
        colour_pen = Machine->pens[c.value];
    for (int j = 0; j < sh; j++)
        for (int i = 0; i < sw; i++) {
            const int x = c.sx + i, y = c.sy + j;
            if (x < 0 || y < 0 || x >= bm->width || y >= bm->height)
                continue;
            if (c.clip && (x < c.clip->min_x || x > c.clip->max_x || y < c.clip->min_y ||
                           y > c.clip->max_y))
                continue;
            const u32 p = z.pen(c.code % z.set.element_count, ((c.fy ? sh - 1 - j : j) * dy) >> 16,
                                ((c.fx ? sw - 1 - i : i) * dx) >> 16);
            const u32 d = px(bm, x, y);
            bool skip = false, write = true;
            u32 out = 0;
            switch (mode) {
            case 2: skip = p == tp; out = pens[p]; break;
            case 3: skip = p == tp; out = c.color + p; break;
            case 4: skip = (tp >> (p & 31)) & 1; out = pens[p]; break;
            case 6: skip = pens[p] == colour_pen; out = pens[p]; break;
            case 7:
            case 8:
                skip = p == tp;
                if (draw_mode_table[p] == DRAW_MODE_DRAW)
                    out = mode == 7 ? pens[p] : c.color + p;
                else if (draw_mode_table[p] == DRAW_MODE_SHADOW)
                    out = (d < 65536 && shadow_table) ? shadow_table[d] : d;
                else
                    write = false;
                break;
            case 10: skip = p == tp; out = d | ((c.color + p) & mask); break;
            case 11: skip = p == tp; out = p == ap ? blend_model(bm->depth, pens[p], d) : pens[p]; break;
            case 12: skip = p == tp; out = blend_model(bm->depth, pens[p], d); break;
            }
            if (skip)
                continue;
            if (c.pri && pri) {
                const u32 q = px(pri, x, y);
                set_px(pri, x, y, 31);
                if ((c.mask >> (q & 31)) & 1)
                    continue;
            }
            if (write)
                set_px(bm, x, y, out & mask);
        }
}

} // namespace

TEST(DrawGfxZoom, ScaledModesMatchThePerPixelReference)
{
    TestRng rng(404);
    std::vector<u32> colortable(64 * 4);
    std::vector<u16> shadows(65536);
    std::vector<u32> pens(16);
    static const u32 modes[] = {2, 3, 4, 6, 7, 8, 10, 11, 12};
    for (int trial = 0; trial < 4000; trial++) {
        test_machine_reset();
        direct_rgb_active = (trial / 27) & 1;
        alpha_tables_init();
        source_level = rng.range(0, 256);
        dest_level = rng.range(0, 256);
        alpha_source_row = alpha_table[source_level];
        alpha_dest_row = alpha_table[dest_level];
        for (auto &e : colortable) e = rng.next();
        for (auto &e : shadows) e = (u16)rng.next();
        for (auto &e : pens) e = colortable[rng.next() % 64];   // some pens the set uses
        for (auto &e : draw_mode_table) e = (u8)(rng.next() % 4);
        test_machine.pens = pens.data();
        test_config.total_colors = 16;
        shadow_table = (trial % 5) ? shadows.data() : nullptr;

        static const int depths[] = {8, 16, 32};
        const int depth = depths[trial % 3];
        ZoomCall c{};
        c.mode = modes[(trial / 3) % 9];
        if (depth == 8 && c.mode >= 11)
            continue;   // nothing at 8 bits: below
        const int w = rng.range(1, 12), h = rng.range(1, 12);
        ZoomSet z(w, h, 2, rng, c.mode == 4 ? 64 : 8);
        z.set.colortable = colortable.data();
        z.set.color_code_count = 4;
        c.code = rng.next() % 4;
        c.color = (c.mode == 3 || c.mode == 8 || c.mode == 10) ? rng.next() % 0x30000 : rng.next() % 8;
        c.fx = rng.next() & 1;
        c.fy = rng.next() & 1;
        const int bw = rng.range(1, 40), bh = rng.range(1, 30);
        c.sx = rng.range(-30, bw + 2);
        c.sy = rng.range(-30, bh + 2);
        ClipRect clip{rng.range(-5, 30), rng.range(-2, 50), rng.range(-5, 20), rng.range(-2, 40)};
        c.clip = (rng.next() & 1) ? &clip : nullptr;
        c.value = c.mode == 4 ? (s32)rng.next()
                  : c.mode == 6 ? rng.range(0, 15)
                  : c.mode == 11 ? rng.range(0, 7) | rng.range(0, 7) << 8
                                 : rng.range(0, 7);
        do {
            c.scale_x = rng.range(0x1000, 0x40000);
            c.scale_y = rng.range(0x1000, 0x40000);
        } while (c.scale_x == 0x10000 && c.scale_y == 0x10000);
        if (rng.next() % 4 == 0)
            c.scale_x = 0x10000;
        c.pri = rng.next() & 1;
        c.mask = rng.next();

        Bitmap bm(bw, bh, depth), ref(bw, bh, depth), pri(bw, bh, 8), pri_ref(bw, bh, 8);
        bitmap_fill_all(bm.b, 0x5A);
        bitmap_fill_all(pri.b, 0);
        for (int y = 0; y < bh; y++)
            for (int x = 0; x < bw; x++) {
                set_px(bm.b, x, y, (rng.next() & 1) ? rng.next() : rng.next() & 0xffff);
                set_px(pri.b, x, y, rng.next() % 64);
            }
        std::memcpy(ref.b->block, bm.b->block, bitmap_block_bytes(bm.b));
        std::memcpy(pri_ref.b->block, pri.b->block, bitmap_block_bytes(pri.b));
        priority_bitmap = pri.b;
        if (c.pri)
            drawgfxzoom_pri_mask(bm.b, &z.set, c.code, c.color, c.fx, c.fy, c.sx, c.sy, c.clip,
                                 c.mode, c.value, c.scale_x, c.scale_y, c.mask);
        else
            drawgfxzoom(bm.b, &z.set, c.code, c.color, c.fx, c.fy, c.sx, c.sy, c.clip, c.mode,
                        c.value, c.scale_x, c.scale_y);
        reference_zoom(ref.b, pri_ref.b, z, c);
        ASSERT_EQ(0, std::memcmp(bm.b->block, ref.b->block, bitmap_block_bytes(bm.b)))
            << "trial " << trial << " depth " << depth << " mode " << c.mode << " size " << w
            << "x" << h << " scale " << std::hex << c.scale_x << "," << c.scale_y << std::dec
            << " at " << c.sx << "," << c.sy << " flips " << c.fx << c.fy;
        ASSERT_EQ(0, std::memcmp(pri.b->block, pri_ref.b->block, bitmap_block_bytes(pri.b)))
            << "trial " << trial;
        ASSERT_TRUE(popup_messages.empty());
        ASSERT_TRUE(dirty_marks.empty());
    }
}

TEST(DrawGfxZoom, WorkedSizesColumnsAndMirrorRounding)
{
    test_machine_reset();
    std::vector<u32> ct(65);   // pens 1 to 64
    for (u32 i = 0; i < 65; i++)
        ct[i] = 0x40 + i;
    GfxSet set{};
    std::vector<u8> pixels(64);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            pixels[r * 8 + c] = (u8)(r * 8 + c + 1);
    set.width = set.height = 8;
    set.element_count = 1;
    set.colors_per_code = 64;
    set.colortable = ct.data();
    set.color_code_count = 1;
    set.row_stride = 8;
    set.element_stride = 64;
    set.pixels = pixels.data();

    // 1.0 x 0.5: 8 x 4 pixels from element rows 0, 2, 4, 6.
    Bitmap bm(16, 16, 8);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 0, 0x10000, 0x8000);
    for (int j = 0; j < 4; j++)
        EXPECT_EQ(px(bm.b, 0, j), 0x40u + (u32)(2 * j * 8 + 1));
    EXPECT_EQ(px(bm.b, 0, 4), 0u);
    // 1.5 on 8 columns: 12 columns reading 0 0 1 1 2 3 3 4 5 5 6 7.
    const int want[12] = {0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7};
    bitmap_fill_all(bm.b, 0);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 0, 0x18000, 0x10000 - 1);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(px(bm.b, i, 0), 0x40u + (u32)want[i] + 1) << i;
    EXPECT_EQ(px(bm.b, 12, 0), 0u);
    // With flip x, column i from the unclipped left edge reads ((12 - 1 - i) * dx) >> 16, also
    // when columns left of it are clipped away.
    const ClipRect clip{3, 15, 0, 15};
    bitmap_fill_all(bm.b, 0);
    drawgfxzoom(bm.b, &set, 0, 0, 1, 0, 0, 0, &clip, TRANS_PEN, 0, 0x18000, 0x10000 - 1);
    for (int i = 3; i < 12; i++)
        EXPECT_EQ(px(bm.b, i, 0), 0x40u + (u32)(((11 - i) * 0xaaaa) >> 16) + 1) << i;
    EXPECT_EQ(px(bm.b, 2, 0), 0u);

    // 0.5 on a 1-pixel-wide element covers 1 column, but mirrors with a width of 0: under a
    // mirrored screen it lands one column further right than a width of 1 would put it.
    GfxSet narrow = set;
    narrow.width = 1;
    narrow.row_stride = 1;
    narrow.element_stride = 8;
    test_machine_reset(ORIENT_FLIP_X);
    bitmap_fill_all(bm.b, 0);
    drawgfxzoom(bm.b, &narrow, 0, 0, 0, 0, 2, 0, nullptr, TRANS_PEN, 0, 0x8000, 0x10000 - 1);
    EXPECT_EQ(px(bm.b, 14, 0), 0x41u);
    EXPECT_EQ(px(bm.b, 13, 0), 0u);
    EXPECT_EQ(px(bm.b, 15, 0), 0u);
}

TEST(DrawGfxZoom, ModesScaleFactorsAndSetsTheScaledPathRefusesOrTreatsItsOwnWay)
{
    test_machine_reset();
    std::vector<u32> ct(64);
    for (u32 i = 0; i < 64; i++)
        ct[i] = 0x80 + i;
    std::vector<u16> driver_ct(64, 0);
    std::vector<u32> pens = {0x80, 0x81, 0x82, 0x83};
    test_machine.pens = pens.data();
    test_machine.pen_colortable = ct.data();
    test_machine.driver_colortable = driver_ct.data();
    test_config.total_colors = 4;
    GfxSet set{};
    std::vector<u8> pixels = {0, 1, 2, 3};
    set.width = 4;
    set.height = 1;
    set.element_count = 1;
    set.colors_per_code = 16;
    set.colortable = ct.data();
    set.color_code_count = 1;
    set.row_stride = 4;
    set.element_stride = 4;
    set.pixels = pixels.data();
    Bitmap bm(8, 2, 16);

    // Modes 0 and 1 scaled are refused with their number; at 1.0 they draw.
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, 0x20000, 0x10000);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0, 0x20000, 0x10000);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_BLEND, 0, 0x20000, 0x10000);
    ASSERT_EQ(popup_messages.size(), 3u);
    EXPECT_EQ(popup_messages[0], "drawgfxzoom unsupported trans 00");
    EXPECT_EQ(popup_messages[1], "drawgfxzoom unsupported trans 01");
    EXPECT_EQ(popup_messages[2], "drawgfxzoom unsupported trans 09");
    EXPECT_EQ(px(bm.b, 1, 0), 0u);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, 0x10000, 0x10000);
    EXPECT_EQ(px(bm.b, 1, 0), 0x81u);

    // A scale of 0, a null set or a set without colours: nothing drawn, nothing shown.
    popup_messages.clear();
    bitmap_fill_all(bm.b, 0);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 9, 0, 0x20000);
    drawgfxzoom(bm.b, nullptr, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 9, 0x20000, 0x20000);
    GfxSet bare = set;
    bare.colortable = nullptr;
    drawgfxzoom(bm.b, &bare, 0, 0x10, 0, 0, 0, 0, nullptr, TRANS_PEN_RAW, 9, 0x20000, 0x20000);
    EXPECT_TRUE(popup_messages.empty());
    EXPECT_TRUE(margins_hold(bm.b, 0));
    EXPECT_EQ(px(bm.b, 3, 0), 0u);

    // Mode 11 without direct colour: scaled, the alpha pen is drawn on every frame; at 1.0
    // only on even frames.
    for (int frame : {0, 1}) {
        test_frame_number = frame;
        bitmap_fill_all(bm.b, 0);
        drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_ALPHA_ONE, 0x0200, 0x20000, 0x10000);
        EXPECT_EQ(px(bm.b, 4, 0), 0x82u) << frame;
        drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 1, nullptr, TRANS_ALPHA_ONE, 0x0200, 0x10000, 0x10000);
        EXPECT_EQ(px(bm.b, 2, 1), frame ? 0u : 0x82u) << frame;
    }

    // Mode 6: scaled, pixels whose pen is the pen of colour `value` are skipped; at 1.0 the
    // driver's colour-table entries are compared instead.
    bitmap_fill_all(bm.b, 0);
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_COLOUR, 3, 0x20000, 0x10000);
    EXPECT_EQ(px(bm.b, 4, 0), 0x82u);
    EXPECT_EQ(px(bm.b, 6, 0), 0u);   // pen 3 = pens[3]
    driver_ct[1] = 3;
    drawgfxzoom(bm.b, &set, 0, 0, 0, 0, 0, 1, nullptr, TRANS_COLOUR, 3, 0x10000, 0x10000);
    EXPECT_EQ(px(bm.b, 1, 1), 0u);   // driver entry 3
    EXPECT_EQ(px(bm.b, 3, 1), 0x83u);
}

TEST(DrawGfxZoom, PackedAndSwappedSetsAreReadAsTheirPixels)
{
    test_machine_reset();
    std::vector<u32> ct(64);
    for (u32 i = 0; i < 64; i++)
        ct[i] = 0x200 + i;
    // One 4 x 2 element, destination order: pens 1 2 3 4 / 5 6 7 8.
    GfxSet packed{};
    std::vector<u8> packed_pixels = {0x21, 0x43, 0x65, 0x87};
    packed.width = 4;
    packed.height = 2;
    packed.element_count = 1;
    packed.colors_per_code = 16;
    packed.colortable = ct.data();
    packed.color_code_count = 1;
    packed.row_stride = 2;
    packed.element_stride = 4;
    packed.flags = GFXSET_PACKED;
    packed.pixels = packed_pixels.data();
    // The same element stored with exchanged axes: stored row u holds destination column u.
    GfxSet swapped = packed;
    std::vector<u8> swapped_pixels = {1, 5, 2, 6, 3, 7, 4, 8};
    swapped.width = 2;
    swapped.height = 4;
    swapped.row_stride = 2;
    swapped.element_stride = 8;
    swapped.flags = GFXSET_SWAPXY;
    swapped.pixels = swapped_pixels.data();
    for (const GfxSet *g : {&packed, &swapped}) {
        Bitmap bm(8, 4, 32);
        drawgfxzoom(bm.b, g, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 0, 0x20000, 0x20000);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 8; x++)
                ASSERT_EQ(px(bm.b, x, y), 0x200u + 1 + (u32)(x / 2) + 4 * (u32)(y / 2))
                    << (g == &packed ? "packed " : "swapped ") << x << "," << y;
    }
}
