// End to end on a real X window: each test starts its own Xvfb server (1024 x 768) on a free
// display number, with no window manager and with a light one (openbox), opens the game window
// through SDL's X11 driver, presents frames of a known 8-bit bitmap and reads the window's
// geometry and pixels back from the server: at 1 x 1 and 2 x 2 in a window, in full screen on
// every drawing path, back in a window after a full-screen start, again and again, and maximized
// by the window manager.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "fakes/xvfb_server.h"

// Xlib's macros (None, Bool, Status, ...) clash with the test framework's names: its headers
// come last.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The parameter: with a window manager.
class X11Window : public DisplayFixture, public testing::WithParamInterface<bool> {
protected:
    XvfbServer server;
    Display *x = nullptr;

    void SetUp() override {
        std::string why;
        if (!server.start(&why, "1024x768x24", GetParam())) GTEST_SKIP() << why;
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        DisplayFixture::SetUp();
        host_window_use_headless(0);
        x = XOpenDisplay(server.display().c_str());
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        if (x) XCloseDisplay(x);
        if (!IsSkipped()) DisplayFixture::TearDown();
        unsetenv("SDL_VIDEODRIVER");
        ddraw = hwstretch = 0;
    }
    // Ends the display and the system opened by open(), for a test that opens it again.
    void close_all() {
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
    }

    Window x_window() {
        SDL_Window *w = SDL_GetWindowFromID(host_window_id());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
        return info.info.x11.window;
    }
    // The window's pixel at (px, py) once the server shows the frame (the window is mapped
    // and drawn asynchronously, so the frame is presented again until it is there).
    u32 pixel_when(int px, int py, u32 want) {
        u32 got = 0xffffffff;
        for (int attempt = 0; attempt < 200; attempt++) {
            drain_window_messages();
            present_frame(bitmap, 1);
            XSync(x, False);
            XImage *image = XGetImage(x, x_window(), px, py, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                got = static_cast<u32>(XGetPixel(image, 0, 0)) & 0xffffff;
                XDestroyImage(image);
                if (got == want) return got;
            }
            SDL_Delay(10);
        }
        return got;
    }

    // Where the window's client area lies on the screen, as the server has it.
    HostRect real_geometry() {
        XSync(x, False);
        Window root = 0, child = 0;
        int gx = 0, gy = 0, sx = 0, sy = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        const Window win = x_window();
        if (!win || !XGetGeometry(x, win, &root, &gx, &gy, &w, &h, &border, &depth)) return {};
        XTranslateCoordinates(x, win, root, 0, 0, &sx, &sy, &child);
        return {sx, sy, sx + static_cast<int>(w), sy + static_cast<int>(h)};
    }
    // The geometry once it has stayed the same for half a second (the window manager and the
    // server carry changes out in their own time), frames presented meanwhile.
    HostRect settled_geometry() {
        HostRect last = real_geometry();
        int same = 0;
        for (int i = 0; i < 150 && same < 10; i++) {
            SDL_Delay(50);
            drain_window_messages();
            present_frame(bitmap, 1);
            const HostRect now = real_geometry();
            same = now.left == last.left && now.top == last.top && now.right == last.right && now.bottom == last.bottom
                       ? same + 1
                       : 0;
            last = now;
        }
        return last;
    }
    // A pixel of the screen, once the server shows the frame there (or the last one read).
    u32 screen_pixel_when(int px, int py, u32 want) {
        u32 got = 0xffffffff;
        for (int attempt = 0; attempt < 100; attempt++) {
            drain_window_messages();
            present_frame(bitmap, 1);
            XSync(x, False);
            XImage *image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                got = static_cast<u32>(XGetPixel(image, 0, 0)) & 0xffffff;
                XDestroyImage(image);
                if (got == want) return got;
            }
            SDL_Delay(20);
        }
        return got;
    }
    // Asks the window manager to maximize the window, as its title-bar button or a pager does:
    // a _NET_WM_STATE message to the root window.
    bool ask_window_manager_to_maximize() {
        const Window win = x_window();
        if (!win) return false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;   // add
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 1;   // from an application
        const bool sent = XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
                                     &e) != 0;
        XFlush(x);
        return sent;
    }
    // The bitmap in pen 1, red.
    void fill_red() {
        for (int y = 0; y < bitmap->height; y++) std::memset(bitmap->line[y], 1, bitmap->width);
        set_palette_entry(1, 0xff, 0x00, 0x00);
    }
};

std::string rect_text(const HostRect &r) {
    return std::to_string(host_rect_width(r)) + "x" + std::to_string(host_rect_height(r)) + " at " +
           std::to_string(r.left) + "," + std::to_string(r.top);
}

