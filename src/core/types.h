// Small records shared by nearly every part of the system.
#pragma once
#include <cstdint>

typedef uint8_t u8;
typedef int8_t s8;
typedef uint16_t u16;
typedef int16_t s16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;

// An inclusive rectangle; the clip of every drawing call and the form of every visible area.
struct ClipRect {
    s32 min_x, max_x, min_y, max_y;
};

// A drawing surface of depth 8, 15, 16 or 32 bits. Every row holds ((width + 7) & ~7) + 32
// pixels, with 16 guard pixels left and right and 16 guard rows above and below, so two bitmaps
// of one width have the same row pitch in pixels whatever their depths.
// line[y] addresses pixel (0, y), valid for y from -16 to height + 15.
struct PixelBitmap {
    int width;
    int height;
    int depth;      // 8, 15, 16 or 32 (15 and 16 both store 2 bytes per pixel)
    void *block;    // the one heap block that holds all pixels, margins included
    void **line;    // row pointers
};

// One of the 32 memory-region slots of the running machine.
struct MemoryRegion {
    u8 *base;       // the region's bytes; null when the slot is free
    u32 length;     // length in bytes
    u32 type;       // region id of a slot taken by id; 0 for a slot addressed by its number
    u32 flags;      // region flags of the ROM_REGION header
};
