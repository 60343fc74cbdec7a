// All 256 indexed postbytes, through LDA (0xA6, 4 cycles) and LEAX (0x30, 4 cycles), against a
// small model of indexed addressing: effective address, index-register update of ,R+ ,R++ ,-R
// ,--R, offset bytes consumed, extra cycles, the indirect word read, and the postbytes that name
// no mode (address 0, no offset bytes, no extra cycles, no indirect read).
// Two register sets: one ordinary, one that makes the auto modes and offsets wrap around 0000.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "m6809/tables_support.h"

using namespace m6809test;

namespace {

// Offset bytes following every postbyte: d8 = 0x92 (-110), d16 = 0x9234.
constexpr u8 OFFSET_HI = 0x92, OFFSET_LO = 0x34;

// Extra cycles by mode (bits 3-0 of a postbyte with bit 7 set): plain and indirect.
struct ModeRow { int offset_bytes; int extra; int extra_indirect; bool defined; };
const ModeRow modes[16] = {
    {0, 2, 5, true},    // ,R+
    {0, 3, 6, true},    // ,R++
    {0, 2, 5, true},    // ,-R
    {0, 3, 6, true},    // ,--R
    {0, 0, 3, true},    // ,R
    {0, 1, 4, true},    // B,R
    {0, 1, 4, true},    // A,R
    {0, 0, 0, false},   // no mode
    {1, 1, 4, true},    // d8,R
    {2, 4, 7, true},    // d16,R
    {0, 0, 0, false},   // no mode
    {0, 4, 7, true},    // D,R
    {1, 1, 4, true},    // d8,PCR
    {2, 5, 8, true},    // d16,PCR
    {0, 0, 0, false},   // no mode
    {2, 5, 8, true},    // d16 (extended; [d16] is 8 extra)
};

u8 pattern(u32 a) {
    u8 v = (u8)(a * 0x9D + (a >> 8) * 0x3B + 7);
    return v == 0x10 ? 0x11 : v;   // no indirect word points into the code block
}

struct Expect {
    u32 ea = 0;
    Regs regs;                       // registers after the address is formed
    std::vector<Access> reads;       // indirect word reads
    int offset_bytes = 0;
    int extra = 0;
};

// The model: start registers and postbyte to the address and its side effects.
Expect model(const Regs &start, u8 pb, const u8 *mem) {
    Expect e;
    e.regs = start;
    u32 *index[4] = {&e.regs.x, &e.regs.y, &e.regs.u, &e.regs.s};
    u32 &r = *index[(pb >> 5) & 3];
    auto s8 = [](u32 v) { return (u32)(s32)(int8_t)(u8)v; };
    u32 d8 = s8(OFFSET_HI), d16 = (OFFSET_HI << 8) | OFFSET_LO;
    if (!(pb & 0x80)) {
        int off = pb & 0x1F;
        if (off & 0x10) off -= 32;
        e.ea = (r + (u32)off) & 0xFFFF;
        e.extra = 1;
        return e;
    }
    const ModeRow &m = modes[pb & 0x0F];
    e.offset_bytes = m.offset_bytes;
    if (!m.defined) return e;   // address 0, nothing consumed, nothing charged
    u32 pc_after = CODE_ORG + 2 + m.offset_bytes;
    u32 d = (start.a << 8) | start.b;
    switch (pb & 0x0F) {
    case 0x0: e.ea = r; r = (r + 1) & 0xFFFF; break;
    case 0x1: e.ea = r; r = (r + 2) & 0xFFFF; break;
    case 0x2: r = (r - 1) & 0xFFFF; e.ea = r; break;
    case 0x3: r = (r - 2) & 0xFFFF; e.ea = r; break;
    case 0x4: e.ea = r; break;
    case 0x5: e.ea = r + s8(start.b); break;
    case 0x6: e.ea = r + s8(start.a); break;
    case 0x8: e.ea = r + d8; break;
    case 0x9: e.ea = r + d16; break;
    case 0xB: e.ea = r + d; break;
    case 0xC: e.ea = pc_after + d8; break;
    case 0xD: e.ea = pc_after + d16; break;
    case 0xF: e.ea = d16; break;
    }
    e.ea &= 0xFFFF;
    bool indirect = pb & 0x10;
    e.extra = indirect ? m.extra_indirect : m.extra;
    if (indirect) {
        u32 lo_at = (e.ea + 1) & 0xFFFF;
        e.reads.push_back({false, e.ea, mem[e.ea]});
        e.reads.push_back({false, lo_at, mem[lo_at]});
        e.ea = (u32)(mem[e.ea] << 8) | mem[lo_at];
    }
    return e;
}

bool in_code_block(const std::vector<Access> &list) {
    for (const Access &a : list)
        if (a.address >= CODE_ORG && a.address <= CODE_END) return true;
    return false;
}

Regs register_set(int which) {
    Regs r = WatchedBus::start_regs();
    if (which == 0) {
        r.a = 0xF0; r.b = 0x85; r.x = 0x2040; r.y = 0x3080; r.u = 0x40C0; r.s = 0x5000; r.cc = 0x01;
    } else {
        r.a = 0x7F; r.b = 0x80; r.x = 0xFFFF; r.y = 0x0000; r.u = 0xFFFE; r.s = 0x0001; r.cc = 0x2E;
    }
    return r;
}

struct Fixture {
    WatchedBus h;
    Fixture() {
        for (u32 a = 0; a < 0x10000; a++) h.ram()[a] = pattern(a);
    }
    // Runs opcode + postbyte + offset bytes from regs; returns the cycles.
    int run(u8 opcode, u8 pb, const Regs &regs) {
        h.load(CODE_ORG, {opcode, pb, OFFSET_HI, OFFSET_LO});
        h.start(regs);
        return h.run(0);
    }
};

} // namespace

