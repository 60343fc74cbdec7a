// Shared helpers of the drawing tests: a test machine, fakes of the services the drawing code
// calls, and bitmap helpers that see the guard margins.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "draw/drawgfx.h"
#include "oslayer/bitmap.h"

// The fakes' records.
extern std::vector<std::string> popup_messages;     // every ui_popup_text message
extern std::vector<ClipRect> dirty_marks;           // every osd_mark_dirty_blocks call (x1,x2,y1,y2)
extern MachineInstance test_machine;
extern MachineConfig test_config;
extern int test_frame_number;                       // what frame_number() answers

// Points Machine at a cleared test machine with this orientation and video flags, clears the
// fakes' records and the drawing tables; direct colour off, frame 0.
void test_machine_reset(int orientation = 0, u32 video_flags = 0);

// A bitmap of the OS layer, released at the end of the scope.
struct Bitmap {
    PixelBitmap *b;
    Bitmap(int w, int h, int d) : b(osd_alloc_bitmap(w, h, d)) {}
    ~Bitmap() { osd_release_bitmap(b); }
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;
};

// Bitmap helpers.
inline size_t bitmap_pitch_bytes(const PixelBitmap *b)
{
    return (size_t)(static_cast<u8 *>(b->line[1]) - static_cast<u8 *>(b->line[0]));
}
inline int bitmap_bpp(const PixelBitmap *b)
{
    return b->depth == 8 ? 1 : (b->depth == 32 ? 4 : 2);
}
// Every byte of the bitmap's block, margins included.
inline size_t bitmap_block_bytes(const PixelBitmap *b)
{
    return bitmap_pitch_bytes(b) * (size_t)(b->height + 32);
}
inline void bitmap_fill_all(PixelBitmap *b, u8 byte)
{
    std::memset(b->block, byte, bitmap_block_bytes(b));
}
inline u32 px(const PixelBitmap *b, int x, int y)
{
    switch (bitmap_bpp(b)) {
    case 1: return static_cast<u8 *>(b->line[y])[x];
    case 2: return static_cast<u16 *>(b->line[y])[x];
    default: return static_cast<u32 *>(b->line[y])[x];
    }
}
inline void set_px(PixelBitmap *b, int x, int y, u32 v)
{
    switch (bitmap_bpp(b)) {
    case 1: static_cast<u8 *>(b->line[y])[x] = (u8)v; break;
    case 2: static_cast<u16 *>(b->line[y])[x] = (u16)v; break;
    default: static_cast<u32 *>(b->line[y])[x] = v; break;
    }
}
// True when every byte outside the bitmap's width x height area still holds `byte`.
bool margins_hold(const PixelBitmap *b, u8 byte);

// A tiny deterministic generator.
struct TestRng {
    u64 s;
    explicit TestRng(u64 seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    u32 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (u32)(s >> 11);
    }
    int range(int lo, int hi) { return lo + (int)(next() % (u32)(hi - lo + 1)); }
};
