// The table of calls that a window backend provides (host_window.cpp and the backends only).
#pragma once
#include "oslayer/platform/host_window.h"

struct HostWindowBackend {
    int (*create)(const char *title, const HostRect &rect, int framed);
    void (*destroy)();
    int (*exists)();
    u32 (*id)();
    void (*frame_size)(int framed, int *width, int *height);
    void (*work_area)(HostRect *area);
    void (*desktop_mode)(int *width, int *height, int *bits);
    void (*get_rect)(HostRect *rect);
    void (*set_rect)(const HostRect &rect);
    void (*client_size)(int *width, int *height);
    void (*set_style)(int framed);
    void (*show)(int show);
    int (*minimized)();
    void (*set_full_screen)(int on);
    void (*show_cursor)(int show);
    void (*set_min_size)(int width, int height);
    void (*present)(const HostImage *images, int count);
    int (*output_seen)();   // 0 when what is drawn reaches no screen or file (see host_window.h)
    int (*maximized)();
    void (*unmaximize)();
};

extern const HostWindowBackend host_window_sdl_backend;
extern const HostWindowBackend host_window_headless_backend;
