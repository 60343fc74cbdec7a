// The game run sequence: builds the machine from a driver's records, runs it and takes it down,
// plus the per-frame steps the frame timing calls.
#pragma once
#include "core/driver.h"
#include "core/types.h"

struct FakeFileHandle;

// Globals of one run.
extern int bailing;                        // set once a start-up failure line has been printed
extern int direct_rgb_active;              // the screen bitmap holds direct colour (15 or 32 bits)
extern FakeFileHandle *input_record_file;  // copies of the core options' record/playback files
extern FakeFileHandle *input_playback_file;
extern int debug_active;                   // copy of the debug option
extern int settings_loaded;                // game_config_load's result at machine init
extern PixelBitmap *output_bitmap;         // the bitmap handed to the UI and the OS layer
extern u32 led_state;                      // bit n = LED n
extern int full_refresh_pending;           // the next drawn frame redraws everything

// Runs the game with this index in driver_table: 0 after it ran, 1 when it did not start.
int game_run(int game);

// The stages of game_run (exposed for the UI and the tests).
int machine_init(void);     // 0 ok, 1 failure (logged)
int machine_run(void);      // 0 ran (also a quit at a start-up screen), 1 video or sound failed
void machine_close(void);
int vh_open(void);          // 0 ok, 1 failure (everything opened is closed again)
void vh_shutdown(void);     // safe on a half-opened video side

// Per-frame work: 1 when the user asked to quit.
int frame_update(void);
void screen_draw(void);
void screen_full_refresh(void);
void frame_present(void);

// Sets (on nonzero) or clears bit (led mod 32) of led_state.
void led_set(unsigned led, int on);

// 1 unless input is recorded or played back or cheats were used.
int hiscore_allowed(void);

// Settles the colour depth for a game record and a bits_per_pixel option value.
int color_depth_choose(const DriverEntry *drv, int bits_per_pixel);
// Applies the rotation and flip options to a game's orientation bits; results through the pointers.
void orientation_choose(u32 driver_flags, int norotate, int ror, int rol, int flipx, int flipy,
                        int *orientation, int *ui_text_orientation);
