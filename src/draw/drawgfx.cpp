// Element drawing cores for 8-bit, 15/16-bit and 32-bit bitmaps: clip one element of a graphics
// set to the bitmap and the clip, mark the clipped rectangle dirty, work out the blit parameters
// and run the member of the element blitter family that the mode, the set's storage and the
// priority bitmap select. Bitmap coordinates.

#include "draw/drawgfx.h"
#include "draw/gfxblit.h"
#include "draw/gfxblit_kernels.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"

namespace {

template <typename T>
struct ElementBlit {
    const u8 *src;
    int src_width, src_height, src_modulo;
    int left_skip, top_skip;
    int flip_x, flip_y;
    T *dst;
    int dst_width, dst_height, dst_modulo;
    const u32 *pen_entries;     // remapped modes
    int colour_base;            // raw modes
    const u16 *colour_table;    // mode 6
    u8 *pri_dst;                // null: no priority
    u32 pri_mask;
    int x0, y0;                 // bitmap position of dst
    bool swap, packed;
};

// Identity shadows, used while the palette has no shadow table: a shadowed pixel keeps its value.
u16 *identity_shadows()
{
    static u16 table[65536];
    static const bool filled = [] {
        for (u32 i = 0; i < 65536; i++)
            table[i] = (u16)i;
        return true;
    }();
    (void)filled;
    return table;
}

// Clips the element to the bitmap, the clip and the priority bitmap, marks the clipped
// rectangle dirty and works out the geometry of the blit; false when nothing is left.
template <typename T>
bool element_clip(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, int flip_x, int flip_y,
                  int sx, int sy, const ClipRect *clip, PixelBitmap *pri_bitmap,
                  ElementBlit<T> *b)
{
    if (!bitmap || !gfx || !gfx->pixels || code >= gfx->element_count)
        return false;

    // The extents follow the walk: a set stored with exchanged axes covers `height` columns
    // and `width` rows, which keeps every source read of a non-square set inside its element.
    const int extent_x = gfx_element_extent_x(gfx);
    const int extent_y = gfx_element_extent_y(gfx);

    // x first, then y (64-bit, so positions near the int limits cannot wrap).
    s64 x0 = sx, x1 = (s64)sx + extent_x - 1;
    if (x0 < 0) x0 = 0;
    if (clip && x0 < clip->min_x) x0 = clip->min_x;
    if (x1 > bitmap->width - 1) x1 = bitmap->width - 1;
    if (clip && x1 > clip->max_x) x1 = clip->max_x;
    if (pri_bitmap && x1 > pri_bitmap->width - 1) x1 = pri_bitmap->width - 1;
    if (x0 > x1)
        return false;
    s64 y0 = sy, y1 = (s64)sy + extent_y - 1;
    if (y0 < 0) y0 = 0;
    if (clip && y0 < clip->min_y) y0 = clip->min_y;
    if (y1 > bitmap->height - 1) y1 = bitmap->height - 1;
    if (clip && y1 > clip->max_y) y1 = clip->max_y;
    if (pri_bitmap && y1 > pri_bitmap->height - 1) y1 = pri_bitmap->height - 1;
    if (y0 > y1)
        return false;

    if (Machine && Machine->config && (Machine->config->video_flags & VF_DIRTY_SUPPORT))
        osd_mark_dirty_blocks((int)x0, (int)y0, (int)x1, (int)y1);

    b->src = gfx->pixels + (size_t)code * gfx->element_stride;
    b->src_width = gfx->width;
    b->src_height = gfx->height;
    b->src_modulo = gfx->row_stride;
    b->left_skip = (int)(x0 - sx);
    b->top_skip = (int)(y0 - sy);
    b->flip_x = flip_x;
    b->flip_y = flip_y;
    b->x0 = (int)x0;
    b->y0 = (int)y0;
    b->dst = static_cast<T *>(bitmap->line[y0]) + x0;
    b->dst_width = (int)(x1 - x0 + 1);
    b->dst_height = (int)(y1 - y0 + 1);
    b->dst_modulo = (int)(static_cast<T *>(bitmap->line[1]) - static_cast<T *>(bitmap->line[0]));
    b->swap = (gfx->flags & GFXSET_SWAPXY) != 0;
    b->packed = (gfx->flags & GFXSET_PACKED) != 0;
    return true;
}

// The colour and priority arguments of a drawn mode; false when the set, the machine's
// colour tables or the priority bitmap cannot serve it (nothing is drawn then).
template <typename T>
bool element_colours(const GfxSet *gfx, u32 color, u32 mode, PixelBitmap *pri_bitmap,
                     u32 pri_mask, ElementBlit<T> *b)
{
    b->colour_base = (int)color;
    b->pen_entries = nullptr;
    b->colour_table = nullptr;
    b->pri_mask = pri_mask;
    b->pri_dst = nullptr;
    if (!trans_mode_is_raw(mode)) {
        if (!gfx->colortable)
            return false;
        b->pen_entries = gfx->colortable + (size_t)color * gfx->colors_per_code;
    }
    if (mode == TRANS_COLOUR) {
        // The colour code's entries of the driver's own colour table, at the same index.
        if (!Machine || !Machine->driver_colortable || !Machine->pen_colortable ||
            b->pen_entries < Machine->pen_colortable)
            return false;
        b->colour_table = Machine->driver_colortable + (b->pen_entries - Machine->pen_colortable);
    }
    if (pri_bitmap) {
        // The priority members step the priority bitmap with the destination's pitch.
        const ptrdiff_t pri_pitch =
            static_cast<u8 *>(pri_bitmap->line[1]) - static_cast<u8 *>(pri_bitmap->line[0]);
        if (pri_bitmap->depth != 8 || pri_pitch != b->dst_modulo) {
            error_log_printf("drawgfx: priority bitmap does not match the destination\n");
            return false;
        }
        b->pri_dst = static_cast<u8 *>(pri_bitmap->line[b->y0]) + b->x0;
    }
    return true;
}

// The steps of both cores before the member runs: clip and mark dirty; then a mode without
// an element kernel (9, above 12) is reported and a mode this depth does not draw (11 and 12
// at 8 bits) ends the call silently; then the colour and priority arguments.
template <typename T>
bool element_setup(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                   int flip_y, int sx, int sy, const ClipRect *clip, u32 mode,
                   PixelBitmap *pri_bitmap, u32 pri_mask, ElementBlit<T> *b)
{
    if (!element_clip<T>(bitmap, gfx, code, flip_x, flip_y, sx, sy, clip, pri_bitmap, b))
        return false;
    if (mode == TRANS_BLEND || mode > TRANS_ALPHA) {
        ui_popup_text(pri_bitmap ? "pdrawgfx pen mode not supported"
                                 : "drawgfx pen mode not supported");
        return false;
    }
    if (sizeof(T) == 1 && (mode == TRANS_ALPHA_ONE || mode == TRANS_ALPHA))
        return false;
    return element_colours<T>(gfx, color, mode, pri_bitmap, pri_mask, b);
}

// Runs the pen-table members with a shadow table in place.
struct ShadowGuard {
    u16 *saved;
    bool swapped;
    explicit ShadowGuard(u32 mode) : saved(shadow_table), swapped(false)
    {
        if ((mode == TRANS_PEN_TABLE || mode == TRANS_PEN_TABLE_RAW) && !shadow_table) {
            shadow_table = identity_shadows();
            swapped = true;
        }
    }
    ~ShadowGuard()
    {
        if (swapped)
            shadow_table = saved;
    }
};

} // namespace

