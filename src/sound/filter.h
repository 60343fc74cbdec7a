// The resampling low-pass: a symmetric windowed-sinc FIR filter in 1.15 fixed point, with a
// per-side history of recent input samples.
#pragma once
#include "core/types.h"

#define FIR_MAX_COEFFICIENTS 26   // coefficient k is the tap at distance k from the centre
#define FIR_MAX_HISTORY 51        // the longest filter: 2 x 25 + 1 taps

struct FirFilter {
    s32 coefficients[FIR_MAX_COEFFICIENTS];  // only 0 .. (taps - 1) / 2 are used
    u32 taps;                                // always odd: 2i + 1
};

struct FirState {
    u32 index;                       // slot of the most recent sample
    s32 samples[FIR_MAX_HISTORY];    // ring of the last `taps` input samples
};

// Builds a low-pass of the given order (odd; 1 to 51, clamped into that range) whose cut-off is
// `frequency` as a fraction of the higher of the two rates. Outer coefficients that truncate to
// 0 are trimmed, so the filter may be shorter than asked. Null when memory runs out.
FirFilter *fir_lowpass_create(double frequency, int order);
void fir_filter_free(FirFilter *filter);

// A new history: index 0, every sample 0. Null when memory runs out.
FirState *fir_state_create(void);
void fir_state_free(FirState *state);
// Index 0 and the filter's `taps` samples set to 0.
void fir_state_clear(const FirFilter *filter, FirState *state);

// Adds one input sample as the newest of the history.
inline void fir_state_push(const FirFilter *filter, FirState *state, s32 value) {
    // A history left longer by an earlier, longer filter wraps at once instead of running on.
    if (++state->index >= filter->taps)
        state->index = 0;
    state->samples[state->index] = value;
}

// One output sample from the history. The sum is formed in 64 bits and the result clipped to
// the 32-bit range, so full-scale input at volumes above unity cannot wrap.
s32 fir_output_sample(const FirFilter *filter, const FirState *state);
