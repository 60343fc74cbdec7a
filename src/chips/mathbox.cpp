// Math box.
#include "chips/mathbox.h"

#include "oslayer/osdepend.h"

namespace {

// R0-R9, RA-RF: signed 16-bit, wrapping.
s16 reg[16];
// Holds the value of the last command for the two read handlers. Command 0x1F and offsets above 31
// leave it as it was.
u16 result;

enum { RA = 10, RB, RC, RD, RE, RF };

s16 w(s32 value) { return (s16)(u16)(u32)value; }
u16 hi(s32 product) { return (u16)((u32)product >> 16); }
// Drops bit 0 so that two low words can be added with their carry landing in bit 15. With two
// products of 0x18000, the halves 0x4000 + 0x4000 give 0x8000, so 1 is added to the high sum 1 +
// 1, making 3, the high word of 0x30000.
u16 half(s32 product) { return (u16)(((u32)product & 0xFFFF) >> 1); }
// -32768 has no positive counterpart in 16 bits, so it wraps back to -32768.
s16 absolute(s16 v) { return v < 0 ? w(-(s32)v) : v; }

void load_low(int r, u32 data) { reg[r] = w((reg[r] & 0xFF00) | (data & 0xFF)); }
void load_high(int r, u32 data) { reg[r] = w((reg[r] & 0x00FF) | ((data & 0xFF) << 8)); }

// Signed restoring division of the 32-bit dividend (high, low) by R7, R6 + 1 steps.
u16 step_c(s16 high, s16 low)
{
    reg[RC] = low;
    // Bit 15 of the XOR is set when divisor and dividend differ in sign; the loop works on
    // magnitudes and the last line applies this sign.
    reg[RE] = w(reg[7] ^ high);
    reg[RD] = high;
    s16 q;
    if (high >= 0) {
        q = low;
    } else {
        q = w(-(s32)low);
        // A zero low word leaves the high word only inverted.
        reg[RD] = (low >= 1) ? w(-(s32)high) : w(~high);
    }
    reg[RC] = absolute(reg[7]);
    reg[RF] = reg[6];
    // q serves two purposes: dividend bits leave at the top while quotient bits enter at the
    // bottom. With high 0x2000, low 0, R7 0x4000 and R6 15, the second of the 16 steps sets a bit
    // that 14 more shifts move to 0x4000. The loop counts in RF, so R6 survives, but RF ends
    // negative.
    do {
        reg[RD] = w(reg[RD] - reg[RC]);
        int k = ((u16)q >> 15) & 1;
        q = w((u16)q << 1);
        if (reg[RD] >= 0)
            q = w(q + 1);
        else
            reg[RD] = w(reg[RD] + reg[RC]);
        // k is the dividend bit taken from q before its shift; it becomes the new lowest bit of
        // the remainder.
        reg[RD] = w(((u16)reg[RD] << 1) + k);
        reg[RF] = w(reg[RF] - 1);
    } while (reg[RF] >= 0);
    return (u16)(reg[RE] >= 0 ? q : w(-(s32)q));
}

// Second component of the rotation; goes on into the division unless RF is negative.
u16 step_b()
{
    s32 p = (s32)reg[1] * reg[4];
    s32 s = (s32)reg[0] * reg[5];
    reg[8] = w(hi(p) + hi(s));
    reg[RC] = w(half(s));
    reg[9] = w(half(p) + (u16)reg[RC]);
    if ((u16)reg[9] & 0x8000)
        reg[8] = w(reg[8] + 1);
    // Shifts out the carry bit already added to R8 and puts the low word back in its normal
    // position.
    reg[9] = w((u16)reg[9] << 1);
    if (reg[RF] < 0)
        return (u16)reg[8];
    reg[8] = w(reg[8] + reg[3]);
    reg[9] = w(reg[9] & 0xFF00);
    // The divisor is R7, so a full run needs step A's value there first.
    return step_c(reg[8], reg[9]);
}

// First component of the rotation; goes on into step B unless RF is negative.
u16 step_a()
{
    s32 p = (s32)reg[0] * reg[4];
    // Negated in 32 bits, so an R1 of -32768 becomes 32768 instead of wrapping.
    s32 s = (-(s32)reg[1]) * reg[5];
    reg[7] = w(hi(p) + hi(s));
    reg[RE] = w(half(p));
    reg[RC] = w(half(s));
    if (((u16)reg[RE] + (u16)reg[RC]) & 0x8000)
        reg[7] = w(reg[7] + 1);
    if (reg[RF] < 0)
        return (u16)reg[7];
    reg[7] = w(reg[7] + reg[2]);
    return step_b();
}

// Bisection between (R4, R5) and (R7, R8), R6 + 1 steps.
u16 step_d()
{
    s16 rb = reg[RB];
    do {
        reg[RE] = w(((s32)reg[4] + reg[7]) >> 1);
        reg[RF] = w(((s32)reg[5] + reg[8]) >> 1);
        // The midpoint replaces the (R7, R8) end when its first coordinate exceeds RB and its
        // second lies from -RE up to, but not including, RE. Otherwise it replaces the (R4, R5)
        // end.
        if (rb < reg[RE] && reg[RF] < reg[RE] && (s32)reg[RE] + reg[RF] >= 0) {
            reg[7] = reg[RE];
            reg[8] = reg[RF];
        } else {
            reg[4] = reg[RE];
            reg[5] = reg[RF];
        }
        // Counts in R6 itself, which ends negative, so R6 must be loaded again before another
        // bisection or division.
        reg[6] = w(reg[6] - 1);
    } while (reg[6] >= 0);
    return (u16)reg[8];
}

// The larger of R2, R3 plus a quarter and an eighth of the smaller.
u16 step_e()
{
    if (reg[3] >= reg[2]) {
        reg[RC] = reg[2];
        reg[RD] = reg[3];
    } else {
        reg[RD] = reg[2];
        reg[RC] = reg[3];
    }
    // For R2 = 300 and R3 = 400, v is 75 and RC is 37, giving 512 where the exact distance is 500.
    s16 v = w(reg[RC] >> 2);
    reg[RC] = w(v >> 1);
    reg[RD] = w(reg[RD] + v + reg[RC]);
    return (u16)reg[RD];
}

}  // namespace

