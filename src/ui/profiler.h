// The profiler: section marks charge time-stamp-counter ticks to the innermost open section, per
// frame, in a ring of six frames; the display (usrintrf) shows each section's share of the last
// six frames. A mark costs one test of profiler_enabled while the profiler is off, so it may sit
// in the run loop.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

// Section types: the CPUs, then the work of the other subsystems; PROFILER_END closes a section.
enum {
    PROFILER_END = -1,
    PROFILER_CPU1 = 0, PROFILER_CPU2, PROFILER_CPU3, PROFILER_CPU4, PROFILER_CPU5, PROFILER_CPU6,
    PROFILER_CPU7, PROFILER_CPU8,
    PROFILER_MEMREAD = 8, PROFILER_MEMWRITE, PROFILER_VIDEO, PROFILER_DRAWGFX, PROFILER_COPYBITMAP,
    PROFILER_TILEMAP_UPDATE, PROFILER_TILEMAP_DRAW, PROFILER_BLIT, PROFILER_SOUND, PROFILER_MIXER,
    PROFILER_TIMER_CALLBACK, PROFILER_HISCORE, PROFILER_INPUT, PROFILER_EXTRA,
    PROFILER_USER1 = 22, PROFILER_USER2, PROFILER_USER3, PROFILER_USER4,
    PROFILER_PROFILER = 26,   // the profiler's own time, counted apart from the work
    PROFILER_IDLE = 27,       // idle time, counted apart from the work
    PROFILER_TOTAL = 28
};

enum { PROFILER_STACK_DEPTH = 10, PROFILER_FRAMES = 6 };

extern int profiler_enabled;
extern int profiler_depth;
extern int profiler_stack_type[PROFILER_STACK_DEPTH];
extern u32 profiler_stack_start[PROFILER_STACK_DEPTH];
extern int profiler_slot;
extern u64 profiler_ticks[PROFILER_FRAMES][PROFILER_TOTAL];
extern int profiler_switches[PROFILER_FRAMES];
extern const char *const profiler_section_names[PROFILER_TOTAL];

// The clock the marks read: the low 32 bits of the processor's time-stamp counter (tests put a
// counted clock here).
extern u32 (*profiler_clock)(void);
u32 profiler_read_tsc(void);

// The work of a mark while profiling is on.
void profiler_mark(int type);

// Opens a section of `type` (0-27) or, with PROFILER_END, closes the innermost one.
inline void profiler_section(int type) {
    if (profiler_enabled)
        profiler_mark(type);
}

void profiler_enable(void);    // on, with an empty section stack
void profiler_disable(void);

// The display's lines for the last six frames: each charged section's shares, then the average
// number of CPU switches; the next frame slot is started. Empty (and the slot kept) when nothing
// was charged, or profiling is off.
std::vector<std::string> profiler_report(void);

// Draws profiler_report() at the UI area's top-left corner (the user interface).
void profiler_display(PixelBitmap *bitmap);
