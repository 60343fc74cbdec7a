// The vector display: point lists, the colour tables and the line renderer.
#include "video/vector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "video/generic.h"
#include "core/coreopts.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/screen.h"

u8 *vectorram;
int vectorram_size;

int vector_flags;
int vector_shift;
int vector_translucency;
int vector_antialias;
// Width in 16.16 fixed point, so 0x10000 is one pixel.
int vector_beam_width = 0x10000;
// Flicker strength as percent times 2.55, so 50 percent is kept as 127; vector_list_append_point
// uses this form.
int vector_flicker_kept;

// Points are collected in the current list while the previous one keeps the last frame for
// comparison; vector_list_reset exchanges the two.
VectorPoint *vector_list_current;
VectorPoint *vector_list_previous;
int vector_list_current_count;
int vector_list_previous_count;
// Pixels plotted by the last update, x in the high 16 bits and y in the low 16. Each drawn point's
// pixel_start and pixel_end index this list.
u32 *vector_pixel_list;
int vector_pixel_count;
// 1 / cos of the slope angle with 28 fraction bits, indexed by slope in steps of 1/2048.
u32 *vector_inverse_cos;
// 256 intensity rows of vector_colour_count entries; each entry is a colour index, not a pen.
u8 *vector_intensity_table;
u16 *vector_mix_table;
// Turns a pen read back from the bitmap into its colour index, which plot needs for the mix table.
u16 *vector_pen_to_colour;
int vector_colour_count;
u8 vector_gamma[256];
u8 vector_gamma_reversed[256];

static float flicker_percent;
static float intensity_multiplier = 1.5f;
static float gamma_value = 1.2f;
static int beam_is_one;                 // the beam is exactly 1.0
static int reset_counter;               // resets since the last screen update
static bool pixel_list_overflowed;      // pixels went unrecorded: the next update clears all

// Drawing state of the current update.
static PixelBitmap *draw_bitmap;
static int screen_w, screen_h;
static s64 xscale, yscale;
// End of the last line, in whole pixels without antialiasing and in 16.16 with it.
static int beam_x, beam_y;
// The maxima are exclusive.
static int clip_min_x, clip_min_y, clip_max_x, clip_max_y;

static void (*pixel_put)(PixelBitmap *, int, int, u32);
static u32 (*pixel_get)(PixelBitmap *, int, int);

// The pixel accessors do no bounds check, so callers must keep x and y inside the bitmap.
void vector_pixel_put8(PixelBitmap *bitmap, int x, int y, u32 pen)
{
    static_cast<u8 *>(bitmap->line[y])[x] = static_cast<u8>(pen);
}
u32 vector_pixel_get8(PixelBitmap *bitmap, int x, int y) { return static_cast<u8 *>(bitmap->line[y])[x]; }
void vector_pixel_put16(PixelBitmap *bitmap, int x, int y, u32 pen)
{
    static_cast<u16 *>(bitmap->line[y])[x] = static_cast<u16>(pen);
}
u32 vector_pixel_get16(PixelBitmap *bitmap, int x, int y) { return static_cast<u16 *>(bitmap->line[y])[x]; }

// ---------------------------------------------------------------------------------------------
// Tables.

static void read_colour(int c, int *r, int *g, int *b)
{
    u8 rr, gg, bb;
    osd_read_pen_rgb(Machine->pens[c], &rr, &gg, &bb);
    *r = rr;
    *g = gg;
    *b = bb;
}

// The colour nearest to (r, g, b): the smallest product of the channel distances plus one
// within a window that doubles from 32 until a colour falls inside it; the first of equals.
static int nearest_colour(int r, int g, int b, const int *rgb)
{
    // The window stops a colour that matches two channels and badly misses the third from winning:
    // for black, (40, 0, 0) has product 41 and (10, 10, 10) has 1331, yet the first is outside the
    // window of 32 and the second is chosen.
    for (int w = 32; w <= 512; w *= 2) {
        int best = -1;
        long best_product = 0;
        for (int c = 0; c < vector_colour_count; c++) {
            // The added one keeps an exact match in one channel from making the whole product
            // zero.
            int dr = std::abs(r - rgb[3 * c]) + 1;
            int dg = std::abs(g - rgb[3 * c + 1]) + 1;
            int db = std::abs(b - rgb[3 * c + 2]) + 1;
            if (dr > w || dg > w || db > w) continue;
            long product = long(dr) * dg * db;
            if (best < 0 || product < best_product) {
                best = c;
                best_product = product;
            }
        }
        if (best >= 0) return best;
    }
    // Distances plus one reach at most 256, so the window of 256 accepts every colour; this return
    // is met only with an empty palette.
    return 0;
}

