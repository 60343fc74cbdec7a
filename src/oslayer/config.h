// The option tables of the program and the configuration front end: fills core_options and
// the OS layer's settings from the defaults, the option files and the command line, runs the
// front-end commands and settles which game to run.
#pragma once
#include "oslayer/rc.h"

struct DriverEntry;

// The option set of the run (never released).
extern rc_struct *option_set;
// The command-line word that is not an option (the game name), or null.
extern char *game_name_argument;

// Front-end state.
extern int list_mode;       // 1 to 19
extern int list_clones;     // the clones option
extern int verify_mode;     // a bit set
extern int ident_mode;      // 1 romident, 2 isknown
extern int show_help;
extern int sort_mode;       // 1 by description, 2 by short name

// Requests of the configuration group.
extern int create_config_request;
extern int show_config_request;
extern int show_usage_request;
extern int readconfig;
extern int verbose;

// Path options other than the file-access ones (heap texts owned by the option library).
extern char *cheat_file;
extern char *history_file;
extern char *zoviinfo_file;

// Video options.
extern int autoframeskip;
extern int frameskip;
extern int waitvsync;
extern int triplebuffer;
extern int window;
extern int ddraw;
extern int hwstretch;
extern char *resolution;           // the option's text
extern int refresh;
extern int scanlines;
extern int switchres;
extern int switchbpp;
extern int maximize;
extern int keepaspect;
extern int matchrefresh;
extern int syncrefresh;
extern int dirty;
extern int throttle;
extern float full_screen_brightness;
extern int frames_to_run;
// The display mode asked for by the resolution option (0 = automatic).
extern int resolution_width;
extern int resolution_height;
extern int resolution_depth;

// Input-device options.
extern int hotrod;
extern int hotrodse;
extern int mouse;
extern int joystick;

// Core options that are not fields of core_options.
extern char *debug_resolution;     // the option's text
extern float gamma_option;         // the gamma option: display gamma, 0.5 to 2
extern float beam_option;          // the beam option as given (beam_width holds 16.16)
extern float flicker_option;       // the flicker option as given (vector_flicker holds 0-255)
extern int sound_option;           // the sound option: 0 forces the sample rate to 0
extern int volume;                 // attenuation in decibels, -32 to 0
extern char *playback_name;        // the playback option
extern char *record_name;          // the record option
extern int log_option;             // the log option: write "error.log"

// The option tables.
extern RcOption frontend_options[];
extern RcOption path_options[];
extern RcOption video_options[];
extern RcOption sound_device_options[];
extern RcOption input_device_options[];
extern RcOption master_options[];

// The index of the game to run in driver_table; every other outcome ends the process.
int configure_and_choose_game(int argc, char *argv[]);
// Clears core_options, allocates option_set and registers the master table (assigning every
// default); 0, or -1 after printing the error.
int config_create_option_set(void);
// Reads one option file at priority 1 (for a game: its parent's first, then "%s.ini"); 0.
int parse_ini_file(const char *name, const DriverEntry *game);
// Writes the ten closest game names (by description) to standard error, the closest last.
void list_closest_game_names(void);
// Smaller is closer.
int game_name_distance(const char *typed, const char *other);
// The command-line word callback: the first word is the game name; a second one is an error.
int store_game_name_word(char *word);

// Option hooks.
int bpp_option_hook(RcOption *option, const char *text, int priority);
int debug_resolution_option_hook(RcOption *option, const char *text, int priority);
int beam_option_hook(RcOption *option, const char *text, int priority);
int flicker_option_hook(RcOption *option, const char *text, int priority);
int resolution_option_hook(RcOption *option, const char *text, int priority);

// The front-end commands: 1234 when no command ran; otherwise the program exits with 0.
int frontend_commands(const char *game_name);
