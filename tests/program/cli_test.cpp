// The built programs run from the command line in temporary folders: exit statuses, messages,
// the usage and configuration texts against golden files, option files and their priorities,
// and the crash report of a faulting child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program/test_support.h"

using namespace program_test;

namespace {

using Result = ProgramResult;

// Runs the program with the arguments in the folder; standard input is empty.
Result run(const std::string &exe, const std::vector<std::string> &args, const std::string &dir) {
    // Pins COLUMNS at 80 so that text laid out by terminal width can't differ between machines.
    // The golden texts are compared byte for byte and depend on this.
    return run_program(exe, args, dir, {{"COLUMNS", "80"}});
}

// Each test gets a folder of its own, which TearDown deletes with its contents, so a zovi.ini or
// error.log from one test can't change the next. zovi() runs the program with its own driver list.
// games() runs the one with the small test list (alpha, bravo and so on), whose names and order
// are known, so whole outputs can be compared there.
struct Cli : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = make_temp_folder(); }
    void TearDown() override { remove_folder(dir); }
    Result zovi(const std::vector<std::string> &args) { return run(ZOVI_EXE, args, dir); }
    Result games(const std::vector<std::string> &args) { return run(ZOVI_TESTGAMES_EXE, args, dir); }
};

std::string fixture(const std::string &name) { return read_text(std::string(ZOVI_FIXTURES) + "/program/" + name); }

