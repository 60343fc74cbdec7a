// The headless display device: a scripted desktop mode, the program's own mode while it holds
// the screen, every shown frame kept as 0x00RRGGBB pixels, and scripted results for any
// operation (display_surface.cpp asks before each one).
#include <algorithm>
#include <array>
#include <deque>

#include "oslayer/platform/display_surface_backend.h"

namespace {
// The whole state of the device sits in this one object, so a reset is the assignment of a fresh
// value. The initialisers below are therefore also the state after a reset.
struct Headless {
    SurfaceMode desktop{1024, 768, {32, 0xff0000, 0x00ff00, 0x0000ff}, 60};
    // Copies desktop, which must stay declared above it because members are initialised in
    // declaration order.
    SurfaceMode mode = desktop;
    bool exclusive = false;
    bool can_stretch = true;
    int pieces = 1;
    std::array<std::deque<u32>, SURFACE_OP_COUNT> script;
    std::array<int, SURFACE_OP_COUNT> calls{};
    std::vector<SurfaceShownFrame> shown;
    int show_count = 0;
    int vblank_waits = 0;
    u16 ramp[256] = {};
    bool gamma_held = false;
};
Headless hs;

u32 open() { return SURFACE_OK; }
void close() {}
int can_stretch() { return hs.can_stretch ? 1 : 0; }
u32 set_exclusive(int full_screen) {
    hs.exclusive = full_screen != 0;
    if (!hs.exclusive) hs.mode = hs.desktop;   // a shared screen is in the desktop's mode
    return SURFACE_OK;
}
u32 get_mode(SurfaceMode *mode) {
    *mode = hs.exclusive ? hs.mode : hs.desktop;
    return SURFACE_OK;
}
// Accepts whatever size it is given; a refusal has to be scripted. The new mode is reported only
// while exclusive is set, and giving up exclusive use overwrites it with the desktop's.
u32 set_mode(int width, int height, int bits, int refresh) {
    hs.mode.width = width;
    hs.mode.height = height;
    hs.mode.refresh = refresh ? refresh : hs.desktop.refresh;
    // The desktop's own masks when the depth is the desktop's, else the usual ones.
    hs.mode.format = bits == hs.desktop.format.bits ? hs.desktop.format : surface_format_of_bits(bits);
    return SURFACE_OK;
}
void restore_mode() { hs.mode = hs.desktop; }
int visible_pieces() { return hs.pieces; }

u32 show(const SurfaceShow &frame) {
    // The front surface with the stretched copy carried out over it, in memory of its own.
    const SurfaceDesc &shown = frame.front;
    std::vector<u8> memory;
    SurfaceDesc front = shown;
    if (frame.layer) {
        // The stretch writes into a copy, so the surface's own pixels stay as they were. The copy
        // keeps the pitch, so only the bits pointer of the description changes.
        memory.assign(static_cast<const u8 *>(shown.bits), static_cast<const u8 *>(shown.bits) +
                                                              static_cast<size_t>(shown.pitch) * shown.height);
        front.bits = memory.data();
        const SurfaceDesc &l = frame.layer->source;
        surface_stretch_pixels(front, frame.layer->dest, l, HostRect{0, 0, l.width, l.height});
    }
    const u8 (*palette)[4] = frame.palette;
    SurfaceShownFrame f{front.width, front.height, std::vector<u32>(static_cast<size_t>(front.width) * front.height),
                        frame.buffer};
    // Rounds up to whole bytes: 15 bits give (15 + 7) / 8 = 2, and 24 give 3.
    const int bytes = (front.format.bits + 7) / 8;
    for (int y = 0; y < front.height; y++) {
        const u8 *row = static_cast<const u8 *>(front.bits) + static_cast<size_t>(y) * front.pitch;
        for (int x = 0; x < front.width; x++) {
            const u8 *p = row + static_cast<size_t>(x) * bytes;
            u32 out;
            if (bytes == 1) {
                // The flags byte of an entry is dropped: 0x12, 0x34, 0x56 becomes 0x123456.
                // Without a palette the pixel is black.
                out = palette ? (u32(palette[*p][0]) << 16 | u32(palette[*p][1]) << 8 | palette[*p][2]) : 0;
            } else {
                u32 v = 0;
                // Puts the pixel together lowest byte first, which also works for 3-byte pixels:
                // bytes 0x00, 0xF8 give 0xF800, full red in 5-6-5.
                for (int i = 0; i < bytes; i++) v |= u32(p[i]) << (8 * i);
                out = surface_channel_8bit(v, front.format.red_mask) << 16 |
                      surface_channel_8bit(v, front.format.green_mask) << 8 |
                      surface_channel_8bit(v, front.format.blue_mask);
            }
            f.pixels[static_cast<size_t>(y) * front.width + x] = out;
        }
    }
    // The last few frames are enough for any test; a long run keeps no more.
    if (hs.shown.size() >= 8) hs.shown.erase(hs.shown.begin());
    hs.shown.push_back(std::move(f));
    hs.show_count++;
    return SURFACE_OK;
}

u32 gamma_open() {
    hs.gamma_held = true;
    return SURFACE_OK;
}
// Only the red ramp is kept, and it must have 256 entries. Closing the gamma control leaves it
// readable.
u32 gamma_set(const u16 *red, const u16 *, const u16 *) {
    std::copy(red, red + 256, hs.ramp);
    return SURFACE_OK;
}
void gamma_close() { hs.gamma_held = false; }
void wait_vblank() { hs.vblank_waits++; }
int in_vblank() { return 0; }

// Counts the call even when a scripted result replaces it. With SURFACE_BUSY, 0, SURFACE_LOST
// queued, the first call is busy, the second runs, the third is lost and the fourth runs.
u32 scripted(SurfaceOp op) {
    hs.calls[op]++;
    std::deque<u32> &q = hs.script[op];
    if (q.empty()) return 0;
    const u32 r = q.front();
    q.pop_front();
    return r;
}
}  // namespace

// Filled by position, so the order must match the struct's fields; open and gamma_open have the
// same signature, and swapping them would still compile.
const DisplaySurfaceBackend display_surface_headless_backend = {
    open, close, can_stretch, set_exclusive, get_mode, set_mode, restore_mode, visible_pieces, show,
    gamma_open, gamma_set, gamma_close, wait_vblank, in_vblank, scripted,
};

void surface_headless_reset() {
    // Closing comes first, so that anything it changes in hs is wiped by the assignment after it.
    if (surface_device_open_now()) surface_device_close();
    hs = Headless{};
}
void surface_headless_script(SurfaceOp op, const std::vector<u32> &results) {
    // Replaces results still queued from an earlier script; the call count goes on.
    hs.script[op].assign(results.begin(), results.end());
}
void surface_headless_set_desktop(const SurfaceMode &mode) {
    hs.desktop = mode;
    if (!hs.exclusive) hs.mode = mode;
}
void surface_headless_set_can_stretch(int on) { hs.can_stretch = on != 0; }
void surface_headless_set_visible_pieces(int pieces) { hs.pieces = pieces; }
const std::vector<SurfaceShownFrame> &surface_headless_shown() { return hs.shown; }
int surface_headless_exclusive() { return hs.exclusive; }
SurfaceMode surface_headless_mode() { return hs.exclusive ? hs.mode : hs.desktop; }
int surface_headless_show_count() { return hs.show_count; }
int surface_headless_vblank_waits() { return hs.vblank_waits; }
const u16 *surface_headless_gamma_ramp() { return hs.ramp; }
int surface_headless_gamma_held() { return hs.gamma_held; }
int surface_headless_calls(SurfaceOp op) { return hs.calls[op]; }
