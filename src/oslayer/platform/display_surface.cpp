// The display surfaces as memory, shared by both backends: the device's state, the surfaces
// with their flipping chains, locks, fills and stretching copies (onto the primary's chain kept
// for the show to scale), palettes, gamma controls and clippers. The backend in use supplies the
// modes, shows the front surface and may script the result of any operation.
#include "oslayer/platform/display_surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "oslayer/platform/display_surface_backend.h"

// One buffer of a surface: its memory, whether all of it is known to be 0 (black), and a
// stretched copy that waits over it for the show (see SurfaceLayer).
struct SurfaceBuffer {
    std::vector<u8> memory;
    // Describes the memory alone, not a copy that waits over it. It may be false for a buffer that
    // happens to be black, but must not be true for one that is not.
    bool black = true;
    bool layered = false;
    // The waiting copy's own pixels, so the source surface may be changed or released before the
    // show.
    std::vector<u8> layer_pixels;
    // Meaningful while layered is set. Its source points into layer_pixels, and its destination
    // may reach past the surface.
    SurfaceLayer layer{};
};

// A back buffer is a handle without memory of its own: its buffers list stays empty and buffer_of
// leads to one of its primary's buffers.
struct HostSurface {
    HostSurface *owner = nullptr;        // a back buffer: its primary
    HostSurface *back = nullptr;         // a primary with a chain: its back buffer
    std::vector<SurfaceBuffer> buffers;  // a primary: 1 or 3 buffers; others: 1
    int front = 0;                       // a primary: the buffer shown
    int width = 0, height = 0, pitch = 0;
    SurfaceFormat format{};
    int generation = 0;                  // the device state it was made in
    // Belongs to the handle, not the buffer, so a primary and its back buffer are locked
    // separately.
    bool locked = false;
    bool is_primary = false;
    HostPalette *palette = nullptr;
    HostClipper *clipper = nullptr;
};
struct HostPalette {
    u8 entries[256][4];
};
// Only a handle that shows who holds the gamma control; the ramps go straight to the backend.
struct HostGamma {
    int unused = 0;
};
struct HostClipper {
    // Set once the clipper is tied to the window; surface_clip_list refuses it before that.
    bool bound = false;
};

