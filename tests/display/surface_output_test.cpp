// The surface output over the headless display device: frames of a known bitmap reach the
// shown surface with the right pixels (an 8-bit mode through its palette, a 32-bit one through
// its channel masks), the stretch surface follows the visible area, a mode smaller than the
// picture is never written past, scripted busy, lost and other results, the start's failures
// and the flip order of triple buffering.
#include <algorithm>
#include <cstring>
#include <string>

#include "display/display_fixture.h"
#include "oslayer/platform/display_modes.h"
#include "oslayer/platform/display_surface.h"
#include "oslayer/surface_output.h"

namespace {

constexpr u32 OTHER = 0x88760005;

u32 colour_of(int pen) {
    return u32((pen * 17) & 0xff) << 16 | u32((255 - pen * 13) & 0xff) << 8 | u32((pen * 29 + 7) & 0xff);
}
int pen_at(int x, int y, int seed) { return 1 + (x / 3 + y * 7 + seed) % 15; }

class SurfaceOutput : public DisplayFixture {
protected:
    std::vector<HostDisplayMode> modes;

    void SetUp() override {
        DisplayFixture::SetUp();
        display_surface_use_headless(1);
        surface_headless_reset();
        ddraw = 1;
        triplebuffer = 0;
        switchres = switchbpp = 0;
        refresh = matchrefresh = 0;
        waitvsync = 0;
        full_screen_brightness = 0;
        verbose = 0;
    }
    void TearDown() override {
        DisplayFixture::TearDown();   // the window's close shuts the surfaces down
        EXPECT_EQ(surface_headless_live_surfaces(), 0);
        EXPECT_EQ(surface_headless_exclusive(), 0);
        EXPECT_EQ(surface_headless_mode().width, 1024);   // the desktop's mode is back
        surface_headless_reset();
        display_surface_use_headless(0);
        host_display_modes_script(nullptr, 0);
        ddraw = triplebuffer = switchres = switchbpp = 0;
        full_screen_brightness = 0;
    }
    void use_modes(const std::vector<HostDisplayMode> &list) {
        modes = list;
        host_display_modes_script(&modes, 0);
    }
    // Opens the display and fills the bitmap with pens 1-15 of known colours (pen 0 is black).
    void open_painted(int width = 256, int height = 240, int seed = 0) {
        open(width, height);
        for (int pen = 1; pen < 16; pen++) {
            const u32 c = colour_of(pen);
            set_palette_entry(pen, u8(c >> 16), u8(c >> 8), u8(c));
        }
        paint(seed);
    }
    void paint(int seed) {
        for (int y = 0; y < bitmap->height; y++)
            for (int x = 0; x < bitmap->width; x++) static_cast<u8 *>(bitmap->line[y])[x] = u8(pen_at(x, y, seed));
    }
    // The same for a window's client area: the whole picture centred at the window's scale.
    static int window_image_mismatches(const SurfaceShownFrame &f) {
        const int xs = std::min(3, f.width / 256), ys = std::min(3, f.height / 240);
        return mismatches(f, (f.width - 256 * xs) / 2, (f.height - 240 * ys) / 2, xs, ys, 0, 0, 256, 240);
    }
    static const SurfaceShownFrame &last() { return surface_headless_shown().back(); }
    // Pixels of the frame that differ from the bitmap's source area (sx, sy, cols x rows) drawn
    // at (x0, y0) at scale xs x ys; every pixel outside the image must be black.
    static int mismatches(const SurfaceShownFrame &f, int x0, int y0, int xs, int ys, int sx, int sy, int cols,
                          int rows, int seed = 0) {
        int bad = 0;
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.width; x++) {
                const bool inside = x >= x0 && x < x0 + cols * xs && y >= y0 && y < y0 + rows * ys;
                const u32 want = inside ? colour_of(pen_at(sx + (x - x0) / xs, sy + (y - y0) / ys, seed)) : 0;
                bad += f.pixels[static_cast<size_t>(y) * f.width + x] != want;
            }
        return bad;
    }
};

