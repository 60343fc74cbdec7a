// The graphics viewer: the game's palette, 256 colours a page, and its decoded graphics sets, a
// screenful of elements at a time in one colour code. It runs its own loop over the bitmap (the
// machine stands still) until Show Gfx or UI Cancel, and decides which colours get pens while it
// shows: the palette manager's usage flags are saved on opening and put back on closing.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/driver.h"
#include "draw/drawgfx.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"
#include "ui/usrintrf.h"
#include "core/run.h"

namespace {

enum : u8 { USAGE_NONE = 0, USAGE_SHOWN = CF_VISIBLE | CF_CACHED, USAGE_TRANSPARENT = CF_VISIBLE | CF_CACHED | CF_TRANSPARENT };

struct ViewerState {
    int set = -1;          // -1 the palette, else the graphics set shown
    int color = 0;         // colour code of the set view
    int first = 0;         // first element code shown
    int page = 0;          // palette page, 256 colours each
    int last_drawn = 0;    // last element code drawn
    bool redraw = true;
};

int total_colors() { return static_cast<int>(Machine->config->total_colors); }

// Elements of a set per row and rows per screen below the title line.
int columns_of(const GfxSet *gfx) { return gfx->width > 0 ? Machine->ui_width / gfx->width : 0; }
int rows_of(const GfxSet *gfx) {
    const int room = Machine->ui_height - Machine->ui_char_height;
    return gfx->height > 0 && room > 0 ? room / gfx->height : 0;
}
int screenful(const GfxSet *gfx) { return columns_of(gfx) * rows_of(gfx); }

// The largest colour code of a set (0 for one without colour codes).
int last_color_code(const GfxSet *gfx) { return gfx->color_code_count > 1 ? gfx->color_code_count - 1 : 0; }

void apply_palette(int times) {
    for (int i = 0; i < times; i++)
        palette_apply_changes();
}

void draw_palette(PixelBitmap *bitmap, const ViewerState &v) {
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height;
    const int box = 4 * cw / 3;
    const int base = v.page * 256;
    int count = total_colors() - base;
    if (count > 256)
        count = 256;
    if (count < 0)
        count = 0;
    if (u8 *usage = palette_color_flags) {
        std::memset(usage, USAGE_NONE, static_cast<std::size_t>(total_colors()));
        std::memset(usage + base, USAGE_SHOWN, static_cast<std::size_t>(count));
        apply_palette(2);
    }
    char text[8];
    for (int i = 0; i < 16; i++) {
        std::snprintf(text, sizeof text, "%X", i);
        ui_draw_text_at(bitmap, text, 3 * cw + i * box, 2 * ch);
    }
    for (int row = 0; row < 16 && row * 16 < count; row++) {
        std::snprintf(text, sizeof text, "%3X", v.page * 16 + row);
        ui_draw_text_at(bitmap, text, 0, (row + 3) * ch);
    }
    for (int j = 0; Machine->pens && j < count; j++)
        box_plot(bitmap, Machine->ui_left + 3 * cw + (j % 16) * box, Machine->ui_top + (j / 16 + 3) * ch, box, ch,
                 Machine->pens[base + j]);
}

// Marks the palette colours of the set's current colour code as shown, every other colour as
// sharing the transparent pen. Only colour-table entries of this set and colours of the palette
// are touched.
void mark_set_colors(const GfxSet *gfx, int color) {
    u8 *usage = palette_color_flags;
    const u32 *table = Machine->pen_colortable;
    const u32 entries = Machine->config->colortable_length;
    if (!usage || !gfx->colortable || !table || !Machine->driver_colortable)
        return;
    if (gfx->colortable < table || gfx->colortable >= table + entries)
        return;
    std::memset(usage, USAGE_TRANSPARENT, static_cast<std::size_t>(total_colors()));
    const u64 start = static_cast<u64>(gfx->colortable - table) +
                      static_cast<u64>(color) * static_cast<u64>(gfx->colors_per_code);
    for (int pen = 0; pen < gfx->colors_per_code; pen++) {
        const u64 entry = start + static_cast<u64>(pen);
        if (entry >= entries)
            break;
        const u32 palette_color = Machine->driver_colortable[entry];
        if (palette_color < Machine->config->total_colors)
            usage[palette_color] = USAGE_SHOWN;
    }
    apply_palette(2);
}

void draw_set(PixelBitmap *bitmap, ViewerState &v, int game_orientation) {
    const GfxSet *gfx = Machine->gfx_sets[v.set];
    mark_set_colors(gfx, v.color);
    const int ui = Machine->ui_text_orientation;
    const int d = ui ^ game_orientation;
    int flip_x = d & 1, flip_y = (d >> 1) & 1;
    if (ui & ORIENT_SWAP_XY) {
        const int t = flip_x;
        flip_x = flip_y;
        flip_y = t;
    }
    const int columns = columns_of(gfx), per_screen = screenful(gfx);
    const u32 mode = gfx->colortable ? TRANS_OPAQUE : TRANS_OPAQUE_RAW;
    for (int i = 0; i < per_screen && static_cast<u32>(v.first + i) < gfx->element_count; i++) {
        const int code = v.first + i;
        drawgfx(bitmap, gfx, static_cast<u32>(code), static_cast<u32>(v.color), flip_x, flip_y,
                Machine->ui_left + (i % columns) * gfx->width,
                Machine->ui_top + Machine->ui_char_height + (i / columns) * gfx->height, nullptr, mode, 0);
        v.last_drawn = code;
    }
}

void redraw(PixelBitmap *bitmap, ViewerState &v) {
    bitmap_fill(bitmap, ui_font_colortable[0], nullptr);
    screen_full_refresh();
    v.last_drawn = 0;
    if (v.set >= 0) {
        const GfxSet *gfx = Machine->gfx_sets[v.set];
        if (static_cast<u32>(v.first) >= gfx->element_count) {
            v.first = static_cast<int>(gfx->element_count) - screenful(gfx);
            if (v.first < 0)
                v.first = 0;
        }
    }
    const int game_orientation = Machine->orientation;
    ui_orientation_enter();
    if (v.set < 0)
        draw_palette(bitmap, v);
    else
        draw_set(bitmap, v, game_orientation);
    ui_orientation_leave();
    char title[80];
    if (v.set < 0)
        std::snprintf(title, sizeof title, "PALETTE");
    else
        std::snprintf(title, sizeof title, "GFXSET %d COLOR %2X CODE %X-%X", v.set, v.color, v.first, v.last_drawn);
    ui_draw_text_at(bitmap, title, 0, 0);
    v.redraw = false;
}

// Moves to another view; the colour number is kept where the new set has that colour code.
void choose_set(ViewerState &v, int set) {
    v.set = set;
    if (set >= 0 && v.color > last_color_code(Machine->gfx_sets[set]))
        v.color = last_color_code(Machine->gfx_sets[set]);
    v.redraw = true;
}

// One pass's keys; false when the viewer closes.
bool handle_keys(PixelBitmap *bitmap, ViewerState &v) {
    const GfxSet *gfx = v.set >= 0 ? Machine->gfx_sets[v.set] : nullptr;
    int step = gfx ? screenful(gfx) : 0;
    if (gfx && (code_is_down(KEYCODE_LCONTROL) || code_is_down(KEYCODE_RCONTROL)))
        step = columns_of(gfx);
    if (code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT))
        step = 1;

