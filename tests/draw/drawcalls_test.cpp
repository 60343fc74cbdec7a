// The public drawing calls: drawgfx's fixed sequence (messages, wraps, alpha fallback by frame
// parity, pens-used shortcut, orientation, dispatch), the priority twins, the copy and
// rotate/zoom mode translations, the scrolling copy's cases, fills, the crosshair and the
// double plot.
#include <gtest/gtest.h>

#include <optional>

#include "decode_support.h"
#include "core/run.h"

namespace {

// A one-element set of w x h pens, straight, with pens-used masks.
struct OneElement {
    GfxSet set{};
    std::vector<u8> pixels;
    u32 used = 0;
    OneElement(int w, int h, std::initializer_list<u8> pens, u32 *colortable, int codes = 4)
    {
        set.width = w;
        set.height = h;
        set.element_count = 1;
        set.colors_per_code = 16;
        set.row_stride = w;
        set.element_stride = w * h;
        pixels.assign(pens);
        pixels.resize((size_t)w * h, pixels.empty() ? 0 : pixels.back());
        for (u8 p : pixels)
            used |= 1u << (p & 31);
        set.pixels = pixels.data();
        set.pens_used = &used;
        set.colortable = colortable;
        set.color_code_count = codes;
    }
};

std::vector<u32> make_colortable()
{
    std::vector<u32> t(64);
    for (u32 i = 0; i < 64; i++)
        t[i] = 0x100 + i;
    return t;
}

void select_for(int depth, int orientation = 0, u32 video_flags = 0)
{
    test_machine_reset(orientation, video_flags);
    test_machine.color_depth = depth;
    pixel_functions_select();
}

} // namespace

TEST(DrawGfxCall, RefusesMissingSetsAndColourTablesBeforeAnythingElse)
{
    select_for(8);
    std::vector<u32> ct = make_colortable();
    Bitmap bm(8, 8, 8);
    drawgfx(bm.b, nullptr, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);
    OneElement bare(2, 2, {1, 2, 3, 4}, nullptr);
    drawgfx(bm.b, &bare.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);
    ASSERT_EQ(popup_messages.size(), 2u);
    EXPECT_EQ(popup_messages[0], "drawgfx() gfx == 0");
    EXPECT_EQ(popup_messages[1], "drawgfx() gfx->colortable == 0");

    // A raw mode draws from a set without a colour table, once the selection has marked the
    // raw modes; before it no mode counts as raw.
    popup_messages.clear();
    drawgfx(bm.b, &bare.set, 0, 0x40, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_TRUE(popup_messages.empty());
    EXPECT_EQ(px(bm.b, 1, 1), 0x44u);
    std::memset(raw_mode_flags, 0, sizeof raw_mode_flags);
    drawgfx(bm.b, &bare.set, 0, 0x40, 0, 0, 4, 4, nullptr, TRANS_OPAQUE_RAW, 0);
    ASSERT_EQ(popup_messages.size(), 1u);
    EXPECT_EQ(popup_messages[0], "drawgfx() gfx->colortable == 0");
    EXPECT_EQ(px(bm.b, 4, 4), 0u);
    pixel_functions_select();
}

TEST(DrawGfxCall, CodesAndRemappedColoursWrapRawColoursDoNot)
{
    select_for(16);
    std::vector<u32> ct = make_colortable();
    OneElement e(1, 1, {3}, ct.data(), 4);
    Bitmap bm(4, 1, 16);
    drawgfx(bm.b, &e.set, 1, 4, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);   // code 1 = 0, colour 4 = 0
    EXPECT_EQ(px(bm.b, 0, 0), 0x103u);
    drawgfx(bm.b, &e.set, 0, 5, 0, 0, 1, 0, nullptr, TRANS_OPAQUE, 0);   // colour 1
    EXPECT_EQ(px(bm.b, 1, 0), 0x113u);
    drawgfx(bm.b, &e.set, 0, 0x1200, 0, 0, 2, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(bm.b, 2, 0), 0x1203u);
}

TEST(DrawGfxCall, AlphaModesFallBackByFrameParityWithoutDirectColour)
{
    std::vector<u32> ct = make_colortable();
    OneElement e(4, 1, {1, 2, 3, 4}, ct.data());
    e.set.pens_used = nullptr;
    for (int depth : {8, 16, 32}) {
        select_for(depth);
        Bitmap bm(4, 1, depth);
        // Mode 11, value 0x0302: pens 2 and 3 skipped on odd frames, pen 2 alone on even ones.
        for (int frame : {0, 1, 2, 3}) {
            test_frame_number = frame;
            bitmap_fill_all(bm.b, 0);
            drawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_ALPHA_ONE, 0x0302);
            EXPECT_EQ(px(bm.b, 1, 0), 0u) << depth << " frame " << frame;
            EXPECT_EQ(px(bm.b, 2, 0), (frame & 1) ? 0u : 0x103u & (depth == 8 ? 0xff : ~0u));
            EXPECT_EQ(px(bm.b, 3, 0), 0x104u & (depth == 8 ? 0xffu : ~0u));
            // Mode 12 always skips pen 2 alone and draws the others plainly.
            bitmap_fill_all(bm.b, 0);
            drawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_ALPHA, 0x0302);
            EXPECT_EQ(px(bm.b, 1, 0), 0u);
            EXPECT_EQ(px(bm.b, 2, 0), 0x103u & (depth == 8 ? 0xffu : ~0u));
        }
    }
    // With direct colour the modes reach the cores: at 32 bits the alpha pen is blended
    // (half and half here).
    select_for(32);
    direct_rgb_active = 1;
    alpha_tables_init();
    alpha_source_row = alpha_table[128];
    alpha_dest_row = alpha_table[128];
    ct[3] = 0x00204060;
    Bitmap bm(4, 1, 32);
    for (int x = 0; x < 4; x++)
        set_px(bm.b, x, 0, 0x00604020);
    test_frame_number = 1;
    drawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_ALPHA_ONE, 0x0302);
    EXPECT_EQ(px(bm.b, 1, 0), 0x00604020u);
    EXPECT_EQ(px(bm.b, 2, 0), 0x00404040u);
    EXPECT_EQ(px(bm.b, 3, 0), 0x104u);
    alpha_tables_init();
}

