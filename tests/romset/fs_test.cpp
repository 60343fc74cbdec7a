// File-system helper: exact-then-case-insensitive lookup.
#include <gtest/gtest.h>

#include <algorithm>

#include "oslayer/platform/fs.h"
#include "romset/fakes.h"

using namespace romset_test;

// Builds a small tree with mixed-case names in a temporary folder, then sends paths through
// resolving, stat, open and directory listing. The paths spelled in the wrong case pass only if a
// helper resolves each component first. The tree holds both b.bin and B.BIN, so the test needs a
// case-sensitive disk.
TEST(FsHelper, ResolvesEachComponentIgnoringCaseAndPrefersTheExactName) {
    std::string t = temp_folder();
    write_file(t + "/Roms/DozeRod/A.BIN", {1, 2, 3});
    write_file(t + "/Roms/DozeRod/b.bin", {4});
    write_file(t + "/Roms/DozeRod/B.BIN", {5, 6});

    EXPECT_EQ(fs_resolve(t + "/roms/dozerod/a.bin"), t + "/Roms/DozeRod/A.BIN");
    EXPECT_EQ(fs_resolve(t + "/ROMS/DOZEROD/b.bin"), t + "/Roms/DozeRod/b.bin");   // exact leaf wins
    EXPECT_EQ(fs_resolve(t + "/Roms/DozeRod/B.BIN"), t + "/Roms/DozeRod/B.BIN");
    // a missing component keeps itself and the rest as given (usable for creating files)
    EXPECT_EQ(fs_resolve(t + "/roms/nothere/x.bin"), t + "/Roms/nothere/x.bin");
    // the empty component of "folder//file" is a plain separator
    EXPECT_TRUE(fs_exists(t + "/roms/dozerod//a.bin"));

    FsStatus st;
    ASSERT_EQ(fs_stat(t + "/roms/dozerod/a.bin", &st), 0);
    EXPECT_EQ(st.size, 3u);
    EXPECT_TRUE(st.is_regular);
    EXPECT_TRUE(fs_is_directory(t + "/ROMS/dozerod"));
    EXPECT_FALSE(fs_is_directory(t + "/roms/dozerod/a.bin"));
    EXPECT_NE(fs_stat_exact(t + "/roms/dozerod/a.bin", nullptr), 0);   // exact only

    FILE *f = fs_fopen(t + "/roms/DOZEROD/a.bin", "rb");
    ASSERT_NE(f, nullptr);
    // A.BIN starts with 1, b.bin with 4 and B.BIN with 5, so this byte tells which file was
    // opened.
    EXPECT_EQ(std::fgetc(f), 1);
    std::fclose(f);

    std::vector<std::string> names;
    ASSERT_EQ(fs_read_directory(t + "/Roms/DozeRod", &names), 0);
    // Directory order is up to the file system. Sorting by byte value puts capitals first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.BIN", "B.BIN", "b.bin"}));
    EXPECT_EQ(fs_read_directory(t + "/none", &names), -1);
    EXPECT_EQ(fs_find_entry_nocase(t + "/Roms", "dozerod"), "DozeRod");
    // A prefix is no match.
    EXPECT_EQ(fs_find_entry_nocase(t + "/Roms", "dozero"), "");
}