// Both tables hold the same curve, the second read backwards: vector_gamma_reversed[i] equals
// vector_gamma[255 - i]. aa_span uses this to shade the two edges of a beam from one fraction.
static void build_gamma_tables()
{
    for (int i = 0; i < 256; i++) {
        double v = std::pow(i / 255.0, 1.0 / gamma_value) * 255.0;
        int g = v > 255.0 ? 255 : static_cast<int>(v);
        vector_gamma[i] = static_cast<u8>(g);
        vector_gamma_reversed[255 - i] = static_cast<u8>(g);
    }
}

static void build_colour_tables()
{
    int n = vector_colour_count;
    int *rgb = new int[3 * (n > 0 ? n : 1)];
    for (int c = 0; c < n; c++) read_colour(c, &rgb[3 * c], &rgb[3 * c + 1], &rgb[3 * c + 2]);
    // Four neighbouring intensities share one search: rows 252 to 255 all use the factor 253/256,
    // which turns 255 into 252.
    for (int row = 0; row < 256; row += 4) {
        for (int c = 0; c < n; c++) {
            int r = rgb[3 * c] * (row + 1) / 256;
            int g = rgb[3 * c + 1] * (row + 1) / 256;
            int b = rgb[3 * c + 2] * (row + 1) / 256;
            // The index fits a byte because vector_display_start limits the palette to 256
            // colours.
            u8 found = static_cast<u8>(nearest_colour(r, g, b, rgb));
            for (int k = 0; k < 4; k++) vector_intensity_table[(row + k) * n + c] = found;
        }
    }
    // Mixing is symmetric, so each pair is searched once and stored both ways round.
    for (int a = 0; a < n; a++) {
        for (int b = a; b < n; b++) {
            int mix[3];
            for (int ch = 0; ch < 3; ch++) {
                int va = rgb[3 * a + ch], vb = rgb[3 * b + ch];
                // Translucent lines add up to a ceiling of 255, others keep the brighter channel:
                // 200 over 100 gives 255 or 200.
                mix[ch] = vector_translucency ? (va + vb > 255 ? 255 : va + vb) : (va > vb ? va : vb);
            }
            u16 found = static_cast<u16>(nearest_colour(mix[0], mix[1], mix[2], rgb));
            vector_mix_table[a * n + b] = found;
            vector_mix_table[b * n + a] = found;
        }
    }
    delete[] rgb;
}

