// Exhaustive 8-bit arithmetic: ADD, ADC, SUB, SBC, CMP (A and B, immediate) over every operand
// pair and carry, NEG (A and B) over every operand, and DAA over every A with every H and C,
// against condition codes from Motorola's Boolean definitions:
//   add:  H = a3.m3 + m3.!r3 + !r3.a3     C = a7.m7 + m7.!r7 + !r7.a7
//         V = a7.m7.!r7 + !a7.!m7.r7
//   sub:  C = !a7.m7 + m7.r7 + r7.!a7     V = a7.!m7.!r7 + !a7.m7.r7
//   neg:  V = (r == 80)                   C = (r != 0)
//   N = r7, Z = (r == 0). Subtraction leaves H alone; flags not defined here keep their value.
//   daa:  +06 when the low digit is above 9 or H; +60 when C, the high digit is above 9, or the
//         high digit is above 8 and the low above 9; C = old C or the carry of the addition;
//         V cleared, H kept.
#include <gtest/gtest.h>

#include <cstdio>

#include "m6809/harness.h"

using m6809test::Harness;

namespace {

constexpr u32 ORG = 0x1000;
constexpr u8 H = 0x20, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

inline int bit(u32 v, int n) { return (v >> n) & 1; }

enum Op { ADD, ADC, SUB, SBC, CMP };
struct OpRow { const char *name; Op op; u8 opcode_a, opcode_b; };
const OpRow ops[] = {
    {"ADD", ADD, 0x8B, 0xCB}, {"ADC", ADC, 0x89, 0xC9}, {"SUB", SUB, 0x80, 0xC0},
    {"SBC", SBC, 0x82, 0xC2}, {"CMP", CMP, 0x81, 0xC1},
};

// Expected accumulator and CC of one operation.
void expect_op(Op op, u32 a, u32 m, u32 cc_in, u32 &r_out, u32 &cc_out) {
    u32 c = cc_in & C;
    bool adds = op == ADD || op == ADC;
    bool with_carry = op == ADC || op == SBC;
    u32 r = adds ? (a + m + (with_carry ? c : 0)) & 0xFF : (a - m - (with_carry ? c : 0)) & 0xFF;
    int a7 = bit(a, 7), m7 = bit(m, 7), r7 = bit(r, 7);
    u32 cc = cc_in & ~(N | Z | V | C | (adds ? H : 0));
    if (adds) {
        int a3 = bit(a, 3), m3 = bit(m, 3), r3 = bit(r, 3);
        if ((a3 & m3) | (m3 & (r3 ^ 1)) | ((r3 ^ 1) & a3)) cc |= H;
        if ((a7 & m7 & (r7 ^ 1)) | ((a7 ^ 1) & (m7 ^ 1) & r7)) cc |= V;
        if ((a7 & m7) | (m7 & (r7 ^ 1)) | ((r7 ^ 1) & a7)) cc |= C;
    } else {
        if ((a7 & (m7 ^ 1) & (r7 ^ 1)) | ((a7 ^ 1) & m7 & r7)) cc |= V;
        if (((a7 ^ 1) & m7) | (m7 & r7) | (r7 & (a7 ^ 1))) cc |= C;
    }
    if (r7) cc |= N;
    if (r == 0) cc |= Z;
    r_out = op == CMP ? a : r;
    cc_out = cc;
}

// CC bits other than C for a case, varied so that unchanged flags are checked.
inline u32 other_bits(u32 a, u32 m) { return ((a * 7) ^ (m * 13) ^ (a >> 3)) & 0xFE; }

struct AluMachine : Harness {
    AluMachine() { reset_at(ORG); }
    // One instruction at ORG with the accumulators and CC given; returns the cycles.
    int exec(u32 a, u32 b, u32 cc) {
        m6809_context.d = (a << 8) | b;
        set(M6809_CC, cc);
        set(M6809_PC, ORG);
        return run(0);
    }
};

} // namespace

