// Every opcode and addressing mode of the three opcode pages, one instruction at a time: bytes and
// starting state to final registers, the data accesses made (in order, with their values) and
// the cycles taken. Cycles are Motorola's MC6809 figures, with the core's own rules where it
// departs from them: store-immediate forms (2 cycles, 3 for STU, 4 for STY/STS), illegal opcodes
// (2 cycles on the main page, at least one for a bad second byte after a prefix), [d16] at 8 extra.
//
// Every case starts from WatchedBus::start_regs() (A=12 B=34 X=2040 Y=2200 U=2300 S=2400 DP=20
// CC=00, PC=1000, NMI disarmed) changed by its "in" items; registers not named in "out" must
// keep their starting value, and PC must end after the instruction unless "out" names it.
// The memory forms use one effective address, 2040: direct 40 (DP=20), indexed ,X (postbyte 84,
// no extra cycles) and extended 2040.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "m6809/tables_support.h"

using namespace m6809test;

namespace {

struct Case {
    std::string name;
    std::vector<u8> bytes;
    std::string in;        // register items and memory presets
    std::string out;       // registers that change
    std::string acc;       // data accesses, in order
    int cycles;            // base cycles of the instruction
    int extra = 0;         // indexed postbyte cycles, on top of the base
};

// ---- instructions written out one by one -------------------------------------------------------

// Whole state stacked on S from 2400 with the starting registers: PC U Y X DP B A CC.
std::string stacked_all(u32 pc, u32 cc) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "w23FF=%02X w23FE=%02X w23FD=00 w23FC=23 w23FB=00 w23FA=22 w23F9=40 w23F8=20 "
                  "w23F7=20 w23F6=34 w23F5=12 w23F4=%02X",
                  pc & 0xFF, pc >> 8, cc);
    return text;
}

