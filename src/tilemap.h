// The tilemap manager.
#pragma once
#include "types.h"

struct Tilemap;

// Prepares the tilemap manager for the screen and allocates priority_bitmap; 0 on success
// (the game run sequence does not check it).
int tilemap_system_start(void);
// Deletes every tilemap and frees priority_bitmap.
void tilemap_system_stop(void);
// Registered by tilemap_system_start as a post-load function: every tile is fetched again.
void tilemap_after_state_load(void);
// Sets the flip (1 flip X, 2 flip Y) of one tilemap, or of all with null, and marks them dirty.
void tilemap_flip_assign(Tilemap *tilemap, int flip);
// Told by the palette manager which colours were remapped (one byte per colour, 1 = changed), so
// that tiles cached with them are drawn again.
void tilemap_palette_changed(const u8 *changed_colors);

// The screen-sized 8-bit bitmap of per-pixel priorities; null while the system is stopped.
extern PixelBitmap *priority_bitmap;
