// The run loop and the frame timing.
//
// Each outer pass of cpu_run_loop is one machine reset; the inner passes run one CPU slice or fire
// the due timers. Everything else that happens per frame is done by timer callbacks: the
// time-slice pulse, the vblank pulse (frame interrupts and the frame update), the end of the
// vertical blank (watchdog, frame counter, start of the next frame) and the timed interrupts.
//
// A frame starts at the end of a vertical blank (time 0 of refresh_timer); the visible scanlines
// take the first refresh_period - vblank_duration, and the vertical blank starts vblank_duration
// before the frame ends.
#include "core/cpuexec.h"

#include <cstdlib>

#include "romset/hiscore.h"
#include "input/input.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "ui/profiler.h"
#include "sound/sndintrf.h"
#include "core/state.h"
#include "core/run.h"

// These handles stay valid across resets: frame_timers_setup releases the old timers through them
// before it starts new ones, and frame_timers_forget nulls them when a new machine is set up.
TimerNode *timeslice_timer;
double timeslice_period;
// Used as a stopwatch, not an alarm: it is armed with TIME_NEVER and no callback, and its elapsed
// time is the position within the current frame. vblank_end_tick restarts it.
TimerNode *refresh_timer;
double refresh_period, refresh_rate;
double scanline_period, scanline_rate;
// Pulses of vblank_timer per frame, a common multiple of the CPUs' nonzero frame interrupt counts,
// so that each CPU's interrupts fall on whole pulses.
int vblank_multiplier;
double vblank_period;
TimerNode *vblank_timer;
TimerNode *vblank_end_timer;
int vblank_pulses_left;
int vblank_active;
int frame_counter;

int quit_requested;
int reset_requested;
int state_request_kind;
char state_request_slot;
// -1 means not armed, a positive value is the number of frames left. Only a positive value is
// counted down, so an unarmed watchdog cannot cause a reset.
int watchdog_counter = -1;
int suspend_for_counter, hold_for_counter;

// Ends of vertical blank started since the last reset carry this number; one from before a reset
// (a vertical blank longer than a frame leaves two pending, and only the later one is tracked in
// vblank_end_timer) is stale and does nothing.
static int vblank_end_generation;

// Set when the machine cannot go on (the timer pool ran out): the run loop then ends as on a quit.
static int machine_stop_requested;

static inline const MachineConfig *config(void) { return Machine->config; }

// Timer callbacks run with active_cpu at -1; the calls below then act on CPU 0 instead of indexing
// the arrays with -1.
static inline int current_cpu(void) { return active_cpu >= 0 ? active_cpu : 0; }

static void machine_stop(const char *what)
{
    // Only a flag is set, so the timer callback that failed still runs to its end; run_loop_pass
    // reports the stop when the current pass is over.
    error_log_printf("%s: the timer pool is exhausted, stopping the machine\n", what);
    machine_stop_requested = 1;
}

// ---- requests -----------------------------------------------------------------------------------

void machine_reset_request(void)
{
    hiscore_finish();
    // The flag is looked at between inner passes, so a slice that is running finishes first. The
    // next outer pass then does the reset and reads and arms the high score ranges again.
    reset_requested = 1;
}

// Holds one request at a time, a later one replacing it. The work waits for the start of the next
// run_loop_pass, when no CPU is active and the shared contexts hold the current registers.
void state_request_schedule(int kind, char slot)
{
    state_request_kind = kind;
    state_request_slot = slot;
}

void state_request_cancel(void) { state_request_kind = 0; }

// Makes a CPU current for saving or restoring. Its registers must be loaded before the PC is read
// for the opcode base, and active_cpu must be set before both. State tag 0 holds the data common
// to the machine, so CPU n uses tag n + 1.
static void state_cpu_select(int cpu)
{
    active_cpu = cpu;
    memory_select_cpu(cpu);
    const CpuRunState &run = cpu_run_state[cpu];
    if (run.context_shared)
        run.core->load_registers(run.context);
    if (run.core->change_opcode_base)
        run.core->change_opcode_base(active_cpu_pc_byte_address());
    state_save_select_tag(cpu + 1);
}

