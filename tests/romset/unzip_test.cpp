// Zip reader over archives made by the standard zip tool and by Python's zipfile, and over
// damaged archives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

#include "romset/fakes.h"
#include "romset/unzip.h"

using namespace romset_test;

namespace {

// CRC-32 values computed by Python's zlib when the fixtures were made.
struct Image {
    const char *name;
    u32 length;
    u32 crc;
};
const Image kImages[] = {
    {"a.bin", 4096, 0x4641a512},
    {"b.bin", 2048, 0x31293fc6},
    {"c.bin", 256, 0x10f942cb},
};

class ZipReader : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { zipfile_cache_flush(); }
};

int count_log(const std::string &text) {
    int n = 0;
    for (const std::string &l : log_lines)
        if (l.find(text) != std::string::npos) n++;
    return n;
}

}  // namespace

TEST_F(ZipReader, EveryArchiveFormGivesTheSameBytes) {
    // Also zip reading standard input (version needed 4.5), zip forced to zip64 (zip64 end
    // records, sizes in zip64 extra fields) and Python with every size and offset in zip64 form.
    const char *archives[] = {"stored.zip", "deflated.zip", "comment.zip", "subdir.zip", "python.zip",
                              "stdin.zip",  "zip64.zip",    "python64.zip"};
    for (const char *archive : archives) {
        for (const Image &im : kImages) {
            SCOPED_TRACE(std::string(archive) + " " + im.name);
            u8 *data = nullptr;
            u32 length = 0;
            ASSERT_EQ(load_zipped_file(fixture(archive).c_str(), im.name, &data, &length), 0);
            EXPECT_EQ(length, im.length);
            EXPECT_EQ(u32(crc32(0, data, length)), im.crc);
            std::vector<u8> expected = read_file(fixture(std::string("set/tstgame/") + im.name));
            EXPECT_EQ(std::vector<u8>(data, data + length), expected);
            std::free(data);

            u32 dl = 0, dc = 0;
            ASSERT_EQ(zipfile_member_checksum(fixture(archive).c_str(), im.name, &dl, &dc), 0);
            EXPECT_EQ(dl, im.length);
            EXPECT_EQ(dc, im.crc);
        }
    }
    EXPECT_TRUE(log_lines.empty() || count_log("Retry reading") == int(log_lines.size()));
}

TEST_F(ZipReader, MemberNamesMatchAfterTheLastSlashIgnoringCaseAndByLowerCaseCrc) {
    const std::string sub = fixture("subdir.zip");
    u8 *data = nullptr;
    u32 length = 0;
    EXPECT_EQ(load_zipped_file(sub.c_str(), "A.BIN", &data, &length), 0);   // roms/a.bin
    std::free(data);
    EXPECT_EQ(load_zipped_file(sub.c_str(), "a.bi", &data, &length), -1);
    EXPECT_EQ(load_zipped_file(sub.c_str(), "roms", &data, &length), -1);   // the folder's own entry is "roms/"
    EXPECT_EQ(load_zipped_file(sub.c_str(), "4641a512", &data, &length), 0);
    EXPECT_EQ(length, 4096u);
    std::free(data);
    EXPECT_EQ(load_zipped_file(sub.c_str(), "4641A512", &data, &length), -1);

    // checksum lookup: by name, else by the CRC passed in, else nothing
    u32 l = 0, c = 0x10f942cb;
    EXPECT_EQ(zipfile_member_checksum(sub.c_str(), "renamed.bin", &l, &c), 0);
    EXPECT_EQ(l, 256u);
    c = 0;
    EXPECT_EQ(zipfile_member_checksum(sub.c_str(), "renamed.bin", &l, &c), -1);
    EXPECT_FALSE(zipfile_name_matches("roms/abc.bin", "abc.bi"));
    EXPECT_TRUE(zipfile_name_matches("roms/abc.bin", "ABC.BIN"));
}

