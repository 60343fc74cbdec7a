// The profiler's section marks and its per-frame accounting.
#include "ui/profiler.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

#include "oslayer/osdepend.h"

// Charges clock ticks to the innermost open section and turns the tallies into display lines.
// Marks add to the current slot of a ring of frames; the report sums the whole ring, then steps to
// the next slot and clears it. Only the report advances the ring here, so it has to run once per
// frame for a slot to hold one frame.
int profiler_enabled;
int profiler_depth;
int profiler_stack_type[PROFILER_STACK_DEPTH];
u32 profiler_stack_start[PROFILER_STACK_DEPTH];
int profiler_slot;
u64 profiler_ticks[PROFILER_FRAMES][PROFILER_TOTAL];
int profiler_switches[PROFILER_FRAMES];

const char *const profiler_section_names[PROFILER_TOTAL] = {
    "CPU 1  ", "CPU 2  ", "CPU 3  ", "CPU 4  ", "CPU 5  ", "CPU 6  ", "CPU 7  ",
    "CPU 8  ", "Mem rd ", "Mem wr ", "Video  ", "drawgfx", "copybmp", "tmupdat",
    "tmdraw ", "Blit   ", "Sound  ", "Mixer  ", "Callbck", "Hiscore", "Input  ",
    "Extra  ", "User1  ", "User2  ", "User3  ", "User4  ", "Profilr", "Idle   ",
};

u32 profiler_read_tsc(void) {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<u32>(__rdtsc());
#else
    return static_cast<u32>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

u32 (*profiler_clock)(void) = profiler_read_tsc;

// Opening a section first charges the one it interrupts, and closing restarts the outer one's
// start, so no tick counts twice. With A opened at 100, B open from 130 to 150 and A closed at
// 160, A gets 30 + 10 = 40 and B gets 20.
void profiler_mark(int type) {
    if (type >= PROFILER_CPU1 && type <= PROFILER_CPU8)
        profiler_switches[profiler_slot]++;
    const u32 now = profiler_clock();
    u64 *ticks = profiler_ticks[profiler_slot];
    if (type != PROFILER_END) {
        if (type < 0 || type >= PROFILER_TOTAL)
            return;
        if (profiler_depth >= PROFILER_STACK_DEPTH) {
            error_log_printf("Profiler error: FILO buffer overflow\n");
            return;
        }
        if (profiler_depth > 0) {
            const int inner = profiler_depth - 1;
            // The 32-bit difference survives one wrap of the clock: from 0xFFFFFFF0 to 0x10 gives
            // 32.
            ticks[profiler_stack_type[inner]] += static_cast<u32>(now - profiler_stack_start[inner]);
        }
        profiler_stack_type[profiler_depth] = type;
        profiler_stack_start[profiler_depth] = now;
        profiler_depth++;
    } else {
        if (profiler_depth <= 0) {
            error_log_printf("Profiler error: FILO buffer underflow\n");
            return;
        }
        profiler_depth--;
        ticks[profiler_stack_type[profiler_depth]] += static_cast<u32>(now - profiler_stack_start[profiler_depth]);
        if (profiler_depth > 0)
            profiler_stack_start[profiler_depth - 1] = now;
    }
}

void profiler_enable(void) {
    profiler_enabled = 1;
    // Sections open while profiling was off left no marks, so old stack entries are dropped; ticks
    // already in the ring stay.
    profiler_depth = 0;
}

void profiler_disable(void) {
    profiler_enabled = 0;
    profiler_depth = 0;
}

std::vector<std::string> profiler_report(void) {
    std::vector<std::string> lines;
    if (!profiler_enabled)
        return lines;
    u64 totals[PROFILER_TOTAL] = {};
    for (int slot = 0; slot < PROFILER_FRAMES; slot++)
        for (int type = 0; type < PROFILER_TOTAL; type++)
            totals[type] += profiler_ticks[slot][type];
    u64 work = 0;
    for (int type = 0; type < PROFILER_PROFILER; type++)
        work += totals[type];
    const u64 all = work + totals[PROFILER_PROFILER] + totals[PROFILER_IDLE];
    // Both totals are divisors below, so idle time alone yields no lines and leaves the slot in
    // place.
    if (all == 0 || work == 0)
        return lines;
    char line[64];
    for (int type = 0; type < PROFILER_TOTAL; type++) {
        const u64 t = totals[type];
        if (t == 0)
            continue;
        // Adding half the divisor rounds to nearest: 2 of 3 ticks gives (200 + 1) / 3 = 67.
        const unsigned of_all = static_cast<unsigned>((100 * t + all / 2) / all);
        if (type < PROFILER_PROFILER)
            std::snprintf(line, sizeof line, "%s%3u%%%3u%%", profiler_section_names[type], of_all,
                          static_cast<unsigned>((100 * t + work / 2) / work));
        else
            std::snprintf(line, sizeof line, "%s%3u%%", profiler_section_names[type], of_all);
        lines.push_back(line);
    }
    int switches = 0;
    for (int slot = 0; slot < PROFILER_FRAMES; slot++)
        switches += profiler_switches[slot];
    std::snprintf(line, sizeof line, "CPU switches%4d", switches / PROFILER_FRAMES);
    lines.push_back(line);
    // The next slot holds the oldest frame, so it is cleared only after it has been summed.
    profiler_slot = (profiler_slot + 1) % PROFILER_FRAMES;
    profiler_switches[profiler_slot] = 0;
    std::memset(profiler_ticks[profiler_slot], 0, sizeof profiler_ticks[profiler_slot]);
    return lines;
}
