// The 6809 core's interface operations, instruction execution edge cases, indexed addressing,
// register transfers and save states, on the 64 KB RAM harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fakes/fake_log.h"
#include "m6809/harness.h"

using m6809test::Harness;

namespace {

// Each test puts short machine code into the harness's RAM, sets registers, steps or runs the
// core, then compares registers, memory and cycle counts with values worked out by hand. Programs
// start at ORG unless a test resets the core elsewhere. The core's registers sit in the global
// m6809_context, which some checks read directly, so where a test builds several harnesses the
// checks on one are finished before the next is made. Costs are checked through the return values
// of step() and run(), and the indexed, transfer and flag tests are tables with one fresh program
// per row.
constexpr u32 ORG = 0x1000;

// A harness reset to ORG with S, U and CC set and the program loaded.
struct Prog : Harness {
    explicit Prog(std::initializer_list<u8> code, u8 cc = 0x50) { start(ORG, code, cc); }
};

// Matches a whole log line, including its newline, not a part of one. The log is shared, so a test
// clears it before producing the lines it looks for.
bool logged(const std::string &text) {
    return std::find(fakes::log_lines.begin(), fakes::log_lines.end(), text) != fakes::log_lines.end();
}

} // namespace

// ---- context and interface --------------------------------------------------------------------

TEST(M6809Context, ResetKeepsFirqLineAndOtherFlags) {
    Harness h;
    h.set_word(0xFFFE, 0x1234);
    h.set(M6809_CC, 0x05);
    h.set(M6809_DP, 0x12);
    h.set(M6809_X, 0x4321);
    // All three lines are raised before the reset, so the checks can tell them apart: FIRQ stays
    // at 1 while IRQ and NMI go back to 0.
    h.set(M6809_FIRQ_STATE, 1);
    h.set(M6809_IRQ_STATE, 1);
    h.set(M6809_NMI_STATE, 1);
    h.reset();
    EXPECT_EQ(h.reg(M6809_PC), 0x1234u);
    EXPECT_EQ(h.reg(M6809_CC), 0x55u);
    EXPECT_EQ(h.reg(M6809_DP), 0u);
    EXPECT_EQ(h.reg(M6809_X), 0x4321u);
    EXPECT_EQ(h.reg(M6809_FIRQ_STATE), 1u);
    EXPECT_EQ(h.reg(M6809_IRQ_STATE), 0u);
    EXPECT_EQ(h.reg(M6809_NMI_STATE), 0u);
}

TEST(M6809Context, RegistersReadWriteAndWidths) {
    Harness h;
    h.reset_at(0x2000);
    // Several written values are wider than their register, to show the masking: 0x1ABCD in PC
    // reads back as 0xABCD, and 0x1FE in A as 0xFE.
    struct { int reg; unsigned write, read; } cases[] = {
        {M6809_PC, 0x1ABCD, 0xABCD}, {M6809_S, 0x12345, 0x2345}, {M6809_A, 0x1FE, 0xFE},
        {M6809_B, 0x17F, 0x7F}, {M6809_U, 0xBEEF, 0xBEEF}, {M6809_X, 0x10001, 0x0001},
        {M6809_Y, 0xFFFF, 0xFFFF}, {M6809_DP, 0x3C, 0x3C}, {M6809_NMI_STATE, 0x101, 0x01},
        {M6809_IRQ_STATE, 0, 0}, {M6809_FIRQ_STATE, 0, 0}};
    for (auto &c : cases) {
        h.set(c.reg, c.write);
        EXPECT_EQ(h.reg(c.reg), c.read) << "register " << c.reg;
    }
    // Read again after the loop because B was written after A: storing 0x7F in the low half must
    // leave 0xFE in the high half.
    EXPECT_EQ(h.reg(M6809_A), 0xFEu);   // A and B are the two halves of D
    EXPECT_EQ(m6809_context.d, 0xFE7Fu);
    // The context holds DP already shifted into the high byte, so 0x3C is stored as 0x3C00
    // although the register interface reads and writes 0x3C.
    EXPECT_EQ(m6809_context.dp, 0x3C00u);
    // 0 and 13 name no register, so they read as 0 instead of touching the context.
    EXPECT_EQ(h.reg(0), 0u);
    EXPECT_EQ(h.reg(13), 0u);
    h.set(13, 5);   // ignored
    EXPECT_EQ(h.core().read_sp(), 0x2345u);
    h.core().write_sp(0x4000);
    EXPECT_EQ(h.reg(M6809_S), 0x4000u);
    EXPECT_EQ(m6809_context.int_state & M6809_NMI_ARMED, 0);   // write_sp does not arm NMI
}

TEST(M6809Context, StackWordsThroughRegisterNumbers) {
    // JSR $2000 at 0x1000 with S = 0x8000: the return address 0x1003 is on top.
    Prog h({0xBD, 0x20, 0x00});
    // This word lies where S points before the call. JSR pushes two bytes below it, at 0x7FFE, so
    // it becomes stack word 1.
    h.set_word(0x8000, 0xCAFE);
    h.step();
    EXPECT_EQ(h.reg(M6809_S), 0x7FFEu);
    EXPECT_EQ(h.reg(M6809_STACK_WORD(0)), 0x1003u);
    EXPECT_EQ(h.reg(M6809_STACK_WORD(1)), 0xCAFEu);
    EXPECT_EQ(h.reg(M6809_PREVIOUS_PC), 0x1000u);
    // Writing a stack word goes to RAM at S + 2 * n: 0x7FFE + 2 = 0x8000.
    h.set(M6809_STACK_WORD(1), 0x1234);
    EXPECT_EQ(h.word(0x8000), 0x1234u);
    // A word whose address is above 0xFFFE reads 0 and is not written.
    h.set(M6809_S, 0xFFFF);
    // The word at 0xFFFF would need its second byte from 0x0000. Two different markers show that
    // neither byte is changed by the refused write.
    h.ram()[0xFFFF] = 0x77;
    h.ram()[0x0000] = 0x66;
    EXPECT_EQ(h.reg(M6809_STACK_WORD(0)), 0u);
    h.set(M6809_STACK_WORD(0), 0x1111);
    EXPECT_EQ(h.ram()[0xFFFF], 0x77);
    EXPECT_EQ(h.ram()[0x0000], 0x66);
    h.set(M6809_S, 0x0000);
    // Stack word n has register number -2 - n. The value read is made of 0x10, the high byte of
    // the reset vector for ORG, and the 0x77 stored at 0xFFFF above.
    EXPECT_EQ(h.reg(-2 - 0x7FFF), 0x1077u);   // 0 + 2 * 0x7FFF = 0xFFFE: readable
    EXPECT_EQ(h.reg(-2 - 0x8000), 0u);   // beyond the top
    // The smallest int stands for word 2147483646. Doubling that in a signed 32-bit int overflows,
    // so the range check has to reject it before any such arithmetic can give a plausible address.
    EXPECT_EQ(h.reg(-2147483647 - 1), 0u);
}

