// The run loop's neighbours that the chip tests and the chip benchmark do not exercise, and the
// LED recorder.
#include <utility>
#include <vector>

#include "romset/romload.h"
#include "core/driver.h"
#include "romset/hiscore.h"
#include "core/run.h"

namespace chiptest {
std::vector<std::pair<unsigned, int>> led_calls;
}

int frame_update(void) { return 0; }
void hiscore_read_ranges(const char *) {}
void hiscore_arm() {}
void hiscore_poll() {}
void hiscore_finish() {}
void led_set(unsigned led, int on) { chiptest::led_calls.push_back({led, on}); }

// The CPU's 64 KB sit in region slot 0 under its region id.
u8 *get_region_base(int number)
{
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++)
        if (i == number || (Machine->regions[i].base && Machine->regions[i].type == (u32)number))
            return Machine->regions[i].base;
    return nullptr;
}

u32 get_region_length(int number)
{
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++)
        if (i == number || (Machine->regions[i].base && Machine->regions[i].type == (u32)number))
            return Machine->regions[i].length;
    return 0;
}
