// End-to-end runs of the test game: the real game run sequence, run loop, scheduler, memory
// system, 6809 core, save states, ROM loader, zip reader and file access, with recording fakes
// for video, input, sound, UI and the OS display.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "fakes/saved_files.h"
#include "oslayer/fileio.h"
#include "integ_game.h"
#include "run_folders.h"
#include "romset/unzip.h"
#include "core/run.h"

namespace {

namespace fs = std::filesystem;
using integ::run;

// ---- files -------------------------------------------------------------------------------------

std::vector<u8> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<u8> &data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

u32 crc_of(const std::vector<u8> &data) {
    return static_cast<u32>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
}

int hex_byte(const std::string &line, size_t at) { return std::stoi(line.substr(at, 2), nullptr, 16); }

// The assembled program as the 32 KB ROM image for 0x8000-0xffff (unused bytes 0xff).
std::vector<u8> rom_image() {
    std::ifstream in(std::string(ZOVI_A09_DIR) + "/integ_game.hex");
    std::vector<u8> rom(integ::kRomSize, 0xff);
    std::string line;
    int records = 0;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':')
            continue;
        int count = hex_byte(line, 1);
        u32 address = static_cast<u32>(hex_byte(line, 3) << 8 | hex_byte(line, 5));
        int type = hex_byte(line, 7);
        if (type == 1)
            break;
        if (type != 0)
            continue;
        for (int i = 0; i < count; i++) {
            u32 a = address + static_cast<u32>(i);
            if (a >= integ::kRomBase && a < integ::kRomBase + integ::kRomSize)
                rom[a - integ::kRomBase] = static_cast<u8>(hex_byte(line, 9 + 2 * static_cast<size_t>(i)));
        }
        records++;
    }
    EXPECT_GT(records, 0) << "no program in integ_game.hex";
    return rom;
}

void put16(std::vector<u8> &v, unsigned x) {
    v.push_back(static_cast<u8>(x));
    v.push_back(static_cast<u8>(x >> 8));
}
void put32(std::vector<u8> &v, u32 x) {
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

struct ZipMember {
    std::string name;
    std::vector<u8> data;
    u32 directory_crc;   // the CRC the archive claims for the data
};

// A single-disk zip archive of stored members.
void write_zip(const std::string &path, const std::vector<ZipMember> &members) {
    std::vector<u8> out, directory;
    for (const ZipMember &m : members) {
        u32 offset = static_cast<u32>(out.size());
        u32 size = static_cast<u32>(m.data.size());
        put32(out, 0x04034b50);
        put16(out, 10);        // version needed
        put16(out, 0);         // flags
        put16(out, 0);         // stored
        put16(out, 0);         // time
        put16(out, 0x21);      // date
        put32(out, m.directory_crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<unsigned>(m.name.size()));
        put16(out, 0);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());

        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, m.directory_crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<unsigned>(m.name.size()));
        put16(directory, 0);   // extra
        put16(directory, 0);   // comment
        put16(directory, 0);   // disk
        put16(directory, 0);   // internal attributes
        put32(directory, 0);   // external attributes
        put32(directory, offset);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    u32 directory_offset = static_cast<u32>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(members.size()));
    put16(out, static_cast<unsigned>(members.size()));
    put32(out, static_cast<u32>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    write_file(path, out);
}

using run_folders::set_path;

// The lines of a console text that end in "\n"; the loader's progress lines end in "\r".
std::vector<std::string> report_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n')
            lines.push_back(piece);
        if (c == '\n' || c == '\r')
            piece.clear();
    }
    return lines;
}

