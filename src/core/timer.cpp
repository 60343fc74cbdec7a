// The timer pool and the scheduler.
//
// The active list is ordered by sort key (expiry, or TIME_NEVER for a disabled timer); a node goes
// before the first node whose key exceeds its own by more than 1e-9 s, so timers due at the same
// instant fire in the order they were started. While a slice runs, base_time is the time at which
// the slice ends; "now" is base_time less the part of the slice the CPU has not run yet.
#include "core/timer.h"

#include <climits>
#include <cstring>

#include "core/cpuintrf.h"
#include "oslayer/osdepend.h"

TimerNode timer_pool[TIMER_POOL_SIZE];
CpuTimeline cpu_timeline[8];
double cpu_cycles_per_second[8];
double cpu_seconds_per_cycle[8];

static TimerNode *timer_active_list;
static TimerNode *timer_free_list;
static double base_time;
static double time_offset;
static CpuTimeline *running_cpu;
static CpuTimeline *last_picked_cpu;
static CpuTimeline *last_cpu;
static TimerNode *firing_timer;
static int firing_timer_rearmed;
static int firing_timer_released;

// The longest slice handed out at once; keeps the cycle arithmetic inside an int when the next
// timer is far away (or never).
static const int MAX_SLICE_CYCLES = 0x3FFFFFFF;

static inline double sort_key(const TimerNode *t)
{
    return t->enabled ? t->expire : TIME_NEVER;
}

static double current_time(void)
{
    if (running_cpu) {
        int left = *running_cpu->cycle_counter + running_cpu->lost_cycles;
        if (left > 0)
            return base_time - left * running_cpu->seconds_per_cycle;
    }
    return base_time;
}

static void list_unlink(TimerNode *t)
{
    if (t->prev)
        t->prev->next = t->next;
    else
        timer_active_list = t->next;
    if (t->next)
        t->next->prev = t->prev;
    t->next = t->prev = nullptr;
}

static void list_insert(TimerNode *t)
{
    double key = sort_key(t);
    TimerNode *prev = nullptr;
    TimerNode *node = timer_active_list;
    while (node && !(sort_key(node) - key > 1e-9)) {
        prev = node;
        node = node->next;
    }
    t->prev = prev;
    t->next = node;
    if (prev)
        prev->next = t;
    else
        timer_active_list = t;
    if (node)
        node->prev = t;
}

static void free_push(TimerNode *t)
{
    t->prev = nullptr;
    t->next = timer_free_list;
    timer_free_list = t;
}

// Takes n cycles off the running slice without executing them: through the core's burn routine
// when it has one, else straight off its counter. They never count as run.
static void remove_cycles(CpuTimeline &c, int n)
{
    c.skipped_cycles += n;
    if (c.burn_cycles)
        c.burn_cycles(n);
    else
        *c.cycle_counter -= n;
}

// Shortens the running slice so that the CPU stops at most one cycle after the timer's expiry
// (at once for a zero delay); the removed cycles are booked as lost.
static void slice_cut(TimerNode *t, double delay)
{
    if (!running_cpu || !(t->expire < base_time))
        return;
    int cycles = 0;
    if (delay != 0.0) {
        double c = (t->expire - current_time()) * running_cpu->cycles_per_second;
        cycles = c > 0.0 ? (int)c + 1 : 1;
    }
    int diff = *running_cpu->cycle_counter - cycles;
    if (diff > 0) {
        running_cpu->lost_cycles += diff;
        remove_cycles(*running_cpu, diff);
    }
}

static TimerNode *timer_start(double delay, double period, int param, TimerCallback callback)
{
    TimerNode *t = timer_free_list;
    if (!t) {
        error_log_printf("timer pool exhausted: no free timer left\n");
        return nullptr;
    }
    timer_free_list = t->next;
    double now = current_time();
    t->callback = callback;
    t->param = param;
    t->enabled = 1;
    t->period = period;
    t->start = now;
    t->expire = now + delay;
    list_insert(t);
    slice_cut(t, delay);
    return t;
}

