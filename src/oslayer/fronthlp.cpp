// The front-end commands.
#include "oslayer/fronthlp.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "romset/audit.h"
#include "romset/romload.h"
#include "oslayer/config.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "romset/listinfo.h"
#include "oslayer/platform/fs.h"
#include "sound/sndintrf.h"
#include "romset/unzip.h"

// Carries out the commands given in place of a game run: help, game lists, set verification and
// ROM identification. frontend_commands is the entry. It picks one command from the option values,
// sorts driver_table first when asked, and hands over to run_list, run_verify or
// scan_path_for_known_roms. The lists and the verification walk driver_table up to its null end
// and choose games with wildcard_match, where 0 means a match. Identification goes from path to
// folder, zip or plain file and ends in match_rom_checksum, which gathers its outcome in
// ident_verdict across files.
const char zovi_version_text[] = "0.1";

// Running outcome over all files of one identification. frontend_commands resets it before the
// scan, match_rom_checksum moves it on per file, and its value then indexes the verdict texts, so
// the IDENT_* values must stay in the order of that table.
int ident_verdict = IDENT_NONE;
// Nonzero drops the lines match_rom_checksum prints per file, leaving the single verdict line of
// ident_mode 2. A path that cannot be examined still prints its message.
int ident_quiet = 0;

namespace {

// Games whose orientation is known to be deliberate, passed over by -wrongorientation.
const char *const orientation_exceptions[] = {
    nullptr,
};

// Values of list_mode.
enum {
    // frontend_commands passes 1 to 19 to run_list. The value 7 has no name here, so it reaches
    // the default case, prints nothing and returns 0.
    LIST_LIST = 1,
    LIST_LISTINFO = 2,
    LIST_LISTFULL = 3,
    LIST_LISTSAMDIR = 4,
    LIST_LISTROMS = 5,
    LIST_LISTSAMPLES = 6,
    LIST_LISTDETAILS = 8,
    LIST_GAMELIST = 9,
    LIST_LISTGAMES = 10,
    LIST_LISTCLONES = 11,
    LIST_WRONGORIENTATION = 12,
    LIST_WRONGFPS = 13,
    LIST_LISTCRC = 14,
    LIST_LISTDUPCRC = 15,
    LIST_WRONGMERGE = 16,
    LIST_LISTROMSIZE = 17,
    LIST_LISTCPU = 18,
    LIST_SOURCEFILE = 19,
};

// Bits of verify_mode.
enum {
    // The bits combine: 5, for example, audits ROMs and also reports the good sets.
    VERIFY_ROMS = 1,
    VERIFY_SAMPLES = 2,
    // Without this bit a correct set is still counted in the summary but gets no line of its own.
    VERIFY_REPORT_GOOD = 4,
    // Drops the audit's detail lines by giving it discard_report_line as output; the line per set
    // and the summary remain.
    VERIFY_TERSE = 8,
};

// Tells the caller that no command was asked for. The commands themselves return 0, 1 or 2, so the
// value must stay clear of those.
const int FRONTEND_NO_COMMAND = 1234;

// Guards texts that may be null before they reach printf's %s, strcmp or a std::string, none of
// which accept a null pointer.
const char *text_or_empty(const char *s) { return s ? s : ""; }

// A parent flagged DF_PLACEHOLDER does not make a game a clone, so such a game is listed as a main
// set. Once this returns true, game->parent may be used without a null check.
bool is_clone(const DriverEntry *game) { return game->parent != nullptr && !(game->parent->flags & DF_PLACEHOLDER); }

// With list_clones off only main sets pass; with it on every game does.
bool passes_clone_filter(const DriverEntry *game) { return list_clones || !is_clone(game); }

int game_count() {
    // The null end entry is not counted, so the sort in frontend_commands leaves it in place at
    // the end.
    int n = 0;
    while (driver_table[n] != nullptr) n++;
    return n;
}

// A description as the lists show it: cut before the first " (", with a leading "The " taken
// off (the lists put ", The" after it), and the "(...)" part: the description from its first "("
// on (which may come before the cut, as in "Name(1) (World)").
struct ShownDescription {
    std::string base;
    bool the_moved = false;
    std::string part;
};

// "The Foo (World)" gives base "Foo", the_moved true and part "(World)". A null description gives
// empty texts.
ShownDescription shown_description(const char *description) {
    ShownDescription d;
    std::string full = text_or_empty(description);
    // The cut needs the blank before the bracket, while the part starts at the first bracket of
    // any kind. "Name(1) (World)" therefore gives base "Name(1)" and part "(1) (World)".
    size_t cut = full.find(" (");
    d.base = cut == std::string::npos ? full : full.substr(0, cut);
    const size_t open = full.find('(');
    if (open != std::string::npos) d.part = full.substr(open);
    // The trailing blank is part of the test, so "Theatre" keeps its start. Comparing a base
    // shorter than four characters is allowed and simply differs.
    if (d.base.compare(0, 4, "The ") == 0) {
        d.base.erase(0, 4);
        d.the_moved = true;
    }
    return d;
}

// Calls fn(file entry) for every ROM file of the game's list.
template <typename Fn>
void for_each_rom_file(const DriverEntry *game, Fn fn) {
    // A game without regions makes no calls. A file name that stands in several regions is passed
    // once for each.
    for (const RomModule *region = romlist_region_begin(game); region; region = romlist_region_advance(region))
        for (const RomModule *file = romlist_file_begin(region); file; file = romlist_file_advance(file)) fn(file);
}

void print_help() {
    std::printf("Z.O.V.I. v%s\nZovi: an arcade machine emulator\n\n", zovi_version_text);
    legal_notice_print();
    std::printf("Usage:  ZOVI gamename [options]\n\n"
                "        ZOVI -list         for a brief list of supported games\n"
                "        ZOVI -listfull     for a full list of supported games\n"
                "        ZOVI -showusage    for a brief list of options\n"
                "        ZOVI -showconfig   for a list of configuration options\n"
                "        ZOVI -createconfig to create a zovi.ini\n\n"
                "See readme.txt for a complete list of options.\n");
}

void list_names(const char *pattern) {
    std::printf("\nZOVI currently supports the following games:\n\n");
    int shown = 0;
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        // The counter must rise only for games that pass, since it also places the line breaks.
        if (!passes_clone_filter(game) || wildcard_match(pattern, game->name) != 0) continue;
        shown++;
        std::printf("%-8s", game->name);
        // Eight names fill a row: the 8th, 16th and so on end the line, the others are followed by
        // two blanks.
        std::printf(shown % 8 == 0 ? "\n" : "  ");
    }
    // Closes a last row that is not full; a full one has already ended its line.
    if (shown % 8 != 0) std::printf("\n");
    std::printf("\n");
    const int total = game_count();
    // The total counts the whole table, hidden clones included, so the displayed count is added
    // only when the clone filter or the pattern left something out.
    if (shown < total) std::printf("Total ROM sets displayed: %4d - ", shown);
    std::printf("Total ROM sets supported: %4d\n", total);
}