int vector_display_start(void)
{
    vector_display_stop();   // a second start replaces the first one's tables
    vector_translucency = core_options.translucency;
    vector_antialias = core_options.antialias;
    vector_beam_width = core_options.beam_width;
    // The option layer keeps the flicker option as percent x 2.55 already.
    vector_flicker_kept = static_cast<int>(core_options.vector_flicker);
    if (vector_flicker_kept < 0) vector_flicker_kept = 0;
    if (vector_flicker_kept > 255) vector_flicker_kept = 255;
    // Taken from the clamped value, so vector_flicker_fetch reports what is really applied.
    flicker_percent = vector_flicker_kept / 2.55f;
    // A 32-bit screen's pens do not fit the 16-bit read-back table.
    if (Machine->color_depth == 32) {
        error_log_printf("Vector display: 32-bit screens are not supported\n");
        return 1;
    }
    u32 total = Machine->config->total_colors;
    vector_colour_count = total > 256 ? 256 : static_cast<int>(total);
    // plot goes through these two pointers, so they must match the bitmap's pixel size.
    if (Machine->color_depth == 8) {
        pixel_put = vector_pixel_put8;
        pixel_get = vector_pixel_get8;
    } else {
        pixel_put = vector_pixel_put16;
        pixel_get = vector_pixel_get16;
    }
    beam_is_one = vector_beam_width == 0x10000;
    vector_list_current_count = vector_list_previous_count = 0;
    vector_pixel_count = 0;
    reset_counter = 0;
    pixel_list_overflowed = false;

    int n = vector_colour_count;
    // The nothrow form turns a failed allocation into a null pointer, which the check below
    // answers by freeing the rest and returning 1.
    vector_inverse_cos = new (std::nothrow) u32[2049];
    vector_intensity_table = new (std::nothrow) u8[256 * (n > 0 ? n : 1)];
    vector_mix_table = new (std::nothrow) u16[(n > 0 ? n : 1) * (n > 0 ? n : 1)];
    vector_pen_to_colour = new (std::nothrow) u16[65536];
    vector_pixel_list = new (std::nothrow) u32[VECTOR_PIXEL_LIST_SIZE];
    vector_list_current = new (std::nothrow) VectorPoint[VECTOR_LIST_SIZE];
    vector_list_previous = new (std::nothrow) VectorPoint[VECTOR_LIST_SIZE];
    if (!vector_inverse_cos || !vector_intensity_table || !vector_mix_table || !vector_pen_to_colour ||
        !vector_pixel_list || !vector_list_current || !vector_list_previous) {
        vector_display_stop();
        return 1;
    }
    // Slopes run from 0 to 1, so 2049 entries include both ends: entry 0 is 2^28 and entry 2048 is
    // 2^28 times 1.414, which still fits 32 bits.
    for (int i = 0; i <= 2048; i++)
        vector_inverse_cos[i] = static_cast<u32>(268435456.0 / std::cos(std::atan(i / 2048.0)) + 0.5);
    std::memset(vector_pen_to_colour, 0, 65536 * sizeof(u16));
    // Pens outside the palette stay at colour 0, and where two colours share a pen the later one
    // wins.
    for (int c = 0; c < n; c++) vector_pen_to_colour[Machine->pens[c] & 0xffff] = static_cast<u16>(c);
    build_colour_tables();
    // Mirrors and exchange are reset here, so they have to be set after the display has started.
    vector_flags = 0;
    build_gamma_tables();
    return 0;
}

// Nulling the pointers makes a repeated stop harmless and lets the append routines and
// vector_screen_update return early on a stopped display.
void vector_display_stop(void)
{
    delete[] vector_inverse_cos;
    delete[] vector_intensity_table;
    delete[] vector_mix_table;
    delete[] vector_pen_to_colour;
    delete[] vector_pixel_list;
    delete[] vector_list_current;
    delete[] vector_list_previous;
    vector_inverse_cos = nullptr;
    vector_intensity_table = nullptr;
    vector_mix_table = nullptr;
    vector_pen_to_colour = nullptr;
    vector_pixel_list = nullptr;
    vector_list_current = vector_list_previous = nullptr;
    vector_list_current_count = vector_list_previous_count = 0;
    vector_pixel_count = 0;
}

// ---------------------------------------------------------------------------------------------
// Settings.

void vector_mirror_x(int flag) { vector_flags = flag ? vector_flags | 1 : vector_flags & ~1; }
void vector_mirror_y(int flag) { vector_flags = flag ? vector_flags | 2 : vector_flags & ~2; }
// axes_swapped compares this bit with ORIENT_SWAP_XY of the machine's orientation, so the two must
// stay the same bit; an exchange on a swapped machine then cancels out.
void vector_exchange_xy(int flag) { vector_flags = flag ? vector_flags | 4 : vector_flags & ~4; }
void vector_coordinate_shift(int bits) { vector_shift = bits; }
// Applies to points appended from now on; points already listed keep their intensity.
void vector_intensity_store(float multiplier) { intensity_multiplier = multiplier; }
float vector_intensity_fetch(void) { return intensity_multiplier; }
void vector_flicker_store(float percent)
{
    flicker_percent = percent;
    vector_flicker_kept = static_cast<int>(percent * 2.55);
}
float vector_flicker_fetch(void) { return flicker_percent; }
void vector_gamma_store(float gamma)
{
    gamma_value = gamma;
    build_gamma_tables();
}
float vector_gamma_fetch(void) { return gamma_value; }

// ---------------------------------------------------------------------------------------------
// Lists.

