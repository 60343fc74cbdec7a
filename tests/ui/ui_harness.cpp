/*
 * Drives the UI code without a real display, feeding it scripted key rows and capturing what it
 * draws. The fakes at the bottom replace the drawing, machine and OS calls the UI makes; they log
 * into record, glyphs and element_draws, or read and write values and history. A step applies one
 * row of held keys, either from run before a UI frame or from frame_present when the UI loops by
 * itself. When the rows run out, step throws ScriptEnd, which unwinds through the UI code to
 * whoever drives the script. The state is global, so SetUp must run before a fake is used, and
 * only one test can be active at a time.
 */
#include "ui/ui_harness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include <unistd.h>

#include "cheat/cheat.h"
#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "draw/drawgfx.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "oslayer/screen.h"
#include "oslayer/bitmap.h"
#include "sound/sndintrf.h"
#include "ui/strings.h"
#include "core/run.h"

namespace ui_test {

Record record;
std::vector<Glyph> glyphs;
std::vector<Glyph> last_frame;
std::vector<ElementDraw> element_draws;

namespace {
std::vector<std::vector<int>> rows;
std::size_t next_row = 0;
// The test that frame_present steps. It is set between SetUp and TearDown only, so nothing may
// present a frame outside that span.
UiTest *current = nullptr;
std::vector<int> held;
GfxSet font_set;   // the fake decoded font: only its colour table is used
bool refresh_pending;   // a full refresh was asked for since the last screen draw
PixelBitmap *screen;    // the test's screen bitmap

// Clips each pixel to the bitmap, so a box may hang over an edge: x = -2 with width 5 plots
// columns 0 to 2. Only the low 8 bits of the pen are stored.
void plot_box(PixelBitmap *bitmap, int x, int y, int width, int height, u32 pen) {
    for (int j = y; j < y + height; j++)
        for (int i = x; i < x + width; i++)
            if (i >= 0 && j >= 0 && i < bitmap->width && j < bitmap->height)
                static_cast<u8 *>(bitmap->line[j])[i] = static_cast<u8>(pen);
}
}  // namespace

void UiTest::SetUp() {
    InputTest::SetUp();
    current = this;
    record = Record{};
    glyphs.clear();
    last_frame.clear();
    element_draws.clear();
    rows.clear();
    next_row = 0;
    held.clear();
    bitmap = osd_alloc_bitmap(256, 232, 8);
    ASSERT_NE(bitmap, nullptr);
    screen = bitmap;
    input_test::machine_config.screen_width = 256;
    input_test::machine_config.screen_height = 232;
    input_test::driver.description = "Example";
    input_test::driver.year = "1983";
    input_test::driver.manufacturer = "Maker";
    input_test::driver.parent = &placeholder_driver;
    // These bounds are inclusive, so 0 to 255 and 0 to 231 match the 256 by 232 bitmap.
    Machine->visible_area = ClipRect{0, 255, 0, 231};
    ui_area_set(0, 0, 255, 231);
    Machine->ui_char_width = 6;
    Machine->ui_char_height = 8;
    font_set = GfxSet{};
    font_set.colortable = ui_font_colortable;
    // Two pairs of pens, the second being the first swapped.
    ui_font_colortable[0] = 0;
    ui_font_colortable[1] = 1;
    ui_font_colortable[2] = 1;
    ui_font_colortable[3] = 0;
    Machine->ui_font = &font_set;
    box_plot = plot_box;
    values = SliderValues{};
    history.clear();
    game_picture_pen = -1;
    refresh_pending = false;
    uistring_init(nullptr);
    ui_start();
}

void UiTest::TearDown() {
    ui_strings_free();
    Machine->ui_font = nullptr;
    osd_release_bitmap(bitmap);
    current = nullptr;
    InputTest::TearDown();
}

void UiTest::script(std::vector<std::vector<int>> r) {
    rows = std::move(r);
    next_row = 0;
}

void UiTest::step() {
    // Text is saved before the end-of-script check, so it can still be read once ScriptEnd has
    // been thrown. A frame that drew no text leaves last_frame as it was.
    if (!glyphs.empty()) {
        last_frame = glyphs;
        glyphs.clear();
    }
    // Thrown before the held keys are released, so the last row's keys stay down after a script
    // ends; forget_presses clears them.
    if (next_row >= rows.size())
        throw ScriptEnd{};
    // The old row goes up before the new one goes down, with a single settle after both. Releasing
    // afterwards would drop a key that is in both rows.
    for (int k : held)
        key(k, false);
    held = rows[next_row++];
    for (int k : held)
        key(k, true);
    settle();
}

void UiTest::forget_presses() {
    for (int k : held)
        key(k, false);
    held.clear();
    settle();
    // The results are dropped on purpose: asking about each code uses up its pending edge, so an
    // old press is not taken for a new one.
    for (u32 code = 0; code < STANDARD_CODE_COUNT; code++)
        code_newly_down(code);
}

int UiTest::run(bool *quit) {
    int frames = 0;
    if (quit)
        *quit = false;
    try {
        for (;;) {
            step();
            // A modal loop inside this call takes further rows through frame_present. If the
            // script ends in there, the exception skips the increment and the unfinished frame is
            // not counted.
            if (ui_process_frame(bitmap)) {
                if (quit)
                    *quit = true;
                return frames;
            }
            frames++;
        }
    } catch (const ScriptEnd &) {
    }
    return frames;
}

std::vector<std::string> glyph_lines(const std::vector<Glyph> &list) {
    // Keyed by y, so the lines come out from top to bottom whatever order the glyphs were drawn
    // in.
    std::map<int, std::vector<Glyph>> by_row;
    for (const Glyph &g : list)
        by_row[g.y].push_back(g);
    std::vector<std::string> out;
    const int cw = Machine->ui_char_width;
    for (auto &[y, row] : by_row) {
        // Stable, so glyphs drawn at the same x keep their drawing order; both end up in the line.
        std::stable_sort(row.begin(), row.end(), [](const Glyph &a, const Glyph &b) { return a.x < b.x; });
        std::string line;
        for (std::size_t i = 0; i < row.size(); i++) {
            if (i > 0)
                for (int gap = row[i].x - row[i - 1].x - cw; gap >= cw; gap -= cw)
                    line += ' ';
            line += static_cast<char>(row[i].code);
        }
        // Blank cells at either end of a line are part of the window, not of its text.
        std::size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? "" : line.substr(a, b - a + 1));
    }
    return out;
}

