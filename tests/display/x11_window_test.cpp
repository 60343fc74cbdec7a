// End to end on a real X window: the test starts its own Xvfb server on a free display
// number, opens the game window through SDL's X11 driver, presents a frame of a known 8-bit
// bitmap and reads the window's pixels back from the server, at 1 x 1 and at 2 x 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display_fixture.h"
#include "fakes/xvfb_server.h"

// Xlib's macros (None, Bool, Status, ...) clash with the test framework's names: its headers
// come last.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class X11Window : public DisplayFixture {
protected:
    XvfbServer server;
    Display *x = nullptr;

    void SetUp() override {
        std::string why;
        if (!server.start(&why)) GTEST_SKIP() << why;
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
};

TEST_F(X11Window, KnownBitmapAppearsWithItsColoursAtOneAndTwoTimes) {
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
    host_window_set_rect(HostRect{r.left, r.top, r.left + 130, r.top + 98});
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

}  // namespace

// SDL and Xlib keep allocations for the life of the process.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
