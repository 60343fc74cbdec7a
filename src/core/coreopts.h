// The record of core settings, filled by the OS layer's option front end before a game runs
// and read by the core. Cleared to zero before the options are read.
#pragma once

struct FakeFileHandle;

struct CoreOptions {
    FakeFileHandle *record_file;       // -record: opened by the front end
    FakeFileHandle *playback_file;     // -playback: opened by the front end
    FakeFileHandle *ui_language_file;  // no option sets it; closed by main
    int debug;
    int cheat;
    int skip_prompts;                  // no option sets it; 0 shows the ROM loader's prompt
    int sample_rate;                   // samples per second; 0 when sound is off
    int samples;
    int resample_filter;
    int bits_per_pixel;                // 0 (automatic), 8, 15, 16 or 32
    int vector_screen_width;
    int vector_screen_height;
    int debugger_width;
    int debugger_height;
    int norotate;
    int ror;
    int rol;
    int flipx;
    int flipy;
    int beam_width;                    // 16.16 fixed point
    float vector_flicker;              // 0 to 255
    int translucency;
    int antialias;
    int artwork;
    int start_state_slot;              // a slot character, 0 = none
};

extern CoreOptions core_options;
