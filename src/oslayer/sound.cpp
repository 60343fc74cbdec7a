// The OS audio stream: every frame of the mixer's output is copied into one looping buffer of
// the audio layer, behind the last frame written. The emulation runs at the game's frame rate,
// not at the sound card's, so this layer also decides each frame's sample count: the exact rate
// / frame-rate quotient with its fraction carried, nudged by up to 16 samples while the sound
// queued ahead of the play cursor stays outside the band between the water marks.
//
// Without an audio device (or with a device that failed) the writes only count frames and
// compute the sample counts, and the game runs silently; with the sound off (sample rate 0)
// nothing happens here at all.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "oslayer/config.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/audio.h"

// What exists of the output: the audio system, its output stage and the looping buffer.
static int dsound;
static int dsound_primary;
static int dsound_stream;

static AudioFormat stream_format;
static u32 stream_block_align;
static u32 stream_buffer_size;
static u32 stream_write_cursor;
static int stream_low_water;
static int stream_high_water;
static double samples_per_frame;
static double samples_fraction;
static int stream_frame_samples;
static int sample_adjust;
static int frames_under;
static int frames_in_band;
static int frames_over;
static int stream_overflows;
static int stream_underflows;
static int stream_write_calls;
static int attenuation;
static int stream_opened;   // opened with the sound on and not closed yet

static int sound_is_on() { return Machine && Machine->sample_rate != 0; }

static int bound_frame_samples(int count) {
    if (count < 0)
        return 0;
    return count > OSD_SOUND_MAX_FRAME_SAMPLES ? OSD_SOUND_MAX_FRAME_SAMPLES : count;
}

static void dsound_release_stream() {
    if (dsound_stream) {
        audio_buffer_release();
        dsound_stream = 0;
    }
}

static void release_primary() {
    if (dsound_primary) {
        audio_output_release();
        dsound_primary = 0;
    }
}

static void dsound_release() {
    dsound_release_stream();
    release_primary();
    if (dsound) {
        audio_device_close();
        dsound = 0;
    }
}

// Creates the output stage in the stream's format and the zero-filled looping buffer; nonzero
// (after the message and releasing both) on failure.
static int dsound_create_buffers() {
    AudioResult r = audio_output_open();
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error creating primary buffer: %08x\n", r);
        return 1;
    }
    dsound_primary = 1;

    r = audio_output_set_format(&stream_format);
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error setting primary format: %08x\n", r);
        release_primary();
        return 1;
    }
    AudioFormat primary_format = {};
    r = audio_output_get_format(&primary_format);
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error getting primary format: %08x\n", r);
        release_primary();
        return 1;
    }
    if (verbose)
        fprintf(stderr, "Primary buffer: %d Hz, %d bits, %d channels\n", primary_format.rate,
                primary_format.bits, primary_format.channels);

    r = audio_buffer_create(stream_buffer_size, &stream_format);
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error creating DirectSound buffer: %08x\n", r);
        release_primary();
        return 1;
    }
    dsound_stream = 1;

    void *part1 = nullptr;
    void *part2 = nullptr;
    u32 bytes1 = 0;
    u32 bytes2 = 0;
    r = audio_buffer_lock(0, stream_buffer_size, &part1, &bytes1, &part2, &bytes2);
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error locking stream buffer: %08x\n", r);
        dsound_release_stream();
        release_primary();
        return 1;
    }
    memset(part1, 0, bytes1);
    audio_buffer_unlock(part1, bytes1, part2, bytes2);
    return 0;
}

static void dsound_init() {
    AudioResult r = audio_device_open();
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error creating DirectSound: %08x\n", r);
        return;
    }
    dsound = 1;

    stream_format.rate = Machine->sample_rate;
    stream_format.bits = 16;
    stream_format.channels = (Machine->config->sound_flags & SF_STEREO) ? 2 : 1;
    stream_block_align = (u32)stream_format.channels * 2u;

    // About 22.3 frames of sound, in whole kilobytes: 65536 bytes for 44100 Hz stereo at 60
    // frames per second.
    const u64 t = (u64)Machine->sample_rate * 131072u / 44100u;
    const u64 b = (t * stream_block_align) >> 2;
    const double bytes = std::trunc((double)b * 30.0 / Machine->config->frame_rate);
    // Kept between 1 KB and 16 MB whatever the frame rate claims.
    u32 size = 1024;
    if (!(bytes < 16777216.0))
        size = 16777216;
    else if (bytes >= 1024.0)
        size = (u32)bytes & ~1023u;
    stream_buffer_size = size;
    stream_low_water = (int)(stream_buffer_size / 5);
    stream_high_water = (int)(2 * stream_buffer_size / 5);

    if (dsound_create_buffers() != 0) {
        dsound_release();
        return;
    }
    r = audio_buffer_play();
    if (r != AUDIO_OK) {
        fprintf(stderr, "Error playing: %08x\n", r);
        dsound_release();
    }
}

