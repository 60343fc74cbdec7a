// The orientation oracle: every public drawing call that takes game coordinates, in all eight
// screen orientations, with all four flips, at 8, 16 and 32 bits, clipped and unclipped, against
// a reference drawn one game pixel at a time through the pixel functions' point map. An
// asymmetric element (5 x 3, every pixel a different pen) shows any axis or mirror mix-up.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

// The game screen and the element are both non-square, so exchanging width and height changes the
// result instead of passing unnoticed.
constexpr int kGameW = 20, kGameH = 14;    // the game screen
constexpr int kElemW = 5, kElemH = 3;      // the element, in game coordinates

// Gives pens 1 to 15, each at one place only, and never 0. Pen 7, transparent in the tests below,
// is the single pixel u = 1, v = 1: 1 + 1 + 5 * 1.
u32 elem_pen(int u, int v)
{
    return (u32)(1 + u + kElemW * v);
}

// One element, one byte per pen, decoded in the machine's orientation.
GfxSet *decode_element()
{
    // Layout offsets count bits, not bytes: 8 per pixel, 40 per row and 120 for the element, which
    // matches the 15 bytes of rom.
    GfxSetLayout l{};
    l.width = kElemW;
    l.height = kElemH;
    l.total = 1;
    l.planes = 8;
    for (int p = 0; p < 8; p++)
        l.plane_offset[p] = (u32)p;
    for (int x = 0; x < kElemW; x++)
        l.x_offset[x] = (u32)(8 * x);
    for (int y = 0; y < kElemH; y++)
        l.y_offset[y] = (u32)(8 * kElemW * y);
    l.element_stride = 8 * kElemW * kElemH;
    u8 rom[kElemW * kElemH];
    for (int v = 0; v < kElemH; v++)
        for (int u = 0; u < kElemW; u++)
            rom[v * kElemW + u] = (u8)elem_pen(u, v);
    // The decoding depends on the current orientation, so prepare() has to run first. The caller
    // owns the set and releases it with gfx_free().
    return gfx_decode(rom, &l);
}

// One screen setup. o combines the orientation bits, 0 to 7; with the swap bit set the bitmap is
// 14 x 20 instead of 20 x 14, while game coordinates keep the 20 x 14 range.
struct Oriented {
    int depth, o;
    bool swap() const { return (o & ORIENT_SWAP_XY) != 0; }
    int bw() const { return swap() ? kGameH : kGameW; }
    int bh() const { return swap() ? kGameW : kGameH; }
};

// Clip bounds are inclusive and in game coordinates. The screen test is needed even with a clip,
// because a clip may reach past the screen: x = -2 lies inside -5..7 but has no pixel. A null clip
// leaves the screen as the only limit.
bool in_game(int x, int y, const ClipRect *clip)
{
    if (x < 0 || x >= kGameW || y < 0 || y >= kGameH)
        return false;
    return !clip || (x >= clip->min_x && x <= clip->max_x && y >= clip->min_y && y <= clip->max_y);
}

// The depth is set after the reset, and the pixel functions are selected last so that they suit
// both depth and orientation. pixel_plot() and pixel_read() in the tests rely on that selection.
void prepare(const Oriented &t)
{
    test_machine_reset(t.o);
    test_machine.color_depth = t.depth;
    pixel_functions_select();
}

// Compares the whole block, so a stray write outside the picture also counts; both bitmaps need
// equal size, depth and initial fill. A failed ASSERT leaves only this helper, so the calling test
// goes on and still reaches its gfx_free().
void expect_same(const Bitmap &got, const Bitmap &want, const std::string &what)
{
    ASSERT_EQ(0, std::memcmp(got.b->block, want.b->block, bitmap_block_bytes(got.b))) << what;
}

// The whole screen, a window inside it, and a clip that overhangs the left and bottom edges. The
// tests use index -1 for no clip at all.
const ClipRect kClips[] = {{0, kGameW - 1, 0, kGameH - 1}, {3, 12, 2, 9}, {-5, 7, 6, 40}};
// For the 5 x 3 element: fully inside, cut at the top left, cut at the bottom right (columns 17 to
// 21, rows 12 to 14), and flush with the bottom edge. The last place, rows 11 to 13, misses the
// second clip entirely, since that ends at row 9.
const int kPlaces[][2] = {{4, 3}, {-2, -1}, {kGameW - 3, kGameH - 2}, {8, 11}};

} // namespace

