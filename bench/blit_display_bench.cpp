// Display blitters: every member with code of its own (all 720; members that share one routine
// would be timed once, and are listed), at 256 x 240 and 640 x 480. Each member is timed in turns
// with two plain loops that do its work over the same source, lookup and channel shifts, and
// with memcpy of the same number of display bytes. The plain loops are what one writes first:
// each source pixel converted and its X copies stored on the first image line by a simple loop
// of typed stores, then the further image lines either (A) made by the same loop again or (B)
// copied from the first by memcpy, and the black line of scanblack cleared by memset. Counters:
// vs_plain, the faster plain loop's time over the member's (1 or more means the member is at
// least as fast), vs_plain_a and vs_plain_b for each loop; memcpy_GBps, and vs_memcpy and
// plain_vs_memcpy, memcpy's time over the member's and over the faster plain loop's (both near
// 1: the member and the loop write as fast as the C library copies the bytes); vs_self, the
// member timed a second time in the same turns over its first timing (how far apart the same
// code lands, in the summary as each family's band). The time shown
// is the member's own, from its best round. The dirty forms run over a grid of all 1s, which
// costs as much as the plain form, beside the same plain loops; the clean/ benchmarks run the
// dirty forms with no x1 effect over an all-clean grid, with the plain form's time per call
// measured beside them (counter times_faster). After the table, a summary per family: the worst
// and the median vs_plain and every member below 1 with its times beside memcpy's, each figure
// the median of its repetitions.
//
// The members and the plain loops are compiled with the program's Release flags, whatever the
// build folder's type (cmake/modules/blitters.cmake); the flags are printed before the table.
#include <benchmark/benchmark.h>

#include "side_by_side.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "oslayer/blitters/blit.h"
#include "oslayer/blitters/blit_members.h"
#include "oslayer/screen.h"

#ifndef ZOVI_BLIT_BENCH_FLAGS
#define ZOVI_BLIT_BENCH_FLAGS "(not given)"
#endif

