// Sample sets and the WAV reader.
#include "sound/samples.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coreopts.h"
#include "oslayer/fileio.h"

namespace {

u32 read_le32(const u8 *p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 read_le16(const u8 *p) { return u16(p[0] | p[1] << 8); }

// The reader's place in the file: bytes read and skipped from the start, the RIFF header's total
// length and the file's real length.
struct WavCursor {
    FakeFileHandle *file;
    u64 count;
    u64 total;
    u64 file_length;
};

bool read_exact(WavCursor &c, void *buffer, int length) {
    if (osd_file_read(c.file, buffer, length) != length) return false;
    c.count += u64(length);
    return true;
}

// Skips forward; never past the file's end, whatever a chunk claims.
bool skip(WavCursor &c, u64 length) {
    if (length == 0) return true;
    if (c.count + length > c.file_length || osd_file_seek(c.file, int(length), SEEK_CUR) != 0) return false;
    c.count += length;
    return true;
}

// Walks the chunks up to the one with the tag; true with its length. Chunks of odd length are
// followed by a pad byte, as RIFF has it. The header's total length only ends the walk after a
// skipped chunk: many writers leave it too small (0, even), and the chunk wanted often comes
// first, so it is read whatever the header says; the file's real length bounds every step.
bool find_chunk(WavCursor &c, const char *tag, u32 *length) {
    for (;;) {
        u8 header[8];
        if (!read_exact(c, header, 8)) return false;
        const u32 chunk_length = read_le32(header + 4);
        if (std::memcmp(header, tag, 4) == 0) {
            *length = chunk_length;
            return true;
        }
        if (!skip(c, u64(chunk_length) + (chunk_length & 1))) return false;
        if (c.count >= c.total) return false;
    }
}

}  // namespace

Sample *wav_read_sample(FakeFileHandle *file) {
    if (file == nullptr) return nullptr;
    const int file_length = osd_file_length(file);
    WavCursor c{file, 0, 0, u64(file_length > 0 ? file_length : 0)};
    u8 header[12];
    if (!read_exact(c, header, 4) || std::memcmp(header, "RIFF", 4) != 0) return nullptr;
    if (!read_exact(c, header + 4, 8) || std::memcmp(header + 8, "WAVE", 4) != 0) return nullptr;
    c.total = read_le32(header + 4);

    u32 length = 0;
    if (!find_chunk(c, "fmt ", &length)) return nullptr;
    if (length < 16) return nullptr;   // too short to hold the format fields
    u8 format[16];
    if (!read_exact(c, format, 16)) return nullptr;
    const u16 format_tag = read_le16(format + 0);
    const u16 channels = read_le16(format + 2);
    const u32 sample_rate = read_le32(format + 4);
    const u16 bits = read_le16(format + 14);
    if (format_tag != 1 || channels != 1 || (bits != 8 && bits != 16)) return nullptr;
    if (!skip(c, u64(length - 16) + (length & 1))) return nullptr;

    if (!find_chunk(c, "data", &length)) return nullptr;
    // A data chunk that claims more than the file holds keeps only what the file has.
    const u64 available = c.file_length > c.count ? c.file_length - c.count : 0;
    if (u64(length) > available) length = u32(available);

    Sample *sample = static_cast<Sample *>(std::malloc(sizeof(Sample) + length));
    if (sample == nullptr) return nullptr;
    sample->data = reinterpret_cast<u8 *>(sample + 1);
    int got = length ? osd_file_read(file, sample->data, int(length)) : 0;
    if (got < 0) got = 0;
    u32 kept = u32(got);
    if (bits == 16) kept &= ~1u;   // whole samples only
    sample->length = kept;
    sample->sample_rate = sample_rate;
    sample->resolution = bits;
    if (bits == 8)
        for (u32 i = 0; i < kept; i++) sample->data[i] ^= 0x80;
    return sample;
}

SampleSet *sample_set_load(const char *const *names, const char *game) {
    if (!core_options.samples || names == nullptr || names[0] == nullptr) return nullptr;
    const bool shared = names[0][0] == '*';
    const int first = shared ? 1 : 0;
    int count = 0;
    while (names[first + count] != nullptr) count++;
    if (count == 0) return nullptr;

    SampleSet *set = static_cast<SampleSet *>(std::calloc(1, sizeof(SampleSet) + sizeof(Sample *) * size_t(count)));
    if (set == nullptr) return nullptr;
    set->count = count;
    set->sample = reinterpret_cast<Sample **>(set + 1);
    for (int i = 0; i < count; i++) {
        const char *name = names[first + i];
        if (name[0] == '\0') continue;
        FakeFileHandle *f = osd_fopen(game, name, FT_SAMPLE, 0);
        if (f == nullptr && shared) f = osd_fopen(names[0] + 1, name, FT_SAMPLE, 0);
        if (f == nullptr) continue;
        set->sample[i] = wav_read_sample(f);
        osd_file_close(f);
    }
    return set;
}

void sample_set_free(SampleSet *set) {
    if (set == nullptr) return;
    for (int i = 0; i < set->count; i++) std::free(set->sample[i]);
    std::free(set);
}
