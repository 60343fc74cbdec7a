// The full-screen mode score and choice over a scripted mode list, the channel shifts from a
// pixel format and the brightness ramp; a stretching copy onto the screen's surface, as shown and
// as its memory holds it.
#include <cmath>

#include "display/display_fixture.h"
#include "oslayer/platform/display_modes.h"
#include "oslayer/platform/display_surface.h"
#include "oslayer/surface_output.h"

namespace {

class Surfaces : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        surface_screen_width = 256;
        surface_screen_height = 240;
        surface_screen_depth = 8;
        video_fps = 60.0;
        video_attributes = 0;
        refresh = matchrefresh = 0;
    }
    void TearDown() override {
        host_display_modes_script(nullptr, 0);
        DisplayFixture::TearDown();
    }
};

TEST_F(Surfaces, WorkedScores) {
    EXPECT_NEAR(score_display_mode(320, 240, 8, 0), (100.0 / 65 + 10 + 0.1 / 61) / 111, 1e-9);
    EXPECT_NEAR(score_display_mode(640, 480, 8, 0), (100.0 / 625 + 10 + 0.1 / 61) / 111, 1e-9);
    EXPECT_NEAR(score_display_mode(320, 240, 16, 0), (100.0 / 65 + 7.5 + 0.1 / 61) / 111, 1e-9);
    EXPECT_NEAR(score_display_mode(320, 240, 8, 0), 0.1040, 5e-5);
    EXPECT_EQ(score_display_mode(200, 240, 8, 0), 0.0);   // smaller than the screen
    hwstretch = 1;
    EXPECT_EQ(score_display_mode(640, 480, 15, 0), 0.0);   // 15 bits or fewer with stretching
    EXPECT_GT(score_display_mode(640, 480, 16, 0), 0.0);
    EXPECT_EQ(score_display_mode(640, 480, 8, 0), 0.0);
    EXPECT_GT(score_display_mode(640, 480, 32, 0), 0.0);
    hwstretch = 0;
    refresh = 60;
    EXPECT_EQ(score_display_mode(320, 240, 8, 75), 0.0);
    EXPECT_GT(score_display_mode(320, 240, 8, 0), 0.0);
    refresh = 0;
    resolution_width = 640;
    resolution_height = 480;
    EXPECT_EQ(score_display_mode(320, 240, 8, 0), 0.0);
    EXPECT_GT(score_display_mode(640, 480, 8, 0), 0.0);
    resolution_depth = 16;
    EXPECT_EQ(score_display_mode(640, 480, 8, 0), 0.0);
    EXPECT_GT(score_display_mode(640, 480, 16, 0), 0.0);
}

