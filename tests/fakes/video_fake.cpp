// Recording fakes of the video services: palette, tilemaps, sprites, artwork, PNG, generic video.
#include <cstdlib>

#include "video/artwork.h"
#include "video/generic.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "video/palette.h"
#include "video/png.h"
#include "video/sprite.h"
#include "video/tilemap.h"

// Supplies the globals and functions of the video services with no drawing behind them. The
// globals start as zero or null and no function here changes them. The functions pass their names
// to fakes::call, and those that return int pick one of two values by its answer.
u16 *shadow_table;
PixelBitmap *priority_bitmap;
Artwork *artwork_backdrop;
Artwork *artwork_overlay;
PixelBitmap *artwork_bitmap;
int spriteram_size;
int spriteram_2_size;
// No memory stands behind these pointers: a test of code that reads buffered sprites has to set
// them, and the sizes above, itself.
u8 *buffered_spriteram;
u16 *buffered_spriteram16;
u32 *buffered_spriteram32;
u8 *buffered_spriteram_2;
u16 *buffered_spriteram16_2;
u32 *buffered_spriteram32_2;

int palette_open(void) { return fakes::call("palette_open") ? 1 : 0; }
int palette_build_pens(void) { return fakes::call("palette_build_pens") ? 1 : 0; }
void palette_close(void) { fakes::call("palette_close"); }
void palette_clear_changes(void) { fakes::call("palette_clear_changes"); }

int tilemap_system_start(void) { return fakes::call("tilemap_system_start") ? 1 : 0; }
void tilemap_system_stop(void) { fakes::call("tilemap_system_stop"); }
void tilemap_flip_assign(Tilemap *, int) { fakes::call("tilemap_flip_assign"); }
void tilemap_palette_changed(const u8 *) { fakes::call("tilemap_palette_changed"); }

int sprite_clip_setup(void) { return fakes::call("sprite_clip_setup") ? 1 : 0; }
void sprite_lists_free(void) { fakes::call("sprite_lists_free"); }

void artwork_refresh_pens(void) { fakes::call("artwork_refresh_pens"); }
void artwork_compose(PixelBitmap *, PixelBitmap *, int) { fakes::call("artwork_compose"); }
void artwork_shutdown(void) { fakes::call("artwork_shutdown"); }

// The result is the reverse of palette_open's: a true answer from fakes::call gives 0 here, and a
// false one gives 1.
int png_save_bitmap(FakeFileHandle *, PixelBitmap *) { return fakes::call("png_save_bitmap") ? 0 : 1; }