namespace {
// Changed only through display_surface_use_headless, which closes an open device first.
const DisplaySurfaceBackend *backend = &display_surface_sdl_backend;

struct Device {
    bool open = false;
    bool exclusive = false;
    int generation = 1;   // changes with the mode and the screen's use: older surfaces are lost
    // These lists own the objects. Callers hold plain pointers, which are looked up here before
    // use and become invalid on release or when the device closes.
    std::vector<std::unique_ptr<HostSurface>> surfaces;
    std::vector<std::unique_ptr<HostPalette>> palettes;
    std::vector<std::unique_ptr<HostGamma>> gammas;
    std::vector<std::unique_ptr<HostClipper>> clippers;
};
Device device;

// Compares pointer values without reading through p, so it can be asked about a null or released
// handle.
template <typename T>
bool holds(const std::vector<std::unique_ptr<T>> &list, const T *p) {
    return p && std::any_of(list.begin(), list.end(), [p](const std::unique_ptr<T> &q) { return q.get() == p; });
}
// Destroys the object, so other references to it must be cleared first.
template <typename T>
void drop(std::vector<std::unique_ptr<T>> &list, const T *p) {
    list.erase(std::remove_if(list.begin(), list.end(), [p](const std::unique_ptr<T> &q) { return q.get() == p; }),
               list.end());
}

// Asks the backend for a forced result. 0 means that the operation goes ahead; anything else is
// returned to the caller as the operation's result.
u32 scripted(SurfaceOp op) { return backend->scripted ? backend->scripted(op) : 0; }

// Rounds up to whole bytes, so 15 bits take 2 bytes just as 16 do.
int bytes_of(int bits) { return (bits + 7) / 8; }

// Rows padded to 64 bytes, as display memory often is: the pitch is not the row's width.
int pitch_for(int width, int bits) { return (width * bytes_of(bits) + 63) & ~63; }

// The buffer a surface writes into.
SurfaceBuffer &buffer_of(HostSurface *s) {
    // A back buffer writes into the buffer after the one shown: with front 0 of 3 that is buffer
    // 1, and after a flip buffer 2. The handle stays the same while its memory changes, so a
    // pointer from before a flip must not be reused.
    if (s->owner) return s->owner->buffers[(s->owner->front + 1) % s->owner->buffers.size()];
    return s->buffers[s->front];
}

SurfaceDesc desc_of(HostSurface *s, SurfaceBuffer &b) {
    return {s->width, s->height, s->pitch, b.memory.data(), s->format};
}

// The stretched copy over a buffer carried out into its memory.
void settle_layer(HostSurface *s, SurfaceBuffer &b) {
    // Must run before the memory is read or partly written, since the waiting copy lies over it.
    // Clearing the flag keeps the copy from being carried out twice.
    if (!b.layered) return;
    const SurfaceDesc &l = b.layer.source;
    surface_stretch_pixels(desc_of(s, b), b.layer.dest, l, HostRect{0, 0, l.width, l.height});
    b.layered = false;
    b.black = false;
}

bool covers(const HostRect &outer, const HostRect &inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
bool overlaps(const HostRect &a, const HostRect &b) {
    // Right and bottom edges are exclusive, so rectangles that only touch do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool valid_surface(HostSurface *s) { return device.open && holds(device.surfaces, s); }

// A primary of window mode is the client area: a new client size loses it, as does any change
// of the mode or the screen's use.
bool lost(HostSurface *s) {
    // A back buffer shares the fate of its primary.
    HostSurface *p = s->owner ? s->owner : s;
    if (p->generation != device.generation) return true;
    if (p->is_primary && !device.exclusive) {
        int cw = 0, ch = 0;
        host_window_client_size(&cw, &ch);
        if (cw != p->width || ch != p->height) return true;
    }
    return false;
}

// A rectangle wholly outside becomes an empty one, not a negative one: columns 700 to 800 on a
// width of 640 become 700 to 700, and loops over them do nothing.
HostRect clip_to(const HostRect &r, int width, int height) {
    HostRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// The 3-byte case writes the low byte first; the 2-byte and 4-byte cases use the host's byte
// order.
void store_pixel(u8 *p, int bytes, u32 v) {
    switch (bytes) {
    case 1: *p = static_cast<u8>(v); break;
    case 2: { const u16 w = static_cast<u16>(v); std::memcpy(p, &w, 2); break; }
    case 3: p[0] = static_cast<u8>(v); p[1] = static_cast<u8>(v >> 8); p[2] = static_cast<u8>(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
    }
}

// The device's list keeps ownership and the caller gets a plain pointer. The memory is zeroed,
// which is what the buffers' initial black flag promises.
HostSurface *make_surface(int width, int height, const SurfaceFormat &format, int buffers) {
    auto s = std::make_unique<HostSurface>();
    s->width = width;
    s->height = height;
    s->format = format;
    // Rows are rounded up to a multiple of 64 bytes: 640 pixels of 8 bits give 640, 650 pixels
    // give 704. Code that walks the rows must step by the pitch.
    s->pitch = pitch_for(width, format.bits);
    s->generation = device.generation;
    s->buffers.resize(buffers);
    for (SurfaceBuffer &b : s->buffers) b.memory.assign(static_cast<size_t>(s->pitch) * height, 0);
    HostSurface *raw = s.get();
    device.surfaces.push_back(std::move(s));
    return raw;
}

// Passes a waiting copy to the backend beside the buffer instead of carrying it out, so it stays
// in place and can be shown again. The palette is passed for 8-bit surfaces only.
u32 show_front(HostSurface *p) {
    SurfaceBuffer &b = p->buffers[p->front];
    SurfaceShow frame{desc_of(p, b), p->format.bits == 8 && p->palette ? p->palette->entries : nullptr, p->front,
                      b.black, b.layered ? &b.layer : nullptr};
    return backend->show(frame);
}
}  // namespace

// Widens or narrows one colour channel to 8 bits. The top bits are repeated at the bottom so that
// full intensity stays full: with mask 0xf800, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 =
// 132. The bits of the mask must be adjacent, since their count is taken as the width.
u32 surface_channel_8bit(u32 pixel, u32 mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    u32 v = (pixel & mask) >> shift;
    if (bits >= 8) return (v >> (bits - 8)) & 0xff;
    v <<= 8 - bits;
    return v | (v >> bits);
}

SurfaceFormat surface_format_of_bits(int bits) {
    switch (bits) {
    case 15: return {15, 0x7c00, 0x03e0, 0x001f};
    case 16: return {16, 0xf800, 0x07e0, 0x001f};
    case 24:
    case 32: return {bits, 0xff0000, 0x00ff00, 0x0000ff};
    // Other depths, such as 8 bits with a palette, have no channel masks.
    default: return {bits, 0, 0, 0};
    }
}

void display_surface_use_headless(int on) {
    // The device must be closed by the backend that opened it, so this comes before the switch.
    if (device.open) surface_device_close();
    backend = on ? &display_surface_headless_backend : &display_surface_sdl_backend;
}

// ---- device --------------------------------------------------------------------------------

u32 surface_device_open() {
    if (device.open) return SURFACE_OK;
    if (u32 r = scripted(SURFACE_OP_OPEN)) return r;
    if (u32 r = backend->open()) return r;
    device.open = true;
    device.exclusive = false;
    device.generation++;
    return SURFACE_OK;
}

void surface_device_close() {
    if (!device.open) return;
    // The gamma control and exclusive use are given back while the backend is still open. All
    // handles become invalid here, whether or not the caller released them.
    if (!device.gammas.empty()) backend->gamma_close();
    device.surfaces.clear();
    device.palettes.clear();
    device.gammas.clear();
    device.clippers.clear();
    if (device.exclusive) backend->set_exclusive(0);
    device.exclusive = false;
    backend->close();
    device.open = false;
}

int surface_device_open_now() { return device.open ? 1 : 0; }

int surface_device_can_stretch() { return device.open && backend->can_stretch() ? 1 : 0; }

u32 surface_set_exclusive(int full_screen) {
    if (!device.open) return SURFACE_NO_DEVICE;
    if (u32 r = scripted(SURFACE_OP_SET_EXCLUSIVE)) return r;
    if (u32 r = backend->set_exclusive(full_screen)) return r;
    // Surfaces are lost only when the use of the screen really changes; asking again for the
    // present state keeps them.
    if (device.exclusive != (full_screen != 0)) device.generation++;
    device.exclusive = full_screen != 0;
    return SURFACE_OK;
}

u32 surface_get_display_mode(SurfaceMode *mode) {
    if (!device.open) return SURFACE_NO_DEVICE;
    if (u32 r = scripted(SURFACE_OP_GET_MODE)) return r;
    return backend->get_mode(mode);
}

u32 surface_set_display_mode(int width, int height, int bits, int refresh) {
    if (!device.open) return SURFACE_NO_DEVICE;
    // The mode may be changed only while the program has the screen to itself.
    if (!device.exclusive) return SURFACE_INVALID;
    if (width <= 0 || height <= 0) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_SET_MODE)) return r;
    if (u32 r = backend->set_mode(width, height, bits, refresh)) return r;
    // Surfaces made before are lost from here on, even if the new mode equals the old one.
    device.generation++;
    return SURFACE_OK;
}

void surface_restore_display_mode() {
    if (!device.open) return;
    backend->restore_mode();
    // Counted as a change without asking whether the mode differed, so existing surfaces have to
    // be made again.
    device.generation++;
}

void surface_wait_vertical_blank() {
    if (device.open) backend->wait_vblank();
}
int surface_in_vertical_blank() { return device.open ? backend->in_vblank() : 0; }

void surface_client_rect(HostRect *rect) {
    int cw = 0, ch = 0;
    host_window_client_size(&cw, &ch);
    *rect = {0, 0, cw, ch};
}

// ---- surfaces ------------------------------------------------------------------------------

u32 surface_create_primary(int back_buffers, HostSurface **out) {
    *out = nullptr;
    if (!device.open) return SURFACE_NO_DEVICE;
    // Either no chain or exactly two back buffers, and a chain only with exclusive use of the
    // screen.
    if (back_buffers != 0 && (back_buffers != 2 || !device.exclusive)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_CREATE_PRIMARY)) return r;
    SurfaceMode mode{};
    if (u32 r = backend->get_mode(&mode)) return r;
    int width = mode.width, height = mode.height;
    // In a window the primary has the size of the client area but still the pixel format of the
    // display mode.
    if (!device.exclusive) host_window_client_size(&width, &height);
    if (width <= 0 || height <= 0) return SURFACE_FAILED;
    // The three buffers of a chain are the one shown and the two behind it.
    HostSurface *p = make_surface(width, height, mode.format, back_buffers ? 3 : 1);
    p->is_primary = true;
    // Both back buffers are reached through this one handle. It is put in the device's list so
    // that it passes the same checks as other surfaces.
    if (back_buffers) {
        auto b = std::make_unique<HostSurface>();
        b->owner = p;
        b->width = p->width;
        b->height = p->height;
        b->pitch = p->pitch;
        b->format = p->format;
        b->generation = p->generation;
        p->back = b.get();
        device.surfaces.push_back(std::move(b));
    }
    *out = p;
    return SURFACE_OK;
}

u32 surface_back_buffer(HostSurface *primary, HostSurface **out) {
    *out = nullptr;
    if (!valid_surface(primary) || !primary->back) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_BACK_BUFFER)) return r;
    *out = primary->back;
    return SURFACE_OK;
}

