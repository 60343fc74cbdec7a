// Generic video: the shared video plumbing of simple character-mapped boards. The video RAM
// and colour RAM with one dirty byte per cell, an off-screen bitmap into which a driver redraws
// the changed cells, memory handlers for these RAMs and for sprite RAM, and the sprite-RAM
// buffering of boards with a sprite DMA latch. The memory system fills the RAM pointers and
// sizes from the base and size pointers of a driver's maps.
#pragma once
#include "core/types.h"

extern u8 *videoram;
extern int videoram_size;           // bytes; also the size of videoram_dirty
extern u8 *colorram;                // same cell numbering as videoram
extern u8 *videoram_dirty;          // nonzero = the cell must be redrawn
extern PixelBitmap *generic_bitmap; // off-screen bitmap of the screen's size

extern u8 *spriteram;
extern u16 *spriteram16;
extern u32 *spriteram32;
extern u8 *spriteram_2;
extern u16 *spriteram16_2;
extern u32 *spriteram32_2;
extern int spriteram_size;
extern int spriteram_2_size;
// The buffered copies of the sprite RAMs (video open allocates them for VF_BUFFERS_SPRITERAM);
// the 16- and 32-bit names address the same blocks.
extern u8 *buffered_spriteram;
extern u16 *buffered_spriteram16;
extern u32 *buffered_spriteram32;
extern u8 *buffered_spriteram_2;
extern u16 *buffered_spriteram16_2;
extern u32 *buffered_spriteram32_2;

// Vector RAM, set through a vector driver's memory write map; a size of 0 means not set.
extern u8 *vectorram;
extern int vectorram_size;

// Generic raster video start: allocates the dirty flags (all set) and the off-screen bitmap and
// registers generic_video_after_state_load, once per save-state tag; 0 on success, 1 on
// failure (nothing left allocated).
int generic_vh_start(void);
// Creates only generic_bitmap; 0 on success, 1 on failure.
int generic_video_start_bitmap_only(void);
// Free what the starts made; the nulls of a failed start are accepted.
void generic_video_stop(void);
void generic_video_stop_bitmap_only(void);
// With full_refresh nonzero copies generic_bitmap onto the destination within the visible area.
void generic_video_update_bitmap(PixelBitmap *bitmap, int full_refresh);
// Marks every video-RAM cell dirty (after a state was loaded).
void generic_video_after_state_load(void);

// Memory handlers (the memory system's 8- and 16-bit forms).
int generic_video_videoram_read(u32 offset);
void generic_video_videoram_write(u32 offset, u32 data);   // marks the cell when the value changes
int generic_video_colorram_read(u32 offset);
void generic_video_colorram_write(u32 offset, u32 data);   // marks the video-RAM cell of its number
int generic_video_spriteram_read(u32 offset);
void generic_video_spriteram_write(u32 offset, u32 data);
int generic_video_spriteram16_read(u32 offset, u32 mask);
void generic_video_spriteram16_write(u32 offset, u32 data, u32 keep_mask);
int generic_video_spriteram2_read(u32 offset);
void generic_video_spriteram2_write(u32 offset, u32 data);

// Sprite-RAM buffering: copy the sprite RAM to its buffered copy (8-bit write handler forms,
// arguments ignored), or a given source of a given size.
void generic_spriteram_buffer_8(u32 offset, u32 data);
void generic_spriteram_buffer_16(u32 offset, u32 data);
void generic_spriteram_buffer_32(u32 offset, u32 data);
void generic_spriteram_buffer_2_8(u32 offset, u32 data);
void generic_spriteram_buffer_2_16(u32 offset, u32 data);
void generic_spriteram_buffer_2_32(u32 offset, u32 data);
void generic_spriteram_buffer_from(const void *source, int size);
void generic_spriteram2_buffer_from(const void *source, int size);
