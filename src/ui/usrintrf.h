// The built-in user interface, as the machine core calls it.
#pragma once
#include <array>

#include "core/types.h"

struct FakeFileHandle;
struct GfxSet;

int uistring_init(FakeFileHandle *language_file);  // nonzero on failure
void ui_strings_free(void);

int copyright_notice_screen(PixelBitmap *bitmap);   // nonzero when the user quits
int game_warnings_screen(PixelBitmap *bitmap);      // nonzero when the user quits
void ui_start(void);
int ui_process_frame(PixelBitmap *bitmap);          // 1 when the user quits

GfxSet *ui_font_build(void);                        // sets Machine's ui_char_width/height
void ui_area_set(int min_x, int min_y, int max_x, int max_y);
// Draws one line of text with the UI font at UI-area coordinates (the area's left and top added).
void ui_draw_text_at(PixelBitmap *bitmap, const char *text, int x, int y);
void ui_orientation_enter(void);
void ui_orientation_leave(void);

// Shows a formatted message in the UI's pop-up box for two seconds' worth of frames.
void ui_popup_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for `seconds` seconds' worth of frames.
void ui_popup_text_seconds(int seconds, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Draws a message box near the bottom of the UI area, or a text window for a text too wide.
void ui_popup_draw(PixelBitmap *bitmap, const char *text);
// Saves a snapshot of the bitmap; one that could not be written is reported on standard error
// and in a pop-up. 0 when it was saved.
int ui_snapshot_save(PixelBitmap *bitmap);

// ---- UI drawing (UI-area coordinates) -----------------------------------------------------------
// One positioned text of a display list; a null text ends the list. Colour 0 white on black,
// 1 black on white.
struct UiTextItem {
    const char *text;
    int color;
    int x, y;
};
// The font's 256 glyphs of 8 row bytes (top row first, leftmost pixel in the top bit); code =
// the character's byte value.
extern const std::array<u8, 256 * 8> ui_font_data;
extern u32 ui_font_colortable[4];   // pens black, white, white, black (filled by the OS layer)
extern int ui_orientation_depth;
void ui_draw_text_list(PixelBitmap *bitmap, const UiTextItem *items);
void ui_draw_frame_box(PixelBitmap *bitmap, int x, int y, int width, int height);
void ui_draw_slider_bar(PixelBitmap *bitmap, int x, int y, int width, int height, int value_percent,
                        int marker_percent);
// Word-wrapped text from `start` up to `end`, at most `per_line` characters a line: a line breaks
// at a newline or before a space whose word would not fit (the space is consumed); a word longer
// than a line is cut. The measure is the block's pixel size with half a cell of margin around it:
// (longest line + 1) cells wide, 2 cells high for one line and 3/2 cell more for each further one.
void ui_measure_wrapped_text(int *width, int *height, const char *start, const char *end, int per_line);
// Draws the lines from (x, y) in `color`, 3/2 cell apart.
void ui_draw_wrapped_text(PixelBitmap *bitmap, const char *start, const char *end, int per_line, int x, int y,
                          int color);
void ui_text_window_draw(PixelBitmap *bitmap, const char *text);

// ---- on-screen sliders -----------------------------------------------------------------------
void ui_sliders_init(void);
int ui_slider_count(void);
// Runs slider `index` for one frame: applies the increment (-1, 0, +1) and draws its box.
void ui_slider_call(PixelBitmap *bitmap, int index, int increment);
void ui_slider_draw(PixelBitmap *bitmap, const char *label, int value_percent, int marker_percent);

// ---- configuration menu ----------------------------------------------------------------------
// Draws a centred menu box: items (null-ended), sub-items or null, flag characters or null, the
// selected index and the adjust arrows (bit 0 left, bit 1 right).
void ui_menu_draw(PixelBitmap *bitmap, const char **items, const char **subitems, const char *flags, int selected,
                  int arrows);
void ui_config_menu_build(void);
// One frame of the menu or its open page: state -1 opens, else the stored state; 0 = closed.
int ui_config_menu(PixelBitmap *bitmap, int state);
// Pages: (bitmap, page state >= 1) -> the next page state, 0 back to the list, -1 close.
// The end of a page's frame: `back` (its own keys said so) goes back to the list, Config Menu
// closes the menu, either asks for a full refresh; returns the page result for row `row`.
int ui_page_leave(int row, bool back);
int ui_dip_switch_page(PixelBitmap *bitmap, int state);
int ui_general_inputs_page(PixelBitmap *bitmap, int state);
int ui_game_inputs_page(PixelBitmap *bitmap, int state);
int ui_analog_page(PixelBitmap *bitmap, int state);
int ui_calibration_page(PixelBitmap *bitmap, int state);
int ui_bookkeeping_page(PixelBitmap *bitmap, int state);
int ui_history_page(PixelBitmap *bitmap, int state);
void ui_scroll_text_draw(PixelBitmap *bitmap, int *scroll, int columns, int rows, const char *text);

// ---- start-up screens and pages ---------------------------------------------------------------
// Page state 0: the start-up form (1 while no key was pressed, then 0); 1 or more: menu page.
int ui_game_info_page(PixelBitmap *bitmap, int state);

// ---- graphics viewer -------------------------------------------------------------------------
// Shows the palette and the decoded graphics sets in a loop of its own until Show Gfx or UI
// Cancel; leaves a full refresh request behind.
void ui_gfx_viewer(PixelBitmap *bitmap);
