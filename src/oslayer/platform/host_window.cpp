// The window calls, handed to the backend in use, and the conversion of an image's rows to
// 0x00RRGGBB pixels that both backends use.
#include "oslayer/platform/host_window.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "oslayer/platform/host_window_backend.h"

namespace {
// Sends each window call through a table of functions, SDL's unless host_window_use_headless picks
// the other, so callers need not know which backend runs. Apart from that, host_image_pixels
// converts source rows: 8-bit through the palette, 15 and 16-bit through a cached table, 24 and
// 32-bit by channel masks. The backend pointer, the cached table and the pixel count of the last
// presentation are shared by all calls. The backend has to be chosen before the window is created,
// as switching does not carry a window over.
const HostWindowBackend *backend = &host_window_sdl_backend;
long uploaded_pixels;

// Position and width of a channel mask: 8-bit values are rebuilt by shifting the field up to
// the top of the byte and repeating its high bits below.
struct Channel {
    int shift = 0, bits = 0;
};
// Expects the set bits of a mask to be adjacent: 0x07e0 gives shift 5 and 6 bits. A zero mask
// returns early with 0 bits, since its count of trailing zeros would be 32, an invalid shift for a
// u32.
Channel channel_of(u32 mask) {
    Channel c;
    if (!mask) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    return c;
}
// A 5-bit 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, so full intensity stays full
// instead of stopping at 248. Fields wider than 8 bits lose their low bits.
u32 expand(u32 pixel, Channel c) {
    if (c.bits == 0) return 0;
    u32 v = (pixel >> c.shift) & ((1u << c.bits) - 1);
    if (c.bits >= 8) return v >> (c.bits - 8);
    v <<= 8 - c.bits;
    return v | (v >> c.bits);
}

// 16-bit pixels go through a table of every value, made again when the masks change.
struct Table16 {
    u32 masks[3] = {};
    std::vector<u32> rgb;
};
Table16 table16;

// The empty test matters on the first call, when an image with zero masks would match the initial
// ones. Only one set of masks is kept, so 16-bit images of differing masks shown in turn rebuild
// all 65536 entries each time. The pointer holds until the next rebuild.
const u32 *table_for(const HostImage &image) {
    if (table16.rgb.empty() || table16.masks[0] != image.red_mask || table16.masks[1] != image.green_mask ||
        table16.masks[2] != image.blue_mask) {
        const Channel r = channel_of(image.red_mask), g = channel_of(image.green_mask),
                      b = channel_of(image.blue_mask);
        table16.rgb.resize(65536);
        for (u32 p = 0; p < 65536; p++) table16.rgb[p] = expand(p, r) << 16 | expand(p, g) << 8 | expand(p, b);
        table16.masks[0] = image.red_mask;
        table16.masks[1] = image.green_mask;
        table16.masks[2] = image.blue_mask;
    }
    return table16.rgb.data();
}
}  // namespace

// out_pitch counts bytes, not pixels, so rows are stepped through u8 pointers. The product is
// taken as ptrdiff_t so that it cannot overflow an int on large images.
void host_image_pixels(const HostImage &image, u32 *out, int out_pitch) {
    const int w = image.width;
    auto row_of = [&](int y) { return static_cast<const u8 *>(image.bits) + static_cast<ptrdiff_t>(y) * image.pitch; };
    auto out_row = [&](int y) { return reinterpret_cast<u32 *>(reinterpret_cast<u8 *>(out) + static_cast<ptrdiff_t>(y) * out_pitch); };
    switch (image.depth) {
    case 8: {
        u32 table[256];
        // Palette entries are stored blue, green, red: {0x10, 0x20, 0x30} becomes 0x302010.
        // Without a palette every index turns black.
        for (int i = 0; i < 256; i++) {
            const u8 *c = image.colours ? image.colours[i] : nullptr;
            table[i] = c ? (u32(c[2]) << 16 | u32(c[1]) << 8 | c[0]) : 0;
        }
        for (int y = 0; y < image.height; y++) {
            const u8 *s = row_of(y);
            u32 *d = out_row(y);
            for (int x = 0; x < w; x++) d[x] = table[s[x]];
        }
        return;
    }
    case 15:
    case 16: {
        const u32 *table = table_for(image);
        for (int y = 0; y < image.height; y++) {
            const u16 *s = reinterpret_cast<const u16 *>(row_of(y));
            u32 *d = out_row(y);
            for (int x = 0; x < w; x++) d[x] = table[s[x]];
        }
        return;
    }
    case 32:
        // No masks at all, or masks equal to the output layout, allow a plain copy of each row.
        // Other 32-bit layouts fall through to the general loop.
        if ((image.red_mask == 0 && image.green_mask == 0 && image.blue_mask == 0) ||
            (image.red_mask == 0xff0000 && image.green_mask == 0xff00 && image.blue_mask == 0xff)) {
            // The texture's pixels ignore the top byte.
            for (int y = 0; y < image.height; y++) std::memcpy(out_row(y), row_of(y), static_cast<size_t>(w) * 4);
            return;
        }
        [[fallthrough]];
    case 24: {
        const int bytes = image.depth / 8;
        const Channel r = channel_of(image.red_mask), g = channel_of(image.green_mask),
                      b = channel_of(image.blue_mask);
        for (int y = 0; y < image.height; y++) {
            const u8 *s = row_of(y);
            u32 *d = out_row(y);
            for (int x = 0; x < w; x++) {
                u32 v = 0;
                // Builds the pixel lowest byte first, which also avoids unaligned reads of 3-byte
                // pixels. Bytes 11 22 33 (hex) give 0x332211, and a red mask of 0xff0000 then
                // picks 0x33.
                for (int i = 0; i < bytes; i++) v |= u32(s[x * bytes + i]) << (8 * i);
                d[x] = expand(v, r) << 16 | expand(v, g) << 8 | expand(v, b);
            }
        }
        return;
    }
    // An unknown depth yields black, so the caller never shows stale memory.
    default:
        for (int y = 0; y < image.height; y++) std::fill(out_row(y), out_row(y) + w, 0u);
    }
}

void host_window_use_headless(int on) {
    backend = on ? &host_window_headless_backend : &host_window_sdl_backend;
}
// The SDL display device asks this before it looks up the game window, and reports no device while
// the headless backend is in use.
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
int host_window_maximized() { return backend->maximized(); }
void host_window_unmaximize() { backend->unmaximize(); }
void host_window_set_full_screen(int on) { backend->set_full_screen(on); }
void host_window_show_cursor(int show) { backend->show_cursor(show); }
void host_window_set_min_size(int width, int height) { backend->set_min_size(width, height); }
void host_window_present(const HostImage *images, int count) {
    // The count starts again with each presentation and is of source pixels before scaling:
    // 640x480 with a 320x200 layer gives 307200 + 64000 = 371200. Images without bits or with an
    // empty size add nothing, yet are still passed to the backend.
    uploaded_pixels = 0;
    for (int i = 0; i < count; i++)
        if (images[i].bits && images[i].width > 0 && images[i].height > 0)
            uploaded_pixels += static_cast<long>(images[i].width) * images[i].height;
    backend->present(images, count);
}
long host_window_uploaded_pixels() { return uploaded_pixels; }
int host_window_output_seen() { return backend->output_seen(); }
