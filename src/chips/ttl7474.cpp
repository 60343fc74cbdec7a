// D flip-flop (TTL 7474).
#include "chips/ttl7474.h"

namespace {

// One slot per flip-flop, zero at start. A slot counts as configured once on_output_change is
// non-null, so there is no separate flag.
struct DFlipFlopState {
    void (*on_output_change)(void);
    int clear;
    int preset;
    int clock;
    int d;
    int output;             // -1 = not yet known
    int output_inverted;
};

DFlipFlopState flipflops[DFLIPFLOP_MAX];

DFlipFlopState *configured(int index)
{
    if (index < 0 || index >= DFLIPFLOP_MAX || !flipflops[index].on_output_change)
        return nullptr;
    return &flipflops[index];
}

}  // namespace

void dflipflop_configure(int index, const DFlipFlopInterface *intf)
{
    if (index < 0 || index >= DFLIPFLOP_MAX)
        return;
    DFlipFlopState &f = flipflops[index];
    // Clearing the slot first means a null interface or routine also switches off a flip-flop
    // configured earlier.
    f = DFlipFlopState{};
    if (!intf || !intf->on_output_change)
        return;
    // The routine is copied, so the caller's record need not outlive this call.
    f.on_output_change = intf->on_output_change;
    f.clock = 1;
    f.d = 1;
    f.output = -1;
    f.output_inverted = -1;
}

void dflipflop_set_inputs(int index, int clear, int preset, int clock, int d)
{
    DFlipFlopState *f = configured(index);
    if (!f)
        return;
    if (clear != -1)
        f->clear = clear;
    if (preset != -1)
        f->preset = preset;
    // D is stored before the edge test, so a call that raises the clock and changes D latches the
    // new D.
    if (d != -1)
        f->d = d;

    int output = f->output;
    int inverted = f->output_inverted;
    if (f->preset && !f->clear) {
        output = 1;
        inverted = 0;
    } else if (f->clear && !f->preset) {
        output = 0;
        inverted = 1;
    } else if (f->preset && f->clear) {
        output = 1;
        // Neither input wins: both outputs stay high until a later call selects another case.
        inverted = 1;
    } else if (clock != -1 && f->clock == 0 && clock != 0) {
        // Clock 0 followed by clock 1 with D 1 gives Q 1 and inverted Q 0; repeating clock 1 does
        // nothing.
        output = f->d ? 1 : 0;
        inverted = f->d ? 0 : 1;
    }
    // The clock is stored also while preset or clear is asserted: an edge counts only when it
    // rises while neither is.
    if (clock != -1)
        f->clock = clock;

    if (output != f->output || inverted != f->output_inverted) {
        f->output = output;
        f->output_inverted = inverted;
        // The new outputs are stored first, so the routine can read them back. The first known
        // result differs from -1 and is reported too.
        f->on_output_change();
    }
}

int dflipflop_read_q(int index)
{
    DFlipFlopState *f = configured(index);
    return f ? f->output : 0;
}

int dflipflop_read_q_inverted(int index)
{
    DFlipFlopState *f = configured(index);
    return f ? f->output_inverted : 0;
}
