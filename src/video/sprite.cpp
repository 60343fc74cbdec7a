// The sprite manager: list preparation (orientation, visibility, colour flags, overlap masks)
// and the tiled, plain and zoomed drawers.
#include "video/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"

// Turns lists of sprites given in game coordinates into pixels on the screen bitmap, in two passes
// that share the same drawers. sprite_clip_setup must run first, since both passes read the
// geometry it caches. sprite_lists_prepare_all then rewrites each sprite into screen coordinates
// in place and draws covering sprites as shapes into byte masks; sprite_list_paint later draws the
// real pixels and skips those the masks claim. The file-level drawing state tells a drawer which
// pass it serves, so a drawer works only after prepare or paint has filled it.
int sprite_frame_parity;

namespace {

// Newest list first. The chain owns its lists and their sprite arrays until sprite_lists_free.
SpriteList *sprite_list_chain;
// Masks are reached by offset, never by a stored pointer in a sprite, because growing the buffer
// may move it.
u8 *sprite_mask_buffer;
// Capacity is the bytes allocated; used is the end of the last mask handed out, reset at each
// sprite_lists_prepare_all.
size_t mask_capacity, mask_used;
// Borrowed, not freed here. While it is null, shadow pixels leave the screen as it is.
const u32 *sprite_shadow_table;

// The screen as sprite_clip_setup found it.
struct Screen {
    // Null until sprite_clip_setup succeeds; paint draws nothing until then.
    PixelBitmap *bitmap = nullptr;
    int orientation = 0;
    int width = 0, height = 0;
    // The visible area in screen orientation, right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
} screen;

// The drawing state shared by prepare and paint.
struct DrawState {
    // Row 0 of the target: one sprite's mask while preparing, the screen bitmap while painting.
    u8 *base;
    long pitch;             // bytes
    int bytes;              // bytes per pixel (1 in mask mode)
    // Right and bottom are exclusive.
    int clip_left, clip_top, clip_right, clip_bottom;
    // Subtracted from a sprite's position: the masked sprite's corner while preparing, 0,0 while
    // painting.
    int origin_x, origin_y;
    bool mask_mode;
    int transparent_pen;
} state;

// The offset is in bytes, so callers scale x by state.bytes themselves; the value is cut to the
// pixel's width.
void put_pixel(long offset, u32 value)
{
    switch (state.bytes) {
    case 1: state.base[offset] = static_cast<u8>(value); break;
    case 2: *reinterpret_cast<u16 *>(state.base + offset) = static_cast<u16>(value); break;
    default: *reinterpret_cast<u32 *>(state.base + offset) = value; break;
    }
}

// Draws a window of pen data (w x h at left, top in drawing coordinates): the rule shared by the
// tiled and plain drawers.
void draw_window(const Sprite &s, const u8 *pens, int xo, int yo, int left, int top, int w, int h)
{
    // Clips the window to a half-open range. With left = -3, w = 16 and clip_left = 0, drawing
    // starts at dx = 0, which reads source column 3, or column 12 when flipped.
    const int x1 = std::max(left, state.clip_left), x2 = std::min(left + w, state.clip_right);
    const int y1 = std::max(top, state.clip_top), y2 = std::min(top + h, state.clip_bottom);
    if (x1 >= x2 || y1 >= y2 || !pens)
        return;
    const bool fx = s.flags & SPRITE_FLIP_X, fy = s.flags & SPRITE_FLIP_Y;
    // Masks only count while painting; in mask mode the sprite being drawn is the one that covers,
    // and its own mask is irrelevant.
    const u8 *mask = (!state.mask_mode && s.mask_offset >= 0) ? sprite_mask_buffer + s.mask_offset : nullptr;
    if (!state.mask_mode && !s.pal_data)
        return;     // nothing to draw with
    for (int dy = y1; dy < y2; dy++) {
        // Flipping is done by choosing the source row from the far end, so the clipped destination
        // range needs no adjustment.
        const int sr = fy ? yo + (top + h - 1 - dy) : yo + (dy - top);
        const u8 *src = pens + static_cast<long>(sr) * s.line_offset;
        for (int dx = x1; dx < x2; dx++) {
            const int sc = fx ? xo + (left + w - 1 - dx) : xo + (dx - left);
            const u8 pen = src[sc];
            if (pen == state.transparent_pen)
                continue;
            // Only the shape matters here, so colours are not looked up and any non-transparent
            // pen marks one byte.
            if (state.mask_mode) {
                state.base[static_cast<long>(dy) * state.pitch + dx] = 255;
                continue;
            }
            // The mask covers the whole sprite, so it is indexed from the sprite's corner and not
            // from the window's; all tiles of a tiled sprite share it. Valid because the painting
            // origin is 0,0 and dx, dy are screen positions.
            if (mask && mask[static_cast<long>(dy - s.y) * s.total_width + (dx - s.x)])
                continue;
            put_pixel(static_cast<long>(dy) * state.pitch + static_cast<long>(dx) * state.bytes, s.pal_data[pen]);
        }
    }
}

// Scales tile_width x tile_height source pens to total_width x total_height pixels with integer
// counters: each destination pixel adds the source size, and each time the counter reaches the
// destination size the source advances by one. From 16 to 32 the counter runs 0, 16, 32, so each
// pen is shown twice; from 16 to 8 it skips every second pen.
template <typename P> void draw_zoom(const Sprite &s)
{
    if (!s.pen_data || !s.pal_data || s.tile_width <= 0 || s.tile_height <= 0)
        return;
    const int x1 = std::max(s.x, state.clip_left), x2 = std::min(s.x + s.total_width, state.clip_right);
    const int y1 = std::max(s.y, state.clip_top), y2 = std::min(s.y + s.total_height, state.clip_bottom);
    if (x1 >= x2 || y1 >= y2)
        return;
    const bool fx = s.flags & SPRITE_FLIP_X, fy = s.flags & SPRITE_FLIP_Y;
    // A flipped sprite is walked from its far edge backwards, while the source is always read
    // forwards.
    const int xbegin = fx ? x2 - 1 : x1, xstep = fx ? -1 : 1;
    const int ybegin = fy ? y2 - 1 : y1, ystep = fy ? -1 : 1;
    // Starts the counter as if the clipped pixels had been walked. With x = -4, 16 pens over 32
    // pixels and clip_left 0, it starts at 4 x 16 = 64, which the loop below reduces to 0 while
    // advancing two pens.
    const int hstart = fx ? (s.x + s.total_width - x2) * s.tile_width : (x1 - s.x) * s.tile_width;
    const int vstart = fy ? (s.y + s.total_height - y2) * s.tile_height : (y1 - s.y) * s.tile_height;
    auto plot = [&](int dx, int dy, u8 p) {
        P *d = reinterpret_cast<P *>(state.base + static_cast<long>(dy) * state.pitch) + dx;
        // The pen test takes precedence: with SPRITE_SHADOW_PEN only shadow_pen darkens and the
        // other pens draw normally, even if SPRITE_SHADOW_ALL is set too.
        if ((s.flags & SPRITE_SHADOW_PEN) ? p == s.shadow_pen : (s.flags & SPRITE_SHADOW_ALL) != 0) {
            // The table is indexed by the pixel already on the screen, so it needs an entry for
            // each value that can stand there.
            if (sprite_shadow_table)
                *d = static_cast<P>(sprite_shadow_table[*d]);
        } else {
            *d = static_cast<P>(s.pal_data[p]);
        }
    };
    const u8 *row = s.pen_data;
    // Pen data keeps its game orientation. On a swapped screen a source row runs down the screen,
    // so the second branch makes screen columns the outer loop; prepare has already exchanged the
    // tile sizes to match.
    if (!(screen.orientation & ORIENT_SWAP_XY)) {
        int vc = vstart;
        for (int i = 0; i < y2 - y1; i++) {
            const int dy = ybegin + i * ystep;
            for (; vc >= s.total_height; vc -= s.total_height)
                row += s.line_offset;
            const u8 *pen = row;
            int hc = hstart;
            for (int j = 0; j < x2 - x1; j++) {
                for (; hc >= s.total_width; hc -= s.total_width)
                    pen++;
                const u8 p = *pen;
                // Pen 255 ends the source line: nothing after it is drawn.
                if (p == 255)
                    break;
                // Pen 0 is the transparent one here, whatever the list's transparent_pen says.
                if (p)
                    plot(xbegin + j * xstep, dy, p);
                hc += s.tile_width;
            }
            vc += s.tile_height;
        }
    } else {
        int hc = hstart;
        for (int j = 0; j < x2 - x1; j++) {
            const int dx = xbegin + j * xstep;
            for (; hc >= s.total_width; hc -= s.total_width)
                row += s.line_offset;
            const u8 *pen = row;
            int vc = vstart;
            for (int i = 0; i < y2 - y1; i++) {
                for (; vc >= s.total_height; vc -= s.total_height)
                    pen++;
                const u8 p = *pen;
                if (p == 255)
                    break;
                if (p)
                    plot(dx, ybegin + i * ystep, p);
                vc += s.tile_height;
            }
            hc += s.tile_width;
        }
    }
}

// Marks the palette colours a sprite can show. Each bit p of pens_used names the colour-table
// entry p places after the sprite's first, so pal_data at entry 64 with bit 3 set marks the colour
// held in entry 67.
void flag_colors(const Sprite &s)
{
    if (!palette_color_flags || !s.pal_data || !Machine->pen_colortable || !Machine->driver_colortable)
        return;
    const long entry = s.pal_data - Machine->pen_colortable;
    const u64 entries = Machine->config->colortable_length, colors = Machine->config->total_colors;
    for (int p = 0; p < 32; p++) {
        if (!(s.pens_used & (1u << p)))
            continue;
        const long e = entry + p;
        // Entries outside the table are skipped, since the index is used to read
        // driver_colortable.
        if (e < 0 || (u64)e >= entries)
            continue;
        const u32 color = Machine->driver_colortable[e];
        if (color < colors)
            palette_color_flags[color] = CF_VISIBLE | CF_CACHED;
    }
}

// Gives sprite a a zeroed mask of its own size; false when the buffer could not grow.
bool give_mask(Sprite &a)
{
    // Both sizes are positive here, because prepare has hidden empty sprites before any mask is
    // asked for.
    const size_t size = static_cast<size_t>(a.total_width) * static_cast<size_t>(a.total_height);
    const size_t needed = mask_used + size;
    if (needed > mask_capacity) {
        // On failure realloc leaves the old block valid, so masks already given out this frame
        // still work; on success their contents move along and their offsets stay right.
        u8 *grown = static_cast<u8 *>(realloc(sprite_mask_buffer, needed));
        if (!grown) {
            error_log_printf("Error! insufficient memory for mask_buffer_alloc\n");
            return false;
        }
        sprite_mask_buffer = grown;
        mask_capacity = needed;
        error_log_printf("increased sprite mask buffer size to %d bytes.\n", static_cast<int>(needed));
    }
    a.mask_offset = static_cast<s32>(mask_used);
    mask_used = needed;
    // The buffer is reused from frame to frame and realloc does not clear what it adds, so old
    // marks would otherwise hide pixels.
    memset(sprite_mask_buffer + a.mask_offset, 0, size);
    return true;
}

// With SPRITE_LIST_REVERSE, step 0 of a list of 10 is sprite 9. Prepare and paint must both go
// through this, or the masks would be built for another drawing order.
void list_order(const SpriteList *list, int i, int &index)
{
    index = (list->flags & SPRITE_LIST_REVERSE) ? list->sprite_count - 1 - i : i;
}

} // namespace

