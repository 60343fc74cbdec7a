// A copy of the Dozerod driver's static records as the listings read them (game record,
// machine configuration values, input-port template, ROM list), for the front-end tests; the
// memory maps and hooks are left out, since no listing reads them.
#pragma once
#include "core/driver.h"
#include "input/input.h"

struct RomModule;

// Dozerod's machine configuration values (no maps or hooks), usable in constant initialisers.
constexpr MachineConfig dozerod_config_values() {
    MachineConfig c{};
    c.cpus[0].cpu_type = 1;   // 6809
    c.cpus[0].clock = 1250000;
    c.cpus[0].frame_interrupts = 1;
    c.frame_rate = 60.0f;
    c.vblank_duration = 2500;
    c.slices_per_frame = 1;
    c.screen_width = 256;
    c.screen_height = 240;
    c.initial_visible_area = ClipRect{0, 255, 0, 239};
    c.total_colors = 2048;
    c.colortable_length = 2048;
    c.video_flags = 0;
    c.sound_flags = 0;
    return c;
}

extern const DriverEntry dozerod_records_copy;
extern const MachineConfig dozerod_config_copy;
extern const InputPortTemplate dozerod_input_ports_copy[];
extern const RomModule dozerod_rom_copy[];

// The -listinfo block of Dozerod with no data files present, byte for byte.
extern const char dozerod_listinfo_block[];
