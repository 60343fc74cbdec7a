// The chips' hold on the timers they start.
//
// A chip keeps a pointer to each pool timer it runs. Every machine set-up empties the pool, so a
// pointer left over from an earlier run (the chip records are static) no longer names the chip's
// timer: a chip releases a timer only while the node still carries the chip's own callback and
// parameter, and forgets the pointer in any case.
#pragma once
#include "core/timer.h"

inline void chip_timer_release(TimerNode *&timer, TimerCallback callback, int param)
{
    if (timer && timer->callback == callback && timer->param == param)
        timer_release(timer);
    timer = nullptr;
}
