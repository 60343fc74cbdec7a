// File access: search forms by type, in-memory handles, refusals, atomic writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "fakes/saved_files.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/fs.h"
#include "romset/fakes.h"
#include "romset/unzip.h"

using namespace romset_test;

namespace {

std::vector<u8> bytes(std::initializer_list<int> v) {
    std::vector<u8> out;
    for (int b : v) out.push_back(u8(b));
    return out;
}

class FileAccess : public ::testing::Test {
  protected:
    std::string t;
    void SetUp() override {
        reset();
        t = temp_folder();
        set_path(&cfg_directory, t + "/cfg");
        set_path(&nvram_directory, t + "/nvram");
        set_path(&memcard_directory, t + "/memcard");
        set_path(&input_directory, t + "/inp");
        set_path(&hiscore_directory, t + "/hi");
        set_path(&state_directory, t + "/sta");
        set_path(&artwork_directory, t + "/artwork");
        set_path(&snapshot_directory, t + "/snap");
        use_paths(t + "/roms", t + "/samples");
    }
    // Reads a whole handle.
    static std::vector<u8> contents(FakeFileHandle *h) {
        std::vector<u8> out(size_t(osd_file_length(h)));
        if (!out.empty()) {
            EXPECT_EQ(osd_file_read(h, out.data(), int(out.size())), int(out.size()));
        }
        return out;
    }
};

}  // namespace

TEST_F(FileAccess, PathsSplitAtSemicolonsSkippingEmptyPieces) {
    decompose_rom_sample_path("roms;;extra", "");
    EXPECT_EQ(rom_folder_count(), 2);
    EXPECT_STREQ(rom_folder(1), "extra");
    EXPECT_EQ(sample_folder_count(), 0);
    EXPECT_EQ(rom_folder(2), nullptr);
}

TEST_F(FileAccess, RomSearchFormsAndTheirOrder) {
    const std::string roms = t + "/roms", more = t + "/more";
    use_paths(roms + ";" + more);
    write_file(roms + "/tstgame/a.bin", bytes({1, 2, 3}));            // folder
    copy_fixture("deflated.zip", roms + "/tstgame.zip");              // and zip
    write_file(more + "/other.zip/x.bin", bytes({9}));                // a folder named like a zip
    write_file(roms + "/loose.bin", bytes({7, 7}));                   // loose in the ROM folder
    copy_fixture("python.zip", more + "/second.zip");                 // only in the second folder

    struct Case {
        const char *game, *file;
        int kind;
        u32 length;
    };
    const Case cases[] = {
        {"tstgame", "a.bin", FH_FILE_IN_MEMORY, 3},   // the folder wins over the zip
        {"tstgame", "b.bin", FH_ZIP_MEMBER, 2048},    // missing from the folder: from the zip
        {"TstGame", "C.BIN", FH_ZIP_MEMBER, 256},     // names ignore case
        {"other", "x.bin", FH_FILE_IN_MEMORY, 1},
        {"", "loose.bin", FH_FILE_IN_MEMORY, 2},      // the placeholder's empty name: "roms//loose.bin"
        {"second", "b.bin", FH_ZIP_MEMBER, 2048},
        {"tstgame", "31293fc6", FH_ZIP_MEMBER, 2048}, // found by CRC name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.game) + "/" + c.file);
        FakeFileHandle *h = osd_fopen(c.game, c.file, FT_ROM, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->kind, c.kind);
        EXPECT_EQ(osd_file_length(h), int(c.length));
        std::vector<u8> data = contents(h);
        EXPECT_EQ(osd_file_crc32(h), u32(crc32(0, data.data(), uInt(data.size()))));
        osd_file_close(h);
    }
    EXPECT_EQ(osd_fopen("tstgame", "none.bin", FT_ROM, 0), nullptr);
    EXPECT_EQ(osd_fopen("nogame", "a.bin", FT_ROM, 0), nullptr);
    EXPECT_EQ(osd_fopen("tstgame", nullptr, FT_ROM, 0), nullptr);
}

