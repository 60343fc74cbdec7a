// Audio output: one looping buffer of 16-bit PCM that the audio device plays at exactly the rate
// and channel count asked for. The writer locks a range of the buffer ahead of the play cursor
// (two regions when the range wraps past the buffer's end), fills it and unlocks it; the play
// cursor runs around the buffer at the sample rate from the moment the buffer plays, replaying
// old data when the writer falls behind. Volume is in hundredths of a decibel.
//
// Two backends sit behind these calls: the audio device (the default) and a headless one for
// tests, whose play cursor follows the virtual clock (or a cursor the test sets) and whose every
// call can be made to fail.
#pragma once
#include "core/types.h"

// 0 on success; any other value is the backend's error code.
typedef u32 AudioResult;
#define AUDIO_OK 0u
#define AUDIO_ERR_FAILED 0x80004005u    // the device or the host refused, or memory ran out
#define AUDIO_ERR_INVALID 0x80070057u   // a call out of order or with bad arguments

#define AUDIO_VOLUME_MAX 0              // hundredths of a decibel
#define AUDIO_VOLUME_MIN (-10000)       // silence

struct AudioFormat {
    int rate;       // Hz
    int bits;       // 16
    int channels;   // 1 or 2
};

// The audio system and its default output device.
AudioResult audio_device_open(void);
void audio_device_close(void);   // releases the output and the buffer too

// The device's output stage and the format it plays.
AudioResult audio_output_open(void);
AudioResult audio_output_set_format(const AudioFormat *format);
AudioResult audio_output_get_format(AudioFormat *format);
void audio_output_release(void);

// The looping buffer: `bytes` bytes (a multiple of the format's frame size) in that format,
// stopped, its play cursor at 0.
AudioResult audio_buffer_create(u32 bytes, const AudioFormat *format);
// Locks `bytes` bytes from `offset`: the first region runs to the buffer's end at most, the
// second (null, 0 bytes when the range does not wrap) from the buffer's start.
AudioResult audio_buffer_lock(u32 offset, u32 bytes, void **part1, u32 *bytes1, void **part2,
                              u32 *bytes2);
AudioResult audio_buffer_unlock(void *part1, u32 bytes1, void *part2, u32 bytes2);
// Starts looping playback from the play cursor.
AudioResult audio_buffer_play(void);
// The play cursor, and the write cursor (the first byte that is safe to write), in bytes.
AudioResult audio_buffer_position(u32 *play_cursor, u32 *write_cursor);
AudioResult audio_buffer_set_volume(int hundredths_db);
void audio_buffer_release(void);   // stops playback first

// Switches every call above to the headless backend (1) or back to the device (0). Switch only
// while nothing is open.
void audio_use_headless(int on);

// ---- the headless backend's controls ---------------------------------------------------------

enum AudioCall {
    AUDIO_CALL_DEVICE_OPEN,
    AUDIO_CALL_OUTPUT_OPEN,
    AUDIO_CALL_SET_FORMAT,
    AUDIO_CALL_GET_FORMAT,
    AUDIO_CALL_BUFFER_CREATE,
    AUDIO_CALL_LOCK,
    AUDIO_CALL_PLAY,
    AUDIO_CALL_POSITION,
    AUDIO_CALL_SET_VOLUME,
    AUDIO_CALL_COUNT
};

// Closes everything, forgets every failure and lets the play cursor follow the clock again.
void audio_headless_reset(void);
// Makes every later call of that kind return `result` (AUDIO_OK: succeed again).
void audio_headless_fail(AudioCall call, AudioResult result);
// Pins the play cursor at a byte offset (taken modulo the buffer's size); the write cursor is
// the play cursor.
void audio_headless_set_play_cursor(u32 offset);
// Lets the play cursor follow the clock again: the virtual clock while it is on (else the
// monotonic one), from the moment the buffer started playing.
void audio_headless_follow_clock(void);
// What the headless device holds: the buffer (null when none) and its size, whether it plays,
// its volume and the output's format.
const u8 *audio_headless_buffer(u32 *bytes);
int audio_headless_playing(void);
int audio_headless_volume(void);
AudioFormat audio_headless_output_format(void);
