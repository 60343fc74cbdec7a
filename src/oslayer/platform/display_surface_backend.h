// The host side of the display surfaces (display_surface.cpp and its backends only): the
// device, its display modes, what the screen shows, the gamma ramp and the vertical blank. The
// surfaces themselves are memory, kept by display_surface.cpp for both backends.
#pragma once
#include "oslayer/platform/display_surface.h"

// A stretching blit onto a buffer of the primary's chain is not carried out in memory: the
// buffer keeps a copy of the source's pixels and the rectangle they go to, and the show scales
// them there (through the host's renderer), as a display device stretches on its own. A lock or
// a fill under the rectangle carries the copy out into memory first.
struct SurfaceLayer {
    SurfaceDesc source;   // the copied pixels (bits set), in the surface's format
    HostRect dest;        // where they go on the surface, scaled from the whole copy
};
struct SurfaceShow {
    SurfaceDesc front;
    const u8 (*palette)[4];
    int buffer;
    bool front_black;            // every pixel of the front surface is 0 (black)
    const SurfaceLayer *layer;   // null when nothing is stretched over the front surface
};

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
    // Shows a front surface (bits set) with the copy that a stretching blit left over it, if any;
    // palette: 256 entries of red, green, blue, flags for an 8-bit surface, else null; buffer: its
    // place in the chain.
    u32 (*show)(const SurfaceShow &frame);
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
// Copies the source rectangle of one surface's pixels onto the destination rectangle of
// another's of the same bytes per pixel, nearest pixel: destination pixel (x, y) takes source
// pixel (x * sw / dw, y * sh / dh) of the rectangles; pixels outside either surface are left out.
void surface_stretch_pixels(const SurfaceDesc &dst, const HostRect &dst_rect, const SurfaceDesc &src,
                            const HostRect &src_rect);
