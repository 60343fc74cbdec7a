// The front-end commands run from the command line over the test games: golden standard output
// and exit statuses for the lists, the listing, the verification of the fixture ROM folder and
// the identification of the fixture files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program/test_support.h"

using namespace program_test;

namespace {

using Result = ProgramResult;

// Runs the test-games program with the arguments in the folder; standard input is empty.
Result run(const std::vector<std::string> &args, const std::string &dir) {
    // The two SDL settings let the program start on a machine without a display or a sound device.
    return run_program(ZOVI_FRONTGAMES_EXE, args, dir, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
}

// ZOVI_FIXTURES and ZOVI_FRONTGAMES_EXE are not defined in this code, so the build has to supply
// them.
std::string fixtures() { return std::string(ZOVI_FIXTURES) + "/frontend"; }
// Golden files are compared as whole texts, so an intended change of a list's wording or spacing
// has to be made in its golden file too.
std::string golden(const std::string &name) { return read_text(fixtures() + "/golden/" + name); }

// Gives each test an empty working folder of its own and removes it afterwards, so a file the
// program writes there cannot affect the next test.
struct Frontend : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = make_temp_folder(); }
    void TearDown() override { remove_folder(dir); }
    // The program with the fixture ROM folder as its ROM path, run in the empty folder.
    Result cmd(std::vector<std::string> args) {
        // The ROM path goes in front of the caller's arguments, so even cmd({}) starts the program
        // with two arguments. A test that needs another ROM path calls run itself.
        args.insert(args.begin(), {"-rompath", fixtures() + "/roms"});
        return run(args, dir);
    }
};

// One command line with its exact standard output and standard error. A case that leaves err out
// demands that nothing is written there.
struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err = "";
};

// Runs the cases one after another in the fixture's folder and compares both output streams. The
// exit status must be 0 for each, also where the expected text says that a game is not supported,
// so a command that ends with another status needs a check of its own.
void expect_cases(Frontend &t, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        Result r = t.cmd(c.args);
        // The joined arguments label a failure, as all cases share the same three checks.
        std::string what;
        for (const std::string &a : c.args) what += a + " ";
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}

TEST_F(Frontend, HelpWithoutAGameAndWithOne) {
    // The ROM path that cmd adds is an option and not a game name, so this run counts as one
    // without a game.
    Result r = cmd({});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // that the output begins with the banner.
    EXPECT_EQ(r.out.rfind("Z.O.V.I. v0.1\n", 0), 0u) << r.out;
    const std::string usage =
        "Usage:  ZOVI gamename [options]\n\n"
        "        ZOVI -list         for a brief list of supported games\n"
        "        ZOVI -listfull     for a full list of supported games\n"
        "        ZOVI -showusage    for a brief list of options\n"
        "        ZOVI -showconfig   for a list of configuration options\n"
        "        ZOVI -createconfig to create a zovi.ini\n\n"
        "See readme.txt for a complete list of options.\n";
    // Just the tail is compared, because the text between the banner and the usage is not spelled
    // out here.
    EXPECT_EQ(r.out.substr(r.out.size() - usage.size()), usage);
    EXPECT_NE(r.out.find("\n\nZOVI is an emulator"), std::string::npos);   // the legal notice after the banner
    // Help wins over whatever stands before it: a game name with -help and a list command with -h
    // both print the same text as no arguments at all.
    EXPECT_EQ(cmd({"dozefix", "-help"}).out, r.out);                     // the game is not run
    EXPECT_EQ(cmd({"-list", "-h"}).out, r.out);
}