u32 surface_create_offscreen(int width, int height, const SurfaceFormat &format, int video_memory,
                             HostSurface **out) {
    (void)video_memory;   // all surfaces here are memory that the backend shows
    *out = nullptr;
    if (!device.open) return SURFACE_NO_DEVICE;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return SURFACE_INVALID;
    if (format.bits != 8 && format.bits != 15 && format.bits != 16 && format.bits != 24 && format.bits != 32)
        return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_CREATE_OFFSCREEN)) return r;
    *out = make_surface(width, height, format, 1);
    return SURFACE_OK;
}

void surface_release(HostSurface *surface) {
    // Null and already released handles are ignored.
    if (!surface || !holds(device.surfaces, surface)) return;
    if (surface->owner) return;   // back buffers go with their primary
    // The back buffer goes first, while the primary that names it still exists.
    if (surface->back) drop(device.surfaces, static_cast<const HostSurface *>(surface->back));
    drop(device.surfaces, static_cast<const HostSurface *>(surface));
}

// The pixel pointer is null here, as the memory is handed out by surface_lock alone. A lost
// surface can still be described.
u32 surface_describe(HostSurface *s, SurfaceDesc *desc) {
    if (!valid_surface(s)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_DESCRIBE)) return r;
    *desc = {s->width, s->height, s->pitch, nullptr, s->format};
    return SURFACE_OK;
}

