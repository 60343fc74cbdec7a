// The audio device backend over SDL2: an SDL audio device opened at exactly the format asked for,
// whose callback plays the looping buffer from the play cursor. The callback runs on SDL's audio
// thread; a lock of the buffer holds the device's lock until the unlock, so the callback never
// reads a region while it is being written. SDL's audio subsystem is started on first use and
// stopped when the device closes; no SDL events are read here.
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "oslayer/platform/audio_backend.h"

namespace {

// Sample frames per callback: about 12 ms at 44100 Hz.
constexpr int kCallbackFrames = 512;

struct SdlAudio {
    int subsystem = 0;              // SDL's audio subsystem started by us
    int output_open = 0;
    SDL_AudioDeviceID device = 0;
    AudioFormat format = {};        // of the open device
    u32 callback_bytes = 0;
    std::vector<u8> buffer;         // the looping buffer
    int has_buffer = 0;
    int locked = 0;
    std::atomic<u32> play_cursor{0};
    std::atomic<int> playing{0};
    std::atomic<int> gain{65536};   // 16.16 factor of the volume
};
SdlAudio sdl;

// Copies `bytes` bytes of the buffer from `from` to out, scaled by gain (16.16).
void copy_scaled(u8 *out, const u8 *from, u32 bytes, int gain) {
    if (gain >= 65536) {
        memcpy(out, from, bytes);
        return;
    }
    if (gain <= 0) {
        memset(out, 0, bytes);
        return;
    }
    for (u32 i = 0; i + 1 < bytes; i += 2) {
        s16 s;
        memcpy(&s, from + i, 2);
        s = (s16)(((s32)s * gain) >> 16);
        memcpy(out + i, &s, 2);
    }
}

void SDLCALL play_callback(void *, Uint8 *stream, int length) {
    const u32 size = (u32)sdl.buffer.size();
    if (!sdl.playing.load() || size == 0 || length <= 0) {
        memset(stream, 0, length > 0 ? (size_t)length : 0);
        return;
    }
    const int gain = sdl.gain.load();
    u32 cursor = sdl.play_cursor.load() % size;
    u32 left = (u32)length;
    while (left > 0) {
        const u32 run = left < size - cursor ? left : size - cursor;
        copy_scaled(stream, sdl.buffer.data() + cursor, run, gain);
        stream += run;
        left -= run;
        cursor = (cursor + run) % size;
    }
    sdl.play_cursor.store(cursor);
}

void close_device() {
    if (sdl.device) {
        SDL_CloseAudioDevice(sdl.device);
        sdl.device = 0;
    }
    sdl.playing.store(0);
    sdl.locked = 0;
}

// Opens the device at exactly this format (SDL converts when the hardware differs), paused.
AudioResult open_device(const AudioFormat *format) {
    if (!format || format->bits != 16 || format->channels < 1 || format->channels > 2 ||
        format->rate <= 0)
        return AUDIO_ERR_INVALID;
    if (sdl.device && sdl.format.rate == format->rate && sdl.format.channels == format->channels)
        return AUDIO_OK;
    close_device();
    SDL_AudioSpec want;
    SDL_AudioSpec have;
    SDL_zero(want);
    want.freq = format->rate;
    want.format = AUDIO_S16SYS;
    want.channels = (Uint8)format->channels;
    want.samples = kCallbackFrames;
    want.callback = play_callback;
    sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdl.device == 0)
        return AUDIO_ERR_FAILED;
    sdl.format = *format;
    sdl.callback_bytes = (u32)have.samples * (u32)format->channels * 2u;
    return AUDIO_OK;
}

AudioResult sdl_device_open() {
    if (!sdl.subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return AUDIO_ERR_FAILED;
        sdl.subsystem = 1;
    }
    return AUDIO_OK;
}

void sdl_buffer_release() {
    if (sdl.device) {
        SDL_LockAudioDevice(sdl.device);
        sdl.playing.store(0);
        sdl.buffer.clear();
        SDL_UnlockAudioDevice(sdl.device);
        SDL_PauseAudioDevice(sdl.device, 1);
    } else {
        sdl.buffer.clear();
    }
    sdl.has_buffer = 0;
    sdl.play_cursor.store(0);
    sdl.locked = 0;
}