std::vector<Case> single_cases() {
    return {
        {"NOP", {0x12}, "", "", "", 2},
        {"SYNC", {0x13}, "", "INT=10", "", 4},
        {"LBRA fwd", {0x16, 0x01, 0x00}, "", "PC=1103", "", 5},
        {"LBRA back", {0x16, 0xFF, 0x00}, "", "PC=0F03", "", 5},
        {"LBSR", {0x17, 0x01, 0x00}, "", "PC=1103 S=23FE", "w23FF=03 w23FE=10", 9},
        {"DAA half", {0x19}, "A=41 CC=20", "A=47 CC=20", "", 2},
        {"DAA carry", {0x19}, "A=9A CC=00", "A=00 CC=05", "", 2},
        {"DAA keeps C", {0x19}, "A=12 CC=01", "A=72 CC=01", "", 2},
        {"ORCC", {0x1A, 0x50}, "CC=01", "CC=51", "", 3},
        {"ANDCC", {0x1C, 0xAF}, "CC=FF", "CC=AF", "", 3},
        {"SEX neg", {0x1D}, "B=80 CC=02", "A=FF CC=08", "", 2},
        {"SEX zero", {0x1D}, "A=55 B=00 CC=09", "A=00 CC=05", "", 2},
        {"EXG A,B", {0x1E, 0x89}, "CC=0F", "A=34 B=12", "", 8},
        {"TFR X,Y", {0x1F, 0x12}, "CC=0F", "Y=2040", "", 6},
        {"BRA back", {0x20, 0x80}, "", "PC=0F82", "", 3},
        {"BSR", {0x8D, 0x10}, "CC=0F", "PC=1012 S=23FE", "w23FF=02 w23FE=10", 7},
        {"JSR dir", {0x9D, 0x40}, "", "PC=2040 S=23FE", "w23FF=02 w23FE=10", 7},
        {"JSR idx", {0xAD, 0x84}, "", "PC=2040 S=23FE", "w23FF=02 w23FE=10", 7, 0},
        {"JSR ext", {0xBD, 0x20, 0x40}, "", "PC=2040 S=23FE", "w23FF=03 w23FE=10", 8},
        {"JSR [d16]", {0xAD, 0x9F, 0x21, 0x00}, "@2100=33,44", "PC=3344 S=23FE",
         "r2100=33 r2101=44 w23FF=04 w23FE=10", 7, 8},
        {"JMP dir", {0x0E, 0x40}, "CC=0F", "PC=2040", "", 3},
        {"JMP idx", {0x6E, 0x84}, "", "PC=2040", "", 3, 0},
        {"JMP ext", {0x7E, 0x20, 0x40}, "", "PC=2040", "", 4},
        {"LEAX d8,X", {0x30, 0x88, 0x10}, "CC=04", "X=2050 CC=00", "", 4, 1},
        {"LEAX D,X zero", {0x30, 0x8B}, "D=DFC0 CC=09", "X=0000 CC=0D", "", 4, 4},
        {"LEAY -1,Y", {0x31, 0x3F}, "CC=0F", "Y=21FF CC=0B", "", 4, 1},
        {"LEAS -1,S", {0x32, 0x7F}, "CC=0F", "S=23FF INT=20", "", 4, 1},
        {"LEAU d8,U", {0x33, 0xC8, 0xFE}, "CC=04", "U=22FE", "", 4, 1},
        {"PSHS all", {0x34, 0xFF}, "", "S=23F4", stacked_all(0x1002, 0x00), 17},
        {"PSHS none", {0x34, 0x00}, "", "", "", 5},
        {"PSHS CC,PC", {0x34, 0x81}, "CC=0A", "S=23FD", "w23FF=02 w23FE=10 w23FD=0A", 8},
        {"PULS A,B", {0x35, 0x06}, "@2400=AB,CD", "A=AB B=CD S=2402", "r2400=AB r2401=CD", 7},
        {"PULS all", {0x35, 0xFF}, "@2400=0F,A1,B2,33,44,55,66,77,88,99,30,00",
         "CC=0F A=A1 B=B2 DP=33 X=4455 Y=6677 U=8899 PC=3000 S=240C",
         "r2400=0F r2401=A1 r2402=B2 r2403=33 r2404=44 r2405=55 r2406=66 r2407=77 r2408=88 "
         "r2409=99 r240A=30 r240B=00",
         17},
        {"PSHU S", {0x36, 0x40}, "", "U=22FE", "w22FF=00 w22FE=24", 7},
        {"PSHU all", {0x36, 0xFF}, "CC=03", "U=22F4",
         "w22FF=02 w22FE=10 w22FD=00 w22FC=24 w22FB=00 w22FA=22 w22F9=40 w22F8=20 w22F7=20 "
         "w22F6=34 w22F5=12 w22F4=03",
         17},
        {"PULU X,Y", {0x37, 0x30}, "@2300=11,22,33,44", "X=1122 Y=3344 U=2304",
         "r2300=11 r2301=22 r2302=33 r2303=44", 9},
        {"PULU S,DP", {0x37, 0x48}, "@2300=5A,61,62", "DP=5A S=6162 U=2303",
         "r2300=5A r2301=61 r2302=62", 8},
        {"RTS", {0x39}, "@2400=30,00", "PC=3000 S=2402", "r2400=30 r2401=00", 5},
        {"ABX", {0x3A}, "CC=0F", "X=2074", "", 3},
        {"ABX unsigned B", {0x3A}, "B=FF", "X=213F", "", 3},
        {"RTI partial", {0x3B}, "@2400=01,30,00", "CC=01 PC=3000 S=2403", "r2400=01 r2401=30 r2402=00", 6},
        {"RTI entire", {0x3B}, "@2400=80,A1,B2,33,44,55,66,77,88,99,30,00",
         "CC=80 A=A1 B=B2 DP=33 X=4455 Y=6677 U=8899 PC=3000 S=240C",
         "r2400=80 r2401=A1 r2402=B2 r2403=33 r2404=44 r2405=55 r2406=66 r2407=77 r2408=88 "
         "r2409=99 r240A=30 r240B=00",
         15},
        {"CWAI", {0x3C, 0xEF}, "CC=1F", "CC=8F S=23F4 INT=08", stacked_all(0x1002, 0x8F), 20},
        {"MUL", {0x3D}, "A=0F B=09 CC=04", "D=0087 CC=01", "", 11},
        {"MUL zero", {0x3D}, "A=00 B=77 CC=01", "D=0000 CC=04", "", 11},
        {"MUL FFxFF", {0x3D}, "A=FF B=FF CC=2D", "D=FE01 CC=28", "", 11},
        {"SWI", {0x3F}, "@FFFA=30,00", "CC=D0 S=23F4 PC=3000",
         stacked_all(0x1001, 0x80) + " rFFFA=30 rFFFB=00", 19},
        {"SWI2", {0x10, 0x3F}, "CC=01 @FFF4=31,00", "CC=81 S=23F4 PC=3100",
         stacked_all(0x1002, 0x81) + " rFFF4=31 rFFF5=00", 20},
        {"SWI3", {0x11, 0x3F}, "CC=50 @FFF2=32,00", "CC=D0 S=23F4 PC=3200",
         stacked_all(0x1002, 0xD0) + " rFFF2=32 rFFF3=00", 20},
        // A few indexed operands with their postbyte cycles (every postbyte: indexed_postbytes.cpp).
        {"LDA [d16]", {0xA6, 0x9F, 0x21, 0x00}, "@2100=56,78 @5678=99", "A=99 CC=08",
         "r2100=56 r2101=78 r5678=99", 4, 8},
        {"LDA d16 (8F)", {0xA6, 0x8F, 0x21, 0x00}, "@2100=44", "A=44", "r2100=44", 4, 5},
        {"STA ,X+", {0xA7, 0x80}, "", "X=2041", "w2040=12", 4, 2},
        {"LDD ,--S", {0xEC, 0xE3}, "@23FE=AB,CD", "D=ABCD S=23FE CC=08", "r23FE=AB r23FF=CD", 5, 3},
        {"STD [,Y]", {0xED, 0xB4}, "@2200=25,00", "", "r2200=25 r2201=00 w2500=12 w2501=34", 5, 3},
        {"LDY B,U", {0x10, 0xAE, 0xC5}, "B=F0 @22F0=00,00", "Y=0000 CC=04", "r22F0=00 r22F1=00", 6, 1},
        {"CMPS d16,PCR", {0x11, 0xAC, 0x8D, 0x10, 0x00}, "@2005=24,00", "CC=04", "r2005=24 r2006=00", 7, 5},
        {"INC [d8,PCR]", {0x6C, 0x9C, 0x40}, "@1043=30,00 @3000=FF", "CC=04", "r1043=30 r1044=00 r3000=FF w3000=00",
         6, 4},
        {"CLR A,Y", {0x6F, 0xA6}, "A=FE CC=0B", "CC=04", "w21FE=00", 6, 1},
        {"LDD at FFFF wraps", {0xFC, 0xFF, 0xFF}, "@FFFF=92 @0000=34", "D=9234 CC=08", "rFFFF=92 r0000=34", 6},
        {"STD at FFFF wraps", {0xFD, 0xFF, 0xFF}, "", "", "wFFFF=12 w0000=34", 6},
        {"LDU 5-bit", {0xEE, 0x0F}, "@204F=80,01", "U=8001 CC=08", "r204F=80 r2050=01", 5, 1},
    };
}

