// Hot paths of the drawing cores: bitmap copies, scanline draws and element draws, and the
// public element call beside the bare blitter member it ends in.
#include <benchmark/benchmark.h>

#include "side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <type_traits>
#include <vector>

#include "core/cpuintrf.h"
#include "draw/drawgfx.h"
#include "draw/gfxblit.h"
#include "oslayer/bitmap.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"
#include "core/run.h"

// Services the drawing code calls, reduced to nothing.
static MachineInstance bench_machine;
static MachineConfig bench_config;
MachineInstance *Machine = &bench_machine;
u16 *shadow_table = nullptr;
// Null except while BM_element runs, which points it at a bitmap of its own for the priority draws
// and clears it again before that bitmap is released.
PixelBitmap *priority_bitmap = nullptr;
void ui_popup_text(const char *, ...) {}
void error_log_printf(const char *, ...) {}
void osd_mark_dirty_blocks(int, int, int, int) {}
int direct_rgb_active = 0;
int frame_number(void) { return 0; }

namespace {

// Owns one bitmap for the length of a scope. The benchmarks hand on only the inner pointer b; a
// copy of the struct would release the same bitmap twice.
struct Bitmap {
    PixelBitmap *b;
    Bitmap(int w, int h, int d) : b(osd_alloc_bitmap(w, h, d)) {}
    ~Bitmap() { osd_release_bitmap(b); }
};

// Fills 8- and 16-bit bitmaps only: any depth other than 8 is written as u16.
void fill_pattern(PixelBitmap *b)
{
    for (int y = 0; y < b->height; y++)
        for (int x = 0; x < b->width; x++) {
            // The second factor is 1 only where x and y differ in parity, and there x * 7 + y * 13
            // is odd, so the pen is an odd number from 1 to 15 and never 0 by chance. (1, 0) gives
            // 7, (2, 1) gives 27 & 15 = 11, and (1, 1) gives 4 * 0 = 0.
            const u32 v = ((x * 7 + y * 13) & 15) * ((x ^ y) & 1);   // half of it pen 0
            if (b->depth == 8)
                static_cast<u8 *>(b->line[y])[x] = (u8)v;
            else
                static_cast<u16 *>(b->line[y])[x] = (u16)v;
        }
}

void BM_copybitmap(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    const u32 mode = (u32)state.range(1);
    const int flip = (int)state.range(2);
    bench_machine.config = &bench_config;
    // Source and destination share the depth, so no run converts between pixel sizes.
    Bitmap src(256, 256, depth), dest(256, 256, depth);
    fill_pattern(src.b);
    for (auto _ : state) {
        if (depth == 8)
            copybitmap_to8(dest.b, src.b, flip, 0, 0, 0, nullptr, mode, 0);
        else
            copybitmap_to16(dest.b, src.b, flip, 0, 0, 0, nullptr, mode, 0);
        // Makes the compiler assume that the bitmap's memory is read here, so the stores of one
        // pass cannot be dropped because the next pass overwrites them.
        benchmark::ClobberMemory();
    }
    // Items are pixels here, 65536 for each full copy.
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_copybitmap)
    ->ArgNames({"depth", "mode", "flip_x"})
    ->Args({8, TRANS_OPAQUE_RAW, 0})
    ->Args({8, TRANS_OPAQUE_RAW, 1})
    ->Args({8, TRANS_PEN_RAW, 0})
    ->Args({8, TRANS_BLEND_RAW, 0})
    ->Args({16, TRANS_OPAQUE_RAW, 0})
    ->Args({16, TRANS_PEN_RAW, 0});

void BM_copyrozbitmap(benchmark::State &state)
{
    const int rotate = (int)state.range(0);
    const int wrap = (int)state.range(1);
    bench_machine.config = &bench_config;
    // bench_machine is shared by the benchmarks of this program, so the orientation is set here
    // and not taken as some earlier benchmark left it.
    bench_machine.orientation = 0;
    Bitmap src(256, 256, 8), dest(256, 256, 8);
    fill_pattern(src.b);
    for (auto _ : state) {
        // rotate switches on only the two cross steps, equal and of opposite sign (0x1000 and
        // -0x1000). The start position and the two 0xF000 steps stay the same, so the {0, 0} and
        // {1, 0} results differ by the cost of the cross steps alone.
        copyrozbitmap_to8(dest.b, src.b, 0x10000, 0x8000, 0xF000, rotate ? 0x1000 : 0,
                          rotate ? -0x1000 : 0, 0xF000, wrap, nullptr, TRANS_PEN, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_copyrozbitmap)->ArgNames({"rotate", "wrap"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Dozerod's use: 256 pixels through the palette bank's pens, no transparency.
void BM_scanline_draw8(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    bench_machine.config = &bench_config;
    bench_machine.orientation = (int)state.range(1);
    Bitmap dest(256, 256, depth);
    std::vector<u8> run(256);
    std::vector<u32> pens(256);
    for (int i = 0; i < 256; i++) {
        // 5 is odd, so i * 5 modulo 256 takes every byte value once: each line looks up all 256
        // pens, out of order. For example i = 52 gives 260, stored as 4, whose pen is 0x104.
        run[i] = (u8)(i * 5);
        pens[i] = 0x100 + i;
    }
    int y = 0;
    for (auto _ : state) {
        // The bitmap is square, so a run of 256 pixels fits for every y, with the axes swapped
        // too. The last argument, -1, equals no byte value, so no pen is left out.
        scanline_draw8(dest.b, 0, y, 256, run.data(), pens.data(), -1);
        y = (y + 1) & 255;
        benchmark::ClobberMemory();
    }
    // Put back because BM_copybitmap uses the same machine without setting an orientation itself.
    bench_machine.orientation = 0;
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_scanline_draw8)
    ->ArgNames({"depth", "orientation"})
    ->Args({8, 0})
    ->Args({8, ORIENT_SWAP_XY | ORIENT_FLIP_X})
    ->Args({16, 0})
    ->Args({32, 0});

// Element draws through the core and the blitter family: 16 x 16 elements over a 256 x 256
// bitmap, partly clipped at the edges.
void BM_drawgfx(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    const u32 mode = (u32)state.range(1);
    bench_machine.config = &bench_config;
    bench_machine.orientation = 0;
    // Offsets and strides are in bits. Four planes in neighbouring bits make a pixel 4 bits wide,
    // a row 16 * 4 = 64 bits and an element 16 * 64 = 1024 bits, which is 128 bytes; hence 64 *
    // 128 bytes of rom for the 64 elements.
    GfxSetLayout layout{};
    layout.width = 16;
    layout.height = 16;
    layout.total = 64;
    layout.planes = 4;
    for (int p = 0; p < 4; p++)
        layout.plane_offset[p] = p;
    for (int i = 0; i < 16; i++) {
        layout.x_offset[i] = i * 4;
        layout.y_offset[i] = i * 64;
    }
    layout.element_stride = 1024;
    std::vector<u8> rom(64 * 128);
    // i >> 3 is the number of the 8-byte row. With i * 37 alone the bytes would repeat after 256,
    // two elements; the row term stretches this to 2048 bytes, 16 elements.
    for (size_t i = 0; i < rom.size(); i++)
        rom[i] = (u8)(i * 37 + (i >> 3));
    GfxSet *gfx = gfx_decode(rom.data(), &layout);
    std::vector<u32> colortable(16 * 16);
    for (size_t i = 0; i < colortable.size(); i++)
        colortable[i] = (u32)i;
    // The set is pointed at the local vector, which therefore has to live until the last draw. 16
    // codes of 16 pens fill its 256 entries.
    gfx->colortable = colortable.data();
    gfx->color_code_count = 16;
    Bitmap dest(256, 256, depth);
    u32 n = 0;
    for (auto _ : state) {
        // Both coordinates run from -8 to 263, and as 29 and 53 share no factor with 272 each
        // takes all 272 values before it repeats. n = 0 gives (-8, -8), where only an 8 x 8 corner
        // shows; n = 9 gives sx = 253, where three columns are left. From 256 on the element lies
        // wholly outside.
        const int sx = (int)(n * 29 % 272) - 8, sy = (int)(n * 53 % 272) - 8;
        if (depth == 8)
            drawgfx_to8(dest.b, gfx, n & 63, n & 15, n & 1, n & 2, sx, sy, nullptr, mode, 0,
                        nullptr, 0);
        else
            drawgfx_to16(dest.b, gfx, n & 63, n & 15, n & 1, n & 2, sx, sy, nullptr, mode, 0,
                         nullptr, 0);
        n++;
        benchmark::ClobberMemory();
    }
    gfx_free(gfx);
    // Counts 256 pixels for each element, the clipped ones included, so the rate is of pixels
    // asked for and not of pixels written.
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_drawgfx)
    ->ArgNames({"depth", "mode"})
    ->Args({8, TRANS_OPAQUE})
    ->Args({8, TRANS_PEN})
    ->Args({16, TRANS_OPAQUE})
    ->Args({16, TRANS_PEN});

// drawgfx / pdrawgfx of 16 x 16 elements against the bare member that draws the same element:
// the difference is the public call's overhead (wraps, alpha and pens-used checks, orientation,
// clipping, dispatch). Elements lie wholly inside a 256 x 256 bitmap, about half of each is the
// transparent pen 0, and both forms visit the same positions.
enum class ElementKind { opaque, transparent, priority };

// A set built by hand with one byte per pixel, without gfx_decode. The set points into the vectors
// of the same object, so the object must stay in place: the set in a copy would still point at the
// first object's vectors.
struct ElementBench {
    GfxSet set{};
    std::vector<u8> pixels = std::vector<u8>(64 * 256);
    std::vector<u32> used = std::vector<u32>(64);
    std::vector<u32> colortable = std::vector<u32>(16 * 16);
    ElementBench()
    {
        for (int n = 0; n < 64; n++)
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++) {
                    // Blocks of 4 x 2 pixels alternate between pen 0 and pens 1 to 15, and n swaps
                    // the two from one element to the next. In element 0, row 0, x = 0 gives pen 0
                    // and x = 4 gives 12 % 15 + 1 = 13.
                    const u8 p = (u8)((((x / 4 + y / 2 + n) & 1) ? (x * 3 + y + n) % 15 + 1 : 0));
                    pixels[n * 256 + y * 16 + x] = p;
                    // Bit p is set when pen p occurs in the element. The mask has to agree with
                    // the pixels, since the public draw calls consult it and the bare members are
                    // not given it.
                    used[n] |= 1u << p;
                }
        // Entry i repeats i in its three low bytes, so it is a distinct value at 32 bits and in
        // its low byte alone. Colour 1, pen 2 is entry 18, 0x00121212.
        for (size_t i = 0; i < colortable.size(); i++)
            colortable[i] = 0x00010101u * (u32)i;
        set.width = set.height = 16;
        set.element_count = 64;
        set.colors_per_code = 16;
        set.colortable = colortable.data();
        set.color_code_count = 16;
        set.pens_used = used.data();
        set.pixels = pixels.data();
        set.row_stride = 16;
        set.element_stride = 256;
    }
};

template <int Depth, ElementKind Kind, bool Public>
void BM_element(benchmark::State &state)
{
    using P = std::conditional_t<Depth == 8, u8, u32>;
    bench_config = MachineConfig{};
    bench_machine.config = &bench_config;
    bench_machine.orientation = 0;
    // The variants of both depths share bench_machine, so each sets its own depth, and does so
    // before pixel_functions_select().
    bench_machine.color_depth = Depth;
    pixel_functions_select();
    // Built once for each template instance and kept, as the library may call the function several
    // times while it settles the iteration count.
    static ElementBench e;
    Bitmap dest(256, 256, Depth), pri(256, 256, 8);
    priority_bitmap = pri.b;
    // The row distance in pixels, not bytes, because the pointers are subtracted as P. Taking it
    // from two line pointers counts any padding between rows, which the width of 256 would miss.
    const s32 modulo = (s32)(static_cast<P *>(dest.b->line[1]) - static_cast<P *>(dest.b->line[0]));
    const u32 mode = Kind == ElementKind::opaque ? TRANS_OPAQUE : TRANS_PEN;
    u32 n = 0;
    for (auto _ : state) {
        // Both coordinates stay within 0 to 239, so the far edge is at most 239 + 16 = 255 + 1 and
        // nothing is clipped. The bare members rely on this, as they get a raw destination
        // pointer.
        const int x = (int)(n * 29 % 240), y = (int)(n * 53 % 240);
        const u32 code = n & 63, colour = n & 15;
        if constexpr (Public) {
            if constexpr (Kind == ElementKind::priority)
                pdrawgfx(dest.b, &e.set, code, colour, 0, 0, x, y, nullptr, mode, 0, 0);
            else
                drawgfx(dest.b, &e.set, code, colour, 0, 0, x, y, nullptr, mode, 0);
        } else {
            // Works out by hand what the public call derives from the set: 256 is its
            // element_stride and 16 its colors_per_code. Both must change together with
            // ElementBench.
            const u8 *src = e.set.pixels + code * 256;
            const u32 *pens = e.set.colortable + colour * 16;
            P *d = static_cast<P *>(dest.b->line[y]) + x;
            u8 *pd = static_cast<u8 *>(pri.b->line[y]) + x;
            // The branch has to be if constexpr: d is a u8 or a u32 pointer depending on Depth,
            // and the members of the other depth must not be compiled against it.
            if constexpr (Depth == 8) {
                if constexpr (Kind == ElementKind::opaque)
                    gfx_blit8_plain_opaque(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens);
                else if constexpr (Kind == ElementKind::transparent)
                    gfx_blit8_plain_pen(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens, 0);
                else
                    gfx_blit8_pri_pen(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens, pd,
                                      0x80000000u, 0);
            } else {
                // The opaque straight combination has no member of the plain group: its
                // out-of-line copy is the template instance the 32-bit core runs.
                if constexpr (Kind == ElementKind::opaque)
                    gfx_blit32_spare22(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens);
                else if constexpr (Kind == ElementKind::transparent)
                    gfx_blit32_plain_pen(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens, 0);
                else
                    gfx_blit32_pri_pen(src, 16, 16, 16, 0, 0, 0, 0, d, 16, 16, modulo, pens, pd,
                                       0x80000000u, 0);
            }
        }
        n++;
        benchmark::ClobberMemory();
    }
    // pri is released when the function returns, so the global must not go on pointing at it.
    priority_bitmap = nullptr;
    state.SetItemsProcessed(state.iterations());   // elements
}

BENCHMARK(BM_element<8, ElementKind::opaque, true>)->Name("element/8/opaque/drawgfx");
BENCHMARK(BM_element<8, ElementKind::opaque, false>)->Name("element/8/opaque/member");
BENCHMARK(BM_element<8, ElementKind::transparent, true>)->Name("element/8/transparent/drawgfx");
BENCHMARK(BM_element<8, ElementKind::transparent, false>)->Name("element/8/transparent/member");
BENCHMARK(BM_element<8, ElementKind::priority, true>)->Name("element/8/priority/pdrawgfx");
BENCHMARK(BM_element<8, ElementKind::priority, false>)->Name("element/8/priority/member");
BENCHMARK(BM_element<32, ElementKind::opaque, true>)->Name("element/32/opaque/drawgfx");
BENCHMARK(BM_element<32, ElementKind::opaque, false>)->Name("element/32/opaque/member");
BENCHMARK(BM_element<32, ElementKind::transparent, true>)->Name("element/32/transparent/drawgfx");
BENCHMARK(BM_element<32, ElementKind::transparent, false>)->Name("element/32/transparent/member");
BENCHMARK(BM_element<32, ElementKind::priority, true>)->Name("element/32/priority/pdrawgfx");
BENCHMARK(BM_element<32, ElementKind::priority, false>)->Name("element/32/priority/member");

// Packed sets in the modes without a packed member (4, 7, 10, 12): the element core drawing the
// packed set beside the same pens stored one per byte, 16 x 16 elements wholly inside a 256 x 256
// bitmap. vs_unpacked = time of the unpacked draw / time of the packed draw, measured in the
// same run.
struct PackedBench : ElementBench {
    GfxSet packed{};
    // Padding behind the last element, so that a core reading packed rows as bytes stays inside.
    std::vector<u8> nibbles = std::vector<u8>(64 * 128 + 256);
    PackedBench()
    {
        // Two pixels share a byte, the left one in the low half; pens reach at most 15, so four
        // bits hold them. The base constructor has already filled pixels. In element 0, row 0,
        // pixels 4 and 5 are pens 13 and 1, which makes byte 2 equal to 0x1D.
        for (size_t i = 0; i < 64 * 128; i++)
            nibbles[i] = (u8)(pixels[2 * i] | pixels[2 * i + 1] << 4);
        // Copies the size, the colour table and the pens-used masks, so both sets describe the
        // same picture; only the flag, the pixel pointer and the strides, halved to 8 and 128
        // bytes, differ.
        packed = set;
        packed.flags = GFXSET_PACKED;
        packed.pixels = nibbles.data();
        packed.row_stride = 8;
        packed.element_stride = 128;
    }
};

void BM_element_packed(benchmark::State &state)
{
    const int depth = (int)state.range(0);
    const u32 mode = (u32)state.range(1);
    bench_config = MachineConfig{};
    bench_machine.config = &bench_config;
    bench_machine.orientation = 0;
    alpha_tables_init();
    // Gives the pen table mode the same rule as the other modes here, pen 0 left out and the rest
    // drawn, so that all of them draw the same pixels.
    for (int i = 0; i < 256; i++)
        draw_mode_table[i] = i ? DRAW_MODE_DRAW : DRAW_MODE_SKIP;
    static PackedBench e;
    Bitmap dest(256, 256, depth);
    // TRANS_PENS takes a bit mask, so pen 0 is 1 << 0 = 1; the other modes get 0.
    const s32 value = mode == TRANS_PENS ? 1 : 0;   // pen 0 transparent
    u32 n = 0;
    auto draw = [&](const GfxSet *g) {
        const int x = (int)(n * 29 % 240), y = (int)(n * 53 % 240);
        const u32 code = n & 63, colour = n & 15;
        // Changes after every 64 draws, so all 64 codes are drawn unflipped and then all flipped.
        const int flip = (int)(n >> 6) & 1;
        if (depth == 8)
            drawgfx_to8(dest.b, g, code, colour, flip, 0, x, y, nullptr, mode, value, nullptr, 0);
        else
            drawgfx_to32(dest.b, g, code, colour, flip, 0, x, y, nullptr, mode, value, nullptr, 0);
        n++;
    };
    for (auto _ : state) {
        draw(&e.packed);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());   // elements
    // Runs after the timed loop, so it adds nothing to the benchmark's own time. A value above 1
    // means that the packed draw is the faster one.
    state.counters["vs_unpacked"] = time_ratio([&] { draw(&e.packed); }, [&] { draw(&e.set); }, 9);
}
BENCHMARK(BM_element_packed)
    ->ArgNames({"depth", "mode"})
    ->Args({8, TRANS_PENS})
    ->Args({8, TRANS_PEN_TABLE})
    ->Args({8, TRANS_BLEND_RAW})
    ->Args({32, TRANS_PENS})
    ->Args({32, TRANS_PEN_TABLE})
    ->Args({32, TRANS_BLEND_RAW})
    ->Args({32, TRANS_ALPHA});

} // namespace