namespace {

// The display pixel type of a depth (24-bit pixels are stored byte by byte).
template <int D>
using DisplayPixel = std::conditional_t<D == 8, u8, std::conditional_t<D == 16, u16, u32>>;

// One source line converted onto one display line: each pixel converted as the family converts
// it (the byte itself, the lookup entry, or the channels moved by the shifts, read once per call)
// and stored X times side by side.
template <int S, int D, int X>
void plain_line(const u8 *src, u8 *dst, int width, const u32 *lookup, const ChannelShifts &c)
{
    for (int j = 0; j < width; j++) {
        u32 v;
        if constexpr (S == 8)
            v = D == 8 ? src[j] : lookup[src[j]];
        else if constexpr (S == 16)
            v = lookup[reinterpret_cast<const u16 *>(src)[j]];
        else
            v = reinterpret_cast<const u32 *>(src)[j];
        if constexpr (S == 32 && D == 16)
            v = (v >> c.red_pos32 & 0xff) >> c.red_loss << c.red_pos16 |
                (v >> c.green_pos32 & 0xff) >> c.green_loss << c.green_pos16 |
                (v >> c.blue_pos32 & 0xff) >> c.blue_loss << c.blue_pos16;
        if constexpr (D == 24) {
            for (int x = 0; x < X; x++) {
                u8 *p = dst + 3 * (X * j + x);
                p[0] = (u8)v;
                p[1] = (u8)(v >> 8);
                p[2] = (u8)(v >> 16);
            }
        } else {
            DisplayPixel<D> *d = reinterpret_cast<DisplayPixel<D> *>(dst);
            for (int x = 0; x < X; x++)
                d[X * j + x] = (DisplayPixel<D>)v;
        }
    }
}

// The plain loops, over every source line: the first image line by plain_line, the further ones
// by plain_line again (Memcpy false: form A) or by memcpy of the first (form B), and zeros on
// the extra line for scanblack. Like the members they read no display line but the first image
// line that they copy.
template <int S, int D, int X, int Y, int E, bool Memcpy>
void plain_loop(const u8 *src, int src_pitch, u8 *dst, int dst_pitch, int width, int height,
                const u32 *lookup)
{
    constexpr int lines = Y + (E ? 1 : 0);
    const size_t line_bytes = (size_t)width * X * ((D + 7) / 8);
    const ChannelShifts c = channel_shifts;
    for (int r = 0; r < height; r++, src += src_pitch, dst += lines * dst_pitch) {
        plain_line<S, D, X>(src, dst, width, lookup, c);
        for (int k = 1; k < Y; k++) {
            if constexpr (Memcpy)
                std::memcpy(dst + k * dst_pitch, dst, line_bytes);
            else
                plain_line<S, D, X>(src, dst + k * dst_pitch, width, lookup, c);
        }
        if constexpr (E == 2)
            std::memset(dst + Y * dst_pitch, 0, line_bytes);
    }
}

typedef void (*PlainLoop)(const u8 *src, int src_pitch, u8 *dst, int dst_pitch, int width,
                          int height, const u32 *lookup);

struct Member {
    int src_depth, dst_depth, x, y, effect, dirty;
    const char *name;
    BlitRoutine routine;
    PlainLoop plain_a, plain_b;
};

#define BLIT_BENCH_MEMBER(S, D, X, Y, E, F, NAME)                                                 \
    Member{S, D, X, Y, E, F, #NAME, NAME, plain_loop<S, D, X, Y, E, false>,                   \
           plain_loop<S, D, X, Y, E, true>},
const Member kMembers[] = {BLIT_ALL_FAMILIES(BLIT_BENCH_MEMBER)};
#undef BLIT_BENCH_MEMBER

const Member *plain_of(const Member &d)
{
    for (const Member &m : kMembers)
        if (m.src_depth == d.src_depth && m.dst_depth == d.dst_depth && m.x == d.x &&
            m.y == d.y && m.effect == d.effect && !m.dirty)
            return &m;
    return nullptr;
}

// The first member with the same routine: a member is timed only when it is its own first.
const Member *first_with_routine(const Member &d)
{
    for (const Member &m : kMembers)
        if (m.routine == d.routine)
            return &m;
    return &d;
}

// A screen bitmap's visible area with 16 guard pixels around it, as the OS layer allocates it,
// random pixels, and a lookup for every value it holds. A 15/16-bit source holds the pens of a
// 1024-colour palette (1026 entries).
struct Source {
    int width, height, bytes;
    std::vector<u8> pixels;
    std::vector<u32> lookup;
    int pitch() const { return (width + 32) * bytes; }
    const u8 *first() const { return pixels.data() + 16 * pitch() + 16 * bytes; }
};

const Source &source(int depth, int width, int height)
{
    static std::map<long, Source> made;
    Source &s = made[depth * 1000000L + width * 1000 + height];
    if (s.pixels.empty()) {
        std::mt19937 rng(depth + width);
        s.width = width;
        s.height = height;
        s.bytes = depth / 8;
        s.pixels.resize((size_t)s.pitch() * (height + 32));
        for (size_t i = 0; i < s.pixels.size(); i += s.bytes) {
            const u32 v = depth == 16 ? rng() % 1026 : rng();
            std::memcpy(&s.pixels[i], &v, s.bytes);
        }
        s.lookup.resize(depth == 8 ? 256 : 1026);
        for (u32 &e : s.lookup)
            e = rng() & 0xffffff;
    }
    return s;
}

struct Call {
    const Member &m;
    const Source &src;
    std::vector<u8> dst;
    std::vector<u8> grid;
    int dst_pitch;
    size_t written;   // display bytes that one call writes

    Call(const Member &member, const Source &s, u8 mark)
        : m(member), src(s), grid(256 * 75, mark)
    {
        const int db = (m.dst_depth + 7) / 8;
        dst_pitch = s.width * m.x * db;
        const int lines = m.y + (m.effect ? 1 : 0);
        dst.assign((size_t)dst_pitch * lines * s.height, 0);
        written = (size_t)dst_pitch * (m.y + (m.effect == 2 ? 1 : 0)) * s.height;
    }

    void operator()() const { run(m); }