TimerNode *timer_start_once(double delay, int param, TimerCallback callback)
{
    return timer_start(delay, 0.0, param, callback);
}

TimerNode *timer_start_periodic(double period, int param, TimerCallback callback)
{
    return timer_start(period, period, param, callback);
}

void timer_rearm(TimerNode *timer, double duration)
{
    if (!timer)
        return;
    double now = current_time();
    timer->start = now;
    timer->expire = now + duration;
    if (timer == firing_timer) {
        // The firing loop unlinks nothing for a re-armed timer: place it now.
        firing_timer_rearmed = 1;
    }
    list_unlink(timer);
    list_insert(timer);
    slice_cut(timer, duration);
}

int timer_enable(TimerNode *timer, int enable)
{
    if (!timer)
        return 0;
    int old = timer->enabled;
    timer->enabled = enable;
    list_unlink(timer);
    list_insert(timer);
    // A timer enabled again inside a slice that would run past its expiry cuts the slice, as a
    // new timer does: otherwise it fires late, with the time going back to its expiry.
    if (enable && !old)
        slice_cut(timer, timer->expire - current_time());
    return old;
}

void timer_release(TimerNode *timer)
{
    if (!timer)
        return;
    if (timer == firing_timer) {
        // A callback releasing its own timer: the firing loop must not touch the node afterwards.
        firing_timer_released = 1;
    }
    list_unlink(timer);
    free_push(timer);
}

double timer_elapsed_time(TimerNode *timer)
{
    return timer ? current_time() - timer->start : 0.0;
}

double timer_remaining_time(TimerNode *timer)
{
    return timer ? timer->expire - current_time() : TIME_NEVER;
}

double timer_absolute_start(TimerNode *timer)
{
    return timer ? time_offset + timer->start : time_offset;
}

double timer_absolute_expiry(TimerNode *timer)
{
    return timer ? time_offset + timer->expire : TIME_NEVER;
}

double scheduler_time_now(void)
{
    return current_time() + time_offset;
}

int timer_free_count(void)
{
    int n = 0;
    for (TimerNode *t = timer_free_list; t; t = t->next)
        n++;
    return n;
}

// ---- scheduler -------------------------------------------------------------------------------

static inline bool valid_cpu(int cpu)
{
    return cpu >= 0 && cpu < cpu_total && cpu < 8;
}

void scheduler_init(void)
{
    base_time = 0.0;
    time_offset = 0.0;
    int count = cpu_total > 0 ? (cpu_total > 8 ? 8 : cpu_total) : 1;
    last_cpu = &cpu_timeline[count - 1];
    firing_timer = nullptr;
    firing_timer_rearmed = 0;
    firing_timer_released = 0;

    memset(timer_pool, 0, sizeof(timer_pool));
    timer_free_list = nullptr;
    for (int i = TIMER_POOL_SIZE - 1; i >= 0; i--)
        free_push(&timer_pool[i]);
    timer_active_list = nullptr;

    memset(cpu_timeline, 0, sizeof(cpu_timeline));
    memset(cpu_cycles_per_second, 0, sizeof(cpu_cycles_per_second));
    memset(cpu_seconds_per_cycle, 0, sizeof(cpu_seconds_per_cycle));
    running_cpu = nullptr;
    last_picked_cpu = last_cpu;

    static int dummy_counter;
    for (int i = 0; i < cpu_total && i < 8; i++) {
        CpuTimeline &c = cpu_timeline[i];
        const CpuCoreInterface *core = cpu_run_state[i].core;
        c.suspend_reasons = SUSPEND_RESET;
        c.index = i;
        c.clock_scale = core ? core->clock_scale : 1.0;
        int clock = Machine && Machine->config ? Machine->config->cpus[i].clock : 0;
        c.cycles_per_second = clock * c.clock_scale;
        c.seconds_per_cycle = c.cycles_per_second > 0.0 ? 1.0 / c.cycles_per_second : 0.0;
        cpu_cycles_per_second[i] = c.cycles_per_second;
        cpu_seconds_per_cycle[i] = c.seconds_per_cycle;
        c.cycle_counter = core && core->cycle_counter ? core->cycle_counter : &dummy_counter;
        c.burn_cycles = core ? core->burn_cycles : nullptr;
    }
}

