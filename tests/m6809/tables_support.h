// Support for the table-driven 6809 instruction tests: a harness whose data bus is watched.
//
// Every address except one 16-byte code block (CODE_ORG .. CODE_ORG + 15, plain RAM so that the
// core can fetch from it) is mapped through logging read handlers, and every address through a
// logging write handler; the handlers keep the bytes in the harness RAM. So each data access of an
// instruction (operand, stack, vector, indirect word) is recorded in order, with its value.
//
//   m6809test::WatchedBus h;
//   h.load(CODE_ORG, {...}); h.start();     // reset at CODE_ORG with a known register set
//   h.accesses.clear(); int cycles = h.run(1);
//   h.snapshot()                            // registers and int_state
//
// Register strings: space-separated "NAME=HEX" items (A B D X Y U S DP CC PC INT) and memory
// presets "@ADDR=BB,BB,..." (consecutive bytes). Access strings: "rADDR=BB" / "wADDR=BB" items in
// the order the accesses happen.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "m6809/harness.h"

namespace m6809test {

constexpr u32 CODE_ORG = 0x1000;   // 16-byte RAM block the code lives in
constexpr u32 CODE_END = 0x100F;

struct Access {
    bool write;
    u32 address;
    u32 value;
    bool operator==(const Access &o) const {
        return write == o.write && address == o.address && value == o.value;
    }
};

inline std::string to_string(const std::vector<Access> &list) {
    std::string out;
    char item[32];
    for (const Access &a : list) {
        std::snprintf(item, sizeof item, "%s%c%04X=%02X", out.empty() ? "" : " ", a.write ? 'w' : 'r',
                      a.address, a.value);
        out += item;
    }
    return out.empty() ? "(none)" : out;
}

// Registers of the 6809 as the tests compare them.
struct Regs {
    u32 a = 0, b = 0, x = 0, y = 0, u = 0, s = 0, dp = 0, cc = 0, pc = 0, int_state = 0;
    bool operator==(const Regs &o) const {
        return a == o.a && b == o.b && x == o.x && y == o.y && u == o.u && s == o.s && dp == o.dp &&
               cc == o.cc && pc == o.pc && int_state == o.int_state;
    }
};

inline std::string to_string(const Regs &r) {
    char text[160];
    std::snprintf(text, sizeof text, "A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X PC=%04X INT=%02X",
                  r.a, r.b, r.x, r.y, r.u, r.s, r.dp, r.cc, r.pc, r.int_state);
    return text;
}

// Applies "NAME=HEX" items to regs and "@ADDR=BB,.." items to ram (ram may be null: then
// memory items are rejected). Returns false (with a gtest failure) on a malformed item.
inline bool apply_items(const std::string &items, Regs &regs, u8 *ram) {
    std::istringstream in(items);
    std::string item;
    while (in >> item) {
        size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 >= item.size()) {
            ADD_FAILURE() << "bad item '" << item << "'";
            return false;
        }
        std::string name = item.substr(0, eq), value = item.substr(eq + 1);
        if (name[0] == '@') {
            if (!ram) {
                ADD_FAILURE() << "memory item not allowed here: '" << item << "'";
                return false;
            }
            u32 address = (u32)std::strtoul(name.c_str() + 1, nullptr, 16);
            std::istringstream bytes(value);
            std::string byte;
            while (std::getline(bytes, byte, ',')) ram[address++ & 0xFFFF] = (u8)std::strtoul(byte.c_str(), nullptr, 16);
            continue;
        }
        u32 v = (u32)std::strtoul(value.c_str(), nullptr, 16);
        if (name == "A") regs.a = v & 0xFF;
        else if (name == "B") regs.b = v & 0xFF;
        else if (name == "D") { regs.a = (v >> 8) & 0xFF; regs.b = v & 0xFF; }
        else if (name == "X") regs.x = v & 0xFFFF;
        else if (name == "Y") regs.y = v & 0xFFFF;
        else if (name == "U") regs.u = v & 0xFFFF;
        else if (name == "S") regs.s = v & 0xFFFF;
        else if (name == "DP") regs.dp = v & 0xFF;
        else if (name == "CC") regs.cc = v & 0xFF;
        else if (name == "PC") regs.pc = v & 0xFFFF;
        else if (name == "INT") regs.int_state = v & 0xFF;
        else {
            ADD_FAILURE() << "unknown register '" << name << "'";
            return false;
        }
    }
    return true;
}

