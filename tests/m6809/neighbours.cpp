// Services of the run loop's neighbours that the 6809 tests do not exercise: the frame update
// and the high-score saver do nothing here.
#include "romset/hiscore.h"
#include "core/run.h"

int frame_update(void) { return 0; }
void hiscore_read_ranges(const char *) {}
void hiscore_arm() {}
void hiscore_poll() {}
void hiscore_finish() {}

// Memory regions: the harness puts the CPU's 64 KB into slot 0 under its region id.
#include "romset/romload.h"
#include "core/driver.h"

u8 *get_region_base(int number) {
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++)
        if ((number < MAX_MEMORY_REGIONS && i == number) || (Machine->regions[i].base && Machine->regions[i].type == (u32)number))
            return Machine->regions[i].base;
    return nullptr;
}
u32 get_region_length(int number) {
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++)
        if ((number < MAX_MEMORY_REGIONS && i == number) || (Machine->regions[i].base && Machine->regions[i].type == (u32)number))
            return Machine->regions[i].length;
    return 0;
}
