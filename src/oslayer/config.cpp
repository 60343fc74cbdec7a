// The program's option tables and the configuration front end.
#include "oslayer/config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/console.h"

// Holds the option variables, the tables that bind option names to them, and the start-up sequence
// that ends in a driver index. configure_and_choose_game builds a fresh option set, parses the
// command line, then the general option file, and serves the requests that end the program. What
// remains picks a game from a playback header or the typed name, reads that game's option files
// and opens the input logs. Hooks check or convert single values on the way, so core_options is
// complete only when that function returns.
CoreOptions core_options;

// Null until config_create_option_set has run; that function releases an earlier set before
// allocating the next, so pointers to the old one must not be kept.
rc_struct *option_set = nullptr;
// Points at the word handed to store_game_name_word and is not a copy, so that text has to outlive
// every use of the name.
char *game_name_argument = nullptr;
static int game_name_given = 0;

// Many rows of frontend_options store different numbers in this one variable, so a run can hold
// just one listing mode at a time.
int list_mode = 0;
int list_clones = 0;
int verify_mode = 0;
int ident_mode = 0;
int show_help = 0;
int sort_mode = 0;

int create_config_request = 0;
int show_config_request = 0;
int show_usage_request = 0;
int readconfig = 0;
int verbose = 0;

char *cheat_file = nullptr;
char *history_file = nullptr;
char *zoviinfo_file = nullptr;

int autoframeskip = 0;
int frameskip = 0;
int waitvsync = 0;
int triplebuffer = 0;
int window = 0;
int ddraw = 0;
int hwstretch = 0;
char *resolution = nullptr;
int refresh = 0;
int scanlines = 0;
int switchres = 0;
int switchbpp = 0;
int maximize = 0;
int keepaspect = 0;
int matchrefresh = 0;
int syncrefresh = 0;
int dirty = 0;
int throttle = 0;
float full_screen_brightness = 0;
int frames_to_run = 0;
// These three are written by resolution_option_hook and not by the table row, which only keeps the
// text in resolution. All three at zero stand for "auto".
int resolution_width = 0;
int resolution_height = 0;
int resolution_depth = 0;

int hotrod = 0;
int hotrodse = 0;
int mouse = 0;
int joystick = 0;

char *debug_resolution = nullptr;
float gamma_option = 1.0f;
// Beam and flicker are kept here as typed; their hooks put the converted values into core_options,
// so changing these variables alone has no effect on the converted ones.
float beam_option = 0;
float flicker_option = 0;
int sound_option = 0;
int volume = 0;
char *playback_name = nullptr;
char *record_name = nullptr;
int log_option = 0;

// Rows of the tables.
#define OPT(name, shortname, type, dest, deflt, min, max, hook, help) \
    {name, shortname, type, (void *)(dest), deflt, min, max, hook, help, 0}
// The number to store travels in the min column, because a SET row has no range and takes no
// default text.
#define SET(name, shortname, dest, value, help) OPT(name, shortname, RC_SET, dest, nullptr, value, 0, nullptr, help)
#define BOOL(name, shortname, dest, deflt, help) OPT(name, shortname, RC_BOOL, dest, deflt, 0, 0, nullptr, help)
#define STRING(name, shortname, dest, deflt, help) \
    OPT(name, shortname, RC_STRING, dest, deflt, 0, 0, nullptr, help)
#define HEADING(text) OPT(text, nullptr, RC_HEADING, nullptr, nullptr, 0, 0, nullptr, nullptr)
// For a link the dest column holds another table instead of a variable, so code walking the rows
// must test the type before using dest.
#define LINK(table) OPT(nullptr, nullptr, RC_LINK, table, nullptr, 0, 0, nullptr, nullptr)
// Tables carry no length. Each one must finish with this row, or walkers such as clear_priorities
// run past the end of the array.
#define END OPT(nullptr, nullptr, RC_END, nullptr, nullptr, 0, 0, nullptr, nullptr)

