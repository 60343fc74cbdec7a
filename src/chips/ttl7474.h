// D flip-flops with asynchronous preset and clear (a TTL 7474's truth table, including both
// outputs high while preset and clear are asserted together), for boards' glue logic. Up to
// four, indices 0 to 3.
//
// A driver configures each flip-flop with the routine it wants called whenever an output
// changes, feeds the inputs through dflipflop_set_inputs and reads the outputs back. An index
// out of range, or not configured, reads 0 and ignores its inputs.
#pragma once

#define DFLIPFLOP_MAX 4

struct DFlipFlopInterface {
    void (*on_output_change)(void);     // required
};

// Inputs: clear 0, preset 0, clock 1, d 1; both outputs -1 (not yet known). A null interface or
// routine leaves the flip-flop unconfigured.
void dflipflop_configure(int index, const DFlipFlopInterface *intf);
// Any argument of -1 leaves that input as it is; non-zero preset and clear are asserted.
void dflipflop_set_inputs(int index, int clear, int preset, int clock, int d);
int dflipflop_read_q(int index);
int dflipflop_read_q_inverted(int index);