// The ,X form of a case (postbyte 84, last byte) as [3000] with the word 2040 stored at 3000:
// the same operation on the same address, two more instruction bytes, the pointer read first
// and 8 extra cycles.
Case indirect_variant(const Case &c) {
    Case v = c;
    v.name += " [3000]";
    v.bytes.back() = 0x9F;
    v.bytes.push_back(0x30);
    v.bytes.push_back(0x00);
    v.in += " @3000=20,40";
    v.acc = "r3000=20 r3001=40 " + c.acc;
    v.extra = 8;
    return v;
}

// ---- 0x8_ to 0xF_ rows: one operation, four addressing modes -----------------------------------

enum Kind { READS, STORES };
struct RegMemOp {
    const char *name;
    u16 imm;                 // opcode of the immediate column (prefix in the high byte)
    int cycles[4];           // immediate, direct, indexed (,X), extended
    std::vector<u8> operand; // READS: the operand; STORES: the bytes written
    const char *in, *out;
    Kind kind;
};

const RegMemOp reg_mem_ops[] = {
    {"SUBA", 0x80, {2, 4, 4, 5}, {0x13}, "CC=20", "A=FF CC=29", READS},
    {"CMPA", 0x81, {2, 4, 4, 5}, {0x12}, "CC=0B", "CC=04", READS},
    {"SBCA", 0x82, {2, 4, 4, 5}, {0x02}, "CC=01", "A=0F CC=00", READS},
    {"SUBD", 0x83, {4, 6, 6, 7}, {0x12, 0x35}, "", "D=FFFF CC=09", READS},
    {"ANDA", 0x84, {2, 4, 4, 5}, {0xF0}, "CC=03", "A=10 CC=01", READS},
    {"BITA", 0x85, {2, 4, 4, 5}, {0xED}, "CC=0A", "CC=04", READS},
    {"LDA", 0x86, {2, 4, 4, 5}, {0x80}, "CC=06", "A=80 CC=08", READS},
    {"STA", 0x87, {2, 4, 4, 5}, {0x12}, "CC=0E", "CC=00", STORES},
    {"EORA", 0x88, {2, 4, 4, 5}, {0x12}, "CC=21", "A=00 CC=25", READS},
    {"ADCA", 0x89, {2, 4, 4, 5}, {0x0E}, "CC=01", "A=21 CC=20", READS},
    {"ORA", 0x8A, {2, 4, 4, 5}, {0x81}, "CC=02", "A=93 CC=08", READS},
    {"ADDA", 0x8B, {2, 4, 4, 5}, {0x7F}, "", "A=91 CC=2A", READS},
    {"CMPX", 0x8C, {4, 6, 6, 7}, {0x20, 0x41}, "", "CC=09", READS},
    {"LDX", 0x8E, {3, 5, 5, 6}, {0x80, 0x01}, "CC=02", "X=8001 CC=08", READS},
    {"STX", 0x8F, {2, 5, 5, 6}, {0x20, 0x40}, "CC=0F", "CC=01", STORES},
    {"SUBB", 0xC0, {2, 4, 4, 5}, {0x35}, "", "B=FF CC=09", READS},
    {"CMPB", 0xC1, {2, 4, 4, 5}, {0x80}, "", "CC=0B", READS},
    {"SBCB", 0xC2, {2, 4, 4, 5}, {0x34}, "CC=01", "B=FF CC=09", READS},
    {"ADDD", 0xC3, {4, 6, 6, 7}, {0xED, 0xCC}, "CC=20", "D=0000 CC=25", READS},
    {"ANDB", 0xC4, {2, 4, 4, 5}, {0x0F}, "CC=08", "B=04 CC=00", READS},
    {"BITB", 0xC5, {2, 4, 4, 5}, {0x80}, "", "CC=04", READS},
    {"LDB", 0xC6, {2, 4, 4, 5}, {0x00}, "CC=09", "B=00 CC=05", READS},
    {"STB", 0xC7, {2, 4, 4, 5}, {0x34}, "CC=04", "CC=00", STORES},
    {"EORB", 0xC8, {2, 4, 4, 5}, {0xFF}, "", "B=CB CC=08", READS},
    {"ADCB", 0xC9, {2, 4, 4, 5}, {0xCB}, "CC=01", "B=00 CC=25", READS},
    {"ORB", 0xCA, {2, 4, 4, 5}, {0x00}, "CC=04", "CC=00", READS},
    {"ADDB", 0xCB, {2, 4, 4, 5}, {0x4C}, "", "B=80 CC=2A", READS},
    {"LDD", 0xCC, {3, 5, 5, 6}, {0x00, 0x00}, "CC=0B", "D=0000 CC=05", READS},
    {"STD", 0xCD, {2, 5, 5, 6}, {0x12, 0x34}, "CC=0C", "CC=00", STORES},
    {"LDU", 0xCE, {3, 5, 5, 6}, {0x7F, 0xFF}, "CC=0C", "U=7FFF CC=00", READS},
    {"STU", 0xCF, {3, 5, 5, 6}, {0x23, 0x00}, "", "", STORES},
    {"CMPD", 0x1083, {5, 7, 7, 8}, {0x12, 0x34}, "CC=09", "CC=04", READS},
    {"CMPY", 0x108C, {5, 7, 7, 8}, {0xA2, 0x00}, "", "CC=0B", READS},
    {"LDY", 0x108E, {4, 6, 6, 7}, {0x00, 0x00}, "CC=0A", "Y=0000 CC=04", READS},
    {"STY", 0x108F, {4, 6, 6, 7}, {0x22, 0x00}, "CC=04", "CC=00", STORES},
    {"LDS", 0x10CE, {4, 6, 6, 7}, {0x90, 0x00}, "", "S=9000 CC=08 INT=20", READS},
    {"STS", 0x10CF, {4, 6, 6, 7}, {0x24, 0x00}, "CC=2B", "CC=21", STORES},
    {"CMPU", 0x1183, {5, 7, 7, 8}, {0x23, 0x00}, "", "CC=04", READS},
    {"CMPS", 0x118C, {5, 7, 7, 8}, {0x24, 0x01}, "", "CC=09", READS},
};

