// The timer pool and the scheduler: all emulated time of the running machine.
//
// A fixed pool of 256 timers holds every pending event. The scheduler runs the CPUs one time slice
// at a time, each up to the expiry of the earliest timer, and fires the timers when no CPU can run
// before them. Times are double-precision seconds, relative to the last rebase (every whole second
// of emulated time is folded into time_offset); absolute time = value + time_offset.
#pragma once
#include "core/types.h"

typedef void (*TimerCallback)(int param);

// A duration or expiry of 1e30 seconds stands for never.
constexpr double TIME_NEVER = 1e30;

#define TIMER_POOL_SIZE 256

// One timer of the pool.
struct TimerNode {
    TimerNode *next;        // next node of the active list or of the free list
    TimerNode *prev;        // previous node of the active list (null at its head)
    TimerCallback callback; // null = the timer only marks time
    int param;              // passed to the callback
    int enabled;            // 1 when enabled; a disabled timer sorts as never
    double period;          // seconds between firings; 0 for a one-shot timer
    double start;           // time at which it was started or last fired
    double expire;          // time at which it fires next
};

// Reasons why a CPU does not run (CpuTimeline::suspend_reasons).
#define SUSPEND_HALT      0x00000001u   // halt line asserted
#define SUSPEND_RESET     0x00000002u   // reset line asserted
#define SUSPEND_TRIGGER   0x00000008u   // waiting for a trigger
#define SUSPEND_DISABLED  0x00000010u   // audio CPU while sound is off
#define SUSPEND_ANY       0xFFFFFFFFu

// The scheduler's record of one CPU.
struct CpuTimeline {
    int *cycle_counter;                 // the core's counter of cycles left in the running slice
    void (*burn_cycles)(int cycles);    // the core's optional routine that consumes cycles
    int index;                          // CPU number
    u32 suspend_reasons;                // SUSPEND_* bits
    int trigger;                        // trigger the CPU waits for; 0 = none
    int held;                           // 1: its clock stops while suspended (missed time runs later)
    int lost_cycles;                    // cycles removed from the running slice and not executed
    double local_time;                  // the time the CPU has reached
    double cycles_per_second;
    double seconds_per_cycle;
    double clock_scale;                 // overclock factor
    int skipped_cycles;                 // cycles of the running slice removed and not executed
                                        // (cuts, triggers, a suspension): what the run loop takes
                                        // off the core's count of cycles run
};

extern TimerNode timer_pool[TIMER_POOL_SIZE];
extern CpuTimeline cpu_timeline[8];
extern double cpu_cycles_per_second[8];
extern double cpu_seconds_per_cycle[8];

// ---- timers --------------------------------------------------------------------------------
// Start a timer that fires once after delay seconds (0: at the current time, after every CPU that
// can run has reached it and after the timers already due then). Null when the pool is empty.
TimerNode *timer_start_once(double delay, int param, TimerCallback callback);
// Start a timer that fires every period seconds until released. Null when the pool is empty.
TimerNode *timer_start_periodic(double period, int param, TimerCallback callback);
// Restart from now with a new duration (TIME_NEVER: never). Allowed from the timer's own callback.
void timer_rearm(TimerNode *timer, double duration);
// Enable or disable; returns the previous enabled value. Enabled inside a slice that would run
// past its expiry, the timer cuts the slice as a newly started one does.
int timer_enable(TimerNode *timer, int enable);
// Return the timer to the pool. Releasing a null timer does nothing.
void timer_release(TimerNode *timer);
double timer_elapsed_time(TimerNode *timer);     // now - start
double timer_remaining_time(TimerNode *timer);   // expire - now
double timer_absolute_start(TimerNode *timer);   // time_offset + start
double timer_absolute_expiry(TimerNode *timer);  // time_offset + expire
double scheduler_time_now(void);                 // now + time_offset
int timer_free_count(void);                      // nodes left in the free list

// ---- scheduler (CPU numbers 0-7) --------------------------------------------------------------
// Called by cpu_setup once the CPUs are counted: clears the pool and every CPU's timeline; every
// CPU starts suspended by SUSPEND_RESET.
void scheduler_init(void);
// 1 with the next CPU and its cycle budget; 0 when no CPU can run (after firing the due timers).
int scheduler_next_slice(int *cpu, int *cycles);
// Books the slice that just ran.
void scheduler_end_slice(int cpu, int cycles_run);
void scheduler_set_suspend(int cpu, int on, u32 reasons);
void scheduler_set_hold(int cpu, int on, u32 reasons);
int scheduler_is_suspended(int cpu, u32 reasons);   // a reason set and not held
int scheduler_is_held(int cpu, u32 reasons);        // a reason set and held
void scheduler_suspend_until_trigger(int cpu, int trigger);
void scheduler_hold_until_trigger(int cpu, int trigger);
// Ends the running slice at once and resumes every CPU waiting for the trigger.
void scheduler_fire_trigger(int trigger);
double scheduler_clock_scale(int cpu);
void scheduler_set_clock_scale(int cpu, double factor);
// The CPU whose slice is running, or -1 (between slices and while timers fire).
int scheduler_running_cpu(void);
