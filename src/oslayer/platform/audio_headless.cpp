// The headless audio backend: the buffer is kept in memory, the play cursor follows the clock
// (the virtual one while it is on) or sits where a test put it, and every call can be made to
// fail with a chosen result.
#include <vector>

#include "oslayer/platform/audio_backend.h"
#include "oslayer/platform/ostime.h"

namespace {

// Simulates an audio device in one shared record, with no thread and no sound output. The play
// cursor is not advanced step by step but computed on request from the cursor and time at which
// playback started, unless it is pinned. The device must be opened before the output or the
// buffer, and a buffer must exist before it can be locked, played or queried. Calls that can be
// told to fail check for that first, so a forced failure leaves the state untouched.
struct HeadlessAudio {
    AudioResult failure[AUDIO_CALL_COUNT] = {};
    int device_open = 0;
    int output_open = 0;
    AudioFormat output_format = {};
    AudioFormat buffer_format = {};
    std::vector<u8> buffer;
    int has_buffer = 0;
    int locked = 0;
    int playing = 0;
    u64 play_start_ms = 0;
    u32 play_start_cursor = 0;
    int pinned = 0;
    u32 pinned_cursor = 0;
    int volume = AUDIO_VOLUME_MAX;
};
HeadlessAudio headless;

u64 clock_ms() { return ostime_virtual_active() ? ostime_virtual_now_ms() : ostime_milliseconds(); }

// Two bytes per 16-bit sample: 2 for mono, 4 for stereo. The format's bits field is not consulted.
u32 frame_bytes() { return (u32)(headless.buffer_format.channels * 2); }

// A pinned cursor wins over a running one, and a stopped buffer reports the place where playback
// would start. The size test also protects the modulo operations from a zero divisor.
u32 current_cursor() {
    const u32 size = (u32)headless.buffer.size();
    if (size == 0)
        return 0;
    if (headless.pinned)
        return headless.pinned_cursor % size;
    if (!headless.playing)
        return headless.play_start_cursor;
    // Whole sample frames played since the start, at the buffer's rate.
    const u64 elapsed = clock_ms() - headless.play_start_ms;
    // At 44100 Hz, 50 ms gives 2205 frames, or 8820 bytes in stereo. Counting from the start each
    // time keeps rounding errors from adding up, and the 64-bit product is needed because 32 bits
    // would overflow after about 97 seconds.
    const u64 frames = elapsed * (u64)headless.buffer_format.rate / 1000u;
    return (u32)((headless.play_start_cursor + frames * frame_bytes()) % size);
}

// AUDIO_OK is 0, so the callers' if statements return early only when a failure has been set.
AudioResult fails(AudioCall call) { return headless.failure[call]; }

AudioResult headless_device_open() {
    if (AudioResult r = fails(AUDIO_CALL_DEVICE_OPEN))
        return r;
    headless.device_open = 1;
    return AUDIO_OK;
}

// The volume, a pinned cursor and the chosen failures survive a release; only a full reset clears
// them.
void headless_buffer_release() {
    headless.buffer.clear();
    headless.has_buffer = 0;
    headless.playing = 0;
    headless.locked = 0;
    headless.play_start_cursor = 0;
}

void headless_output_release() {
    headless.output_open = 0;
    headless.output_format = AudioFormat{};
}

void headless_device_close() {
    headless_buffer_release();
    headless_output_release();
    headless.device_open = 0;
}

AudioResult headless_output_open() {
    if (AudioResult r = fails(AUDIO_CALL_OUTPUT_OPEN))
        return r;
    if (!headless.device_open)
        return AUDIO_ERR_INVALID;
    headless.output_open = 1;
    return AUDIO_OK;
}

AudioResult headless_output_set_format(const AudioFormat *format) {
    if (AudioResult r = fails(AUDIO_CALL_SET_FORMAT))
        return r;
    if (!headless.output_open || !format)
        return AUDIO_ERR_INVALID;
    headless.output_format = *format;
    return AUDIO_OK;
}

AudioResult headless_output_get_format(AudioFormat *format) {
    if (AudioResult r = fails(AUDIO_CALL_GET_FORMAT))
        return r;
    if (!headless.output_open || !format)
        return AUDIO_ERR_INVALID;
    *format = headless.output_format;
    return AUDIO_OK;
}

AudioResult headless_buffer_create(u32 bytes, const AudioFormat *format) {
    if (AudioResult r = fails(AUDIO_CALL_BUFFER_CREATE))
        return r;
    // The channel test comes before the modulo, which would otherwise divide by zero. In stereo a
    // size of 6 is refused because a frame takes 4 bytes. The output need not be open.
    if (!headless.device_open || !format || bytes == 0 || format->channels < 1 ||
        bytes % (u32)(format->channels * 2) != 0)
        return AUDIO_ERR_INVALID;
    headless.buffer_format = *format;
    // Zero bytes are silence in signed 16-bit PCM, so unwritten parts of the buffer read as
    // silent.
    headless.buffer.assign(bytes, 0);
    headless.has_buffer = 1;
    headless.playing = 0;
    headless.play_start_cursor = 0;
    return AUDIO_OK;
}

AudioResult headless_buffer_lock(u32 offset, u32 bytes, void **part1, u32 *bytes1, void **part2,
                                 u32 *bytes2) {
    if (AudioResult r = fails(AUDIO_CALL_LOCK))
        return r;
    if (!headless.has_buffer || headless.locked)
        return AUDIO_ERR_INVALID;
    AudioResult r = audio_ring_lock(headless.buffer.data(), (u32)headless.buffer.size(), offset,
                                    bytes, part1, bytes1, part2, bytes2);
    // A refused range leaves the buffer unlocked, so only a successful lock has to be paired with
    // an unlock.
    if (r == AUDIO_OK)
        headless.locked = 1;
    return r;
}

// The arguments are ignored because the lock hands out pointers straight into the buffer, so the
// data is already in place.
AudioResult headless_buffer_unlock(void *, u32, void *, u32) {
    if (!headless.locked)
        return AUDIO_ERR_INVALID;
    headless.locked = 0;
    return AUDIO_OK;
}

AudioResult headless_buffer_play() {
    if (AudioResult r = fails(AUDIO_CALL_PLAY))
        return r;
    if (!headless.has_buffer)
        return AUDIO_ERR_INVALID;
    if (!headless.playing) {
        // The cursor is read while playing is still 0; with the flag set first, it would be
        // computed from an outdated start time.
        headless.play_start_cursor = current_cursor();
        headless.play_start_ms = clock_ms();
        headless.playing = 1;
    }
    return AUDIO_OK;
}

AudioResult headless_buffer_position(u32 *play_cursor, u32 *write_cursor) {
    if (AudioResult r = fails(AUDIO_CALL_POSITION))
        return r;
    if (!headless.has_buffer)
        return AUDIO_ERR_INVALID;
    // One reading serves both outputs, so they agree even if the clock moves on.
    const u32 cursor = current_cursor();
    if (play_cursor)
        *play_cursor = cursor;
    if (write_cursor)
        *write_cursor = cursor;
    return AUDIO_OK;
}

AudioResult headless_buffer_set_volume(int hundredths_db) {
    if (AudioResult r = fails(AUDIO_CALL_SET_VOLUME))
        return r;
    if (!headless.has_buffer || hundredths_db > AUDIO_VOLUME_MAX || hundredths_db < AUDIO_VOLUME_MIN)
        return AUDIO_ERR_INVALID;
    headless.volume = hundredths_db;
    return AUDIO_OK;
}

}  // namespace

