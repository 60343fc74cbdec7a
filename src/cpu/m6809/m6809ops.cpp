// The 6809 core: the run loop, instruction decoding and execution, indexed addressing and the
// register transfers.
//
// Every instruction is one dispatch of a switch on its opcode byte. Base cycles come from a static
// table, subtracted before the instruction runs; indexed modes, stack instructions, long branches
// and RTI subtract their extra cycles themselves. Opcodes and operands are read straight from the
// fetch bases, data through the memory system.
#include <cstdio>

#include "cpu/m6809/m6809.h"
#include "cpu/m6809/m6809cpu.h"
#include "oslayer/osdepend.h"

using namespace m6809_detail;

namespace {

// Execution enters at m6809_run, which fetches an opcode, charges its table cycles and dispatches
// it; the two prefix opcodes pass on to exec_page2 and exec_page3, which fetch a second byte and
// charge for themselves. Operand helpers yield a value or an address, the op_ helpers compute
// results and condition codes, and the case stores them. All of them work directly on
// m6809_context and m6809_cycles_left, with no local copy of a register kept between instructions,
// so an interrupt entry made by check_pending_interrupts is seen by the next fetch. Every jump is
// followed by refresh_opbase, because fetches bypass the memory system.
M6809Context &C = m6809_context;

// Base cycles of the main page. Prefixes, SYNC and CWAI charge their own cycles (0 here);
// illegal opcodes cost 2.
const u8 cycles_main[256] = {
    6, 2, 2, 6, 6, 2, 6, 6, 6, 6, 6, 2, 6, 6, 3, 6,            // 0x00
    0, 0, 2, 0, 2, 2, 5, 9, 2, 2, 3, 2, 3, 2, 8, 6,            // 0x10
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,            // 0x20
    4, 4, 4, 4, 5, 5, 5, 5, 2, 5, 3, 6, 0, 11, 2, 19,          // 0x30
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,            // 0x40
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,            // 0x50
    6, 2, 2, 6, 6, 2, 6, 6, 6, 6, 6, 2, 6, 6, 3, 6,            // 0x60
    7, 2, 2, 7, 7, 2, 7, 7, 7, 7, 7, 2, 7, 7, 4, 7,            // 0x70
    2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 4, 7, 3, 2,            // 0x80
    4, 4, 4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 6, 7, 5, 5,            // 0x90
    4, 4, 4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 6, 7, 5, 5,            // 0xA0
    5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 5, 7, 8, 6, 6,            // 0xB0
    2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 3, 3,            // 0xC0
    4, 4, 4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5,            // 0xD0
    4, 4, 4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5,            // 0xE0
    5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6,            // 0xF0
};

// Branch conditions: bit f of entry c is set when condition c (low opcode digit) holds for
// the flags f = CC & 0x0F (N Z V C).
constexpr u16 branch_mask(int cond) {
    // Tries all 16 flag combinations at compile time, so a branch at run time needs one shift
    // instead of a switch. Condition 7 (Z set) holds for f = 4-7 and 12-15, which gives the mask
    // 0xF0F0.
    u16 m = 0;
    for (int f = 0; f < 16; f++) {
        bool n = f & 8, z = f & 4, v = f & 2, c = f & 1, t = false;
        switch (cond) {
        case 0x0: t = true; break;
        case 0x1: t = false; break;
        case 0x2: t = !c && !z; break;
        case 0x3: t = c || z; break;
        case 0x4: t = !c; break;
        case 0x5: t = c; break;
        case 0x6: t = !z; break;
        case 0x7: t = z; break;
        case 0x8: t = !v; break;
        case 0x9: t = v; break;
        case 0xA: t = !n; break;
        case 0xB: t = n; break;
        case 0xC: t = n == v; break;
        case 0xD: t = n != v; break;
        case 0xE: t = !z && n == v; break;
        case 0xF: t = z || n != v; break;
        }
        if (t) m |= (u16)(1u << f);
    }
    return m;
}
// Indexed by the low opcode digit, so the order must stay that of the conditions 0x0 to 0xF in
// branch_mask.
const u16 branch_table[16] = {
    branch_mask(0), branch_mask(1), branch_mask(2), branch_mask(3),
    branch_mask(4), branch_mask(5), branch_mask(6), branch_mask(7),
    branch_mask(8), branch_mask(9), branch_mask(10), branch_mask(11),
    branch_mask(12), branch_mask(13), branch_mask(14), branch_mask(15)};

// Serves the short branches of row 0x2_ and the long ones of page 2, whose low digits name the
// same conditions. Opcode 0x27 with only Z set tests bit 4 of 0xF0F0, which is 1: taken.
M6809_ALWAYS_INLINE bool branch_taken(u32 op) { return (branch_table[op & 0x0F] >> (C.cc & 0x0F)) & 1; }

// ---- register pieces ----------------------------------------------------------------------------
M6809_ALWAYS_INLINE u32 get_a() { return (C.d >> 8) & 0xFF; }
M6809_ALWAYS_INLINE u32 get_b() { return C.d & 0xFF; }
// Replaces the high byte of d and keeps B. The mask lets callers pass a wider sum, and the upper
// half of the word stays 0.
M6809_ALWAYS_INLINE void set_a(u32 v) { C.d = (C.d & 0x00FF) | ((v & 0xFF) << 8); }
M6809_ALWAYS_INLINE void set_b(u32 v) { C.d = (C.d & 0xFF00) | (v & 0xFF); }

// ---- flags --------------------------------------------------------------------------------------
M6809_ALWAYS_INLINE u32 nz8(u32 r) { return ((r & 0x80) >> 4) | (((r & 0xFF) == 0) << 2); }
// Bit 15 shifted down by 12 lands on N (0x08); the comparison, 0 or 1, shifted up by 2 lands on Z
// (0x04).
M6809_ALWAYS_INLINE u32 nz16(u32 r) { return ((r & 0x8000) >> 12) | (((r & 0xFFFF) == 0) << 2); }

// Also serves the compares, which drop the returned value, and op_neg. H is left as it was.
M6809_ALWAYS_INLINE u32 op_sub8(u32 a, u32 m, u32 carry) {
    u32 r = a - m - carry;
    // The subtraction is done in 32 bits, so a borrow shows up in bit 8. V is set when the
    // operands differ in sign and the result's sign differs from a's. 0x10 - 0x20 leaves 0xF0 in
    // the low byte with N and C set and V clear.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz8(r) | (((a ^ m) & (a ^ r) & 0x80) >> 6) |
                ((r >> 8) & 1));
    return r & 0xFF;
}
M6809_ALWAYS_INLINE u32 op_add8(u32 a, u32 m, u32 carry) {
    u32 r = a + m + carry;
    // a ^ m ^ r isolates the carries into each bit; bit 4 is the carry out of the low digit and
    // moves up to H, which op_daa reads later. 0x7F + 0x01 = 0x80 sets H, N and V and leaves C
    // clear.
    C.cc = (u8)((C.cc & ~(CC_H | CC_N | CC_Z | CC_V | CC_C)) | (((a ^ m ^ r) & 0x10) << 1) | nz8(r) |
                (((a ^ r) & (m ^ r) & 0x80) >> 6) | ((r >> 8) & 1));
    return r & 0xFF;
}
M6809_ALWAYS_INLINE u32 op_sub16(u32 a, u32 m) {
    u32 r = a - m;
    // Same rules as op_sub8 with the sign in bit 15 and the borrow in bit 16. 0x8000 - 1 = 0x7FFF
    // sets V only.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz16(r) |
                (((a ^ m) & (a ^ r) & 0x8000) >> 14) | ((r >> 16) & 1));
    return r & 0xFFFF;
}
M6809_ALWAYS_INLINE u32 op_add16(u32 a, u32 m) {
    u32 r = a + m;
    // Unlike op_add8 this leaves H alone. 0xFFFF + 1 returns 0 with Z and C set and V clear.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz16(r) |
                (((a ^ r) & (m ^ r) & 0x8000) >> 14) | ((r >> 16) & 1));
    return r & 0xFFFF;
}
// AND OR EOR LD ST TST BIT: N Z from the value, V cleared.
M6809_ALWAYS_INLINE u32 logic8(u32 r) {
    // C keeps its value, so loads, stores and logic operations between the steps of a multi-byte
    // addition do not lose the carry.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | nz8(r));
    return r & 0xFF;
}
M6809_ALWAYS_INLINE u32 logic16(u32 r) {
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | nz16(r));
    return r & 0xFFFF;
}

