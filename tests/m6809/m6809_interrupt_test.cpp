// The 6809 interrupt model on the 64 KB RAM harness: IRQ, FIRQ and NMI entries, their stacks,
// vectors, cycle charges and acknowledge calls, CWAI and SYNC, and the moments at which pending
// interrupts are taken.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "m6809/harness.h"

using m6809test::Harness;

namespace {

constexpr u32 ORG = 0x1000, FIRQ_AT = 0x2000, IRQ_AT = 0x3000, NMI_AT = 0x4000, SWI_AT = 0x5000;

// Vectors set, program at ORG, S = 0x8000, U = 0x7000, X/Y/D/DP known, CC = I and F set.
struct Irq : Harness {
    explicit Irq(std::initializer_list<u8> code, u8 cc = 0x50) {
        set_word(0xFFF2, 0x5200);
        set_word(0xFFF4, 0x5100);
        set_word(0xFFF6, FIRQ_AT);
        set_word(0xFFF8, IRQ_AT);
        set_word(0xFFFA, SWI_AT);
        set_word(0xFFFC, NMI_AT);
        load(ORG, code);
        reset_at(ORG);
        set(M6809_S, 0x8000);
        set(M6809_U, 0x7000);
        set(M6809_X, 0x1111);
        set(M6809_Y, 0x2222);
        set(M6809_A, 0xAA);
        set(M6809_B, 0xBB);
        set(M6809_DP, 0xDD);
        set(M6809_CC, cc);
        // handlers: NOPs
        std::memset(ram() + FIRQ_AT, 0x12, 16);
        std::memset(ram() + IRQ_AT, 0x12, 16);
        std::memset(ram() + NMI_AT, 0x12, 16);
    }
    // Drives a line through the CPU interface's line callback (as its zero-delay timer would):
    // LINE_HOLD lines are released by the acknowledge.
    void line(int which, int state) { cpu_manualirqcallback(which | (0 << 3) | (state << 6)); select(); }
    std::vector<u8> stack(u32 from, int n) { return std::vector<u8>(ram() + from, ram() + from + n); }
    // The 12 bytes of a whole-state entry, lowest first.
    std::vector<u8> whole_state(u8 cc, u32 pc) {
        return {cc, 0xAA, 0xBB, 0xDD, 0x11, 0x11, 0x22, 0x22, 0x70, 0x00, (u8)(pc >> 8), (u8)pc};
    }
};

} // namespace

TEST(M6809Interrupts, FirqWinsOverPendingIrqWhichTheRtiTakes) {
    Irq h({0x1C, 0xAF, 0x12});   // ANDCC #$AF ; NOP
    h.load(FIRQ_AT, {0x3B});     // FIRQ handler: RTI
    h.line(M6809_IRQ_LINE, LINE_HOLD);
    h.line(M6809_FIRQ_LINE, LINE_HOLD);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);   // both masked: nothing yet
    EXPECT_TRUE(h.acks.empty());

    EXPECT_EQ(h.step(), 3 + 10);          // ANDCC, then the FIRQ entry
    EXPECT_EQ(h.pc(), FIRQ_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x7FFDu);
    EXPECT_EQ(h.stack(0x7FFD, 3), (std::vector<u8>{0x00, 0x10, 0x02}));   // CC (E clear), PC
    EXPECT_EQ(h.reg(M6809_CC), 0x50u);
    EXPECT_EQ(h.acks, (std::vector<int>{1}));
    EXPECT_EQ(h.reg(M6809_FIRQ_STATE), 0u);   // the held line was released by the acknowledge
    EXPECT_EQ(h.reg(M6809_IRQ_STATE), 1u);

    EXPECT_EQ(h.step(), 6 + 19);          // RTI unmasks I: the IRQ is taken
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0x80, ORG + 2));
    EXPECT_EQ(h.reg(M6809_CC), 0x90u);    // E and I; F as pulled (clear)
    EXPECT_EQ(h.acks, (std::vector<int>{1, 0}));
    EXPECT_EQ(h.reg(M6809_IRQ_STATE), 0u);
}

