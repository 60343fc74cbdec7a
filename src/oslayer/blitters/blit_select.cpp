// Blitter selection: from a BlitRequest to the blit globals and one routine of blit_table.
#include "oslayer/blitters/blit_select.h"

#include <cstddef>
#include <cstdio>

#include "oslayer/screen.h"

// Turns a described copy into one call of a generated routine. Those routines take no arguments,
// so run_blitter first puts addresses, pitches, sizes, lookup and dirty grid into the shared blit
// globals, then indexes blit_table and calls what it finds. choose_blit_lookup works apart from
// that and rebuilds the shared palette_lookup8 on each call for an 8-bit source on a deeper
// display, so colour changes show up only after it runs again.
u8 display_colour_table[256][4];
int blit_table_report_pending = 1;

static int bytes_per_pixel(int depth) { return (depth + 7) / 8; }

int run_blitter(const BlitRequest &request, int update_all)
{
    const int a = bytes_per_pixel(request.src_depth) - 1;
    const int b = bytes_per_pixel(request.dst_depth) - 1;
    const int x = request.dst_xscale - 1;
    const int y = request.dst_yscale - 1;
    const int e = request.dst_scanlines == 0 ? 0 : (update_all ? 2 : 1);
    const int f = (request.dirty_map != nullptr && !update_all) ? 1 : 0;

    // Widening to ptrdiff_t before multiplying keeps large offsets from overflowing int; a + 1 and
    // b + 1 are the bytes per pixel again.
    blit_src = static_cast<const u8 *>(request.src_bits) +
               static_cast<ptrdiff_t>(request.src_yoffset) * request.src_pitch +
               static_cast<ptrdiff_t>(request.src_xoffset) * (a + 1);
    blit_srcpitch = request.src_pitch;
    blit_dst = static_cast<u8 *>(request.dst_bits) +
               static_cast<ptrdiff_t>(request.dst_yoffset) * request.dst_pitch +
               static_cast<ptrdiff_t>(request.dst_xoffset) * (b + 1);
    blit_dstpitch = request.dst_pitch;
    blit_width = request.src_width;
    blit_height = request.src_height;
    blit_lookup = request.src_lookup;
    blit_dirtymap = request.dirty_map;
    blit_dirtystride = request.dirty_stride;

    // Indexes outside the table (a 24-bit source, a scale of 0 or above 4) are empty slots too.
    BlitRoutine routine = nullptr;
    // The six indexes flatten with strides 384, 96, 24, 6, 2 and 1. An unscaled-width,
    // double-height copy from 8 to 16 bits without effects gives a=0, b=1, x=0, y=1, so slot 96 +
    // 6 = 102.
    if (a >= 0 && a <= 3 && b >= 0 && b <= 3 && x >= 0 && x <= 3 && y >= 0 && y <= 3)
        routine = blit_table[384 * a + 96 * b + 24 * x + 6 * y + 2 * e + f];
    if (routine) {
        routine();
        return 1;
    }
    if (blit_table_report_pending)
        std::fprintf(stderr, "blit_table[%d][%d][%d][%d][%d][%d]\n", a, b, x, y, e, f);
    blit_table_report_pending = 0;
    return 0;
}

const u32 *choose_blit_lookup(const BlitRequest &request)
{
    if (request.dst_depth == 8)
        return nullptr;
    const int dst_bytes = bytes_per_pixel(request.dst_depth);
    if (request.src_depth == 8) {
        const ChannelShifts &s = channel_shifts;
        for (int i = 0; i < 256; i++) {
            const u32 r = display_colour_table[i][2];
            const u32 g = display_colour_table[i][1];
            const u32 bl = display_colour_table[i][0];
            if (dst_bytes == 2) {
                // A 15-bit display takes 16-bit entries as well: both are two bytes a pixel.
                const u32 v = (((r >> s.red_loss) << s.red_pos16) |
                               ((g >> s.green_loss) << s.green_pos16) |
                               ((bl >> s.blue_loss) << s.blue_pos16)) & 0xffff;
                // The entry is repeated in both halves, so 0x1234 is stored as 0x12341234.
                palette_lookup8[i] = v | (v << 16);
            } else {
                palette_lookup8[i] = (r << s.red_pos32) | (g << s.green_pos32) | (bl << s.blue_pos32);
            }
        }
        return palette_lookup8;
    }
    if (bytes_per_pixel(request.src_depth) == 2)
        return dst_bytes == 2 ? pen_lookup16 : pen_lookup32;
    return nullptr;
}
