// Host time over the monotonic clock and the processor's time-stamp counter.
#include "oslayer/platform/ostime.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define OSTIME_X86 1
#endif

namespace {

// While active is set, this stands in for the host's clocks and sleeps. Both time readings derive
// from now_ms, so they stay in step with each other.
struct VirtualClock {
    int active = 0;
    u64 now_ms = 0;
    u32 step_ms = 0;
    u64 hires_per_ms = 1;
    int has_tsc = 0;
    u32 oversleep_ms = 0;   // added to the next sleep
    u64 sleeps = 0, reads = 0;
};
VirtualClock virtual_clock;

u64 monotonic_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (u64)ts.tv_sec * 1000000000ull + (u64)ts.tv_nsec;
}

int detect_tsc() {
#ifdef OSTIME_X86
    unsigned eax, ebx, ecx, edx;
    // Bit 4 of EDX in CPUID leaf 1 is the time-stamp counter flag. __get_cpuid returns 0 when the
    // leaf is not supported, which falls through to "no counter".
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return (edx >> 4) & 1;
#endif
    return 0;
}

// A sleep of the virtual clock: the time asked for passes, and the lateness scripted for it.
void virtual_sleep(u64 ms) {
    virtual_clock.sleeps++;
    virtual_clock.now_ms += ms + virtual_clock.oversleep_ms;
    // The lateness is used up by one sleep: with 5 scripted, a sleep of 10 advances the clock by
    // 15 and the next one by 10.
    virtual_clock.oversleep_ms = 0;
}

}  // namespace

u64 ostime_milliseconds() {
    if (virtual_clock.active) {
        virtual_clock.reads++;
        // The caller gets the time before the step: from 1000 with a step of 5, reads return 1000,
        // then 1005.
        u64 now = virtual_clock.now_ms;
        virtual_clock.now_ms += virtual_clock.step_ms;
        return now;
    }
    return monotonic_ns() / 1000000ull;
}

int ostime_has_tsc() {
    if (virtual_clock.active) return virtual_clock.has_tsc;
    // Detection runs once. The virtual answer is returned above, so it is never cached here.
    static int has = detect_tsc();
    return has;
}

u64 ostime_hires_ticks() {
    if (virtual_clock.active) {
        virtual_clock.reads++;
        // This counts as a read but does not step the clock: 20 ms at 1000 ticks per ms gives
        // 20000 each time.
        return virtual_clock.now_ms * virtual_clock.hires_per_ms;
    }
#ifdef OSTIME_X86
    if (ostime_has_tsc()) return (u64)__rdtsc();
#endif
    return monotonic_ns();
}

void ostime_sleep_ms(u32 ms) {
    if (virtual_clock.active) {
        virtual_sleep(ms);
        return;
    }
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps only
    // what is left.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void ostime_sleep_us(u64 us) {
    if (virtual_clock.active) {
        // Part milliseconds are dropped: 1999 us passes as 1 ms, and 999 us as 0, though it still
        // counts as a sleep.
        virtual_sleep(us / 1000);
        return;
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(us / 1000000);
    ts.tv_nsec = static_cast<long>(us % 1000000) * 1000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int ostime_priority_raise() {
    pid_t tid = (pid_t)syscall(SYS_gettid);
    // getpriority can return -1 as a real priority, so only errno, cleared beforehand, tells a
    // failure apart.
    errno = 0;
    int old = getpriority(PRIO_PROCESS, (id_t)tid);
    if (errno != 0) old = 0;
    // Unprivileged processes may not raise their priority; the measurement then runs as is.
    setpriority(PRIO_PROCESS, (id_t)tid, -20);
    return old;
}

void ostime_priority_restore(int token) {
    pid_t tid = (pid_t)syscall(SYS_gettid);
    setpriority(PRIO_PROCESS, (id_t)tid, token);
}

void ostime_virtual_begin(u64 start_ms, u32 step_ms, u64 hires_per_ms, int has_tsc) {
    virtual_clock.active = 1;
    virtual_clock.now_ms = start_ms;
    virtual_clock.step_ms = step_ms;
    virtual_clock.hires_per_ms = hires_per_ms;
    virtual_clock.has_tsc = has_tsc;
    virtual_clock.oversleep_ms = 0;
    virtual_clock.sleeps = virtual_clock.reads = 0;
}

void ostime_virtual_advance(u64 ms) { virtual_clock.now_ms += ms; }

// A second call before the next sleep replaces the lateness instead of adding to it.
void ostime_virtual_oversleep(u32 ms) { virtual_clock.oversleep_ms = ms; }

u64 ostime_virtual_sleeps() { return virtual_clock.sleeps; }

u64 ostime_virtual_reads() { return virtual_clock.reads; }

u64 ostime_virtual_now_ms() { return virtual_clock.now_ms; }

// The counters and the virtual time are kept, so they can still be read after the end.
void ostime_virtual_end() { virtual_clock.active = 0; }

int ostime_virtual_active() { return virtual_clock.active; }
