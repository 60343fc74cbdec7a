// The 6809 core: register context, interface operations, register access, describe texts and
// the interrupt model. Instruction execution lives in m6809ops.cpp.
#include "cpu/m6809/m6809.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "cpu/m6809/m6809cpu.h"
#include "core/cpuintrf.h"
#include "oslayer/osdepend.h"
#include "core/state.h"

using namespace m6809_detail;

M6809Context m6809_context;
int m6809_cycles_left = 50000;
u32 effective_address;

// N, Z, V of an increment: 0x00 Z, 0x80 N|V, 0x81-0xFF N.
static constexpr u8 flag_inc(int r) {
    return r == 0 ? CC_Z : r == 0x80 ? (CC_N | CC_V) : r > 0x80 ? CC_N : 0;
}
// N, Z, V of a decrement: 0x00 Z, 0x7F V, 0x80-0xFF N.
static constexpr u8 flag_dec(int r) {
    return r == 0 ? CC_Z : r == 0x7F ? CC_V : r >= 0x80 ? CC_N : 0;
}
template <u8 (*F)(int)>
struct FlagTable {
    u8 v[256];
    constexpr FlagTable() : v() {
        for (int i = 0; i < 256; i++) v[i] = F(i);
    }
};
static constexpr FlagTable<flag_inc> inc_table{};
static constexpr FlagTable<flag_dec> dec_table{};
extern const u8 m6809_flags_inc[256];
extern const u8 m6809_flags_dec[256];
const u8 m6809_flags_inc[256] = {
#define R4(i) inc_table.v[i], inc_table.v[i + 1], inc_table.v[i + 2], inc_table.v[i + 3]
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
#define R64(i) R16(i), R16(i + 16), R16(i + 32), R16(i + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R4
};
const u8 m6809_flags_dec[256] = {
#define R4(i) dec_table.v[i], dec_table.v[i + 1], dec_table.v[i + 2], dec_table.v[i + 3]
    R64(0), R64(64), R64(128), R64(192)
#undef R4
#undef R16
#undef R64
};

// PC S CC A B X / Y U DP NMI IRQ FIRQ
const char m6809_register_layout[] = {
    M6809_PC, M6809_S, M6809_CC, M6809_A, M6809_B, M6809_X, static_cast<char>(-1),
    M6809_Y, M6809_U, M6809_DP, M6809_NMI_STATE, M6809_IRQ_STATE, M6809_FIRQ_STATE, 0};
const char m6809_window_layout[20] = {
    27, 0, 53, 4,
    0, 0, 26, 22,
    27, 5, 53, 8,
    27, 14, 53, 8,
    0, 23, 80, 1};

// Where A and B live inside the d word, for the save-state items.
static constexpr int A_BYTE = std::endian::native == std::endian::little ? 1 : 2;
static constexpr int B_BYTE = std::endian::native == std::endian::little ? 0 : 3;

void refresh_opcode_base(void) { refresh_opbase(); }

// ---- lifecycle --------------------------------------------------------------------------------

void m6809_startup(void) {
    M6809Context &c = m6809_context;
    int cpu = active_cpu_index();
    // 16-bit registers live in the low half of their words.
    static constexpr int LO16 = std::endian::native == std::endian::little ? 0 : 2;
    static constexpr int LO8 = std::endian::native == std::endian::little ? 0 : 3;
    auto w16 = [](u32 *p) { return reinterpret_cast<u16 *>(reinterpret_cast<u8 *>(p) + LO16); };
    state_save_add_u16("m6809", cpu, "PC", w16(&c.pc), 1);
    state_save_add_u16("m6809", cpu, "U", w16(&c.u), 1);
    state_save_add_u16("m6809", cpu, "S", w16(&c.s), 1);
    state_save_add_u16("m6809", cpu, "X", w16(&c.x), 1);
    state_save_add_u16("m6809", cpu, "Y", w16(&c.y), 1);
    // DP is the second byte of the dp word (dp == DP * 256).
    state_save_add_u8("m6809", cpu, "DP", reinterpret_cast<u8 *>(&c.dp) + (LO8 ? 2 : 1), 1);
    state_save_add_u8("m6809", cpu, "CC", &c.cc, 1);
    state_save_add_u8("m6809", cpu, "INT", &c.int_state, 1);
    state_save_add_u8("m6809", cpu, "NMI", &c.nmi_line_state, 1);
    state_save_add_u8("m6809", cpu, "IRQ", &c.irq_line_state[0], 1);
    state_save_add_u8("m6809", cpu, "FIRQ", &c.irq_line_state[1], 1);
    // The accumulators, so a loaded state resumes with its own A and B.
    state_save_add_u8("m6809", cpu, "A", reinterpret_cast<u8 *>(&c.d) + A_BYTE, 1);
    state_save_add_u8("m6809", cpu, "B", reinterpret_cast<u8 *>(&c.d) + B_BYTE, 1);
}