TEST_F(Surfaces, ChoiceOverAModeList) {
    const std::vector<HostDisplayMode> modes = {
        {640, 480, 8, 60}, {320, 240, 16, 60}, {320, 240, 8, 60}, {320, 240, 8, 75}, {1920, 1080, 32, 60},
    };
    host_display_modes_script(&modes, 0);
    ASSERT_EQ(choose_display_mode(), 0);
    EXPECT_EQ(best_mode.width, 320);   // the smallest mode that holds the screen
    EXPECT_EQ(best_mode.bits, 8);
    EXPECT_EQ(best_mode.refresh, 0);   // scored without refresh rates
    // Two equal modes: the first one listed wins.
    const std::vector<HostDisplayMode> twins = {{320, 240, 8, 60}, {320, 240, 8, 75}};
    matchrefresh = 0;
    host_display_modes_script(&twins, 0);
    ASSERT_EQ(choose_display_mode(), 0);
    EXPECT_EQ(best_mode.width, 320);
    // A failing enumeration keeps no winner and says so.
    host_display_modes_script(nullptr, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(choose_display_mode(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error enumerating modes: 00000001\n");
    EXPECT_EQ(best_mode.width, 0);
}

TEST_F(Surfaces, PixelShapeShiftsAndRamp) {
    mode_pixel_shape = 1.0;
    set_mode_pixel_shape(1920, 1080);
    EXPECT_EQ(mode_pixel_shape, 1.0);
    set_mode_pixel_shape(1280, 1024);
    EXPECT_DOUBLE_EQ(mode_pixel_shape, 0.9375);
    mode_pixel_shape = 1.0;

    set_channel_shifts(16, 0xf800, 0x07e0, 0x001f);
    EXPECT_EQ(channel_shifts.red_pos16, 11);
    EXPECT_EQ(channel_shifts.green_pos16, 5);
    EXPECT_EQ(channel_shifts.green_loss, 2);
    EXPECT_EQ(channel_shifts.red_loss, 3);
    set_channel_shifts(32, 0xff, 0xff00, 0xff0000);
    EXPECT_EQ(channel_shifts.red_pos32, 0);
    EXPECT_EQ(channel_shifts.blue_pos32, 16);
    channel_shifts = {3, 3, 3, 10, 5, 0, 16, 8, 0};

    u16 ramp[256];
    build_brightness_ramp(2.0f, ramp);
    EXPECT_EQ(ramp[127], static_cast<u16>(static_cast<int>(127 / 255.0 * 2.0 * 65535)));
    EXPECT_EQ(ramp[128], 65535);
    EXPECT_EQ(ramp[255], 65535);
    EXPECT_EQ(ramp[0], 0);
}

// A stretch onto the primary is shown scaled; a fill over part of it, a lock and a fill over all
// of it meet the stretched pixels in memory as a copy made at once would have left them.
TEST_F(Surfaces, AStretchOntoTheScreenIsShownAndReadAsIfCopiedAtOnce) {
    display_surface_use_headless(1);
    surface_headless_reset();
    ASSERT_EQ(osd_start_system(), 0);
    ASSERT_EQ(surface_device_open(), SURFACE_OK);
    ASSERT_EQ(surface_set_exclusive(1), SURFACE_OK);
    HostSurface *primary = nullptr, *source = nullptr;
    ASSERT_EQ(surface_create_primary(0, &primary), SURFACE_OK);
    ASSERT_EQ(surface_create_offscreen(4, 2, surface_format_of_bits(32), 0, &source), SURFACE_OK);
    const u32 pixels[2][4] = {{0x010101, 0x020202, 0x030303, 0x040404}, {0x050505, 0x060606, 0x070707, 0x080808}};
    SurfaceDesc d{};
    ASSERT_EQ(surface_lock(source, 1, &d), SURFACE_OK);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) static_cast<u32 *>(d.bits)[y * d.pitch / 4 + x] = pixels[y][x];
    surface_unlock(source);
    auto shown_at = [](int x, int y) {
        const SurfaceShownFrame &f = surface_headless_shown().back();
        return f.pixels[static_cast<size_t>(y) * f.width + x];
    };
    // 4 x 2 onto 8 x 4 at (10, 10): each pixel doubled.
    const HostRect dest{10, 10, 18, 14};
    ASSERT_EQ(surface_stretch_blt(primary, dest, source, HostRect{0, 0, 4, 2}, 1), SURFACE_OK);
    ASSERT_EQ(surface_show(primary), SURFACE_OK);
    for (int y = 9; y < 15; y++)
        for (int x = 9; x < 19; x++) {
            const bool inside = x >= 10 && x < 18 && y >= 10 && y < 14;
            EXPECT_EQ(shown_at(x, y), inside ? pixels[(y - 10) / 2][(x - 10) / 2] : 0u) << x << "," << y;
        }
    // A fill over the top-left corner of it paints over that part only.
    ASSERT_EQ(surface_fill(primary, HostRect{0, 0, 12, 12}, 0x00ff00), SURFACE_OK);
    ASSERT_EQ(surface_show(primary), SURFACE_OK);
    EXPECT_EQ(shown_at(11, 11), 0x00ff00u);
    EXPECT_EQ(shown_at(12, 11), pixels[0][1]);
    EXPECT_EQ(shown_at(12, 12), pixels[1][1]);
    // Stretched again, then locked: memory holds it.
    ASSERT_EQ(surface_stretch_blt(primary, dest, source, HostRect{0, 0, 4, 2}, 1), SURFACE_OK);
    ASSERT_EQ(surface_lock(primary, 1, &d), SURFACE_OK);
    EXPECT_EQ(static_cast<u32 *>(d.bits)[10 * d.pitch / 4 + 10], pixels[0][0]);
    EXPECT_EQ(static_cast<u32 *>(d.bits)[13 * d.pitch / 4 + 17], pixels[1][3]);
    EXPECT_EQ(static_cast<u32 *>(d.bits)[11 * d.pitch / 4 + 9], 0x00ff00u);
    surface_unlock(primary);
    // Stretched again and then all filled black: nothing of it is left.
    ASSERT_EQ(surface_stretch_blt(primary, dest, source, HostRect{0, 0, 4, 2}, 1), SURFACE_OK);
    ASSERT_EQ(surface_fill(primary, HostRect{0, 0, d.width, d.height}, 0), SURFACE_OK);
    ASSERT_EQ(surface_show(primary), SURFACE_OK);
    EXPECT_EQ(shown_at(12, 12), 0u);
    surface_device_close();
    display_surface_use_headless(0);
}

}  // namespace
