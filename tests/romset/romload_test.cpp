// ROM loader over synthetic ROM lists with files the tests write, and over the fixture sets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "romset/romload.h"
#include "core/coreopts.h"
#include "oslayer/fileio.h"
#include "romset/fakes.h"
#include "romset/unzip.h"
#include "core/run.h"

using namespace romset_test;

// Checks the ROM loader from the packed length format up to the printed report. A test writes
// small files or copies a fixture archive into a temporary ROM folder, describes them in a
// RomModule list, and runs the loader with standard output captured. It then compares the region
// bytes, the report text, the counters and the return value. Regions, the bail-out flag and the
// zip and stat caches are global and outlive a load, so tests that load more than once must clear
// them in between.
static_assert(rom_pack_length(4096) == 0x210);
static_assert(rom_pack_length(2048) == 0x180);
// These values fit a low byte shifted left by four bits times the top digit: 0x210 is 0x10 << 8 =
// 4096, 0x180 is 0x80 << 4 = 2048, and 0x220 is 0x20 << 8 = 8192.
static_assert(rom_pack_length(8192) == 0x220);
static_assert(rom_decode_length(0x7ff) == 0);
// 0x1001 has its highest and lowest set bits 12 places apart, too far for an eight-bit value with
// a shift, so packing must report failure instead of rounding.
static_assert(rom_pack_length(0x1001) == ROM_LENGTH_NONE);