void math_box_command_write(u32 offset, u32 data)
{
    if (offset > 31)
        return;
    switch (offset) {
    case 0x00: load_low(0, data); result = (u16)reg[0]; break;
    case 0x01: load_high(0, data); result = (u16)reg[0]; break;
    case 0x02: load_low(1, data); result = (u16)reg[1]; break;
    case 0x03: load_high(1, data); result = (u16)reg[1]; break;
    case 0x04: load_low(2, data); result = (u16)reg[2]; break;
    case 0x05: load_high(2, data); result = (u16)reg[2]; break;
    case 0x06: load_low(3, data); result = (u16)reg[3]; break;
    case 0x07: load_high(3, data); result = (u16)reg[3]; break;
    case 0x08: load_low(4, data); result = (u16)reg[4]; break;
    case 0x09: load_high(4, data); result = (u16)reg[4]; break;
    case 0x0A: load_low(5, data); result = (u16)reg[5]; break;
    // Makes R4 and R5 relative to (R2, R3) in place, then rotates. RF = -1 stops after the first
    // component; command 0x12 then returns the second one.
    case 0x0B:
        load_high(5, data);
        reg[4] = w(reg[4] - reg[2]);
        reg[5] = w(reg[5] - reg[3]);
        reg[RF] = -1;
        result = step_a();
        break;
    // Replaces the whole register, so the step count starts between 0 and 255.
    case 0x0C: reg[6] = (s16)(data & 0xFF); result = (u16)reg[6]; break;
    case 0x0D: load_low(RA, data); result = (u16)reg[RA]; break;
    case 0x0E: load_high(RA, data); result = (u16)reg[RA]; break;
    case 0x0F: load_low(RB, data); result = (u16)reg[RB]; break;
    case 0x10: load_high(RB, data); result = (u16)reg[RB]; break;
    // RF = 0 lets the rotation run on through step B into the division.
    case 0x11:
        load_high(5, data);
        reg[RF] = 0;
        result = step_a();
        break;
    case 0x12: result = step_b(); break;
    case 0x13: result = step_c(reg[8], reg[9]); break;
    case 0x14: result = step_c(reg[RB], reg[RA]); break;
    case 0x15: load_low(7, data); result = (u16)reg[7]; break;
    case 0x16: load_high(7, data); result = (u16)reg[7]; break;
    case 0x17: result = (u16)reg[7]; break;
    case 0x18: result = (u16)reg[9]; break;
    case 0x19: result = (u16)reg[8]; break;
    case 0x1A: load_low(8, data); result = (u16)reg[8]; break;
    case 0x1B: load_high(8, data); result = (u16)reg[8]; break;
    case 0x1C:
        load_high(5, data);
        result = step_d();
        break;
    // Overwrites R2 and R3 with the absolute differences from R0 and R1, so the original point
    // must be loaded again before another estimate.
    case 0x1D:
        load_high(3, data);
        reg[2] = absolute(w(reg[2] - reg[0]));
        reg[3] = absolute(w(reg[3] - reg[1]));
        result = step_e();
        break;
    case 0x1E: result = step_e(); break;
    default:
        error_log_printf("math box function 0x1f\n");
        break;
    }
}

int math_box_status_read(u32) { return 0; }
int math_box_result_lo_read(u32) { return result & 0xFF; }
int math_box_result_hi_read(u32) { return result >> 8; }
