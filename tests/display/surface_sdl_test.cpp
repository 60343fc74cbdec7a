// The surface output over the SDL2 display device with SDL's offscreen driver: in a window and
// in full screen (the window over the whole display) with the program's display mode, frames are
// handled by the surfaces, a new window size is met as lost surfaces, and the shut-down gives the
// desktop its mode back.
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/display_fixture.h"
#include "oslayer/platform/display_surface.h"
#include "oslayer/surface_output.h"

namespace {

class SurfaceSdl : public DisplayFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DisplayFixture::SetUp();
        host_window_use_headless(0);
        display_surface_use_headless(0);
        ddraw = 1;
        switchres = switchbpp = 1;
        triplebuffer = 0;
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        ddraw = switchres = switchbpp = triplebuffer = 0;
        unsetenv("SDL_VIDEODRIVER");
    }
    SDL_Window *sdl_window() { return SDL_GetWindowFromID(host_window_id()); }
};

TEST_F(SurfaceSdl, WindowAndFullScreenDrawThroughTheSurfaces) {
    struct Case {
        int window, hwstretch, triple;
    };
    for (const Case c : {Case{1, 0, 0}, Case{1, 1, 0}, Case{0, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.window << c.hwstretch << c.triple);
        window = c.window;
        hwstretch = c.hwstretch;
        triplebuffer = c.triple;
        open();
        ASSERT_TRUE(directdraw_running());
        EXPECT_EQ(present_with_directdraw(bitmap, 1), 1);
        EXPECT_EQ(present_with_directdraw(bitmap, 0), 1);
        const Uint32 flags = SDL_GetWindowFlags(sdl_window());
        if (!c.window) {
            EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
            EXPECT_EQ(flags & SDL_WINDOW_BORDERLESS, static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
            SDL_Rect bounds;
            ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
            int cw, ch;
            host_window_client_size(&cw, &ch);
            EXPECT_EQ(cw, bounds.w);
            EXPECT_EQ(ch, bounds.h);
            EXPECT_EQ(display_mode_desc.width, display_mode_width);
            EXPECT_EQ(back_surface != nullptr, c.triple != 0);
        } else {
            EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
            // A new client size loses the window's surface: made again, the frame still drawn.
            host_window_set_rect(HostRect{0, 0, 600, 500});
            drain_window_messages();
            EXPECT_EQ(present_with_directdraw(bitmap, 0), 1);
            int cw, ch;
            host_window_client_size(&cw, &ch);
            EXPECT_EQ(display_mode_desc.width, cw);
        }
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
        EXPECT_EQ(dd_object, 0);
    }
}

// With the device's stretch, a frame reaches the window as the stretch surface's pixels (the
// visible area and its one-pixel border), which the renderer scales, not as a copy of the
// screen's size; in a window and in full screen.
TEST_F(SurfaceSdl, AStretchedFrameGoesToTheWindowAtTheStretchSurfacesSize) {
    hwstretch = 1;
    for (const int w : {1, 0}) {
        SCOPED_TRACE(w);
        window = w;
        open();
        ASSERT_TRUE(directdraw_running());
        if (window) host_window_set_rect(HostRect{0, 0, 1024, 768});
        for (int i = 0; i < 3; i++) {
            drain_window_messages();
            ASSERT_EQ(present_with_directdraw(bitmap, i == 0), 1);
            EXPECT_EQ(host_window_uploaded_pixels(), 258L * 242) << "frame " << i;
        }
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
    }
}

TEST_F(SurfaceSdl, AKnownBitmapReachesTheWindowsPixels) {
    // The offscreen driver writes every presented frame to a BMP file in the working folder.
    char folder[] = "/tmp/zovi_surface_sdl_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
    struct Case {
        int window;
        int x0, y0, scale;   // where the image lies in the client area
    };
    for (const Case c : {Case{1, 1, 1, 1}, Case{0, 128, 24, 3}}) {
        SCOPED_TRACE(c.window);
        window = c.window;
        hwstretch = 0;
        open();
        ASSERT_TRUE(directdraw_running());
        // Left half pen 1, right half pen 2, the last 8 rows pen 3.
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 256; x++) static_cast<u8 *>(bitmap->line[y])[x] = y >= 232 ? 3 : (x < 128 ? 1 : 2);
        set_palette_entry(1, 0xff, 0x00, 0x00);
        set_palette_entry(2, 0x00, 0xc0, 0x00);
        set_palette_entry(3, 0x20, 0x40, 0xff);
        for (const auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        ASSERT_EQ(present_with_directdraw(bitmap, 1), 1);
        std::string newest;
        for (const auto &e : std::filesystem::directory_iterator("."))
            if (e.path().extension() == ".bmp" && e.path().string() > newest) newest = e.path().string();
        ASSERT_FALSE(newest.empty());
        SDL_Surface *frame = SDL_LoadBMP(newest.c_str());
        ASSERT_NE(frame, nullptr);
        SDL_Surface *rgb = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(frame);
        ASSERT_NE(rgb, nullptr);
        auto pixel = [rgb](int x, int y) {
            return static_cast<const u32 *>(rgb->pixels)[static_cast<size_t>(y) * rgb->pitch / 4 + x] & 0xffffff;
        };
        const int s = c.scale;
        EXPECT_EQ(pixel(c.x0, c.y0), 0xff0000u);
        EXPECT_EQ(pixel(c.x0 + 128 * s - 1, c.y0), 0xff0000u);
        EXPECT_EQ(pixel(c.x0 + 128 * s, c.y0), 0x00c000u);
        EXPECT_EQ(pixel(c.x0 + 256 * s - 1, c.y0 + 240 * s - 1), 0x2040ffu);
        EXPECT_EQ(pixel(c.x0 - 1, c.y0 - 1), 0u);   // black around the image
        SDL_FreeSurface(rgb);
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
    }
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace

// SDL keeps allocations for the life of the process.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