TEST_F(Frontend, NameLists) {
    // A row holds eight names, each padded to eight characters, with two blanks between them and a
    // line break after the eighth. vertgamea has nine characters and is printed whole. Without a
    // pattern the last line gives just the total.
    const std::string all = "\nZOVI currently supports the following games:\n\n"
                            "dozerod   dozefix   dozefixj  dozefixb  bestset   badset    emptyset  vecgame \n"
                            "vertgame  vertgamea  \n\n";
    // Patterns ignore case, so "DOZ*" finds dozerod. For -listgames they apply to the description,
    // and "the*" finds "Bad Set, The", whose article is printed at the end. -noclones has no
    // effect on -listsourcefile, which still shows vertgamea. -listromsize adds up the files of a
    // set: dozerod has ten of 4096 bytes and three of 2048, which makes 47104. -listcpu leaves
    // clones out: its counts come to 6 for the seven parent sets, and no row counts vecgame, whose
    // year is "198?".
    expect_cases(*this, {
        {{"-list"}, all + "Total ROM sets supported:   10\n"},
        {{"-ls", "DOZ*"}, "\nZOVI currently supports the following games:\n\n"
                          "dozerod   dozefix   dozefixj  dozefixb  \n\n"
                          "Total ROM sets displayed:    4 - Total ROM sets supported:   10\n"},
        {{"-list", "-noclones", "doz*"}, "\nZOVI currently supports the following games:\n\n"
                                         "dozerod   dozefix   \n\n"
                                         "Total ROM sets displayed:    2 - Total ROM sets supported:   10\n"},
        // "do" is "do" and six blanks: no game's first eight characters
        {{"-list", "do"}, "\nZOVI currently supports the following games:\n\n\n"
                          "Total ROM sets displayed:    0 - Total ROM sets supported:   10\n"},
        // names are told apart by their first eight characters only
        {{"-list", "vertgame"}, "\nZOVI currently supports the following games:\n\n"
                                "vertgame  vertgamea  \n\n"
                                "Total ROM sets displayed:    2 - Total ROM sets supported:   10\n"},
        {{"-list", "dozefix?"}, "\nZOVI currently supports the following games:\n\n"
                                "dozefix   dozefixj  dozefixb  \n\n"
                                "Total ROM sets displayed:    3 - Total ROM sets supported:   10\n"},
        // a "*" makes the rest of the pattern "?": "b*x" is "b*"
        {{"-listfull", "b*x"}, "Name:     Description:\n"
                               "bestset   \"Best Set\"\n"
                               "badset    \"Bad Set, The\"\n"},
        // the description is cut before the first " (", its "(...)" part taken from the first "("
        {{"-listfull", "e*"}, "Name:     Description:\nemptyset  \"Empty(ish) Set (ish) Set (prototype)\"\n"},
        {{"-listfull", "-noclones", "e*"}, "Name:     Description:\nemptyset  \"Empty(ish) Set\"\n"},
        {{"-listfull", "-noclones", "v*"}, "Name:     Description:\n"
                                           "vecgame   \"Vector \"Storm\", The\"\n"
                                           "vertgame  \"Vertical Game\"\n"},
        {{"-listfull", "v*"}, "Name:     Description:\n"
                              "vecgame   \"Vector \"Storm\", The (Rev 2)\"\n"
                              "vertgame  \"Vertical Game\"\n"
                              "vertgamea \"Vertical Game (set 2)\"\n"},
        {{"-listgames", "Dozerod*"}, "1983 Tarvo                                Dozerod\n"
                                     "1983 Tarvo                                Dozerod Fixture\n"
                                     "1983 Tarvo                                Dozerod Fixture (Japan)\n"
                                     "1984 bootleg                              Dozerod Fixture (bootleg)\n"},
        {{"-listgames", "-noclones", "the*"}, "1985 Tarvo                                Bad Set, The\n"
                                              "198? Tarvo Caf\xe9                           Vector \"Storm\", The\n"},
        {{"-listclones"}, "Name:    Clone of:\n"
                          "dozefixj dozefix \n"
                          "dozefixb dozefix \n"
                          "vertgamea vertgame\n"},
        {{"-lc", "dozefixj"}, "Name:    Clone of:\ndozefixj dozefix \n"},
        {{"-lc", "dozefix"}, "Name:    Clone of:\ndozefixj dozefix \ndozefixb dozefix \n"},
        {{"-listsamdir"}, "Name:     Samples dir:\n"},
        {{"-listsourcefile", "dozefix?"}, "dozefix  src/drivers/fixture.c\n"
                                          "dozefixj src/drivers/fixture.c\n"
                                          "dozefixb src/drivers/fixture.c\n"},
        {{"-listsourcefile", "-noclones", "v*"}, "vecgame  vec.c\n"
                                                 "vertgame src/drivers/vertical.c\n"
                                                 "vertgamea src/drivers/vertical.c\n"},
        {{"-wrongorientation"}, "vertgame 224x256\n"},
        {{"-wrongfps"}, "vertgame 224x256 60.000000Hz\n"},
        {{"-listromsize"}, "dozerod \t1983 \t47104\n"
                           "dozefix \t1983 \t47104\n"
                           "bestset \t1984 \t48\n"
                           "badset  \t1985 \t64\n"
                           "emptyset\t1985 \t32\n"
                           "vecgame \t198? \t48\n"
                           "vertgame\t1982 \t4352\n"},
        {{"-listcpu"}, "\tM6809\n1980\t0\n1981\t0\n1982\t1\n1983\t2\n1984\t1\n1985\t2\n1986\t0\n1987\t0\n"
                       "1988\t0\n1989\t0\n1990\t0\n1991\t0\n1992\t0\n1993\t0\n1994\t0\n1995\t0\n"},
    });
}