static void state_save_now(void)
{
    FakeFileHandle *file = state_slot_open(Machine->driver->name, state_request_slot, 1);
    if (!file)
        return;
    if (state_save_save_begin(file) != 0) {
        state_slot_close(file);
        return;
    }
    state_save_select_tag(0);
    state_save_store_tag();
    // Tag 0 first, then one tag per CPU; the file is written only after all of them have been
    // stored.
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        state_cpu_select(cpu);
        state_save_store_tag();
    }
    active_cpu = -1;
    state_save_select_tag(0);
    state_save_write_file();
    state_slot_close(file);
}

static void state_load_now(void)
{
    FakeFileHandle *file = state_slot_open(Machine->driver->name, state_request_slot, 0);
    if (!file)
        return;
    // A failed read ends here, before any tag has been restored.
    if (state_save_read_file(file) != 0) {
        state_slot_close(file);
        return;
    }
    state_save_select_tag(0);
    state_save_restore_tag();
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        state_cpu_select(cpu);
        state_save_restore_tag();
        const CpuRunState &run = cpu_run_state[cpu];
        // The restore changed the registers inside the core. Without copying them to the context,
        // the next slice would load the old registers over the restored ones.
        if (run.context_shared)
            run.core->save_registers(run.context);
    }
    active_cpu = -1;
    state_save_select_tag(0);
    state_save_drop_buffer();
    state_slot_close(file);
}

void state_request_process(void)
{
    if (state_request_kind == 1)
        state_save_now();
    else if (state_request_kind == 2)
        state_load_now();
    // Cleared whether or not the save or load worked, so a failed request is not tried again on
    // every pass.
    state_request_kind = 0;
}

// ---- watchdog -------------------------------------------------------------------------------------

static void watchdog_kick(void)
{
    if (watchdog_counter == -1)
        error_log_printf("watchdog armed\n");
    // Two seconds counted in frames, since vblank_end_tick takes one off per frame: 60 frames per
    // second give 120. Each kick starts the count afresh.
    watchdog_counter = (int)(config()->frame_rate * 2);
}

// The handlers ignore offset, data and mask: any access is a kick. The reads return all bits set
// for their width.
void watchdog_kick_w(u32, u32) { watchdog_kick(); }
int watchdog_kick_r(u32) { watchdog_kick(); return 0xFF; }
void watchdog_kick16_w(u32, u32, u32) { watchdog_kick(); }
int watchdog_kick16_r(u32, u32) { watchdog_kick(); return 0xFFFF; }

// ---- suspend, hold and triggers -----------------------------------------------------------------

void trigger_tick(int param) { scheduler_fire_trigger(param); }

// The trigger number travels as the timer's parameter, which trigger_tick hands to the scheduler.
void trigger_after(double seconds, int trigger) { timer_start_once(seconds, trigger, trigger_tick); }

void active_cpu_suspend_until_trigger(int trigger) { scheduler_suspend_until_trigger(current_cpu(), trigger); }
// Each CPU has its own interrupt trigger. It is fired when an NMI or IRQ line gets a nonzero state
// and when an internal interrupt is applied.
void active_cpu_suspend_until_interrupt(void) { active_cpu_suspend_until_trigger(TRIGGER_INTERRUPT + current_cpu()); }
void active_cpu_suspend_until_slice_end(void) { active_cpu_suspend_until_trigger(TRIGGER_SLICE_END); }

