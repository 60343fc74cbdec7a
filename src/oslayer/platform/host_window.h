// The game window as the OS layer's window code sees it: one window with a title, an outer
// rectangle on the desktop (the client area plus the frame that the host adds), a framed or a
// frameless topmost style, shown or hidden, full screen; and its drawing: each frame is a few
// images (top-down 8-, 15/16-, 24- or 32-bit buffers; 8-bit through a colour table, the others
// by their channel masks), each scaled by the host onto a rectangle of the client area over black,
// and shown at once.
//
// Two backends: SDL2 (an SDL_Window and a renderer; each image goes into a streaming texture of
// its own size, written straight while locked, that the renderer scales onto its rectangle) and a
// headless one (an in-memory canvas of the client size, a scripted desktop and frame size).
// Switch with host_window_use_headless before the window is made. The window's events reach the
// OS layer through the one event pump (events.h).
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
// The host's own maximize (a window manager's maximize button) holds the window: 1 while it does.
// host_window_unmaximize takes the window out of it (the host then gives it back the size it had
// before, unless host_window_set_rect places it anew).
int host_window_maximized();
void host_window_unmaximize();
// Desktop full screen on or off (the client area then covers the desktop).
void host_window_set_full_screen(int on);
void host_window_show_cursor(int show);
// The smallest outer size that the user may drag the window to.
void host_window_set_min_size(int width, int height);

// An image of a frame: width x height pixels of a top-down buffer (pitch bytes from one row to
// the next) shown on the client-area rectangle dest, scaled to it (nearest pixel) when the sizes
// differ and clipped to the client area. depth 8: each byte indexes colours (blue, green, red,
// spare); 15, 16, 24 and 32: pixels taken apart by the masks (red, green, blue; all 0 at 32 bits
// stands for 0x00RRGGBB).
struct HostImage {
    const void *bits;
    int pitch;
    int depth;
    const u8 (*colours)[4];
    u32 red_mask, green_mask, blue_mask;
    int width, height;
    HostRect dest;
};
// Shows one frame: the client area black, then the images in order over it; no images shows a
// black client area.
void host_window_present(const HostImage *images, int count);
// The pixels of the images of the last present: what went to the host for that frame.
long host_window_uploaded_pixels();
// An image as 0x00RRGGBB pixels (the top byte left as it comes at 32 bits), out_pitch bytes from
// one row of out to the next (shared by the backends).
void host_image_pixels(const HostImage &image, u32 *out, int out_pitch);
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
// The canvas (0x00RRGGBB, client size) as last presented, and how many presents there were.
const u32 *host_headless_canvas(int *width, int *height);
int host_headless_update_count();
int host_headless_visible();
int host_headless_full_screen();
int host_headless_framed();
void host_headless_min_size(int *width, int *height);
// A maximize as a window manager does it: the window takes the whole work area, is held there
// (host_window_maximized) and a PLATFORM_EVENT_MAXIMIZED is posted; taken out of it, the window
// gets back the rectangle it had.
void host_headless_maximize();
// Whether the cursor is shown over the window (1 after a reset).
int host_headless_cursor_shown();