TEST(M6809Context, DescribeTexts) {
    Harness h;
    h.reset_at(0x1234);
    h.set(M6809_CC, 0xD4);
    h.set(M6809_S, 0x0BCD);
    h.set(M6809_A, 0x0A);
    h.set(M6809_B, 0xB0);
    h.set(M6809_U, 0xFEDC);
    h.set(M6809_X, 0x0042);
    h.set(M6809_Y, 0x9876);
    h.set(M6809_DP, 0x0D);
    h.set(M6809_NMI_STATE, 0x0A);   // line states store only: nothing is taken
    h.set(M6809_IRQ_STATE, 1);
    h.set(M6809_FIRQ_STATE, 1);
    EXPECT_STREQ(h.core().describe(nullptr, INFO_FLAGS), "EF.I.Z..");
    // Numbers that name neither a register nor an information text give an empty string, not a
    // null pointer.
    EXPECT_STREQ(h.core().describe(nullptr, 0), "");
    EXPECT_STREQ(h.core().describe(nullptr, 13), "");
    const struct { int what; const char *text; } registers[] = {
        {M6809_PC, "PC:1234"}, {M6809_S, "S:0BCD"}, {M6809_CC, "CC:D4"}, {M6809_A, "A:0A"},
        {M6809_B, "B:B0"}, {M6809_U, "U:FEDC"}, {M6809_X, "X:0042"}, {M6809_Y, "Y:9876"},
        {M6809_DP, "DP:0D"}, {M6809_NMI_STATE, "NMI:A"}, {M6809_IRQ_STATE, "IRQ:1"},
        {M6809_FIRQ_STATE, "FIRQ:1"}};
    for (const auto &r : registers) EXPECT_STREQ(h.core().describe(nullptr, r.what), r.text);
    EXPECT_STREQ(h.core().describe(nullptr, INFO_NAME), "M6809");
    EXPECT_STREQ(h.core().describe(nullptr, INFO_FAMILY), "Motorola 6809");
    EXPECT_STREQ(h.core().describe(nullptr, INFO_VERSION), "1.1");
    EXPECT_STREQ(h.core().describe(nullptr, INFO_SOURCE_FILE), "src/cpu/m6809/m6809.cpp");
    EXPECT_GT(std::strlen(h.core().describe(nullptr, INFO_CREDITS)), 0u);
    const char *layout = h.core().describe(nullptr, INFO_REGISTER_LAYOUT);
    const signed char expect[] = {1, 2, 3, 4, 5, 7, -1, 8, 6, 9, 10, 11, 12, 0};
    // Compared as raw bytes over the full array, so the final 0 is checked as well.
    EXPECT_EQ(std::memcmp(layout, expect, sizeof expect), 0);
    const char *windows = h.core().describe(nullptr, INFO_WINDOW_LAYOUT);
    // The table has zero bytes inside it, so a string comparison would stop at the second byte.
    // The length of 20 is given explicitly for that reason.
    const char wexpect[20] = {27, 0, 53, 4, 0, 0, 26, 22, 27, 5, 53, 8, 27, 14, 53, 8, 0, 23, 80, 1};
    EXPECT_EQ(std::memcmp(windows, wexpect, 20), 0);
    // A given context is described instead of the loaded one.
    M6809Context other = m6809_context;
    other.x = 0xABCD;
    EXPECT_STREQ(h.core().describe(&other, M6809_X), "X:ABCD");
    // 16 texts stay valid; the 17th call reuses the first call's buffer.
    const char *first = h.core().describe(nullptr, M6809_PC);
    for (int i = 0; i < 15; i++) EXPECT_STREQ(first, "PC:1234");
    // With the call that returned first, these 15 calls use up the 16 buffers, so its text must
    // still be intact. One more call below overwrites it.
    for (int i = 0; i < 15; i++) h.core().describe(nullptr, M6809_A);
    EXPECT_STREQ(first, "PC:1234");
    h.core().describe(nullptr, M6809_CC);
    EXPECT_STREQ(first, "CC:D4");
    // The constant texts advance the rotation too.
    const char *second = h.core().describe(nullptr, M6809_PC);
    // i % 7 walks through seven consecutive information numbers. If the constant texts did not
    // take a turn in the rotation, the DP call below would not land on second's buffer.
    for (int i = 0; i < 15; i++) h.core().describe(nullptr, INFO_NAME + i % 7);
    EXPECT_STREQ(second, "PC:1234");
    h.core().describe(nullptr, M6809_DP);
    EXPECT_STREQ(second, "DP:0D");
    // Through the CPU interface.
    EXPECT_STREQ(active_cpu_flags_text(), "EF.I.Z..");
    EXPECT_STREQ(active_cpu_name(), "M6809");
}

TEST(M6809Context, DisassembleShowsOneByte) {
    Harness h;
    h.load(0x3000, {0x86, 0x12});
    h.reset_at(0x3000);
    char text[32];
    // 0x86 is LDA immediate, a two-byte instruction, yet the length reported is 1 because the
    // output is a plain byte dump.
    EXPECT_EQ(h.core().disassemble_at(text, 0x3000), 1);
    EXPECT_STREQ(text, "$86");
    EXPECT_EQ(h.core().disassemble_at(text, 0x13001), 1);   // masked to 16 bits
    EXPECT_STREQ(text, "$12");
}