void m6809_cpu_reset(void *) {
    M6809Context &c = m6809_context;
    c.int_state = 0;
    c.nmi_line_state = 0;
    c.irq_line_state[0] = 0;
    c.dp = 0;
    c.cc |= CC_I | CC_F;
    jump_to_vector(0xFFFE);
}

void m6809_cpu_exit(void) {}

int m6809_save_context(void *destination) {
    if (destination) std::memcpy(destination, &m6809_context, sizeof(M6809Context));
    return (int)sizeof(M6809Context);
}

void m6809_load_context(void *source) {
    if (source) std::memcpy(&m6809_context, source, sizeof(M6809Context));
    refresh_opbase();
    check_pending_interrupts();
}

unsigned m6809_read_pc(void) { return m6809_context.pc; }
void m6809_write_pc(unsigned pc) {
    m6809_context.pc = pc & 0xFFFF;
    refresh_opbase();
}
unsigned m6809_read_sp(void) { return m6809_context.s; }
void m6809_write_sp(unsigned sp) { m6809_context.s = sp & 0xFFFF; }

// Address of stack word k (register -2 - k), or -1 when it lies above 0xFFFE.
static long long stack_word_address(int reg) {
    long long k = -2LL - reg;
    long long a = (long long)m6809_context.s + 2 * k;
    return a > 0xFFFE ? -1 : a;
}

unsigned m6809_read_register(int reg) {
    const M6809Context &c = m6809_context;
    switch (reg) {
    case M6809_PC: return c.pc;
    case M6809_S: return c.s;
    case M6809_CC: return c.cc;
    case M6809_A: return (c.d >> 8) & 0xFF;
    case M6809_B: return c.d & 0xFF;
    case M6809_U: return c.u;
    case M6809_X: return c.x;
    case M6809_Y: return c.y;
    case M6809_DP: return (c.dp >> 8) & 0xFF;
    case M6809_NMI_STATE: return c.nmi_line_state;
    case M6809_IRQ_STATE: return c.irq_line_state[0];
    case M6809_FIRQ_STATE: return c.irq_line_state[1];
    case M6809_PREVIOUS_PC: return c.previous_pc;
    default:
        if (reg <= -2) {
            long long a = stack_word_address(reg);
            if (a < 0) return 0;
            return rm16((u32)a);
        }
        return 0;
    }
}

void m6809_write_register(int reg, unsigned value) {
    M6809Context &c = m6809_context;
    switch (reg) {
    case M6809_PC: c.pc = value & 0xFFFF; refresh_opbase(); break;
    case M6809_S: c.s = value & 0xFFFF; break;
    case M6809_CC: c.cc = (u8)value; check_pending_interrupts(); break;
    case M6809_A: c.d = (c.d & 0x00FF) | ((value & 0xFF) << 8); break;
    case M6809_B: c.d = (c.d & 0xFF00) | (value & 0xFF); break;
    case M6809_U: c.u = value & 0xFFFF; break;
    case M6809_X: c.x = value & 0xFFFF; break;
    case M6809_Y: c.y = value & 0xFFFF; break;
    case M6809_DP: c.dp = (value & 0xFF) << 8; break;
    case M6809_NMI_STATE: c.nmi_line_state = (u8)value; break;
    case M6809_IRQ_STATE: c.irq_line_state[0] = (u8)value; break;
    case M6809_FIRQ_STATE: c.irq_line_state[1] = (u8)value; break;
    default:
        if (reg <= -2) {
            long long a = stack_word_address(reg);
            if (a >= 0) wm16((u32)a, value & 0xFFFF);
        }
        break;
    }
}

void m6809_install_ack_hook(int (*callback)(int line)) { m6809_context.irq_ack_hook = callback; }

// ---- describe / disassemble ---------------------------------------------------------------------