RcOption frontend_options[] = {
    HEADING("Frontend Related"),
    SET("help", "h", &show_help, 1, "show help message"),
    SET("?", nullptr, &show_help, 1, "show help message"),
    SET("list", "ls", &list_mode, 1,
        "List supported games matching gamename, or all, gamename may contain * and ? wildcards"),
    SET("listfull", "ll", &list_mode, 3, "short name, full name"),
    SET("listgames", nullptr, &list_mode, 10, "year, manufacturer and full name"),
    SET("listdetails", nullptr, &list_mode, 8, "detailed info"),
    SET("gamelist", nullptr, &list_mode, 9, "output gamelist.txt main body"),
    SET("listsourcefile", nullptr, &list_mode, 19, "driver sourcefile"),
    SET("listinfo", "li", &list_mode, 2, "all available info on driver"),
    SET("listclones", "lc", &list_mode, 11, "show clones"),
    SET("listsamdir", nullptr, &list_mode, 4, "shared sample directory"),
    SET("listcrc", nullptr, &list_mode, 14, "checksums"),
    SET("listdupcrc", nullptr, &list_mode, 15, "duplicate crc's"),
    SET("listwrongmerge", "lwm", &list_mode, 16, "wrong merge attempts"),
    SET("listromsize", "lrs", &list_mode, 17, "rom size"),
    SET("listcpu", nullptr, &list_mode, 18, "cpu's used"),
    SET("wrongorientation", nullptr, &list_mode, 12, "wrong orientation"),
    SET("wrongfps", nullptr, &list_mode, 13, "wrong fps"),
    BOOL("clones", nullptr, &list_clones, "1", "enable/disable clones"),
    SET("listroms", nullptr, &list_mode, 5, nullptr),
    SET("listsamples", nullptr, &list_mode, 6, nullptr),
    SET("verifyroms", nullptr, &verify_mode, 1, nullptr),
    SET("verifysets", nullptr, &verify_mode, 13, nullptr),
    SET("vset", nullptr, &verify_mode, 5, nullptr),
    SET("verifysamples", nullptr, &verify_mode, 6, nullptr),
    SET("vsam", nullptr, &list_mode, 6, nullptr),
    SET("romident", nullptr, &ident_mode, 1, nullptr),
    SET("isknown", nullptr, &ident_mode, 2, nullptr),
    SET("sortname", nullptr, &sort_mode, 1, "sort by descriptive name"),
    SET("sortdriver", nullptr, &sort_mode, 2, "sort by driver"),
    END,
};

RcOption path_options[] = {
    HEADING("Windows path and directory options"),
    STRING("rompath", "rp", &rompath, "roms", "path to romsets"),
    STRING("samplepath", "sp", &samplepath, "samples", "path to samplesets"),
    STRING("cfg_directory", nullptr, &cfg_directory, "cfg", "directory to save configurations"),
    STRING("nvram_directory", nullptr, &nvram_directory, "nvram", "directory to save nvram contents"),
    STRING("memcard_directory", nullptr, &memcard_directory, "memcard", "directory to save memory card contents"),
    STRING("input_directory", nullptr, &input_directory, "inp", "directory to save input device logs"),
    STRING("hiscore_directory", nullptr, &hiscore_directory, "hi", "directory to save hiscores"),
    STRING("state_directory", nullptr, &state_directory, "sta", "directory to save states"),
    STRING("artwork_directory", nullptr, &artwork_directory, "artwork", "directory for Artwork (Overlays etc.)"),
    STRING("snapshot_directory", nullptr, &snapshot_directory, "snap", "directory for screenshots (.png format)"),
    STRING("cheat_file", nullptr, &cheat_file, "cheat.dat", "cheat filename"),
    STRING("history_file", nullptr, &history_file, "history.dat", nullptr),
    STRING("zoviinfo_file", nullptr, &zoviinfo_file, "zoviinfo.dat", nullptr),
    END,
};

