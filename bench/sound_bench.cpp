// Mixing cost of one emulated second (60 frames) of 16 stream channels into 44100 Hz stereo,
// with and without the FIR resampling filter, reported as a percentage of one core
// ("pct_of_realtime"). Sources at 22050 Hz resample (plainly, or through the filter); sources at
// 44100 Hz take the same-rate path.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/coreopts.h"
#include "sound/mixer.h"
#include "oslayer/osdepend.h"
#include "sound/sndintrf.h"
#include "sound/sound_support.h"
#include "sound/streams.h"

// The OS stream reduced to answering with the frame's sample count.
int osd_sound_stream_open(int) { return Machine->sample_rate / 60; }
int osd_sound_stream_write(const s16 *samples) {
    benchmark::DoNotOptimize(samples[0]);
    return Machine->sample_rate / 60;
}
void osd_sound_stream_close() {}
void osd_set_attenuation(int) {}
int osd_get_attenuation() { return 0; }
void osd_set_sound_audible(int) {}

namespace {

std::vector<s16> noise;

// A chip's output: a block of noise, so the cost measured is the mixer's.
void fill(int param, s16 *buffer, int length) {
    const size_t start = (size_t)(param * 977) % (noise.size() / 2);
    memcpy(buffer, noise.data() + start, (size_t)length * sizeof(s16));
}

void BM_MixOneSecond(benchmark::State &state) {
    const int source_rate = (int)state.range(0);
    const bool filter = state.range(1) != 0;
    soundtest::setup_machine(60, 44100, true);
    core_options.resample_filter = filter;
    mixer_load_settings(nullptr);
    noise.resize(65536);
    u32 seed = 1;
    for (s16 &s : noise) {
        seed = seed * 1103515245u + 12345u;
        s = (s16)((seed >> 16) - 32768);
    }
    if (sound_system_start() != 0) {
        state.SkipWithError("sound start failed");
        return;
    }
    for (int i = 0; i < 16; i++) {
        const int pan = i % 3;   // centre, left and right channels
        stream_create(nullptr, MIXER_LEVEL_WORD(25, pan, 0), source_rate, i, fill);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int frame = 0; frame < 60; frame++)
            sound_system_update();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    sound_system_stop();
    // Host time per emulated second, as a percentage of one core.
    state.counters["pct_of_realtime"] = 100.0 * spent.count() / (double)state.iterations();
}

BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"source_hz", "filter"})
    ->Args({22050, 0})
    ->Args({22050, 1})
    ->Args({44100, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
