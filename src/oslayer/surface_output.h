// Output through display surfaces: a display mode chosen by score, a primary surface (with a
// flipping chain for triple buffering in full screen), an off-screen surface that the host
// stretches, an 8-bit palette, a gamma ramp for full-screen brightness; frames blitted into the
// locked display surface at a whole-number scale or into the off-screen surface. A busy
// surface skips the frame, a lost one is made again, any other failure hands the frame to the
// window's plain drawing path.
#pragma once
#include "types.h"

// The 8-bit palette as the surfaces take it: red, green, blue, flags per pen.
extern u8 ddraw_palette_entries[256][4];

// Always 0: when the surfaces cannot be made, output stays off and frames go the plain way.
int directdraw_start();
void directdraw_shutdown();
// Non-zero when the frame was handled (drawn, or skipped on a busy surface); 0 when the plain
// path must draw it.
int present_with_directdraw(PixelBitmap *bitmap, int update_all);
// 1 while the surfaces are up.
int directdraw_running();