TEST(M6809Interrupts, UnmaskingIrqChargesTheEntryToThatRun) {
    Irq h({0x1C, 0xEF, 0x12, 0x12});
    h.irq(M6809_IRQ_LINE, 1);
    EXPECT_EQ(h.run(3), 3 + 19);
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0xC0, ORG + 2));   // E, F; I clear
    EXPECT_EQ(h.reg(M6809_CC), 0xD0u);
    EXPECT_EQ(h.acks, (std::vector<int>{0}));
}

TEST(M6809Interrupts, EntryBetweenRunsIsChargedToTheNextRun) {
    Irq h({0x12, 0x12}, 0x00);
    h.irq(M6809_FIRQ_LINE, 1);             // taken at once, outside any run
    EXPECT_EQ(h.pc(), FIRQ_AT);
    EXPECT_EQ(m6809_context.extra_cycles, 10);
    EXPECT_EQ(h.run(1), 2 + 10);
    EXPECT_EQ(m6809_context.extra_cycles, 0);
    EXPECT_EQ(h.pc(), FIRQ_AT + 1);
}

TEST(M6809Interrupts, CwaiWithIrqAssertedCosts20Plus7) {
    Irq h({0x3C, 0xEF});
    h.irq(M6809_IRQ_LINE, 1);
    EXPECT_EQ(h.step(), 20 + 7);
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);   // pushed once, by the CWAI
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0xC0, ORG + 2));
    EXPECT_EQ(h.reg(M6809_CC), 0xD0u);
    EXPECT_EQ(m6809_context.int_state & M6809_WAIT_CWAI, 0);
    EXPECT_EQ(h.acks, (std::vector<int>{0}));
    // The handler's RTI pulls the whole state back (E set).
    h.load(IRQ_AT, {0x3B});
    h.irq(M6809_IRQ_LINE, 0);
    EXPECT_EQ(h.step(), 15);
    EXPECT_EQ(h.pc(), ORG + 2);
    EXPECT_EQ(h.reg(M6809_CC), 0xC0u);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
}

TEST(M6809Interrupts, CwaiWaitsUntilAnInterruptItAllows) {
    Irq h({0x3C, 0xFF, 0x12});   // CWAI #$FF keeps I and F set
    h.irq(M6809_IRQ_LINE, 1);
    EXPECT_EQ(h.run(100), 120);  // the slice ends at the CWAI
    EXPECT_NE(m6809_context.int_state & M6809_WAIT_CWAI, 0);
    EXPECT_EQ(h.pc(), ORG + 2);
    EXPECT_EQ(h.run(50), 50);    // waiting: the whole budget, nothing executed
    EXPECT_EQ(h.pc(), ORG + 2);
    h.irq(M6809_IRQ_LINE, 1);    // still masked
    EXPECT_EQ(h.run(50), 50);
    EXPECT_TRUE(h.acks.empty());
    // Only an unmasked interrupt or an NMI ends the wait; F is set, so FIRQ waits too.
    h.irq(M6809_FIRQ_LINE, 1);
    EXPECT_EQ(h.run(50), 50);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);
    // CWAI #$BF clears F: a FIRQ then ends the wait for 7 cycles, pushing nothing more.
    Irq f({0x3C, 0xBF});
    EXPECT_EQ(f.run(10), 30);
    f.irq(M6809_FIRQ_LINE, 1);
    EXPECT_EQ(f.pc(), FIRQ_AT);
    EXPECT_EQ(f.reg(M6809_S), 0x8000u - 12);
    EXPECT_EQ(f.reg(M6809_CC), 0x80u | 0x50u);
    EXPECT_EQ(f.run(1), 2 + 7);
    EXPECT_EQ(f.acks, (std::vector<int>{1}));
}

