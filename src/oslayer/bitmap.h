// Bitmaps of the OS layer: every PixelBitmap the system uses comes from here.
#pragma once
#include "core/types.h"

// A zeroed bitmap of depth 8, 15, 16 or 32, or null (an unknown depth or a width or height
// below 1 is logged).
PixelBitmap *osd_alloc_bitmap(int width, int height, int depth);
// Frees a bitmap made by osd_alloc_bitmap; null is ignored.
void osd_release_bitmap(PixelBitmap *bitmap);
