// Scanline draw and read (8-, 16- and 32-bit source values, any destination depth): one
// horizontal run of pixels in game coordinates, stored along a bitmap row, a mirrored row or a
// column, as the screen orientation makes of it.
//
// The run is cut to the bitmap: pixels that would fall outside are not drawn (read back as 0).
#include <cstddef>

#include "draw/drawgfx.h"

namespace {

// Where a run lands: first pixel (column, row) of the bitmap and the step per pixel.
struct RunPlace {
    int bx, by;        // bitmap position of the first pixel drawn
    bool along_column; // the run steps through rows (swapped axes)
    bool backwards;    // the run steps to lower columns / rows
    u32 skip;          // pixels of the run cut at its start
    u32 count;         // pixels of the run inside the bitmap
};

// Maps a run given in orientation o onto the bitmap; false when nothing of it lies inside.
bool place_run(const PixelBitmap *bitmap, int x, int y, u32 length, int o, RunPlace *place)
{
    // The limits are taken in game coordinates, so a swapped screen exchanges them: on a bitmap
    // 320 wide and 240 high, x is then cut to 0-239 and y must lie in 0-319.
    const bool swap = (o & ORIENT_SWAP_XY) != 0;
    const s64 game_w = swap ? bitmap->height : bitmap->width;
    const s64 game_h = swap ? bitmap->width : bitmap->height;
    if (length == 0 || y < 0 || y >= game_h)
        return false;
    // The ends are 64-bit so that x plus a large length cannot wrap. With x = -3, length 10 and a
    // game width of 256, first becomes 0 and last is 6, giving skip 3 and count 7.
    s64 first = x, last = (s64)x + length - 1;
    if (first < 0)
        first = 0;
    if (last > game_w - 1)
        last = game_w - 1;
    if (first > last)
        return false;
    place->skip = (u32)(first - x);
    place->count = (u32)(last - first + 1);

    int bx = (int)first, by = y;
    place->along_column = swap;
    place->backwards = false;
    // The exchange comes before the flips because these act on bitmap columns and rows, not on
    // game axes.
    if (swap) {
        const int t = bx;
        bx = by;
        by = t;
    }
    // On a bitmap 256 wide, a first column of 10 becomes 245 and the run goes on to 244. With
    // swapped axes the column is the same for the whole run, so only the start moves and the
    // direction stays.
    if (o & ORIENT_FLIP_X) {
        bx = bitmap->width - 1 - bx;
        if (!swap)
            place->backwards = true;
    }
    // Here the roles are reversed: the row changes along the run only when the axes are swapped,
    // so only then does the flip turn the direction round.
    if (o & ORIENT_FLIP_Y) {
        by = bitmap->height - 1 - by;
        if (swap)
            place->backwards = true;
    }
    place->bx = bx;
    place->by = by;
    return true;
}

template <typename T>
ptrdiff_t pitch_of(const PixelBitmap *bitmap)
{
    // A single row has no second line pointer to measure from. A pitch of 0 does no harm, as a run
    // along a column of such a bitmap holds at most one pixel.
    if (bitmap->height < 2)
        return 0;
    // The distance is counted in pixels of type T, not bytes, and it may be added repeatedly only
    // because the rows are evenly spaced.
    return static_cast<T *>(bitmap->line[1]) - static_cast<T *>(bitmap->line[0]);
}

// Gives +1 or -1 along a row and plus or minus the pitch along a column.
template <typename T>
ptrdiff_t step_of(const PixelBitmap *bitmap, const RunPlace &place)
{
    const ptrdiff_t step = place.along_column ? pitch_of<T>(bitmap) : 1;
    return place.backwards ? -step : step;
}

// The source is read forwards whatever the sign of step; mirroring comes from the destination
// pointers alone. With PENS, the table needs an entry for each value that is drawn, as the index
// is not checked here.
template <typename T, typename S, bool PENS, bool TRANS, bool PRI>
void draw_loop(T *d, ptrdiff_t step, u8 *pd, ptrdiff_t pstep, const S *src, u32 count,
               const u32 *pens, u32 transparent, u8 priority)
{
    for (u32 k = 0; k < count; k++, d += step, pd += PRI ? pstep : 0) {
        const u32 v = src[k];
        // The comparison uses the source value, before the pen lookup. A skipped pixel leaves both
        // its destination and its priority byte as they were.
        if (TRANS && v == transparent)
            continue;
        *d = (T)(PENS ? pens[v] : v);
        if (PRI)
            *pd = priority;
    }
}

// Turns the run-time choices into template arguments: a null pens stores the source values
// themselves, and a transparent of -1 draws every pixel.
template <typename T, typename S, bool PRI>
void draw_run_pri(T *d, ptrdiff_t step, u8 *pd, ptrdiff_t pstep, const S *src, u32 count,
                  const u32 *pens, int transparent, u8 priority)
{
    const u32 tv = (u32)transparent;
    if (pens) {
        if (transparent != -1)
            draw_loop<T, S, true, true, PRI>(d, step, pd, pstep, src, count, pens, tv, priority);
        else
            draw_loop<T, S, true, false, PRI>(d, step, pd, pstep, src, count, pens, tv, priority);
    } else {
        if (transparent != -1)
            draw_loop<T, S, false, true, PRI>(d, step, pd, pstep, src, count, pens, tv, priority);
        else
            draw_loop<T, S, false, false, PRI>(d, step, pd, pstep, src, count, pens, tv, priority);
    }
}

template <typename T, typename S>
void draw_run(PixelBitmap *bitmap, const RunPlace &place, const S *src, const u32 *pens,
              int transparent, bool with_priority, u32 priority)
{
    T *d = static_cast<T *>(bitmap->line[place.by]) + place.bx;
    const ptrdiff_t step = step_of<T>(bitmap, place);
    // Drops the pixels cut at the start, so that the first one read belongs to bx, by.
    src += place.skip;
    // The priority bitmap must cover the destination; without one, pixels are still drawn.
    PixelBitmap *pri = priority_bitmap;
    // The same column and row index both bitmaps, hence the size test. If it fails, the run is
    // drawn and no priority is recorded.
    if (with_priority && pri && pri->depth == 8 && pri->width >= bitmap->width &&
        pri->height >= bitmap->height) {
        u8 *pd = static_cast<u8 *>(pri->line[place.by]) + place.bx;
        // The priority bitmap has its own row pitch and one byte per pixel, so the destination's
        // step can't be reused.
        const ptrdiff_t pstep = step_of<u8>(pri, place);
        draw_run_pri<T, S, true>(d, step, pd, pstep, src, place.count, pens, transparent,
                                 (u8)priority);
    } else {
        draw_run_pri<T, S, false>(d, step, nullptr, 0, src, place.count, pens, transparent, 0);
    }
}

template <typename S>
void scanline_draw_any(PixelBitmap *bitmap, int x, int y, u32 length, const S *src,
                       const u32 *pens, int transparent, int o, bool with_priority, u32 priority)
{
    if (!bitmap || !src)
        return;
    RunPlace place;
    if (!place_run(bitmap, x, y, length, o, &place))
        return;
    // Depth selects the pixel type that line pointers are cast to; any depth other than 8, 15 or
    // 16 is handled as 32-bit pixels.
    switch (bitmap->depth) {
    case 8:
        draw_run<u8, S>(bitmap, place, src, pens, transparent, with_priority, priority);
        break;
    case 15:
    case 16:
        draw_run<u16, S>(bitmap, place, src, pens, transparent, with_priority, priority);
        break;
    default:
        draw_run<u32, S>(bitmap, place, src, pens, transparent, with_priority, priority);
        break;
    }
}

template <typename T, typename S>
void read_run(PixelBitmap *bitmap, const RunPlace &place, S *buffer)
{
    const T *d = static_cast<const T *>(bitmap->line[place.by]) + place.bx;
    const ptrdiff_t step = step_of<T>(bitmap, place);
    // Pixel k of the requested run stays in slot k of the buffer, even when its start was cut.
    buffer += place.skip;
    // A pixel wider than S keeps its low bits: 0x1234 read into bytes gives 0x34.
    for (u32 k = 0; k < place.count; k++, d += step)
        buffer[k] = (S)*d;
}

template <typename S>
void scanline_read_any(PixelBitmap *bitmap, int x, int y, u32 length, S *buffer)
{
    // Without a bitmap the buffer is left untouched, unlike a run that misses the bitmap, which is
    // zeroed.
    if (!bitmap || !buffer)
        return;
    RunPlace place;
    const int o = Machine ? Machine->orientation : 0;
    if (!place_run(bitmap, x, y, length, o, &place)) {
        for (u32 k = 0; k < length; k++)
            buffer[k] = 0;
        return;
    }
    for (u32 k = 0; k < place.skip; k++)
        buffer[k] = 0;
    // Clears the tail: x = 250 with length 10 on a game width of 256 reads six pixels and zeroes
    // entries 6 to 9.
    for (u32 k = place.skip + place.count; k < length; k++)
        buffer[k] = 0;
    switch (bitmap->depth) {
    case 8: read_run<u8, S>(bitmap, place, buffer); break;
    case 15:
    case 16: read_run<u16, S>(bitmap, place, buffer); break;
    default: read_run<u32, S>(bitmap, place, buffer); break;
    }
}

int screen_orientation(void)
{
    return Machine ? Machine->orientation : 0;
}

} // namespace

