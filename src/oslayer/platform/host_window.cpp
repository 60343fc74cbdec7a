// The window calls, handed to the backend in use; the drawing into the backend's canvas is
// shared by both.
#include "oslayer/platform/host_window.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "oslayer/platform/host_window_backend.h"

namespace {
const HostWindowBackend *backend = &host_window_sdl_backend;

// Position and width of a channel mask: 8-bit values are rebuilt by shifting the field up to
// the top of the byte and repeating its high bits below.
struct Channel {
    int shift = 0, bits = 0;
};
Channel channel_of(u32 mask) {
    Channel c;
    if (!mask) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    return c;
}
u32 expand(u32 pixel, Channel c) {
    if (c.bits == 0) return 0;
    u32 v = (pixel >> c.shift) & ((1u << c.bits) - 1);
    if (c.bits >= 8) return v >> (c.bits - 8);
    v <<= 8 - c.bits;
    return v | (v >> c.bits);
}
}  // namespace

void host_window_use_headless(int on) {
    backend = on ? &host_window_headless_backend : &host_window_sdl_backend;
}
int host_window_headless_active() { return backend == &host_window_headless_backend; }

int host_window_create(const char *title, const HostRect &rect, int framed) {
    return backend->create(title, rect, framed);
}
void host_window_destroy() { backend->destroy(); }
int host_window_exists() { return backend->exists(); }
u32 host_window_id() { return backend->id(); }
void host_window_frame_size(int framed, int *width, int *height) { backend->frame_size(framed, width, height); }
void host_work_area(HostRect *area) { backend->work_area(area); }
void host_desktop_mode(int *width, int *height, int *bits) { backend->desktop_mode(width, height, bits); }
void host_window_get_rect(HostRect *rect) { backend->get_rect(rect); }
void host_window_set_rect(const HostRect &rect) { backend->set_rect(rect); }
void host_window_client_size(int *width, int *height) { backend->client_size(width, height); }
void host_window_set_style(int framed) { backend->set_style(framed); }
void host_window_show(int show) { backend->show(show); }
int host_window_minimized() { return backend->minimized(); }
void host_window_set_full_screen(int on) { backend->set_full_screen(on); }
void host_window_show_cursor(int show) { backend->show_cursor(show); }
void host_window_set_min_size(int width, int height) { backend->set_min_size(width, height); }
void host_window_update() { backend->update(); }
int host_window_output_seen() { return backend->output_seen(); }

void host_window_draw(const void *bits, int pitch, int depth, const u8 (*colours)[4],
                      const u32 masks[3], int x, int y, int width, int height) {
    int cw = 0, ch = 0;
    u32 *canvas = backend->canvas(&cw, &ch);
    if (!canvas || !bits) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, cw), y1 = std::min(y + height, ch);
    if (x0 >= x1 || y0 >= y1) return;
    if (depth != 8 && depth != 16 && depth != 32) return;
    const Channel r = channel_of(masks ? masks[0] : 0), g = channel_of(masks ? masks[1] : 0),
                  b = channel_of(masks ? masks[2] : 0);
    u32 table[256];
    if (depth == 8)
        for (int i = 0; i < 256; i++)
            table[i] = colours ? (u32(colours[i][2]) << 16 | u32(colours[i][1]) << 8 | colours[i][0]) : 0;
    const int sx = x0 - x;
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * (depth / 8);
    const u8 *above = nullptr;   // the source of the row drawn last, just above
    for (int row = y0; row < y1; row++) {
        const u8 *src = static_cast<const u8 *>(bits) + static_cast<ptrdiff_t>(row - y) * pitch;
        u32 *dst = canvas + static_cast<size_t>(row) * cw;
        // A row whose source repeats the one above (a picture scaled up in height) gets a copy
        // of the row drawn above: the same bytes give the same colours.
        const u8 *first = src + static_cast<ptrdiff_t>(sx) * (depth / 8);
        const bool repeat = above && std::memcmp(first, above, row_bytes) == 0;
        above = first;
        if (repeat) {
            std::memcpy(dst + x0, dst - cw + x0, static_cast<size_t>(x1 - x0) * sizeof(u32));
            continue;
        }
        if (depth == 8) {
            for (int col = x0; col < x1; col++) dst[col] = table[src[sx + col - x0]];
        } else if (depth == 16) {
            const u16 *s = reinterpret_cast<const u16 *>(src) + sx;
            for (int col = x0; col < x1; col++) {
                const u32 p = s[col - x0];
                dst[col] = expand(p, r) << 16 | expand(p, g) << 8 | expand(p, b);
            }
        } else if (depth == 32) {
            const u32 *s = reinterpret_cast<const u32 *>(src) + sx;
            for (int col = x0; col < x1; col++) dst[col] = s[col - x0] & 0xffffff;
        }
    }
}

void host_window_fill_black(int x, int y, int width, int height) {
    int cw = 0, ch = 0;
    u32 *canvas = backend->canvas(&cw, &ch);
    if (!canvas) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, cw), y1 = std::min(y + height, ch);
    for (int row = y0; row < y1; row++)
        std::fill(canvas + static_cast<size_t>(row) * cw + x0, canvas + static_cast<size_t>(row) * cw + x1, 0u);
}