TEST_P(X11Window, KnownBitmapAppearsWithItsColoursAtOneAndTwoTimes) {
    open(64, 48, 8, 0);
    // Left half pen 1, right half pen 2, the last 8 rows pen 3.
    for (int y = 0; y < 48; y++)
        for (int xx = 0; xx < 64; xx++)
            static_cast<u8 *>(bitmap->line[y])[xx] = y >= 40 ? 3 : (xx < 32 ? 1 : 2);
    set_palette_entry(1, 0xff, 0x00, 0x00);
    set_palette_entry(2, 0x00, 0xc0, 0x00);
    set_palette_entry(3, 0x20, 0x40, 0xff);
    int cw, ch;
    host_window_client_size(&cw, &ch);
    ASSERT_EQ(cw, 66);   // (width + 2) x (height + 2): scale 1, the image at (1, 1)
    ASSERT_EQ(ch, 50);
    EXPECT_EQ(pixel_when(1, 1, 0xff0000), 0xff0000u);
    EXPECT_EQ(pixel_when(1 + 32, 1, 0x00c000), 0x00c000u);
    EXPECT_EQ(pixel_when(1 + 63, 1 + 47, 0x2040ff), 0x2040ffu);
    EXPECT_EQ(pixel_when(0, 0, 0), 0u);   // the black border

    // A client of twice the size: scale 2, the image at (1, 1) again.
    HostRect r;
    host_window_get_rect(&r);
    host_window_set_rect(HostRect{r.left, r.top, r.left + 130 + host_rect_width(r) - cw,
                                  r.top + 98 + host_rect_height(r) - ch});
    for (int i = 0; i < 100; i++) {
        drain_window_messages();
        host_window_client_size(&cw, &ch);
        if (cw == 130) break;
        SDL_Delay(10);
    }
    ASSERT_EQ(cw, 130);
    EXPECT_EQ(pixel_when(1 + 63, 1, 0xff0000), 0xff0000u);     // pixel 31 doubled
    EXPECT_EQ(pixel_when(1 + 64, 1, 0x00c000), 0x00c000u);     // pixel 32
    EXPECT_EQ(pixel_when(1 + 127, 1 + 95, 0x2040ff), 0x2040ffu);
    EXPECT_EQ(pixel_when(1 + 10, 1 + 79, 0xff0000), 0xff0000u);  // row 39 doubled
    EXPECT_EQ(pixel_when(1 + 10, 1 + 80, 0x2040ff), 0x2040ffu);  // row 40
}

// Full screen covers the whole screen on every drawing path, with or without a window manager:
// the window itself and the picture in it, drawn for that size.
TEST_P(X11Window, FullScreenCoversTheScreenOnEveryDrawingPath) {
    struct Case {
        int ddraw, hwstretch;
        HostRect image;   // where the picture lies on the screen
    };
    const Case cases[] = {
        {0, 0, {128, 24, 128 + 768, 24 + 720}},   // drawn in the window at 3 x 3, centred
        {1, 0, {128, 24, 128 + 768, 24 + 720}},   // into the display surface at 3 x 3
        {1, 1, {0, 0, 1024, 768}},                // stretched onto the whole screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "ddraw " << c.ddraw << " hwstretch " << c.hwstretch);
        window = 0;
        ddraw = c.ddraw;
        hwstretch = c.hwstretch;
        open();
        fill_red();
        const HostRect r = settled_geometry();
        EXPECT_EQ(rect_text(r), "1024x768 at 0,0");
        EXPECT_EQ(screen_pixel_when(512, 384, 0xff0000), 0xff0000u);
        EXPECT_EQ(screen_pixel_when(c.image.right - 8, c.image.bottom - 8, 0xff0000), 0xff0000u);
        if (c.image.left > 0) {
            EXPECT_EQ(screen_pixel_when(c.image.left - 8, 384, 0), 0u);   // black around
        }
        close_all();
    }
}

// Full screen asked for again while it holds (as the display surfaces' start asks after the
// switch) is left as it is: the window is neither moved nor sized, and its state at the window
// manager does not change.
TEST_P(X11Window, FullScreenAskedForAgainWhileItHoldsIsLeftAsItIs) {
    ddraw = hwstretch = 1;
    window = 1;
    open();
    fill_red();
    settled_geometry();
    switch_window_full_screen();
    ASSERT_EQ(window, 0);
    ASSERT_EQ(rect_text(settled_geometry()), "1024x768 at 0,0");
    XSelectInput(x, x_window(), StructureNotifyMask | PropertyChangeMask);
    XSync(x, True);   // what came before
    host_window_set_full_screen(1);
    EXPECT_EQ(rect_text(settled_geometry()), "1024x768 at 0,0");
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    std::vector<std::string> changes;
    while (XPending(x)) {
        XEvent e;
        XNextEvent(x, &e);
        if (e.type == ConfigureNotify)
            changes.push_back("configured " + std::to_string(e.xconfigure.width) + "x" +
                              std::to_string(e.xconfigure.height) + " at " + std::to_string(e.xconfigure.x) + "," +
                              std::to_string(e.xconfigure.y));
        else if (e.type == PropertyNotify && e.xproperty.atom == state)
            changes.push_back("state changed");
    }
    EXPECT_TRUE(changes.empty()) << testing::PrintToString(changes);
    close_all();
}

