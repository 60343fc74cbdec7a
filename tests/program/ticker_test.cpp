// The cycle counter's calibration on the virtual clock, and the error log it writes to.
#include <gtest/gtest.h>

#include <string>

#include "oslayer/config.h"
#include "oslayer/errorlog.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/ostime.h"
#include "program/test_support.h"
#include "oslayer/ticker.h"

using namespace program_test;

namespace {

struct Calibration : ::testing::Test {
    std::string dir, log;
    void SetUp() override {
        dir = make_temp_folder();
        log = dir + "/error.log";
        log_option = 1;
        ASSERT_EQ(error_log_open(log.c_str()), 0);
        ticker_reset();
    }
    void TearDown() override {
        ostime_virtual_end();
        ticker_reset();
        error_log_close();
        log_option = 0;
        remove_folder(dir);
    }
    std::string log_text() {
        error_log_flush();
        return read_text(log);
    }
};

TEST_F(Calibration, TimeStampCounter) {
    ostime_virtual_begin(5000, 1, 3000000, 1);  // a 3 GHz counter
    u64 first = tick_reader();
    EXPECT_EQ(tick_reader, &ticks_from_tsc);
    EXPECT_EQ(tick_rate, 3000000000LL);
    EXPECT_EQ(log_text(), "using RDTSC for timing ... ticks/second = 3000000000\n");
    // The first reading is a reading of the counter, not a count of the measurement.
    EXPECT_GE(first, 5250ull * 3000000ull);
    // The measured rate is the counter's: 100 ms of the clock later it has moved on by a tenth
    // of the ticks per second.
    const u64 before = tick_reader();
    ostime_virtual_advance(100);
    EXPECT_EQ(tick_reader() - before, u64(tick_rate / 10));
}

TEST_F(Calibration, MillisecondClock) {
    ostime_virtual_begin(100, 1, 1, 0);
    u64 first = tick_reader();
    EXPECT_EQ(tick_reader, &ticks_from_timegettime);
    EXPECT_EQ(tick_rate, 1000);
    EXPECT_EQ(log_text(), "using timeGetTime for timing ... ticks/second = 1000\n");
    EXPECT_GE(first, 350u);
    EXPECT_LT(first, 400u);
}

TEST_F(Calibration, CoarseClockSteps) {
    // Readings that jump 10 ms at a time still measure from a millisecond edge over 250 ms.
    ostime_virtual_begin(0, 10, 1000, 1);
    tick_reader();
    EXPECT_EQ(tick_rate, 1000000);
    EXPECT_EQ(log_text(), "using RDTSC for timing ... ticks/second = 1000000\n");
}

TEST(ErrorLog, WritesOnlyWhenTheLogOptionIsOnAndTheLogIsOpen) {
    std::string dir = make_temp_folder();
    std::string path = dir + "/error.log";
    log_option = 1;
    error_log_printf("dropped before the log is open\n");
    ASSERT_EQ(error_log_open(path.c_str()), 0);
    error_log_printf("line %d\n", 1);
    log_option = 0;
    error_log_printf("dropped while the option is off\n");
    log_option = 1;
    error_log_printf("line %s", "two");
    error_log_close();
    error_log_printf("dropped after close\n");
    log_option = 0;
    EXPECT_EQ(read_text(path), "line 1\nline two");
    EXPECT_NE(error_log_open((dir + "/no/such/folder/error.log").c_str()), 0);
    remove_folder(dir);
}

}  // namespace