TEST(DrawGfxCall, PensUsedShortcutSkipsInvisibleElementsAndDrawsFullOnesOpaque)
{
    select_for(8, 0, VF_DIRTY_SUPPORT);
    std::vector<u32> ct = make_colortable();
    Bitmap bm(8, 8, 8);
    OneElement hidden(2, 2, {5, 5, 5, 5}, ct.data());
    drawgfx(bm.b, &hidden.set, 0, 0, 0, 0, 1, 1, nullptr, TRANS_PEN, 5);
    drawgfx(bm.b, &hidden.set, 0, 0, 0, 0, 1, 1, nullptr, TRANS_PENS, 1 << 5);
    EXPECT_TRUE(dirty_marks.empty());
    // No transparent pen in the element: drawn as mode 0. The element's mask is what the
    // shortcut reads, so a pixel that lies about it shows which path ran.
    OneElement full(2, 2, {1, 2, 3, 4}, ct.data());
    full.pixels[3] = 7;   // not in the mask: mode 2 would skip it, mode 0 draws it
    drawgfx(bm.b, &full.set, 0, 0, 0, 0, 1, 1, nullptr, TRANS_PEN, 7);
    EXPECT_EQ(dirty_marks.size(), 1u);
    EXPECT_EQ(px(bm.b, 2, 2), 0x07u);
    // A transparent value of 32 or more has no bit: the element counts as fully visible.
    drawgfx(bm.b, &full.set, 0, 0, 0, 0, 4, 4, nullptr, TRANS_PEN, 39);
    EXPECT_EQ(px(bm.b, 5, 5), 0x07u);
}

