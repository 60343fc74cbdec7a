// A recording OS audio stream for the mixer tests: it keeps every frame written and answers
// with the sample count the test sets.
#include "sound/os_stream_fake.h"

#include "core/driver.h"
#include "fakes/fake_log.h"
#include "oslayer/osdepend.h"

namespace soundtest {

int next_frame_samples = 735;
int open_stereo = -1;
std::vector<std::vector<s16>> frames;
static int frame_samples;
static int channels = 1;

}  // namespace soundtest

int osd_sound_stream_open(int stereo) {
    fakes::call("osd_sound_stream_open");
    soundtest::open_stereo = stereo;
    soundtest::channels = stereo ? 2 : 1;
    soundtest::frames.clear();
    soundtest::frame_samples = Machine->sample_rate ? soundtest::next_frame_samples : 0;
    return soundtest::frame_samples;
}

int osd_sound_stream_write(const s16 *samples) {
    fakes::call("osd_sound_stream_write");
    int n = soundtest::frame_samples;
    if (n < 0)
        n = 0;
    if (n > OSD_SOUND_MAX_FRAME_SAMPLES)
        n = OSD_SOUND_MAX_FRAME_SAMPLES;
    soundtest::frames.emplace_back(samples, samples + n * soundtest::channels);
    soundtest::frame_samples = Machine->sample_rate ? soundtest::next_frame_samples : 0;
    return soundtest::frame_samples;
}

void osd_sound_stream_close() { fakes::call("osd_sound_stream_close"); }
void osd_set_attenuation(int) {}
int osd_get_attenuation() { return 0; }
void osd_set_sound_audible(int) {}
