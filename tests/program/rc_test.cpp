// The option library on a table of its own: value parsing, priorities, the command line, ini
// files, the writers and the two-column layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/saved_files.h"

#include "oslayer/rc.h"

namespace {

// Drives the option library through option rows whose target variables live here, then checks
// those variables, the return codes and the exact text on standard error. The fixture registers
// test_table, which links sub_table, and the helpers parse and parse_ini feed it command-line
// words at priority 2 and ini text at priority 1. The variables and both tables outlive each test,
// so SetUp has to clear priorities before registration puts the defaults back. Later tests also
// cover the writers, saving to disk and the two-column printer that needs no option set.
int opt_flag, opt_count, opt_any, opt_set, opt_norotate, opt_pow, hook_calls;
float opt_ratio;
char *opt_path;
char *opt_unset;

// Accepts any value by returning 0 and stores the priority in the row itself, as refuse_odd does
// further down. PrioritiesDecide reads that stored priority back for frameskip.
int counting_hook(RcOption *option, const char *, int priority) {
    hook_calls++;
    option->priority = priority;
    return 0;
}

// Reached only through the RC_LINK row of test_table. The option norotate begins with "no" itself,
// so "-norotate" has to match a full name before the "no" prefix is taken as a negation. The
// RC_END row stops the loop in SetUp.
RcOption sub_table[] = {
    {"Sub heading", nullptr, RC_HEADING, nullptr, nullptr, 0, 0, nullptr, nullptr, 0},
    {"autoframeskip", "afs", RC_BOOL, &opt_flag, "1", 0, 0, nullptr, "skip frames", 0},
    {"norotate", nullptr, RC_BOOL, &opt_norotate, "0", 0, 0, nullptr, nullptr, 0},
    {nullptr, nullptr, RC_END, nullptr, nullptr, 0, 0, nullptr, nullptr, 0},
};

// The two numbers after the default are the lowest and highest value allowed: 0 to 12 for
// frameskip, 0.5 to 2 for ratio. When both are 0 there is no range check, which is why anyint
// takes -99999. For the RC_SET row the first number is the value stored, so "-doit" puts 7 in
// opt_set. The playback row has no default and leaves its string null.
RcOption test_table[] = {
    {nullptr, nullptr, RC_LINK, sub_table, nullptr, 0, 0, nullptr, nullptr, 0},
    {"Main heading", nullptr, RC_HEADING, nullptr, nullptr, 0, 0, nullptr, nullptr, 0},
    {"frameskip", "fs", RC_INT, &opt_count, "0", 0, 12, counting_hook, "set frameskip", 0},
    {"anyint", nullptr, RC_INT, &opt_any, "5", 0, 0, nullptr, nullptr, 0},
    {"ratio", nullptr, RC_FLOAT, &opt_ratio, "1.0", 0.5, 2, nullptr, "ratio", 0},
    {"rompath", "rp", RC_STRING, &opt_path, "roms", 0, 0, nullptr, "path to romsets", 0},
    {"playback", "pb", RC_STRING, &opt_unset, nullptr, 0, 0, nullptr, nullptr, 0},
    {"doit", nullptr, RC_SET, &opt_set, nullptr, 7, 0, nullptr, nullptr, 0},
    {"pow", nullptr, RC_INT, &opt_pow, "1", 0, 0, rc_require_power_of_two, nullptr, 0},
    {nullptr, nullptr, RC_END, nullptr, nullptr, 0, 0, nullptr, nullptr, 0},
};

// A fresh option set over the test table with every priority back at 0.
struct RcFixture : ::testing::Test {
    rc_struct *rc = nullptr;
    void SetUp() override {
        // A priority of 2 left behind by an earlier test would outrank ini values given at 1 in
        // the next one, so both tables are cleared before they are registered.
        for (RcOption *t : {sub_table, test_table})
            for (RcOption *o = t; o->type != RC_END; o++) o->priority = 0;
        // The doit row has no default text to put opt_set back, so it is cleared by hand.
        // hook_calls must be zeroed before registration, because registering already runs the hook
        // once.
        opt_set = 0;
        hook_calls = 0;
        rc = rc_allocate();
        ASSERT_NE(rc, nullptr);
        ASSERT_EQ(rc_register_option(rc, test_table), 0);
    }
    void TearDown() override { rc_release(rc); }