u32 surface_lock(HostSurface *s, int wait, SurfaceDesc *desc) {
    if (!valid_surface(s)) return SURFACE_INVALID;
    // A waiting lock goes on asking while the surface is busy (only the script makes it so: the
    // memory here is never in use by anything else).
    u32 r = scripted(SURFACE_OP_LOCK);
    // Gives up after 1000 more attempts and returns the last busy result, so a script that stays
    // busy cannot hang the caller.
    for (int tries = 0; wait && (r == SURFACE_BUSY || r == SURFACE_STILL_DRAWING) && tries < 1000; tries++)
        r = scripted(SURFACE_OP_LOCK);
    if (r) return r;
    if (lost(s)) return SURFACE_LOST;
    if (s->locked) return SURFACE_BUSY;
    s->locked = true;
    SurfaceBuffer &b = buffer_of(s);
    // Otherwise the waiting copy would be shown over whatever the caller writes.
    settle_layer(s, b);
    b.black = false;   // written through the pointer
    *desc = desc_of(s, b);
    return SURFACE_OK;
}

u32 surface_unlock(HostSurface *s) {
    // Loss is not checked, so a lock held across a mode change can still be given back.
    if (!valid_surface(s) || !s->locked) return SURFACE_INVALID;
    s->locked = false;
    return SURFACE_OK;
}