void list_full(const char *pattern) {
    std::printf("Name:     Description:\n");
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (!passes_clone_filter(game) || wildcard_match(pattern, game->name) != 0) continue;
        ShownDescription d = shown_description(game->description);
        std::printf("%-10s\"%s", game->name, d.base.c_str());
        if (d.the_moved) std::printf(", The");
        // The bracketed part tells variants apart, so it is shown only when clones are listed too.
        if (list_clones && !d.part.empty()) std::printf(" %s", d.part.c_str());
        std::printf("\"\n");
    }
}

const char *source_file_shown(const char *path) {
    // The "src/drivers/" folder part is left out.
    const char *p = text_or_empty(path);
    // "src/drivers/" is 12 characters and is dropped by count, not by comparison:
    // "src/drivers/abc.cpp" gives "abc.cpp". A path of 12 characters or fewer is shown whole, and
    // a null one as empty.
    return std::strlen(p) > 12 ? p + 12 : p;
}

void list_details(const char *pattern) {
    // The driver column is 10 wide, wider when a listed game's source name is longer, so the
    // columns after it stay under their heads.
    auto listed = [&](const DriverEntry *game) { return passes_clone_filter(game) && wildcard_match(pattern, game->name) == 0; };
    // The width is measured in a pass of its own because the heading is printed before the first
    // game. That pass must choose the same games as the printing loop, hence the shared test.
    int driver_width = 10;
    for (int i = 0; driver_table[i]; i++)
        if (listed(driver_table[i]))
            driver_width = std::max(driver_width, int(std::strlen(source_file_shown(driver_table[i]->source_path))));
    std::printf(" romname %-*s ", driver_width, "driver");
    // Each heading is as wide as its cell below: 9 characters for a CPU and 12 for a sound chip,
    // blank included. A change to one format needs the same change in the heading, the dashes and
    // the cells.
    for (int i = 1; i <= MAX_CPU; i++) std::printf("cpu %d    ", i);
    for (int i = 1; i <= MAX_SOUND; i++) std::printf("sound %d     ", i);
    std::printf("name\n");
    std::printf("-------- %s ", std::string(size_t(driver_width), '-').c_str());
    for (int i = 0; i < MAX_CPU; i++) std::printf("-------- ");
    for (int i = 0; i < MAX_SOUND; i++) std::printf("----------- ");
    std::printf("--------------------------\n");
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (!listed(game)) continue;
        std::printf("%-8s ", game->name);
        std::printf("%-*s ", driver_width, source_file_shown(game->source_path));
        const MachineConfig *config = game->config;
        for (int c = 0; c < MAX_CPU; c++) {
            // A game without a machine configuration gets type 0 in each CPU slot, which prints as
            // a blank cell and keeps the columns aligned.
            const u32 type = config ? config->cpus[c].cpu_type : 0;
            const char *name = type ? core_name(type) : "";
            // Brackets mark a CPU that carries the audio flag. Two brackets around six characters
            // take the same 8 places as the plain form.
            if (type & CPU_FLAG_AUDIO)
                std::printf("[%-6s] ", name);
            else
                std::printf("%-8s ", name);
        }
        // Stands in for the sound slots of a game without a configuration, so the same calls can
        // be made for it.
        static const SoundConfig no_sound = {0, nullptr};
        for (int s = 0; s < MAX_SOUND; s++) {
            const SoundConfig *entry = config ? &config->sound_chips[s] : &no_sound;
            const int chips = sound_entry_chip_count(entry);
            // A count of one digit, the "x" and nine places make 11, the width of the cell without
            // a count.
            if (chips != 0)
                std::printf("%dx%-9s ", chips, sound_entry_name(entry));
            else
                std::printf("%-11s ", sound_entry_name(entry));
        }
        std::printf("%s\n", text_or_empty(game->description));
    }
}