    // Builds an argument vector with a program name in front, since option words start at index 1.
    // The default priority of 2 ranks above the 1 that parse_ini uses.
    int parse(std::vector<const char *> words, int priority = 2) {
        std::vector<char *> argv;
        argv.push_back((char *)"zovi");
        for (const char *w : words) argv.push_back((char *)w);
        return rc_parse_commadline(rc, (int)argv.size(), argv.data(), priority, nullptr);
    }

    // Reads the text as a stream in memory, with "test.ini" as the name that error messages quote.
    // With continue_on_errors at 1, bad lines are reported and skipped and the result is still 0;
    // with 0, the first bad line ends the parse with -1.
    int parse_ini(const std::string &text, int priority = 1, int continue_on_errors = 1) {
        FILE *f = fmemopen((void *)text.data(), text.size(), "r");
        int r = rc_parse_ini_stream(rc, f, "test.ini", priority, continue_on_errors);
        fclose(f);
        return r;
    }
};

TEST_F(RcFixture, RegistrationAppliesDefaultsAndRunsHooks) {
    EXPECT_EQ(opt_flag, 1);
    EXPECT_EQ(opt_count, 0);
    EXPECT_FLOAT_EQ(opt_ratio, 1.0f);
    EXPECT_STREQ(opt_path, "roms");
    EXPECT_EQ(opt_unset, nullptr);
    // Only frameskip carries counting_hook, so one call shows that its default "0" went through
    // the hook like any other value.
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(rc_find_option(rc, "Main heading"), nullptr);  // headings are never found
    EXPECT_EQ(rc_find_option(rc, "fs"), rc_find_option(rc, "frameskip"));
}

// Every case is assigned at the same priority, so an accepted value replaces the one before it and
// a refused one must not. Integers follow the C prefixes: "0x0a" is 10 and "010" is 8, while "08"
// fails because 8 is no octal digit. "99999999999" does not fit an int. "nan" needs a refusal of
// its own, as comparing it with either bound is false.
TEST_F(RcFixture, ValueParsing) {
    RcOption *count = rc_find_option(rc, "frameskip");
    RcOption *any = rc_find_option(rc, "anyint");
    RcOption *ratio = rc_find_option(rc, "ratio");
    struct Case {
        RcOption *option;
        const char *text;
        int result;
    } cases[] = {
        {count, "0x0a", 0}, {count, "010", 0}, {count, "08", -1},   {count, "12abc", -1}, {count, "13", -1},
        {count, "-1", -1},  {count, "", -1},   {count, "12", 0},    {any, "-99999", 0},   {any, "99999999999", -1},
        {ratio, "nan", -1}, {ratio, "inf", -1}, {ratio, "2.5", -1}, {ratio, "0.4", -1},   {ratio, "1.5x", -1},
        {ratio, "0.5", 0},  {ratio, "2", 0},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        int r = rc_assign_value(c.option, c.text, 2);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.option->name << " " << c.text;
        // A refusal prints one line with the option's full name and the text as given; an accepted
        // value must print nothing.
        std::string want = c.result != 0 ? std::string("error invalid value for ") + c.option->name + ": " + c.text + "\n" : "";
        EXPECT_EQ(err, want);
    }
    // These are the last accepted cases of each option, so the order of the table matters: "12",
    // "-99999" and "2".
    EXPECT_EQ(opt_count, 12);
    EXPECT_EQ(opt_any, -99999);
    EXPECT_FLOAT_EQ(opt_ratio, 2.0f);

    rc_assign_value(count, "010", 2);
    EXPECT_EQ(opt_count, 8);  // octal
    rc_assign_value(any, "0x10", 2);
    EXPECT_EQ(opt_any, 16);
}

TEST_F(RcFixture, PrioritiesDecide) {
    EXPECT_EQ(parse({"-frameskip", "3", "-fs", "4"}), 0);
    EXPECT_EQ(opt_count, 4);  // the last one wins
    EXPECT_EQ(rc_option_priority(rc, "frameskip"), 2);
    // The frameskip line is outranked, yet the result is 0: a value that loses on priority is not
    // an error.
    EXPECT_EQ(parse_ini("frameskip 9\nanyint 6\n"), 0);
    EXPECT_EQ(opt_count, 4);  // an ini value does not replace a command-line value
    EXPECT_EQ(opt_any, 6);
    EXPECT_EQ(parse_ini("anyint 7\n"), 0);
    EXPECT_EQ(opt_any, 7);  // a second file of the same priority replaces
}

// One or two dashes mean the same, and the "no" form works with both the long and the short name
// of a boolean. It does not exist for other types, so "-noframeskip" is an unknown option.
TEST_F(RcFixture, CommandLineWords) {
    EXPECT_EQ(parse({"-noautoframeskip"}), 0);
    EXPECT_EQ(opt_flag, 0);
    EXPECT_EQ(parse({"--afs", "game", "-norotate"}), 0);
    EXPECT_EQ(opt_flag, 1);
    EXPECT_EQ(opt_norotate, 1);  // found by its own name
    EXPECT_EQ(parse({"--noafs"}), 0);
    EXPECT_EQ(opt_flag, 0);
    EXPECT_EQ(parse({"-doit"}), 0);
    EXPECT_EQ(opt_set, 7);
    int count;
    char **words;
    // "game" came in with the second of four parse calls, so the later calls keep the words
    // already collected. The words are string literals and stay valid after parse has dropped its
    // argument vector.
    rc_non_option_words(rc, &count, &words);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(words[0], "game");

    struct Case {
        std::vector<const char *> words;
        std::string error;
    } errors[] = {
        {{"-noframeskip"}, "error: unknown option -noframeskip\n"},
        {{"--bogus"}, "error: unknown option --bogus\n"},
        {{"-frameskip"}, "error: -frameskip requires an argument\n"},
        {{"-fs", "13", "-anyint", "1"}, "error invalid value for frameskip: 13\n"},
        {{"-pow", "0"}, "error invalid value for pow: 0\n"},
        {{"-pow", "12"}, "error invalid value for pow: 12\n"},
    };
    // Each failing line gives -1 and exactly one message. Unknown options are quoted as typed,
    // dashes included, while a bad value is reported under the long name even when the short one
    // was used.
    for (const Case &c : errors) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(c.words), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    }
    EXPECT_EQ(opt_any, 5);  // nothing after the failing word was looked at
    // 0x40000000 is 2 to the 30th, the largest power of two a 32-bit signed int can hold.
    EXPECT_EQ(parse({"-pow", "0x40000000"}), 0);
}

