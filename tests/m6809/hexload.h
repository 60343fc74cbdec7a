// Loads an Intel hex file (as asm80 writes it) into a 64 KB memory image.
//
//   std::string error;
//   bool ok = m6809test::load_intel_hex(path, ram, &error);
//
// Data records (type 00) are stored at their 16-bit address (wrapping at 0xFFFF); type 01 ends
// the file; extended address records (02, 04) must carry 0, since the 6809 has 16 address bits.
// Checksums are verified. Returns false with a message on a malformed file.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>

#include "core/types.h"

namespace m6809test {

inline int hex_nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Loads into memory[0..0xFFFF]; lowest/highest (optional) receive the range written.
inline bool load_intel_hex(const std::string &path, u8 *memory, std::string *error = nullptr,
                           unsigned *lowest = nullptr, unsigned *highest = nullptr) {
    auto fail = [&](const std::string &why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path);
    if (!in) return fail("cannot open");
    std::string line;
    int number = 0;
    unsigned lo = 0x10000, hi = 0;
    while (std::getline(in, line)) {
        number++;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line[0] != ':' || line.size() < 11 || (line.size() - 1) % 2 != 0)
            return fail("line " + std::to_string(number) + ": not a hex record");
        u8 bytes[300];
        size_t count = (line.size() - 1) / 2;
        if (count > sizeof bytes) return fail("line " + std::to_string(number) + ": too long");
        for (size_t i = 0; i < count; i++) {
            int h = hex_nibble(line[1 + 2 * i]), l = hex_nibble(line[2 + 2 * i]);
            if (h < 0 || l < 0) return fail("line " + std::to_string(number) + ": bad digit");
            bytes[i] = (u8)(h * 16 + l);
        }
        unsigned length = bytes[0];
        if (count != length + 5) return fail("line " + std::to_string(number) + ": wrong length");
        u8 sum = 0;
        for (size_t i = 0; i < count; i++) sum = (u8)(sum + bytes[i]);
        if (sum != 0) return fail("line " + std::to_string(number) + ": bad checksum");
        unsigned address = (bytes[1] << 8) | bytes[2];
        switch (bytes[3]) {
        case 0x00:
            for (unsigned i = 0; i < length; i++) {
                unsigned a = (address + i) & 0xFFFF;
                memory[a] = bytes[4 + i];
                if (a < lo) lo = a;
                if (a > hi) hi = a;
            }
            break;
        case 0x01:
            if (lowest) *lowest = lo;
            if (highest) *highest = hi;
            return true;
        case 0x02:
        case 0x04:
            if (bytes[4] != 0 || (length > 1 && bytes[5] != 0))
                return fail("line " + std::to_string(number) + ": address beyond 16 bits");
            break;
        default:
            break;   // start-address records carry nothing to load
        }
    }
    if (lowest) *lowest = lo;
    if (highest) *highest = hi;
    return true;
}

} // namespace m6809test
