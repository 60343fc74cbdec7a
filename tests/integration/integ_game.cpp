// The test game's records and hooks, and the driver list of the end-to-end tests.
#include "integ_game.h"

#include "cpu/m6809/m6809.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "fakes/fake_log.h"
#include "oslayer/fileio.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/timer.h"

namespace integ {

// Shared state of the tests and the hooks below: a test fills in the request fields before
// game_run, and the hooks act on them and add their records.
RunRecord run;

// Puts the requests back to their defaults too (quit_frame 3, no save, no reset), so a test sets
// its own after this call.
void run_reset() { run = RunRecord{}; }

Snapshot snapshot_now(int frame) {
    Snapshot shot;
    shot.frame = frame;
    const u8 *base = get_region_base(REGION_CPU1);
    // Without a CPU region the RAM is kRamSize zeros, so count() and irqs() can still index it.
    if (base)
        shot.ram.assign(base, base + kRamSize);
    else
        shot.ram.assign(kRamSize, 0);
    shot.pc = cpu_slot_register(0, M6809_PC);
    shot.s = cpu_slot_register(0, M6809_S);
    shot.u = cpu_slot_register(0, M6809_U);
    shot.x = cpu_slot_register(0, M6809_X);
    shot.y = cpu_slot_register(0, M6809_Y);
    shot.a = cpu_slot_register(0, M6809_A);
    shot.b = cpu_slot_register(0, M6809_B);
    shot.cc = cpu_slot_register(0, M6809_CC);
    shot.dp = cpu_slot_register(0, M6809_DP);
    // The port fields come from the hooks' record, not from the machine, so a state load does not
    // bring them back.
    shot.port_writes = run.port_writes;
    shot.last_port_offset = run.last_port_offset;
    shot.last_port_data = run.last_port_data;
    return shot;
}

namespace {

std::vector<u8> rom_now() {
    const u8 *base = get_region_base(REGION_CPU1);
    // The copy ends at 0x8000 + 0x8000 = 0x10000; a shorter region gives an empty vector.
    if (!base || get_region_length(REGION_CPU1) < kRomBase + kRomSize)
        return {};
    return std::vector<u8>(base + kRomBase, base + kRomBase + kRomSize);
}

void port_w(u32 offset, u32 data) {
    run.port_writes++;
    run.last_port_offset = offset;
    run.last_port_data = data;
}

// Runs between slices, at the first scheduler pass after a state load: nothing has run since.
void save_after_load_tick(int) {
    run.after_load = snapshot_now(0);
    state_request_schedule(1, run.save_after_load_slot);
    // Carried out here instead of waiting for the run loop, so the file is written before the CPU
    // gets a slice and can match the loaded one byte for byte.
    state_request_process();
}

// Runs as the machine-wide items are stored: the machine as the state file holds it.
void before_save(void) { run.at_save = snapshot_now(run.frames); }

void after_load(void) {
    // The zero-delay timer moves the snapshot and the save out of the load and into the scheduler.
    // Slot 0 means no request, and after_load then stays empty.
    if (run.save_after_load_slot)
        timer_start_once(0.0, 0, save_after_load_tick);
}

void game_init(void) {
    run.game_inits++;
    run.rom_at_init = rom_now();
    // The presave and postload hooks belong to tag 0; the caller's tag is put back so that later
    // registrations still land under it.
    int tag = state_save_current_tag();
    state_save_select_tag(0);
    state_save_add_presave(before_save);
    state_save_add_postload(after_load);
    state_save_select_tag(tag);
}

void video_update(PixelBitmap *, int) {
    // Counts from 1, so a save_frame or reset_frame of 0 never matches.
    int frame = ++run.frames;
    run.snapshots.push_back(snapshot_now(frame));
    run.rom_at_end = rom_now();
    // Only schedules: with save_frame 2, this frame's snapshot shows 1 IRQ, but at_save, taken a
    // slice later, shows 2.
    if (frame == run.save_frame)
        state_request_schedule(1, run.save_slot);
    if (frame == run.reset_frame)
        machine_reset_request();
    if (frame >= run.quit_frame)
        fakes::ui_process_frame_result = 1;
}

void nvram(FakeFileHandle *file, int write) {
    if (!run.use_nvram)
        return;
    u8 *base = get_region_base(REGION_CPU1);
    bool done = false;
    // A short transfer leaves done false; a call without a file is still recorded.
    if (file && base)
        done = (write ? osd_file_write(file, base, kNvramSize) : osd_file_read(file, base, kNvramSize)) ==
               static_cast<int>(kNvramSize);
    run.nvram_calls.push_back({file != nullptr, write, done});
}

const MemoryReadEntry read_map[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {0x0000, 0x0fff, MR_RAM},
    {0x8000, 0xffff, MR_ROM},
    MAP_END,
};

// MW_ROM keeps the program's write to 0x8019 from changing the region.
const MemoryWriteEntry write_map[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {0x0000, 0x0fff, MW_RAM},
    {0x1000, 0x10ff, MEM_WRITE_FN(port_w)},
    {0x8000, 0xffff, MW_ROM},
    MAP_END,
};

// A frame is about 20833 cycles and the vertical blank 3125, so the first video update comes after
// about 17708.
const MachineConfig integ_config = {
    .cpus = {{CPU_M6809, static_cast<int>(kClock), read_map, write_map, nullptr, nullptr,
              interrupt_source_irq, 1, nullptr, 0, nullptr}},
    .frame_rate = static_cast<float>(kFrameRate),
    .vblank_duration = kVblankMicroseconds,
    .slices_per_frame = 1,
    .on_machine_reset = nullptr,
    .screen_width = 256,
    .screen_height = 240,
    .initial_visible_area = {0, 255, 0, 239},
    .gfx_decode_list = nullptr,
    .total_colors = 16,
    .colortable_length = 16,
    .on_palette_init = nullptr,
    .video_flags = 0,
    .on_frame_end = nullptr,
    .on_video_start = nullptr,
    .on_video_stop = nullptr,
    .on_video_update = video_update,
    .sound_flags = 0,
    .reserved = {0, 0, 0},
    .sound_chips = {},
    .on_nvram = nvram,
};

}  // namespace

// The region spans the whole 64 KB address space, so ROM offsets equal CPU addresses. Not const,
// because the tests set the CRC in entry 1.
RomModule integ_roms[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD(kRomName, kRomBase, kRomSize, 0)
    ROM_END
};

const DriverEntry integ_driver = {
    "tests/integration/integ_game.cpp", &placeholder_driver, kGameName, "Integration test game",
    "2026", "zovi", &integ_config, nullptr, game_init, integ_roms, 0,
};

}  // namespace integ

const DriverEntry placeholder_driver = {
    "src/drivers/driverlist.cpp", nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    DF_PLACEHOLDER,
};

// The tests start entry 0 with game_run(0).
const DriverEntry *driver_table[] = {&integ::integ_driver, nullptr};