RcOption video_options[] = {
    HEADING("Windows video options"),
    BOOL("autoframeskip", "afs", &autoframeskip, "1", "skip frames to speed up emulation"),
    OPT("frameskip", "fs", RC_INT, &frameskip, "0", 0, 12, nullptr,
        "set frameskip explicitly (autoframeskip needs to be off)"),
    BOOL("waitvsync", nullptr, &waitvsync, "0", "wait for vertical sync (reduces tearing)"),
    BOOL("triplebuffer", "tb", &triplebuffer, "0", "triple buffering (only if fullscreen)"),
    BOOL("window", "w", &window, "0", "run in a window/run on full screen"),
    BOOL("ddraw", "dd", &ddraw, "1", "use DirectDraw for rendering"),
    BOOL("hwstretch", "hws", &hwstretch, "1", "stretch video using the hardware"),
    OPT("resolution", "r", RC_STRING, &resolution, "auto", 0, 0, resolution_option_hook, "set resolution"),
    OPT("refresh", nullptr, RC_INT, &refresh, "0", 0, 0, nullptr, "set specific monitor refresh rate"),
    BOOL("scanlines", "sl", &scanlines, "0", "emulate scanlines"),
    BOOL("switchres", nullptr, &switchres, "1", "switch resolutions to best fit"),
    BOOL("switchbpp", nullptr, &switchbpp, "1", "switch color depths to best fit"),
    BOOL("maximize", "max", &maximize, "1", "start out maximized"),
    BOOL("keepaspect", "ka", &keepaspect, "1", "enforce aspect ratio"),
    BOOL("matchrefresh", nullptr, &matchrefresh, "0", "attempt to match the game's refresh rate"),
    BOOL("syncrefresh", nullptr, &syncrefresh, "0", "syncronize only to the monitor refresh"),
    BOOL("dirty", nullptr, &dirty, "1", "enable dirty video optimization"),
    BOOL("throttle", nullptr, &throttle, "1", "throttle speed to the game's framerate"),
    OPT("full_screen_brightness", "fsb", RC_FLOAT, &full_screen_brightness, "0.0", 0, 4, nullptr,
        "sets the brightness in full screen mode"),
    OPT("frames_to_run", "ftr", RC_INT, &frames_to_run, "0", 0, 0, nullptr,
        "sets the number of frames to run within the game"),
    END,
};

// Holds only the end row, so the link in master_options adds nothing, yet a walker that follows it
// still stops correctly.
RcOption sound_device_options[] = {
    END,
};

RcOption input_device_options[] = {
    HEADING("Input device options"),
    BOOL("hotrod", nullptr, &hotrod, "0", "preconfigure for hotrod"),
    BOOL("hotrodse", nullptr, &hotrodse, "0", "preconfigure for hotrod se"),
    BOOL("mouse", nullptr, &mouse, "0", "enable mouse input"),
    BOOL("joystick", "joy", &joystick, "0", "enable joystick input"),
    END,
};

// The root of the option tree: registering this one table reaches the others through its links. A
// new table has to be linked here to be registered and to have its priorities cleared.
RcOption master_options[] = {
    LINK(frontend_options),
    LINK(path_options),
    LINK(video_options),
    LINK(sound_device_options),
    LINK(input_device_options),
    HEADING("Zovi CORE video options"),
    OPT("bpp", nullptr, RC_INT, &core_options.bits_per_pixel, "0", 0, 0, bpp_option_hook,
        "specify the colordepth the core should render in bits per pixel (bpp), one of: auto(0), 8, 16, 32"),
    BOOL("norotate", nullptr, &core_options.norotate, "0", "do not apply rotation"),
    BOOL("ror", nullptr, &core_options.ror, "0", "rotate screen clockwise"),
    BOOL("rol", nullptr, &core_options.rol, "0", "rotate screen anti-clockwise"),
    BOOL("flipx", nullptr, &core_options.flipx, "0", "flip screen left-right"),
    BOOL("flipy", nullptr, &core_options.flipy, "0", "flip screen upside-down"),
    OPT("debug_resolution", "dr", RC_STRING, &debug_resolution, "auto", 0, 0, debug_resolution_option_hook,
        "set resolution for debugger window"),
    OPT("gamma", nullptr, RC_FLOAT, &gamma_option, "1.0", 0.5, 2, nullptr, "gamma correction"),
    HEADING("Zovi CORE vector game options"),
    BOOL("antialias", "aa", &core_options.antialias, "1", "draw antialiased vectors"),
    BOOL("translucency", "tl", &core_options.translucency, "1", "draw translucent vectors"),
    OPT("beam", nullptr, RC_FLOAT, &beam_option, "1.0", 1, 16, beam_option_hook, "set beam width in vector games"),
    OPT("flicker", nullptr, RC_FLOAT, &flicker_option, "0.0", 0, 100, flicker_option_hook,
        "set flickering in vector games"),
    HEADING("Zovi CORE sound options"),
    OPT("samplerate", "sr", RC_INT, &core_options.sample_rate, "44100", 5000, 50000, nullptr, "set samplerate"),
    BOOL("samples", nullptr, &core_options.samples, "1", "use samples"),
    BOOL("resamplefilter", nullptr, &core_options.resample_filter, "1", "resample if samplerate does not match"),
    BOOL("sound", nullptr, &sound_option, "1", "enable/disable sound and sound CPUs"),
    OPT("volume", "vol", RC_INT, &volume, "0", -32, 0, nullptr, "volume (range [-32,0])"),
    HEADING("Zovi CORE misc options"),
    BOOL("artwork", "art", &core_options.artwork, "0", "use additional game artwork"),
    BOOL("cheat", "c", &core_options.cheat, "0", "enable/disable cheat subsystem"),
    BOOL("debug", "d", &core_options.debug, "0", "enable/disable debugger (only if available)"),
    STRING("playback", "pb", &playback_name, nullptr, "playback an input file"),
    STRING("record", "rec", &record_name, nullptr, "record an input file"),
    BOOL("log", nullptr, &log_option, "0", "generate error.log"),
    HEADING("Configuration options"),
    SET("createconfig", "cc", &create_config_request, 1, "create the default configuration file"),
    SET("showconfig", "sc", &show_config_request, 1, "display running parameters in rc style"),
    SET("showusage", "su", &show_usage_request, 1, "show this help"),
    BOOL("readconfig", "rc", &readconfig, "1", "enable/disable loading of configfiles"),
    BOOL("verbose", "v", &verbose, "0", "display additional diagnostic information"),
    END,
};