// Subtracting from 0 gives the flags as well: C is set for every operand but 0, and V only for
// 0x80, which negates to itself.
M6809_ALWAYS_INLINE u32 op_neg(u32 m) { return op_sub8(0, m, 0); }
M6809_ALWAYS_INLINE u32 op_com(u32 m) {
    u32 r = ~m & 0xFF;
    // C is set whatever the operand; V is cleared.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz8(r) | CC_C);
    return r;
}
M6809_ALWAYS_INLINE u32 op_lsr(u32 m) {
    u32 r = m >> 1;
    // Bit 7 of the result is 0, so N is cleared and never set. V is not touched. 0x01 becomes 0
    // with Z and C set.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_C)) | (r == 0 ? CC_Z : 0) | (m & 1));
    return r;
}
M6809_ALWAYS_INLINE u32 op_ror(u32 m) {
    // The old C enters at bit 7, so it has to be read before the next statement replaces it with
    // the bit shifted out.
    u32 r = (m >> 1) | ((C.cc & CC_C) << 7);
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_C)) | nz8(r) | (m & 1));
    return r;
}
M6809_ALWAYS_INLINE u32 op_asr(u32 m) {
    // Bit 7 is copied back in, which keeps the sign: 0x81 becomes 0xC0 with C set.
    u32 r = (m >> 1) | (m & 0x80);
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_C)) | nz8(r) | (m & 1));
    return r;
}
M6809_ALWAYS_INLINE u32 op_asl(u32 m) {
    u32 r = m << 1;
    // V is set when bits 7 and 6 of the operand differ, that is, when the shift changes the sign.
    // 0x40 becomes 0x80 with N and V; 0xC0 becomes 0x80 with N and C.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz8(r) | (((m ^ r) & 0x80) >> 6) | ((r >> 8) & 1));
    return r & 0xFF;
}
M6809_ALWAYS_INLINE u32 op_rol(u32 m) {
    // The old C enters at bit 0 and must be read before the flags are rewritten below. r keeps its
    // ninth bit until then, as the source of the new C.
    u32 r = (m << 1) | (C.cc & CC_C);
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | nz8(r) | (((m ^ r) & 0x80) >> 6) | ((r >> 8) & 1));
    return r & 0xFF;
}
M6809_ALWAYS_INLINE u32 op_inc(u32 m) {
    u32 r = (m + 1) & 0xFF;
    // The table is indexed by the result, not the operand: 0x7F + 1 finds N and V at entry 0x80. C
    // is preserved, so a loop counter can be stepped inside a multi-byte addition.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | m6809_flags_inc[r]);
    return r;
}
M6809_ALWAYS_INLINE u32 op_dec(u32 m) {
    u32 r = (m - 1) & 0xFF;
    // Entry 0x7F holds V, for the step down from 0x80. C is preserved here too.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | m6809_flags_dec[r]);
    return r;
}
M6809_ALWAYS_INLINE void op_tst(u32 m) { logic8(m); }
M6809_ALWAYS_INLINE u32 op_clr() {
    // The return value of 0 lets ACC_GROUP store it like any other result; RMW_GROUP ignores it
    // and writes its own 0.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V | CC_C)) | CC_Z);
    return 0;
}

