// Internals shared by the parts of the 6809 core: memory access, instruction-stream fetch, stack.
#pragma once
#include "cpu/m6809/m6809.h"

#if __has_include("memory.h")
#include "core/memory.h"
#else
// The memory system's selected-CPU state and 8-bit/16-address-bit entry points.
extern u8 *opcode_fetch_base;
extern u8 *operand_fetch_base;
extern u32 active_address_mask;
extern u8 *active_read_lookup;
extern u8 last_opcode_entry;
int mem8_a16_read(u32 address);
void mem8_a16_write(u32 address, int data);
void mem8_a16_set_opcode_base(u32 address);
#endif

#define M6809_ALWAYS_INLINE inline __attribute__((always_inline))

namespace m6809_detail {

constexpr u8 CC_E = M6809_CC_E, CC_F = M6809_CC_F, CC_H = M6809_CC_H, CC_I = M6809_CC_I;
constexpr u8 CC_N = M6809_CC_N, CC_Z = M6809_CC_Z, CC_V = M6809_CC_V, CC_C = M6809_CC_C;
constexpr u8 WAIT_CWAI = M6809_WAIT_CWAI, WAIT_SYNC = M6809_WAIT_SYNC, NMI_ARMED = M6809_NMI_ARMED;

// Data accesses: one byte per call through the memory system.
M6809_ALWAYS_INLINE u32 rm(u32 a) { return (u32)mem8_a16_read(a) & 0xFF; }
M6809_ALWAYS_INLINE void wm(u32 a, u32 v) { mem8_a16_write(a, (int)(v & 0xFF)); }
M6809_ALWAYS_INLINE u32 rm16(u32 a) {
    u32 hi = rm(a);
    return (hi << 8) | rm((a + 1) & 0xFFFF);
}
M6809_ALWAYS_INLINE void wm16(u32 a, u32 v) {
    wm(a, v >> 8);
    wm((a + 1) & 0xFFFF, v);
}

// Instruction-stream bytes, straight from the fetch bases.
M6809_ALWAYS_INLINE u32 fetch_opcode() {
    u32 pc = m6809_context.pc;
    m6809_context.pc = (pc + 1) & 0xFFFF;
    return opcode_fetch_base[pc & active_address_mask];
}
M6809_ALWAYS_INLINE u32 fetch_arg() {
    u32 pc = m6809_context.pc;
    m6809_context.pc = (pc + 1) & 0xFFFF;
    return operand_fetch_base[pc & active_address_mask];
}
M6809_ALWAYS_INLINE u32 fetch_arg16() {
    u32 pc = m6809_context.pc;
    u32 mask = active_address_mask;
    const u8 *base = operand_fetch_base;
    m6809_context.pc = (pc + 2) & 0xFFFF;
    return ((u32)base[pc & mask] << 8) | base[((pc + 1) & 0xFFFF) & mask];
}

// Stack on S or U: each byte stored after the pointer is decremented, low byte first.
M6809_ALWAYS_INLINE void push8(u32 &sp, u32 v) {
    sp = (sp - 1) & 0xFFFF;
    wm(sp, v);
}
M6809_ALWAYS_INLINE void push16(u32 &sp, u32 v) {
    push8(sp, v);
    push8(sp, v >> 8);
}
M6809_ALWAYS_INLINE u32 pull8(u32 &sp) {
    u32 v = rm(sp);
    sp = (sp + 1) & 0xFFFF;
    return v;
}
M6809_ALWAYS_INLINE u32 pull16(u32 &sp) {
    u32 hi = pull8(sp);
    return (hi << 8) | pull8(sp);
}

M6809_ALWAYS_INLINE void refresh_opbase() {
    u32 pc = m6809_context.pc & active_address_mask;
    if (active_read_lookup[pc >> 4] != last_opcode_entry)
        mem8_a16_set_opcode_base(m6809_context.pc);
}

// pc = the big-endian word at a vector address; the fetch bases follow.
M6809_ALWAYS_INLINE void jump_to_vector(u32 vector) {
    m6809_context.pc = rm16(vector);
    refresh_opbase();
}

// PC, U, Y, X, DP, B, A, CC on S (CC ends lowest).
inline void push_entire_state() {
    M6809Context &c = m6809_context;
    push16(c.s, c.pc);
    push16(c.s, c.u);
    push16(c.s, c.y);
    push16(c.s, c.x);
    push8(c.s, c.dp >> 8);
    push8(c.s, c.d);
    push8(c.s, c.d >> 8);
    push8(c.s, c.cc);
}

} // namespace m6809_detail
