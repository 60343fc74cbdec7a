// Recording fakes of the sound system.
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "sound/sndintrf.h"

// Gives the sound entry points bodies that pass their names to fakes::call, a true answer making
// sound_system_start return 1. The sound_entry queries give fixed answers and leave no record.
const SoundChipInterface sound_chip_table[] = {
    {0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

int sound_system_start(void) { return fakes::call("sound_system_start") ? 1 : 0; }
void sound_system_stop(void) { fakes::call("sound_system_stop"); }
void sound_system_update(void) { fakes::call("sound_system_update"); }
void sound_system_reset(void) { fakes::call("sound_system_reset"); }
const char *sound_entry_name(const SoundConfig *) { return ""; }
int sound_entry_chip_count(const SoundConfig *) { return 0; }
int sound_entry_clock(const SoundConfig *) { return 0; }
