/*
 * Keeps screen colours as uncorrected RGB in a shadow palette and turns them into display colours.
 * osd_setup_palette_pens allocates and fills the arrays, osd_modify_pen changes an entry and flags
 * it, and push_changed_pens or update_pen_lookups converts the flagged pens. Gamma, brightness and
 * pause changes flag every pen and mark the gamma table stale; refresh_gamma_table has to run
 * before the pens are converted, or they get the old correction. Separately, changed rectangles
 * are recorded as 16-pixel blocks relative to the visible area.
 */
#include "oslayer/screen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "oslayer/config.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"
#include "core/run.h"

ChannelShifts channel_shifts = {3, 3, 3, 10, 5, 0, 16, 8, 0};

// One byte per block of 16 by 16 pixels, row after row with DIRTY_GRID_STRIDE bytes each; 1 means
// that the block has changed.
u8 dirty_grid[DIRTY_GRID_SIZE];

// Both ends are inclusive, so the width is max_x - min_x + 1.
ClipRect display_visible_area;
int display_visible_width = 1;
int display_visible_height = 1;

int shadow_pen_count;
// Three bytes per pen, red, green and blue, before gamma and brightness. Correction is applied on
// the way out, so changing it repeatedly loses no precision here.
u8 *shadow_palette;
// One flag per pen; pens_dirty is the summary that says whether a scan is worthwhile.
u8 *shadow_pen_dirty;
int pens_dirty;
int modifiable_palette;
// Ready display pixels indexed by pen. They stay null for 32-bit direct colour, whose pens are
// pixels already.
u32 *pen_lookup16;
u32 *pen_lookup32;
// Only the pointer is kept, so the caller's palette must stay valid while it is in use.
const u8 *debug_palette;

float display_gamma = 1.0f;
float brightness_factor = 1.0f;
float pause_dim_factor = 1.0f;
int gamma_table[256];
// Starts at 1 because gamma_table holds only zeros until refresh_gamma_table first fills it.
int gamma_table_dirty = 1;

void (*display_palette_entry_setter)(int pen, u8 red, u8 green, u8 blue);
void (*window_visible_area_hook)(int min_x, int max_x, int min_y, int max_y);
void (*input_release_hook)(int released);

