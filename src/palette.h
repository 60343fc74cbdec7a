// The palette manager: the game palette, its pens and the colour tables of the running machine.
#pragma once
#include "types.h"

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
