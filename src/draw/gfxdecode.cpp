// Graphics decoding: turns bit-plane graphics described by a GfxSetLayout into GfxSets holding
// one pen per byte, in the screen bitmap's axis order; plus the drawing library's shared tables.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "draw/drawgfx.h"

// Converts planar tile graphics into one-byte-per-pixel elements and defines the drawing tables. A
// layout whose total or offsets are written as fractions of a region has to pass through
// gfx_layout_resolve first, because the decoder uses those fields as plain numbers. gfx_decode
// then allocates a set and runs gfx_decode_char on each element, which can also be called again
// later to refresh a single element. Both read Machine's orientation, so it must not change
// between creating a set and redecoding into it.
u8 draw_mode_table[256];

// Indexed by level, then by channel value; 257 rows let level 256 mean full strength.
u8 alpha_table[257][256];
const u8 *alpha_source_row;
const u8 *alpha_dest_row;

void alpha_tables_init(void)
{
    // Level 256 reproduces v exactly and level 0 gives 0; level 128 turns 255 into 127, as the
    // shift rounds down.
    for (int level = 0; level <= 256; level++)
        for (int v = 0; v < 256; v++)
            alpha_table[level][v] = (u8)((level * v) >> 8);
    // The starting rows make the source full strength and the destination contribute nothing.
    alpha_source_row = alpha_table[256];
    alpha_dest_row = alpha_table[0];
}

static int layout_sizes_ok(const GfxSetLayout *layout)
{
    return layout->width >= 1 && layout->width <= MAX_GFX_SIZE && layout->height >= 1 &&
           layout->height <= MAX_GFX_SIZE && layout->planes >= 1 &&
           layout->planes <= MAX_GFX_PLANES;
}

// n * R / d + offset, in unsigned 32-bit arithmetic; false for a zero denominator.
static bool resolve_offset(u32 value, u32 region_bits, u32 *out)
{
    if (!IS_REGION_FRACTION(value)) {
        *out = value;
        return true;
    }
    const u32 d = REGION_FRACTION_DEN(value);
    if (d == 0)
        return false;
    *out = REGION_FRACTION_NUM(value) * region_bits / d + REGION_FRACTION_OFFSET(value);
    return true;
}

// Returns 0 on success and 1 on failure. Results are built in a copy, so a failure halfway leaves
// the caller's layout unchanged.
int gfx_layout_resolve(GfxSetLayout *layout, u32 region_length)
{
    if (!layout || !layout_sizes_ok(layout))
        return 1;
    const u32 region_bits = region_length * 8;
    GfxSetLayout resolved = *layout;

    if (IS_REGION_FRACTION(layout->total)) {
        const u32 d = REGION_FRACTION_DEN(layout->total);
        // The stride is a divisor below, so zero is refused, but only when total is a fraction.
        if (d == 0 || layout->element_stride == 0)
            return 1;
        // Whole elements in the region, scaled by the fraction: 4096 bytes are 32768 bits, which
        // at a stride of 64 make 512 elements, so 1/2 yields 256.
        resolved.total = (region_bits / layout->element_stride) * REGION_FRACTION_NUM(layout->total) / d;
    }
    for (int p = 0; p < MAX_GFX_PLANES; p++)
        if (!resolve_offset(layout->plane_offset[p], region_bits, &resolved.plane_offset[p]))
            return 1;
    // Entries beyond the layout's width and height are resolved too, so a zero denominator in an
    // unused one still fails the call.
    for (int i = 0; i < MAX_GFX_SIZE; i++) {
        if (!resolve_offset(layout->x_offset[i], region_bits, &resolved.x_offset[i]))
            return 1;
        if (!resolve_offset(layout->y_offset[i], region_bits, &resolved.y_offset[i]))
            return 1;
    }
    *layout = resolved;
    return 0;
}

u64 gfx_layout_source_bits(const GfxSetLayout *layout)
{
    if (!layout || layout->total == 0 || !layout_sizes_ok(layout))
        return 0;
    u64 max_plane = 0, max_x = 0, max_y = 0;
    for (int p = 0; p < layout->planes; p++)
        if (layout->plane_offset[p] > max_plane)
            max_plane = layout->plane_offset[p];
    for (int x = 0; x < layout->width; x++)
        if (layout->x_offset[x] > max_x)
            max_x = layout->x_offset[x];
    for (int y = 0; y < layout->height; y++)
        if (layout->y_offset[y] > max_y)
            max_y = layout->y_offset[y];
    // Highest bit index read, plus one. With total 2, stride 64 and largest offsets 0, 7 and 56,
    // that is 64 + 63 + 1 = 128 bits, or 16 bytes.
    return (u64)(layout->total - 1) * layout->element_stride + max_plane + max_x + max_y + 1;
}

static inline int source_bit(const u8 *source, u64 bit)
{
    // Bit 0 is the top bit of byte 0; bit 10 is in byte 1, shifted right by 5.
    return (source[bit >> 3] >> (7 - (bit & 7))) & 1;
}

