// The cycle counter: one 64-bit tick count read through tick_reader, at tick_rate ticks per
// second, measured on the first reading.
#pragma once
#include "core/types.h"

// Current tick count. Starts out at calibrate_tick_reader, which measures the rate, switches
// the pointer to the chosen source and returns a reading of it.
extern u64 (*tick_reader)(void);
// Ticks per second; 0 until the first reading.
extern s64 tick_rate;
// Sleeps for about that many ticks (at least 1 microsecond, at most 1 second); the throttle
// sleeps through it. Starts out at sleep_ticks; tests put a virtual sleep in its place.
extern void (*tick_sleep)(s64 ticks);
void sleep_ticks(s64 ticks);

u64 ticks_from_tsc(void);           // the processor's time-stamp counter
u64 ticks_from_timegettime(void);   // the millisecond clock
u64 calibrate_tick_reader(void);
u32 clock_microseconds(void);       // processor time in microseconds (32 bits)

// Forgets the calibration: tick_reader = calibrate_tick_reader, tick_rate = 0, tick_sleep =
// sleep_ticks (for tests).
void ticker_reset(void);