#define BLIT_COMMON                                                                               \
    b.src, b.src_width, b.src_height, b.src_modulo, b.left_skip, b.top_skip, b.flip_x, b.flip_y, \
        b.dst, b.dst_width, b.dst_height, b.dst_modulo

// One kernel in its four groups: exchanged axes or straight, with or without priority.
#define BLIT_GROUPS(D, KERNEL, FIRST, ...)                                                        \
    do {                                                                                          \
        if (b.swap) {                                                                             \
            if (b.pri_dst)                                                                        \
                gfx_blit##D##_swap_pri_##KERNEL(BLIT_COMMON, FIRST, b.pri_dst,                    \
                                                b.pri_mask __VA_OPT__(, ) __VA_ARGS__);           \
            else                                                                                  \
                gfx_blit##D##_swap_##KERNEL(BLIT_COMMON, FIRST __VA_OPT__(, ) __VA_ARGS__);       \
        } else {                                                                                  \
            if (b.pri_dst)                                                                        \
                gfx_blit##D##_pri_##KERNEL(BLIT_COMMON, FIRST, b.pri_dst,                         \
                                           b.pri_mask __VA_OPT__(, ) __VA_ARGS__);                \
            else                                                                                  \
                gfx_blit##D##_plain_##KERNEL(BLIT_COMMON, FIRST __VA_OPT__(, ) __VA_ARGS__);      \
        }                                                                                         \
    } while (0)

