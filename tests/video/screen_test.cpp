// The OS layer's bitmaps, pens, colour state, dirty grid and visible area.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "oslayer/screen.h"
#include "core/run.h"

namespace {

// Fixture for the tests below. The screen layer keeps its state in globals, so SetUp puts them
// into one known state before each test: an 8-bit palettised screen, unit gamma, brightness and
// pause factors, and a 256 x 240 visible area. Tests then change only what they study.
struct ScreenTest : ::testing::Test {
    MachineConfig config{};
    DriverEntry driver{};
    GfxSet font{};
    u32 font_colors[4] = {};

    void SetUp() override
    {
        fakes::reset();
        // Clearing must come before the pointers are set, since it wipes the whole structure.
        // config, driver and font are fixture members, so they live exactly as long as one test.
        std::memset(Machine, 0, sizeof *Machine);
        Machine->config = &config;
        Machine->driver = &driver;
        Machine->color_depth = 8;
        font.colortable = font_colors;
        Machine->ui_font = &font;
        direct_rgb_active = 0;
        dirty = 1;
        // The first three numbers are the bits dropped from red, green and blue for 16-bit pixels,
        // the next three their positions there, and the last three their positions in 32-bit
        // pixels. This is 5-5-5 with red on top.
        channel_shifts = ChannelShifts{3, 3, 3, 10, 5, 0, 16, 8, 0};
        display_gamma = 1.0f;
        brightness_factor = 1.0f;
        pause_dim_factor = 1.0f;
        gamma_table_dirty = 1;
        display_visible_area = ClipRect{0, 255, 0, 239};
        display_visible_width = 256;
        display_visible_height = 240;
        std::memset(dirty_grid, 0, sizeof dirty_grid);
        display_palette_entry_setter = nullptr;
        window_visible_area_hook = nullptr;
        input_release_hook = nullptr;
    }
    void TearDown() override
    {
        screen_release_pens();
        // font dies with the fixture, so the global must not go on pointing at it.
        Machine->ui_font = nullptr;
    }

    // The shadow palette holds three bytes per pen, in the order red, green, blue.
    const u8 *shadow(u32 pen) { return shadow_palette + 3 * pen; }
};

// ---------------------------------------------------------------------------------------------
// Bitmaps

struct LayoutCase {
    int width, height, depth;
    // Bytes from one row to the next: the width rounded up to a multiple of 8, plus 16 guard
    // pixels on each side, times the bytes per pixel. Width 10 at depth 8 gives 16 + 32 = 48;
    // width 1 at depth 15 gives (8 + 32) * 2 = 80.
    size_t pitch_bytes;
};

TEST_F(ScreenTest, BitmapLayoutHasGuardRowsAndColumnsAtEveryDepth)
{
    const LayoutCase cases[] = {
        {10, 5, 8, 48},  {16, 16, 32, 192}, {256, 240, 8, 288},
        {256, 240, 16, 576}, {1, 1, 15, 80}, {321, 3, 32, (328 + 32) * 4},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "@" << c.depth);
        PixelBitmap *b = osd_alloc_bitmap(c.width, c.height, c.depth);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(c.width, b->width);
        EXPECT_EQ(c.height, b->height);
        EXPECT_EQ(c.depth, b->depth);
        const int bpp = c.depth == 8 ? 1 : c.depth == 32 ? 4 : 2;
        const u8 *block = static_cast<const u8 *>(b->block);
        // Row r of the table (line[r - 16]) starts r pitches into the block, 16 pixels in.
        for (int y = -16; y < c.height + 16; y++)
            ASSERT_EQ(block + (size_t)(y + 16) * c.pitch_bytes + 16 * bpp,
                      static_cast<const u8 *>(b->line[y]));
        // Pixel (-16, -16) is the block's first byte; the whole block is zero.
        EXPECT_EQ(block, static_cast<const u8 *>(b->line[-16]) - 16 * bpp);
        // 16 guard rows above and 16 below the picture make the 32 extra rows. The zero check has
        // to run before the guard rows are overwritten.
        const size_t bytes = c.pitch_bytes * (size_t)(c.height + 32);
        std::vector<u8> zero(bytes, 0);
        EXPECT_EQ(0, std::memcmp(block, zero.data(), bytes));
        // Every guard pixel can be written.
        std::memset(static_cast<u8 *>(b->line[-16]) - 16 * bpp, 0xAA, c.pitch_bytes);
        // Row height + 15 is the last in the block, so this fill ends exactly on the block's final
        // byte.
        std::memset(static_cast<u8 *>(b->line[c.height + 15]) - 16 * bpp, 0xAA, c.pitch_bytes);
        osd_release_bitmap(b);
    }
}

