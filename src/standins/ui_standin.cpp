// Stand-in for the user interface and the cheat engine until they are built; this file is
// replaced then. The UI strings cannot be read, so a machine does not start; pop-up texts go
// to the error log; no cheat is ever applied.
#include <cstdarg>
#include <cstdio>

#include "cheat.h"
#include "osdepend.h"
#include "usrintrf.h"

int cheats_used;

int uisting_init(FakeFileHandle *) {
    error_log_printf("uisting_init: the user interface is not available in this build\n");
    return 1;
}
void ui_strings_free(void) {}
int copyright_notice_screen(PixelBitmap *) { return 1; }
int game_warnings_screen(PixelBitmap *) { return 1; }
void ui_start(void) {}
int ui_process_frame(PixelBitmap *) { return 1; }   // without a UI the player cannot go on
GfxSet *ui_font_build(void) { return nullptr; }
void ui_area_set(int, int, int, int) {}
void ui_orientation_enter(void) {}
void ui_orientation_leave(void) {}

void ui_popup_text(const char *format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    error_log_printf("%s\n", text);
}

void cheat_engine_start(void) {}
void cheat_engine_stop(void) {}
