// The headless window: an in-memory canvas of the client size that each present draws anew, a
// scripted desktop and frame, and a failing creation on request.
#include <algorithm>
#include <vector>

#include "oslayer/platform/events.h"
#include "oslayer/platform/host_window_backend.h"

namespace {
// Models a window purely in memory, so that window code can run and be checked without a display.
// The one shared value hw holds the scripted desktop and frame, the window's state and the canvas.
// The table near the end hands the window calls to this backend, while the host_headless functions
// write the script and read back the results. The outer rectangle and the frame give the client
// size, from which each present rebuilds the canvas. The script is read at each call, so a failing
// creation must be requested before create runs.
struct Headless {
    bool exists = false;
    bool fail_create = false;
    HostRect work = {0, 0, 1024, 740};
    int desktop_w = 1024, desktop_h = 768, desktop_bits = 32;
    int frame_w = 8, frame_h = 30;
    HostRect rect = {};
    int framed = 1;
    bool visible = false, full_screen = false;
    std::vector<u32> canvas;
    int canvas_w = 0, canvas_h = 0, shown_w = 0, shown_h = 0;
    int updates = 0;
    int min_w = 0, min_h = 0;
    bool maximized = false;
    HostRect before_maximize = {};
    bool cursor_shown = true;
};
Headless hw;

void frame_of(int framed, int *w, int *h) {
    *w = framed ? hw.frame_w : 0;
    *h = framed ? hw.frame_h : 0;
}
// Full screen takes the desktop size and leaves hw.rect alone, so switching it off brings the old
// client size back. Otherwise the frame comes off: an outer 648 x 510 with the default 8 x 30
// frame gives 640 x 480, and a rectangle smaller than its frame gives 0.
void client_of(int *w, int *h) {
    if (hw.full_screen) {
        *w = hw.desktop_w;
        *h = hw.desktop_h;
        return;
    }
    int fw, fh;
    frame_of(hw.framed, &fw, &fh);
    *w = std::max(0, host_rect_width(hw.rect) - fw);
    *h = std::max(0, host_rect_height(hw.rect) - fh);
}

int create(const char *, const HostRect &rect, int framed) {
    // Refused before any state changes, so hw stays as it was.
    if (hw.fail_create) return 1;
    hw.exists = true;
    hw.rect = rect;
    hw.framed = framed;
    hw.visible = hw.full_screen = false;
    hw.updates = 0;
    return 0;
}
// The canvas, rectangle and present count are kept and can still be read afterwards.
void destroy() { hw.exists = false; hw.visible = false; }
int exists() { return hw.exists; }
u32 id() { return hw.exists ? 1 : 0; }
void work_area(HostRect *a) { *a = hw.work; }
void desktop_mode(int *w, int *h, int *b) { *w = hw.desktop_w; *h = hw.desktop_h; *b = hw.desktop_bits; }
void get_rect(HostRect *r) { *r = hw.rect; }
void set_rect(const HostRect &r) {
    if (!hw.maximized) hw.rect = r;   // a maximized window is held at the work area
}
void set_style(int framed) { hw.framed = framed; }
void show(int s) { hw.visible = s != 0; }
int minimized() { return 0; }
int maximized() { return hw.maximized; }
void unmaximize() {
    // Without the check, a window that is not maximized would jump to an old or empty saved
    // rectangle.
    if (hw.maximized) hw.rect = hw.before_maximize;
    hw.maximized = false;
}
void set_full_screen(int on) { hw.full_screen = on != 0; }
void show_cursor(int s) { hw.cursor_shown = s != 0; }
void set_min_size(int w, int h) { hw.min_w = w; hw.min_h = h; }
// Each present draws the whole canvas: black, then every image scaled onto its rectangle; a
// canvas pixel takes the image pixel under its centre, as a renderer samples.
void present(const HostImage *images, int count) {
    int cw, ch;
    client_of(&cw, &ch);
    hw.canvas.assign(static_cast<size_t>(std::max(cw, 0)) * std::max(ch, 0), 0);
    hw.canvas_w = hw.shown_w = cw;
    hw.canvas_h = hw.shown_h = ch;
    std::vector<u32> pixels;
    for (int i = 0; i < count; i++) {
        const HostImage &image = images[i];
        const int dw = host_rect_width(image.dest), dh = host_rect_height(image.dest);
        // Also keeps the divisions by dw and dh below from dividing by zero.
        if (!image.bits || image.width <= 0 || image.height <= 0 || dw <= 0 || dh <= 0) continue;
        pixels.resize(static_cast<size_t>(image.width) * image.height);
        host_image_pixels(image, pixels.data(), image.width * 4);
        // Only the loop bounds are clipped; sampling still measures from dest, so an image partly
        // outside the client area keeps its scale.
        const int x0 = std::max(image.dest.left, 0), x1 = std::min(image.dest.right, cw);
        const int y0 = std::max(image.dest.top, 0), y1 = std::min(image.dest.bottom, ch);
        for (int y = y0; y < y1; y++) {
            // Doubling keeps the half-pixel centre in whole numbers: 2 rows shown on 4 take rows
            // 0, 0, 1, 1 (2/8, 6/8, 10/8, 14/8 rounded down). The result stays below image.height.
            const s64 sy = (2 * static_cast<s64>(y - image.dest.top) + 1) * image.height / (2 * dh);
            const u32 *src = pixels.data() + static_cast<size_t>(sy) * image.width;
            u32 *dst = hw.canvas.data() + static_cast<size_t>(y) * cw;
            for (int x = x0; x < x1; x++)
                dst[x] = src[(2 * static_cast<s64>(x - image.dest.left) + 1) * image.width / (2 * dw)] & 0xffffff;
        }
    }
    hw.updates++;
}
// The tests read the canvas back: it is always seen.
int output_seen() { return 1; }
}  // namespace

