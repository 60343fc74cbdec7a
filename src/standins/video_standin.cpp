// Stand-in for the video services not built yet (tilemaps, sprites and the vector RAM
// globals); this file is replaced when they are. Nothing here pretends to work: no tilemap or
// sprite list is ever made.
#include "chips/generic.h"
#include "osdepend.h"
#include "sprite.h"
#include "tilemap.h"

PixelBitmap *priority_bitmap;
u8 *vectorram;
int vectorram_size;

int tilemap_system_start(void) { return 1; }
void tilemap_system_stop(void) {}
void tilemap_flip_assign(Tilemap *, int) {}
void tilemap_palette_changed(const u8 *) {}

int sprite_clip_setup(void) { return 1; }
void sprite_lists_free(void) {}