void sdl_output_release() {
    sdl_buffer_release();
    close_device();
    sdl.output_open = 0;
    sdl.format = AudioFormat{};
}

void sdl_device_close() {
    sdl_output_release();
    if (sdl.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl.subsystem = 0;
    }
}

AudioResult sdl_output_open() {
    if (!sdl.subsystem)
        return AUDIO_ERR_INVALID;
    sdl.output_open = 1;
    return AUDIO_OK;
}

AudioResult sdl_output_set_format(const AudioFormat *format) {
    if (!sdl.output_open)
        return AUDIO_ERR_INVALID;
    return open_device(format);
}

AudioResult sdl_output_get_format(AudioFormat *format) {
    if (!sdl.device || !format)
        return AUDIO_ERR_INVALID;
    *format = sdl.format;
    return AUDIO_OK;
}

AudioResult sdl_buffer_create(u32 bytes, const AudioFormat *format) {
    if (!sdl.subsystem || !format || bytes == 0 || format->channels < 1 ||
        bytes % (u32)(format->channels * 2) != 0)
        return AUDIO_ERR_INVALID;
    if (AudioResult r = open_device(format))
        return r;
    SDL_LockAudioDevice(sdl.device);
    sdl.playing.store(0);
    sdl.buffer.assign(bytes, 0);
    sdl.play_cursor.store(0);
    SDL_UnlockAudioDevice(sdl.device);
    sdl.has_buffer = 1;
    return AUDIO_OK;
}

AudioResult sdl_buffer_lock(u32 offset, u32 bytes, void **part1, u32 *bytes1, void **part2,
                            u32 *bytes2) {
    if (!sdl.has_buffer || sdl.locked)
        return AUDIO_ERR_INVALID;
    AudioResult r = audio_ring_lock(sdl.buffer.data(), (u32)sdl.buffer.size(), offset, bytes,
                                    part1, bytes1, part2, bytes2);
    if (r != AUDIO_OK)
        return r;
    SDL_LockAudioDevice(sdl.device);
    sdl.locked = 1;
    return AUDIO_OK;
}

AudioResult sdl_buffer_unlock(void *, u32, void *, u32) {
    if (!sdl.locked)
        return AUDIO_ERR_INVALID;
    sdl.locked = 0;
    SDL_UnlockAudioDevice(sdl.device);
    return AUDIO_OK;
}

AudioResult sdl_buffer_play() {
    if (!sdl.has_buffer)
        return AUDIO_ERR_INVALID;
    sdl.playing.store(1);
    SDL_PauseAudioDevice(sdl.device, 0);
    return AUDIO_OK;
}

AudioResult sdl_buffer_position(u32 *play_cursor, u32 *write_cursor) {
    if (!sdl.has_buffer)
        return AUDIO_ERR_INVALID;
    const u32 size = (u32)sdl.buffer.size();
    const u32 cursor = sdl.play_cursor.load() % size;
    if (play_cursor)
        *play_cursor = cursor;
    // What the device has taken for its next callback is no longer safe to write.
    if (write_cursor)
        *write_cursor = (cursor + sdl.callback_bytes) % size;
    return AUDIO_OK;
}

AudioResult sdl_buffer_set_volume(int hundredths_db) {
    if (!sdl.has_buffer || hundredths_db > AUDIO_VOLUME_MAX || hundredths_db < AUDIO_VOLUME_MIN)
        return AUDIO_ERR_INVALID;
    const int gain = hundredths_db <= AUDIO_VOLUME_MIN
                         ? 0
                         : (int)(std::pow(10.0, hundredths_db / 2000.0) * 65536.0);
    sdl.gain.store(gain);
    return AUDIO_OK;
}

}  // namespace

const AudioBackend audio_sdl_backend = {
    sdl_device_open,       sdl_device_close,       sdl_output_open,
    sdl_output_set_format, sdl_output_get_format,  sdl_output_release,
    sdl_buffer_create,     sdl_buffer_lock,        sdl_buffer_unlock,
    sdl_buffer_play,       sdl_buffer_position,    sdl_buffer_set_volume,
    sdl_buffer_release,
};
