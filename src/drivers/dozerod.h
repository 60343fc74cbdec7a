// Game driver Dozerod (Tarvo, 1983).
#pragma once
#include "driver.h"

struct FakeFileHandle;

extern const DriverEntry driver_dozerod;
extern const MachineConfig dozerod_machine_config;

void dozerod_machine_init(void);
void dozerod_palette_init(u8 *palette, u16 *colortable, const u8 *color_prom);
int dozerod_video_start(void);
void dozerod_video_stop(void);
void dozerod_video_update(PixelBitmap *bitmap, int full_refresh);
void dozerod_nvram_load_save(FakeFileHandle *file, int write);
