// The test game of the end-to-end tests: one 6809 at 1.25 MHz, 60 frames per second, RAM at
// 0x0000-0x0fff, a counting write handler at 0x1000-0x10ff and a 32 KB ROM at 0x8000-0xffff
// loaded from "integ.rom" of the set "integ". Its hooks record what the machine did, frame by
// frame, in integ::run.
#pragma once
#include <optional>
#include <vector>

#include "romset/romload.h"
#include "core/driver.h"
#include "core/types.h"

namespace integ {

// The program's layout (integ_game.a09).
constexpr u32 kCountAddress = 0x0010;     // loop counter, 16 bits big-endian
constexpr u32 kIrqCountAddress = 0x0012;  // IRQs handled
constexpr u32 kRomByteAddress = 0x8019;   // ROM byte that the program tries to clear
constexpr u32 kStartAddress = 0x8000;
constexpr u32 kIrqAddress = 0x8016;
constexpr u32 kRamSize = 0x1000;
constexpr u32 kRomBase = 0x8000;
constexpr u32 kRomSize = 0x8000;
constexpr const char *kRomName = "integ.rom";
constexpr const char *kGameName = "integ";

// Timing of the machine, and the program's cycle counts (Motorola), see integ_game.a09.
constexpr double kClock = 1250000.0;
constexpr double kFrameRate = 60.0;
constexpr int kVblankMicroseconds = 2500;
constexpr int kStartupCycles = 17;
constexpr int kLoopCycles = 17;
constexpr int kIrqCycles = 40;

// The machine as the hooks saw it.
struct Snapshot {
    int frame = 0;
    std::vector<u8> ram;    // 0x0000-0x0fff
    unsigned pc = 0, s = 0, u = 0, x = 0, y = 0, a = 0, b = 0, cc = 0, dp = 0;
    int port_writes = 0;     // handler calls so far
    u32 last_port_offset = 0, last_port_data = 0;
    unsigned count() const { return (unsigned(ram[kCountAddress]) << 8) | ram[kCountAddress + 1]; }
    unsigned irqs() const { return ram[kIrqCountAddress]; }
};

// What one game_run recorded, and what the hooks are to do in it.
struct RunRecord {
    // requests
    int quit_frame = 3;          // the UI asks to quit at this frame's update
    int save_frame = 0;          // schedule a state save at this frame (0 = none)
    char save_slot = 0;
    char save_after_load_slot = 0;   // after a state load, save to this slot before anything runs
    int reset_frame = 0;         // ask for a machine reset at this frame (0 = none)
    bool use_nvram = false;      // the NVRAM hook keeps RAM page 0 (0x0000-0x00ff)
    // records
    int frames = 0;              // video updates seen
    int game_inits = 0;
    std::vector<u8> rom_at_init;     // CPU region 0x8000-0xffff at the game's init
    std::vector<u8> rom_at_end;      // the same at the last frame
    std::vector<Snapshot> snapshots; // one per frame, taken at the video update
    std::optional<Snapshot> at_save;      // the machine as the last state save stored it
    std::optional<Snapshot> after_load;   // the machine right after a state load
    int port_writes = 0;
    u32 last_port_offset = 0, last_port_data = 0;
    struct NvramCall {
        bool file;               // a file was handed over
        int write;
        bool done;               // the whole page was read or written
    };
    std::vector<NvramCall> nvram_calls;
};

constexpr u32 kNvramSize = 0x100;

extern RunRecord run;
void run_reset();
Snapshot snapshot_now(int frame);

// The ROM list; the test sets the expected CRC of integ.rom (entry 1) before a run.
extern RomModule integ_roms[];
extern const DriverEntry integ_driver;

}  // namespace integ