static int screen_swaps_axes(void)
{
    return Machine && (Machine->orientation & ORIENT_SWAP_XY);
}

void gfx_decode_char(GfxSet *set, u32 element, const u8 *source, const GfxSetLayout *layout)
{
    if (!set || !source || !layout || element >= set->element_count || !layout_sizes_ok(layout))
        return;

    const u32 *xt = layout->x_offset;
    const u32 *yt = layout->y_offset;
    if (screen_swaps_axes())
        std::swap(xt, yt);
    // A second swap undoes the first, so a flagged set on a swapped screen reads its offsets in
    // layout order.
    if (set->flags & GFXSET_SWAPXY)
        std::swap(xt, yt);

    // Stored sizes never exceed the layout's tables.
    const int width = set->width < MAX_GFX_SIZE ? set->width : MAX_GFX_SIZE;
    const int height = set->height < MAX_GFX_SIZE ? set->height : MAX_GFX_SIZE;
    const bool packed = (set->flags & GFXSET_PACKED) != 0;

    u8 *const elem = set->pixels + (size_t)element * set->element_stride;
    // Planes are ORed in below, so bits from an earlier decode would survive without this clear.
    std::memset(elem, 0, set->element_stride);

    const u64 base = (u64)element * layout->element_stride;
    for (int p = 0; p < layout->planes; p++) {
        // Plane 0 supplies the pen's most significant bit: with 4 planes the masks run 8, 4, 2, 1.
        const u8 m = (u8)(1u << (layout->planes - 1 - p));
        const u64 ps = base + layout->plane_offset[p];
        for (int y = height - 1; y >= 0; y--) {
            const u64 rs = ps + yt[y];
            u8 *row = elem + (size_t)y * set->row_stride;
            if (!packed) {
                for (int x = width - 1; x >= 0; x--)
                    if (source_bit(source, rs + xt[x]))
                        row[x] |= m;
            } else {
                // Two pixels share a byte, the even one in the low nibble and the odd one in the
                // high nibble.
                for (int j = width / 2 - 1; j >= 0; j--) {
                    if (source_bit(source, rs + xt[2 * j + 1]))
                        row[j] |= (u8)(m << 4);
                    if (source_bit(source, rs + xt[2 * j]))
                        row[j] |= m;
                }
            }
        }
    }

    // Rebuilds the mask of pens present, one bit per pen: an element using only pens 0 and 3 gets
    // 9.
    if (set->pens_used) {
        u32 mask = 0;
        for (int y = 0; y < height; y++) {
            const u8 *row = elem + (size_t)y * set->row_stride;
            if (!packed) {
                for (int x = 0; x < width; x++)
                    mask |= 1u << (row[x] & 31);
            } else {
                for (int j = 0; j < width / 2; j++)
                    mask |= (1u << (row[j] & 0x0f)) | (1u << (row[j] >> 4));
            }
        }
        set->pens_used[element] = mask;
    }
}

GfxSet *gfx_decode(const u8 *source, const GfxSetLayout *layout)
{
    if (!layout || !layout_sizes_ok(layout))
        return nullptr;
    GfxSet *set = static_cast<GfxSet *>(std::calloc(1, sizeof(GfxSet)));
    if (!set)
        return nullptr;

    // Must agree with the offset swap in gfx_decode_char: on a swapped screen a 16x8 layout is
    // stored as 8 wide and 16 high.
    if (screen_swaps_axes()) {
        set->width = layout->height;
        set->height = layout->width;
    } else {
        set->width = layout->width;
        set->height = layout->height;
    }
    set->row_stride = set->width;
    set->element_stride = set->width * set->height;

    const size_t bytes = (size_t)set->element_stride * layout->total;
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    set->pixels = static_cast<u8 *>(std::malloc(bytes ? bytes : 1));
    if (!set->pixels) {
        std::free(set);
        return nullptr;
    }
    set->element_count = layout->total;
    set->colors_per_code = 1 << layout->planes;
    set->pens_used = nullptr;
    // A 32-bit mask covers at most 32 pens, so sets of more than 5 planes have no pens_used; if
    // this allocation fails, decoding simply goes on without masks.
    if (set->colors_per_code <= 32)
        set->pens_used = static_cast<u32 *>(
            std::malloc((layout->total ? layout->total : 1) * sizeof(u32)));

    if (source)
        for (u32 n = 0; n < layout->total; n++)
            gfx_decode_char(set, n, source, layout);
    else {
        // No source bytes: blank elements (pen 0 only).
        std::memset(set->pixels, 0, bytes);
        if (set->pens_used)
            for (u32 n = 0; n < layout->total; n++)
                set->pens_used[n] = 1;
    }
    return set;
}

// Accepts null. The set owns both buffers, so they are released before the struct that points to
// them.
void gfx_free(GfxSet *set)
{
    if (!set)
        return;
    std::free(set->pens_used);
    std::free(set->pixels);
    std::free(set);
}
