// Display blitters: every member that the presentation can select (36 of each family), at
// 256 x 240 and 640 x 480, in GB/s of display bytes written, with memcpy of the same number of
// display bytes measured in the same benchmark (counters memcpy_GBps and vs_memcpy). The dirty
// forms run over a grid of all 1s, which costs as much as the plain form; the clean/ benchmarks
// run the dirty forms with no x1 effect over an all-clean grid, with the plain form's time per
// call measured beside them (counter times_faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "oslayer/blitters/blit.h"
#include "oslayer/blitters/blit_members.h"
#include "oslayer/screen.h"

namespace {

struct Member {
    int src_depth, dst_depth, x, y, effect, dirty;
    const char *name;
    BlitRoutine routine;
};

#define BLIT_BENCH_MEMBER(S, D, X, Y, E, F, NAME) Member{S, D, X, Y, E, F, #NAME, NAME},
const Member kMembers[] = {BLIT_ALL_FAMILIES(BLIT_BENCH_MEMBER)};
#undef BLIT_BENCH_MEMBER

bool selectable(const Member &m)
{
    if (m.effect == 0)
        return m.y <= 3;
    return m.y <= 2 && !(m.effect == 2 && m.dirty);
}

const Member *plain_of(const Member &d)
{
    for (const Member &m : kMembers)
        if (m.src_depth == d.src_depth && m.dst_depth == d.dst_depth && m.x == d.x &&
            m.y == d.y && m.effect == d.effect && !m.dirty)
            return &m;
    return nullptr;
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

// Seconds per call of f, over about 20 ms.
template <typename F>
double seconds_per_call(F &&f)
{
    using clock = std::chrono::steady_clock;
    f();
    long calls = 0;
    const auto start = clock::now();
    auto now = start;
    do {
        for (int i = 0; i < 16; i++)
            f();
        calls += 16;
        benchmark::ClobberMemory();
        now = clock::now();
    } while (now - start < std::chrono::milliseconds(20));
    return std::chrono::duration<double>(now - start).count() / (double)calls;
}

void bench_member(benchmark::State &state, const Member *m, int width, int height)
{
    const Call call(*m, source(m->src_depth, width, height), 1);
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)call.written);

    std::vector<u8> from(call.written, 0x5a), to(call.written);
    const double blit = seconds_per_call(call);
    const double copy = seconds_per_call([&] { std::memcpy(to.data(), from.data(), to.size()); });
    state.counters["memcpy_GBps"] = (double)call.written / copy / 1e9;
    state.counters["vs_memcpy"] = copy / blit;
}

void bench_clean(benchmark::State &state, const Member *m, int width, int height)
{
    const Call call(*m, source(m->src_depth, width, height), 0);
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    const Member *plain = plain_of(*m);
    const double clean = seconds_per_call(call);
    const double full = seconds_per_call([&] { call.run(*plain); });
    state.counters["times_faster"] = full / clean;
}

const int registered = [] {
    const int sizes[][2] = {{256, 240}, {640, 480}};
    for (const auto &size : sizes)
        for (const Member &m : kMembers) {
            if (!selectable(m))
                continue;
            char name[96];
            std::snprintf(name, sizeof name, "%s/%dx%d", m.name, size[0], size[1]);
            benchmark::RegisterBenchmark(name, bench_member, &m, size[0], size[1]);
            if (m.dirty && m.effect == 0 && m.y == 1) {
                std::snprintf(name, sizeof name, "clean/%s/%dx%d", m.name, size[0], size[1]);
                benchmark::RegisterBenchmark(name, bench_clean, &m, size[0], size[1]);
            }
        }
    return 0;
}();

} // namespace

// What the blitters read of the display's channel layout: 5-6-5.
ChannelShifts channel_shifts{3, 2, 3, 11, 5, 0, 16, 8, 0};
