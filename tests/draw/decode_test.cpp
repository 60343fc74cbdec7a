// Graphics decoding: layouts against a bit-by-bit reference, the worked layouts, fractions of
// the region, re-decoding, packed sets and the alpha tables.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

// Decodes random and hand-made source bytes and compares the stored pixels, pen masks and set
// fields with values worked out independently. The reference path is ref_pen, which gathers one
// bit per plane through ref_bit, where bit 0 is the top bit of byte 0. Tests that look at decoded
// pixels call test_machine_reset first, because the orientation set on the machine at decode time
// decides whether pixels are stored transposed. Other tests cover layout resolving, source size
// and the alpha tables without needing a machine.
int ref_bit(const std::vector<u8> &src, u64 b)
{
    return (src[b >> 3] >> (7 - (b & 7))) & 1;
}

// Pen of layout pixel (column x, row y) of element n, straight from the definition.
int ref_pen(const std::vector<u8> &src, const GfxSetLayout &l, u32 n, int x, int y)
{
    // Plane 0 supplies the highest bit of the pen: with two planes, a set bit in plane 0 adds 2
    // and one in plane 1 adds 1.
    int pen = 0;
    for (int p = 0; p < l.planes; p++)
        pen |= ref_bit(src, (u64)n * l.element_stride + l.plane_offset[p] + l.y_offset[y] +
                                l.x_offset[x])
               << (l.planes - 1 - p);
    return pen;
}

// Offsets are drawn without regard to each other, so planes, rows and elements may share source
// bits; decoding only reads them, and the reference reads the same ones. The whole offset arrays
// are filled although width and height stay at 20 or below.
GfxSetLayout random_layout(TestRng &rng)
{
    GfxSetLayout l{};
    l.width = (u16)rng.range(1, 20);
    l.height = (u16)rng.range(1, 20);
    l.planes = (u16)rng.range(1, 8);
    l.total = (u32)rng.range(1, 6);
    for (int p = 0; p < MAX_GFX_PLANES; p++)
        l.plane_offset[p] = rng.next() % 300;
    for (int i = 0; i < MAX_GFX_SIZE; i++) {
        l.x_offset[i] = rng.next() % 200;
        l.y_offset[i] = rng.next() % 500;
    }
    l.element_stride = (u16)rng.range(1, 2000);
    return l;
}

// Rounds the layout's bit count up to whole bytes and adds no slack, so the buffer ends where
// gfx_layout_source_bits says the data ends. The bytes come from the same generator as the layout,
// so an extra draw here changes all later trials.
std::vector<u8> source_for(const GfxSetLayout &l, TestRng &rng)
{
    std::vector<u8> src((size_t)((gfx_layout_source_bits(&l) + 7) / 8));
    for (auto &b : src)
        b = (u8)rng.next();
    return src;
}

// Each source byte is one row and eight bytes make an element, so the two elements take 16 bytes.
// Tests start from this valid layout and change single fields.
GfxSetLayout plain_1bpp_8x8()
{
    GfxSetLayout l{};
    l.width = 8;
    l.height = 8;
    l.total = 2;
    l.planes = 1;
    for (int i = 0; i < 8; i++) {
        l.x_offset[i] = i;
        l.y_offset[i] = i * 8;
    }
    l.element_stride = 64;
    return l;
}

// Frees the set when the scope ends, which also covers a failed ASSERT, since that returns from
// the test early.
struct GfxHolder {
    GfxSet *set;
    explicit GfxHolder(GfxSet *s) : set(s) {}
    ~GfxHolder() { gfx_free(set); }
};

} // namespace