int sprite_clip_setup(void)
{
    // Without a screen bitmap the earlier geometry is kept and 1 is returned.
    PixelBitmap *b = Machine->screen_bitmap;
    if (!b)
        return 1;
    screen.bitmap = b;
    screen.orientation = Machine->orientation;
    screen.width = b->width;
    screen.height = b->height;
    // The visible area's maxima are inclusive; adding 1 makes the range half-open.
    int left = Machine->visible_area.min_x, right = Machine->visible_area.max_x + 1;
    int top = Machine->visible_area.min_y, bottom = Machine->visible_area.max_y + 1;
    // The axes are exchanged before mirroring, the same order sprite_list_prepare uses, so clip
    // and sprites agree.
    if (screen.orientation & ORIENT_SWAP_XY) {
        std::swap(left, top);
        std::swap(right, bottom);
    }
    if (screen.orientation & ORIENT_FLIP_X) {
        // Mirrors a half-open range: on a 256 wide screen 8..200 becomes 56..248.
        const int l = screen.width - right, r = screen.width - left;
        left = l;
        right = r;
    }
    if (screen.orientation & ORIENT_FLIP_Y) {
        const int t = screen.height - bottom, bt = screen.height - top;
        top = t;
        bottom = bt;
    }
    // Never beyond the bitmap.
    screen.left = std::max(left, 0);
    screen.top = std::max(top, 0);
    screen.right = std::min(right, screen.width);
    screen.bottom = std::min(bottom, screen.height);
    return 0;
}