// The working state of a game's family: true when the game or a member of its family works.
bool family_has_working_game(const DriverEntry *game) {
    // The family is the main set plus its clones, so a clone starts from its parent. The search
    // then gives the same answer for whichever member is asked about.
    const DriverEntry *root = is_clone(game) ? game->parent : game;
    const u32 broken = DF_NOT_WORKING | DF_PROTECTION_MISSING;
    // The main set is tested by itself because the loop below looks at its clones only.
    if (!(root->flags & broken)) return true;
    for (int i = 0; driver_table[i]; i++)
        if (driver_table[i]->parent == root && is_clone(driver_table[i]) && !(driver_table[i]->flags & broken))
            return true;
    return false;
}

void list_gamelist(const char *pattern) {
    std::printf("This is the complete list of games supported by ZOVI %s.\n", zovi_version_text);
    if (!list_clones)
        std::printf("Variants of the same game are not included, you can use the -listclones command\n"
                    "to get a list of the alternate versions of a given game.\n");
    // This text is itself the printf format, so a percent sign in it must be doubled.
    std::printf(
        "\nThis list is generated automatically and is not 100%% accurate (particularly in\n"
        "the Screen Flip column). Please let us know of any errors so we can correct\n"
        "them.\n\n"
        "Here are the meanings of the columns:\n\n"
        "Working\n"
        "=======\n"
        "  NO: Emulation is still in progress; the game does not work correctly. This\n"
        "  means anything from major problems to a black screen.\n\n"
        "Correct Colors\n"
        "==============\n"
        "    YES: Colors should be identical to the original.\n"
        "  CLOSE: Colors are nearly correct.\n"
        "     NO: Colors are completely wrong. \n\n"
        "  Note: In some cases, the color PROMs for some games are not yet available.\n"
        "  This causes a NO GOOD DUMP KNOWN message on startup (and, of course, the game\n"
        "  has wrong colors). The game will still say YES in this column, however,\n"
        "  because the code to handle the color PROMs has been added to the driver. When\n"
        "  the PROMs are available, the colors will be correct.\n\n"
        "Sound\n"
        "=====\n"
        "  PARTIAL: Sound support is incomplete or not entirely accurate. \n\n"
        "  Note: Some original games contain analog sound circuitry, which is difficult\n"
        "  to emulate. Therefore, these emulated sounds may be significantly different.\n\n"
        "Screen Flip\n"
        "===========\n"
        "  Many games were offered in cocktail-table models, allowing two players to sit\n"
        "  across from each other; the game's image flips 180 degrees for each player's\n"
        "  turn. Some games also have a \"Flip Screen\" DIP switch setting to turn the\n"
        "  picture (particularly useful with vertical games).\n"
        "  In many cases, this feature has not yet been emulated.\n\n"
        "Internal Name\n"
        "=============\n"
        "  This is the unique name that must be used when running the game from a\n"
        "  command line.\n\n"
        "  Note: Each game's ROM set must be placed in the ROM path, either in a .zip\n"
        "  file or in a subdirectory with the game's Internal Name. The name must be\n"
        "  used for the .zip file or subdirectory.\n\n");
    const char *rule = "+----------------------------------+-------+-------+-------+-------+----------+\n";
    std::printf("%s", rule);
    std::printf("|                                  |       |Correct|       |Screen | Internal |\n");
    std::printf("| Game Name                        |Working|Colors | Sound | Flip  |   Name   |\n");
    std::printf("%s", rule);
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (!passes_clone_filter(game) || wildcard_match(pattern, game->name) != 0) continue;
        ShownDescription d = shown_description(game->description);
        // Both forms end in a blank, so the bracketed part can follow directly: "The Foo (World)"
        // becomes "Foo, The (World)" when clones are listed.
        std::string name = d.base + (d.the_moved ? ", The " : " ");
        if (list_clones) name += d.part;
        // Pads a short name to 33 characters and cuts a longer one there, so the table's right
        // side stays straight.
        std::printf("| %-33.33s", name.c_str());
        const u32 f = game->flags;
        // "No(1)" points to the footnote below the table: this game does not work, but another
        // member of its family does.
        if (f & (DF_NOT_WORKING | DF_PROTECTION_MISSING))
            std::printf(family_has_working_game(game) ? "| No(1) " : "|   No  ");
        else
            std::printf("|  Yes  ");
        // The stronger flag is tested first here and for sound, so a game carrying both flags
        // shows "No" and not the milder word.
        std::printf(f & DF_WRONG_COLORS ? "|   No  " : f & DF_IMPERFECT_COLORS ? "| Close " : "|  Yes  ");
        std::printf(f & DF_NO_SOUND ? "|   No  " : f & DF_IMPERFECT_SOUND ? "|Partial" : "|  Yes  ");
        std::printf(f & DF_NO_COCKTAIL ? "|   No  " : "|  Yes  ");
        std::printf("| %-8s |\n", game->name);
    }
    std::printf("%s\n", rule);
    std::printf("(1) There are variants of the game (usually bootlegs) that work correctly\n");
}