TEST(GfxDecode, RandomLayoutsMatchBitReferenceInEveryOrientation)
{
    TestRng rng(11);
    for (int trial = 0; trial < 400; trial++) {
        // Cycles through the values 0 to 7, giving each orientation 50 of the 400 trials.
        const int orientation = trial % 8;
        test_machine_reset(orientation);
        const GfxSetLayout l = random_layout(rng);
        const std::vector<u8> src = source_for(l, rng);
        GfxHolder g(gfx_decode(src.data(), &l));
        ASSERT_NE(g.set, nullptr);
        const bool swap = orientation & ORIENT_SWAP_XY;
        ASSERT_EQ(g.set->width, swap ? l.height : l.width);
        ASSERT_EQ(g.set->height, swap ? l.width : l.height);
        ASSERT_EQ(g.set->row_stride, g.set->width);
        // The set's stride counts stored pixels, unlike the layout's, which counts source bits.
        // Swapping the axes leaves the product the same.
        ASSERT_EQ(g.set->element_stride, l.width * l.height);
        ASSERT_EQ(g.set->element_count, l.total);
        ASSERT_EQ(g.set->colors_per_code, 1 << l.planes);
        ASSERT_EQ(g.set->colortable, nullptr);
        ASSERT_EQ(g.set->color_code_count, 0);
        ASSERT_EQ(g.set->flags, 0u);
        // A pen mask has 32 bits, enough for the 32 pens of five planes but not for the 64 of six.
        ASSERT_EQ(g.set->pens_used == nullptr, l.planes > 5);
        for (u32 n = 0; n < l.total; n++) {
            u32 mask = 0;
            for (int y = 0; y < g.set->height; y++)
                for (int x = 0; x < g.set->width; x++) {
                    // Stored (x, y) is layout (x, y), or layout (y, x) on a swapped screen.
                    const int want = swap ? ref_pen(src, l, n, y, x) : ref_pen(src, l, n, x, y);
                    const int got = g.set->pixels[n * g.set->element_stride +
                                                  y * g.set->row_stride + x];
                    ASSERT_EQ(got, want) << "trial " << trial << " element " << n;
                    // The & 31 keeps the shift within 32 bits when pens run up to 255. It alters
                    // no mask that is compared, because sets with pens_used have pens below 32.
                    mask |= 1u << (want & 31);
                }
            if (g.set->pens_used) {
                ASSERT_EQ(g.set->pens_used[n], mask);
            }
        }
    }
}

