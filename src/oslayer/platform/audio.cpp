// The audio calls, handed to the backend in use.
#include "oslayer/platform/audio.h"

#include "oslayer/platform/audio_backend.h"

// Every call below goes through one table pointer, which starts at the SDL table, so calls made
// before any switch reach the audio device. Arguments are passed on unchecked and results come
// back unchanged, so validation and error codes belong to the selected backend.
static const AudioBackend *audio_backend = &audio_sdl_backend;

// Only the pointer changes here: nothing is closed or carried over. A buffer created through one
// backend would stay open there while later calls, its release included, went to the other. Any
// nonzero value selects the headless table.
void audio_use_headless(int on) { audio_backend = on ? &audio_headless_backend : &audio_sdl_backend; }

AudioResult audio_device_open(void) { return audio_backend->device_open(); }
void audio_device_close(void) { audio_backend->device_close(); }
AudioResult audio_output_open(void) { return audio_backend->output_open(); }
AudioResult audio_output_set_format(const AudioFormat *format) {
    return audio_backend->output_set_format(format);
}
AudioResult audio_output_get_format(AudioFormat *format) {
    return audio_backend->output_get_format(format);
}
void audio_output_release(void) { audio_backend->output_release(); }
AudioResult audio_buffer_create(u32 bytes, const AudioFormat *format) {
    return audio_backend->buffer_create(bytes, format);
}
AudioResult audio_buffer_lock(u32 offset, u32 bytes, void **part1, u32 *bytes1, void **part2,
                              u32 *bytes2) {
    return audio_backend->buffer_lock(offset, bytes, part1, bytes1, part2, bytes2);
}
AudioResult audio_buffer_unlock(void *part1, u32 bytes1, void *part2, u32 bytes2) {
    return audio_backend->buffer_unlock(part1, bytes1, part2, bytes2);
}
AudioResult audio_buffer_play(void) { return audio_backend->buffer_play(); }
AudioResult audio_buffer_position(u32 *play_cursor, u32 *write_cursor) {
    return audio_backend->buffer_position(play_cursor, write_cursor);
}
AudioResult audio_buffer_set_volume(int hundredths_db) {
    return audio_backend->buffer_set_volume(hundredths_db);
}
void audio_buffer_release(void) { audio_backend->buffer_release(); }
