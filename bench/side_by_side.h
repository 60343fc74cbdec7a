// Two pieces of work timed in turns, so that a load that comes and goes weighs on both alike:
// rounds of about `window` each, the best round of each kept.
#pragma once
#include <algorithm>
#include <chrono>
#include <utility>

#include <benchmark/benchmark.h>

// Seconds per call of a and of b.
template <typename A, typename B>
std::pair<double, double> side_by_side(A &&a, B &&b, int rounds = 8,
                                       std::chrono::microseconds window = std::chrono::milliseconds(3))
{
    using clock = std::chrono::steady_clock;
    auto round = [window](auto &f) {
        long calls = 0;
        const auto start = clock::now();
        auto now = start;
        do {
            for (int i = 0; i < 4; i++)
                f();
            calls += 4;
            benchmark::ClobberMemory();
            now = clock::now();
        } while (now - start < window);
        return std::chrono::duration<double>(now - start).count() / (double)calls;
    };
    a();
    b();
    double best_a = 1e30, best_b = 1e30;
    for (int i = 0; i < rounds; i++) {
        best_a = std::min(best_a, round(a));
        best_b = std::min(best_b, round(b));
    }
    return {best_a, best_b};
}

// Time of b over time of a.
template <typename A, typename B>
double time_ratio(A &&a, B &&b, int rounds = 8)
{
    const auto [ta, tb] = side_by_side(a, b, rounds);
    return tb / ta;
}