void vector_list_reset(void)
{
    // Only the first reset after an update exchanges the lists. Later ones just empty the current
    // list, so the previous list stays the one that was last drawn, and its pixel ranges still fit
    // vector_pixel_list.
    if (reset_counter == 0) {
        VectorPoint *t = vector_list_previous;
        vector_list_previous = vector_list_current;
        vector_list_current = t;
        vector_list_previous_count = vector_list_current_count;
    }
    vector_list_current_count = 0;
    reset_counter++;
}

// The count stops at VECTOR_LIST_SIZE - 1, so the next write index stays in the array; once full,
// every further point overwrites the last slot, which is never counted or drawn.
static void list_count_up()
{
    if (++vector_list_current_count > VECTOR_LIST_SIZE - 1) {
        vector_list_current_count = VECTOR_LIST_SIZE - 1;
        error_log_printf("*** Warning! Vector list overflow!\n");
    }
}

void vector_list_append_point(int x, int y, int colour, int intensity)
{
    if (vector_list_current == nullptr) return;
    int i = static_cast<int>(intensity * intensity_multiplier);
    if (i > 255) i = 255;
    // Zero intensity means a move without drawing, so flicker must not touch it.
    if (vector_flicker_kept != 0 && i > 0) {
        // The random factor runs from -127 to 128, so full flicker moves the intensity by up to
        // about half: at 200 and 255, a factor of 128 adds 99 and one of -127 takes off 99.
        i += ((128 - (std::rand() & 0xff)) * i * vector_flicker_kept) >> 16;
        if (i < 0) i = 0;
        if (i > 255) i = 255;
    }
    VectorPoint &p = vector_list_current[vector_list_current_count];
    p.x = x;
    p.y = y;
    p.colour = static_cast<u32>(colour);
    p.intensity = static_cast<u32>(i);
    p.pixel_start = p.pixel_end = 0;
    // Status 1 is a point whose blocks are marked when drawn, 0 one that vector_list_compare found
    // unchanged, and 2 a clip entry.
    p.status = 1;
    list_count_up();
}

void vector_list_append_clip(int x1, int y1, int x2, int y2)
{
    if (vector_list_current == nullptr) return;
    VectorPoint &p = vector_list_current[vector_list_current_count];
    p.x = x1;
    p.y = y1;
    p.colour = p.intensity = 0;
    // A clip entry keeps its second corner in the pixel range fields, so these must not be read as
    // a range while status is 2.
    p.pixel_start = x2;
    p.pixel_end = y2;
    p.status = 2;
    list_count_up();
}

// ---------------------------------------------------------------------------------------------
// Drawing.

static bool axes_swapped() { return ((vector_flags ^ Machine->orientation) & ORIENT_SWAP_XY) != 0; }

// Vector coordinates to 16.16 screen coordinates: scale, the display's mirrors and exchange,
// then the machine's flips. clip_mirror mirrors with W for X and H for Y whatever the exchange.
static void transform(int x, int y, s64 *ox, s64 *oy, bool clip_mirror)
{
    // The product with xscale leaves 16 fraction bits. With vector_shift 16, a visible width of
    // 256 and a bitmap 512 wide, xscale is 2^29 and x = 100 << 16 becomes 200 << 16.
    s64 X = (s64(x) * 16 * xscale) >> 32;
    s64 Y = (s64(y) * 16 * yscale) >> 32;
    bool swapped = axes_swapped();
    // The mirrors act before the exchange, so with swapped axes X is still bound for the screen's
    // vertical axis and mirrors within screen_h. The flips come after the exchange and use the
    // final axes.
    if (vector_flags & 1) X = s64((clip_mirror || !swapped ? screen_w : screen_h) - 1) * 65536 - X;
    if (vector_flags & 2) Y = s64((clip_mirror || !swapped ? screen_h : screen_w) - 1) * 65536 - Y;
    if (swapped) std::swap(X, Y);
    if (Machine->orientation & ORIENT_FLIP_X) X = s64(screen_w - 1) * 65536 - X;
    if (Machine->orientation & ORIENT_FLIP_Y) Y = s64(screen_h - 1) * 65536 - Y;
    *ox = X;
    *oy = Y;
}

// Blocks are 16 by 16 pixels: (35, 20) marks row 1, column 2. Positions outside the grid are
// ignored.
static inline void mark_block(int x, int y)
{
    int row = y >> 4, column = x >> 4;
    if (row >= 0 && row < DIRTY_GRID_ROWS && column >= 0 && column < DIRTY_GRID_STRIDE)
        dirty_grid[row * DIRTY_GRID_STRIDE + column] = 1;
}

