// Analog input: once per frame each analog port moves by the player's mouse, keys and analog
// joystick, with sensitivity, key delta, reversal, auto-centring and range limits; a read during
// the frame hands out the value between the previous and the current one by how far the frame
// has run.
#include <cmath>

#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "input/input.h"
#include "oslayer/osdepend.h"

s32 analog_current[MAX_INPUT_PORTS];
s32 analog_previous[MAX_INPUT_PORTS];
u8 analog_reset[MAX_INPUT_PORTS];

namespace {

// Players 1-4, at indexes 0-3 (the OS layer numbers them alike).
int mouse_delta_x[4], mouse_delta_y[4];
int stick_x[4], stick_y[4];
int stick_previous_x[4], stick_previous_y[4];

// Unclipped values (dials, trackballs) are a running count of which the game sees the low bits;
// far from 0 the count is moved back by this many internal units, which leaves every port bit
// as it was, so the arithmetic never overflows however long the control turns.
constexpr s64 kWrapPeriod = 100 * 65536;
constexpr s64 kWrapLimit = 1 << 30;

int sensitivity_of(const InputPort *parameters) {
    const int s = static_cast<int>(IPF_SENSITIVITY(parameters->type));
    return s > 0 ? s : 1;   // never divide by 0
}

// v x s / 100, rounded half away from zero.
s64 scale_rounded(s64 v, int s) {
    const s64 magnitude = ((v < 0 ? -v : v) * s + 50) / 100;
    return v < 0 ? -magnitude : magnitude;
}

struct AnalogKind {
    bool y_axis, stick_like, clipped;
};

bool analog_kind(u32 type, AnalogKind *kind) {
    switch (type & IPF_MASK_TYPE) {
    case IPT_PADDLE: *kind = {false, true, true}; return true;
    case IPT_PADDLE_V: *kind = {true, true, true}; return true;
    case IPT_DIAL: *kind = {false, false, false}; return true;
    case IPT_DIAL_V: *kind = {true, false, false}; return true;
    case IPT_TRACKBALL_X: *kind = {false, false, false}; return true;
    case IPT_TRACKBALL_Y: *kind = {true, false, false}; return true;
    case IPT_AD_STICK_X: *kind = {false, true, true}; return true;
    case IPT_AD_STICK_Y: *kind = {true, true, true}; return true;
    case IPT_PEDAL: *kind = {true, false, true}; return true;
    default: *kind = {false, false, false}; return false;
    }
}

}  // namespace

void analog_read_devices(void) {
    for (int player = 0; player < 4; player++) {
        stick_previous_x[player] = stick_x[player];
        stick_previous_y[player] = stick_y[player];
        osd_read_mouse_deltas(player, &mouse_delta_x[player], &mouse_delta_y[player]);
        osd_read_analog_joystick(player, &stick_x[player], &stick_y[player]);
    }
}

void update_analog_port(int port) {
    if (port < 0 || port >= MAX_INPUT_PORTS || !analog_entries[port]) return;
    const InputPort *a = analog_entries[port];
    const InputPort *b = a + 1;
    if ((a->type & IPF_CHEAT_ONLY) && !core_options.cheat) return;

    const InputCode *dec = input_port_active_sequence(a);
    const InputCode *inc = input_port_active_sequence(b);
    AnalogKind kind;
    if (!analog_kind(a->type, &kind))
        error_log_printf("Oops, polling non analog device in update_analog_port()????\n");

    const int s = sensitivity_of(b);
    const s64 k = IPF_DELTA(b->type);
    s64 minimum = b->mask;
    const s64 maximum = b->default_value;
    const s64 d0 = static_cast<s64>(a->default_value) * 100 / s;
    if (minimum > maximum) minimum -= a->mask > 0xff ? 0x10000 : 0x100;   // a signed range

    analog_previous[port] = analog_current[port];
    if ((a->type & IPF_AUTO_CENTRE) && !kind.stick_like) analog_current[port] = static_cast<s32>(d0);
    s64 cur = analog_current[port];

    const int player = static_cast<int>((a->type & IPF_PLAYER_MASK) >> 16);
    s64 delta = kind.y_axis ? mouse_delta_y[player] : mouse_delta_x[player];
    if (sequence_is_down(dec)) delta -= k;
    if ((a->type & IPF_MASK_TYPE) == IPT_PEDAL) {
        if (delta == 0 && inc[0] == KEYCODE_Y) delta = k;   // the auto release springs back
        delta = -delta;
    } else if (sequence_is_down(inc)) {
        delta += k;
    }
    if (a->type & IPF_REVERSED) delta = -delta;

    if (kind.stick_like) {
        if (delta == 0 && (a->type & IPF_AUTO_CENTRE)) {
            if (cur > d0) delta = -100 / s;
            if (cur < d0) delta = 100 / s;
        }
        int n = kind.y_axis ? stick_y[player] : stick_x[player];
        const int o = kind.y_axis ? stick_previous_y[player] : stick_previous_x[player];
        if (n != 0 || o != 0) {
            delta = 0;
            if (a->type & IPF_REVERSED) n = -n;
            const double scale = a->mask <= 0xff ? 1.0 / 128 : 1.0 / 32768;
            const double e = 100.0 / s;
            const double def = a->default_value;
            const double limit = n > 0 ? static_cast<double>(maximum) : static_cast<double>(minimum);
            const double position = std::pow((n > 0 ? n : -n) * scale, e);
            cur = static_cast<s64>(std::trunc((def + (limit - def) * position) * 100 / s));
        }
    }

    cur += delta;

    if (kind.clipped) {
        const s64 v = scale_rounded(cur, s);
        if (v < minimum)
            cur = minimum >= 0 ? (minimum * 100 + s / 2) / s : -(((-minimum) * 100 + s / 2) / s);
        if (v > maximum) cur = (maximum * 100 + s / 2) / s;
    } else if (cur > kWrapLimit || cur < -kWrapLimit) {
        const s64 shift = cur / kWrapPeriod * kWrapPeriod;
        cur -= shift;
        analog_previous[port] = static_cast<s32>(analog_previous[port] - shift);
    }
    analog_current[port] = static_cast<s32>(cur);
}

void analog_port_interpolate(int port) {
    if (port < 0 || port >= MAX_INPUT_PORTS || !analog_entries[port]) return;
    const InputPort *a = analog_entries[port];
    const int s = sensitivity_of(a + 1);
    const s64 previous = analog_previous[port], current = analog_current[port];
    const s64 part = current >= previous ? frame_position_scale(static_cast<int>(current - previous))
                                         : -frame_position_scale(static_cast<int>(previous - current));
    const s64 v = previous + part;
    port_values[port] = static_cast<u16>((port_values[port] & ~a->mask) | (scale_rounded(v, s) & a->mask));
    if (input_log_analog_hook) input_log_analog_hook(&port_values[port]);
}
