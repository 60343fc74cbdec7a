// Frame presentation on the headless window under the virtual clock: when frames are shown,
// the speed, the automatic frame skip, the frame limit, the speed text and the video keys.
#include "display/display_fixture.h"
#include "input/inptport.h"
#include "input/input.h"

namespace {

class Presentation : public DisplayFixture {
protected:
    void frame() { osd_finish_frame(bitmap, nullptr, 0); }
};

TEST_F(Presentation, FramesAreShownNoEarlierThanTheirTimeAndTheFirstAtOnce) {
    open();
    const u64 before = fixture_ticks;
    const int updates = host_headless_update_count();
    frame();
    EXPECT_LT(fixture_ticks - before, 1000u);            // no wait for the first frame
    EXPECT_EQ(host_headless_update_count(), updates + 1);
    for (int i = 1; i < 36; i++) {
        const int index = frame_cycle_index;
        frame();
        const s64 due = cycle_target_ticks + static_cast<s64>(index * 1000000 / 60.0);
        EXPECT_GE(static_cast<s64>(fixture_ticks), due) << i;
        EXPECT_EQ(host_headless_update_count(), updates + 1 + i);
    }
    EXPECT_EQ(speed_percent, 100);
}

TEST_F(Presentation, SlowCyclesMeasureHalfSpeedAndRaiseTheSkipLevel) {
    open();
    autoframeskip = 1;
    for (int i = 0; i < 12; i++) frame();     // a first cycle at full speed
    EXPECT_EQ(speed_percent, 100);
    frameskip_adjust = 0;
    for (int i = 0; i < 13; i++) {            // a cycle in which every frame takes two frame times
        fixture_ticks += 33333;
        frame();
    }
    EXPECT_EQ(speed_percent, 50);
    // The cycle that the first slow frame ended measured 85 % (-1); the slow one 50 % (-8).
    EXPECT_EQ(frameskip, 4);
    EXPECT_EQ(frameskip_adjust, -1);
}

TEST_F(Presentation, ShortCycleWithNoThrottleDoesNotFault) {
    open();
    throttle = 0;
    tick_rate = 10;   // 12 frames span less than 1200 / 60 ticks: no speed can be measured
    fixture_step = 0;
    for (int i = 0; i < 30; i++) frame();
    EXPECT_GT(speed_percent, 0);
}

TEST(AutoFrameSkip, RulesByTable) {
    struct Case {
        int speed, level, adjust, level_after, adjust_after;
    };
    const Case cases[] = {
        {100, 3, 0, 3, 1},  {100, 3, 2, 2, 0},  {120, 0, 2, 0, 0},   // good cycles lower the level
        {50, 0, 0, 4, 0},   {79, 2, 0, 3, 0},   {75, 2, 0, 3, -1},  {85, 8, 0, 8, 0},    // 85 above level 7: no change
        {85, 7, -1, 8, 0},  {99, 3, 0, 3, -1},  {10, 10, 0, 11, 0},  // never above 11
    };
    for (const Case &c : cases) {
        speed_percent = c.speed;
        frameskip = c.level;
        frameskip_adjust = c.adjust;
        adjust_autoframeskip();
        EXPECT_EQ(frameskip, c.level_after) << c.speed << " " << c.level;
        EXPECT_EQ(frameskip_adjust, c.adjust_after) << c.speed << " " << c.level;
    }
    frameskip = 0;
    frameskip_adjust = 0;
    speed_percent = 100;
}

TEST_F(Presentation, SkipTableAndLevelTwelve) {
    frameskip = 12;
    open();
    EXPECT_EQ(frameskip, 11);
    int shown = 0;
    for (int i = 0; i < 12; i++) {
        shown += osd_will_skip_frame() ? 0 : 1;
        frame();
    }
    EXPECT_EQ(shown, 1);
    for (int level = 0; level < 12; level++) {
        int skipped = 0, weight = 0;
        for (int i = 0; i < 12; i++) {
            skipped += frame_skip_table[level][i];
            weight += frame_weight_table[level][i];
            if (frame_skip_table[level][i]) {
                EXPECT_EQ(frame_weight_table[level][i], 0);
            }
        }
        EXPECT_EQ(skipped, level);
        EXPECT_EQ(weight, 12);
        EXPECT_EQ(frame_skip_table[level][0], 0);
    }
}

TEST_F(Presentation, FrameLimitEndsTheRunAndAverageIsPrinted) {
    for (int limit : {1, 2, 5}) {
        displayfakes::emulated_time = 0.5;
        video_reset_state();
        force_escape = 0;
        frames_to_run = limit;
        if (!bitmap) open();
        throttle = 0;
        frame();
        frame();
        EXPECT_EQ(average_start_ticks, 0);     // not before 1 s of emulated time
        displayfakes::emulated_time = 1.5;
        frame();                               // starts the measurement, not counted
        int frames_until_escape = 0;
        for (int i = 0; i < 10 && !force_escape; i++, frames_until_escape++) frame();
        if (limit == 1) {
            EXPECT_EQ(force_escape, 0);
        } else {
            EXPECT_EQ(frames_until_escape, limit - 1) << limit;
        }
    }
    testing::internal::CaptureStdout();
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    bitmap = nullptr;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Average FPS: "), std::string::npos);
}

TEST_F(Presentation, SpeedTextFormatAndPlace) {
    open();
    char text[64];
    format_speed_text(text, sizeof text);
    EXPECT_STREQ(text, "fskp 0 100%  60/60 fps");
    autoframeskip = 1;
    frameskip = 3;
    speed_percent = 50;
    format_speed_text(text, sizeof text);
    EXPECT_STREQ(text, "auto 3  50%  23/60 fps");
    autoframeskip = 0;
    frameskip = 0;
    speed_percent = 100;
    Machine->ui_width = 256;
    Machine->ui_char_width = 6;
    show_fps = 1;
    frame();
    ASSERT_EQ(displayfakes::texts.size(), 1u);
    EXPECT_EQ(displayfakes::text_x[0], 256 - 22 * 6);
}

TEST_F(Presentation, VideoKeys) {
    open();
    // Frameskip Inc: 11 becomes automatic, with the text shown for two seconds of frames.
    frameskip = 11;
    displayfakes::ui_keys_newly_down = {IPT_UI_FRAMESKIP_INC};
    handle_video_ui_keys();
    EXPECT_EQ(autoframeskip, 1);
    EXPECT_EQ(frameskip, 0);
    EXPECT_EQ(fps_show_frames, 120);
    // Frameskip Dec while automatic: level 11.
    displayfakes::ui_keys_newly_down = {IPT_UI_FRAMESKIP_DEC};
    handle_video_ui_keys();
    EXPECT_EQ(autoframeskip, 0);
    EXPECT_EQ(frameskip, 11);
    // Throttle toggles.
    displayfakes::ui_keys_newly_down = {IPT_UI_THROTTLE};
    handle_video_ui_keys();
    EXPECT_EQ(throttle, 0);
    // Show FPS while the temporary text is up only removes it; again turns the text on.
    displayfakes::ui_keys_newly_down = {IPT_UI_SHOW_FPS};
    handle_video_ui_keys();
    EXPECT_EQ(fps_show_frames, 0);
    EXPECT_EQ(show_fps, 0);
    EXPECT_EQ(displayfakes::full_refreshes, 1);
    handle_video_ui_keys();
    EXPECT_EQ(show_fps, 1);
    // Alt+Enter toggles full screen once per hold.
    displayfakes::ui_keys_newly_down.clear();
    displayfakes::codes_down = {KEYCODE_ENTER, KEYCODE_LALT};
    handle_video_ui_keys();
    handle_video_ui_keys();
    EXPECT_EQ(host_headless_full_screen(), 1);
    EXPECT_EQ(window, 0);
    displayfakes::codes_down = {KEYCODE_LALT};
    handle_video_ui_keys();
    displayfakes::codes_down = {KEYCODE_ENTER, KEYCODE_RALT};
    handle_video_ui_keys();
    EXPECT_EQ(host_headless_full_screen(), 0);
    EXPECT_EQ(window, 1);
}

TEST_F(Presentation, CloseSetsForceEscapeAndTheRunGoesOn) {
    open();
    PlatformEvent close{};
    close.kind = PLATFORM_EVENT_CLOSE;
    platform_post_event(close);
    frame();
    EXPECT_EQ(force_escape, 1);
    EXPECT_EQ(main_window_exists(), 1);   // the window stays until the normal shutdown
    frame();
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    bitmap = nullptr;
    EXPECT_EQ(main_window_exists(), 0);
}

TEST_F(Presentation, NoWindowMeansTheSystemCannotStart) {
    host_headless_fail_create(1);
    EXPECT_EQ(osd_start_system(), 1);
    EXPECT_EQ(osd_open_display(256, 240, 8, 60, 0, 0), 1);
}

}  // namespace
