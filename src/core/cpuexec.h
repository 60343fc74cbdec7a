// Internals of the run loop and frame timing, for the CPU interface and the tests.
// The public operations are declared in cpuintrf.h.
#pragma once
#include "core/cpuintrf.h"

// Frame timing (seconds).
extern TimerNode *timeslice_timer;
extern double timeslice_period;
extern TimerNode *refresh_timer;
extern double refresh_period, refresh_rate;
extern double scanline_period, scanline_rate;
extern int vblank_multiplier;
extern double vblank_period;
extern TimerNode *vblank_timer;
extern TimerNode *vblank_end_timer;     // the pending end-of-vblank timer, or null
extern int vblank_pulses_left;
extern int vblank_active;
extern int frame_counter;

// Run-loop requests.
extern int quit_requested;
extern int reset_requested;
extern int state_request_kind;          // 0 none, 1 save, 2 load
extern char state_request_slot;
extern int suspend_for_counter, hold_for_counter;

// Forgets the frame timers' handles and any earlier stop (cpu_setup: a new machine, the pool has
// just been cleared).
void frame_timers_forget(void);
// Releases and re-creates every frame timer; 0 on success, 1 when the pool ran out (logged; the
// machine is then stopped).
int frame_timers_setup(void);
void vblank_state_reset(void);
// One reset pass of the run loop (steps of a machine reset); 0 on success, 1 when the machine
// cannot run (timer pool exhausted).
int machine_reset_pass(void);
// One inner pass: pending state request, then one slice or timer firing. Returns 1 when the
// loop should stop (quit), 0 otherwise.
int run_loop_pass(void);
// Carries out a pending state save or load now.
void state_request_process(void);
// The quit path of the run loop: cores' exit, contexts freed, CPU count 0.
void cpu_run_loop_finish(void);

// Timer callbacks.
void timeslice_tick(int param);
void first_vblank_tick(int param);
void vblank_tick(int param);
void vblank_end_tick(int param);
void timed_interrupt_tick(int cpu);
void trigger_tick(int param);
