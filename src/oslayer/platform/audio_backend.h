// The table of calls that an audio backend provides (used by audio.cpp only).
#pragma once
#include "oslayer/platform/audio.h"

// Lets the same audio calls run on interchangeable implementations: each backend supplies a
// constant table of functions, and the dispatcher calls through the selected one without testing
// entries for null, so a backend must fill them all. The ring helper keeps the wrap arithmetic in
// one place.
struct AudioBackend {
    AudioResult (*device_open)(void);
    void (*device_close)(void);
    AudioResult (*output_open)(void);
    AudioResult (*output_set_format)(const AudioFormat *format);
    AudioResult (*output_get_format)(AudioFormat *format);
    void (*output_release)(void);
    AudioResult (*buffer_create)(u32 bytes, const AudioFormat *format);
    AudioResult (*buffer_lock)(u32 offset, u32 bytes, void **part1, u32 *bytes1, void **part2,
                               u32 *bytes2);
    AudioResult (*buffer_unlock)(void *part1, u32 bytes1, void *part2, u32 bytes2);
    AudioResult (*buffer_play)(void);
    AudioResult (*buffer_position)(u32 *play_cursor, u32 *write_cursor);
    AudioResult (*buffer_set_volume)(int hundredths_db);
    void (*buffer_release)(void);
};

// Splits a locked range of a ring into its two regions (both backends lock alike).
inline AudioResult audio_ring_lock(u8 *ring, u32 size, u32 offset, u32 bytes, void **part1,
                                   u32 *bytes1, void **part2, u32 *bytes2) {
    if (!ring || !part1 || !bytes1 || offset >= size || bytes > size)
        return AUDIO_ERR_INVALID;
    // For size 100, offset 80 and bytes 50, the first region is 20 bytes at 80 and the second 30
    // bytes at 0. The check above keeps size - offset from underflowing.
    const u32 first = bytes < size - offset ? bytes : size - offset;
    *part1 = ring + offset;
    *bytes1 = first;
    if (part2)
        *part2 = bytes > first ? ring : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    return AUDIO_OK;
}

extern const AudioBackend audio_sdl_backend;
extern const AudioBackend audio_headless_backend;