TEST(M6809Context, SaveAndLoadCopyTheWholeRecord) {
    Harness h;
    h.reset_at(0x2000);
    // The 8 spare bytes, filled with 0xAA, show whether the save writes past the end of the
    // record.
    u8 probe[sizeof(M6809Context) + 8];
    std::memset(probe, 0xAA, sizeof probe);
    // A null destination asks for the size alone, which lets a caller allocate the buffer first.
    EXPECT_EQ(h.core().save_registers(nullptr), (int)sizeof(M6809Context));
    EXPECT_EQ(h.core().save_registers(probe), (int)sizeof(M6809Context));
    EXPECT_EQ(probe[sizeof(M6809Context)], 0xAA);   // nothing beyond the record
    M6809Context saved;
    // The bytes are copied into a real M6809Context because a u8 array need not be aligned for its
    // members.
    std::memcpy(&saved, probe, sizeof saved);
    EXPECT_EQ(saved.pc, 0x2000u);
    EXPECT_EQ(saved.irq_ack_hook, m6809_context.irq_ack_hook);   // the pointer survives
    saved.x = 0x5555;
    saved.d = 0x1234;
    saved.cc = 0x50;
    // Loading replaces the whole record, including the hook pointer, so the saved copy must carry
    // a valid one. A then reads 0x12, the high byte of the d set above.
    h.core().load_registers(&saved);
    EXPECT_EQ(h.reg(M6809_X), 0x5555u);
    EXPECT_EQ(h.reg(M6809_A), 0x12u);
    EXPECT_EQ(m6809_context.irq_ack_hook, saved.irq_ack_hook);
    // The CPU interface allocated a context of the reported size.
    EXPECT_NE(cpu_context_buffer(0), nullptr);
}

TEST(M6809Context, SaveStateHoldsTheAccumulators) {
    Harness h;
    // The module's items, in the registry's order.
    std::vector<std::string> names;
    // Walks the registry's linked list to this module, then the item list of its first instance. A
    // and B must show up as separate items although the context holds them together as d.
    for (SaveStateModule *m = state_registry_modules(); m; m = m->next)
        if (std::strcmp(m->name, "m6809") == 0)
            for (SaveStateItem *i = m->instances[0]; i; i = i->next) names.push_back(i->name);
    std::vector<std::string> expect = {"A", "B", "CC", "DP", "FIRQ", "INT", "IRQ", "NMI", "PC", "S", "U", "X", "Y"};
    EXPECT_EQ(names, expect);

    h.reset_at(0x2000);
    h.set(M6809_A, 0x12);
    h.set(M6809_B, 0x34);
    h.set(M6809_X, 0x5678);
    h.set(M6809_DP, 0x9A);
    h.set(M6809_CC, 0xD0);
    // No CPU is active while the request is processed, so select() has to follow before the
    // registers are used again. Request 1 writes the state to slot '1' and request 2 further down
    // reads it back.
    active_cpu = -1;
    state_request_schedule(1, '1');
    state_request_process();
    h.select();
    // Every register compared after the load, apart from PC, gets a different value here, so a
    // load that did nothing would fail.
    h.set(M6809_A, 0xEE);
    h.set(M6809_B, 0xDD);
    h.set(M6809_X, 0x1111);
    h.set(M6809_DP, 0x00);
    h.set(M6809_CC, 0x50);
    active_cpu = -1;
    state_request_schedule(2, '1');
    state_request_process();
    h.select();
    EXPECT_EQ(h.reg(M6809_A), 0x12u);
    EXPECT_EQ(h.reg(M6809_B), 0x34u);
    EXPECT_EQ(h.reg(M6809_X), 0x5678u);
    EXPECT_EQ(h.reg(M6809_DP), 0x9Au);
    EXPECT_EQ(h.reg(M6809_CC), 0xD0u);
    EXPECT_EQ(h.reg(M6809_PC), 0x2000u);
}

// ---- execution ----------------------------------------------------------------------------------

TEST(M6809Run, BranchToItselfGivesUpTheSlice) {
    // BRA with offset -2: the offset counts from ORG + 2, so the target is ORG itself.
    Prog h({0x20, 0xFE});
    // The remaining budget is dropped and the branch's 3 cycles are then charged, leaving -3 and a
    // total of 103. Really looping would stop after 34 branches at 102.
    EXPECT_EQ(h.run(100), 103);
    EXPECT_EQ(h.pc(), ORG);
    EXPECT_EQ(m6809_cycles_left, -3);
    Prog l({0x16, 0xFF, 0xFD});   // LBRA to itself
    // LBRA costs 5. Looping 200 times would end at exactly 1000, so 1005 shows that the slice was
    // given up here too.
    EXPECT_EQ(l.run(1000), 1005);
    EXPECT_EQ(l.pc(), ORG);
    // A budget of 0 or less still runs one instruction.
    Prog z({0x12, 0x12});
    EXPECT_EQ(z.run(0), 2);
    EXPECT_EQ(z.pc(), ORG + 1);
}

TEST(M6809Run, IllegalOpcodesAreLoggedAndCost) {
    fakes::log_lines.clear();
    Prog h({0x01, 0x10, 0x00, 0x11, 0x12, 0x12});
    EXPECT_EQ(h.step(), 2);
    // The address logged is the PC after the bytes already fetched, not that of the opcode: the
    // byte at 0x1000 is reported as 1001, and the prefixed pair at 0x1001 as 1003.
    EXPECT_TRUE(logged("M6809: illegal opcode at 1001\n"));
    EXPECT_EQ(h.pc(), ORG + 1);
    EXPECT_EQ(h.step(), 1);     // page 2 0x00: one cycle
    EXPECT_TRUE(logged("M6809: illegal opcode at 1003\n"));
    EXPECT_EQ(h.step(), 1);     // page 3 0x12
    EXPECT_TRUE(logged("M6809: illegal opcode at 1005\n"));
    EXPECT_EQ(h.pc(), ORG + 5);
    // For a prefixed opcode the previous PC is the address of the prefix byte, here the 0x11 at
    // ORG + 3.
    EXPECT_EQ(h.reg(M6809_PREVIOUS_PC), ORG + 3);
}

TEST(M6809Run, RunOfPrefixBytesEndsItsSlice) {
    Harness h;
    // Memory holds nothing but page 2 prefixes, so no opcode ever ends the chain. The run must
    // still stop when its budget is used up, at most one cycle over.
    std::memset(h.ram(), 0x10, 0x10000);
    h.reset_at(0x1010);   // the vector itself reads 0x1010
    int ran = h.run(500);
    EXPECT_GE(ran, 500);
    EXPECT_LE(ran, 501);
    Harness p3;
    std::memset(p3.ram(), 0x11, 0x10000);
    p3.reset_at(0x1111);
    EXPECT_GE(p3.run(50), 50);
}

