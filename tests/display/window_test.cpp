// The game window on the headless canvas: its first size and placement, the aspect rule per
// sizing edge, maximizing to a whole scale, the drawing scale and position, the colours that
// reach the canvas and the size of the drawing buffer.
#include <cstring>

#include "display/display_fixture.h"

namespace {

class WindowTest : public DisplayFixture {};

TEST_F(WindowTest, FirstSizeAndPlacement) {
    host_headless_set_desktop(HostRect{0, 0, 1024, 740}, 1024, 768, 32);
    ASSERT_EQ(osd_start_system(), 0);
    HostRect r;
    host_window_get_rect(&r);
    EXPECT_EQ(host_rect_width(r), 100);
    EXPECT_EQ(host_rect_height(r), 100);
    ASSERT_EQ(osd_open_display(256, 240, 8, 60, 0, 0), 0);
    bitmap = osd_alloc_bitmap(256, 240, 8);
    host_window_get_rect(&r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(host_rect_width(r), 258 + 8);    // client (width + 2) plus the frame
    EXPECT_EQ(host_rect_height(r), 242 + 30);
    EXPECT_EQ(host_headless_visible(), 0);     // not shown before the visible area is known
    osd_change_visible_area(0, 255, 0, 239);
    host_window_get_rect(&r);
    EXPECT_EQ(host_headless_visible(), 1);
    EXPECT_EQ(r.left, (1024 - 266) / 2);       // centred in the work area
    EXPECT_EQ(r.top, (740 - 272) / 2);
    EXPECT_DOUBLE_EQ(window_aspect, 256.0 / 240.0);
    int min_w, min_h;
    host_headless_min_size(&min_w, &min_h);
    EXPECT_EQ(min_w, 258 + 8);
    EXPECT_EQ(min_h, 242 + 30);
}

TEST_F(WindowTest, MaximizeSnapsToAWholeScaleAndRestores) {
    maximize = 1;
    open();
    HostRect r;
    host_window_get_rect(&r);
    // The work area 1024 x 740 less the frame holds the game at 2 x 2 (3 x 3 would need 722 rows).
    EXPECT_EQ(host_rect_width(r), 256 * 2 + 2 + 8);
    EXPECT_EQ(host_rect_height(r), 240 * 2 + 2 + 30);
    EXPECT_EQ(r.left, (1024 - host_rect_width(r)) / 2);
    host_window_set_rect(HostRect{0, 0, 1024, 740});
    maximize_window();   // already as large as the work area: back to the rectangle before
    host_window_get_rect(&r);
    EXPECT_EQ(host_rect_width(r), 258 + 8);
    EXPECT_EQ(host_rect_height(r), 242 + 30);
}

// A maximize from the host (the window manager's maximize button) is the program's maximize: the
// window is taken out of the host's maximize, which would hold it over the whole work area, for
// the whole-number scale; a second one gives back the window of before, since the first filled
// the work area's height.
TEST_F(WindowTest, AMaximizeFromTheHostIsTheProgramsMaximize) {
    host_headless_set_desktop(HostRect{0, 0, 1024, 512}, 1024, 768, 32);
    open();
    HostRect started, r;
    host_window_get_rect(&started);
    host_headless_maximize();
    drain_window_messages();
    EXPECT_EQ(host_window_maximized(), 0);
    host_window_get_rect(&r);
    EXPECT_EQ(host_rect_width(r), 256 * 2 + 2 + 8);
    EXPECT_EQ(host_rect_height(r), 240 * 2 + 2 + 30);
    EXPECT_EQ(r.left, (1024 - host_rect_width(r)) / 2);
    EXPECT_EQ(r.top, 0);
    host_headless_maximize();
    drain_window_messages();
    EXPECT_EQ(host_window_maximized(), 0);
    host_window_get_rect(&r);
    EXPECT_EQ(r.left, started.left);
    EXPECT_EQ(r.top, started.top);
    EXPECT_EQ(r.right, started.right);
    EXPECT_EQ(r.bottom, started.bottom);
}

TEST_F(WindowTest, SizingKeepsTheAspectAndTheAnchorOfEachEdge) {
    open();
    window_aspect = 4.0 / 3.0;
    struct Case {
        int edge;
        HostRect in, out;
    };
    // A drag to an inner size (less the 8 x 30 frame) of 508 x 300.
    const HostRect drag{100, 100, 616, 430};
    const Case cases[] = {
        {1, drag, {100, 430 - 411, 616, 430}},        // width-driven: 508 x 381, bottom-right kept
        {2, drag, {100, 100, 616, 100 + 411}},        // top-left kept
        {3, drag, {616 - 408, 100, 616, 430}},        // height-driven: 400 x 300
        {6, drag, {100, 100, 100 + 408, 430}},
        {5, drag, {100, 430 - 411, 616, 430}},        // corner: the larger width-driven one
        {7, drag, {100, 100, 616, 100 + 411}},
        {8, {100, 100, 400, 600}, {100, 100, 100 + 634, 600}},   // corner: height-driven is larger
    };
    for (const Case &c : cases) {
        HostRect r = c.in;
        constrain_window_rect(&r, c.edge);
        EXPECT_EQ(r.left, c.out.left) << c.edge;
        EXPECT_EQ(r.top, c.out.top) << c.edge;
        EXPECT_EQ(r.right, c.out.right) << c.edge;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.edge;
    }
    // Without keepaspect only the minimum size and the work area apply.
    keepaspect = 0;
    HostRect r{-50, 10, 60, 20};
    constrain_window_rect(&r, 8);
    EXPECT_EQ(r.left, 0);
    EXPECT_GE(host_rect_width(r), 258 + 8 - 50);
    EXPECT_GE(host_rect_height(r), 242 + 30);
}

TEST_F(WindowTest, DrawingScaleAndPosition) {
    open();
    struct Case {
        int aspect_bits, client_w, client_h, xs, ys;
    };
    const Case cases[] = {
        {0, 800, 600, 3, 2}, {0x20, 800, 600, 3, 2}, {0x40, 800, 600, 2, 2}, {0, 100, 100, 1, 1},
        {0x20, 800, 740, 3, 2},
    };
    for (const Case &c : cases) {
        window_aspect_bits = c.aspect_bits;
        int xs, ys;
        window_scale_for(c.client_w, c.client_h, &xs, &ys);
        EXPECT_EQ(xs, c.xs) << c.aspect_bits << " " << c.client_w;
        EXPECT_EQ(ys, c.ys) << c.aspect_bits << " " << c.client_w;
    }
    window_aspect_bits = 0;
    // A 256 x 240 area in an 800 x 600 client: 768 x 480 at (16, 60).
    host_window_set_rect(HostRect{0, 0, 808, 630});
    std::memset(bitmap->line[0], 0, 256);
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 7, 256);
    set_palette_entry(7, 0x12, 0x34, 0x56);
    present_frame(bitmap, 1);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(w, 800);
    EXPECT_EQ(canvas[60 * 800 + 16], 0x123456u);
    EXPECT_EQ(canvas[539 * 800 + 783], 0x123456u);
    EXPECT_EQ(canvas[59 * 800 + 16], 0u);
    EXPECT_EQ(canvas[60 * 800 + 15], 0u);
    EXPECT_EQ(canvas[540 * 800 + 784], 0u);
}

TEST_F(WindowTest, ScanLinesLeaveBlackGaps) {
    scanlines = 1;
    open();
    host_window_set_rect(HostRect{0, 0, 256 * 2 + 8, 240 * 2 + 30});
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 3, 256);
    set_palette_entry(3, 0xff, 0xff, 0xff);
    present_frame(bitmap, 1);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[0 * w + 10], 0xffffffu);
    EXPECT_EQ(canvas[1 * w + 10], 0u);   // the gap line of the first source line
    EXPECT_EQ(canvas[2 * w + 10], 0xffffffu);
}