// A kernel that has a packed-source form.
#define BLIT_PACKABLE(D, KERNEL, FIRST, ...)                                                      \
    do {                                                                                          \
        if (b.packed)                                                                             \
            BLIT_GROUPS(D, KERNEL##_p4, FIRST, __VA_ARGS__);                                      \
        else                                                                                      \
            BLIT_GROUPS(D, KERNEL, FIRST, __VA_ARGS__);                                           \
    } while (0)

// The modes common to both depths.
#define BLIT_COMMON_MODES(D)                                                                      \
    case TRANS_OPAQUE: BLIT_PACKABLE(D, opaque, b.pen_entries); break;                            \
    case TRANS_OPAQUE_RAW: BLIT_PACKABLE(D, opaque_raw, b.colour_base); break;                    \
    case TRANS_PEN: BLIT_PACKABLE(D, pen, b.pen_entries, value); break;                           \
    case TRANS_PEN_RAW: BLIT_PACKABLE(D, pen_raw, b.colour_base, value); break;                   \
    case TRANS_PENS: BLIT_GROUPS(D, pens, b.pen_entries, value); break;                           \
    case TRANS_PENS_RAW: BLIT_GROUPS(D, pens_raw, b.colour_base, value); break;                   \
    case TRANS_COLOUR: BLIT_PACKABLE(D, colour, b.pen_entries, b.colour_table, value); break;     \
    case TRANS_PEN_TABLE: BLIT_GROUPS(D, pen_table, b.pen_entries, value); break;                 \
    case TRANS_PEN_TABLE_RAW: BLIT_GROUPS(D, pen_table_raw, b.colour_base, value); break;         \
    case TRANS_BLEND_RAW: BLIT_GROUPS(D, blend_raw, b.colour_base, value); break;

namespace {

// The member table of the 32-bit core: straight or exchanged axes, with or without priority,
// one pen per byte or packed. The combinations that have no member of the four groups are drawn
// by their out-of-line copies, the same template instances under the copies' names.
#define BLIT32_PRIORITY_GROUPS(KERNEL, FIRST, ...)                                                \
    do {                                                                                          \
        if (b.swap)                                                                               \
            gfx_blit32_swap_pri_##KERNEL(BLIT_COMMON, FIRST, b.pri_dst,                           \
                                         b.pri_mask __VA_OPT__(, ) __VA_ARGS__);                  \
        else                                                                                      \
            gfx_blit32_pri_##KERNEL(BLIT_COMMON, FIRST, b.pri_dst,                                \
                                    b.pri_mask __VA_OPT__(, ) __VA_ARGS__);                       \
    } while (0)
// Four copies by group: exchanged axes with and without priority, straight with and without.
#define BLIT32_COPIES(SWAP_PRI, SWAP, PRI, PLAIN, FIRST, ...)                                     \
    do {                                                                                          \
        if (b.swap) {                                                                             \
            if (b.pri_dst)                                                                        \
                gfx_blit32_spare##SWAP_PRI(BLIT_COMMON, FIRST, b.pri_dst, b.pri_mask,             \
                                           __VA_ARGS__);                                          \
            else                                                                                  \
                gfx_blit32_spare##SWAP(BLIT_COMMON, FIRST, __VA_ARGS__);                          \
        } else {                                                                                  \
            if (b.pri_dst)                                                                        \
                gfx_blit32_spare##PRI(BLIT_COMMON, FIRST, b.pri_dst, b.pri_mask, __VA_ARGS__);    \
            else                                                                                  \
                gfx_blit32_spare##PLAIN(BLIT_COMMON, FIRST, __VA_ARGS__);                         \
        }                                                                                         \
    } while (0)

