// Game driver Dozerod (Tarvo, 1983): a 6809 board with a 4-bit bitmap, a palette bank per scanline,
// 32 sprites, a trackball and no sound hardware. This file holds the game's static records and
// the board-level routines: the scanline interrupt timers, the trackball and random-number
// readers, the LED, coin-counter and NVRAM handlers. The video hardware is in dozerod_video.cpp.
#include <cstdlib>
#include <cstring>

#include "video/generic.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "drivers/dozerod.h"
#include "oslayer/fileio.h"
#include "input/inptport.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "core/state.h"
#include "core/timer.h"
#include "core/run.h"

u8 dozerod_track_last[2];
u8 dozerod_track_count[2];
u8 *dozerod_noise_bytes;
u8 *dozerod_nvram;
int dozerod_nvram_size;

namespace {

// The one pair of self-re-arming scanline timers of the running machine. Each re-arms itself in
// its callback, so the handles stay valid for the whole run; a machine reset releases the pair of
// the previous reset before it starts a new one.
TimerNode *irq_timer;
TimerNode *firq_timer;
bool state_registered;

constexpr int NOISE_SIZE = 0x20000;

}  // namespace

// ---- interrupts ------------------------------------------------------------------------------

void dozerod_irq_off(int) { cpu_drive_irq_line(0, 0, 0); }
void dozerod_firq_off(int) { cpu_drive_irq_line(0, 1, 0); }

void dozerod_irq_tick(int scanline) {
    const int next = scanline == 256 ? 64 : scanline + 64;
    if (irq_timer) {
        irq_timer->param = next;
        timer_rearm(irq_timer, time_until_scanline(next));
    }
    cpu_drive_irq_line(0, 0, 1);
    timer_start_once(0.9 * scanline_duration(), 0, dozerod_irq_off);
}

void dozerod_firq_tick(int) {
    if (firq_timer) timer_rearm(firq_timer, time_until_scanline(92));
    cpu_drive_irq_line(0, 1, 1);
    timer_start_once(0.9 * scanline_duration(), 0, dozerod_firq_off);
}

// ---- machine reset ---------------------------------------------------------------------------

// Builds the noise table. The table is allocated once, by the video start (which fails when it
// can't be had), and rebuilt whole at every machine reset; the one entry the generator never
// reaches (131071) is 0.
void dozerod_noise_init(void) {
    if (!dozerod_noise_bytes) dozerod_noise_bytes = static_cast<u8 *>(calloc(NOISE_SIZE, 1));
    if (!dozerod_noise_bytes) return;
    u32 x = 0;
    for (int i = 0; i < NOISE_SIZE - 1; i++) {
        dozerod_noise_bytes[i] = (x >> 3) & 0xff;
        x = ((x >> 10) + (x << 7) + 0x18000) & 0x1ffff;
    }
    dozerod_noise_bytes[NOISE_SIZE - 1] = 0;
}

void dozerod_machine_init(void) {
    timer_release(irq_timer);
    timer_release(firq_timer);
    irq_timer = timer_start_once(time_until_scanline(0), 0, dozerod_irq_tick);
    firq_timer = timer_start_once(time_until_scanline(92), 0, dozerod_firq_tick);
    if (!irq_timer || !firq_timer)
        error_log_printf("dozerod: no timer left for the scanline interrupts\n");
    dozerod_noise_init();
    if (!state_registered) {
        // The trackball's last values and counts; the rest of the board is memory.
        state_save_add_u8("dozerod", 0, "track_last", dozerod_track_last, 2);
        state_save_add_u8("dozerod", 0, "track_count", dozerod_track_count, 2);
        state_registered = true;
    }
}

void dozerod_machine_stop(void) {
    free(dozerod_noise_bytes);
    dozerod_noise_bytes = nullptr;
    // The timer pool goes with the run: the handles of this run must not be released in the next.
    irq_timer = nullptr;
    firq_timer = nullptr;
    state_registered = false;
}

// ---- memory handlers -------------------------------------------------------------------------

int dozerod_trackball_r(u32 offset) {
    const int a = offset & 1;
    const int v = input_port_value(a + 2 * dozerod_cocktail_flip) & 0xff;
    int d = v - dozerod_track_last[a];
    if (d > 127) d -= 256;
    if (d <= -128) d += 256;
    if (d >= -1 && d <= 1) return dozerod_track_count[a];
    dozerod_track_last[a] = static_cast<u8>(v);
    dozerod_track_count[a] = static_cast<u8>(dozerod_track_count[a] + (d < 0 ? -d : d));
    return (dozerod_track_count[a] & 0x0f) | (d < 0 ? 0x10 : 0);
}

int dozerod_random_r(u32) {
    const u32 n = active_cpu_total_cycles();
    const u32 index = (n * 12 + n / 2) & 0x1ffff;
    // Without a noise table (the run did not start) the port reads 0.
    return dozerod_noise_bytes ? dozerod_noise_bytes[index] : 0;
}