TEST(M6809AluExhaustive, AddSubtractCompareEveryOperandAndCarry) {
    AluMachine h;
    for (const OpRow &row : ops) {
        for (int use_b = 0; use_b < 2; use_b++) {
            long failures = 0;
            h.load(ORG, {use_b ? row.opcode_b : row.opcode_a, 0x00});
            for (u32 a = 0; a < 256; a++) {
                for (u32 m = 0; m < 256; m++) {
                    h.ram()[ORG + 1] = (u8)m;
                    for (u32 c = 0; c < 2; c++) {
                        u32 cc_in = other_bits(a, m) | c;
                        u32 want_r, want_cc;
                        expect_op(row.op, a, m, cc_in, want_r, want_cc);
                        u32 other = (a ^ 0x5A) & 0xFF;   // the other accumulator must not change
                        int cycles = use_b ? h.exec(other, a, cc_in) : h.exec(a, other, cc_in);
                        u32 got_r = use_b ? h.reg(M6809_B) : h.reg(M6809_A);
                        u32 got_other = use_b ? h.reg(M6809_A) : h.reg(M6809_B);
                        u32 got_cc = h.reg(M6809_CC);
                        if (got_r != want_r || got_cc != want_cc || got_other != other || cycles != 2 ||
                            h.pc() != ORG + 2) {
                            if (++failures <= 8)
                                ADD_FAILURE() << row.name << (use_b ? "B" : "A") << std::hex << " a=" << a
                                              << " m=" << m << " cc=" << cc_in << ": expected r=" << want_r
                                              << " cc=" << want_cc << ", got r=" << got_r << " cc=" << got_cc
                                              << " other=" << got_other << " cycles=" << std::dec << cycles;
                        }
                    }
                }
            }
            EXPECT_EQ(failures, 0) << row.name << (use_b ? "B" : "A");
        }
    }
}

TEST(M6809AluExhaustive, NegEveryOperand) {
    AluMachine h;
    for (int use_b = 0; use_b < 2; use_b++) {
        h.load(ORG, {(u8)(use_b ? 0x50 : 0x40)});
        for (u32 m = 0; m < 256; m++) {
            for (u32 c = 0; c < 2; c++) {
                u32 cc_in = other_bits(m, c) | c;
                u32 r = (0 - m) & 0xFF;
                u32 want_cc = cc_in & ~(N | Z | V | C);
                if (bit(r, 7)) want_cc |= N;
                if (r == 0) want_cc |= Z;
                if (r == 0x80) want_cc |= V;
                if (r != 0) want_cc |= C;
                int cycles = use_b ? h.exec(0x3C, m, cc_in) : h.exec(m, 0x3C, cc_in);
                SCOPED_TRACE(::testing::Message() << (use_b ? "NEGB" : "NEGA") << std::hex << " m=" << m
                                                  << " cc=" << cc_in);
                EXPECT_EQ(use_b ? h.reg(M6809_B) : h.reg(M6809_A), r);
                EXPECT_EQ(use_b ? h.reg(M6809_A) : h.reg(M6809_B), 0x3Cu);
                EXPECT_EQ(h.reg(M6809_CC), want_cc);
                EXPECT_EQ(cycles, 2);
            }
        }
    }
}

TEST(M6809AluExhaustive, DaaEveryAccumulatorHalfCarryAndCarry) {
    AluMachine h;
    h.load(ORG, {0x19});
    for (u32 a = 0; a < 256; a++) {
        for (u32 flags = 0; flags < 4; flags++) {
            u32 cc_in = (flags & 1 ? C : 0) | (flags & 2 ? H : 0) | (((a * 5) ^ flags) & 0xCE);
            u32 lo = a & 0x0F, hi = a >> 4;
            u32 correction = 0;
            if (lo > 9 || (cc_in & H)) correction |= 0x06;
            if ((cc_in & C) || hi > 9 || (hi > 8 && lo > 9)) correction |= 0x60;
            u32 sum = a + correction;
            u32 r = sum & 0xFF;
            u32 want_cc = cc_in & ~(N | Z | V);
            if (bit(r, 7)) want_cc |= N;
            if (r == 0) want_cc |= Z;
            if (sum > 0xFF) want_cc |= C;
            int cycles = h.exec(a, 0x77, cc_in);
            SCOPED_TRACE(::testing::Message() << "DAA" << std::hex << " a=" << a << " cc=" << cc_in);
            EXPECT_EQ(h.reg(M6809_A), r);
            EXPECT_EQ(h.reg(M6809_B), 0x77u);
            EXPECT_EQ(h.reg(M6809_CC), want_cc);
            EXPECT_EQ(cycles, 2);
        }
    }
}

// Decimal addition through ADDA and DAA gives the BCD sum of every pair of two-digit numbers.
TEST(M6809AluExhaustive, AddaDaaIsDecimalAddition) {
    AluMachine h;
    h.load(ORG, {0x8B, 0x00, 0x19});
    for (u32 x = 0; x < 100; x++) {
        for (u32 y = 0; y < 100; y++) {
            u32 bx = (x / 10) << 4 | (x % 10), by = (y / 10) << 4 | (y % 10);
            h.ram()[ORG + 1] = (u8)by;
            h.exec(bx, 0, 0);
            h.run(0);   // DAA
            u32 sum = x + y;
            u32 want = ((sum % 100) / 10) << 4 | (sum % 10);
            ASSERT_EQ(h.reg(M6809_A), want) << x << " + " << y;
            ASSERT_EQ(h.reg(M6809_CC) & C, sum >= 100 ? C : 0u) << x << " + " << y;
        }
    }
}
