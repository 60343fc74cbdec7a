// Display blitters: every member with code of its own (all 720; members that share one routine
// would be timed once, and are listed), at 256 x 240 and 640 x 480. Each member is timed in turns
// with a plain per-pixel loop that does its work over the same source, lookup and channel shifts
// (counter vs_plain, the loop's time over the member's: 1 or more means the member is at least as
// fast), and with memcpy of the same number of display bytes (counters memcpy_GBps and
// vs_memcpy). The time shown is the member's own, from its best round. The dirty forms run over
// a grid of all 1s, which costs as much as the plain form; the clean/ benchmarks run the dirty
// forms with no x1 effect over an all-clean grid, with the plain form's time per call measured
// beside them (counter times_faster). After the table, a summary per family: the worst and the
// median vs_plain and every member below 1.
//
// The members and the plain loops are compiled with the program's Release flags, whatever the
// build folder's type (cmake/modules/blitters.cmake); the flags are printed before the table.
#include <benchmark/benchmark.h>

#include "side_by_side.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "oslayer/blitters/blit.h"
#include "oslayer/blitters/blit_members.h"
#include "oslayer/screen.h"

#ifndef ZOVI_BLIT_BENCH_FLAGS
#define ZOVI_BLIT_BENCH_FLAGS "(not given)"
#endif

namespace {

// The plain loop: each source pixel converted as the family converts it (the byte itself, the
// lookup entry, or the channels moved by the shifts read once per call) and stored X times on
// each of the Y image lines, zeros on the extra line for scanblack. Like the members it only
// writes the display, never reads it.
template <int S, int D, int X, int Y, int E>
void plain_loop(const u8 *src, int src_pitch, u8 *dst, int dst_pitch, int width, int height,
                const u32 *lookup)
{
    constexpr int db = (D + 7) / 8;
    constexpr int lines = Y + (E ? 1 : 0);
    const ChannelShifts c = channel_shifts;
    for (int r = 0; r < height; r++, src += src_pitch, dst += lines * dst_pitch) {
        u8 *d = dst;
        for (int j = 0; j < width; j++) {
            u32 v;
            if constexpr (S == 8) {
                v = D == 8 ? src[j] : lookup[src[j]];
            } else if constexpr (S == 16) {
                u16 p;
                std::memcpy(&p, src + 2 * j, 2);
                v = lookup[p];
            } else {
                std::memcpy(&v, src + 4 * j, 4);
                if constexpr (D == 16)
                    v = ((v >> c.red_pos32 & 0xff) >> c.red_loss << c.red_pos16 |
                         (v >> c.green_pos32 & 0xff) >> c.green_loss << c.green_pos16 |
                         (v >> c.blue_pos32 & 0xff) >> c.blue_loss << c.blue_pos16) & 0xffff;
            }
            for (int x = 0; x < X; x++, d += db) {
                for (int k = 0; k < Y; k++)
                    std::memcpy(d + k * dst_pitch, &v, db);
                if (E == 2)
                    std::memset(d + Y * dst_pitch, 0, db);
            }
        }
    }
}

typedef void (*PlainLoop)(const u8 *src, int src_pitch, u8 *dst, int dst_pitch, int width,
                          int height, const u32 *lookup);

struct Member {
    int src_depth, dst_depth, x, y, effect, dirty;
    const char *name;
    BlitRoutine routine;
    PlainLoop plain;
};

#define BLIT_BENCH_MEMBER(S, D, X, Y, E, F, NAME)                                                 \
    Member{S, D, X, Y, E, F, #NAME, NAME, plain_loop<S, D, X, Y, E>},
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

// vs_plain of every member run, for the summary.
struct Figure {
    const Member *m;
    std::string size;
    double vs_plain;
};
std::vector<Figure> figures;

// The figures are the best rounds of side_by_side, so the benchmark runs one iteration with
// that time as its own.
void bench_member(benchmark::State &state, const Member *m, int width, int height)
{
    const Call call(*m, source(m->src_depth, width, height), 1);
    const Source &src = call.src;
    // The plain loop writes the member's display buffer: the same addresses, so that where the
    // display lies against the source and in the caches weighs on both alike.
    u8 *dst = const_cast<u8 *>(call.dst.data());
    const auto [blit, plain] = side_by_side(call, [&] {
        m->plain(src.first(), src.pitch(), dst, call.dst_pitch, src.width, src.height,
                 m->src_depth == 32 ? nullptr : src.lookup.data());
    });

    std::vector<u8> from(call.written, 0x5a), to(call.written);
    const auto [blit_again, copy] = side_by_side(
        call, [&] { std::memcpy(to.data(), from.data(), to.size()); });

    for (auto _ : state)
        state.SetIterationTime(std::min(blit, blit_again));
    state.SetBytesProcessed((int64_t)call.written);
    state.counters["vs_plain"] = plain / blit;
    state.counters["memcpy_GBps"] = (double)call.written / copy / 1e9;
    state.counters["vs_memcpy"] = copy / blit_again;
    figures.push_back(
        Figure{m, std::to_string(width) + "x" + std::to_string(height), plain / blit});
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

// Per family: the number of figures, the worst and the median vs_plain, and every figure
// below 1.
void print_summary()
{
    std::printf("\nvs_plain per family (the plain loop's time over the member's):\n");
    for (int family = 0; family < 10; family++) {
        const Member &head = kMembers[72 * family];
        std::vector<const Figure *> of;
        for (const Figure &f : figures)
            if (f.m->src_depth == head.src_depth && f.m->dst_depth == head.dst_depth)
                of.push_back(&f);
        if (of.empty())
            continue;
        std::sort(of.begin(), of.end(),
                  [](const Figure *a, const Figure *b) { return a->vs_plain < b->vs_plain; });
        const Figure &worst = *of.front();
        std::printf("  blit%dto%-2d %4zu figures  worst %.3f (%s/%s)  median %.3f\n",
                    head.src_depth, head.dst_depth, of.size(), worst.vs_plain, worst.m->name,
                    worst.size.c_str(), of[of.size() / 2]->vs_plain);
        for (const Figure *f : of)
            if (f->vs_plain < 1.0)
                std::printf("      below 1: %s/%s %.3f\n", f->m->name, f->size.c_str(),
                            f->vs_plain);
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