void dozerod_led0_w(u32, u32 data) {
    led_set(0, data & 1);
    error_log_printf("LED 0 %s\n", (data & 1) ? "on" : "off");
}

void dozerod_led1_w(u32, u32 data) {
    led_set(1, data & 1);
    error_log_printf("LED 1 %s\n", (data & 1) ? "on" : "off");
}

void dozerod_coin_meter_w(u32, u32 data) {
    coin_counter_line(0, data & 1);
    error_log_printf("coin counter %s\n", (data & 1) ? "on" : "off");
}

void dozerod_nvram_load_save(FakeFileHandle *file, int write) {
    if (!dozerod_nvram) return;
    if (write) {
        if (file) osd_file_write(file, dozerod_nvram, dozerod_nvram_size);
    } else if (file) {
        osd_file_read(file, dozerod_nvram, dozerod_nvram_size);
    } else {
        memset(dozerod_nvram, 0, dozerod_nvram_size);
    }
}

// ---- records ---------------------------------------------------------------------------------

static const MemoryReadEntry dozerod_readmem[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {0x0000, 0x7fff, MR_RAM},
    {0x9500, 0x9501, dozerod_trackball_r},
    {0x9502, 0x9502, input_port_byte_handler_4},
    {0x9503, 0x9503, input_port_byte_handler_5},
    {0x9600, 0x9600, input_port_byte_handler_6},
    {0x9700, 0x9700, input_port_byte_handler_7},
    {0x9820, 0x9820, dozerod_random_r},
    {0x9c00, 0x9cff, MR_RAM},
    {0xa000, 0xffff, MR_ROM},
    MAP_END};

static const MemoryWriteEntry dozerod_writemem[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {0x0000, 0x07ff, MW_RAM, &spriteram, nullptr},
    {0x0800, 0x7fff, dozerod_pixel_ram_w, &videoram, &videoram_size},
    {0x9000, 0x9000, dozerod_led0_w, nullptr, nullptr},
    {0x9010, 0x9010, dozerod_led1_w, nullptr, nullptr},
    {0x9020, 0x9020, dozerod_coin_meter_w, nullptr, nullptr},
    {0x9070, 0x9070, dozerod_cocktail_w, nullptr, nullptr},
    {0x9200, 0x9200, dozerod_palette_bank_w, nullptr, nullptr},
    {0x9380, 0x9380, watchdog_kick_w, nullptr, nullptr},
    {0x9700, 0x9700, MW_NOP, nullptr, nullptr},
    {0x9c00, 0x9cff, MW_RAM, &dozerod_nvram, &dozerod_nvram_size},
    {0xa000, 0xffff, MW_ROM, nullptr, nullptr},
    MAP_END};

