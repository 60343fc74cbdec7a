// The recording OS audio stream of the mixer tests.
#pragma once
#include <vector>

#include "core/types.h"

namespace soundtest {

// The count that open and every write answer with (0 while the sound is off).
extern int next_frame_samples;
extern int open_stereo;
// Every frame written since the last open, interleaved in stereo.
extern std::vector<std::vector<s16>> frames;

}  // namespace soundtest
