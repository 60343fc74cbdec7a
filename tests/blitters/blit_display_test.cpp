// The display blitters against a per-pixel model.
//
// The model below knows nothing of blocks, groups or words beyond what decides a pixel's
// bytes: for every source pixel it works out the bytes of each of its X copies (the family's
// conversion, and on 16-bit displays the entry half that each copy of a block pixel shows), and
// writes them on the Y image lines, with zeros on the extra line for scanblack, unless the
// pixel's grid byte is 0. It is first held to the worked byte patterns and counts that the
// families are defined by; then every one of the 720 members is run over random areas (widths
// 1 to 63, heights 1 to 35, odd offsets and pitches, negative pitches, random grids, lookups
// with unequal halves and non-zero top bytes) and the whole display buffer, its margins and
// the gaps between lines included, must equal the model's. Under the sanitizers the buffers
// end exactly where the area's last byte lies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "oslayer/blitters/blit.h"
#include "oslayer/blitters/blit_members.h"
#include "oslayer/screen.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kExactBuffers = true;
#else
constexpr bool kExactBuffers = false;
#endif

namespace {

struct Member {
    int src_depth, dst_depth, x, y, effect, dirty;
    const char *name;
    BlitRoutine routine;
};

#define BLIT_TEST_MEMBER(S, D, X, Y, E, F, NAME) Member{S, D, X, Y, E, F, #NAME, NAME},
const Member kMembers[] = {BLIT_ALL_FAMILIES(BLIT_TEST_MEMBER)};
#undef BLIT_TEST_MEMBER

const Member &member(const std::string &name)
{
    for (const Member &m : kMembers)
        if (name == m.name)
            return m;
    ADD_FAILURE() << "no member " << name;
    return kMembers[0];
}

int bytes_of(int depth) { return (depth + 7) / 8; }

constexpr u8 kCanary = 0xA5;

// One call: the area, its buffers and what the globals will hold.
struct Scene {
    const Member *m = nullptr;
    int width = 0, height = 0;
    ptrdiff_t src_pitch = 0, dst_pitch = 0, grid_stride = 256;
    std::vector<u8> src;
    size_t src_first = 0;   // offset of source line 0's first byte
    std::vector<u8> dst;
    size_t dst_first = 0;   // offset of display line 0's first byte
    std::vector<u8> grid;   // empty: no grid given
    std::vector<u32> lookup;
    ChannelShifts shifts{3, 3, 3, 10, 5, 0, 16, 8, 0};

    int sb() const { return bytes_of(m->src_depth); }
    int db() const { return bytes_of(m->dst_depth); }
    int lines_per_source() const { return m->y + (m->effect ? 1 : 0); }

    const u8 *src_pixel(int r, int j) const
    {
        return src.data() + src_first + r * src_pitch + (ptrdiff_t)j * sb();
    }