namespace {

const DriverEntry placeholder = {"src/drivers/driverlist.cpp", nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x4000};
// The second field links a set to its parent, giving the chain tstgame, parentg, placeholder. Each
// entry takes the address of the one before, so the definition order matters.
const DriverEntry parent_game = {"p.c", &placeholder, "parentg", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
const DriverEntry clone_game = {"c.c", &parent_game, "tstgame", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

// Byte i holds start + i, so a misplaced byte shows which file offset it came from: seq(8) is 1 to
// 8. Values wrap at 256.
std::vector<u8> seq(int n, int start = 1) {
    std::vector<u8> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) v[size_t(i)] = u8(start + i);
    return v;
}
u32 crc_of(const std::vector<u8> &v) { return u32(crc32(0, v.data(), uInt(v.size()))); }
// Returns a copy, which stays valid after the regions are freed. A region without a base gives an
// empty vector, so a missing region fails a comparison instead of crashing it.
std::vector<u8> region_bytes(int id) {
    const u8 *b = get_region_base(id);
    return b ? std::vector<u8>(b, b + get_region_length(id)) : std::vector<u8>();
}

// Gives each test a fresh ROM folder and tstgame as the running driver. Files have to be written
// before load() is called; out and report() then describe the latest load only.
class RomLoader : public ::testing::Test {
  protected:
    std::string t;
    void SetUp() override {
        reset();
        t = temp_folder();
        use_paths(t + "/roms");
        machine.driver = &clone_game;
    }
    // Regions are global, so those left by one test would still occupy their slots in the next.
    void TearDown() override { free_all_regions(); }
    void rom(const std::string &name, const std::vector<u8> &data, const std::string &game = "tstgame") {
        write_file(t + "/roms/" + game + "/" + name, data);
    }
    // Loads with standard output captured; returns the loader's result.
    int load(const RomModule *list) {
        // GoogleTest allows one stdout capture at a time, so the capture must be closed before
        // load() returns. Tests can then open their own.
        testing::internal::CaptureStdout();
        int r = romload_module(list);
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    // This is the text the loader keeps in its state; out holds what was printed, which can also
    // include zip errors, definition errors and the key prompt.
    std::string report() const { return romload_last_state()->message_text; }
    std::string out;
};

}  // namespace

// Loads the same eight bytes under different ROM and region flags and compares the exact layout,
// gaps included.
TEST_F(RomLoader, LoadFlagsPlaceEveryByte) {
    rom("f8.bin", seq(8));
    rom("n4.bin", {0xa1, 0xb2, 0xc3, 0xd4});
    struct Case {
        const char *what;
        u32 flags;
        u32 region_flags;
        std::vector<u8> expected;   // the first bytes of the region
    };
    // Some rows worked out: with group 2, skip 2 and reverse, the file bytes 1, 2 land as 2, 1
    // followed by two untouched bytes. A high nibble load over 0x3c turns file byte 1 into 0x1c, a
    // low nibble load into 0x31. Inversion covers the whole region, so a loaded 1 becomes 0xfe and
    // an untouched 0 becomes 0xff.
    const Case cases[] = {
        {"straight", 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {"skip 1", ROMF_SKIP(1), 0, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}},
        {"group 2 skip 2", ROMF_GROUP(2) | ROMF_SKIP(2), 0, {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0}},
        {"group 2 skip 2 reversed", ROMF_GROUP(2) | ROMF_SKIP(2) | ROMF_REVERSE, 0,
         {2, 1, 0, 0, 4, 3, 0, 0, 6, 5, 0, 0, 8, 7, 0, 0}},
        {"group 4 reversed", ROMF_GROUP(4) | ROMF_REVERSE, 0, {4, 3, 2, 1, 8, 7, 6, 5, 0}},
        {"group 2 straight", ROMF_GROUP(2), 0, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {"nibble high over erase 3c", ROMF_NIBBLE_HIGH, ROMREGION_ERASEVAL(0x3c),
         {0x1c, 0x2c, 0x3c, 0x4c, 0x5c, 0x6c, 0x7c, 0x8c, 0x3c}},
        {"nibble low over erase 3c", ROMF_NIBBLE_LOW, ROMREGION_ERASEVAL(0x3c),
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x3c}},
        {"inverted region", 0, ROMREGION_INVERT, {0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8, 0xf7, 0xff}},
        {"16-bit big-endian region", 0, ROMREGION_16BIT | ROMREGION_BE, {2, 1, 4, 3, 6, 5, 8, 7, 0, 0}},
        {"16-bit little-endian region", 0, ROMREGION_16BIT, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {"32-bit big-endian region", 0, ROMREGION_32BIT | ROMREGION_BE, {4, 3, 2, 1, 8, 7, 6, 5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RomModule list[] = {
            ROM_REGION(32, REGION_USER1, c.region_flags)
            ROM_LOAD_FLAGS("f8.bin", 0, 8, c.flags, crc_of(seq(8)))
            ROM_END,
        };
        ASSERT_EQ(load(list), 0) << out;
        std::vector<u8> got = region_bytes(REGION_USER1);
        // This must hold before the next line, which builds an iterator up to 16 bytes into the
        // region.
        ASSERT_EQ(got.size(), 32u);
        EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + long(c.expected.size())), c.expected);
        // An empty report also shows that the CRC is taken over the file's own bytes: the swapped,
        // inverted and nibble rows still match crc_of(seq(8)).
        EXPECT_EQ(report(), "");
        // The next row allocates the same region id again.
        free_all_regions();
    }
    // two files supplying the two nibbles of the same bytes
    const RomModule nibbles[] = {
        ROM_REGION(4, REGION_GFX1, 0)
        ROM_LOAD_NIB_HIGH("n4.bin", 0, 4, crc_of({0xa1, 0xb2, 0xc3, 0xd4}))
        ROM_LOAD_NIB_LOW("f8.bin", 0, 4, 0)
        ROM_END,
    };
    // The result is not checked here, because the second entry has no CRC and asks for only half
    // of f8.bin. Only the merged bytes matter.
    load(nibbles);
    // Only the low nibble of a file byte is used: 0xb2 gives 2 for the high half, f8.bin's 2 fills
    // the low half, and the byte becomes 0x22. The second load must keep the half already written.
    EXPECT_EQ(region_bytes(REGION_GFX1), (std::vector<u8>{0x11, 0x22, 0x33, 0x44}));
}

// Walks one 24-byte file through several chunks. The file position carries on over a continue and
// goes back to zero on a reload, whatever the target offsets are.
TEST_F(RomLoader, ContinueReloadFillAndCopy) {
    rom("c.bin", seq(24));
    const RomModule list[] = {
        ROM_REGION(64, REGION_CPU2, 0)
        ROM_LOAD("c.bin", 0x00, 8, crc_of(seq(24)))
        ROM_CONTINUE(0x20, 8)
        ROM_CONTINUE(0x10, 8)        // two continues: verified once against 24 bytes
        ROM_RELOAD(0x30, 4)          // the file again from its start, not verified again
        ROM_CONTINUE(0x38, 4)
        ROM_FILL(0x08, 4, 0xaa)
        ROM_REGION(16, REGION_USER2, 0)
        ROM_COPY(REGION_CPU2, 0x10, 0x0, 8)
        ROM_COPY(REGION_USER2, 0x0, 0x4, 8)   // overlapping copy inside one region
        ROM_END,
    };
    ASSERT_EQ(load(list), 0) << out;
    // The CRC covers all 24 bytes, so a check made after the first chunk of 8, or repeated after
    // the reload, would leave a line here.
    EXPECT_EQ(report(), "");
    std::vector<u8> r = region_bytes(REGION_CPU2);
    // Starting from zeros makes the comparison cover the gaps too: bytes that no entry touches
    // must read 0.
    std::vector<u8> want(64, 0);
    for (int i = 0; i < 8; i++) {
        want[size_t(i)] = u8(1 + i);
        want[size_t(0x20 + i)] = u8(9 + i);
        want[size_t(0x10 + i)] = u8(17 + i);
    }
    for (int i = 0; i < 4; i++) {
        want[size_t(0x30 + i)] = u8(1 + i);
        want[size_t(0x38 + i)] = u8(5 + i);
        want[size_t(0x08 + i)] = 0xaa;
    }
    EXPECT_EQ(r, want);
    // The second copy moves 17 to 24 from offset 0 to offset 4. Its source and target overlap, so
    // it must behave like memmove: a plain forward byte loop would read its own output and put 17
    // at offset 8 instead of 21.
    EXPECT_EQ(region_bytes(REGION_USER2),
              (std::vector<u8>{17, 18, 19, 20, 17, 18, 19, 20, 21, 22, 23, 24, 0, 0, 0, 0}));
}

// The continue names no flags of its own, yet its bytes 5 to 8 must land on every second address
// from 8. Chunk lengths count file bytes, so 4 bytes spread over 7 addresses.
TEST_F(RomLoader, ContinueInheritsTheLoadFlags) {
    rom("i.bin", seq(8));
    const RomModule list[] = {
        ROM_REGION(16, REGION_USER1, 0)
        ROM_LOAD16_BYTE("i.bin", 0, 4, crc_of(seq(8)))
        ROM_CONTINUE(8, 4)
        ROM_END,
    };
    ASSERT_EQ(load(list), 0);
    EXPECT_EQ(region_bytes(REGION_USER1), (std::vector<u8>{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}));
}

// Both CPU regions carry flags that contradict their CPU, so the test fails if the loader follows
// the list instead of the core.
TEST_F(RomLoader, ACpuRegionTakesTheCoresWidthAndByteOrder) {
    rom("w.bin", seq(4));
    const RomModule list[] = {
        ROM_REGION(4, REGION_CPU1, 0)                              // flags say 8-bit
        ROM_LOAD("w.bin", 0, 4, crc_of(seq(4)))
        ROM_REGION(4, REGION_CPU2, ROMREGION_16BIT | ROMREGION_BE)  // flags say 16-bit BE
        ROM_LOAD("w.bin", 0, 4, crc_of(seq(4)))
        ROM_END,
    };
    // The CPU types must be set before the load, since the loader takes width and byte order from
    // them: the first region has its byte pairs swapped, the second stays as in the file.
    machine_config.cpus[0].cpu_type = 3;   // 16-bit big-endian core
    machine_config.cpus[1].cpu_type = 2;   // 8-bit core
    ASSERT_EQ(load(list), 0);
    EXPECT_EQ(region_bytes(REGION_CPU1), (std::vector<u8>{2, 1, 4, 3}));
    EXPECT_EQ(region_bytes(REGION_CPU2), (std::vector<u8>{1, 2, 3, 4}));
}

// Asks for 8 bytes of a 6-byte file, first with gaps and then straight. A short read is a warning,
// so the load still returns 0 and the bytes past the end stay 0.
TEST_F(RomLoader, AShortFileKeepsTheBytesThatArrived) {
    rom("s.bin", seq(6));
    const RomModule interleaved[] = {
        ROM_REGION(16, REGION_USER1, 0)
        ROM_LOAD16_BYTE("s.bin", 0, 8, crc_of(seq(6)))
        ROM_END,
    };
    ASSERT_EQ(load(interleaved), 0);
    EXPECT_EQ(region_bytes(REGION_USER1), (std::vector<u8>{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 0, 0}));
    // The CRC in the list is that of the six real bytes, so only the length is reported. Lengths
    // are printed in hex and the name is padded to 12 columns.
    EXPECT_EQ(report(), "s.bin        WRONG LENGTH (expected: 00000008 found: 00000006)\n"
                        "WARNING: the game might not run correctly.\n");
    free_all_regions();
    const RomModule straight[] = {
        ROM_REGION(8, REGION_USER1, 0)
        ROM_LOAD("s.bin", 0, 8, crc_of(seq(6)))
        ROM_END,
    };
    ASSERT_EQ(load(straight), 0);
    EXPECT_EQ(region_bytes(REGION_USER1), (std::vector<u8>{1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST_F(RomLoader, AShortFileKeepsItsLastPartialBlockOnTheStagedPath) {
    std::vector<u8> data(70000);
    // The i >> 8 term makes neighbouring 256-byte pages differ: byte 0 is 0 and byte 256 is 1.
    // With i * 7 alone each page would look the same.
    for (size_t i = 0; i < data.size(); i++) data[i] = u8(i * 7 + (i >> 8));
    rom("big.bin", data);
    const RomModule list[] = {
        ROM_REGION(0x20000, REGION_USER1, 0)
        ROM_LOAD16_WORD_SWAP("big.bin", 0, 0x20000, crc_of(data))
        ROM_END,
    };
    ASSERT_EQ(load(list), 0);
    std::vector<u8> r = region_bytes(REGION_USER1);
    std::vector<u8> want(0x20000, 0);
    // i ^ 1 swaps the two bytes of a word: file byte 0 goes to address 1 and byte 1 to address 0.
    // The file length, 70000, is even, so the last word is complete.
    for (size_t i = 0; i < data.size(); i++) want[i ^ 1] = data[i];
    EXPECT_EQ(r, want);   // the bytes of the second, short block are there too
    EXPECT_EQ(report(), "big.bin      WRONG LENGTH (expected: 00020000 found: 00011170)\n"
                        "WARNING: the game might not run correctly.\n");
}

TEST_F(RomLoader, SoundOnlyRegionsAreSkippedWithSoundOff) {
    rom("snd.bin", seq(4));
    const RomModule list[] = {
        ROM_REGION(4, REGION_SOUND1, ROMREGION_SOUNDONLY)
        ROM_LOAD("snd.bin", 0, 4, 0x12345678)
        ROM_REGION(4, REGION_USER1, 0)
        ROM_FILL(0, 4, 5)
        ROM_END,
    };
    // A sample rate of 0 means sound is off.
    machine.sample_rate = 0;
    ASSERT_EQ(load(list), 0);
    EXPECT_EQ(get_region_base(REGION_SOUND1), nullptr);
    // The skipped file still counts towards the total but not as loaded. The fill in the other
    // region is no file and is not counted.
    EXPECT_EQ(romload_last_state()->files_total, 1);
    EXPECT_EQ(romload_last_state()->files_loaded, 0);
    EXPECT_EQ(report(), "");   // its wrong CRC is never seen
}

// Gives each row a one-file list asking for 16 bytes and checks the report line, the counters and
// the outcome. Only a required file that is missing counts as an error; the other problems are
// warnings and the game may still start.
TEST_F(RomLoader, TheReportTable) {
    const std::vector<u8> good = seq(16);
    rom("good.bin", good);
    rom("short.bin", seq(12));
    rom("badcrc.bin", good);
    rom("redump.bin", good);
    rom("nodump.bin", good);
    struct Case {
        const char *name;
        u32 flags;
        u32 crc;
        const char *line;   // the report line ("" none)
        int warnings, errors;
    };
    const u32 gc = crc_of(good);
    char wrong[128], redump_crc_line[64];
    std::snprintf(wrong, sizeof wrong, "badcrc.bin   WRONG CRC (expected: %08x found: %08x)\n", 0x1234u, gc);
    std::snprintf(redump_crc_line, sizeof redump_crc_line, "redump.bin   ROM NEEDS REDUMP\n");
    // The CRC in the list carries meaning beyond a checksum. Zero means that no good dump is
    // known, which turns a missing file into a warning. The complement of the real CRC marks a
    // dump to be redone. short.bin lists the CRC of its 12 bytes, so its length is the only
    // complaint.
    const Case cases[] = {
        {"good.bin", 0, gc, "", 0, 0},
        {"opt.bin", ROMF_OPTIONAL, 0x1111, "OPTIONAL opt.bin      NOT FOUND\n", 1, 0},
        {"none.bin", 0, 0, "none.bin     NOT FOUND (NO GOOD DUMP KNOWN)\n", 1, 0},
        {"miss.bin", 0, 0x2222, "miss.bin     NOT FOUND\n", 0, 1},
        {"short.bin", 0, crc_of(seq(12)), "short.bin    WRONG LENGTH (expected: 00000010 found: 0000000c)\n", 1, 0},
        {"badcrc.bin", 0, 0x1234, wrong, 1, 0},
        {"redump.bin", 0, ~gc, redump_crc_line, 1, 0},
        {"nodump.bin", 0, 0, "nodump.bin   NO GOOD DUMP KNOWN\n", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row with the missing file leaves this flag at 1, and the rows after it expect 0.
        bailing = 0;
        const RomModule list[] = {
            ROM_REGION(16, REGION_USER1, 0)
            ROM_LOAD_FLAGS(c.name, 0, 16, c.flags, c.crc)
            ROM_END,
        };
        int r = load(list);
        // Only the start is compared, because a verdict line follows when there are warnings or
        // errors.
        EXPECT_EQ(report().substr(0, std::strlen(c.line)), c.line);
        EXPECT_EQ(romload_last_state()->warnings, c.warnings);
        EXPECT_EQ(romload_last_state()->errors, c.errors);
        if (c.errors) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(bailing, 1);
            EXPECT_EQ(get_region_base(REGION_USER1), nullptr);   // every region freed
            // Searching for the line and the verdict as one string also proves that nothing is
            // printed between them.
            EXPECT_NE(out.find(std::string(c.line) + "ERROR: required files are missing, the game cannot be run.\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(bailing, 0);
            EXPECT_NE(get_region_base(REGION_USER1), nullptr);
            if (c.warnings) {
                EXPECT_NE(out.find(std::string(c.line) + "WARNING: the game might not run correctly.\n"), std::string::npos);
            }
        }
        free_all_regions();
    }
}

TEST_F(RomLoader, FilesAreFoundByCrcNameInTheParentAndLooseInTheRomFolder) {
    // The three files hold separate value ranges, 10 to 25, 40 to 55 and 80 to 95, so a file
    // picked up from the wrong place would show in the region.
    const std::vector<u8> a = seq(16, 10), b = seq(16, 40), c = seq(16, 80);
    char crc_name[16];
    std::snprintf(crc_name, sizeof crc_name, "%08x", crc_of(a));
    // No a.bin exists anywhere. The loader has to fall back to the CRC from the list, written as
    // eight lowercase hex digits, as the file name.
    rom(crc_name, a);                          // under its CRC name only
    rom("b.bin", b, "parentg");                 // only in the parent's set
    write_file(t + "/roms/c.bin", c);           // loose: the placeholder's empty name
    const RomModule list[] = {
        ROM_REGION(48, REGION_USER1, 0)
        ROM_LOAD("a.bin", 0, 16, crc_of(a))
        ROM_LOAD("b.bin", 16, 16, crc_of(b))
        ROM_LOAD("c.bin", 32, 16, crc_of(c))
        ROM_END,
    };
    ASSERT_EQ(load(list), 0) << out;
    EXPECT_EQ(report(), "");
    std::vector<u8> want = a;
    want.insert(want.end(), b.begin(), b.end());
    want.insert(want.end(), c.begin(), c.end());
    EXPECT_EQ(region_bytes(REGION_USER1), want);
}

// One ROM list must give the same region whether the set is a folder or a zip, stored or deflated,
// with a comment, or with its files in a subfolder.
TEST_F(RomLoader, TheSameSetFromAFolderAndFromEveryKindOfZip) {
    const RomModule list[] = {
        ROM_REGION(0x2000, REGION_CPU1, 0)
        ROM_LOAD("a.bin", 0x0000, 4096, 0x4641a512)
        ROM_LOAD("b.bin", 0x1000, 2048, 0x31293fc6)
        ROM_LOAD("c.bin", 0x1800, 256, 0x10f942cb)
        ROM_END,
    };
    // The files end at 0x1900; the rest of the region has to stay 0.
    std::vector<u8> want(0x2000, 0);
    for (const char *n : {"a.bin", "b.bin", "c.bin"}) {
        std::vector<u8> d = read_file(fixture(std::string("set/tstgame/") + n));
        size_t at = n[0] == 'a' ? 0 : n[0] == 'b' ? 0x1000 : 0x1800;
        std::copy(d.begin(), d.end(), want.begin() + long(at));
    }
    const char *forms[] = {"folder", "stored.zip", "deflated.zip", "comment.zip", "subdir.zip", "python.zip"};
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        // A new folder for each form keeps files from an earlier round from satisfying the load.
        std::string dir = temp_folder();
        use_paths(dir);
        if (std::string(form) == "folder") {
            for (const char *n : {"a.bin", "b.bin", "c.bin"})
                copy_fixture(std::string("set/tstgame/") + n, dir + "/tstgame/" + n);
        } else {
            // The archive is found by the game's name, so each fixture is copied under the same
            // name.
            copy_fixture(form, dir + "/tstgame.zip");
        }
        ASSERT_EQ(load(list), 0) << out;
        EXPECT_EQ(report(), "");
        EXPECT_EQ(region_bytes(REGION_CPU1), want);
        free_all_regions();
    }
}

// Puts one broken archive after another in the place of tstgame.zip. Wrong data of the right size
// is loaded with a warning, while data that cannot be unpacked counts as a missing file and stops
// the load.
TEST_F(RomLoader, DamagedZipMembersAreCaughtByTheRomCheck) {
    const RomModule list[] = {
        ROM_REGION(0x2000, REGION_CPU1, 0)
        ROM_LOAD("a.bin", 0x0000, 4096, 0x4641a512)
        ROM_LOAD("b.bin", 0x1000, 2048, 0x31293fc6)
        ROM_END,
    };
    copy_fixture("badcrc.zip", t + "/roms/tstgame.zip");   // a.bin: right size, one byte changed
    ASSERT_EQ(load(list), 0);
    // The first 49 characters end at "found:", which leaves out the CRC of the damaged data.
    EXPECT_EQ(report().substr(0, 49), "a.bin        WRONG CRC (expected: 4641a512 found:");
    EXPECT_EQ(romload_last_state()->warnings, 1);
    free_all_regions();

    copy_fixture("baddata.zip", t + "/roms/tstgame.zip");  // b.bin does not inflate
    // The archive was replaced under the same path, so both caches must be dropped or the loader
    // could go on using what it knew of the old one.
    zipfile_cache_flush();
    stat_cache_flush();
    bailing = 0;
    EXPECT_EQ(load(list), 1);
    // a.bin is intact in this archive and gives no line, so b.bin opens the report and the verdict
    // follows at once.
    EXPECT_EQ(report().substr(0, 26), "b.bin        NOT FOUND\nERR");
    EXPECT_NE(out.find("Error in zipfile"), std::string::npos);

    // archives that are no archives at all: every file missing, clear messages, no crash
    for (const char *bad : {"ten.bin", "trunc_dir.zip", "trunc_data.zip", "trunc_end.zip", "shortdir.zip",
                            "badname.zip", "hugesize.zip"}) {
        SCOPED_TRACE(bad);
        free_all_regions();
        copy_fixture(bad, t + "/roms/tstgame.zip");
        zipfile_cache_flush();
        stat_cache_flush();
        // The load before this one failed and left the flag at 1; without the reset the check at
        // the end of the loop would prove nothing.
        bailing = 0;
        EXPECT_EQ(load(list), 1);
        EXPECT_NE(out.find("Error in zipfile"), std::string::npos);
        EXPECT_NE(report().find("NOT FOUND\n"), std::string::npos);
        EXPECT_EQ(bailing, 1);
    }
}

// A zipped ROM far bigger than the list says (1 MB, the list 4 KB) is read only as far as the
// list asks, and reported with its real length and CRC.
TEST_F(RomLoader, AnOversizedZippedRomIsReportedWithItsRealLengthAndCrc) {
    const RomModule list[] = {
        ROM_REGION(0x1000, REGION_CPU1, 0)
        ROM_LOAD("big.bin", 0x0000, 4096, 0x12345678)
        ROM_END,
    };
    copy_fixture("big.zip", t + "/roms/tstgame.zip");
    ASSERT_EQ(load(list), 0);
    // Both found values describe the full 1 MB member, 0x100000 bytes, not the 4096 bytes placed
    // in the region. Length and CRC are judged separately, so one file can give two lines.
    EXPECT_EQ(report(), "big.bin      WRONG LENGTH (expected: 00001000 found: 00100000)\n"
                        "big.bin      WRONG CRC (expected: 12345678 found: 1e8123c3)\n"
                        "WARNING: the game might not run correctly.\n");
    std::vector<u8> want(4096);
    for (u32 i = 0; i < 4096; i++) want[i] = u8(i * 7);
    EXPECT_EQ(region_bytes(REGION_CPU1), want);
}

// Covers the pause after a report with warnings: an ordinary key continues, while Ctrl+C makes the
// load return 1.
TEST_F(RomLoader, ThePromptWaitsForAKeyAndCtrlCStops) {
    rom("x.bin", seq(4));
    const RomModule list[] = {
        ROM_REGION(4, REGION_USER1, 0)
        ROM_LOAD("x.bin", 0, 4, 0x1)   // wrong CRC: a warning
        ROM_END,
    };
    // The prompt appears only with this option off.
    core_options.skip_prompts = 0;
    console_keys = {'x'};
    EXPECT_EQ(load(list), 0);
    EXPECT_NE(out.find("WARNING: the game might not run correctly.\nPress any key to continue\n"), std::string::npos);
    // The prompt must have taken the key from the queue.
    EXPECT_TRUE(console_keys.empty());
    free_all_regions();
    console_keys = {3};   // Ctrl+C
    EXPECT_EQ(load(list), 1);
    // Stopping at the prompt differs from a missing file: the regions stay allocated and freeing
    // them is left to the caller, here TearDown.
    EXPECT_NE(get_region_base(REGION_USER1), nullptr);   // not freed
}

// Feeds the loader lists that are wrong in themselves. Such a list ends the load at once with its
// own message, before the report and its verdict.
TEST_F(RomLoader, DefinitionErrors) {
    rom("d.bin", seq(8));
    struct Case {
        std::vector<RomModule> list;
        const char *message;
    };
    // The limits in numbers: a length of 7 does not divide into groups of 2. Offset 4 plus length
    // 8 is 12, past a region of 8; the load, fill and copy target rows use this. The copy source
    // row reads 6 + 4 = 10 bytes deep into 8. REGION_USER5 is never defined in its list, so a copy
    // from it has no source.
    const Case cases[] = {
        {{ROM_LOAD("d.bin", 0, 8, 0) ROM_END}, "Error: missing ROM_REGION header\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_LOAD_FLAGS("d.bin", 0, 7, ROMF_GROUP(2), 0) ROM_END},
         "Error in RomModule definition: d.bin length not an even multiple of group size\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_LOAD("d.bin", 4, 8, 0) ROM_END},
         "Error in RomModule definition: d.bin out of memory region space\n"},
        {{ROM_REGION(16, REGION_USER1, 0) ROM_LOAD16_BYTE("d.bin", 2, 8, 0) ROM_END},   // 2 + 8 + 7 skips > 16
         "Error in RomModule definition: d.bin out of memory region space\n"},
        {{ROM_REGION(8, REGION_USER1, 0) {"d.bin", 0, ROM_LENGTH_NONE, 0}, ROM_END},
         "Error in RomModule definition: d.bin has an invalid length\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_CONTINUE(0, 4) ROM_END},
         "Error in RomModule definition: ROM_CONTINUE not preceded by ROM_LOAD\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_RELOAD(0, 4) ROM_END},
         "Error in RomModule definition: ROM_RELOAD not preceded by ROM_LOAD\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_FILL(4, 8, 0) ROM_END},
         "Error in RomModule definition: FILL out of memory region space\n"},
        {{ROM_REGION(8, REGION_USER1, 0) {ROM_KIND_(ROMENTRY_FILL), 0, ROM_LENGTH_NONE, 0}, ROM_END},
         "Error in RomModule definition: FILL has an invalid length\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_COPY(REGION_USER1, 0, 4, 8) ROM_END},
         "Error in RomModule definition: COPY out of target memory region space\n"},
        {{ROM_REGION(8, REGION_USER1, 0) {ROM_KIND_(ROMENTRY_COPY), 0, ROM_LENGTH_NONE | (REGION_USER1 << 24), 0}, ROM_END},
         "Error in RomModule definition: COPY has an invalid length\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_COPY(REGION_USER5, 0, 0, 4) ROM_END},
         "Error in RomModule definition: COPY from an invalid region\n"},
        {{ROM_REGION(8, REGION_USER1, 0) ROM_COPY(REGION_USER1, 6, 0, 4) ROM_END},
         "Error in RomModule definition: COPY out of source memory region space\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(load(c.list.data()), 1);
        // the message ends the output: no report is printed
        ASSERT_GE(out.size(), std::strlen(c.message));
        // Only the end is compared, since other output may come before the message.
        EXPECT_EQ(out.substr(out.size() - std::strlen(c.message)), c.message);
        EXPECT_EQ(out.find("WARNING"), std::string::npos);
        free_all_regions();
    }
    // no free slot for a new region
    for (int i = 0; i < 32; i++) ASSERT_EQ(alloc_region(0xb0 + i, 1, 0), 0);
    const RomModule full[] = {ROM_REGION(8, REGION_USER1, 0) ROM_END};
    EXPECT_EQ(load(full), 1);
    // The region id is printed in decimal. The whole output is compared, so the failure must come
    // before anything else is printed.
    EXPECT_EQ(out, "Error: unable to allocate memory for region 154\n");
}

// Produces far more report text than fits: 400 lines of 42 to 44 characters come to over 17000.
TEST_F(RomLoader, TheReportIsBoundedTo4095Characters) {
    std::vector<std::string> names;
    std::vector<RomModule> list = {ROM_REGION(16, REGION_USER1, 0)};
    for (int i = 0; i < 400; i++) names.push_back("missing_file_with_a_long_name_" + std::to_string(i));
    // The list keeps pointers into these strings. It is filled in a second loop because growing
    // the names vector could move the strings and leave earlier pointers dangling.
    for (const std::string &n : names) {
        // The ROM_ macros expand to initialisers for a list, so a one-element array is used to
        // obtain a single entry.
        const RomModule entry[] = {ROM_LOAD(n.c_str(), 0, 16, 0x5555)};
        list.push_back(entry[0]);
    }
    list.push_back(RomModule ROM_END);
    EXPECT_EQ(load(list.data()), 1);
    // The counter goes on after the text is full, so it is the figure to rely on for the number of
    // missing files.
    EXPECT_EQ(romload_last_state()->errors, 400);
    // whole lines are dropped to make room for the verdict, which always closes the report
    const std::string text = romload_last_state()->message_text;
    const std::string verdict = "ERROR: required files are missing, the game cannot be run.\n";
    EXPECT_LE(text.size(), 4095u);
    // The slack may be no more than 79 characters, so the text is really filled up and not cut far
    // too early.
    EXPECT_GT(text.size(), 4095u - 80u);
    ASSERT_GT(text.size(), verdict.size());
    EXPECT_EQ(text.substr(text.size() - verdict.size()), verdict);
    // A newline right before the verdict shows that no line was cut in the middle.
    EXPECT_EQ(text[text.size() - verdict.size() - 1], '\n');
    // rfind with position 0 is a "starts with" test: the beginning of the report is kept when
    // lines are dropped.
    EXPECT_EQ(text.rfind("missing_file_with_a_long_name_", 0), 0u);
    EXPECT_NE(out.find(verdict), std::string::npos);
}

// Walks a list by hand with the iterators. The list mixes in a continue, a reload, a fill, a copy
// and a region without files, because the iterators have to step over these correctly.
TEST_F(RomLoader, CountsAndIterators) {
    const RomModule list[] = {
        ROM_REGION(0x10, REGION_CPU1, 0)
        ROM_LOAD("a.bin", 0, 4, 0xaaaa)
        ROM_CONTINUE(8, 4)
        ROM_RELOAD(4, 4)
        ROM_FILL(12, 4, 0)
        ROM_LOAD("b.bin", 4, 4, 0)
        ROM_REGION(0x10, REGION_GFX1, 0)
        ROM_REGION(0x10, REGION_PROMS, 0)
        ROM_COPY(REGION_CPU1, 0, 0, 4)
        ROM_LOAD("c.bin", 4, 0x10 - 4, 0xcccc)
        ROM_END,
    };
    // Only ROM_LOAD entries count as files: a.bin, b.bin and c.bin. A null list counts as 0.
    EXPECT_EQ(romlist_count_files(list), 3);
    EXPECT_EQ(romlist_count_files(nullptr), 0);
    const DriverEntry d = {"x.c", nullptr, "x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, list, 0};
    const RomModule *r = romlist_region_begin(&d);
    ASSERT_EQ(r, &list[0]);
    const RomModule *f = romlist_file_begin(r);
    ASSERT_EQ(f, &list[1]);
    // The length adds up the load and its continue, 4 + 4. The reload reads the same bytes again
    // and is not added.
    EXPECT_EQ(romlist_file_length(f), 8u);
    // The first step reaches the continue; the second gives null because a reload is not a further
    // chunk for this iterator.
    EXPECT_EQ(romlist_chunk_advance(romlist_chunk_advance(f)), nullptr);
    // From a.bin at index 1 this skips the continue, reload and fill at 2 to 4.
    EXPECT_EQ(romlist_file_advance(f), &list[5]);
    EXPECT_EQ(romlist_file_advance(&list[5]), nullptr);
    r = romlist_region_advance(r);
    // REGION_GFX1 is followed directly by the next region header. The search must stop there and
    // not return a file of the next region.
    EXPECT_EQ(romlist_file_begin(r), nullptr);
    r = romlist_region_advance(r);
    // The copy at index 8 is no file, so the first file of this region is c.bin at index 9.
    EXPECT_EQ(romlist_file_begin(r), &list[9]);
    EXPECT_EQ(romlist_region_advance(r), nullptr);

    testing::internal::CaptureStdout();
    list_driver_roms(list, "x");
    // A null list prints nothing, not even the heading, so the expected text names only driver
    // "x".
    list_driver_roms(nullptr, "y");
    // Sizes are in decimal and cover the whole file, so a.bin shows 8, not its first chunk of 4. A
    // CRC of 0 is printed as words instead of a number.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "This is the list of the ROMs required for driver \"x\".\n"
              "Name              Size       Checksum\n"
              "a.bin               8 bytes  0000aaaa\n"
              "b.bin               4 bytes  NO GOOD DUMP KNOWN\n"
              "c.bin              12 bytes  0000cccc\n");
}
