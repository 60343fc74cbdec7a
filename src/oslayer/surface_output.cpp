// Output through display surfaces: the device, the mode choice, the surfaces and the two ways
// a frame is drawn into them.
#include "oslayer/surface_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oslayer/config.h"
#include "core/driver.h"
#include "oslayer/blitters/blit_select.h"
#include "oslayer/platform/display_modes.h"
#include "oslayer/screen.h"
#include "oslayer/video.h"
#include "oslayer/window.h"

// Four bytes per colour. create_primary_palette builds the device palette from this table, and
// present_with_directdraw loads it again whenever the colours change.
u8 ddraw_palette_entries[256][4];
int surface_screen_width, surface_screen_height, surface_screen_depth;
double best_mode_score;
// A width of 0 means no listed mode scored above zero; directdraw_choose_mode then leaves the
// current mode alone.
BestMode best_mode;

// A flag rather than an object: 1 from a successful surface_device_open until directdraw_shutdown.
// It stays 1 when recreating lost surfaces fails, so test primary_surface as well before drawing.
int dd_object;
HostSurface *primary_surface;
HostSurface *back_surface;
HostSurface *blit_surface;
HostPalette *dd_palette;
HostGamma *dd_gamma_control;
HostClipper *dd_clipper;
// Description of the primary surface, taken when it is made. Its size is the full-screen drawing
// area, and its format is used for the stretch surface and the channel shifts.
SurfaceDesc display_mode_desc;
SurfaceDesc blit_surface_desc;
// Set once this code has changed the display mode itself, so that directdraw_shutdown restores the
// mode just in that case.
int mode_switched;

