// Stand-in for the cheat engine until it is built; this file is replaced then. No cheat is ever
// applied.
#include "cheat.h"

int cheats_used;

void cheat_engine_start(void) {}
void cheat_engine_stop(void) {}
void cheat_engine_frame(PixelBitmap *) {}