TEST(Orientation, ElementsMatchThePointMapInEveryOrientationFlipAndDepth)
{
    // The low bytes for pens 1 to 15 run from 0xC3 to 0xED in steps of 3, so the colours stay
    // distinct from each other and from the 0x5D background even when 8 bits keep only the low
    // byte.
    std::vector<u32> colortable(256);
    for (u32 p = 0; p < 256; p++)
        colortable[p] = 0x00A0B0C0u + p * 0x00010203u;
    for (int depth : {8, 16, 32})
        for (int o = 0; o < 8; o++)
            for (int flips = 0; flips < 4; flips++)
                for (int c = -1; c < 3; c++)
                    for (const auto &place : kPlaces)
                        for (u32 mode : {TRANS_OPAQUE, TRANS_PEN}) {
                            const Oriented t{depth, o};
                            prepare(t);
                            // Decoded anew for each case because the stored pixels depend on the
                            // orientation. The colour table still belongs to the vector, which
                            // outlives the set.
                            GfxSet *gfx = decode_element();
                            gfx->colortable = colortable.data();
                            gfx->color_code_count = 1;
                            // Bit 0 of flips mirrors x and bit 1 mirrors y: flips = 2 gives fx =
                            // 0, fy = 1.
                            const int fx = flips & 1, fy = flips >> 1;
                            const ClipRect *clip = c < 0 ? nullptr : &kClips[c];
                            const s32 value = 7;   // the transparent pen of mode 2
                            Bitmap got(t.bw(), t.bh(), depth), want(t.bw(), t.bh(), depth);
                            bitmap_fill_all(got.b, 0x5D);
                            bitmap_fill_all(want.b, 0x5D);
                            drawgfx(got.b, gfx, 0, 0, fx, fy, place[0], place[1], clip, mode, value);
                            for (int v = 0; v < kElemH; v++)
                                for (int u = 0; u < kElemW; u++) {
                                    const int gx = place[0] + u, gy = place[1] + v;
                                    // The loop walks destination pixels, so a flip mirrors the
                                    // source position being read. With fx set, u = 0 in the top
                                    // row takes column 4, pen 5.
                                    const u32 p = elem_pen(fx ? kElemW - 1 - u : u,
                                                           fy ? kElemH - 1 - v : v);
                                    if (in_game(gx, gy, clip) && !(mode == TRANS_PEN && p == 7u))
                                        pixel_plot(want.b, gx, gy, colortable[p]);
                                }
                            expect_same(got, want,
                                        "depth " + std::to_string(depth) + " o " +
                                            std::to_string(o) + " flips " +
                                            std::to_string(flips) + " clip " + std::to_string(c) +
                                            " at " + std::to_string(place[0]) + "," +
                                            std::to_string(place[1]) + " mode " +
                                            std::to_string(mode));
                            gfx_free(gfx);
                        }
}

// The scaled element: 5 x 3 at 1.25 x 1.75 covers 6 x 5 pixels; both roundings of the size
// agree there, so the oriented drawing is the game-space drawing mapped.
TEST(Orientation, ZoomedElementsMatchThePointMap)
{
    std::vector<u32> colortable(256);
    for (u32 p = 0; p < 256; p++)
        colortable[p] = 0x00102030u + p * 0x00030507u;
    const int scale_x = 0x14000, scale_y = 0x1C000;
    const int sw = 6, sh = 5;
    // Source steps in 16.16 fixed point, rounded down: dx = 327680 / 6 = 54613 and dy = 196608 / 5
    // = 39321. The six columns read source columns 0, 0, 1, 2, 3, 4 and the five rows read 0, 0,
    // 1, 1, 2, so the index never passes the element's end.
    const int dx = (kElemW << 16) / sw, dy = (kElemH << 16) / sh;
    for (int depth : {8, 16, 32})
        for (int o = 0; o < 8; o++)
            for (int flips = 0; flips < 4; flips++)
                for (int c = -1; c < 3; c++)
                    for (const auto &place : kPlaces) {
                        const Oriented t{depth, o};
                        prepare(t);
                        GfxSet *gfx = decode_element();
                        gfx->colortable = colortable.data();
                        gfx->color_code_count = 1;
                        const int fx = flips & 1, fy = flips >> 1;
                        const ClipRect *clip = c < 0 ? nullptr : &kClips[c];
                        Bitmap got(t.bw(), t.bh(), depth), want(t.bw(), t.bh(), depth);
                        bitmap_fill_all(got.b, 0x2B);
                        bitmap_fill_all(want.b, 0x2B);
                        drawgfxzoom(got.b, gfx, 0, 0, fx, fy, place[0], place[1], clip, TRANS_PEN,
                                    7, scale_x, scale_y);
                        for (int j = 0; j < sh; j++)
                            for (int i = 0; i < sw; i++) {
                                // The flip mirrors the destination index before scaling. With fx
                                // set the columns read 4, 3, 2, 1, 0, 0; mirroring the scaled
                                // result instead would give 4, 4, 3, 2, 1, 0 and double the wrong
                                // column.
                                const int u = ((fx ? sw - 1 - i : i) * dx) >> 16;
                                const int v = ((fy ? sh - 1 - j : j) * dy) >> 16;
                                const int gx = place[0] + i, gy = place[1] + j;
                                // Transparency is decided by the source pen, so every enlarged
                                // copy of pen 7 keeps the background: unflipped, column 2 in rows
                                // 2 and 3.
                                if (in_game(gx, gy, clip) && elem_pen(u, v) != 7u)
                                    pixel_plot(want.b, gx, gy, colortable[elem_pen(u, v)]);
                            }
                        expect_same(got, want,
                                    "depth " + std::to_string(depth) + " o " + std::to_string(o) +
                                        " flips " + std::to_string(flips) + " clip " +
                                        std::to_string(c));
                        gfx_free(gfx);
                    }
}