std::vector<Case> reg_mem_cases() {
    static const char *mode_names[4] = {" imm", " dir", " idx", " ext"};
    std::vector<Case> out;
    for (const RegMemOp &op : reg_mem_ops) {
        for (int mode = 0; mode < 4; mode++) {
            Case c;
            c.name = std::string(op.name) + mode_names[mode];
            u16 opcode = (u16)(op.imm + mode * 0x10);
            if (opcode >> 8) c.bytes.push_back((u8)(opcode >> 8));
            c.bytes.push_back((u8)opcode);
            u32 operand_at = CODE_ORG + (u32)c.bytes.size();
            u32 ea = 0x2040;
            switch (mode) {
            case 0:
                ea = operand_at;
                if (op.kind == READS) c.bytes.insert(c.bytes.end(), op.operand.begin(), op.operand.end());
                else c.bytes.insert(c.bytes.end(), op.operand.size(), 0x00);
                break;
            case 1: c.bytes.push_back(0x40); break;
            case 2: c.bytes.push_back(0x84); break;
            case 3: c.bytes.push_back(0x20); c.bytes.push_back(0x40); break;
            }
            c.in = op.in;
            c.out = op.out;
            char item[24];
            for (size_t i = 0; i < op.operand.size(); i++) {
                if (op.kind == READS && mode == 0) break;   // operand bytes are instruction bytes
                std::snprintf(item, sizeof item, " %c%04X=%02X", op.kind == READS ? 'r' : 'w',
                              (unsigned)(ea + i), op.operand[i]);
                c.acc += item;
                if (op.kind == READS) {
                    std::snprintf(item, sizeof item, " @%04X=%02X", (unsigned)(ea + i), op.operand[i]);
                    c.in += item;
                }
            }
            c.cycles = op.cycles[mode];
            c.extra = 0;   // ,X with no offset
            out.push_back(c);
            if (mode == 2) out.push_back(indirect_variant(c));
        }
    }
    return out;
}

