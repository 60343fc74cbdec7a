// The tilemap's pixel routines: the tile renderer that writes a tile into the pixmap, and the
// draw routines that copy the pixmap onto a destination tile row band by band, merging
// neighbouring tiles of one kind into runs, honouring categories, masks and the draw clip, and
// writing the priority value into priority_bitmap. One routine per (depth, tile size, kind).
#include "video/tilemap.h"

#include <algorithm>

#include "draw/drawgfx.h"
#include "core/driver.h"

namespace {

template <typename P> void render_tile(Tilemap *t, u32 k, u32 col, u32 row)
{
    const CachedTile &tile = t->cached_tiles[k];
    const u32 tw = t->cached_tile_width, th = t->cached_tile_height;
    const u8 *pen = tile.pen_data;
    const u32 *pal = tile.pal_data;
    if (!pen || !pal)
        return;
    const bool fx = tile.flags & TILE_FLIP_X, fy = tile.flags & TILE_FLIP_Y;
    for (u32 y = 0; y < th; y++) {
        const u32 py = row * th + (fy ? th - 1 - y : y);
        P *dest = static_cast<P *>(t->pixmap->line[py]) + col * tw;
        if (fx) {
            for (u32 x = tw; x-- > 0;)
                dest[x] = static_cast<P>(pal[*pen++]);
        } else {
            for (u32 x = 0; x < tw; x++)
                dest[x] = static_cast<P>(pal[*pen++]);
        }
    }
}

// Fixes at compile time what a routine does to a pixel it writes. It is separate from the run
// argument of draw_run, which carries the kind found for the tiles themselves.
enum RunKind { KIND_MASKED, KIND_OPAQUE, KIND_BLEND };

// Blends one pixel through the alpha rows: channels 5 bits wide at 2 bytes, 8 bits at 4.
template <typename P> inline P blend_pixel(P s, P d)
{
    // Each row maps a channel value to its weighted share, and the shares are added without a
    // clamp. The entries met by one channel must therefore sum to at most 31 at 2 bytes or 255 at
    // 4, or the carry spills into the next channel.
    const u8 *a = alpha_source_row, *b = alpha_dest_row;
    if constexpr (sizeof(P) == 2) {
        const u32 src = a[s & 0x1f] | (a[(s >> 5) & 0x1f] << 5) | (a[(s >> 10) & 0x1f] << 10);
        const u32 dst = b[d & 0x1f] | (b[(d >> 5) & 0x1f] << 5) | (b[(d >> 10) & 0x1f] << 10);
        return static_cast<P>(src + dst);
    } else {
        const u32 src = a[s & 0xff] | (a[(s >> 8) & 0xff] << 8) | (a[(s >> 16) & 0xff] << 16);
        const u32 dst = b[d & 0xff] | (b[(d >> 8) & 0xff] << 8) | (b[(d >> 16) & 0xff] << 16);
        return static_cast<P>(src + dst);
    }
}

template <typename P, int Kind> inline void put(P &d, P s)
{
    if constexpr (Kind == KIND_BLEND)
        d = blend_pixel<P>(s, d);
    else
        d = s;
}

// Draws pixmap columns s..e-1 of pixmap rows py1..py2-1 onto the destination at offset (x, y).
template <typename P, int Kind>
void draw_run(int run, int x, int y, int s, int e, int py1, int py2)
{
    const TilemapDrawState &st = tilemap_draw_state;
    const u8 value = st.priority;
    for (int py = py1; py < py2; py++) {
        // Both pointers are shifted by x so that one index i means the same pixel in pixmap, mask,
        // destination and priority row.
        P *dest = static_cast<P *>(st.dest->line[py + y]) + x;
        u8 *pri = static_cast<u8 *>(priority_bitmap->line[py + y]) + x;
        const P *src = static_cast<const P *>(st.pixmap->line[py]);
        // An opaque run never reads the mask, and the blend routine still has to mix each of its
        // pixels.
        if (run == TILE_KIND_OPAQUE) {
            if constexpr (Kind == KIND_BLEND) {
                for (int i = s; i < e; i++)
                    dest[i] = blend_pixel<P>(src[i], dest[i]);
            } else {
                std::copy(src + s, src + e, dest + s);
            }
            // Opaque pixels replace the priority value, while masked ones below OR theirs into
            // what is there.
            std::fill(pri + s, pri + e, value);
        } else {
            // Masked: whole mask bytes, with the bits outside s..e-1 cut off so that nothing
            // beyond the draw clip changes.
            const u8 *mask = static_cast<const u8 *>(st.mask->line[py]);
            // With s = 5 and e = 18 this covers bytes 0 to 2: the first keeps 0xff >> 5 = 0x07,
            // columns 5 to 7, and the last keeps 0xc0, columns 16 and 17. A run inside a single
            // byte gets both cuts.
            const int b1 = s >> 3, b2 = (e + 7) >> 3;
            for (int b = b1; b < b2; b++) {
                u32 bits = mask[b];
                if (b == b1)
                    bits &= 0xffu >> (s & 7);
                // When e is a multiple of 8 the last byte is wholly inside the run, and the shift
                // would wrongly give an empty mask, hence the e & 7 test.
                if (b == b2 - 1 && (e & 7))
                    bits &= (0xff00u >> (e & 7)) & 0xff;
                if (!bits)
                    continue;
                const int base = b << 3;
                // The top bit of a mask byte is the leftmost pixel.
                for (int i = 0; i < 8; i++)
                    if (bits & (0x80u >> i))
                        put<P, Kind>(dest[base + i], src[base + i]);
                for (int i = 0; i < 8; i++)
                    if (bits & (0x80u >> i))
                        pri[base + i] |= value;
            }
        }
    }
}

// Clips the pixmap placed at (x, y), then walks it one tile row at a time and hands each run of
// equal kind to draw_run. S serves as both tile width and height, so tiles must be square.
template <typename P, int S, int Kind, bool Opaque> void draw(int x, int y)
{
    const TilemapDrawState &st = tilemap_draw_state;
    int x1 = std::max(x, st.clip_left), x2 = std::min(x + st.width, st.clip_right);
    int y1 = std::max(y, st.clip_top), y2 = std::min(y + st.height, st.clip_bottom);
    if (x1 >= x2 || y1 >= y2)
        return;
    // From here on the limits are pixmap coordinates: x = -5 with clip_left 0 gives x1 = 5.
    x1 -= x;
    x2 -= x;
    y1 -= y;
    y2 -= y;
    // c2 is rounded up to take in a partly visible last column: x1 = 5, x2 = 50 and S = 16 give
    // columns 0 to 3 and c2 = 4.
    const int c1 = x1 / S, c2 = (x2 + S - 1) / S;
    const int category = st.category;
    for (int py = y1; py < y2;) {
        // The first and last bands may be partial: starting at py = 20 with S = 16, the band ends
        // at 32 or at y2 if that comes sooner.
        const int band_end = std::min((py / S) * S + S, y2);
        const int trow = py / S;
        const u8 *prio = st.priority_rows[trow];
        const u8 *kinds = Opaque ? nullptr : st.kind_rows[trow];
        int prev = 0, start = x1;
        // The extra step at c2 has kind 0 and flushes the last run; the row tables are not read
        // there.
        for (int c = c1; c <= c2; c++) {
            int kind = 0;
            // A tile of another category keeps kind 0, which ends the current run and draws
            // nothing.
            if (c != c2 && prio[c] == category)
                kind = Opaque ? TILE_KIND_OPAQUE : kinds[c];
            if (kind != prev) {
                // Clamping trims the outer tiles: with x1 = 5, x2 = 50 and S = 16, a change at
                // column 0 gives 5, at column 2 gives 32 and at column 4 gives 50.
                const int end = std::clamp(c * S, x1, x2);
                if (prev != 0 && start < end)
                    draw_run<P, Kind>(prev, x, y, start, end, py, band_end);
                start = end;
                prev = kind;
            }
        }
        py = band_end;
    }
}

template <typename P, int S> void choose(Tilemap *t, bool blend_routine)
{
    t->draw_masked = draw<P, S, KIND_MASKED, false>;
    t->draw_opaque = draw<P, S, KIND_OPAQUE, true>;
    // Without a blend routine for the depth, blended layers are drawn as plain masked ones.
    t->draw_blend = blend_routine ? draw<P, S, KIND_BLEND, false> : t->draw_masked;
}

template <typename P> void choose_size(Tilemap *t, bool blend_routine)
{
    switch (t->cached_tile_width) {
    case 8: choose<P, 8>(t, blend_routine); break;
    case 16: choose<P, 16>(t, blend_routine); break;
    case 32: choose<P, 32>(t, blend_routine); break;
    default: break;
    }
}

} // namespace