// ---- effective addresses -------------------------------------------------------------------------
M6809_ALWAYS_INLINE u32 ea_dir() { return effective_address = C.dp | fetch_arg(); }
M6809_ALWAYS_INLINE u32 ea_ext() { return effective_address = fetch_arg16(); }

// The order follows bits 6-5 of the indexed postbyte. Postbyte 0xE4 gives 3, S, with mode 4, no
// offset. These are pointers because the auto-increment and auto-decrement modes write the
// register back.
u32 *const index_regs[4] = {&m6809_context.x, &m6809_context.y, &m6809_context.u, &m6809_context.s};

// Decodes one postbyte and any offset bytes after it. The base cycles are already charged by the
// caller; only what the mode costs on top is subtracted here. Call it once per instruction, since
// it moves PC and may change the index register.
M6809_ALWAYS_INLINE u32 ea_idx() {
    u32 post = fetch_arg();
    u32 &r = *index_regs[(post >> 5) & 3];
    u32 ea;
    // With bit 7 clear the low five bits are a signed offset: postbyte 0x1F gives 15 - 16 = -1.
    if (!(post & 0x80)) {
        // 5-bit signed offset
        ea = (r + (post & 0x0F) - (post & 0x10)) & 0xFFFF;
        m6809_cycles_left -= 1;
        // Returns before the indirection test, because bit 4 is the offset's sign in this form.
        return effective_address = ea;
    }
    switch (post & 0x0F) {
    // Modes 0 and 1 use the old register value and step it afterwards; modes 2 and 3 step first
    // and use the new value. With X = 0x2000, mode 1 yields 0x2000 and leaves X at 0x2002, mode 3
    // yields 0x1FFE.
    case 0x0: ea = r; r = (r + 1) & 0xFFFF; m6809_cycles_left -= 2; break;
    case 0x1: ea = r; r = (r + 2) & 0xFFFF; m6809_cycles_left -= 3; break;
    case 0x2: r = (r - 1) & 0xFFFF; ea = r; m6809_cycles_left -= 2; break;
    case 0x3: r = (r - 2) & 0xFFFF; ea = r; m6809_cycles_left -= 3; break;
    case 0x4: ea = r; break;
    case 0x5: ea = (r + (u32)(s32)(s8)get_b()) & 0xFFFF; m6809_cycles_left -= 1; break;
    case 0x6: ea = (r + (u32)(s32)(s8)get_a()) & 0xFFFF; m6809_cycles_left -= 1; break;
    case 0x8: ea = (r + (u32)(s32)(s8)fetch_arg()) & 0xFFFF; m6809_cycles_left -= 1; break;
    // A 16-bit offset needs no sign extension, as the sum wraps at 64K: 0x0010 + 0xFFFE gives
    // 0x000E.
    case 0x9: ea = (r + fetch_arg16()) & 0xFFFF; m6809_cycles_left -= 4; break;
    case 0xB: ea = (r + C.d) & 0xFFFF; m6809_cycles_left -= 4; break;
    case 0xC: {
        // The offset is fetched in a statement of its own because the base is PC after the offset
        // bytes; reading C.pc in the same expression would leave the order undefined. Mode 0xD
        // does the same.
        u32 o = (u32)(s32)(s8)fetch_arg();
        ea = (C.pc + o) & 0xFFFF;
        m6809_cycles_left -= 1;
        break;
    }
    case 0xD: {
        u32 o = fetch_arg16();
        ea = (C.pc + o) & 0xFFFF;
        m6809_cycles_left -= 5;
        break;
    }
    case 0xF: ea = fetch_arg16(); m6809_cycles_left -= 5; break;
    default:
        // 0111, 1010, 1110 (and their indirect forms) name no mode: address 0, no cost.
        return effective_address = 0;
    }
    // Indirect form: the address found so far points to a big-endian word that holds the real
    // address. The index register has already been stepped by the direct mode's rule.
    if (post & 0x10) {
        m6809_cycles_left -= 3;
        ea = rm16(ea);
    }
    return effective_address = ea;
}