std::vector<std::string> UiTest::lines() const { return glyph_lines(glyphs.empty() ? last_frame : glyphs); }

// The last line ends in a newline too, so lines A and B give "A\nB\n".
std::string UiTest::text() const {
    std::string all;
    for (const std::string &l : lines())
        all += l + "\n";
    return all;
}

int pixel(PixelBitmap *bitmap, int x, int y) {
    return static_cast<u8 *>(bitmap->line[y + Machine->ui_top])[x + Machine->ui_left];
}

int game_picture_pen = -1;

Rect painted(PixelBitmap *bitmap, int pen) {
    // Starts inside out, so the first differing pixel sets all four sides. A lone pixel at (3, 5)
    // gives (3,5)-(4,6); with none, right stays 0 and an empty Rect is returned.
    Rect r{Machine->ui_width, Machine->ui_height, 0, 0};
    for (int y = 0; y < Machine->ui_height; y++)
        for (int x = 0; x < Machine->ui_width; x++)
            if (pixel(bitmap, x, y) != pen) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r.right > r.left ? r : Rect{};
}

std::vector<Glyph> glyphs_outside(const std::vector<Glyph> &list, const Rect &inside) {
    std::vector<Glyph> out;
    for (const Glyph &g : list) {
        // Glyphs hold bitmap positions while the rectangle is in UI-area coordinates, hence the
        // shift. A cell that just touches the right or bottom edge counts as inside.
        const int x = g.x - Machine->ui_left, y = g.y - Machine->ui_top;
        if (x < inside.left || y < inside.top || x + Machine->ui_char_width > inside.right ||
            y + Machine->ui_char_height > inside.bottom)
            out.push_back(g);
    }
    return out;
}

int read_language_file(const std::string &text) {
    // Must be a writable array, because mkstemp puts the real name in place of the X characters.
    char path[] = "/tmp/zovi-lang-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    FakeFileHandle *handle = written ? osd_fopen(nullptr, path, 13, 0) : nullptr;
    const int result = handle ? uistring_init(handle) : -1;
    if (handle)
        osd_file_close(handle);
    // Reached whether or not the write and the open worked, so no temporary file is left behind.
    unlink(path);
    return result;
}

}  // namespace ui_test

using namespace ui_test;

// ---- fakes of the drawing library, the machine core and the OS layer ---------------------------

