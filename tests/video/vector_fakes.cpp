// What the vector display and generators call of other subsystems, for the vector tests: a
// recording one-shot timer, the backdrop (never loaded) and the OS layer's update counter.
#include "video/vector_fakes.h"

#include "video/artwork.h"
#include "romset/romload.h"
#include "fakes/fake_log.h"
#include "core/timer.h"

Artwork *artwork_backdrop;
int vector_update_count;

namespace vectorfakes {
std::vector<double> timer_delays;
TimerCallback last_callback;
}

TimerNode *timer_start_once(double delay, int, TimerCallback callback)
{
    vectorfakes::timer_delays.push_back(delay);
    vectorfakes::last_callback = callback;
    return nullptr;
}

void backdrop_attach(const char *filename, int, int) { fakes::call(std::string("backdrop_attach ") + filename); }

// The video fakes give no CPU region: the length of any region is 0.
u32 get_region_length(int) { return 0; }
