// The SDL2 window: an SDL_Window with a renderer. Each image of a frame goes into a streaming
// texture of the image's own size, written straight while the texture is locked, and the
// renderer scales it onto the image's rectangle (on a desktop the graphics card does it); a
// texture is made again only when its image changes size. SDL's video subsystem starts with the
// first window and stops with its destruction.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "oslayer/platform/host_window_backend.h"

namespace {
struct Sdl {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    struct Texture {
        SDL_Texture *texture;
        int width, height;
    };
    std::vector<Texture> textures;   // one for each image of a frame, in order
    int framed = 1;
    bool video_started = false;
    struct {
        int left, top, right, bottom;
    } frame{};
    // The rectangle last given to set_rect, and the client area's place and size that SDL
    // reported right after: while SDL still reports those, the rectangle is the window's (the
    // window manager has not carried the placement out yet, or the window is hidden, and what
    // SDL reports is not where the frame will be).
    HostRect asked{};
    SDL_Rect asked_client{};
    bool asked_pending = false;
    // The borders of a maximized window (often thinner than the normal frame), which SDL keeps
    // reporting for a while once the window is taken out of the maximize: not the window's frame.
    int maximized_borders[4] = {};
    bool maximized_borders_known = false;
};
Sdl sdl;

// The window manager's frame around the client area (left, top, right, bottom), as SDL learns it
// once a framed window is on the screen; kept for the times the window is hidden, frameless or
// maximized by the window manager. Without a window manager there is none.
using Frame = decltype(Sdl::frame);
Frame frame_of() {
    if (sdl.window && sdl.framed &&
        (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MAXIMIZED)) == SDL_WINDOW_SHOWN) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
            const int *m = sdl.maximized_borders;
            const bool maximized_ones = sdl.maximized_borders_known && top == m[0] && left == m[1] &&
                                        bottom == m[2] && right == m[3];
            if (!maximized_ones) {
                sdl.frame = {left, top, right, bottom};
                sdl.maximized_borders_known = false;   // SDL knows the frame again
            }
        }
    }
    return sdl.framed ? sdl.frame : Frame{};
}

void frame_size(int framed, int *w, int *h) {
    frame_of();
    *w = framed ? sdl.frame.left + sdl.frame.right : 0;
    *h = framed ? sdl.frame.top + sdl.frame.bottom : 0;
}

