// Blitter selection: the slot that a request selects, the blit globals it sets, the one report
// of an empty slot and the lookup for each pair of depths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oslayer/blitters/blit_select.h"
#include "oslayer/screen.h"

namespace {

BlitRequest request_for(int src_depth, int dst_depth, int xs, int ys, int scanlines, const u8 *grid,
                        void *dst, const void *src) {
    BlitRequest r{};
    r.dst_bits = dst;
    r.dst_pitch = 4 * 64 * 3;
    r.dst_depth = dst_depth;
    r.dst_xscale = xs;
    r.dst_yscale = ys;
    r.dst_scanlines = scanlines;
    r.src_bits = src;
    r.src_pitch = 64 * 4;
    r.src_depth = src_depth;
    r.src_width = 16;
    r.src_height = 1;
    r.dirty_map = grid;
    r.dirty_stride = 256;
    return r;
}

// Which routine ran is seen by replacing the slot with a recorder.
int recorded_slot;
template <int Slot>
void record() { recorded_slot = Slot; blit_height = 0; }

struct SlotCase {
    int src_depth, dst_depth, xs, ys, scanlines, dirty, update_all, slot;
};

TEST(BlitSelect, RequestsSelectTheirSlots) {
    const SlotCase cases[] = {
        {8, 16, 2, 1, 1, 1, 0, 123},     // 2 x 2 with scan lines, partial update, dirty grid
        {8, 16, 2, 1, 1, 1, 1, 124},     // the same on a full update: black gaps, no grid
        {32, 32, 1, 1, 0, 0, 0, 1440},   // 32-bit screen, 1 x 1
        {15, 16, 1, 1, 0, 0, 0, 480},    // a 15-bit screen counts as 2 bytes a pixel
        {8, 8, 3, 3, 0, 1, 0, 24 * 2 + 6 * 2 + 1},
    };
    std::vector<u8> dst(64 * 4 * 16 * 3), src(64 * 4 * 16);
    u8 grid[256] = {};
    for (const SlotCase &c : cases) {
        const BlitRoutine saved = blit_table[c.slot];
        blit_table[c.slot] = record<0>;
        recorded_slot = -1;
        BlitRequest r = request_for(c.src_depth, c.dst_depth, c.xs, c.ys, c.scanlines, c.dirty ? grid : nullptr,
                                    dst.data(), src.data());
        EXPECT_EQ(run_blitter(r, c.update_all), 1) << c.slot;
        EXPECT_EQ(recorded_slot, 0) << c.slot;
        blit_table[c.slot] = saved;
    }
}

TEST(BlitSelect, GlobalsComeFromTheRequest) {
    std::vector<u8> dst(4096), src(64 * 4 * 32);
    u8 grid[256] = {};
    BlitRequest r = request_for(32, 32, 1, 1, 0, grid, dst.data(), src.data());
    r.src_xoffset = 8;
    r.src_yoffset = 16;
    r.src_height = 0;   // nothing copied; the globals stay as set
    r.dst_xoffset = 3;
    r.dst_yoffset = 2;
    run_blitter(r, 1);
    EXPECT_EQ(blit_src, src.data() + 16 * r.src_pitch + 8 * 4);
    EXPECT_EQ(blit_dst, dst.data() + 2 * r.dst_pitch + 3 * 4);
    EXPECT_EQ(blit_dirtymap, grid);   // kept even when the full-update form runs
    EXPECT_EQ(blit_dirtystride, 256);
    EXPECT_EQ(blit_width, 16);
}

TEST(BlitSelect, EmptySlotIsReportedOnce) {
    std::vector<u8> dst(4096), src(4096);
    BlitRequest r = request_for(16, 8, 1, 1, 0, nullptr, dst.data(), src.data());
    blit_table_report_pending = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_blitter(r, 0), 0);
    EXPECT_EQ(run_blitter(r, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "blit_table[1][0][0][0][0][0]\n");
    EXPECT_EQ(blit_table_report_pending, 0);
    // A scale outside the table is an empty slot, not a read past it.
    r.dst_xscale = 9;
    r.src_depth = 8;
    EXPECT_EQ(run_blitter(r, 0), 0);
}

TEST(BlitSelect, LookupsFollowTheDepthsAndTheDisplayFormat) {
    channel_shifts = {3, 2, 3, 11, 5, 0, 16, 8, 0};   // a 5-6-5 display
    std::memset(display_colour_table, 0, sizeof display_colour_table);
    display_colour_table[1][2] = 0xff;   // pen 1 red
    display_colour_table[2][0] = 0xff;   // pen 2 blue
    BlitRequest r{};
    r.src_depth = 8;
    r.dst_depth = 8;
    EXPECT_EQ(choose_blit_lookup(r), nullptr);
    for (int depth : {15, 16}) {
        r.dst_depth = depth;
        ASSERT_EQ(choose_blit_lookup(r), palette_lookup8);
        EXPECT_EQ(palette_lookup8[1], 0xf800f800u) << depth;   // both halves, in the display's format
        EXPECT_EQ(palette_lookup8[2], 0x001f001fu) << depth;
    }
    for (int depth : {24, 32}) {
        r.dst_depth = depth;
        ASSERT_EQ(choose_blit_lookup(r), palette_lookup8);
        EXPECT_EQ(palette_lookup8[1], 0xff0000u);
        EXPECT_EQ(palette_lookup8[2], 0x0000ffu);
    }
    u32 l16[4] = {}, l32[4] = {};
    pen_lookup16 = l16;
    pen_lookup32 = l32;
    r.src_depth = 16;
    r.dst_depth = 15;
    EXPECT_EQ(choose_blit_lookup(r), l16);
    r.dst_depth = 32;
    EXPECT_EQ(choose_blit_lookup(r), l32);
    r.src_depth = 32;
    EXPECT_EQ(choose_blit_lookup(r), nullptr);
    pen_lookup16 = pen_lookup32 = nullptr;
    channel_shifts = {3, 3, 3, 10, 5, 0, 16, 8, 0};
}

}  // namespace
