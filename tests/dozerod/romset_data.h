// The Dozerod test ROM set's contents: the program ROMs cut from the assembled test program, and
// the sprite images and colour PROMs made here. Shared by the ROM-set writer and the tests, which
// compute the colours and sprite pixels they expect from the same functions.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

namespace dozerod_test {

struct RomFile {
    std::string name;
    std::vector<u8> bytes;
};

// Colour PROM values (0-15) of colour i (0-2047). Bitmap pens (the upper 16 of a bank of 32)
// run red up and blue down with a green that follows the bank; sprite pens (the lower 16) are
// full red with green rising and blue following the bank.
inline u8 prom_red(int i) { return (i & 16) ? (i & 15) : 15; }
inline u8 prom_green(int i) { return (i & 16) ? (((i >> 5) * 2 + (i & 15) / 2) & 15) : (i & 15); }
inline u8 prom_blue(int i) { return (i & 16) ? 15 - (i & 15) : ((i >> 5) & 15); }

// Pixel (0-15, 0 transparent) of sprite image n at row r (0-15), column c (0-7): an "F" (a bar
// down the left, a bar along the top, a shorter one at row 7), coloured by image and row.
inline u8 sprite_pixel(int n, int r, int c) {
    const bool on = c == 0 || r == 0 || (r == 7 && c < 5);
    return on ? static_cast<u8>((n + r) % 15 + 1) : 0;
}

// The 13 files of the board's ROM list, in its order, from the 64 KB image of the program.
inline std::vector<RomFile> romset_members(const u8 *memory) {
    std::vector<RomFile> files;
    const char *program[] = {"dozfnla.bin", "dozfnlb.bin", "dozfnlc.bin",
                             "dozfnld.bin", "dozfnle.bin", "dozfnlf.bin"};
    for (int i = 0; i < 6; i++)
        files.push_back({program[i], std::vector<u8>(memory + 0xa000 + i * 0x1000,
                                                     memory + 0xb000 + i * 0x1000)});
    std::vector<u8> images(0x4000);
    for (int n = 0; n < 256; n++)
        for (int r = 0; r < 16; r++)
            for (int b = 0; b < 4; b++)
                images[n * 64 + r * 4 + b] =
                    static_cast<u8>(sprite_pixel(n, r, 2 * b) << 4 | sprite_pixel(n, r, 2 * b + 1));
    const char *pix[] = {"dozpix0.bin", "dozpix1.bin", "dozpix2.bin", "dozpix3.bin"};
    for (int i = 0; i < 4; i++)
        files.push_back({pix[i], std::vector<u8>(images.begin() + i * 0x1000,
                                                 images.begin() + (i + 1) * 0x1000)});
    std::vector<u8> red(2048), green(2048), blue(2048);
    for (int i = 0; i < 2048; i++) {
        red[i] = prom_red(i);
        green[i] = prom_green(i);
        blue[i] = prom_blue(i);
    }
    files.push_back({"dozrprom.bin", red});
    files.push_back({"dozgprom.bin", green});
    files.push_back({"dozbprom.bin", blue});
    return files;
}

}  // namespace dozerod_test