TEST_F(SurfaceOutput, EightBitModeShowsThePicturesColoursThroughItsPalette) {
    window = 0;
    switchres = switchbpp = 1;
    full_screen_brightness = 2.0f;
    use_modes({{640, 480, 32, 60}, {320, 240, 8, 60}, {320, 240, 16, 60}});
    open_painted();
    ASSERT_TRUE(directdraw_running());
    EXPECT_EQ(mode_switched, 1);
    EXPECT_EQ(surface_headless_exclusive(), 1);
    EXPECT_EQ(display_mode_desc.format.bits, 8);
    EXPECT_EQ(display_mode_width, 320);
    EXPECT_EQ(display_mode_height, 240);
    ASSERT_EQ(surface_headless_gamma_held(), 1);
    EXPECT_EQ(surface_headless_gamma_ramp()[128], 65535);   // 128 / 255 x 2 > 1

    ASSERT_EQ(present_frame(bitmap, 0), 1);
    const SurfaceShownFrame &f = last();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    EXPECT_EQ(mismatches(f, 32, 0, 1, 1, 0, 0, 256, 240), 0);

    // Alt+Enter: a window on the desktop's 32-bit screen, then the 8-bit mode again.
    switch_window_full_screen();
    EXPECT_EQ(window, 1);
    EXPECT_EQ(surface_headless_exclusive(), 0);
    ASSERT_EQ(present_frame(bitmap, 1), 1);
    EXPECT_EQ(window_image_mismatches(last()), 0);
    switch_window_full_screen();
    EXPECT_EQ(window, 0);
    EXPECT_EQ(surface_headless_mode().format.bits, 8);
    ASSERT_EQ(present_frame(bitmap, 1), 1);
    EXPECT_EQ(mismatches(last(), 32, 0, 1, 1, 0, 0, 256, 240), 0);
}

TEST_F(SurfaceOutput, ThirtyTwoBitWindowFollowsTheChannelMasksAtEachScale) {
    surface_headless_set_desktop({1024, 768, {32, 0x000000ff, 0x0000ff00, 0x00ff0000}, 60});
    hwstretch = 0;
    open_painted();
    ASSERT_TRUE(directdraw_running());
    EXPECT_EQ(channel_shifts.red_pos32, 0);
    EXPECT_EQ(channel_shifts.blue_pos32, 16);
    ASSERT_EQ(present_frame(bitmap, 0), 1);
    EXPECT_EQ(last().width, 258);
    EXPECT_EQ(mismatches(last(), 1, 1, 1, 1, 0, 0, 256, 240), 0);

    // A larger window loses the primary: made again at the new size and drawn at 2 x 2.
    host_window_set_rect(HostRect{0, 0, 512 + 2 + 8, 480 + 2 + 30});
    const int primaries = surface_headless_calls(SURFACE_OP_CREATE_PRIMARY);
    ASSERT_EQ(present_frame(bitmap, 0), 1);
    EXPECT_EQ(surface_headless_calls(SURFACE_OP_CREATE_PRIMARY), primaries + 1);
    EXPECT_GE(last().width, 512);
    EXPECT_EQ(window_image_mismatches(last()), 0);

    // The plain path gets its own channel layout back with the surfaces gone.
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    bitmap = nullptr;
    EXPECT_EQ(channel_shifts.red_pos32, 16);
}

TEST_F(SurfaceOutput, StretchSurfaceFollowsTheVisibleAreaAndSmallModesAreNotOverrun) {
    hwstretch = 1;
    window = 0;
    open_painted();
    // The visible area shrinks, then grows back: the stretch surface follows it every frame.
    for (int w : {128, 256}) {
        const int h = w * 240 / 256;
        osd_change_visible_area(0, w - 1, 0, h - 1);
        ASSERT_EQ(present_frame(bitmap, 0), 1);
        EXPECT_EQ(blit_surface_desc.width, w + 2);
        EXPECT_EQ(blit_surface_desc.height, h + 2);
        // The whole mode is stretched from the area and its black border: its middle shows the
        // middle of the area.
        const SurfaceShownFrame &f = last();
        EXPECT_EQ(f.pixels[static_cast<size_t>(f.height / 2) * f.width + f.width / 2], colour_of(pen_at(w / 2, h / 2, 0)));
    }
}