// Copies: the source is stored in screen orientation; its game pixels land at their game
// places, the caller's flips mirroring them in game space. Fills cover the game clip.
TEST(Orientation, CopiesAndFillsMatchThePointMap)
{
    const int src_w = 7, src_h = 4;   // game size of the source
    for (int depth : {8, 16, 32})
        for (int o = 0; o < 8; o++)
            for (int flips = 0; flips < 4; flips++)
                for (int c = -1; c < 3; c++)
                    for (const auto &place : kPlaces) {
                        const Oriented t{depth, o};
                        prepare(t);
                        // The source bitmap takes swapped dimensions too, 4 x 7 under a swap,
                        // because pixel_plot() below maps game coordinates onto it just as it does
                        // for the destination.
                        Bitmap src(t.swap() ? src_h : src_w, t.swap() ? src_w : src_h, depth);
                        // The multipliers run from 1 to 28, so the low bytes are 4 to 0x70 in
                        // steps of 4: distinct at every depth and never the 0x71 background.
                        for (int v = 0; v < src_h; v++)
                            for (int u = 0; u < src_w; u++)
                                pixel_plot(src.b, u, v, 0x01020304u * (u32)(1 + u + 7 * v));
                        const int fx = flips & 1, fy = flips >> 1;
                        const ClipRect *clip = c < 0 ? nullptr : &kClips[c];
                        Bitmap got(t.bw(), t.bh(), depth), want(t.bw(), t.bh(), depth);
                        bitmap_fill_all(got.b, 0x71);
                        bitmap_fill_all(want.b, 0x71);
                        copybitmap(got.b, src.b, fx, fy, place[0], place[1], clip, TRANS_OPAQUE_RAW, 0);
                        for (int v = 0; v < src_h; v++)
                            for (int u = 0; u < src_w; u++) {
                                const int gx = place[0] + u, gy = place[1] + v;
                                // The reference reads back through pixel_read(), so it uses the
                                // value as stored at this depth and applies the flips in game
                                // space: with fx set, u = 0 reads column 6.
                                if (in_game(gx, gy, clip))
                                    pixel_plot(want.b, gx, gy,
                                               pixel_read(src.b, fx ? src_w - 1 - u : u,
                                                          fy ? src_h - 1 - v : v));
                            }
                        expect_same(got, want, "copy depth " + std::to_string(depth) + " o " +
                                                   std::to_string(o) + " flips " +
                                                   std::to_string(flips) + " clip " +
                                                   std::to_string(c));

                        // The fill goes over the copy's result in both bitmaps without clearing
                        // them first. The copy had the same clip, so outside it the background
                        // must survive and inside it no copied pixel may remain.
                        bitmap_fill(got.b, 0x00C0FFEEu, clip);
                        for (int y = 0; y < kGameH; y++)
                            for (int x = 0; x < kGameW; x++)
                                if (in_game(x, y, clip))
                                    pixel_plot(want.b, x, y, 0x00C0FFEEu);
                        expect_same(got, want, "fill depth " + std::to_string(depth) + " o " +
                                                   std::to_string(o) + " clip " + std::to_string(c));
                    }
}
