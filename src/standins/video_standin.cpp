// Stand-in for the video services (palette manager, tilemaps, sprites, artwork, PNG writer and
// the generic video globals) until that subsystem is built; this file is replaced then.
// Nothing here pretends to work: the palette cannot be opened, so a game's video does not
// start, no artwork is ever loaded and no PNG is written.
#include "artwork.h"
#include "chips/generic.h"
#include "osdepend.h"
#include "palette.h"
#include "png.h"
#include "sprite.h"
#include "tilemap.h"

u16 *shadow_table;
PixelBitmap *priority_bitmap;
Artwork *artwork_backdrop;
Artwork *artwork_overlay;
PixelBitmap *artwork_bitmap;
int spriteram_size;
int spriteram_2_size;
u8 *buffered_spriteram;
u16 *buffered_spriteram16;
u32 *buffered_spriteram32;
u8 *buffered_spriteram_2;
u16 *buffered_spriteram16_2;
u32 *buffered_spriteram32_2;
u8 *vectorram;
int vectorram_size;
u8 *palette_ram;
u8 *palette_ram_2;
u16 *palette_ram16;
u16 *palette_ram16_2;
u32 *palette_ram32;

int palette_open(void) {
    error_log_printf("palette_open: the palette manager is not available in this build\n");
    return 1;
}
int palette_build_pens(void) { return 1; }
void palette_close(void) {}
void palette_clear_changes(void) {}

int tilemap_system_start(void) { return 1; }
void tilemap_system_stop(void) {}
void tilemap_flip_assign(Tilemap *, int) {}

int sprite_clip_setup(void) { return 1; }
void sprite_lists_free(void) {}

void artwork_refresh_pens(void) {}
void artwork_compose(PixelBitmap *, PixelBitmap *, int) {}
void artwork_shutdown(void) {}

int png_save_bitmap(FakeFileHandle *, PixelBitmap *) {
    error_log_printf("png_save_bitmap: the PNG writer is not available in this build\n");
    return 1;
}
