// Stand-in for the OS layer's start-up, display and frame-presentation services until the
// window and display code is built; this file is replaced then. The system cannot be started
// and no display can be opened, so a game run ends with "Unable to initialize system".
#include "osdepend.h"

int osd_start_system() {
    error_log_printf("osd_start_system: no window or input devices in this build\n");
    return 1;
}
void osd_stop_system() {}
int osd_open_display(int, int, int, int, int, int) { return 1; }
void osd_teardown_display() {}
int osd_will_skip_frame() { return 1; }
void osd_finish_frame(PixelBitmap *, PixelBitmap *, int) {}
void osd_take_snapshot(PixelBitmap *) {
    error_log_printf("osd_take_snapshot: no snapshots in this build\n");
}