std::string hex8(u32 value) {
    char text[16];
    snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Every name in order, each after the one before it, in the recorded calls.
void expect_in_order(const std::vector<std::string> &names) {
    size_t at = 0;
    for (const std::string &name : names) {
        size_t i = at;
        while (i < fakes::calls.size() && fakes::calls[i] != name)
            i++;
        ASSERT_LT(i, fakes::calls.size()) << name << " missing or out of order";
        at = i + 1;
    }
}

// Cycles the CPU has run when the frame update of this frame (1, 2, ...) is called: the first
// vblank pulse comes vblank_duration before the end of the first frame.
double cycles_at_frame(int frame) {
    return (frame / integ::kFrameRate - integ::kVblankMicroseconds * 1e-6) * integ::kClock;
}

// The loop counter the program has reached after this many cycles from reset with so many IRQs
// handled, as a real number (the slice ends in the middle of a pass).
double expected_count(double cycles, int irqs) {
    return (cycles - integ::kStartupCycles - irqs * integ::kIrqCycles) / integ::kLoopCycles;
}

// ---- the fixture -------------------------------------------------------------------------------

class Integration : public ::testing::Test {
protected:
    std::string root;
    std::vector<u8> rom;

    void SetUp() override {
        char pattern[] = "/tmp/zovi_integ_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        run_folders::put_under(root);
        use_rom_folder("roms");
        core_options = CoreOptions{};
        core_options.skip_prompts = 1;
        rom = rom_image();
        integ::integ_roms[1].crc = crc_of(rom);
        fresh_run();
    }

    void TearDown() override {
        zipfile_cache_flush();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A new ROM folder under the temporary folder (the file layer caches what it has looked up).
    std::string use_rom_folder(const std::string &name) {
        std::string folder = root + "/" + name;
        fs::create_directories(folder);
        set_path(rompath, folder);
        decompose_rom_sample_path(rompath, samplepath);
        stat_cache_flush();
        zipfile_cache_flush();
        return folder;
    }

    void write_good_set() { write_zip(std::string(rompath) + "/integ.zip", {{integ::kRomName, rom, crc_of(rom)}}); }

    std::string state_file(char slot) { return root + "/sta/integ-" + std::string(1, slot) + ".sta"; }

    static void fresh_run() {
        fakes::reset();
        integ::run_reset();
    }

    // game_run of the test game with the console captured.
    int run_game(std::string *console) {
        testing::internal::CaptureStdout();
        int result = game_run(0);
        fflush(stdout);
        *console = testing::internal::GetCapturedStdout();
        return result;
    }
};

// ---- tests -------------------------------------------------------------------------------------

TEST_F(Integration, BootsFromZipAndRunsOnTheCycleBudget) {
    write_good_set();
    run.quit_frame = 3;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    EXPECT_TRUE(report_lines(console).empty()) << console;

    // The ROM was loaded whole into the CPU region and was not changed by the program's write.
    EXPECT_EQ(run.game_inits, 1);
    ASSERT_EQ(run.rom_at_init.size(), rom.size());
    EXPECT_TRUE(run.rom_at_init == rom);
    EXPECT_TRUE(run.rom_at_end == rom);
    EXPECT_EQ(rom[integ::kRomByteAddress - integ::kRomBase], 0x5a);

    // Three frame updates; the third asked to quit. The IRQ of every frame before it was handled;
    // the third frame's IRQ came with the quit.
    ASSERT_EQ(run.frames, 3);
    ASSERT_EQ(run.snapshots.size(), 3u);
    for (int frame = 1; frame <= 3; frame++) {
        SCOPED_TRACE(frame);
        const integ::Snapshot &shot = run.snapshots[static_cast<size_t>(frame - 1)];
        EXPECT_EQ(shot.irqs(), static_cast<unsigned>(frame - 1));
        EXPECT_NEAR(shot.count(), expected_count(cycles_at_frame(frame), frame - 1), 2.0);
        // D holds the counter (one ahead between the ADDD and the STD).
        EXPECT_LE(((shot.a << 8 | shot.b) - shot.count()) & 0xffff, 1u);
        EXPECT_EQ(shot.dp, 0u);
        // Every pass wrote the counter's low byte to the handler, at offset 1 of its range.
        EXPECT_GE(shot.port_writes, static_cast<int>(shot.count()) - 1);
        EXPECT_LE(shot.port_writes, static_cast<int>(shot.count()));
        EXPECT_EQ(shot.last_port_offset, 1u);
        EXPECT_EQ(shot.last_port_data, static_cast<u32>(shot.port_writes) & 0xff);
    }
    // The IRQ of a frame stacks the whole state below 0x1000 and enters the routine at once.
    const integ::Snapshot &last = run.snapshots.back();
    EXPECT_EQ(last.pc, integ::kIrqAddress);
    EXPECT_EQ(last.s, 0x1000u - 12);
    EXPECT_EQ(last.cc & 0x90, 0x90u);   // E and I
    EXPECT_EQ(last.ram[0xff4] & 0x80, 0x80);  // stacked CC has E

    // Start and stop in a sane order.
    EXPECT_EQ(fakes::count("osd_start_system"), 1);
    EXPECT_EQ(fakes::count("osd_stop_system"), 1);
    EXPECT_EQ(fakes::count("ui_process_frame"), 3);
    EXPECT_EQ(fakes::count("osd_finish_frame"), 2);   // the quitting frame is not presented
    EXPECT_EQ(fakes::count("sound_system_update"), 3);
    expect_in_order({"pixel_functions_select", "osd_start_system", "uistring_init", "code_init",
                     "game_config_load", "palette_open", "osd_open_display", "ui_font_build",
                     "palette_build_pens", "tilemap_system_start", "sound_system_start",
                     "copyright_notice_screen", "game_warnings_screen", "ui_start",
                     "sound_system_reset", "ui_process_frame", "osd_finish_frame",
                     "ui_process_frame", "game_config_save", "sound_system_stop", "artwork_shutdown",
                     "sprite_lists_free", "tilemap_system_stop", "osd_teardown_display",
                     "palette_close", "code_exit", "ui_strings_free", "osd_stop_system"});
    EXPECT_EQ(fakes::calls.back(), "osd_stop_system");
    EXPECT_TRUE(fakes::logged("Machine reset"));
    EXPECT_FALSE(fakes::logged("readroms failed"));
}

// The forms in which the loader finds a set's file: a zip member by its name or by its CRC, or
// a loose file in the game's folder.
TEST_F(Integration, LoadsTheRomFromEveryFormOfTheSet) {
    struct Case {
        const char *what;
        int form;   // 0 zip member by name, 1 zip member named by its CRC, 2 loose file
    };
    const Case cases[] = {{"zip member", 0}, {"zip member under its CRC", 1}, {"folder", 2}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = use_rom_folder("roms" + std::to_string(n++));
        if (c.form == 0)
            write_zip(folder + "/integ.zip", {{"integ/INTEG.ROM", rom, crc_of(rom)}});
        else if (c.form == 1)
            write_zip(folder + "/integ.zip", {{hex8(crc_of(rom)), rom, crc_of(rom)}});
        else {
            fs::create_directories(folder + "/integ");
            write_file(folder + "/integ/integ.rom", rom);
        }
        fresh_run();
        run.quit_frame = 1;
        std::string console;
        EXPECT_EQ(run_game(&console), 0);
        EXPECT_TRUE(report_lines(console).empty()) << console;
        EXPECT_TRUE(run.rom_at_init == rom);
        EXPECT_EQ(run.frames, 1);
    }
}

TEST_F(Integration, SavedStateRestoresInAFreshRun) {
    write_good_set();
    // Run 1: save to slot 1 at frame 2, quit at frame 3.
    run.save_frame = 2;
    run.save_slot = '1';
    run.quit_frame = 3;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    ASSERT_EQ(run.snapshots.size(), 3u);
    // The request is carried out after the slice that follows frame 2's update, which runs up to
    // the end of the vertical blank: by then the routine of frame 2's IRQ has run.
    ASSERT_TRUE(run.at_save.has_value());
    const integ::Snapshot saved = *run.at_save;
    EXPECT_EQ(saved.irqs(), 2u);
    EXPECT_NEAR(saved.count(), expected_count(cycles_at_frame(2) + integ::kVblankMicroseconds * 1e-6 * integ::kClock, 2),
                2.0);
    EXPECT_LE(((saved.a << 8 | saved.b) - saved.count()) & 0xffff, 1u);
    std::vector<u8> file1 = read_file(state_file('1'));
    ASSERT_GT(file1.size(), 24u + integ::kRamSize);
    EXPECT_EQ(std::string(file1.begin(), file1.begin() + 8), "ZOVISAVE");
    EXPECT_EQ(file1[8], 1);
    EXPECT_EQ(file1[9], 1);   // sound off
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&file1[10])), integ::kGameName);
    EXPECT_TRUE(saved_files::temporaries_in(root + "/sta").empty());

    // Run 2: load slot 1 at start; before anything runs, save it again to slot 2.
    fresh_run();
    core_options.start_state_slot = '1';
    run.save_after_load_slot = '2';
    run.quit_frame = 1;
    ASSERT_EQ(run_game(&console), 0);
    EXPECT_TRUE(fakes::popups.empty()) << fakes::popups.front();
    ASSERT_TRUE(run.after_load.has_value());
    const integ::Snapshot &restored = *run.after_load;
    EXPECT_TRUE(restored.ram == saved.ram);
    EXPECT_EQ(restored.count(), saved.count());
    EXPECT_EQ(restored.pc, saved.pc);
    EXPECT_EQ(restored.s, saved.s);
    EXPECT_EQ(restored.u, saved.u);
    EXPECT_EQ(restored.x, saved.x);
    EXPECT_EQ(restored.y, saved.y);
    EXPECT_EQ(restored.a, saved.a);
    EXPECT_EQ(restored.b, saved.b);
    EXPECT_EQ(restored.cc, saved.cc);
    EXPECT_EQ(restored.dp, saved.dp);

    // Nothing ran between the load and the second save: the files are the same bytes.
    std::vector<u8> file2 = read_file(state_file('2'));
    ASSERT_EQ(file2.size(), file1.size());
    for (size_t i = 0; i < file1.size(); i++)
        ASSERT_EQ(file2[i], file1[i]) << "first difference at byte " << i;

    // The machine went on from the state: it counted on from the restored counter (a reset would
    // have started it again from 0); frame 1's IRQ came with the quit.
    ASSERT_EQ(run.snapshots.size(), 1u);
    const integ::Snapshot &after = run.snapshots[0];
    EXPECT_EQ(after.irqs(), saved.irqs());
    EXPECT_NEAR(after.count(), saved.count() + cycles_at_frame(1) / integ::kLoopCycles, 2.0);
}

