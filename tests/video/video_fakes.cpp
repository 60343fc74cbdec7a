// What the palette, PNG, screen and generic-video code calls of other subsystems, for the video
// tests: recording fakes of the tilemaps, the artwork and the bitmap copy, the colour PROM
// region, the screen options and the program's version.
#include "video/video_fakes.h"

#include "romset/romload.h"
#include "draw/drawgfx.h"
#include "fakes/fake_log.h"
#include "oslayer/fronthlp.h"
#include "oslayer/osdepend.h"
#include "video/tilemap.h"

int dirty = 1;
int direct_rgb_active;
const char zovi_version_text[] = "0.1";

namespace videofakes {
u8 *color_prom;
const u8 *last_changed_map;
CopyCall last_copy;
}

void tilemap_palette_changed(const u8 *map)
{
    fakes::call("tilemap_palette_changed");
    videofakes::last_changed_map = map;
}

void artwork_refresh_pens(void) { fakes::call("artwork_refresh_pens"); }

u8 *get_region_base(int number) { return number == 0x91 ? videofakes::color_prom : nullptr; }

PixelBitmap *bitmap_create_oriented(int width, int height)
{
    if (fakes::call("bitmap_create_oriented"))
        return nullptr;
    if (Machine->orientation & ORIENT_SWAP_XY)
        std::swap(width, height);
    return osd_alloc_bitmap(width, height, Machine->color_depth ? Machine->color_depth : 8);
}

void bitmap_destroy(PixelBitmap *bitmap) { osd_release_bitmap(bitmap); }

void copybitmap(PixelBitmap *dest, const PixelBitmap *source, int flip_x, int flip_y, int sx, int sy,
                const ClipRect *clip, u32 mode, s32 value)
{
    fakes::call("copybitmap");
    videofakes::last_copy = {dest, source, flip_x, flip_y, sx, sy, clip ? *clip : ClipRect{}, mode, value};
}
