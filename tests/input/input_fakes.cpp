// What the input system uses of its neighbours, faked for its tests and benchmarks: the machine
// core's reset line and frame position, the coin counters, the ticket counter, the mixer's
// settings block, and the few services the option tables and file layer reach.
#include <vector>

#include "chips/ticket.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "input/input_fakes.h"
#include "sound/mixer.h"
#include "core/run.h"

namespace input_test {
double frame_fraction = 1.0;
int reset_pulses = 0;
std::vector<u8> mixer_block(32, 0xff);
std::vector<u8> mixer_loaded;
int mixer_load_calls = 0;
}  // namespace input_test

using namespace input_test;

// ---- the machine core, coin counters, tickets and mixer around the input system ----
MachineInstance *Machine = nullptr;
FakeFileHandle *input_record_file;
FakeFileHandle *input_playback_file;
u32 coin_count[4];
u32 coin_last_state[4];
u32 coin_lockout[4];
u32 dispensed_tickets;
int frontend_commands(const char *) { return 1234; }
int hiscore_allowed(void) { return 1; }

void cpu_drive_reset_line(int cpu, int state) {
    if (cpu == 0 && state == LINE_PULSE) reset_pulses++;
}

int frame_position_scale(int value) {
    const int scaled = static_cast<int>(value * frame_fraction);
    return scaled > value ? value : scaled;
}

void mixer_save_settings(FakeFileHandle *file) { osd_file_write(file, mixer_block.data(), 32); }

void mixer_load_settings(FakeFileHandle *file) {
    mixer_load_calls++;
    u8 block[32];
    const int got = osd_file_read(file, block, 32);
    mixer_loaded.assign(block, block + (got > 0 ? got : 0));
}