u32 surface_fill(HostSurface *s, const HostRect &rect, u32 colour) {
    if (!valid_surface(s)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_FILL)) return r;
    if (lost(s)) return SURFACE_LOST;
    if (s->locked) return SURFACE_BUSY;
    const HostRect c = clip_to(rect, s->width, s->height);
    const int bytes = bytes_of(s->format.bits);
    SurfaceBuffer &b = buffer_of(s);
    // A waiting copy that the fill does not touch can go on waiting, since their order makes no
    // difference.
    if (b.layered && overlaps(c, b.layer.dest)) {
        // The copy's destination is clipped first: parts outside the surface are not seen and need
        // not be covered by the fill.
        if (covers(c, clip_to(b.layer.dest, s->width, s->height)))
            b.layered = false;   // painted over whole
        else
            settle_layer(s, b);
    }
    // A fill with 0 makes the buffer black only when it covers the whole surface; a partial one
    // leaves the flag as it was, which is right in both cases.
    if (colour != 0)
        b.black = false;
    else if (covers(c, HostRect{0, 0, s->width, s->height}))
        b.black = true;
    std::vector<u8> &m = b.memory;
    for (int y = c.top; y < c.bottom; y++) {
        u8 *row = m.data() + static_cast<size_t>(y) * s->pitch;
        for (int x = c.left; x < c.right; x++) store_pixel(row + static_cast<size_t>(x) * bytes, bytes, colour);
    }
    return SURFACE_OK;
}

