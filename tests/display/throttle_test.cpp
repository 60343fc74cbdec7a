// The throttle on the program's own time source: the cycle counter calibrated on the virtual
// clock of the platform layer (a host without a time-stamp counter, so millisecond ticks), the
// throttle sleeping through the platform's sleep, one sleep scripted to wake late.
#include "display/display_fixture.h"

#include <utility>

namespace {

class Throttle : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        ostime_virtual_begin(100000, 1, 1, 0);   // every reading moves the clock on by 1 ms
        ticker_reset();                          // the first reading calibrates the counter
    }
    void frame() { osd_finish_frame(bitmap, nullptr, 0); }
    // Sleeps and clock readings over one 12-frame cycle.
    std::pair<u64, u64> cycle() {
        const u64 sleeps = ostime_virtual_sleeps(), reads = ostime_virtual_reads();
        for (int i = 0; i < 12; i++) frame();
        return {ostime_virtual_sleeps() - sleeps, ostime_virtual_reads() - reads};
    }
};

// A sleep that wakes 40 ms late (more than two frame times) raises the margin kept for the wait
// on the counter no further than half a frame: once the frames it delayed are made up, every
// frame sleeps again, and the wait on the counter is back to what it was before.
TEST_F(Throttle, OneLateWakeDoesNotTurnTheSleepIntoABusyWait) {
    open();
    frame();
    ASSERT_EQ(tick_reader, &ticks_from_timegettime);
    ASSERT_EQ(tick_rate, 1000);
    for (int i = 1; i < 24; i++) frame();
    const auto before = cycle();
    EXPECT_EQ(before.first, 12u);   // one sleep a frame

    ostime_virtual_oversleep(40);
    const u64 sleeps = ostime_virtual_sleeps();
    frame();
    ASSERT_EQ(ostime_virtual_sleeps(), sleeps + 1);   // the late one
    for (int i = 1; i < 36; i++) frame();   // the cycle it fell in and two more

    const auto after = cycle();
    EXPECT_EQ(after.first, 12u);
    EXPECT_LE(after.second, before.second);
    EXPECT_EQ(speed_percent, 100);
}

}  // namespace