// ---- register transfers -------------------------------------------------------------------------
M6809_ALWAYS_INLINE u32 tfr_read(u32 code) {
    switch (code) {
    case 0x0: return C.d;
    case 0x1: return C.x;
    case 0x2: return C.y;
    case 0x3: return C.u;
    case 0x4: return C.s;
    case 0x5: return C.pc;
    case 0x8: return get_a();
    case 0x9: return get_b();
    case 0xA: return C.cc;
    case 0xB: return (C.dp >> 8) & 0xFF;
    // The unassigned codes 6, 7 and 0xC to 0xF read as 0xFF; tfr_write ignores them as
    // destinations.
    default: return 0xFF;
    }
}
M6809_ALWAYS_INLINE void tfr_write(u32 code, u32 v) {
    switch (code) {
    case 0x0: C.d = v & 0xFFFF; break;
    case 0x1: C.x = v & 0xFFFF; break;
    case 0x2: C.y = v & 0xFFFF; break;
    case 0x3: C.u = v & 0xFFFF; break;
    case 0x4: C.s = v & 0xFFFF; break;        // does not arm NMI
    // As the source, PC is the address after the postbyte; as the destination it is a jump, so the
    // fetch bases must follow.
    case 0x5: C.pc = v & 0xFFFF; refresh_opbase(); break;
    case 0x8: set_a(v); break;
    case 0x9: set_b(v); break;
    case 0xA: C.cc = (u8)v; break;            // no interrupt check
    case 0xB: C.dp = (v & 0xFF) << 8; break;
    default: break;
    }
}
void op_exg_tfr(bool exchange) {
    u32 post = fetch_arg();
    u32 r1 = post >> 4, r2 = post & 0x0F;
    u32 v1 = 0xFF, v2 = 0xFF;
    // Bit 3 of a register code tells 8-bit from 16-bit registers. When the sizes differ nothing is
    // read and 0xFF is written instead: postbyte 0x08 (D to A) sets A to 0xFF, and a 16-bit
    // destination receives 0x00FF.
    if (((r1 ^ r2) & 0x8) == 0) {
        // Both registers are read before either is written, otherwise an exchange would copy one
        // value into both.
        v1 = tfr_read(r1);
        v2 = tfr_read(r2);
    }
    if (exchange) {
        tfr_write(r1, v2);
        tfr_write(r2, v1);
    } else {
        tfr_write(r2, v1);
    }
}

// ---- stack instructions --------------------------------------------------------------------------
// PSHS/PSHU: bits 7..0 = PC, other stack pointer, Y, X, DP, B, A, CC.
void op_push(u32 &sp, u32 other) {
    // sp refers to the live S or U and moves with each push, while other is a copy of the opposite
    // pointer. PC is pushed first and so ends highest; op_pull must keep the exact reverse order.
    u32 list = fetch_arg();
    int bytes = 0;
    if (list & 0x80) { push16(sp, C.pc); bytes += 2; }
    if (list & 0x40) { push16(sp, other); bytes += 2; }
    if (list & 0x20) { push16(sp, C.y); bytes += 2; }
    if (list & 0x10) { push16(sp, C.x); bytes += 2; }
    if (list & 0x08) { push8(sp, C.dp >> 8); bytes += 1; }
    if (list & 0x04) { push8(sp, get_b()); bytes += 1; }
    if (list & 0x02) { push8(sp, get_a()); bytes += 1; }
    if (list & 0x01) { push8(sp, C.cc); bytes += 1; }
    // One cycle per byte on top of the base 5: a list of 0x06 (B and A) costs 7.
    m6809_cycles_left -= bytes;
}
void op_pull(u32 &sp, u32 &other) {
    u32 list = fetch_arg();
    int bytes = 0;
    if (list & 0x01) { C.cc = (u8)pull8(sp); bytes += 1; }
    if (list & 0x02) { set_a(pull8(sp)); bytes += 1; }
    if (list & 0x04) { set_b(pull8(sp)); bytes += 1; }
    if (list & 0x08) { C.dp = pull8(sp) << 8; bytes += 1; }
    if (list & 0x10) { C.x = pull16(sp); bytes += 2; }
    if (list & 0x20) { C.y = pull16(sp); bytes += 2; }
    // PULU can load S this way; it does not arm NMI, which takes LDS or LEAS.
    if (list & 0x40) { other = pull16(sp); bytes += 2; }
    if (list & 0x80) {
        C.pc = pull16(sp);
        bytes += 2;
        refresh_opbase();
    }
    m6809_cycles_left -= bytes;
    // The check comes last, so an interrupt unmasked by the pulled CC stacks the registers and PC
    // just restored and finds the stack pointer in its final place.
    if (list & 0x01) check_pending_interrupts();
}

void op_rti() {
    C.cc = (u8)pull8(C.s);
    // The E bit of the stacked CC tells how much the entry pushed: everything for IRQ, NMI, SWI
    // and CWAI, only PC and CC for FIRQ. The long form costs 6 + 9 = 15 cycles.
    if (C.cc & CC_E) {
        set_a(pull8(C.s));
        set_b(pull8(C.s));
        C.dp = pull8(C.s) << 8;
        C.x = pull16(C.s);
        C.y = pull16(C.s);
        C.u = pull16(C.s);
        m6809_cycles_left -= 9;
    }
    C.pc = pull16(C.s);
    refresh_opbase();
    // A line still asserted may be unmasked by the restored CC. The new entry must come after PC
    // is pulled, since it pushes PC again.
    check_pending_interrupts();
}