TEST_F(ScreenTest, BitmapRefusesUnknownDepthsAndEmptySizes)
{
    EXPECT_EQ(nullptr, osd_alloc_bitmap(16, 16, 24));
    EXPECT_TRUE(fakes::logged("osd_alloc_bitmap() unknown depth 24\n"));
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {0, 0}};
    for (const auto &s : sizes)
        EXPECT_EQ(nullptr, osd_alloc_bitmap(s[0], s[1], 8)) << s[0] << "x" << s[1];
    // Releasing null has to be harmless; there is no result to check, only that the call returns.
    osd_release_bitmap(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Dirty grid

struct MarkCase {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> blocks;   // (row, column) pairs; empty = nothing
    int count;                                 // number of bytes set (when blocks is a sample)
};

TEST_F(ScreenTest, MarkingSetsTheBlocksUnderTheRectangle)
{
    // Blocks are 16 pixels wide and high, and the far edge rounds up: 0 to 15 reaches block (15 +
    // 15) / 16 = 1, while 0 to 0 stays in block 0. Negative starts count from 0. Horizontally, 256
    // still marks column 16, whereas a top edge of 240 marks nothing.
    const MarkCase cases[] = {
        {0, 0, 0, 0, {{0, 0}}, 1},
        {16, 16, 16, 16, {{1, 1}}, 1},
        {0, 0, 15, 15, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 4},
        {1, 1, 15, 15, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 4},
        {-5, -5, 3, 3, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 4},
        {300, 10, 310, 20, {}, 0},
        {256, 0, 260, 5, {{0, 16}, {1, 16}}, 2},
        {0, 0, 255, 239, {{0, 0}, {15, 16}}, 16 * 17},
        {0, 240, 10, 250, {}, 0},
        {-20, -20, -1, -1, {}, 0},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        std::memset(dirty_grid, 0, sizeof dirty_grid);
        osd_mark_dirty_blocks(c.x1, c.y1, c.x2, c.y2);
        int set = 0;
        // Marked blocks hold 1, so the sum is their number. It catches stray marks that the list
        // of expected blocks would not.
        for (u8 b : dirty_grid)
            set += b;
        EXPECT_EQ(c.count, set);
        for (auto [r, col] : c.blocks)
            EXPECT_EQ(1, dirty_grid[r * DIRTY_GRID_STRIDE + col]) << r << "," << col;
    }
}

TEST_F(ScreenTest, MarkingCountsFromTheVisibleCornerAndStaysInTheGrid)
{
    display_visible_area = ClipRect{8, 263, 0, 239};
    // Less the corner, x = 8 becomes 0 and touches one block. Without the subtraction the far edge
    // would round up, (8 + 15) / 16 = 1, and a second block would be set.
    osd_mark_dirty_blocks(8, 0, 8, 0);
    EXPECT_EQ(1, dirty_grid[0]);
    int set = 0;
    for (u8 b : dirty_grid)
        set += b;
    EXPECT_EQ(1, set);

    // A visible area larger than the grid: only the grid's blocks are written.
    display_visible_area = ClipRect{0, 8191, 0, 2047};
    display_visible_width = 8192;
    display_visible_height = 2048;
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    osd_mark_dirty_blocks(0, 0, 8191, 2047);
    for (u8 b : dirty_grid)
        ASSERT_EQ(1, b);

    // The dirty option off: nothing is marked.
    dirty = 0;
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    osd_mark_dirty_blocks(0, 0, 100, 100);
    for (u8 b : dirty_grid)
        ASSERT_EQ(0, b);
}

TEST_F(ScreenTest, VisibleAreaChangeReachesTheUiAndTheWindow)
{
    // The hook is a plain function pointer, so the lambda can capture nothing and must write to
    // statics. These outlive the test, hence the reset of the counter.
    static int hook_calls;
    static ClipRect hook_area;
    hook_calls = 0;
    window_visible_area_hook = [](int a, int b, int c, int d) {
        hook_calls++;
        hook_area = ClipRect{a, b, c, d};
    };
    // Both ends are inclusive, so an all-zero area is one pixel wide. The UI is told of it, which
    // is why its count is 2 below, but the window hook is not called.
    osd_change_visible_area(0, 0, 0, 0);
    EXPECT_EQ(1, display_visible_width);
    EXPECT_EQ(0, hook_calls);
    osd_change_visible_area(8, 263, 16, 239);
    EXPECT_TRUE(fakes::logged("set visible area 8-263 16-239\n"));
    EXPECT_EQ(256, display_visible_width);
    EXPECT_EQ(224, display_visible_height);
    EXPECT_EQ(2, fakes::count("ui_area_set"));
    EXPECT_EQ(1, hook_calls);
    EXPECT_EQ(263, hook_area.max_x);
    EXPECT_EQ(16, hook_area.min_y);
}

// ---------------------------------------------------------------------------------------------
// Pens

std::vector<u8> grey_ramp(int count)
{
    std::vector<u8> rgb(3 * (size_t)count);
    for (int i = 0; i < count; i++)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<u8>(i);
    return rgb;
}

TEST_F(ScreenTest, EightBitGameWithFullPaletteSwapsItsDarkestColourWithColourZero)
{
    std::vector<u8> rgb(3 * 256, 0x40);
    rgb[3 * 5] = rgb[3 * 5 + 1] = rgb[3 * 5 + 2] = 0;          // the only black
    for (int i : {9, 20})
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = 255;    // whites: the first one wins
    std::vector<u32> pens(256);
    u32 debug_pens[16];
    ASSERT_EQ(0, osd_setup_palette_pens(256, rgb.data(), pens.data(), 0, nullptr, debug_pens));
    // The game uses all 256 pens, leaving none for the UI, which has to borrow the game's darkest
    // and brightest colours.
    EXPECT_EQ(256, shadow_pen_count);
    EXPECT_EQ(0u, pens[5]);
    EXPECT_EQ(5u, pens[0]);
    for (int i : {1, 4, 6, 9, 255})
        EXPECT_EQ((u32)i, pens[i]);
    // Two pairs of pens: dark then light for normal text, and the reverse for inverted text. Black
    // sits at pen 0 after the swap and the first white at 9.
    EXPECT_EQ((std::vector<u32>{0, 9, 9, 0}), std::vector<u32>(font_colors, font_colors + 4));
    EXPECT_EQ(0x40, shadow(5)[0]);   // colour 0's RGB at pen 5
    EXPECT_EQ(0, shadow(0)[0]);
    EXPECT_EQ(15u, debug_pens[15]);
    EXPECT_EQ(1, pens_dirty);
}

TEST_F(ScreenTest, SmallPalettesFillThePensFromTheTopAndLeaveTwoForTheUi)
{
    auto rgb = grey_ramp(16);
    std::vector<u32> pens(16);
    ASSERT_EQ(0, osd_setup_palette_pens(16, rgb.data(), pens.data(), 0, nullptr, nullptr));
    // Colour i gets pen 255 - i, so 16 colours take 255 down to 240. Pens 0 and 1 stay free for
    // the UI's black and white.
    EXPECT_EQ(255u, pens[0]);
    EXPECT_EQ(240u, pens[15]);
    EXPECT_EQ(0, shadow(0)[0]);
    EXPECT_EQ(255, shadow(1)[1]);
    EXPECT_EQ(15, shadow(240)[2]);
    EXPECT_EQ((std::vector<u32>{0, 1, 1, 0}), std::vector<u32>(font_colors, font_colors + 4));

    Machine->color_depth = 16;
    auto many = grey_ramp(100);
    std::vector<u32> pens16(100);
    ASSERT_EQ(0, osd_setup_palette_pens(100, many.data(), pens16.data(), 1, nullptr, nullptr));
    // Above 8 bits the table is only as large as needed: 100 colours plus the UI's two. The pens
    // again run downwards, from 101 to 2.
    EXPECT_EQ(102, shadow_pen_count);
    EXPECT_EQ(101u, pens16[0]);
    EXPECT_EQ(2u, pens16[99]);
    ASSERT_NE(nullptr, pen_lookup16);
    ASSERT_NE(nullptr, pen_lookup32);
}

TEST_F(ScreenTest, DirectColourPens)
{
    direct_rgb_active = 1;
    Machine->color_depth = 15;
    const u8 primaries[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    u32 pens[3];
    ASSERT_EQ(0, osd_setup_palette_pens(3, primaries, pens, 0, nullptr, nullptr));
    EXPECT_EQ((std::vector<u32>{0x7C00, 0x03E0, 0x001F}), std::vector<u32>(pens, pens + 3));
    // A direct pen is the pixel value itself, so there is one shadow entry for each of the 2^15
    // possible values.
    EXPECT_EQ(32768, shadow_pen_count);
    EXPECT_EQ((std::vector<u32>{0, 0x7FFF, 0x7FFF, 0}), std::vector<u32>(font_colors, font_colors + 4));
    // Five-bit channels must widen to the full range: 31 reads back as 255, where a plain shift by
    // 3 would give 248. A channel of 1 gives 8.
    struct { u32 pen; u8 r, g, b; } reads[] = {
        {0x7FFF, 255, 255, 255}, {0x0421, 8, 8, 8}, {0x7C00, 255, 0, 0}, {0, 0, 0, 0}};
    for (auto &c : reads) {
        u8 r, g, b;
        osd_read_pen_rgb(c.pen, &r, &g, &b);
        EXPECT_EQ(c.r, r) << c.pen;
        EXPECT_EQ(c.g, g) << c.pen;
        EXPECT_EQ(c.b, b) << c.pen;
    }

    // Direct 32-bit pens carry gamma and brightness, placed at the 32-bit positions.
    Machine->color_depth = 32;
    // Set before the setup call because direct pens are computed there. 255 * 0.5 = 127.5 is cut
    // to 127, while the UI's white stays at full strength.
    brightness_factor = 0.5f;
    ASSERT_EQ(0, osd_setup_palette_pens(3, primaries, pens, 0, nullptr, nullptr));
    EXPECT_EQ(2, shadow_pen_count);
    EXPECT_EQ(nullptr, pen_lookup16);
    EXPECT_EQ((std::vector<u32>{127u << 16, 127u << 8, 127u}), std::vector<u32>(pens, pens + 3));
    EXPECT_EQ(0xFFFFFFu, font_colors[1]);
}

TEST_F(ScreenTest, PenChangesAndReadsOnPalettisedScreens)
{
    auto rgb = grey_ramp(4);
    std::vector<u32> pens(4);
    ASSERT_EQ(0, osd_setup_palette_pens(4, rgb.data(), pens.data(), 0, nullptr, nullptr));
    osd_modify_pen(pens[1], 9, 9, 9);
    EXPECT_TRUE(fakes::logged("error: osd_modify_pen() called with modifiable_palette == 0\n"));
    EXPECT_EQ(1, shadow(pens[1])[0]);

    ASSERT_EQ(0, osd_setup_palette_pens(4, rgb.data(), pens.data(), 1, nullptr, nullptr));
    // Setup leaves pens flagged as changed, so the flags are cleared to show what osd_modify_pen
    // alone does.
    std::memset(shadow_pen_dirty, 0, (size_t)shadow_pen_count);
    pens_dirty = 0;
    osd_modify_pen(pens[2], 2, 2, 2);   // its present colour
    EXPECT_EQ(0, pens_dirty);
    osd_modify_pen(pens[2], 10, 20, 30);
    EXPECT_EQ(1, pens_dirty);
    EXPECT_EQ(1, shadow_pen_dirty[pens[2]]);
    u8 r, g, b;
    osd_read_pen_rgb(pens[2], &r, &g, &b);
    EXPECT_EQ(10, r);
    EXPECT_EQ(30, b);

    // On a 16-bit palettised screen a pen is an index, read from the shadow palette even when
    // the palette cannot change.
    Machine->color_depth = 16;
    const u8 orange[3] = {250, 120, 10};
    ASSERT_EQ(0, osd_setup_palette_pens(1, orange, pens.data(), 0, nullptr, nullptr));
    osd_read_pen_rgb(pens[0], &r, &g, &b);
    // The exact values prove the shadow palette was read: packing 250 into five bits would have
    // lost its low bits.
    EXPECT_EQ(250, r);
    EXPECT_EQ(120, g);
    EXPECT_EQ(10, b);
}

// ---------------------------------------------------------------------------------------------
// Gamma, brightness, pause and the pen push

TEST_F(ScreenTest, BrightnessReadsBackThroughAFloat)
{
    // The percentage is stored as a fraction and cut when read back. 0.95 and 0.57 have no exact
    // float and lie just below, so they read one less; 1, 0.5 and 0.25 are exact.
    const int cases[][2] = {{95, 94}, {57, 56}, {100, 100}, {50, 50}, {25, 25}};
    for (const auto &c : cases) {
        osd_change_brightness(c[0]);
        EXPECT_EQ(c[1], osd_current_brightness()) << c[0];
    }
    osd_change_gamma(1.5f);
    EXPECT_FLOAT_EQ(1.5f, osd_current_gamma());
}

TEST_F(ScreenTest, GammaTableUnderPauseAndGamma)
{
    auto rgb = grey_ramp(4);
    std::vector<u32> pens(4);
    ASSERT_EQ(0, osd_setup_palette_pens(4, rgb.data(), pens.data(), 1, nullptr, nullptr));
    std::memset(shadow_pen_dirty, 0, (size_t)shadow_pen_count);
    pens_dirty = 0;
    gamma_table_dirty = 0;

    osd_set_paused(1);
    EXPECT_EQ(1, pens_dirty);
    EXPECT_EQ(1, gamma_table_dirty);
    // Pen 200 belongs neither to the four game colours (252 to 255) nor to the UI, so pausing
    // flags the whole palette.
    EXPECT_EQ(1, shadow_pen_dirty[200]);
    refresh_gamma_table();
    EXPECT_EQ(0, gamma_table_dirty);
    // Pausing dims by about 0.65: 255 gives 165.75, cut to 165. 100 gives 64 and not 65, because
    // the float factor is slightly below 0.65.
    EXPECT_EQ(165, gamma_table[255]);
    EXPECT_EQ(64, gamma_table[100]);
    EXPECT_EQ(0, gamma_table[0]);

    // Unpausing first removes the dimming, so the values below show gamma alone.
    osd_set_paused(0);
    osd_change_gamma(2.0f);
    refresh_gamma_table();
    EXPECT_EQ(255, gamma_table[255]);
    EXPECT_EQ(159, gamma_table[100]);   // sqrt(100 / 255) x 255
}

TEST_F(ScreenTest, EightBitPushSendsChangedPensThroughGammaButTheUiText)
{
    std::vector<u8> rgb(3 * 4, 100);
    std::vector<u32> pens(4);
    ASSERT_EQ(0, osd_setup_palette_pens(4, rgb.data(), pens.data(), 1, nullptr, nullptr));
    static std::vector<std::vector<int>> sent;
    sent.clear();
    display_palette_entry_setter = [](int pen, u8 r, u8 g, u8 b) { sent.push_back({pen, r, g, b}); };
    osd_change_brightness(50);
    // The push takes its colours from the gamma table, so the table must be rebuilt after the
    // brightness change and before the push.
    refresh_gamma_table();
    push_changed_pens();
    EXPECT_EQ(0, pens_dirty);
    ASSERT_EQ(256u, sent.size());
    EXPECT_EQ((std::vector<int>{1, 255, 255, 255}), sent[1]);           // the UI's text pen
    // Pens are sent in ascending order and all 256 are sent here, so a pen's number is also its
    // index in the list. 100 at half brightness is 50.
    EXPECT_EQ((std::vector<int>{(int)pens[0], 50, 50, 50}), sent[pens[0]]);
    sent.clear();
    push_changed_pens();
    EXPECT_TRUE(sent.empty());
    osd_modify_pen(pens[3], 200, 0, 0);
    push_changed_pens();
    // Pushing clears the change flags, so only the pen modified since then goes out, with 200
    // halved to 100.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<int>{(int)pens[3], 100, 0, 0}), sent[0]);
}

TEST_F(ScreenTest, SixteenBitLookupsFollowTheChannelShiftsAndDirtyTheGrid)
{
    Machine->color_depth = 16;
    const u8 rgb[6] = {255, 128, 8, 0, 0, 0};
    u32 pens[2];
    ASSERT_EQ(0, osd_setup_palette_pens(2, rgb, pens, 1, nullptr, nullptr));
    refresh_gamma_table();
    update_pen_lookups();
    const u32 v = (31u << 10) | (16u << 5) | 1u;
    // The 16-bit pixel is stored in both halves of the entry. Its channels are 255 >> 3 = 31, 128
    // >> 3 = 16 and 8 >> 3 = 1.
    EXPECT_EQ(v | v << 16, pen_lookup16[pens[0]]);
    EXPECT_EQ(0xFF8008u, pen_lookup32[pens[0]]);
    EXPECT_EQ(0xFFFFFFu, pen_lookup32[1]);   // the UI's white
    // A changed lookup alters how pixels already drawn look, so the whole grid is marked for
    // redrawing.
    for (u8 b : dirty_grid)
        ASSERT_EQ(1, b);

    // A 5-6-5 display with blue on top, and a changed pen only.
    channel_shifts = ChannelShifts{3, 2, 3, 0, 5, 11, 0, 8, 16};
    osd_modify_pen(pens[1], 0, 255, 0);
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    dirty = 0;
    update_pen_lookups();
    // Green now drops two bits: 255 >> 2 = 63, and 63 << 5 = 0x07E0, again in both halves.
    EXPECT_EQ(0x07E007E0u, pen_lookup16[pens[1]]);
    EXPECT_EQ(0x00FF00u, pen_lookup32[pens[1]]);
    // New shifts do not flag any pen by themselves, so this entry keeps its 5-5-5 value.
    EXPECT_EQ(v | v << 16, pen_lookup16[pens[0]]);   // unchanged pens stay
    // With the dirty option off, updating the lookups leaves the grid alone.
    EXPECT_EQ(0, dirty_grid[0]);
}

}  // namespace
