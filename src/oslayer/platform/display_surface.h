// Display surfaces of the game window's screen, for the OS layer's surface output: a display
// device that may take the screen for the program alone (full screen with a display mode of its
// own) or share it (window mode), a primary surface (the screen, or in window mode the window's
// client area) with an optional chain of back buffers that flips, off-screen surfaces in the
// primary's pixel format, and for each surface lock and unlock (pointer, pitch and channel
// masks), colour fill and a stretching copy between surfaces; a 256-entry palette for 8-bit
// modes, a gamma ramp, a clipper that tells whether a rectangle of the window is fully visible,
// and the vertical blank.
//
// Every call that can fail returns a result: 0 on success, else a code that the caller prints as
// a number. Three codes have their own handling: a lost surface (the mode or the window's size
// changed: release everything and make it again), a busy surface and one still busy with an
// earlier copy (come back later).
//
// Surfaces are memory; what the screen shows is the front surface of the primary's chain:
// surface_flip shows a new front buffer, surface_show shows what was written into a primary
// without back buffers. A stretching copy onto the primary's chain is left to the show, which
// scales it (the host's renderer does it), as a display device stretches on its own. Two
// backends: SDL2 (full screen is the game window over the whole display, a display mode of the
// program's own the size of the primary surface, scaled onto the window; each shown frame goes
// to the window as images that its renderer scales) and headless (the desktop, the window's
// visibility and every failure path scripted; the shown frames kept for tests). Switch with
// display_surface_use_headless before the device is opened.
#pragma once
#include <vector>

#include "oslayer/platform/host_window.h"
#include "core/types.h"

constexpr u32 SURFACE_OK = 0;
constexpr u32 SURFACE_LOST = 0x887601C2;            // make the surfaces again
constexpr u32 SURFACE_BUSY = 0x887601AE;            // locked or in use elsewhere
constexpr u32 SURFACE_STILL_DRAWING = 0x8876021C;   // an earlier copy still runs
constexpr u32 SURFACE_FAILED = 0x80004005;          // the host refused
constexpr u32 SURFACE_NO_DEVICE = 0x88760078;       // no game window on a display
constexpr u32 SURFACE_OUT_OF_MEMORY = 0x8007000E;
constexpr u32 SURFACE_INVALID = 0x80070057;         // a bad argument (no such surface, format)
constexpr u32 SURFACE_UNSUPPORTED = 0x80004001;

// A pixel format: bits per pixel (8 = palette indexes) and the channel masks of the others.
struct SurfaceFormat {
    int bits;
    u32 red_mask, green_mask, blue_mask;
};
// A display mode: size, format and refresh rate in Hz (0 = not known).
struct SurfaceMode {
    int width, height;
    SurfaceFormat format;
    int refresh;
};
// A surface's description; bits points at pixel (0, 0) while the surface is locked, else null.
struct SurfaceDesc {
    int width, height, pitch;
    void *bits;
    SurfaceFormat format;
};

struct HostSurface;
struct HostPalette;
struct HostGamma;
struct HostClipper;

// The usual format of a depth: 15 (5-5-5), 16 (5-6-5), 24 and 32 (0xRRGGBB), 8 (no masks).
SurfaceFormat surface_format_of_bits(int bits);

// ---- device ------------------------------------------------------------------------------
// Opens the display device of the game window (which must exist).
u32 surface_device_open();
// Releases every surface, palette, gamma ramp and clipper still held and closes the device.
void surface_device_close();
int surface_device_open_now();
// 1 when surface_stretch_blt can scale (the device stretches).
int surface_device_can_stretch();
// Takes the screen for the program alone (1: full screen, the mode may be changed) or shares it
// (0: window mode).
u32 surface_set_exclusive(int full_screen);
// The current display mode.
u32 surface_get_display_mode(SurfaceMode *mode);
// Changes the display mode (exclusive use only); refresh 0 takes any rate.
u32 surface_set_display_mode(int width, int height, int bits, int refresh);
// Back to the desktop's own mode.
void surface_restore_display_mode();
// Waits for the start of the next vertical blank / 1 while it runs.
void surface_wait_vertical_blank();
int surface_in_vertical_blank();
// Where the window's client area lies on the primary surface (window mode).
void surface_client_rect(HostRect *rect);

// ---- surfaces ----------------------------------------------------------------------------
// The primary surface: the screen in the current mode (exclusive use) or the window's client
// area; back_buffers 0 or 2 (a flipping chain).
u32 surface_create_primary(int back_buffers, HostSurface **out);
// The first back buffer of a primary's chain; it stays the surface that is drawn into while
// the buffers behind it rotate at each flip.
u32 surface_back_buffer(HostSurface *primary, HostSurface **out);
// An off-screen surface in a format; video_memory 1 asks for the device's own memory.
u32 surface_create_offscreen(int width, int height, const SurfaceFormat &format, int video_memory,
                             HostSurface **out);