void scanline_draw8(PixelBitmap *bitmap, int x, int y, u32 length, const u8 *source_run,
                    const u32 *run_pens, int transparent)
{
    scanline_draw_any<u8>(bitmap, x, y, length, source_run, run_pens, transparent,
                          screen_orientation(), false, 0);
}

void scanline_draw16(PixelBitmap *bitmap, int x, int y, u32 length, const u16 *source_run,
                     const u32 *run_pens, int transparent)
{
    scanline_draw_any<u16>(bitmap, x, y, length, source_run, run_pens, transparent,
                           screen_orientation(), false, 0);
}

void scanline_draw_pri8(PixelBitmap *bitmap, int x, int y, u32 length, const u8 *source_run,
                        const u32 *run_pens, int transparent, int run_orientation, u32 priority)
{
    // The orientations combine flag by flag, so a flip set in both cancels out. The result places
    // the whole run, not just its pixel order: a lone X flip puts x = 0 at the last column.
    scanline_draw_any<u8>(bitmap, x, y, length, source_run, run_pens, transparent,
                          (run_orientation ^ screen_orientation()) & 7, true, priority);
}

void scanline_draw_pri16(PixelBitmap *bitmap, int x, int y, u32 length, const u16 *source_run,
                         const u32 *run_pens, int transparent, int run_orientation,
                         u32 priority)
{
    scanline_draw_any<u16>(bitmap, x, y, length, source_run, run_pens, transparent,
                           (run_orientation ^ screen_orientation()) & 7, true, priority);
}

