// The host side of the display surfaces (display_surface.cpp and its backends only): the
// device, its display modes, what the screen shows, the gamma ramp and the vertical blank. The
// surfaces themselves are memory, kept by display_surface.cpp for both backends.
#pragma once
#include "oslayer/platform/display_surface.h"

struct DisplaySurfaceBackend {
    u32 (*open)();
    void (*close)();
    int (*can_stretch)();
    u32 (*set_exclusive)(int full_screen);
    // The mode the screen has now: the program's own while exclusive, else the desktop's.
    u32 (*get_mode)(SurfaceMode *mode);
    u32 (*set_mode)(int width, int height, int bits, int refresh);
    void (*restore_mode)();
    // Rectangles the window's client area is cut into (1 = fully visible).
    int (*visible_pieces)();
    // Shows a front surface (bits set); palette: 256 entries of red, green, blue, flags for an
    // 8-bit surface, else null; buffer: its place in the chain.
    u32 (*show)(const SurfaceDesc &front, const u8 (*palette)[4], int buffer);
    u32 (*gamma_open)();
    u32 (*gamma_set)(const u16 *red, const u16 *green, const u16 *blue);
    void (*gamma_close)();
    void (*wait_vblank)();
    int (*in_vblank)();
    // A scripted result for the next call of an operation (0: run it); headless only.
    u32 (*scripted)(SurfaceOp op);
};

extern const DisplaySurfaceBackend display_surface_sdl_backend;
extern const DisplaySurfaceBackend display_surface_headless_backend;

// The channel of a mask as an 8-bit value of a pixel (shared by the backends' show).
u32 surface_channel_8bit(u32 pixel, u32 mask);