// Waits on a private trigger that a one-shot timer fires after `seconds`. Without a timer (the
// pool is exhausted, which is logged) nothing would ever wake the CPU: it does not wait then.
static void wait_for(double seconds, int trigger, void (*wait)(int cpu, int trigger))
{
    int cpu = current_cpu();
    // The wait is set up before the timer is started, so the fallback below finds this CPU already
    // waiting and ends the wait at once.
    wait(cpu, trigger);
    if (!timer_start_once(seconds, trigger, trigger_tick))
        scheduler_fire_trigger(trigger);
}

void active_cpu_suspend_for(double seconds)
{
    // The counter gives successive waits different trigger numbers, so the timer of one wait does
    // not wake a CPU in another. The numbers repeat after 256 waits.
    wait_for(seconds, suspend_for_counter + TRIGGER_SUSPEND_FOR, scheduler_suspend_until_trigger);
    suspend_for_counter = (suspend_for_counter + 1) & 0xFF;
}

// The hold calls use the same triggers as the suspend calls but another scheduler state;
// active_cpu_hold_for has its own trigger range and counter.
void active_cpu_hold_until_trigger(int trigger) { scheduler_hold_until_trigger(current_cpu(), trigger); }
void active_cpu_hold_until_interrupt(void) { active_cpu_hold_until_trigger(TRIGGER_INTERRUPT + current_cpu()); }
void active_cpu_hold_until_slice_end(void) { active_cpu_hold_until_trigger(TRIGGER_SLICE_END); }

void active_cpu_hold_for(double seconds)
{
    wait_for(seconds, hold_for_counter + TRIGGER_HOLD_FOR, scheduler_hold_until_trigger);
    hold_for_counter = (hold_for_counter + 1) & 0xFF;
}

// ---- time queries -----------------------------------------------------------------------------------

static inline double active_cps(void) { return cpu_cycles_per_second[current_cpu()]; }

int active_cpu_cycles_to_vblank_int(void)
{
    const CpuRunState &run = cpu_run_state[current_cpu()];
    // frame_interrupt_timer is a stopwatch restarted at each frame interrupt. With a period of
    // 1/60 s, 10 ms elapsed and 1,000,000 cycles per second, 6,666 cycles are left. An overdue
    // interrupt gives 0, not a negative count.
    double cycles = (run.frame_interrupt_period - timer_elapsed_time(run.frame_interrupt_timer)) * active_cps();
    return cycles > 0.0 ? (int)cycles : 0;
}

int active_cpu_cycles_to_frame_end(void)
{
    double cycles = (refresh_period - timer_elapsed_time(refresh_timer)) * active_cps();
    return cycles > 0.0 ? (int)cycles : 0;
}

int active_cpu_cycles_per_frame(void) { return (int)(refresh_period * active_cps()); }
int active_cpu_cycles_per_scanline(void) { return (int)(scanline_period * active_cps()); }
int active_cpu_cycles_since_frame_start(void) { return (int)(timer_elapsed_time(refresh_timer) * active_cps()); }
int active_cpu_frame_ints_left(void) { return cpu_run_state[current_cpu()].frame_interrupts_left; }

int frame_position_scale(int value)
{
    // Scales value by the part of the frame that has passed: halfway through, 200 gives 100 and
    // -200 gives -100. The limits below keep a frame that overruns from going beyond value, with
    // the comparison turned round for negative values.
    double r = timer_elapsed_time(refresh_timer) * value * refresh_rate;
    if (value >= 0)
        return (int)(r < value ? r : value);
    return (int)(r > value ? r : value);
}

int current_scanline(void) { return (int)(timer_elapsed_time(refresh_timer) * scanline_rate); }

double time_until_scanline(int line)
{
    double frame = 1.0 / config()->frame_rate;
    double now = scheduler_time_now();
    double t = timer_absolute_start(refresh_timer) + line * scanline_period;
    // A line already passed, or starting right now, is taken from the next frame.
    if (!(t > now))
        t += frame;
    double d = t - now;
    // Rounding can leave a line that has just been reached a tiny distance ahead. Counting that as
    // a whole frame keeps a caller that re-arms a timer for the same line from being called again
    // at once.
    return d < 1e-9 ? frame : d;
}

