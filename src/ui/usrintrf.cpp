// The user interface's per-frame handler and its state across frames, the pop-up message box,
// the save and load position prompt, pause and single-frame stepping, and the start-up screens
// (legal notice, warnings, game information).
#include "ui/usrintrf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cheat/cheat.h"
#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "draw/drawgfx.h"
#include "input/input.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "oslayer/screen.h"
#include "ui/profiler.h"
#include "sound/sndintrf.h"
#include "ui/strings.h"
#include "core/run.h"

namespace {

// Runs the interface once per frame and draws the screens shown before a game starts.
// ui_process_frame calls the step functions in a fixed order; they share the file's state
// variables, which ui_start resets before the first frame. Menu and sliders exclude each other,
// each closing the other when it opens. The position prompt and the pause run loops of their own
// that present frames until a key ends them. Pop-up messages are stored as text with a frame count
// and drawn later by the frame handler. A nonzero result from a step means quit and is passed
// straight up.
constexpr const char *ui_version_text = "0.1";

// 0 closed, -1 opening; other values are what ui_config_menu returned and are handed back to it on
// the next frame.
int config_menu_state;
int slider_display_state;   // 0 hidden, -1 just switched on, n > 0 slider n - 1 shown
// The slider shown last, so that switching the display on again returns to it.
int slider_last;
// Set when the pause is left with Shift held: the next frame then enters the pause loop without a
// key press.
int ui_single_step;
int profiler_shown;

// The pop-up text: room for the longest message the program formats (the save-state loader's
// 84-character warnings, a full cheat name); longer texts are cut, never spilled.
enum { POPUP_TEXT_SIZE = 256 };
char popup_text[POPUP_TEXT_SIZE];
// Counted down once per normal frame; 0 means no message. The text itself may be stale then.
int popup_frames_left;

// A new message replaces the one still showing and restarts the count. Nothing is drawn here.
void popup_format(int frames, const char *format, va_list args) {
    std::vsnprintf(popup_text, sizeof popup_text, format, args);
    popup_frames_left = frames;
}

// The fraction is cut: at 59.94 frames a second, two seconds give 119 frames.
int frames_for(int seconds) { return static_cast<int>(Machine->config->frame_rate * static_cast<float>(seconds)); }

// The position character for an input code, 0 for a code that gives none.
char prompt_position(int code) {
    // Relies on the letter codes being consecutive, as do the digit tests on theirs: KEYCODE_A + 2
    // gives 'c'.
    if (code >= static_cast<int>(KEYCODE_A) && code <= static_cast<int>(KEYCODE_Z))
        return static_cast<char>('a' + (code - KEYCODE_A));
    if (code >= static_cast<int>(KEYCODE_0) && code <= static_cast<int>(KEYCODE_9))
        return static_cast<char>('0' + (code - KEYCODE_0));
    // The keypad digits give the same characters as the main row, so either key names the same
    // position.
    if (code >= static_cast<int>(KEYCODE_0_PAD) && code <= static_cast<int>(KEYCODE_9_PAD))
        return static_cast<char>('0' + (code - KEYCODE_0_PAD));
    return 0;
}

// The menu step: 1 when the player quits.
int menu_step(PixelBitmap *bitmap) {
    // Cancel quits just when the menu is closed. With the menu open the key is not asked for here
    // and is left to the menu's own code.
    if (config_menu_state == 0) {
        if (ui_key_newly_down(IPT_UI_CANCEL))
            return 1;
        if (ui_key_newly_down(IPT_UI_CONFIGURE)) {
            config_menu_state = -1;
            // The sliders give way to the menu, and the full refresh removes the box they left on
            // the picture.
            if (slider_display_state != 0) {
                slider_display_state = 0;
                screen_full_refresh();
            }
        }
    }
    // Also runs in the frame that set -1, so the menu opens without a frame's delay. A result of 0
    // closes it.
    if (config_menu_state != 0)
        config_menu_state = ui_config_menu(bitmap, config_menu_state);
    return 0;
}

// The slider step: shows and hides the sliders, picks one and passes UI Left and Right to it.
void slider_step(PixelBitmap *bitmap) {
    // With the debug option set the sliders cannot be switched on by this key.
    if (!core_options.debug && slider_display_state == 0 && ui_key_newly_down(IPT_UI_ON_SCREEN_DISPLAY)) {
        slider_display_state = -1;
        if (config_menu_state != 0) {
            config_menu_state = 0;
            screen_full_refresh();
        }
    }
    // With no sliders there is nothing to show, and the modulo by the count further down would
    // divide by zero.
    if (slider_display_state == 0 || ui_slider_count() == 0)
        return;
    const int count = ui_slider_count();
    // -1 resumes at the remembered slider; otherwise the stored state is one more than the index,
    // so state 3 means slider 2.
    int current = slider_display_state == -1 ? slider_last : slider_display_state - 1;
    // The remembered index may come from a time when there were more sliders.
    if (current >= count)
        current = 0;
    int increment = 0;
    if (ui_key_down_repeat(IPT_UI_LEFT, 8))
        increment = -1;
    if (ui_key_down_repeat(IPT_UI_RIGHT, 8))
        increment = 1;
    if (ui_key_down_repeat(IPT_UI_DOWN, 8))
        current = (current + 1) % count;
    // Adding the count first keeps the left side of the modulo from going negative: with 5
    // sliders, going up from 0 gives 4 % 5 = 4.
    if (ui_key_down_repeat(IPT_UI_UP, 8))
        current = (current + count - 1) % count;
    // The increment goes to the slider just chosen, after any move in this frame.
    ui_slider_call(bitmap, current, increment);
    slider_last = current;
    if (ui_key_newly_down(IPT_UI_ON_SCREEN_DISPLAY)) {
        // With -1 here the assignment below stores 0, hidden. The box has already been drawn in
        // this frame, which is why the refresh is needed.
        current = -1;
        screen_full_refresh();
    }
    slider_display_state = current + 1;
}

// Both callers run this ahead of the menu, sliders and pop-up of the same pass, so these have not
// yet been drawn over the bitmap by that pass.
void snapshot_step(PixelBitmap *bitmap) {
    if (ui_key_newly_down(IPT_UI_SNAPSHOT))
        ui_snapshot_save(bitmap);
}

// The save or load position prompt.
void position_prompt(PixelBitmap *bitmap) {
    // 1 saves and 2 loads, the values state_request_schedule receives. If both keys arrive in one
    // frame, load wins.
    int kind = 0;
    if (ui_key_newly_down(IPT_UI_SAVE_STATE))
        kind = 1;
    if (ui_key_newly_down(IPT_UI_LOAD_STATE))
        kind = 2;
    if (kind == 0)
        return;
    osd_set_sound_audible(0);
    osd_set_paused(1);
    char position = 0;
    // The game does not advance while this loop runs: the frame handler has not returned. It has
    // to present frames itself to keep the prompt on screen.
    for (;;) {
        ui_popup_draw(bitmap, kind == 1 ? "Select position to save to" : "Select position to load from");
        frame_present();
        // Tested before the position keys, so a cancel leaves `position` at 0, which selects the
        // "cancelled" message below.
        if (ui_key_newly_down(IPT_UI_CANCEL))
            break;
        int code = code_poll_any();
        // Keys without a position character set `position` back to 0 and the loop keeps waiting.
        if (code != SEQ_NONE && (position = prompt_position(code)) != 0)
            break;
    }
    osd_set_paused(0);
    osd_set_sound_audible(1);
    // The prompt's box is wider than the message that follows it: the game picture is drawn
    // again whole, or pieces of the box would stay around the message.
    screen_full_refresh();
    if (position) {
        ui_popup_text(kind == 1 ? "Save to position %c" : "Load from position %c", position);
        // Only a request is made here, with the kind and the position character; no state is read
        // or written in this function.
        state_request_schedule(kind, position);
    } else {
        ui_popup_text(kind == 1 ? "Save cancelled" : "Load cancelled");
    }
}

// The pause loop: 1 when the player quits from inside it.
int pause_step(PixelBitmap *bitmap) {
    // When single-stepping, sound and pause are still set from the previous stop, so the key test
    // and both calls are skipped.
    if (!ui_single_step) {
        if (!ui_key_newly_down(IPT_UI_PAUSE))
            return 0;
        osd_set_sound_audible(0);
        osd_set_paused(1);
    }
    while (!ui_key_newly_down(IPT_UI_PAUSE)) {
        // Skipping the redraw spares drawing time, but the steps below still run, so keys are
        // handled in skipped frames too.
        if (!osd_will_skip_frame())
            screen_draw();
        snapshot_step(bitmap);
        if (menu_step(bitmap))
            return 1;
        slider_step(bitmap);
        // Drawn without counting down: a message stays for the whole pause and uses up its
        // remaining frames once the game runs.
        if (popup_frames_left > 0)
            ui_popup_draw(bitmap, popup_text);
        frame_present();
    }
    // Shift held while Pause is pressed steps one frame: the flag stays set, this call returns,
    // the game runs on to the next ui_process_frame, and that call stops in the loop again. Pause
    // without Shift clears the flag and resumes normally.
    if (code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT)) {
        ui_single_step = 1;
    } else {
        ui_single_step = 0;
        osd_set_paused(0);
        osd_set_sound_audible(1);
    }
    return 0;
}

}  // namespace