TEST_F(ZipReader, ALongCommentNeedsOneRetryWithTwiceTheWindow) {
    ZipFile *zip = zipfile_open(fixture("comment.zip").c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_GE(zip->comment_length, 1999);
    EXPECT_EQ(count_log("Retry reading of zip ecd for"), 1);
    EXPECT_TRUE(log_contains("Retry reading of zip ecd for 2048 bytes\n"));
    int entries = 0;
    while (zipfile_next_entry(zip)) entries++;
    EXPECT_EQ(entries, 3);
    zipfile_close(zip);
}

TEST_F(ZipReader, DamagedArchivesGiveClearErrorsAndNoData) {
    struct Case {
        const char *archive;
        const char *member;
        const char *log;    // a text the log must hold
        const char *text;   // the console text
    };
    const char *corrupt = zip_text_corrupt, *unsupported = zip_text_unsupported;
    const Case cases[] = {
        {"ten.bin", "a.bin", "Reading ECD (end of central directory)", corrupt},
        {"trunc_dir.zip", "a.bin", "Seeking to central directory", corrupt},
        {"trunc_data.zip", "a.bin", "Reading ECD (end of central directory)", corrupt},
        {"trunc_end.zip", "a.bin", "Reading ECD (end of central directory)", corrupt},
        {"shortdir.zip", "a.bin", "Invalid directory entry length", corrupt},
        {"badname.zip", "a.bin", "Invalid filename length in directory", corrupt},
        {"baddata.zip", "b.bin", "Inflating compressed data", corrupt},
        {"sizemismatch.zip", "b.bin", "Inflating compressed data", corrupt},
        {"version21.zip", "b.bin", "Version too new", unsupported},
        {"storedsize.zip", "a.bin", "Wrong uncompressed size in store compression", corrupt},
        {"hugesize.zip", "b.bin", "Wrong uncompressed size", corrupt},
        {"nothere.zip", "a.bin", "Opening for reading", zip_text_filesystem},
        // an unknown method or data past the file's end, both with a 4 GB size: refused before
        // anything is allocated
        {"method99.zip", "b.bin", "Compression method unsupported", unsupported},
        {"pastend.zip", "b.bin", "Seeking to compressed data", corrupt},
        // signatures are compared, and the local header must name the member
        {"badsig_dir.zip", "b.bin", "Invalid signature in directory", corrupt},
        {"badsig_local.zip", "a.bin", "Invalid signature in local header", corrupt},
        {"swapped.zip", "a.bin", "Local header name differs from directory", corrupt},
        {"swapped.zip", "b.bin", "Local header name differs from directory", corrupt},
        // zip64 values beyond 32 bits are not supported, a damaged zip64 record is corrupt
        {"zip64big.zip", "b.bin", "Zip64 member too large", unsupported},
        {"zip64dir.zip", "a.bin", "Zip64 directory too large", unsupported},
        {"zip64bad.zip", "a.bin", "Reading zip64 end of central directory", corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.member);
        zipfile_cache_flush();
        log_lines.clear();
        u8 *data = reinterpret_cast<u8 *>(1);
        u32 length = 12345;
        const std::string path = fixture(c.archive);
        testing::internal::CaptureStdout();
        EXPECT_EQ(load_zipped_file(path.c_str(), c.member, &data, &length), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(data, reinterpret_cast<u8 *>(1));   // nothing handed out
        EXPECT_TRUE(log_contains(std::string("Error in zipfile ") + path + ": " + c.log))
            << (log_lines.empty() ? "(no log)" : log_lines.back());
        EXPECT_NE(out.find("Error in zipfile " + path + "\n" + c.text + "\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Unable to allocate"), std::string::npos) << out;
    }
    // the other members of a zip with one unusable member stay readable
    for (const char *archive : {"zip64big.zip", "method99.zip", "pastend.zip"}) {
        SCOPED_TRACE(archive);
        u8 *data = nullptr;
        u32 length = 0;
        ASSERT_EQ(load_zipped_file(fixture(archive).c_str(), "c.bin", &data, &length), 0);
        EXPECT_EQ(u32(crc32(0, data, length)), 0x10f942cbu);
        std::free(data);
    }
    // the ten-byte file is never scanned for an end record
    log_lines.clear();
    EXPECT_EQ(zipfile_open(fixture("ten.bin").c_str()), nullptr);
    EXPECT_TRUE(log_contains("Reading ECD (end of central directory)"));
    // a damaged deflate stream that inflates short reports a size problem
    log_lines.clear();
    u8 *data = nullptr;
    u32 length = 0;
    EXPECT_EQ(load_zipped_file(fixture("sizemismatch.zip").c_str(), "b.bin", &data, &length), -1);
    EXPECT_TRUE(log_contains("zip size mismatch") || log_contains("compressed size too small"));
}

// The end record lies at most 65535 + 22 bytes from the end: a comment of the largest length
// is found after the retries up to that window, and the search looks no further.
TEST_F(ZipReader, TheEndRecordSearchStopsAtTheLongestComment) {
    std::vector<u8> zip = read_file(fixture("deflated.zip"));
    ASSERT_EQ(zip[zip.size() - 2] | zip[zip.size() - 1], 0);   // no comment yet
    zip[zip.size() - 2] = 0xff;
    zip[zip.size() - 1] = 0xff;
    zip.insert(zip.end(), 65535, 'z');
    const std::string dir = temp_folder();
    write_file(dir + "/longest.zip", zip);
    zip.push_back('z');
    write_file(dir + "/beyond.zip", zip);

    ZipFile *found = zipfile_open((dir + "/longest.zip").c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->comment_length, 65535);
    zipfile_close(found);
    ASSERT_EQ(count_log("Retry reading of zip ecd for"), 7);
    EXPECT_EQ(log_lines.back(), "Retry reading of zip ecd for 65557 bytes\n");

    log_lines.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(zipfile_open((dir + "/beyond.zip").c_str()), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_log("Retry reading of zip ecd for"), 7);
    EXPECT_TRUE(log_contains("Retry reading of zip ecd for 65557 bytes\n"));
    EXPECT_TRUE(log_contains("Reading ECD (end of central directory)"));
}

// A member's length and CRC come from streaming it through a small buffer; its bytes are read
// only as far as they are asked for.
TEST_F(ZipReader, MembersAreMeasuredWithoutKeepingTheirBytes) {
    const std::string big = fixture("big.zip");
    ZipEntry entry;
    u32 crc = 0;
    ASSERT_EQ(zipfile_open_member(big.c_str(), "big.bin", &entry, &crc), 0);
    EXPECT_EQ(entry.uncompressed_size, 1u << 20);
    EXPECT_EQ(crc, 0x1e8123c3u);
    std::vector<u8> prefix(4096);
    ASSERT_EQ(zipfile_load_prefix(big.c_str(), &entry, prefix.data(), 4096), 0);
    for (u32 i = 0; i < 4096; i++) ASSERT_EQ(prefix[i], u8(i * 7)) << i;
    EXPECT_EQ(zipfile_cache_slot(0)->file, nullptr);   // the host file is released
    u8 *data = nullptr;
    u32 length = 0;
    ASSERT_EQ(load_zipped_file(big.c_str(), "big.bin", &data, &length), 0);
    EXPECT_EQ(length, 1u << 20);
    EXPECT_EQ(u32(crc32(0, data, length)), 0x1e8123c3u);
    std::free(data);

    // a member that inflates to less than its directory size fails its measurement
    testing::internal::CaptureStdout();
    EXPECT_EQ(zipfile_open_member(fixture("sizemismatch.zip").c_str(), "b.bin", &entry, &crc), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log_contains("zip size mismatch") || log_contains("compressed size too small"));
}

TEST_F(ZipReader, ReadEntryCodesForUnsupportedAndDamagedMembers) {
    ZipFile *zip = zipfile_open(fixture("version21.zip").c_str());
    ASSERT_NE(zip, nullptr);
    ZipEntry *e;
    while ((e = zipfile_next_entry(zip)) && e->name != "b.bin") {}
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->version_needed, 21);
    std::vector<u8> buffer(e->uncompressed_size);
    EXPECT_EQ(zipfile_read_entry(zip, e, buffer.data()), ZIP_UNSUPPORTED);
    zipfile_close(zip);

    zip = zipfile_open(fixture("storedsize.zip").c_str());
    ASSERT_NE(zip, nullptr);
    e = zipfile_next_entry(zip);
    ASSERT_NE(e, nullptr);
    buffer.assign(e->uncompressed_size, 0);
    EXPECT_EQ(zipfile_read_entry(zip, e, buffer.data()), ZIP_DAMAGED);
    zipfile_close(zip);

    // version 20 deflated members read fine
    zip = zipfile_open(fixture("deflated.zip").c_str());
    ASSERT_NE(zip, nullptr);
    while ((e = zipfile_next_entry(zip)) && e->name != "b.bin") {}
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->compression_method, 8);
    EXPECT_LE(e->version_needed, 20);
    buffer.assign(e->uncompressed_size, 0);
    EXPECT_EQ(zipfile_read_entry(zip, e, buffer.data()), ZIP_OK);
    EXPECT_EQ(u32(crc32(0, buffer.data(), 2048)), 0x31293fc6u);
    zipfile_close(zip);
}