int create(const char *title, const HostRect &rect, int framed) {
    if (!sdl.video_started) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "Unable to open a window: %s\n", SDL_GetError());
            return 1;
        }
        sdl.video_started = true;
        // SDL falls back to its invisible drivers when there is no display: that is only
        // wanted when asked for by name.
        const char *driver = SDL_GetCurrentVideoDriver();
        const char *asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
            !(asked && SDL_strcasecmp(asked, driver) == 0)) {
            std::fprintf(stderr, "Unable to open a window: no display found (set DISPLAY, or "
                                 "SDL_VIDEODRIVER=offscreen to run without a visible window)\n");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdl.video_started = false;
            return 1;
        }
    }
    // Without a display there is no graphics hardware either: the offscreen driver draws with
    // the software renderer straight into the window's memory, not through an emulated GL.
    const char *driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && SDL_strcmp(driver, "offscreen") == 0;
    if (offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (!framed) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    sdl.window = SDL_CreateWindow(title, rect.left, rect.top, std::max(1, host_rect_width(rect)),
                                  std::max(1, host_rect_height(rect)), flags);
    if (!sdl.window) {
        std::fprintf(stderr, "Unable to open a window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl.video_started = false;
        return 1;
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, offscreen ? SDL_RENDERER_SOFTWARE : 0);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        std::fprintf(stderr, "Unable to draw in the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(sdl.window);
        sdl.window = nullptr;
        return 1;
    }
    sdl.framed = framed;
    sdl.frame = {};
    sdl.asked_pending = false;
    sdl.maximized_borders_known = false;
    return 0;
}

void destroy() {
    for (const Sdl::Texture &t : sdl.textures)
        if (t.texture) SDL_DestroyTexture(t.texture);
    sdl.textures.clear();
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    if (sdl.video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl.video_started = false;
}
int exists() { return sdl.window != nullptr; }
u32 id() { return sdl.window ? SDL_GetWindowID(sdl.window) : 0; }

void work_area(HostRect *a) {
    SDL_Rect r{0, 0, 640, 480};
    const int display = sdl.window ? std::max(0, SDL_GetWindowDisplayIndex(sdl.window)) : 0;
    if (sdl.video_started && SDL_GetDisplayUsableBounds(display, &r) != 0)
        SDL_GetDisplayBounds(display, &r);
    *a = {r.x, r.y, r.x + r.w, r.y + r.h};
}
void desktop_mode(int *w, int *h, int *bits) {
    SDL_DisplayMode mode{};
    const int display = sdl.window ? std::max(0, SDL_GetWindowDisplayIndex(sdl.window)) : 0;
    if (!sdl.video_started || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        *w = 640;
        *h = 480;
        *bits = 32;
        return;
    }
    *w = mode.w;
    *h = mode.h;
    *bits = SDL_BITSPERPIXEL(mode.format) == 24 && SDL_BYTESPERPIXEL(mode.format) == 4 ? 32
                                                                                       : SDL_BITSPERPIXEL(mode.format);
}
void client_size(int *w, int *h) {
    *w = *h = 0;
    if (sdl.window) SDL_GetWindowSize(sdl.window, w, h);
}
// The window's rectangle is the client area with the frame around it; SDL places and sizes the
// client area.
SDL_Rect client_rect() {
    SDL_Rect c{0, 0, 0, 0};
    if (sdl.window) {
        SDL_GetWindowPosition(sdl.window, &c.x, &c.y);
        SDL_GetWindowSize(sdl.window, &c.w, &c.h);
    }
    return c;
}
void get_rect(HostRect *r) {
    const SDL_Rect c = client_rect();
    if (sdl.asked_pending && c.x == sdl.asked_client.x && c.y == sdl.asked_client.y && c.w == sdl.asked_client.w &&
        c.h == sdl.asked_client.h) {
        *r = sdl.asked;
        return;
    }
    sdl.asked_pending = false;
    const Frame f = frame_of();
    *r = {c.x - f.left, c.y - f.top, c.x + c.w + f.right, c.y + c.h + f.bottom};
}
// SDL moves the client area to a point by asking for the frame's corner at that point less the
// borders that SDL knows at the time, and a window manager puts the frame's corner where it is
// asked to. SDL's borders are none while a window that was frameless (full screen) is hidden:
// the point given is the rectangle's corner plus SDL's borders, so the frame's corner is asked
// for at the rectangle's corner whatever SDL knows, and the client area lands one frame further
// in, as the rectangle has it.
void set_rect(const HostRect &r) {
    if (!sdl.window) return;
    const Frame f = frame_of();
    SDL_SetWindowSize(sdl.window, std::max(1, host_rect_width(r) - f.left - f.right),
                      std::max(1, host_rect_height(r) - f.top - f.bottom));
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl.window, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(sdl.window, r.left + left, r.top + top);
    sdl.asked = r;
    sdl.asked_client = client_rect();
    sdl.asked_pending = true;
}
void set_style(int framed) {
    sdl.framed = framed;
    if (!sdl.window) return;
    SDL_SetWindowBordered(sdl.window, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(sdl.window, framed ? SDL_FALSE : SDL_TRUE);
}
void show(int s) {
    if (!sdl.window) return;
    if (s) {
        SDL_ShowWindow(sdl.window);
        SDL_RaiseWindow(sdl.window);
    } else {
        SDL_HideWindow(sdl.window);
    }
}
int minimized() { return sdl.window && (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_MINIMIZED) ? 1 : 0; }
int maximized() { return sdl.window && (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_MAXIMIZED) ? 1 : 0; }
void unmaximize() {
    if (!maximized()) return;
    int *b = sdl.maximized_borders;
    if (SDL_GetWindowBordersSize(sdl.window, &b[0], &b[1], &b[2], &b[3]) == 0) sdl.maximized_borders_known = true;
    SDL_RestoreWindow(sdl.window);
}
// Full screen is a frameless topmost window over the whole display, placed and sized by the
// program itself, which is all it takes on an X server without a window manager; SDL's desktop
// full screen is asked for as well, for the window managers that keep windows in their place
// otherwise. SDL's own full screen alone is not enough: with no window manager to carry it out
// SDL reports the display's size for a window that keeps its old one.
void set_full_screen(int on) {
    if (!sdl.window) return;
    const Uint32 flags = SDL_GetWindowFlags(sdl.window);
    if (on && (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP && (flags & SDL_WINDOW_BORDERLESS))
        return;   // already there
    if (on) {
        SDL_Rect bounds;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl.window));
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowFullscreen(sdl.window, 0);
            SDL_SetWindowBordered(sdl.window, SDL_FALSE);
            SDL_SetWindowAlwaysOnTop(sdl.window, SDL_TRUE);
            SDL_SetWindowSize(sdl.window, bounds.w, bounds.h);
            SDL_SetWindowPosition(sdl.window, bounds.x, bounds.y);
        }
        SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(sdl.window, 0);
    }
}
void show_cursor(int s) {
    if (sdl.video_started) SDL_ShowCursor(s ? SDL_ENABLE : SDL_DISABLE);
}

void set_min_size(int w, int h) {
    // SDL's sizes are the client area's.
    const Frame f = frame_of();
    if (sdl.window)
        SDL_SetWindowMinimumSize(sdl.window, std::max(1, w - f.left - f.right), std::max(1, h - f.top - f.bottom));
}

// The texture for image i, of the image's size (null when it cannot be made).
SDL_Texture *texture_for(size_t i, int width, int height) {
    if (sdl.textures.size() <= i) sdl.textures.resize(i + 1, Sdl::Texture{nullptr, 0, 0});
    Sdl::Texture &t = sdl.textures[i];
    if (!t.texture || t.width != width || t.height != height) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        t.width = t.texture ? width : 0;
        t.height = t.texture ? height : 0;
    }
    return t.texture;
}

