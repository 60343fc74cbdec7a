// Sound streams.
//
// Each stream starts at its buffer's start every frame: a frame's samples are those made by the
// catch-ups and by the frame-end call, in order, and that is what the mixer receives.
#include "sound/streams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/driver.h"
#include "sound/mixer.h"
#include "sound/sndintrf.h"

// Collects the samples that sound chips make through callbacks and passes them to the mixer once
// per frame. A slot's index is also its mixer channel number, so both sides are addressed by one
// value. Creation reserves channels and allocates buffers; stream_catch_up then makes samples up
// to the present moment, typically before a chip's state changes, and streams_frame_update makes
// the remainder, filters it and hands it over. In a multi-output stream the first slot holds the
// callback and the output count, while every output has its own buffer and sample position.
StreamSlot stream_slots[STREAM_SLOTS];

static StreamSlot *slot_at(int channel) {
    if (channel < 0 || channel >= STREAM_SLOTS)
        return nullptr;
    return &stream_slots[channel];
}

int stream_channels_init(void) {
    for (StreamSlot &slot : stream_slots) {
        // On the first start the pointer is null from static storage, which free accepts; on a
        // later one this releases a buffer left over before the slot is wiped.
        free(slot.buffer);
        slot = StreamSlot{};
        // A slot stands for one output unless it heads a multi-output stream, and the frame loops
        // step by this number.
        slot.outputs = 1;
    }
    return 0;
}

void stream_channels_free(void) {
    for (StreamSlot &slot : stream_slots) {
        free(slot.buffer);
        // Nulled so that a later init does not free it twice, and so that the update functions
        // pass over the slot.
        slot.buffer = nullptr;
    }
}

static void slot_set_rate(StreamSlot *slot, int sample_rate) {
    slot->sample_rate = sample_rate;
    slot->samples_done = 0;
    // Whole microseconds, cut down: 44100 samples a second give 22. It is used only to judge
    // whether a catch-up is worth making. A rate of zero or less gives 0 instead of a division by
    // zero.
    slot->us_per_sample = sample_rate > 0 ? 1000000 / sample_rate : 0;
}

static s16 *allocate_buffer(void) {
    // Zeroed memory, so a stream without a callback plays silence.
    return static_cast<s16 *>(calloc(STREAM_BUFFER_SAMPLES, sizeof(s16)));
}

int stream_create(const char *name, int level_word, int sample_rate, int param,
                  StreamUpdateFn callback) {
    const int channel = mixer_reserve_channel(level_word);
    StreamSlot *slot = &stream_slots[channel];
    slot->outputs = 1;
    mixer_assign_channel_name(channel, name);
    free(slot->buffer);
    slot->buffer = allocate_buffer();
    // The mixer channel stays reserved on this failure; without a buffer the slot is skipped by
    // catch-ups and frame updates.
    if (!slot->buffer)
        return -1;
    slot_set_rate(slot, sample_rate);
    slot->param = param;
    slot->callback = callback;
    // Exactly one of the two callback fields is set, since the update functions choose the calling
    // form by it.
    slot->multi_callback = nullptr;
    slot->filter_r1 = slot->filter_r2 = slot->filter_r3 = slot->filter_c = 0;
    return channel;
}

int stream_create_multi_output(int outputs, const char **names, const int *level_words,
                               int sample_rate, int param, StreamMultiUpdateFn callback) {
    if (outputs < 1)
        return -1;
    const int first = mixer_reserve_channels(outputs, level_words);
    // Only the first slot gets the count; the frame loops jump over the others by it.
    stream_slots[first].outputs = outputs;
    for (int i = 0; i < outputs; i++) {
        StreamSlot *slot = &stream_slots[first + i];
        mixer_assign_channel_name(first + i, names ? names[i] : nullptr);
        free(slot->buffer);
        slot->buffer = allocate_buffer();
        if (!slot->buffer)
            return -1;   // the buffers made so far go with stream_channels_free
        slot_set_rate(slot, sample_rate);
    }
    StreamSlot *head = &stream_slots[first];
    head->param = param;
    head->multi_callback = callback;
    head->callback = nullptr;
    head->filter_r1 = head->filter_r2 = head->filter_r3 = head->filter_c = 0;
    return first;
}

void stream_rc_filter_params(int channel, int r1, int r2, int r3, int c) {
    StreamSlot *slot = slot_at(channel);
    if (!slot)
        return;
    slot->filter_r1 = r1;
    slot->filter_r2 = r2;
    slot->filter_r3 = r3;
    slot->filter_c = c;
}

// The RC low-pass over a block, continuing from the slot's last filtered sample.
static void rc_filter(StreamSlot *slot, s16 *samples, int count, int sample_rate) {
    if (count < 1 || !samples)
        return;
    // r2 and r3 in series lie parallel to r1: 1000 with 500 + 500 gives 500 ohms. The sum is
    // formed in double, so it cannot overflow an int.
    const double r1 = slot->filter_r1, r23 = (double)slot->filter_r2 + slot->filter_r3;
    const double r = r1 * r23 / (r1 + r23);
    // The capacitance is given in picofarads.
    const double c = (float)(slot->filter_c * 1e-12);
    // The share of the previous output that survives one sample period, exp(-T/RC). It becomes a
    // 16.16 factor, so 0.5 turns into k = 32768.
    const double decay = std::exp(-1.0 / (r * c) / sample_rate);
    // Values that make no filter (zero or negative resistances, not a number) pass the samples
    // through; k stays below 65536.
    s64 k = decay >= 0.0 ? (s64)(decay * 65536.0) : 0;
    if (k > 65535)
        k = 65535;

    s32 prev = slot->filter_last;
    for (int i = 0; i < count; i++) {
        // The product is formed in 64 bits: neighbours can differ by up to 65535.
        const s32 x = samples[i];
        // Moves from the new sample back toward the previous output by k/65536. With prev 100, x 0
        // and k 32768 the result is 50. It lies between the two, so it fits 16 bits.
        const s32 filtered = x + (s32)(((s64)(prev - x) * k) / 65536);
        samples[i] = (s16)filtered;
        prev = samples[i];
    }
    // Carried into the next block, so the filter runs on across frames without a jump.
    slot->filter_last = prev;
}