TEST_F(Cli, WithoutAGameThePlainProgramShowsItsUsage) {
    Result r = zovi({});
    EXPECT_EQ(r.status, 0);
    // find() gives npos when the text is absent, so "not equal to npos" means "contained". The
    // streamed r.out is printed only if the check fails.
    EXPECT_NE(r.out.find("Usage:  ZOVI gamename [options]\n\n        ZOVI -list         for a brief list of supported games\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("See readme.txt for a complete list of options.\n"), std::string::npos);
    EXPECT_EQ(r.err, "");

    // A name the driver list doesn't carry is answered with the closest ones it does.
    r = zovi({"dozerox"});
    EXPECT_EQ(r.status, 1);
    // rfind(text, 0) can match only at position 0, so comparing the result with 0 is a prefix
    // test. The names after the prefix depend on the real driver list, so just one of them is
    // looked for.
    EXPECT_EQ(r.err.rfind("game \"dozerox\" not supported\nthe name fuzzy matches the following supported games:\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("dozerod"), std::string::npos) << r.err;

    // A playback file names the game: without a game name it is not a help request.
    r = zovi({"-playback", "nosuchlog"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Usage:"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("couldn't open the input log \"nosuchlog\""), std::string::npos) << r.err;

    r = games({"alpha", "-?"});  // help even with a game
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage:  ZOVI gamename [options]\n"), std::string::npos);

    // The front-end commands list the program's own driver list.
    r = zovi({"-list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("\nZOVI currently supports the following games:\n\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Total ROM sets supported: "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");

    // The pattern picks up both bravo and its Japanese set. Names are padded to ten characters:
    // "bravo" gets five blanks and "bravoj" four.
    r = games({"-listfull", "bravo*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Name:     Description:\nbravo     \"Bravo Racer\"\nbravoj    \"Bravo Racer (Japan)\"\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, ConfigurationErrorsExitWithOne) {
    // Ends the message of each case refused while the command line is parsed. The last row lacks
    // it: "brav" parses well as a game name and fails later, when the driver list is searched.
    const std::string tail = "error while parsing cmdline\n";
    // Several rows sit just past a limit: frameskip 13 with a maximum of 12, volume -33 with a
    // minimum of -32. "08" is refused although 8 is in range. "-vol -33" also shows that a word
    // starting with a dash is taken as the value when the option needs one.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-bogus"}, "error: unknown option -bogus\n" + tail},
        {{"--bogus"}, "error: unknown option --bogus\n" + tail},
        {{"-noframeskip", "alpha"}, "error: unknown option -noframeskip\n" + tail},
        {{"alpha", "-frameskip"}, "error: -frameskip requires an argument\n" + tail},
        {{"-frameskip", "13"}, "error invalid value for frameskip: 13\n" + tail},
        {{"-fs", "08"}, "error invalid value for frameskip: 08\n" + tail},
        {{"-vol", "-33"}, "error invalid value for volume: -33\n" + tail},
        {{"-samplerate", "12abc"}, "error invalid value for samplerate: 12abc\n" + tail},
        {{"-gamma", "nan"}, "error invalid value for gamma: nan\n" + tail},
        {{"-gamma", "2.5"}, "error invalid value for gamma: 2.5\n" + tail},
        {{"-bpp", "24"}, "error: invalid value for bpp: 24\n" + tail},
        {{"-dr", "800"}, "error: invalid value for debugres: 800\n" + tail},
        {{"-dr", "0x0"}, "error: invalid value for debugres: 0x0\n" + tail},
        {{"-resolution", "-640x480"}, "error: invalid value for resolution: -640x480\n" + tail},
        {{"-r", "640x0"}, "error: invalid value for resolution: 640x0\n" + tail},
        {{"alpha", "bravo"}, "error: duplicate gamename: bravo\n" + tail},
        {{"brav"},
         "game \"brav\" not supported\nthe name fuzzy matches the following supported games:\n"
         "charlie   Charlie Chopper\nvecgame   Vector Storm\nalpha     Alpha Fighter\n"
         "bravoj    Bravo Racer (Japan)\nbravo     Bravo Racer\n"},
    };
    for (const Case &c : cases) {
        Result r = games(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        // Errors belong on standard error alone, so that a caller reading standard output gets
        // nothing to mistake for a result.
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

TEST_F(Cli, UsageAndConfigurationMatchTheGoldenTexts) {
    Result r = games({"-showusage"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fixture("showusage.txt"));
    r = games({"-su", "-bpp", "15", "-ror"});  // values do not show in the usage
    EXPECT_EQ(r.out, fixture("showusage.txt"));

    // No zovi.ini was put in this folder, so the golden text holds the defaults of the option
    // tables. A changed default, or a new option, needs a new golden file.
    r = games({"-showconfig"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fixture("showconfig.txt"));
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, CreateConfigReadsBackTheSameValues) {
    // A mix of kinds that must survive being written and parsed again: an integer, a path list
    // with a semicolon, a negated switch, a fraction, a negative number, a file name and a size.
    // Short names go in, yet the output lists long ones, as with -fs and frameskip. some.inp need
    // not exist, since -showconfig does not play it back.
    std::vector<std::string> values = {"-fs", "7", "-rp", "myroms;more", "-noafs", "-gamma", "1.25",
                                       "-vol", "-12", "-pb", "some.inp", "-dr", "800x600"};
    std::vector<std::string> show = values;
    show.push_back("-showconfig");
    Result wanted = games(show);
    // The last comparison takes this output as its reference, so the test stops here if the run
    // failed.
    ASSERT_EQ(wanted.status, 0);
    EXPECT_NE(wanted.out.find("\nframeskip               7\n"), std::string::npos);
    EXPECT_NE(wanted.out.find("\nplayback                some.inp\n"), std::string::npos);

    std::vector<std::string> create = values;
    create.push_back("-createconfig");
    Result created = games(create);
    EXPECT_EQ(created.status, 0);
    std::string ini = read_text(dir + "/zovi.ini");
    EXPECT_EQ(ini.rfind("### zovi.ini ###\n\n### Frontend Related ###\n", 0), 0u) << ini;

    // No values are given this time, so they can come only from the zovi.ini just written. Equal
    // output means that nothing was lost or altered on the way through the file.
    Result back = games({"-showconfig"});
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, wanted.out);
    EXPECT_EQ(back.err, "");
}

TEST_F(Cli, IniValuesYieldToTheCommandLine) {
    write_text(dir + "/zovi.ini", fixture("zovi.ini"));
    Result r = games({"-showconfig", "-frameskip", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nframeskip               2\n"), std::string::npos);   // command line
    EXPECT_NE(r.out.find("\nvolume                  -12\n"), std::string::npos); // zovi.ini
    EXPECT_NE(r.out.find("\nwindow                  1\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nrompath                 /games/roms\n"), std::string::npos);
    EXPECT_NE(r.out.find("\ngamma                   1.000000\n"), std::string::npos);  // bad line ignored
    // The whole of standard error is compared, which fixes the order of the messages and shows
    // that no other line was refused. Each bad line costs just itself: the run still ends with 0
    // and the good lines took effect.
    EXPECT_EQ(r.err,
              "error invalid value for gamma: nan\n   ignoring line\n"
              "error: unknown option bogus_option, on line 9 of file: zovi.ini\n   ignoring line\n"
              "error: trailing garbage: \"extra\" on line: 10 of file: zovi.ini\n   ignoring line\n"
              "error: autoframeskip requires an argument, on line 11 of file: zovi.ini\n   ignoring line\n");

    r = games({"-showconfig", "-noreadconfig"});
    EXPECT_EQ(r.status, 0);
    // The file is still in the folder but must have no effect, so the expected text is the default
    // configuration with one line changed. 25 is the length of the replaced text: the name and its
    // padding fill 24 characters and the value is one more.
    EXPECT_EQ(r.out, fixture("showconfig.txt").replace(fixture("showconfig.txt").find("readconfig              1"),
                                                        25, "readconfig              0"));
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, AnUnwritableLogEndsTheRun) {
    // Opening a folder for writing fails for root too, whereas a file without write permission
    // would not stop root.
    ASSERT_EQ(mkdir((dir + "/error.log").c_str(), 0755), 0);  // a folder where the log should go
    Result r = games({"alpha", "-log"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("unable to open log file\n: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, CrashReportNamesTheSymbolOnce) {
    Result r = run(ZOVI_CRASH_CHILD_EXE, {"write", "0"}, dir);
    // The status is 128 plus the signal number; on Linux SIGSEGV is 11, which gives 139.
    EXPECT_EQ(r.status, 128 + SIGSEGV);
    const std::string rule = "\n-----------------------------------------------------\n";
    ASSERT_EQ(r.err.rfind(rule, 0), 0u) << r.err;
    // The report begins with the rule at position 0, so searching from 1 skips that one and finds
    // a second report if there is one.
    EXPECT_EQ(r.err.find(rule, 1), std::string::npos);  // one report
    // The child's function is extern "C" and noinline, which gives it an unmangled name and a body
    // of its own to be found in the map. The offset depends on the generated code, so just its
    // start is matched.
    EXPECT_NE(r.err.find(" (crash_child_store+0x"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("): ACCESS VIOLATION\nWhile attempting to write memory at 00000000\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Exception at EIP="), std::string::npos);

    // The child parses its argument with base 0, so "0x10" is hexadecimal and comes back as
    // 00000010.
    r = run(ZOVI_CRASH_CHILD_EXE, {"read", "0x10"}, dir);
    EXPECT_NE(r.err.find(": ACCESS VIOLATION\nWhile attempting to read memory at 00000010\n"), std::string::npos)
        << r.err;

    r = run(ZOVI_CRASH_CHILD_EXE, {"divide"}, dir);
    EXPECT_EQ(r.status, 128 + SIGFPE);
    EXPECT_NE(r.err.find(" (crash_child_divide+0x"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("): INTEGER DIVIDE BY ZERO\n"), std::string::npos) << r.err;
    // A division has no faulting memory address, so the line about reading or writing must be
    // absent.
    EXPECT_EQ(r.err.find("While attempting"), std::string::npos);

    r = run(ZOVI_CRASH_CHILD_EXE, {"trap"}, dir);
    EXPECT_NE(r.err.find(": ILLEGAL INSTRUCTION\n"), std::string::npos) << r.err;

    r = run(ZOVI_CRASH_CHILD_EXE, {"breakpoint"}, dir);
    EXPECT_EQ(r.status, 128 + SIGTRAP);
    EXPECT_NE(r.err.find(": BREAKPOINT\n"), std::string::npos) << r.err;

    // A second fault while the first is reported gives no second report.
    r = run(ZOVI_CRASH_CHILD_EXE, {"twice"}, dir);
    // The child calls the reporter directly, with no real signal, and so returns from main with 0.
    // Its context is zeroed, hence EIP=00000000, and just the first address, 0x20, may appear; the
    // second call passes 0x40.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, rule + "Exception at EIP=00000000: ACCESS VIOLATION\n"
                            "While attempting to read memory at 00000020\n");

    // Without its map the report names no symbol.
    r = run(ZOVI_CRASH_CHILD_EXE, {"write", "0", dir + "/missing.map"}, dir);
    EXPECT_NE(r.err.find(": ACCESS VIOLATION\n"), std::string::npos) << r.err;
    // The symbol is printed in brackets after a blank, so the absence of " (" means that none was
    // named.
    EXPECT_EQ(r.err.find(" ("), std::string::npos) << r.err;
}

}  // namespace