SpriteList *sprite_list_new(int sprite_count, u32 flags)
{
    if (sprite_count < 0)
        return nullptr;
    // Zeroing makes a new list tiled, with transparent pen 0 and mask_priority_limit 0, so sprites
    // of priority 0 or more get no masks until the caller raises the limit.
    SpriteList *list = static_cast<SpriteList *>(calloc(1, sizeof(SpriteList)));
    if (!list)
        return nullptr;
    // An empty list still gets one entry, so that null can only mean out of memory.
    list->sprites = static_cast<Sprite *>(calloc(sprite_count ? sprite_count : 1, sizeof(Sprite)));
    if (!list->sprites) {
        free(list);
        return nullptr;
    }
    list->sprite_count = sprite_count;
    list->flags = flags;
    list->reserved_value = -1;
    list->next = sprite_list_chain;
    sprite_list_chain = list;
    return list;
}

void sprite_lists_prepare_all(void)
{
    // Invalidates last frame's masks at once; the masks of all lists then follow one another in
    // the buffer.
    mask_used = 0;
    sprite_frame_parity ^= 1;
    for (SpriteList *l = sprite_list_chain; l; l = l->next)
        sprite_list_prepare(l);
}

// Works on the sprites in place, so positions and flags must be filled in afresh before each call:
// a second run on the same data would swap or mirror them again. SPRITE_VISIBLE is only ever
// cleared here, never set.
void sprite_list_prepare(SpriteList *list)
{
    state.mask_mode = true;
    state.transparent_pen = list->transparent_pen;
    state.clip_left = state.clip_top = 0;
    state.bytes = 1;
    const int W = screen.width, H = screen.height, o = screen.orientation;
    for (int i = 0; i < list->sprite_count; i++) {
        Sprite &s = list->sprites[i];
        if (o & ORIENT_SWAP_XY) {
            std::swap(s.x, s.y);
            std::swap(s.total_width, s.total_height);
            std::swap(s.tile_width, s.tile_height);
            std::swap(s.x_offset, s.y_offset);
            const u32 f = s.flags & (SPRITE_FLIP_X | SPRITE_FLIP_Y);
            // Exchanging the axes turns a lone x flip into a y flip and the reverse; both or
            // neither stay as they are.
            if (f == SPRITE_FLIP_X || f == SPRITE_FLIP_Y)
                s.flags ^= SPRITE_FLIP_X | SPRITE_FLIP_Y;
        }
        if (o & ORIENT_FLIP_X) {
            // With W = 256, a sprite 16 wide at x = 10 moves to 230.
            s.x = W - (s.total_width + s.x);
            s.flags ^= SPRITE_FLIP_X;
            // Mirrors the shown part within its source: 16 columns from column 8 of a 64 wide
            // source become the 16 from column 40.
            s.x_offset = s.tile_width - (s.total_width + s.x_offset);
        }
        if (o & ORIENT_FLIP_Y) {
            s.y = H - (s.total_height + s.y);
            s.flags ^= SPRITE_FLIP_Y;
            s.y_offset = s.tile_height - (s.total_height + s.y_offset);
        }
        // Tested after the rotation, against the whole bitmap; the narrower visible area is left
        // to clipping.
        if ((sprite_frame_parity == 1 && (s.flags & SPRITE_FLICKER)) || s.total_width <= 0 ||
            s.total_height <= 0 || s.x + s.total_width <= 0 || s.x >= W || s.y + s.total_height <= 0 || s.y >= H)
            s.flags &= ~SPRITE_VISIBLE;
    }
    // draw_zoom reads no masks, so none are built.
    if (list->kind == SPRITE_KIND_ZOOM)
        return;
    // The same drawer paints the sprite later, so the marked shape matches the drawn one.
    void (*drawer)(const Sprite *) = list->kind == SPRITE_KIND_TILED ? sprite_draw_kind0 : sprite_draw_kind_other;
    const int n = list->sprite_count;
    for (int i = 0; i < n; i++) {
        int ia;
        list_order(list, i, ia);
        Sprite &a = list->sprites[ia];
        // Last frame's offset must go, as it would point into another sprite's mask.
        a.mask_offset = -1;
        if (!(a.flags & SPRITE_VISIBLE))
            continue;
        flag_colors(a);
        // Nothing follows the last sprite, so nothing can cover it; its colours had to be flagged
        // first.
        if (i == n - 1)
            break;
        if (a.priority >= list->mask_priority_limit)
            continue;
        // Makes the mask a small canvas: with a at 100,50, a sprite at 110,60 is drawn at 10,10
        // and clipped to a's size.
        state.clip_right = a.total_width;
        state.clip_bottom = a.total_height;
        state.origin_x = a.x;
        state.origin_y = a.y;
        for (int j = i + 1; j < n; j++) {
            int ib;
            list_order(list, j, ib);
            const Sprite &b = list->sprites[ib];
            // Only a later, visible, overlapping sprite of higher priority masks this one. Its
            // pixels then win even when its priority is painted first.
            if (!(b.flags & SPRITE_VISIBLE) || b.priority <= a.priority || b.x >= a.x + a.total_width ||
                b.y >= a.y + a.total_height || b.x + b.total_width <= a.x || b.y + b.total_height <= a.y)
                continue;
            // A mask is made at the first overlap only, and base is set after give_mask because
            // growing may have moved the buffer.
            if (a.mask_offset < 0) {
                if (!give_mask(a))
                    break;      // no buffer: the sprite stays unmasked
                state.base = sprite_mask_buffer + a.mask_offset;
                state.pitch = a.total_width;
            }
            drawer(&b);
        }
    }
}

