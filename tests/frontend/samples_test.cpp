// Sample sets from WAV files written by Python's wave module, by sox and by hand: mono 8 and
// 16 bits, unsupported formats, odd-sized chunks with their pad bytes, an 18-byte and a 14-byte
// fmt chunk, truncated data; folders, zip members and a shared set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/coreopts.h"
#include "oslayer/fileio.h"
#include "frontend/frontend_support.h"
#include "sound/samples.h"

using namespace frontend_test;

namespace {

struct WavCase {
    const char *name;
    bool readable;
    u32 rate, bits;
    std::vector<u8> data;
};

// Opens a sample through the file layer and reads it.
Sample *read_sample(const char *game, const char *name) {
    FakeFileHandle *f = osd_fopen(game, name, FT_SAMPLE, 0);
    if (f == nullptr) return nullptr;
    Sample *s = wav_read_sample(f);
    osd_file_close(f);
    return s;
}

// 8-bit WAV bytes 80 ff 00 7f 81 stored signed; 16-bit words 0, 32767, -32768, -2.
const std::vector<u8> signed8 = {0x00, 0x7f, 0x80, 0xff, 0x01};
const std::vector<u8> words16 = {0x00, 0x00, 0xff, 0x7f, 0x00, 0x80, 0xfe, 0xff};

TEST(Samples, WavFilesFromEveryWriter) {
    use_paths(fixture("roms"), fixture(""));
    std::vector<u8> truncated;
    for (int i = 100; i < 140; i++) truncated.push_back(u8(i ^ 0x80));
    const WavCase cases[] = {
        {"py_mono8.wav", true, 11025, 8, signed8},
        {"py_mono16.wav", true, 22050, 16, words16},
        {"sox_mono8.wav", true, 8000, 8, signed8},
        {"sox_mono16.wav", true, 16000, 16, words16},
        {"odd_chunks.wav", true, 8000, 8, signed8},
        {"fmt18.wav", true, 12000, 16, words16},
        {"truncated.wav", true, 8000, 8, truncated},   // the 40 bytes there, not the 1000 declared
        {"py_stereo16.wav", false, 0, 0, {}},
        {"sox_stereo16.wav", false, 0, 0, {}},
        {"sox_adpcm.wav", false, 0, 0, {}},
        {"bits12.wav", false, 0, 0, {}},
        {"fmt14.wav", false, 0, 0, {}},
        {"not_a_wav.wav", false, 0, 0, {}},
    };
    for (const WavCase &c : cases) {
        Sample *s = read_sample("wav", c.name);
        ASSERT_EQ(s != nullptr, c.readable) << c.name;
        if (s) {
            EXPECT_EQ(s->sample_rate, c.rate) << c.name;
            EXPECT_EQ(s->resolution, c.bits) << c.name;
            EXPECT_EQ(std::vector<u8>(s->data, s->data + s->length), c.data) << c.name;
        }
        std::free(s);
    }
    EXPECT_EQ(read_sample("wav", "missing.wav"), nullptr);
}

TEST(Samples, ShortAndEmptyFilesGiveNoSample) {
    const std::string dir = temp_folder();
    const std::string whole = [] {
        std::ifstream in(fixture("wav/py_mono8.wav"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    write_file(dir + "/cut/empty.wav", "");
    write_file(dir + "/cut/riff.wav", whole.substr(0, 10));
    write_file(dir + "/cut/fmt.wav", whole.substr(0, 30));
    write_file(dir + "/cut/nodata.wav", whole.substr(0, 36));
    write_file(dir + "/cut/header.wav", whole.substr(0, 44));   // a data chunk with no bytes
    use_paths(dir, dir);
    for (const char *name : {"empty.wav", "riff.wav", "fmt.wav", "nodata.wav"})
        EXPECT_EQ(read_sample("cut", name), nullptr) << name;
    Sample *s = read_sample("cut", "header.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 0u);
    std::free(s);
}

TEST(Samples, TheHeadersTotalLengthIsNotTrustedTheFilesIs) {
    auto le32 = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00", 16);
    const std::string data = "data" + le32(5) + std::string("\x80\xff\x00\x7f\x81", 5);
    const std::string list = "LIST" + le32(4) + "INFO";
    auto wav = [&](u32 total, const std::string &chunks) { return "RIFF" + le32(total) + "WAVE" + chunks; };
    struct Case {
        const char *name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"total0.wav", wav(0, fmt + data), true},
        {"total4.wav", wav(4, fmt + data), true},
        {"total_huge_list_first.wav", wav(0xffffffffu, list + fmt + data), true},
        // the walk ends after a skipped chunk once the header's length is reached
        {"total0_list_between.wav", wav(0, fmt + list + data), false},
        // a chunk claiming more than the file holds ends the walk at the file's end
        {"runs_past_the_end.wav", wav(0xffffffffu, fmt + "LIST" + le32(0x7ffffff0) + "INFO" + data), false},
    };
    const std::string dir = temp_folder();
    for (const Case &c : cases) write_file(dir + "/riff/" + c.name, c.bytes);
    use_paths(dir, dir);
    for (const Case &c : cases) {
        Sample *s = read_sample("riff", c.name);
        ASSERT_EQ(s != nullptr, c.readable) << c.name;
        if (s) {
            EXPECT_EQ(s->sample_rate, 11025u) << c.name;
            EXPECT_EQ(std::vector<u8>(s->data, s->data + s->length), signed8) << c.name;
        }
        std::free(s);
    }
}

// Chunk lengths that claim more than the file holds, read from a plain file and from memory (as
// zip members are): the walk stops at the file's end, never past it, with no sample; a data
// chunk keeps the bytes that are there, whatever length it claims.
TEST(Samples, ChunksClaimingMoreThanTheFileHolds) {
    auto le32 = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string fields("\x01\x00\x01\x00\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00", 16);
    const std::string fmt = "fmt " + le32(16) + fields;
    const std::string bytes("\x80\xff\x00\x7f\x81", 5);
    const std::string data = "data" + le32(5) + bytes;
    auto chunk = [&](const char *tag, u32 length, const std::string &body) { return tag + le32(length) + body; };
    auto wav = [&](const std::string &chunks) { return "RIFF" + le32(0xffffffffu) + "WAVE" + chunks; };
    struct Case {
        const char *name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"junk_before_fmt.wav", wav(chunk("junk", 0x7ffffff0u, "") + fmt + data), false},
        {"junk_one_past_the_end.wav", wav(fmt + chunk("junk", 14, data)), false},
        {"junk_to_the_end.wav", wav(fmt + chunk("junk", 12, std::string(12, 'j'))), false},
        {"junk_odd_without_its_pad.wav", wav(fmt + chunk("junk", 13, data)), false},
        // lengths that do not fit a seek's int: back onto the chunk itself, by 0, back before it
        {"junk_wraps_back.wav", wav(chunk("junk", 0xfffffff8u, "") + fmt + data), false},
        {"junk_odd_wraps_to_0.wav", wav(fmt + chunk("junk", 0xffffffffu, "") + data), false},
        {"junk_odd_onto_itself.wav", wav(fmt + chunk("junk", 0xfffffff7u, "") + data), false},
        {"junk_before_the_file.wav", wav(fmt + chunk("junk", 0x80000000u, "") + data), false},
        {"fmt_past_the_end.wav", wav(chunk("fmt ", 0x7fffffffu, fields) + data), false},
        {"fmt_one_past_the_end.wav", wav(chunk("fmt ", 16 + 14, fields + data)), false},
        {"fmt_wraps_back.wav", wav(chunk("fmt ", 0xffffffffu, fields) + data), false},
        {"fmt_even_wraps_back.wav", wav(chunk("fmt ", 0xfffffffeu, fields) + data), false},
        {"data_4g.wav", wav(fmt + chunk("data", 0xffffffffu, bytes)), true},
        {"data_2g.wav", wav(fmt + chunk("data", 0x80000000u, bytes)), true},
        {"data_2g_after_odd_junk.wav",
         wav(fmt + chunk("junk", 3, "abc") + std::string(1, '\0') + chunk("data", 0x7fffffffu, bytes)), true},
    };
    const std::string dir = temp_folder();
    for (const Case &c : cases) write_file(dir + "/claims/" + c.name, c.bytes);
    use_paths(dir, dir);
    for (int kind : {FT_SAMPLE, FT_ROM}) {   // a plain file, then the file held in memory
        for (const Case &c : cases) {
            FakeFileHandle *f = osd_fopen("claims", c.name, kind, 0);
            ASSERT_NE(f, nullptr) << c.name;
            Sample *s = wav_read_sample(f);
            if (kind == FT_SAMPLE) {   // where the reader left the file (a plain file tells it)
                EXPECT_GE(osd_file_tell(f), 0) << c.name;
                EXPECT_LE(osd_file_tell(f), static_cast<int>(c.bytes.size())) << c.name;
            }
            osd_file_close(f);
            ASSERT_EQ(s != nullptr, c.readable) << c.name << " kind " << kind;
            if (s) {
                EXPECT_EQ(std::vector<u8>(s->data, s->data + s->length), signed8) << c.name << " kind " << kind;
            }
            std::free(s);
        }
    }
}

TEST(Samples, SetsFromFoldersZipsAndASharedSet) {
    const std::string dir = temp_folder();
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/game");
    fs::create_directories(dir + "/shared");
    fs::copy_file(fixture("wav/py_mono8.wav"), dir + "/game/a.wav");
    fs::copy_file(fixture("wav/py_mono16.wav"), dir + "/shared/a.wav");
    fs::copy_file(fixture("wav/sox_mono16.wav"), dir + "/shared/b.wav");
    fs::copy_file(fixture("wav/py_stereo16.wav"), dir + "/game/d.wav");
    use_paths(dir, dir + ";" + fixture("wav"));
    core_options.samples = 1;

    const char *const shared[] = {"*shared", "a.wav", "b.wav", "", "c.wav", "d.wav", nullptr};
    SampleSet *set = sample_set_load(shared, "game");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 5);
    ASSERT_NE(set->sample[0], nullptr);
    EXPECT_EQ(set->sample[0]->resolution, 8u);      // the game's own a.wav comes first
    ASSERT_NE(set->sample[1], nullptr);
    EXPECT_EQ(set->sample[1]->sample_rate, 16000u);  // b.wav from the shared set
    EXPECT_EQ(set->sample[2], nullptr);             // empty name
    EXPECT_EQ(set->sample[3], nullptr);             // nowhere
    EXPECT_EQ(set->sample[4], nullptr);             // stereo
    sample_set_free(set);

    // members of the zip file "zipped.zip" on the second sample folder
    const char *const zipped[] = {"odd_chunks.wav", "py_mono8.wav", nullptr};
    set = sample_set_load(zipped, "zipped");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(set->sample[i], nullptr) << i;
        EXPECT_EQ(std::vector<u8>(set->sample[i]->data, set->sample[i]->data + set->sample[i]->length), signed8);
    }
    sample_set_free(set);

    const char *const only_shared[] = {"*shared", nullptr};
    const char *const empty[] = {nullptr};
    EXPECT_EQ(sample_set_load(only_shared, "game"), nullptr);
    EXPECT_EQ(sample_set_load(empty, "game"), nullptr);
    EXPECT_EQ(sample_set_load(nullptr, "game"), nullptr);
    core_options.samples = 0;
    EXPECT_EQ(sample_set_load(zipped, "zipped"), nullptr);
    sample_set_free(nullptr);
}

}  // namespace