void stream_apply_rc_filter(int channel, s16 *samples, int count, int sample_rate) {
    StreamSlot *slot = slot_at(channel);
    if (slot)
        rc_filter(slot, samples, count, sample_rate);
}

// Every output of the multi-output stream at channel has its buffer.
static bool outputs_ready(int channel) {
    const int outputs = stream_slots[channel].outputs;
    // Tested before the loop, which would otherwise read beyond the slot array; the loop then
    // catches a stream whose creation failed halfway.
    if (channel + outputs > STREAM_SLOTS)
        return false;
    for (int i = 0; i < outputs; i++)
        if (!stream_slots[channel + i].buffer)
            return false;
    return true;
}

void stream_catch_up(int channel, int min_interval_us) {
    StreamSlot *slot = slot_at(channel);
    if (Machine->sample_rate == 0 || !slot || !slot->buffer)
        return;
    // The target position less what is already made: with 800 samples due, half the frame gone and
    // 300 done, d is 400 - 300 = 100.
    int d = sound_frame_position(mixer_stream_samples_due(channel, slot->sample_rate)) -
            slot->samples_done;
    // Never past the buffer's end.
    if (d > STREAM_BUFFER_SAMPLES - slot->samples_done)
        d = STREAM_BUFFER_SAMPLES - slot->samples_done;
    // Skips gaps too short to matter. At 22 microseconds a sample and a minimum of 100, 4 samples
    // (88) wait and 5 (110) are made. The product is taken in 64 bits to avoid overflow.
    if (d <= 0 || (s64)d * slot->us_per_sample <= min_interval_us)
        return;

    if (slot->outputs == 1 && !slot->multi_callback) {
        if (slot->callback)
            slot->callback(slot->param, slot->buffer + slot->samples_done, d);
        slot->samples_done += d;
    } else if (slot->multi_callback && outputs_ready(channel)) {
        s16 *buffers[STREAM_SLOTS];
        const int outputs = slot->outputs;
        // Each output continues at its own write position; the one callback then fills d samples
        // in all of them.
        for (int i = 0; i < outputs; i++)
            buffers[i] = stream_slots[channel + i].buffer + stream_slots[channel + i].samples_done;
        slot->multi_callback(slot->param, buffers, d);
        for (int i = 0; i < outputs; i++)
            stream_slots[channel + i].samples_done += d;
    }
}

void streams_frame_update(void) {
    if (Machine->sample_rate == 0)
        return;

    // First pass: make the rest of the frame. The low-pass then runs over every sample of the
    // frame, from the buffer's start, those of the catch-ups included: each is filtered once.
    for (int c = 0; c < STREAM_SLOTS; c += stream_slots[c].outputs > 0 ? stream_slots[c].outputs : 1) {
        StreamSlot *slot = &stream_slots[c];
        if (!slot->buffer)
            continue;
        // What the catch-ups left to do. They may already have made more than is due, and then
        // nothing is added.
        int count = mixer_stream_samples_due(c, slot->sample_rate) - slot->samples_done;
        if (count < 0)
            count = 0;
        const int made = slot->samples_done + count;
        if (slot->outputs == 1 && !slot->multi_callback) {
            if (count > 0 && slot->callback)
                slot->callback(slot->param, slot->buffer + slot->samples_done, count);
            // Reset before the next frame, which writes from the buffer's start again; made still
            // holds the length the filter needs.
            slot->samples_done = 0;
            if (made > 0 && slot->filter_c != 0)
                rc_filter(slot, slot->buffer, made, slot->sample_rate);
        } else {
            const int outputs = slot->outputs;
            if (!outputs_ready(c))
                continue;
            if (count > 0 && slot->multi_callback) {
                s16 *buffers[STREAM_SLOTS];
                for (int i = 0; i < outputs; i++)
                    buffers[i] = stream_slots[c + i].buffer + stream_slots[c + i].samples_done;
                slot->multi_callback(slot->param, buffers, count);
            }
            for (int i = 0; i < outputs; i++) {
                StreamSlot *out = &stream_slots[c + i];
                out->samples_done = 0;
                // Filter settings belong to each output, so one output can be filtered and its
                // neighbour left plain.
                if (made > 0 && out->filter_c != 0)
                    rc_filter(out, out->buffer, made, out->sample_rate);
            }
        }
    }

    // Second pass: hand each output's frame to its mixer channel.
    for (int c = 0; c < STREAM_SLOTS; c += stream_slots[c].outputs > 0 ? stream_slots[c].outputs : 1) {
        const int outputs = stream_slots[c].outputs;
        for (int i = 0; i < outputs && c + i < STREAM_SLOTS; i++) {
            StreamSlot *out = &stream_slots[c + i];
            if (!out->buffer)
                continue;
            // Asked again per output, because samples_done is already back to 0. The mixer takes
            // its length in bytes, hence two per sample.
            const int due = mixer_stream_samples_due(c + i, out->sample_rate);
            mixer_push_stream_block(c + i, out->buffer, due * 2, stream_slots[c].sample_rate);
        }
    }
}
