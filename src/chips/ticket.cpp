// Ticket dispenser.
#include "chips/ticket.h"

#include "chips/chiptimer.h"
#include "core/timer.h"
#include "core/run.h"

u32 dispensed_tickets;

namespace {

constexpr int ACTIVE_BIT = 0x80;
constexpr int TICKET_LED = 2;

int period_ms;
int motor_on_level;
int dispensed_level;
int not_dispensed_level;
int status;
int powered;
TimerNode *timer;       // the pending tick while powered; null otherwise

void start_tick() { timer = timer_start_once(period_ms * 0.001, 0, tickets_dispense_tick); }

}  // namespace

void tickets_setup(int period, int motor_on_high, int status_active_high)
{
    // A tick left pending by an earlier set-up would run a second chain beside the new one.
    chip_timer_release(timer, tickets_dispense_tick, 0);
    // Below a millisecond the chain would tick without letting emulated time pass.
    period_ms = period > 0 ? period : 1;
    motor_on_level = motor_on_high ? ACTIVE_BIT : 0;
    dispensed_level = status_active_high ? ACTIVE_BIT : 0;
    not_dispensed_level = dispensed_level ^ ACTIVE_BIT;
    status = not_dispensed_level;
    powered = 0;
    // dispensed_tickets is left alone: the configuration file has restored it by now.
}

int tickets_status_read(u32) { return status; }

void tickets_control_write(u32, u32 data)
{
    if ((int)(data & ACTIVE_BIT) == motor_on_level) {
        if (!powered) {
            start_tick();
            powered = 1;
            status = not_dispensed_level;
        }
    } else if (powered) {
        chip_timer_release(timer, tickets_dispense_tick, 0);
        led_set(TICKET_LED, 0);
        powered = 0;
    }
}

void tickets_dispense_tick(int)
{
    // The timer that fired goes back to the pool after this call.
    timer = nullptr;
    if (powered) {
        status ^= ACTIVE_BIT;
        start_tick();
    }
    if (status == dispensed_level) {
        led_set(TICKET_LED, 1);
        dispensed_tickets++;
    } else {
        led_set(TICKET_LED, 0);
    }
}