TEST(M6809Interrupts, SyncWhileMaskedResumesAfterTheSync) {
    Irq h({0x13, 0x86, 0x42});   // SYNC ; LDA #$42
    EXPECT_EQ(h.run(100), 104);
    EXPECT_NE(m6809_context.int_state & M6809_WAIT_SYNC, 0);
    EXPECT_EQ(h.run(40), 40);
    EXPECT_EQ(h.pc(), ORG + 1);
    h.irq(M6809_IRQ_LINE, 0);    // clearing a line ends nothing
    EXPECT_EQ(h.run(40), 40);
    h.irq(M6809_IRQ_LINE, 1);    // masked: the wait ends without an entry
    EXPECT_EQ(m6809_context.int_state & M6809_WAIT_SYNC, 0);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
    EXPECT_EQ(h.pc(), ORG + 1);
    EXPECT_EQ(h.step(), 2);
    EXPECT_EQ(h.reg(M6809_A), 0x42u);
    EXPECT_TRUE(h.acks.empty());
    // With a line already asserted, SYNC does not wait at all.
    Irq a({0x13, 0x12});
    a.irq(M6809_FIRQ_LINE, 1);
    EXPECT_EQ(a.step(), 4);
    EXPECT_EQ(a.pc(), ORG + 1);
    // Unmasked, the interrupt is entered normally.
    Irq u({0x13, 0x12}, 0x40);
    EXPECT_EQ(u.run(10), 14);
    u.irq(M6809_IRQ_LINE, 1);
    EXPECT_EQ(u.pc(), IRQ_AT);
    EXPECT_EQ(u.stack(0x8000 - 12, 12), u.whole_state(0xC0, ORG + 1));
    EXPECT_EQ(u.run(1), 2 + 19);
}

TEST(M6809Interrupts, NmiNeedsAnLdsAndAnEdge) {
    Irq h({0x10, 0xCE, 0x80, 0x00, 0x12, 0x12});   // LDS #$8000 ; NOP ; NOP
    h.nmi(1);                                      // before LDS: lost
    EXPECT_EQ(h.pc(), ORG);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
    EXPECT_EQ(h.step(), 4);
    h.nmi(1);                                      // same state: no edge
    EXPECT_EQ(h.pc(), ORG + 4);
    h.nmi(0);
    h.set(M6809_CC, 0x00);
    h.nmi(1);                                      // after LDS: taken
    EXPECT_EQ(h.pc(), NMI_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0x80, ORG + 4));
    EXPECT_EQ(h.reg(M6809_CC), 0xD0u);
    EXPECT_EQ(h.run(1), 2 + 19);
    h.nmi(1);                                      // driven to 1 twice: taken once
    EXPECT_EQ(h.pc(), NMI_AT + 1);
    h.nmi(0);
    h.nmi(1);                                      // a new edge: taken again, though I and F are set
    EXPECT_EQ(h.pc(), NMI_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 24);
    EXPECT_TRUE(h.acks.empty());                   // NMI entries are never acknowledged
}

TEST(M6809Interrupts, NmiIsArmedByLeasAndDisarmedByReset) {
    Irq h({0x32, 0xE4, 0x12});   // LEAS ,S
    h.step();
    h.nmi(1);
    EXPECT_EQ(h.pc(), NMI_AT);
    h.nmi(0);
    h.reset_at(ORG);
    EXPECT_EQ(m6809_context.int_state, 0);
    h.nmi(1);
    EXPECT_EQ(h.pc(), ORG);
}

TEST(M6809Interrupts, NmiEndsCwaiAndSyncWaits) {
    Irq h({0x10, 0xCE, 0x80, 0x00, 0x3C, 0xFF});   // LDS ; CWAI #$FF
    h.step();
    EXPECT_EQ(h.run(10), 30);
    h.nmi(1);
    EXPECT_EQ(h.pc(), NMI_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);       // nothing pushed beyond the CWAI's state
    EXPECT_EQ(h.run(1), 2 + 7);
    Irq s({0x10, 0xCE, 0x80, 0x00, 0x13});          // LDS ; SYNC
    s.step();
    EXPECT_EQ(s.run(10), 14);
    s.nmi(1);
    EXPECT_EQ(m6809_context.int_state & M6809_WAIT_SYNC, 0);
    EXPECT_EQ(s.pc(), NMI_AT);
    EXPECT_EQ(s.reg(M6809_S), 0x8000u - 12);
}

TEST(M6809Interrupts, IrqDuringTheHandlerIsTakenByItsRti) {
    Irq h({0x12, 0x12}, 0x40);
    h.load(IRQ_AT, {0x12, 0x3B});   // NOP ; RTI
    h.line(M6809_IRQ_LINE, LINE_HOLD);
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.reg(M6809_IRQ_STATE), 0u);
    EXPECT_EQ(h.step(), 2 + 19);
    h.line(M6809_IRQ_LINE, LINE_HOLD);   // masked inside the handler
    EXPECT_EQ(h.pc(), IRQ_AT + 1);
    EXPECT_EQ(h.step(), 15 + 19);        // RTI (whole state), then the pending IRQ
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0xC0, ORG));
    EXPECT_EQ(h.acks, (std::vector<int>{0, 0}));
}

