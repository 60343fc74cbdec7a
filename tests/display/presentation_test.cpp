// Frame presentation on the headless window under the virtual clock: when frames are shown,
// the speed, the automatic frame skip, the frame limit, the speed text and the video keys.
#include "display/display_fixture.h"
#include "input/inptport.h"
#include "input/input.h"

#include <cstring>
#include <vector>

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
    // The whole tables: which frames of the cycle each level skips, and how many frame times
    // each drawn frame stands for.
    static const char *const skipped[12] = {
        "............", "...........x", ".....x.....x", "...x...x...x", "..x..x..x..x", ".x..x.x..x.x",
        ".x.x.x.x.x.x", ".x.xx.x.xx.x", ".xx.xx.xx.xx", ".xxx.xxx.xxx", ".xxxxx.xxxxx", ".xxxxxxxxxxx",
    };
    static const u8 weights[12][12] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
        {2, 1, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0}, {2, 1, 1, 0, 2, 1, 1, 0, 2, 1, 1, 0},
        {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0}, {2, 0, 2, 1, 0, 2, 0, 2, 1, 0, 2, 0},
        {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}, {2, 0, 2, 0, 0, 3, 0, 2, 0, 0, 3, 0},
        {3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}, {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0},
        {6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int level = 0; level < 12; level++)
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(frame_skip_table[level][i], skipped[level][i] == 'x' ? 1 : 0) << level << " " << i;
            EXPECT_EQ(frame_weight_table[level][i], weights[level][i]) << level << " " << i;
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

// A close reaches the run as Escape pressed afresh on every other frame, however often a frame
// tests it, until the run's own shutdown closes the window.
TEST_F(Presentation, ACloseIsAnEscapePressEveryOtherFrameUntilTheShutdown) {
    open();
    const u32 escape = 0x01 | 0x1b << 8 | 0x1b << 16;
    PlatformEvent close{};
    close.kind = PLATFORM_EVENT_CLOSE;
    platform_post_event(close);
    frame();
    ASSERT_EQ(force_escape, 1);
    std::vector<int> seen;
    for (int i = 0; i < 6; i++) {
        const int down = osd_key_down(escape) != 0;
        for (int t = 0; t < i % 3; t++) EXPECT_EQ(osd_key_down(escape) != 0, down) << "frame " << i;
        seen.push_back(down);
        frame();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(main_window_exists(), 1);   // the window stays until the normal shutdown
    osd_teardown_display();
    osd_release_bitmap(bitmap);
    bitmap = nullptr;
    EXPECT_EQ(main_window_exists(), 0);
}

// The throttle sleeps through most of each frame's wait and keeps only a margin, measured from
// how late the sleeps wake, for the wait on the cycle counter: frames are never shown early, and
// once the margin is known not later than a few reads of the counter either.
TEST_F(Presentation, ThrottleSleepsUntilShortlyBeforeEachFrame) {
    open();
    for (s64 overrun : {0, 300, 4000}) {
        fixture_sleep_overrun = overrun;
        const int sleeps = fixture_sleeps;
        const u64 reads = fixture_reads;
        for (int i = 0; i < 36; i++) {
            const int index = frame_cycle_index;
            frame();
            const s64 due = cycle_target_ticks + static_cast<s64>(index * 1000000 / 60.0);
            const s64 shown = static_cast<s64>(fixture_ticks);
            EXPECT_GE(shown, due) << overrun << " " << i;
            if (i >= 12) {
                EXPECT_LE(shown, due + 20) << overrun << " " << i;
            }
        }
        EXPECT_GE(fixture_sleeps - sleeps, 35) << overrun;   // the first frame after the open waits for nothing
        // The wait on the counter is the margin, not the frame: 16,667 reads a frame when spinning.
        EXPECT_LT(fixture_reads - reads, 36u * (static_cast<u64>(overrun) + 100)) << overrun;
    }
    EXPECT_EQ(speed_percent, 100);
}

// The gamma starts at the option: a grey of 128 shows as 64 at 0.5 and as 180 at 2.0.
TEST_F(Presentation, GammaStartsAtTheGammaOption) {
    const struct {
        float option;
        u32 shown;
    } cases[] = {{0.5f, 0x404040}, {1.0f, 0x808080}, {2.0f, 0xb4b4b4}};
    for (const auto &c : cases) {
        gamma_option = c.option;
        open();
        EXPECT_FLOAT_EQ(osd_current_gamma(), c.option);
        const u8 grey[3] = {128, 128, 128};
        u32 pen = 0;
        ASSERT_EQ(osd_setup_palette_pens(1, grey, &pen, 1, nullptr, nullptr), 0);
        for (int y = 0; y < 240; y++) std::memset(bitmap->line[y], static_cast<int>(pen), 256);
        frame();
        int w = 0, h = 0;
        const u32 *canvas = host_headless_canvas(&w, &h);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas[(h / 2) * w + w / 2], c.shown) << c.option;
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
    }
    gamma_option = 1.0f;
}

TEST_F(Presentation, NoWindowMeansTheSystemCannotStart) {
    host_headless_fail_create(1);
    EXPECT_EQ(osd_start_system(), 1);
    EXPECT_EQ(osd_open_display(256, 240, 8, 60, 0, 0), 1);
}

}  // namespace