// Alt+Enter back from a full-screen start gives the window that a start in a window gives, and
// every round trip through full screen after it gives that window back, of the same size at the
// same place (a frame that the window manager adds is neither lost nor added again).
TEST_P(X11Window, FullScreenRoundTripsGiveBackTheWindowOfAWindowStart) {
    maximize = 1;
    for (const int surfaces : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "ddraw " << surfaces);
        ddraw = hwstretch = surfaces;
        window = 1;
        open();
        fill_red();
        const HostRect started = settled_geometry();
        close_all();

        window = 0;
        open();
        fill_red();
        settled_geometry();
        for (int round = 0; round < 4; round++) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            if (round > 0) {
                switch_window_full_screen();
                EXPECT_EQ(window, 0);
                EXPECT_EQ(rect_text(settled_geometry()), "1024x768 at 0,0");
            }
            switch_window_full_screen();
            EXPECT_EQ(window, 1);
            const HostRect back = settled_geometry();
            EXPECT_EQ(rect_text(back), rect_text(started));
            // The picture fills the window's middle.
            EXPECT_EQ(screen_pixel_when((back.left + back.right) / 2, (back.top + back.bottom) / 2, 0xff0000),
                      0xff0000u);
        }
        close_all();
    }
}

// The window manager's maximize (the message that its title-bar button and pagers send) is the
// program's maximize: the window gets the aspect rule's rectangle, where the window manager would
// stretch it over the whole work area, and a second one does what the program's second maximize
// does (back to the window of before when the first filled the work area one way).
TEST_P(X11Window, AMaximizeFromTheWindowManagerIsTheProgramsOwn) {
    if (!GetParam()) GTEST_SKIP() << "only a window manager maximizes";
    maximize = 0;
    std::string stretched_maximized;   // the stretched window's size maximized: "WxH"
    for (const int surfaces : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "ddraw " << surfaces);
        // The window at the start and after each of two maximizes, by the program itself or by
        // the window manager.
        auto geometries = [&](bool by_window_manager) {
            ddraw = hwstretch = surfaces;
            window = 1;
            open();
            fill_red();
            std::vector<std::string> seen{rect_text(settled_geometry())};
            for (int i = 0; i < 2; i++) {
                if (by_window_manager)
                    EXPECT_TRUE(ask_window_manager_to_maximize());
                else
                    maximize_window();
                seen.push_back(rect_text(settled_geometry()));
                EXPECT_EQ(host_window_maximized(), 0);   // not held by the window manager
            }
            close_all();
            return seen;
        };
        const std::vector<std::string> own = geometries(false);
        ASSERT_EQ(own.size(), 3u);
        if (surfaces) {
            // Stretched: the rule's 4:3 on this screen as high as the work area, then back.
            int w = 0, h = 0;
            ASSERT_EQ(std::sscanf(own[1].c_str(), "%dx%d", &w, &h), 2);
            EXPECT_NEAR(double(w) / h, 4.0 / 3.0, 0.002) << own[1];
            EXPECT_EQ(own[2], own[0]);
            stretched_maximized = own[1].substr(0, own[1].find(' '));
        } else {
            EXPECT_EQ(own[1].substr(0, 7), "770x722");   // 3 x 3 and the border, and kept
            EXPECT_EQ(own[2], own[1]);
        }
        EXPECT_EQ(geometries(true), own);
    }
    // A window that the user moved, or sized, is maximized from there, and comes back there.
    ddraw = hwstretch = 1;
    open();
    fill_red();
    const HostRect started = settled_geometry();
    for (const bool sized : {false, true}) {
        SCOPED_TRACE(sized ? "sized" : "moved");
        if (sized)   // by its bottom-right corner: the window keeps its place
            XResizeWindow(x, x_window(), host_rect_width(started) + 90, host_rect_height(started) + 40);
        else
            XMoveWindow(x, x_window(), started.left + 40, started.top + 30);
        const std::string now = rect_text(settled_geometry());
        ASSERT_NE(now, rect_text(started));
        ASSERT_TRUE(ask_window_manager_to_maximize());
        const std::string maximized = rect_text(settled_geometry());
        EXPECT_NE(maximized, now);
        EXPECT_EQ(maximized.substr(0, maximized.find(' ')), stretched_maximized) << maximized;
        ASSERT_TRUE(ask_window_manager_to_maximize());
        EXPECT_EQ(rect_text(settled_geometry()), now);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, X11Window, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Openbox" : "None"; });

}  // namespace

// SDL and Xlib keep allocations for the life of the process.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