void list_games(const char *pattern) {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        // Unlike the other lists, this one matches the pattern against the description.
        // wildcard_match looks at 8 characters, so only the start of the description counts.
        if (!passes_clone_filter(game) || wildcard_match(pattern, game->description) != 0) continue;
        ShownDescription d = shown_description(game->description);
        std::printf("%-5s%-36s ", text_or_empty(game->year), text_or_empty(game->manufacturer));
        std::printf("%s", d.base.c_str());
        if (d.the_moved) std::printf(", The");
        if (list_clones && !d.part.empty()) std::printf(" %s", d.part.c_str());
        std::printf("\n");
    }
}

void list_clones_of(const char *pattern) {
    std::printf("Name:    Clone of:\n");
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (!is_clone(game)) continue;
        // Naming a clone lists that clone, while naming a main set lists all its clones.
        // list_clones plays no part here.
        if (wildcard_match(pattern, game->name) == 0 || wildcard_match(pattern, game->parent->name) == 0)
            std::printf("%-8s %-8s\n", game->name, game->parent->name);
    }
}

// The area's limits are inclusive: min_x 0 and max_x 255 give a width of 256. On false the outputs
// are left unset, so callers must test the result before they use them or game->config.
bool visible_size(const DriverEntry *game, int *width, int *height) {
    if (game->config == nullptr) return false;
    const ClipRect &a = game->config->initial_visible_area;
    *width = a.max_x - a.min_x + 1;
    *height = a.max_y - a.min_y + 1;
    return true;
}

bool is_orientation_exception(const char *name) {
    // The table ends at its null entry, which must stay last when names are added.
    for (const char *const *e = orientation_exceptions; *e; e++)
        if (std::strcmp(*e, name) == 0) return true;
    return false;
}

void list_wrong_orientation() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        int w, h;
        // visible_size comes first because its success also proves that config is not null for the
        // video_flags test after it.
        if (!visible_size(game, &w, &h) || (game->config->video_flags & VF_VECTOR) || is_clone(game)) continue;
        // Reports areas at least as high as wide, square ones included, unless the game is a known
        // exception.
        if (h >= w && !is_orientation_exception(game->name)) std::printf("%s %dx%d\n", game->name, w, h);
    }
}

void list_wrong_fps() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        int w, h;
        if (!visible_size(game, &w, &h) || (game->config->video_flags & VF_VECTOR) || is_clone(game)) continue;
        const float rate = game->config->frame_rate;
        // Picks rasters of 245 to 256 lines that run faster than 57 frames a second: 256 lines at
        // 60 Hz is listed, 240 lines at 60 Hz is not.
        if (rate > 57 && h > 244 && h <= 256) std::printf("%s %dx%d %fHz\n", game->name, w, h, double(rate));
    }
}