void blit32_dispatch(const ElementBlit<u32> &b, u32 mode, s32 value)
{
    const bool pri = b.pri_dst != nullptr;
    switch (mode) {
    case TRANS_OPAQUE:
        if (b.packed)
            BLIT_GROUPS(32, opaque_p4, b.pen_entries);
        else if (pri)
            BLIT32_PRIORITY_GROUPS(opaque, b.pen_entries);
        else if (b.swap)
            gfx_blit32_swap_opaque(BLIT_COMMON, b.pen_entries);
        else
            gfx_blit32_spare22(BLIT_COMMON, b.pen_entries);
        break;
    case TRANS_OPAQUE_RAW:
        if (b.packed)
            BLIT_GROUPS(32, opaque_raw_p4, b.colour_base);
        else if (pri)
            BLIT32_PRIORITY_GROUPS(opaque_raw, b.colour_base);
        else if (b.swap)
            gfx_blit32_swap_opaque_raw(BLIT_COMMON, b.colour_base);
        else
            gfx_blit32_spare17(BLIT_COMMON, b.colour_base);
        break;
    case TRANS_PEN:
        if (!b.packed)
            BLIT_GROUPS(32, pen, b.pen_entries, value);
        else if (pri)
            BLIT32_PRIORITY_GROUPS(pen_p4, b.pen_entries, value);
        else if (b.swap)
            gfx_blit32_spare9(BLIT_COMMON, b.pen_entries, value);
        else
            gfx_blit32_spare23(BLIT_COMMON, b.pen_entries, value);
        break;
    case TRANS_PEN_RAW:
        if (!b.packed)
            BLIT_GROUPS(32, pen_raw, b.colour_base, value);
        else if (pri)
            BLIT32_PRIORITY_GROUPS(pen_raw_p4, b.colour_base, value);
        else if (b.swap)
            gfx_blit32_spare5(BLIT_COMMON, b.colour_base, value);
        else
            gfx_blit32_spare18(BLIT_COMMON, b.colour_base, value);
        break;
    case TRANS_PENS: BLIT_GROUPS(32, pens, b.pen_entries, value); break;
    case TRANS_PENS_RAW: BLIT_GROUPS(32, pens_raw, b.colour_base, value); break;
    case TRANS_COLOUR:
        if (pri && b.packed)
            BLIT32_PRIORITY_GROUPS(colour_p4, b.pen_entries, b.colour_table, value);
        else if (b.packed && b.swap)
            gfx_blit32_spare11(BLIT_COMMON, b.pen_entries, b.colour_table, value);
        else if (b.packed)
            gfx_blit32_spare25(BLIT_COMMON, b.pen_entries, b.colour_table, value);
        else
            BLIT32_COPIES(3, 10, 15, 24, b.pen_entries, b.colour_table, value);
        break;
    case TRANS_PEN_TABLE: BLIT32_COPIES(4, 12, 16, 26, b.pen_entries, value); break;
    case TRANS_PEN_TABLE_RAW: BLIT32_COPIES(2, 8, 14, 21, b.colour_base, value); break;
    case TRANS_BLEND_RAW: BLIT_GROUPS(32, blend_raw, b.colour_base, value); break;
    case TRANS_ALPHA_ONE:
        BLIT_GROUPS(32, alpha_one, b.pen_entries, value & 0xff, (value >> 8) & 0xff);
        break;
    case TRANS_ALPHA: BLIT_GROUPS(32, alpha, b.pen_entries, value); break;
    }
}