TEST_F(Frontend, ROMListsAndChecksumLists) {
    // -listroms takes one game name in either case and prints it back as typed. Wildcards are not
    // expanded, so "doz*", and the "*" used when no name is given, are reported as unsupported, on
    // standard output. -listdupcrc pairs files of a parent and its clone that have the same CRC
    // under different names. -listwrongmerge shows those pairs too and adds files with the same
    // name but different CRCs, such as dozfnla.bin with 2ed5abb3 and ece95b37.
    expect_cases(*this, {
        {{"-listroms", "DOZEFIXB"}, "This is the list of the ROMs required for driver \"DOZEFIXB\".\n"
                                    "Name              Size       Checksum\n"
                                    "dozfnlab.bin     4096 bytes  0badf00d\n"
                                    "dozfnlb.bin      4096 bytes  0f24d70c\n"},
        {{"-listroms", "bestset"}, "This is the list of the ROMs required for driver \"bestset\".\n"
                                   "Name              Size       Checksum\n"
                                   "nodump.bin         16 bytes  NO GOOD DUMP KNOWN\n"
                                   "redump.bin         16 bytes  a5662e71\n"
                                   "missing0.bin       16 bytes  NO GOOD DUMP KNOWN\n"},
        {{"-listroms"}, "Game \"*\" not supported!\n"},
        {{"-listroms", "doz*"}, "Game \"doz*\" not supported!\n"},
        {{"-listsamples", "dozefix"}, ""},
        {{"-vsam", "nogame"}, "Game \"nogame\" not supported!\n"},
        {{"-listdupcrc"}, "898419d7 dozpix0.bin  dozefix  <-> dozpix0j.bin dozefixj\n"
                          "12345678 vg1.bin      vertgame <-> vg1a.bin     vertgamea\n"},
        {{"-listwrongmerge"}, "dozfnla.bin  2ed5abb3 dozefix  <-> ece95b37 dozefixj\n"
                              "898419d7 dozpix0.bin  dozefix  <-> dozpix0j.bin dozefixj\n"
                              "12345678 vg1.bin      vertgame <-> vg1a.bin     vertgamea\n"},
    });
    Result r = cmd({"-listcrc"});
    // This list is checked against a stored text, read from the fixtures and not from the
    // program's folder.
    EXPECT_EQ(r.out, golden("listcrc.txt"));
}

TEST_F(Frontend, DetailsGamelistAndListingMatchTheGoldenTexts) {
    // Two rows share listinfo.txt on purpose: -li with a game name must give the same text as
    // -listinfo without one. The gamelist has a file for each form, since -noclones and a pattern
    // do change it.
    const struct {
        std::vector<std::string> args;
        const char *file;
    } cases[] = {
        {{"-listdetails"}, "listdetails.txt"},
        {{"-gamelist"}, "gamelist.txt"},
        {{"-gamelist", "-noclones", "v*"}, "gamelist_noclones.txt"},
        {{"-listinfo"}, "listinfo.txt"},
        {{"-li", "dozefix"}, "listinfo.txt"},   // the listing is always whole
    };
    for (const auto &c : cases) {
        Result r = cmd(c.args);
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.out, golden(c.file)) << c.file;
        EXPECT_EQ(r.err, "") << c.file;
    }

    // Every column of the details stays under its head, whatever the length of a source name.
    const std::string details = cmd({"-listdetails", "doz*"}).out;
    // The first line is the head; the rows to be checked start right after its line break.
    const size_t head_end = details.find('\n');
    const std::string head = details.substr(0, head_end);
    // The loop has no step of its own: the body moves at past the row's line break before it can
    // reach the continue, so a skipped row cannot be read again.
    for (size_t at = head_end + 1; at < details.size();) {
        const size_t end = details.find('\n', at);
        const std::string row = details.substr(at, end - at);
        at = end + 1;
        // Rows that start with a dash are rulings and name no CPU.
        if (row[0] == '-') continue;
        // Equal offsets mean that the first CPU's name starts right under its heading. A source
        // name that overran its column would push M6809 to the right and make the two differ.
        EXPECT_EQ(row.find("M6809"), head.find("cpu 1")) << row;
    }
}