// ---- 0x0_, 0x4_, 0x5_, 0x6_, 0x7_ rows: the read-modify-write group --------------------------

enum UnaryKind { MODIFY, TEST_ONLY, CLEAR };
struct UnaryOp {
    const char *name;
    u8 low;                        // low digit of the opcode
    u8 m, cc_in, result, cc_out;
    UnaryKind kind;
};

const UnaryOp unary_ops[] = {
    {"NEG", 0x0, 0x05, 0x20, 0xFB, 0x29, MODIFY},
    {"COM", 0x3, 0x5A, 0x22, 0xA5, 0x29, MODIFY},
    {"LSR", 0x4, 0x81, 0x0A, 0x40, 0x03, MODIFY},
    {"ROR", 0x6, 0x02, 0x01, 0x81, 0x08, MODIFY},
    {"ASR", 0x7, 0x81, 0x00, 0xC0, 0x09, MODIFY},
    {"ASL", 0x8, 0x40, 0x01, 0x80, 0x0A, MODIFY},
    {"ROL", 0x9, 0x80, 0x01, 0x01, 0x03, MODIFY},
    {"DEC", 0xA, 0x80, 0x01, 0x7F, 0x03, MODIFY},
    {"INC", 0xC, 0x7F, 0x01, 0x80, 0x0B, MODIFY},
    {"TST", 0xD, 0x80, 0x07, 0x80, 0x09, TEST_ONLY},
    {"CLR", 0xF, 0x55, 0x0B, 0x00, 0x04, CLEAR},
};