namespace {

// The UI font's four colour-table entries, when the font has a table to receive them.
void set_ui_colours(u32 c0, u32 c1, u32 c2, u32 c3)
{
    if (!Machine || !Machine->ui_font || !Machine->ui_font->colortable)
        return;
    u32 *table = Machine->ui_font->colortable;
    table[0] = c0;
    table[1] = c1;
    table[2] = c2;
    table[3] = c3;
}

// The UI's text pen (second entry of the UI font's colour table), which is shown without gamma;
// -1 when there is no font table.
long ui_text_pen()
{
    if (!Machine || !Machine->ui_font || !Machine->ui_font->colortable)
        return -1;
    return Machine->ui_font->colortable[1];
}

bool screen_is_8bit()
{
    return Machine && Machine->color_depth == 8;
}

// Allocates the changed flags and shadow palette (and, when asked, both lookups) for count
// pens; false when one failed (what was allocated stays for screen_release_pens).
bool allocate_pens(int count, bool lookups)
{
    // Releasing first lets setup run again without leaking the previous arrays.
    screen_release_pens();
    shadow_pen_count = count;
    shadow_pen_dirty = static_cast<u8 *>(std::malloc((size_t)count));
    // Zeroed, so a pen that is not set explicitly is black.
    shadow_palette = static_cast<u8 *>(std::calloc((size_t)count, 3));
    if (lookups) {
        pen_lookup16 = static_cast<u32 *>(std::calloc((size_t)count, sizeof(u32)));
        pen_lookup32 = static_cast<u32 *>(std::calloc((size_t)count, sizeof(u32)));
    }
    if (!shadow_pen_dirty || !shadow_palette || (lookups && (!pen_lookup16 || !pen_lookup32)))
        return false;
    // Every pen starts flagged, so the first conversion covers the whole palette.
    std::memset(shadow_pen_dirty, 1, (size_t)count);
    pens_dirty = 1;
    return true;
}

void set_shadow(u32 pen, const u8 *rgb)
{
    std::memcpy(shadow_palette + 3 * (size_t)pen, rgb, 3);
}

// A level through pow(c / 255, 1 / gamma) x bright x pause x 255, truncated, in float factors.
int corrected_level(double level)
{
    // With gamma and brightness at 1, full level gives 255 when running and 165 when paused at
    // 0.65.
    return static_cast<int>(std::pow(level, 1.0 / display_gamma) *
                            (brightness_factor * pause_dim_factor * 255.0f));
}

int setup_direct15_pens(u32 *pens_out)
{
    // One pen for each 15-bit colour, 32 x 32 x 32, so the pen number is the pixel value itself.
    if (!allocate_pens(32768, true))
        return 1;
    for (int r = 0; r < 32; r++)
        for (int g = 0; g < 32; g++)
            for (int b = 0; b < 32; b++) {
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes 255
                // and not 248, and 16 becomes 132.
                const u8 rgb[3] = {static_cast<u8>(r << 3 | r >> 2), static_cast<u8>(g << 3 | g >> 2),
                                   static_cast<u8>(b << 3 | b >> 2)};
                set_shadow(static_cast<u32>(r * 1024 + g * 32 + b), rgb);
            }
    // In this mode the caller gets the three channel masks instead of one pen per colour.
    pens_out[0] = 0x7C00;
    pens_out[1] = 0x03E0;
    pens_out[2] = 0x001F;
    set_ui_colours(0, 0x7FFF, 0x7FFF, 0);
    return 0;
}

int setup_direct32_pens(int count, const u8 *rgb, u32 *pens_out)
{
    // The pens given out are finished pixels and do not index the shadow palette, so two entries
    // and no lookups are enough.
    if (!allocate_pens(2, false))
        return 1;
    for (int i = 0; i < count; i++) {
        u32 pen = 0;
        const int pos[3] = {channel_shifts.red_pos32, channel_shifts.green_pos32,
                            channel_shifts.blue_pos32};
        for (int c = 0; c < 3; c++) {
            // The correction is built into the pixel here, because these pens do not pass through
            // gamma_table later.
            const u32 level = static_cast<u32>(corrected_level(rgb[3 * i + c] / 255.0)) & 0xFF;
            pen |= level << pos[c];
        }
        pens_out[i] = pen;
    }
    const u32 white = 255u << channel_shifts.red_pos32 | 255u << channel_shifts.green_pos32 |
                      255u << channel_shifts.blue_pos32;
    set_ui_colours(0, white, white, 0);
    return 0;
}

void mark_colour_state_changed()
{
    mark_all_pens_dirty();
    gamma_table_dirty = 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pens

int osd_setup_palette_pens(int count, const u8 *rgb, u32 *pens_out, int modifiable,
                           const u8 *debug_palette_in, u32 *debug_pens_out)
{
    debug_palette = debug_palette_in;
    if (debug_pens_out)
        for (int i = 0; i < 16; i++)
            debug_pens_out[i] = static_cast<u32>(i);
    modifiable_palette = modifiable;

    // Direct colour is settled before the limits on count below, which concern palettes only.
    if (direct_rgb_active)
        return (Machine && Machine->color_depth == 15) ? setup_direct15_pens(pens_out)
                                                       : setup_direct32_pens(count, rgb, pens_out);

    const bool eight = screen_is_8bit();
    if (count < 0 || (eight && count > 256))
        return 1;
    // An 8-bit screen gets all 256 pens whatever the count; otherwise two more than the game
    // needs, for the UI's black and white.
    if (!allocate_pens(eight ? 256 : count + 2, true))
        return 1;

    if (eight && count > 254) {
        // No pen is left for the UI: it uses the darkest and the brightest colour of the game.
        int darkest = 0, brightest = 0;
        // 195075 is 3 x 255 x 255, the sum for white. The comparisons are strict, so the first of
        // equal colours wins, and a palette of nothing but white keeps index 0 as the darkest.
        long dark_sum = 195075, bright_sum = 0;
        for (int i = 0; i < count; i++) {
            const long r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            const long sum = r * r + g * g + b * b;
            if (sum < dark_sum) {
                dark_sum = sum;
                darkest = i;
            }
            if (sum > bright_sum) {
                bright_sum = sum;
                brightest = i;
            }
        }
        for (int i = 0; i < count; i++)
            pens_out[i] = static_cast<u32>(i);
        // Swaps the darkest colour with colour 0 so that pen 0 is the darkest. If colour 7 is
        // darkest, it gets pen 0 and colour 0 gets pen 7; if it is colour 0 already, nothing
        // changes.
        pens_out[darkest] = 0;
        pens_out[0] = static_cast<u32>(darkest);
        // Goes through pens_out because the swap may have moved the brightest colour to another
        // pen.
        set_ui_colours(pens_out[darkest], pens_out[brightest], pens_out[brightest],
                       pens_out[darkest]);
    } else {
        static const u8 white[3] = {255, 255, 255};
        // Pen 0 is black from the zeroed allocation and pen 1 becomes white; these two are the
        // UI's.
        set_shadow(1, white);
        set_ui_colours(0, 1, 1, 0);
        // Game colours are handed out from the top down, clear of pens 0 and 1. For 100 colours on
        // an 8-bit screen, colour 0 gets pen 255 and colour 99 gets pen 156.
        for (int i = 0; i < count; i++)
            pens_out[i] = static_cast<u32>(shadow_pen_count - 1 - i);
    }
    // Entries are stored by pen and not by colour number, so this must follow the final assignment
    // of pens_out.
    for (int i = 0; i < count; i++)
        set_shadow(pens_out[i], rgb + 3 * i);
    return 0;
}

void osd_modify_pen(u32 pen, u8 red, u8 green, u8 blue)
{
    if (!modifiable_palette) {
        error_log_printf("error: osd_modify_pen() called with modifiable_palette == 0\n");
        return;
    }
    if (!shadow_palette || pen >= static_cast<u32>(shadow_pen_count))
        return;
    u8 *p = shadow_palette + 3 * (size_t)pen;
    // An unchanged colour is not flagged, which spares the conversion and, in update_pen_lookups,
    // marking the whole grid.
    if (p[0] == red && p[1] == green && p[2] == blue)
        return;
    p[0] = red;
    p[1] = green;
    p[2] = blue;
    shadow_pen_dirty[pen] = 1;
    pens_dirty = 1;
}

void osd_read_pen_rgb(u32 pen, u8 *red, u8 *green, u8 *blue)
{
    // A palettised screen's pen is an index into the shadow palette, whether or not the palette
    // may change; only a direct-colour pen is a display pixel to take apart.
    if (!direct_rgb_active || screen_is_8bit() || modifiable_palette) {
        if (shadow_palette && pen < static_cast<u32>(shadow_pen_count)) {
            const u8 *p = shadow_palette + 3 * (size_t)pen;
            *red = p[0];
            *green = p[1];
            *blue = p[2];
        } else {
            *red = *green = *blue = 0;
        }
        return;
    }
    const u32 pixel = pen & 0xFFFF;
    auto channel = [pixel](int pos, int loss) {
        // Moves the channel to the top of a byte, the mask dropping its higher neighbours, then
        // fills the low bits from the top ones. With position 10 and loss 3, 0x7C00 gives 248,
        // then 248 | 7 = 255.
        const u32 v = ((pixel >> pos) << loss) & 0xFF;
        return static_cast<u8>(v | v >> (8 - loss));
    };
    *red = channel(channel_shifts.red_pos16, channel_shifts.red_loss);
    *green = channel(channel_shifts.green_pos16, channel_shifts.green_loss);
    *blue = channel(channel_shifts.blue_pos16, channel_shifts.blue_loss);
}

void screen_release_pens()
{
    std::free(shadow_pen_dirty);
    std::free(shadow_palette);
    std::free(pen_lookup16);
    std::free(pen_lookup32);
    // Null pointers make a second release harmless and tell the other functions that there is no
    // palette.
    shadow_pen_dirty = nullptr;
    shadow_palette = nullptr;
    pen_lookup16 = nullptr;
    pen_lookup32 = nullptr;
    shadow_pen_count = 0;
    pens_dirty = 0;
}

void mark_all_pens_dirty()
{
    if (shadow_pen_dirty)
        std::memset(shadow_pen_dirty, 1, (size_t)shadow_pen_count);
    pens_dirty = 1;
}

// ---------------------------------------------------------------------------------------------
// Gamma, brightness and pause dimming

void refresh_gamma_table()
{
    // Computes every level once so that conversion is a table lookup. With gamma 2 and both
    // factors at 1, level 64 becomes 127.
    for (int i = 0; i < 256; i++)
        gamma_table[i] = static_cast<int>(std::pow(i * (1.0 / 255.0), 1.0 / display_gamma) *
                                          brightness_factor * pause_dim_factor * 255.0);
    gamma_table_dirty = 0;
}

void push_changed_pens()
{
    pens_dirty = 0;
    if (!shadow_pen_dirty || !shadow_palette)
        return;
    // Looked up on each call, since setup may give the UI text another pen. A result of -1 matches
    // no pen, so then all are corrected.
    const long text_pen = ui_text_pen();
    for (int pen = 0; pen < shadow_pen_count; pen++) {
        if (!shadow_pen_dirty[pen])
            continue;
        const u8 *p = shadow_palette + 3 * (size_t)pen;
        u8 r = p[0], g = p[1], b = p[2];
        if (pen != text_pen) {
            r = static_cast<u8>(gamma_table[r]);
            g = static_cast<u8>(gamma_table[g]);
            b = static_cast<u8>(gamma_table[b]);
        }
        if (display_palette_entry_setter)
            display_palette_entry_setter(pen, r, g, b);
        shadow_pen_dirty[pen] = 0;
    }
}

void update_pen_lookups()
{
    pens_dirty = 0;
    if (!shadow_pen_dirty || !shadow_palette || !pen_lookup16 || !pen_lookup32)
        return;
    // A pixel anywhere may use a changed pen, so the whole grid is marked and not just some
    // blocks.
    if (dirty)
        std::memset(dirty_grid, 1, sizeof dirty_grid);
    const long text_pen = ui_text_pen();
    const ChannelShifts &s = channel_shifts;
    for (int pen = 0; pen < shadow_pen_count; pen++) {
        if (!shadow_pen_dirty[pen])
            continue;
        const u8 *p = shadow_palette + 3 * (size_t)pen;
        u32 r = p[0], g = p[1], b = p[2];
        if (pen != text_pen) {
            r = static_cast<u32>(gamma_table[r]) & 0xFF;
            g = static_cast<u32>(gamma_table[g]) & 0xFF;
            b = static_cast<u32>(gamma_table[b]) & 0xFF;
        }
        // The loss drops the low bits that the 16-bit format has no room for. With losses of 3 and
        // positions 10, 5 and 0, white becomes 0x7FFF.
        const u32 v = ((r >> s.red_loss) << s.red_pos16 | (g >> s.green_loss) << s.green_pos16 |
                       (b >> s.blue_loss) << s.blue_pos16) &
                      0xFFFF;
        // The pixel is stored in both halves, so one 32-bit write can set two neighbouring pixels:
        // 0x7FFF becomes 0x7FFF7FFF.
        pen_lookup16[pen] = v | v << 16;
        pen_lookup32[pen] = r << s.red_pos32 | g << s.green_pos32 | b << s.blue_pos32;
        shadow_pen_dirty[pen] = 0;
    }
}

void osd_change_gamma(float new_gamma)
{
    display_gamma = new_gamma;
    mark_colour_state_changed();
}

float osd_current_gamma()
{
    return display_gamma;
}

void osd_change_brightness(int percent)
{
    brightness_factor = static_cast<float>(percent * 0.01);
    mark_colour_state_changed();
}

int osd_current_brightness()
{
    // In double precision, so a factor stored as a float just below its value reads back one
    // lower (95 gives 94).
    return static_cast<int>(static_cast<double>(brightness_factor) * 100.0);
}

void osd_set_paused(int paused)
{
    // The input devices are let go while paused (the mouse is the player's again) and taken
    // back on resume.
    if (input_release_hook)
        input_release_hook(paused);
    // Dimming is a separate factor, so resuming brings back the brightness the user had set.
    pause_dim_factor = paused ? 0.65f : 1.0f;
    mark_colour_state_changed();
}

// ---------------------------------------------------------------------------------------------
// Dirty grid and visible area

void osd_mark_dirty_blocks(int x1, int y1, int x2, int y2)
{
    if (!dirty)
        return;
    // From here on the coordinates are relative to the visible area's corner, as the grid is.
    x1 -= display_visible_area.min_x;
    x2 -= display_visible_area.min_x;
    y1 -= display_visible_area.min_y;
    y2 -= display_visible_area.min_y;
    if (y1 >= display_visible_height || y2 < 0 || x1 > display_visible_width || x2 < 0)
        return;
    // Clipping to 0 also keeps the shifts below from producing negative block numbers.
    if (y1 < 0)
        y1 = 0;
    if (y2 > display_visible_height - 1)
        y2 = display_visible_height - 1;
    if (x1 < 0)
        x1 = 0;
    if (x2 > display_visible_width - 1)
        x2 = display_visible_width - 1;
    // The walk runs from the rectangle's corner to its far edge + 15 in steps of 16, so it can
    // reach one block row and column past the rectangle's last ones; the grid's own bounds
    // stop it.
    if (x2 + 15 < x1 || y2 + 15 < y1)
        return;
    const int first_col = x1 >> 4;
    const int first_row = y1 >> 4;
    // For x1 = 10 and x2 = 20 the columns are 0 to 0 + 25 / 16 = 1, which covers pixel 20.
    int last_col = first_col + (x2 + 15 - x1) / 16;
    int last_row = first_row + (y2 + 15 - y1) / 16;
    if (last_col > DIRTY_GRID_STRIDE - 1)
        last_col = DIRTY_GRID_STRIDE - 1;
    if (last_row > DIRTY_GRID_ROWS - 1)
        last_row = DIRTY_GRID_ROWS - 1;
    // Without this, a start beyond the grid's last column would make the length passed to memset
    // negative, which turns into a huge size.
    if (first_col > last_col)
        return;
    for (int row = first_row; row <= last_row; row++)
        std::memset(dirty_grid + row * DIRTY_GRID_STRIDE + first_col, 1,
                    (size_t)(last_col - first_col + 1));
}

void osd_change_visible_area(int min_x, int max_x, int min_y, int max_y)
{
    display_visible_area = ClipRect{min_x, max_x, min_y, max_y};
    error_log_printf("set visible area %d-%d %d-%d\n", min_x, max_x, min_y, max_y);
    // Inclusive bounds: 0 to 319 is 320 pixels wide.
    display_visible_width = max_x - min_x + 1;
    display_visible_height = max_y - min_y + 1;
    // The argument order differs here: both minimums come first, then both maximums.
    ui_area_set(min_x, min_y, max_x, max_y);
    // An area only one pixel wide or high is recorded but not passed on to the window.
    if (display_visible_width > 1 && display_visible_height > 1 && window_visible_area_hook)
        window_visible_area_hook(min_x, max_x, min_y, max_y);
}