TEST(DrawGfxCall, MirroredScreenPlacesAndFlipsTheElement)
{
    select_for(8, ORIENT_FLIP_X);
    std::vector<u32> ct = make_colortable();
    OneElement e(8, 1, {0, 1, 2, 3, 4, 5, 6, 7}, ct.data());
    Bitmap bm(256, 1, 8);
    drawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(px(bm.b, 248 + i, 0), (u32)(7 - i)) << i;   // low byte of pen 0x100 + p
    bitmap_fill_all(bm.b, 0);
    drawgfx(bm.b, &e.set, 0, 0, 1, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(px(bm.b, 248 + i, 0), (u32)i) << i;
    // Clips and positions at the ends of the int range mirror without overflowing.
    const ClipRect all{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX};
    bitmap_fill_all(bm.b, 0);
    drawgfx(bm.b, &e.set, 0, 0, 1, 0, 0, 0, &all, TRANS_OPAQUE, 0);
    drawgfx(bm.b, &e.set, 0, 0, 0, 0, INT32_MIN, INT32_MAX, &all, TRANS_OPAQUE, 0);
    drawgfxzoom(bm.b, &e.set, 0, 0, 0, 0, INT32_MIN + 1, 0, &all, TRANS_PEN, 9, 0x20000, 0x20000);
    bitmap_fill(bm.b, 0x55, &all);
    EXPECT_EQ(px(bm.b, 3, 0), 0x55u);
    EXPECT_TRUE(margins_hold(bm.b, 0));
}

TEST(DrawGfxCall, PriorityTwinsPassTheirMasksAndDrawPlainlyWithoutAPriorityBitmap)
{
    for (int depth : {8, 16, 32}) {
        select_for(depth);
        std::vector<u32> ct = make_colortable();
        OneElement e(3, 1, {1, 2, 3}, ct.data());
        Bitmap bm(3, 1, depth), pri(3, 1, 8);
        set_px(pri.b, 0, 0, 31);
        set_px(pri.b, 1, 0, 2);
        set_px(pri.b, 2, 0, 0);
        priority_bitmap = pri.b;
        // pdrawgfx adds bit 31: the pixel covered by an earlier priority draw stays.
        pdrawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, 1u << 2);
        EXPECT_EQ(px(bm.b, 0, 0), 0u) << depth;
        EXPECT_EQ(px(bm.b, 1, 0), 0u);
        EXPECT_EQ(px(bm.b, 2, 0), 0x103u & (depth == 8 ? 0xffu : ~0u));
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(px(pri.b, x, 0), 31u);
        // pdrawgfx_mask uses the mask as given.
        pdrawgfx_mask(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, 0);
        EXPECT_EQ(px(bm.b, 0, 0), 0x101u & (depth == 8 ? 0xffu : ~0u));
        // No priority bitmap: drawn without priority.
        priority_bitmap = nullptr;
        bitmap_fill_all(bm.b, 0);
        pdrawgfx(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0, ~0u);
        drawgfxzoom_pri(bm.b, &e.set, 0, 0, 0, 0, 0, 0, nullptr, TRANS_PEN, 9, 0x8000, 0x10000, ~0u);
        EXPECT_EQ(px(bm.b, 1, 0), 0x102u & (depth == 8 ? 0xffu : ~0u));
    }
}

TEST(CopyBitmapCall, ModesTranslateAndPositionsMirrorWithoutMirroringContent)
{
    select_for(16);
    std::vector<u32> pens(32);
    for (u32 i = 0; i < 32; i++)
        pens[i] = 0x500 + i;
    test_machine.pens = pens.data();
    test_config.total_colors = 32;
    Bitmap src(3, 1, 16), dest(8, 1, 16);
    set_px(src.b, 0, 0, 0x501);
    set_px(src.b, 1, 0, 0x502);
    set_px(src.b, 2, 0, 2);
    // Mode 0 copies the pixels as they are (a bitmap already holds pens).
    copybitmap(dest.b, src.b, 0, 0, 0, 0, nullptr, TRANS_OPAQUE, 0);
    EXPECT_EQ(px(dest.b, 2, 0), 2u);
    // Mode 2 skips the value; mode 6 skips the pen of colour `value`.
    bitmap_fill_all(dest.b, 0);
    copybitmap(dest.b, src.b, 0, 0, 0, 0, nullptr, TRANS_PEN, 2);
    EXPECT_EQ(px(dest.b, 2, 0), 0u);
    copybitmap(dest.b, src.b, 0, 0, 3, 0, nullptr, TRANS_COLOUR, 2);
    EXPECT_EQ(px(dest.b, 3, 0), 0x501u);
    EXPECT_EQ(px(dest.b, 4, 0), 0u);
    EXPECT_EQ(px(dest.b, 5, 0), 2u);
    // A colour beyond the palette has no pen: nothing is transparent.
    bitmap_fill_all(dest.b, 0);
    copybitmap(dest.b, src.b, 0, 0, 0, 0, nullptr, TRANS_COLOUR, 40);
    EXPECT_EQ(px(dest.b, 1, 0), 0x502u);
    // Under a mirrored screen the place mirrors, the content does not.
    select_for(16, ORIENT_FLIP_X);
    bitmap_fill_all(dest.b, 0);
    copybitmap(dest.b, src.b, 0, 0, 0, 0, nullptr, TRANS_OPAQUE_RAW, 0);
    EXPECT_EQ(px(dest.b, 5, 0), 0x501u);
    EXPECT_EQ(px(dest.b, 7, 0), 2u);
}

