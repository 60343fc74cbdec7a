// The on-screen sliders: master and channel volume, overclock (with the cheat option),
// brightness and gamma, and for vector games the vector display's flicker and intensity. One is
// shown at a time, in a box near the bottom of the UI area.
#include <cstdio>
#include <cstring>

#include "video/vector.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "input/input.h"
#include "sound/mixer.h"
#include "oslayer/osdepend.h"
#include "oslayer/screen.h"
#include "core/timer.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"

namespace {

// Keeps a table of sliders, each a callback with an argument such as a channel or CPU number, and
// runs one of them by index. ui_sliders_init fills the table from the machine's sound, CPU and
// video setup, so it has to run before the count or a call means anything. A callback applies a
// nonzero increment, reads the setting back and draws it through ui_slider_draw; an increment of 0
// only redraws. The modifier keys are read afresh on each call and change the step size or how
// many channels or CPUs are affected.
typedef void (*SliderCallback)(PixelBitmap *bitmap, int increment, int argument);
struct SliderEntry {
    SliderCallback callback;
    int argument;
};
enum { MAX_SLIDERS = 32, MIXER_CHANNELS = 16 };
SliderEntry slider_table[MAX_SLIDERS];
int slider_count;

// Channel levels captured at the first Alt step, the fixed base from which later Alt steps scale.
// The config pointer tells which game they belong to; null forces a new capture.
int slider_relative_levels[MIXER_CHANNELS];
const MachineConfig *slider_relative_config;

bool shift_held() { return code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT); }
bool control_held() { return code_is_down(KEYCODE_LCONTROL) || code_is_down(KEYCODE_RCONTROL); }
bool alt_held() { return code_is_down(KEYCODE_LALT) || code_is_down(KEYCODE_RALT); }
bool channel_in_use(int channel) { return mixer_query_channel_name(channel) != nullptr; }

void slider_master_volume(PixelBitmap *bitmap, int increment, int) {
    int db = osd_get_attenuation();
    if (increment) {
        db += increment;
        if (db < -32) db = -32;
        if (db > 0) db = 0;
        osd_set_attenuation(db);
    }
    // Read back so that the label and bar show the level the OS layer reports, not the one
    // requested.
    db = osd_get_attenuation();
    char label[64];
    std::snprintf(label, sizeof label, "%s %3ddB", ui_string_lookup(22), db);
    // Maps -32..0 dB to 0..100 percent: -16 dB gives (-1600 + 3200) / 32 = 50. The marker at 100
    // stands for 0 dB.
    ui_slider_draw(bitmap, label, (100 * db + 3200) / 32, 100);
}

