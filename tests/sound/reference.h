// Independent computations that the sound tests compare the code against.
#pragma once
#include <cmath>
#include <vector>

#include "core/types.h"

namespace soundtest {

// The windowed-sinc low-pass as the filter defines it, computed here on its own: the ideal
// impulse response sin(2 pi f j) / (pi j) under a Hamming window centred on the middle tap,
// normalised after truncation to 1.15 fixed point, outer zeros trimmed. Element k is the tap at
// distance k from the centre.
inline std::vector<int> reference_coefficients(double f, int order) {
    const int half = (order - 1) / 2;
    std::vector<double> ideal(half + 1);
    ideal[0] = 2 * f;
    double sum = ideal[0];
    for (int j = 1; j <= half; j++) {
        double window = 0.54 - 0.46 * std::cos(2 * 3.1415927 * (half + j) / (order - 1));
        ideal[j] = std::sin(2 * 3.1415927 * f * j) / (3.1415927 * j) * window;
        sum += 2 * ideal[j];
    }
    std::vector<int> c(half + 1);
    for (int k = 0; k <= half; k++)
        c[k] = (int)(sum != 0 ? (double)(int)(ideal[k] * 32768) / sum : 0.0);
    while (c.size() > 1 && c.back() == 0)
        c.pop_back();
    return c;
}

// The FIR output for the history ending at input[newest] (earlier inputs 0): the symmetric
// taps over the last 2 x half + 1 inputs, shifted down by 15 bits.
inline s32 reference_fir(const std::vector<int> &c, const std::vector<s64> &input, long newest) {
    const long half = (long)c.size() - 1;
    s64 sum = 0;
    for (long i = -half; i <= half; i++) {
        const long at = newest - half + i;
        if (at >= 0)
            sum += c[std::labs(i)] * input[at];
    }
    return (s32)(sum >> 15);
}

// The one-pole RC low-pass over a block: its decay factor in 16.16 and the filtered block.
inline s64 reference_rc_k(double r1, double r2, double r3, double c_pf, double rate) {
    const double r = r1 * (r2 + r3) / (r1 + r2 + r3);
    const double c = (float)(c_pf * 1e-12);
    return (s64)(std::exp(-1.0 / (r * c) / rate) * 65536.0);
}

inline std::vector<s16> reference_rc(const std::vector<s16> &x, s64 k, s32 last) {
    std::vector<s16> y(x.size());
    s64 prev = last;
    for (size_t i = 0; i < x.size(); i++) {
        s64 v = x[i] + ((prev - x[i]) * k) / 65536;
        y[i] = (s16)v;
        prev = y[i];
    }
    return y;
}

}  // namespace soundtest