// Visits the same pixels as scanline_draw8 does for equal x, y and length.
void scanline_read8(PixelBitmap *bitmap, int x, int y, u32 length, u8 *buffer)
{
    scanline_read_any<u8>(bitmap, x, y, length, buffer);
}

void scanline_read16(PixelBitmap *bitmap, int x, int y, u32 length, u16 *buffer)
{
    scanline_read_any<u16>(bitmap, x, y, length, buffer);
}

void scanline_draw32(PixelBitmap *bitmap, int x, int y, u32 length, const u32 *source_run,
                     const u32 *run_pens, int transparent)
{
    scanline_draw_any<u32>(bitmap, x, y, length, source_run, run_pens, transparent,
                           screen_orientation(), false, 0);
}

void scanline_draw_pri32(PixelBitmap *bitmap, int x, int y, u32 length, const u32 *source_run,
                         const u32 *run_pens, int transparent, int run_orientation,
                         u32 priority)
{
    scanline_draw_any<u32>(bitmap, x, y, length, source_run, run_pens, transparent,
                           (run_orientation ^ screen_orientation()) & 7, true, priority);
}

void scanline_read32(PixelBitmap *bitmap, int x, int y, u32 length, u32 *buffer)
{
    scanline_read_any<u32>(bitmap, x, y, length, buffer);
}