// Takes the first CPU, in round-robin order after the one picked last, that has no suspend
// reason and whose local time is before the target.
static int scheduler_pick_cpu(int *cpu, int *cycles, double target)
{
    int count = (int)(last_cpu - cpu_timeline) + 1;
    int start = (int)(last_picked_cpu - cpu_timeline);
    for (int step = 1; step <= count; step++) {
        CpuTimeline *c = &cpu_timeline[(start + step) % count];
        if (c->suspend_reasons != 0 || !(c->local_time < target))
            continue;
        double wanted = (target - c->local_time) * c->cycles_per_second;
        int n = wanted >= (double)MAX_SLICE_CYCLES ? MAX_SLICE_CYCLES : (int)wanted;
        last_picked_cpu = c;
        *cpu = c->index;
        *cycles = n;
        if (n > 0) {
            running_cpu = c;
            base_time = c->local_time + n * c->seconds_per_cycle;
            if (base_time > target)
                base_time = target;
            // The core sets its counter when it starts; setting it here keeps "now" right for
            // anything that asks before the slice starts.
            *c->cycle_counter = n;
            c->lost_cycles = 0;
            c->skipped_cycles = 0;
            return 1;
        }
        // Less than one cycle behind the target: nothing to run. The CPU is not left marked as
        // running, so "now" stays the scheduler's time.
        break;
    }
    running_cpu = nullptr;
    for (int i = 0; i < count; i++) {
        CpuTimeline &c = cpu_timeline[i];
        if (c.suspend_reasons != 0 && !c.held) {
            c.local_time = target;
            c.lost_cycles = 0;
        }
    }
    return 0;
}

int scheduler_next_slice(int *cpu, int *cycles)
{
    double target = timer_active_list ? sort_key(timer_active_list) : TIME_NEVER;
    if (scheduler_pick_cpu(cpu, cycles, target))
        return 1;

    // Nothing can run before the earliest timer: fire every timer due at that time.
    if (!timer_active_list)
        return 0;
    double t = sort_key(timer_active_list);
    if (t >= TIME_NEVER)
        return 0;
    while (timer_active_list && !(sort_key(timer_active_list) > t)) {
        TimerNode *node = timer_active_list;
        base_time = node->expire;
        firing_timer_rearmed = 0;
        firing_timer_released = 0;
        firing_timer = node;
        if (node->callback)
            node->callback(node->param);
        firing_timer = nullptr;
        if (firing_timer_rearmed || firing_timer_released)
            continue;
        list_unlink(node);
        if (node->period != 0.0) {
            node->start = node->expire;
            node->expire += node->period;
            list_insert(node);
        } else {
            free_push(node);
        }
    }
    last_picked_cpu = last_cpu;
    target = timer_active_list ? sort_key(timer_active_list) : TIME_NEVER;
    return scheduler_pick_cpu(cpu, cycles, target);
}

void scheduler_end_slice(int cpu, int cycles_run)
{
    if (cpu < 0 || cpu >= 8)
        return;
    CpuTimeline &c = cpu_timeline[cpu];
    if (c.suspend_reasons == 0) {
        c.local_time += (cycles_run - c.lost_cycles) * c.seconds_per_cycle;
        c.lost_cycles = 0;
    }
    if (c.local_time >= 1.0) {
        int count = (int)(last_cpu - cpu_timeline) + 1;
        for (int i = 0; i < count; i++)
            cpu_timeline[i].local_time -= 1.0;
        for (TimerNode *t = timer_active_list; t; t = t->next) {
            t->start -= 1.0;
            t->expire -= 1.0;
        }
        time_offset += 1.0;
    }
    base_time = c.local_time;
    running_cpu = nullptr;
}