void sprite_list_paint(SpriteList *list, int priority)
{
    PixelBitmap *b = screen.bitmap;
    if (!b)
        return;
    state.base = static_cast<u8 *>(b->line[0]);
    // Taken from two line pointers, so any padding between rows is included.
    state.pitch = static_cast<u8 *>(b->line[1]) - static_cast<u8 *>(b->line[0]);
    state.bytes = b->depth == 8 ? 1 : b->depth == 32 ? 4 : 2;
    state.origin_x = state.origin_y = 0;
    state.mask_mode = false;
    state.clip_left = screen.left;
    state.clip_top = screen.top;
    state.clip_right = screen.right;
    state.clip_bottom = screen.bottom;
    state.transparent_pen = list->transparent_pen;
    void (*drawer)(const Sprite *);
    if (list->kind == SPRITE_KIND_TILED)
        drawer = sprite_draw_kind0;
    else if (list->kind == SPRITE_KIND_ZOOM)
        drawer = b->depth == 8 ? sprite_draw_kind2_8 : sprite_draw_kind2_16;
    else
        drawer = sprite_draw_kind_other;
    for (int i = 0; i < list->sprite_count; i++) {
        int index;
        list_order(list, i, index);
        const Sprite &s = list->sprites[index];
        // Sprites of other priorities wait for their own call, which lets a driver draw other
        // layers in between.
        if ((s.flags & SPRITE_VISIBLE) && s.priority == priority)
            drawer(&s);
    }
}