TEST_F(Integration, BadRomSetsAreReported) {
    struct Case {
        const char *what;
        int kind;   // 0 member missing, 1 no set, 2 damaged member, 3 file too long
        int result;
    };
    const Case cases[] = {{"member missing", 0, 1}, {"no set", 1, 1}, {"damaged member", 2, 0},
                          {"file too long", 3, 0}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = use_rom_folder("bad" + std::to_string(n++));
        const u32 good = crc_of(rom);
        std::vector<u8> data = rom;
        std::vector<std::string> expected;
        if (c.kind == 0) {
            std::vector<u8> other(16, 0x11);
            write_zip(folder + "/integ.zip", {{"other.rom", other, crc_of(other)}});
        } else if (c.kind == 2) {
            data[0x100] ^= 0xff;   // unused byte: the program still runs
            write_zip(folder + "/integ.zip", {{integ::kRomName, data, good}});
        } else if (c.kind == 3) {
            data.resize(rom.size() + 16, 0xee);
            write_zip(folder + "/integ.zip", {{integ::kRomName, data, crc_of(data)}});
        }
        if (c.kind <= 1) {
            expected = {"integ.rom    NOT FOUND\n",
                        "ERROR: required files are missing, the game cannot be run.\n"};
        } else {
            if (c.kind == 3)
                expected.push_back("integ.rom    WRONG LENGTH (expected: 00008000 found: 00008010)\n");
            expected.push_back("integ.rom    WRONG CRC (expected: " + hex8(good) + " found: " + hex8(crc_of(data)) +
                               ")\n");
            expected.push_back("WARNING: the game might not run correctly.\n");
        }

        fresh_run();
        run.quit_frame = 2;
        std::string console;
        EXPECT_EQ(run_game(&console), c.result);
        EXPECT_EQ(report_lines(console), expected) << console;
        EXPECT_EQ(fakes::count("osd_start_system"), 1);
        EXPECT_EQ(fakes::count("osd_stop_system"), 1);
        if (c.result == 1) {
            EXPECT_TRUE(fakes::logged("readroms failed"));
            EXPECT_EQ(run.game_inits, 0);
            EXPECT_EQ(fakes::count("palette_open"), 0);
            EXPECT_EQ(fakes::count("sound_system_start"), 0);
            EXPECT_EQ(bailing, 1);
        } else {
            // Only warnings: the machine ran the loaded bytes.
            EXPECT_EQ(run.frames, 2);
            EXPECT_TRUE(run.rom_at_init == std::vector<u8>(data.begin(), data.begin() + integ::kRomSize));
            ASSERT_EQ(run.snapshots.size(), 2u);
            EXPECT_NEAR(run.snapshots[1].count(), expected_count(cycles_at_frame(2), 1), 2.0);
        }
    }
}

