// The game window as the OS layer's window code sees it: one window with a title, an outer
// rectangle on the desktop (the client area plus the frame that the host adds), a framed or a
// frameless topmost style, shown or hidden, desktop full screen; and its drawing: a 1:1 copy of
// a top-down 8-, 16- or 32-bit buffer into the client area (8-bit through a colour table,
// 16-bit by its channel masks), black fills, and one upload to the screen per frame.
//
// Two backends: SDL2 (an SDL_Window, a renderer and one streaming texture of the client size,
// uploaded once per frame by host_window_update) and a headless one (an in-memory canvas, a
// scripted desktop and frame size). Switch with host_window_use_headless before the window is
// made. The window's events reach the OS layer through the one event pump (events.h).
#pragma once
#include "core/types.h"

struct HostRect {
    int left, top, right, bottom;   // right and bottom exclusive
};
inline int host_rect_width(const HostRect &r) { return r.right - r.left; }
inline int host_rect_height(const HostRect &r) { return r.bottom - r.top; }

// Creates the hidden window with its outer rectangle; framed = 1 for a normal framed window,
// 0 for a frameless topmost one. 0 on success, 1 when the host has no display or refuses.
int host_window_create(const char *title, const HostRect &rect, int framed);
void host_window_destroy();
int host_window_exists();
// The window's id in the event pump (0 = none).
u32 host_window_id();

// What a frame of the given style adds to the client area across and down.
void host_window_frame_size(int framed, int *width, int *height);
// The desktop's work area (the desktop less panels) and its current mode.
void host_work_area(HostRect *area);
void host_desktop_mode(int *width, int *height, int *bits);

void host_window_get_rect(HostRect *rect);
void host_window_set_rect(const HostRect &rect);
void host_window_client_size(int *width, int *height);
void host_window_set_style(int framed);
void host_window_show(int show);
int host_window_minimized();
// Desktop full screen on or off (the client area then covers the desktop).
void host_window_set_full_screen(int on);
void host_window_show_cursor(int show);
// The smallest outer size that the user may drag the window to.
void host_window_set_min_size(int width, int height);

// Copies width x height pixels of a top-down buffer 1:1 to the client area at (x, y), clipped
// to the client area. depth 8: each byte indexes colours (blue, green, red, spare); depth 16:
// pixels taken apart by masks[0..2] (red, green, blue); depth 32: 0x00RRGGBB.
void host_window_draw(const void *bits, int pitch, int depth, const u8 (*colours)[4],
                      const u32 masks[3], int x, int y, int width, int height);
void host_window_fill_black(int x, int y, int width, int height);
// Shows what was drawn since the last update: one texture upload and one present.
void host_window_update();
// 0 when what the window shows reaches no screen and no file (SDL's offscreen or dummy driver
// without its save-frames variable): drawing into it may then be left out.
int host_window_output_seen();

// ---- backends ----------------------------------------------------------------------------
void host_window_use_headless(int on);
int host_window_headless_active();

// The headless backend's script and canvas. Reset: no failure, desktop 1024 x 768 work area
// (0, 0)-(1024, 740) at 32 bits, frames 8 x 30.
void host_headless_reset();
void host_headless_fail_create(int fail);
void host_headless_set_desktop(const HostRect &work_area, int width, int height, int bits);
void host_headless_set_frame(int width, int height);
// The canvas (0x00RRGGBB, client size) as last updated, and how many updates there were.
const u32 *host_headless_canvas(int *width, int *height);
int host_headless_update_count();
int host_headless_visible();
int host_headless_full_screen();
int host_headless_framed();
void host_headless_min_size(int *width, int *height);