void op_swi(u32 vector, bool mask) {
    C.cc |= CC_E;
    push_entire_state();
    if (mask) C.cc |= CC_I | CC_F;
    jump_to_vector(vector);
}

void op_cwai() {
    u32 imm = fetch_arg();
    C.cc = (u8)((C.cc & imm) | CC_E);
    push_entire_state();
    if (C.irq_line_state[0] || C.irq_line_state[1]) C.int_state &= ~WAIT_SYNC;
    C.int_state |= WAIT_CWAI;
    // WAIT_CWAI must already be set here: a line that is asserted and unmasked ends the wait at
    // once, at the reduced entry cost, and the slice goes on in the handler.
    check_pending_interrupts();
    // Still waiting: the rest of the slice is given up. With 50 cycles left the count becomes 0,
    // then -20, which ends the loop in m6809_run.
    if ((C.int_state & WAIT_CWAI) && m6809_cycles_left > 0) m6809_cycles_left = 0;
    m6809_cycles_left -= 20;
}

void op_sync() {
    // An asserted line ends the wait even when CC masks it; execution then goes on with the next
    // instruction. If it is not masked, the check below enters its handler.
    if (C.irq_line_state[0] || C.irq_line_state[1])
        C.int_state &= ~WAIT_SYNC;
    else
        C.int_state |= WAIT_SYNC;
    check_pending_interrupts();
    if ((C.int_state & WAIT_SYNC) && m6809_cycles_left > 0) m6809_cycles_left = 0;
    m6809_cycles_left -= 4;
}

void op_daa() {
    u32 a = get_a();
    u32 lo = a & 0x0F, hi = a >> 4;
    u32 corr = 0;
    // The low digit needs 6 when it is above 9 or when the addition carried out of it. 0x19 + 0x28
    // leaves 0x41 with H set and is corrected to 0x47.
    if (lo > 9 || (C.cc & CC_H)) corr = 0x06;
    // The high digit is also corrected at 9 when the low one is about to carry into it: 0x9A gets
    // 0x66 and becomes 0x00 with carry.
    if ((hi > 8 && lo > 9) || hi > 9 || (C.cc & CC_C)) corr |= 0x60;
    u32 t = a + corr;
    set_a(t);
    // C is only added to, never cleared, so the carry of the preceding addition survives. 0x90 +
    // 0x90 leaves 0x20 with C; adding 0x60 gives 0x80 with C still set, decimal 180.
    C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | nz8(t) | ((t >> 8) & 1));
}

void illegal_opcode() { error_log_printf("M6809: illegal opcode at %04x\n", C.pc); }

// Store of a register into its own operand bytes (the store opcodes of the immediate rows).
M6809_ALWAYS_INLINE void store_immediate8(u32 v) {
    logic8(v);
    // The target is the operand position itself, and PC then steps over it so the stored byte is
    // not executed as the next opcode.
    effective_address = C.pc;
    C.pc = (C.pc + 1) & 0xFFFF;
    wm(effective_address, v);
}
M6809_ALWAYS_INLINE void store_immediate16(u32 v) {
    logic16(v);
    effective_address = C.pc;
    C.pc = (C.pc + 2) & 0xFFFF;
    wm16(effective_address, v);
}

// Four addressing modes of rows 0x8_-0xF_: immediate, direct, indexed, extended.
#define MODES8(op, BODY)                                                       \
    case (op): { u32 m = fetch_arg(); BODY; } break;                          \
    case (op) + 0x10: { u32 m = rm(ea_dir()); BODY; } break;                  \
    case (op) + 0x20: { u32 m = rm(ea_idx()); BODY; } break;                  \
    case (op) + 0x30: { u32 m = rm(ea_ext()); BODY; } break;
#define MODES16(op, BODY)                                                      \
    case (op): { u32 m = fetch_arg16(); BODY; } break;                        \
    case (op) + 0x10: { u32 m = rm16(ea_dir()); BODY; } break;                \
    case (op) + 0x20: { u32 m = rm16(ea_idx()); BODY; } break;                \
    case (op) + 0x30: { u32 m = rm16(ea_ext()); BODY; } break;
// Direct, indexed, extended only (stores, JSR); the body sees the address in ea.
#define MODES_MEM(op, BODY)                                                    \
    case (op): { u32 ea = ea_dir(); BODY; } break;                            \
    case (op) + 0x10: { u32 ea = ea_idx(); BODY; } break;                     \
    case (op) + 0x20: { u32 ea = ea_ext(); BODY; } break;

