// ROM lists and the ROM loader, memory regions, and the small machine helpers that the rest
// of the system reaches through plain calls (coin counters, screen flips, visible area,
// oriented bitmaps, snapshots, legal notice).
#pragma once
#include <cstdint>

#include "core/types.h"

struct DriverEntry;
struct FakeFileHandle;

// ---------------------------------------------------------------------------------------
// ROM lists
//
// A ROM list is an array of RomModule entries ended by ROM_END. `name` holds a kind number
// 1..6 for the special entries, or points at the file name of a ROM_LOAD entry.

struct RomModule {
    const char *name;
    u32 offset;         // region header: the region flags
    u32 length_flags;   // region header: the plain region length; others: packed length + flags
    u32 crc;            // region header: the region id; FILL: the byte; COPY: source offset
};

enum {
    ROMENTRY_REGION = 1,
    ROMENTRY_END = 2,
    ROMENTRY_RELOAD = 3,
    ROMENTRY_CONTINUE = 4,
    ROMENTRY_FILL = 5,
    ROMENTRY_COPY = 6,
};

// Entry kind: 1..6, or 7 for any file entry.
inline uintptr_t rom_entry_kind(const RomModule *r) {
    uintptr_t v = reinterpret_cast<uintptr_t>(r->name);
    return v >= 7 ? 7 : v;
}
inline bool rom_is_region(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_REGION; }
inline bool rom_is_end(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_END; }
inline bool rom_is_reload(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_RELOAD; }
inline bool rom_is_continue(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_CONTINUE; }
inline bool rom_is_fill(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_FILL; }
inline bool rom_is_copy(const RomModule *r) { return rom_entry_kind(r) == ROMENTRY_COPY; }
inline bool rom_is_file(const RomModule *r) { return rom_entry_kind(r) == 7; }
inline bool rom_is_region_end(const RomModule *r) { return rom_is_region(r) || rom_is_end(r); }

// Packed length word, bits 0-10: length = mantissa (0-7) << (4 x exponent (8-10)); 0x7ff
// means "no length". The ROM_* macros below take plain byte lengths and pack them.
constexpr u32 ROM_LENGTH_NONE = 0x7ff;
constexpr u32 rom_decode_length(u32 word) {
    return (word & 0x7ff) == 0x7ff ? 0 : (word & 0xff) << (4 * ((word >> 8) & 7));
}
// The length word of a byte length: the smallest exponent whose mantissa fits 8 bits.
// Lengths that cannot be represented exactly yield "no length" (an invalid entry).
constexpr u32 rom_pack_length(u32 bytes) {
    for (u32 e = 0; e < 8; e++) {
        u32 m = bytes >> (4 * e);
        if (m <= 0xff) {
            if ((m << (4 * e)) != bytes || (m | (e << 8)) == 0x7ff) return ROM_LENGTH_NONE;
            return m | (e << 8);
        }
    }
    return ROM_LENGTH_NONE;
}

// Load flags (bits 11-27 of the length word).
constexpr u32 ROMF_OPTIONAL = 1u << 11;
constexpr u32 ROMF_GROUP_MASK = 0xfu << 12;
constexpr u32 ROMF_GROUP(u32 n) { return ((n - 1) & 15) << 12; }   // bytes per group, 1..16
constexpr u32 ROMF_SKIP_MASK = 0xfu << 16;
constexpr u32 ROMF_SKIP(u32 n) { return (n & 15) << 16; }          // bytes skipped, 0..15
constexpr u32 ROMF_REVERSE = 1u << 20;
constexpr u32 ROMF_BITS_MASK = 7u << 21;
constexpr u32 ROMF_BITS(u32 n) { return (n & 7) << 21; }           // data bits, 8 = 0
constexpr u32 ROMF_SHIFT_MASK = 7u << 24;
constexpr u32 ROMF_SHIFT(u32 n) { return (n & 7) << 24; }
constexpr u32 ROMF_INHERIT = 1u << 27;
constexpr u32 ROMF_INHERIT_MASK = 0x07fff000;                      // bits 12-26
constexpr u32 ROMF_NIBBLE_LOW = ROMF_BITS(4) | ROMF_SHIFT(0);
constexpr u32 ROMF_NIBBLE_HIGH = ROMF_BITS(4) | ROMF_SHIFT(4);

