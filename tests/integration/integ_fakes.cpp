// Services of the end-to-end tests that no library or shared fake provides yet.
#include "draw/drawgfx.h"
#include "fakes/fake_log.h"

PixelPlotFn pixel_plot;
PixelReadFn pixel_read;
BoxPlotFn box_plot;
DirtyMarkFn dirty_mark;

// The pixel functions are not built yet: none is selected.
void pixel_functions_select(void) {
    fakes::call("pixel_functions_select");
    pixel_plot = nullptr;
    pixel_read = nullptr;
    box_plot = nullptr;
    dirty_mark = nullptr;
}