// Only the pointer is kept, and it serves every list, so the table must outlive the painting.
void sprite_shadow_table_assign(const u32 *table) { sprite_shadow_table = table; }

void sprite_lists_free(void)
{
    // Pointers returned by sprite_list_new are dead after this.
    free(sprite_mask_buffer);
    sprite_mask_buffer = nullptr;
    mask_capacity = mask_used = 0;
    while (sprite_list_chain) {
        SpriteList *next = sprite_list_chain->next;
        free(sprite_list_chain->sprites);
        free(sprite_list_chain);
        sprite_list_chain = next;
    }
}

void sprite_draw_kind_other(const Sprite *s)
{
    // A plain sprite is a single window, starting at its offsets within the larger source.
    draw_window(*s, s->pen_data, s->x_offset, s->y_offset, s->x - state.origin_x, s->y - state.origin_y,
                s->total_width, s->total_height);
}

// Tiles are stored column by column: with 4 rows, the tile in column 2, row 1 is number 2 x 4 + 1
// = 9. Any remainder of the total size that does not fill a tile is not drawn.
void sprite_draw_kind0(const Sprite *s)
{
    if (s->tile_width <= 0 || s->tile_height <= 0 || !s->pen_data)
        return;
    const int left = s->x - state.origin_x, top = s->y - state.origin_y;
    const int cols = s->total_width / s->tile_width, rows = s->total_height / s->tile_height;
    const long tile_bytes = static_cast<long>(s->tile_height) * s->line_offset;
    for (int i = 0; i < cols; i++)
        for (int j = 0; j < rows; j++) {
            // A flip mirrors the tile grid here and each tile's pixels in draw_window; both are
            // needed. In a flipped sprite of two 16 wide tiles, tile 0 lands at left + 16.
            const int tx = (s->flags & SPRITE_FLIP_X) ? left + s->total_width - s->tile_width - i * s->tile_width
                                                      : left + i * s->tile_width;
            const int ty = (s->flags & SPRITE_FLIP_Y) ? top + s->total_height - s->tile_height - j * s->tile_height
                                                      : top + j * s->tile_height;
            draw_window(*s, s->pen_data + (static_cast<long>(i) * rows + j) * tile_bytes, 0, 0, tx, ty,
                        s->tile_width, s->tile_height);
        }
}

void sprite_draw_kind2_8(const Sprite *s) { draw_zoom<u8>(*s); }

// 15- and 16-bit screens; a 32-bit screen is drawn at its own width.
void sprite_draw_kind2_16(const Sprite *s)
{
    // Relies on state.bytes as set by sprite_list_paint.
    if (state.bytes == 4)
        draw_zoom<u32>(*s);
    else
        draw_zoom<u16>(*s);
}