// Region flags (offset word of a region header).
constexpr u32 ROMREGION_WIDTH_MASK = 3;
constexpr u32 ROMREGION_8BIT = 0;
constexpr u32 ROMREGION_16BIT = 1;
constexpr u32 ROMREGION_32BIT = 2;
constexpr u32 ROMREGION_64BIT = 3;
constexpr u32 ROMREGION_LE = 0;
constexpr u32 ROMREGION_BE = 1u << 2;
constexpr u32 ROMREGION_INVERT = 1u << 3;
constexpr u32 ROMREGION_DISPOSE = 1u << 4;
constexpr u32 ROMREGION_SOUNDONLY = 1u << 5;
constexpr u32 ROMREGION_ERASE = 1u << 7;
constexpr u32 ROMREGION_ERASEVAL(u32 v) { return ROMREGION_ERASE | ((v & 0xff) << 8); }

// Region ids.
enum {
    REGION_INVALID = 0x80,
    REGION_CPU1 = 0x81, REGION_CPU2, REGION_CPU3, REGION_CPU4,
    REGION_CPU5, REGION_CPU6, REGION_CPU7, REGION_CPU8,
    REGION_GFX1 = 0x89, REGION_GFX2, REGION_GFX3, REGION_GFX4,
    REGION_GFX5, REGION_GFX6, REGION_GFX7, REGION_GFX8,
    REGION_PROMS = 0x91,
    REGION_SOUND1 = 0x92, REGION_SOUND2, REGION_SOUND3, REGION_SOUND4,
    REGION_SOUND5, REGION_SOUND6, REGION_SOUND7, REGION_SOUND8,
    REGION_USER1 = 0x9a, REGION_USER2, REGION_USER3, REGION_USER4,
    REGION_USER5, REGION_USER6, REGION_USER7, REGION_USER8,
    REGION_MAX = 0xa2,   // one above the highest id the loader post-processes
};

#define ROM_KIND_(k) reinterpret_cast<const char *>(static_cast<uintptr_t>(k))

// Table macros; every length is a plain byte length.
#define ROM_REGION(length, id, flags) {ROM_KIND_(ROMENTRY_REGION), (flags), (length), (id)},
#define ROM_END {ROM_KIND_(ROMENTRY_END), 0, 0, 0}
#define ROM_LOAD_FLAGS(name, offset, length, flags, crc) \
    {(name), (offset), rom_pack_length(length) | (flags), (crc)},
#define ROM_LOAD(name, offset, length, crc) ROM_LOAD_FLAGS(name, offset, length, 0, crc)
#define ROM_LOAD_OPTIONAL(name, offset, length, crc) \
    ROM_LOAD_FLAGS(name, offset, length, ROMF_OPTIONAL, crc)
#define ROM_LOAD_NIB_HIGH(name, offset, length, crc) \
    ROM_LOAD_FLAGS(name, offset, length, ROMF_NIBBLE_HIGH, crc)
#define ROM_LOAD_NIB_LOW(name, offset, length, crc) \
    ROM_LOAD_FLAGS(name, offset, length, ROMF_NIBBLE_LOW, crc)
#define ROM_LOAD16_BYTE(name, offset, length, crc) \
    ROM_LOAD_FLAGS(name, offset, length, ROMF_SKIP(1), crc)
#define ROM_LOAD16_WORD_SWAP(name, offset, length, crc) \
    ROM_LOAD_FLAGS(name, offset, length, ROMF_GROUP(2) | ROMF_REVERSE, crc)
// The next bytes of the file before it go to offset (its load flags are inherited).
#define ROM_CONTINUE(offset, length) \
    {ROM_KIND_(ROMENTRY_CONTINUE), (offset), rom_pack_length(length) | ROMF_INHERIT, 0},
// The file before it is read again from its start to offset.
#define ROM_RELOAD(offset, length) \
    {ROM_KIND_(ROMENTRY_RELOAD), (offset), rom_pack_length(length) | ROMF_INHERIT, 0},
#define ROM_FILL(offset, length, value) \
    {ROM_KIND_(ROMENTRY_FILL), (offset), rom_pack_length(length), (value)},
