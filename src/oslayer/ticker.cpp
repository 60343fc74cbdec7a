// The cycle counter: the time-stamp counter where the processor has one, else the millisecond
// clock, with its rate measured over a quarter second on the first reading.
#include "oslayer/ticker.h"

#include <ctime>

#include "oslayer/osdepend.h"
#include "oslayer/platform/ostime.h"

u64 (*tick_reader)(void) = calibrate_tick_reader;
s64 tick_rate = 0;
void (*tick_sleep)(s64 ticks) = sleep_ticks;

void sleep_ticks(s64 ticks) {
    if (tick_rate <= 0 || ticks <= 0) return;
    s64 us = static_cast<s64>(static_cast<double>(ticks) * 1e6 / static_cast<double>(tick_rate));
    if (us < 1) us = 1;
    if (us > 1000000) us = 1000000;
    ostime_sleep_us(static_cast<u64>(us));
}

u64 ticks_from_tsc(void) { return ostime_hires_ticks(); }

u64 ticks_from_timegettime(void) { return ostime_milliseconds(); }

u64 calibrate_tick_reader(void) {
    if (ostime_has_tsc()) {
        tick_reader = ticks_from_tsc;
        error_log_printf("using RDTSC for timing ... ");
    } else {
        tick_reader = ticks_from_timegettime;
        error_log_printf("using timeGetTime for timing ... ");
    }

    int priority = ostime_priority_raise();

    // Start on a millisecond edge.
    u64 previous = ostime_milliseconds();
    u64 start;
    while ((start = ostime_milliseconds()) == previous) {
    }

    u64 first = tick_reader();
    while (ostime_milliseconds() - start < 250) {
    }
    u64 second = tick_reader();
    tick_rate = (s64)((second - first) * 4);

    ostime_priority_restore(priority);

    error_log_printf("ticks/second = %lld\n", (long long)tick_rate);
    return tick_reader();
}

u32 clock_microseconds(void) { return (u32)((u64)clock() * 1000000ull / CLOCKS_PER_SEC); }

void ticker_reset(void) {
    tick_reader = calibrate_tick_reader;
    tick_rate = 0;
    tick_sleep = sleep_ticks;
}