    void run(const Member &member) const
    {
        blit_src = src.first();
        blit_srcpitch = src.pitch();
        blit_dst = const_cast<u8 *>(dst.data());
        blit_dstpitch = dst_pitch;
        blit_width = src.width;
        blit_height = src.height;
        blit_lookup = member.src_depth == 32 ? nullptr : src.lookup.data();
        blit_dirtymap = grid.data();
        blit_dirtystride = 256;
        member.routine();
    }
};

// N pieces of work timed in turns, as side_by_side times two: rounds of about `window` each,
// the best round of each kept, and the turn of each round begun by the next piece, so that none
// always follows the same one. Seconds per call of each.
template <size_t N>
std::array<double, N> in_turns(const std::array<std::function<void()>, N> &work, int rounds = 8,
                               std::chrono::microseconds window = std::chrono::milliseconds(3))
{
    using clock = std::chrono::steady_clock;
    std::array<double, N> best;
    best.fill(1e30);
    for (const auto &f : work)
        f();
    for (int i = 0; i < rounds; i++)
        for (size_t turn = 0; turn < N; turn++) {
            const size_t w = (i + turn) % N;
            long calls = 0;
            const auto start = clock::now();
            auto now = start;
            do {
                for (int k = 0; k < 4; k++)
                    work[w]();
                calls += 4;
                benchmark::ClobberMemory();
                now = clock::now();
            } while (now - start < window);
            best[w] = std::min(best[w], std::chrono::duration<double>(now - start).count() /
                                            (double)calls);
        }
    return best;
}

// The figures of every member run, for the summary: seconds per call of the member, of the
// plain loops A and B and of memcpy.
struct Figure {
    const Member *m;
    std::string size;
    double member, plain_a, plain_b, copy, member_again;
    double plain() const { return std::min(plain_a, plain_b); }
    double vs_plain() const { return plain() / member; }
    // The member's second timing over its first: what the same code gives against itself in
    // the same turns, the band within which a vs_plain says nothing.
    double vs_self() const { return member_again / member; }
};
std::vector<Figure> figures;

// The figures are the best rounds of in_turns, so the benchmark runs one iteration with the
// member's time as its own.
void bench_member(benchmark::State &state, const Member *m, int width, int height)
{
    const Call call(*m, source(m->src_depth, width, height), 1);
    const Source &src = call.src;
    // The plain loops write the member's display buffer: the same addresses, so that where the
    // display lies against the source and in the caches weighs on all alike.
    u8 *dst = const_cast<u8 *>(call.dst.data());
    const u32 *lookup = m->src_depth == 32 ? nullptr : src.lookup.data();
    // The copy's two buffers start on pages and lie half a page apart modulo the page size: a
    // copy whose display lies a few bytes past a whole number of pages from its source runs the
    // string moves of the C library many times slower on some processors, which is not the speed
    // of the memory.
    const size_t span = (call.written + 4095) / 4096 * 4096;
    std::vector<u8> copy_buffers(2 * span + 3 * 4096, 0x5a);
    u8 *from = copy_buffers.data() + (4096 - (uintptr_t)copy_buffers.data() % 4096);
    u8 *to = from + span + 2048;
    const auto t = in_turns<5>({
        [&] { call(); },
        [&] { m->plain_a(src.first(), src.pitch(), dst, call.dst_pitch, src.width, src.height,
                         lookup); },
        [&] { m->plain_b(src.first(), src.pitch(), dst, call.dst_pitch, src.width, src.height,
                         lookup); },
        [&] { std::memcpy(to, from, call.written); },
        [&] { call(); },
    });
    const Figure f{m, std::to_string(width) + "x" + std::to_string(height), t[0], t[1], t[2],
                   t[3], t[4]};

    for (auto _ : state)
        state.SetIterationTime(f.member);
    state.SetBytesProcessed((int64_t)call.written);
    state.counters["vs_plain"] = f.vs_plain();
    state.counters["vs_plain_a"] = f.plain_a / f.member;
    state.counters["vs_plain_b"] = f.plain_b / f.member;
    state.counters["memcpy_GBps"] = (double)call.written / f.copy / 1e9;
    state.counters["vs_memcpy"] = f.copy / f.member;
    state.counters["plain_vs_memcpy"] = f.copy / f.plain();
    state.counters["vs_self"] = f.vs_self();
    figures.push_back(f);
}

void bench_clean(benchmark::State &state, const Member *m, int width, int height)
{
    const Call call(*m, source(m->src_depth, width, height), 0);
    const Member *plain = plain_of(*m);
    const auto [clean, full] = side_by_side(call, [&] { call.run(*plain); });
    for (auto _ : state)
        state.SetIterationTime(clean);
    state.counters["times_faster"] = full / clean;
}

const int registered = [] {
    const int sizes[][2] = {{256, 240}, {640, 480}};
    for (const auto &size : sizes)
        for (const Member &m : kMembers) {
            if (first_with_routine(m) != &m)
                continue;
            char name[96];
            std::snprintf(name, sizeof name, "%s/%dx%d", m.name, size[0], size[1]);
            benchmark::RegisterBenchmark(name, bench_member, &m, size[0], size[1])
                ->Iterations(1)
                ->UseManualTime();
            if (m.dirty && m.effect == 0 && m.y == 1) {
                std::snprintf(name, sizeof name, "clean/%s/%dx%d", m.name, size[0], size[1]);
                benchmark::RegisterBenchmark(name, bench_clean, &m, size[0], size[1])
                    ->Iterations(1)
                    ->UseManualTime();
            }
        }
    return 0;
}();

// Members that share another's routine, under the one that is timed.
void print_aliases()
{
    int shared = 0;
    for (const Member &m : kMembers) {
        const Member *first = first_with_routine(m);
        if (first != &m) {
            std::printf("%s%s is %s", shared ? ", " : "members sharing a routine: ", m.name,
                        first->name);
            shared++;
        }
    }
    std::printf(shared ? "\n" : "members sharing a routine: none\n");
}

// The median of each member's repetitions at each size, by the member's vs_plain.
std::vector<Figure> medians()
{
    std::map<std::pair<const Member *, std::string>, std::vector<Figure>> runs;
    for (const Figure &f : figures)
        runs[{f.m, f.size}].push_back(f);
    std::vector<Figure> out;
    for (auto &[key, of] : runs) {
        std::sort(of.begin(), of.end(),
                  [](const Figure &a, const Figure &b) { return a.vs_plain() < b.vs_plain(); });
        out.push_back(of[of.size() / 2]);
    }
    return out;
}

// Per family: the number of members timed, the worst and the median vs_plain, and every
// member below 1 with its times beside memcpy's.
void print_summary()
{
    const std::vector<Figure> all = medians();
    std::printf("\nvs_plain per family (the faster plain loop's time over the member's; the "
                "median of the repetitions):\n");
    for (int family = 0; family < 10; family++) {
        const Member &head = kMembers[72 * family];
        std::vector<const Figure *> of;
        for (const Figure &f : all)
            if (f.m->src_depth == head.src_depth && f.m->dst_depth == head.dst_depth)
                of.push_back(&f);
        if (of.empty())
            continue;
        std::sort(of.begin(), of.end(), [](const Figure *a, const Figure *b) {
            return a->vs_plain() < b->vs_plain();
        });
        const Figure &worst = *of.front();
        double self_low = 1e30, self_high = 0;
        for (const Figure *f : of) {
            self_low = std::min(self_low, f->vs_self());
            self_high = std::max(self_high, f->vs_self());
        }
        std::printf("  blit%dto%-2d %4zu figures  worst %.3f (%s/%s)  median %.3f  member against "
                    "itself %.3f to %.3f\n",
                    head.src_depth, head.dst_depth, of.size(), worst.vs_plain(), worst.m->name,
                    worst.size.c_str(), of[of.size() / 2]->vs_plain(), self_low, self_high);
        for (const Figure *f : of)
            if (f->vs_plain() < 1.0)
                std::printf("      below 1: %s/%s %.3f  member %.2f us, plain A %.2f us, "
                            "plain B %.2f us, memcpy %.2f us\n",
                            f->m->name, f->size.c_str(), f->vs_plain(), f->member * 1e6,
                            f->plain_a * 1e6, f->plain_b * 1e6, f->copy * 1e6);
    }
}

} // namespace

// What the blitters read of the display's channel layout: 5-6-5.
ChannelShifts channel_shifts{3, 2, 3, 11, 5, 0, 16, 8, 0};

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("members and plain loops compiled with", ZOVI_BLIT_BENCH_FLAGS);
#if defined(__SANITIZE_ADDRESS__)
    benchmark::AddCustomContext("warning", "built with the sanitizers: the figures include them");
#endif
    print_aliases();
    benchmark::RunSpecifiedBenchmarks();
    print_summary();
    benchmark::Shutdown();
    return 0;
}
