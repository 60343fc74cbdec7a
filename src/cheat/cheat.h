// The cheat engine, as the machine core calls it.
#pragma once
#include "core/types.h"

void cheat_engine_start(void);
void cheat_engine_stop(void);
// The per-frame cheat work, called by the UI while the cheat option is on.
void cheat_engine_frame(PixelBitmap *bitmap);

// Set once a cheat was activated; cleared at cheat start.
extern int cheats_used;

// The "Cheat" page of the configuration menu (page protocol of its pages).
int cheat_top_menu(PixelBitmap *bitmap, int state);
