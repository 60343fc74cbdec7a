// Recording fakes of the user interface and the cheat engine; ui_popup_text keeps its texts in
// fakes::popups.
#include <cstdarg>
#include <cstdlib>

#include "cheat/cheat.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "ui/usrintrf.h"

// Replaces the user interface and the cheat engine with functions that pass their names to
// fakes::call. Its true answer becomes 1, or null from ui_font_build, while ui_process_frame
// returns fakes::ui_process_frame_result whatever the answer.
int cheats_used;

int uistring_init(FakeFileHandle *) { return fakes::call("uistring_init") ? 1 : 0; }
void ui_strings_free(void) { fakes::call("ui_strings_free"); }
int copyright_notice_screen(PixelBitmap *) { return fakes::call("copyright_notice_screen") ? 1 : 0; }
int game_warnings_screen(PixelBitmap *) { return fakes::call("game_warnings_screen") ? 1 : 0; }
void ui_start(void) { fakes::call("ui_start"); }
int ui_process_frame(PixelBitmap *) { fakes::call("ui_process_frame"); return fakes::ui_process_frame_result; }

GfxSet *ui_font_build(void) {
    if (fakes::call("ui_font_build"))
        return nullptr;
    // The font is a single zeroed GfxSet from calloc, so it has to be released with free, not
    // delete.
    return static_cast<GfxSet *>(calloc(1, sizeof(GfxSet)));
}

void ui_area_set(int, int, int, int) { fakes::call("ui_area_set"); }
void ui_orientation_enter(void) { fakes::call("ui_orientation_enter"); }
void ui_orientation_leave(void) { fakes::call("ui_orientation_leave"); }

void ui_popup_text(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The text is formatted at once because args is no longer valid after va_end. No call is
    // recorded here, so a test finds a popup in fakes::popups alone.
    fakes::popups.push_back(fakes::format_text(format, args));
    va_end(args);
}

void cheat_engine_start(void) { fakes::call("cheat_engine_start"); }
void cheat_engine_stop(void) { fakes::call("cheat_engine_stop"); }