namespace {

// The scrolling copy by its definition: where the repeating plane puts each destination pixel,
// in game coordinates. None where no piece covers it.
struct ScrollCase {
    const char *name;
    int rows;
    std::vector<int> row_values;
    int cols;
    std::vector<int> col_values;
    std::optional<ClipRect> clip;
    u32 mode;
};

int norm(int s, int n)
{
    return s >= 0 ? s % n : n - ((-s) % n);
}

bool in_pair(int t, int n, int *out)
{
    if (t < -n || t >= n)
        return false;
    *out = (t + n) % n;
    return true;
}

bool plane_source(const ScrollCase &c, int sw, int sh, int x, int y, int *u, int *v)
{
    if (c.rows == 0 && c.cols == 0) {
        *u = x;
        *v = y;
        return x >= 0 && x < sw && y >= 0 && y < sh;
    }
    if (c.rows == 0 && c.cols > 0) {
        const int cw = sw / c.cols;
        if (x < 0 || x >= sw || cw == 0 || x / cw >= c.cols)
            return false;
        *u = x;
        return in_pair(y - norm(c.col_values[x / cw], sh), sh, v);
    }
    if (c.cols == 0 && c.rows > 0) {
        const int rh = sh / c.rows;
        if (y < 0 || y >= sh || rh == 0 || y / rh >= c.rows)
            return false;
        *v = y;
        return in_pair(x - norm(c.row_values[y / rh], sw), sw, u);
    }
    if (c.rows == 1 && c.cols == 1) {
        *u = ((x - norm(c.row_values[0], sw)) % sw + sw) % sw;
        *v = ((y - norm(c.col_values[0], sh)) % sh + sh) % sh;
        return true;
    }
    if (c.rows == 1 && c.cols > 1) {
        const int sx = norm(c.row_values[0], sw), cw = sw / c.cols;
        if (!in_pair(x - sx, sw, u) || cw == 0 || *u / cw >= c.cols)
            return false;
        return in_pair(y - norm(c.col_values[*u / cw], sh), sh, v);
    }
    if (c.cols == 1 && c.rows > 1) {
        const int sy = norm(c.col_values[0], sh), rh = sh / c.rows;
        if (!in_pair(y - sy, sh, v) || rh == 0 || *v / rh >= c.rows)
            return false;
        return in_pair(x - norm(c.row_values[*v / rh], sw), sw, u);
    }
    return false;
}

} // namespace