// Black where the first image leaves the client area uncovered: the strips around it, or all of
// it without images (clearing the whole area first costs as much as a frame with the software
// renderer).
void fill_around(const HostImage *first) {
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    int cw = 0, ch = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &cw, &ch);
    if (!first || !first->bits || first->width <= 0 || first->height <= 0) {
        SDL_RenderClear(sdl.renderer);
        return;
    }
    const HostRect &d = first->dest;
    const int left = std::clamp(d.left, 0, cw), right = std::clamp(d.right, 0, cw);
    const int top = std::clamp(d.top, 0, ch), bottom = std::clamp(d.bottom, 0, ch);
    if (left >= right || top >= bottom) {
        SDL_RenderClear(sdl.renderer);
        return;
    }
    const SDL_Rect strips[4] = {
        {0, 0, cw, top}, {0, bottom, cw, ch - bottom}, {0, top, left, bottom - top}, {right, top, cw - right, bottom - top}};
    for (const SDL_Rect &r : strips)
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(sdl.renderer, &r);
}

void present(const HostImage *images, int count) {
    if (!sdl.renderer) return;
    fill_around(count > 0 ? &images[0] : nullptr);
    for (int i = 0; i < count; i++) {
        const HostImage &image = images[i];
        if (!image.bits || image.width <= 0 || image.height <= 0 || host_rect_width(image.dest) <= 0 ||
            host_rect_height(image.dest) <= 0)
            continue;
        SDL_Texture *texture = texture_for(static_cast<size_t>(i), image.width, image.height);
        void *pixels = nullptr;
        int pitch = 0;
        if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) continue;
        host_image_pixels(image, static_cast<u32 *>(pixels), pitch);
        SDL_UnlockTexture(texture);
        const SDL_Rect dest{image.dest.left, image.dest.top, host_rect_width(image.dest), host_rect_height(image.dest)};
        SDL_RenderCopy(sdl.renderer, texture, nullptr, &dest);
    }
    SDL_RenderPresent(sdl.renderer);
}

// SDL's offscreen and dummy drivers show nothing; they only write each presented frame to a
// file when their save-frames variable is set.
int output_seen() {
    if (!sdl.window) return 0;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver) return 1;
    if (SDL_strcmp(driver, "offscreen") == 0) return SDL_getenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES") != nullptr;
    if (SDL_strcmp(driver, "dummy") == 0) return SDL_getenv("SDL_VIDEO_DUMMY_SAVE_FRAMES") != nullptr;
    return 1;
}
}  // namespace

const HostWindowBackend host_window_sdl_backend = {
    create, destroy, exists, id, frame_size, work_area, desktop_mode, get_rect, set_rect,
    client_size, set_style, show, minimized, set_full_screen, show_cursor, set_min_size, present, output_seen,
    maximized, unmaximize,
};