void scheduler_set_suspend(int cpu, int on, u32 reasons)
{
    if (!valid_cpu(cpu))
        return;
    CpuTimeline &c = cpu_timeline[cpu];
    u32 old_reasons = c.suspend_reasons;
    int old_held = c.held;
    double now = current_time();
    if (on)
        c.suspend_reasons |= reasons;
    else
        c.suspend_reasons &= ~reasons;
    c.held = 0;

    if (&c == running_cpu && old_reasons == 0 && c.suspend_reasons != 0) {
        base_time = c.local_time = now;
        c.lost_cycles = 0;
        int left = *c.cycle_counter;
        if (left > 0)
            remove_cycles(c, left);
    } else if (old_reasons != 0 && c.suspend_reasons == 0 && !old_held) {
        if (now > c.local_time)
            c.local_time = now;
        c.lost_cycles = 0;
    }
}

void scheduler_set_hold(int cpu, int on, u32 reasons)
{
    if (!valid_cpu(cpu))
        return;
    scheduler_set_suspend(cpu, on, reasons);
    if (on)
        cpu_timeline[cpu].held = 1;
}

int scheduler_is_suspended(int cpu, u32 reasons)
{
    if (!valid_cpu(cpu))
        return 0;
    return (cpu_timeline[cpu].suspend_reasons & reasons) && !cpu_timeline[cpu].held;
}

int scheduler_is_held(int cpu, u32 reasons)
{
    if (!valid_cpu(cpu))
        return 0;
    return (cpu_timeline[cpu].suspend_reasons & reasons) && cpu_timeline[cpu].held;
}

void scheduler_suspend_until_trigger(int cpu, int trigger)
{
    if (!valid_cpu(cpu))
        return;
    scheduler_set_suspend(cpu, 1, SUSPEND_TRIGGER);
    cpu_timeline[cpu].trigger = trigger;
}

void scheduler_hold_until_trigger(int cpu, int trigger)
{
    if (!valid_cpu(cpu))
        return;
    scheduler_set_hold(cpu, 1, SUSPEND_TRIGGER);
    cpu_timeline[cpu].trigger = trigger;
}

void scheduler_fire_trigger(int trigger)
{
    if (running_cpu) {
        int left = *running_cpu->cycle_counter;
        if (left > 0) {
            running_cpu->lost_cycles += left;
            remove_cycles(*running_cpu, left);
        }
    }
    int count = (int)(last_cpu - cpu_timeline) + 1;
    for (int i = 0; i < count && i < cpu_total; i++) {
        CpuTimeline &c = cpu_timeline[i];
        if (c.suspend_reasons != 0 && c.trigger == trigger) {
            scheduler_set_suspend(i, 0, SUSPEND_TRIGGER);
            c.trigger = 0;
        }
    }
}

double scheduler_clock_scale(int cpu)
{
    if (cpu < 0 || cpu >= 8)
        return 1.0;
    return cpu_timeline[cpu].clock_scale;
}

void scheduler_set_clock_scale(int cpu, double factor)
{
    if (!valid_cpu(cpu))
        return;
    CpuTimeline &c = cpu_timeline[cpu];
    c.clock_scale = factor;
    int clock = Machine && Machine->config ? Machine->config->cpus[cpu].clock : 0;
    c.cycles_per_second = clock * factor;
    c.seconds_per_cycle = c.cycles_per_second > 0.0 ? 1.0 / c.cycles_per_second : 0.0;
    cpu_cycles_per_second[cpu] = c.cycles_per_second;
    cpu_seconds_per_cycle[cpu] = c.seconds_per_cycle;
}

int scheduler_running_cpu(void)
{
    return running_cpu ? running_cpu->index : -1;
}
