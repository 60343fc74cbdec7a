// The sprite manager: lists of hardware-style sprites that a driver fills in game coordinates
// every frame; prepare rotates them into screen orientation once, hides the ones that cannot be
// seen, flags their colours and builds overlap masks, and paint draws one priority at a time.
#pragma once
#include "core/types.h"

#define SPRITE_KIND_TILED   0
#define SPRITE_KIND_PLAIN   1
#define SPRITE_KIND_ZOOM    2

#define SPRITE_LIST_REVERSE 0x01

#define SPRITE_FLIP_X       0x01
#define SPRITE_FLIP_Y       0x02
#define SPRITE_FLICKER      0x04
#define SPRITE_VISIBLE      0x08
#define SPRITE_SHADOW_ALL   0x40
#define SPRITE_SHADOW_PEN   0x80

struct Sprite {
    s32 priority;
    u32 flags;
    const u8 *pen_data;
    s32 line_offset;        // bytes between rows of pen data
    const u32 *pal_data;    // the colour's first entry in pen_colortable
    u32 pens_used;
    s32 x_offset, y_offset; // plain sprites: first source column and row shown
    s32 tile_width, tile_height;
    s32 total_width, total_height;
    s32 x, y;
    s32 shadow_pen;
    u32 unused;
    s32 mask_offset;        // -1, or this sprite's overlap mask in the mask buffer
};

struct SpriteList {
    u32 kind;
    s32 sprite_count;
    u32 flags;
    s32 mask_priority_limit;
    s32 transparent_pen;
    s32 reserved_value;
    Sprite *sprites;
    SpriteList *next;
};

// Caches the screen bitmap's geometry, orientation and visible area; 0 on success.
int sprite_clip_setup(void);
// A new list of zeroed sprites; null when out of memory.
SpriteList *sprite_list_new(int sprite_count, u32 flags);
// Once per frame, before any paint.
void sprite_lists_prepare_all(void);
void sprite_list_prepare(SpriteList *list);
// Draws the list's visible sprites of one priority onto the screen bitmap.
void sprite_list_paint(SpriteList *list, int priority);
void sprite_shadow_table_assign(const u32 *table);
// Frees the mask buffer and every list.
void sprite_lists_free(void);

// The drawers, reading the drawing state that prepare and paint set.
void sprite_draw_kind0(const Sprite *sprite);
void sprite_draw_kind_other(const Sprite *sprite);
void sprite_draw_kind2_8(const Sprite *sprite);
void sprite_draw_kind2_16(const Sprite *sprite);

extern int sprite_frame_parity;