    u32 source_value(int r, int j) const
    {
        const u8 *p = src_pixel(r, j);
        u32 v = 0;
        std::memcpy(&v, p, sb());
        return v;
    }
};

// ---------------------------------------------------------------------------------------------
// The model.

u32 rgb32_to_16(u32 p, const ChannelShifts &c)
{
    auto field = [p](int pos32, int loss, int pos16) {
        const u32 level = (p >> pos32) & 0xff;
        return (level >> loss) << pos16;
    };
    return (field(c.red_pos32, c.red_loss, c.red_pos16) |
            field(c.green_pos32, c.green_loss, c.green_pos16) |
            field(c.blue_pos32, c.blue_loss, c.blue_pos16)) &
           0xffff;
}

// Which half of the entry copy `copy` of a block pixel shows on a 16-bit display.
int block_half(int x, int pixel_in_pair, int copy)
{
    if (x == 2)
        return copy;
    if (x == 3)
        return pixel_in_pair == 0 ? (copy == 1) : (copy == 2);
    return 0;
}

// The display value of copy `copy` of source pixel (r, j), in the display's bytes.
u32 model_copy(const Scene &s, int r, int j, int copy)
{
    const Member &m = *s.m;
    const u32 v = s.source_value(r, j);
    const bool in_block = j < s.width / 16 * 16;
    switch (m.dst_depth) {
    case 8:
        return v;
    case 16: {
        if (m.src_depth == 32)
            return rgb32_to_16(v, s.shifts);
        const u32 e = s.lookup.at(v);
        const int half = in_block ? block_half(m.x, j % 2, copy) : 0;
        return (e >> (16 * half)) & 0xffff;
    }
    case 24:
        return (m.src_depth == 32 ? v : s.lookup.at(v)) & 0xffffff;
    default:
        return m.src_depth == 32 ? v : s.lookup.at(v);
    }
}

std::vector<u8> model(const Scene &s)
{
    std::vector<u8> out = s.dst;
    const Member &m = *s.m;
    const int db = s.db(), lines = s.lines_per_source();
    for (int r = 0; r < s.height; r++)
        for (int j = 0; j < s.width; j++) {
            if (m.dirty && s.grid[(size_t)(r / 16 * s.grid_stride + j / 16)] == 0)
                continue;
            for (int c = 0; c < m.x; c++) {
                const u32 value = model_copy(s, r, j, c);
                const ptrdiff_t col = (ptrdiff_t)(j * m.x + c) * db;
                for (int k = 0; k < m.y; k++)
                    std::memcpy(&out[s.dst_first + (r * lines + k) * s.dst_pitch + col], &value,
                                db);
                if (m.effect == 2)
                    std::memset(&out[s.dst_first + (r * lines + m.y) * s.dst_pitch + col], 0, db);
            }
        }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Running a member.

struct Result {
    std::vector<u8> dst;
    int height_after;
    u8 dirtycount_after;
};

constexpr u8 kCountBefore = 0x5C;

Result run(const Scene &s)
{
    Scene copy = s;
    blit_src = copy.src.data() + copy.src_first;
    blit_srcpitch = (int)copy.src_pitch;
    blit_dst = copy.dst.data() + copy.dst_first;
    blit_dstpitch = (int)copy.dst_pitch;
    blit_width = copy.width;
    blit_height = copy.height;
    // The forms that must not touch them get null: a read would fault.
    blit_lookup = copy.lookup.empty() ? nullptr : copy.lookup.data();
    blit_dirtymap = copy.m->dirty ? copy.grid.data() : nullptr;
    blit_dirtystride = (int)copy.grid_stride;
    blit_dirtycount = kCountBefore;
    channel_shifts = copy.shifts;

    const u8 *src_was = blit_src;
    u8 *dst_was = blit_dst;
    copy.m->routine();

    EXPECT_EQ(blit_src, src_was);
    EXPECT_EQ(blit_dst, dst_was);
    EXPECT_EQ(blit_width, copy.width);
    EXPECT_EQ(blit_srcpitch, (int)copy.src_pitch);
    EXPECT_EQ(blit_dstpitch, (int)copy.dst_pitch);
    EXPECT_EQ(copy.src, s.src) << "the source was written";
    EXPECT_EQ(copy.grid, s.grid) << "the grid was written";
    return Result{copy.dst, blit_height, blit_dirtycount};
}

u8 expected_count(const Scene &s)
{
    if (!s.m->dirty)
        return kCountBefore;
    return (u8)(16 - (s.height > 0 ? s.height % 16 : 0));
}

// Runs the member and compares everything with the model.
void check(const Scene &s, const std::string &what)
{
    const Result r = run(s);
    const std::vector<u8> want = model(s);
    EXPECT_EQ(r.height_after, 0) << what;
    EXPECT_EQ(r.dirtycount_after, expected_count(s)) << what;
    if (r.dst != want) {
        size_t i = 0;
        while (r.dst[i] == want[i])
            i++;
        ADD_FAILURE() << what << ": display byte " << (ptrdiff_t)i - (ptrdiff_t)s.dst_first
                      << " from line 0's start is " << (int)r.dst[i] << ", model "
                      << (int)want[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes.

struct Shape {
    int width, height;
    ptrdiff_t src_extra = 0;   // bytes past a source line before the next one
    ptrdiff_t dst_extra = 0;   // bytes past a display line before the next one
    bool src_up = false;       // negative source pitch
    bool dst_up = false;       // negative display pitch
    int src_offset = 0;        // bytes before the area's first byte in its buffer
    int dst_offset = 0;
    int grid_stride = 256;
};

// Buffers sized by the Shape: margins of canaries around the area, none past its end under the
// sanitizers.
Scene make_scene(const Member &m, const Shape &sh, std::mt19937 &rng)
{
    Scene s;
    s.m = &m;
    s.width = sh.width;
    s.height = sh.height;
    const size_t margin = kExactBuffers ? 0 : 40;
    const int sb = s.sb(), db = s.db();

    const ptrdiff_t src_line = (ptrdiff_t)sh.width * sb;
    const ptrdiff_t src_step = src_line + sh.src_extra;
    s.src_pitch = sh.src_up ? -src_step : src_step;
    const size_t src_extent = sh.height > 0 ? (size_t)((sh.height - 1) * src_step + src_line) : 0;
    s.src.resize(margin + sh.src_offset + src_extent + margin);
    for (u8 &b : s.src)
        b = (u8)rng();
    s.src_first = margin + sh.src_offset + (sh.src_up ? (size_t)((sh.height - 1) * src_step) : 0);

    const int lines = s.lines_per_source() * sh.height;
    const ptrdiff_t dst_line = (ptrdiff_t)sh.width * m.x * db;
    const ptrdiff_t dst_step = dst_line + sh.dst_extra;
    s.dst_pitch = sh.dst_up ? -dst_step : dst_step;
    const size_t dst_extent = lines > 0 ? (size_t)((lines - 1) * dst_step + dst_line) : 0;
    s.dst.assign(margin + sh.dst_offset + dst_extent + margin, kCanary);
    s.dst_first = margin + sh.dst_offset + (sh.dst_up ? (size_t)((lines - 1) * dst_step) : 0);

    // Lookups: 256 entries for 8-bit sources; for 16-bit sources either all 65536 (with values
    // from 32768 up in the source) or just enough for the values the source holds.
    if (m.src_depth == 16 && m.dst_depth != 8) {
        const u32 size = (rng() & 1) ? 65536 : 40 + rng() % 300;
        s.lookup.resize(size);
        for (int r = 0; r < sh.height; r++)
            for (int j = 0; j < sh.width; j++) {
                u16 v = (u16)(rng() % size);
                if (size == 65536 && rng() % 4 == 0)
                    v |= 0x8000;
                std::memcpy(s.src.data() + s.src_first + r * s.src_pitch + 2 * j, &v, 2);
            }
    } else if (m.src_depth == 8 && m.dst_depth != 8) {
        s.lookup.resize(256);
    }
    for (u32 &e : s.lookup)
        e = (u32)rng();   // unequal halves, non-zero top bytes

    if (m.src_depth == 32 && m.dst_depth == 16) {
        static const ChannelShifts layouts[] = {
            {3, 3, 3, 10, 5, 0, 16, 8, 0},   // 5-5-5, 0x00RRGGBB
            {3, 2, 3, 11, 5, 0, 16, 8, 0},   // 5-6-5
            {3, 2, 3, 0, 5, 11, 0, 8, 16},   // 5-6-5 with blue on top, 0x00BBGGRR
            {4, 3, 2, 12, 6, 0, 24, 16, 8},  // 4-5-6, 0xRRGGBB00
        };
        s.shifts = layouts[rng() % 4];
    }

    // The grid: (height + 15) / 16 rows; a row holds a byte per block and, when there is a
    // tail, one for it.
    const int rows = (sh.height + 15) / 16;
    const int per_row = sh.width / 16 + (sh.width % 16 ? 1 : 0);
    s.grid_stride = sh.grid_stride;
    if (rows > 0 && per_row > 0) {
        s.grid.resize((size_t)((rows - 1) * sh.grid_stride + per_row));
        static const u8 marks[] = {0, 0, 0, 1, 0x40, 0x80, 0xff};
        const int style = rng() % 4;   // all drawn, all clean, random, alternating
        for (size_t i = 0; i < s.grid.size(); i++)
            s.grid[i] = style == 0 ? 1 : style == 1 ? 0 : style == 2 ? marks[rng() % 7]
                                                                     : (u8)((i & 1) * 0x80);
    }
    return s;
}

Scene make_scene(const std::string &name, const Shape &sh, u32 seed = 1)
{
    std::mt19937 rng(seed);
    return make_scene(member(name), sh, rng);
}

// The first image line's bytes from line 0's first byte, as the member leaves them.
std::vector<u8> line_bytes(const std::vector<u8> &dst, const Scene &s, int line, size_t count)
{
    const u8 *p = dst.data() + s.dst_first + line * s.dst_pitch;
    return std::vector<u8>(p, p + count);
}

void set_source(Scene &s, int r, int j, u32 v)
{
    std::memcpy(s.src.data() + s.src_first + r * s.src_pitch + (ptrdiff_t)j * s.sb(), &v, s.sb());
}

// ---------------------------------------------------------------------------------------------
// The model and the members against the worked byte patterns.

// A pattern: a member, an area, the source pixels and lookup entries it sets, and the bytes
// expected at the start of the given display line.
struct Pattern {
    const char *member;
    int width;
    std::vector<u32> pixels;                   // source pixels 0, 1, ... of every line
    std::vector<std::pair<u32, u32>> entries;  // lookup index, entry; the others 0x01010101 x i
    int line;
    std::vector<u8> bytes;                     // expected from the line's first byte
};

void PrintTo(const Pattern &p, std::ostream *os) { *os << p.member << " width " << p.width; }

class DisplayBlitterPatterns : public ::testing::TestWithParam<Pattern> {};

TEST_P(DisplayBlitterPatterns, ModelAndMemberGiveThePatternBytes)
{
    const Pattern &p = GetParam();
    Scene s = make_scene(p.member, Shape{p.width, 2});
    s.shifts = ChannelShifts{3, 3, 3, 10, 5, 0, 16, 8, 0};
    if (s.m->src_depth == 16)
        s.lookup.resize(65536);
    for (size_t i = 0; i < s.lookup.size(); i++)
        s.lookup[i] = 0x01010101u * (u32)i;
    for (const auto &[index, entry] : p.entries)
        s.lookup.at(index) = entry;
    for (int r = 0; r < s.height; r++)
        for (int j = 0; j < s.width; j++)
            set_source(s, r, j, (size_t)j < p.pixels.size() ? p.pixels[j] : 0);
    std::fill(s.grid.begin(), s.grid.end(), 1);

    EXPECT_EQ(line_bytes(model(s), s, p.line, p.bytes.size()), p.bytes) << "model";
    EXPECT_EQ(line_bytes(run(s).dst, s, p.line, p.bytes.size()), p.bytes) << "member";
}

std::vector<u8> cat(std::vector<u8> a, const std::vector<u8> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr u32 A = 0xA4A3A2A1, B = 0xB4B3B2B1, C = 0xC4C3C2C1, D = 0xD4D3D2D1;

INSTANTIATE_TEST_SUITE_P(
    Families, DisplayBlitterPatterns,
    ::testing::Values(
        // 8 to 8: bytes a b c d doubled and tripled.
        Pattern{"blit8to8_x2_y1", 16, {0x0a, 0x0b, 0x0c, 0x0d}, {}, 0,
                {0x0a, 0x0a, 0x0b, 0x0b, 0x0c, 0x0c, 0x0d, 0x0d}},
        Pattern{"blit8to8_x3_y1", 16, {0x0a, 0x0b, 0x0c, 0x0d}, {}, 0,
                {0x0a, 0x0a, 0x0a, 0x0b, 0x0b, 0x0b, 0x0c, 0x0c, 0x0c, 0x0d, 0x0d, 0x0d}},
        Pattern{"blit8to8_x1_y1", 16, {0x00, 0xff, 0x80}, {}, 0, {0x00, 0xff, 0x80}},
        // 8 to 16, entries with unequal halves: X = 1 and the tail show the low half; in a
        // block X = 2 shows low, high and X = 3 low, high, low then low, low, high.
        Pattern{"blit8to16_x1_y1", 16, {0, 1}, {{0, A}, {1, B}}, 0, {0xa1, 0xa2, 0xb1, 0xb2}},
        Pattern{"blit8to16_x2_y1", 16, {0, 1}, {{0, A}, {1, B}}, 0,
                {0xa1, 0xa2, 0xa3, 0xa4, 0xb1, 0xb2, 0xb3, 0xb4}},
        Pattern{"blit8to16_x3_y1", 16, {0, 1}, {{0, A}, {1, B}}, 0,
                {0xa1, 0xa2, 0xa3, 0xa4, 0xa1, 0xa2, 0xb1, 0xb2, 0xb1, 0xb2, 0xb3, 0xb4}},
        Pattern{"blit16to16_x3_y2_scanskip", 17,
                {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}, {{2, B}}, 1,
                {0xb1, 0xb2, 0xb3, 0xb4, 0xb1, 0xb2}},
        // ...and the tail pixel at 96 bytes: low, low, low.
        Pattern{"blit8to16_x3_y1", 17,
                {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {{0, 0}, {1, B}}, 0,
                cat(std::vector<u8>(96, 0), {0xb1, 0xb2, 0xb1, 0xb2, 0xb1, 0xb2})},
        // 8 to 24: the group words, top bytes nowhere.
        Pattern{"blit8to24_x1_y1", 16, {0, 1, 2, 3}, {{0, A}, {1, B}, {2, C}, {3, D}}, 0,
                {0xa1, 0xa2, 0xa3, 0xb1, 0xb2, 0xb3, 0xc1, 0xc2, 0xc3, 0xd1, 0xd2, 0xd3}},
        Pattern{"blit8to24_x2_y1", 16, {0, 1}, {{0, A}, {1, B}}, 0,
                {0xa1, 0xa2, 0xa3, 0xa1, 0xa2, 0xa3, 0xb1, 0xb2, 0xb3, 0xb1, 0xb2, 0xb3}},
        Pattern{"blit16to24_x3_y1", 16, {0, 1, 2, 3}, {{0, A}, {1, B}, {2, C}, {3, D}}, 0,
                {0xa1, 0xa2, 0xa3, 0xa1, 0xa2, 0xa3, 0xa1, 0xa2, 0xa3, 0xb1, 0xb2, 0xb3,
                 0xb1, 0xb2, 0xb3, 0xb1, 0xb2, 0xb3, 0xc1, 0xc2, 0xc3, 0xc1, 0xc2, 0xc3,
                 0xc1, 0xc2, 0xc3, 0xd1, 0xd2, 0xd3, 0xd1, 0xd2, 0xd3, 0xd1, 0xd2, 0xd3}},
        // 8 and 16 to 32: the whole entry, top byte included.
        Pattern{"blit8to32_x2_y1", 16, {1, 0}, {{0, A}, {1, B}}, 0,
                {0xb1, 0xb2, 0xb3, 0xb4, 0xb1, 0xb2, 0xb3, 0xb4, 0xa1, 0xa2, 0xa3, 0xa4}},
        Pattern{"blit16to32_x1_y1", 16, {1}, {{1, B}}, 0, {0xb1, 0xb2, 0xb3, 0xb4}},
        // 32 to 24 and 32 to 32: bytes 11 22 33 (44 nowhere), and the word unchanged.
        Pattern{"blit32to24_x2_y1", 17, {0x44332211, 0x88776655}, {}, 0,
                {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x55, 0x66, 0x77, 0x55, 0x66, 0x77}},
        Pattern{"blit32to32_x1_y1", 16, {0x44332211}, {}, 0, {0x11, 0x22, 0x33, 0x44}},
        // 32 to 16 with the default (5-5-5) channel words: red, green, blue, white, 8-4-8 and
        // 7-3-7, and a pixel whose only bits are 24 to 31.
        Pattern{"blit32to16_x1_y1", 16,
                {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x080408, 0x070307, 0xff000000,
                 0xffffffff},
                {}, 0,
                {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0xff, 0x7f, 0x01, 0x04, 0x00, 0x00, 0x00,
                 0x00, 0xff, 0x7f}},
        // 16-bit source values index the whole table: 32768 is not entry 0.
        Pattern{"blit16to32_x1_y1", 16, {32768, 0, 65535},
                {{0, 0x11111111}, {32768, 0x22334455}, {65535, 0xf9fafbfc}}, 0,
                {0x55, 0x44, 0x33, 0x22, 0x11, 0x11, 0x11, 0x11, 0xfc, 0xfb, 0xfa, 0xf9}}),
    [](const ::testing::TestParamInfo<Pattern> &info) {
        return std::string(info.param.member) + "_" + std::to_string(info.index);
    });

// 32 to 16 with 5-6-5 channel words.
TEST(DisplayBlitters, RgbTo565ByTheChannelWords)
{
    Scene s = make_scene("blit32to16_x2_y1", Shape{16, 1});
    s.shifts = ChannelShifts{3, 2, 3, 11, 5, 0, 16, 8, 0};
    const u32 pixels[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x080408, 0x070307};
    const u16 want[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821, 0x0000};
    for (int j = 0; j < 16; j++)
        set_source(s, 0, j, pixels[j % 6]);
    const std::vector<u8> got = run(s).dst;
    for (int j = 0; j < 6; j++)
        for (int c = 0; c < 2; c++) {
            u16 v;
            std::memcpy(&v, got.data() + s.dst_first + 4 * j + 2 * c, 2);
            EXPECT_EQ(v, want[j]) << "pixel " << j << " copy " << c;
        }
    EXPECT_EQ(run(s).dst, model(s));
}

// Every 24-bit store of 0x44332211 leaves out 0x44.
TEST(DisplayBlitters, TopByteNeverReaches24BitDisplays)
{
    for (const char *name : {"blit32to24_x1_y1", "blit32to24_x3_y2_scanblack", "blit8to24_x2_y1"}) {
        Scene s = make_scene(name, Shape{23, 2});
        for (u32 &e : s.lookup)
            e = 0x44332211;
        for (int r = 0; r < 2; r++)
            for (int j = 0; j < 23; j++)
                set_source(s, r, j, s.m->src_depth == 32 ? 0x44332211 : j);
        const std::vector<u8> got = run(s).dst;
        EXPECT_EQ(got, model(s)) << name;
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_NE(got[i], 0x44) << name << " byte " << i;
    }
}

// The byte counts of a line: with no canary byte among the values, exactly the span is written
// and the bytes after it keep the canary.
TEST(DisplayBlitters, LineSpans)
{
    struct Case {
        const char *member;
        int width;
        size_t bytes;
    };
    const Case cases[] = {
        {"blit8to8_x3_y1", 17, 51},     {"blit8to24_x1_y1", 16, 48},
        {"blit8to24_x2_y1", 17, 102},   {"blit16to24_x3_y1", 31, 279},
        {"blit32to24_x3_y1", 17, 153},  {"blit8to16_x3_y1", 17, 102},
        {"blit16to32_x2_y1", 17, 136},  {"blit32to16_x3_y2", 17, 102},
        {"blit8to32_x1_y1", 16, 64},    {"blit8to8_x1_y1_scanblack", 16, 16},
    };
    for (const Case &c : cases) {
        Shape sh{c.width, 2};
        sh.dst_extra = 8;
        Scene s = make_scene(c.member, sh);
        for (u32 &e : s.lookup)
            e = 0x04030201;
        for (int r = 0; r < 2; r++)
            for (int j = 0; j < c.width; j++)
                set_source(s, r, j, s.m->src_depth == 32 ? 0x04030201 : 1);
        for (const std::vector<u8> &got : {run(s).dst, model(s)}) {
            const u8 *line = got.data() + s.dst_first;
            size_t written = 0;
            while (line[written] != kCanary)
                written++;
            EXPECT_EQ(written, c.bytes) << c.member;
            EXPECT_EQ(std::vector<u8>(line + c.bytes, line + c.bytes + 8),
                      std::vector<u8>(8, kCanary))
                << c.member;
        }
        EXPECT_EQ(run(s).dst, model(s)) << c.member;
    }
}

// scanblack, 32 to 32, width 37, height 2: lines 0 and 2 hold the source words, lines 1 and 3
// are zero over 37 words and keep the marker after them.
TEST(DisplayBlitters, ScanblackLinesAreZeroOverTheArea)
{
    Shape sh{37, 2};
    sh.dst_extra = 16;
    Scene s = make_scene("blit32to32_x1_y1_scanblack", sh);
    const std::vector<u8> got = run(s).dst;
    for (int line = 0; line < 4; line++) {
        const u8 *p = got.data() + s.dst_first + line * s.dst_pitch;
        for (int j = 0; j < 37; j++) {
            u32 v;
            std::memcpy(&v, p + 4 * j, 4);
            EXPECT_EQ(v, line % 2 ? 0 : s.source_value(line / 2, j)) << line << " " << j;
        }
        for (int i = 0; line < 3 && i < 16; i++)   // the gap to the next line keeps its marker
            EXPECT_EQ(p[4 * 37 + i], kCanary);
    }
    EXPECT_EQ(got, model(s));
}

// scanskip keeps the extra lines; Y = 4 with an effect advances five lines per source line.
TEST(DisplayBlitters, ScanskipKeepsTheExtraLines)
{
    for (const char *name : {"blit8to16_x2_y2_scanskip", "blit32to32_x1_y4_scanskip_dirty",
                             "blit16to24_x3_y3_scanskip"}) {
        Scene s = make_scene(name, Shape{20, 3});
        std::fill(s.grid.begin(), s.grid.end(), 1);
        const std::vector<u8> got = run(s).dst;
        const int L = s.lines_per_source();
        const size_t span = (size_t)20 * s.m->x * s.db();
        for (int r = 0; r < 3; r++) {
            const u8 *extra = got.data() + s.dst_first + (r * L + s.m->y) * s.dst_pitch;
            EXPECT_EQ(std::vector<u8>(extra, extra + span), std::vector<u8>(span, kCanary)) << name;
        }
        EXPECT_EQ(got, model(s)) << name;
    }
}

// blit_dirtycount counts source lines: 16 - (height mod 16), whatever it held before; the
// forms without the grid leave it alone.
TEST(DisplayBlitters, DirtyCountAfterTheCall)
{
    struct Case {
        int height;
        u8 count;
    };
    for (const Case c : {Case{1, 15}, Case{16, 16}, Case{17, 15}, Case{32, 16}, Case{35, 13}}) {
        for (const char *name : {"blit8to8_x1_y1_dirty", "blit32to16_x2_y3_dirty"}) {
            Scene s = make_scene(name, Shape{16, c.height});
            const Result r = run(s);
            EXPECT_EQ(r.dirtycount_after, c.count) << name << " height " << c.height;
            EXPECT_EQ(r.height_after, 0);
        }
        const Result r = run(make_scene("blit8to8_x1_y1", Shape{16, c.height}));
        EXPECT_EQ(r.dirtycount_after, kCountBefore);
    }
}

// Grid rows follow source lines: line 16 uses row 1 (a stride further on), whatever Y is; any
// non-zero byte draws, 0 skips the block's bytes on every line, the extra line included.
TEST(DisplayBlitters, GridRowsAndBytes)
{
    for (const char *name : {"blit8to32_x1_y2_scanblack_dirty", "blit16to16_x2_y1_dirty"}) {
        Shape sh{37, 33};
        sh.grid_stride = 256;
        Scene s = make_scene(name, sh);
        std::fill(s.grid.begin(), s.grid.end(), 0);
        s.grid[0] = 1;            // row 0, block 0
        s.grid[256 + 1] = 0x40;   // row 1, block 1
        s.grid[512 + 2] = 0x80;   // row 2, the tail: only line 32's five tail pixels
        const std::vector<u8> got = run(s).dst;
        EXPECT_EQ(got, model(s)) << name;
        const int L = s.lines_per_source();
        const ptrdiff_t px = s.m->x * s.db();
        auto written = [&](int r, int j) {
            return got[s.dst_first + r * L * s.dst_pitch + j * px] != kCanary ||
                   got[s.dst_first + r * L * s.dst_pitch + j * px + 1] != kCanary;
        };
        EXPECT_TRUE(written(0, 0) && written(15, 15));
        EXPECT_FALSE(written(16, 0) || written(0, 16) || written(0, 32));
        EXPECT_TRUE(written(16, 16) && written(31, 31));
        EXPECT_FALSE(written(32, 31));
        EXPECT_TRUE(written(32, 32) && written(32, 36));
    }
}

// Widths below 16 draw the tail only; a width or a height of 0 draws nothing and leaves
// blit_height at 0.
TEST(DisplayBlitters, NarrowAndEmptyAreas)
{
    for (int width : {1, 2, 15}) {
        Scene s = make_scene("blit8to24_x2_y1_scanblack", Shape{width, 5});
        EXPECT_EQ(run(s).dst, model(s)) << width;
    }
    for (const Member &m : kMembers) {
        std::mt19937 rng(3);
        Scene s = make_scene(m, Shape{0, 3}, rng);
        s.dst.assign(64, kCanary);
        s.dst_first = 0;
        s.grid.assign(8, 1);
        Result r = run(s);
        EXPECT_EQ(r.dst, std::vector<u8>(64, kCanary)) << m.name;
        EXPECT_EQ(r.height_after, 0) << m.name;

        s.width = 16;
        s.height = 0;
        s.src.assign(64, 1);
        s.src_first = 0;
        r = run(s);
        EXPECT_EQ(r.dst, std::vector<u8>(64, kCanary)) << m.name;
        EXPECT_EQ(r.height_after, 0) << m.name;
        EXPECT_EQ(r.dirtycount_after, m.dirty ? 16 : kCountBefore) << m.name;
    }
}

// ---------------------------------------------------------------------------------------------
// The sweep: every member over random areas.

// The parameter is the family: source depth x 100 + display depth.
class DisplayBlitterSweep : public ::testing::TestWithParam<int> {};

TEST_P(DisplayBlitterSweep, MatchesTheModel)
{
    const int family = GetParam();
    std::mt19937 rng(1000 + family);
    const int widths[] = {1, 2, 7, 15, 16, 17, 31, 32, 33, 37, 48, 63};
    int checked = 0;
    for (const Member &m : kMembers) {
        if (m.src_depth * 100 + m.dst_depth != family)
            continue;
        for (int i = 0; i < 14; i++) {
            Shape sh;
            sh.width = i < 12 ? widths[i] : 1 + rng() % 63;
            const int heights[] = {1, 2, 16, 17, 35};
            sh.height = i < 5 ? heights[i] : 1 + rng() % 35;
            sh.src_extra = rng() % 3 == 0 ? 0 : rng() % 13;
            sh.dst_extra = rng() % 3 == 0 ? 0 : rng() % 13;
            sh.src_up = rng() % 4 == 0;
            sh.dst_up = rng() % 4 == 0;
            sh.src_offset = rng() % 4;
            sh.dst_offset = rng() % 4;
            sh.grid_stride = rng() % 2 ? 256 : (sh.width / 16 + 1) + rng() % 5;
            const Scene s = make_scene(m, sh, rng);
            char what[160];
            std::snprintf(what, sizeof what, "%s width %d height %d pitches %td %td offsets %d %d",
                          m.name, sh.width, sh.height, s.src_pitch, s.dst_pitch, sh.src_offset,
                          sh.dst_offset);
            check(s, what);
            if (HasFailure())
                return;
        }
        checked++;
    }
    EXPECT_EQ(checked, 72);
}

INSTANTIATE_TEST_SUITE_P(Families, DisplayBlitterSweep,
                         ::testing::Values(808, 816, 824, 832, 1616, 1624, 1632, 3216, 3224, 3232),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "blit" + std::to_string(info.param / 100) + "to" +
                                    std::to_string(info.param % 100);
                         });

// ---------------------------------------------------------------------------------------------
// Real screen widths: 16 blocks (256), 37 blocks and a tail (600) and 40 blocks (640) a line,
// where the dirty forms scan a grid row eight bytes at a time. Each case marks the three grid
// rows of an area, one pattern per row of 16 source lines (the last row holds 5 lines).

// Grid byte of piece i (block, or the tail as the last piece) of a row of n pieces.
typedef u8 (*RowPattern)(int i, int n);

u8 row_clear(int, int) { return 0; }
u8 row_marked(int i, int) { return (u8)(1 + i % 255); }
// One block in the last group of eight.
u8 row_last_group_only(int i, int n) { return i == (n - 1) / 8 * 8 + 3 ? 0x80 : 0; }
// The last piece only.
u8 row_last_only(int i, int n) { return i == n - 1 ? 0x40 : 0; }
// The last byte of the first group and the first of the second.
u8 row_group_edges(int i, int) { return i == 7 || i == 8 ? 1 : 0; }
// Every piece but the second group, which is all clear.
u8 row_clear_second_group(int i, int) { return i >= 8 && i < 16 ? 0 : 0xff; }
// Every piece but one in the last group.
u8 row_one_clear_in_last_group(int i, int n) { return i == n - 2 ? 0 : 0x01; }
// A run of drawn blocks across the first two groups.
u8 row_run_across_groups(int i, int) { return i >= 5 && i < 11 ? 0x80 : 0; }
u8 row_alternate(int i, int) { return i % 2 ? 0 : 0x7f; }

struct WideCase {
    const char *what;
    RowPattern rows[3];
};

const WideCase kWideCases[] = {
    {"all clear", {row_clear, row_clear, row_clear}},
    {"a block in the last group", {row_last_group_only, row_clear, row_last_group_only}},
    {"the last piece", {row_last_only, row_marked, row_last_only}},
    {"both sides of a group edge", {row_group_edges, row_clear, row_group_edges}},
    {"an all-clear group", {row_clear_second_group, row_one_clear_in_last_group, row_clear}},
    {"one clear piece in the last group", {row_one_clear_in_last_group, row_clear, row_marked}},
    {"a run across groups", {row_run_across_groups, row_alternate, row_run_across_groups}},
    {"all drawn", {row_marked, row_marked, row_marked}},
};

class DisplayBlitterWide : public ::testing::TestWithParam<int> {};

TEST_P(DisplayBlitterWide, MatchesTheModelAtScreenWidths)
{
    const int family = GetParam();
    std::mt19937 rng(2000 + family);
    int checked = 0;
    for (const Member &m : kMembers) {
        if (m.src_depth * 100 + m.dst_depth != family)
            continue;
        for (int width : {256, 600, 640}) {
            const int pieces = width / 16 + (width % 16 ? 1 : 0);
            Shape sh{width, 16 * 2 + 5};
            sh.dst_extra = 4;
            Scene s = make_scene(m, sh, rng);
            for (const WideCase &c : kWideCases) {
                if (m.dirty)
                    for (int r = 0; r < 3; r++)
                        for (int i = 0; i < pieces; i++)
                            s.grid[(size_t)(r * sh.grid_stride + i)] = c.rows[r](i, pieces);
                char what[160];
                std::snprintf(what, sizeof what, "%s width %d: %s", m.name, width, c.what);
                check(s, what);
                if (HasFailure())
                    return;
                if (!m.dirty)
                    break;   // without the grid, one area a width
            }
        }
        checked++;
    }
    EXPECT_EQ(checked, 72);
}

INSTANTIATE_TEST_SUITE_P(Families, DisplayBlitterWide,
                         ::testing::Values(808, 816, 824, 832, 1616, 1624, 1632, 3216, 3224, 3232),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "blit" + std::to_string(info.param / 100) + "to" +
                                    std::to_string(info.param % 100);
                         });

// ---------------------------------------------------------------------------------------------
// The table.

TEST(DisplayBlitterTable, EveryNameAtItsSlotAndEveryOtherSlotEmpty)
{
    const int first_slot[][3] = {{8, 8, 0},      {8, 16, 96},     {8, 24, 192},   {8, 32, 288},
                                 {16, 16, 480},  {16, 24, 576},   {16, 32, 672},  {32, 16, 1248},
                                 {32, 24, 1344}, {32, 32, 1440}};
    std::set<int> filled;
    std::set<BlitRoutine> routines;
    for (const Member &m : kMembers) {
        int base = -1;
        for (const auto &f : first_slot)
            if (f[0] == m.src_depth && f[1] == m.dst_depth)
                base = f[2];
        ASSERT_GE(base, 0) << m.name;
        const int slot = base + 24 * (m.x - 1) + 6 * (m.y - 1) + 2 * m.effect + m.dirty;
        char name[64];
        std::snprintf(name, sizeof name, "blit%dto%d_x%d_y%d%s%s", m.src_depth, m.dst_depth, m.x,
                      m.y, m.effect == 1 ? "_scanskip" : m.effect == 2 ? "_scanblack" : "",
                      m.dirty ? "_dirty" : "");
        EXPECT_STREQ(m.name, name);
        EXPECT_EQ(blit_table[slot], m.routine) << m.name << " at slot " << slot;
        EXPECT_EQ(blit_slot(m.src_depth, m.dst_depth, m.x, m.y, m.effect, m.dirty), slot);
        EXPECT_TRUE(filled.insert(slot).second) << m.name;
        routines.insert(m.routine);
    }
    EXPECT_EQ(filled.size(), 720u);
    EXPECT_EQ(routines.size(), 720u);
    for (int slot = 0; slot < BLIT_TABLE_SLOTS; slot++) {
        if (!filled.count(slot)) {
            EXPECT_EQ(blit_table[slot], nullptr) << "slot " << slot;
        }
    }

    // The slots that the selection examples name.
    EXPECT_EQ(blit_table[123], member("blit8to16_x2_y1_scanskip_dirty").routine);
    EXPECT_EQ(blit_table[124], member("blit8to16_x2_y1_scanblack").routine);
    EXPECT_EQ(blit_table[1440], member("blit32to32_x1_y1").routine);
    EXPECT_EQ(blit_table[1468], member("blit32to32_x2_y1_scanblack").routine);
    EXPECT_EQ(blit_table[743], member("blit16to32_x3_y4_scanblack_dirty").routine);
    EXPECT_EQ(blit_table[384], nullptr);
    EXPECT_EQ(blit_table[1320], nullptr);
}

} // namespace

// What the blitters link against: the display's channel layout, set by each test.
ChannelShifts channel_shifts{3, 3, 3, 10, 5, 0, 16, 8, 0};
