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