inline std::vector<Access> parse_accesses(const std::string &items) {
    std::vector<Access> list;
    std::istringstream in(items);
    std::string item;
    while (in >> item) {
        size_t eq = item.find('=');
        if ((item[0] != 'r' && item[0] != 'w') || eq == std::string::npos) {
            ADD_FAILURE() << "bad access '" << item << "'";
            continue;
        }
        list.push_back({item[0] == 'w', (u32)std::strtoul(item.c_str() + 1, nullptr, 16),
                        (u32)std::strtoul(item.c_str() + eq + 1, nullptr, 16)});
    }
    return list;
}

// A harness whose data accesses are recorded.
struct WatchedBus : Harness {
    static inline std::vector<Access> accesses;
    static inline u8 *memory = nullptr;

    // The register set every table case starts from (then changed by the case's items).
    static Regs start_regs() {
        Regs r;
        r.a = 0x12; r.b = 0x34; r.x = 0x2040; r.y = 0x2200; r.u = 0x2300; r.s = 0x2400;
        r.dp = 0x20; r.cc = 0x00; r.pc = CODE_ORG; r.int_state = 0;
        return r;
    }

    WatchedBus() : Harness(options()) {
        memory = ram();
        accesses.clear();
    }
    ~WatchedBus() { memory = nullptr; }

    // Reset at CODE_ORG (int_state 0, NMI disarmed), then loads regs (pc, int_state excepted).
    // The two vector bytes keep the case's contents.
    void start(const Regs &r) {
        u8 vector[2] = {ram()[0xFFFE], ram()[0xFFFF]};
        reset_at(CODE_ORG);
        ram()[0xFFFE] = vector[0];
        ram()[0xFFFF] = vector[1];
        put(r);
        accesses.clear();
    }
    // Loads the registers; pc is written too. int_state cannot be set through the interface.
    void put(const Regs &r) {
        set(M6809_A, r.a);
        set(M6809_B, r.b);
        set(M6809_X, r.x);
        set(M6809_Y, r.y);
        set(M6809_U, r.u);
        set(M6809_S, r.s);
        set(M6809_DP, r.dp);
        set(M6809_CC, r.cc);
        set(M6809_PC, r.pc);
    }
    Regs snapshot() {
        Regs r;
        r.a = reg(M6809_A); r.b = reg(M6809_B); r.x = reg(M6809_X); r.y = reg(M6809_Y);
        r.u = reg(M6809_U); r.s = reg(M6809_S); r.dp = reg(M6809_DP); r.cc = reg(M6809_CC);
        r.pc = reg(M6809_PC); r.int_state = m6809_context.int_state;
        return r;
    }

private:
    static int read_low(u32 offset) { return logged_read(offset); }
    static int read_high(u32 offset) { return logged_read(offset + CODE_END + 1); }
    static int logged_read(u32 address) {
        u32 v = memory[address & 0xFFFF];
        accesses.push_back({false, address, v});
        return (int)v;
    }
    static void logged_write(u32 address, u32 data) {
        memory[address & 0xFFFF] = (u8)data;
        accesses.push_back({true, address, data & 0xFF});
    }
    static Options options() {
        Options o;
        o.read_rows.push_back({0x0000, CODE_ORG - 1, read_low});
        o.read_rows.push_back({CODE_END + 1, 0xFFFF, read_high});
        o.write_rows.push_back({0x0000, 0xFFFF, logged_write, nullptr, nullptr});
        return o;
    }
};

} // namespace m6809test
