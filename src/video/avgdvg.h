// The digital (type 1) and analog (types 2-8) vector generators of a family of vector boards:
// on a write to the go register the display list in vector RAM is run at once into the vector
// display's point list, and the generator stays busy for a time proportional to the work done
// (emulated time, through a one-shot timer). Also the palettes of the board types and their
// colour-RAM writers.
#pragma once
#include "core/types.h"

constexpr int AVGDVG_STEP_LIMIT = 0x40000;   // words run per list before a run is stopped

extern int vector_colour_table[16];
extern int vector_busy;
extern int avgdvg_work;                       // work of the last run
extern const char *const dvg_opcode_names[16];
extern const char *const avg_opcode_names[9];  // 8 is the scal form of opcode 3

int avgdvg_setup(int type);
int avgdvg_start_1(void);
int avgdvg_start_2(void);
int avgdvg_start_3(void);
int avgdvg_start_4(void);
int avgdvg_start_5(void);
int avgdvg_start_6(void);
int avgdvg_start_7(void);
int avgdvg_start_8(void);
void avgdvg_shutdown(void);
void avgdvg_shutdown_twin(void);

void avgdvg_palette_setup(int type, u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_1(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_2(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_3(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_4(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_5(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_6(u8 *palette, u16 *colortable, const u8 *color_prom);
void avgdvg_palette_7(u8 *palette, u16 *colortable, const u8 *color_prom);

void avgdvg_go_write_0(u32 offset, u32 data);
void avgdvg_go_write_1(u32 offset, u32 data);
void avgdvg_reset_write_0(u32 offset, u32 data);
void avgdvg_reset_write_1(u32 offset, u32 data);
int avgdvg_done(void);
void avgdvg_colorram_write_0(u32 offset, u32 data);
void avgdvg_colorram_write_1(u32 offset, u32 data);
void avgdvg_colorram_write_2(u32 offset, u32 data, u32 keep_mask);
void avgdvg_busy_clear(int param);

void avgdvg_run_dvg_list(void);
void avgdvg_run_avg_list(void);
