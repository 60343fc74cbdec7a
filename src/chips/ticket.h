// Ticket dispenser: the game runs the motor through bit 7 of a control write and watches bit 7 of
// a status byte that pulses once per ticket. While the motor runs, the status toggles every
// period; each ticket dispensed lights LED 2 and advances dispensed_tickets.
#pragma once
#include "core/types.h"

// Tickets dispensed, for the bookkeeping page; the game's configuration file keeps it from run
// to run (after the four coin counters, 32 bits big-endian). Set-up leaves it alone.
extern u32 dispensed_tickets;

// period_ms: milliseconds between two status toggles; motor_on_high: the motor runs while bit 7
// of the control byte is set (else while it is clear); status_active_high: the status reads
// bit 7 set while a ticket is being dispensed (else clear).
void tickets_setup(int period_ms, int motor_on_high, int status_active_high);

// Memory handlers.
int tickets_status_read(u32 offset);
void tickets_control_write(u32 offset, u32 data);

// The callback of the dispenser's timer.
void tickets_dispense_tick(int param);