TEST(M6809IndexedPostbytes, EveryPostbyteThroughLda) {
    Fixture f;
    int failed = 0;
    for (int set = 0; set < 2; set++) {
        for (int pb = 0; pb < 256; pb++) {
            SCOPED_TRACE(::testing::Message() << "LDA postbyte " << std::hex << pb << " set " << set);
            Regs start = register_set(set);
            Expect e = model(start, (u8)pb, f.h.ram());
            Regs want = e.regs;
            u8 value = f.h.ram()[e.ea];
            want.a = value;
            want.cc = (start.cc & ~0x0Eu) | (value & 0x80 ? 0x08u : 0u) | (value == 0 ? 0x04u : 0u);
            want.pc = CODE_ORG + 2 + e.offset_bytes;
            std::vector<Access> want_acc = e.reads;
            want_acc.push_back({false, e.ea, value});
            ASSERT_FALSE(in_code_block(want_acc)) << "test set-up: an access falls in the code block";
            int cycles = f.run(0xA6, (u8)pb, start);
            Regs got = f.h.snapshot();
            bool ok = got == want && WatchedBus::accesses == want_acc && cycles == 4 + e.extra;
            EXPECT_EQ(to_string(got), to_string(want));
            EXPECT_EQ(to_string(WatchedBus::accesses), to_string(want_acc));
            EXPECT_EQ(cycles, 4 + e.extra);
            if (!ok) failed++;
        }
    }
    EXPECT_EQ(failed, 0);
}

// LEAX loads the address itself: X = EA (also for ,X+ and friends, where the update is overridden),
// Z from the address, no data read except the indirect word.
TEST(M6809IndexedPostbytes, EveryPostbyteThroughLeax) {
    Fixture f;
    int failed = 0;
    for (int set = 0; set < 2; set++) {
        for (int pb = 0; pb < 256; pb++) {
            SCOPED_TRACE(::testing::Message() << "LEAX postbyte " << std::hex << pb << " set " << set);
            Regs start = register_set(set);
            Expect e = model(start, (u8)pb, f.h.ram());
            Regs want = e.regs;
            want.x = e.ea;
            want.cc = (start.cc & ~0x04u) | (e.ea == 0 ? 0x04u : 0u);
            want.pc = CODE_ORG + 2 + e.offset_bytes;
            ASSERT_FALSE(in_code_block(e.reads)) << "test set-up: an access falls in the code block";
            int cycles = f.run(0x30, (u8)pb, start);
            Regs got = f.h.snapshot();
            bool ok = got == want && WatchedBus::accesses == e.reads && cycles == 4 + e.extra;
            EXPECT_EQ(to_string(got), to_string(want));
            EXPECT_EQ(to_string(WatchedBus::accesses), to_string(e.reads));
            EXPECT_EQ(cycles, 4 + e.extra);
            if (!ok) failed++;
        }
    }
    EXPECT_EQ(failed, 0);
}

// The cases named for this decoder, as fixed points of the model.
TEST(M6809IndexedPostbytes, NamedCases) {
    WatchedBus h;
    struct Named { const char *name; std::vector<u8> bytes; const char *in, *out, *acc; int cycles; };
    const Named cases[] = {
        {"LDA [$1234]", {0xA6, 0x9F, 0x12, 0x34}, "@1234=56,78 @5678=AA", "A=AA CC=08",
         "r1234=56 r1235=78 r5678=AA", 12},
        {"LDA $1234 (8F)", {0xA6, 0x8F, 0x12, 0x34}, "@1234=56", "A=56", "r1234=56", 9},
        {"LEAX no mode (87)", {0x30, 0x87, 0x55}, "", "X=0000 CC=04", "", 4},
        {"LDA ,X+ at FFFF", {0xA6, 0x80}, "X=FFFF @FFFF=3C", "A=3C X=0000", "rFFFF=3C", 6},
        {"LDA B,Y", {0xA6, 0xA5}, "B=80 Y=1000 @0F80=01", "A=01", "r0F80=01", 5},
        {"LDA [,X-] (92)", {0xA6, 0x92}, "X=3001 @3000=20,00 @2000=7E", "A=7E X=3000",
         "r3000=20 r3001=00 r2000=7E", 9},
        {"LDA [,S+] (F0)", {0xA6, 0xF0}, "S=3000 @3000=20,00 @2000=00", "A=00 S=3001 CC=04",
         "r3000=20 r3001=00 r2000=00", 9},
    };
    for (const Named &c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(h.ram(), 0, 0x10000);
        Regs start = WatchedBus::start_regs();
        ASSERT_TRUE(apply_items(c.in, start, h.ram()));
        h.load(CODE_ORG, c.bytes);
        Regs want = start;
        want.pc = CODE_ORG + (u32)c.bytes.size() - (c.bytes[1] == 0x87 ? 1 : 0);
        ASSERT_TRUE(apply_items(c.out, want, nullptr));
        h.start(start);
        int cycles = h.run(0);
        EXPECT_EQ(to_string(h.snapshot()), to_string(want));
        EXPECT_EQ(to_string(WatchedBus::accesses), to_string(parse_accesses(c.acc)));
        EXPECT_EQ(cycles, c.cycles);
    }
}