void list_crc() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        for_each_rom_file(game, [&](const RomModule *f) {
            std::printf("%08x %-12s %s\n", f->crc, f->name, text_or_empty(game->description));
        });
    }
}

void list_dup_crc() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *a = driver_table[i];
        for_each_rom_file(a, [&](const RomModule *r) {
            // A zero CRC marks a file without a known good dump. Such files would otherwise all
            // match one another.
            if (r->crc == 0) return;
            // Starting behind the current game shows each pair of games once and never compares a
            // game with itself.
            for (int j = i + 1; driver_table[j]; j++) {
                const DriverEntry *b = driver_table[j];
                for_each_rom_file(b, [&](const RomModule *q) {
                    // Only files whose names differ are reported; the same name with the same CRC
                    // is the normal case of a shared file.
                    if (strcasecmp(r->name, q->name) != 0 && q->crc == r->crc)
                        std::printf("%08x %-12s %-8s <-> %-12s %-8s\n", r->crc, r->name, a->name, q->name, b->name);
                });
            }
        });
    }
}

// Compares each game with its clones and with the later clones of the same parent. It reports
// files that share a name but not their contents, or share contents under different names.
void list_wrong_merge() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *a = driver_table[i];
        for_each_rom_file(a, [&](const RomModule *r) {
            if (r->crc == 0) return;
            for (int k = 0; driver_table[k]; k++) {
                const DriverEntry *b = driver_table[k];
                if (k == i || !is_clone(b)) continue;
                // A parent is compared with its clones wherever they stand in the table. Two
                // clones of one parent are compared only when the second stands later, so that
                // their pair is shown once.
                if (!(b->parent == a || (k > i && b->parent == a->parent))) continue;
                bool merged = false;
                for_each_rom_file(b, [&](const RomModule *q) {
                    if (strcasecmp(q->name, r->name) != 0) return;
                    // An unknown CRC, or one that is the bitwise complement of the other, is not
                    // taken as a conflict; it counts as merged like an equal one.
                    if (q->crc != 0 && q->crc != r->crc && q->crc != ~r->crc)
                        std::printf("%-12s %08x %-8s <-> %08x %-8s\n", r->name, r->crc, a->name, q->crc, b->name);
                    else
                        merged = true;
                });
                // The file already has its counterpart under the same name, so a search for its
                // contents under another name is not needed.
                if (merged) continue;
                for_each_rom_file(b, [&](const RomModule *q) {
                    if (strcasecmp(q->name, r->name) != 0 && q->crc == r->crc)
                        std::printf("%08x %-12s %-8s <-> %-12s %-8s\n", r->crc, r->name, a->name, q->name, b->name);
                });
            }
        });
    }
}

// A file's size is the sum of its chunks, since one file may be loaded in several pieces. Clones
// are left out.
void list_rom_size() {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (is_clone(game)) continue;
        unsigned total = 0;
        for_each_rom_file(game, [&](const RomModule *f) {
            for (const RomModule *c = romlist_chunk_begin(f); c; c = romlist_chunk_advance(c))
                total += rom_decode_length(c->length_flags);
        });
        std::printf("%-8s\t%-5s\t%u\n", game->name, text_or_empty(game->year), total);
    }
}

void list_cpu() {
    // Type 0 has no column, so the heading and the rows both start at 1 and must stay in step.
    for (int t = 1; t < CPU_CORE_COUNT; t++) std::printf("\t%s", core_name(u32(t)));
    std::printf("\n");
    for (int year = 1980; year <= 1995; year++) {
        int count[CPU_CORE_COUNT] = {};
        for (int i = 0; driver_table[i]; i++) {
            const DriverEntry *game = driver_table[i];
            if (is_clone(game) || game->config == nullptr || game->year == nullptr) continue;
            // atoi stops at the first character that is no digit: a year written "198?" reads as
            // 198 and falls in no row.
            if (std::atoi(game->year) != year) continue;
            // Only the first CPU is counted. Its flag bits must be masked off before the type can
            // serve as an index, and the range test below keeps the index inside the array.
            const u32 type = game->config->cpus[0].cpu_type & ~u32(CPU_TYPE_FLAGS_MASK);
            if (type < u32(CPU_CORE_COUNT)) count[type]++;
        }
        std::printf("%d", year);
        for (int t = 1; t < CPU_CORE_COUNT; t++) std::printf("\t%d", count[t]);
        std::printf("\n");
    }
}