TEST_F(Integration, TruncatedStateIsRefusedAndTheMachineRunsOn) {
    write_good_set();
    run.save_frame = 1;
    run.save_slot = '1';
    run.quit_frame = 2;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    const std::vector<u8> whole = read_file(state_file('1'));
    ASSERT_GT(whole.size(), 64u);

    const size_t lengths[] = {0, 10, 23, 40, whole.size() - 1};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        write_file(state_file('1'), cut);
        fresh_run();
        core_options.start_state_slot = '1';
        run.quit_frame = 2;
        ASSERT_EQ(run_game(&console), 0);
        // Refused with one error, nothing restored: the machine ran from its reset.
        ASSERT_EQ(fakes::popups.size(), 1u);
        EXPECT_EQ(fakes::popups[0].rfind("Error: ", 0), 0u) << fakes::popups[0];
        if (length < 8)
            EXPECT_EQ(fakes::popups[0], "Error: This is not a zovi save file");
        else
            EXPECT_EQ(fakes::popups[0], "Error: Save file has the wrong length (" + std::to_string(length) +
                                            " bytes, " + std::to_string(whole.size()) + " expected)");
        EXPECT_FALSE(run.after_load.has_value());
        ASSERT_EQ(run.snapshots.size(), 2u);
        EXPECT_EQ(run.snapshots[1].irqs(), 1u);
        EXPECT_NEAR(run.snapshots[1].count(), expected_count(cycles_at_frame(2), 1), 2.0);
        // The refused file is left as it was.
        EXPECT_TRUE(read_file(state_file('1')) == cut);
    }
}