std::vector<Case> unary_cases() {
    std::vector<Case> out;
    char text[96];
    for (const UnaryOp &op : unary_ops) {
        for (int reg = 0; reg < 2; reg++) {   // A and B forms, 2 cycles
            const char *r = reg == 0 ? "A" : "B";
            Case c;
            c.name = std::string(op.name) + r;
            c.bytes = {(u8)((reg == 0 ? 0x40 : 0x50) | op.low)};
            std::snprintf(text, sizeof text, "%s=%02X CC=%02X", r, op.m, op.cc_in);
            c.in = text;
            std::snprintf(text, sizeof text, "%s=%02X CC=%02X", r, op.result, op.cc_out);
            c.out = text;
            c.cycles = 2;
            out.push_back(c);
        }
        static const u8 rows[3] = {0x00, 0x60, 0x70};
        static const int cycles[3] = {6, 6, 7};
        static const char *mode_names[3] = {" dir", " idx", " ext"};
        for (int mode = 0; mode < 3; mode++) {
            Case c;
            c.name = std::string(op.name) + mode_names[mode];
            c.bytes = {(u8)(rows[mode] | op.low)};
            if (mode == 0) c.bytes.push_back(0x40);
            if (mode == 1) c.bytes.push_back(0x84);
            if (mode == 2) { c.bytes.push_back(0x20); c.bytes.push_back(0x40); }
            std::snprintf(text, sizeof text, "CC=%02X @2040=%02X", op.cc_in, op.m);
            c.in = text;
            std::snprintf(text, sizeof text, "CC=%02X", op.cc_out);
            c.out = text;
            if (op.kind == MODIFY) std::snprintf(text, sizeof text, "r2040=%02X w2040=%02X", op.m, op.result);
            if (op.kind == TEST_ONLY) std::snprintf(text, sizeof text, "r2040=%02X", op.m);
            if (op.kind == CLEAR) std::snprintf(text, sizeof text, "w2040=00");
            c.acc = text;
            c.cycles = cycles[mode];
            out.push_back(c);
            if (mode == 1) out.push_back(indirect_variant(c));
        }
    }
    return out;
}

// ---- branches: short (0x20-0x2F, offset +10) and long (page 2, offset +0100) -------------------

struct BranchCase { u8 op; u8 cc; bool taken; };
const BranchCase branch_cases[] = {
    {0x20, 0x00, true},  {0x20, 0x0F, true},  {0x21, 0x00, false}, {0x21, 0x0F, false},
    {0x22, 0x00, true},  {0x22, 0x04, false}, {0x22, 0x01, false}, {0x22, 0x0A, true},
    {0x23, 0x01, true},  {0x23, 0x04, true},  {0x23, 0x0A, false},
    {0x24, 0x0E, true},  {0x24, 0x01, false}, {0x25, 0x01, true},  {0x25, 0x0E, false},
    {0x26, 0x0B, true},  {0x26, 0x04, false}, {0x27, 0x04, true},  {0x27, 0x0B, false},
    {0x28, 0x0D, true},  {0x28, 0x02, false}, {0x29, 0x02, true},  {0x29, 0x0D, false},
    {0x2A, 0x07, true},  {0x2A, 0x08, false}, {0x2B, 0x08, true},  {0x2B, 0x07, false},
    {0x2C, 0x0A, true},  {0x2C, 0x00, true},  {0x2C, 0x08, false}, {0x2C, 0x02, false},
    {0x2D, 0x02, true},  {0x2D, 0x08, true},  {0x2D, 0x0A, false}, {0x2D, 0x00, false},
    {0x2E, 0x00, true},  {0x2E, 0x0A, true},  {0x2E, 0x04, false}, {0x2E, 0x08, false},
    {0x2F, 0x04, true},  {0x2F, 0x02, true},  {0x2F, 0x0A, false}, {0x2F, 0x00, false},
};

std::vector<Case> branch_table() {
    std::vector<Case> out;
    char text[64];
    for (const BranchCase &b : branch_cases) {
        std::snprintf(text, sizeof text, "CC=%02X", b.cc);
        Case s;
        std::snprintf(text, sizeof text, "branch %02X cc %02X", b.op, b.cc);
        s.name = text;
        std::snprintf(text, sizeof text, "CC=%02X", b.cc);
        s.bytes = {b.op, 0x10};
        s.in = text;
        s.out = b.taken ? "PC=1012" : "";
        s.cycles = 3;
        out.push_back(s);
        if (b.op == 0x20) continue;   // page 2 0x20 is not LBRA (that is 0x16)
        Case l;
        l.name = "long " + s.name;
        l.bytes = {0x10, b.op, 0x01, 0x00};
        l.in = text;
        l.out = b.taken ? "PC=1104" : "";
        l.cycles = b.taken ? 6 : 5;
        out.push_back(l);
    }
    return out;
}