TEST(M6809Run, StoreImmediateWritesIntoItsOperand) {
    struct { std::initializer_list<u8> code; int reg; unsigned value; int cycles; u32 next; u32 stored; bool word; } cases[] = {
        {{0x87, 0x55}, M6809_A, 0x12, 2, ORG + 2, 0x12, false},
        {{0xC7, 0x55}, M6809_B, 0x80, 2, ORG + 2, 0x80, false},
        {{0x8F, 0x55, 0x66}, M6809_X, 0x1234, 2, ORG + 3, 0x1234, true},
        {{0xCF, 0x55, 0x66}, M6809_U, 0xBEEF, 3, ORG + 3, 0xBEEF, true},
        {{0x10, 0x8F, 0x55, 0x66}, M6809_Y, 0x0000, 4, ORG + 4, 0x0000, true},
        {{0x10, 0xCF, 0x55, 0x66}, M6809_S, 0x8001, 4, ORG + 4, 0x8001, true},
    };
    for (auto &c : cases) {
        // With V set on entry, the check of CC also proves that the store clears it.
        Prog h(c.code, 0x52);   // V set beforehand
        h.set(c.reg, c.value);
        EXPECT_EQ(h.step(), c.cycles);
        EXPECT_EQ(h.pc(), c.next);
        // The operand is the last one or two bytes of the instruction, with or without a prefix:
        // for 10 8F 55 66 it is at ORG + 4 - 2.
        u32 operand = c.next - (c.word ? 2 : 1);
        EXPECT_EQ(c.word ? h.word(operand) : h.ram()[operand], c.stored);
        // The sign bit is bit 15 for a word and bit 7 for a byte, so storing 0x80 from B gives N
        // and a CC of 0x58.
        u8 nz = (c.stored & (c.word ? 0x8000 : 0x80)) ? M6809_CC_N : c.stored == 0 ? M6809_CC_Z : 0;
        EXPECT_EQ(h.reg(M6809_CC), 0x50u | nz);
    }
    Prog d({0xCD, 0x00, 0x00});
    d.set(M6809_A, 0xAB);
    d.set(M6809_B, 0xCD);
    EXPECT_EQ(d.step(), 2);
    EXPECT_EQ(d.word(ORG + 1), 0xABCDu);
}

TEST(M6809Run, PushAndPullCosts) {
    Prog h({0x34, 0x00, 0x34, 0xFF, 0x35, 0xFF});
    h.set(M6809_A, 0x11);
    h.set(M6809_B, 0x22);
    h.set(M6809_DP, 0x33);
    h.set(M6809_X, 0x4444);
    h.set(M6809_Y, 0x5555);
    // An empty register list still costs the base 5 cycles and leaves S alone. The full list adds
    // one cycle per byte: 5 + 12 = 17.
    EXPECT_EQ(h.step(), 5);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
    EXPECT_EQ(h.step(), 17);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u - 12);
    // From the lowest address up: CC, A, B, DP, X, Y, U, PC. The PC stored is 0x1004, the address
    // after the two PSHS instructions.
    const u8 expect[12] = {0x50, 0x11, 0x22, 0x33, 0x44, 0x44, 0x55, 0x55, 0x70, 0x00, 0x10, 0x04};
    EXPECT_EQ(std::memcmp(h.ram() + 0x8000 - 12, expect, 12), 0);
    // PULS of everything restores it all and jumps to the pushed PC.
    h.set(M6809_A, 0);
    h.set(M6809_X, 0);
    h.set(M6809_U, 0);
    EXPECT_EQ(h.step(), 17);
    EXPECT_EQ(h.reg(M6809_A), 0x11u);
    EXPECT_EQ(h.reg(M6809_X), 0x4444u);
    EXPECT_EQ(h.reg(M6809_U), 0x7000u);
    // ORG + 4 is the PC pushed earlier, which happens to be the address of this PULS. Had the pull
    // left PC alone, it would be ORG + 6.
    EXPECT_EQ(h.pc(), ORG + 4);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
}

TEST(M6809Run, UserStackNamesTheHardwareStack) {
    Prog h({0x36, 0x40, 0x37, 0x40});   // PSHU S ; PULU S
    EXPECT_EQ(h.step(), 7);
    EXPECT_EQ(h.word(0x7000 - 2), 0x8000u);
    // The stacked word is replaced so that the pulled S differs from the one already in the
    // register.
    h.set_word(0x6FFE, 0x4321);
    EXPECT_EQ(h.step(), 7);
    EXPECT_EQ(h.reg(M6809_S), 0x4321u);
    EXPECT_EQ(m6809_context.int_state & M6809_NMI_ARMED, 0);   // PULU of S does not arm NMI
}

TEST(M6809Run, SixteenBitLoadWrapsAtTheTop) {
    Prog h({0xFC, 0xFF, 0xFF});   // LDD $FFFF
    // The high byte comes from 0xFFFF and the low byte from 0x0000, since the second address is
    // taken modulo 64 KB. Changing the reset vector's low byte here does no harm, as the PC is
    // already loaded.
    h.ram()[0xFFFF] = 0x12;
    h.ram()[0x0000] = 0x34;
    EXPECT_EQ(h.step(), 6);
    EXPECT_EQ(h.reg(M6809_A), 0x12u);
    EXPECT_EQ(h.reg(M6809_B), 0x34u);
}

TEST(M6809Run, ReturnFromInterruptPullsByE) {
    Prog h({0x3B, 0x00, 0x3B});
    // E clear: CC, PC.
    h.load(0x8000, {0x01, 0x10, 0x02});
    EXPECT_EQ(h.step(), 6);
    EXPECT_EQ(h.pc(), 0x1002u);
    EXPECT_EQ(h.reg(M6809_CC), 0x01u);
    EXPECT_EQ(h.reg(M6809_S), 0x8003u);
    // E set: CC, A, B, DP, X, Y, U, PC.
    h.load(0x8003, {0x80, 0xA1, 0xB2, 0xD3, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x40, 0x00});
    EXPECT_EQ(h.step(), 15);
    EXPECT_EQ(h.reg(M6809_S), 0x800Fu);
    EXPECT_EQ(h.reg(M6809_A), 0xA1u);
    EXPECT_EQ(h.reg(M6809_B), 0xB2u);
    EXPECT_EQ(h.reg(M6809_DP), 0xD3u);
    EXPECT_EQ(h.reg(M6809_X), 0x1111u);
    EXPECT_EQ(h.reg(M6809_Y), 0x2222u);
    EXPECT_EQ(h.reg(M6809_U), 0x3333u);
    EXPECT_EQ(h.pc(), 0x4000u);
}