// Filled by position, so the order must follow the fields of HostWindowBackend.
const HostWindowBackend host_window_headless_backend = {
    create, destroy, exists, id, frame_of, work_area, desktop_mode, get_rect, set_rect,
    client_of, set_style, show, minimized, set_full_screen, show_cursor, set_min_size, present, output_seen,
    maximized, unmaximize,
};

void host_headless_reset() { hw = Headless{}; }
void host_headless_fail_create(int fail) { hw.fail_create = fail != 0; }
void host_headless_set_desktop(const HostRect &work_area, int width, int height, int bits) {
    hw.work = work_area;
    hw.desktop_w = width;
    hw.desktop_h = height;
    hw.desktop_bits = bits;
}
void host_headless_set_frame(int width, int height) { hw.frame_w = width; hw.frame_h = height; }
// Gives the size at the last present, not the current client size, and null before the first
// present or for an empty client area. The next present or a reset may invalidate the pointer.
const u32 *host_headless_canvas(int *width, int *height) {
    *width = hw.shown_w;
    *height = hw.shown_h;
    if (hw.canvas_w != hw.shown_w || hw.canvas_h != hw.shown_h) return nullptr;
    return hw.canvas.empty() ? nullptr : hw.canvas.data();
}
int host_headless_update_count() { return hw.updates; }
int host_headless_visible() { return hw.visible; }
int host_headless_full_screen() { return hw.full_screen; }
int host_headless_framed() { return hw.framed; }
void host_headless_min_size(int *width, int *height) { *width = hw.min_w; *height = hw.min_h; }
void host_headless_maximize() {
    // A repeated maximize must not save the work area as the rectangle to go back to.
    if (!hw.maximized) hw.before_maximize = hw.rect;
    hw.rect = hw.work;
    hw.maximized = true;
    PlatformEvent event{};
    event.kind = PLATFORM_EVENT_MAXIMIZED;
    // The same number that id gives for an existing window.
    event.window_id = 1;
    platform_post_event(event);
}
int host_headless_cursor_shown() { return hw.cursor_shown; }