const char *m6809_describe(void *context, int what) {
    static char buffers[16][48];
    static int which = 0;
    which = (which + 1) % 16;
    char *buffer = buffers[which];
    buffer[0] = 0;
    const M6809Context &c = context ? *static_cast<const M6809Context *>(context) : m6809_context;
    switch (what) {
    case M6809_PC: std::snprintf(buffer, 48, "PC:%04X", c.pc); break;
    case M6809_S: std::snprintf(buffer, 48, "S:%04X", c.s); break;
    case M6809_CC: std::snprintf(buffer, 48, "CC:%02X", c.cc); break;
    case M6809_A: std::snprintf(buffer, 48, "A:%02X", (c.d >> 8) & 0xFF); break;
    case M6809_B: std::snprintf(buffer, 48, "B:%02X", c.d & 0xFF); break;
    case M6809_U: std::snprintf(buffer, 48, "U:%04X", c.u); break;
    case M6809_X: std::snprintf(buffer, 48, "X:%04X", c.x); break;
    case M6809_Y: std::snprintf(buffer, 48, "Y:%04X", c.y); break;
    case M6809_DP: std::snprintf(buffer, 48, "DP:%02X", (c.dp >> 8) & 0xFF); break;
    case M6809_NMI_STATE: std::snprintf(buffer, 48, "NMI:%X", c.nmi_line_state); break;
    case M6809_IRQ_STATE: std::snprintf(buffer, 48, "IRQ:%X", c.irq_line_state[0]); break;
    case M6809_FIRQ_STATE: std::snprintf(buffer, 48, "FIRQ:%X", c.irq_line_state[1]); break;
    case INFO_FLAGS: {
        static const char letters[] = "EFHINZVC";
        for (int bit = 0; bit < 8; bit++)
            buffer[bit] = (c.cc & (0x80 >> bit)) ? letters[bit] : '.';
        buffer[8] = 0;
        break;
    }
    case INFO_NAME: return "M6809";
    case INFO_FAMILY: return "Motorola 6809";
    case INFO_VERSION: return "1.1";
    case INFO_SOURCE_FILE: return "src/cpu/m6809/m6809.cpp";
    case INFO_CREDITS: return "Motorola 6809 core of the zovi emulator.";
    case INFO_REGISTER_LAYOUT: return m6809_register_layout;
    case INFO_WINDOW_LAYOUT: return m6809_window_layout;
    default: break;
    }
    return buffer;
}

int m6809_disassemble_byte(char *buffer, unsigned pc) {
    std::snprintf(buffer, 8, "$%02X", opcode_fetch_base[pc & active_address_mask]);
    return 1;
}

// ---- interrupts ---------------------------------------------------------------------------------

// One interrupt entry. After a CWAI the whole state is already on the stack: the wait ends and the
// entry costs 7 cycles. Otherwise IRQ and NMI set E and push the whole state (19 cycles), FIRQ
// clears E and pushes PC and CC only (10 cycles). Then the mask bits are set and pc is loaded from
// the vector. The cycles go to extra_cycles, charged by the running or the next m6809_run.
static inline void enter_interrupt(bool whole_state, u8 mask, u32 vector) {
    M6809Context &c = m6809_context;
    if (c.int_state & WAIT_CWAI) {
        c.int_state &= ~WAIT_CWAI;
        c.extra_cycles += 7;
    } else if (whole_state) {
        c.cc |= CC_E;
        push_entire_state();
        c.extra_cycles += 19;
    } else {
        c.cc &= ~CC_E;
        push16(c.s, c.pc);
        push8(c.s, c.cc);
        c.extra_cycles += 10;
    }
    c.cc |= mask;
    jump_to_vector(vector);
}

void check_pending_interrupts(void) {
    M6809Context &c = m6809_context;
    if (c.irq_line_state[0] || c.irq_line_state[1]) c.int_state &= ~WAIT_SYNC;

    if (c.irq_line_state[1] && !(c.cc & CC_F)) {
        enter_interrupt(false, CC_F | CC_I, 0xFFF6);
        if (c.irq_ack_hook) c.irq_ack_hook(M6809_FIRQ_LINE);
    } else if (c.irq_line_state[0] && !(c.cc & CC_I)) {
        enter_interrupt(true, CC_I, 0xFFF8);
        if (c.irq_ack_hook) c.irq_ack_hook(M6809_IRQ_LINE);
    }
}

void m6809_drive_irq(int line, int state) {
    // Only the IRQ (0) and FIRQ (1) lines exist; other numbers are ignored.
    if (line < 0 || line > 1) return;
    m6809_context.irq_line_state[line] = (u8)state;
    if (state) check_pending_interrupts();
}

void m6809_drive_nmi(int state) {
    M6809Context &c = m6809_context;
    u8 level = (u8)state;   // the line state as it is stored
    if (level == c.nmi_line_state) return;
    c.nmi_line_state = level;
    if (!level) return;   // falling edge
    if (!(c.int_state & NMI_ARMED)) return;   // no LDS/LEAS since reset: the edge is lost
    c.int_state &= ~WAIT_SYNC;
    enter_interrupt(true, CC_F | CC_I, 0xFFFC);
}