// Steps by 5, or by 1 with Control. Alt scales the channels together and takes precedence over
// Shift, which sets them all to one level; with neither key only this channel changes.
void slider_channel_volume(PixelBitmap *bitmap, int increment, int channel) {
    const int step = increment * (control_held() ? 1 : 5);
    if (step) {
        if (alt_held()) {
            if (slider_relative_config != Machine->config) {
                slider_relative_config = Machine->config;
                for (int c = 0; c < MIXER_CHANNELS; c++)
                    slider_relative_levels[c] = mixer_query_level(c);
            }
            const int base = slider_relative_levels[channel];
            // With a base of 50, a current level of 50 and a step of 5, the scale is 1.1, so a
            // channel captured at 80 goes to 88 and one at 20 to 22. Scaling from the captured
            // levels keeps truncation from building up over repeated steps. A base of 0 has no
            // ratio, so the scale stays 1.
            const float scale = base == 0 ? 1.0f
                                          : static_cast<float>(mixer_query_level(channel) + step) / static_cast<float>(base);
            bool fits = true;
            for (int c = 0; c < MIXER_CHANNELS; c++) {
                if (!channel_in_use(c))
                    continue;
                int level = static_cast<int>(static_cast<float>(slider_relative_levels[c]) * scale);
                if (level < 0 || level > 100)
                    fits = false;
            }
            // All or nothing: if one channel in use would leave 0-100, no level moves, since
            // clamping it alone would spoil the balance between channels.
            if (fits)
                for (int c = 0; c < MIXER_CHANNELS; c++)
                    mixer_assign_level(c, static_cast<int>(static_cast<float>(slider_relative_levels[c]) * scale));
        } else {
            // An absolute change makes the captured balance stale, so the next Alt step captures
            // again.
            slider_relative_config = nullptr;
            int level = mixer_query_level(channel) + step;
            if (level < 0) level = 0;
            if (level > 100) level = 100;
            if (shift_held())
                for (int c = 0; c < MIXER_CHANNELS; c++)
                    mixer_assign_level(c, level);
            else
                mixer_assign_level(channel, level);
        }
    }
    const int level = mixer_query_level(channel);
    char label[128];
    if (alt_held())
        std::snprintf(label, sizeof label, "%s %s %3d%%", ui_string_lookup(24), ui_string_lookup(23), level);
    else if (shift_held())
        std::snprintf(label, sizeof label, "%s %s %3d%%", ui_string_lookup(24), ui_string_lookup(22), level);
    else {
        const char *name = mixer_query_channel_name(channel);
        std::snprintf(label, sizeof label, "%s %s %3d%%", name ? name : "", ui_string_lookup(22), level);
    }
    ui_slider_draw(bitmap, label, level, mixer_query_default_level(channel));
}

void slider_overclock(PixelBitmap *bitmap, int increment, int cpu) {
    if (increment) {
        const double step = increment * (control_held() ? 0.01 : 0.05);
        double factor = scheduler_clock_scale(cpu) + step;
        // The lower bound keeps the clock scale above zero; the upper one is twice normal speed.
        if (factor < 0.01) factor = 0.01;
        if (factor > 2.0) factor = 2.0;
        if (shift_held())
            for (int c = 0; c < cpu_count(); c++)
                scheduler_set_clock_scale(c, factor);
        else
            scheduler_set_clock_scale(cpu, factor);
    }
    // Adding 0.5 rounds to nearest, so a factor stored slightly under 1.15 still reads 115 rather
    // than 114.
    const int percent = static_cast<int>(scheduler_clock_scale(cpu) * 100 + 0.5);
    char label[128];
    if (shift_held())
        std::snprintf(label, sizeof label, "%s %s %3d%%", ui_string_lookup(30), ui_string_lookup(29), percent);
    else
        std::snprintf(label, sizeof label, "%s %s%d %3d%%", ui_string_lookup(29), ui_string_lookup(13), cpu, percent);
    // The range reaches 200%, so halving fits it to the bar, and normal speed lands on the marker
    // at 50.
    ui_slider_draw(bitmap, label, percent / 2, 50);
}

void slider_brightness(PixelBitmap *bitmap, int increment, int) {
    if (increment) {
        int percent = osd_current_brightness() + increment * 5;
        if (percent < 0) percent = 0;
        if (percent > 100) percent = 100;
        osd_change_brightness(percent);
    }
    const int percent = osd_current_brightness();
    char label[64];
    std::snprintf(label, sizeof label, "%s %3d%%", ui_string_lookup(25), percent);
    ui_slider_draw(bitmap, label, percent, 100);
}

// A slider over a float setting from `low` to `high`: a step moves it by `step` within its
// range; its label shows the value with two decimals, its bar the share of the range.
void float_slider(PixelBitmap *bitmap, float step, float low, float high, float (*fetch)(), void (*store)(float),
                  int label_string, int marker_percent) {
    // The exact comparison works because callers multiply the increment by a constant, so an
    // increment of 0 gives exactly 0.
    if (step != 0.0f) {
        float value = fetch() + step;
        if (value < low) value = low;
        if (value > high) value = high;
        store(value);
    }
    const float value = fetch();
    char label[64];
    std::snprintf(label, sizeof label, "%s %1.2f", ui_string_lookup(label_string), static_cast<double>(value));
    // The marker uses the same scale as the bar: gamma 1.0 in 0.5-2.0 gives 0.5 * 100 / 1.5 = 33,
    // and intensity 1.5 in 0.5-3.0 gives 40, the markers their callers pass.
    ui_slider_draw(bitmap, label, static_cast<int>((value - low) * 100 / (high - low)), marker_percent);
}

