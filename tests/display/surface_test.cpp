// The full-screen mode score and choice over a scripted mode list, the channel shifts from a
// pixel format and the brightness ramp.
#include <cmath>

#include "display/display_fixture.h"
#include "oslayer/platform/display_modes.h"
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

}  // namespace
