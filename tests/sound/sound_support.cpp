// Fakes of the timer pool and of the sample-set release for the sound tests.
#include "sound/sound_support.h"

#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "sound/samples.h"

namespace soundtest {

// Replaces real time with plain variables: a test sets the elapsed time directly, and a timer
// started with a callback waits in a list until fire_pending runs it. setup_machine returns this
// shared state to its starting values.
double elapsed = 0.0;
bool pool_exhausted = false;
int rearms = 0;
int releases = 0;
std::vector<PendingTimer> pending;
MachineConfig config;

static TimerNode frame_node;
static TimerNode latch_node;

void fire_pending() {
    // Taking the list out first lets a callback start another timer without disturbing this loop;
    // the new one waits for the next call.
    std::vector<PendingTimer> due;
    due.swap(pending);
    for (const PendingTimer &t : due)
        t.callback(t.param);
}

void setup_machine(float frame_rate, int sample_rate, bool stereo) {
    fakes::reset();
    config = MachineConfig{};
    config.frame_rate = frame_rate;
    config.sound_flags = stereo ? SF_STEREO : 0;
    Machine->config = &config;
    Machine->sample_rate = sample_rate;
    Machine->sample_set = nullptr;
    core_options.resample_filter = 0;
    elapsed = 0.0;
    pool_exhausted = false;
    rearms = releases = 0;
    pending.clear();
}

}  // namespace soundtest

TimerNode *timer_start_once(double, int param, TimerCallback callback) {
    if (soundtest::pool_exhausted)
        return nullptr;
    // With no callback there is nothing to fire, so the caller just gets a non-null handle.
    if (!callback)
        return &soundtest::frame_node;
    soundtest::pending.push_back({param, callback});
    return &soundtest::latch_node;
}

void timer_rearm(TimerNode *, double) {
    soundtest::elapsed = 0.0;
    soundtest::rearms++;
}

// Only counts: an entry already in pending stays there and still fires.
void timer_release(TimerNode *) { soundtest::releases++; }

double timer_elapsed_time(TimerNode *timer) { return timer ? soundtest::elapsed : 0.0; }

// Weak, so a test that links the real sample reader gets the real release.
__attribute__((weak)) void sample_set_free(SampleSet *) { fakes::call("sample_set_free"); }