void list_source_files(const char *pattern) {
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (wildcard_match(pattern, game->name) == 0)
            std::printf("%-8s %s\n", game->name, text_or_empty(game->source_path));
    }
}

// The game whose short name equals the name ignoring case, or -1 after the message.
int find_game_or_report(const char *name) {
    // Takes an exact name, not a pattern. The index belongs to the table's present order, so it
    // holds only while the table is not sorted again.
    for (int i = 0; driver_table[i]; i++)
        if (strcasecmp(text_or_empty(driver_table[i]->name), name) == 0) return i;
    std::printf("Game \"%s\" not supported!\n", name);
    return -1;
}

// Returns 1 only when a list that needs one exact game does not find it, else 0.
int run_list(int mode, const char *pattern) {
    switch (mode) {
    case LIST_LIST: list_names(pattern); break;
    case LIST_LISTINFO: listing_write_all(stdout, driver_table); break;
    case LIST_LISTFULL: list_full(pattern); break;
    case LIST_LISTSAMDIR: std::printf("Name:     Samples dir:\n"); break;
    case LIST_LISTROMS: {
        // With no game given the pattern is "*", which is no game's name, so the message appears
        // and the result is 1.
        int game = find_game_or_report(pattern);
        if (game < 0) return 1;
        list_driver_roms(driver_table[game]->roms, pattern);
        break;
    }
    case LIST_LISTSAMPLES:
        if (find_game_or_report(pattern) < 0) return 1;
        break;
    case LIST_LISTDETAILS: list_details(pattern); break;
    case LIST_GAMELIST: list_gamelist(pattern); break;
    case LIST_LISTGAMES: list_games(pattern); break;
    case LIST_LISTCLONES: list_clones_of(pattern); break;
    case LIST_WRONGORIENTATION: list_wrong_orientation(); break;
    case LIST_WRONGFPS: list_wrong_fps(); break;
    case LIST_LISTCRC: list_crc(); break;
    case LIST_LISTDUPCRC: list_dup_crc(); break;
    case LIST_WRONGMERGE: list_wrong_merge(); break;
    case LIST_LISTROMSIZE: list_rom_size(); break;
    case LIST_LISTCPU: list_cpu(); break;
    case LIST_SOURCEFILE: list_source_files(pattern); break;
    default: break;
    }
    return 0;
}

// Audits each game that matches the pattern. Returns 0 when all counted sets are good, 2 when at
// least one is bad, and 1 when none was counted.
int run_verify(int mode, const char *pattern) {
    int matching = 0;
    // The matches are counted beforehand for the percentage. The loop below uses the same test, so
    // its division is reached only when this count is above zero.
    for (int i = 0; driver_table[i]; i++)
        if (wildcard_match(pattern, driver_table[i]->name) == 0) matching++;

    int done = 0, not_found = 0, bad = 0, good = 0;
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        if (wildcard_match(pattern, game->name) != 0) continue;
        int result = AUD_NOTFOUND;
        if (mode & VERIFY_ROMS) {
            AuditOutputFn out = std::printf;
            if (mode & VERIFY_TERSE) out = discard_report_line;
            result = audit_report(i, out);
            if (result == AUD_NOTFOUND || result == AUD_CLONE_NOTFOUND) {
                // A missing set is neither good nor bad; the count only chooses the wording when
                // nothing else was found.
                not_found++;
            } else if (result == AUD_INCORRECT || result == AUD_BEST_AVAILABLE ||
                       (result == AUD_CORRECT && (mode & VERIFY_REPORT_GOOD))) {
                // Starts a line that the verdict branches below finish. The condition here and the
                // ones there must agree, or a line is left half written.
                std::printf("romset %s ", game->name);
                if (is_clone(game)) std::printf("[%s] ", game->parent->name);
            }
        }
        if (!(mode & VERIFY_SAMPLES)) {
            if (result == AUD_INCORRECT) {
                std::printf("is bad\n");
                bad++;
            } else if (result == AUD_CORRECT) {
                // A good set counts as good even when it is not reported.
                if (mode & VERIFY_REPORT_GOOD) std::printf("is good\n");
                good++;
            } else if (result == AUD_BEST_AVAILABLE) {
                std::printf("is best available\n");
                good++;
            }
        }
        done++;
        std::fflush(stdout);
        // Progress goes to standard error, so a report redirected from standard output stays free
        // of it. The "\r" lets each figure overwrite the last, and with 3 of 4 sets done it reads
        // 75%.
        std::fprintf(stderr, "%d%%\r", 100 * done / matching);
        std::fflush(stderr);
    }

    const char *kind = (mode & VERIFY_ROMS) ? "romset" : "sampleset";
    // "Not found" means that matching games exist but their sets are missing; "not supported" is
    // the answer when no set was even reported missing.
    if (bad + good == 0) {
        std::printf("%s ", kind);
        if (not_found > 0)
            std::printf("\"%8s\" not found!\n", pattern);
        else
            std::printf("\"%8s\" not supported!\n", pattern);
        return 1;
    }
    std::printf("%d %s found, %d were OK.\n", bad + good, (mode & VERIFY_ROMS) ? "romsets" : "samplesets", good);
    return bad > 0 ? 2 : 0;
}

