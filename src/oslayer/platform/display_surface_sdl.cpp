// The SDL2 display device of the game window. Holding the screen is the window's full screen, in
// a display mode of the program's own (the desktop's until one is set); sharing it is the window
// as it is. A shown surface goes to the window as images of host_window_present: the front
// surface over the whole client area and a stretched copy over it, each in a texture of its own
// size that the renderer scales. The gamma ramp is the window's, and the one of before comes back
// when it is released. SDL does not tell when the vertical blank begins: the waits return at once.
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
void close() { sdl.window = nullptr; }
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

HostImage image_of(const SurfaceDesc &d, const u8 (*colours)[4], const HostRect &dest) {
    return {d.bits, d.pitch, d.format.bits, colours, d.format.red_mask, d.format.green_mask, d.format.blue_mask,
            d.width, d.height, dest};
}

// The front surface fills the window's client area, scaled when a mode of the program's own is
// smaller or larger than the window; the stretched copy over it goes onto its rectangle scaled
// the same way. A black front surface under the copy needs no image of its own.
u32 show(const SurfaceShow &frame) {
    if (!sdl.window) return SURFACE_NO_DEVICE;
    const SurfaceDesc &front = frame.front;
    u8 colours[256][4] = {};
    if (frame.palette)
        for (int i = 0; i < 256; i++) {
            colours[i][0] = frame.palette[i][2];
            colours[i][1] = frame.palette[i][1];
            colours[i][2] = frame.palette[i][0];
        }
    int cw = 0, ch = 0;
    host_window_client_size(&cw, &ch);
    auto to_client = [&](const HostRect &r) {
        const int w = std::max(front.width, 1), h = std::max(front.height, 1);
        return HostRect{static_cast<int>(static_cast<s64>(r.left) * cw / w), static_cast<int>(static_cast<s64>(r.top) * ch / h),
                        static_cast<int>(static_cast<s64>(r.right) * cw / w),
                        static_cast<int>(static_cast<s64>(r.bottom) * ch / h)};
    };
    HostImage images[2];
    int count = 0;
    if (!frame.front_black) images[count++] = image_of(front, colours, HostRect{0, 0, cw, ch});
    if (frame.layer) images[count++] = image_of(frame.layer->source, colours, to_client(frame.layer->dest));
    host_window_present(images, count);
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
