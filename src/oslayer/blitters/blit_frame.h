// The frame that every display blitter runs, and the conversion and store policies that make
// the ten families. Most families are a source conversion (the 32-bit entry of one source pixel,
// or of four side by side in a vector register) and a display store (how the X copies of a group
// of pixels are laid out on a display line: in 16-byte vectors on 16- and 32-bit displays, in
// 64-bit words on 24-bit ones); the 8-bit-to-8-bit family moves source bytes itself and the
// 32-bit-to-16-bit family converts a block in vector registers. Each family source instantiates
// blit_frame once per named member. Internal to the display blitters.
//
// The frame walks the source lines; each line is cut into blocks of 16 pixels, done by
// straight-line code, and a tail of width mod 16 pixels done one at a time. Each source pixel
// is read and converted once. Where the conversion is cheap (8 to 8, 32 to 32 and the 24-bit
// displays) a source line is converted onto its first image line only; the further image lines
// are copies of that line and the extra line of scanblack is cleared, each by the C library's
// memcpy and memset, which move whole lines with the widest moves the processor has (a short
// 8-bit line at X = 2 is converted again for its second and third image lines). A line
// whose display bytes are its source bytes (8 to 8 and 32 to 32 at X = 1) is copied from the
// source to every image line. Where the conversion costs more (through a lookup onto a 16- or
// 32-bit display, and 32 to 16) each converted vector goes to the Y image lines, and zero to
// the extra line of scanblack, as it is made (a family's `fused`). The display is read only
// where a first image line is copied to the lines below it. Unaligned loads and stores go
// through memcpy.
#pragma once
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "oslayer/blitters/blit.h"
#include "oslayer/screen.h"

static_assert(std::endian::native == std::endian::little,
              "display pixels and lookup entries are little-endian");

// Everything inside a routine is inlined into it, so that the block is straight-line code.
// Under the sanitizers a block and a tail pixel are functions of their own instead, which keeps
// the instrumented code and its compile time down.
#define BLIT_INLINE __attribute__((always_inline)) inline
#define BLIT_LAMBDA_INLINE __attribute__((always_inline))
#if defined(__SANITIZE_ADDRESS__)
#define BLIT_PIECE_INLINE __attribute__((noinline))
#else
#define BLIT_PIECE_INLINE BLIT_INLINE
#endif

