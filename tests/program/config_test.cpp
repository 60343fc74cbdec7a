// The option tables, their hooks and the configuration front end, in-process over the test
// driver list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/console.h"
#include "program/program_stubs.h"
#include "program/test_support.h"

using namespace program_test;

namespace {

// Runs the front end in a temporary folder holding the given files.
struct FrontEnd : ::testing::Test {
    std::string dir, old_dir;
    // The front end opens its ini files and logs by bare names, so the process itself has to move
    // into the folder. The old folder is kept for TearDown.
    void SetUp() override {
        dir = make_temp_folder();
        char cwd[4096];
        old_dir = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("COLUMNS", "80", 1);
    }
    // The option variables are globals shared by the tests in this process. Logs still open are
    // closed and their pointers cleared, so the next test doesn't inherit them, and the console
    // goes back to standard input. The process leaves the folder before it is removed.
    void TearDown() override {
        if (core_options.playback_file) osd_file_close(core_options.playback_file);
        if (core_options.record_file) osd_file_close(core_options.record_file);
        core_options.playback_file = core_options.record_file = nullptr;
        console_use_fd(0);
        if (chdir(old_dir.c_str()) != 0) {
        }
        remove_folder(dir);
    }
    // Builds the arguments as main() would get them: the program name first and a null pointer
    // last, which argc does not count. One word gives three entries and an argc of 2. The tests
    // pass string literals, so the words outlive the call although the array does not.
    int configure(std::vector<const char *> words) {
        std::vector<char *> argv;
        argv.push_back((char *)"zovi");
        for (const char *w : words) argv.push_back((char *)w);
        argv.push_back(nullptr);
        return configure_and_choose_game((int)argv.size() - 1, argv.data());
    }
};

TEST_F(FrontEnd, DefaultsOfTheTables) {
    // Fills option_set and puts the defaults in the variables. It has to succeed before options
    // can be looked up or assigned by name.
    ASSERT_EQ(config_create_option_set(), 0);
    struct IntCase {
        const char *name;
        int *value;
        int want;
    } ints[] = {
        {"window", &window, 0},           {"ddraw", &ddraw, 1},
        {"hwstretch", &hwstretch, 1},     {"volume", &volume, 0},
        {"frameskip", &frameskip, 0},     {"autoframeskip", &autoframeskip, 1},
        {"throttle", &throttle, 1},       {"dirty", &dirty, 1},
        {"switchres", &switchres, 1},     {"switchbpp", &switchbpp, 1},
        {"maximize", &maximize, 1},       {"keepaspect", &keepaspect, 1},
        {"waitvsync", &waitvsync, 0},     {"triplebuffer", &triplebuffer, 0},
        {"scanlines", &scanlines, 0},     {"matchrefresh", &matchrefresh, 0},
        {"syncrefresh", &syncrefresh, 0}, {"refresh", &refresh, 0},
        {"frames_to_run", &frames_to_run, 0},
        {"mouse", &mouse, 0},             {"joystick", &joystick, 0},
        {"hotrod", &hotrod, 0},           {"hotrodse", &hotrodse, 0},
        {"samplerate", &core_options.sample_rate, 44100},
        {"samples", &core_options.samples, 1},
        {"resamplefilter", &core_options.resample_filter, 1},
        {"sound", &sound_option, 1},      {"antialias", &core_options.antialias, 1},
        {"translucency", &core_options.translucency, 1},
        {"artwork", &core_options.artwork, 0}, {"cheat", &core_options.cheat, 0},
        {"debug", &core_options.debug, 0}, {"log", &log_option, 0},
        {"readconfig", &readconfig, 1},   {"verbose", &verbose, 0},
        {"clones", &list_clones, 1},      {"bpp", &core_options.bits_per_pixel, 0},
        {"norotate", &core_options.norotate, 0},
    };
    for (const IntCase &c : ints) {
        EXPECT_EQ(*c.value, c.want) << c.name;
        RcOption *o = rc_find_option(option_set, c.name);
        ASSERT_NE(o, nullptr) << c.name;
        // Checking the value alone would miss an option tied to the wrong variable, as many
        // defaults are 0 or 1. The address proves that the name leads to this variable.
        EXPECT_EQ(o->dest, (void *)c.value) << c.name;
    }
    EXPECT_FLOAT_EQ(gamma_option, 1.0f);
    EXPECT_FLOAT_EQ(full_screen_brightness, 0.0f);
    // The beam width is 16.16 fixed point, so 0x10000 is a width of 1.0.
    EXPECT_EQ(core_options.beam_width, 0x10000);
    EXPECT_EQ(core_options.vector_flicker, 0.0f);
    // Still zero here: building the tables doesn't fill in the debugger size. configure() does,
    // giving 640 x 480 when no size is named.
    EXPECT_EQ(core_options.debugger_width, 0);
    EXPECT_EQ(resolution_width, 0);
    EXPECT_STREQ(rompath, "roms");
    EXPECT_STREQ(snapshot_directory, "snap");
    EXPECT_STREQ(zoviinfo_file, "zoviinfo.dat");
    EXPECT_EQ(playback_name, nullptr);

    // These limits decide which values the parser refuses, as in the command-line tests. They are
    // small whole numbers or 0.5, exact in a float, so plain equality is enough.
    struct Range {
        const char *name;
        float min, max;
    } ranges[] = {{"frameskip", 0, 12}, {"volume", -32, 0}, {"samplerate", 5000, 50000}, {"gamma", 0.5, 2},
                  {"beam", 1, 16},      {"flicker", 0, 100}, {"full_screen_brightness", 0, 4}};
    for (const Range &r : ranges) {
        RcOption *o = rc_find_option(option_set, r.name);
        EXPECT_EQ(o->min, r.min) << r.name;
        EXPECT_EQ(o->max, r.max) << r.name;
    }
    // Short names, and the front-end modes they set.
    struct SetCase {
        const char *name;
        int *target;
        int value;
    } sets[] = {{"ls", &list_mode, 1},         {"ll", &list_mode, 3},       {"li", &list_mode, 2},
                {"vsam", &list_mode, 6},       {"listsamples", &list_mode, 6}, {"verifysets", &verify_mode, 13},
                {"vset", &verify_mode, 5},     {"isknown", &ident_mode, 2},    {"sortdriver", &sort_mode, 2},
                {"listsourcefile", &list_mode, 19}, {"?", &show_help, 1},   {"su", &show_usage_request, 1}};
    // Several rows write the same variable, so it is cleared before each one. Otherwise
    // "listsamples" would pass on the 6 left by "vsam". These options take no argument, hence the
    // null text.
    for (const SetCase &c : sets) {
        *c.target = 0;
        EXPECT_EQ(rc_assign_by_name(option_set, c.name, nullptr, 2), 0) << c.name;
        EXPECT_EQ(*c.target, c.value) << c.name;
    }
}

TEST_F(FrontEnd, Hooks) {
    ASSERT_EQ(config_create_option_set(), 0);
    // Refused and accepted values for the options that need more than a range check. The messages
    // give the long name even when the short one was used. The accepted rows are what the checks
    // after the loop find: 15 bits, 800x600 and 640x480x16.
    struct Case {
        const char *name, *text;
        int result;
        const char *error;
    } cases[] = {
        {"bpp", "24", -1, "error: invalid value for bpp: 24\n"},
        {"bpp", "15", 0, ""},
        {"dr", "800", -1, "error: invalid value for debugres: 800\n"},
        {"dr", "0x600", -1, "error: invalid value for debugres: 0x600\n"},
        {"dr", "-8x600", -1, "error: invalid value for debugres: -8x600\n"},
        {"dr", "800x600", 0, ""},
        {"resolution", "640", -1, "error: invalid value for resolution: 640\n"},
        {"resolution", "0x480", -1, "error: invalid value for resolution: 0x480\n"},
        {"r", "640x-480", -1, "error: invalid value for resolution: 640x-480\n"},
        {"r", "640x480x15", -1, "error: invalid value for resolution: 640x480x15\n"},
        {"r", "640x480x16", 0, ""},
    };
    for (const Case &c : cases) {
        // Captured once per row so that each message is compared alone; an accepted value must
        // print nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(rc_assign_by_name(option_set, c.name, c.text, 2), c.result) << c.name << " " << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    }
    EXPECT_EQ(core_options.bits_per_pixel, 15);
    EXPECT_EQ(core_options.debugger_width, 800);
    EXPECT_EQ(core_options.debugger_height, 600);
    EXPECT_EQ(resolution_width, 640);
    EXPECT_EQ(resolution_height, 480);
    EXPECT_EQ(resolution_depth, 16);
    EXPECT_EQ(rc_assign_by_name(option_set, "r", "800x600", 2), 0);
    EXPECT_EQ(resolution_depth, 16);  // two numbers keep the depth
    EXPECT_EQ(resolution_width, 800);

    // A refused value leaves the option and what it sets as they were, so -showconfig and
    // -createconfig never show or write it.
    EXPECT_EQ(rc_assign_by_name(option_set, "bpp", "16", 2), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rc_assign_by_name(option_set, "bpp", "7", 2), -1);
    EXPECT_EQ(rc_assign_by_name(option_set, "dr", "abc", 2), -1);
    // Width and height are fine here and just the depth of 12 is refused. The whole value must be
    // dropped, not half applied: the text stays "800x600" and the depth stays 16.
    EXPECT_EQ(rc_assign_by_name(option_set, "resolution", "800x600x12", 2), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(core_options.bits_per_pixel, 16);
    EXPECT_EQ(core_options.debugger_width, 800);
    EXPECT_EQ(core_options.debugger_height, 600);
    // The option's text is checked as well as the numbers taken from it, since the text is what
    // gets shown and written to the ini file.
    EXPECT_STREQ(debug_resolution, "800x600");
    EXPECT_STREQ(resolution, "800x600");
    EXPECT_EQ(resolution_width, 800);
    EXPECT_EQ(resolution_depth, 16);
    // The buffer starts zeroed and the stream gets one byte less than its size, so the text is
    // sure to end in a null. fclose() flushes the stream, so it must come before the buffer is
    // read.
    char shown[8192] = {};
    FILE *f = fmemopen(shown, sizeof shown - 1, "w");
    rc_write_ini_stream(option_set, f, nullptr);
    fclose(f);
    EXPECT_NE(std::string(shown).find("\nresolution              800x600\n"), std::string::npos);
    EXPECT_NE(std::string(shown).find("\nbpp                     16\n"), std::string::npos);

    // The rows build on each other, as both values are checked each time: setting the flicker must
    // leave the beam of the row before. 2.5 x 65536 is 0x28000. Flicker is cut to a whole number:
    // 50 x 2.55 = 127.5 gives 127, and 100 gives 254, because 2.55 isn't exact in binary and the
    // product can fall just below 255.
    struct Vector {
        const char *name, *text;
        int beam;
        float flicker;
    } vectors[] = {{"beam", "2.5", 0x28000, 0}, {"beam", "16", 0x100000, 0}, {"flicker", "50", 0x100000, 127},
                   {"flicker", "100", 0x100000, 254}, {"beam", "1", 0x10000, 254}};
    for (const Vector &v : vectors) {
        EXPECT_EQ(rc_assign_by_name(option_set, v.name, v.text, 2), 0);
        EXPECT_EQ(core_options.beam_width, v.beam) << v.name << " " << v.text;
        EXPECT_EQ(core_options.vector_flicker, v.flicker) << v.name << " " << v.text;
    }
}

TEST_F(FrontEnd, ChoosesTheGameAndReadsItsIniFilesInOrder) {
    // Each setting tests one step of the order. samplerate stands in this file alone and survives,
    // volume is replaced by the parent's file, gamma is set by the parent and again by the game,
    // and frameskip is also on the command line.
    write_text("zovi.ini", "frameskip 5\nvolume -5\nsamplerate 22050\nrompath iniroms\n");
    write_text("bravo.ini", "volume -10\ngamma 1.5\n");
    write_text("bravoj.ini", "gamma 0.8\n");
    // bravoj is not a vector game, so this file must be left alone. The list of parsed files below
    // would name it if it were read.
    write_text("vector.ini", "frameskip 9\n");
    testing::internal::CaptureStderr();
    // The name is typed in capitals to show that the search ignores case. -verbose makes the front
    // end report each ini file it tries, which reveals the order.
    int game = configure({"BRAVOJ", "-frameskip", "3", "-verbose"});
    std::string err = testing::internal::GetCapturedStderr();
    // The result indexes driver_table, so a negative one must stop the test before the next line.
    ASSERT_GE(game, 0);
    EXPECT_STREQ(driver_table[game]->name, "bravoj");
    EXPECT_EQ(err, "trying to parse zovi.ini\ntrying to parse bravo.ini\ntrying to parse bravoj.ini\n");
    EXPECT_EQ(frameskip, 3);         // the command line wins
    EXPECT_EQ(volume, -10);          // the parent's file over zovi.ini
    EXPECT_FLOAT_EQ(gamma_option, 0.8f);  // the game's own file over the parent's
    EXPECT_EQ(core_options.sample_rate, 22050);
    EXPECT_EQ(decomposed_rom_path, "iniroms");  // paths split after zovi.ini
    EXPECT_EQ(core_options.debugger_width, 640);
    EXPECT_EQ(core_options.debugger_height, 480);
}

TEST_F(FrontEnd, NoReadConfigStillReadsVectorIni) {
    write_text("zovi.ini", "volume -5\n");
    write_text("vecgame.ini", "volume -6\n");
    write_text("vector.ini", "frameskip 9\n");
    int game = configure({"vecgame", "-noreadconfig", "-nosound", "-dr", "320x200"});
    EXPECT_STREQ(driver_table[game]->name, "vecgame");
    // Both zovi.ini and vecgame.ini set a volume, so the default of 0 shows that neither was read,
    // while the frameskip of 9 shows that vector.ini was.
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(frameskip, 9);
    EXPECT_EQ(core_options.sample_rate, 0);  // -nosound whatever samplerate says
    EXPECT_EQ(core_options.debugger_width, 320);

    // A second run in the same process must start again from the defaults: the frameskip of 9 and
    // the sample rate of 0 are gone. zovi.ini is read this time, so the volume is -5.
    game = configure({"alpha"});  // a raster game: no vector.ini
    EXPECT_STREQ(driver_table[game]->name, "alpha");
    EXPECT_EQ(frameskip, 0);
    EXPECT_EQ(volume, -5);
    EXPECT_EQ(core_options.sample_rate, 44100);
}

// The beam and flicker of vector.ini reach the core options in the units the vector display
// takes: 16.16 beam, flicker percent x 2.55; a command-line value wins over the file.
TEST_F(FrontEnd, VectorIniSetsBeamAndFlicker) {
    write_text("vector.ini", "beam 2.0\nflicker 50\n");
    // -noreadconfig doesn't stop vector.ini, so both runs must give the same result: 2.0 x 65536
    // is 0x20000.
    for (const char *read : {"-readconfig", "-noreadconfig"}) {
        int game = configure({"vecgame", read});
        ASSERT_GE(game, 0);
        EXPECT_EQ(core_options.beam_width, 0x20000) << read;
        EXPECT_EQ(core_options.vector_flicker, 127.0f) << read;
    }
    ASSERT_GE(configure({"vecgame", "-beam", "3", "-flicker", "10"}), 0);
    EXPECT_EQ(core_options.beam_width, 0x30000);
    // 10 x 2.55 = 25.5, cut to 25.
    EXPECT_EQ(core_options.vector_flicker, 25.0f);
}

TEST_F(FrontEnd, PlaybackHeaderChoosesTheGame) {
    // A log starts with 32 bytes holding the game's name, padded with zeros; the recorded input
    // follows. Here "INPUT" begins at offset 32.
    std::string header("bravo", 5);
    header.resize(32, '\0');
    write_text("rec.inp", header + "INPUT");
    write_text("raw.inp", std::string("\x01\x02\x03", 3));
    write_text("short.inp", "bravo");       // shorter than a header: the name as far as read
    // Three letters and 29 zeros make a full header with a name that no driver has. The strings
    // are built with explicit counts, as a literal would end at its first zero.
    write_text("unknown.inp", std::string("zzz") + std::string(29, '\0') + "X");

    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    // The front end waits for return after naming the recorded game. The key is put in the pipe
    // beforehand, so the call can't block.
    ASSERT_EQ(write(keys[1], "\n", 1), 1);
    close(keys[1]);
    console_use_fd(keys[0]);
    testing::internal::CaptureStdout();
    int game = configure({"alpha", "-playback", "rec.inp"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Playing back previously recorded game bravo (Bravo Racer) [press return]\n");
    EXPECT_STREQ(driver_table[game]->name, "bravo");
    char rest[8] = {};
    // Playback must continue right after the header, so the next five bytes are the first of the
    // input.
    EXPECT_EQ(osd_file_read(core_options.playback_file, rest, 5), 5);
    EXPECT_STREQ(rest, "INPUT");
    close(keys[0]);
    osd_file_close(core_options.playback_file);
    // Cleared after closing, or TearDown would close the same file again.
    core_options.playback_file = nullptr;
    // short.inp also names a known game and prompts again. The pipe is closed by now, and
    // /dev/null answers at once with the end of input.
    console_use_fd(open("/dev/null", O_RDONLY));

    game = configure({"alpha", "-pb", "raw.inp"});
    EXPECT_STREQ(driver_table[game]->name, "alpha");
    EXPECT_EQ(osd_file_tell(core_options.playback_file), 0);  // no header: rewound
    osd_file_close(core_options.playback_file);
    core_options.playback_file = nullptr;

    testing::internal::CaptureStdout();
    game = configure({"alpha", "-pb", "short.inp"});
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(driver_table[game]->name, "bravo");
    osd_file_close(core_options.playback_file);
    core_options.playback_file = nullptr;

    game = configure({"alpha", "-pb", "unknown.inp"});
    EXPECT_STREQ(driver_table[game]->name, "alpha");
    EXPECT_EQ(osd_file_tell(core_options.playback_file), 32);  // after the header
    osd_file_close(core_options.playback_file);
    core_options.playback_file = nullptr;

    // A missing log leaves no playback file, and the game from the command line is still chosen.
    game = configure({"alpha", "-pb", "missing.inp"});
    EXPECT_EQ(core_options.playback_file, nullptr);
    EXPECT_STREQ(driver_table[game]->name, "alpha");
}

TEST_F(FrontEnd, RecordWritesTheHeader) {
    configure({"bravoj", "-rec", "out.inp"});
    ASSERT_NE(core_options.record_file, nullptr);
    // Closed before the file is read back, so that buffered bytes have reached it. The comparison
    // covers the whole file: configuring writes the 32 bytes of header and nothing else.
    osd_file_close(core_options.record_file);
    core_options.record_file = nullptr;
    std::string header("bravoj", 6);
    header.resize(32, '\0');
    EXPECT_EQ(read_text("out.inp"), header);
}

TEST_F(FrontEnd, InputLogsThatCannotBeOpenedAreReported) {
    testing::internal::CaptureStderr();
    configure({"alpha", "-pb", "missing.inp"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open the input log \"missing.inp\""),
              std::string::npos);

    testing::internal::CaptureStderr();
    // The folder doesn't exist, so the file can't be created there.
    configure({"alpha", "-rec", "no/such/folder/out.inp"});
    EXPECT_EQ(core_options.record_file, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't create the input log"), std::string::npos);
}

TEST_F(FrontEnd, RecordingOverThePlayedBackLogIsRefused) {
    std::string log("zzz", 3);   // no game of the list: no prompt
    log.resize(32, '\0');
    log += "DATA";
    write_text("same.inp", log);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    configure({"alpha", "-pb", "same.inp", "-rec", "same.inp"});
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("name the same input log"), std::string::npos);
    EXPECT_EQ(core_options.record_file, nullptr);
    ASSERT_NE(core_options.playback_file, nullptr);
    char rest[5] = {};
    // Opening the same file for recording would have emptied it. The playback file still stands
    // after its header and delivers its data, and the file on disk is unchanged.
    EXPECT_EQ(osd_file_read(core_options.playback_file, rest, 4), 4);
    EXPECT_STREQ(rest, "DATA");
    EXPECT_EQ(read_text("same.inp"), log);
}

TEST(GameNames, Distance) {
    // Case doesn't count, and neither does text left over after the typed letters are matched, so
    // "ab" against "abzzz" is 0. Letters to be skipped on the way do count: "abc" against "axbxc"
    // is 2. With no match at all the distance can exceed the typed length, as "xyz" against "abc"
    // gives 4.
    struct Case {
        const char *typed, *other;
        int distance;
    } cases[] = {
        {"abc", "abc", 0},   {"abc", "ABC", 0},   {"abc", "axbxc", 2}, {"abc", "", 3},
        {"xyz", "abc", 4},   {"ab", "abzzz", 0},  {"brav", "Alpha Fighter", 5},
        {"brav", "Bravo Racer (Japan)", 0},       {"a1", "A1", 0},      {"ab", "xaxb", 2},
    };
    for (const Case &c : cases) EXPECT_EQ(game_name_distance(c.typed, c.other), c.distance) << c.typed << " " << c.other;
}

TEST(GameNames, ClosestListEndsWithTheBest) {
    char typed[] = "brav";
    // list_closest_game_names() takes the typed name from this global, not as an argument. It
    // points to a local array here, so it is cleared before the test ends.
    game_name_argument = typed;
    testing::internal::CaptureStderr();
    list_closest_game_names();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "charlie   Charlie Chopper\n"
              "vecgame   Vector Storm\n"
              "alpha     Alpha Fighter\n"
              "bravoj    Bravo Racer (Japan)\n"
              "bravo     Bravo Racer\n");
    game_name_argument = nullptr;
}

}  // namespace
