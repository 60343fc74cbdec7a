// The tilemap manager: creation, the tile-info contract, change tracking, palette usage and
// palette changes, flips, transparency masks, scroll settings, clipping and painting. The pixel
// routines are in tilemap_draw.cpp.
#include "video/tilemap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"
#include "core/state.h"

// Keeps each tile layer drawn in a pixmap of its own, redraws only tiles that changed, and copies
// the pixmap to a bitmap with scrolling and wrapping. After tilemap_system_start, a frame goes
// through three steps: the driver touches changed memory offsets, tilemap_update_visible asks its
// callback about those tiles through the shared tile_info, and tilemap_paint renders what is
// pending and draws it. One dirty array says that a tile's description is stale, the other that
// its pixels are. Cached data is held in screen orientation, and two maps translate between cached
// positions and the driver's memory offsets.
TileInfo tile_info;
// Screen sized, 8 bits deep, and allocated by tilemap_system_start. tilemap_new and tilemap_paint
// refuse to work while it is null.
PixelBitmap *priority_bitmap;
// Each byte with its bits in opposite order, for mirroring the mask data a driver supplies.
u8 tilemap_bit_reverse[256];
// Filled by tilemap_paint just before it calls a draw routine, which receives only a position as
// arguments. One paint at a time can use it.
TilemapDrawState tilemap_draw_state;