std::vector<Case> all_cases() {
    std::vector<Case> all = single_cases();
    for (auto part : {reg_mem_cases(), unary_cases(), branch_table()}) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The opcode pages as the instruction set defines them: the main page's illegal opcodes and the
// legal second bytes after the 0x10 and 0x11 prefixes.
const std::set<int> main_illegal = {0x01, 0x02, 0x05, 0x0B, 0x14, 0x15, 0x18, 0x1B, 0x38, 0x3E,
                                    0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E,
                                    0x61, 0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B};
std::set<int> page2_legal() {
    std::set<int> s;
    for (int op = 0x21; op <= 0x2F; op++) s.insert(op);
    for (int op : {0x3F, 0x83, 0x8C, 0x8E, 0x8F, 0x93, 0x9C, 0x9E, 0x9F, 0xA3, 0xAC, 0xAE, 0xAF, 0xB3,
                   0xBC, 0xBE, 0xBF, 0xCE, 0xCF, 0xDE, 0xDF, 0xEE, 0xEF, 0xFE, 0xFF})
        s.insert(op);
    return s;
}
const std::set<int> page3_legal = {0x3F, 0x83, 0x8C, 0x93, 0x9C, 0xA3, 0xAC, 0xB3, 0xBC};

// Runs one case on h; returns false when something differed (failures already reported).
bool run_case(WatchedBus &h, const Case &c) {
    SCOPED_TRACE(c.name);
    std::memset(h.ram(), 0, 0x10000);
    Regs start = WatchedBus::start_regs();
    if (!apply_items(c.in, start, h.ram())) return false;
    h.load(CODE_ORG, c.bytes);
    Regs want = start;
    want.pc = CODE_ORG + (u32)c.bytes.size();
    if (!apply_items(c.out, want, nullptr)) return false;
    h.start(start);
    int cycles = h.run(0);   // a zero budget still runs one instruction and reports its cycles
    Regs got = h.snapshot();
    std::vector<Access> want_acc = parse_accesses(c.acc);
    bool ok = got == want;
    EXPECT_EQ(to_string(got), to_string(want)) << "registers";
    if (!(WatchedBus::accesses == want_acc)) {
        ok = false;
        ADD_FAILURE() << "accesses\n  expected: " << to_string(want_acc) << "\n       got: "
                      << to_string(WatchedBus::accesses);
    }
    if (cycles != c.cycles + c.extra) {
        ok = false;
        ADD_FAILURE() << "cycles: expected " << c.cycles << " + " << c.extra << ", got " << cycles;
    }
    return ok;
}

} // namespace

TEST(M6809OpcodeTable, EveryCaseMatches) {
    WatchedBus h;
    ASSERT_TRUE(h.memory_ok);
    int failed = 0;
    for (const Case &c : all_cases())
        if (!run_case(h, c)) failed++;
    EXPECT_EQ(failed, 0);
    EXPECT_GE(all_cases().size(), 390u);   // the table is not silently shortened
}

TEST(M6809OpcodeTable, CoversEveryLegalOpcode) {
    std::set<int> main, page2, page3;
    for (const Case &c : all_cases()) {
        if (c.bytes[0] == 0x10) page2.insert(c.bytes[1]);
        else if (c.bytes[0] == 0x11) page3.insert(c.bytes[1]);
        else main.insert(c.bytes[0]);
    }
    for (int op = 0; op < 256; op++) {
        if (op == 0x10 || op == 0x11) continue;
        if (!main_illegal.count(op)) EXPECT_TRUE(main.count(op)) << "main-page opcode " << op << " has no case";
        else EXPECT_FALSE(main.count(op)) << "illegal opcode " << op << " in the table";
    }
    EXPECT_EQ(page2, page2_legal());
    EXPECT_EQ(page3, page3_legal);
}