int osd_sound_stream_open(int) {
    stream_write_cursor = 0;
    sample_adjust = frames_under = frames_in_band = frames_over = 0;
    stream_overflows = stream_underflows = stream_write_calls = 0;
    attenuation = volume;
    if (sound_is_on()) {
        stream_opened = 1;
        dsound_init();
        osd_set_attenuation(attenuation);
    }
    samples_per_frame = Machine && Machine->config && Machine->config->frame_rate > 0
                            ? Machine->sample_rate / (double)Machine->config->frame_rate
                            : 0.0;
    const int n = (int)samples_per_frame;
    stream_frame_samples = bound_frame_samples(n);
    samples_fraction = samples_per_frame - n;
    return stream_frame_samples;
}

// Bytes queued ahead of the play cursor: 1 .. the buffer's size.
static int queued_bytes(u32 play_cursor) {
    u32 queued = stream_write_cursor - play_cursor;
    if (stream_write_cursor <= play_cursor)
        queued += stream_buffer_size;
    return (int)queued;
}

// Keeps the queued sound between the water marks by adjusting the next frame's count.
static void update_band(int queued) {
    if (!throttle) {
        frames_under = frames_in_band = frames_over = 0;
        sample_adjust = 0;
    } else if (queued < stream_low_water) {
        frames_under++;
        frames_in_band = frames_over = 0;
        sample_adjust = frames_under < 16 ? frames_under : 16;
    } else if (queued > stream_high_water) {
        frames_over++;
        frames_under = frames_in_band = 0;
        sample_adjust = frames_over > 15 ? -16 : -frames_over;
    } else {
        frames_in_band++;
        frames_under = frames_over = 0;
        if (frames_in_band > 10)
            sample_adjust = 0;
    }
}

int osd_sound_stream_write(const s16 *samples) {
    if (sound_is_on() && dsound_stream) {
        u32 play_cursor = 0;
        u32 write_cursor = 0;
        audio_buffer_position(&play_cursor, &write_cursor);
        const int queued_before = queued_bytes(play_cursor);
        const u32 bytes = (u32)stream_frame_samples * stream_block_align;
        update_band(queued_before);

        void *part1 = nullptr;
        void *part2 = nullptr;
        u32 bytes1 = 0;
        u32 bytes2 = 0;
        if (audio_buffer_lock(stream_write_cursor, bytes, &part1, &bytes1, &part2, &bytes2) !=
            AUDIO_OK) {
            stream_underflows++;
        } else {
            stream_write_cursor = (stream_write_cursor + bytes) % stream_buffer_size;
            const u8 *source = reinterpret_cast<const u8 *>(samples);
            const u32 first = bytes < bytes1 ? bytes : bytes1;
            if (samples && first > 0) {
                memcpy(part1, source, first);
                u32 rest = bytes - first;
                if (rest > bytes2)
                    rest = bytes2;
                if (rest > 0 && part2)
                    memcpy(part2, source + first, rest);
            }
            audio_buffer_unlock(part1, bytes1, part2, bytes2);

            audio_buffer_position(&play_cursor, &write_cursor);
            // The write ran past the play cursor.
            if (queued_bytes(play_cursor) < queued_before)
                stream_overflows++;
        }
    }

    // The first 100 frames are not counted: the buffer is still settling.
    if (stream_write_calls < 100 && ++stream_write_calls == 100)
        stream_overflows = stream_underflows = 0;

    const double s = samples_fraction + samples_per_frame;
    const int n = (int)s;
    stream_frame_samples = bound_frame_samples(n + sample_adjust);
    samples_fraction = s - n;
    return stream_frame_samples;
}

void osd_sound_stream_close() {
    if (!sound_is_on() || !stream_opened)
        return;
    stream_opened = 0;
    dsound_release_stream();
    dsound_release();
    if (verbose && (stream_overflows != 0 || stream_underflows != 0))
        fprintf(stderr, "Sound buffer: overflows=%d underflows=%d\n", stream_overflows,
                stream_underflows);
}

void osd_set_attenuation(int db) {
    if (db > 0)
        db = 0;
    if (db < -32)
        db = -32;
    attenuation = db;
    if (dsound_stream)
        audio_buffer_set_volume(db * 100);
}

int osd_get_attenuation() { return attenuation; }

void osd_set_sound_audible(int audible) {
    if (dsound_stream)
        audio_buffer_set_volume(audible ? attenuation * 100 : AUDIO_VOLUME_MIN);
}
