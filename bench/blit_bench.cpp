// Element blitters: representative members (opaque, transparent pen, priority, packed source,
// alpha, pen table) at 8, 16 and 32 bits, each drawing one 16 x 16 element per iteration.
#include <benchmark/benchmark.h>

#include <vector>

#include "draw/drawgfx.h"
#include "draw/gfxblit.h"

// What the drawing library's objects link against.
MachineInstance *Machine = nullptr;
u16 *shadow_table = nullptr;
// Left null here: the priority benchmarks pass their own map, t.pri, as an argument.
PixelBitmap *priority_bitmap = nullptr;

namespace {

constexpr int kSize = 16;      // element width and height
// Four times the element width, so 48 pixels lie between the end of one drawn row and the start of
// the next.
constexpr int kModulo = 64;    // destination pitch in pixels

// A 16 x 16 element, about half of it transparent pen 0, in one pen per byte and packed forms.
struct Element {
    alignas(16) u8 pixels[kSize * kSize];
    alignas(16) u8 packed[kSize * kSize / 2];
    u32 pens[256];
    Element()
    {
        // A checkerboard of cells 4 wide and 2 high, alternately pen 0 and a varying pen. The & 15
        // keeps pens within four bits, as the packed form needs. Pen 0 also turns up inside the
        // varying cells: x = 5, y = 1 gives 16 & 15 = 0.
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                pixels[y * kSize + x] = (u8)(((x / 4 + y / 2) & 1) ? (x * 3 + y) & 15 : 0);
        // The left pixel of each pair goes in the low four bits: pixels 4 and 5 of the first row
        // are 12 and 15, which pack to 0xFC.
        for (int i = 0; i < kSize * kSize / 2; i++)
            packed[i] = (u8)(pixels[2 * i] | pixels[2 * i + 1] << 4);
        // Repeats the index in the three low bytes, so pen 5 becomes 0x050505 and different pens
        // stay distinct even when cut to 8 or 16 bits.
        for (u32 i = 0; i < 256; i++)
            pens[i] = 0x10101 * i;
    }
};

const Element &element()
{
    // Built on the first call and then shared, so the benchmarks all draw the same pixels and none
    // builds them inside its timed loop.
    static const Element e;
    return e;
}

template <typename P>
struct Target {
    // Made anew for each benchmark run but not cleared between iterations, so a member that reads
    // the destination meets what earlier iterations left there.
    std::vector<P> dst = std::vector<P>(kModulo * kSize);
    std::vector<u8> pri = std::vector<u8>(kModulo * kSize, 0);
};

// One benchmark per member; flip_x from the argument.
#define BLIT_BENCH(NAME, P, CALL)                                                                 \
    void BM_##NAME(benchmark::State &state)                                                       \
    {                                                                                             \
        const Element &e = element();                                                             \
        Target<P> t;                                                                              \
        const int flip = (int)state.range(0);                                                     \
        alpha_tables_init();                                                                      \
        for (auto _ : state) {                                                                    \
            CALL;                                                                                 \
            benchmark::ClobberMemory();                                                           \
        }                                                                                         \
        state.SetItemsProcessed(state.iterations() * kSize * kSize);                              \
    }                                                                                             \
    BENCHMARK(BM_##NAME)->ArgName("flip_x")->Arg(0)->Arg(1)

// The leading arguments shared by the calls. It relies on the names flip and t from the body of
// BLIT_BENCH, so it works only inside CALL. MOD is the source row step in bytes: 16 for pixels, 8
// for packed.
#define COMMON(SRC, MOD) SRC, kSize, kSize, MOD, 0, 0, flip, 0, t.dst.data(), kSize, kSize, kModulo

// P sets the destination's pixel type and has to match the width in the member's name. Each use
// registers two runs, with flip_x 0 and 1.
BLIT_BENCH(gfx_blit8_plain_opaque, u8,
           gfx_blit8_plain_opaque(COMMON(e.pixels, kSize), e.pens));
// The item count is 256 per call whether or not a pixel is pen 0, so rates compare elements drawn,
// not pixels stored.
BLIT_BENCH(gfx_blit8_plain_pen, u8,
           gfx_blit8_plain_pen(COMMON(e.pixels, kSize), e.pens, 0));
// The mask has only bit 31 set, and the priority map starts as all zeros.
BLIT_BENCH(gfx_blit8_pri_pen, u8,
           gfx_blit8_pri_pen(COMMON(e.pixels, kSize), e.pens, t.pri.data(), 0x80000000u, 0));
// Two pixels per byte, so a row of 16 takes kSize / 2 = 8 bytes.
BLIT_BENCH(gfx_blit8_plain_opaque_p4, u8,
           gfx_blit8_plain_opaque_p4(COMMON(e.packed, kSize / 2), e.pens));
BLIT_BENCH(gfx_blit8_plain_pen_p4, u8,
           gfx_blit8_plain_pen_p4(COMMON(e.packed, kSize / 2), e.pens, 0));
BLIT_BENCH(gfx_blit8_swap_pen, u8,
           gfx_blit8_swap_pen(COMMON(e.pixels, kSize), e.pens, 0));

BLIT_BENCH(gfx_blit16_plain_opaque, u16,
           gfx_blit16_plain_opaque(COMMON(e.pixels, kSize), e.pens));
BLIT_BENCH(gfx_blit16_plain_pen, u16,
           gfx_blit16_plain_pen(COMMON(e.pixels, kSize), e.pens, 0));
BLIT_BENCH(gfx_blit16_pri_pen, u16,
           gfx_blit16_pri_pen(COMMON(e.pixels, kSize), e.pens, t.pri.data(), 0x80000000u, 0));
BLIT_BENCH(gfx_blit16_plain_pen_p4, u16,
           gfx_blit16_plain_pen_p4(COMMON(e.packed, kSize / 2), e.pens, 0));
// The tables for blending are set up by alpha_tables_init() before the loop, so their cost is not
// timed.
BLIT_BENCH(gfx_blit16_plain_alpha, u16,
           gfx_blit16_plain_alpha(COMMON(e.pixels, kSize), e.pens, 0));

BLIT_BENCH(gfx_blit32_swap_opaque, u32,
           gfx_blit32_swap_opaque(COMMON(e.pixels, kSize), e.pens));
BLIT_BENCH(gfx_blit32_swap_pen, u32,
           gfx_blit32_swap_pen(COMMON(e.pixels, kSize), e.pens, 0));
BLIT_BENCH(gfx_blit32_swap_pri_pen, u32,
           gfx_blit32_swap_pri_pen(COMMON(e.pixels, kSize), e.pens, t.pri.data(), 0x80000000u, 0));
BLIT_BENCH(gfx_blit32_swap_opaque_p4, u32,
           gfx_blit32_swap_opaque_p4(COMMON(e.packed, kSize / 2), e.pens));
BLIT_BENCH(gfx_blit32_spare22, u32,
           gfx_blit32_spare22(COMMON(e.pixels, kSize), e.pens));
BLIT_BENCH(gfx_blit32_plain_pen, u32,
           gfx_blit32_plain_pen(COMMON(e.pixels, kSize), e.pens, 0));
BLIT_BENCH(gfx_blit32_pri_pen, u32,
           gfx_blit32_pri_pen(COMMON(e.pixels, kSize), e.pens, t.pri.data(), 0x80000000u, 0));
BLIT_BENCH(gfx_blit32_plain_opaque_p4, u32,
           gfx_blit32_plain_opaque_p4(COMMON(e.packed, kSize / 2), e.pens));
BLIT_BENCH(gfx_blit32_plain_alpha, u32,
           gfx_blit32_plain_alpha(COMMON(e.pixels, kSize), e.pens, 0));
BLIT_BENCH(gfx_blit32_spare26, u32,
           gfx_blit32_spare26(COMMON(e.pixels, kSize), e.pens, 0));
// The extra argument, 5, is a value the element does hold: x = 7, y = 0 gives 21 & 15 = 5.
BLIT_BENCH(gfx_blit32_swap_alpha_one, u32,
           gfx_blit32_swap_alpha_one(COMMON(e.pixels, kSize), e.pens, 0, 5));

} // namespace
