// The game-information listing (-listinfo): one block of text per game that describes it
// completely (names, year and maker, history, ROM files, chips, screen, controls, DIP switches,
// emulation state), then the fixed BIOS resource blocks. ROM managers parse it: the format is
// fixed to the byte.
#pragma once
#include <cstdio>

struct DriverEntry;

// One game block per game of the null-ended list, then the four resource blocks.
void listing_write_all(FILE *out, const DriverEntry *const *games);
void listing_write_game(FILE *out, const DriverEntry *game);
// The text in double quotes with control, quote, backslash and non-ASCII bytes escaped; a null
// text gives "".
void listing_write_quoted(FILE *out, const char *text);
void listing_write_roms(FILE *out, const DriverEntry *game);
void listing_write_chips(FILE *out, const DriverEntry *game);
void listing_write_video(FILE *out, const DriverEntry *game);
void listing_write_input(FILE *out, const DriverEntry *game);
void listing_write_dipswitches(FILE *out, const DriverEntry *game);
void listing_write_driver_status(FILE *out, const DriverEntry *game);
