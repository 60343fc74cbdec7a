// Artwork: a backdrop behind and an overlay in front of the game picture.
#pragma once
#include "types.h"

struct Artwork;

extern Artwork *artwork_backdrop;     // null when none is loaded
extern Artwork *artwork_overlay;      // null when none is loaded
extern PixelBitmap *artwork_bitmap;   // the composed frame while artwork is loaded

// Remaps the loaded backdrop and overlay to the current pens.
void artwork_refresh_pens(void);
// Merges the backdrop and overlay with the screen bitmap into dest.
void artwork_compose(PixelBitmap *dest, PixelBitmap *screen, int full_refresh);
// Frees the artwork bitmap, the backdrop and the overlay.
void artwork_shutdown(void);