// c is a colour index already shaded for intensity. The clip test comes first, so only pixels
// inside the bitmap are read, written and recorded.
static inline void plot(int x, int y, int c, int dirty)
{
    if (x < clip_min_x || x >= clip_max_x || y < clip_min_y || y >= clip_max_y) return;
    // The new colour is mixed with what is on the bitmap, so crossing lines combine.
    u32 old = pixel_get(draw_bitmap, x, y);
    int mixed = vector_mix_table[vector_pen_to_colour[old & 0xffff] * vector_colour_count + c];
    pixel_put(draw_bitmap, x, y, Machine->pens[mixed]);
    // Recorded even when dirty is zero, since the next update must erase this pixel too.
    if (vector_pixel_count < VECTOR_PIXEL_LIST_SIZE)
        vector_pixel_list[vector_pixel_count++] = (u32(x) << 16) | (u32(y) & 0xffff);
    else
        pixel_list_overflowed = true;
    if (dirty) mark_block(x, y);
}

// coverage must be 0 to 255 and c a valid colour index, as neither is checked.
static inline int shade(int coverage, int c)
{
    return vector_intensity_table[coverage * vector_colour_count + c];
}

// One antialiased span across the beam: a partly covered first pixel, the covered ones, a
// partly covered last one. major is the row (or column) of the span, minor its 16.16 start.
static inline void aa_span(int major, int minor, int w, int c, int dirty, bool steep)
{
    int p = minor >> 16;
    // The first pixel is covered by what its start fraction leaves over: a start of 5.25 has
    // fraction 0x40 and reads the gamma of 191.
    int first = shade(vector_gamma_reversed[(minor >> 8) & 0xff], c);
    if (steep) plot(p, major, first, dirty); else plot(major, p, first, dirty);
    // Beam width left after the first pixel. For a start of 5.25 and width 1.0 it is 0x4000: no
    // full pixels, and pixel 6 gets the gamma of 0x40, so the two coverages add up to 255.
    int e = w - 0x10000 + (minor & 0xffff);
    int full = e >> 16;
    for (int k = 0; k < full; k++) {
        p++;
        if (steep) plot(p, major, c, dirty); else plot(major, p, c, dirty);
    }
    p++;
    int last = shade(vector_gamma[(e >> 8) & 0xff], c);
    if (steep) plot(p, major, last, dirty); else plot(major, p, last, dirty);
}

