// Fakes and helpers for the sound tests: a timer pool whose elapsed time the test sets, the
// sample-set release, and a machine configured for sound.
#pragma once
#include <vector>

#include "core/driver.h"
#include "core/timer.h"

namespace soundtest {

// What timer_elapsed_time returns (re-arming sets it back to 0).
extern double elapsed;
// Makes timer_start_once return null, as with an exhausted pool.
extern bool pool_exhausted;
extern int rearms;
extern int releases;
// Zero-delay timers started with a callback, not yet fired.
struct PendingTimer {
    int param;
    TimerCallback callback;
};
extern std::vector<PendingTimer> pending;
// Fires the pending timers in the order they were started.
void fire_pending();

// The machine: frame rate, sample rate, stereo flag; clears the fakes and the log.
void setup_machine(float frame_rate, int sample_rate, bool stereo);
extern MachineConfig config;

}  // namespace soundtest
