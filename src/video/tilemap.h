// The tilemap manager: scrollable layers made of a grid of tiles that a driver chooses through a
// callback, cached pre-rotated in a pixmap of the screen's depth and drawn by category, writing
// per-pixel priorities into priority_bitmap for the sprites drawn later.
#pragma once
#include "core/types.h"

// Tilemap types (one value, not combined).
#define TILEMAP_TYPE_OPAQUE             0
#define TILEMAP_TYPE_TRANSPARENT        1
#define TILEMAP_TYPE_SPLIT              2
#define TILEMAP_TYPE_BITMASK            4
#define TILEMAP_TYPE_TRANSPARENT_COLOR  8

// Tile flags (tile_info.flags).
#define TILE_FLIP_X                 0x01
#define TILE_FLIP_Y                 0x02
#define TILE_GROUP_SHIFT            2
#define TILE_IGNORE_TRANSPARENCY    0x10

// Tilemap flips.
#define TILEMAP_FLIP_X  1
#define TILEMAP_FLIP_Y  2

// Draw flags of tilemap_paint.
#define TILEMAP_DRAW_CATEGORY_MASK          0x0f
#define TILEMAP_DRAW_IGNORE_TRANSPARENCY    0x10
#define TILEMAP_DRAW_BACK                   0x20
#define TILEMAP_DRAW_ALPHA                  0x80

// Mask tile kinds.
#define TILE_KIND_TRANSPARENT   0
#define TILE_KIND_MASKED        1
#define TILE_KIND_OPAQUE        2

// A scroll entry with this value is not drawn.
#define TILEMAP_SCROLL_DISABLED ((s32)0x80000000)

typedef u32 (*TilemapScanFn)(u32 column, u32 row, u32 columns, u32 rows);
typedef void (*TileInfoFn)(u32 memory_offset);
typedef void (*TilemapDrawFn)(int x, int y);

// The tile-info callback's answer, read by the manager right after the call.
struct TileInfo {
    const u8 *pen_data;     // cached_tile_width x cached_tile_height pens, in screen orientation
    const u32 *pal_data;    // the tile's colour inside pen_colortable
    u32 pens_used;          // bit p = pen p occurs; 0 = unknown
    u32 flags;              // TILE_* flags in game terms
    u32 priority;           // category (low byte)
    const u8 *mask_data;    // bitmask tilemaps: null = transparent, (u8 *)-1 = opaque
};
extern TileInfo tile_info;

struct CachedTile {
    const u8 *pen_data;
    const u32 *pal_data;
    u32 pens_used;
    u32 flags;              // flips translated to cached orientation
};

// A 1-bit-per-pixel transparency mask with a kind byte per tile.
struct TilemapMask {
    PixelBitmap *bitmap;    // (cached_width + 7) / 8 by cached_height bytes; bit 7 is leftmost
    int pitch;              // bytes between rows
    u8 *tile_kind;
    u8 **tile_kind_rows;
};

struct Tilemap {
    TilemapScanFn scan;
    s32 *memory_to_cached;
    s32 *cached_to_memory;
    u32 flip_to_cached[4];
    TileInfoFn get_tile_info;
    u32 memory_offset_count;
    u32 tile_count;
    u32 logical_rows, logical_cols;
    u32 cached_rows, cached_cols;
    u32 cached_tile_width, cached_tile_height;
    u32 cached_width, cached_height;
    CachedTile *cached_tiles;
    s32 dx, dx_flipped, dy, dy_flipped;
    s32 scroll_x_delta, scroll_y_delta;
    s32 enabled;
    u32 flip;
    u32 type;
    s32 transparent_pen;
    u32 group_transmask[4];
    s32 pixmap_pending;
    TilemapDrawFn draw_masked, draw_opaque, draw_blend;
    u8 *tile_priority;
    u8 **tile_priority_rows;
    u8 *tile_visible;
    u8 *tile_dirty_info;
    u8 *tile_dirty_pixels;
    s32 scroll_rows, scroll_cols;
    s32 *row_scroll;
    s32 *col_scroll;
    u32 orientation;
    s32 clip_left, clip_right, clip_top, clip_bottom;
    u16 color_span_shift, color_group_shift;
    u8 *group_changed;
    PixelBitmap *pixmap;
    s32 pixmap_pitch;
    TilemapMask *front_mask;
    TilemapMask *back_mask;
    Tilemap *next;
};

// System: prepares the manager for the screen and allocates priority_bitmap; 0 on success, -1
// when the bitmap could not be allocated (tilemap_new then refuses to make tilemaps).
int tilemap_system_start(void);
// Deletes every tilemap and frees priority_bitmap.
void tilemap_system_stop(void);
// Registered as a post-load function: every tile is fetched again.
void tilemap_after_state_load(void);

// Creation and release. Tile sizes are in game terms; only 8, 16 and 32 squares are drawable.
Tilemap *tilemap_new(TileInfoFn get_tile_info, TilemapScanFn scan, u32 type, u32 tile_width,
                     u32 tile_height, u32 columns, u32 rows);