TEST_F(ZipReader, AMemberWithTheWrongCrcIsHandedOverAndLogged) {
    u8 *data = nullptr;
    u32 length = 0;
    ASSERT_EQ(load_zipped_file(fixture("badcrc.zip").c_str(), "a.bin", &data, &length), 0);
    EXPECT_EQ(length, 4096u);
    EXPECT_NE(u32(crc32(0, data, length)), 0x4641a512u);
    std::free(data);
    EXPECT_TRUE(log_contains("CRC mismatch in a.bin"));
}

TEST_F(ZipReader, TheCacheKeepsTheLastTwoArchives) {
    const std::string a = fixture("stored.zip"), b = fixture("deflated.zip"), c = fixture("python.zip");
    u32 l = 0, crc = 0;
    ASSERT_EQ(zipfile_member_checksum(a.c_str(), "a.bin", &l, &crc), 0);
    ASSERT_EQ(zipfile_member_checksum(b.c_str(), "a.bin", &l, &crc), 0);
    ZipFile *first = zipfile_cache_slot(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, a);
    // asking a again brings it to the front without a new open
    ASSERT_EQ(zipfile_member_checksum(a.c_str(), "a.bin", &l, &crc), 0);
    EXPECT_EQ(zipfile_cache_slot(0), first);
    EXPECT_EQ(zipfile_cache_slot(1)->path, b);
    // a third archive pushes out the least recent one (b)
    ASSERT_EQ(zipfile_member_checksum(c.c_str(), "a.bin", &l, &crc), 0);
    EXPECT_EQ(zipfile_cache_slot(0)->path, c);
    EXPECT_EQ(zipfile_cache_slot(1)->path, a);
    // the host file is released after each lookup
    EXPECT_EQ(zipfile_cache_slot(0)->file, nullptr);
    // a failed read takes the archive out of the cache
    u8 *data = nullptr;
    EXPECT_EQ(load_zipped_file(fixture("baddata.zip").c_str(), "b.bin", &data, &l), -1);
    EXPECT_EQ(zipfile_cache_slot(0)->path, c);
}