// Illegal opcodes are logged with the PC after the opcode byte(s), consume no operand bytes,
// touch nothing and cost 2 cycles on the main page and at least one after a prefix.
TEST(M6809OpcodeTable, IllegalOpcodesOfEveryPage) {
    WatchedBus h;
    const std::set<int> p2 = page2_legal();
    std::vector<std::vector<u8>> cases;
    for (int op : main_illegal) cases.push_back({(u8)op, 0x86, 0x55});
    for (int op = 0; op < 256; op++) {
        if (!p2.count(op)) cases.push_back({0x10, (u8)op, 0x86, 0x55});
        if (!page3_legal.count(op)) cases.push_back({0x11, (u8)op, 0x86, 0x55});
    }
    EXPECT_EQ(cases.size(), 28u + (256 - 40) + (256 - 9));
    for (const auto &bytes : cases) {
        SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << (int)bytes[0] << " " << (int)bytes[1]);
        std::memset(h.ram(), 0, 0x10000);
        h.load(CODE_ORG, bytes);
        Regs start = WatchedBus::start_regs();
        start.cc = 0x2B;
        h.start(start);
        fakes::log_lines.clear();
        int cycles = h.run(0);
        bool prefixed = bytes[0] == 0x10 || bytes[0] == 0x11;
        Regs want = start;
        want.pc = CODE_ORG + (prefixed ? 2 : 1);
        EXPECT_EQ(to_string(h.snapshot()), to_string(want));
        EXPECT_TRUE(WatchedBus::accesses.empty()) << to_string(WatchedBus::accesses);
        char message[64];
        std::snprintf(message, sizeof message, "M6809: illegal opcode at %04x\n", want.pc);
        EXPECT_EQ(fakes::log_lines, std::vector<std::string>{message});
        if (prefixed) EXPECT_GE(cycles, 1);
        else EXPECT_EQ(cycles, 2);
    }
}

// Interrupts are looked at only by ANDCC, ORCC, CWAI, SYNC, RTI and a pull of CC (and by the
// register interface and line changes): an IRQ asserted while masked is taken by the instruction
// that unmasks it only when that instruction is one of these. IRQ vector 3000; the entry costs 19
// (7 inside CWAI, which has stacked already) and is reported by the run that took it.
TEST(M6809OpcodeTable, InterruptCheckPoints) {
    struct Point { const char *name; std::vector<u8> bytes; const char *in, *out; int cycles; bool taken; };
    const Point points[] = {
        {"ANDCC #EF", {0x1C, 0xEF}, "", "PC=3000 S=23F4 CC=90", 3 + 19, true},
        {"PULS CC", {0x35, 0x01}, "@2400=00", "PC=3000 S=23F5 CC=90", 6 + 19, true},
        {"PULU CC", {0x37, 0x01}, "@2300=00", "PC=3000 S=23F4 U=2301 CC=90", 6 + 19, true},
        {"RTI", {0x3B}, "@2400=00,20,00", "PC=3000 S=23F7 CC=90", 6 + 19, true},
        {"CWAI #EF", {0x3C, 0xEF}, "", "PC=3000 S=23F4 CC=90", 20 + 7, true},
        {"TFR A,CC", {0x1F, 0x8A}, "A=00", "CC=00", 6, false},
        {"EXG A,CC", {0x1E, 0x8A}, "A=00", "A=10 CC=00", 8, false},
        {"SYNC, IRQ masked", {0x13}, "", "", 4, false},
        {"ORCC #00", {0x1A, 0x00}, "", "", 3, false},
    };
    for (const Point &p : points) {
        SCOPED_TRACE(p.name);
        WatchedBus h;
        Regs start = WatchedBus::start_regs();
        start.cc = 0x10;
        ASSERT_TRUE(apply_items(p.in, start, h.ram()));
        h.set_word(0xFFF8, 0x3000);
        h.load(CODE_ORG, p.bytes);
        Regs want = start;
        want.pc = CODE_ORG + (u32)p.bytes.size();
        ASSERT_TRUE(apply_items(p.out, want, nullptr));
        h.start(start);
        h.irq(M6809_IRQ_LINE, 1);   // masked by I: pending
        ASSERT_EQ(h.reg(M6809_PC), CODE_ORG);
        EXPECT_EQ(h.run(0), p.cycles);
        EXPECT_EQ(to_string(h.snapshot()), to_string(want));
        EXPECT_EQ(Harness::acks, p.taken ? std::vector<int>{0} : std::vector<int>{});
    }
}