double scanline_duration(void) { return scanline_period; }

int beam_x_position(void)
{
    double e = timer_elapsed_time(refresh_timer);
    int line = (int)(e * scanline_rate);
    // The part of the current line that has passed, times the screen width: a quarter of the way
    // along a line of 320 gives 80.
    return (int)((e - line * scanline_period) * scanline_rate * config()->screen_width);
}

int in_vblank(void) { return vblank_active; }
int frame_number(void) { return frame_counter; }

// ---- frame timing ----------------------------------------------------------------------------------

void frame_timers_forget(void)
{
    machine_stop_requested = 0;
    // Nulled without timer_release, because the nodes went away with the pool; releasing them
    // later through these handles would hit timers that belong to someone else.
    timeslice_timer = refresh_timer = vblank_timer = vblank_end_timer = nullptr;
    for (int i = 0; i < MAX_CPU; i++) {
        cpu_run_state[i].frame_interrupt_timer = nullptr;
        cpu_run_state[i].timer_interrupt_timer = nullptr;
    }
}

// Takes the handle by reference so that it is null afterwards and a second setup cannot release
// the same node twice.
static void release(TimerNode *&timer)
{
    timer_release(timer);
    timer = nullptr;
}

int frame_timers_setup(void)
{
    const MachineConfig *cfg = config();
    release(timeslice_timer);
    release(refresh_timer);
    release(vblank_timer);
    // A reset in the middle of a vertical blank: its end belongs to the old frame.
    release(vblank_end_timer);
    vblank_end_generation = (vblank_end_generation + 1) & 0x7FFFFFFF;
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        release(cpu_run_state[cpu].frame_interrupt_timer);
        release(cpu_run_state[cpu].timer_interrupt_timer);
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative rates,
    // before anything is divided by the rate.
    if (!(cfg->frame_rate > 0.0f)) {
        error_log_printf("frame rate %f is not usable: the machine cannot run\n", cfg->frame_rate);
        machine_stop_requested = 1;
        return 1;
    }

    int slices = cfg->slices_per_frame > 1 ? cfg->slices_per_frame : 1;
    timeslice_period = 1.0 / (cfg->frame_rate * slices);
    timeslice_timer = timer_start_periodic(timeslice_period, 0, timeslice_tick);

    refresh_period = 1.0 / cfg->frame_rate;
    refresh_rate = 1.0 / refresh_period;
    refresh_timer = timer_start_once(TIME_NEVER, 0, nullptr);

    int visible_height = Machine->visible_area.max_y - Machine->visible_area.min_y + 1;
    int screen_height = cfg->screen_height > 0 ? cfg->screen_height : 1;
    if (visible_height <= 0)
        visible_height = screen_height;
    // With a vertical blank, the visible lines share what is left of the frame: at 60 frames per
    // second, 2500 us of blank and 224 lines, (16667 - 2500) / 224 is about 63.2 us. Without one,
    // the full screen height shares the whole frame.
    if (cfg->vblank_duration != 0)
        scanline_period = (refresh_period - cfg->vblank_duration * 1e-6) / visible_height;
    else
        scanline_period = refresh_period / screen_height;
    if (!(scanline_period > 0.0))   // a vertical blank as long as the frame
        scanline_period = refresh_period / screen_height;
    scanline_rate = 1.0 / scanline_period;

    int m = 1;
    for (int cpu = 0; cpu < cpu_total; cpu++)
        if (cfg->cpus[cpu].frame_interrupts > m)
            m = cfg->cpus[cpu].frame_interrupts;
    vblank_multiplier = m;
    // Steps through multiples of the largest count until every nonzero count divides it. Counts 4
    // and 6 start at 6, which 4 does not divide, and stop at 12; the CPUs then take an interrupt
    // every 3 and every 2 pulses.
    for (;;) {
        bool divides = true;
        for (int cpu = 0; cpu < cpu_total; cpu++) {
            int n = cfg->cpus[cpu].frame_interrupts;
            if (n > 0 && vblank_multiplier % n != 0)
                divides = false;
        }
        if (divides)
            break;
        vblank_multiplier += m;
    }
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        int n = cfg->cpus[cpu].frame_interrupts;
        CpuRunState &run = cpu_run_state[cpu];
        // A reload of -1 marks a CPU without frame interrupts, which vblank_tick tests for.
        run.vblank_countdown = run.vblank_reload = n > 0 ? vblank_multiplier / n : -1;
    }

    vblank_period = 1.0 / (vblank_multiplier * cfg->frame_rate);
    vblank_timer = timer_start_periodic(vblank_period, 0, vblank_tick);
    vblank_pulses_left = vblank_multiplier;

    bool ok = timeslice_timer && refresh_timer && vblank_timer;
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        const CpuConfig &c = cfg->cpus[cpu];
        CpuRunState &run = cpu_run_state[cpu];
        run.frame_interrupt_period = 1.0 / ((c.frame_interrupts > 1 ? c.frame_interrupts : 1) * cfg->frame_rate);
        run.frame_interrupt_timer = timer_start_once(TIME_NEVER, 0, nullptr);
        ok = ok && run.frame_interrupt_timer;
        // A negative rate is no rate: its period would make the timer fire without end.
        if (c.timer_interrupt_rate > 0) {
            // The rate has two meanings: below 50000 it is interrupts per second, so 250 gives 4
            // ms; from 50000 up it is the period in nanoseconds, so 100000 gives 0.1 ms.
            run.timer_interrupt_period = c.timer_interrupt_rate < 50000 ? 1.0 / c.timer_interrupt_rate
                                                                         : c.timer_interrupt_rate * 1e-9;
            run.timer_interrupt_timer = timer_start_periodic(run.timer_interrupt_period, cpu, timed_interrupt_tick);
            ok = ok && run.timer_interrupt_timer;
        }
    }

    release(vblank_timer);
    // Shifts the pulses so that the last one of the frame falls vblank_duration before its end.
    // Pulses that would fall before time 0 are only counted, with parameter -1. With 4 pulses at
    // 60 frames per second and 5000 us of blank, t is -833 us: one pulse is counted, and the other
    // three come at 3333, 7500 and 11667 us.
    double t = vblank_period - cfg->vblank_duration * 1e-6;
    while (t < 0) {
        vblank_tick(-1);
        t += vblank_period;
    }
    vblank_timer = timer_start_once(t, 0, first_vblank_tick);
    if (!ok || !vblank_timer) {
        machine_stop("frame timers");
        return 1;
    }
    return 0;
}

