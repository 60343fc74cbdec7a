// The resampling low-pass filter.
#include "sound/filter.h"

#include <cmath>
#include <cstdlib>

FirFilter *fir_lowpass_create(double frequency, int order) {
    FirFilter *filter = static_cast<FirFilter *>(calloc(1, sizeof(FirFilter)));
    if (!filter)
        return nullptr;
    if (order < 1)
        order = 1;
    if (order > FIR_MAX_HISTORY)
        order = FIR_MAX_HISTORY;

    // The centre tap, then each pair of outer taps weighted by a Hamming window taken at
    // positions M + j of an order-point window.
    const double c0 = 2.0 * frequency;
    double coefficient[FIR_MAX_COEFFICIENTS] = {};
    coefficient[0] = std::trunc(c0 * 32768.0);
    double sum = c0;
    const int half = (order - 1) / 2;
    for (int j = 1; j <= half; j++) {
        const double c = sin(j * (frequency * 6.2831854)) / (j * 3.1415927) *
                         (0.54 - 0.46 * cos((half + j) * 6.2831854 / (order - 1)));
        coefficient[j] = std::trunc(c * 32768.0);
        sum += 2.0 * c;
    }

    // Normalise the truncated coefficients by the real sum, so the taps add up to about 32768.
    // A sum of 0 (a cut-off of 0) leaves them as they are: all 0.
    for (int k = 0; k <= half; k++) {
        double value = coefficient[k];
        if (sum != 0.0 && std::isfinite(sum))
            value = std::trunc(value / sum);
        filter->coefficients[k] = static_cast<s32>(value);
    }

    int i = half;
    while (i > 0 && filter->coefficients[i] == 0)
        i--;
    filter->taps = static_cast<u32>(2 * i + 1);
    return filter;
}

void fir_filter_free(FirFilter *filter) { free(filter); }

FirState *fir_state_create(void) {
    return static_cast<FirState *>(calloc(1, sizeof(FirState)));
}

void fir_state_free(FirState *state) { free(state); }

void fir_state_clear(const FirFilter *filter, FirState *state) {
    state->index = 0;
    for (u32 i = 0; i < filter->taps && i < FIR_MAX_HISTORY; i++)
        state->samples[i] = 0;
}

s32 fir_output_sample(const FirFilter *filter, const FirState *state) {
    const u32 taps = filter->taps;
    const u32 half = taps / 2;
    const s32 *samples = state->samples;
    const s32 *coefficients = filter->coefficients;

    // Walk from the oldest sample forwards and from the newest backwards, pairing the samples
    // at equal distance from the centre.
    u32 newest = state->index < taps ? state->index : state->index % taps;
    u32 oldest = newest + 1 == taps ? 0 : newest + 1;
    s64 sum = 0;
    for (u32 k = 0; k < half; k++) {
        sum += static_cast<s64>(samples[oldest] + static_cast<s64>(samples[newest])) *
               coefficients[half - k];
        oldest = oldest + 1 == taps ? 0 : oldest + 1;
        newest = newest == 0 ? taps - 1 : newest - 1;
    }
    // After `half` steps from the newest sample backwards, `newest` is the middle sample.
    sum += static_cast<s64>(coefficients[0]) * samples[newest];

    sum >>= 15;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<s32>(sum);
}
