// The one door to the display blitters: a presenter describes a copy in a BlitRequest,
// choose_blit_lookup picks the colour lookup the routine needs and run_blitter sets the blit
// globals and calls the routine of blit_table that the request selects.
#pragma once
#include "oslayer/blitters/blit.h"

// The display's colour table of an 8-bit screen: blue, green, red and a spare byte per pen, as
// the window layer's palette-entry setter keeps it. choose_blit_lookup builds palette_lookup8
// from it.
extern u8 display_colour_table[256][4];

// 1 until the first empty slot is reported (once per run).
extern int blit_table_report_pending;

// Runs the routine that the request selects: 1 when one ran, 0 when its slot is empty (the first
// empty slot of a run is reported on standard error). update_all selects the black scan-line
// gaps and turns the dirty grid off for this copy.
int run_blitter(const BlitRequest &request, int update_all);

// The lookup for the request's source and display depths: null for an 8-bit display or a 32-bit
// source; for an 8-bit source palette_lookup8, rebuilt from display_colour_table in the
// display's format (15/16-bit entries in both halves); for a 15/16-bit source pen_lookup16 on a
// 15/16-bit display, else pen_lookup32.
const u32 *choose_blit_lookup(const BlitRequest &request);