TEST(M6809Run, BranchCostsAndConditions) {
    // BEQ taken and not, LBRN, LBNE taken and not.
    Prog h({0x27, 0x02, 0x12, 0x12, 0x10, 0x21, 0x12, 0x34, 0x10, 0x26, 0x00, 0x10}, 0x50);
    EXPECT_EQ(h.step(), 3);
    EXPECT_EQ(h.pc(), ORG + 2);    // Z clear: not taken
    // Goes back to the same BEQ with Z set. A short branch costs 3 cycles whether taken or not,
    // unlike LBNE below with 5 or 6.
    h.set(M6809_PC, ORG);
    h.set(M6809_CC, 0x54);
    EXPECT_EQ(h.step(), 3);
    EXPECT_EQ(h.pc(), ORG + 4);
    EXPECT_EQ(h.step(), 5);        // LBRN
    // LBRN steps over its offset, 0x1234, without using it.
    EXPECT_EQ(h.pc(), ORG + 8);
    EXPECT_EQ(h.step(), 5);        // LBNE with Z set: not taken
    EXPECT_EQ(h.pc(), ORG + 12);
    h.set(M6809_PC, ORG + 8);
    h.set(M6809_CC, 0x50);
    EXPECT_EQ(h.step(), 6);        // taken
    EXPECT_EQ(h.pc(), ORG + 12 + 0x10);
    // Every condition against every flag combination.
    const char *names[16] = {"BRA", "BRN", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ",
                             "BVC", "BVS", "BPL", "BMI", "BGE", "BLT", "BGT", "BLE"};
    // Starts at 1 because BRA has its own test above; its entry in the tables keeps the index
    // equal to the low opcode digit.
    for (int cond = 1; cond < 16; cond++) {
        for (int f = 0; f < 16; f++) {
            bool n = f & 8, z = f & 4, v = f & 2, c = f & 1;
            bool expect[16] = {true, false, !c && !z, c || z, !c, c, !z, z, !v, v, !n, n,
                               n == v, n != v, !z && n == v, z || n != v};
            // f goes straight into the low four bits of CC, in the order N, Z, V, C. A taken
            // branch lands at ORG + 2 + 0x10, so the two outcomes cannot be confused.
            Prog b({(u8)(0x20 + cond), 0x10}, (u8)(0x50 | f));
            b.step();
            EXPECT_EQ(b.pc(), expect[cond] ? ORG + 0x12 : ORG + 2) << names[cond] << " flags " << f;
        }
    }
}

TEST(M6809Run, SubroutinesAndJumps) {
    Prog h({0x8D, 0x10, 0x17, 0x00, 0x20, 0x39});   // BSR +$10 ; LBSR ; RTS
    EXPECT_EQ(h.step(), 7);
    EXPECT_EQ(h.pc(), ORG + 0x12);
    EXPECT_EQ(h.reg(M6809_STACK_WORD(0)), ORG + 2);
    // Puts an RTS at the BSR target, so the return leads back to the LBSR at ORG + 2.
    h.load(ORG + 0x12, {0x39});
    EXPECT_EQ(h.step(), 5);
    EXPECT_EQ(h.pc(), ORG + 2);
    EXPECT_EQ(h.step(), 9);        // LBSR +$0020
    // The offset counts from the end of the three-byte LBSR: ORG + 5 + 0x20 = ORG + 0x25.
    EXPECT_EQ(h.pc(), ORG + 0x25);
    EXPECT_EQ(h.reg(M6809_STACK_WORD(0)), ORG + 5);
    // JSR indexed pushes the address after the offset bytes.
    Prog j({0xAD, 0x89, 0x01, 0x00});   // JSR $0100,X
    j.set(M6809_X, 0x2000);
    // 7 cycles for JSR indexed plus 4 for the 16-bit offset mode.
    EXPECT_EQ(j.step(), 7 + 4);
    EXPECT_EQ(j.pc(), 0x2100u);
    EXPECT_EQ(j.reg(M6809_STACK_WORD(0)), ORG + 4);
    Prog e({0x7E, 0x30, 0x00, 0x0E, 0x40, 0x6E, 0x84});   // JMP $3000 ; JMP <$40 ; JMP ,X
    EXPECT_EQ(e.step(), 4);
    EXPECT_EQ(e.pc(), 0x3000u);
}

TEST(M6809Run, LoadStackArmsNmiOnlyByLdsAndLeas) {
    // The false rows also depend on the harness setting S without arming NMI, because the armed
    // bit is read after a single step.
    struct { std::initializer_list<u8> code; bool arms; } cases[] = {
        {{0x10, 0xCE, 0x80, 0x00}, true},    // LDS #
        {{0x32, 0x64}, true},                // LEAS 4,S
        {{0x1F, 0x14}, false},               // TFR X,S
        {{0x1E, 0x14}, false},               // EXG X,S
        {{0x37, 0x40}, false},               // PULU S
    };
    for (auto &c : cases) {
        Prog h(c.code);
        h.step();
        EXPECT_EQ((m6809_context.int_state & M6809_NMI_ARMED) != 0, c.arms);
    }
}

// ---- indexed addressing --------------------------------------------------------------------------

