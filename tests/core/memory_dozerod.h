// Maps shaped like Dozerod's 6809 board, with recording handlers in place of the board's own.
#pragma once
#include <vector>

#include "core/memory.h"

namespace dz {

// One recorded handler call. Reads and writes share this record, and a read leaves data at 0.
struct Call {
    int id;
    u32 offset;
    u32 data;
};
// Inline, so every source file including this header shares one list; handlers only append, so
// clear it before counting calls.
inline std::vector<Call> calls;

// The result identifies the handler that answered: rd<7> gives 0x47.
template <int ID>
int rd(u32 offset) {
    calls.push_back({ID, offset, 0});
    return 0x40 + ID;
}
template <int ID>
void wr(u32 offset, u32 data) {
    calls.push_back({ID, offset, data});
}

// Read IDs run from 1 to 6 and write IDs start at 11, so an id in calls also tells the direction.
enum { TRACKBALL = 1, PORT4, PORT5, PORT6, PORT7, RANDOM, PIXEL = 11, LED0, LED1, COIN, COCKTAIL, PALBANK, WATCHDOG };

inline u8 *spriteram, *videoram, *nvram;
inline int videoram_size, nvram_size;

inline const MemoryReadEntry readmem[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {0x0000, 0x7fff, MR_RAM},
    {0x9500, 0x9501, rd<TRACKBALL>},
    {0x9502, 0x9502, rd<PORT4>},
    {0x9503, 0x9503, rd<PORT5>},
    {0x9600, 0x9600, rd<PORT6>},
    {0x9700, 0x9700, rd<PORT7>},
    {0x9820, 0x9820, rd<RANDOM>},
    {0x9c00, 0x9cff, MR_RAM},
    {0xa000, 0xffff, MR_ROM},
    MAP_END};

// 0x0800-0x7fff reads as RAM but writes go to wr<PIXEL>, which records the byte without storing
// it.
inline const MemoryWriteEntry writemem[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {0x0000, 0x07ff, MW_RAM, &spriteram, nullptr},
    {0x0800, 0x7fff, wr<PIXEL>, &videoram, &videoram_size},
    {0x9000, 0x9000, wr<LED0>, nullptr, nullptr},
    {0x9010, 0x9010, wr<LED1>, nullptr, nullptr},
    {0x9020, 0x9020, wr<COIN>, nullptr, nullptr},
    {0x9070, 0x9070, wr<COCKTAIL>, nullptr, nullptr},
    {0x9200, 0x9200, wr<PALBANK>, nullptr, nullptr},
    {0x9380, 0x9380, wr<WATCHDOG>, nullptr, nullptr},
    {0x9700, 0x9700, MW_NOP, nullptr, nullptr},
    {0x9c00, 0x9cff, MW_RAM, &nvram, &nvram_size},
    {0xa000, 0xffff, MW_ROM, nullptr, nullptr},
    MAP_END};

}  // namespace dz