TEST(GfxDecode, OnePlaneRowsAreSourceBytesMsbLeftmostAndDoubledOffsetsDoublePixels)
{
    test_machine_reset();
    GfxSetLayout l = plain_1bpp_8x8();
    std::vector<u8> src(16);
    // The odd step makes all 16 bytes differ, so a mixed-up row shows. The first, 0x81, must
    // decode to 1 0 0 0 0 0 0 1.
    for (int i = 0; i < 16; i++)
        src[i] = (u8)(0x81 + i * 0x13);
    GfxHolder g(gfx_decode(src.data(), &l));
    ASSERT_NE(g.set, nullptr);
    for (int n = 0; n < 2; n++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                EXPECT_EQ(g.set->pixels[n * 64 + y * 8 + x], (src[n * 8 + y] >> (7 - x)) & 1);

    GfxSetLayout wide = l;
    wide.width = 16;
    // Gives offsets 0, 0, 1, 1 up to 7, 7, so each source bit is read for two neighbouring
    // columns.
    for (int i = 0; i < 16; i++)
        wide.x_offset[i] = i / 2;
    GfxHolder w(gfx_decode(src.data(), &wide));
    ASSERT_NE(w.set, nullptr);
    ASSERT_EQ(w.set->width, 16);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(w.set->pixels[y * 16 + x], g.set->pixels[y * 8 + x / 2]);
}

TEST(GfxDecode, SwappedScreenTransposesAndFlipsChangeNothing)
{
    GfxSetLayout l{};
    l.width = 16;
    l.height = 8;
    l.total = 1;
    l.planes = 2;
    l.plane_offset[0] = 0;
    // Plane 1 follows the complete plane 0, which takes 16 x 8 = 128 bits; both together make the
    // 256-bit element.
    l.plane_offset[1] = 128;
    for (int i = 0; i < 16; i++)
        l.x_offset[i] = i;
    for (int i = 0; i < 8; i++)
        l.y_offset[i] = i * 16;
    l.element_stride = 256;
    std::vector<u8> src(32);
    TestRng rng(5);
    for (auto &b : src)
        b = (u8)rng.next();

    // All three sets are decoded from the same bytes, and each keeps the arrangement of the
    // orientation in force at its own decode.
    test_machine_reset(0);
    GfxHolder straight(gfx_decode(src.data(), &l));
    test_machine_reset(ORIENT_SWAP_XY);
    GfxHolder swapped(gfx_decode(src.data(), &l));
    test_machine_reset(ORIENT_SWAP_XY | ORIENT_FLIP_X | ORIENT_FLIP_Y);
    GfxHolder turned(gfx_decode(src.data(), &l));
    ASSERT_TRUE(straight.set && swapped.set && turned.set);
    EXPECT_EQ(swapped.set->width, 8);
    EXPECT_EQ(swapped.set->height, 16);
    // Stored pixel (3, 10) sits at index 83 of the swapped set and must equal index 58 of the
    // straight one, column 10 of row 3.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(swapped.set->pixels[y * 8 + x], straight.set->pixels[x * 16 + y]);
    EXPECT_EQ(0, std::memcmp(swapped.set->pixels, turned.set->pixels, 128));
}

TEST(GfxDecode, TransposedStorageOnSwappedScreenKeepsLayoutOrder)
{
    test_machine_reset(0);
    GfxSetLayout l = plain_1bpp_8x8();
    // Apart from 0x0f the rows form a diagonal, which looks the same transposed. The three extra
    // pixels in row 4 make the two orders differ.
    std::vector<u8> src = {0x80, 0x40, 0x20, 0x10, 0x0f, 0x04, 0x02, 0x01,
                           0, 0, 0, 0, 0, 0, 0, 0};
    GfxHolder plain(gfx_decode(src.data(), &l));
    test_machine_reset(ORIENT_SWAP_XY);
    GfxHolder g(gfx_decode(src.data(), &l));
    ASSERT_TRUE(plain.set && g.set);
    // The flag goes on after gfx_decode has stored the element transposed, so gfx_decode_char has
    // to rewrite it. Flag and swapped screen cancel out, which brings back the layout's own order.
    g.set->flags |= GFXSET_SWAPXY;
    gfx_decode_char(g.set, 0, src.data(), &l);
    EXPECT_EQ(0, std::memcmp(g.set->pixels, plain.set->pixels, 64));
}

TEST(GfxDecode, RegionFractionsResolveAgainstTheRegion)
{
    GfxSetLayout l = plain_1bpp_8x8();
    l.total = REGION_FRACTION(1, 2);
    l.planes = 2;
    l.plane_offset[0] = REGION_FRACTION(1, 2);
    l.plane_offset[1] = REGION_FRACTION(1, 2) + 4;
    l.x_offset[10] = REGION_FRACTION(3, 4) + 1;   // unused entries resolve too
    // 0x4000 bytes are 131072 bits. Offsets take their fraction of the bits, so one half is 65536,
    // while the total takes its fraction of the elements: 131072 / 64 = 2048, half of which is
    // 1024.
    ASSERT_EQ(gfx_layout_resolve(&l, 0x4000), 0);
    EXPECT_EQ(l.total, 1024u);
    EXPECT_EQ(l.plane_offset[0], 65536u);
    EXPECT_EQ(l.plane_offset[1], 65540u);
    EXPECT_EQ(l.x_offset[10], 3u * 0x20000 / 4 + 1);
    EXPECT_EQ(l.x_offset[3], 3u);   // plain numbers are kept
    EXPECT_EQ(l.y_offset[7], 56u);
}

TEST(GfxDecode, UnresolvableLayoutsAreRefusedAndLeftUnchanged)
{
    // Each case spoils one aspect of a layout that is otherwise valid, so a refusal can be pinned
    // on it. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char *what;
        void (*spoil)(GfxSetLayout &);
    } cases[] = {
        {"zero denominator in total", [](GfxSetLayout &l) { l.total = REGION_FRACTION(1, 0); }},
        {"zero denominator in a plane", [](GfxSetLayout &l) { l.plane_offset[0] = REGION_FRACTION(2, 0) + 8; }},
        {"zero denominator in an unused y offset", [](GfxSetLayout &l) { l.y_offset[63] = REGION_FRACTION(1, 0); }},
        {"fractional total with zero stride", [](GfxSetLayout &l) { l.total = REGION_FRACTION(1, 1); l.element_stride = 0; }},
        {"zero width", [](GfxSetLayout &l) { l.width = 0; }},
        {"width above 64", [](GfxSetLayout &l) { l.width = 65; }},
        {"nine planes", [](GfxSetLayout &l) { l.planes = 9; }},
    };
    for (const Case &c : cases) {
        GfxSetLayout l = plain_1bpp_8x8();
        c.spoil(l);
        // Taken after spoiling, so the comparison shows whether a refused resolve had already
        // written some of the fields.
        const GfxSetLayout before = l;
        EXPECT_NE(gfx_layout_resolve(&l, 0x4000), 0) << c.what;
        EXPECT_EQ(0, std::memcmp(&l, &before, sizeof l)) << c.what;
    }
    GfxSetLayout bad = plain_1bpp_8x8();
    bad.height = 70;
    EXPECT_EQ(gfx_decode(std::vector<u8>(1024).data(), &bad), nullptr);
}