void tilemap_delete(Tilemap *tilemap);

// Settings.
void tilemap_transparent_pen_assign(Tilemap *tilemap, int pen);
void tilemap_group_mask_assign(Tilemap *tilemap, int group, u32 mask);
void tilemap_palette_granularity(Tilemap *tilemap, int span_shift, int group_shift);
void tilemap_enable_assign(Tilemap *tilemap, int flag);
// Sets the flip (TILEMAP_FLIP_X / _Y) of one tilemap, or of all with null.
void tilemap_flip_assign(Tilemap *tilemap, int flip);

// Change notification.
void tilemap_tile_touch(Tilemap *tilemap, u32 memory_offset);
void tilemap_touch_all(Tilemap *tilemap);
void tilemap_forget_tiles(Tilemap *tilemap);
// Told by the palette manager which colours were remapped (one byte per colour, 1 = changed).
void tilemap_palette_changed(const u8 *changed_colors);

// Per frame: marks every tile visible and fetches the touched ones.
void tilemap_update_visible(Tilemap *tilemap);

u32 tilemap_scan_by_rows(u32 column, u32 row, u32 columns, u32 rows);
u32 tilemap_scan_by_columns(u32 column, u32 row, u32 columns, u32 rows);

// Scrolling and painting. Counts outside 1..the cached size and indexes outside the count are
// ignored.
void tilemap_scroll_row_count(Tilemap *tilemap, int count);
void tilemap_scroll_col_count(Tilemap *tilemap, int count);
void tilemap_scroll_x_offset(Tilemap *tilemap, int dx, int dx_flipped);
void tilemap_scroll_y_offset(Tilemap *tilemap, int dy, int dy_flipped);
void tilemap_row_scroll_x(Tilemap *tilemap, int row, int value);
void tilemap_col_scroll_y(Tilemap *tilemap, int column, int value);
// Drawing clip in game coordinates; null = the whole pixmap.
void tilemap_clip_assign(Tilemap *tilemap, const ClipRect *clip);
PixelBitmap *tilemap_pixmap_render(Tilemap *tilemap);
void tilemap_paint(PixelBitmap *dest, Tilemap *tilemap, u32 flags, u32 priority);

// Shared between the manager, the masks and the drawing routines.
TilemapMask *tilemap_mask_bitmap_new(Tilemap *tilemap);
void tilemap_update_tile_masks(Tilemap *tilemap, u32 k);
void tilemap_render_tile(Tilemap *tilemap, u32 k, u32 col, u32 row);
void tilemap_choose_blitters(Tilemap *tilemap);
void tilemap_blend_row16(u16 *dest, const u16 *source, const u8 *mask, u32 count);
void tilemap_blend_row32(u32 *dest, const u32 *source, const u8 *mask, u32 count);

// The draw state that tilemap_paint fills for one draw routine at a time.
struct TilemapDrawState {
    int clip_left, clip_top, clip_right, clip_bottom;
    int width, height;
    PixelBitmap *dest;
    int dest_pitch, dest_band;          // pixels
    PixelBitmap *pixmap;
    int pixmap_pitch, pixmap_band;      // pixels
    PixelBitmap *mask;
    int mask_pitch, mask_band;          // bytes
    u8 **kind_rows;
    u8 **priority_rows;
    int category;
    u8 priority;
};
extern TilemapDrawState tilemap_draw_state;

extern u8 tilemap_bit_reverse[256];

// The screen-sized 8-bit bitmap of per-pixel priorities; null while the system is stopped.
extern PixelBitmap *priority_bitmap;

// The draw family, one routine per destination depth (8; 15 and 16; 32), tile size and kind.
#define TILEMAP_BLIT_DECLARE(depth, size)                     \
    void tilemap_blit##depth##_##size##_masked(int x, int y); \
    void tilemap_blit##depth##_##size##_opaque(int x, int y);
TILEMAP_BLIT_DECLARE(8, 8)
TILEMAP_BLIT_DECLARE(8, 16)
TILEMAP_BLIT_DECLARE(8, 32)
TILEMAP_BLIT_DECLARE(16, 8)
TILEMAP_BLIT_DECLARE(16, 16)
TILEMAP_BLIT_DECLARE(16, 32)
TILEMAP_BLIT_DECLARE(32, 8)
TILEMAP_BLIT_DECLARE(32, 16)
TILEMAP_BLIT_DECLARE(32, 32)
#undef TILEMAP_BLIT_DECLARE
void tilemap_blit16_8_blend(int x, int y);
void tilemap_blit16_16_blend(int x, int y);
void tilemap_blit16_32_blend(int x, int y);
void tilemap_blit32_8_blend(int x, int y);
void tilemap_blit32_16_blend(int x, int y);
void tilemap_blit32_32_blend(int x, int y);