TEST(CopyBitmapScroll, CasesMatchTheRepeatingPlane)
{
    const int sw = 12, sh = 10, dw = 30, dh = 22;
    const std::vector<ScrollCase> cases = {
        {"no scroll", 0, {}, 0, {}, std::nullopt, TRANS_OPAQUE_RAW},
        {"columns", 0, {}, 4, {0, 3, -2, 25}, std::nullopt, TRANS_OPAQUE_RAW},
        {"equal columns coalesce", 0, {}, 6, {4, 4, 4, 4, 4, 4}, std::nullopt, TRANS_OPAQUE_RAW},
        {"rows", 5, {1, -4, 30, 0, 11}, 0, {}, std::nullopt, TRANS_OPAQUE_RAW},
        {"equal rows coalesce", 10, std::vector<int>(10, 7), 0, {}, std::nullopt, TRANS_OPAQUE_RAW},
        {"minus the width normalises to the width", 2, {-12, -24}, 0, {}, std::nullopt,
         TRANS_OPAQUE_RAW},
        {"tiled", 1, {5}, 1, {-3}, std::nullopt, TRANS_OPAQUE_RAW},
        {"tiled, clipped", 1, {-13}, 1, {21}, ClipRect{3, 20, -4, 9}, TRANS_OPAQUE_RAW},
        {"one row offset, column bands", 1, {4}, 3, {1, 1, -6}, std::nullopt, TRANS_OPAQUE_RAW},
        {"one column offset, row bands", 5, {2, -1, -1, 9, 0}, 1, {3}, std::nullopt,
         TRANS_OPAQUE_RAW},
        {"row bands, transparent pen", 2, {3, 8}, 0, {}, ClipRect{-5, 25, 2, 30}, TRANS_PEN},
        {"two rows and two columns draw nothing", 2, {1, 2}, 2, {3, 4}, std::nullopt,
         TRANS_OPAQUE_RAW},
        {"a negative count draws nothing", -1, {1}, 3, {0, 0, 0}, std::nullopt, TRANS_OPAQUE_RAW},
        {"more columns than source columns", 0, {}, 20,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, std::nullopt,
         TRANS_OPAQUE_RAW},
    };
    for (int o : {0, ORIENT_SWAP_XY | ORIENT_FLIP_X, ORIENT_FLIP_Y})
        for (const ScrollCase &c : cases) {
            select_for(16, o);
            const bool swap = o & ORIENT_SWAP_XY;
            Bitmap src(swap ? sh : sw, swap ? sw : sh, 16), dest(swap ? dh : dw, swap ? dw : dh, 16);
            for (int v = 0; v < sh; v++)
                for (int u = 0; u < sw; u++)
                    pixel_plot(src.b, u, v, (u32)(0x1000 + u * 16 + v));
            pixel_plot(src.b, 3, 3, 0x7777);   // the transparent pen of mode 2
            bitmap_fill_all(dest.b, 0x11);
            copybitmap_scroll(dest.b, src.b, c.rows, c.row_values.data(), c.cols,
                              c.col_values.data(), c.clip ? &*c.clip : nullptr, c.mode, 0x7777);
            for (int y = 0; y < dh; y++)
                for (int x = 0; x < dw; x++) {
                    u32 want = 0x1111;
                    int u, v;
                    const bool clipped = c.clip && (x < c.clip->min_x || x > c.clip->max_x ||
                                                    y < c.clip->min_y || y > c.clip->max_y);
                    if (!clipped && plane_source(c, sw, sh, x, y, &u, &v)) {
                        const u32 s = pixel_read(src.b, u, v);
                        if (!(c.mode == TRANS_PEN && s == 0x7777))
                            want = s;
                    }
                    ASSERT_EQ(pixel_read(dest.b, x, y), want)
                        << c.name << " o " << o << " at " << x << "," << y;
                }
            EXPECT_TRUE(margins_hold(dest.b, 0x11)) << c.name;
        }
}