u32 surface_stretch_blt(HostSurface *dst, const HostRect &dst_rect, HostSurface *src, const HostRect &src_rect,
                        int async) {
    (void)async;   // the copy is done before the call returns
    // A copy within one surface is refused, even between separate areas.
    if (!valid_surface(dst) || !valid_surface(src) || dst == src) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_BLT)) return r;
    if (lost(dst) || lost(src)) return SURFACE_LOST;
    if (dst->locked || src->locked) return SURFACE_BUSY;
    // Pixels are copied as they are, without conversion. Only their size in bytes is compared, so
    // 15 and 16 bits may be mixed.
    if (bytes_of(dst->format.bits) != bytes_of(src->format.bits)) return SURFACE_INVALID;
    const int dw = host_rect_width(dst_rect), dh = host_rect_height(dst_rect);
    const int sw = host_rect_width(src_rect), sh = host_rect_height(src_rect);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return SURFACE_INVALID;
    // Copies of equal size work without the backend's help; only a change of size asks for
    // stretching.
    if ((dw != sw || dh != sh) && !backend->can_stretch()) return SURFACE_UNSUPPORTED;
    SurfaceBuffer &from = buffer_of(src);
    // The source may itself be a screen buffer with a copy waiting over it, which belongs to what
    // is read.
    settle_layer(src, from);
    SurfaceBuffer &to = buffer_of(dst);
    const SurfaceDesc source = desc_of(src, from);
    // Onto the screen's chain the copy waits for the show, which scales it; a copy of a source
    // that reaches past its surface is carried out at once.
    const bool onto_screen = dst->is_primary || dst->owner;
    if (onto_screen && covers(HostRect{0, 0, src->width, src->height}, src_rect)) {
        // A buffer can hold one waiting copy. The old one may be forgotten if the new one hides it
        // completely; otherwise it is carried out, so that its visible rest is kept.
        if (to.layered && !covers(dst_rect, to.layer.dest)) settle_layer(dst, to);
        const int bytes = bytes_of(src->format.bits);
        // Rows are stored without padding: 320 by 200 pixels of 16 bits take rows of 640 bytes,
        // 128000 bytes in all.
        const int row = sw * bytes;
        to.layer_pixels.resize(static_cast<size_t>(row) * sh);
        for (int y = 0; y < sh; y++)
            std::memcpy(to.layer_pixels.data() + static_cast<size_t>(y) * row,
                        from.memory.data() + static_cast<size_t>(src_rect.top + y) * src->pitch +
                            static_cast<size_t>(src_rect.left) * bytes,
                        row);
        // Set after the resize, which may move the pixels that this description points to.
        to.layer = {SurfaceDesc{sw, sh, row, to.layer_pixels.data(), src->format}, dst_rect};
        to.layered = true;
        return SURFACE_OK;
    }
    // A copy left waiting would be shown on top of the newer pixels written below.
    settle_layer(dst, to);
    to.black = false;
    surface_stretch_pixels(desc_of(dst, to), dst_rect, source, src_rect);
    return SURFACE_OK;
}

void surface_stretch_pixels(const SurfaceDesc &dst, const HostRect &dst_rect, const SurfaceDesc &src,
                            const HostRect &src_rect) {
    // Copies by picking one source pixel for each destination pixel, without blending. Destination
    // pixels whose source lies outside the source surface are left untouched.
    const int dw = host_rect_width(dst_rect), dh = host_rect_height(dst_rect);
    const int sw = host_rect_width(src_rect), sh = host_rect_height(src_rect);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // The column map is worked out once, and a row that repeats the source row above is copied
    // from it.
    const HostRect dc = clip_to(dst_rect, dst.width, dst.height);
    const int bytes = bytes_of(dst.format.bits);
    const u8 *sm = static_cast<const u8 *>(src.bits);
    u8 *dm = static_cast<u8 *>(dst.bits);
    // Starts as an empty range, so the row loop does not run when no column has a source.
    int first = dc.right, last = dc.left;   // the columns with a source pixel
    std::vector<int> column(static_cast<size_t>(std::max(0, dc.right - dc.left)));
    for (int x = dc.left; x < dc.right; x++) {
        // Measured from the unclipped left edge, so clipping does not shift the picture. From 320
        // to 640 pixels, offsets 4 and 5 both give source column 2. The 64-bit product cannot
        // overflow before the division.
        const int sx = src_rect.left + static_cast<int>(static_cast<s64>(x - dst_rect.left) * sw / dw);
        const bool inside = sx >= 0 && sx < src.width;
        column[x - dc.left] = inside ? sx * bytes : -1;
        if (inside) {
            first = std::min(first, x);
            last = std::max(last, x + 1);
        }
    }
    // No valid source row is -1, so the first row is always worked out in full.
    int previous_sy = -1;
    const u8 *previous_row = nullptr;
    for (int y = dc.top; y < dc.bottom && first < last; y++) {
        const int sy = src_rect.top + static_cast<int>(static_cast<s64>(y - dst_rect.top) * sh / dh);
        if (sy < 0 || sy >= src.height) continue;
        u8 *drow = dm + static_cast<size_t>(y) * dst.pitch;
        // Source columns grow with x, so those inside the source form one unbroken run from first
        // to last and can be copied as a block.
        if (sy == previous_sy) {
            std::memcpy(drow + static_cast<size_t>(first) * bytes, previous_row + static_cast<size_t>(first) * bytes,
                        static_cast<size_t>(last - first) * bytes);
            continue;
        }
        const u8 *srow = sm + static_cast<size_t>(sy) * src.pitch;
        const int *map = column.data() - dc.left;
        // A constant size lets the compiler reduce the copy to a single load and store for the
        // 4-byte pixels.
        if (bytes == 4) {
            for (int x = first; x < last; x++)
                if (map[x] >= 0) std::memcpy(drow + static_cast<size_t>(x) * 4, srow + map[x], 4);
        } else {
            for (int x = first; x < last; x++)
                if (map[x] >= 0) std::memcpy(drow + static_cast<size_t>(x) * bytes, srow + map[x], bytes);
        }
        previous_sy = sy;
        previous_row = drow;
    }
}