// Read-modify-write group on memory (rows 0x0_, 0x6_, 0x7_).
#define RMW_GROUP(base, EAFN)                                                  \
    case (base) + 0x0: { u32 ea = EAFN(); wm(ea, op_neg(rm(ea))); } break;    \
    case (base) + 0x3: { u32 ea = EAFN(); wm(ea, op_com(rm(ea))); } break;    \
    case (base) + 0x4: { u32 ea = EAFN(); wm(ea, op_lsr(rm(ea))); } break;    \
    case (base) + 0x6: { u32 ea = EAFN(); wm(ea, op_ror(rm(ea))); } break;    \
    case (base) + 0x7: { u32 ea = EAFN(); wm(ea, op_asr(rm(ea))); } break;    \
    case (base) + 0x8: { u32 ea = EAFN(); wm(ea, op_asl(rm(ea))); } break;    \
    case (base) + 0x9: { u32 ea = EAFN(); wm(ea, op_rol(rm(ea))); } break;    \
    case (base) + 0xA: { u32 ea = EAFN(); wm(ea, op_dec(rm(ea))); } break;    \
    case (base) + 0xC: { u32 ea = EAFN(); wm(ea, op_inc(rm(ea))); } break;    \
    case (base) + 0xD: { u32 ea = EAFN(); op_tst(rm(ea)); } break;            \
    case (base) + 0xE: { C.pc = EAFN(); refresh_opbase(); } break;            \
    case (base) + 0xF: { u32 ea = EAFN(); op_clr(); wm(ea, 0); } break;

// Accumulator group (rows 0x4_, 0x5_).
#define ACC_GROUP(base, GET, SET)                                              \
    case (base) + 0x0: SET(op_neg(GET())); break;                             \
    case (base) + 0x3: SET(op_com(GET())); break;                             \
    case (base) + 0x4: SET(op_lsr(GET())); break;                             \
    case (base) + 0x6: SET(op_ror(GET())); break;                             \
    case (base) + 0x7: SET(op_asr(GET())); break;                             \
    case (base) + 0x8: SET(op_asl(GET())); break;                             \
    case (base) + 0x9: SET(op_rol(GET())); break;                             \
    case (base) + 0xA: SET(op_dec(GET())); break;                             \
    case (base) + 0xC: SET(op_inc(GET())); break;                             \
    case (base) + 0xD: op_tst(GET()); break;                                  \
    case (base) + 0xF: SET(op_clr()); break;

// Pages 2 and 3 charge their cycles in the case itself (cyc is m6809_cycles_left): a 16-bit
// operand instruction costs n immediate, n + 2 direct and indexed, n + 3 extended; a store costs
// n direct and indexed, n + 1 extended (its immediate form is a store-immediate case).
#define PAGE_MODES16(op, n, BODY)                                              \
    case (op): cyc -= (n); { u32 m = fetch_arg16(); BODY; } break;            \
    case (op) + 0x10: cyc -= (n) + 2; { u32 m = rm16(ea_dir()); BODY; } break; \
    case (op) + 0x20: cyc -= (n) + 2; { u32 m = rm16(ea_idx()); BODY; } break; \
    case (op) + 0x30: cyc -= (n) + 3; { u32 m = rm16(ea_ext()); BODY; } break;
// The first argument is the opcode of the direct form; indexed and extended follow at +0x10 and
// +0x20. The address is worked out before REG is read, so an auto-increment of the same register
// shows in the stored value.
#define PAGE_STORE16(op, n, REG)                                               \
    case (op): cyc -= (n); { u32 ea = ea_dir(); wm16(ea, logic16(REG)); } break;         \
    case (op) + 0x10: cyc -= (n); { u32 ea = ea_idx(); wm16(ea, logic16(REG)); } break;  \
    case (op) + 0x20: cyc -= (n) + 1; { u32 ea = ea_ext(); wm16(ea, logic16(REG)); } break;

// Page 2 (prefix 0x10); cycles charged here.
void exec_page2() {
    u32 op = fetch_opcode();
    // The page macros subtract through this name. It must be a reference, because ea_idx charges
    // its extra cycles to the same global counter.
    int &cyc = m6809_cycles_left;
    switch (op) {
    case 0x21: C.pc = (C.pc + 2) & 0xFFFF; cyc -= 5; break;   // LBRN
    case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29:
    case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F: {
        // The offset is fetched whether or not the branch is taken, so PC moves past it in both
        // cases. A taken long branch costs one cycle more.
        u32 o = fetch_arg16();
        if (branch_taken(op)) {
            C.pc = (C.pc + o) & 0xFFFF;
            refresh_opbase();
            cyc -= 6;
        } else {
            cyc -= 5;
        }
        break;
    }
    case 0x3F: op_swi(0xFFF4, false); cyc -= 20; break;   // SWI2
    PAGE_MODES16(0x83, 5, op_sub16(C.d, m))                   // CMPD
    PAGE_MODES16(0x8C, 5, op_sub16(C.y, m))                   // CMPY
    PAGE_MODES16(0x8E, 4, C.y = logic16(m))                   // LDY
    case 0x8F: cyc -= 4; store_immediate16(C.y); break;       // STY immediate
    PAGE_STORE16(0x9F, 6, C.y)                                // STY
    PAGE_MODES16(0xCE, 4, C.s = logic16(m); C.int_state |= NMI_ARMED)   // LDS (arms NMI)
    case 0xCF: cyc -= 4; store_immediate16(C.s); break;       // STS immediate
    PAGE_STORE16(0xDF, 6, C.s)                                // STS
    default:
        // An illegal second byte still costs a cycle, so a run of prefix bytes ends its slice.
        illegal_opcode();
        cyc -= 1;
        break;
    }
}