// The part of a path after its last "/" or "\".
const char *base_name(const char *path) {
    // A path without a separator is returned whole, and one that ends in a separator gives an
    // empty text. The result points into the argument.
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

bool ends_in_zip(const char *path) {
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".zip") == 0;
}

}  // namespace

// qsort passes pointers to the table's elements, which are pointers themselves, hence the double
// indirection. Upper and lower case sort apart, as strcmp compares bytes.
int compare_by_description(const void *a, const void *b) {
    const DriverEntry *x = *static_cast<const DriverEntry *const *>(a);
    const DriverEntry *y = *static_cast<const DriverEntry *const *>(b);
    return std::strcmp(text_or_empty(x->description), text_or_empty(y->description));
}

int compare_by_name(const void *a, const void *b) {
    const DriverEntry *x = *static_cast<const DriverEntry *const *>(a);
    const DriverEntry *y = *static_cast<const DriverEntry *const *>(b);
    return std::strcmp(text_or_empty(x->name), text_or_empty(y->name));
}

// Has the form of printf so that it can take its place as the audit's output function.
int discard_report_line(const char *, ...) { return 0; }

// Returns 0 on a match, like strcmp. Only the first 8 characters count, without regard to case,
// and a null or empty text on either side matches everything.
int wildcard_match(const char *pattern, const char *name) {
    char a[8], b[8];
    auto prepare = [](const char *text, char *out) {
        const char *t = (text && text[0]) ? text : "*";
        const size_t length = strnlen(t, 8);
        // Padding with blanks makes the length count: "abc" does not match "abcd". "abc?" matches
        // both, since a "?" also accepts the padding.
        for (size_t i = 0; i < 8; i++) out[i] = i < length ? t[i] : ' ';
        for (size_t i = 0; i < 8; i++) {
            if (out[i] != '*') continue;
            for (size_t j = i; j < 8; j++) out[j] = '?';
            break;
        }
    };
    prepare(pattern, a);
    prepare(name, b);
    for (int i = 0; i < 8; i++) {
        // Each "?" takes over the character opposite, so the plain comparison below sees the two
        // as equal.
        if (a[i] == '?') a[i] = b[i];
        else if (b[i] == '?') b[i] = a[i];
    }
    return strncasecmp(a, b, 8) == 0 ? 0 : 1;
}

// Prints every listed file with this CRC and moves ident_verdict on. The length is used only when
// nothing matches.
void match_rom_checksum(const char *name, u32 crc, u32 length) {
    if (!ident_quiet) std::printf("%-12s ", base_name(name));
    int hits = 0;
    for (int i = 0; driver_table[i]; i++) {
        const DriverEntry *game = driver_table[i];
        for_each_rom_file(game, [&](const RomModule *f) {
            // A file without a known good dump has no CRC to match.
            if (f->crc == 0) return;
            const bool good = f->crc == crc;
            // A listed CRC that is the bitwise complement of the file's marks a known bad dump. It
            // is shown as BAD but still counts as a hit.
            const bool bad = f->crc == ~crc;
            if (!good && !bad) return;
            if (!ident_quiet) {
                // One file can match in several games. Further hits are indented by the width of
                // the name column and its blank, which was printed once above.
                if (hits > 0) std::printf("             ");
                std::printf(good ? "= %-12s  %s\n" : "= (BAD) %-12s  %s\n", f->name, text_or_empty(game->description));
            }
            hits++;
        });
    }
    if (hits > 0) {
        // A first hit gives KNOWN, and a hit after an unknown file gives PARTKNOWN. KNOWN and
        // PARTKNOWN stay as they are.
        if (ident_verdict == IDENT_NONE) ident_verdict = IDENT_KNOWN;
        else if (ident_verdict == IDENT_UNKNOWN) ident_verdict = IDENT_PARTKNOWN;
        return;
    }
    // Halving while even leaves 1 for a power of two: 4096 ends at 1, but 6144 ends at 3 and is
    // called no ROM. Such a file leaves the verdict untouched, so a text file beside known ROMs
    // does not turn KNOWN into PARTKNOWN.
    u32 reduced = length;
    while (reduced != 0 && (reduced & 1) == 0) reduced >>= 1;
    if (reduced > 1) {
        if (!ident_quiet) std::printf("NOT A ROM\n");
        return;
    }
    if (!ident_quiet) std::printf("NO MATCH\n");
    if (ident_verdict == IDENT_NONE) ident_verdict = IDENT_UNKNOWN;
    else if (ident_verdict == IDENT_KNOWN) ident_verdict = IDENT_PARTKNOWN;
}