// Must run before the first ui_process_frame of a game. The remembered slider is not reset;
// slider_step checks it against the current count.
void ui_start(void) {
    snapshot_counter = 0;
    ui_config_menu_build();
    config_menu_state = 0;
    ui_sliders_init();
    slider_display_state = 0;
    ui_single_step = 0;
    ui_orientation_depth = 0;
    popup_frames_left = 0;
}

// The message appears when the frame handler or the pause loop next draws pop-ups, not at the
// call.
void ui_popup_text(const char *format, ...) {
    va_list args;
    va_start(args, format);
    popup_format(frames_for(2), format, args);
    va_end(args);
}

void ui_popup_text_seconds(int seconds, const char *format, ...) {
    va_list args;
    va_start(args, format);
    popup_format(frames_for(seconds), format, args);
    va_end(args);
}

// The box is two cells wider than the text, two cells high, and starts three cells above the
// bottom. With 8x8 cells, a 256x224 area and 10 characters it is 96x16 at (80, 200), and the text
// starts at (88, 204), one cell in and half a cell down.
void ui_popup_draw(PixelBitmap *bitmap, const char *text) {
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height;
    const int W = Machine->ui_width, H = Machine->ui_height;
    const int len = static_cast<int>(std::strlen(text));
    // Measured as a single line; a text wider than the area goes to the window drawing, which can
    // wrap it.
    if (len * cw > W) {
        ui_text_window_draw(bitmap, text);
        return;
    }
    ui_draw_frame_box(bitmap, (W - (len + 2) * cw) / 2, H - 3 * ch, (len + 2) * cw, 2 * ch);
    const UiTextItem items[2] = {{text, 0, (W - len * cw) / 2, H - 5 * ch / 2}, {nullptr, 0, 0, 0}};
    ui_draw_text_list(bitmap, items);
}