TEST_F(FileAccess, ZipMemberCrcIsThatOfTheInflatedBytes) {
    copy_fixture("badcrc.zip", t + "/roms/tstgame.zip");
    FakeFileHandle *h = osd_fopen("tstgame", "a.bin", FT_ROM, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(osd_file_crc32(h), 0x4641a512u);   // the directory's CRC is not reported
    std::vector<u8> data = contents(h);
    EXPECT_EQ(osd_file_crc32(h), u32(crc32(0, data.data(), 4096)));
    osd_file_close(h);
}

// A zip member's handle has the member's length and CRC from the start but holds only what was
// read (at most twice as much), so a small zip that inflates to a lot costs no memory unread.
TEST_F(FileAccess, ZipMembersAreInflatedAsFarAsTheyAreRead) {
    copy_fixture("big.zip", t + "/roms/tstgame.zip");
    FakeFileHandle *h = osd_fopen("tstgame", "big.bin", FT_ROM, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(osd_file_length(h), 1 << 20);
    EXPECT_EQ(osd_file_crc32(h), 0x1e8123c3u);
    EXPECT_EQ(h->loaded, 0);
    std::vector<u8> buffer(4096);
    ASSERT_EQ(osd_file_read(h, buffer.data(), 4096), 4096);
    EXPECT_EQ(h->loaded, 4096);
    ASSERT_EQ(osd_file_read(h, buffer.data(), 1000), 1000);
    EXPECT_EQ(buffer[0], u8(4096 * 7));
    EXPECT_EQ(h->loaded, 8192);
    u8 strided[8];
    ASSERT_EQ(osd_file_read_strided(h, strided, 4, 2), 4);
    EXPECT_EQ(strided[6], u8(5099 * 7));
    EXPECT_EQ(osd_file_seek(h, -2, SEEK_END), 0);   // the end: everything is needed now
    ASSERT_EQ(osd_file_read(h, buffer.data(), 8), 2);
    EXPECT_EQ(buffer[1], u8(((1 << 20) - 1) * 7));
    EXPECT_EQ(h->loaded, 1 << 20);
    osd_file_close(h);
}

// A recorded input log from a zip whose bytes do not match its CRC would replay other input:
// it is refused with a message on the console.
TEST_F(FileAccess, ADamagedZippedInputLogIsRefused) {
    copy_fixture("inp.zip", t + "/inp/tstgame.zip");
    FakeFileHandle *h = osd_fopen("tstgame", nullptr, FT_INPUT_LOG, 0);
    ASSERT_NE(h, nullptr);
    std::vector<u8> data = contents(h);
    ASSERT_EQ(data.size(), 96u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(data.data())), "tstgame");
    osd_file_close(h);

    copy_fixture("badinp.zip", t + "/inp/tstgame.zip");
    zipfile_cache_flush();
    testing::internal::CaptureStderr();
    EXPECT_EQ(osd_fopen("tstgame", nullptr, FT_INPUT_LOG, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: tstgame.inp in " + t + "/inp/tstgame.zip is damaged (CRC e2881047, the zip file says "
              "ff1d0390), it is not played back\n");
}

TEST_F(FileAccess, EmptyRomFileLoadsAsAnEmptyFile) {
    write_file(t + "/roms/tstgame/empty.bin", {});
    FakeFileHandle *h = osd_fopen("tstgame", "empty.bin", FT_ROM, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, FH_FILE_IN_MEMORY);
    EXPECT_EQ(osd_file_length(h), 0);
    EXPECT_EQ(osd_file_crc32(h), 0u);
    u8 b;
    EXPECT_EQ(osd_file_read(h, &b, 1), 0);
    osd_file_close(h);
    u32 length = 99, crc = 99;
    EXPECT_EQ(osd_rom_length_and_crc("tstgame", "empty.bin", &length, &crc), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(crc, 0u);
}

TEST_F(FileAccess, SamplesFromFoldersArePlainFiles) {
    write_file(t + "/samples/tstgame/boom.wav", bytes({1, 2, 3, 4}));
    FakeFileHandle *h = osd_fopen("tstgame", "boom.wav", FT_SAMPLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, FH_HOST_FILE);
    EXPECT_EQ(osd_file_crc32(h), 0u);
    EXPECT_EQ(osd_file_length(h), 4);
    EXPECT_EQ(osd_file_getc(h), 1);
    EXPECT_EQ(osd_file_tell(h), 1);
    EXPECT_EQ(osd_file_length(h), 4);   // the position is kept
    EXPECT_EQ(osd_file_getc(h), 2);
    osd_file_close(h);
}

TEST_F(FileAccess, PerTypeFormsForReading) {
    write_file(t + "/nvram/tstgame.nv", bytes({1}));
    write_file(t + "/hi.zip/tstgame.hi", bytes({2}));     // the second form: folder "hi.zip"
    write_file(t + "/cfg.zif/tstgame.cfg", bytes({3}));   // the third form
    write_file(t + "/sta/tstgame-1.sta", bytes({4}));
    write_file(t + "/inp/tstgame.inp", bytes({5}));
    write_file(t + "/artwork/back.png", bytes({6}));
    write_file(t + "/memcard/card0", bytes({7}));
    write_file(t + "/hiscore.dat", bytes({'x', '\n'}));
    struct Case {
        int type;
        const char *game, *file;
        int first_byte;
    };
    const Case cases[] = {
        {FT_NVRAM, "tstgame", nullptr, 1},  {FT_HIGHSCORE, "tstgame", nullptr, 2},
        {FT_CONFIG, "TSTGAME", nullptr, 3}, {FT_STATE, "tstgame", "1", 4},
        {FT_INPUT_LOG, "tstgame", nullptr, 5}, {FT_ARTWORK, "tstgame", "back.png", 6},
        {FT_MEMCARD, nullptr, "card0", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        FakeFileHandle *h = osd_fopen(c.game, c.file, c.type, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->kind, FH_HOST_FILE);
        EXPECT_EQ(osd_file_getc(h), c.first_byte);
        osd_file_close(h);
    }
    std::string db = t + "/hiscore.dat";
    FakeFileHandle *h = osd_fopen(nullptr, db.c_str(), FT_HIGHSCORE_DB, 0);
    ASSERT_NE(h, nullptr);
    char line[8];
    EXPECT_STREQ(osd_file_gets(line, sizeof line, h), "x\n");
    EXPECT_EQ(osd_file_gets(line, sizeof line, h), nullptr);
    EXPECT_NE(osd_file_eof(h), 0);
    osd_file_close(h);

    hiscore_allowed_value = 0;
    EXPECT_EQ(osd_fopen("tstgame", nullptr, FT_HIGHSCORE, 0), nullptr);
    EXPECT_EQ(osd_fopen("tstgame", nullptr, FT_HIGHSCORE, 1), nullptr);
}

TEST_F(FileAccess, InputLogPrefersTheFileToTheZipMember) {
    copy_fixture("deflated.zip", t + "/inp/tstgame.zip");   // holds no tstgame.inp
    EXPECT_EQ(osd_fopen("tstgame", nullptr, FT_INPUT_LOG, 0), nullptr);
    write_file(t + "/inp/tstgame.inp", bytes({5}));
    FakeFileHandle *h = osd_fopen("tstgame", nullptr, FT_INPUT_LOG, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, FH_HOST_FILE);
    osd_file_close(h);
}

TEST_F(FileAccess, RefusalsAreLogged) {
    struct Case {
        int type, write;
        const char *log;
    };
    const Case cases[] = {
        {FT_ROM, 1, "osd_fopen: type 01 write not supported\n"},
        {FT_SAMPLE, 1, "osd_fopen: type 02 write not supported\n"},
        {FT_ARTWORK, 1, "osd_fopen: type 09 write not supported\n"},
        {FT_HIGHSCORE_DB, 1, "osd_fopen: type 05 write not supported\n"},
        {FT_SNAPSHOT, 0, "osd_fopen: type 0b read not supported\n"},
        {0, 0, "osd_fopen(): unknown filetype 00\n"},
        {15, 1, "osd_fopen(): unknown filetype 0f\n"},
    };
    for (const Case &c : cases) {
        log_lines.clear();
        EXPECT_EQ(osd_fopen("tstgame", "x", c.type, c.write), nullptr);
        ASSERT_EQ(log_lines.size(), 1u);
        EXPECT_EQ(log_lines[0], c.log);
    }
}

TEST_F(FileAccess, InMemoryHandleOperations) {
    std::vector<u8> data(100);
    for (int i = 0; i < 100; i++) data[size_t(i)] = u8(i);
    write_file(t + "/roms/tstgame/h.bin", data);
    FakeFileHandle *h = osd_fopen("tstgame", "h.bin", FT_ROM, 0);
    ASSERT_NE(h, nullptr);
    u8 buf[16] = {};
    EXPECT_EQ(osd_file_seek(h, -4, SEEK_END), 0);
    EXPECT_EQ(h->offset, 96);
    EXPECT_EQ(osd_file_read(h, buf, 8), 4);
    EXPECT_EQ(buf[0], 96);
    EXPECT_EQ(buf[3], 99);
    // before the start: refused, the offset stays
    EXPECT_EQ(osd_file_seek(h, -200, SEEK_CUR), -1);
    EXPECT_EQ(h->offset, 100);
    EXPECT_EQ(osd_file_seek(h, -1, SEEK_SET), -1);
    // past the end: allowed, reads give nothing
    EXPECT_EQ(osd_file_seek(h, 50, SEEK_END), 0);
    EXPECT_EQ(osd_file_read(h, buf, 8), 0);
    EXPECT_EQ(osd_file_seek(h, 0, 7), 0);   // unknown whence changes nothing
    EXPECT_EQ(h->offset, 150);
    // swapped and strided reads
    EXPECT_EQ(osd_file_seek(h, 10, SEEK_SET), 0);
    EXPECT_EQ(osd_file_read_swapped(h, buf, 4), 4);
    EXPECT_EQ(buf[0], 11);
    EXPECT_EQ(buf[1], 10);
    EXPECT_EQ(buf[3], 12);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(osd_file_seek(h, 98, SEEK_SET), 0);
    EXPECT_EQ(osd_file_read_strided(h, buf, 4, 3), 2);   // clipped at the end
    EXPECT_EQ(buf[0], 98);
    EXPECT_EQ(buf[3], 99);
    // the text and position operations do not work in memory; writes write nothing
    EXPECT_EQ(osd_file_getc(h), -1);
    EXPECT_EQ(osd_file_ungetc('a', h), -1);
    EXPECT_EQ(osd_file_gets(reinterpret_cast<char *>(buf), 8, h), nullptr);
    EXPECT_EQ(osd_file_tell(h), -1);
    EXPECT_EQ(osd_file_eof(h), 1);
    EXPECT_EQ(osd_file_write(h, buf, 4), 0);
    osd_file_close(h);
}

TEST_F(FileAccess, StateFilesHaveOneFilePerSlotAndWritesReplaceAtomically) {
    const std::string path = t + "/sta/dozerod-1.sta";
    // the state folder does not exist yet: it is created
    FakeFileHandle *h = osd_fopen("dozerod", "1", FT_STATE, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(osd_file_write(h, "good", 4), 4);
    EXPECT_FALSE(file_exists(path));   // nothing replaces the real file before the close
    osd_file_close(h);
    EXPECT_EQ(read_file(path), bytes({'g', 'o', 'o', 'd'}));
    EXPECT_TRUE(saved_files::temporaries_in(t + "/sta").empty());

    // an abandoned write leaves the good file alone
    h = osd_fopen("dozerod", "1", FT_STATE, 1);
    ASSERT_NE(h, nullptr);
    osd_file_write(h, "ba", 2);
    osd_file_abandon(h);
    EXPECT_EQ(read_file(path), bytes({'g', 'o', 'o', 'd'}));
    EXPECT_TRUE(saved_files::temporaries_in(t + "/sta").empty());

    // a failed write (here: the stream cannot take bytes) keeps the old file too
    h = osd_fopen("dozerod", "1", FT_STATE, 1);
    ASSERT_NE(h, nullptr);
    h->write_failed = true;
    osd_file_close(h);
    EXPECT_EQ(read_file(path), bytes({'g', 'o', 'o', 'd'}));
    EXPECT_TRUE(log_contains("the old file is kept"));

    // another slot is another file
    h = osd_fopen("dozerod", "2", FT_STATE, 1);
    ASSERT_NE(h, nullptr);
    osd_file_write(h, "2", 1);
    osd_file_close(h);
    EXPECT_TRUE(file_exists(t + "/sta/dozerod-2.sta"));
    h = osd_fopen("dozerod", "1", FT_STATE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(osd_file_length(h), 4);
    osd_file_close(h);
}

TEST_F(FileAccess, RomLengthAndCrcKnowsZifWhereOpenKnowsZip) {
    write_file(t + "/roms/g1/a.bin", bytes({1, 2, 3}));
    copy_fixture("stored.zip", t + "/roms/g2.zip");
    write_file(t + "/roms/g3.zif/c.bin", bytes({4, 5}));
    write_file(t + "/roms/g4.zip/d.bin", bytes({6}));
    u32 length = 0, crc = 0;
    EXPECT_EQ(osd_rom_length_and_crc("g1", "a.bin", &length, &crc), 0);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(crc, u32(crc32(0, bytes({1, 2, 3}).data(), 3)));
    EXPECT_EQ(osd_rom_length_and_crc("g2", "B.BIN", &length, &crc), 0);
    EXPECT_EQ(crc, 0x31293fc6u);
    crc = 0x10f942cb;   // a nonzero CRC finds a member by CRC
    EXPECT_EQ(osd_rom_length_and_crc("g2", "renamed.bin", &length, &crc), 0);
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(osd_rom_length_and_crc("g3", "c.bin", &length, &crc), 0);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(osd_rom_length_and_crc("g4", "d.bin", &length, &crc), -1);   // no zip-named folders here
    FakeFileHandle *h = osd_fopen("g4", "d.bin", FT_ROM, 0);              // but osd_fopen knows them
    ASSERT_NE(h, nullptr);
    osd_file_close(h);
    EXPECT_EQ(osd_fopen("g3", "c.bin", FT_ROM, 0), nullptr);               // and not .zif
}

TEST_F(FileAccess, FindInSearchPathAndTheStatCache) {
    use_paths(t + "/a;" + t + "/b;" + t + "/c");
    copy_fixture("stored.zip", t + "/b/tstgame.zip");
    write_file(t + "/c/tstgame/x.bin", bytes({1}));
    EXPECT_EQ(osd_find_in_search_path("tstgame", FT_ROM), 2);
    EXPECT_EQ(osd_find_in_search_path(nullptr, FT_ROM), 3);   // resumes after the last hit
    EXPECT_EQ(osd_find_in_search_path(nullptr, FT_ROM), 0);
    EXPECT_EQ(osd_find_in_search_path("nogame", FT_ROM), 0);
    // a folder made after its absence was cached is not seen
    write_file(t + "/a/nogame/x.bin", bytes({1}));
    EXPECT_EQ(osd_find_in_search_path("nogame", FT_ROM), 0);
    stat_cache_flush();
    EXPECT_EQ(osd_find_in_search_path("nogame", FT_ROM), 1);

    EXPECT_EQ(osd_find_in_search_path("dozerod", FT_SNAPSHOT), 0);
    write_file(t + "/snap/dozerod.png", bytes({1}));
    EXPECT_EQ(osd_find_in_search_path("dozerod", FT_SNAPSHOT), 1);
}

TEST_F(FileAccess, LoadingLineGoesToStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(osd_print_rom_loading_line("a.bin", 1, 2), 0);
    EXPECT_EQ(osd_print_rom_loading_line(nullptr, 2, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading a.bin       \r                    \r");
}

TEST_F(FileAccess, WritesGoToTheFirstFormThatCanBeCreated) {
    std::filesystem::create_directories(t + "/nvram.zip");   // only the second form's folder exists
    FakeFileHandle *h = osd_fopen("tstgame", nullptr, FT_NVRAM, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(osd_file_write(h, "nv", 2), 2);
    osd_file_close(h);
    EXPECT_TRUE(file_exists(t + "/nvram.zip/tstgame.nv"));
    EXPECT_FALSE(file_exists(t + "/nvram"));
    // no form can be created: the first form's folder is made
    h = osd_fopen("tstgame", nullptr, FT_CONFIG, 1);
    ASSERT_NE(h, nullptr);
    osd_file_close(h);
    EXPECT_TRUE(file_exists(t + "/cfg/tstgame.cfg"));
    // an existing file named in another case is replaced, not doubled
    write_file(t + "/cfg/Other.cfg", bytes({1}));
    h = osd_fopen("other", nullptr, FT_CONFIG, 1);
    ASSERT_NE(h, nullptr);
    osd_file_write(h, "22", 2);
    osd_file_close(h);
    EXPECT_EQ(read_file(t + "/cfg/Other.cfg"), bytes({'2', '2'}));
    EXPECT_FALSE(file_exists(t + "/cfg/other.cfg"));
    // cheats are appended as text
    const std::string cheat = t + "/cheat.dat";
    for (const char *line : {"a\n", "b\n"}) {
        h = osd_fopen(nullptr, cheat.c_str(), FT_CHEAT, 1);
        ASSERT_NE(h, nullptr);
        osd_file_write(h, line, 2);
        osd_file_close(h);
    }
    EXPECT_EQ(read_file(cheat), bytes({'a', '\n', 'b', '\n'}));
}

// What a player protects stays protected, for every type written through a temporary: a file
// this user could not write in place is refused and left as it is, one it could is replaced
// keeping its mode (and its owner and group), and saves that overlap never share a temporary.
TEST_F(FileAccess, WritesKeepWhatThePlayerProtected) {
    struct Kind {
        const char *game, *file;
        int type;
        std::string path;
    };
    const std::vector<Kind> kinds = {
        {"tstgame", nullptr, FT_CONFIG, t + "/cfg/tstgame.cfg"},
        {"tstgame", nullptr, FT_NVRAM, t + "/nvram/tstgame.nv"},
        {"tstgame", nullptr, FT_HIGHSCORE, t + "/hi/tstgame.hi"},
        {"tstgame", "1", FT_STATE, t + "/sta/tstgame-1.sta"},
        {"tstgame", nullptr, FT_INPUT_LOG, t + "/inp/tstgame.inp"},
        {nullptr, "card", FT_MEMCARD, t + "/memcard/card"},
        {nullptr, "tstgame", FT_SNAPSHOT, t + "/snap/tstgame.png"},
    };
    ASSERT_EQ(chmod(t.c_str(), 0777), 0);
    for (const Kind &k : kinds) {
        write_file(k.path, bytes({'o', 'l', 'd'}));
        const std::string folder = std::filesystem::path(k.path).parent_path();
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        saved_files::make_plain_users(k.path);
    }
    auto save = [](const Kind &k, const char *text) {
        FakeFileHandle *h = osd_fopen(k.game, k.file, k.type, 1);
        if (!h) return -2;
        osd_file_write(h, text, int(std::strlen(text)));
        return osd_file_close(h);
    };
    struct stat before[8];
    for (size_t i = 0; i < kinds.size(); i++) ASSERT_EQ(chmod(kinds[i].path.c_str(), 0444), 0);
    for (size_t i = 0; i < kinds.size(); i++) ASSERT_EQ(stat(kinds[i].path.c_str(), &before[i]), 0);
    saved_files::as_plain_user([&] {
        for (const Kind &k : kinds) {
            SCOPED_TRACE(k.path);
            // Read-only: refused, the file untouched, no temporary left.
            EXPECT_EQ(save(k, "new"), -2);
            const std::string folder = std::filesystem::path(k.path).parent_path();
            EXPECT_TRUE(saved_files::temporaries_in(folder).empty());
        }
    });
    for (size_t i = 0; i < kinds.size(); i++) {
        SCOPED_TRACE(kinds[i].path);
        struct stat after;
        ASSERT_EQ(stat(kinds[i].path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before[i].st_ino);   // the very file, not a copy
        EXPECT_EQ(saved_files::mode_of(kinds[i].path), 0444);
        EXPECT_EQ(read_file(kinds[i].path), bytes({'o', 'l', 'd'}));
        ASSERT_EQ(chmod(kinds[i].path.c_str(), 0600), 0);
    }
    // Private: replaced, and as private as it was, the player's own; a stale temporary of
    // another user under the name an older save used stands in nobody's way.
    write_file(t + "/cfg/tstgame.cfg.tmp", bytes({'x'}));
    ASSERT_EQ(chmod((t + "/cfg/tstgame.cfg.tmp").c_str(), 0444), 0);
    saved_files::as_plain_user([&] {
        for (const Kind &k : kinds) EXPECT_EQ(save(k, "new"), 0) << k.path;
    });
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(read_file(k.path), bytes({'n', 'e', 'w'}));
        EXPECT_EQ(saved_files::mode_of(k.path), 0600);
        struct stat st;
        ASSERT_EQ(stat(k.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, geteuid() == 0 ? saved_files::kPlainUser : geteuid());
    }
    EXPECT_EQ(read_file(t + "/cfg/tstgame.cfg.tmp"), bytes({'x'}));
    // Root keeps root's rights: a read-only file is replaced, and stays read-only.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(kinds[0].path.c_str(), 0444), 0);
        EXPECT_EQ(save(kinds[0], "root"), 0);
        EXPECT_EQ(read_file(kinds[0].path), bytes({'r', 'o', 'o', 't'}));
        EXPECT_EQ(saved_files::mode_of(kinds[0].path), 0444);
    }
    // Two saves of one file at once (two runs ending together): each has its own temporary, both
    // succeed, and the file is one of them whole.
    FakeFileHandle *first = osd_fopen("tstgame", nullptr, FT_NVRAM, 1);
    FakeFileHandle *second = osd_fopen("tstgame", nullptr, FT_NVRAM, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    osd_file_write(first, "first run", 9);
    osd_file_write(second, "2nd", 3);
    EXPECT_EQ(osd_file_close(first), 0);
    EXPECT_EQ(read_file(kinds[1].path), bytes({'f', 'i', 'r', 's', 't', ' ', 'r', 'u', 'n'}));
    EXPECT_EQ(osd_file_close(second), 0);
    EXPECT_EQ(read_file(kinds[1].path), bytes({'2', 'n', 'd'}));
    EXPECT_TRUE(saved_files::temporaries_in(t + "/nvram").empty());
}

// A file kept elsewhere behind a symbolic link is replaced where the link points: the link stays.
TEST_F(FileAccess, WritesThroughASymbolicLinkKeepTheLink) {
    write_file(t + "/kept/tstgame.cfg", bytes({1}));
    std::filesystem::create_directories(t + "/cfg");
    std::filesystem::create_symlink("../kept/tstgame.cfg", t + "/cfg/tstgame.cfg");
    FakeFileHandle *h = osd_fopen("tstgame", nullptr, FT_CONFIG, 1);
    ASSERT_NE(h, nullptr);
    osd_file_write(h, "new", 3);
    EXPECT_EQ(osd_file_close(h), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(t + "/cfg/tstgame.cfg"));
    EXPECT_EQ(read_file(t + "/kept/tstgame.cfg"), bytes({'n', 'e', 'w'}));
    EXPECT_TRUE(saved_files::temporaries_in(t + "/kept").empty());
}

TEST_F(FileAccess, ArtworkFormsAndLanguageFiles) {
    copy_fixture("stored.zip", t + "/artwork/a.zip");         // member F of the zip named after F
    copy_fixture("python.zip", t + "/artwork/tstgame.zip");   // member F of the game's zip
    write_file(t + "/artwork.zif/plain.png", bytes({3}));
    FakeFileHandle *h = osd_fopen("tstgame", "a.bin", FT_ARTWORK, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, FH_ZIP_MEMBER);
    EXPECT_EQ(osd_file_crc32(h), 0x4641a512u);
    osd_file_close(h);
    h = osd_fopen("tstgame", "c.bin", FT_ARTWORK, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(osd_file_length(h), 256);
    osd_file_close(h);
    h = osd_fopen("tstgame", "plain.png", FT_ARTWORK, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, FH_HOST_FILE);
    osd_file_close(h);
    EXPECT_EQ(osd_fopen("tstgame", "none.png", FT_ARTWORK, 0), nullptr);
    // the zip named after the file takes the file's last dot, never one of the folder's: with
    // a folder art.v2, the file 4641a512 (a.bin by its CRC name) is looked for in
    // art.v2/4641a512.zip, not in art.zip
    set_path(&artwork_directory, t + "/art.v2");
    copy_fixture("stored.zip", t + "/art.v2/4641a512.zip");
    copy_fixture("python.zip", t + "/art.zip");
    h = osd_fopen("nogame", "4641a512", FT_ARTWORK, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->zip_path, t + "/art.v2/4641a512.zip");
    osd_file_close(h);

    const std::string lang = t + "/french";
    write_file(lang + ".lng", bytes({'x'}));
    log_lines.clear();
    h = osd_fopen(nullptr, lang.c_str(), FT_LANGUAGE, 0);
    ASSERT_NE(h, nullptr);
    osd_file_close(h);
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0].rfind("fopen " + lang + ".lng = ", 0), 0u);
    log_lines.clear();
    EXPECT_EQ(osd_fopen(nullptr, (t + "/german").c_str(), FT_LANGUAGE, 0), nullptr);
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0], "fopen " + t + "/german.lng = 00000000\n");
}