// The named members of the draw family.
#define TILEMAP_BLIT(depth, P, S)                                                                   \
    void tilemap_blit##depth##_##S##_masked(int x, int y) { draw<P, S, KIND_MASKED, false>(x, y); } \
    void tilemap_blit##depth##_##S##_opaque(int x, int y) { draw<P, S, KIND_OPAQUE, true>(x, y); }
#define TILEMAP_BLIT_BLEND(depth, P, S)                                                             \
    void tilemap_blit##depth##_##S##_blend(int x, int y) { draw<P, S, KIND_BLEND, false>(x, y); }
TILEMAP_BLIT(8, u8, 8)
TILEMAP_BLIT(8, u8, 16)
TILEMAP_BLIT(8, u8, 32)
TILEMAP_BLIT(16, u16, 8)
TILEMAP_BLIT(16, u16, 16)
TILEMAP_BLIT(16, u16, 32)
TILEMAP_BLIT(32, u32, 8)
TILEMAP_BLIT(32, u32, 16)
TILEMAP_BLIT(32, u32, 32)
TILEMAP_BLIT_BLEND(16, u16, 8)
TILEMAP_BLIT_BLEND(16, u16, 16)
TILEMAP_BLIT_BLEND(16, u16, 32)
TILEMAP_BLIT_BLEND(32, u32, 8)
TILEMAP_BLIT_BLEND(32, u32, 16)
TILEMAP_BLIT_BLEND(32, u32, 32)