// A game that fills all 256 pens of an 8-bit screen with no black among its colours gets its
// darkest colour at pen 0 (here a purple); the scan-line gaps are black all the same, on the full
// update that writes them and on the partial one that leaves them, and so on a 16-bit screen.
class ScanLineGaps : public DisplayFixture, public testing::WithParamInterface<int> {};

TEST_P(ScanLineGaps, AreBlackWhenNoPenIsBlack) {
    const int depth = GetParam();
    u8 rgb[256 * 3];
    for (int i = 0; i < 256; i++) {
        rgb[3 * i] = static_cast<u8>(0x77 + i / 2);
        rgb[3 * i + 1] = static_cast<u8>(i / 4);
        rgb[3 * i + 2] = static_cast<u8>(0x88 + i / 3);
    }
    Machine->color_depth = depth;
    scanlines = 1;
    open(256, 240, depth);
    u32 pens[256];
    ASSERT_EQ(osd_setup_palette_pens(256, rgb, pens, 0, nullptr, nullptr), 0);
    if (depth == 8) {
        ASSERT_EQ(pens[0], 0u);   // colour 0 is the darkest
    }
    refresh_gamma_table();
    pens_dirty = 0;
    if (depth == 8)
        push_changed_pens();
    else
        update_pen_lookups();
    host_window_set_rect(HostRect{0, 0, 256 * 2 + 8, 240 * 2 + 30});
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++) {
            if (depth == 8)
                static_cast<u8 *>(bitmap->line[y])[x] = static_cast<u8>(pens[200]);
            else
                static_cast<u16 *>(bitmap->line[y])[x] = static_cast<u16>(pens[200]);
        }
    for (int update_all : {1, 0}) {
        SCOPED_TRACE(update_all ? "full update" : "partial update");
        present_frame(bitmap, update_all);
        int w, h;
        const u32 *canvas = host_headless_canvas(&w, &h);
        ASSERT_NE(canvas, nullptr);
        // Colour 200, as the display shows it (16-bit pixels keep 5 bits of a channel).
        const u32 shown = depth == 8 ? (0x77u + 100) << 16 | 50u << 8 | (0x88u + 66) : canvas[10];
        EXPECT_NE(shown, 0u);
        for (int row : {0, 2, 478}) EXPECT_EQ(canvas[row * w + 10], shown) << "image row " << row;
        for (int row : {1, 3, 479}) EXPECT_EQ(canvas[row * w + 10], 0u) << "gap row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenDepths, ScanLineGaps, testing::Values(8, 16));

TEST_F(WindowTest, DirectColourScreensReachTheCanvas) {
    Machine->color_depth = 32;
    open(320, 240, 32, VF_DIRECT_RGB);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) static_cast<u32 *>(bitmap->line[y])[x] = 0x00a0b0c0;
    present_frame(bitmap, 1);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[(h / 2) * w + w / 2], 0xa0b0c0u);
}