TEST_F(Integration, ResetRequestRestartsTheProgram) {
    write_good_set();
    run.reset_frame = 2;
    run.quit_frame = 3;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    ASSERT_EQ(run.snapshots.size(), 3u);
    // The reset comes after the slice that follows frame 2's update (the routine of its IRQ has
    // run); the CPU starts again at its reset vector and the frame timing starts anew, so frame 3
    // is the first frame after the reset. RAM is not cleared by a reset.
    const integ::Snapshot &after = run.snapshots[2];
    EXPECT_EQ(after.irqs(), 2u);
    EXPECT_NEAR(after.count(), expected_count(cycles_at_frame(1), 0), 2.0);
    EXPECT_EQ(after.pc, integ::kIrqAddress);
    int resets = 0;
    for (const std::string &line : fakes::log_lines)
        resets += line == "Machine reset\n";
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(fakes::count("sound_system_reset"), 2);
}

TEST_F(Integration, NvramIsKeptBetweenRuns) {
    write_good_set();
    run.use_nvram = true;
    run.quit_frame = 3;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    // No file at the first start: the hook is called without one, then saves at the end.
    ASSERT_EQ(run.nvram_calls.size(), 2u);
    EXPECT_FALSE(run.nvram_calls[0].file);
    EXPECT_EQ(run.nvram_calls[0].write, 0);
    EXPECT_TRUE(run.nvram_calls[1].file);
    EXPECT_EQ(run.nvram_calls[1].write, 1);
    EXPECT_TRUE(run.nvram_calls[1].done);
    std::vector<u8> saved = read_file(root + "/nvram/integ.nv");
    ASSERT_EQ(saved.size(), integ::kNvramSize);
    // Saved after the last slice, in which frame 3's IRQ routine ran.
    EXPECT_EQ(saved[integ::kIrqCountAddress], 3);

    fresh_run();
    run.use_nvram = true;
    run.quit_frame = 2;
    ASSERT_EQ(run_game(&console), 0);
    ASSERT_EQ(run.nvram_calls.size(), 2u);
    EXPECT_TRUE(run.nvram_calls[0].file);
    EXPECT_EQ(run.nvram_calls[0].write, 0);
    EXPECT_TRUE(run.nvram_calls[0].done);
    // The IRQ count went on from the loaded page; the program starts its counter again.
    ASSERT_EQ(run.snapshots.size(), 2u);
    EXPECT_EQ(run.snapshots[1].irqs(), 3u + 1u);
    EXPECT_NEAR(run.snapshots[1].count(), expected_count(cycles_at_frame(2), 1), 2.0);
}

TEST_F(Integration, SaveThatCannotBeWrittenKeepsTheEarlierFile) {
    write_good_set();
    run.save_frame = 1;
    run.save_slot = '1';
    run.quit_frame = 2;
    std::string console;
    ASSERT_EQ(run_game(&console), 0);
    const std::vector<u8> good = read_file(state_file('1'));
    ASSERT_FALSE(good.empty());

    // The disk fills up after the save's first 16 bytes.
    fresh_run();
    run.save_frame = 2;
    run.save_slot = '1';
    run.quit_frame = 3;
    {
        saved_files::DiskFullAfter full(16);
        ASSERT_EQ(run_game(&console), 0);
    }
    EXPECT_TRUE(saved_files::temporaries_in(root + "/sta").empty());
    EXPECT_EQ(run.frames, 3);
    EXPECT_TRUE(run.at_save.has_value());   // the save was made, and the disk refused it
    EXPECT_TRUE(read_file(state_file('1')) == good);
    ASSERT_EQ(run.snapshots.size(), 3u);
    EXPECT_NEAR(run.snapshots[2].count(), expected_count(cycles_at_frame(3), 2), 2.0);
}

}  // namespace