// Mixes good and bad lines in one text and expects each bad one to be reported under its own line
// number. Blank lines and comments count as lines too, otherwise the numbers in the messages would
// shift.
TEST_F(RcFixture, IniFiles) {
    // Lines of any length are one line: a long comment stays a comment, a long value is whole.
    std::string long_comment = "# " + std::string(600, 'c') + " rompath /x\n";
    std::string long_line = "rompath " + std::string(600, 'a') + "\n";
    std::string full_line = "rompath " + std::string(511 - 8, 'b') + "\n";
    std::string text =
        "# a comment\n"
        "\n"
        "   \t\r\n"
        "rompath roms2 # comment\n"          // 4
        "rompath roms3 extra\n"              // 5: trailing garbage
        "bogus 1\n"                          // 6
        "autoframeskip\n"                    // 7: a boolean needs its value
        "frameskip 99\n"                     // 8
        "doit\n"                             // 9
        "noautoframeskip 1\n" +              // 10: no "no" form in files
        full_line +                          // 11
        long_line +                          // 12
        long_comment +                       // 13
        "anyint 0x20\n" +                    // 14
        "bogus 2\n";                         // 15
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_ini(text), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "error: trailing garbage: \"extra\" on line: 5 of file: test.ini\n   ignoring line\n"
              "error: unknown option bogus, on line 6 of file: test.ini\n   ignoring line\n"
              "error: autoframeskip requires an argument, on line 7 of file: test.ini\n   ignoring line\n"
              "error invalid value for frameskip: 99\n   ignoring line\n"
              "error: unknown option noautoframeskip, on line 10 of file: test.ini\n   ignoring line\n"
              "error: unknown option bogus, on line 15 of file: test.ini\n   ignoring line\n");
    EXPECT_EQ(std::string(opt_path), std::string(600, 'a'));
    EXPECT_EQ(opt_set, 7);
    EXPECT_EQ(opt_any, 32);

    testing::internal::CaptureStderr();
    // The 1 replaces the 32 from the first text because both have priority 1. The bad second line
    // then ends the parse before "anyint 3" is reached.
    EXPECT_EQ(parse_ini("anyint 1\nbogus 2\nanyint 3\n", 1, 0), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(opt_any, 1);  // stopped at the first error
}