#define ROM_COPY(source_region, source_offset, offset, length) \
    {ROM_KIND_(ROMENTRY_COPY), (offset), rom_pack_length(length) | ((u32)(source_region) << 24), \
     (source_offset)},

// ---------------------------------------------------------------------------------------
// ROM loader

// The loader's working record, one static instance cleared at the start of every load.
struct RomLoadState {
    int warnings;
    int errors;
    int files_loaded;
    int files_total;
    FakeFileHandle *file;
    u8 *region_base;
    u32 region_length;
    char message_text[4096];    // the accumulated report, bounded to 4095 characters
    u8 block_buffer[65536];     // staging buffer for transformed reads
};

// Loads the running game's ROM list: 0 = the game may run.
int readroms();
// Allocates and fills every region of the list, post-processes them, prints the report:
// 0 success, 1 failure. A null list loads nothing and succeeds.
int romload_module(const RomModule *list);
int romlist_count_files(const RomModule *list);
int romload_region_entries(RomLoadState *state, const RomModule *entry);
int romload_read_chunk(RomLoadState *state, const RomModule *entry);
int romload_copy_chunk(RomLoadState *state, const RomModule *entry);
void romload_finish_region(RomLoadState *state, const RomModule *header);
int romload_report_results(RomLoadState *state);
void romload_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The state of the last load (its report text, counts), for diagnostics and tests.
const RomLoadState *romload_last_state();

// ---------------------------------------------------------------------------------------
// Memory regions (the 32 slots of Machine->regions; numbers 0-31 address a slot, larger
// numbers are region ids searched among the slots)

u8 *get_region_base(int number);
u32 get_region_length(int number);
// 0 on success; 1 when no slot is free or the allocation fails. The bytes are not cleared.
int alloc_region(int number, u32 length, u32 flags);
inline int new_memory_region(int number, u32 length, u32 flags) { return alloc_region(number, length, flags); }
void free_region(int number);
// Frees all 32 slots.
void free_all_regions();

// ROM-list iterators (null = none).
const RomModule *romlist_region_begin(const DriverEntry *driver);
const RomModule *romlist_region_advance(const RomModule *region);
const RomModule *romlist_file_begin(const RomModule *region);
const RomModule *romlist_file_advance(const RomModule *file);
const RomModule *romlist_chunk_begin(const RomModule *file);
const RomModule *romlist_chunk_advance(const RomModule *chunk);
// Sum of the decoded lengths of a file entry and its ROM_CONTINUE chunks.
u32 romlist_file_length(const RomModule *file);

void list_driver_roms(const RomModule *list, const char *name);

// ---------------------------------------------------------------------------------------
// Coin counters and lockouts

extern u32 coin_count[4];
extern u32 coin_last_state[4];
// The same four line states under the name the input system and the bookkeeping use.
inline u32 (&coin_line_state)[4] = coin_last_state;
extern u32 coin_lockout[4];
void coin_counter_line(int number, int state);
void coin_lockout_line(int number, int state);
void coin_lockout_all(int state);

// ---------------------------------------------------------------------------------------
// Screen flips and visible area

extern u32 screen_flip_x;   // 0 or 0xffffffff
extern u32 screen_flip_y;
void screen_mirror_x(int flag);
void screen_mirror_y(int flag);
void screen_mirror_both(int flag);
void screen_mirror_store(u32 *flag, u32 value);
void visible_area_assign(int min_x, int max_x, int min_y, int max_y);

// ---------------------------------------------------------------------------------------
// Bitmaps and snapshots

PixelBitmap *bitmap_create_oriented(int width, int height);
PixelBitmap *bitmap_create_oriented_depth(int width, int height, int depth);
void bitmap_destroy(PixelBitmap *bitmap);

extern int snapshot_counter;
// Writes a PNG snapshot of the bitmap into the snapshot folder under the next free name: 0 when
// it was written, nonzero when it could not be (no file is left then).
int snapshot_save(PixelBitmap *bitmap);
// Writes the visible part of the bitmap as PNG: 0 on success, nonzero when nothing could be
// written (the caller then drops the file).
int snapshot_write_bitmap(FakeFileHandle *file, PixelBitmap *bitmap);

void legal_notice_print();