TEST(M6809Interrupts, OnlyTheListedMomentsTakeAPendingInterrupt) {
    // TFR A,CC unmasks, but the IRQ waits for the next ORCC.
    Irq h({0x1F, 0x8A, 0x12, 0x1A, 0x00});   // TFR A,CC ; NOP ; ORCC #0
    h.irq(M6809_IRQ_LINE, 1);
    h.set(M6809_A, 0x40);
    EXPECT_EQ(h.step(), 6);
    EXPECT_EQ(h.reg(M6809_CC), 0x40u);
    EXPECT_EQ(h.step(), 2);
    EXPECT_EQ(h.pc(), ORG + 3);
    EXPECT_EQ(h.step(), 3 + 19);
    EXPECT_EQ(h.pc(), IRQ_AT);
    // Line-state registers store only; a CC write through the register interface checks.
    Irq r({0x12});
    r.set(M6809_IRQ_STATE, 1);
    r.set(M6809_FIRQ_STATE, 1);
    r.set(M6809_NMI_STATE, 0);
    EXPECT_EQ(r.pc(), ORG);
    r.set(M6809_CC, 0x10);   // F clear: FIRQ
    EXPECT_EQ(r.pc(), FIRQ_AT);
    EXPECT_EQ(r.acks, (std::vector<int>{1}));
    // PULS CC takes it after all pulls.
    Irq p({0x35, 0x81});     // PULS CC,PC
    p.load(0x8000, {0x00, 0x60, 0x00});
    p.irq(M6809_IRQ_LINE, 1);
    EXPECT_EQ(p.step(), 5 + 3 + 19);
    EXPECT_EQ(p.pc(), IRQ_AT);
    EXPECT_EQ(p.stack(0x8003 - 12, 12), p.whole_state(0x80, 0x6000));
}

TEST(M6809Interrupts, PendingInterruptIsTakenOnAContextLoad) {
    Irq h({0x12});
    M6809Context saved;
    h.core().save_registers(&saved);
    saved.irq_line_state[0] = 1;
    saved.cc = 0x00;
    saved.pc = 0x1234;
    h.core().load_registers(&saved);
    EXPECT_EQ(h.pc(), IRQ_AT);
    EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0x80, 0x1234));
    EXPECT_EQ(h.reg(M6809_CC), 0x90u);
    EXPECT_EQ(h.acks, (std::vector<int>{0}));
    EXPECT_EQ(m6809_context.extra_cycles, 19);
}

TEST(M6809Interrupts, ResetKeepsAHeldFirqMasked) {
    Irq h({0x1C, 0xBF, 0x12});   // ANDCC #$BF
    h.irq(M6809_FIRQ_LINE, 1);
    h.reset_at(ORG);
    EXPECT_EQ(h.reg(M6809_FIRQ_STATE), 1u);
    EXPECT_EQ(h.pc(), ORG);
    EXPECT_EQ(h.step(), 3 + 10);
    EXPECT_EQ(h.pc(), FIRQ_AT);
}

TEST(M6809Interrupts, SoftwareInterrupts) {
    struct { std::initializer_list<u8> code; u32 vector; int cycles; u8 cc_after; } cases[] = {
        {{0x3F}, SWI_AT, 19, 0xD0},
        {{0x10, 0x3F}, 0x5100, 20, 0x80},
        {{0x11, 0x3F}, 0x5200, 20, 0x80},
    };
    for (auto &c : cases) {
        Irq h(c.code, 0x00);
        EXPECT_EQ(h.step(), c.cycles);
        EXPECT_EQ(h.pc(), c.vector);
        EXPECT_EQ(h.reg(M6809_CC), c.cc_after);
        EXPECT_EQ(h.stack(0x8000 - 12, 12), h.whole_state(0x80, ORG + c.code.size()));
        EXPECT_TRUE(h.acks.empty());
    }
}