u32 surface_flip(HostSurface *primary) {
    if (!valid_surface(primary) || !primary->is_primary || !primary->back) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_FLIP)) return r;
    if (lost(primary)) return SURFACE_LOST;
    // A flip changes which buffer the back handle means, so it must not happen under a lock of
    // either surface.
    if (primary->locked || primary->back->locked) return SURFACE_BUSY;
    // With three buffers the front goes 0, 1, 2, 0. Nothing is cleared or copied: the back handle
    // now gives the buffer that was shown two flips earlier, with its old contents.
    primary->front = (primary->front + 1) % static_cast<int>(primary->buffers.size());
    return show_front(primary);
}

// Shows the front buffer without moving along the chain, so it also serves a primary with no back
// buffers.
u32 surface_show(HostSurface *primary) {
    if (!valid_surface(primary) || !primary->is_primary) return SURFACE_INVALID;
    if (lost(primary)) return SURFACE_LOST;
    return show_front(primary);
}

// ---- palette, gamma ramp, clipper ----------------------------------------------------------

u32 surface_create_palette(const u8 entries[256][4], HostPalette **out) {
    *out = nullptr;
    if (!device.open) return SURFACE_NO_DEVICE;
    if (u32 r = scripted(SURFACE_OP_CREATE_PALETTE)) return r;
    auto p = std::make_unique<HostPalette>();
    // Copied, so the caller's table is free for reuse; later changes need surface_palette_load.
    std::memcpy(p->entries, entries, sizeof p->entries);
    *out = p.get();
    device.palettes.push_back(std::move(p));
    return SURFACE_OK;
}

u32 surface_palette_load(HostPalette *palette, const u8 entries[256][4]) {
    if (!device.open || !holds(device.palettes, palette)) return SURFACE_INVALID;
    // Changes the palette in place. Surfaces that use it keep their pointer, and the new colours
    // reach the backend with the next show.
    std::memcpy(palette->entries, entries, sizeof palette->entries);
    return SURFACE_OK;
}

u32 surface_set_palette(HostSurface *primary, HostPalette *palette) {
    // A null palette is refused too; a surface loses its palette when that palette is released.
    if (!valid_surface(primary) || !holds(device.palettes, palette)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_SET_PALETTE)) return r;
    primary->palette = palette;
    return SURFACE_OK;
}

void surface_palette_release(HostPalette *palette) {
    if (!holds(device.palettes, palette)) return;
    // Surfaces must let go of the palette before it is destroyed, or the next show would read
    // freed memory.
    for (auto &s : device.surfaces)
        if (s->palette == palette) s->palette = nullptr;
    drop(device.palettes, static_cast<const HostPalette *>(palette));
}

u32 surface_gamma_control(HostSurface *primary, HostGamma **out) {
    *out = nullptr;
    if (!valid_surface(primary) || !primary->is_primary) return SURFACE_INVALID;
    if (!device.gammas.empty()) return SURFACE_BUSY;   // one control for the screen
    if (u32 r = scripted(SURFACE_OP_GAMMA)) return r;
    // A handle exists only after the backend has agreed, so releasing it or closing the device is
    // matched by one gamma_close.
    if (u32 r = backend->gamma_open()) return r;
    auto g = std::make_unique<HostGamma>();
    *out = g.get();
    device.gammas.push_back(std::move(g));
    return SURFACE_OK;
}