void slider_gamma(PixelBitmap *bitmap, int increment, int) {
    float_slider(bitmap, static_cast<float>(increment) * 0.05f, 0.5f, 2.0f, osd_current_gamma, osd_change_gamma, 26,
                 33);
}

void slider_vector_flicker(PixelBitmap *bitmap, int increment, int) {
    float_slider(bitmap, static_cast<float>(increment * (control_held() ? 1 : 5)), 0.0f, 100.0f, vector_flicker_fetch,
                 vector_flicker_store, 27, 0);
}

void slider_vector_intensity(PixelBitmap *bitmap, int increment, int) {
    float_slider(bitmap, static_cast<float>(increment) * 0.05f, 0.5f, 3.0f, vector_intensity_fetch,
                 vector_intensity_store, 28, 40);
}

// Entries past the table's end are dropped silently. Volume, channels, brightness, gamma and the
// vector pair take at most 21 of the 32, which leaves 11 for CPUs.
void add(SliderCallback callback, int argument) {
    if (slider_count < MAX_SLIDERS)
        slider_table[slider_count++] = {callback, argument};
}

}  // namespace

// Starts from an empty table, so it can be run again. Channels are picked by whether they have a
// name at this moment, so the mixer's channels must be set up first.
void ui_sliders_init(void) {
    slider_count = 0;
    if (Machine->sample_rate != 0) {
        add(slider_master_volume, 0);
        for (int c = 0; c < MIXER_CHANNELS; c++)
            if (channel_in_use(c))
                add(slider_channel_volume, c);
    }
    if (core_options.cheat)
        for (int cpu = 0; cpu < cpu_count(); cpu++)
            add(slider_overclock, cpu);
    add(slider_brightness, 0);
    add(slider_gamma, 0);
    if (Machine->config->video_flags & VF_VECTOR) {
        add(slider_vector_flicker, 0);
        add(slider_vector_intensity, 0);
    }
}

int ui_slider_count(void) { return slider_count; }

void ui_slider_call(PixelBitmap *bitmap, int index, int increment) {
    // An index outside the table does nothing and draws nothing.
    if (index >= 0 && index < slider_count)
        slider_table[index].callback(bitmap, increment, slider_table[index].argument);
}

void ui_slider_draw(PixelBitmap *bitmap, const char *label, int value_percent, int marker_percent) {
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height;
    const int W = Machine->ui_width, H = Machine->ui_height;
    // The box spans 19/20 of the text columns: a width of 320 with 8-pixel characters gives 40 *
    // 19 / 20 = 38 columns. The bar is one column narrower, which leaves half a character of
    // margin on each side.
    const int n = (W / cw) * 19 / 20;
    ui_draw_frame_box(bitmap, (W - n * cw) / 2, H - 7 * ch / 2, n * cw, 3 * ch);
    ui_draw_slider_bar(bitmap, (W - (n - 1) * cw) / 2, H - 3 * ch, (n - 1) * cw, ch, value_percent, marker_percent);
    const unsigned length = static_cast<unsigned>(std::strlen(label));
    const int x = static_cast<int>((static_cast<unsigned>(W) - length * static_cast<unsigned>(cw)) / 2);
    // The entry with null text ends the list.
    const UiTextItem items[2] = {{label, 0, x, H - 2 * ch + 2}, {nullptr, 0, 0, 0}};
    ui_draw_text_list(bitmap, items);
}