namespace blitters {

template <typename W>
BLIT_INLINE W load(const u8 *p)
{
    W v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename W>
BLIT_INLINE void store(u8 *p, W v)
{
    std::memcpy(p, &v, sizeof v);
}

// Calls f(std::integral_constant<int, i>) for i = 0 to N - 1, unrolled at compile time.
template <int N, typename F>
BLIT_INLINE void unrolled(F &&f)
{
    [&]<int... I>(std::integer_sequence<int, I...>) BLIT_LAMBDA_INLINE {
        (f(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, N>{});
}

// Stores v at d on each of the Y image lines and, for Black, zero at d on the extra line.
template <int Y, bool Black, typename W>
BLIT_INLINE void put(u8 *d, ptrdiff_t pitch, W v)
{
    unrolled<Y>([&](auto k) BLIT_LAMBDA_INLINE { store(d + k * pitch, v); });
    if constexpr (Black)
        store(d + Y * pitch, W{});
}

// Sixteen bytes in a vector register: four 32-bit entries or display pixels, or eight 16-bit
// display pixels. (GCC vector extensions; on x86-64 they are SSE2 code.)
typedef u32 Words __attribute__((vector_size(16)));
typedef u16 Pixels __attribute__((vector_size(16)));

// The low halves of the words of a and then of b, as eight 16-bit pixels.
BLIT_INLINE Pixels narrow(Words a, Words b)
{
    return __builtin_shuffle((Pixels)a, (Pixels)b, Pixels{0, 2, 4, 6, 8, 10, 12, 14});
}

// ---------------------------------------------------------------------------------------------
// Source conversions: entry(context, s, i) is the 32-bit entry of pixel i of the source run at
// s, and quad(context, s, q) the entries of pixels 4q to 4q + 3 in one vector; the context is
// taken once, at the routine's entry. Each source pixel is read once, where its entry is made.

// The entries of pixels 4q to 4q + 3, one at a time: what a conversion through the lookup gives.
template <class Conv>
BLIT_INLINE Words entries(const typename Conv::Context &c, const u8 *s, int q)
{
    return Words{Conv::entry(c, s, 4 * q), Conv::entry(c, s, 4 * q + 1),
                 Conv::entry(c, s, 4 * q + 2), Conv::entry(c, s, 4 * q + 3)};
}

// 8-bit source: the byte indexes the lookup.
struct Lookup8 {
    static constexpr int src_bytes = 1;
    struct Context {
        const u32 *lookup = blit_lookup;
    };
    BLIT_INLINE static u32 entry(const Context &c, const u8 *s, int i) { return c.lookup[s[i]]; }
    BLIT_INLINE static Words quad(const Context &c, const u8 *s, int q)
    {
        return entries<Lookup8>(c, s, q);
    }
    BLIT_INLINE static u16 low_half(const Context &c, const u8 *s, int i)
    {
        return load<u16>(reinterpret_cast<const u8 *>(c.lookup + s[i]));
    }
};

// 15- and 16-bit source: the whole 16-bit word indexes the lookup (bit 15 included).
struct Lookup16 {
    static constexpr int src_bytes = 2;
    struct Context {
        const u32 *lookup = blit_lookup;
    };
    BLIT_INLINE static u32 entry(const Context &c, const u8 *s, int i)
    {
        return c.lookup[load<u16>(s + 2 * i)];
    }
    BLIT_INLINE static Words quad(const Context &c, const u8 *s, int q)
    {
        return entries<Lookup16>(c, s, q);
    }
    BLIT_INLINE static u16 low_half(const Context &c, const u8 *s, int i)
    {
        return load<u16>(reinterpret_cast<const u8 *>(c.lookup + load<u16>(s + 2 * i)));
    }
};

// 32-bit source on a 24- or 32-bit display: the pixel itself.
struct Direct32 {
    static constexpr int src_bytes = 4;
    struct Context {};
    BLIT_INLINE static u32 entry(const Context &, const u8 *s, int i)
    {
        return load<u32>(s + 4 * i);
    }
    BLIT_INLINE static Words quad(const Context &, const u8 *s, int q)
    {
        return load<Words>(s + 16 * q);
    }
};

// ---------------------------------------------------------------------------------------------
// Display stores. A block is stored group by group: pack<X> lays out the X copies of a group of
// source pixels in whole words, which are stored (on every line, for a fused family) before the
// next group is converted; put_tail stores the X copies of one tail pixel. The 16- and 32-bit
// displays convert a group themselves, by the conversion Conv, into X 16-byte vectors; the
// 24-bit display packs the group's entries into 64-bit words.

// 16-bit display. In a block the entries are stored as they are wherever a copy pair allows:
// at X = 2 each pixel's copies are its low and its high half, at X = 3 the first pixel of a
// pair shows low, high, low and the second low, low, high; at X = 1 and in the tail every copy
// is the low half. (The halves of every lookup entry that the system builds are equal.)
struct Store16 {
    static constexpr int dst_bytes = 2;
    static constexpr bool vectors = true;
    static constexpr int group = 8;

    // Group g of the block at s (pixels 8g to 8g + 7). At X = 1 only the low half of each entry
    // is read, straight into its place in the vector; at X = 2 the copies are the entries; at
    // X = 3 each pair's six copies are the first entry, the pair's low halves and the second
    // entry.
    template <int X, class Conv>
    BLIT_INLINE static void pack(const typename Conv::Context &c, const u8 *s, int g, Words *out)
    {
        if constexpr (X == 1) {
            auto low = [&](int i) BLIT_LAMBDA_INLINE { return Conv::low_half(c, s, 8 * g + i); };
            out[0] = (Words)Pixels{low(0), low(1), low(2), low(3), low(4), low(5), low(6), low(7)};
        } else {
            const Words q0 = Conv::quad(c, s, 2 * g), q1 = Conv::quad(c, s, 2 * g + 1);
            if constexpr (X == 2) {
                out[0] = q0;
                out[1] = q1;
            } else {
                const Words lows = (Words)narrow(q0, q1);   // one word a pair
                const Words middle = __builtin_shuffle(q0, q1, Words{3, 4, 3, 4});
                out[0] = __builtin_shuffle(q0, lows, Words{0, 4, 1, 2});
                out[1] = __builtin_shuffle(lows, middle, Words{1, 4, 5, 2});
                out[2] = __builtin_shuffle(q1, lows, Words{1, 2, 7, 3});
            }
        }
    }

    template <int X, int Y, bool Black>
    BLIT_INLINE static void put_tail(u32 e, u8 *d, ptrdiff_t pitch)
    {
        unrolled<X>([&](auto c) BLIT_LAMBDA_INLINE { put<Y, Black>(d + 2 * c, pitch, (u16)e); });
    }
};

// Packed 24-bit display: every copy is the entry's low three bytes; bits 24 to 31 never reach
// the display.
struct Store24 {
    static constexpr int dst_bytes = 3;
    static constexpr bool vectors = false;
    template <int X>
    static constexpr int group = X == 2 ? 4 : 8;

    template <int X>
    BLIT_INLINE static void pack(const u32 *e, u64 *out)
    {
        constexpr int copies = group<X> * X;
        u64 v[group<X>];
        unrolled<group<X>>([&](auto p) BLIT_LAMBDA_INLINE { v[p] = e[p] & 0xffffff; });
        unrolled<copies * 3 / 8>([&](auto w) BLIT_LAMBDA_INLINE {
            u64 word = 0;
            unrolled<copies>([&](auto c) BLIT_LAMBDA_INLINE {
                constexpr int at = 3 * c - 8 * w;   // first byte of copy c within word w
                if constexpr (at >= 0 && at < 8)
                    word |= v[c / X] << (8 * at);
                else if constexpr (at < 0 && at > -3)
                    word |= v[c / X] >> (-8 * at);
            });
            out[w] = word;
        });
    }

    template <int X, int Y, bool Black>
    BLIT_INLINE static void put_tail(u32 e, u8 *d, ptrdiff_t pitch)
    {
        static_assert(Y == 1 && !Black);
        (void)pitch;
        const u32 v = e & 0xffffff;
        if constexpr (X == 1) {
            store(d, (u16)v);
            store(d + 2, (u8)(v >> 16));
        } else if constexpr (X == 2) {
            store(d, v | v << 24);
            store(d + 4, (u16)(v >> 8));
        } else {
            store(d, v | v << 24);
            store(d + 4, v >> 8 | v << 16);
            store(d + 8, (u8)(v >> 16));
        }
    }
};

// 32-bit display: every copy is the whole entry.
struct Store32 {
    static constexpr int dst_bytes = 4;
    static constexpr bool vectors = true;
    static constexpr int group = 4;

    // Group g of the block at s (pixels 4g to 4g + 3).
    template <int X, class Conv>
    BLIT_INLINE static void pack(const typename Conv::Context &c, const u8 *s, int g, Words *out)
    {
        const Words q = Conv::quad(c, s, g);
        if constexpr (X == 1) {
            out[0] = q;
        } else if constexpr (X == 2) {
            out[0] = __builtin_shuffle(q, Words{0, 0, 1, 1});
            out[1] = __builtin_shuffle(q, Words{2, 2, 3, 3});
        } else {
            out[0] = __builtin_shuffle(q, Words{0, 0, 0, 1});
            out[1] = __builtin_shuffle(q, Words{1, 1, 2, 2});
            out[2] = __builtin_shuffle(q, Words{2, 3, 3, 3});
        }
    }

    template <int X, int Y, bool Black>
    BLIT_INLINE static void put_tail(u32 e, u8 *d, ptrdiff_t pitch)
    {
        unrolled<X>([&](auto c) BLIT_LAMBDA_INLINE { put<Y, Black>(d + 4 * c, pitch, e); });
    }
};

// ---------------------------------------------------------------------------------------------
// Families.

// A conversion with a store: each group of a block is converted, packed and stored before the
// next group is read. On 16- and 32-bit displays a fused family's vectors go to one line after
// the other, so that each line gets its run of 16 x X bytes at once.
template <class Conv, class Store>
struct ConvertFamily {
    static constexpr int src_bytes = Conv::src_bytes;
    static constexpr int dst_bytes = Store::dst_bytes;
    using Context = typename Conv::Context;
    // Where the display line is the source line itself (32 to 32 at X = 1) the frame copies it.
    template <int X>
    static constexpr bool straight = X == 1 && Conv::src_bytes == 4 && Store::dst_bytes == 4;
    // Through a lookup onto a 16- or 32-bit display, each vector goes to every line as it is
    // made: the stores are hidden behind the lookups, where copying a line after it is made
    // would come on top of them.
    static constexpr bool fused = Store::vectors && Conv::src_bytes != 4;
    template <int X, int Y>
    static constexpr bool again = false;

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void block(const Context &c, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        if constexpr (Store::vectors) {
            unrolled<16 / Store::group>([&](auto g) BLIT_LAMBDA_INLINE {
                Words out[X];
                Store::template pack<X, Conv>(c, s, g, out);
                u8 *at = d + g * 16 * X;
                unrolled<X>([&](auto i) BLIT_LAMBDA_INLINE {
                    put<Y, Black>(at + 16 * i, pitch, out[i]);
                });
            });
        } else {
            constexpr int pixels = Store::template group<X>;
            constexpr int words = pixels * X * dst_bytes / 8;
            unrolled<16 / pixels>([&](auto g) BLIT_LAMBDA_INLINE {
                u32 e[pixels];
                unrolled<pixels>([&](auto i) BLIT_LAMBDA_INLINE {
                    e[i] = Conv::entry(c, s, g * pixels + i);
                });
                u64 out[words];
                Store::template pack<X>(e, out);
                u8 *at = d + g * pixels * X * dst_bytes;
                unrolled<words>([&](auto w) BLIT_LAMBDA_INLINE {
                    put<Y, Black>(at + 8 * w, pitch, out[w]);
                });
            });
        }
    }

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void pixel(const Context &c, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        Store::template put_tail<X, Y, Black>(Conv::entry(c, s, 0), d, pitch);
    }
};

// 32-bit source to 16-bit display: each 8-bit channel taken at its 32-bit position, reduced by
// its loss and placed at its 16-bit position, by the channel shifts as they stand at the call.
// A block's 16 pixels are converted in vector registers: four vectors of four pixels, each
// channel one right shift, one left shift and a mask over all four at once; the results are
// narrowed to two vectors of eight 16-bit pixels, which are widened to the X copies and stored.
// The tail converts one pixel at a time by the same shifts.
struct Rgb32to16 {
    static constexpr int src_bytes = 4;
    static constexpr int dst_bytes = 2;
    template <int X>
    static constexpr bool straight = false;
    // The conversion costs more than the stores to every line, as through a lookup.
    static constexpr bool fused = true;
    template <int X, int Y>
    static constexpr bool again = false;

    // The field of a channel, ((p >> pos32) & 0xff) >> loss << pos16 kept to 16 bits, is
    // ((p >> (pos32 + loss)) << pos16) & mask. A channel whose bits would all lie past bit 31 of
    // the source or bit 15 of the display has mask 0 (and no shift, which would be undefined).
    struct Channel {
        int right = 0, left = 0;
        u32 mask = 0;
        Channel(int pos32, int loss, int pos16)
        {
            if (pos32 >= 0 && loss >= 0 && loss < 8 && pos32 + loss < 32 && pos16 >= 0 &&
                pos16 < 16) {
                right = pos32 + loss;
                left = pos16;
                mask = ((0xffu >> loss) << pos16) & 0xffff;
            }
        }
        template <typename W>
        BLIT_INLINE W field(W p) const
        {
            return ((p >> right) << left) & mask;
        }
    };
    struct Context {
        Channel red{channel_shifts.red_pos32, channel_shifts.red_loss, channel_shifts.red_pos16};
        Channel green{channel_shifts.green_pos32, channel_shifts.green_loss,
                      channel_shifts.green_pos16};
        Channel blue{channel_shifts.blue_pos32, channel_shifts.blue_loss,
                     channel_shifts.blue_pos16};
        template <typename W>
        BLIT_INLINE W convert(W p) const
        {
            return red.field(p) | green.field(p) | blue.field(p);
        }
    };

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void block(const Context &c, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        const Pixels part[2] = {
            narrow(c.convert(load<Words>(s)), c.convert(load<Words>(s + 16))),
            narrow(c.convert(load<Words>(s + 32)), c.convert(load<Words>(s + 48)))};
        unrolled<2>([&](auto h) BLIT_LAMBDA_INLINE {
            u8 *at = d + h * 16 * X;
            if constexpr (X == 1) {
                put<Y, Black>(at, pitch, part[h]);
            } else if constexpr (X == 2) {
                constexpr Pixels first{0, 0, 1, 1, 2, 2, 3, 3}, second{4, 4, 5, 5, 6, 6, 7, 7};
                put<Y, Black>(at, pitch, __builtin_shuffle(part[h], first));
                put<Y, Black>(at + 16, pitch, __builtin_shuffle(part[h], second));
            } else {
                // Display pixel n of the eight pixels' 24 copies shows pixel n / 3.
                constexpr Pixels first{0, 0, 0, 1, 1, 1, 2, 2}, second{2, 3, 3, 3, 4, 4, 4, 5},
                                 third{5, 5, 6, 6, 6, 7, 7, 7};
                put<Y, Black>(at, pitch, __builtin_shuffle(part[h], first));
                put<Y, Black>(at + 16, pitch, __builtin_shuffle(part[h], second));
                put<Y, Black>(at + 32, pitch, __builtin_shuffle(part[h], third));
            }
        });
    }

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void pixel(const Context &c, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        const u16 v = (u16)c.convert(load<u32>(s));
        unrolled<X>([&](auto x) BLIT_LAMBDA_INLINE { put<Y, Black>(d + 2 * x, pitch, v); });
    }
};

// 8-bit source to 8-bit display: the byte is the display pixel. (Lines at X = 1 are copied
// whole, by copy_runs.)
struct Copy8 {
    static constexpr int src_bytes = 1;
    static constexpr int dst_bytes = 1;
    struct Context {};
    template <int X>
    static constexpr bool straight = X == 1;
    static constexpr bool fused = false;
    // Doubling a line's bytes takes fewer moves than copying the doubled line: a short line's
    // second and third image lines are converted again from the source, which is still in the
    // first-level cache, rather than copied (longer lines are copied, as the copy moves wider).
    template <int X, int Y>
    static constexpr bool again = X == 2 && (Y == 2 || Y == 3);
    static constexpr size_t again_bytes = 1024;

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void block(const Context &, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        static_assert(X != 1 && Y == 1 && !Black);
        (void)pitch;
        if constexpr (X == 2) {
            // Each byte twice: the interleave of the block with itself.
            typedef u8 Vector __attribute__((vector_size(16)));
            const Vector v = load<Vector>(s);
            const Vector low{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
            const Vector high{8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15};
            store(d, __builtin_shuffle(v, low));
            store(d + 16, __builtin_shuffle(v, high));
        } else {
            // Eight source bytes give 24 display bytes; a byte times 0x010101 is that byte
            // three times, and bytes three places apart do not carry into each other.
            unrolled<2>([&](auto h) BLIT_LAMBDA_INLINE {
                const u64 q = load<u64>(s + 8 * h);
                auto b = [q](int k) BLIT_LAMBDA_INLINE { return (q >> (8 * k)) & 0xff; };
                const u64 w0 = (b(0) | b(1) << 24 | b(2) << 48) * 0x010101u;
                const u64 w1 = b(2) | ((b(3) | b(4) << 24) * 0x010101u) << 8 | b(5) << 56;
                const u64 w2 = b(5) * 0x0101u | ((b(6) | b(7) << 24) * 0x010101u) << 16;
                store(d + 24 * h, w0);
                store(d + 24 * h + 8, w1);
                store(d + 24 * h + 16, w2);
            });
        }
    }

    template <int X, int Y, bool Black>
    BLIT_PIECE_INLINE static void pixel(const Context &, const u8 *s, u8 *d, ptrdiff_t pitch)
    {
        static_assert(X != 1 && Y == 1 && !Black);
        (void)pitch;
        const u8 v = *s;
        store(d, (u16)(v * 0x0101u));
        if constexpr (X == 3)
            store(d + 2, v);
    }
};

// ---------------------------------------------------------------------------------------------
// The frame.

// Grid scanning, eight bytes at a time where it can.
BLIT_INLINE bool has_zero_byte(u64 v)
{
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The first of grid[from] to grid[end - 1] that is (Zero) or is not (!Zero) zero, or end.
template <bool Zero>
BLIT_INLINE int find_grid(const u8 *grid, int from, int end)
{
    int i = from;
    if constexpr (Zero) {
        while (i + 8 <= end && !has_zero_byte(load<u64>(grid + i)))
            i += 8;
    } else {
        while (i + 8 <= end && load<u64>(grid + i) == 0)
            i += 8;
    }
    while (i < end && (grid[i] == 0) != Zero)
        i++;
    return i;
}

// Copies the pieces of a line at `from` to image lines First to Y - 1 of the display line at d
// and, for scanblack, zeroes them on the extra line: the whole line, or with Dirty each run of
// drawn pieces (blocks of BlockBytes display bytes, the tail counting as one more block), each
// as one piece. From is the source line itself (First 0) or the first image line (First 1).
template <int First, int Y, bool Black, bool Dirty, int BlockBytes>
BLIT_INLINE void copy_runs(const u8 *from, u8 *d, ptrdiff_t pitch, size_t line_bytes,
                           int blocks, int tail, const u8 *grid)
{
    if constexpr (First < Y || Black) {
        const int pieces = blocks + (tail ? 1 : 0);
        int b = 0;
        while (b < pieces) {
            int e = pieces;
            if constexpr (Dirty) {
                b = find_grid<false>(grid, b, pieces);
                if (b == pieces)
                    break;
                e = find_grid<true>(grid, b + 1, pieces);
            }
            const size_t at = (size_t)b * BlockBytes;
            const size_t bytes = (e == pieces ? line_bytes : (size_t)e * BlockBytes) - at;
            unrolled<Y - First>([&](auto k) BLIT_LAMBDA_INLINE {
                std::memcpy(d + (First + k) * pitch + at, from + at, bytes);
            });
            if constexpr (Black)
                std::memset(d + Y * pitch + at, 0, bytes);
            b = e;
        }
    }
}

// One source line converted onto one display line: its blocks, then its tail; with Grid, only
// the pieces whose grid byte (in the row at grid) is not 0. The tail's byte is read only when
// there is a tail.
template <class Family, int X, int Y, bool Black, bool Grid>
BLIT_INLINE void convert_line(const typename Family::Context &context, const u8 *s, u8 *d,
                              ptrdiff_t pitch, int blocks, int tail, const u8 *grid)
{
    constexpr ptrdiff_t src_block = 16 * Family::src_bytes;
    constexpr ptrdiff_t dst_block = 16 * X * Family::dst_bytes;
    int b = 0;
    if constexpr (!Grid) {
        // Four blocks a pass: the loop's own count and branch weigh a quarter as much.
        for (; b + 4 <= blocks; b += 4, s += 4 * src_block, d += 4 * dst_block)
            unrolled<4>([&](auto i) BLIT_LAMBDA_INLINE {
                Family::template block<X, Y, Black>(context, s + i * src_block,
                                                    d + i * dst_block, pitch);
            });
    }
    for (; b < blocks; b++, s += src_block, d += dst_block)
        if (!Grid || grid[b])
            Family::template block<X, Y, Black>(context, s, d, pitch);
    if (tail && (!Grid || grid[blocks]))
        for (int i = 0; i < tail; i++, s += Family::src_bytes, d += X * Family::dst_bytes)
            Family::template pixel<X, Y, Black>(context, s, d, pitch);
}

// One source line: a line copied straight is copied to every image line; a fused family's line
// is converted onto all its lines at once; any other converted line goes onto the first image
// line, which is then copied to the others (for a cheap conversion a copy of the line costs no
// more than converting it again, and stores from the registers to every line at once run
// slower than both), except where the family converts it `again` onto each. The extra line of
// scanblack is cleared over the same pieces.
template <class Family, int X, int Y, bool Black, bool Grid>
BLIT_INLINE void blit_line(const typename Family::Context &context, const u8 *s, u8 *d,
                           ptrdiff_t dst_pitch, int width, const u8 *grid)
{
    constexpr ptrdiff_t dst_block = 16 * X * Family::dst_bytes;
    const int blocks = width / 16;
    const int tail = width % 16;
    const size_t line_bytes = (size_t)width * X * Family::dst_bytes;
    if constexpr (Family::template straight<X>) {
        copy_runs<0, Y, Black, Grid, 16 * Family::src_bytes>(s, d, dst_pitch, line_bytes, blocks,
                                                             tail, grid);
    } else if constexpr (Family::fused) {
        convert_line<Family, X, Y, Black, Grid>(context, s, d, dst_pitch, blocks, tail, grid);
    } else {
        convert_line<Family, X, 1, false, Grid>(context, s, d, dst_pitch, blocks, tail, grid);
        if constexpr (Family::template again<X, Y>) {
            if (line_bytes <= Family::again_bytes) {
                unrolled<Y - 1>([&](auto k) BLIT_LAMBDA_INLINE {
                    convert_line<Family, X, 1, false, Grid>(context, s, d + (k + 1) * dst_pitch,
                                                            dst_pitch, blocks, tail, grid);
                });
                copy_runs<Y, Y, Black, Grid, dst_block>(d, d, dst_pitch, line_bytes, blocks,
                                                        tail, grid);
                return;
            }
        }
        copy_runs<1, Y, Black, Grid, dst_block>(d, d, dst_pitch, line_bytes, blocks, tail, grid);
    }
}

// The frame of every routine.
//
// Widths below 16 draw the tail only and a height of 0 (or less) draws nothing: both counters
// are tested before their first pass. A dirty form looks at each grid row once, at its first
// line: a row whose bytes are all 0 skips its 16 lines at once, a row without a 0 draws them as
// the form without the grid does, and any other row is drawn piece by piece. The bytes it reads
// are those of the blocks and, when there is a tail, the one after them, so a width that fills
// the grid's 256 columns reads nothing past them.
template <class Family, int X, int Y, int E, bool Dirty>
void blit_frame()
{
    constexpr bool Black = E == 2;
    constexpr int lines_per_source = E != 0 ? Y + 1 : Y;

    const typename Family::Context context;
    const u8 *src = blit_src;
    u8 *dst = blit_dst;
    const ptrdiff_t src_pitch = blit_srcpitch;
    const ptrdiff_t dst_pitch = blit_dstpitch;
    const ptrdiff_t dst_advance = lines_per_source * dst_pitch;
    const int width = blit_width > 0 ? blit_width : 0;
    const int pieces = width / 16 + (width % 16 ? 1 : 0);
    int height = blit_height;
    const u8 *grid = blit_dirtymap;
    const ptrdiff_t grid_stride = blit_dirtystride;
    int count = 16;        // source lines left in the current grid row
    bool mixed = false;    // the current grid row has both 0 and other bytes

    while (height > 0) {
        if constexpr (Dirty) {
            if (count == 16) {
                const int first = find_grid<false>(grid, 0, pieces);
                if (first == pieces) {
                    const int lines = height < 16 ? height : 16;
                    src += lines * src_pitch;
                    dst += lines * dst_advance;
                    height -= lines;
                    if (lines == 16)
                        grid += grid_stride;
                    else
                        count = 16 - lines;
                    continue;
                }
                mixed = first > 0 || find_grid<true>(grid, first + 1, pieces) < pieces;
            }
        }

        if (Dirty && mixed)
            blit_line<Family, X, Y, Black, true>(context, src, dst, dst_pitch, width, grid);
        else
            blit_line<Family, X, Y, Black, false>(context, src, dst, dst_pitch, width, grid);

        src += src_pitch;
        dst += dst_advance;
        height--;
        if constexpr (Dirty) {
            if (--count == 0) {
                count = 16;
                grid += grid_stride;
            }
        }
    }

    blit_height = 0;
    if constexpr (Dirty)
        blit_dirtycount = (u8)count;
}

} // namespace blitters

// The body of one named member of a family type.
#define BLIT_DEFINE_MEMBER(FAMILY, X, Y, E, F, NAME)                                              \
    void NAME(void) { blitters::blit_frame<FAMILY, X, Y, E, F != 0>(); }
