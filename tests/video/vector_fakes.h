// Recording fakes for the vector tests (tests/video/vector_fakes.cpp).
#pragma once
#include <vector>

#include "core/timer.h"

namespace vectorfakes {
extern std::vector<double> timer_delays;   // delays of the one-shot timers started
extern TimerCallback last_callback;
}
