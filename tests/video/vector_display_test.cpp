// The vector display: lines, intensities and flicker, the change tracking, blending and the
// antialiased beam.
#include <cstdlib>

#include "video/vector_fixture.h"

namespace {

using VectorDisplay = VectorFixture;

// Eight end points cover one octant each, and the ninth equals the start, so a zero-length line
// must light exactly one pixel.
TEST_F(VectorDisplay, BresenhamLinesIncludeBothEndsInEveryOctant)
{
    start();
    struct Case { int x1, y1; } cases[] = {{130, 110}, {110, 130}, {90, 130}, {70, 110},
                                            {70, 90},   {90, 70},   {110, 70}, {130, 90},
                                            {100, 100}};
    for (const Case &c : cases) {
        clear_screen();
        vector_list_reset();
        line(100, 100, c.x1, c.y1, 3);
        vector_screen_update(bitmap, 1);
        auto pixels = lit();
        int dx = std::abs(c.x1 - 100), dy = std::abs(c.y1 - 100);
        // One pixel per step along the longer side: (130, 110) gives max(30, 10) + 1 = 31. A gap,
        // a doubled step or a missing end changes the count.
        ASSERT_EQ(size_t(std::max(dx, dy) + 1), pixels.size()) << c.x1 << "," << c.y1;
        EXPECT_EQ(pens[3], at(100, 100));
        EXPECT_EQ(pens[3], at(c.x1, c.y1));
        for (auto [x, y] : pixels) {   // every pixel within half a pixel of the ideal line
            // The cross product divided by the longer side is the pixel's offset from the ideal
            // line along the shorter axis. Comparing products avoids a division by zero for the
            // single-point case.
            long cross = long(x - 100) * (c.y1 - 100) - long(y - 100) * (c.x1 - 100);
            EXPECT_LE(2 * std::labs(cross), long(std::max(dx, dy)) + 1 + std::max(dx, dy)) << x << "," << y;
        }
    }
}

// Uses the fixture's factor of 1.5 with flicker 0. The product is truncated, so 3 becomes 4. 170
// reaches 255 exactly, and 171 gives 256, which is capped.
TEST_F(VectorDisplay, IntensityMultipliedWithoutFlickerAndCapped)
{
    start();
    vector_list_reset();
    const int in[] = {0, 1, 3, 100, 170, 171, 255};
    for (int i : in) vector_list_append_point(0, 0, 1, i);
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(u32(std::min(255, int(in[k] * 1.5))), vector_list_current[k].intensity) << in[k];
}

TEST_F(VectorDisplay, FlickerChangesIntensityByTheSeededRandomNumbers)
{
    core_options.vector_flicker = 127;   // the option layer's 50 percent
    core_options.beam_width = 0x20000;
    start();
    EXPECT_EQ(127, vector_flicker_kept);
    EXPECT_EQ(0x20000, vector_beam_width);
    // The kept value is on a 0 to 255 scale and the fetched one is in percent: 127 / 2.55 is about
    // 49.8, and storing 20 below keeps 51.
    EXPECT_NEAR(49.8f, vector_flicker_fetch(), 0.1f);
    std::srand(7);
    std::vector<int> expected;
    for (int k = 0; k < 20; k++) {
        int i = 150;
        // 150 is the appended 100 after the 1.5 factor. A random byte of 0 adds 128 * 150 * 127 >>
        // 16 = 37, 128 adds nothing, and 255 subtracts 37.
        i += ((128 - (std::rand() & 0xff)) * i * 127) >> 16;
        expected.push_back(std::clamp(i, 0, 255));
    }
    // Reseeding replays the same sequence, so the match holds only while each append draws exactly
    // one random number and the reset draws none.
    std::srand(7);
    vector_list_reset();
    for (int k = 0; k < 20; k++) vector_list_append_point(0, 0, 1, 100);
    for (int k = 0; k < 20; k++) EXPECT_EQ(u32(expected[k]), vector_list_current[k].intensity);
    vector_flicker_store(20.0f);
    EXPECT_EQ(51, vector_flicker_kept);
    EXPECT_FLOAT_EQ(20.0f, vector_flicker_fetch());
}

TEST_F(VectorDisplay, ListKeeps4999EntriesAndWarnsPerExtraAppend)
{
    start();
    vector_list_reset();
    for (int k = 0; k < 5001; k++) vector_list_append_point(k, 0, 1, 10);
    EXPECT_EQ(4999, vector_list_current_count);
    int warnings = 0;
    for (const std::string &l : fakes::log_lines) warnings += l == "*** Warning! Vector list overflow!\n";
    EXPECT_EQ(2, warnings);
}

TEST_F(VectorDisplay, IdenticalFramesMarkNothingAndAChangeMarksOldAndNew)
{
    start();
    vector_list_reset();
    line(10, 10, 60, 10, 3);
    vector_screen_update(bitmap, 1);
    EXPECT_GT(dirty_blocks(), 0);
    // Forget the first frame's marks, otherwise they would be counted against the identical second
    // frame.
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    vector_list_reset();
    line(10, 10, 60, 10, 3);
    vector_screen_update(bitmap, 0);
    EXPECT_EQ(0, dirty_blocks());
    EXPECT_EQ(51u, lit().size());
    // The line moves down: its old blocks (row 0) and its new ones (row 6) are marked.
    vector_list_reset();
    line(10, 100, 60, 100, 3);
    vector_screen_update(bitmap, 0);
    // Column 1 holds x 16 to 31, which lies within the line's 10 to 60; y 100 falls in row 100 /
    // 16 = 6.
    EXPECT_EQ(1, dirty_grid[0 * DIRTY_GRID_STRIDE + 1]);
    EXPECT_EQ(1, dirty_grid[6 * DIRTY_GRID_STRIDE + 1]);
    EXPECT_EQ(pens[0], at(30, 10));   // the old line was erased
    EXPECT_EQ(pens[3], at(30, 100));
}

TEST_F(VectorDisplay, CrossingBeamsBlendBySumOrMaximum)
{
    // a, b and expected index the fixture's palette. Dim channels are 128, so a sum of two is 256,
    // capped to full red, while their maximum stays 128.
    struct Case { int translucency, a, b, expected; } cases[] = {
        {1, 3, 4, 5},   // red + green: yellow
        {0, 3, 4, 5},   // the per-channel maximum is yellow too
        {1, 1, 1, 3},   // dim red + dim red: red
        {0, 1, 1, 1},   // the maximum stays dim red
        {1, 1, 2, 6},   // dim red + dim green: dim yellow
    };
    for (const Case &c : cases) {
        core_options.translucency = c.translucency;
        // Restart so that the display comes up under this case's translucency. On the first pass
        // nothing has been started yet, so stopping must be harmless then too.
        vector_display_stop();
        start();
        clear_screen();
        vector_list_reset();
        line(50, 100, 150, 100, c.a);
        line(100, 50, 100, 150, c.b);
        vector_screen_update(bitmap, 1);
        EXPECT_EQ(pens[c.expected], at(100, 100)) << c.translucency << " " << c.a << " " << c.b;
        // Away from the crossing, only the horizontal line touches this pixel, so its colour must
        // be unblended.
        EXPECT_EQ(pens[c.a], at(60, 100));
    }
}

TEST_F(VectorDisplay, AntialiasedBeamCoverageMatchesTheTables)
{
    core_options.antialias = 1;
    for (int beam : {0x10000, 0x28000}) {
        core_options.beam_width = beam;
        vector_display_stop();
        start();
        clear_screen();
        vector_list_reset();
        line(10, 20, 40, 20, 7);
        vector_screen_update(bitmap, 1);
        // Repeats the drawing's table lookups: colour 7 at full intensity, then scaled by
        // coverage, then mixed over background colour 0. The factor 8 is the number of colours.
        auto shade = [&](int coverage) {
            int c = vector_intensity_table[vector_gamma[255] * 8 + 7];
            int s = vector_intensity_table[coverage * 8 + c];
            return pens[vector_mix_table[0 * 8 + s]];
        };
        // The span across the beam: w = beam (slope 0); the top edge at 20 - w / 2 unless the
        // beam is exactly one pixel.
        int top = beam == 0x10000 ? 20 << 16 : (20 << 16) - beam / 2;
        // For 0x28000, top is 0x12c000: row 18, fraction 0xc000. Then e is 0x24000, giving a
        // quarter-covered row 18, full rows 19 and 20, and a quarter-covered row 21, 2.5 rows in
        // total. For 0x10000, e is 0, so no full row lies between the two edge pixels.
        int e = beam - 0x10000 + (top & 0xffff);
        for (int x = 10; x <= 40; x++) {
            EXPECT_EQ(shade(vector_gamma_reversed[(top >> 8) & 0xff]), at(x, top >> 16)) << beam;
            for (int k = 1; k <= e >> 16; k++) EXPECT_EQ(shade(vector_gamma[255]) , at(x, (top >> 16) + k));
            EXPECT_EQ(shade(vector_gamma[(e >> 8) & 0xff]), at(x, (top >> 16) + (e >> 16) + 1)) << beam;
        }
        EXPECT_EQ(pens[0], at(9, 20));
        EXPECT_EQ(pens[0], at(41, 20));
    }
    // The reversed table is the gamma table read backwards: entry i equals gamma entry 255 - i,
    // which turns the top edge's fraction into the part still covered.
    EXPECT_EQ(vector_gamma[0], vector_gamma_reversed[255]);
    EXPECT_EQ(vector_gamma[200], vector_gamma_reversed[55]);
}

TEST_F(VectorDisplay, ClipRectanglesLimitDrawingAndBadOnesAreRefused)
{
    start();
    vector_list_reset();
    vector_list_append_clip(20 << 16, 0, 40 << 16, 256 << 16);
    line(0, 50, 100, 50, 3);
    vector_screen_update(bitmap, 1);
    auto pixels = lit();
    // The left bound is inclusive and the right one exclusive: x 20 to 39. All pixels share one
    // row, so the scan order of lit() makes front and back the two ends.
    ASSERT_EQ(20u, pixels.size());
    EXPECT_EQ(20, pixels.front().first);
    EXPECT_EQ(39, pixels.back().first);
    vector_list_reset();
    // Left 40 lies beyond right 20, so the entry is refused. The line then shows all 101 pixels,
    // so the earlier frame's clip does not carry over either.
    vector_list_append_clip(40 << 16, 0, 20 << 16, 256 << 16);
    line(0, 50, 100, 50, 3);
    vector_screen_update(bitmap, 0);
    EXPECT_TRUE(fakes::logged("Error in clipping parameters.\n"));
    EXPECT_EQ(101u, lit().size());
}

TEST_F(VectorDisplay, MirrorAndOrientationMoveTheBeam)
{
    start();
    vector_mirror_x(1);
    vector_list_reset();
    line(10, 20, 10, 20, 3);
    vector_screen_update(bitmap, 1);
    // Mirroring maps x to 255 - x, so 10 becomes 245 and y stays. The mirror is switched off
    // before the exchange, which then turns (10, 20) into (20, 10).
    EXPECT_EQ(pens[3], at(245, 20));
    vector_mirror_x(0);
    vector_exchange_xy(1);
    vector_list_reset();
    line(10, 20, 10, 20, 3);
    vector_screen_update(bitmap, 1);
    EXPECT_EQ(pens[3], at(20, 10));
}

// Calls the start function directly because the fixture's start() asserts success. TearDown still
// stops the display, so stopping after a refused start must work.
TEST_F(VectorDisplay, StartRefusesA32BitScreen)
{
    Machine->color_depth = 32;
    EXPECT_EQ(1, vector_display_start());
    EXPECT_TRUE(fakes::logged("32-bit"));
    EXPECT_EQ(nullptr, vector_list_current);
}

TEST_F(VectorDisplay, PixelsPastTheRecordLimitAreClearedByTheNextUpdate)
{
    core_options.antialias = 1;
    core_options.beam_width = 0x100000;   // 16 pixels wide: about 4600 pixels per line
    start();
    vector_list_reset();
    // Two passes over rows 20 to 119 produce far more pixels than the record holds, so its count
    // must stop at the limit while drawing goes on.
    for (int k = 0; k < 200; k++) {
        vector_list_append_point(0, (20 + k % 100) << 16, 3, 0);
        vector_list_append_point(255 << 16, (20 + k % 100) << 16, 3, 255);
    }
    vector_screen_update(bitmap, 1);
    EXPECT_EQ(VECTOR_PIXEL_LIST_SIZE, vector_pixel_count);
    EXPECT_EQ(pens[3], at(200, 110));
    vector_list_reset();
    // With an empty list and no full refresh requested, erasing just the recorded pixels could
    // leave the others lit.
    vector_screen_update(bitmap, 0);
    EXPECT_TRUE(lit().empty());
}

}  // namespace