void first_vblank_tick(int param)
{
    // The one-shot has done its work of placing the first pulse; from here the periodic timer
    // keeps the spacing, and its handle replaces the one-shot's.
    vblank_timer = timer_start_periodic(vblank_period, param, vblank_tick);
    if (!vblank_timer)
        machine_stop("vblank pulse");
    vblank_tick(param);
}

static void frame_interrupts_left_reset(void)
{
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        CpuRunState &run = cpu_run_state[cpu];
        // Counts the interrupts still to come after the next one. With 4 per frame it starts at 3,
        // and the generator reads 3, 2, 1 and 0, as vblank_tick counts down after delivery. A
        // suspended CPU gets -1.
        run.frame_interrupts_left =
            scheduler_is_suspended(cpu, SUSPEND_ANY) ? -1 : config()->cpus[cpu].frame_interrupts - 1;
    }
}

static void run_frame_update(void)
{
    if (frame_update())
        quit_requested = 1;
}

// One pulse of the frame. A parameter of -1 moves the counters on without delivering interrupts,
// as frame_timers_setup needs for pulses before the frame starts.
void vblank_tick(int param)
{
    const MachineConfig *cfg = config();
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        CpuRunState &run = cpu_run_state[cpu];
        if (run.vblank_reload != -1) {
            if (--run.vblank_countdown <= 0) {
                if (param != -1) {
                    if (cfg->cpus[cpu].frame_interrupt)
                        cpu_deliver_interrupt(cpu, cfg->cpus[cpu].frame_interrupt, 0);
                    // A CPU suspended at the start of the frame keeps reading -1.
                    if (run.frame_interrupts_left >= 0)
                        run.frame_interrupts_left--;
                }
                run.vblank_countdown = run.vblank_reload;
                timer_rearm(run.frame_interrupt_timer, TIME_NEVER);
            }
        } else if (vblank_pulses_left == 1) {
            // A CPU without frame interrupts has its stopwatch restarted once per frame, on the
            // last pulse, so its cycles to the vblank interrupt count towards the start of the
            // blank.
            timer_rearm(run.frame_interrupt_timer, TIME_NEVER);
        }
    }

    // The last pulse is the start of the vertical blank. The picture is updated here unless the
    // driver asks for it after the blank, in which case vblank_end_tick does it. The interrupt
    // counts are reset after the loop above, so they belong to the next frame.
    if (--vblank_pulses_left <= 0) {
        if (!(cfg->video_flags & VF_UPDATE_AFTER_VBLANK))
            run_frame_update();
        vblank_end_timer = timer_start_once(cfg->vblank_duration * 1e-6, vblank_end_generation, vblank_end_tick);
        if (!vblank_end_timer)
            machine_stop("end of vblank");
        vblank_active = 1;
        hiscore_poll();
        input_ports_frame_update();
        frame_interrupts_left_reset();
        vblank_pulses_left = vblank_multiplier;
    }
}