    if (ui_key_down_repeat(IPT_UI_RIGHT, 8) && v.set + 1 < MAX_GFX_SETS && Machine->gfx_sets[v.set + 1])
        choose_set(v, v.set + 1);
    if (ui_key_down_repeat(IPT_UI_LEFT, 8) && v.set >= 0)
        choose_set(v, v.set - 1);
    gfx = v.set >= 0 ? Machine->gfx_sets[v.set] : nullptr;

    if (code_down_repeat(KEYCODE_PGDN, 4)) {
        if (!gfx) {
            if ((v.page + 1) * 256 < total_colors()) {
                v.page++;
                v.redraw = true;
            }
        } else if (static_cast<u32>(v.first + step) < gfx->element_count) {
            v.first += step;
            v.redraw = true;
        }
    }
    if (code_down_repeat(KEYCODE_PGUP, 4)) {
        if (!gfx) {
            if (v.page > 0) {
                v.page--;
                v.redraw = true;
            }
        } else {
            v.first = v.first - step < 0 ? 0 : v.first - step;
            v.redraw = true;
        }
    }
    if (ui_key_down_repeat(IPT_UI_UP, 6) && gfx && v.color < gfx->color_code_count - 1) {
        v.color++;
        v.redraw = true;
    }
    if (ui_key_down_repeat(IPT_UI_DOWN, 6) && gfx && v.color > 0) {
        v.color--;
        v.redraw = true;
    }
    if (ui_key_newly_down(IPT_UI_SNAPSHOT))
        ui_snapshot_save(bitmap);
    return !(ui_key_newly_down(IPT_UI_SHOW_GFX) || ui_key_newly_down(IPT_UI_CANCEL));
}

}  // namespace

void ui_gfx_viewer(PixelBitmap *bitmap) {
    const std::size_t colors = Machine->config->total_colors;
    std::unique_ptr<u8[]> saved;
    if (palette_color_flags) {
        saved.reset(new (std::nothrow) u8[colors ? colors : 1]);
        if (!saved)
            return;
        std::memcpy(saved.get(), palette_color_flags, colors);
    }
    ViewerState v;
    do {
        if (v.redraw)
            redraw(bitmap, v);
        frame_present();
    } while (handle_keys(bitmap, v));
    if (palette_color_flags) {
        std::memset(palette_color_flags, USAGE_TRANSPARENT, colors);
        palette_apply_changes();
        std::memcpy(palette_color_flags, saved.get(), colors);
    }
    screen_full_refresh();
}