TEST(GfxDecode, SourceBitsCoverTheLastElement)
{
    GfxSetLayout l = plain_1bpp_8x8();
    // The last bit read is 64 + 56 + 7 = 127, for the bottom right pixel of element 1.
    EXPECT_EQ(gfx_layout_source_bits(&l), 128u);   // two 64-bit elements
    l.total = 0;
    EXPECT_EQ(gfx_layout_source_bits(&l), 0u);
}

TEST(GfxDecode, RedecodingAnElementReplacesPixelsAndMask)
{
    test_machine_reset();
    GfxSetLayout l = plain_1bpp_8x8();
    l.planes = 2;
    // Plane 1 starts after plane 0 of both elements, 2 x 64 bits in; with all bits set every pixel
    // is pen 3.
    l.plane_offset[1] = 128;
    l.total = 2;
    std::vector<u8> src(32, 0xff);
    GfxHolder g(gfx_decode(src.data(), &l));
    ASSERT_NE(g.set, nullptr);
    EXPECT_EQ(g.set->pens_used[0], 1u << 3);
    std::fill(src.begin(), src.end(), 0);
    src[0] = 0x80;   // element 0, plane 0, pixel (0, 0): pen 2
    gfx_decode_char(g.set, 0, src.data(), &l);
    EXPECT_EQ(g.set->pixels[0], 2);
    for (int i = 1; i < 64; i++)
        ASSERT_EQ(g.set->pixels[i], 0);
    // Bit 2 is the one set pixel and bit 0 the 63 cleared ones. Bit 3 must be gone, so the mask is
    // built afresh rather than added to.
    EXPECT_EQ(g.set->pens_used[0], (1u << 2) | 1u);
    EXPECT_EQ(g.set->pens_used[1], 1u << 3);   // the other element is untouched
    gfx_decode_char(g.set, 2, src.data(), &l); // beyond the set: ignored
}

TEST(GfxDecode, PackedSetsHoldPixelPairsLowNibbleFirst)
{
    test_machine_reset();
    GfxSetLayout l{};
    l.width = 5;   // odd: the last column is not kept
    l.height = 2;
    l.total = 1;
    l.planes = 4;
    for (int p = 0; p < 4; p++)
        l.plane_offset[p] = p;
    for (int x = 0; x < 5; x++)
        l.x_offset[x] = x * 4;
    l.y_offset[0] = 0;
    // Rows are 5 x 4 = 20 bits long, so row 1 begins in the middle of the third byte, at the f of
    // 0x5f.
    l.y_offset[1] = 20;
    l.element_stride = 40;
    // Row 0 pens 1 2 3 4 5, row 1 pens 15 14 13 12 11, 4 bits each, MSB first.
    const std::vector<u8> src = {0x12, 0x34, 0x5f, 0xed, 0xcb};
    GfxHolder g(gfx_decode(src.data(), &l));
    ASSERT_NE(g.set, nullptr);
    EXPECT_EQ(g.set->pixels[0], 1);
    EXPECT_EQ(g.set->pixels[4], 5);
    // Packing is switched on after a plain decode, so the set keeps its row stride of 5 bytes and
    // row 1 still starts at byte 5.
    g.set->flags |= GFXSET_PACKED;
    gfx_decode_char(g.set, 0, src.data(), &l);
    // Pens 1 and 2 become 0x21, the left pixel in the low nibble. The unpaired fifth pen is
    // dropped, and the rest of each row must read 0, even byte 4, which held 5 before.
    const u8 want[10] = {0x21, 0x43, 0, 0, 0, 0xef, 0xcd, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(g.set->pixels, want, 10));
    // Pens 5 and 11 are absent because the mask covers only the pixels that were kept.
    EXPECT_EQ(g.set->pens_used[0], (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 15) |
                                       (1u << 14) | (1u << 13) | (1u << 12));
}

TEST(AlphaTables, RowsHoldWeightsAndPointersStartAtFullAndNone)
{
    alpha_tables_init();
    // An entry is weight x value / 256 rounded down: 128 x 200 / 256 = 100, and 255 x 255 / 256
    // gives 254. Only weight 256 keeps a value whole, so the table needs 257 rows.
    EXPECT_EQ(alpha_table[128][200], 100);
    EXPECT_EQ(alpha_table[256][255], 255);
    EXPECT_EQ(alpha_table[0][255], 0);
    EXPECT_EQ(alpha_table[255][255], 254);
    EXPECT_EQ(alpha_source_row, alpha_table[256]);
    EXPECT_EQ(alpha_dest_row, alpha_table[0]);
}
