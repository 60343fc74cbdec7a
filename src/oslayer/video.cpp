// Frame presentation: the 12-frame cycle, throttle, speed, automatic frame skip, speed text
// and the video keys.
#include "oslayer/video.h"

#include <cstdio>
#include <cstring>

#include "oslayer/config.h"
#include "oslayer/dinput.h"
#include "core/driver.h"
#include "input/inptport.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/events.h"
#include "oslayer/screen.h"
#include "oslayer/ticker.h"
#include "core/timer.h"
#include "ui/usrintrf.h"
#include "oslayer/window.h"
#include "core/run.h"

// Times, draws and measures frames in cycles of 12. osd_open_display clamps the options and asks
// for a throttle reset; after that osd_finish_frame runs once per frame, and on frames that the
// skip table leaves in it goes through throttle_and_present, which waits, measures, draws the
// speed text, updates the colours and presents. The cycle index is shared by both tables, the
// throttle and the speed measurement, so it advances only after the frame's drawing and key
// handling. Speed measured at index 0 feeds adjust_autoframeskip, whose new level then selects the
// table row for the following frames.
int video_depth;
double video_fps = 60.0;
int video_attributes;
int video_orientation;
int video_vector;
int video_direct_rgb;

int frame_cycle_index;
// Time at which the last index 0 frame passed the throttle; the next cycle is timed and measured
// from it.
s64 cycle_start_ticks;
// Time at which frame 0 of the current cycle is due; frame i is due i frame times later.
s64 cycle_target_ticks;
int throttle_reset_pending;
int speed_percent = 100;
// Running credit of the automatic frame skip: fast cycles add to it, slow ones subtract, and the
// level moves when it passes 2 or reaches -2.
int frameskip_adjust;
int show_fps;
// Drawn frames for which the speed text still shows after a level change; 0 when no such countdown
// runs.
int fps_show_frames;
int vector_update_count;
int vector_updates_shown;
int vector_second_accumulator;
s64 average_start_ticks, average_end_ticks;
int average_frames;
int last_led_state = -1;
int alt_enter_held;