void vblank_end_tick(int param)
{
    if (param != vblank_end_generation)
        return;
    // This timer (or an earlier one of the same frames) is firing and goes back to the pool
    // afterwards: the handle must not outlive it.
    vblank_end_timer = nullptr;
    if (config()->video_flags & VF_UPDATE_AFTER_VBLANK)
        run_frame_update();
    vblank_active = 0;
    input_ports_end_of_vblank();
    if (watchdog_counter > 0 && --watchdog_counter == 0) {
        error_log_printf("reset caused by the watchdog\n");
        hiscore_finish();
        reset_requested = 1;
    }
    frame_counter++;
    // Time 0 of the next frame: the scanline, beam and frame position queries measure from here.
    timer_rearm(refresh_timer, TIME_NEVER);
}

// Does the input and counter work of a vertical blank for the first frame after a reset. It must
// follow the suspend settings in machine_reset_pass, which decide whether a count starts at -1.
void vblank_state_reset(void)
{
    hiscore_poll();
    input_ports_frame_update();
    frame_interrupts_left_reset();
}

void timeslice_tick(int) { scheduler_fire_trigger(TRIGGER_SLICE_END); }

void timed_interrupt_tick(int cpu)
{
    // The timer's parameter is the CPU number. The 0 passed on is a placeholder, since the
    // generator's result replaces it.
    if (cpu >= 0 && cpu < cpu_total && config()->cpus[cpu].timer_interrupt)
        cpu_deliver_interrupt(cpu, config()->cpus[cpu].timer_interrupt, 0);
}

// ---- the run loop -----------------------------------------------------------------------------------