TEST_F(SurfaceOutput, ForcedModeSmallerThanThePictureShowsItsMiddle) {
    struct Case {
        int hwstretch;
    };
    for (const Case c : {Case{0}, Case{1}}) {
        SCOPED_TRACE(c.hwstretch);
        window = 0;
        hwstretch = c.hwstretch;
        switchres = 1;
        resolution_width = 320;
        resolution_height = 200;
        use_modes({{640, 480, 32, 60}, {320, 200, 32, 60}});
        open_painted();
        ASSERT_TRUE(directdraw_running());
        ASSERT_EQ(display_mode_height, 200);
        ASSERT_EQ(present_frame(bitmap, 1), 1);
        const SurfaceShownFrame &f = last();
        ASSERT_EQ(f.height, 200);
        if (!c.hwstretch) {
            EXPECT_EQ(mismatches(f, 32, 0, 1, 1, 0, 20, 256, 200), 0);   // rows 20-219 of 240
        }
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
    }
}

TEST_F(SurfaceOutput, ScriptedResultsSkipRecreateOrHandTheFrameOn) {
    struct Case {
        const char *name;
        int hwstretch, window, throttle, pieces;
        SurfaceOp op;
        std::vector<u32> results;
        int handled, shown, remade;
        std::string message;
    };
    const Case cases[] = {
        {"busy lock skips", 0, 0, 0, 1, SURFACE_OP_LOCK, {SURFACE_BUSY}, 1, 0, 0, ""},
        {"still drawing skips", 0, 0, 0, 1, SURFACE_OP_LOCK, {SURFACE_STILL_DRAWING}, 1, 0, 0, ""},
        {"waiting lock retries", 0, 0, 1, 1, SURFACE_OP_LOCK, {SURFACE_BUSY, SURFACE_BUSY}, 1, 1, 0, ""},
        {"lost lock recreates", 0, 0, 0, 1, SURFACE_OP_LOCK, {SURFACE_LOST}, 1, 1, 1, "Recreating surfaces\n"},
        {"other lock error", 0, 0, 0, 1, SURFACE_OP_LOCK, {OTHER}, 0, 0, 0, "Unable to lock target_surface: 88760005\n"},
        {"covered window", 0, 1, 0, 2, SURFACE_OP_LOCK, {}, 0, 0, 0, ""},
        {"busy stretch surface", 1, 0, 0, 1, SURFACE_OP_LOCK, {SURFACE_BUSY}, 1, 0, 0, ""},
        {"lost stretch surface", 1, 0, 0, 1, SURFACE_OP_LOCK, {SURFACE_LOST}, 1, 1, 1, "Recreating surfaces\n"},
        {"other stretch lock", 1, 0, 0, 1, SURFACE_OP_LOCK, {OTHER}, 0, 0, 0, "Unable to lock blit_surface: 88760005\n"},
        {"stretch still drawing", 1, 0, 0, 1, SURFACE_OP_BLT, {SURFACE_STILL_DRAWING}, 1, 1, 0, ""},
        {"stretch lost", 1, 0, 0, 1, SURFACE_OP_BLT, {SURFACE_LOST}, 1, 1, 1, "Recreating surfaces\n"},
        {"stretch other", 1, 0, 0, 1, SURFACE_OP_BLT, {OTHER}, 0, 0, 0, "Unable to blt blit_surface: 88760005\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hwstretch = c.hwstretch;
        window = c.window;
        throttle = 1;
        open_painted();
        ASSERT_TRUE(directdraw_running());
        ASSERT_EQ(present_frame(bitmap, 1), 1);
        surface_headless_set_visible_pieces(c.pieces);
        surface_headless_script(c.op, c.results);
        throttle = c.throttle;
        verbose = 1;
        const int shows = surface_headless_show_count(), primaries = surface_headless_calls(SURFACE_OP_CREATE_PRIMARY);
        testing::internal::CaptureStderr();
        EXPECT_EQ(present_with_directdraw(bitmap, 0), c.handled);
        const std::string err = testing::internal::GetCapturedStderr();
        // A recreation also tells (verbose) what it made.
        EXPECT_EQ(c.remade ? err.substr(0, c.message.size()) : err, c.message);
        verbose = 0;
        EXPECT_EQ(surface_headless_show_count() - shows, c.shown);
        EXPECT_EQ(surface_headless_calls(SURFACE_OP_CREATE_PRIMARY) - primaries, c.remade);
        if (c.shown && !c.hwstretch) {
            EXPECT_EQ(mismatches(last(), 128, 24, 3, 3, 0, 0, 256, 240), 0);   // 1024 x 768 at 3 x 3
        } else if (c.shown) {
            const SurfaceShownFrame &f = last();
            EXPECT_EQ(f.pixels[static_cast<size_t>(f.height / 2) * f.width + f.width / 2], colour_of(pen_at(128, 120, 0)));
        }
        surface_headless_set_visible_pieces(1);
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
        surface_headless_reset();
    }
}

TEST_F(SurfaceOutput, FailedStartsSayWhyAndTheWindowDrawsInstead) {
    struct Case {
        SurfaceOp op;
        std::vector<u32> results;
        int window, hwstretch, eight_bit, triple;
        float brightness;
        int running;
        std::string message;
    };
    const Case cases[] = {
        {SURFACE_OP_OPEN, {OTHER}, 0, 0, 0, 0, 0, 0, "Error creating DirectDraw: 88760005\n"},
        {SURFACE_OP_SET_EXCLUSIVE, {OTHER}, 0, 0, 0, 0, 0, 0, "Error setting cooperative level: 88760005\n"},
        {SURFACE_OP_CREATE_PRIMARY, {OTHER}, 0, 0, 0, 0, 0, 0, "Error creating primary surface: 88760005\n"},
        {SURFACE_OP_DESCRIBE, {OTHER}, 0, 0, 0, 0, 0, 0, "Error getting primary surface desc: 88760005\n"},
        {SURFACE_OP_CREATE_PALETTE, {OTHER}, 0, 0, 1, 0, 0, 0, "Error creating palette: 88760005\n"},
        {SURFACE_OP_SET_PALETTE, {OTHER}, 0, 0, 1, 0, 0, 0, "Error setting palette: 88760005\n"},
        {SURFACE_OP_BACK_BUFFER, {OTHER}, 0, 0, 0, 1, 0, 0, "Error getting attached back surface: 88760005\n"},
        {SURFACE_OP_CREATE_OFFSCREEN, {OTHER, OTHER}, 0, 1, 0, 0, 0, 0, "Error creating blit surface: 88760005\n"},
        {SURFACE_OP_CREATE_CLIPPER, {OTHER}, 1, 0, 0, 0, 0, 0, "Error creating clipper: 88760005\n"},
        {SURFACE_OP_CLIPPER_WINDOW, {OTHER}, 1, 0, 0, 0, 0, 0, "Error setting clipper hwnd: 88760005\n"},
        {SURFACE_OP_SET_CLIPPER, {OTHER}, 1, 0, 0, 0, 0, 0, "Error setting clipper on primary surface: 88760005\n"},
        // What the start lives with.
        {SURFACE_OP_CREATE_OFFSCREEN, {OTHER}, 0, 1, 0, 0, 0, 1, ""},   // system memory instead
        {SURFACE_OP_SET_MODE, {OTHER}, 0, 0, 1, 0, 0, 1, "Error setting mode: 88760005\n"},
        {SURFACE_OP_GAMMA, {OTHER}, 0, 0, 0, 0, 1.5f, 1,
         "Warning: could not create gamma control to change brightness: 88760005\n"},
        {SURFACE_OP_SET_GAMMA, {OTHER}, 0, 0, 0, 0, 1.5f, 1, "Error setting gamma ramp: 88760005\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message + std::to_string(c.op));
        window = c.window;
        hwstretch = c.hwstretch;
        triplebuffer = c.triple;
        full_screen_brightness = c.brightness;
        switchres = switchbpp = c.eight_bit;
        use_modes({{320, 240, 8, 60}});
        surface_headless_script(c.op, c.results);
        testing::internal::CaptureStderr();
        open_painted();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(directdraw_running(), c.running);
        if (!c.running) {
            EXPECT_EQ(dd_object, 0);
            EXPECT_EQ(surface_headless_live_surfaces(), 0);
            EXPECT_EQ(host_headless_full_screen(), c.window ? 0 : 1);   // the desktop's full screen
            const int updates = host_headless_update_count(), shows = surface_headless_show_count();
            EXPECT_EQ(present_frame(bitmap, 1), 1);
            EXPECT_EQ(host_headless_update_count(), updates + 1);
            EXPECT_EQ(surface_headless_show_count(), shows);
        }
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
        surface_headless_reset();
        window = 1;
        triplebuffer = 0;
        full_screen_brightness = 0;
    }
}

// A frame whose colours changed and that the surfaces then hand to the window's plain path is
// redrawn whole there: the blocks that the dirty grid leaves out get the new colours as well.
TEST_F(SurfaceOutput, ChangedColoursHandedToThePlainPathRedrawTheFrameWhole) {
    window = 0;
    hwstretch = 0;
    dirty = 1;
    switchres = switchbpp = 1;
    use_modes({{320, 240, 8, 60}});
    open(256, 240, 8, VF_DIRTY_SUPPORT);
    ASSERT_TRUE(directdraw_running());
    ASSERT_NE(dd_palette, nullptr);
    ASSERT_EQ(dirty, 1);
    for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], 1, 256);
    set_palette_entry(1, 0xff, 0x00, 0x00);
    for (int i = 0; i < 6; i++) ASSERT_EQ(present_frame(bitmap, 1), 1);   // the start's full updates
    // The target cannot be locked: the plain path draws the frames.
    surface_headless_script(SURFACE_OP_LOCK, {OTHER, OTHER});
    testing::internal::CaptureStderr();
    const int updates = host_headless_update_count();
    present_frame(bitmap, 1);
    std::memset(dirty_grid, 0, sizeof dirty_grid);   // nothing drawn since
    set_palette_entry(1, 0x00, 0x00, 0xff);
    present_frame(bitmap, 0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(host_headless_update_count(), updates + 2);
    int w, h;
    const u32 *canvas = host_headless_canvas(&w, &h);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas[(h / 2) * w + w / 2], 0x0000ffu);
    EXPECT_EQ(std::count(canvas, canvas + w * h, 0xff0000u), 0);   // none of the old colour
}

TEST_F(SurfaceOutput, TripleBufferingFlipsThroughTheChainInOrder) {
    window = 0;
    triplebuffer = 1;
    hwstretch = 0;
    open_painted();
    ASSERT_TRUE(directdraw_running());
    ASSERT_NE(back_surface, nullptr);
    // The start clears the chain with five flips.
    ASSERT_EQ(surface_headless_show_count(), 5);
    int previous = last().buffer;
    for (int seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(seed);
        paint(seed);
        ASSERT_EQ(present_frame(bitmap, 0), 1);
        EXPECT_EQ(last().buffer, (previous + 1) % 3);
        previous = last().buffer;
        // Each shown buffer holds the frame just drawn, whatever it held three flips ago.
        EXPECT_EQ(mismatches(last(), 128, 24, 3, 3, 0, 0, 256, 240, seed), 0);
    }
}

}  // namespace
