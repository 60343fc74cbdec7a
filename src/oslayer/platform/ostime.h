// Host time: a monotonic millisecond clock, a high-resolution counter and a virtual clock that
// tests can step, so that calibration and throttling behave the same on every run.
#pragma once
#include "core/types.h"

// Milliseconds of a monotonic clock; 64 bits, never wraps.
u64 ostime_milliseconds();
// The high-resolution counter: the processor's time-stamp counter where it has one, else the
// monotonic clock in nanoseconds.
u64 ostime_hires_ticks();
// 1 when the processor has a time-stamp counter (the high-resolution counter uses it).
int ostime_has_tsc();
// Sleeps for about that many milliseconds (the virtual clock just advances).
void ostime_sleep_ms(u32 ms);
// Sleeps for about that many microseconds (the virtual clock advances by whole milliseconds).
void ostime_sleep_us(u64 us);

// Raises the calling thread's priority as far as the host allows; returns a token for restore.
int ostime_priority_raise();
void ostime_priority_restore(int token);

// The virtual clock. While it is on, ostime_milliseconds returns the virtual time and then
// advances it by step_ms (so busy-waiting loops make progress), ostime_hires_ticks returns
// the virtual time times hires_per_ms, and ostime_has_tsc returns has_tsc.
void ostime_virtual_begin(u64 start_ms, u32 step_ms, u64 hires_per_ms, int has_tsc);
void ostime_virtual_advance(u64 ms);
// The next sleep under the virtual clock wakes that many milliseconds late, as on a loaded host.
void ostime_virtual_oversleep(u32 ms);
// What the virtual clock has seen since ostime_virtual_begin: the sleeps, and the readings of
// the millisecond clock and of the high-resolution counter.
u64 ostime_virtual_sleeps();
u64 ostime_virtual_reads();
// The virtual time, without advancing it.
u64 ostime_virtual_now_ms();
void ostime_virtual_end();
int ostime_virtual_active();