// Draws from the stored beam position to the given point, both ends included, then moves the beam
// there. The beam moves even when nothing is drawn, which is how a zero intensity starts a new
// line.
void vector_draw_line_to(int x, int y, int colour, int intensity, int dirty)
{
    s64 tx, ty;
    transform(x, y, &tx, &ty, false);
    int x2, y2;
    if (!vector_antialias) {
        x2 = int(tx >> 16);
        y2 = int(ty >> 16);
    } else if (beam_is_one) {
        // A beam of exactly one pixel is snapped to whole pixels, so straight lines are not
        // smeared over two rows.
        x2 = int((tx + 0x8000) & ~s64(0xffff));
        y2 = int((ty + 0x8000) & ~s64(0xffff));
    } else {
        x2 = int(tx);
        y2 = int(ty);
    }
    if (intensity != 0 && draw_bitmap != nullptr && colour >= 0 && colour < vector_colour_count) {
        int c = shade(intensity & 0xff, colour);
        int x1 = beam_x, y1 = beam_y;
        if (!vector_antialias) {
            int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
            int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
            if (dx < dy) {
                // The error starts at half the longer distance to centre the steps: from (0, 0) to
                // (4, 2) the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2). A line of no
                // length takes the other branch and plots one pixel.
                int err = dy / 2;
                for (;;) {
                    plot(x1, y1, c, dirty);
                    if (y1 == y2) break;
                    y1 += sy;
                    err -= dx;
                    if (err < 0) {
                        x1 += sx;
                        err += dy;
                    }
                }
            } else {
                int err = dx / 2;
                for (;;) {
                    plot(x1, y1, c, dirty);
                    if (x1 == x2) break;
                    x1 += sx;
                    err -= dy;
                    if (err < 0) {
                        y1 += sy;
                        err += dx;
                    }
                }
            }
        } else {
            // Widened to 64 bits because the difference of two 16.16 values can overflow an int.
            s64 dx = std::llabs(s64(x2) - x1), dy = std::llabs(s64(y2) - y1);
            bool steep = dx < dy;
            // major: the axis stepped a whole row at a time; minor moves by the slope.
            s64 major_d = steep ? dy : dx;
            s64 minor_diff = steep ? s64(x2) - x1 : s64(y2) - y1;
            s64 s = 0x10000;
            // Lines shorter than 1/16 pixel along the major axis would divide by zero, so they
            // keep the preset slope.
            if ((major_d >> 12) != 0) {
                // Minor movement per major pixel in 16.16: 2 pixels over 8 give 0x200000 / 0x80 =
                // 0x4000, a quarter.
                s = (minor_diff * 16) / (major_d >> 12);
                // The shortened divisor can push the slope just past 1, and the limit keeps the
                // index into vector_inverse_cos at 2048 or less.
                if (s > 0x10000) s = 0x10000;
                if (s < -0x10000) s = -0x10000;
            }
            // The beam is cut along the minor axis, so a slanted line needs a longer cut to look
            // equally thick: at 45 degrees a width of 0x10000 becomes 92681, about 1.414 pixels.
            int w = int((s64(vector_beam_width) * 16 * vector_inverse_cos[std::llabs(s) >> 5]) >> 32);
            int major = (steep ? y1 : x1) >> 16;
            int major_end = (steep ? y2 : x2) >> 16;
            int step = major_end >= major ? 1 : -1;
            s64 minor = steep ? x1 : y1;
            // Other widths are centred on the line; the one-pixel beam already starts on its
            // pixel.
            if (!beam_is_one) minor -= w / 2;
            for (;;) {
                aa_span(major, int(minor), w, c, dirty, steep);
                if (major == major_end) break;
                major += step;
                minor += s;
            }
        }
    }
    beam_x = x2;
    beam_y = y2;
}

// Limits plot for the entries that follow. An empty or reversed rectangle is logged and opens the
// whole screen instead.
void vector_clip_apply(int x1, int y1, int x2, int y2)
{
    if (x1 < x2 && y1 < y2) {
        s64 ax, ay, bx, by;
        transform(x1, y1, &ax, &ay, true);
        transform(x2, y2, &bx, &by, true);
        // Mirrors and flips exchange a corner's minimum and maximum: keep the rectangle ordered.
        s64 minx = std::min(ax, bx) >> 16, maxx = std::max(ax, bx) >> 16;
        s64 miny = std::min(ay, by) >> 16, maxy = std::max(ay, by) >> 16;
        // Held inside the bitmap, because the clip test in plot is what keeps the pixel accessors
        // in range.
        clip_min_x = int(minx < 0 ? 0 : minx);
        clip_min_y = int(miny < 0 ? 0 : miny);
        clip_max_x = int(maxx > screen_w ? screen_w : maxx);
        clip_max_y = int(maxy > screen_h ? screen_h : maxy);
    } else {
        error_log_printf("Error in clipping parameters.\n");
        clip_min_x = clip_min_y = 0;
        clip_max_x = screen_w;
        clip_max_y = screen_h;
    }
}

// Reads the pixels of the last update, so it must run before vector_pixel_list is refilled.
static void mark_pixels(const VectorPoint &p)
{
    for (int k = p.pixel_start; k < p.pixel_end && k < VECTOR_PIXEL_LIST_SIZE; k++) {
        u32 word = vector_pixel_list[k];
        mark_block(int(word >> 16), int(word & 0xffff));
    }
}

static bool clips_differ(const VectorPoint &a, const VectorPoint &b)
{
    return a.x != b.x || a.y != b.y || a.pixel_start != b.pixel_start || a.pixel_end != b.pixel_end;
}

