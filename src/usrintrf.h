// The built-in user interface, as the machine core calls it.
#pragma once
#include "types.h"

struct FakeFileHandle;
struct GfxSet;

int uisting_init(FakeFileHandle *language_file);   // nonzero on failure
void ui_strings_free(void);

int copyright_notice_screen(PixelBitmap *bitmap);   // nonzero when the user quits
int game_warnings_screen(PixelBitmap *bitmap);      // nonzero when the user quits
void ui_start(void);
int ui_process_frame(PixelBitmap *bitmap);          // 1 when the user quits

GfxSet *ui_font_build(void);                        // sets Machine's ui_char_width/height
void ui_area_set(int min_x, int min_y, int max_x, int max_y);
void ui_orientation_enter(void);
void ui_orientation_leave(void);

// Shows a formatted message in the UI's pop-up box for two seconds' worth of frames.
void ui_popup_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