// Row n skips n of its 12 frames, spread out over the cycle. Column 0 is 0 in every row: the speed
// measurement and the start of the next cycle happen only when frame 0 is drawn.
const u8 frame_skip_table[12][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1},
    {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}, {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// A drawn frame counts itself and the skipped frames just before it, wrapping round the cycle: in
// row 3 frame 0 follows skipped frame 11 and weighs 2. Each row adds up to 12, so the two tables
// must be changed together.
const u8 frame_weight_table[12][12] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {2, 1, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0}, {2, 1, 1, 0, 2, 1, 1, 0, 2, 1, 1, 0},
    {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0}, {2, 0, 2, 1, 0, 2, 0, 2, 1, 0, 2, 0},
    {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}, {2, 0, 2, 0, 0, 3, 0, 2, 0, 0, 3, 0},
    {3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}, {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0},
    {6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The text drawer of the user interface; this default draws nothing until the UI's own
// definition replaces it at link time.
__attribute__((weak)) void ui_draw_text_at(PixelBitmap *, const char *, int, int) {}

namespace {
// The frame level in range, whatever the option holds (the option table allows 12).
int skip_level() { return frameskip < 0 ? 0 : (frameskip > 11 ? 11 : frameskip); }

// Frame times as 64-bit tick counts, truncated toward zero.
s64 frame_ticks(double frames) { return static_cast<s64>(static_cast<double>(tick_rate) * frames / video_fps); }

// How much the throttle's sleeps overrun what they ask for, in ticks. The throttle sleeps until
// this much before a frame's time and waits on the cycle counter only for the rest. Every sleep
// measures its overrun: a longer one raises the margin at once, shorter ones lower it by a
// sixteenth of the difference each (a tick at least); it is kept within half a frame time.
s64 sleep_margin_ticks;

// Returns once the cycle counter has reached the target.
void wait_until_ticks(s64 target) {
    // Loops because one sleep may fall short of the target: sleep_ticks, for one, sleeps at most a
    // second.
    for (;;) {
        const s64 before = static_cast<s64>(tick_reader());
        const s64 asked = target - before - sleep_margin_ticks;
        if (asked <= 0) break;
        tick_sleep(asked);
        const s64 over = static_cast<s64>(tick_reader()) - before - asked;
        const s64 late = over > 0 ? over : 0;
        if (late > sleep_margin_ticks) {
            sleep_margin_ticks = late;
        } else if (late < sleep_margin_ticks) {
            // at least a tick, or coarse ticks (the millisecond clock) would never come down
            const s64 down = (sleep_margin_ticks - late) / 16;
            sleep_margin_ticks -= down > 0 ? down : 1;
        }
        const s64 limit = frame_ticks(0.5);
        if (sleep_margin_ticks > limit) sleep_margin_ticks = limit;
    }
    // Comparing the difference with zero spins out what the margin left over, and returns at once
    // when the target has already passed.
    while (static_cast<s64>(tick_reader()) - target < 0) {
    }
}
}  // namespace

void video_reset_state() {
    frame_cycle_index = 0;
    cycle_start_ticks = cycle_target_ticks = 0;
    throttle_reset_pending = 0;
    speed_percent = 100;
    frameskip_adjust = 0;
    show_fps = fps_show_frames = 0;
    vector_update_count = vector_updates_shown = vector_second_accumulator = 0;
    average_start_ticks = average_end_ticks = 0;
    average_frames = 0;
    last_led_state = -1;
    alt_enter_held = 0;
    sleep_margin_ticks = 0;
}

int osd_open_display(int width, int height, int depth, int, int attributes, int orientation) {
    error_log_printf("width %d, height %d depth %d\n", width, height, depth);
    video_depth = depth == 15 ? 16 : depth;
    video_attributes = attributes;
    video_orientation = orientation;
    // The rate must stay above zero, since frame_ticks divides by it.
    video_fps = (Machine && Machine->config && Machine->config->frame_rate > 0) ? Machine->config->frame_rate : 60.0;
    gamma_table_dirty = 1;
    // No real LED state equals -1, so the first finished frame sends the lights.
    last_led_state = -1;
    brightness_factor = 1.0f;
    pause_dim_factor = 1.0f;
    // The gamma starts at the option (0.5 to 2.0); the slider changes it from there.
    display_gamma = !(gamma_option >= 0.5f) ? 0.5f : (gamma_option > 2.0f ? 2.0f : gamma_option);
    if (frameskip < 0) frameskip = 0;
    if (frameskip > 11) frameskip = 11;
    video_vector = attributes & VF_VECTOR ? 1 : 0;
    video_direct_rgb = attributes & VF_DIRECT_RGB ? 1 : 0;
    if (dirty && !(attributes & VF_DIRTY_SUPPORT)) dirty = 0;
    if (display_setup(width, height, video_depth, attributes, orientation) != 0) return 1;
    display_visible_area = ClipRect{0, 0, 0, 0};
    display_visible_width = display_visible_height = 1;
    error_log_printf("set visible area %d-%d %d-%d\n", 0, 0, 0, 0);
    ui_area_set(0, 0, 0, 0);
    // Makes the first frame restart the clock, so that time spent before it does not count as lag.
    throttle_reset_pending = 1;
    // Each run measures its own speed and counts its own frames.
    average_frames = 0;
    average_start_ticks = average_end_ticks = 0;
    return 0;
}

// Uses the counters gathered by throttle_and_present; nothing is printed when no frame was
// counted.
void osd_teardown_display() {
    window_close();
    if (average_frames != 0) {
        const s64 span = average_end_ticks - average_start_ticks;
        // A measurement that spans no ticks has no rate to print.
        if (span > 0)
            std::printf("Average FPS: %f (%d frames)\n",
                        static_cast<double>(tick_rate) / static_cast<double>(span) * average_frames, average_frames);
    }
    screen_release_pens();
}

// Reads the same table cell that osd_finish_frame will test, as the index moves only at the end of
// that call.
int osd_will_skip_frame() { return frame_skip_table[skip_level()][frame_cycle_index]; }

void osd_finish_frame(PixelBitmap *bitmap, PixelBitmap *debugger_bitmap, int led_bits) {
    if (led_bits != last_led_state) {
        last_led_state = led_bits;
        set_keyboard_leds(led_bits);
    }
    if (throttle_reset_pending) {
        // Pretends the previous cycle began 12 frame times ago, so at index 0 the target comes out
        // as now and the frame is not held back.
        cycle_start_ticks = static_cast<s64>(tick_reader()) - frame_ticks(12.0);
        throttle_reset_pending = 0;
    }
    // Based on when the last cycle really started, so a late cycle moves the schedule instead of
    // leaving a debt to catch up.
    if (frame_cycle_index == 0) cycle_target_ticks = cycle_start_ticks + frame_ticks(12.0);
    // A skipped frame does not wait either; the next drawn frame waits for its own place in the
    // cycle and so covers the skipped time.
    if (frame_skip_table[skip_level()][frame_cycle_index] == 0) throttle_and_present(bitmap);
    if (debugger_bitmap) debugger_display_update(debugger_bitmap);
    handle_video_ui_keys();
    frame_cycle_index = (frame_cycle_index + 1) % 12;
    drain_window_messages();
    dinput_poll_devices();
}

void throttle_and_present(PixelBitmap *bitmap) {
    if (throttle && !syncrefresh) wait_until_ticks(cycle_target_ticks + frame_ticks(frame_cycle_index));
    const s64 now = static_cast<s64>(tick_reader());

    // Zero means that averaging has not begun. The frame that sets the start is not counted,
    // because it opens the first interval.
    if (average_start_ticks == 0) {
        if (scheduler_time_now() > 1.0) average_start_ticks = now;
    } else {
        // With frames_to_run at 100 this fires when 98 are counted: the current frame is the 99th,
        // and the uncounted starting frame makes 100.
        if (average_frames + 2 == frames_to_run) force_escape = 1;
        average_frames++;
        average_end_ticks = now;
    }

    if (frame_cycle_index == 0) {
        const s64 elapsed = now - cycle_start_ticks;
        // q is the tick count that stands for one percent. At 1,000,000 ticks per second and 60
        // fps, a cycle of 250,000 ticks gives q = 12,500 and a speed of 80; the ideal 200,000
        // gives 10,000 and 100.
        const s64 q = static_cast<s64>(static_cast<double>(elapsed) * video_fps / 1200.0);
        // A cycle shorter than 1200 / fps ticks measures no speed: it keeps the last one.
        if (q > 0) speed_percent = static_cast<int>((tick_rate + q / 2) / q);
        cycle_start_ticks = now;
    }

    // Counts game time in frames, skipped ones included, so the vector count is taken over about
    // one game second at any skip level. The remainder is carried over.
    vector_second_accumulator += frame_weight_table[skip_level()][frame_cycle_index];
    if (vector_second_accumulator >= static_cast<int>(video_fps)) {
        vector_second_accumulator -= static_cast<int>(video_fps);
        vector_updates_shown = vector_update_count;
        vector_update_count = 0;
    }

    // The text goes into the bitmap itself, so it has to be drawn before the bitmap is presented.
    if (show_fps || fps_show_frames) draw_speed_text(bitmap);
    if (gamma_table_dirty) refresh_gamma_table();
    if (pens_dirty) {
        if (bitmap && bitmap->depth == 8) {
            pens_dirty = 0;
            push_changed_pens();
        } else if (bitmap && (bitmap->depth == 15 || bitmap->depth == 16)) {
            pens_dirty = 0;
            update_pen_lookups();
        } else {
            pens_dirty = 0;
        }
    }
    present_current_frame(bitmap);
    // Cleared only after the blitters have used it as their dirty map; marks made during skipped
    // frames stay until the next drawn one.
    if (dirty) std::memset(dirty_grid, 0, sizeof dirty_grid);
    // Only at index 0 is the speed fresh, and without the throttle it would not show whether the
    // machine keeps up.
    if (throttle && autoframeskip && frame_cycle_index == 0) adjust_autoframeskip();
}

void adjust_autoframeskip() {
    const int s = speed_percent;
    if (s >= 100) {
        // Starting from 0, the third cycle at full speed lowers the level by one.
        if (++frameskip_adjust > 2) {
            frameskip_adjust = 0;
            if (frameskip > 0) frameskip--;
        }
        return;
    }
    // Well below speed the step grows: 79% takes off 2, which is one level from a credit of 0, and
    // 60% takes off 6, which is three. From 80 to 99% it takes two slow cycles per level, and
    // levels above 7 are left alone.
    if (s <= 79)
        frameskip_adjust -= (90 - s) / 5;
    else if (frameskip <= 7)
        frameskip_adjust -= 1;
    while (frameskip_adjust <= -2) {
        frameskip_adjust += 2;
        if (frameskip < 11) frameskip++;
    }
}

void format_speed_text(char *out, size_t size) {
    const int f = skip_level();
    // Drawn share of the cycle times rate times speed, rounded: level 3 at 60 fps and 80% gives 9
    // * 60 * 80 / 1200 = 36.
    const int frames = static_cast<int>(((12 - f) * video_fps * speed_percent + 600.0) / 1200.0);
    const int rate = static_cast<int>(video_fps + 0.5);
    std::snprintf(out, size, "%s%2d%4d%%%4d/%d fps", autoframeskip ? "auto" : "fskp", f, speed_percent, frames, rate);
}

void draw_speed_text(PixelBitmap *bitmap) {
    char text[64];
    format_speed_text(text, sizeof text);
    const int ui_width = Machine ? Machine->ui_width : 0;
    const int char_width = Machine ? Machine->ui_char_width : 0;
    const int char_height = Machine ? Machine->ui_char_height : 0;
    ui_draw_text_at(bitmap, text, ui_width - static_cast<int>(std::strlen(text)) * char_width, 0);
    if (video_vector) {
        std::snprintf(text, sizeof text, " %d vector updates", vector_updates_shown);
        ui_draw_text_at(bitmap, text, ui_width - static_cast<int>(std::strlen(text)) * char_width, char_height);
    }
    if (fps_show_frames) {
        // Once the countdown ends, a full refresh wipes the text, unless the permanent display
        // still wants it.
        if (--fps_show_frames == 0 && !show_fps) screen_full_refresh();
    }
}

void handle_video_ui_keys() {
    auto after_level_change = [] {
        // Two seconds' worth of frames, but counted down on drawn frames only, so the text stays
        // longer at higher skip levels.
        if (!show_fps) fps_show_frames = static_cast<int>(video_fps * 2);
        average_frames = 0;
    };
    // Steps through auto, 0, 1 up to 11 and back to auto; the decrease key below walks the same
    // ring backwards.
    if (ui_key_newly_down(IPT_UI_FRAMESKIP_INC)) {
        if (autoframeskip) {
            autoframeskip = 0;
            frameskip = 0;
        } else if (frameskip >= 11) {
            autoframeskip = 1;
            frameskip = 0;
        } else {
            frameskip++;
        }
        after_level_change();
    }
    if (ui_key_newly_down(IPT_UI_FRAMESKIP_DEC)) {
        if (autoframeskip) {
            autoframeskip = 0;
            frameskip = 11;
        } else if (frameskip <= 0) {
            autoframeskip = 1;
        } else {
            frameskip--;
        }
        after_level_change();
    }
    if (ui_key_newly_down(IPT_UI_THROTTLE)) {
        throttle = !throttle;
        average_frames = 0;
    }
    if (ui_key_newly_down(IPT_UI_SHOW_FPS)) {
        // While the temporary text is up, the key only dismisses it and leaves show_fps unchanged.
        if (fps_show_frames) {
            fps_show_frames = 0;
            screen_full_refresh();
        } else {
            show_fps = !show_fps;
            if (!show_fps) screen_full_refresh();
        }
    }
    if (code_is_down(KEYCODE_ENTER) && (code_is_down(KEYCODE_LALT) || code_is_down(KEYCODE_RALT))) {
        // Switches once per press; the keys must be let go before the next switch.
        if (!alt_enter_held) switch_window_full_screen();
        alt_enter_held = 1;
    } else {
        alt_enter_held = 0;
    }
}

void present_current_frame(PixelBitmap *bitmap) {
    // A null bitmap may be passed on: present_frame then repeats the last one, or paints black
    // when there is none.
    if (debugger_focus || !main_window_exists()) return;
    present_frame(bitmap, 0);
}

void debugger_display_update(PixelBitmap *) {}