TEST_F(WindowTest, BufferIsSizedFromTheRequest) {
    Machine->color_depth = 32;
    open(640, 480, 32, VF_DIRECT_RGB);
    host_headless_set_desktop(HostRect{0, 0, 4000, 3000}, 4000, 3000, 32);
    host_window_set_rect(HostRect{0, 0, 1920 + 8, 1440 + 30});
    present_frame(bitmap, 1);
    EXPECT_GE(window_buffer_size(), static_cast<size_t>(1920) * 4 * 1440);   // 11 MB at 3 x 3
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(w, 1920);
}

TEST_F(WindowTest, FullScreenWithoutSurfacesCoversTheDesktop) {
    window = 0;
    ddraw = 1;   // asked for, but no display surfaces run: full screen is the desktop's
    open();
    EXPECT_EQ(window, 0);
    EXPECT_EQ(host_headless_full_screen(), 1);
    EXPECT_EQ(host_headless_framed(), 0);
    HostRect r;
    host_window_get_rect(&r);
    EXPECT_EQ(host_rect_width(r), 1024);
    EXPECT_EQ(host_rect_height(r), 768);
}

}  // namespace

namespace {

TEST_F(WindowTest, HostResizeIsBroughtBackToTheAspectUnlessCtrlIsHeld) {
    open();
    window_aspect = 4.0 / 3.0;
    host_window_set_rect(HostRect{100, 100, 100 + 508, 100 + 300 + 30});   // wider and taller
    PlatformEvent resized{};
    resized.kind = PLATFORM_EVENT_RESIZED;
    platform_post_event(resized);
    drain_window_messages();
    HostRect r;
    host_window_get_rect(&r);
    EXPECT_EQ(r.left, 100);   // bottom-right edge: the top-left corner stays
    EXPECT_EQ(r.top, 100);
    EXPECT_NEAR(static_cast<double>(host_rect_width(r) - 8) / (host_rect_height(r) - 30), 4.0 / 3.0, 0.01);

    key_state[0x1d] = 1;   // Ctrl held: the size stays as dragged
    host_window_set_rect(HostRect{100, 100, 100 + 600, 100 + 330});
    platform_post_event(resized);
    drain_window_messages();
    host_window_get_rect(&r);
    EXPECT_EQ(host_rect_width(r), 600);
    key_state[0x1d] = 0;
}

}  // namespace

namespace {

TEST_F(WindowTest, PartialUpdatesCopyOnlyTheDirtyBlocks) {
    dirty = 1;
    open(256, 240, 8, VF_DIRTY_SUPPORT);
    ASSERT_EQ(dirty, 1);
    set_palette_entry(1, 0xff, 0, 0);
    set_palette_entry(2, 0, 0xff, 0);
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 1, 256);
    present_frame(bitmap, 1);
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 2, 256);
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    osd_mark_dirty_blocks(0, 0, 15, 15);   // only the top-left block was drawn
    present_frame(bitmap, 0);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[(1 + 5) * w + 1 + 5], 0x00ff00u);    // the dirty block, at (1, 1)
    // The marking reaches one block further (the grid walk's rule); block 2 stays clean.
    EXPECT_EQ(canvas[(1 + 5) * w + 1 + 40], 0xff0000u);   // a clean block keeps the last frame
    EXPECT_EQ(canvas[(1 + 40) * w + 1 + 5], 0xff0000u);
}