// The input ports: 58 rows, the end row included. Ports 0-3 are the trackball axes of both
// players (read through dozerod_trackball_r), 4-7 are read through the byte handlers.
static const InputPortTemplate dozerod_input_ports[] = {
    PORT_START
    {0x00ff, 0x0000, IPT_TRACKBALL_Y, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, IPT_EXTENSION | 20 << 8 | 8 << 16, IP_NAME_DEFAULT},
    PORT_START
    {0x00ff, 0x0000, IPT_TRACKBALL_X | IPF_REVERSED, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, IPT_EXTENSION | 20 << 8 | 8 << 16, IP_NAME_DEFAULT},
    PORT_START
    {0x00ff, 0x0000, IPT_TRACKBALL_Y | IPF_PLAYER2, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, IPT_EXTENSION | 20 << 8 | 8 << 16, IP_NAME_DEFAULT},
    PORT_START
    {0x00ff, 0x0000, IPT_TRACKBALL_X | IPF_PLAYER2 | IPF_REVERSED, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, IPT_EXTENSION | 20 << 8 | 8 << 16, IP_NAME_DEFAULT},

    PORT_START   // 0x9502: buttons, low when pressed
    PORT_BIT(0x01, 0xffff, IPT_BUTTON1)
    PORT_BIT(0x02, 0xffff, IPT_BUTTON1 | IPF_PLAYER2)
    PORT_BIT(0xfc, 0xffff, IPT_UNKNOWN)

    PORT_START   // 0x9503
    PORT_BIT(0x01, 0xffff, IPT_COIN1)
    PORT_BIT(0x02, 0xffff, IPT_COIN2)
    PORT_BIT(0x04, 0xffff, IPT_START1)
    PORT_BIT(0x08, 0xffff, IPT_START2)
    PORT_DIPNAME(0x30, 0x0000, "Coinage")
    PORT_DIPSETTING(0x0020, "2 Coins/1 Credit")
    PORT_DIPSETTING(0x0000, "1 Coin/1 Credit")
    PORT_DIPSETTING(0x0010, "1 Coin/2 Credits")
    PORT_BIT(0xc0, 0xffff, IPT_UNKNOWN)

    PORT_START   // 0x9600: DIP switches
    PORT_DIPNAME(0x03, 0x0001, "Bonus Life")
    PORT_DIPSETTING(0x0000, "8000 points")
    PORT_DIPSETTING(0x0001, "10000 points")
    PORT_DIPSETTING(0x0002, "12000 points")
    PORT_DIPSETTING(0x0003, "14000 points")
    PORT_DIPNAME(0x0c, 0x0004, "Lives")
    PORT_DIPSETTING(0x0000, "2")
    PORT_DIPSETTING(0x0004, "3")
    PORT_DIPSETTING(0x0008, "4")
    PORT_DIPSETTING(0x000c, "5")
    PORT_DIPNAME(0x10, 0x0000, "Free Play")
    PORT_DIPSETTING(0x0000, "Off")
    PORT_DIPSETTING(0x0010, "On")
    PORT_DIPNAME(0x20, 0x0000, "Cocktail")
    PORT_DIPSETTING(0x0000, "No")
    PORT_DIPSETTING(0x0020, "Yes")
    PORT_DIPNAME(0x40, 0x0000, "Reset Hall of Fame")
    PORT_DIPSETTING(0x0000, "No")
    PORT_DIPSETTING(0x0040, "Yes")
    PORT_DIPNAME(0x80, 0x0000, "Reset Game Data")
    PORT_DIPSETTING(0x0000, "No")
    PORT_DIPSETTING(0x0080, "Yes")

    PORT_START   // 0x9700
    PORT_BIT(0x1f, 0xffff, IPT_UNKNOWN)
    {0x20, 0x0020, IPT_DIPSWITCH_NAME | IPF_TOGGLE_SWITCH, "Service Mode"},
    PORT_CODE(0x2f, 0x8000)   // F2, no joystick code
    PORT_DIPSETTING(0x0020, "Off")
    PORT_DIPSETTING(0x0000, "On")
    PORT_BIT(0x40, 0xffff, IPT_SERVICE1)
    PORT_BIT(0x80, 0x0000, IPT_VBLANK)
    {0, 0, IPT_END, nullptr},
};

static const RomModule dozerod_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("dozfnla.bin", 0xa000, 0x1000, 0x1c43539e)
    ROM_LOAD("dozfnlb.bin", 0xb000, 0x1000, 0xc48b91b8)
    ROM_LOAD("dozfnlc.bin", 0xc000, 0x1000, 0x6ad436dd)
    ROM_LOAD("dozfnld.bin", 0xd000, 0x1000, 0xf7188ddb)
    ROM_LOAD("dozfnle.bin", 0xe000, 0x1000, 0xd5330bee)
    ROM_LOAD("dozfnlf.bin", 0xf000, 0x1000, 0x695d16a3)
    ROM_REGION(0x4000, REGION_GFX1, 0)
    ROM_LOAD("dozpix0.bin", 0x0000, 0x1000, 0xe6ea15ae)
    ROM_LOAD("dozpix1.bin", 0x1000, 0x1000, 0xd722f459)
    ROM_LOAD("dozpix2.bin", 0x2000, 0x1000, 0x1e99143c)
    ROM_LOAD("dozpix3.bin", 0x3000, 0x1000, 0x274342a0)
    ROM_REGION(0x1800, REGION_PROMS, 0)
    ROM_LOAD("dozrprom.bin", 0x0000, 0x0800, 0xf28f87ed)
    ROM_LOAD("dozgprom.bin", 0x0800, 0x0800, 0x921b0328)
    ROM_LOAD("dozbprom.bin", 0x1000, 0x0800, 0x04350348)
    ROM_END};

const MachineConfig dozerod_machine_config = {
    {{1, 1250000, dozerod_readmem, dozerod_writemem, nullptr, nullptr, interrupt_source_none, 1,
      nullptr, 0, nullptr}},
    60.0f,                      // frame_rate
    2500,                       // vblank_duration (us)
    1,                          // slices per frame
    dozerod_machine_init,
    256, 240,
    {0, 255, 0, 239},
    nullptr,                    // no graphics decode list
    2048,                       // total_colors
    2048,                       // colortable_length
    dozerod_palette_init,
    0,                          // video_flags
    nullptr,                    // on_frame_end
    dozerod_video_start,
    dozerod_video_stop,
    dozerod_video_update,
    0,                          // sound_flags: mono
    {0, 0, 0},
    {},                         // no sound chips
    dozerod_nvram_load_save,
};

const DriverEntry driver_dozerod = {
    "src/drivers/dozerod.cpp",
    &placeholder_driver,
    "dozerod",
    "Dozerod",
    "1983",
    "Tarvo",
    &dozerod_machine_config,
    dozerod_input_ports,
    nullptr,
    dozerod_rom,
    0,
};
