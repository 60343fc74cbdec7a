// The -listinfo block of the Dozerod driver in the real driver list must stay the one that ROM
// managers expect (the same block the copy of its records gives in listing_test.cpp). Skipped
// while the driver list carries no Dozerod.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "romset/datafile.h"
#include "core/driver.h"
#include "frontend/dozerod_records.h"
#include "romset/listinfo.h"

TEST(RealDriverList, DozerodListinfoBlockIsByteExact) {
    const DriverEntry *dozerod = nullptr;
    for (int i = 0; driver_table[i]; i++)
        if (std::strcmp(driver_table[i]->name, "dozerod") == 0) dozerod = driver_table[i];
    if (dozerod == nullptr) GTEST_SKIP() << "the driver list has no dozerod yet";

    // In an empty folder, so that no history or info file adds a history line.
    char pattern[] = "/tmp/zovi-realdriver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    datafile_forget_indexes();
    listing_write_game(f, dozerod);
    std::fclose(f);
    ASSERT_EQ(chdir(here), 0);
    std::filesystem::remove_all(pattern);
    EXPECT_EQ(std::string(text, size), dozerod_listinfo_block);
    std::free(text);
}