int machine_reset_pass(void)
{
    const MachineConfig *cfg = config();
    hiscore_read_ranges(Machine->driver ? Machine->driver->name : "");
    hiscore_arm();
    if (frame_timers_setup() != 0)
        return 1;
    // A reset disarms the watchdog; it stays off until the game's first kick.
    watchdog_counter = -1;
    sound_system_reset();
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        // With sound off, a CPU marked as audio is kept disabled. Every other CPU is freed from
        // all its suspend reasons, including a halt or reset line left asserted.
        if ((cfg->cpus[cpu].cpu_type & CPU_FLAG_AUDIO) && Machine->sample_rate == 0)
            scheduler_set_suspend(cpu, 1, SUSPEND_DISABLED);
        else
            scheduler_set_suspend(cpu, 0, SUSPEND_ANY);
    }
    reset_requested = 0;
    vblank_active = 0;
    error_log_printf("Machine reset\n");
    // Set before the driver's reset hook so that the hook can replace the defaults; the hook in
    // turn runs before the cores are reset.
    for (int cpu = 0; cpu < MAX_CPU; cpu++) {
        cpu_irq_enable[cpu] = 1;
        cpu_irq_vector[cpu] = 0xFF;
        driver_irq_ack_hooks[cpu] = nullptr;
    }
    if (cfg->on_machine_reset)
        cfg->on_machine_reset();
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        CpuRunState &run = cpu_run_state[cpu];
        memory_select_cpu(cpu);
        // A shared core holds one set of registers, so each CPU is loaded, reset and stored before
        // the next one takes its place.
        if (run.context_shared)
            run.core->load_registers(run.context);
        active_cpu = cpu;
        run.core->reset_core(cfg->cpus[cpu].reset_argument);
        run.core->install_irq_ack(cpu_irq_ack_callbacks[cpu]);
        if (run.context_shared)
            run.core->save_registers(run.context);
        run.cycles_before_slice = 0;
    }
    active_cpu = -1;
    vblank_state_reset();
    frame_counter = 0;
    state_save_reset_noop();
    quit_requested = 0;
    return machine_stop_requested;
}

int run_loop_pass(void)
{
    if (state_request_kind != 0)
        state_request_process();

    int cpu;
    // A true result gives a CPU and its number of cycles to run; otherwise the pass has no slice
    // to execute.
    if (scheduler_next_slice(&cpu, &slice_cycles)) {
        CpuRunState &run = cpu_run_state[cpu];
        active_cpu = cpu;
        memory_select_cpu(cpu);
        if (run.context_shared)
            run.core->load_registers(run.context);
        // Done after the registers are loaded, because the address comes from this CPU's PC. It
        // also covers a PC changed by a state load since the last slice.
        if (run.core->change_opcode_base)
            run.core->change_opcode_base(active_cpu_pc_byte_address());
        profiler_section(PROFILER_CPU1 + (cpu & 7));
        int ran = run.core->run_cycles(slice_cycles);
        profiler_section(PROFILER_END);
        // Cycles cut from the slice were never executed: they count neither as run nor as time.
        run.cycles_before_slice += ran - cpu_timeline[cpu].skipped_cycles;
        if (run.context_shared)
            run.core->save_registers(run.context);
        active_cpu = -1;
        scheduler_end_slice(cpu, ran);
    }
    return quit_requested || machine_stop_requested;
}

void cpu_run_loop_finish(void)
{
    hiscore_finish();
    for (int cpu = 0; cpu < cpu_total; cpu++) {
        CpuRunState &run = cpu_run_state[cpu];
        if (run.core && run.core->exit_core)
            run.core->exit_core();
        free(run.context);
        run.context = nullptr;
    }
    // With a count of 0, the by-number calls of the CPU interface treat every CPU as absent and no
    // longer touch the freed contexts.
    cpu_total = 0;
    active_cpu = -1;
}

void cpu_run_loop(void)
{
    machine_stop_requested = 0;
    for (;;) {
        if (machine_reset_pass() != 0)
            break;
        bool stop = false;
        // A reset request ends only the inner loop. If a quit or a stop comes in the same pass,
        // stop is set and wins over the reset.
        while (!reset_requested && !stop)
            stop = run_loop_pass() != 0;
        if (stop)
            break;
    }
    cpu_run_loop_finish();
}
