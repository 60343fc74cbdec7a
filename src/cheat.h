// The cheat engine, as the machine core calls it.
#pragma once

void cheat_engine_start(void);
void cheat_engine_stop(void);

// Set once a cheat was applied; cleared at cheat start.
extern int cheats_used;