TEST_F(Frontend, VerifyTheFixtureROMFolder) {
    Result r = cmd({"-verifyroms"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, golden("verifyroms.txt"));
    // Progress is written once per game checked, clones and missing sets included: ten games give
    // steps of 10%. The carriage return keeps it on a single terminal line.
    EXPECT_EQ(r.err, "10%\r20%\r30%\r40%\r50%\r60%\r70%\r80%\r90%\r100%\r");

    r = cmd({"-verifysets"});
    EXPECT_EQ(r.status, 0);
    // Sets that are not found, such as dozefixb and vertgame, get no line and are not counted. Of
    // the six found, dozefix, dozefixj and bestset are OK, since "best available" counts as OK. A
    // clone is shown with its parent in brackets.
    EXPECT_EQ(r.out, "romset dozerod is bad\n"
                     "romset dozefix is good\n"
                     "romset dozefixj [dozefix] is good\n"
                     "romset bestset is best available\n"
                     "romset badset is bad\n"
                     "romset emptyset is bad\n"
                     "6 romsets found, 3 were OK.\n");

    // The percentages are cut, not rounded: "dozefix?" matches three games, which gives 33, 66 and
    // 100. The third one, dozefixb, is checked but not found, so the count is two. An unsupported
    // name writes no progress at all, and is padded on the left to eight characters, so "nogame"
    // gets two blanks.
    expect_cases(*this, {
        {{"-vset", "dozefix?"}, "romset dozefix is good\nromset dozefixj [dozefix] is good\n"
                                "2 romsets found, 2 were OK.\n",
         "33%\r66%\r100%\r"},
        // a good set counts as good without being reported
        {{"-verifyroms", "dozefix"}, "1 romsets found, 1 were OK.\n", "100%\r"},
        {{"-verifyroms", "bestset"}, "bestset : nodump.bin        16 bytes NO GOOD DUMP KNOWN\n"
                                     "bestset : redump.bin        16 bytes ROM NEEDS REDUMP\n"
                                     "bestset : missing0.bin      16 bytes NOT FOUND - NO GOOD DUMP KNOWN\n"
                                     "romset bestset is best available\n"
                                     "1 romsets found, 1 were OK.\n",
         "100%\r"},
        {{"-vset", "emptyset"}, "emptyset: empty1.bin        16 bytes 11111111 NOT FOUND\n"
                                "emptyset: empty2.bin        16 bytes 22222222 NOT FOUND\n"
                                "romset emptyset is bad\n"
                                "1 romsets found, 0 were OK.\n",
         "100%\r"},
        // a clone without its own files counts as not found
        {{"-verifysets", "dozefixb"}, "romset \"dozefixb\" not found!\n", "100%\r"},
        {{"-verifyroms", "nogame"}, "romset \"  nogame\" not supported!\n"},
    });

    // progress goes to standard error; nothing found prints the pattern padded to 8
    Result missing = run({"-rompath", dir, "-verifyroms", "dozerod"}, dir);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, "romset \" dozerod\" not found!\n");
    EXPECT_EQ(missing.err, "100%\r");

    Result samples = cmd({"-verifysamples"});
    // No test game has a sample set to check, so even the default pattern "*" ends as unsupported.
    // It is padded like a name, with seven blanks before the star.
    EXPECT_EQ(samples.out, "sampleset \"       *\" not supported!\n");
    EXPECT_EQ(samples.status, 0);
}