TEST(M6809Indexed, ModesAddressesAndCosts) {
    // One row per addressing mode; d is split into A and B before the run. Accumulator offsets are
    // signed: in "B,Y" the 0x80 in B means -128, so 0x1000 becomes 0x0F80. Sums wrap to 16 bits:
    // in "D,X" 0x3000 + 0xF000 gives 0x2000.
    struct Case {
        const char *name;
        std::initializer_list<u8> code;   // LDA indexed (4 base cycles)
        u32 x, y, d;
        u32 address;                      // where A is loaded from
        int cycles;
        u32 x_after, pc_after;
    };
    const Case cases[] = {
        {"5-bit -16,X", {0xA6, 0x10}, 0x2010, 0, 0, 0x2000, 5, 0x2010, ORG + 2},
        {"5-bit 15,Y", {0xA6, 0x2F}, 0, 0x3000, 0, 0x300F, 5, 0, ORG + 2},
        {",X+", {0xA6, 0x80}, 0xFFFF, 0, 0, 0xFFFF, 6, 0x0000, ORG + 2},
        {",X++", {0xA6, 0x81}, 0x2000, 0, 0, 0x2000, 7, 0x2002, ORG + 2},
        {",-X", {0xA6, 0x82}, 0x0000, 0, 0, 0xFFFF, 6, 0xFFFF, ORG + 2},
        {",--X", {0xA6, 0x83}, 0x2002, 0, 0, 0x2000, 7, 0x2000, ORG + 2},
        {",X", {0xA6, 0x84}, 0x2345, 0, 0, 0x2345, 4, 0x2345, ORG + 2},
        {"B,Y", {0xA6, 0xA5}, 0, 0x1000, 0x0080, 0x0F80, 5, 0, ORG + 2},
        {"A,X", {0xA6, 0x86}, 0x1000, 0, 0x7F00, 0x107F, 5, 0x1000, ORG + 2},
        {"d8,X", {0xA6, 0x88, 0x80}, 0x2000, 0, 0, 0x1F80, 5, 0x2000, ORG + 3},
        {"d16,X", {0xA6, 0x89, 0x80, 0x00}, 0xA000, 0, 0, 0x2000, 8, 0xA000, ORG + 4},
        {"D,X", {0xA6, 0x8B}, 0x3000, 0, 0xF000, 0x2000, 8, 0x3000, ORG + 2},
        {"d8,PCR", {0xA6, 0x8C, 0xFE}, 0, 0, 0, ORG + 1, 5, 0, ORG + 3},
        {"d16,PCR", {0xA6, 0x8D, 0x10, 0x00}, 0, 0, 0, ORG + 0x1004, 9, 0, ORG + 4},
        {"d16 plain", {0xA6, 0x8F, 0x12, 0x34}, 0, 0, 0, 0x1234, 9, 0, ORG + 4},
        {"[d16]", {0xA6, 0x9F, 0x12, 0x34}, 0, 0, 0, 0x5678, 12, 0, ORG + 4},
        {"[,X+]", {0xA6, 0x90}, 0x1234, 0, 0, 0x5678, 9, 0x1235, ORG + 2},
        {"[,X++]", {0xA6, 0x91}, 0x1234, 0, 0, 0x5678, 10, 0x1236, ORG + 2},
        {"[,-X]", {0xA6, 0x92}, 0x1235, 0, 0, 0x5678, 9, 0x1234, ORG + 2},
        {"[,X]", {0xA6, 0x94}, 0x1234, 0, 0, 0x5678, 7, 0x1234, ORG + 2},
        {"[d16,X]", {0xA6, 0x99, 0x12, 0x00}, 0x0034, 0, 0, 0x5678, 11, 0x0034, ORG + 4},
        {"[d8,PCR]", {0xA6, 0x9C, 0x10}, 0, 0, 0, 0x4321, 8, 0, ORG + 3},
        {"no mode 0x87", {0xA6, 0x87, 0x12}, 0x2000, 0, 0, 0x0000, 4, 0x2000, ORG + 2},
        {"no mode 0x9A", {0xA6, 0x9A, 0x12}, 0x2000, 0, 0, 0x0000, 4, 0x2000, ORG + 2},
    };
    for (const Case &c : cases) {
        Prog h(c.code);
        h.set(M6809_X, c.x);
        h.set(M6809_Y, c.y);
        h.set(M6809_A, c.d >> 8);
        h.set(M6809_B, c.d & 0xFF);
        // The pointer that the indirect rows read, except "[d8,PCR]". That row finds its own
        // pointer below, 0x10 past the end of its three-byte instruction.
        h.set_word(0x1234, 0x5678);
        h.set_word(ORG + 3 + 0x10, 0x4321);
        // Postbytes that name no mode load from address 0, so a known value is needed there.
        h.ram()[0x0000] = 0xA5;
        // "d8,PCR" with offset -2 reads the instruction's own postbyte at ORG + 1; a marker there
        // would change the instruction under test. Address 0 keeps the 0xA5 just stored.
        if (c.address != ORG + 1 && c.address != 0x0000) h.ram()[c.address] = 0x5A;
        // Read back from RAM after the set-up, so the rows without the marker get the right value
        // too: 0x8C for "d8,PCR", 0xA5 for the rows with no mode.
        u8 expect = h.ram()[c.address];
        EXPECT_EQ(h.step(), c.cycles) << c.name;
        EXPECT_EQ(h.reg(M6809_A), expect) << c.name;
        EXPECT_EQ(effective_address, c.address) << c.name;
        EXPECT_EQ(h.reg(M6809_X), c.x_after) << c.name;
        EXPECT_EQ(h.pc(), c.pc_after) << c.name;
    }
}

TEST(M6809Indexed, LoadEffectiveAddress) {
    Prog h({0x30, 0x87, 0x31, 0x3F, 0x33, 0x41, 0x32, 0xE4});   // LEAX <none> ; LEAY -1,Y ; LEAU 1,U ; LEAS ,S
    h.set(M6809_X, 0x1234);
    h.set(M6809_Y, 0x0001);
    EXPECT_EQ(h.step(), 4);
    EXPECT_EQ(h.reg(M6809_X), 0u);
    EXPECT_TRUE(h.reg(M6809_CC) & M6809_CC_Z);
    EXPECT_EQ(h.pc(), ORG + 2);
    // Clears the Z left by the previous LEA, so the next one has to set it by itself.
    h.set(M6809_CC, 0x50);
    EXPECT_EQ(h.step(), 5);
    EXPECT_EQ(h.reg(M6809_Y), 0u);
    EXPECT_TRUE(h.reg(M6809_CC) & M6809_CC_Z);
    h.set(M6809_CC, 0x50);
    // 0xFFFF + 1 wraps to 0, the result that would set Z if LEAU touched the flags.
    h.set(M6809_U, 0xFFFF);
    EXPECT_EQ(h.step(), 5);
    EXPECT_EQ(h.reg(M6809_U), 0u);
    EXPECT_EQ(h.reg(M6809_CC), 0x50u);   // LEAU leaves Z alone
    EXPECT_EQ(h.step(), 4);
    EXPECT_EQ(h.reg(M6809_S), 0x8000u);
}

// ---- register transfers --------------------------------------------------------------------------

