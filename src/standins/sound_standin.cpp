// Stand-in for the sound system until it is built; this file is replaced then. The chip table
// holds the no-chip entry; the sound system cannot be started.
#include "driver.h"
#include "osdepend.h"
#include "sndintrf.h"

const SoundChipInterface sound_chip_table[] = {
    {0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

int sound_system_start(void) {
    error_log_printf("sound_system_start: the sound system is not available in this build\n");
    return 1;
}
void sound_system_stop(void) {}
void sound_system_update(void) {}
void sound_system_reset(void) {}
const char *sound_entry_name(const SoundConfig *) { return ""; }
int sound_entry_chip_count(const SoundConfig *) { return 0; }
int sound_entry_clock(const SoundConfig *) { return 0; }