// Page 3 (prefix 0x11).
void exec_page3() {
    u32 op = fetch_opcode();
    int &cyc = m6809_cycles_left;
    switch (op) {
    case 0x3F: op_swi(0xFFF2, false); cyc -= 20; break;   // SWI3
    PAGE_MODES16(0x83, 5, op_sub16(C.u, m))                   // CMPU
    PAGE_MODES16(0x8C, 5, op_sub16(C.s, m))                   // CMPS
    default:
        illegal_opcode();
        cyc -= 1;
        break;
    }
}

} // namespace

void m6809_indexed_ea(void) { ea_idx(); }

// Runs whole instructions until the budget is used up and returns the cycles really spent, which
// may exceed the budget: with 100 asked and the count ending at -3 it returns 103.
int m6809_run(int cycles) {
    // Interrupts entered between slices left their cost in extra_cycles. It comes off the budget
    // first: 100 cycles after an IRQ entry of 19 leave 81 for instructions.
    m6809_cycles_left = cycles - C.extra_cycles;
    C.extra_cycles = 0;
    // The CPU is stopped until an interrupt line changes int_state, so the slice is reported as
    // fully used without fetching anything.
    if (C.int_state & (WAIT_CWAI | WAIT_SYNC)) {
        m6809_cycles_left = 0;
        return cycles;
    }

    // The test is at the bottom, so at least one instruction runs even when the entry cycles
    // exceeded the budget.
    do {
        C.previous_pc = C.pc;
        u32 op = fetch_opcode();
        C.last_opcode = (u8)op;
        // Charged before execution, so that SYNC, CWAI and the idle branches can overwrite the
        // count afterwards.
        m6809_cycles_left -= cycles_main[op];

        switch (op) {
        RMW_GROUP(0x00, ea_dir)
        RMW_GROUP(0x60, ea_idx)
        RMW_GROUP(0x70, ea_ext)
        ACC_GROUP(0x40, get_a, set_a)
        ACC_GROUP(0x50, get_b, set_b)

        // row 0x1_
        case 0x10: exec_page2(); break;
        case 0x11: exec_page3(); break;
        case 0x12: break;                                   // NOP
        case 0x13: op_sync(); break;
        case 0x16: {                                        // LBRA
            u32 o = fetch_arg16();
            // An offset of -3 leads back to this instruction, an idle loop. Its remaining turns
            // are skipped by setting the count to what one last turn of 5 would leave from 0. The
            // test adds the 5 back, so a count that was already used up before this instruction is
            // kept.
            if (o == 0xFFFD && m6809_cycles_left + 5 > 0) m6809_cycles_left = -5;
            C.pc = (C.pc + o) & 0xFFFF;
            refresh_opbase();
            break;
        }
        case 0x17: {                                        // LBSR
            u32 o = fetch_arg16();
            push16(C.s, C.pc);
            C.pc = (C.pc + o) & 0xFFFF;
            refresh_opbase();
            break;
        }
        case 0x19: op_daa(); break;
        case 0x1A: C.cc |= (u8)fetch_arg(); check_pending_interrupts(); break;   // ORCC
        case 0x1C: C.cc &= (u8)fetch_arg(); check_pending_interrupts(); break;   // ANDCC
        case 0x1D:                                          // SEX
            C.d = (C.d & 0xFF) | ((C.d & 0x80) ? 0xFF00 : 0);
            C.cc = (u8)((C.cc & ~(CC_N | CC_Z | CC_V)) | nz16(C.d));
            break;
        case 0x1E: op_exg_tfr(true); break;
        case 0x1F: op_exg_tfr(false); break;

        // row 0x2_: short branches, 3 cycles whether taken or not
        case 0x20: {                                        // BRA
            u32 o = fetch_arg();
            // The two-byte form of the idle loop: offset -2, 3 cycles per turn.
            if (o == 0xFE && m6809_cycles_left + 3 > 0) m6809_cycles_left = -3;
            C.pc = (C.pc + (u32)(s32)(s8)o) & 0xFFFF;
            refresh_opbase();
            break;
        }
        case 0x21: C.pc = (C.pc + 1) & 0xFFFF; break;       // BRN
        case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29:
        case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F: {
            u32 o = fetch_arg();
            if (branch_taken(op)) {
                C.pc = (C.pc + (u32)(s32)(s8)o) & 0xFFFF;
                refresh_opbase();
            }
            break;
        }

        // row 0x3_
        case 0x30: C.x = ea_idx(); C.cc = (u8)((C.cc & ~CC_Z) | (C.x == 0 ? CC_Z : 0)); break;  // LEAX
        case 0x31: C.y = ea_idx(); C.cc = (u8)((C.cc & ~CC_Z) | (C.y == 0 ? CC_Z : 0)); break;  // LEAY
        // Until this bit is set m6809_drive_nmi drops the edge; reset clears it. LEAS and LEAU
        // leave CC alone, while LEAX and LEAY set Z from the address.
        case 0x32: C.s = ea_idx(); C.int_state |= NMI_ARMED; break;                              // LEAS
        case 0x33: C.u = ea_idx(); break;                                                        // LEAU
        case 0x34: op_push(C.s, C.u); break;
        case 0x35: op_pull(C.s, C.u); break;
        case 0x36: op_push(C.u, C.s); break;
        case 0x37: op_pull(C.u, C.s); break;
        case 0x39: C.pc = pull16(C.s); refresh_opbase(); break;                                  // RTS
        case 0x3A: C.x = (C.x + get_b()) & 0xFFFF; break;                                        // ABX
        case 0x3B: op_rti(); break;
        case 0x3C: op_cwai(); break;
        case 0x3D: {                                                                             // MUL
            u32 r = get_a() * get_b();
            C.d = r;
            // C is bit 7 of the product, so ADCA #0 rounds the high byte. The largest product,
            // 0xFE01, fits D; N and V are untouched.
            C.cc = (u8)((C.cc & ~(CC_Z | CC_C)) | (r == 0 ? CC_Z : 0) | ((r >> 7) & 1));
            break;
        }
        case 0x3F: op_swi(0xFFFA, true); break;

        // rows 0x8_-0xB_: A, D/X
        MODES8(0x80, set_a(op_sub8(get_a(), m, 0)))                 // SUBA
        MODES8(0x81, op_sub8(get_a(), m, 0))                        // CMPA
        MODES8(0x82, set_a(op_sub8(get_a(), m, C.cc & CC_C)))       // SBCA
        MODES16(0x83, C.d = op_sub16(C.d, m))                       // SUBD
        MODES8(0x84, set_a(logic8(get_a() & m)))                    // ANDA
        MODES8(0x85, logic8(get_a() & m))                           // BITA
        MODES8(0x86, set_a(logic8(m)))                              // LDA
        case 0x87: store_immediate8(get_a()); break;                // STA immediate
        MODES_MEM(0x97, wm(ea, logic8(get_a())))                    // STA
        MODES8(0x88, set_a(logic8(get_a() ^ m)))                    // EORA
        MODES8(0x89, set_a(op_add8(get_a(), m, C.cc & CC_C)))       // ADCA
        MODES8(0x8A, set_a(logic8(get_a() | m)))                    // ORA
        MODES8(0x8B, set_a(op_add8(get_a(), m, 0)))                 // ADDA
        MODES16(0x8C, op_sub16(C.x, m))                             // CMPX
        case 0x8D: {                                                // BSR
            u32 o = (u32)(s32)(s8)fetch_arg();
            // The offset has been fetched by now, so the pushed PC is the return address.
            push16(C.s, C.pc);
            C.pc = (C.pc + o) & 0xFFFF;
            refresh_opbase();
            break;
        }
        // The address is computed before the push: PC is then past the operand, and an address
        // based on S uses S as it was before the call.
        MODES_MEM(0x9D, push16(C.s, C.pc); C.pc = ea; refresh_opbase())   // JSR
        MODES16(0x8E, C.x = logic16(m))                             // LDX
        case 0x8F: store_immediate16(C.x); break;                   // STX immediate
        MODES_MEM(0x9F, wm16(ea, logic16(C.x)))                     // STX

        // rows 0xC_-0xF_: B, D, U
        MODES8(0xC0, set_b(op_sub8(get_b(), m, 0)))                 // SUBB
        MODES8(0xC1, op_sub8(get_b(), m, 0))                        // CMPB
        MODES8(0xC2, set_b(op_sub8(get_b(), m, C.cc & CC_C)))       // SBCB
        MODES16(0xC3, C.d = op_add16(C.d, m))                       // ADDD
        MODES8(0xC4, set_b(logic8(get_b() & m)))                    // ANDB
        MODES8(0xC5, logic8(get_b() & m))                           // BITB
        MODES8(0xC6, set_b(logic8(m)))                              // LDB
        case 0xC7: store_immediate8(get_b()); break;                // STB immediate
        MODES_MEM(0xD7, wm(ea, logic8(get_b())))                    // STB
        MODES8(0xC8, set_b(logic8(get_b() ^ m)))                    // EORB
        MODES8(0xC9, set_b(op_add8(get_b(), m, C.cc & CC_C)))       // ADCB
        MODES8(0xCA, set_b(logic8(get_b() | m)))                    // ORB
        MODES8(0xCB, set_b(op_add8(get_b(), m, 0)))                 // ADDB
        MODES16(0xCC, C.d = logic16(m))                             // LDD
        case 0xCD: store_immediate16(C.d); break;                   // STD immediate
        MODES_MEM(0xDD, wm16(ea, logic16(C.d)))                     // STD
        MODES16(0xCE, C.u = logic16(m))                             // LDU
        case 0xCF: store_immediate16(C.u); break;                   // STU immediate
        // With U as index register, the auto-increment happens before U is read: at U = 0x2000,
        // STU with mode 1 stores 0x2002 at address 0x2000.
        MODES_MEM(0xDF, wm16(ea, logic16(C.u)))                     // STU

        default:
            // 0x01 0x02 0x05 0x0B 0x14 0x15 0x18 0x1B 0x38 0x3E 0x41 0x42 0x45 0x4B 0x4E 0x51
            // 0x52 0x55 0x5B 0x5E 0x61 0x62 0x65 0x6B 0x71 0x72 0x75 0x7B: 2 cycles, nothing else
            illegal_opcode();
            break;
        }
    } while (m6809_cycles_left > 0);

    // Interrupts entered during the loop are charged only now, so they lengthen the result rather
    // than shorten the loop: a count of -2 with 19 entry cycles returns the budget plus 21.
    // Clearing extra_cycles keeps the next slice from charging them again.
    m6809_cycles_left -= C.extra_cycles;
    C.extra_cycles = 0;
    return cycles - m6809_cycles_left;
}