int ui_snapshot_save(PixelBitmap *bitmap) {
    if (osd_take_snapshot(bitmap) == 0)
        return 0;
    // The player must not take a snapshot that was never written for one that was.
    std::fprintf(stderr, "Snapshot not saved: cannot write to the snapshot folder \"%s\"\n",
                 snapshot_directory ? snapshot_directory : "");
    ui_popup_text("Snapshot not saved");
    return 1;
}

// The order matters. The snapshot comes first, before this frame's overlays. The pause comes after
// the position prompt, so its loop offers snapshots, menu and sliders but no saving or loading.
// The pop-up follows both, so a message they set is drawn in the same frame.
int ui_process_frame(PixelBitmap *bitmap) {
    snapshot_step(bitmap);
    if (core_options.cheat)
        cheat_engine_frame(bitmap);
    if (menu_step(bitmap))
        return 1;
    slider_step(bitmap);
    if (ui_key_newly_down(IPT_UI_RESET_MACHINE))
        machine_reset_request();
    position_prompt(bitmap);
    if (pause_step(bitmap))
        return 1;
    if (popup_frames_left > 0) {
        ui_popup_draw(bitmap, popup_text);
        // The last frame of a message asks for a full redraw, or its box would remain on parts of
        // the picture the game does not repaint.
        if (--popup_frames_left == 0)
            screen_full_refresh();
    }
    if (ui_key_newly_down(IPT_UI_SHOW_PROFILER)) {
        profiler_shown = !profiler_shown;
        if (profiler_shown) {
            profiler_enable();
        } else {
            profiler_disable();
            // Same reason as for the pop-up: the display just switched off is still on the
            // picture.
            screen_full_refresh();
        }
    }
    if (profiler_shown)
        profiler_display(bitmap);
    if (ui_key_newly_down(IPT_UI_SHOW_GFX)) {
        // The viewer loops until it is closed and the game stands still meanwhile, so the sound is
        // muted around it.
        osd_set_sound_audible(0);
        ui_gfx_viewer(bitmap);
        osd_set_sound_audible(1);
    }
    return 0;
}

// ---- start-up screens -----------------------------------------------------------------------