// Packed sets in the modes whose kernels have no packed member (4, 5, 7, 8, 10, 11, 12): the
// mode's kernel reading two pens per byte, drawn here for exchanged axes or straight, with or
// without priority. A byte kernel would read each row of a packed set as twice its bytes.
// Flattened, so that each walk keeps its run loop inline as the members do.
template <typename T, gfxblit::Kernel K, bool Raw>
[[gnu::flatten]] void blit_packed(const ElementBlit<T> &b, s32 value, s32 alpha_pen = 0)
{
    GfxBlitParams<T> p{};
    p.src = b.src;
    p.src_width = b.src_width;
    p.src_height = b.src_height;
    p.src_modulo = b.src_modulo;
    p.left_skip = b.left_skip;
    p.top_skip = b.top_skip;
    p.flip_x = b.flip_x;
    p.flip_y = b.flip_y;
    p.dst = b.dst;
    p.dst_width = b.dst_width;
    p.dst_height = b.dst_height;
    p.dst_modulo = b.dst_modulo;
    p.pen_entries = b.pen_entries;
    p.colour_base = b.colour_base;
    p.pri_dst = b.pri_dst;
    p.pri_mask = b.pri_mask;
    p.value = value;
    p.alpha_pen = alpha_pen;
    if (b.swap) {
        if (b.pri_dst)
            gfxblit::blit<T, true, true, K, Raw, true>(p);
        else
            gfxblit::blit<T, true, false, K, Raw, true>(p);
    } else {
        if (b.pri_dst)
            gfxblit::blit<T, false, true, K, Raw, true>(p);
        else
            gfxblit::blit<T, false, false, K, Raw, true>(p);
    }
}

// True when the mode was one of those drawn by blit_packed.
template <typename T>
bool draw_packed_inline(const ElementBlit<T> &b, u32 mode, s32 value)
{
    using gfxblit::Kernel;
    switch (mode) {
    case TRANS_PENS: blit_packed<T, Kernel::pens, false>(b, value); return true;
    case TRANS_PENS_RAW: blit_packed<T, Kernel::pens, true>(b, value); return true;
    case TRANS_PEN_TABLE: blit_packed<T, Kernel::pen_table, false>(b, value); return true;
    case TRANS_PEN_TABLE_RAW: blit_packed<T, Kernel::pen_table, true>(b, value); return true;
    case TRANS_BLEND_RAW: blit_packed<T, Kernel::blend, true>(b, value); return true;
    case TRANS_ALPHA_ONE:
        if constexpr (sizeof(T) != 1)
            blit_packed<T, Kernel::alpha_one, false>(b, value & 0xff, (value >> 8) & 0xff);
        return true;
    case TRANS_ALPHA:
        if constexpr (sizeof(T) != 1)
            blit_packed<T, Kernel::alpha, false>(b, value);
        return true;
    default:
        return false;   // 0, 1, 2, 3 and 6 have packed members
    }
}

// Every core: set up, then run the member that the mode and the set's storage select.
template <typename T>
void element_draw(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                  int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                  PixelBitmap *pri_bitmap, u32 pri_mask)
{
    ElementBlit<T> b;
    if (!element_setup<T>(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode,
                          pri_bitmap, pri_mask, &b))
        return;
    ShadowGuard shadows(mode);
    if (b.packed && draw_packed_inline<T>(b, mode, value))
        return;
    if constexpr (sizeof(T) == 1) {
        switch (mode) {
        BLIT_COMMON_MODES(8)
        }
    } else if constexpr (sizeof(T) == 4) {
        blit32_dispatch(b, mode, value);
    } else {
        switch (mode) {
        BLIT_COMMON_MODES(16)
        case TRANS_ALPHA_ONE:
            BLIT_GROUPS(16, alpha_one, b.pen_entries, value & 0xff, (value >> 8) & 0xff);
            break;
        case TRANS_ALPHA:
            BLIT_GROUPS(16, alpha, b.pen_entries, value);
            break;
        }
    }
}

} // namespace

void drawgfx_to8(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                 int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                 PixelBitmap *pri_bitmap, u32 pri_mask)
{
    element_draw<u8>(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                     pri_bitmap, pri_mask);
}

void drawgfx_to16(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                  int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                  PixelBitmap *pri_bitmap, u32 pri_mask)
{
    element_draw<u16>(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                      pri_bitmap, pri_mask);
}

void drawgfx_to32(PixelBitmap *bitmap, const GfxSet *gfx, u32 code, u32 color, int flip_x,
                  int flip_y, int sx, int sy, const ClipRect *clip, u32 mode, s32 value,
                  PixelBitmap *pri_bitmap, u32 pri_mask)
{
    element_draw<u32>(bitmap, gfx, code, color, flip_x, flip_y, sx, sy, clip, mode, value,
                      pri_bitmap, pri_mask);
}