void drawgfx(PixelBitmap *, const GfxSet *gfx, u32 code, u32 color, int flip_x, int flip_y, int sx, int sy,
             const ClipRect *, u32 mode, s32) {
    // Told apart by pointer: SetUp makes font_set the UI font, and a draw from another set goes to
    // element_draws.
    if (gfx == Machine->ui_font)
        glyphs.push_back(Glyph{static_cast<unsigned char>(code), static_cast<int>(color), sx, sy});
    else
        element_draws.push_back(ElementDraw{gfx, code, color, flip_x, flip_y, sx, sy, mode});
}
// The palette manager's usage flags (null: a palette mode that keeps none).
u8 *palette_color_flags;
const u8 *palette_apply_changes(void) {
    // Copies the flags, so later changes to them do not alter what was recorded.
    if (palette_color_flags)
        record.usage_applied.emplace_back(palette_color_flags, palette_color_flags + Machine->config->total_colors);
    return nullptr;
}
BoxPlotFn box_plot;
void pixel_functions_select(void) {}
GfxSet *gfx_decode(const u8 *, const GfxSetLayout *) { return static_cast<GfxSet *>(std::calloc(1, sizeof(GfxSet))); }
// Ignores the clip rectangle and fills the full width of each row, keeping only the low byte of
// the pen.
void bitmap_fill(PixelBitmap *bitmap, u32 pen, const ClipRect *) {
    for (int y = 0; y < bitmap->height; y++)
        std::memset(bitmap->line[y], static_cast<int>(pen), static_cast<std::size_t>(bitmap->width));
}

void frame_present(void) {
    record.presents++;
    // May throw ScriptEnd through the UI code that called it, which is how a modal loop is left.
    current->step_for_present();
}
void screen_draw(void) {
    record.screen_draws++;
    // A draw with no refresh asked for leaves the bitmap alone, so whatever the UI painted over
    // the picture stays visible to painted. The request is used up by this draw even when no
    // picture pen is set.
    if (game_picture_pen >= 0 && refresh_pending)
        bitmap_fill(screen, static_cast<u32>(game_picture_pen), nullptr);
    refresh_pending = false;
}
void screen_full_refresh(void) {
    record.full_refreshes++;
    refresh_pending = true;
}
void machine_reset_request(void) { record.resets++; }
void state_request_schedule(int kind, char slot) { record.state_requests.push_back({kind, slot}); }
int osd_take_snapshot(PixelBitmap *) {
    record.snapshots++;
    return record.snapshot_result;
}
void osd_set_paused(int paused) { record.paused.push_back(paused); }
void osd_set_sound_audible(int audible) { record.audible.push_back(audible); }
int osd_will_skip_frame() { return 0; }
void osd_mark_dirty_blocks(int, int, int, int) {}
u8 dirty_grid[DIRTY_GRID_SIZE];
void osd_read_pen_rgb(u32, u8 *red, u8 *green, u8 *blue) { *red = *green = *blue = 0; }
#ifndef UI_HARNESS_WITH_CHEATS
// Without the cheat engine (its own tests build it with a machine of their own).
void cheat_engine_frame(PixelBitmap *) {}
int cheat_top_menu(PixelBitmap *, int) { return 0; }
int cpu_count(void) { return 1; }
#endif
int snapshot_counter;
const char *core_name(u32) { return "M6809"; }
const char *sound_entry_name(const SoundConfig *) { return "Noise"; }
int sound_entry_chip_count(const SoundConfig *) { return 1; }
int sound_entry_clock(const SoundConfig *) { return 0; }

// The values the sliders adjust, kept by their owners.
namespace ui_test {
SliderValues values;
}
int osd_get_attenuation() { return values.attenuation; }
// Clamped to -32 through 0: -40 is stored as -32 and 5 as 0.
void osd_set_attenuation(int db) { values.attenuation = db < -32 ? -32 : db > 0 ? 0 : db; }
int osd_current_brightness() { return values.brightness; }
void osd_change_brightness(int percent) { values.brightness = percent; }
float osd_current_gamma() { return values.gamma; }
void osd_change_gamma(float gamma) { values.gamma = gamma; }
const char *mixer_query_channel_name(int channel) {
    // Two channels have names; null from channel 2 on marks the rest as absent.
    return channel < 2 ? (channel == 0 ? "Noise" : "Beep") : nullptr;
}
int mixer_query_level(int channel) { return values.levels[channel]; }
void mixer_assign_level(int channel, int level) { values.levels[channel] = level; }
int mixer_query_default_level(int) { return 50; }
// One scale is shared, whichever index is passed.
double scheduler_clock_scale(int) { return values.clock_scale; }
void scheduler_set_clock_scale(int, double factor) { values.clock_scale = factor; }

// The data-file reader: fills the buffer with ui_test::history (bounded as the real one is).
namespace ui_test {
std::string history;
int history_size_asked;
}
int datafile_load_game_text(const DriverEntry *, char *buffer, int size) {
    history_size_asked = size;
    if (history.empty()) {
        buffer[0] = '\0';
        return 1;
    }
    // Leaves room for the terminator, which strncpy does not add when the text is cut: size 10
    // keeps at most 9 characters. The size must be at least 1.
    std::strncpy(buffer, history.c_str(), static_cast<std::size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 0;
}