void identify_file_contents(const char *path) {
    u32 length = 0, crc = 0;
    // No buffer is asked for, since only length and CRC are needed. Unreadable and empty files are
    // passed over without a line and without a change to the verdict.
    if (load_file_with_crc(path, nullptr, &length, &crc) != 0 || length == 0) return;
    match_rom_checksum(path, crc, length);
}

void identify_zip_members(const char *zip_path) {
    ZipFile *zip = zipfile_open(zip_path);
    if (zip == nullptr) return;
    while (const ZipEntry *entry = zipfile_next_entry(zip)) {
        // Passes over empty members, among them the entries that stand for folders.
        if (entry->uncompressed_size == 0) continue;
        std::string member = std::string(zip_path) + "/" + entry->name;
        // CRC and size come from the zip's own entry, so no member is inflated. The joined path
        // serves only for display, where base_name cuts it back to the part after the last
        // separator.
        match_rom_checksum(member.c_str(), entry->crc, entry->uncompressed_size);
    }
    zipfile_close(zip);
}

void identify_folder_entries(const char *folder) {
    std::vector<std::string> names;
    if (fs_read_directory(folder, &names) != 0) return;
    // In name order, so that a report reads the same on every host.
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        // Names starting with a dot are skipped, which also keeps out "." and "..".
        if (n.empty() || n[0] == '.') continue;
        std::string path = std::string(folder) + "/" + n;
        // Descend is 0 here, so folders inside this one are not entered and the mutual recursion
        // ends after one level. Zip files in the folder are still opened.
        scan_path_for_known_roms(path.c_str(), 0);
    }
}

// Files are opened by the resolved path, while the error message shows the path as it was given.
// With descend 0 a folder is passed over in silence.
void scan_path_for_known_roms(const char *path, int descend) {
    const std::string resolved = fs_resolve(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) {
        std::printf("%s: %s\n", path, std::strerror(errno));
        return;
    }
    // Tested before the name, so a folder called "set.zip" is treated as a folder and not opened
    // as an archive.
    if (S_ISDIR(st.st_mode)) {
        if (descend) identify_folder_entries(resolved.c_str());
        return;
    }
    if (ends_in_zip(path))
        identify_zip_members(resolved.c_str());
    else
        identify_file_contents(resolved.c_str());
}

// Runs at most one command, in the order help, list, verify, identify, and returns its result, or
// FRONTEND_NO_COMMAND when a game is to be run.
int frontend_commands(const char *game_name) {
    // Without a game the usage is shown, unless a playback file is to name the game.
    if (game_name == nullptr && playback_name == nullptr && show_help == 0 && list_mode == 0 &&
        ident_mode == 0 && verify_mode == 0)
        show_help = 1;
    if (show_help) {
        print_help();
        return 0;
    }
    // Without a name the commands cover all games. The same text serves as the path when
    // identifying.
    const char *pattern = (game_name && game_name[0]) ? game_name : "*";

    // Sorts the shared table itself, before any command walks it. The order stays after the
    // return, so an index into driver_table taken earlier no longer names the same game.
    if (sort_mode == 1 || sort_mode == 2)
        std::qsort(driver_table, size_t(game_count()), sizeof driver_table[0],
                   sort_mode == 1 ? compare_by_description : compare_by_name);

    if (list_mode >= 1 && list_mode <= 19) return run_list(list_mode, pattern);
    if (verify_mode != 0) return run_verify(verify_mode, pattern);
    if (ident_mode != 0) {
        ident_quiet = ident_mode == 2 ? 1 : 0;
        ident_verdict = IDENT_NONE;
        scan_path_for_known_roms(pattern, 1);
        if (ident_mode == 2) {
            // Indexed by ident_verdict. "ERROR" is the outcome when no file moved the verdict: the
            // path was missing, or held only empty files or ones whose size rules out a ROM.
            static const char *const verdicts[] = {"ERROR     %s\n", "KNOWN     %s\n", "UNKNOWN   %s\n",
                                                   "PARTKNOWN %s\n"};
            std::printf(verdicts[ident_verdict], pattern);
        }
        return 0;
    }
    return FRONTEND_NO_COMMAND;
}
