// The palette manager: the game palette, its pens and the colour tables of the running machine.
// A game's total_colors colours (8-bit R, G, B each) become pens in one of five modes chosen
// from the screen depth and the driver's flags; games with VIDEO_MODIFIES_PALETTE change
// colours while they run, and on an 8-bit screen share at most 254 pens among their colours
// by usage.
#pragma once
#include "core/types.h"

// Palette modes (palette_mode, fixed from palette_open to palette_close).
enum {
    PALETTE_MODE_PENS8 = 0,         // 8-bit screen: colours share pen slots
    PALETTE_MODE_CUBE16 = 1,        // 16-bit (or 8-bit with DF_NEEDS_16BIT): a colour cube
    PALETTE_MODE_PALETTIZED16 = 2,  // 16-bit: one slot per colour, plus two
    PALETTE_MODE_DIRECT15 = 3,      // 15-bit direct colour
    PALETTE_MODE_DIRECT32 = 4,      // 32-bit direct colour
};

// Colour flags (palette_color_flags: requested; palette_color_flags_applied: in force).
enum {
    CF_VISIBLE = 0x01,      // used by what is drawn: needs a pen
    CF_CACHED = 0x02,       // used by cached graphics: a remap marks it changed
    CF_TRANSPARENT = 0x04,  // drawn with the transparent pen
    CF_RECHECK = 0x80,      // applied flags only: choose the colour's pen again
};

// Counters of the usage calls.
enum {
    PALETTE_USAGE_VISIBLE = 0x01,
    PALETTE_USAGE_CACHED = 0x02,
};

// "No slot" in palette_slot_lookup.
constexpr u8 PALETTE_NO_SLOT = 254;

// Per-colour state (n = total_colors entries each; 3 bytes per colour for the RGB arrays).
extern int palette_mode;
extern u8 *palette_rgb;                  // the colours as last set (save states keep them)
extern u16 *palette_color_slot;          // mode 0: the slot each colour uses
extern u8 *palette_color_flags;          // requested flags; only while the palette is modifiable in modes 0-2
extern u8 *palette_color_flags_applied;  // flags in force since the last update
extern u8 *palette_changed_colors;       // 1 = the colour's pen changed in the last update
extern u8 *palette_pending_rgb;          // mode 0: colours waiting for the next update
extern u8 *palette_pending;              // mode 0: 1 = palette_pending_rgb holds a change
extern int *palette_visible_count;       // visible users per colour
extern int *palette_cached_count;        // cached users per colour

// Pen-slot state.
extern int palette_slot_count;
extern u32 *palette_slot_pens;           // the OS pens of the slots
extern u8 *palette_slot_rgb;             // the colour loaded into each slot
extern u16 *palette_slot_usage;          // mode 0: colours using each of the 254 slots
extern u8 *palette_slot_lookup;          // mode 0: slot by (R >> 2) x 4096 + (G >> 2) x 64 + (B >> 2)
extern u16 palette_transparent_pen;
extern int palette_direct_changed;       // a direct-mode colour changed since the last frame

// Allocates the palette state and fills Machine's pens, driver_colortable, pen_colortable,
// debugger_pens and debugger_colortable; nonzero on failure (everything freed again).
int palette_open(void);
// Fills the default palette and colour table, calls the configuration's on_palette_init and
// builds the pens; nonzero on failure.
int palette_build_pens(void);
// Frees every palette buffer, shadow_table included.
void palette_close(void);
// Clears the per-colour changed flags after a frame was drawn.
void palette_clear_changes(void);
// Sets a colour (channels as bytes); needs VIDEO_MODIFIES_PALETTE.
void palette_change_color(int color, u8 red, u8 green, u8 blue);
// Applies pending changes; the changed map when a colour was marked in it (after telling the
// tilemaps and the artwork), else null.
const u8 *palette_apply_changes(void);

// Usage of colours by graphics: for each set bit k of the mask (each distinct pixel value v),
// the colour driver_colortable[first + k] (first + v) counts one user up or down in the
// counters selected by PALETTE_USAGE_VISIBLE and PALETTE_USAGE_CACHED. Entries outside the
// colour table and colours outside the palette are ignored.
void palette_usage_add_mask(int first, u32 mask, int counters);
void palette_usage_remove_mask(int first, u32 mask, int counters);
void palette_usage_add_pixels(int first, int count, const u8 *pixels, int counters);
void palette_usage_remove_pixels(int first, int count, const u8 *pixels, int counters);
// Requested flags from the counters: CF_VISIBLE and CF_CACHED where a count is nonzero.
void palette_usage_rebuild(void);