void tilemap_choose_blitters(Tilemap *t)
{
    // Cleared first, so a depth or tile size that has no routine leaves all three pointers null.
    t->draw_masked = t->draw_opaque = t->draw_blend = nullptr;
    if (t->cached_tile_width != t->cached_tile_height)
        return;
    switch (Machine->screen_bitmap->depth) {
    case 8: choose_size<u8>(t, false); break;
    // Depths 15 and 16 share the u16 pixel, but blend_pixel assumes three 5-bit channels, so only
    // depth 15 gets the blend routine.
    case 15: choose_size<u16>(t, true); break;
    case 16: choose_size<u16>(t, false); break;
    case 32: choose_size<u32>(t, true); break;
    default: break;
    }
}

// The pixel type follows the pixmap's own depth, not the screen's; other depths render nothing.
void tilemap_render_tile(Tilemap *t, u32 k, u32 col, u32 row)
{
    switch (t->pixmap->depth) {
    case 8: render_tile<u8>(t, k, col, row); break;
    case 15:
    case 16: render_tile<u16>(t, k, col, row); break;
    case 32: render_tile<u32>(t, k, col, row); break;
    default: break;
    }
}

// count is in mask bytes, not pixels: a count of 2 covers 16 pixels. Pixels whose mask bit is
// clear stay as they were, and neither clip nor priority is applied.
void tilemap_blend_row16(u16 *dest, const u16 *source, const u8 *mask, u32 count)
{
    for (u32 b = 0; b < count; b++, dest += 8, source += 8)
        for (int i = 0; i < 8; i++)
            if (mask[b] & (0x80 >> i))
                dest[i] = blend_pixel<u16>(source[i], dest[i]);
}

void tilemap_blend_row32(u32 *dest, const u32 *source, const u8 *mask, u32 count)
{
    for (u32 b = 0; b < count; b++, dest += 8, source += 8)
        for (int i = 0; i < 8; i++)
            if (mask[b] & (0x80 >> i))
                dest[i] = blend_pixel<u32>(source[i], dest[i]);
}