TEST(M6809Transfer, ExchangeAndTransferRules) {
    // When the two registers differ in size, each value moved is 0xFF. EXG writes the first
    // register named before the second, which shows when they overlap: "EXG A,D" ends with D =
    // 0x00FF, but "EXG D,A" writes D = 0x00FF and then A = 0xFF, giving 0xFFFF. A register code
    // without a register reads as 0xFF, and a write to one is dropped.
    struct Case {
        const char *name;
        std::initializer_list<u8> code;
        int cycles;
        u32 d, x, y;
        u32 pc;
    };
    // Start: D = 0x1234, X = 0x5678, Y = 0x9ABC.
    const Case cases[] = {
        {"TFR A,X", {0x1F, 0x81}, 6, 0x1234, 0x00FF, 0x9ABC, ORG + 2},
        {"TFR X,A", {0x1F, 0x18}, 6, 0xFF34, 0x5678, 0x9ABC, ORG + 2},
        {"EXG A,D", {0x1E, 0x80}, 8, 0x00FF, 0x5678, 0x9ABC, ORG + 2},
        {"EXG D,A", {0x1E, 0x08}, 8, 0xFFFF, 0x5678, 0x9ABC, ORG + 2},
        {"EXG X,Y", {0x1E, 0x12}, 8, 0x1234, 0x9ABC, 0x5678, ORG + 2},
        {"EXG X,X", {0x1E, 0x11}, 8, 0x1234, 0x5678, 0x9ABC, ORG + 2},
        {"TFR D,7", {0x1F, 0x07}, 6, 0x1234, 0x5678, 0x9ABC, ORG + 2},
        {"TFR 6,X", {0x1F, 0x61}, 6, 0x1234, 0x00FF, 0x9ABC, ORG + 2},
        {"TFR X,PC", {0x1F, 0x15}, 6, 0x1234, 0x5678, 0x9ABC, 0x5678},
        {"TFR PC,Y", {0x1F, 0x52}, 6, 0x1234, 0x5678, ORG + 2, ORG + 2},
        {"EXG A,B", {0x1E, 0x89}, 8, 0x3412, 0x5678, 0x9ABC, ORG + 2},
        {"TFR B,DP", {0x1F, 0x9B}, 6, 0x1234, 0x5678, 0x9ABC, ORG + 2},
    };
    for (const Case &c : cases) {
        Prog h(c.code);
        h.set(M6809_A, 0x12);
        h.set(M6809_B, 0x34);
        h.set(M6809_X, 0x5678);
        h.set(M6809_Y, 0x9ABC);
        EXPECT_EQ(h.step(), c.cycles) << c.name;
        EXPECT_EQ(m6809_context.d, c.d) << c.name;
        EXPECT_EQ(h.reg(M6809_X), c.x) << c.name;
        EXPECT_EQ(h.reg(M6809_Y), c.y) << c.name;
        EXPECT_EQ(h.pc(), c.pc) << c.name;
        // Neither instruction changes the flags in these rows, as CC is not a destination in any
        // of them.
        EXPECT_EQ(h.reg(M6809_CC), 0x50u) << c.name;
    }
    // Shows that the transferred DP is used for addressing: page 0x20 and operand 0x10 give
    // 0x2010.
    Prog dp({0x1F, 0x9B, 0x96, 0x10});   // TFR B,DP ; LDA <$10
    dp.set(M6809_B, 0x20);
    dp.ram()[0x2010] = 0x99;
    dp.step(2);
    EXPECT_EQ(dp.reg(M6809_DP), 0x20u);
    EXPECT_EQ(dp.reg(M6809_A), 0x99u);
}

// ---- data operations: the awkward cases --------------------------------------------------------------

TEST(M6809Alu, FlagEdgeCases) {
    // cc_out is the complete register, so flags an instruction must leave alone are checked along
    // with those it sets. For example 0x80 + 0x80 gives 0x00 with Z, V and C, while MUL 0x0F *
    // 0x09 = 0x0087 sets C from bit 7 of the low byte.
    struct Case {
        const char *name;
        std::initializer_list<u8> code;
        u32 d_in;
        u8 cc_in;
        u32 d_out;
        u8 cc_out;   // whole CC after the instruction (base 0x50: I and F set)
    };
    const Case cases[] = {
        {"ADDA 80+80", {0x8B, 0x80}, 0x8000, 0x50, 0x0000, 0x50 | 0x07},
        {"ADCA 7F+0+C", {0x89, 0x00}, 0x7F00, 0x51, 0x8000, 0x50 | 0x20 | 0x0A},
        {"SUBA 0-1", {0x80, 0x01}, 0x0000, 0x50, 0xFF00, 0x50 | 0x09},
        {"CMPA 80-1", {0x81, 0x01}, 0x8000, 0x50, 0x8000, 0x50 | 0x02},
        {"SBCB 0-0-C", {0xC2, 0x00}, 0x0000, 0x51, 0x00FF, 0x50 | 0x09},
        {"SUBD 8000-1", {0x83, 0x00, 0x01}, 0x8000, 0x50, 0x7FFF, 0x50 | 0x02},
        {"ADDD FFFF+1", {0xC3, 0x00, 0x01}, 0xFFFF, 0x50, 0x0000, 0x50 | 0x05},
        {"NEGA 80", {0x40}, 0x8000, 0x50, 0x8000, 0x50 | 0x0B},
        {"NEGA 00", {0x40}, 0x0000, 0x51, 0x0000, 0x50 | 0x04},
        {"COMB", {0x53}, 0x0055, 0x52, 0x00AA, 0x50 | 0x09},
        {"INCA 7F keeps C", {0x4C}, 0x7F00, 0x51, 0x8000, 0x50 | 0x0B},
        {"DECA 80", {0x4A}, 0x8000, 0x50, 0x7F00, 0x50 | 0x02},
        {"ASLA 40", {0x48}, 0x4000, 0x51, 0x8000, 0x50 | 0x0A},
        {"ASRA 81", {0x47}, 0x8100, 0x50, 0xC000, 0x50 | 0x09},
        {"RORA C 00", {0x46}, 0x0000, 0x51, 0x8000, 0x50 | 0x08},
        {"LSRB 01 keeps V", {0x54}, 0x0001, 0x5A, 0x0000, 0x50 | 0x07},
        {"ROLB 80", {0x59}, 0x0080, 0x50, 0x0000, 0x50 | 0x07},
        {"TSTA 80", {0x4D}, 0x8000, 0x53, 0x8000, 0x50 | 0x09},
        {"CLRB", {0x5F}, 0x12FF, 0x5B, 0x1200, 0x50 | 0x04},
        {"DAA 19+28", {0x8B, 0x28, 0x19}, 0x1900, 0x50, 0x4700, 0x50 | 0x20},
        {"DAA 9A", {0x19}, 0x9A00, 0x50, 0x0000, 0x50 | 0x05},
        {"MUL 0F*09", {0x3D}, 0x0F09, 0x50, 0x0087, 0x50 | 0x01},
        {"MUL 0*x", {0x3D}, 0x00FF, 0x51, 0x0000, 0x50 | 0x04},
        {"SEX 80", {0x1D}, 0x0080, 0x52, 0xFF80, 0x50 | 0x08},
        {"SEX 00", {0x1D}, 0x1200, 0x50, 0x0000, 0x50 | 0x04},
        {"ANDA clears V", {0x84, 0x0F}, 0xF300, 0x52, 0x0300, 0x50},
        {"BITA keeps A", {0x85, 0x80}, 0x8100, 0x50, 0x8100, 0x58},
        {"EORB", {0xC8, 0xFF}, 0x00FF, 0x50, 0x0000, 0x54},
        {"ORA", {0x8A, 0x80}, 0x0100, 0x50, 0x8100, 0x58},
        {"LDD #0", {0xCC, 0x00, 0x00}, 0x1234, 0x5A, 0x0000, 0x54},
    };
    for (const Case &c : cases) {
        Prog h(c.code, c.cc_in);
        h.set(M6809_A, c.d_in >> 8);
        h.set(M6809_B, c.d_in & 0xFF);
        // "DAA 19+28" is the one row with two instructions: ADDA leaves 0x41 with H set, then DAA
        // adds 6 to give 0x47. The other three-byte rows are single instructions with a 16-bit
        // operand.
        h.step(c.code.size() == 3 && c.code.begin()[0] == 0x8B ? 2 : 1);
        EXPECT_EQ(m6809_context.d, c.d_out) << c.name;
        EXPECT_EQ(h.reg(M6809_CC), c.cc_out) << c.name;
    }
}

