// Records of the video tests' fakes (video_fakes.cpp).
#pragma once
#include <utility>

#include "core/driver.h"
#include "core/types.h"

namespace videofakes {

extern u8 *color_prom;              // what get_region_base(0x91) returns
extern const u8 *last_changed_map;  // the map tilemap_palette_changed was given last

struct CopyCall {
    PixelBitmap *dest;
    const PixelBitmap *source;
    int flip_x, flip_y, sx, sy;
    ClipRect clip;
    u32 mode;
    s32 value;
};
extern CopyCall last_copy;          // the arguments of the last copybitmap

}  // namespace videofakes