// The per-mode updates behind palette_apply_changes, and mode 0's shrinking steps.
const u8 *palette_update_pens8(void);
const u8 *palette_update_cube16(void);
const u8 *palette_update_palettized16(void);
void palette_shrink_lookup_build(void);
int palette_shrink_remap(void);

// Post-load hooks, one per mode.
void palette_after_load_pens8(void);
void palette_after_load_cube16(void);
void palette_after_load_palettized16(void);
void palette_after_load_direct15(void);
void palette_after_load_direct32(void);

// 16-bit shadow entries (256 at depth 8, 65536 otherwise); null when the palette has none.
extern u16 *shadow_table;

// Palette RAM that a driver's memory write map points its base pointers at; the palette-RAM
// handlers read and write colours through them. The 16- and 32-bit names serve 16- and 32-bit
// maps; the _2 blocks hold the second half of a split palette.
extern u8 *palette_ram;
extern u8 *palette_ram_2;
extern u16 *palette_ram16;
extern u16 *palette_ram16_2;
extern u32 *palette_ram32;

// Palette-RAM handlers. Readers return the stored element; byte writers store the byte and
// 16-bit writers merge (old AND keep mask) OR (data AND NOT keep mask), then the colour the
// write touched is converted by the layout in the name and set with palette_change_color.
// (The forms of the memory system's handlers: 16- and 32-bit readers take and ignore a mask.)
int palette_ram_read(u32 offset);
int palette_ram2_read(u32 offset);
int palette_ram16_read(u32 offset, u32 mask);
int palette_ram16_2_read(u32 offset, u32 mask);
u32 palette_ram32_read(u32 offset, u32 mask);

void palette_ram_write_rrrgggbb(u32 offset, u32 data);
void palette_ram_write_bbbgggrr(u32 offset, u32 data);
void palette_ram_write_bbgggrrr(u32 offset, u32 data);
void palette_ram_write_iibbggrr(u32 offset, u32 data);
void palette_ram_write_bbggrrrr(u32 offset, u32 data);

void palette_ram_write_xxxxbbbbggggrrrr_le(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbggggrrrr_be(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbggggrrrr_first(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbggggrrrr_second(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbrrrrgggg_le(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbrrrrgggg_be(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbrrrrgggg_first(u32 offset, u32 data);
void palette_ram_write_xxxxbbbbrrrrgggg_second(u32 offset, u32 data);
void palette_ram_write_xxxxrrrrggggbbbb_le(u32 offset, u32 data);
void palette_ram_write_xxxxrrrrggggbbbb_be(u32 offset, u32 data);
void palette_ram_write_xxxxrrrrbbbbgggg_first(u32 offset, u32 data);
void palette_ram_write_xxxxrrrrbbbbgggg_second(u32 offset, u32 data);
void palette_ram_write_rrrrggggbbbbxxxx_be(u32 offset, u32 data);
void palette_ram_write_rrrrggggbbbbxxxx_first(u32 offset, u32 data);
void palette_ram_write_rrrrggggbbbbxxxx_second(u32 offset, u32 data);
void palette_ram_write_bbbbggggrrrrxxxx_be(u32 offset, u32 data);
void palette_ram_write_bbbbggggrrrrxxxx_first(u32 offset, u32 data);
void palette_ram_write_bbbbggggrrrrxxxx_second(u32 offset, u32 data);
void palette_ram_write_xbbbbbgggggrrrrr_le(u32 offset, u32 data);
void palette_ram_write_xbbbbbgggggrrrrr_be(u32 offset, u32 data);
void palette_ram_write_xrrrrrgggggbbbbb_le(u32 offset, u32 data);
void palette_ram_write_rrrrrgggggbbbbbx_le(u32 offset, u32 data);

void palette_ram16_write_xxxxbbbbggggrrrr(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_xxxxrrrrggggbbbb(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_rrrrggggbbbbxxxx(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_bbbbggggrrrrxxxx(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_xbbbbbgggggrrrrr(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_xrrrrrgggggbbbbb(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_xgggggrrrrrbbbbb(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_rrrrrgggggbbbbbx(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_rrrrggggbbbbrgbx(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_iiiirrrrggggbbbb(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_rrrrggggbbbbiiii(u32 offset, u32 data, u32 keep_mask);
void palette_ram16_write_rgb_pair(u32 offset, u32 data, u32 keep_mask);