// The entries are matched by position, so their order must follow the fields of AudioBackend.
const AudioBackend audio_headless_backend = {
    headless_device_open,      headless_device_close,      headless_output_open,
    headless_output_set_format, headless_output_get_format, headless_output_release,
    headless_buffer_create,    headless_buffer_lock,       headless_buffer_unlock,
    headless_buffer_play,      headless_buffer_position,   headless_buffer_set_volume,
    headless_buffer_release,
};

void audio_headless_reset(void) {
    headless_device_close();
    // Closing leaves the failures, the pin and the volume alone; this assignment restores their
    // defaults.
    headless = HeadlessAudio{};
}

void audio_headless_fail(AudioCall call, AudioResult result) {
    if (call >= 0 && call < AUDIO_CALL_COUNT)
        headless.failure[call] = result;
}

// The offset is stored as given and reduced only when read, so it can be set before a buffer
// exists: 5000 reads as 904 in a buffer of 4096 bytes.
void audio_headless_set_play_cursor(u32 offset) {
    headless.pinned = 1;
    headless.pinned_cursor = offset;
}

void audio_headless_follow_clock(void) {
    // The pin must be dropped last, since current_cursor() returns the pinned place only while it
    // is set. Without a pin nothing changes, so a running cursor does not jump.
    if (headless.pinned) {
        // The clock takes over from where the cursor was pinned.
        headless.play_start_cursor = current_cursor();
        headless.play_start_ms = clock_ms();
        headless.pinned = 0;
    }
}

const u8 *audio_headless_buffer(u32 *bytes) {
    if (bytes)
        *bytes = (u32)headless.buffer.size();
    // The pointer refers to the live storage, so fetch it again after a create, release or reset.
    return headless.has_buffer ? headless.buffer.data() : nullptr;
}

int audio_headless_playing(void) { return headless.playing; }
int audio_headless_volume(void) { return headless.volume; }
AudioFormat audio_headless_output_format(void) { return headless.output_format; }