TEST(M6809Alu, CompareSixteenBitsAndMemoryForms) {
    Prog h({0x8C, 0x00, 0x01, 0x11, 0x83, 0x00, 0x01, 0x70, 0x20, 0x00, 0x6F, 0x84, 0x0C, 0x40});
    h.set(M6809_X, 0x0000);
    h.set(M6809_U, 0x0001);
    EXPECT_EQ(h.step(), 4);                       // CMPX #1
    EXPECT_EQ(h.reg(M6809_CC), 0x50u | 0x09);     // N and C
    EXPECT_EQ(h.step(), 5);                       // CMPU #1
    EXPECT_EQ(h.reg(M6809_CC), 0x50u | 0x04);
    h.ram()[0x2000] = 0x80;
    EXPECT_EQ(h.step(), 7);                       // NEG $2000
    // Negating 0x80 gives 0x80 again, which sets V along with N and C.
    EXPECT_EQ(h.ram()[0x2000], 0x80);
    EXPECT_EQ(h.reg(M6809_CC), 0x50u | 0x0B);
    h.set(M6809_X, 0x2001);
    h.ram()[0x2001] = 0x55;
    EXPECT_EQ(h.step(), 6);                       // CLR ,X
    EXPECT_EQ(h.ram()[0x2001], 0x00);
    h.set(M6809_DP, 0x20);
    h.ram()[0x2040] = 0xFF;
    EXPECT_EQ(h.step(), 6);                       // INC <$40
    EXPECT_EQ(h.ram()[0x2040], 0x00);
    EXPECT_EQ(h.reg(M6809_CC), 0x50u | 0x04);
}

namespace {
int clr_reads, clr_writes, tst_reads;
// One handler serves the whole device range, so a read raises both counters whichever instruction
// made it. The test therefore zeroes the counters it checks before each step. The returned 0x80
// makes TST set N.
int device_read(u32) { clr_reads++; tst_reads++; return 0x80; }
void device_write(u32, u32) { clr_writes++; }
} // namespace

TEST(M6809Alu, ClearOnlyWritesAndTestOnlyReads) {
    Harness::Options options;
    options.read_rows.push_back({0x4000, 0x400F, device_read});
    options.write_rows.push_back({0x4000, 0x400F, device_write, nullptr, nullptr});
    Harness h(options);
    ASSERT_TRUE(h.memory_ok);
    h.load(ORG, {0x7F, 0x40, 0x00, 0x7D, 0x40, 0x01, 0x6C, 0x84});   // CLR $4000 ; TST $4001 ; INC ,X
    h.reset_at(ORG);
    h.set(M6809_X, 0x4002);
    clr_reads = clr_writes = tst_reads = 0;
    h.step();
    // CLR must not read its target first, which would matter for a device that reacts to reads.
    EXPECT_EQ(clr_reads, 0);
    EXPECT_EQ(clr_writes, 1);
    clr_writes = tst_reads = 0;
    h.step();
    EXPECT_EQ(tst_reads, 1);
    EXPECT_EQ(clr_writes, 0);
    EXPECT_TRUE(h.reg(M6809_CC) & M6809_CC_N);
    clr_reads = clr_writes = 0;
    h.step();
    // INC is a read-modify-write instruction: exactly one read and one write reach the device at
    // 0x4002.
    EXPECT_EQ(clr_reads, 1);
    EXPECT_EQ(clr_writes, 1);
}

TEST(M6809Run, FetchFollowsThePcIntoABankAndBack) {
    Harness::Options options;
    options.read_rows.push_back({0x8000, 0x8FFF, MR_BANK(1)});
    options.write_rows.push_back({0x8000, 0x8FFF, MW_BANK(1), nullptr, nullptr});
    Harness h(options);
    ASSERT_TRUE(h.memory_ok);
    static u8 bank[0x1000];
    std::memset(bank, 0x12, sizeof bank);
    const u8 code[] = {0x86, 0x77, 0x8E, 0x80, 0x10, 0xE6, 0x84, 0x7E, 0x10, 0x03};
    // The final JMP goes to 0x1003, just past the three-byte JMP at ORG, where the LDA #$42 is.
    std::memcpy(bank, code, sizeof code);   // LDA #$77 ; LDX #$8010 ; LDB ,X ; JMP $1003
    bank[0x10] = 0x5B;
    memory_set_bank(1, bank);
    // If the core kept fetching from RAM after the jump, it would run CLRA and A would not become
    // 0x77. The 0x20 bytes also cover 0x8010, so LDB would read 0x4F instead of 0x5B.
    std::memset(h.ram() + 0x8000, 0x4F, 0x20);   // CLRA in the region bytes the bank hides
    h.start(ORG, {0x7E, 0x80, 0x00, 0x86, 0x42});  // JMP $8000 ; (back here) LDA #$42
    // One run each way, so the core itself moves the fetch bases on the jumps.
    EXPECT_EQ(h.run(4 + 2 + 3 + 4), 13);    // JMP ; LDA ; LDX ; LDB in the bank
    EXPECT_EQ(h.pc(), 0x8007u);
    EXPECT_EQ(h.reg(M6809_A), 0x77u);
    EXPECT_EQ(h.reg(M6809_B), 0x5Bu);       // data through the bank as well
    EXPECT_EQ(h.run(4 + 2), 6);             // JMP $1003 ; LDA #$42 fetched from the RAM again
    EXPECT_EQ(h.reg(M6809_A), 0x42u);
    EXPECT_EQ(h.pc(), ORG + 5);
}
