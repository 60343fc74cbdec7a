// Stand-in for the pixel functions of the drawing library until they are built; this file is
// replaced then. No pixel function is selected: the four pointers stay null.
#include "drawgfx.h"
#include "osdepend.h"

PixelPlotFn pixel_plot;
PixelReadFn pixel_read;
BoxPlotFn box_plot;
DirtyMarkFn dirty_mark;

void pixel_functions_select(void) {
    pixel_plot = nullptr;
    pixel_read = nullptr;
    box_plot = nullptr;
    dirty_mark = nullptr;
}