TEST(CopyRozCall, ModesTranslateOrAreRefused)
{
    select_for(32);
    std::vector<u32> pens(8);
    for (u32 i = 0; i < 8; i++)
        pens[i] = 0xFFFFFFF0u + i;
    test_machine.pens = pens.data();
    test_config.total_colors = 8;
    Bitmap src(2, 1, 32), dest(2, 1, 32);
    set_px(src.b, 0, 0, 0xFFFFFFFFu);
    set_px(src.b, 1, 0, 0xFFFFFFF3u);
    copyrozbitmap(dest.b, src.b, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, TRANS_PEN_RAW, 0, 0);
    ASSERT_EQ(popup_messages.size(), 1u);
    EXPECT_EQ(popup_messages[0], "copyrozbitmap unsupported trans 03");
    EXPECT_EQ(px(dest.b, 0, 0), 0u);
    // Mode 0: nothing is transparent, a pixel of all ones included.
    copyrozbitmap(dest.b, src.b, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, TRANS_OPAQUE, 5, 0);
    EXPECT_EQ(px(dest.b, 0, 0), 0xFFFFFFFFu);
    // Mode 6: the pen of colour 3 is transparent; a colour beyond the palette is none.
    bitmap_fill_all(dest.b, 0);
    copyrozbitmap(dest.b, src.b, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, TRANS_COLOUR, 3, 0);
    EXPECT_EQ(px(dest.b, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(dest.b, 1, 0), 0u);
    copyrozbitmap(dest.b, src.b, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, TRANS_COLOUR, 99, 0);
    EXPECT_EQ(px(dest.b, 1, 0), 0xFFFFFFF3u);
}

TEST(BitmapFill, ClipsMapsMarksAndFillsEveryDepth)
{
    for (int depth : {8, 16, 32})
        for (u32 pen : {0u, 0x4242u, 0x12345678u}) {
            select_for(depth, ORIENT_SWAP_XY | ORIENT_FLIP_Y, VF_DIRTY_SUPPORT);
            Bitmap bm(6, 9, depth);
            bitmap_fill_all(bm.b, 0x3E);
            const ClipRect empty{4, 3, 0, 5};
            bitmap_fill(bm.b, pen, &empty);
            EXPECT_TRUE(dirty_marks.empty());
            // Game (1..3, 2..4) on a swapped, vertically mirrored 6 x 9 bitmap: columns 2-4,
            // rows 9 - 1 - 3 = 5 to 7.
            const ClipRect game{1, 3, 2, 4};
            bitmap_fill(bm.b, pen, &game);
            ASSERT_EQ(dirty_marks.size(), 1u);
            EXPECT_EQ(dirty_marks[0].min_x, 2);
            EXPECT_EQ(dirty_marks[0].max_x, 4);
            EXPECT_EQ(dirty_marks[0].min_y, 5);
            EXPECT_EQ(dirty_marks[0].max_y, 7);
            const u32 stored = depth == 8 ? pen & 0xff : depth == 32 ? pen : pen & 0xffff;
            const u32 old = depth == 8 ? 0x3E : depth == 32 ? 0x3E3E3E3E : 0x3E3E;
            for (int y = 0; y < 9; y++)
                for (int x = 0; x < 6; x++)
                    ASSERT_EQ(px(bm.b, x, y),
                              (x >= 2 && x <= 4 && y >= 5 && y <= 7) ? stored : old)
                        << depth << " " << pen;
            bitmap_fill(bm.b, pen, nullptr);
            for (int y = 0; y < 9; y++)
                for (int x = 0; x < 6; x++)
                    ASSERT_EQ(px(bm.b, x, y), stored);
            EXPECT_TRUE(margins_hold(bm.b, 0x3E));
        }
}

TEST(Crosshair, ArmsStayInsideTheClipAndTheBitmap)
{
    select_for(8);
    std::vector<u32> font_pens = {0, 0x99};
    GfxSet font{};
    font.colortable = font_pens.data();
    test_machine.ui_font = &font;
    Bitmap bm(20, 20, 8);
    // One pixel inside the clip's left edge: one pixel of the left arm.
    const ClipRect clip{4, 15, 0, 19};
    crosshair_draw(bm.b, 5, 10, &clip);
    int left = 0, total = 0;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (px(bm.b, x, y)) {
                total++;
                left += (y == 10 && x < 5);
                EXPECT_EQ(px(bm.b, x, y), 0x99u);
            }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(total, 1 + 5 + 10);
    EXPECT_EQ(px(bm.b, 5, 10), 0u);   // the centre is not drawn
    // No clip: the bitmap bounds; a cross at a corner stays inside the bitmap.
    bitmap_fill_all(bm.b, 0);
    crosshair_draw(bm.b, 0, 19, nullptr);
    EXPECT_TRUE(margins_hold(bm.b, 0));
    EXPECT_EQ(px(bm.b, 5, 19), 0x99u);
    EXPECT_EQ(px(bm.b, 0, 14), 0x99u);
    // Without a font there is no pen: nothing drawn.
    test_machine.ui_font = nullptr;
    bitmap_fill_all(bm.b, 0);
    crosshair_draw(bm.b, 10, 10, nullptr);
    EXPECT_EQ(px(bm.b, 11, 10), 0u);
}

TEST(PixelPlotBoth, PlotsBothBitmapsAndLeavesOutAPointOutsideOne)
{
    select_for(16, ORIENT_FLIP_X);
    Bitmap a(8, 4, 16), b(4, 4, 16);
    pixel_plot_both(a.b, b.b, 1, 2, 0x1234);
    EXPECT_EQ(px(a.b, 6, 2), 0x1234u);
    EXPECT_EQ(px(b.b, 2, 2), 0x1234u);
    pixel_plot_both(a.b, b.b, 6, 0, 0x4321);
    EXPECT_EQ(px(a.b, 1, 0), 0x4321u);
    EXPECT_TRUE(margins_hold(b.b, 0));
}