// Releases a surface (a primary with its back buffers); null does nothing.
void surface_release(HostSurface *surface);
u32 surface_describe(HostSurface *surface, SurfaceDesc *desc);
// Locks the whole surface for writing; wait 1 waits while it is busy.
u32 surface_lock(HostSurface *surface, int wait, SurfaceDesc *desc);
u32 surface_unlock(HostSurface *surface);
// Fills a rectangle (clipped to the surface) with a pixel value.
u32 surface_fill(HostSurface *surface, const HostRect &rect, u32 colour);
// Copies the source rectangle onto the destination rectangle, scaled when they differ (the
// device must stretch); both are clipped to their surfaces; the formats must match. async 1
// lets the copy run on (a later lock may meet SURFACE_STILL_DRAWING).
u32 surface_stretch_blt(HostSurface *dst, const HostRect &dst_rect, HostSurface *src, const HostRect &src_rect,
                        int async);
// Shows the back buffer and makes the former front buffer the last of the chain.
u32 surface_flip(HostSurface *primary);
// Shows what was written into a primary without back buffers since the last show.
u32 surface_show(HostSurface *primary);

// ---- palette, gamma ramp, clipper --------------------------------------------------------
// 256 entries of red, green, blue, flags.
u32 surface_create_palette(const u8 entries[256][4], HostPalette **out);
u32 surface_palette_load(HostPalette *palette, const u8 entries[256][4]);
u32 surface_set_palette(HostSurface *primary, HostPalette *palette);
void surface_palette_release(HostPalette *palette);
// The primary's gamma ramp; released, the ramp of before comes back.
u32 surface_gamma_control(HostSurface *primary, HostGamma **out);
u32 surface_set_gamma_ramp(HostGamma *gamma, const u16 red[256], const u16 green[256], const u16 blue[256]);
void surface_gamma_release(HostGamma *gamma);
u32 surface_create_clipper(HostClipper **out);
// Binds the clipper to the game window.
u32 surface_clipper_set_window(HostClipper *clipper);
u32 surface_set_clipper(HostSurface *primary, HostClipper *clipper);
// The visible parts of a rectangle of the primary: at most room rectangles; SURFACE_FAILED
// when they do not fit.
u32 surface_clip_list(HostClipper *clipper, const HostRect &rect, HostRect *rects, int room, int *count);
void surface_clipper_release(HostClipper *clipper);

// ---- headless backend ----------------------------------------------------------------------
void display_surface_use_headless(int on);

// Operations whose results the headless script can set.
enum SurfaceOp {
    SURFACE_OP_OPEN,
    SURFACE_OP_SET_EXCLUSIVE,
    SURFACE_OP_GET_MODE,
    SURFACE_OP_SET_MODE,
    SURFACE_OP_CREATE_PRIMARY,
    SURFACE_OP_DESCRIBE,
    SURFACE_OP_BACK_BUFFER,
    SURFACE_OP_CREATE_OFFSCREEN,   // video memory and system memory alike
    SURFACE_OP_LOCK,
    SURFACE_OP_FILL,
    SURFACE_OP_BLT,
    SURFACE_OP_FLIP,
    SURFACE_OP_CREATE_PALETTE,
    SURFACE_OP_SET_PALETTE,
    SURFACE_OP_GAMMA,
    SURFACE_OP_SET_GAMMA,
    SURFACE_OP_CREATE_CLIPPER,
    SURFACE_OP_CLIPPER_WINDOW,
    SURFACE_OP_SET_CLIPPER,
    SURFACE_OP_COUNT
};

// Reset: nothing scripted, a 1024 x 768 desktop at 32 bits (0xRRGGBB) and 60 Hz, the device
// stretches, the window fully visible.
void surface_headless_reset();
// The results of the next calls of an operation, in order (0 lets a call succeed); after them
// the operation runs normally again.
void surface_headless_script(SurfaceOp op, const std::vector<u32> &results);
void surface_headless_set_desktop(const SurfaceMode &mode);
void surface_headless_set_can_stretch(int on);
// The number of rectangles the window is cut into by windows over it (1 = fully visible).
void surface_headless_set_visible_pieces(int pieces);
// The last 8 frames shown, as 0x00RRGGBB pixels of the front surface (through the palette of
// an 8-bit mode) at each show or flip, and the number of shows since the reset.
struct SurfaceShownFrame {
    int width, height;
    std::vector<u32> pixels;
    int buffer;   // which buffer of the chain was shown (0, 1, 2 in the order they were made)
};
const std::vector<SurfaceShownFrame> &surface_headless_shown();
int surface_headless_show_count();
// The state the device was left in.
int surface_headless_exclusive();
SurfaceMode surface_headless_mode();
int surface_headless_vblank_waits();
// The last gamma ramp set (red), and whether a gamma control is held.
const u16 *surface_headless_gamma_ramp();
int surface_headless_gamma_held();
// Surfaces alive now (0 after a clean shut-down), and the calls made of an operation.
int surface_headless_live_surfaces();
int surface_headless_calls(SurfaceOp op);