// Compares the lists entry by entry and marks the blocks where old pixels may vanish. A point is
// the end of a line, so it counts as unchanged only if the point before it matched as well; an
// inserted point shifts all later pairs.
void vector_list_compare(void)
{
    VectorPoint previous_clip{}, current_clip{};
    bool unchanged = false;
    int n = std::min(vector_list_previous_count, vector_list_current_count);
    for (int i = 0; i < n; i++) {
        const VectorPoint &p = vector_list_previous[i];
        VectorPoint &c = vector_list_current[i];
        if (p.status == 2) previous_clip = p;
        if (c.status == 2) current_clip = c;
        // The clip in force counts as part of each point, since the same line under another clip
        // has other pixels.
        bool differ = clips_differ(previous_clip, current_clip);
        if (differ) unchanged = false;
        if (p.status != 2 && c.status == 2) mark_pixels(p);
        if (p.status != 2 && c.status != 2) {
            if (differ || p.x != c.x || p.y != c.y || p.colour != c.colour || p.intensity != c.intensity) {
                unchanged = false;
                // The old line is marked here and the new one when it is plotted, as its status is
                // still 1.
                mark_pixels(p);
            } else if (!unchanged) {
                // First match after a change: the end point is the same, but the line may have
                // started elsewhere, so it stays dirty.
                unchanged = true;
                mark_pixels(p);
            } else {
                c.status = 0;
            }
        }
    }
    // Lines beyond the end of the current list are gone, so their blocks need refreshing too.
    for (int i = n; i < vector_list_previous_count; i++)
        if (vector_list_previous[i].status != 2) mark_pixels(vector_list_previous[i]);
}

void vector_screen_update(PixelBitmap *bitmap, int full_refresh)
{
    if (vector_list_current == nullptr || bitmap == nullptr) return;
    draw_bitmap = bitmap;
    screen_w = bitmap->width;
    screen_h = bitmap->height;
    // Pixels that went unrecorded cannot be erased one by one: clear the whole bitmap.
    bool clear_all = full_refresh || pixel_list_overflowed;
    if (clear_all) {
        u32 pen = Machine->ui_font && Machine->ui_font->colortable ? Machine->ui_font->colortable[0]
                                                                    : Machine->pens[0];
        for (int y = 0; y < screen_h; y++)
            for (int x = 0; x < screen_w; x++) pixel_put(bitmap, x, y, pen);
        // The wipe may remove pixels that no list mentions, so every block is marked.
        if (pixel_list_overflowed) std::memset(dirty_grid, 1, sizeof dirty_grid);
        pixel_list_overflowed = false;
    }
    // vector_shift is the number of fraction bits in the incoming coordinates.
    s64 scale = s64(1) << (44 - vector_shift);
    const ClipRect &v = Machine->visible_area;
    s64 vw = v.max_x - v.min_x, vh = v.max_y - v.min_y;
    // Keeps the divisions below from dividing by zero.
    if (vw <= 0) vw = 1;
    if (vh <= 0) vh = 1;
    bool swapped = axes_swapped();
    // With swapped axes the vector X axis ends up vertical, so it is scaled to the bitmap's
    // height.
    xscale = s64(swapped ? screen_h : screen_w) * (scale / vw);
    yscale = s64(swapped ? screen_w : screen_h) * (scale / vh);
    clip_min_x = clip_min_y = 0;
    clip_max_x = screen_w;
    clip_max_y = screen_h;
    // Lets the next vector_list_reset exchange the lists again.
    reset_counter = 0;

    // Has to come before the erasing and refilling below, as it follows the previous points into
    // the old pixel list.
    vector_list_compare();
    u32 background = Machine->pens[0];
    for (int k = vector_pixel_count - 1; k >= 0; k--) {
        u32 word = vector_pixel_list[k];
        int x = int(word >> 16), y = int(word & 0xffff);
        // The bitmap may be smaller than the one these pixels were recorded on.
        if (x < screen_w && y < screen_h) pixel_put(bitmap, x, y, background);
    }
    vector_pixel_count = 0;
    // Every point is redrawn, unchanged ones included, because the erasing removed their pixels; a
    // status of 0 only keeps their blocks from being marked.
    for (int i = 0; i < vector_list_current_count; i++) {
        VectorPoint &p = vector_list_current[i];
        if (p.status == 2) {
            vector_clip_apply(p.x, p.y, p.pixel_start, p.pixel_end);
        } else {
            // The count before and after the line bounds its pixels, which the next comparison
            // uses once this list has become the previous one.
            p.pixel_start = vector_pixel_count;
            vector_draw_line_to(p.x, p.y, int(p.colour), vector_gamma[p.intensity & 0xff], int(p.status));
            p.pixel_end = vector_pixel_count;
        }
    }
}
