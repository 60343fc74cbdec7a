// The FIR low-pass: its coefficients against an independent computation, its DC gain, its
// trimming and the order in which it weighs the history.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/filter.h"
#include "sound/reference.h"

using soundtest::reference_coefficients;

namespace {

struct Filter {
    FirFilter *f;
    FirState *s;
    Filter(double cutoff, int order) : f(fir_lowpass_create(cutoff, order)), s(fir_state_create()) {}
    ~Filter() {
        fir_filter_free(f);
        fir_state_free(s);
    }
};

TEST(FirFilter, CoefficientsMatchAnIndependentComputation) {
    struct Case {
        double f;
        std::vector<int> leading;   // the first coefficients as published for these cut-offs
    };
    const Case cases[] = {
        {0.25, {16410, 10341, 0, -3176, 0, 1608, 0, -877}},
        {0.125, {8215, 7322, 5021, 2248, 0, -1138}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f);
        Filter filter(c.f, 31);
        ASSERT_NE(filter.f, nullptr);
        const std::vector<int> expected = reference_coefficients(c.f, 31);
        ASSERT_EQ(filter.f->taps, 2 * expected.size() - 1);
        for (size_t k = 0; k < expected.size(); k++)
            EXPECT_EQ(filter.f->coefficients[k], expected[k]) << "k=" << k;
        for (size_t k = 0; k < c.leading.size(); k++)
            EXPECT_EQ(filter.f->coefficients[k], c.leading[k]) << "k=" << k;
    }
    Filter quarter(0.25, 31);
    EXPECT_EQ(quarter.f->taps, 31u);
    EXPECT_EQ(quarter.f->coefficients[15], -55);
}

TEST(FirFilter, LowCutoffsTrimTheOuterTaps) {
    // Cut-offs so low that outer coefficients truncate to 0 make shorter filters, down to 1 tap.
    for (double f : {0.02, 0.005, 0.0001, 0.0}) {
        SCOPED_TRACE(f);
        Filter filter(f, 31);
        const std::vector<int> expected = reference_coefficients(f, 31);
        EXPECT_EQ(filter.f->taps, 2 * expected.size() - 1);
        EXPECT_LE(filter.f->taps, 31u);
        EXPECT_EQ(filter.f->taps % 2, 1u);
    }
    Filter none(0.0, 31);
    EXPECT_EQ(none.f->taps, 1u);
    EXPECT_EQ(none.f->coefficients[0], 0);
}

TEST(FirFilter, ImpulseResponseIsTheCoefficientsInOrder) {
    // An impulse of 32768 walks through the history: output k is the coefficient of the tap at
    // distance |k - 15| from the centre, so every index of the symmetric sum is exercised.
    Filter filter(0.125, 31);
    fir_state_clear(filter.f, filter.s);
    const int taps = (int)filter.f->taps;
    for (int k = 0; k < taps + 5; k++) {
        fir_state_push(filter.f, filter.s, k == 0 ? 32768 : 0);
        int expected = k < taps ? filter.f->coefficients[std::abs(k - taps / 2)] : 0;
        EXPECT_EQ(fir_output_sample(filter.f, filter.s), expected) << "k=" << k;
    }
}

TEST(FirFilter, DcGainIsAboutOneAndLargeInputsDoNotWrap) {
    // Values up to full scale at 256 times unity volume: the sum needs more than 32 bits.
    for (double f : {0.25, 0.125}) {
        for (s32 x : {1000, -20000, 32767, 32767 * 8, -32768 * 256, 32767 * 256}) {
            SCOPED_TRACE(testing::Message() << "f=" << f << " x=" << x);
            Filter filter(f, 31);
            for (int i = 0; i < 40; i++)
                fir_state_push(filter.f, filter.s, x);
            const double out = fir_output_sample(filter.f, filter.s);
            EXPECT_NEAR(out / x, 1.0, 0.01);
        }
    }
}

TEST(FirFilter, HistoryLongerThanANewFilterWraps) {
    // A history left by a 31-tap filter, read and pushed through a shorter one, stays inside
    // the history's slots.
    Filter long_filter(0.25, 31);
    Filter short_filter(0.0001, 31);
    ASSERT_LT(short_filter.f->taps, 31u);
    for (int i = 0; i < 29; i++)
        fir_state_push(long_filter.f, long_filter.s, 100);
    ASSERT_GE(long_filter.s->index, short_filter.f->taps);
    fir_output_sample(short_filter.f, long_filter.s);
    fir_state_push(short_filter.f, long_filter.s, 5);
    EXPECT_LT(long_filter.s->index, short_filter.f->taps);
}

}  // namespace