u32 surface_set_gamma_ramp(HostGamma *gamma, const u16 red[256], const u16 green[256], const u16 blue[256]) {
    if (!device.open || !holds(device.gammas, gamma)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_SET_GAMMA)) return r;
    return backend->gamma_set(red, green, blue);
}

void surface_gamma_release(HostGamma *gamma) {
    if (!holds(device.gammas, gamma)) return;
    // Also frees the single place in the list, so a new control can be asked for.
    backend->gamma_close();
    drop(device.gammas, static_cast<const HostGamma *>(gamma));
}

u32 surface_create_clipper(HostClipper **out) {
    *out = nullptr;
    if (!device.open) return SURFACE_NO_DEVICE;
    if (u32 r = scripted(SURFACE_OP_CREATE_CLIPPER)) return r;
    auto c = std::make_unique<HostClipper>();
    *out = c.get();
    device.clippers.push_back(std::move(c));
    return SURFACE_OK;
}

u32 surface_clipper_set_window(HostClipper *clipper) {
    if (!device.open || !holds(device.clippers, clipper)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_CLIPPER_WINDOW)) return r;
    // Without a window the clipper stays unbound, and the call can be repeated once there is one.
    if (!host_window_exists()) return SURFACE_NO_DEVICE;
    clipper->bound = true;
    return SURFACE_OK;
}

u32 surface_set_clipper(HostSurface *primary, HostClipper *clipper) {
    if (!valid_surface(primary) || !holds(device.clippers, clipper)) return SURFACE_INVALID;
    if (u32 r = scripted(SURFACE_OP_SET_CLIPPER)) return r;
    primary->clipper = clipper;
    return SURFACE_OK;
}

u32 surface_clip_list(HostClipper *clipper, const HostRect &rect, HostRect *rects, int room, int *count) {
    *count = 0;
    // The count is already 0 here, so a failed call leaves no rectangles to use.
    if (!device.open || !holds(device.clippers, clipper) || !clipper->bound) return SURFACE_INVALID;
    HostRect client;
    surface_client_rect(&client);
    const HostRect c = clip_to(rect, client.right, client.bottom);
    // Nothing visible is a success with a count of 0.
    if (c.right <= c.left || c.bottom <= c.top) return SURFACE_OK;
    // Windows over the game's cut its visible part into strips.
    const int pieces = std::min(std::max(backend->visible_pieces(), 1), host_rect_height(c));
    // Nothing is written when the caller's array is too small, rather than a partial list.
    if (pieces > room) return SURFACE_FAILED;
    // Each strip ends where the next begins, whatever the rounding: a height of 100 in 3 pieces
    // gives rows 0 to 33, 33 to 66 and 66 to 100. As there are no more pieces than rows, none is
    // empty.
    const int h = host_rect_height(c);
    for (int i = 0; i < pieces; i++)
        rects[i] = {c.left, c.top + h * i / pieces, c.right, c.top + h * (i + 1) / pieces};
    *count = pieces;
    return SURFACE_OK;
}

void surface_clipper_release(HostClipper *clipper) {
    if (!holds(device.clippers, clipper)) return;
    // Clears the references before the object goes, as with palettes.
    for (auto &s : device.surfaces)
        if (s->clipper == clipper) s->clipper = nullptr;
    drop(device.clippers, static_cast<const HostClipper *>(clipper));
}

// Back buffers are left out, so a primary with its chain counts as one, like the single release it
// needs.
int surface_headless_live_surfaces() {
    int n = 0;
    for (auto &s : device.surfaces)
        if (!s->owner) n++;
    return n;
}
