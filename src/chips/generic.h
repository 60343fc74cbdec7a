// Generic video: the video RAM and sprite RAM globals that drivers name in their maps.
#pragma once
#include "types.h"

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

// Generic raster video start: allocates the dirty flags and the off-screen bitmap and registers
// generic_video_after_state_load, which marks every cell dirty after a state was loaded; 0 on
// success, 1 on failure.
int generic_vh_start(void);
void generic_video_after_state_load(void);
