// Recording fakes of the OS layer's start-up, display and per-frame services.
#include "fakes/fake_log.h"
#include "oslayer/osdepend.h"

namespace fakes {
// Replaces the OS layer with functions that pass their names to fakes::call and touch no display.
// osd_open_display and osd_finish_frame also keep some of their arguments in these globals, where
// a later call overwrites the earlier values.
int last_display_width, last_display_height, last_display_depth, last_display_flags;
int last_led_bits;
PixelBitmap *last_finished_bitmap;
}

int osd_start_system() { return fakes::call("osd_start_system") ? 1 : 0; }
void osd_stop_system() { fakes::call("osd_stop_system"); }
int osd_open_display(int width, int height, int depth, int, int video_flags, int) {
    // The arguments are stored before fakes::call picks the result, so they can be read even after
    // an open that returned 1.
    fakes::last_display_width = width;
    fakes::last_display_height = height;
    fakes::last_display_depth = depth;
    fakes::last_display_flags = video_flags;
    return fakes::call("osd_open_display") ? 1 : 0;
}
void osd_teardown_display() { fakes::call("osd_teardown_display"); }
void osd_change_visible_area(int, int, int, int) { fakes::call("osd_change_visible_area"); }
void osd_mark_dirty_blocks(int, int, int, int) { fakes::call("osd_mark_dirty_blocks"); }
int osd_will_skip_frame() { fakes::call("osd_will_skip_frame"); return fakes::osd_will_skip_frame_result; }
void osd_finish_frame(PixelBitmap *bitmap, PixelBitmap *, int led_bits) {
    fakes::call("osd_finish_frame");
    fakes::last_led_bits = led_bits;
    // Just the pointer is kept, so the bitmap must still exist when a test looks into it.
    fakes::last_finished_bitmap = bitmap;
}
int osd_take_snapshot(PixelBitmap *) {
    fakes::call("osd_take_snapshot");
    return 0;
}
