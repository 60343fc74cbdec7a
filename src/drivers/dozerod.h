// Game driver Dozerod (Tarvo, 1983).
#pragma once
#include "core/driver.h"

struct FakeFileHandle;

extern const DriverEntry driver_dozerod;
extern const MachineConfig dozerod_machine_config;

// ---- the board (dozerod.cpp) -------------------------------------------------------------------
// Trackball state per axis (0 = Y, 1 = X): the last port value taken and the running count.
extern u8 dozerod_track_last[2];
extern u8 dozerod_track_count[2];
// The noise table of 131072 bytes read by the random port; null before the video start.
extern u8 *dozerod_noise_bytes;
// NVRAM at 0x9c00-0x9cff, set by the memory system from the write map.
extern u8 *dozerod_nvram;
extern int dozerod_nvram_size;

// The machine-reset hook: one pair of scanline interrupt timers (IRQ at lines 0 once, then 64,
// 128, 192 and 256; FIRQ at 92), the noise table rebuilt.
void dozerod_machine_init(void);
// The end of a run: frees the noise table and forgets the timer handles.
void dozerod_machine_stop(void);
void dozerod_irq_tick(int scanline);
void dozerod_firq_tick(int param);
void dozerod_irq_off(int param);
void dozerod_firq_off(int param);
void dozerod_noise_init(void);
int dozerod_trackball_r(u32 offset);
int dozerod_random_r(u32 offset);
void dozerod_led0_w(u32 offset, u32 data);
void dozerod_led1_w(u32 offset, u32 data);
void dozerod_coin_meter_w(u32 offset, u32 data);
void dozerod_nvram_load_save(FakeFileHandle *file, int write);

// ---- the video hardware (dozerod_video.cpp) ----------------------------------------------------
// One byte per pixel (256 x 256), a dirty flag and the palette bank in force per scanline.
extern u8 *dozerod_pixels;
extern u8 *dozerod_line_dirty;
extern u8 *dozerod_line_bank;
extern u8 dozerod_last_palette_line;
extern u8 dozerod_palette_bank;        // 0-63 once written, 255 at video start
extern u8 dozerod_cocktail_flip;       // 0 or 1: the picture turned by 180 degrees

void dozerod_palette_init(u8 *palette, u16 *colortable, const u8 *color_prom);
int dozerod_video_start(void);
void dozerod_video_stop(void);
void dozerod_video_update(PixelBitmap *bitmap, int full_refresh);
void dozerod_pixel_ram_w(u32 offset, u32 data);
void dozerod_cocktail_w(u32 offset, u32 data);
void dozerod_palette_bank_w(u32 offset, u32 data);
// Brings the per-scanline banks up to the current scanline (whole_frame: the update's pass).
void update_palette(int whole_frame);
