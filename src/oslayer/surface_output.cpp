// Output through display surfaces.
#include "surface_output.h"

u8 ddraw_palette_entries[256][4];

int directdraw_start() { return 0; }
void directdraw_shutdown() {}
int present_with_directdraw(PixelBitmap *, int) { return 0; }
int directdraw_running() { return 0; }