namespace {

// The functions that accept a null tilemap apply themselves to each one in this list.
Tilemap *tilemap_list;
// Copied from the screen bitmap at start; mirrored scroll and clip values are computed from them.
int screen_width, screen_height;

template <typename T> T *alloc_array(size_t count, bool zero)
{
    // A count of 0 still allocates one element, so null means only that memory ran out. Without
    // `zero` the contents are undefined and the caller has to fill them.
    void *p = zero ? calloc(count ? count : 1, sizeof(T)) : malloc((count ? count : 1) * sizeof(T));
    return static_cast<T *>(p);
}

int bitmap_pitch_bytes(const PixelBitmap *bitmap)
{
    return static_cast<int>(static_cast<const u8 *>(bitmap->line[1]) -
                            static_cast<const u8 *>(bitmap->line[0]));
}

// Colour-table entries addressed by pal_data pointers.
u32 colortable_entries() { return Machine->config->colortable_length; }

// The colour-table entry where a tile's colour begins, or -1 when pal_data lies outside the table.
long colortable_entry(const u32 *pal_data)
{
    if (!pal_data || !Machine->pen_colortable)
        return -1;
    // Pointer subtraction counts u32 entries, not bytes. The result is checked against the table
    // before anyone indexes with it.
    const long entry = pal_data - Machine->pen_colortable;
    if (entry < 0 || (u64)entry >= colortable_entries())
        return -1;
    return entry;
}

// Takes back exactly what usage_add counted, so it must run while the tile still holds its old
// pens and colours, before new ones are stored.
void usage_release(Tilemap *t, CachedTile &tile)
{
    if (!palette_color_flags || !tile.pal_data)
        return;
    const long entry = tile.pal_data - Machine->pen_colortable;
    // A pen mask is preferred; when it is 0 the pens are counted from the pixels themselves.
    // usage_add makes the same choice, or the counters would drift.
    if (tile.pens_used)
        palette_usage_remove_mask(static_cast<int>(entry), tile.pens_used, PALETTE_USAGE_VISIBLE | PALETTE_USAGE_CACHED);
    else if (tile.pen_data)
        palette_usage_remove_pixels(static_cast<int>(entry), static_cast<int>(t->cached_tile_width * t->cached_tile_height),
                                    tile.pen_data, PALETTE_USAGE_VISIBLE | PALETTE_USAGE_CACHED);
    // Marks the tile as released, so a second release does nothing.
    tile.pal_data = nullptr;
}

void usage_add(Tilemap *t, const CachedTile &tile)
{
    if (!palette_color_flags || !Machine->pen_colortable)
        return;
    const long entry = tile.pal_data - Machine->pen_colortable;
    if (tile.pens_used)
        palette_usage_add_mask(static_cast<int>(entry), tile.pens_used, PALETTE_USAGE_VISIBLE | PALETTE_USAGE_CACHED);
    else if (tile.pen_data)
        palette_usage_add_pixels(static_cast<int>(entry), static_cast<int>(t->cached_tile_width * t->cached_tile_height),
                                 tile.pen_data, PALETTE_USAGE_VISIBLE | PALETTE_USAGE_CACHED);
}

// Also takes a mask whose creation stopped halfway, since the record starts zeroed.
void mask_free(TilemapMask *mask)
{
    if (!mask)
        return;
    free(mask->tile_kind_rows);
    free(mask->tile_kind);
    osd_release_bitmap(mask->bitmap);
    free(mask);
}

// Frees the memory only; taking the tilemap out of tilemap_list is the caller's concern.
// tilemap_new uses it for tilemaps that never got into the list.
void tilemap_free(Tilemap *t)
{
    free(t->cached_tiles);
    free(t->tile_priority);
    free(t->tile_visible);
    free(t->tile_dirty_info);
    free(t->tile_dirty_pixels);
    free(t->row_scroll);
    free(t->col_scroll);
    free(t->tile_priority_rows);
    osd_release_bitmap(t->pixmap);
    mask_free(t->front_mask);
    mask_free(t->back_mask);
    free(t->cached_to_memory);
    free(t->memory_to_cached);
    free(t->group_changed);
    free(t);
}

// Rebuilds the position maps and the flip translation from the current orientation and flip. It
// must run again whenever either changes, and every cached tile is stale afterwards because index
// k may then stand for another tile.
void build_maps(Tilemap *t)
{
    // Offsets that scan never returns keep -1, which tilemap_tile_touch ignores.
    for (u32 m = 0; m < t->memory_offset_count; m++)
        t->memory_to_cached[m] = -1;
    error_log_printf("log size(%dx%d); cach size(%dx%d)\n", t->logical_cols, t->logical_rows,
                     t->cached_cols, t->cached_rows);
    for (u32 i = 0; i < t->tile_count; i++) {
        const u32 column = i % t->logical_cols, row = i / t->logical_cols;
        // scan has to give the same results as it did in tilemap_new, where memory_to_cached was
        // sized by its largest value. If two tiles share an offset, memory_to_cached keeps the
        // later one.
        const u32 m = t->scan(column, row, t->logical_cols, t->logical_rows);
        u32 c = column, r = row;
        // Exchange first, then mirror. For a 64 x 32 map on a swapped screen without mirrors,
        // column 5, row 2 goes to c = 2, r = 5, and with 32 cached columns k = 5 x 32 + 2 = 162.
        if (t->orientation & ORIENT_SWAP_XY) {
            c = row;
            r = column;
        }
        if (t->orientation & ORIENT_FLIP_X)
            c = t->cached_cols - 1 - c;
        if (t->orientation & ORIENT_FLIP_Y)
            r = t->cached_rows - 1 - r;
        const u32 k = r * t->cached_cols + c;
        t->memory_to_cached[m] = static_cast<s32>(k);
        t->cached_to_memory[k] = static_cast<s32>(m);
    }
    // The machine's own orientation is used, because t->orientation already contains the tilemap's
    // flip and would count it twice.
    const int screen = Machine->orientation;
    for (u32 f = 0; f < 4; f++) {
        u32 g = f;
        if (t->flip & TILEMAP_FLIP_X)
            g ^= TILE_FLIP_X;
        if (t->flip & TILEMAP_FLIP_Y)
            g ^= TILE_FLIP_Y;
        // On a swapped screen the x mirror acts on the game's y axis, so it toggles the y flip
        // here; the exchange of the two bits below then makes it an x flip of the cached tile.
        if (screen & ORIENT_SWAP_XY) {
            if (screen & ORIENT_FLIP_X)
                g ^= TILE_FLIP_Y;
            if (screen & ORIENT_FLIP_Y)
                g ^= TILE_FLIP_X;
        } else {
            if (screen & ORIENT_FLIP_X)
                g ^= TILE_FLIP_X;
            if (screen & ORIENT_FLIP_Y)
                g ^= TILE_FLIP_Y;
        }
        if (t->orientation & ORIENT_SWAP_XY)
            g = ((g & 1) << 1) | ((g & 2) >> 1);
        t->flip_to_cached[f] = g;
    }
}

void refresh_tiles(Tilemap *t)
{
    // Cleared once per pass and not per tile, so flags or a priority set by one callback last
    // until another callback sets them.
    tile_info.flags = 0;
    tile_info.priority = 0;
    for (u32 k = 0; k < t->tile_count; k++) {
        // Tiles that are not visible stay dirty and are asked for when they become visible.
        if (!t->tile_visible[k] || !t->tile_dirty_info[k])
            continue;
        CachedTile &tile = t->cached_tiles[k];
        // Must come before the callback's results overwrite the pens and colours that were
        // counted.
        usage_release(t, tile);
        t->get_tile_info(static_cast<u32>(t->cached_to_memory[k]));
        // The low two bits are the game's flips and are translated to the screen; the other bits
        // of the byte pass through.
        tile.flags = (tile_info.flags & 0xfc) | t->flip_to_cached[tile_info.flags & 3];
        tile.pens_used = tile_info.pens_used;
        tile.pen_data = tile_info.pen_data;
        tile.pal_data = tile_info.pal_data;
        t->tile_priority[k] = static_cast<u8>(tile_info.priority);
        usage_add(t, tile);
        // A new description always means new pixels, which tilemap_pixmap_render draws later.
        t->tile_dirty_pixels[k] = 1;
        t->tile_dirty_info[k] = 0;
        // Has to follow at once: it reads the new flags, and for bitmask tilemaps also
        // tile_info.mask_data, which the next callback may replace.
        tilemap_update_tile_masks(t, k);
    }
}

// Pen p is in a 32-bit pen mask when bit (p mod 32) is set; -1 stands for bit 31.
u32 pen_bit(int pen) { return 1u << (static_cast<u32>(pen) & 31); }

// Writes tile k's mask bits from a per-pen test and returns the kind the written bytes give.
template <typename Drawn> int write_mask(Tilemap *t, TilemapMask *mask, u32 k, Drawn drawn)
{
    const CachedTile &tile = t->cached_tiles[k];
    const u32 tw = t->cached_tile_width, th = t->cached_tile_height;
    const u32 c = k % t->cached_cols, r = k / t->cached_cols;
    // One mask bit per pixel, so the tile width is taken in whole groups of 8 pixels.
    const u32 bytes = tw / 8;
    const u8 *pen = tile.pen_data;
    bool all_zero = true, all_ones = true;
    for (u32 y = 0; y < th; y++) {
        // The pens are read straight through; a flip only changes where the bits are written.
        const u32 row = r * th + ((tile.flags & TILE_FLIP_Y) ? th - 1 - y : y);
        u8 *dest = static_cast<u8 *>(mask->bitmap->line[row]) + c * bytes;
        for (u32 b = 0; b < bytes; b++) {
            u8 v = 0;
            for (u32 i = 0; i < 8; i++) {
                // Without a flip the leftmost pixel is the top bit. For a 16 wide tile the first
                // pen sets 0x80 in byte 0, or with an x flip 0x01 in byte 1.
                if (drawn(*pen++))
                    v |= (tile.flags & TILE_FLIP_X) ? (1u << i) : (0x80u >> i);
            }
            dest[(tile.flags & TILE_FLIP_X) ? bytes - 1 - b : b] = v;
            all_zero = all_zero && v == 0;
            all_ones = all_ones && v == 0xff;
        }
    }
    return all_zero ? TILE_KIND_TRANSPARENT : all_ones ? TILE_KIND_OPAQUE : TILE_KIND_MASKED;
}

// Writes a pen-set mask: a pen is drawn when it is not in `set`.
int write_set_mask(Tilemap *t, TilemapMask *mask, u32 k, u32 set)
{
    return write_mask(t, mask, k, [set](u8 p) { return !(set & pen_bit(p)); });
}

TilemapMask *choose_mask(Tilemap *t, u32 flags)
{
    // back_mask exists only for split tilemaps; for others a request for the back layer gives null
    // and tilemap_paint draws nothing.
    return (flags & TILEMAP_DRAW_BACK) ? t->back_mask : t->front_mask;
}

// Brings a scroll position into one map length. With size 512, -5 gives 507 and 520 gives 8; an
// exact negative multiple such as -512 gives 512 itself, which the painting loops accept because
// they start one map length earlier.
int normalise(int v, int size)
{
    if (v >= 0)
        return v % size;
    // Widened first, since the smallest int cannot be negated as an int.
    return size - static_cast<int>((-(long long)v) % size);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// System

int tilemap_system_start(void)
{
    // Bit j moves to bit 7 - j, so 0x06 becomes 0x60.
    for (int i = 0; i < 256; i++) {
        u8 v = 0;
        for (int j = 0; j < 8; j++)
            if (i & (1 << j))
                v |= static_cast<u8>(0x80 >> j);
        tilemap_bit_reverse[i] = v;
    }
    tilemap_list = nullptr;
    // The screen bitmap must exist by now.
    screen_width = Machine->screen_bitmap->width;
    screen_height = Machine->screen_bitmap->height;
    // Cached tiles are derived from the driver's memory, so a loaded state makes all of them
    // stale.
    state_save_add_postload(tilemap_after_state_load);
    priority_bitmap = osd_alloc_bitmap(screen_width, screen_height, 8);
    return priority_bitmap ? 0 : -1;
}

void tilemap_system_stop(void)
{
    // tilemap_delete unlinks the head each time, which is what ends the loop.
    while (tilemap_list)
        tilemap_delete(tilemap_list);
    osd_release_bitmap(priority_bitmap);
    priority_bitmap = nullptr;
}

void tilemap_after_state_load(void) { tilemap_touch_all(nullptr); }

// ---------------------------------------------------------------------------------------------
// Creation and release

Tilemap *tilemap_new(TileInfoFn get_tile_info, TilemapScanFn scan, u32 type, u32 tile_width,
                     u32 tile_height, u32 columns, u32 rows)
{
    // Every paint writes priority_bitmap: without it no tilemap can be drawn safely.
    if (!priority_bitmap || !get_tile_info || !scan || !columns || !rows || !tile_width || !tile_height)
        return nullptr;
    // Zeroed, so that tilemap_free can clean up after any failed allocation below.
    Tilemap *t = static_cast<Tilemap *>(calloc(1, sizeof(Tilemap)));
    if (!t)
        return nullptr;
    // The logical size stays as the driver gave it, because scan works in those terms; the cached
    // sizes below are exchanged on a swapped screen.
    t->logical_cols = columns;
    t->logical_rows = rows;
    t->tile_count = columns * rows;
    if (Machine->orientation & ORIENT_SWAP_XY) {
        error_log_printf("swap!!\n");
        std::swap(tile_width, tile_height);
        std::swap(columns, rows);
    }
    t->cached_cols = columns;
    t->cached_rows = rows;
    t->cached_tile_width = tile_width;
    t->cached_tile_height = tile_height;
    t->cached_width = tile_width * columns;
    t->cached_height = tile_height * rows;
    t->get_tile_info = get_tile_info;
    t->scan = scan;
    t->orientation = static_cast<u32>(Machine->orientation);
    t->enabled = 1;
    t->type = type;
    t->scroll_rows = t->scroll_cols = 1;
    // No pen. A per-pixel comparison with a byte never matches -1, while pen_bit turns it into bit
    // 31.
    t->transparent_pen = -1;

    t->cached_tiles = alloc_array<CachedTile>(t->tile_count, true);
    t->tile_priority = alloc_array<u8>(t->tile_count, true);
    t->tile_visible = alloc_array<u8>(t->tile_count, true);
    t->tile_dirty_info = alloc_array<u8>(t->tile_count, false);
    t->tile_dirty_pixels = alloc_array<u8>(t->tile_count, false);
    t->row_scroll = alloc_array<s32>(t->cached_height, true);
    t->col_scroll = alloc_array<s32>(t->cached_width, true);
    t->tile_priority_rows = alloc_array<u8 *>(t->cached_rows, false);
    t->pixmap = osd_alloc_bitmap(static_cast<int>(t->cached_width), static_cast<int>(t->cached_height),
                                 Machine->screen_bitmap->depth);
    // Reads tile_count and the cached sizes, so those must be set before.
    t->front_mask = tilemap_mask_bitmap_new(t);
    if (type == TILEMAP_TYPE_SPLIT)
        t->back_mask = tilemap_mask_bitmap_new(t);
    // scan may leave gaps, so the highest offset is measured and not assumed to be tile_count - 1.
    // If the largest is 2047, the map gets 2048 entries.
    u32 largest = 0;
    for (u32 r = 0; r < t->logical_rows; r++)
        for (u32 c = 0; c < t->logical_cols; c++) {
            const u32 m = scan(c, r, t->logical_cols, t->logical_rows);
            if (m > largest)
                largest = m;
        }
    t->memory_offset_count = largest + 1;
    t->memory_to_cached = alloc_array<s32>(t->memory_offset_count, false);
    t->cached_to_memory = alloc_array<s32>(t->tile_count, false);
    // All allocations are checked together; a split tilemap also needs its back mask.
    if (!t->cached_tiles || !t->tile_priority || !t->tile_visible || !t->tile_dirty_info ||
        !t->tile_dirty_pixels || !t->row_scroll || !t->col_scroll || !t->tile_priority_rows ||
        !t->pixmap || !t->front_mask || (type == TILEMAP_TYPE_SPLIT && !t->back_mask) ||
        !t->memory_to_cached || !t->cached_to_memory) {
        tilemap_free(t);
        return nullptr;
    }
    // One pointer per cached row, so a priority can be reached by row and column.
    for (u32 r = 0; r < t->cached_rows; r++)
        t->tile_priority_rows[r] = t->tile_priority + r * t->cached_cols;
    tilemap_choose_blitters(t);
    build_maps(t);
    // The default clip is the machine's visible area. The call depends on the orientation stored
    // above.
    tilemap_clip_assign(t, &Machine->visible_area);
    // Everything starts stale, so the first update asks the driver for each tile.
    memset(t->tile_dirty_info, 1, t->tile_count);
    memset(t->tile_dirty_pixels, 1, t->tile_count);
    t->pixmap_pitch = bitmap_pitch_bytes(t->pixmap);
    // Linked only when complete, so walks over the list never meet a half-built tilemap.
    t->next = tilemap_list;
    tilemap_list = t;
    return t;
}

void tilemap_delete(Tilemap *tilemap)
{
    if (!tilemap)
        return;
    // Walks the links themselves, so removing the head needs no special case.
    for (Tilemap **p = &tilemap_list; *p; p = &(*p)->next)
        if (*p == tilemap) {
            *p = tilemap->next;
            break;
        }
    tilemap_free(tilemap);
}

TilemapMask *tilemap_mask_bitmap_new(Tilemap *t)
{
    TilemapMask *mask = static_cast<TilemapMask *>(calloc(1, sizeof(TilemapMask)));
    if (!mask)
        return nullptr;
    mask->tile_kind = alloc_array<u8>(t->tile_count, true);
    mask->tile_kind_rows = alloc_array<u8 *>(t->cached_rows, false);
    // One bit per pixel held in an 8-bit bitmap: a 512 pixel wide map needs 64 bytes per row.
    mask->bitmap = osd_alloc_bitmap(static_cast<int>((t->cached_width + 7) / 8), static_cast<int>(t->cached_height), 8);
    if (!mask->tile_kind || !mask->tile_kind_rows || !mask->bitmap) {
        mask_free(mask);
        return nullptr;
    }
    for (u32 r = 0; r < t->cached_rows; r++)
        mask->tile_kind_rows[r] = mask->tile_kind + r * t->cached_cols;
    mask->pitch = bitmap_pitch_bytes(mask->bitmap);
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Settings

void tilemap_transparent_pen_assign(Tilemap *tilemap, int pen) { tilemap->transparent_pen = pen; }

// Bits set in the mask are pens the front layer of a split tilemap leaves out. Groups outside 0 to
// 3 are ignored. Masks already built are not redone; the new value counts when a tile is next
// refreshed.
void tilemap_group_mask_assign(Tilemap *tilemap, int group, u32 mask)
{
    if (group >= 0 && group < 4)
        tilemap->group_transmask[group] = mask;
}

void tilemap_palette_granularity(Tilemap *tilemap, int span_shift, int group_shift)
{
    // The old table goes first, so unusable shifts or a failed allocation leave null, and
    // tilemap_palette_changed then falls back to redrawing everything.
    free(tilemap->group_changed);
    tilemap->group_changed = nullptr;
    if (span_shift < 0 || span_shift > 31 || group_shift < 0 || group_shift > 31)
        return;
    // Groups start every 1 << group_shift colours: 2048 colours with a shift of 4 make 128 groups.
    const u32 groups = Machine->config->total_colors >> group_shift;
    tilemap->group_changed = static_cast<u8 *>(calloc(groups ? groups : 1, 1));
    if (tilemap->group_changed) {
        tilemap->color_span_shift = static_cast<u16>(span_shift);
        tilemap->color_group_shift = static_cast<u16>(group_shift);
    }
}

// A disabled tilemap is neither updated nor painted, and its tiles keep their dirty marks.
void tilemap_enable_assign(Tilemap *tilemap, int flag) { tilemap->enabled = flag ? 1 : 0; }

void tilemap_flip_assign(Tilemap *tilemap, int flip_bits)
{
    const u32 flip = static_cast<u32>(flip_bits);
    if (!tilemap) {
        for (Tilemap *t = tilemap_list; t; t = t->next)
            tilemap_flip_assign(t, flip_bits);
        return;
    }
    // Repeating the same flip each frame must stay cheap, since a change rebuilds the maps and
    // refetches every tile.
    if (tilemap->flip == flip)
        return;
    tilemap->flip = flip;
    // The flip is in game terms and the orientation's mirrors act after the exchange of axes:
    // on a swapped screen a game mirror in x is a mirror of the screen's y.
    const bool swap = Machine->orientation & ORIENT_SWAP_XY;
    // Starts again from the machine's orientation, so successive flips do not pile up.
    tilemap->orientation = static_cast<u32>(Machine->orientation);
    if (flip & TILEMAP_FLIP_Y)
        tilemap->orientation ^= swap ? ORIENT_FLIP_X : ORIENT_FLIP_Y;
    if (flip & TILEMAP_FLIP_X)
        tilemap->orientation ^= swap ? ORIENT_FLIP_Y : ORIENT_FLIP_X;
    // These reach row_scroll and col_scroll only through the next scroll call; entries stored
    // earlier keep their values.
    tilemap->scroll_y_delta = (flip & TILEMAP_FLIP_Y) ? tilemap->dy_flipped : tilemap->dy;
    tilemap->scroll_x_delta = (flip & TILEMAP_FLIP_X) ? tilemap->dx_flipped : tilemap->dx;
    // Needs the orientation and flip set above.
    build_maps(tilemap);
    tilemap_touch_all(tilemap);
}

// ---------------------------------------------------------------------------------------------
// Change marking

void tilemap_tile_touch(Tilemap *tilemap, u32 memory_offset)
{
    if (memory_offset >= tilemap->memory_offset_count)
        return;
    // The driver speaks in memory offsets; the dirty arrays are indexed by cached position.
    const s32 k = tilemap->memory_to_cached[memory_offset];
    if (k >= 0)
        tilemap->tile_dirty_info[k] = 1;
}

void tilemap_touch_all(Tilemap *tilemap)
{
    if (!tilemap) {
        for (Tilemap *t = tilemap_list; t; t = t->next)
            tilemap_touch_all(t);
        return;
    }
    // Marking the description is enough, because refresh_tiles marks the pixels when it fetches
    // the tile.
    memset(tilemap->tile_dirty_info, 1, tilemap->tile_count);
}

void tilemap_forget_tiles(Tilemap *tilemap)
{
    if (!tilemap) {
        for (Tilemap *t = tilemap_list; t; t = t->next)
            tilemap_forget_tiles(t);
        return;
    }
    // Tiles not shown give back their palette usage, so their colours can be freed, and must be
    // fetched again before use. Visible ones keep their description and usage.
    for (u32 k = 0; k < tilemap->tile_count; k++)
        if (!tilemap->tile_visible[k]) {
            usage_release(tilemap, tilemap->cached_tiles[k]);
            tilemap->tile_dirty_info[k] = 1;
        }
    // Every tile's pixels are redrawn later, visible or not.
    memset(tilemap->tile_dirty_pixels, 1, tilemap->tile_count);
}

// Expects one byte per palette colour, not 0 where the colour changed. Redraws as little as each
// tilemap's granularity allows.
void tilemap_palette_changed(const u8 *changed_colors)
{
    const u32 total = Machine->config->total_colors;
    for (Tilemap *t = tilemap_list; t; t = t->next) {
        // Without a granularity there is no telling which tiles are affected.
        if (!t->group_changed) {
            tilemap_forget_tiles(t);
            continue;
        }
        const u32 span = 1u << t->color_span_shift, step = 1u << t->color_group_shift;
        const u32 groups = total >> t->color_group_shift;
        for (u32 g = 0; g < groups; g++) {
            u8 changed = 0;
            // Each group looks at `span` colours from its start, which may reach into following
            // groups when the span is wider than the step. The 64-bit counter keeps the products
            // from wrapping.
            for (u64 c = (u64)g * step; c < (u64)g * step + span && c < total; c++)
                if (changed_colors[c]) {
                    changed = 1;
                    break;
                }
            t->group_changed[g] = changed;
        }
        for (u32 k = 0; k < t->tile_count; k++) {
            // Already due for a redraw, so the new colours will be picked up anyway.
            if (t->tile_dirty_info[k] || t->tile_dirty_pixels[k])
                continue;
            // The tile's group is that of the colour its first colour-table entry names, as
            // the usage counters see it; a tile whose group cannot be found is redrawn.
            bool redraw = true;
            const long entry = colortable_entry(t->cached_tiles[k].pal_data);
            if (entry >= 0 && Machine->driver_colortable) {
                const u32 color = Machine->driver_colortable[entry];
                const u32 g = color >> t->color_group_shift;
                // Colours left over after the last whole group belong to none, so their tiles keep
                // redraw at true.
                if (color < total && g < groups)
                    redraw = t->group_changed[g] != 0;
            }
            if (!redraw)
                continue;
            // Visible tiles are drawn into the pixmap at once, so no new update is needed before
            // painting; the others are only marked.
            if (t->tile_visible[k])
                tilemap_render_tile(t, k, k % t->cached_cols, k / t->cached_cols);
            else
                t->tile_dirty_pixels[k] = 1;
        }
    }
}

void tilemap_update_visible(Tilemap *tilemap)
{
    if (!tilemap) {
        for (Tilemap *t = tilemap_list; t; t = t->next)
            tilemap_update_visible(t);
        return;
    }
    if (!tilemap->enabled)
        return;
    // Lets the next tilemap_pixmap_render look for dirty pixels.
    tilemap->pixmap_pending = 1;
    // Set before refresh_tiles, which skips tiles that are not visible.
    memset(tilemap->tile_visible, 1, tilemap->tile_count);
    refresh_tiles(tilemap);
}

// Column 3, row 2 of a 64 column map gives 2 x 64 + 3 = 131.
u32 tilemap_scan_by_rows(u32 column, u32 row, u32 columns, u32) { return row * columns + column; }
// The same tile with 32 rows gives 3 x 32 + 2 = 98.
u32 tilemap_scan_by_columns(u32 column, u32 row, u32, u32 rows) { return column * rows + row; }

// ---------------------------------------------------------------------------------------------
// Transparency masks

void tilemap_update_tile_masks(Tilemap *t, u32 k)
{
    // Sorts a tile into transparent, opaque or masked for each layer, and writes mask bits where
    // they are needed. For tiles judged by their pen mask alone the bitmap is left untouched, so
    // old bits may remain there and the kind has to be looked at before the bits.
    const CachedTile &tile = t->cached_tiles[k];
    TilemapMask *front = t->front_mask, *back = t->back_mask;
    // U holds the pens the tile uses, one bit each, and P the transparent pen's bit.
    const u32 U = tile.pens_used, P = pen_bit(t->transparent_pen);
    const u32 type = t->type;
    const u32 c = k % t->cached_cols, r = k / t->cached_cols;
    const u32 tw = t->cached_tile_width, th = t->cached_tile_height;
    if (type & TILEMAP_TYPE_BITMASK) {
        // Comes straight from the shared record and not from the cached tile, so this is valid
        // only right after the callback for the same tile.
        const u8 *m = tile_info.mask_data;
        // A null pointer stands for a fully transparent tile and an all-ones pointer for a fully
        // opaque one; neither is read.
        if (!m) {
            front->tile_kind[k] = TILE_KIND_TRANSPARENT;
        } else if (m == reinterpret_cast<const u8 *>(-1)) {
            front->tile_kind[k] = TILE_KIND_OPAQUE;
        } else {
            const u32 bytes = tw / 8;
            bool all_zero = true, all_ones = true;
            for (u32 y = 0; y < th; y++) {
                const u32 row = r * th + ((tile.flags & TILE_FLIP_Y) ? th - 1 - y : y);
                u8 *dest = static_cast<u8 *>(front->bitmap->line[row]) + c * bytes;
                for (u32 b = 0; b < bytes; b++) {
                    const u8 v = *m++;
                    // Mirroring needs both the bytes in reverse order and the bits within each: in
                    // a 16 wide tile a first byte of 0x80 is stored as 0x01 in byte 1.
                    if (tile.flags & TILE_FLIP_X)
                        dest[bytes - 1 - b] = tilemap_bit_reverse[v];
                    else
                        dest[b] = v;
                    all_zero = all_zero && v == 0;
                    all_ones = all_ones && v == 0xff;
                }
            }
            front->tile_kind[k] = all_zero ? TILE_KIND_TRANSPARENT : all_ones ? TILE_KIND_OPAQUE : TILE_KIND_MASKED;
        }
    } else if (type & TILEMAP_TYPE_SPLIT) {
        // The tile's flags select one of four pen sets; T holds the pens the front layer leaves
        // out.
        const u32 T = t->group_transmask[(tile.flags >> TILE_GROUP_SHIFT) & 3];
        // The back layer leaves out the transparent pen and every pen the front layer draws.
        const u32 B = P | ~T;
        int fk, bk;
        // The tests below run from the cheap cases to the mixed ones, and their order matters.
        // Take P = 0x0001 and T = 0x00ff. U = 0x0300 is opaque in front, 0x0006 is opaque behind,
        // 0x0301 is masked in front only, 0x0302 is masked in both, and 0x0003 is masked behind
        // only.
        if (tile.flags & TILE_IGNORE_TRANSPARENCY) {
            fk = bk = TILE_KIND_OPAQUE;
        } else if (U == P) {
            fk = bk = TILE_KIND_TRANSPARENT;
        } else if ((U & T) == 0) {
            fk = TILE_KIND_OPAQUE;
            bk = TILE_KIND_TRANSPARENT;
        } else if ((U & B) == 0) {
            fk = TILE_KIND_TRANSPARENT;
            bk = TILE_KIND_OPAQUE;
        } else if ((U & T & ~P) == 0) {
            write_set_mask(t, front, k, T);
            fk = TILE_KIND_MASKED;
            bk = TILE_KIND_TRANSPARENT;
        } else if (U & ~T) {
            write_set_mask(t, front, k, T);
            write_set_mask(t, back, k, B);
            fk = bk = TILE_KIND_MASKED;
        } else {
            write_set_mask(t, back, k, B);
            fk = TILE_KIND_TRANSPARENT;
            bk = TILE_KIND_MASKED;
        }
        front->tile_kind[k] = static_cast<u8>(fk);
        if (back)
            back->tile_kind[k] = static_cast<u8>(bk);
    } else if (type == TILEMAP_TYPE_TRANSPARENT) {
        // A pen mask settles most tiles without reading their pixels; with a mask of 0 the pens
        // are examined one by one below.
        if (U) {
            // Ignoring transparency empties M, so neither test below matches and the tile becomes
            // opaque.
            const u32 M = (tile.flags & TILE_IGNORE_TRANSPARENCY) ? 0 : P;
            if (U == M) {
                front->tile_kind[k] = TILE_KIND_TRANSPARENT;
            } else if (U & M) {
                write_set_mask(t, front, k, M);
                front->tile_kind[k] = TILE_KIND_MASKED;
            } else {
                front->tile_kind[k] = TILE_KIND_OPAQUE;
            }
        } else if (tile.pen_data) {
            // Compares the whole pen number, unlike the pen masks, where pens 32 apart share a
            // bit.
            const int pen = t->transparent_pen;
            front->tile_kind[k] = static_cast<u8>(write_mask(t, front, k, [pen](u8 p) { return p != pen; }));
        } else {
            front->tile_kind[k] = TILE_KIND_TRANSPARENT;
        }
    } else if (type == TILEMAP_TYPE_TRANSPARENT_COLOR) {
        // Here transparent_pen is a colour number: each pen is looked up in the driver's colour
        // table, and pixels whose entry holds that colour are left out. Pens that reach past the
        // table count as drawn.
        const long entry = colortable_entry(tile.pal_data);
        if (entry < 0 || !tile.pen_data || !Machine->driver_colortable) {
            front->tile_kind[k] = TILE_KIND_TRANSPARENT;
        } else {
            const u16 *table = Machine->driver_colortable;
            const u64 entries = colortable_entries();
            const int pen = t->transparent_pen;
            front->tile_kind[k] = static_cast<u8>(write_mask(t, front, k, [=](u8 p) {
                return (u64)entry + p >= entries || table[entry + p] != pen;
            }));
        }
    } else {
        front->tile_kind[k] = TILE_KIND_OPAQUE;
    }
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void tilemap_scroll_row_count(Tilemap *tilemap, int count)
{
    // Game rows are screen columns on a swapped screen, so the count goes to the other axis.
    // Counts outside 1 to the map's size in pixels are ignored, because the scroll arrays hold one
    // entry per pixel line. Splitting both axes at once is not painted.
    if (tilemap->orientation & ORIENT_SWAP_XY) {
        if (count >= 1 && (u32)count <= tilemap->cached_width)
            tilemap->scroll_cols = count;
    } else if (count >= 1 && (u32)count <= tilemap->cached_height) {
        tilemap->scroll_rows = count;
    }
}

void tilemap_scroll_col_count(Tilemap *tilemap, int count)
{
    // The mirror image of the row count: on a swapped screen, game columns are screen rows.
    if (tilemap->orientation & ORIENT_SWAP_XY) {
        if (count >= 1 && (u32)count <= tilemap->cached_height)
            tilemap->scroll_rows = count;
    } else if (count >= 1 && (u32)count <= tilemap->cached_width) {
        tilemap->scroll_cols = count;
    }
}

void tilemap_scroll_x_offset(Tilemap *tilemap, int dx, int dx_flipped)
{
    tilemap->dx = dx;
    tilemap->dx_flipped = dx_flipped;
    // Keeps the delta for the current flip at hand; it takes part from the next
    // tilemap_row_scroll_x on.
    tilemap->scroll_x_delta = (tilemap->flip & TILEMAP_FLIP_X) ? dx_flipped : dx;
}

void tilemap_scroll_y_offset(Tilemap *tilemap, int dy, int dy_flipped)
{
    tilemap->dy = dy;
    tilemap->dy_flipped = dy_flipped;
    tilemap->scroll_y_delta = (tilemap->flip & TILEMAP_FLIP_Y) ? dy_flipped : dy;
}

void tilemap_row_scroll_x(Tilemap *tilemap, int row, int value)
{
    Tilemap *t = tilemap;
    // v is where the map's edge lies on the screen, so a growing scroll value moves the map
    // towards the left.
    s32 v = t->scroll_x_delta - value;
    s32 *entry;
    // Game x runs along the screen's y on a swapped screen, hence the column table.
    if (t->orientation & ORIENT_SWAP_XY) {
        if (row < 0 || row >= t->scroll_cols)
            return;
        // The strips are counted from the other side on a mirrored axis.
        if (t->orientation & ORIENT_FLIP_X)
            row = t->scroll_cols - row - 1;
        if (t->orientation & ORIENT_FLIP_Y)
            v = screen_height - static_cast<s32>(t->cached_height) - v;
        entry = &t->col_scroll[row];
    } else {
        if (row < 0 || row >= t->scroll_rows)
            return;
        if (t->orientation & ORIENT_FLIP_Y)
            row = t->scroll_rows - row - 1;
        // Mirrors the position of the whole map: with a 256 wide screen, a 512 wide map and v =
        // -16, the result is 256 - 512 + 16 = -240.
        if (t->orientation & ORIENT_FLIP_X)
            v = screen_width - static_cast<s32>(t->cached_width) - v;
        entry = &t->row_scroll[row];
    }
    if (*entry != v)
        *entry = v;
}

void tilemap_col_scroll_y(Tilemap *tilemap, int column, int value)
{
    Tilemap *t = tilemap;
    // Follows tilemap_row_scroll_x with the axes exchanged; changes to one normally belong in
    // both.
    s32 v = t->scroll_y_delta - value;
    s32 *entry;
    // On a swapped screen, game y runs along the screen's x, so the value becomes a row scroll.
    if (t->orientation & ORIENT_SWAP_XY) {
        if (column < 0 || column >= t->scroll_rows)
            return;
        if (t->orientation & ORIENT_FLIP_Y)
            column = t->scroll_rows - column - 1;
        if (t->orientation & ORIENT_FLIP_X)
            v = screen_width - static_cast<s32>(t->cached_width) - v;
        entry = &t->row_scroll[column];
    } else {
        if (column < 0 || column >= t->scroll_cols)
            return;
        if (t->orientation & ORIENT_FLIP_X)
            column = t->scroll_cols - column - 1;
        if (t->orientation & ORIENT_FLIP_Y)
            v = screen_height - static_cast<s32>(t->cached_height) - v;
        entry = &t->col_scroll[column];
    }
    if (*entry != v)
        *entry = v;
}

void tilemap_clip_assign(Tilemap *tilemap, const ClipRect *clip)
{
    Tilemap *t = tilemap;
    // No clip means the map's own size; tilemap_paint still limits it to the destination.
    if (!clip) {
        t->clip_left = 0;
        t->clip_right = static_cast<s32>(t->cached_width);
        t->clip_top = 0;
        t->clip_bottom = static_cast<s32>(t->cached_height);
        return;
    }
    // The rectangle's maxima are inclusive, the stored right and bottom are not.
    s32 left = clip->min_x, right = clip->max_x + 1, top = clip->min_y, bottom = clip->max_y + 1;
    if (t->orientation & ORIENT_SWAP_XY) {
        std::swap(left, top);
        std::swap(right, bottom);
    }
    // Mirrored after the exchange of axes, using the orientation at the time of the call. On a 320
    // wide screen 0..288 becomes 32..320.
    if (t->orientation & ORIENT_FLIP_X) {
        const s32 l = screen_width - right, r = screen_width - left;
        left = l;
        right = r;
    }
    if (t->orientation & ORIENT_FLIP_Y) {
        const s32 tp = screen_height - bottom, b = screen_height - top;
        top = tp;
        bottom = b;
    }
    t->clip_left = left;
    t->clip_right = right;
    t->clip_top = top;
    t->clip_bottom = bottom;
}

// ---------------------------------------------------------------------------------------------
// Painting

PixelBitmap *tilemap_pixmap_render(Tilemap *tilemap)
{
    Tilemap *t = tilemap;
    // Set by tilemap_update_visible and used up here, so further paints in the same frame do not
    // search the tiles again.
    if (t->pixmap_pending) {
        t->pixmap_pending = 0;
        if (t->enabled)
            for (u32 k = 0; k < t->tile_count; k++)
                if (t->tile_visible[k] && t->tile_dirty_pixels[k]) {
                    tilemap_render_tile(t, k, k % t->cached_cols, k / t->cached_cols);
                    // Cleared only once drawn; tiles skipped here stay marked for a later update.
                    t->tile_dirty_pixels[k] = 0;
                }
    }
    return t->pixmap;
}

void tilemap_paint(PixelBitmap *dest, Tilemap *tilemap, u32 flags, u32 priority)
{
    Tilemap *t = tilemap;
    // Runs before the checks below, so the pixmap is current even when nothing is then drawn.
    tilemap_pixmap_render(t);
    if (!t->enabled || !dest || !priority_bitmap)
        return;
    TilemapDrawFn draw;
    TilemapMask *mask = nullptr;
    // This path needs no mask, so it also serves types whose tiles have transparent parts when the
    // caller wants them solid.
    if (t->type == TILEMAP_TYPE_OPAQUE || (flags & TILEMAP_DRAW_IGNORE_TRANSPARENCY)) {
        draw = t->draw_opaque;
    } else {
        draw = (flags & TILEMAP_DRAW_ALPHA) ? t->draw_blend : t->draw_masked;
        mask = choose_mask(t, flags);
        if (!mask)
            return;     // the back layer of a tilemap that is not split: nothing to draw
    }
    // Both pitches below are divided by the same pixel size, so the two bitmaps must have equal
    // depth.
    if (!draw || dest->depth != t->pixmap->depth)
        return;
    // Only one axis may be cut into strips; the loops below have no case for both.
    if (t->scroll_rows > 1 && t->scroll_cols > 1)
        return;

    TilemapDrawState &s = tilemap_draw_state;
    const int bytes = dest->depth == 8 ? 1 : dest->depth == 32 ? 4 : 2;
    s.dest = dest;
    // Pitches of the destination and pixmap are in pixels, the mask's in bytes. A band is the
    // distance covered by one row of tiles.
    s.dest_pitch = bitmap_pitch_bytes(dest) / bytes;
    s.pixmap = t->pixmap;
    s.pixmap_pitch = t->pixmap_pitch / bytes;
    s.dest_band = static_cast<int>(t->cached_tile_height) * s.dest_pitch;
    s.pixmap_band = static_cast<int>(t->cached_tile_height) * s.pixmap_pitch;
    if (mask) {
        s.mask = mask->bitmap;
        s.mask_pitch = mask->pitch;
        s.mask_band = static_cast<int>(t->cached_tile_height) * mask->pitch;
        s.kind_rows = mask->tile_kind_rows;
    } else {
        // Clears what a previous masked paint left behind.
        s.mask = nullptr;
        s.mask_pitch = s.mask_band = 0;
        s.kind_rows = nullptr;
    }
    const int W = static_cast<int>(t->cached_width), H = static_cast<int>(t->cached_height);
    s.width = W;
    s.height = H;
    s.priority_rows = t->tile_priority_rows;
    s.category = static_cast<int>(flags & TILEMAP_DRAW_CATEGORY_MASK);
    s.priority = static_cast<u8>(priority);

    // The draw clip never leaves the destination nor priority_bitmap.
    const int left = std::max(t->clip_left, 0);
    const int top = std::max(t->clip_top, 0);
    const int right = std::min({t->clip_right, dest->width, priority_bitmap->width});
    const int bottom = std::min({t->clip_bottom, dest->height, priority_bitmap->height});
    if (left >= right || top >= bottom)
        return;

    if (t->scroll_rows == 1 && t->scroll_cols == 1) {
        const int x0 = normalise(t->row_scroll[0], W), y0 = normalise(t->col_scroll[0], H);
        s.clip_left = left;
        s.clip_right = right;
        s.clip_top = top;
        s.clip_bottom = bottom;
        // Starts one map length before the scroll position so that the wrapped copy fills the left
        // and top. With W = 512, x0 = 100 and right = 320, copies are drawn at -412 and 100.
        for (int y = y0 - H; y < bottom; y += H)
            for (int x = x0 - W; x < right; x += W)
                draw(x, y);
    } else if (t->scroll_rows == 1) {
        // Width of one scrolling strip: 64 strips over 512 pixels are 8 wide.
        const int band = W / t->scroll_cols;
        const int x0 = normalise(t->row_scroll[0], W);
        s.clip_top = top;
        s.clip_bottom = bottom;
        for (int c = 0; c < t->scroll_cols;) {
            const s32 value = t->col_scroll[c];
            // A strip set to this value is not drawn at all.
            if (value == TILEMAP_SCROLL_DISABLED) {
                c++;
                continue;
            }
            // Neighbouring strips with the same scroll are joined and drawn in one go.
            int n = 1;
            while (c + n < t->scroll_cols && t->col_scroll[c + n] == value)
                n++;
            const int y0 = normalise(value, H);
            // The strips themselves move with the x scroll and may pass the map's right end, so a
            // second pass places them one map length to the left. With W = 512 and x0 = 400, the
            // strip at 200..208 lies at 600..608 in the first pass and at 88..96 in the second.
            for (int pass = 0; pass < 2; pass++) {
                const int shift = pass ? W : 0;
                s.clip_left = std::max(c * band + x0 - shift, left);
                s.clip_right = std::min((c + n) * band + x0 - shift, right);
                if (s.clip_left < s.clip_right)
                    for (int y = y0 - H; y < bottom; y += H)
                        draw(x0 - shift, y);
            }
            c += n;
        }
    } else {
        // The same scheme with the axes exchanged: strips are bands of pixel rows, so 32 strips
        // over 256 rows are 8 high.
        const int band = H / t->scroll_rows;
        const int y0 = normalise(t->col_scroll[0], H);
        s.clip_left = left;
        s.clip_right = right;
        for (int r = 0; r < t->scroll_rows;) {
            const s32 value = t->row_scroll[r];
            if (value == TILEMAP_SCROLL_DISABLED) {
                r++;
                continue;
            }
            int n = 1;
            while (r + n < t->scroll_rows && t->row_scroll[r + n] == value)
                n++;
            const int x0 = normalise(value, W);
            // The second pass catches strips that the y scroll has pushed past the map's bottom.
            // With H = 256 and y0 = 200, rows 100..108 lie at 300..308 and, shifted, at 44..52.
            for (int pass = 0; pass < 2; pass++) {
                const int shift = pass ? H : 0;
                s.clip_top = std::max(r * band + y0 - shift, top);
                s.clip_bottom = std::min((r + n) * band + y0 - shift, bottom);
                if (s.clip_top < s.clip_bottom)
                    for (int x = x0 - W; x < right; x += W)
                        draw(x, y0 - shift);
            }
            // Goes on after the joined run, whose strips have all been drawn.
            r += n;
        }
    }
}
