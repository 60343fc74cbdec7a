// The platform layer: time, console keys over pipes, link-map lookups and map names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "oslayer/platform/console.h"
#include "oslayer/platform/crash.h"
#include "oslayer/platform/ostime.h"
#include "program/test_support.h"

using namespace program_test;

namespace {

TEST(OsTime, MonotonicAndVirtual) {
    u64 a = ostime_milliseconds();
    u64 h1 = ostime_hires_ticks();
    ostime_sleep_ms(2);
    u64 b = ostime_milliseconds();
    u64 h2 = ostime_hires_ticks();
    // The millisecond count may stand still over a short wait, so equal is allowed. The fine
    // counter must move during a sleep of 2 ms.
    EXPECT_GE(b, a);
    EXPECT_GT(h2, h1);

    // The virtual clock starts at 1000, moves on by 2 after each millisecond reading and has 50
    // fine ticks per millisecond. Two readings bring it to 1004. The fine reading doesn't move it,
    // so the sleep of 6 and the advance of 10 give 1020.
    ostime_virtual_begin(1000, 2, 50, 0);
    EXPECT_TRUE(ostime_virtual_active());
    EXPECT_EQ(ostime_has_tsc(), 0);
    EXPECT_EQ(ostime_milliseconds(), 1000u);
    EXPECT_EQ(ostime_milliseconds(), 1002u);
    EXPECT_EQ(ostime_hires_ticks(), 1004u * 50u);
    ostime_sleep_ms(6);
    ostime_virtual_advance(10);
    EXPECT_EQ(ostime_milliseconds(), 1020u);
    ostime_virtual_end();
    EXPECT_FALSE(ostime_virtual_active());
    // Back on the real clock, which can't be behind the reading taken before the virtual one
    // began.
    EXPECT_GE(ostime_milliseconds(), b);
}

TEST(Console, PipedKeys) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    console_use_fd(fds[0]);
    EXPECT_EQ(console_key_waiting(), 0);  // nothing yet, and no blocking
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    EXPECT_EQ(console_key_waiting(), 1);
    EXPECT_EQ(console_key_waiting(), 1);  // testing does not use the key up
    EXPECT_EQ(console_read_key(), 'a');
    EXPECT_EQ(console_read_key(), 'b');
    // With the writing end open, an empty pipe means "no key yet" and a read would wait. Closing
    // it turns that into the end of the input, reported as -1.
    close(fds[1]);
    EXPECT_EQ(console_key_waiting(), 0);  // the end of the input is no key
    EXPECT_EQ(console_read_key(), -1);
    close(fds[0]);

    int null_fd = open("/dev/null", O_RDONLY);
    console_use_fd(null_fd);
    EXPECT_EQ(console_key_waiting(), 0);
    EXPECT_EQ(console_read_key(), -1);
    close(null_fd);
    // Standard input is set again because the console would otherwise hold a closed descriptor,
    // whose number the next opened file may get.
    console_use_fd(0);
}

TEST(Crash, MapFileNames) {
    struct Case {
        const char *program, *map;
    } cases[] = {
        {"zovi", "zovi.map"},
        {"/work/build/zovi", "/work/build/zovi.map"},
        {"C:\\emu\\zovi.exe", "C:\\emu\\zovi.map"},
        {"D:\\a.b\\zovi.exe", "D:\\a.b\\zovi.map"},   // a point in a folder name is no extension
        {"/home/u/.local/bin/zovi", "/home/u/.local/bin/zovi.map"},
        {"./zovi", "./zovi.map"},
    };
    // Just the part after the last slash or backslash is searched for an extension. ".exe" is
    // replaced by ".map"; a name without one gets ".map" added, even when a folder such as
    // ".local" has a point.
    for (const Case &c : cases) EXPECT_EQ(crash_map_file_name(c.program), c.map) << c.program;
}

TEST(Crash, MapSymbolLookup) {
    std::string dir = make_temp_folder();
    std::string map = dir + "/t.map";
    // Too long for the lookup's line reader. Its address lies 0x1000 below 0x501000, so that row
    // would find it if the line were read.
    std::string long_name(1100, 'q');
    // Imitates a linker map: symbol lines hold an address and a name, section lines also a size
    // and an object file, and assignments may start with a point.
    write_text(map,
               " .text          0x0000000000401000       0x85 /tmp/a.o\n"
               "                0x0000000000401000                first_function\n"
               "                0x0000000000401000                same_address_later\n"
               "                0x0000000000401050       0x20 /tmp/b.o\n"
               "                0x0000000000401080                zz::foo(int, char const*)\n"
               "                0x0000000000402000                . = ALIGN (0x1000)\n"
               "                0x0000000000402100                _edata = .\n"
               "                0x0000000000500000                " + long_name + "\n"
               "               0x0000000000480000                fifteen_blanks\n"
               "                0x0000000000600000                far_symbol\n");
    char out[256];
    // The lookup takes the nearest symbol at or below the address, no more than 0x10000 away.
    // 0x4010ff - 0x401080 = 0x7f, printed with at least four digits. When two symbols share an
    // address the first in the file wins, so same_address_later isn't reported.
    struct Case {
        u64 address;
        std::string want;
    } cases[] = {
        {0x401000, " (first_function+0x0000)"},
        {0x401010, " (first_function+0x0010)"},
        {0x401060, " (first_function+0x0060)"},   // a section line is no symbol
        {0x4010ff, " (zz::foo(int, char const*)+0x007f)"},
        {0x402080, " (zz::foo(int, char const*)+0x1000)"},  // ". =" lines are no symbols
        {0x402100, " (_edata+0x0000)"},
        {0x412100, " (_edata+0x10000)"},    // exactly 0x10000 above
        {0x412101, ""},                     // one byte further
        {0x501000, ""},                     // a line too long to read is skipped
        {0x600004, " (far_symbol+0x0004)"},
        {0x400000, ""},                     // below every symbol
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(map_symbol_lookup(map.c_str(), c.address, out, sizeof out)), c.want) << std::hex << c.address;
    // A map that can't be opened gives an empty string, not a null pointer, so a report can print
    // the result unchecked.
    EXPECT_STREQ(map_symbol_lookup((dir + "/none.map").c_str(), 0x401000, out, sizeof out), "");
    remove_folder(dir);
}

// These names appear word for word in the crash reports, so a change here also breaks the
// command-line tests that search for them.
TEST(Crash, KindNames) {
    EXPECT_STREQ(crash_kind_name(CRASH_ACCESS_VIOLATION), "ACCESS VIOLATION");
    EXPECT_STREQ(crash_kind_name(CRASH_DATATYPE_MISALIGNMENT), "DATATYPE MISALIGNMENT");
    EXPECT_STREQ(crash_kind_name(CRASH_INT_DIVIDE_BY_ZERO), "INTEGER DIVIDE BY ZERO");
    EXPECT_STREQ(crash_kind_name(CRASH_UNKNOWN), "UNKNOWN EXCEPTION");
}

}  // namespace