TEST_F(Frontend, IdentifyFilesFoldersAndZips) {
    const std::string ident = fixtures() + "/ident";
    Result r = cmd({"-romident", ident});
    EXPECT_EQ(r.status, 0);
    // The first match stands beside the file's name, and further games with the same ROM follow on
    // lines with that column blank. The zip is opened and its two members, dozpix1.bin and
    // junk.bin, are listed in its place. A folder inside is not entered: dozfnlc.bin in sub does
    // not appear. "(BAD)" marks redump.bin, the ROM that the audit says needs a redump.
    EXPECT_EQ(r.out, "dozfnlb.bin  = dozfnlb.bin   Dozerod Fixture\n"
                     "             = dozfnlb.bin   Dozerod Fixture (Japan)\n"
                     "             = dozfnlb.bin   Dozerod Fixture (bootleg)\n"
                     "redump.bin   = (BAD) redump.bin    Best Set\n"
                     "dozpix1.bin  = dozpix1.bin   Dozerod Fixture\n"
                     "             = dozpix1.bin   Dozerod Fixture (Japan)\n"
                     "junk.bin     NO MATCH\n"
                     "three.bin    NOT A ROM\n"
                     "unknown.bin  NO MATCH\n");
    EXPECT_EQ(r.err, "");

    // An empty file gives no line at all, and a missing one is reported on standard output with
    // status 0. -isknown sums up its argument in one word: a zip or folder that mixes known and
    // unknown files is PARTKNOWN, and a file that cannot be a ROM, such as three.bin, is an ERROR.
    // For a missing file it prints the system's message first and then the ERROR line.
    expect_cases(*this, {
        {{"-romident", ident + "/SET.ZIP"}, "dozpix1.bin  = dozpix1.bin   Dozerod Fixture\n"
                                            "             = dozpix1.bin   Dozerod Fixture (Japan)\n"
                                            "junk.bin     NO MATCH\n"},
        {{"-romident", ident + "/sub"}, "dozfnlc.bin  = dozfnlc.bin   Dozerod Fixture\n"
                                        "             = dozfnlc.bin   Dozerod Fixture (Japan)\n"},
        {{"-romident", ident + "/empty.bin"}, ""},
        {{"-romident", "missing.bin"}, "missing.bin: No such file or directory\n"},
        {{"-isknown", ident + "/dozfnlb.bin"}, "KNOWN     " + ident + "/dozfnlb.bin\n"},
        {{"-isknown", ident + "/unknown.bin"}, "UNKNOWN   " + ident + "/unknown.bin\n"},
        {{"-isknown", ident + "/three.bin"}, "ERROR     " + ident + "/three.bin\n"},
        {{"-isknown", ident + "/set.zip"}, "PARTKNOWN " + ident + "/set.zip\n"},
        {{"-isknown", ident}, "PARTKNOWN " + ident + "\n"},
        {{"-isknown", "missing.bin"}, "missing.bin: No such file or directory\nERROR     missing.bin\n"},
    });
}

TEST_F(Frontend, SortingReordersTheLists) {
    // -sortname orders by description and not by set name: badset comes after emptyset because its
    // article counts as the first word, "The Bad Set". Upper case sorts before lower case, so the
    // "(Japan)" clone precedes the "(bootleg)" one. -sortdriver gives the set names in
    // alphabetical order.
    expect_cases(*this, {
        {{"-sortname", "-list"}, "\nZOVI currently supports the following games:\n\n"
                                 "bestset   dozerod   dozefix   dozefixj  dozefixb  emptyset  badset    vecgame \n"
                                 "vertgame  vertgamea  \n\n"
                                 "Total ROM sets supported:   10\n"},
        {{"-sortdriver", "-list"}, "\nZOVI currently supports the following games:\n\n"
                                   "badset    bestset   dozefix   dozefixb  dozefixj  dozerod   emptyset  vecgame \n"
                                   "vertgame  vertgamea  \n\n"
                                   "Total ROM sets supported:   10\n"},
    });
    // Without a command the game is looked up in the sorted table and started (it cannot run
    // here: it has no ROM set).
    Result r = cmd({"-sortname", "vertgame"});
    // Status 1 shows that the program tried to start the game and failed, as the list commands and
    // the help end with 0.
    EXPECT_EQ(r.status, 1);
    // No banner means that the program did not fall back to the help text.
    EXPECT_EQ(r.out.find("Z.O.V.I."), std::string::npos) << r.out;
    // The failure must not be an unknown name: that would mean that the lookup in the sorted table
    // had missed vertgame.
    EXPECT_EQ(r.err.find("not supported"), std::string::npos) << r.err;
}

}  // namespace
