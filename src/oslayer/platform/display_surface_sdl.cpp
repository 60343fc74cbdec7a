// The SDL2 display device of the game window. Holding the screen is SDL's real full screen in a
// display mode of the program's own (SDL_SetWindowDisplayMode, the desktop's mode until one is
// set); sharing it is the window as it is. A shown surface is copied into the game window's
// drawing canvas and uploaded to its one streaming texture (host_window_draw and
// host_window_update). The gamma ramp is the window's, and the one of before comes back when it
// is released. SDL does not tell when the vertical blank begins: the waits return at once.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "oslayer/platform/display_surface_backend.h"
#include "oslayer/platform/host_window.h"

namespace {
struct Sdl {
    SDL_Window *window = nullptr;
    bool exclusive = false;
    SDL_DisplayMode mode{};   // the program's own mode while it holds the screen
    bool mode_set = false;
    Uint16 saved_ramp[3][256] = {};
    bool ramp_saved = false;
    std::vector<u32> scratch;   // a 24-bit or unusual 32-bit frame as 0x00RRGGBB
};
Sdl sdl;

SDL_Window *game_window() {
    if (host_window_headless_active() || !SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    return SDL_GetWindowFromID(host_window_id());
}
int display_index() { return sdl.window ? std::max(0, SDL_GetWindowDisplayIndex(sdl.window)) : 0; }

int bits_of(Uint32 format) {
    const int bits = SDL_BITSPERPIXEL(format);
    return bits == 24 && SDL_BYTESPERPIXEL(format) == 4 ? 32 : bits;
}
SurfaceMode mode_of(const SDL_DisplayMode &m) {
    SurfaceMode out{m.w, m.h, surface_format_of_bits(bits_of(m.format)), m.refresh_rate};
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (out.format.bits != 8 && SDL_PixelFormatEnumToMasks(m.format, &bpp, &r, &g, &b, &a) && r && g && b)
        out.format = {out.format.bits, r, g, b};
    return out;
}

u32 open() {
    sdl.window = game_window();
    if (!sdl.window) return SURFACE_NO_DEVICE;
    sdl.exclusive = false;
    return SURFACE_OK;
}
void close() {
    sdl.window = nullptr;
    sdl.scratch.clear();
    sdl.scratch.shrink_to_fit();
}
int can_stretch() { return 1; }

// Holding the screen is the game window's full screen (host_window_set_full_screen): a frameless
// window over the whole display. A display mode of the program's own is not set on the monitor:
// the primary surface takes the mode's size and each shown frame is scaled onto the whole
// window, as a monitor shows a mode of lower resolution; the desktop keeps its mode.
u32 set_exclusive(int full_screen) {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    if (full_screen && !sdl.exclusive) host_window_set_full_screen(1);
    // Leaving it, the window stays over the whole desktop; the window code takes it back to a
    // frame.
    sdl.exclusive = full_screen != 0;
    sdl.mode_set = false;
    return SURFACE_OK;
}

u32 get_mode(SurfaceMode *mode) {
    if (sdl.exclusive && sdl.mode_set) {
        *mode = mode_of(sdl.mode);
        return SURFACE_OK;
    }
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display_index(), &m) != 0) return SURFACE_FAILED;
    *mode = mode_of(m);
    return SURFACE_OK;
}

u32 set_mode(int width, int height, int bits, int refresh) {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    const int display = display_index();
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        if (m.w != width || m.h != height || bits_of(m.format) != bits) continue;
        if (refresh && m.refresh_rate != refresh) continue;
        sdl.mode = m;
        sdl.mode_set = true;
        return SURFACE_OK;
    }
    return SURFACE_UNSUPPORTED;
}

void restore_mode() { sdl.mode_set = false; }

int visible_pieces() { return 1; }

u32 show(const SurfaceDesc &front, const u8 (*palette)[4], int) {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    const SurfaceFormat &f = front.format;
    if (f.bits == 8) {
        u8 colours[256][4] = {};
        if (palette)
            for (int i = 0; i < 256; i++) {
                colours[i][0] = palette[i][2];
                colours[i][1] = palette[i][1];
                colours[i][2] = palette[i][0];
            }
        host_window_draw(front.bits, front.pitch, 8, colours, nullptr, 0, 0, front.width, front.height);
    } else if (f.bits == 15 || f.bits == 16) {
        const u32 masks[3] = {f.red_mask, f.green_mask, f.blue_mask};
        host_window_draw(front.bits, front.pitch, 16, nullptr, masks, 0, 0, front.width, front.height);
    } else if (f.bits == 32 && f.red_mask == 0xff0000 && f.green_mask == 0xff00 && f.blue_mask == 0xff) {
        host_window_draw(front.bits, front.pitch, 32, nullptr, nullptr, 0, 0, front.width, front.height);
    } else {
        const int bytes = (f.bits + 7) / 8;
        sdl.scratch.resize(static_cast<size_t>(front.width) * front.height);
        for (int y = 0; y < front.height; y++) {
            const u8 *row = static_cast<const u8 *>(front.bits) + static_cast<size_t>(y) * front.pitch;
            for (int x = 0; x < front.width; x++) {
                u32 v = 0;
                for (int i = 0; i < bytes; i++) v |= u32(row[x * bytes + i]) << (8 * i);
                sdl.scratch[static_cast<size_t>(y) * front.width + x] = surface_channel_8bit(v, f.red_mask) << 16 |
                                                                        surface_channel_8bit(v, f.green_mask) << 8 |
                                                                        surface_channel_8bit(v, f.blue_mask);
            }
        }
        host_window_draw(sdl.scratch.data(), front.width * 4, 32, nullptr, nullptr, 0, 0, front.width, front.height);
    }
    host_window_update();
    return SURFACE_OK;
}

u32 gamma_open() {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    if (SDL_GetWindowGammaRamp(sdl.window, sdl.saved_ramp[0], sdl.saved_ramp[1], sdl.saved_ramp[2]) != 0)
        return SURFACE_UNSUPPORTED;
    sdl.ramp_saved = true;
    return SURFACE_OK;
}
u32 gamma_set(const u16 *red, const u16 *green, const u16 *blue) {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    return SDL_SetWindowGammaRamp(sdl.window, red, green, blue) == 0 ? SURFACE_OK : SURFACE_FAILED;
}
void gamma_close() {
    if (sdl.window && sdl.ramp_saved)
        SDL_SetWindowGammaRamp(sdl.window, sdl.saved_ramp[0], sdl.saved_ramp[1], sdl.saved_ramp[2]);
    sdl.ramp_saved = false;
}
void wait_vblank() {}
int in_vblank() { return 0; }
}  // namespace

const DisplaySurfaceBackend display_surface_sdl_backend = {
    open, close, can_stretch, set_exclusive, get_mode, set_mode, restore_mode, visible_pieces, show,
    gamma_open, gamma_set, gamma_close, wait_vblank, in_vblank, nullptr,
};