// ---------------------------------------------------------------------------------------------
// Hooks.

int bpp_option_hook(RcOption *option, const char *text, int priority) {
    // The hook reads the number from dest, so it relies on the value being stored before the call;
    // text serves only the error message. The priority is recorded only when the value is
    // accepted.
    int *value = (int *)option->dest;
    switch (*value) {
    case 0:
    case 8:
    case 15:
    case 16:
    case 32:
        option->priority = priority;
        return 0;
    default:
        // Refused: the option library puts the earlier value back.
        fprintf(stderr, "error: invalid value for bpp: %s\n", text ? text : "");
        return -1;
    }
}

// "%dx%d" at the start of the text with both sizes above zero; *used is the length scanned.
static bool scan_width_height(const char *text, int *width, int *height, int *used) {
    int w = 0, h = 0, n = 0;
    // %n is not counted in the result of sscanf, so two conversions mean success. For "640x480x16"
    // the sizes are 640 and 480 and n is 7, the position of the second x. The outputs are written
    // only after all checks pass, so a refused text leaves the caller's values alone.
    if (sscanf(text, "%dx%d%n", &w, &h, &n) != 2 || w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    *used = n;
    return true;
}

// "%dx%d" (nothing after it) with both sizes above zero.
static bool scan_size(const char *text, int *width, int *height) {
    int w, h, used;
    // Scanning into locals first matters because callers pass live settings: "640x480x16" scans
    // well up to position 7, but the x found there refuses it before either size is changed.
    if (!scan_width_height(text, &w, &h, &used) || text[used] != '\0') return false;
    *width = w;
    *height = h;
    return true;
}

int debug_resolution_option_hook(RcOption *option, const char *text, int priority) {
    // Zero by zero marks "auto" here; configure_and_choose_game turns it into 640 by 480 once all
    // option files are read. A null text is refused like a malformed one.
    if (text != nullptr && strcmp(text, "auto") == 0) {
        core_options.debugger_width = 0;
        core_options.debugger_height = 0;
    } else if (text == nullptr ||
               !scan_size(text, &core_options.debugger_width, &core_options.debugger_height)) {
        // Refused: the size stays what the last accepted value made it.
        fprintf(stderr, "error: invalid value for debugres: %s\n", text ? text : "");
        return -1;
    }
    option->priority = priority;
    return 0;
}

int beam_option_hook(RcOption *option, const char *, int priority) {
    // The width becomes fixed point with 16 fraction bits: 2.5 gives 163840. The limits 0x10000
    // and 0x100000 are 1.0 and 16.0, the same range as in the table row, so a value outside it is
    // clamped and never refused.
    int beam = (int)(*(float *)option->dest * 65536.0f);
    if (beam < 0x10000) beam = 0x10000;
    if (beam > 0x100000) beam = 0x100000;
    core_options.beam_width = beam;
    option->priority = priority;
    return 0;
}

int flicker_option_hook(RcOption *option, const char *, int priority) {
    // Scales a percentage to the range 0 to 255 and drops the fraction through the int cast, so 50
    // becomes 127. The clamps hold the result in range even if the option value is not.
    float flicker = (float)(int)(*(float *)option->dest * 2.55);
    if (flicker < 0) flicker = 0;
    if (flicker > 255) flicker = 255;
    core_options.vector_flicker = flicker;
    option->priority = priority;
    return 0;
}

int resolution_option_hook(RcOption *option, const char *text, int priority) {
    bool ok = true;
    if (text != nullptr && strcmp(text, "auto") == 0) {
        resolution_width = resolution_height = resolution_depth = 0;
    } else if (text == nullptr) {
        ok = false;
    } else {
        // width x height, then optionally x depth; two numbers keep the depth.
        int w = 0, h = 0, d = resolution_depth, used = 0;
        ok = scan_width_height(text, &w, &h, &used);
        if (ok && text[used] == 'x') {
            int more = 0;
            // Scanning resumes at the second x: for "640x480x32" used goes from 7 to 10, where the
            // text ends. Anything left after that, or an x without a number, refuses the whole
            // value.
            if (sscanf(text + used, "x%d%n", &d, &more) == 1)
                used += more;
            else
                ok = false;
        }
        if (ok && text[used] != '\0') ok = false;
        if (ok && d != 0 && d != 8 && d != 16 && d != 24 && d != 32) ok = false;
        // All three are committed together, so a bad depth cannot leave a new width and height
        // beside the old depth.
        if (ok) {
            resolution_width = w;
            resolution_height = h;
            resolution_depth = d;
        }
    }
    if (!ok) {
        // Refused: the mode stays what the last accepted value made it.
        fprintf(stderr, "error: invalid value for resolution: %s\n", text ? text : "");
        return -1;
    }
    option->priority = priority;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Game names.

int store_game_name_word(char *word) {
    // Only one word may name the game. A second one is reported and refused with -1, and the first
    // stays in place.
    if (game_name_given) {
        fprintf(stderr, "error: duplicate gamename: %s\n", word);
        return -1;
    }
    game_name_argument = word;
    game_name_given = 1;
    return 0;
}

static bool same_letter(char a, char b) {
    if (a == b) return true;
    // Case is folded for ASCII letters only; other bytes must be equal. The casts are needed
    // because the character functions are undefined for negative char values.
    if ((unsigned char)a < 0x80 && (unsigned char)b < 0x80 && isalpha((unsigned char)a))
        return tolower((unsigned char)a) == tolower((unsigned char)b);
    return false;
}

// Walks through other looking for the typed characters in order. Each run of skipped characters
// costs one, however long, and each typed character never found costs one more. Typed "abd"
// against "abcd" costs 1 for the skipped c; "abx" costs 1 for the run "cd" plus 1 for the x, so 2.
// Text in other after the last match is free, which lets a short beginning of a long title score
// 0.
int game_name_distance(const char *typed, const char *other) {
    int distance = 0;
    bool matching = true;
    while (*typed != '\0' && *other != '\0') {
        if (same_letter(*typed, *other)) {
            matching = true;
            typed++;
        } else {
            if (matching) distance++;
            matching = false;
        }
        other++;
    }
    distance += (int)strlen(typed);
    return distance;
}

void list_closest_game_names(void) {
    // Ten places kept in falling order of distance: best[0] is the worst kept and best[9] the
    // closest. Index -1 marks a place still unused, which matters when the driver table has fewer
    // than ten entries.
    struct Pair {
        int distance;
        int index;
    } best[10];
    for (Pair &p : best) p = {9999, -1};
    const char *typed = game_name_argument ? game_name_argument : "";

    for (int i = 0; driver_table[i] != nullptr; i++) {
        const char *description = driver_table[i]->description ? driver_table[i]->description : "";
        int d = game_name_distance(typed, description);
        if (d >= best[0].distance) continue;
        int pos = 0;
        // Drops the worst entry and shifts larger distances down until the new one fits. The
        // strict comparison puts a tie before the entries already there, so among equals the
        // earlier driver is printed later. The closest game comes out last, nearest the end of the
        // terminal output.
        while (pos < 9 && best[pos + 1].distance > d) {
            best[pos] = best[pos + 1];
            pos++;
        }
        best[pos] = {d, i};
    }
    for (const Pair &p : best)
        if (p.index >= 0)
            fprintf(stderr, "%-10s%s\n", driver_table[p.index]->name, driver_table[p.index]->description);
}

// ---------------------------------------------------------------------------------------------
// Option files.

static int parse_ini_file_at(const char *name, const DriverEntry *game, int depth) {
    std::string file_name;
    if (game != nullptr) {
        const DriverEntry *parent = game->parent;
        // Ancestors are read first, so the files go from the most general to the game's own. The
        // depth limit follows at most 16 parents and ends the recursion even if the parent links
        // form a loop.
        if (parent != nullptr && parent->name != nullptr && parent->name[0] != '\0' && depth < 16)
            parse_ini_file_at(nullptr, parent, depth + 1);
        file_name = std::string(game->name ? game->name : "") + ".ini";
    } else {
        if (name == nullptr) return 0;
        file_name = name;
    }
    if (verbose) fprintf(stderr, "trying to parse %s\n", file_name.c_str());
    FILE *f = fopen(file_name.c_str(), "r");
    // A missing file is normal, since few games have their own, and counts as success. The name
    // has no directory, so it is looked up in the working directory.
    if (f == nullptr) return 0;
    rc_parse_ini_stream(option_set, f, file_name.c_str(), 1, 1);
    fclose(f);
    return 0;
}

int parse_ini_file(const char *name, const DriverEntry *game) { return parse_ini_file_at(name, game, 0); }

// ---------------------------------------------------------------------------------------------
// The front end.

// Back to the tables' static state: no value from any source yet.
static void clear_priorities(RcOption *table) {
    // Descends through link rows and leaves their own priority untouched. It relies on the end row
    // of each table and on links that never lead back to a table already being walked.
    for (RcOption *o = table; o->type != RC_END; o++) {
        if (o->type == RC_LINK)
            clear_priorities((RcOption *)o->dest);
        else
            o->priority = 0;
    }
}

int config_create_option_set(void) {
    game_name_argument = nullptr;
    game_name_given = 0;
    // This has to come before any parsing, because table rows and hooks write straight into
    // core_options and a later clearing would wipe their values.
    memset(&core_options, 0, sizeof core_options);
    if (option_set != nullptr) {
        // A second configuration in one process (tests) starts from the defaults again.
        rc_release(option_set);
        option_set = nullptr;
    }
    clear_priorities(master_options);
    // SET rows have no default text to bring their variables back to zero, so requests left from
    // an earlier configuration are cleared by hand.
    list_mode = list_clones = verify_mode = ident_mode = show_help = sort_mode = 0;
    create_config_request = show_config_request = show_usage_request = 0;
    option_set = rc_allocate();
    if (option_set == nullptr) {
        fprintf(stderr, "error on rc creation\n");
        return -1;
    }
    if (rc_register_option(option_set, master_options) != 0) {
        fprintf(stderr, "error on registering opts\n");
        return -1;
    }
    return 0;
}

// Size in bytes of the block that starts a recorded input log. Writing and playback both use it,
// so changing it makes logs recorded earlier start at the wrong place.
static const int INPUT_LOG_HEADER = 32;

// The game named by a playback file's header, or -1 (the file is then positioned where the
// recorded input starts).
static int game_from_playback(FakeFileHandle *file) {
    // The extra byte stays zero, so the name is terminated even if all 32 bytes are filled.
    char header[INPUT_LOG_HEADER + 1];
    memset(header, 0, sizeof header);
    int count = osd_file_read(file, header, INPUT_LOG_HEADER);
    if (count < 0) count = 0;
    // A first byte that is no letter or digit means the log has no name header, so the file is
    // rewound for its input to be read from byte 0. A read error, counted as zero bytes, ends here
    // as well.
    if (count == 0 || !isalnum((unsigned char)header[0])) {
        osd_file_seek(file, 0, SEEK_SET);
        return -1;
    }
    // The name is compared within the bytes actually read.
    size_t length = strnlen(header, (size_t)count);
    for (int i = 0; driver_table[i] != nullptr; i++) {
        const char *name = driver_table[i]->name;
        // Lengths are compared first so that a driver called "ab" does not match a header holding
        // "abc". Unlike the typed name, this comparison respects case.
        if (name != nullptr && strlen(name) == length && memcmp(name, header, length) == 0) {
            printf("Playing back previously recorded game %s (%s) [press return]\n", name,
                   driver_table[i]->description);
            // Flushing makes the prompt visible before the program blocks on the key, even if
            // standard output is buffered.
            fflush(stdout);
            console_read_key();
            return i;
        }
    }
    return -1;
}

int configure_and_choose_game(int argc, char *argv[]) {
    if (config_create_option_set() != 0) exit(1);

    // Words that are not options come back through store_game_name_word. The command line goes
    // first because it can turn readconfig off, which decides whether the file below is read.
    if (rc_parse_commadline(option_set, argc, argv, 2, store_game_name_word) != 0) {
        fprintf(stderr, "error while parsing cmdline\n");
        exit(1);
    }

    if (readconfig) parse_ini_file("zovi.ini", nullptr);

    // These requests are served after the general option file is read, so what they write reflects
    // its values, and before any game is chosen, so none of them needs a valid game name.
    if (create_config_request) {
        if (rc_save_file(option_set, "zovi.ini", 0) != 0) {
            fprintf(stderr, "error: couldn't write zovi.ini\n");
            exit(1);
        }
        exit(0);
    } else if (show_config_request) {
        rc_write_ini_stream(option_set, stdout, " Zovi running parameters");
        exit(0);
    } else if (show_usage_request) {
        fprintf(stdout, "Usage: zovi [game] [options]\nOptions:\n");
        rc_write_help(option_set, stdout);
        exit(0);
    }

    decompose_rom_sample_path(rompath, samplepath);

    // 1234 is the one result that lets the run go on; with any other the front end has done its
    // work and the program ends successfully.
    if (frontend_commands(game_name_argument) != 1234) exit(0);

    int game = -1;
    if (playback_name != nullptr) {
        core_options.playback_file = osd_fopen(playback_name, nullptr, FT_INPUT_LOG, 0);
        if (core_options.playback_file != nullptr)
            game = game_from_playback(core_options.playback_file);
        else
            fprintf(stderr, "error: couldn't open the input log \"%s\" to play back\n", playback_name);
    }

    // A game found in the playback header wins over the typed name. A log that could not be
    // opened, has no header or names no known driver falls back to the command line, matched here
    // without regard to case.
    if (game < 0) {
        const char *name = game_name_argument ? game_name_argument : "";
        for (int i = 0; driver_table[i] != nullptr; i++) {
            if (strcasecmp(driver_table[i]->name, name) == 0) {
                game = i;
                break;
            }
        }
        if (game < 0) {
            fprintf(stderr, "game \"%s\" not supported\n", name);
            fprintf(stderr, "the name fuzzy matches the following supported games:\n");
            list_closest_game_names();
            exit(1);
        }
    }

    // The game is settled from here on, so its option files can be read; the general one for
    // vector games precedes those of the game and its parents.
    const DriverEntry *drv = driver_table[game];
    if (drv->config != nullptr && (drv->config->video_flags & VF_VECTOR)) parse_ini_file("vector.ini", nullptr);
    if (readconfig) parse_ini_file(nullptr, drv);

    // Recording over the log being played back would replace it with its own replay: the
    // recording is refused and the playback kept.
    if (record_name != nullptr && playback_name != nullptr && strcasecmp(record_name, playback_name) == 0) {
        fprintf(stderr, "error: -record and -playback name the same input log \"%s\", not recording\n",
                record_name);
    } else if (record_name != nullptr) {
        core_options.record_file = osd_fopen(record_name, nullptr, FT_INPUT_LOG, 1);
        if (core_options.record_file == nullptr)
            fprintf(stderr, "error: couldn't create the input log \"%s\" to record\n", record_name);
        if (core_options.record_file != nullptr) {
            char header[INPUT_LOG_HEADER];
            memset(header, 0, sizeof header);
            // Copying at most 31 characters into the cleared block always leaves a zero at its
            // end. The full 32 bytes are written, the block game_from_playback reads back. A name
            // longer than 31 characters would be cut and no longer match on playback.
            strncpy(header, drv->name, INPUT_LOG_HEADER - 1);
            osd_file_write(core_options.record_file, header, INPUT_LOG_HEADER);
        }
    }

    // These final adjustments stand after the last option file, because a game's file may still
    // change the debugger size or the sound switch.
    if (core_options.debugger_width == 0) core_options.debugger_width = 640;
    if (core_options.debugger_height == 0) core_options.debugger_height = 480;
    // With sound off, a rate of zero replaces whatever the samplerate option asked for.
    if (!sound_option) core_options.sample_rate = 0;
    return game;
}