namespace {
// Frames whose surfaces are lost again right after they were made go to the plain path after
// this many new starts.
constexpr int LOST_RETRIES = 3;

// A stretch-surface size that could not be made: not asked for again every frame.
int blit_failed_width, blit_failed_height;

// The channel shifts of before the surfaces, for the plain path once they are gone.
ChannelShifts plain_shifts;
bool plain_shifts_saved;

void report(const char *format, u32 result) { std::fprintf(stderr, format, result); }

bool rect_equal(const HostRect &a, const HostRect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The result may stick out of the area: an 800 wide image in a 640 wide area starts at -80.
// present_into_target_surface cuts such an image down with fit_span.
HostRect centred_in(const HostRect &area, int w, int h) {
    const int left = area.left + (host_rect_width(area) - w) / 2;
    const int top = area.top + (host_rect_height(area) - h) / 2;
    return {left, top, left + w, top + h};
}

// Black around an image inside an area.
void fill_around(HostSurface *surface, const HostRect &area, const HostRect &image) {
    // The upper and lower strips take the full width and the side strips just the image's height,
    // so no corner is filled twice. An image that reaches or passes an edge gives an empty or
    // inverted strip, which the loop skips.
    const HostRect strips[4] = {
        {area.left, area.top, area.right, image.top},
        {area.left, image.bottom, area.right, area.bottom},
        {area.left, image.top, image.left, image.bottom},
        {image.right, image.top, area.right, image.bottom},
    };
    for (const HostRect &r : strips)
        if (r.right > r.left && r.bottom > r.top) surface_fill(surface, r, 0);
}

// The part of one axis of an image that fits between lo and hi: n source pixels drawn scale
// times each from start on; the first skip source pixels fall before lo.
struct Span {
    int skip, pos, count;
};
Span fit_span(int start, int n, int scale, int lo, int hi) {
    Span s{0, start, n};
    if (start < lo) {
        // Rounded up, so a source pixel that is partly before lo is dropped whole. With start -5,
        // scale 2 and lo 0, skip is 3 and pos becomes 1; for n 320 and hi 600, count is min(317,
        // 599 / 2) = 299.
        s.skip = (lo - start + scale - 1) / scale;
        s.pos = start + s.skip * scale;
    }
    // Pixels cut by hi are dropped whole as well. The clamp to 0 covers an image that lies
    // entirely outside the range.
    s.count = std::max(0, std::min(n - s.skip, (hi - s.pos) / scale));
    return s;
}

// Fills the source half of a request for the whole visible area. Callers that draw less narrow the
// offsets and sizes afterwards. The pitch is the distance between the first two row pointers, so
// the rows must be evenly spaced; a one-row bitmap has no second pointer to read and gets 0.
void describe_source(BlitRequest &request, PixelBitmap *bitmap) {
    request.src_bits = bitmap->line[0];
    request.src_pitch = bitmap->height > 1 ? static_cast<int>(static_cast<u8 *>(bitmap->line[1]) -
                                                              static_cast<u8 *>(bitmap->line[0]))
                                           : 0;
    request.src_depth = bitmap->depth;
    request.src_xoffset = window_visible_rect.left;
    request.src_yoffset = window_visible_rect.top;
    request.src_width = window_visible_width;
    request.src_height = window_visible_height;
    request.dirty_stride = DIRTY_GRID_STRIDE;
}

void fallback_message() {
    if (verbose) std::fprintf(stderr, "Display surfaces are not available: drawing in the window\n");
}

// Returns 1 on failure without releasing anything, because directdraw_make_surfaces then calls
// release_surfaces.
int create_primary_palette() {
    u32 r = surface_create_palette(ddraw_palette_entries, &dd_palette);
    if (r) {
        report("Error creating palette: %08x\n", r);
        return 1;
    }
    r = surface_set_palette(primary_surface, dd_palette);
    if (r) {
        report("Error setting palette: %08x\n", r);
        return 1;
    }
    return 0;
}

// Failures here are reported but do not stop the start: the picture is then shown without the
// brightness change. One ramp serves all three channels.
void set_full_screen_gamma_ramp() {
    u32 r = surface_gamma_control(primary_surface, &dd_gamma_control);
    if (r) {
        report("Warning: could not create gamma control to change brightness: %08x\n", r);
        return;
    }
    u16 ramp[256];
    build_brightness_ramp(full_screen_brightness, ramp);
    r = surface_set_gamma_ramp(dd_gamma_control, ramp, ramp, ramp);
    if (r) report("Error setting gamma ramp: %08x\n", r);
}

// The stretch surface in the primary's format, in the device's memory when it can, else in
// system memory; black, border included.
int create_blit_surface(int width, int height) {
    u32 r = surface_create_offscreen(width, height, display_mode_desc.format, 1, &blit_surface);
    if (r) r = surface_create_offscreen(width, height, display_mode_desc.format, 0, &blit_surface);
    if (r) {
        report("Error creating blit surface: %08x\n", r);
        blit_surface = nullptr;
        return 1;
    }
    // The description is kept because present_via_blit_surface compares its width and height with
    // the visible area in every frame to see whether the surface still fits.
    r = surface_describe(blit_surface, &blit_surface_desc);
    if (r) {
        report("Error getting blit surface desc: %08x\n", r);
        surface_release(blit_surface);
        blit_surface = nullptr;
        return 1;
    }
    if (verbose) {
        const SurfaceFormat &f = blit_surface_desc.format;
        std::fprintf(stderr, "Blit surface created: %dx%dx%d (R=%08x G=%08x B=%08x)\n", blit_surface_desc.width,
                     blit_surface_desc.height, f.bits, f.red_mask, f.green_mask, f.blue_mask);
    }
    surface_fill(blit_surface, HostRect{0, 0, width, height}, 0);
    // A success forgets the size that failed before, so that size may be tried again later.
    blit_failed_width = blit_failed_height = 0;
    return 0;
}

int create_window_clipper() {
    u32 r = surface_create_clipper(&dd_clipper);
    if (r) {
        report("Error creating clipper: %08x\n", r);
        dd_clipper = nullptr;
        return 1;
    }
    r = surface_clipper_set_window(dd_clipper);
    if (r) {
        report("Error setting clipper hwnd: %08x\n", r);
    } else {
        // present_into_target_surface reads this clipper's list to find out whether the window's
        // image is fully uncovered.
        r = surface_set_clipper(primary_surface, dd_clipper);
        if (r) report("Error setting clipper on primary surface: %08x\n", r);
    }
    // Catches a failure of either step above, so a clipper that is not attached to both the window
    // and the primary surface is not kept.
    if (r) {
        surface_clipper_release(dd_clipper);
        dd_clipper = nullptr;
        return 1;
    }
    return 0;
}

void clear_surfaces() {
    if (blit_surface) surface_fill(blit_surface, HostRect{0, 0, blit_surface_desc.width, blit_surface_desc.height}, 0);
    // In a window the primary surface also shows what lies outside the window, so it is not
    // blackened.
    if (window) return;
    const HostRect all{0, 0, display_mode_desc.width, display_mode_desc.height};
    if (back_surface) {
        // A flip brings another buffer of the chain to the back, where it can be filled. Repeating
        // this blackens the buffers in turn instead of just the one reachable now, so no old
        // picture shows up in the borders later.
        for (int i = 0; i < 5; i++) {
            surface_flip(primary_surface);
            surface_fill(back_surface, all, 0);
        }
    } else {
        surface_fill(primary_surface, all, 0);   // shown with the first frame
    }
}

// Surfaces lost (the mode or the window's size changed): all made again. 1 when that fails;
// the plain path then draws every frame.
int recover_lost_surfaces() {
    if (verbose) std::fprintf(stderr, "Recreating surfaces\n");
    fit_window_to_display();
    // The release must come first: directdraw_make_surfaces overwrites the surface pointers
    // without releasing what they held.
    release_surfaces();
    return directdraw_make_surfaces() ? 1 : 0;
}
}  // namespace

int directdraw_running() { return dd_object && primary_surface ? 1 : 0; }

// Opens the device, sets the access level, picks the mode and makes the surfaces, in that order,
// since the primary surface is described in the mode then in force. It returns 0 on failure too;
// directdraw_running tells whether surfaces exist. A failure after the device is open goes through
// directdraw_shutdown, which undoes the steps already taken.
int directdraw_start() {
    if (dd_object) directdraw_shutdown();
    u32 r = surface_device_open();
    if (r) {
        report("Error creating DirectDraw: %08x\n", r);
        fallback_message();
        return 0;
    }
    dd_object = 1;
    if (hwstretch) {
        // The option itself is overwritten with what the device can do. When it becomes 0, frames
        // go through present_into_target_surface and no stretch surface is made.
        hwstretch = surface_device_can_stretch();
        if (hwstretch && verbose) std::fprintf(stderr, "Hardware stretching supported\n");
    }
    r = surface_set_exclusive(window ? 0 : 1);
    if (r) {
        report("Error setting cooperative level: %08x\n", r);
        directdraw_shutdown();
        fallback_message();
        return 0;
    }
    mode_switched = 0;
    directdraw_choose_mode();
    if (directdraw_make_surfaces()) {
        directdraw_shutdown();
        fallback_message();
        return 0;
    }
    // Asks for several full redraws, not one, because with a flipping chain one frame reaches a
    // single buffer.
    pending_full_redraws = 5;
    mark_all_pens_dirty();
    return 0;
}

void directdraw_choose_mode() {
    SurfaceMode current{};
    if (!window && (switchres || switchbpp)) {
        const u32 r = surface_get_display_mode(&current);
        if (r) {
            report("Error getting display mode: %08x\n", r);
        } else {
            // What may not be switched is pinned to the current mode's value. score_display_mode
            // rejects modes that differ from a pinned value, so with switchres off just the depth,
            // and the refresh rate if asked for, can change.
            if (!switchres) {
                resolution_width = current.width;
                resolution_height = current.height;
            }
            if (!switchbpp) resolution_depth = current.format.bits;
            if (choose_display_mode() == 0 && best_mode.width != 0) {
                const u32 s = surface_set_display_mode(best_mode.width, best_mode.height, best_mode.bits,
                                                       best_mode.refresh);
                if (s)
                    report("Error setting mode: %08x\n", s);
                else
                    mode_switched = 1;
            }
        }
    }
    // Read again after a possible switch, so that the pixel shape and the sizes below come from
    // the mode really in force, also when the switch failed or was not tried.
    const u32 r = surface_get_display_mode(&current);
    if (r) {
        report("Error getting display mode: %08x\n", r);
        return;
    }
    set_mode_pixel_shape(current.width, current.height);
    // The mode stands for the screen in the window code.
    display_mode_width = current.width;
    display_mode_height = current.height;
    display_mode_bits = current.format.bits;
}

// Returns 0 with the set complete, or 1 with everything made so far released again. The old set
// must be gone before the call. Used both for the first start and for recovery from lost surfaces.
int directdraw_make_surfaces() {
    const bool full_screen = !window;
    u32 r = surface_create_primary(full_screen && triplebuffer ? 2 : 0, &primary_surface);
    if (r) {
        report("Error creating primary surface: %08x\n", r);
        primary_surface = nullptr;
        return 1;
    }
    r = surface_describe(primary_surface, &display_mode_desc);
    if (r) {
        report("Error getting primary surface desc: %08x\n", r);
        release_surfaces();
        return 1;
    }
    const SurfaceFormat &f = display_mode_desc.format;
    if (full_screen) {
        // A palette is made just for a full-screen 8-bit mode. Otherwise dd_palette stays null,
        // and present_with_directdraw answers a colour change by redrawing every block.
        if (f.bits == 8 && create_primary_palette()) {
            release_surfaces();
            return 1;
        }
        if (full_screen_brightness != 0) set_full_screen_gamma_ramp();
    }
    if (verbose)
        std::fprintf(stderr, "Primary surface created: %dx%dx%d (R=%08x G=%08x B=%08x)\n", display_mode_desc.width,
                     display_mode_desc.height, f.bits, f.red_mask, f.green_mask, f.blue_mask);
    back_surface = nullptr;
    if (full_screen && triplebuffer) {
        r = surface_back_buffer(primary_surface, &back_surface);
        if (r) {
            report("Error getting attached back surface: %08x\n", r);
            release_surfaces();
            return 1;
        }
    }
    if (hwstretch) {
        // Sized to the visible area once it is known (each frame keeps it so), else the screen.
        const int w = window_visible_width > 0 ? window_visible_width : surface_screen_width;
        const int h = window_visible_height > 0 ? window_visible_height : surface_screen_height;
        // Two more in both directions leave one black pixel on every side of the image.
        if (create_blit_surface(w + 2, h + 2)) {
            release_surfaces();
            return 1;
        }
    }
    if (!full_screen && create_window_clipper()) {
        release_surfaces();
        return 1;
    }
    clear_surfaces();
    // Saved once until directdraw_shutdown. When lost surfaces are made again, channel_shifts
    // already holds the surface's values, and saving those would lose the ones the plain path
    // needs.
    if (!plain_shifts_saved) {
        plain_shifts = channel_shifts;
        plain_shifts_saved = true;
    }
    set_channel_shifts(f.bits, f.red_mask, f.green_mask, f.blue_mask);
    return 0;
}

// Also used for a half-made set. The pointers are cleared because the drawing code takes a null
// primary_surface as a sign to leave the frame to the plain path. The device, the mode and the
// saved shifts are left to directdraw_shutdown.
void release_surfaces() {
    surface_release(blit_surface);
    blit_surface = nullptr;
    blit_surface_desc = {};
    surface_clipper_release(dd_clipper);
    dd_clipper = nullptr;
    surface_gamma_release(dd_gamma_control);
    dd_gamma_control = nullptr;
    surface_palette_release(dd_palette);
    dd_palette = nullptr;
    surface_release(primary_surface);   // its back buffer goes with it
    primary_surface = nullptr;
    back_surface = nullptr;
}

// Undoes directdraw_start in reverse: surfaces, then the display mode, then the access level, and
// the device last, since the steps before it still use it.
void directdraw_shutdown() {
    release_surfaces();
    if (dd_object) {
        if (mode_switched) surface_restore_display_mode();
        if (main_window_exists()) surface_set_exclusive(0);
        surface_device_close();
    }
    dd_object = 0;
    mode_switched = 0;
    blit_failed_width = blit_failed_height = 0;
    // The plain path draws from here on and needs the shifts that were in force before the
    // surfaces were made.
    if (plain_shifts_saved) channel_shifts = plain_shifts;
    plain_shifts_saved = false;
}

// Returns 1 when the frame is dealt with, which includes a frame skipped because a surface was
// busy, and 0 when the caller should draw it by the plain path.
int present_with_directdraw(PixelBitmap *bitmap, int update_all) {
    if (!dd_object || !primary_surface || !bitmap) return 0;
    // Remembered here because palette_changed is cleared before drawing, when it is not yet known
    // whether the frame will be handled.
    const int colours_changed = palette_changed;
    // A device palette recolours pixels already on the screen, so loading it is enough. Without
    // one the colours are part of the drawn pixels, and blocks whose source did not change must be
    // drawn again too.
    if (update_all || palette_changed) {
        if (dd_palette)
            surface_palette_load(dd_palette, ddraw_palette_entries);
        else
            std::memset(dirty_grid, 1, sizeof dirty_grid);   // every block again, with the new lookup
        palette_changed = 0;
    }
    const int handled =
        hwstretch ? present_via_blit_surface(bitmap, update_all) : present_into_target_surface(bitmap, update_all);
    // A frame left to the window's plain path takes the changed colours along: that path redraws
    // it whole for them.
    if (!handled && colours_changed) palette_changed = 1;
    return handled;
}

int present_into_target_surface(PixelBitmap *bitmap, int update_all) {
    // Lost surfaces are the one case that goes round again; every other outcome returns. The size,
    // area and target are worked out anew in each pass because recovery may change them all.
    for (int attempt = 0; attempt <= LOST_RETRIES; attempt++) {
        if (!primary_surface) return 0;
        const int vw = window_visible_width, vh = window_visible_height;
        // The blitters copy whole 16-pixel blocks: a narrower area is the plain path's.
        if (vw < 16 || vh < 1 || !bitmap->line) return 0;
        HostRect area;
        HostSurface *target;
        int xs, ys;
        if (window) {
            surface_client_rect(&area);
            target = primary_surface;
            window_scale_for(host_rect_width(area), host_rect_height(area), &xs, &ys);
        } else {
            area = {0, 0, display_mode_desc.width, display_mode_desc.height};
            target = back_surface ? back_surface : primary_surface;
            // The fitted rectangle serves just to find the scales; the image is centred in the
            // whole screen.
            HostRect fitted = area;
            constrain_window_rect(&fitted, 8);
            window_scale_for(host_rect_width(fitted), host_rect_height(fitted), &xs, &ys);
        }
        // For example, a visible area of 320x240 at scale 3 is 960x720, which in a 1024x768 area
        // starts at 32, 24.
        const HostRect image = centred_in(area, vw * xs, vh * ys);
        if (window) {
            // Only a window that shows the whole image is drawn here.
            HostRect pieces[1];
            int count = 0;
            // A partly covered window gives several pieces or one smaller than the image. The
            // blitters write straight into the primary surface without clipping, so such a frame
            // would draw over other windows.
            if (surface_clip_list(dd_clipper, image, pieces, 1, &count) != SURFACE_OK || count != 1 ||
                !rect_equal(pieces[0], image))
                return 0;
        }

        SurfaceDesc desc{};
        const u32 r = surface_lock(target, throttle, &desc);
        if (r == SURFACE_BUSY || r == SURFACE_STILL_DRAWING) return 1;   // skipped
        if (r == SURFACE_LOST) {
            if (recover_lost_surfaces()) return 0;
            update_all = 1;   // the new surfaces hold nothing yet
            continue;
        }
        if (r) {
            report("Unable to lock target_surface: %08x\n", r);
            return 0;
        }
        // A mode smaller than the image shows its middle: only what lies inside the area and
        // the surface is written.
        const int lo_x = std::max(area.left, 0), hi_x = std::min(area.right, desc.width);
        const int lo_y = std::max(area.top, 0), hi_y = std::min(area.bottom, desc.height);
        const Span sx = fit_span(image.left, vw, xs, lo_x, hi_x);
        const Span sy = fit_span(image.top, vh, ys, lo_y, hi_y);
        // Cropping can bring the width below one 16-pixel block even though the visible area
        // passed the earlier check. The surface is locked by now and has to be unlocked before
        // leaving.
        if (sx.count < 16 || sy.count < 1) {
            surface_unlock(target);
            return 0;
        }
        const bool cropped = sx.count != vw || sy.count != vh;

        BlitRequest request{};
        request.dst_bits = desc.bits;
        request.dst_pitch = desc.pitch;
        request.dst_depth = desc.format.bits;
        request.dst_xoffset = sx.pos;
        request.dst_yoffset = sy.pos;
        request.dst_xscale = xs;
        request.dst_yscale = ys;
        // One of the ys rows is given to the scanline: at scale 3, two rows are drawn and one is
        // the scanline. The total stays ys, so the positions worked out by fit_span still hold.
        if (scanlines && ys > 1) {
            request.dst_yscale = ys - 1;
            request.dst_scanlines = 1;
        }
        describe_source(request, bitmap);
        request.src_lookup = choose_blit_lookup(request);
        // Moves the source on by the pixels cut at the left and top, so that the pixel drawn at
        // sx.pos, sy.pos is the first whole one inside the area.
        request.src_xoffset += sx.skip;
        request.src_yoffset += sy.skip;
        request.src_width = sx.count;
        request.src_height = sy.count;
        // The grid tells what changed since the last frame: a cropped image starts mid-block,
        // and the buffers of a flipping chain hold older frames, so both copy in full.
        request.dirty_map = dirty && !cropped && !back_surface ? dirty_grid : nullptr;
        run_blitter(request, update_all);
        surface_unlock(target);

        if (update_all)
            fill_around(target, area, HostRect{sx.pos, sy.pos, sx.pos + sx.count * xs, sy.pos + sy.count * ys});
        if (!window && back_surface)
            surface_flip(primary_surface);
        else
            surface_show(primary_surface);
        return 1;
    }
    return 0;
}

// Copies the frame unscaled into the stretch surface, then lets the device stretch that to the
// window or screen. Returns mean the same as for present_into_target_surface.
int present_via_blit_surface(PixelBitmap *bitmap, int update_all) {
    int redraw = 0;   // the stretch surface keeps nothing of earlier frames
    for (int attempt = 0; attempt <= LOST_RETRIES; attempt++) {
        if (!primary_surface) return 0;
        const int vw = window_visible_width, vh = window_visible_height;
        if (vw < 16 || vh < 1 || !bitmap->line) return 0;
        // The stretch surface follows the visible area: the visible area and a black border of
        // one pixel, made again whenever the area's size changes.
        if (!blit_surface || blit_surface_desc.width != vw + 2 || blit_surface_desc.height != vh + 2) {
            // Returns before the old surface is released, so a size that cannot be made costs one
            // comparison per frame until the visible area changes.
            if (blit_failed_width == vw + 2 && blit_failed_height == vh + 2) return 0;
            surface_release(blit_surface);
            blit_surface = nullptr;
            if (create_blit_surface(vw + 2, vh + 2)) {
                blit_failed_width = vw + 2;
                blit_failed_height = vh + 2;
                return 0;
            }
            // A new surface is black, so blocks that did not change must be copied as well.
            redraw = 1;
        }

        SurfaceDesc desc{};
        u32 r = surface_lock(blit_surface, throttle || dirty, &desc);
        if (r == SURFACE_BUSY || r == SURFACE_STILL_DRAWING) return 1;
        if (r == SURFACE_LOST) {
            if (recover_lost_surfaces()) return 0;
            redraw = update_all = 1;
            continue;
        }
        if (r) {
            report("Unable to lock blit_surface: %08x\n", r);
            return 0;
        }
        // Limited by the size the lock reports, less the border, so the copy cannot run past the
        // surface.
        const int cols = std::min(vw, desc.width - 2), rows = std::min(vh, desc.height - 2);
        if (cols < 16 || rows < 1) {
            surface_unlock(blit_surface);
            return 0;
        }
        BlitRequest request{};
        request.dst_bits = desc.bits;
        request.dst_pitch = desc.pitch;
        request.dst_depth = desc.format.bits;
        // Starts one pixel in, which leaves the black border untouched.
        request.dst_xoffset = 1;
        request.dst_yoffset = 1;
        request.dst_xscale = 1;
        request.dst_yscale = 1;
        describe_source(request, bitmap);
        request.src_lookup = choose_blit_lookup(request);
        request.src_width = cols;
        request.src_height = rows;
        request.dirty_map = dirty ? dirty_grid : nullptr;
        // Takes redraw rather than update_all: the stretch below sends the whole surface every
        // time, so a full redraw of the screen needs no fresh copy of unchanged blocks. For the
        // same reason the dirty grid can be used here even with a flipping chain.
        run_blitter(request, redraw);
        surface_unlock(blit_surface);

        HostRect area, dest;
        HostSurface *target;
        if (window) {
            surface_client_rect(&area);
            dest = area;
            target = primary_surface;
        } else {
            area = {0, 0, display_mode_desc.width, display_mode_desc.height};
            HostRect fitted = area;
            constrain_window_rect(&fitted, 8);
            dest = centred_in(area, host_rect_width(fitted), host_rect_height(fitted));
            target = back_surface ? back_surface : primary_surface;
        }
        // The source never reaches past the stretch surface.
        const HostRect source{0, 0, std::min(vw + 2, desc.width), std::min(vh + 2, desc.height)};

        // Waits just when the speed is held back and is above 95 percent; a run that is already
        // slow would lose more time by waiting.
        if ((waitvsync || syncrefresh) && throttle && speed_percent > 95 && !surface_in_vertical_blank())
            surface_wait_vertical_blank();
        r = surface_stretch_blt(target, dest, blit_surface, source, 1);
        if (r == SURFACE_OK || r == SURFACE_STILL_DRAWING) {
            if (update_all) fill_around(target, area, dest);
            if (!window && back_surface) {
                // After SURFACE_STILL_DRAWING the back buffer did not get this frame, so flipping
                // would show an older one. The frame still counts as handled.
                if (r == SURFACE_OK) surface_flip(primary_surface);
            } else {
                surface_show(primary_surface);
            }
            return 1;
        }
        if (r == SURFACE_LOST) {
            if (recover_lost_surfaces()) return 0;
            redraw = update_all = 1;
            continue;
        }
        report("Unable to blt blit_surface: %08x\n", r);
        return 0;
    }
    return 0;
}

// Says how well a mode's depth suits the screen's, from 0 to 1. Depths are rounded up to bytes, so
// 15 and 16 bits share a column. A 16-bit screen without the flag gives 1.0 to a 16-bit mode and
// 0.5 to a 32-bit one.
double mode_depth_weight(int screen_bytes, int rgb32, int mode_bits) {
    // Columns: 8-bit, 15/16-bit, 24-bit, 32-bit modes.
    static const double weights[5][4] = {
        {1.0, 0.75, 0.25, 0.5},    // 8-bit screen
        {1.0, 0.25, 0.5, 0.75},    // 8-bit screen, 32-bit flag
        {0.25, 1.0, 0.25, 0.5},    // 15/16-bit screen
        {0.25, 0.5, 0.75, 1.0},    // 15/16-bit screen, 32-bit flag
        {0.25, 0.5, 0.75, 1.0},    // 32-bit screen
    };
    const int mode_bytes = (mode_bits + 7) / 8;
    if (mode_bytes < 1 || mode_bytes > 4) return 0.0;
    const int row = screen_bytes >= 4 ? 4 : (screen_bytes == 2 ? 2 + (rgb32 ? 1 : 0) : (rgb32 ? 1 : 0));
    return weights[row][mode_bytes - 1];
}

// Returns 0 for an unusable mode, else a value up to 1 in which size weighs 100, depth 10 and rate
// 1. For a 16-bit 320x240 screen at 60 fps with hwstretch and neither aspect case, the target is
// 640x480: a 640x480x16 mode at 60 Hz scores 1, while 800x600 has a size part of 1/281 and scores
// about 0.1.
double score_display_mode(int w, int h, int bits, int rate) {
    const int sw = surface_screen_width, sh = surface_screen_height;
    int tw = sw, th = sh;
    const int aspect = video_attributes & VF_ASPECT_MASK;
    // This case doubles just the height, whatever the stretch and scanline options say. The 0x40
    // case below doubles the width on top of any doubling here, so 320x240 with hwstretch aims at
    // 1280x480.
    if (aspect == 0x20) {
        th = 2 * sh;
    } else if (hwstretch || scanlines) {
        tw = 2 * sw;
        th = 2 * sh;
    }
    if (aspect == 0x40) tw *= 2;
    double s = 1.0 / (std::abs(w - tw) + std::abs(h - th) + 1);
    // With both sizes given, an exact match is required, and the next test then lets through even
    // modes smaller than the screen.
    if (resolution_width && resolution_height && (w != resolution_width || h != resolution_height)) return 0.0;
    if ((w < sw || h < sh) && !(resolution_width && resolution_height)) return 0.0;
    if (w < tw || h < th) s *= 0.1;
    const int screen_bytes = (surface_screen_depth + 7) / 8;
    const double d = mode_depth_weight(screen_bytes, video_attributes & VF_RGB_32 ? 1 : 0, bits);
    if (hwstretch && bits <= 15) return 0.0;
    if (resolution_depth && bits != resolution_depth) return 0.0;
    const float fps = static_cast<float>(video_fps);
    double r = 1.0 / (std::fabs(rate - fps) + 1);
    // A rate of 0 stands for an unspecified one and passes.
    if (refresh && rate != 0 && rate != refresh) return 0.0;
    if (rate < fps) r *= 0.1;
    return (s * 100 + d * 10 + r) / 111;
}

int choose_display_mode() {
    best_mode_score = 0;
    best_mode = {};
    std::vector<HostDisplayMode> modes;
    if (host_display_modes(&modes) != 0) {
        std::fprintf(stderr, "Error enumerating modes: %08x\n", 1u);
        return 1;
    }
    // Without a wish about the rate, every mode is scored with 0, so the rate part is equal for
    // all of them and best_mode.refresh stays 0.
    const bool with_refresh = refresh || matchrefresh;
    for (const HostDisplayMode &m : modes) {
        const double score = score_display_mode(m.width, m.height, m.bits, with_refresh ? m.refresh : 0);
        // Strictly greater, so the first of equal modes wins and a mode scoring 0 is not taken.
        if (score > best_mode_score) {
            best_mode_score = score;
            best_mode = {m.width, m.height, m.bits, with_refresh ? m.refresh : 0};
        }
    }
    if (verbose)
        std::fprintf(stderr, "Best mode = %dx%dx%d @ %d Hz\n", best_mode.width, best_mode.height, best_mode.bits,
                     best_mode.refresh);
    return 0;
}

void set_mode_pixel_shape(int width, int height) {
    if (height <= 0) return;
    const double ratio = static_cast<double>(width) / height;
    // Ratios outside this range leave the former value in place. 640x480 gives 1.0 and 1280x1024
    // gives 1.25 / (4 / 3) = 0.9375; 1920x1080, at about 1.78, changes nothing.
    if (ratio >= 1.25 && ratio <= 1.6) mode_pixel_shape = ratio / (4.0 / 3.0);
}

// Derives the shifts from the masks: the position is the lowest set bit, the loss is 8 less the
// number of set bits. A red mask of f800 gives position 11 and loss 3, a green mask of 07e0
// position 5 and loss 2. An 8-bit surface changes nothing, and 24 and 32 bits set just the
// positions.
void set_channel_shifts(int bits, u32 red_mask, u32 green_mask, u32 blue_mask) {
    auto position = [](u32 mask) { return mask ? std::countr_zero(mask) : 0; };
    auto loss = [](u32 mask) { return mask ? 8 - std::min(8, std::popcount(mask)) : 8; };
    if (bits == 15 || bits == 16) {
        channel_shifts.red_pos16 = position(red_mask);
        channel_shifts.green_pos16 = position(green_mask);
        channel_shifts.blue_pos16 = position(blue_mask);
        channel_shifts.red_loss = loss(red_mask);
        channel_shifts.green_loss = loss(green_mask);
        channel_shifts.blue_loss = loss(blue_mask);
    } else if (bits == 24 || bits == 32) {
        channel_shifts.red_pos32 = position(red_mask);
        channel_shifts.green_pos32 = position(green_mask);
        channel_shifts.blue_pos32 = position(blue_mask);
    }
}

void build_brightness_ramp(float brightness, u16 ramp[256]) {
    for (int i = 0; i < 256; i++) {
        // Capped at full output, since a brightness above 1 would otherwise overflow the 16-bit
        // entries. At 2.0 every entry from 128 on is 65535.
        const double v = std::min(i / 255.0 * brightness, 1.0);
        ramp[i] = static_cast<u16>(static_cast<int>(v * 65535));
    }
}