// A colour changed between two partial updates of an 8-bit screen reaches the blocks that were
// not drawn again as well.
TEST_F(WindowTest, ColourTableChangesReachTheCleanBlocks) {
    dirty = 1;
    open(256, 240, 8, VF_DIRTY_SUPPORT);
    set_palette_entry(1, 0xff, 0, 0);
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 1, 256);
    present_frame(bitmap, 1);
    std::memset(dirty_grid, 0, sizeof dirty_grid);
    present_frame(bitmap, 0);
    set_palette_entry(1, 0, 0, 0xff);   // no block drawn, one colour changed
    present_frame(bitmap, 0);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[(1 + 5) * w + 1 + 5], 0x0000ffu);
    EXPECT_EQ(canvas[(1 + 200) * w + 1 + 250], 0x0000ffu);
}

}  // namespace

namespace {

// The images of a frame go onto their rectangles in order over black, scaled and clipped to the
// client area: an 8-bit one at 2 x 2 partly off the left edge, a 5-6-5 one at 2 x 2 in the
// bottom-right corner and a 32-bit pixel over the first.
TEST_F(WindowTest, PresentedImagesAreScaledOntoTheirRectanglesInOrderAndClipped) {
    open();
    host_window_set_rect(HostRect{0, 0, 100 + 8, 100 + 30});
    u8 colours[256][4] = {};
    colours[1][2] = 0xff;   // red
    colours[2][1] = 0xff;   // green
    colours[3][0] = 0xff;   // blue
    const u32 rgb[4] = {0, 0xff0000, 0x00ff00, 0x0000ff};
    const u8 bytes[2][4] = {{1, 2, 3, 1}, {2, 2, 2, 3}};
    const u16 words[2] = {0xf800, 0x07e0};
    const u32 pixel = 0x123456;
    const HostImage images[3] = {
        {bytes, 4, 8, colours, 0, 0, 0, 4, 2, {-2, 3, 6, 7}},
        {words, 4, 16, nullptr, 0xf800, 0x07e0, 0x001f, 2, 1, {96, 98, 100, 100}},
        {&pixel, 4, 32, nullptr, 0, 0, 0, 1, 1, {4, 5, 5, 6}},
    };
    host_window_present(images, 3);
    EXPECT_EQ(host_window_uploaded_pixels(), 8 + 2 + 1);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(w, 100);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            u32 want = 0;
            if (y >= 3 && y < 7 && x < 6) want = rgb[bytes[(y - 3) / 2][(x + 2) / 2]];
            if (x == 4 && y == 5) want = pixel;
            EXPECT_EQ(canvas[y * w + x], want) << "at " << x << "," << y;
        }
    for (int x = 94; x < 100; x++) {
        const u32 want = x < 96 ? 0 : (x < 98 ? 0xff0000u : 0x00ff00u);
        EXPECT_EQ(canvas[98 * w + x], want) << x;
        EXPECT_EQ(canvas[99 * w + x], want) << x;
    }
    EXPECT_EQ(canvas[97 * w + 97], 0u);
    host_window_present(nullptr, 0);   // no images: all black
    canvas = host_headless_canvas(&w, &h);
    EXPECT_EQ(canvas[5 * w + 4], 0u);
    EXPECT_EQ(host_window_uploaded_pixels(), 0);
}

// A frame reaches the window as the picture the blitters made, at its own size, not as a canvas
// of the client's size: 256 x 240 at 3 x 3 in a 1024 x 768 client is 768 x 720 pixels.
TEST_F(WindowTest, AFrameGoesToTheWindowAtThePicturesOwnSize) {
    open();
    host_window_set_rect(HostRect{0, 0, 1024 + 8, 768 + 30});
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 5, 256);
    set_palette_entry(5, 0x40, 0x80, 0xc0);
    present_frame(bitmap, 0);
    EXPECT_EQ(host_window_uploaded_pixels(), 768L * 720);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[24 * w + 128], 0x4080c0u);
    EXPECT_EQ(canvas[743 * w + 895], 0x4080c0u);
    EXPECT_EQ(canvas[24 * w + 127], 0u);
    EXPECT_EQ(canvas[744 * w + 895], 0u);
}

}  // namespace