// Checks the written text byte for byte, then parses it again to show that writer and reader
// agree.
TEST_F(RcFixture, IniWriterReadsBack) {
    char buffer[4096];
    FILE *f = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_EQ(rc_write_ini_stream(rc, f, "t.ini"), 0);
    // Closing flushes the stream into the buffer and adds the terminating zero, so the buffer may
    // be compared only after this.
    fclose(f);
    // Names are padded to 24 characters, and linked tables appear where their link row stands. The
    // unset playback is written as a comment, so reading the file leaves it null instead of
    // storing the text "<NULL>". The doit row holds no value to save and is left out.
    EXPECT_STREQ(buffer,
                 "### t.ini ###\n"
                 "\n### Sub heading ###\n"
                 "autoframeskip           1\n"
                 "norotate                0\n"
                 "\n### Main heading ###\n"
                 "frameskip               0\n"
                 "anyint                  5\n"
                 "ratio                   1.000000\n"
                 "rompath                 roms\n"
                 "# playback              <NULL> (not set)\n"
                 "pow                     1\n"
                 "\n");
    // Reading it back changes nothing and reports nothing.
    opt_any = 77;
    testing::internal::CaptureStderr();
    // Stopping on errors makes a single unreadable line fail the test. opt_any was changed behind
    // the library's back, so its return to 5 proves that the line was really applied.
    EXPECT_EQ(parse_ini(buffer, 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(opt_any, 5);
    EXPECT_EQ(opt_unset, nullptr);

    // A long value written out reads back whole.
    const std::string long_path(2000, 'p');
    ASSERT_EQ(rc_assign_value(rc_find_option(rc, "rompath"), long_path.c_str(), 1), 0);
    char *written = nullptr;
    size_t written_size = 0;
    // The stream grows its buffer as needed, which a value of 2000 characters calls for. The
    // pointer and size are valid after fclose, and the memory is the test's to free.
    f = open_memstream(&written, &written_size);
    ASSERT_EQ(rc_write_ini_stream(rc, f, nullptr), 0);
    fclose(f);
    // Replaces the long value first, so that finding it again can only come from the written text.
    ASSERT_EQ(rc_assign_value(rc_find_option(rc, "rompath"), "short", 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_ini(written, 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(opt_path), long_path);
    free(written);
}

// A value that a hook refuses leaves the option as it was, whatever its type.
TEST_F(RcFixture, ARefusedValueLeavesTheOptionAsItWas) {
    int number = 4;
    float ratio = 1.5f;
    // These rows are never registered, so rc_release in TearDown knows nothing of them. The string
    // has to be on the heap because the test itself frees whatever text points to at the end.
    char *text = strdup("kept");
    // Refuses text of odd length: "123", "2.5" and "bad" have three characters, "good" has four.
    // It stores the priority only when it accepts, so a changed priority after a refusal would
    // have come from the library.
    auto refuse_odd = [](RcOption *option, const char *value, int priority) {
        if (value && std::strlen(value) % 2) return -1;
        option->priority = priority;
        return 0;
    };
    // All ranges are 0 to 0, so the values pass the library's own checks and only the hook can
    // refuse them. No RC_END row is needed, as the rows are passed one at a time.
    RcOption rows[] = {
        {"n", nullptr, RC_INT, &number, nullptr, 0, 0, refuse_odd, nullptr, 0},
        {"r", nullptr, RC_FLOAT, &ratio, nullptr, 0, 0, refuse_odd, nullptr, 0},
        {"s", nullptr, RC_STRING, &text, nullptr, 0, 0, refuse_odd, nullptr, 0},
    };
    EXPECT_EQ(rc_assign_value(&rows[0], "123", 2), -1);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(rc_assign_value(&rows[1], "2.5", 2), -1);
    EXPECT_EQ(ratio, 1.5f);
    EXPECT_EQ(rc_assign_value(&rows[2], "bad", 2), -1);
    EXPECT_STREQ(text, "kept");
    for (const RcOption &row : rows) EXPECT_EQ(row.priority, 0);
    EXPECT_EQ(rc_assign_value(&rows[2], "good", 2), 0);
    EXPECT_STREQ(text, "good");
    EXPECT_EQ(rows[2].priority, 2);
    free(text);
    // the library's own power-of-two hook, through the table
    EXPECT_EQ(parse({"-pow", "8"}), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"-pow", "12"}), -1);
    testing::internal::GetCapturedStderr();
    // 12 came in at the same priority as 8, so it was the hook and not the ranking that kept it
    // out.
    EXPECT_EQ(opt_pow, 8);
}

TEST_F(RcFixture, HelpAndManPage) {
    // The help text is laid out to the width in COLUMNS, so it is fixed here rather than taken
    // from the terminal running the tests.
    setenv("COLUMNS", "80", 1);
    char buffer[4096];
    FILE *f = fmemopen(buffer, sizeof buffer, "w");
    rc_write_help(rc, f);
    fclose(f);
    std::string help = buffer;
    auto row = [](std::string left, std::string right) {
        // At 80 columns the left part takes 31 characters and the right 48, 79 together. The
        // arguments must not be longer than that, or the unsigned subtraction wraps. The 29
        // characters of "-[no]autoframeskip / -[no]afs" get 2 blanks.
        return left + std::string(31 - left.size(), ' ') + right + std::string(48 - right.size(), ' ') + "\n";
    };
    EXPECT_NE(help.find("\n*** Sub heading ***\n" + row("-[no]autoframeskip / -[no]afs", "skip frames")),
              std::string::npos)
        << help;
    EXPECT_NE(help.find(row("-frameskip / -fs <int>", "set frameskip")), std::string::npos);
    EXPECT_NE(help.find(row("-rompath / -rp <string>", "path to romsets")), std::string::npos);
    EXPECT_NE(help.find(row("-[no]norotate", "no help available")), std::string::npos);
    EXPECT_NE(help.find(row("-doit", "no help available")), std::string::npos);
    // Walks the help line by line: apart from blank lines and headings, each must be padded to
    // exactly 79 characters.
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = help.substr(start, end - start);
        if (!line.empty() && line[0] != '*') {
            EXPECT_EQ(line.size(), 79u) << line;
        }
    }

    f = fmemopen(buffer, sizeof buffer, "w");
    rc_write_man_page(rc, f);
    fclose(f);
    std::string man = buffer;
    EXPECT_NE(man.find(".It \\fB*** Sub heading ***\\fR\n.It Fl [no]autoframeskip , [no]afs\nskip frames\n"),
              std::string::npos)
        << man;
    EXPECT_NE(man.find(".It Fl frameskip , fs Ar int\nset frameskip\n"), std::string::npos);
}

// Takes the table out and back in, then tries options that open files and the saving of ini files
// in a new folder. The steps build on each other: later saves reuse saved.ini and the values left
// by earlier ones.
TEST_F(RcFixture, RemovalFilesAndSaving) {
    // A removed table is no longer searched; registering it again links it anew.
    EXPECT_EQ(rc_remove_option_table(rc, test_table), 0);
    EXPECT_EQ(rc_find_option(rc, "frameskip"), nullptr);
    EXPECT_EQ(rc_remove_option_table(rc, test_table), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rc_option_priority(rc, "frameskip"), -1);
    EXPECT_EQ(rc_assign_by_name(rc, "frameskip", "1", 2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: unknown option frameskip\nerror: unknown option frameskip\n");
    EXPECT_EQ(rc_register_option(rc, test_table), 0);
    EXPECT_EQ(rc_get_option_list(rc)[0].type, RC_LINK);  // the removed row is reused
    EXPECT_EQ(rc_option_takes_value(rc, "doit"), 0);
    EXPECT_EQ(rc_option_takes_value(rc, "fs"), 1);

    std::string dir = "/tmp/zovi_rc_XXXXXX";
    // mkdtemp replaces the X characters in place, so it works directly on the string's own memory
    // and dir holds the real name afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    FILE *stream = nullptr;
    RcOption file_row = {"out", nullptr, RC_FILE, &stream, nullptr, 1, 0, nullptr, nullptr, 0};
    EXPECT_EQ(rc_assign_value(&file_row, (dir + "/out.txt").c_str(), 2), 0);
    ASSERT_NE(stream, nullptr);
    testing::internal::CaptureStderr();
    // The failed open must leave the first stream in the variable, since the fclose below closes
    // it.
    EXPECT_EQ(rc_assign_value(&file_row, (dir + "/no/such.txt").c_str(), 2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: couldn't open file: " + dir + "/no/such.txt\n");
    fclose(stream);

    // A saved file replaces the old one only when complete.
    std::string ini = dir + "/saved.ini";
    EXPECT_EQ(rc_save_file(rc, ini.c_str(), 0), 0);
    EXPECT_EQ(rc_save_file(rc, (dir + "/no/such.ini").c_str(), 0), -1);
    FILE *f = fopen(ini.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char first[64] = {};
    ASSERT_NE(fgets(first, sizeof first, f), nullptr);
    fclose(f);
    EXPECT_EQ(std::string(first), "### " + ini + " ###\n");
    EXPECT_TRUE(saved_files::temporaries_in(dir).empty());
    // Any value other than the saved 5 will do: only the load can bring the 5 back.
    opt_any = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(rc_load_file(rc, ini.c_str(), 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: trying to parse: " + ini + "\n");
    EXPECT_EQ(opt_any, 5);

    // An option file that is a symbolic link is written where it points; the link stays.
    const std::string target = dir + "/kept.ini", link = dir + "/link.ini";
    // The link's target is relative, so it is resolved from the link's folder and not the working
    // directory. kept.ini does not exist yet, so the save has to create it through a dangling
    // link.
    std::filesystem::create_symlink("kept.ini", link);
    EXPECT_EQ(rc_save_file(rc, link.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_TRUE(saved_files::temporaries_in(dir).empty());
    // Another's temporary under the name an older save used changes nothing; a replaced file
    // keeps its permission bits.
    std::filesystem::create_directory(ini + ".tmp");
    ASSERT_EQ(chmod(ini.c_str(), 0600), 0);
    // saved.ini.tmp is now a directory, so a save that tried to open that name for writing would
    // fail here.
    EXPECT_EQ(rc_save_file(rc, ini.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_directory(ini + ".tmp"));
    EXPECT_EQ(saved_files::mode_of(ini), 0600);
    std::filesystem::remove(ini + ".tmp");
    // A disk that is full: the save fails and the old file stays whole, with no temporary left.
    const std::string before = saved_files::contents_of(ini);
    // Changes what a save would write, so an unchanged file shows that the old content was kept
    // and not merely written again.
    opt_any = 12345;
    {
        // The braces confine this object to the one save that has to fail; the checks after them
        // run once it is gone.
        saved_files::DiskFullAfter full(8);
        EXPECT_EQ(rc_save_file(rc, ini.c_str(), 0), -1);
    }
    EXPECT_EQ(saved_files::contents_of(ini), before);
    EXPECT_TRUE(saved_files::temporaries_in(dir).empty());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec);
}

TEST(TwoColumns, Layout) {
    auto layout = [](const char *columns, const char *left, const char *right) {
        // A null columns argument removes the variable, which is how the default width is tried.
        if (columns)
            setenv("COLUMNS", columns, 1);
        else
            unsetenv("COLUMNS");
        char buffer[2048];
        FILE *f = fmemopen(buffer, sizeof buffer, "w");
        print_two_columns(f, left, right);
        fclose(f);
        return std::string(buffer);
    };
    // Width 3 counts as 6: left column 2, right column 3.
    EXPECT_EQ(layout("3", "ab", "cd"), "a cd \nb    \n");
    // Words are kept whole where a blank allows it.
    auto row = [](std::string left, std::string right) {
        // At 21 columns the left part is 8 wide and the right 12, 20 together. One place on the
        // left stays blank, so its text is at most 7 characters: "one two" fits exactly and
        // "abcdefghijk" is cut after "abcdefg".
        return left + std::string(8 - left.size(), ' ') + right + std::string(12 - right.size(), ' ') + "\n";
    };
    EXPECT_EQ(layout("21", "one two three", "four five six"), row("one two", "four five") + row("three", "six"));
    // A newline ends a piece; a word longer than the column is cut.
    EXPECT_EQ(layout("21", "abcdefghijk", "x\ny"), row("abcdefg", "x") + row("hijk", "y"));
    // A newline at the start of a piece gives an empty piece: the row stays in its columns.
    EXPECT_EQ(layout("21", "a", "\nyz"), row("a", "") + row("", "yz"));
    // 80 columns by default.
    std::string line = layout(nullptr, "left", "right");
    EXPECT_EQ(line, "left" + std::string(27, ' ') + "right" + std::string(43, ' ') + "\n");
    // The environment belongs to the whole process, so the width is set again for tests that run
    // later.
    setenv("COLUMNS", "80", 1);
}

}  // namespace
