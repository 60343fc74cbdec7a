// Every EXG (0x1E) and TFR (0x1F) postbyte against a model of the register-transfer rules:
//   codes 0 D, 1 X, 2 Y, 3 U, 4 S, 5 PC (the next instruction's address), 8 A, 9 B, 10 CC, 11 DP;
//   6, 7, 12-15 name no register (read as FF, writes ignored);
//   a 16-bit code paired with an 8-bit one: both values are FF and nothing is read;
//   a 16-bit write of FF stores 00FF, an 8-bit write stores the low byte;
//   EXG writes the first register, then the second; TFR writes the second;
//   no flags change except by a write to CC, writing S does not arm NMI, EXG costs 8 and TFR 6,
//   and neither touches memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "m6809/tables_support.h"

using namespace m6809test;

namespace {

Regs transfer_start() {
    Regs r = WatchedBus::start_regs();
    r.a = 0xA1; r.b = 0xB2; r.x = 0x1357; r.y = 0x2468; r.u = 0x3579; r.s = 0x468A;
    r.cc = 0xC5; r.dp = 0x5C;
    return r;
}

u32 read_code(const Regs &r, int code) {
    switch (code) {
    case 0: return (r.a << 8) | r.b;
    case 1: return r.x;
    case 2: return r.y;
    case 3: return r.u;
    case 4: return r.s;
    case 5: return r.pc;
    case 8: return r.a;
    case 9: return r.b;
    case 10: return r.cc;
    case 11: return r.dp;
    default: return 0xFF;
    }
}

void write_code(Regs &r, int code, u32 v) {
    switch (code) {
    case 0: r.a = (v >> 8) & 0xFF; r.b = v & 0xFF; break;
    case 1: r.x = v & 0xFFFF; break;
    case 2: r.y = v & 0xFFFF; break;
    case 3: r.u = v & 0xFFFF; break;
    case 4: r.s = v & 0xFFFF; break;
    case 5: r.pc = v & 0xFFFF; break;
    case 8: r.a = v & 0xFF; break;
    case 9: r.b = v & 0xFF; break;
    case 10: r.cc = v & 0xFF; break;
    case 11: r.dp = v & 0xFF; break;
    default: break;
    }
}

Regs model(const Regs &start, u8 postbyte, bool exchange) {
    Regs r = start;
    r.pc = CODE_ORG + 2;   // PC as read: the next instruction
    int first = postbyte >> 4, second = postbyte & 0x0F;
    u32 v1 = 0xFF, v2 = 0xFF;
    if ((first & 8) == (second & 8)) {
        v1 = read_code(r, first);
        v2 = read_code(r, second);
    }
    if (exchange) {
        write_code(r, first, v2);
        write_code(r, second, v1);
    } else {
        write_code(r, second, v1);
    }
    return r;
}

void check_every_postbyte(u8 opcode, bool exchange, int cycles_expected) {
    WatchedBus h;
    int failed = 0;
    for (int pb = 0; pb < 256; pb++) {
        SCOPED_TRACE(::testing::Message() << (exchange ? "EXG " : "TFR ") << std::hex << pb);
        std::memset(h.ram(), 0, 0x10000);
        h.load(CODE_ORG, {opcode, (u8)pb});
        Regs start = transfer_start();
        Regs want = model(start, (u8)pb, exchange);
        h.start(start);
        int cycles = h.run(0);
        Regs got = h.snapshot();
        if (!(got == want) || !WatchedBus::accesses.empty() || cycles != cycles_expected) failed++;
        EXPECT_EQ(to_string(got), to_string(want));
        EXPECT_TRUE(WatchedBus::accesses.empty()) << to_string(WatchedBus::accesses);
        EXPECT_EQ(cycles, cycles_expected);
    }
    EXPECT_EQ(failed, 0);
}

} // namespace

TEST(M6809ExgTfr, EveryExgPostbyte) { check_every_postbyte(0x1E, true, 8); }
TEST(M6809ExgTfr, EveryTfrPostbyte) { check_every_postbyte(0x1F, false, 6); }

// Fixed points of the rules, written out.
TEST(M6809ExgTfr, NamedTransfers) {
    WatchedBus h;
    struct Named { const char *name; u8 opcode, postbyte; const char *out; };
    const Named cases[] = {
        {"TFR A,X", 0x1F, 0x81, "X=00FF"},
        {"TFR X,A", 0x1F, 0x18, "A=FF"},
        {"EXG A,D", 0x1E, 0x80, "D=00FF"},
        {"EXG D,A", 0x1E, 0x08, "D=FFFF"},
        {"TFR X,PC", 0x1F, 0x15, "PC=1357"},
        {"TFR PC,Y", 0x1F, 0x52, "Y=1002"},
        {"EXG X,X", 0x1E, 0x11, ""},
        {"TFR D,7", 0x1F, 0x07, ""},
        {"TFR 6,X", 0x1F, 0x61, "X=00FF"},
        {"TFR C,A", 0x1F, 0xC8, "A=FF"},
        {"EXG A,CC", 0x1E, 0x8A, "A=C5 CC=A1"},
        {"EXG D,S", 0x1E, 0x04, "D=468A S=A1B2"},
        {"TFR B,DP", 0x1F, 0x9B, "DP=B2"},
    };
    for (const Named &c : cases) {
        SCOPED_TRACE(c.name);
        h.load(CODE_ORG, {c.opcode, c.postbyte});
        Regs start = transfer_start();
        Regs want = start;
        want.pc = CODE_ORG + 2;
        ASSERT_TRUE(apply_items(c.out, want, nullptr));
        h.start(start);
        EXPECT_EQ(h.run(0), c.opcode == 0x1E ? 8 : 6);
        EXPECT_EQ(to_string(h.snapshot()), to_string(want));
    }
}

// A transfer into CC that clears I does not look at the lines: the asserted IRQ stays pending
// until something that checks interrupts runs (here an ANDCC that changes nothing).
TEST(M6809ExgTfr, TransferIntoCcTakesNoInterrupt) {
    for (u8 opcode : {(u8)0x1F, (u8)0x1E}) {
        SCOPED_TRACE(opcode == 0x1F ? "TFR A,CC" : "EXG A,CC");
        WatchedBus h;
        h.load(CODE_ORG, {opcode, 0x8A, 0x1C, 0xFF});
        h.set_word(0xFFF8, 0x3000);
        Regs start = WatchedBus::start_regs();
        start.a = 0x00;
        start.cc = 0x10;
        h.start(start);
        h.irq(M6809_IRQ_LINE, 1);   // masked: nothing happens
        EXPECT_EQ(h.reg(M6809_PC), CODE_ORG);
        EXPECT_EQ(h.run(0), opcode == 0x1F ? 6 : 8);
        EXPECT_EQ(h.reg(M6809_CC), 0x00u);
        EXPECT_EQ(h.reg(M6809_PC), CODE_ORG + 2);
        EXPECT_EQ(h.reg(M6809_S), 0x2400u);
        EXPECT_TRUE(WatchedBus::accesses.empty()) << to_string(WatchedBus::accesses);
        EXPECT_EQ(h.run(0), 3 + 19);   // ANDCC #FF, then the IRQ entry
        EXPECT_EQ(h.reg(M6809_PC), 0x3000u);
        EXPECT_EQ(h.reg(M6809_S), 0x23F4u);
        EXPECT_EQ(h.reg(M6809_CC), 0x90u);
    }
}