namespace {

// Appends printf-formatted text to a string (the texts are ours or the game record's).
void append(std::string &text, const char *format, ...) __attribute__((format(printf, 2, 3)));
// One call adds at most 511 characters, the rest is cut; the string itself has no such limit.
// Longer texts have to be added with +=.
void append(std::string &text, const char *format, ...) {
    char piece[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    text += piece;
}

void clear_screen(PixelBitmap *bitmap) {
    bitmap_fill(bitmap, ui_font_colortable[0], nullptr);
    screen_full_refresh();
}

// O then K (or UI Left then UI Right): 0 once confirmed, 1 when the player quits.
int confirm_ok(void) {
    // Becomes 1 at O and is not reset by other keys. K before O does not count, but both in one
    // frame do, because O is tested first.
    int progress = 0;
    for (;;) {
        frame_present();
        if (ui_key_newly_down(IPT_UI_CANCEL))
            return 1;
        // Keys read from a console whose input has ended can never confirm: the run ends.
        if (osd_keys_exhausted()) {
            std::fprintf(stderr, "The console's input ended before O and K were typed: the game is not started\n");
            return 1;
        }
        if (code_newly_down(KEYCODE_O) || ui_key_newly_down(IPT_UI_LEFT))
            progress = 1;
        if (progress == 1 && (code_newly_down(KEYCODE_K) || ui_key_newly_down(IPT_UI_RIGHT)))
            return 0;
    }
}

// The fraction is padded with zeros, without which 1000050 Hz would read as 1.50. Examples:
// 3579545 gives "3.579545 MHz", 894886 gives "894.886 kHz".
void append_clock(std::string &text, const char *prefix, int clock) {
    if (clock >= 1000000)
        append(text, "%s%d.%06d MHz", prefix, clock / 1000000, clock % 1000000);
    else
        append(text, "%s%d.%03d kHz", prefix, clock / 1000, clock % 1000);
}

}  // namespace

std::string ui_game_info_text(int startup_form);

// Builds the text for both uses of the page; `startup_form` changes just the closing lines. The
// numbers passed to ui_string_lookup are positions in the default string table, such as 13 for
// "CPU" and 16 for "Sound".
std::string ui_game_info_text(int startup_form) {
    const DriverEntry *game = Machine->driver;
    const MachineConfig *config = Machine->config;
    std::string text;
    append(text, "%s\n%s %s\n\n%s:\n", game->description, game->year, game->manufacturer, ui_string_lookup(13));
    // The list ends at the first entry of type 0 or at the array's end, so an entry behind a gap
    // is not shown. The sound list below works the same way.
    for (int i = 0; i < MAX_CPU && config->cpus[i].cpu_type != 0; i++) {
        const CpuConfig &cpu = config->cpus[i];
        append_clock(text, (std::string(core_name(cpu.cpu_type)) + " ").c_str(), cpu.clock);
        if (cpu.cpu_type & CPU_FLAG_AUDIO)
            append(text, " (%s)", ui_string_lookup(17));
        text += "\n";
    }
    append(text, "\n%s", ui_string_lookup(16));
    if (config->sound_flags & 1)
        append(text, " (%s)", ui_string_lookup(18));
    text += ":\n";
    for (int i = 0; i < MAX_SOUND && config->sound_chips[i].sound_type != 0; i++) {
        const SoundConfig *chip = &config->sound_chips[i];
        // A zero count or clock means there is nothing to print for it. Two chips at 3579545 Hz
        // come out as "2x", the name, then " 3.579545 MHz".
        if (sound_entry_chip_count(chip) != 0)
            append(text, "%dx", sound_entry_chip_count(chip));
        text += sound_entry_name(chip);
        if (sound_entry_clock(chip) != 0)
            append_clock(text, " ", sound_entry_clock(chip));
        text += "\n";
    }
    if (config->video_flags & VF_VECTOR) {
        append(text, "\n%s\n", ui_string_lookup(19));
    } else {
        const ClipRect &area = Machine->visible_area;
        append(text, "\n%s:\n", ui_string_lookup(20));
        // The area's limits are inclusive, hence the + 1: columns 0 to 255 are 256 wide.
        append(text, "%d x %d (%s) %f Hz\n", area.max_x - area.min_x + 1, area.max_y - area.min_y + 1,
               (game->flags & ORIENT_SWAP_XY) ? "V" : "H", static_cast<double>(config->frame_rate));
    }
    if (startup_form)
        append(text, "\n\t%s %s\n\t%s", ui_string_lookup(0), ui_version_text, ui_string_lookup(6));
    else
        append(text, "\n\t%s %s %s", ui_string_lookup(36), ui_string_lookup(4), ui_string_lookup(37));
    return text;
}

int ui_game_info_page(PixelBitmap *bitmap, int state) {
    // Page states are one above the internal row, so start-up state 0 becomes -1 here.
    int r = state - 1;
    if (r == -1) {
        std::string text = ui_game_info_text(1);
        ui_draw_frame_box(bitmap, 0, 0, Machine->ui_width, Machine->ui_height);
        ui_text_window_draw(bitmap, text.c_str());
        // A key gives -1, returned as 0 for done; no key gives 0, returned as 1 for "call again".
        // The poll takes any input code, not particular UI keys.
        r = code_poll_any() != SEQ_NONE ? -1 : 0;
        if (r == -1)
            screen_full_refresh();
        return r + 1;
    }
    std::string text = ui_game_info_text(0);
    ui_text_window_draw(bitmap, text.c_str());
    return ui_page_leave(r, ui_key_newly_down(IPT_UI_SELECT) || ui_key_newly_down(IPT_UI_CANCEL));
}

std::string ui_notice_text(void);

std::string ui_notice_text(void) {
    char sentence[256];
    // The string may come from a language file, so the game's name is put in without printf. A
    // sentence beyond 255 characters is cut.
    ui_format_one_string(sentence, sizeof sentence, ui_string_lookup(2), Machine->driver->description);
    std::string text = ui_string_lookup(1);
    text += "\n\n";
    text += sentence;
    text += "\n\n";
    text += ui_string_lookup(3);
    return text;
}

int copyright_notice_screen(PixelBitmap *bitmap) {
    std::string text = ui_notice_text();
    clear_screen(bitmap);
    ui_text_window_draw(bitmap, text.c_str());
    if (confirm_ok())
        return 1;
    // After the confirmation an empty picture is presented, so the notice is gone before the next
    // stage draws.
    clear_screen(bitmap);
    frame_present();
    return 0;
}

std::string ui_warnings_text(void);

std::string ui_warnings_text(void) {
    const DriverEntry *game = Machine->driver;
    const u32 flags = game->flags;
    std::string text = ui_string_lookup(38);
    text += "\n\n";
    static const struct { u32 flag; int string; } lines[] = {
        {DF_IMPERFECT_COLORS, 39}, {DF_WRONG_COLORS, 40}, {DF_IMPERFECT_GRAPHICS, 41},
        {DF_IMPERFECT_SOUND, 42},  {DF_NO_SOUND, 43},     {DF_NO_COCKTAIL, 44},
    };
    for (const auto &line : lines)
        if (flags & line.flag) {
            text += ui_string_lookup(line.string);
            text += "\n";
        }
    if (flags & (DF_NOT_WORKING | DF_PROTECTION_MISSING)) {
        if (flags & DF_NOT_WORKING) {
            // An assignment, not an addition: for a game that does not work, the introduction and
            // the milder faults gathered above are dropped. Missing protection alone is appended
            // to them.
            text = ui_string_lookup(45);
            text += "\n";
        }
        if (flags & DF_PROTECTION_MISSING) {
            text += ui_string_lookup(46);
            text += "\n";
        }
        // The head of the game's family: its parent, or the game itself if it has none or the
        // parent is just a placeholder record.
        const DriverEntry *main_game = game;
        if (game->parent && !(game->parent->flags & DF_PLACEHOLDER))
            main_game = game->parent;
        bool header = false;
        for (int i = 0; driver_table[i]; i++) {
            const DriverEntry *d = driver_table[i];
            // Keeps the head and its direct clones. The current game may pass this test, but it
            // has one of the flags tested next and so never lists itself.
            if (d != main_game && d->parent != main_game)
                continue;
            if (d->flags & (DF_NOT_WORKING | DF_PROTECTION_MISSING))
                continue;
            // Written at the first working relative, so no heading appears when there is none.
            if (!header) {
                text += "\n\n";
                text += ui_string_lookup(47);
                text += "\n\n";
                header = true;
            }
            text += d->name;
            text += "\n";
        }
    }
    text += "\n\n";
    text += ui_string_lookup(48);
    return text;
}

int game_warnings_screen(PixelBitmap *bitmap) {
    if (Machine->driver->flags & DF_WARNING_MASK) {
        std::string text = ui_warnings_text();
        clear_screen(bitmap);
        ui_text_window_draw(bitmap, text.c_str());
        if (confirm_ok())
            return 1;
    }
    clear_screen(bitmap);
    // Drains the pending input codes, so that the key that confirmed the warnings does not dismiss
    // the information page at once.
    while (code_poll_any() != SEQ_NONE) {
    }
    // State 0 returns 1 while no key is pressed. Leaving this page cannot quit; just the warnings
    // above can.
    while (ui_game_info_page(bitmap, 0) == 1)
        frame_present();
    clear_screen(bitmap);
    for (int i = 0; i < 4; i++)
        frame_present();
    return 0;
}
