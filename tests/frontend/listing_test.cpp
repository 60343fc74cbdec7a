// The game-information listing, byte for byte: Dozerod's block, clones with merge names, a
// vector game with quoted texts and odd regions, a vertical game with an audio CPU and derived
// controls, chip names, the resource blocks and a history text from "history.dat".
#include <gtest/gtest.h>

#include <string>

#include "romset/romload.h"
#include "romset/datafile.h"
#include "core/driver.h"
#include "frontend/dozerod_records.h"
#include "frontend/frontend_support.h"
#include "romset/listinfo.h"

using namespace frontend_test;

namespace {

// Checks the listing writers by capturing what they put into a stream and comparing it with
// literal text. Whole blocks go through listing_of, which works in an empty folder so that no
// history text gets in; the ROM, chip and quoting writers are also called directly, with small
// records local to the test. Games are looked up by name and must be in driver_table, since
// game_index returns -1 for others. A change of spacing, field order or number format in the
// listing breaks these tests.
const DriverEntry *game(const char *name) { return driver_table[game_index(name)]; }

// The listing of one game, written in an empty folder (no data files).
std::string listing_of(const DriverEntry *g) {
    std::string text;
    in_folder(temp_folder(), [&] {
        // An index kept from an earlier test would describe data files that do not exist in this
        // folder.
        datafile_forget_indexes();
        // The capture runs inside in_folder because the data files are looked for while the block
        // is being written.
        text = capture([&](FILE *f) { listing_write_game(f, g); });
    });
    return text;
}

// The lines vertgame and vertgamea have in common. The dial is reported although a joystick row
// comes first. The highest button row, type 17, counts from 15 and gives 3 buttons. Two players
// come from the 0x10000 in a button row; the extension row's 10 << 16 does not raise that number.
// "Flip" has default 2 but settings 0 and 1, so no default is printed, and "Demo" lists no
// settings because an extension row comes before them.
const char vertical_tail[] =
    "\tchip ( type cpu name M6809 clock 1250000 )\n"
    "\tchip ( type cpu flags audio name M6809 clock 1000000 )\n"
    "\tvideo ( screen raster orientation vertical x 256 y 224 colors 32 freq 60.000000 )\n"
    "\tsound ( channels 2 )\n"
    "\tinput ( players 2 control dial buttons 3 coins 1 service yes tilt yes )\n"
    "\tdipswitch ( name \"Flip \\\"Screen\\\"\" entry \"Off\" entry \"On\" )\n"
    "\tdipswitch ( name \"Demo\" )\n";

TEST(Listing, DozerodBlockIsByteExact) {
    EXPECT_EQ(listing_of(&dozerod_records_copy), dozerod_listinfo_block);
}

TEST(Listing, GameBlocksOfTheTestGames) {
    // A region number without a name is printed in hex, as are its flags, and a CRC of 0 still
    // takes eight digits. The byte 0xe9 comes out as the four characters \xe9, so the listing
    // stays plain ASCII.
    EXPECT_EQ(listing_of(game("vecgame")),
              "game (\n"
              "\tname vecgame\n"
              "\tdescription \"The Vector \\\"Storm\\\" (Rev 2)\"\n"
              "\tmanufacturer \"Tarvo Caf\\xe9\"\n"
              "\trom ( name vec.bin size 32 crc 00000000 region 0xa5 flags 0x30 offs 0 )\n"
              "\trom ( size 16 crc deadbeef region 0xa5 flags 0x30 offs 100 )\n"
              "\tchip ( type cpu name M6809 clock 1250000 )\n"
              "\tvideo ( screen vector orientation horizontal colors 256 freq 40.000000 )\n"
              "\tsound ( channels 0 )\n"
              "\tinput ( players 0 )\n"
              "\tdriver ( status good color preliminary sound good colordeep 8 )\n"
              ")\n\n");
    EXPECT_EQ(listing_of(game("vertgame")),
              std::string("game (\n"
                          "\tname vertgame\n"
                          "\tdescription \"Vertical Game\"\n"
                          "\tyear 1982\n"
                          "\tmanufacturer \"Tarvo\"\n"
                          "\trom ( name vg1.bin size 4096 crc 12345678 region cpu1 offs 0 )\n"
                          "\trom ( name vg2.bin size 256 crc 9abcdef0 region user1 flags dispose offs 0 )\n") +
                  vertical_tail + "\tdriver ( status preliminary color good sound good colordeep 16 )\n)\n\n");
    // The romof line and the merge field appear only for clones. vg1a.bin merges by CRC under the
    // parent's file name, while vg2.bin has the parent's name but another CRC and does not merge.
    EXPECT_EQ(listing_of(game("vertgamea")),
              std::string("game (\n"
                          "\tname vertgamea\n"
                          "\tdescription \"Vertical Game (set 2)\"\n"
                          "\tyear 1982\n"
                          "\tmanufacturer \"Tarvo\"\n"
                          "\tcloneof vertgame\n"
                          "\tromof vertgame\n"
                          "\trom ( name vg1a.bin merge vg1.bin size 4096 crc 12345678 region cpu1 offs 0 )\n"
                          "\trom ( name vg2.bin size 256 crc 6543210f region user1 flags dispose offs 0 )\n"
                          "\trom ( name vg3.bin size 256 crc 0fedcba9 region user1 flags dispose offs 0 )\n") +
                  vertical_tail + "\tdriver ( status good color good sound good colordeep 8 )\n)\n\n");

    // Only the lines that tell this clone from its parent are searched for. dozfnla.bin has a CRC
    // of its own and gets no merge; dozfnlb.bin is shared and merges under the same name.
    const std::string j = listing_of(game("dozefixj"));
    EXPECT_NE(j.find("\tcloneof dozefix\n\tromof dozefix\n"
                     "\trom ( name dozfnla.bin size 4096 crc ece95b37 region cpu1 offs a000 )\n"
                     "\trom ( name dozfnlb.bin merge dozfnlb.bin size 4096 crc 0f24d70c region cpu1 offs b000 )\n"),
              std::string::npos)
        << j;
    // Same CRC under a new name: the merge field gives the parent's spelling.
    EXPECT_NE(j.find("\trom ( name dozpix0j.bin merge dozpix0.bin size 4096 crc 898419d7 region gfx1 offs 0 )\n"),
              std::string::npos);
}

// All four parent files have CRC 0x11, so the CRC alone cannot decide. b.bin takes the parent's
// b.bin although a.bin comes first; z.bin finds no equal name, as Z.BIN differs in case, and takes
// the first CRC match, a.bin; n.bin has CRC 0, which no parent file has, and gets no merge.
TEST(Listing, MergePrefersTheParentFileOfTheSameName) {
    static const RomModule parent_rom[] = {
        ROM_REGION(0x100, REGION_CPU1, 0)
        ROM_LOAD("a.bin", 0x00, 16, 0x11)
        ROM_LOAD("b.bin", 0x10, 16, 0x11)
        ROM_LOAD("c.bin", 0x20, 16, 0x11)
        ROM_LOAD("Z.BIN", 0x30, 16, 0x11)   // another name: names are compared as they are spelt
        ROM_END
    };
    static const RomModule clone_rom[] = {
        ROM_REGION(0x100, REGION_CPU1, 0)
        ROM_LOAD("b.bin", 0x00, 16, 0x11)
        ROM_LOAD("z.bin", 0x10, 16, 0x11)
        ROM_LOAD("n.bin", 0x20, 16, 0)
        ROM_END
    };
    static const DriverEntry parent = {"p.c", &placeholder_driver, "parent", "P", "1990", "x",
                                       nullptr, nullptr, nullptr, parent_rom, 0};
    static const DriverEntry clone = {"p.c", &parent, "clone", "C", "1990", "x",
                                      nullptr, nullptr, nullptr, clone_rom, 0};
    // The clone is static, so the lambda can use it without a capture. Its configuration is null,
    // so the ROM writer must work without reading one.
    EXPECT_EQ(capture([](FILE *f) { listing_write_roms(f, &clone); }),
              "\tromof parent\n"
              "\trom ( name b.bin merge b.bin size 16 crc 00000011 region cpu1 offs 0 )\n"
              "\trom ( name z.bin merge a.bin size 16 crc 00000011 region cpu1 offs 10 )\n"
              "\trom ( name n.bin size 16 crc 00000000 region cpu1 offs 20 )\n");
}

TEST(Listing, ChipNamesAreOneWordAndSoundChipsRepeatPerChip) {
    // Static because the static record below keeps its address; the fields are filled in before
    // the first writer runs.
    static MachineConfig config{};
    config.cpus[0].cpu_type = 2;
    config.cpus[0].clock = 3000000;
    config.cpus[1].cpu_type = 3;
    config.cpus[1].clock = 1;
    config.sound_chips[0].sound_type = 1;
    config.sound_chips[1].sound_type = 2;
    config.frame_rate = 59.94f;
    static const DriverEntry g = {"c.c", &placeholder_driver, "chips", "Chips", "1990", "x",
                                  &config, nullptr, nullptr, nullptr, 0};
    // Characters that would split a name become underscores, and CPU type 3 is listed as "null".
    // The single type 1 sound entry gives two equal lines, one per chip, and the DAC line has no
    // clock.
    EXPECT_EQ(capture([](FILE *f) { listing_write_chips(f, &g); }),
              "\tchip ( type cpu name Test__CPU___x_ clock 3000000 )\n"
              "\tchip ( type cpu name null clock 1 )\n"
              "\tchip ( type audio name Tone_Chip clock 1500000 )\n"
              "\tchip ( type audio name Tone_Chip clock 1500000 )\n"
              "\tchip ( type audio name DAC )\n");
    const std::string block = listing_of(&g);
    // There are sound chips but no SF_STEREO flag, hence one channel. The block also has to be
    // written with null ports and a null ROM list.
    EXPECT_NE(block.find("\tsound ( channels 1 )\n"), std::string::npos) << block;
    // 59.94 has no exact float value, so six decimals show 59.939999.
    EXPECT_NE(block.find(" freq 59.939999 )\n"), std::string::npos) << block;
}

TEST(Listing, QuotingEscapesControlQuoteBackslashAndHighBytes) {
    // Control characters with a short C escape use it, and the others become \x with two digits.
    // 0x7f is escaped while its neighbour ~ and the space are not. High bytes must give \xe9 and
    // not a sign-extended value, even where char is signed.
    const struct {
        const char *text;
        const char *quoted;
    } cases[] = {
        {nullptr, "\"\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\a\b\t\n\v\f\r", "\"\\a\\b\\t\\n\\v\\f\\r\""},
        {"\x01\x1f\x7f\xe9\xff~ ", "\"\\x01\\x1f\\x7f\\xe9\\xff~ \""},
    };
    // A null text is replaced in the failure message because streaming a null char pointer is
    // undefined.
    for (const auto &c : cases)
        EXPECT_EQ(capture([&](FILE *f) { listing_write_quoted(f, c.text); }), c.quoted) << (c.text ? c.text : "null");
}

TEST(Listing, AllGamesThenTheFourResourceBlocks) {
    // The list passed in decides which games are written, not driver_table, and its null entry
    // ends it.
    const DriverEntry *list[] = {&dozerod_records_copy, nullptr};
    std::string text;
    in_folder(temp_folder(), [&] {
        datafile_forget_indexes();
        text = capture([&](FILE *f) { listing_write_all(f, list); });
    });
    const std::string resources =
        "resource (\n\tname sysa\n\tdescription \"System A BIOS\"\n"
        "\trom ( name sysa-main.rom size 131072 crc 5a1c0e37 )\n"
        "\trom ( name sysa-snd.rom size 131072 crc 0b7d44e2 )\n"
        "\trom ( name sysa-fix.rom size 131072 crc c3e8a951 )\n)\n\n"
        "resource (\n\tname sysb\n\tdescription \"System B BIOS\"\n"
        "\trom ( name sysb-c.8t size 16384 crc 8e21f4d0 )\n"
        "\trom ( name sysb-c.8p size 8192 crc 17a9c3b5 )\n"
        "\trom ( name sysb-c.8m size 8192 crc e0d45a6c )\n"
        "\trom ( name sysb-c.8k size 8192 crc 4b3f9e18 )\n"
        "\trom ( name sysb.6f size 256 crc 92c6b0d7 )\n"
        "\trom ( name sysb.6e size 256 crc 3d58e1a4 )\n"
        "\trom ( name sysb.6d size 256 crc a71f2c69 )\n)\n\n"
        "resource (\n\tname sysc\n\tdescription \"System C BIOS\"\n"
        "\trom ( name sysc-5b.bin size 2048 crc 6c0b9f31 )\n"
        "\trom ( name sysc-10h.bin size 2048 crc d9e4273a )\n)\n\n"
        "resource (\n\tname sysd\n\tdescription \"System D Cassette\"\n"
        "\trom ( name sysd.cpu size 4096 crc 1f8a6d52 )\n"
        "\trom ( name sysd.snd size 2048 crc b24c09e7 )\n"
        "\trom ( name sysd8041.bin size 1024 crc 7e93d1a8 )\n"
        "\trom ( name sysd.3m size 32 crc 05c7b4f6 )\n"
        "\trom ( name sysd.10d size 32 crc e8a2603d )\n"
        "\trom ( name sysd.j3 size 32 crc 49d1c5bb )\n)\n\n";
    // The whole output is compared, so the resource blocks must follow the last game directly,
    // with nothing after them.
    EXPECT_EQ(text, std::string(dozerod_listinfo_block) + resources);
}

TEST(Listing, HistoryComesFromTheDataFiles) {
    const std::string dir = temp_folder();
    // The empty line before $end matters: without it the entry would run on into the text that
    // follows.
    write_file(dir + "/history.dat", "$info=vecgame\n$bio\n\nA \"vector\" game.\n\n$end\n");
    std::string text;
    in_folder(dir, [&] {
        datafile_forget_indexes();
        text = capture([&](FILE *f) { listing_write_game(f, game("vecgame")); });
        // Drops the index of this folder's history.dat, so that later tests do not get it.
        datafile_forget_indexes();
    });
    // The history line stands between the maker and the first ROM. Its text passes through the
    // quoting, so line ends become \n and the inner quotes \"; the space before the last \n comes
    // from the data-file reader, which puts one after each word.
    EXPECT_NE(text.find("\tmanufacturer \"Tarvo Caf\\xe9\"\n\thistory \"\\nA \\\"vector\\\" game. \\n\"\n\trom ("),
              std::string::npos)
        << text;
}

}  // namespace
