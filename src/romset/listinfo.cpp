// The game-information listing.
#include "romset/listinfo.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "romset/datafile.h"
#include "core/driver.h"
#include "input/input.h"
#include "sound/sndintrf.h"

// Input types and flags of the template rows that the listing reads (the input system's
// numbering).
namespace {
// The low byte of a row's type is its kind; player and flag bits lie above it. A type must be
// masked with this before it is compared with the numbers below, or a player 2 button would match
// none of them.
const u32 PORT_TYPE_MASK = 0xff;
const u32 PORT_PLAYER_SHIFT = 16;
// Two bits holding the player number less one, so a row can name players 1 to 4.
const u32 PORT_PLAYER_MASK = 0x30000;
const u32 PORT_FOUR_WAY = 0x80000;
// First and last are both inside the range, here and in the ranges below; the tests in
// listing_write_input rely on the kinds of a group being consecutive.
const u32 PORT_JOYSTICK_FIRST = 3, PORT_JOYSTICK_LAST = 6;
const u32 PORT_DOUBLE_JOYSTICK_FIRST = 7, PORT_DOUBLE_JOYSTICK_LAST = 14;
const u32 PORT_BUTTON_FIRST = 15, PORT_BUTTON_LAST = 22;
const u32 PORT_PADDLE = 26;
const u32 PORT_DIAL = 28;
const u32 PORT_TRACKBALL_X = 30, PORT_TRACKBALL_Y = 31;
const u32 PORT_AD_STICK_X = 32, PORT_AD_STICK_Y = 33;
const u32 PORT_COIN_FIRST = 40, PORT_COIN_LAST = 43;
const u32 PORT_SERVICE = 48;
const u32 PORT_TILT = 49;
const u32 PORT_DIPSWITCH_NAME = 50;
const u32 PORT_DIPSWITCH_SETTING = 51;
const u32 PORT_EXTENSION = 54;

// Size of the static text buffer in listing_write_game, which is also the limit handed to
// datafile_load_game_text.
const int HISTORY_BUFFER_SIZE = 16384;

// A template name of all bits set stands for the input system's default name: no text here.
const char *row_text(const char *name) {
    // Only the pointer's value is compared; such a name must not be read as a string. The null
    // given back is printed by listing_write_quoted as an empty pair of quotes.
    return reinterpret_cast<uintptr_t>(name) == ~uintptr_t(0) ? nullptr : name;
}

// Decides both the "cloneof" and the "romof" line, so the two agree: a game whose parent is a
// placeholder gets neither.
bool has_real_parent(const DriverEntry *game) {
    return game->parent != nullptr && !(game->parent->flags & DF_PLACEHOLDER);
}
}  // namespace

// The bytes are read as unsigned char because a signed one above 127 would be negative, slip under
// the test for 32 and print with too many hex digits. Byte 0xe9 thus comes out as \xe9, always two
// digits.
void listing_write_quoted(FILE *out, const char *text) {
    std::fputc('"', out);
    if (text) {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
            const unsigned char c = *p;
            switch (c) {
            case 7: std::fputs("\\a", out); break;
            case 8: std::fputs("\\b", out); break;
            case 9: std::fputs("\\t", out); break;
            case 10: std::fputs("\\n", out); break;
            case 11: std::fputs("\\v", out); break;
            case 12: std::fputs("\\f", out); break;
            case 13: std::fputs("\\r", out); break;
            case '"': std::fputs("\\\"", out); break;
            case '\\': std::fputs("\\\\", out); break;
            default:
                // Printable ASCII runs from 32 to 126, so 127 is written in hex like the bytes
                // above it.
                if (c < 32 || c > 126)
                    std::fprintf(out, "\\x%02x", c);
                else
                    std::fputc(c, out);
                break;
            }
        }
    }
    std::fputc('"', out);
}

// A chip name as one bare word: blanks, quotes and parentheses become "_"; "null" for none.
static void write_chip_name(FILE *out, const char *name) {
    // The caller has already written " name ", so some word must follow or the next key would be
    // taken for the name.
    if (name == nullptr || name[0] == '\0') {
        std::fputs("null", out);
        return;
    }
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        const unsigned char c = *p;
        // The range from '\t' to '\r' covers the five ASCII control blanks without asking the
        // locale. Each replaced character gives its own underscore: "abc (d)" becomes "abc__d_".
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        std::fputc(space || c == '"' || c == '(' || c == ')' ? '_' : c, out);
    }
}

// The printed number counts from the first id of its group, so REGION_CPU1 + 2 gives "cpu3". This
// needs the ids of a group to be consecutive; an id outside the groups is printed raw in hex.
static void write_region_text(FILE *out, u32 id) {
    if (id >= REGION_CPU1 && id <= REGION_CPU8)
        std::fprintf(out, " region cpu%u", id - REGION_CPU1 + 1);
    else if (id >= REGION_GFX1 && id <= REGION_GFX8)
        std::fprintf(out, " region gfx%u", id - REGION_GFX1 + 1);
    else if (id == REGION_PROMS)
        std::fputs(" region proms", out);
    else if (id >= REGION_SOUND1 && id <= REGION_SOUND8)
        std::fprintf(out, " region sound%u", id - REGION_SOUND1 + 1);
    else if (id >= REGION_USER1 && id <= REGION_USER8)
        std::fprintf(out, " region user%u", id - REGION_USER1 + 1);
    else
        std::fprintf(out, " region 0x%x", id);
}

// The flags are compared as a whole, not bit by bit: a region with ROMREGION_DISPOSE and one more
// bit set falls through to the hex form. No flags at all write nothing.
static void write_region_flags(FILE *out, u32 flags) {
    if (flags == 0) return;
    if (flags == ROMREGION_DISPOSE)
        std::fputs(" flags dispose", out);
    else if (flags == ROMREGION_SOUNDONLY)
        std::fputs(" flags soundonly", out);
    else
        std::fprintf(out, " flags 0x%x", flags);
}

// Walks the regions and, within each, the file entries, and writes one line per file. Continue,
// reload, fill and copy entries get no line of their own. A game without a ROM list leaves out the
// "romof" line too.
void listing_write_roms(FILE *out, const DriverEntry *game) {
    if (game->roms == nullptr) return;
    if (has_real_parent(game)) std::fprintf(out, "\tromof %s\n", game->parent->name);
    for (const RomModule *region = romlist_region_begin(game); region; region = romlist_region_advance(region)) {
        for (const RomModule *file = romlist_file_begin(region); file; file = romlist_file_advance(file)) {
            // The sum over the file's chunks, so a file that is loaded in several pieces is listed
            // with its full size.
            const u32 size = romlist_file_length(file);
            const u32 crc = file->crc;
            // The merge name: the parent's first file of the same CRC, or a later one that also
            // has this file's name, spelt the same (a name in other case is another name).
            const char *merge = nullptr;
            // A CRC of 0 marks a file without a known good dump. Two such files would compare
            // equal without having the same contents, so no merge name is sought for them.
            if (crc != 0 && game->parent != nullptr) {
                // Say the parent has "a.bin" and then "b.bin" with the same CRC. For this game's
                // "b.bin" the search first takes "a.bin" and then replaces it with "b.bin"; for a
                // file "c.bin" it stays at "a.bin".
                for (const RomModule *pr = romlist_region_begin(game->parent); pr; pr = romlist_region_advance(pr))
                    for (const RomModule *pf = romlist_file_begin(pr); pf; pf = romlist_file_advance(pf))
                        if (pf->crc == crc && (merge == nullptr || std::strcmp(pf->name, file->name) == 0))
                            merge = pf->name;
            }
            std::fputs("\trom (", out);
            if (file->name[0]) std::fprintf(out, " name %s", file->name);
            if (merge) std::fprintf(out, " merge %s", merge);
            std::fprintf(out, " size %u", size);
            std::fprintf(out, " crc %08x", crc);
            // A region header uses the same struct as a file entry: its crc field holds the region
            // id and its offset field the region flags.
            write_region_text(out, region->crc);
            write_region_flags(out, region->offset);
            std::fprintf(out, " offs %x", file->offset);
            std::fputs(" )\n", out);
        }
    }
}

// CPUs come first, then sound chips, each in slot order. A game without a machine configuration
// writes nothing here.
void listing_write_chips(FILE *out, const DriverEntry *game) {
    const MachineConfig *config = game->config;
    if (config == nullptr) return;
    for (int i = 0; i < MAX_CPU; i++) {
        const CpuConfig &cpu = config->cpus[i];
        // An empty slot is passed over and does not end the list, so a CPU behind a gap is still
        // written.
        if (cpu.cpu_type == 0) continue;
        std::fputs("\tchip (", out);
        std::fputs(cpu.cpu_type & CPU_FLAG_AUDIO ? " type cpu flags audio" : " type cpu", out);
        std::fputs(" name ", out);
        write_chip_name(out, core_name(cpu.cpu_type));
        std::fprintf(out, " clock %d", cpu.clock);
        std::fputs(" )\n", out);
    }
    for (int i = 0; i < MAX_SOUND; i++) {
        const SoundConfig *sound = &config->sound_chips[i];
        if (sound->sound_type == 0) continue;
        // One slot can stand for several chips: a count of 2 writes two equal lines. A count below
        // 1 is raised to 1, so a slot in use always gets a line.
        int chips = sound_entry_chip_count(sound);
        if (chips < 1) chips = 1;
        for (int n = 0; n < chips; n++) {
            std::fputs("\tchip ( type audio name ", out);
            write_chip_name(out, sound_entry_name(sound));
            const int clock = sound_entry_clock(sound);
            // A clock of 0 is left out for sound chips, whereas the CPU lines above print the
            // clock whatever it is.
            if (clock != 0) std::fprintf(out, " clock %d", clock);
            std::fputs(" )\n", out);
        }
    }
}

void listing_write_video(FILE *out, const DriverEntry *game) {
    const MachineConfig *config = game->config;
    if (config == nullptr) return;
    const bool vector = config->video_flags & VF_VECTOR;
    // The orientation comes from the game's own flags and not from the running machine, since the
    // listing describes games that are not being run.
    const bool vertical = game->flags & ORIENT_SWAP_XY;
    std::fputs("\tvideo (", out);
    std::fputs(vector ? " screen vector" : " screen raster", out);
    std::fputs(vertical ? " orientation vertical" : " orientation horizontal", out);
    if (!vector) {
        const ClipRect &area = config->initial_visible_area;
        // Both limits belong to the area, hence the + 1. An area of 0..255 by 16..239 is 256 by
        // 224; a vertical game swaps the two and prints "x 224 y 256". Vector games get no size.
        int x = area.max_x - area.min_x + 1;
        int y = area.max_y - area.min_y + 1;
        if (vertical) std::swap(x, y);
        std::fprintf(out, " x %d y %d", x, y);
    }
    std::fprintf(out, " colors %u", config->total_colors);
    // The frame rate as "%f" would write it in the "C" locale, whatever locale is in force.
    char rate[64];
    // to_chars writes no terminator, so one byte is held back for the zero that is stored below. A
    // rate of 60 gives "60.000000"; if the conversion fails, the zero goes to the start and the
    // text is empty.
    std::to_chars_result r = std::to_chars(rate, rate + sizeof rate - 1, double(config->frame_rate),
                                           std::chars_format::fixed, 6);
    *(r.ec == std::errc() ? r.ptr : rate) = '\0';
    std::fprintf(out, " freq %s", rate);
    std::fputs(" )\n", out);
}

// A CPU flagged as audio counts as sound even when no sound chip is configured. The stereo flag
// matters only once some sound source has been found.
static void listing_write_sound(FILE *out, const DriverEntry *game) {
    const MachineConfig *config = game->config;
    bool sound = false;
    if (config) {
        for (int i = 0; i < MAX_SOUND; i++)
            if (config->sound_chips[i].sound_type != 0) sound = true;
        for (int i = 0; i < MAX_CPU; i++)
            if (config->cpus[i].cpu_type & CPU_FLAG_AUDIO) sound = true;
    }
    std::fputs("\tsound (", out);
    // config may be null here, but then sound is still false, so the branch that reads sound_flags
    // is not reached.
    if (!sound)
        std::fputs(" channels 0", out);
    else
        std::fputs(config->sound_flags & SF_STEREO ? " channels 2" : " channels 1", out);
    std::fputs(" )\n", out);
}

// A single pass over the template collects the highest numbers and the flags, and the line is
// written afterwards. The order of the rows therefore does not affect the order of the keys.
void listing_write_input(FILE *out, const DriverEntry *game) {
    // Stays 0 only if the template is null or has nothing but extension rows before its end; any
    // other row counts for at least player 1, as its player bits start from 0.
    int players = 0;
    const char *control = nullptr;
    int buttons = 0, coins = 0;
    bool service = false, tilt = false;
    for (const InputPortTemplate *row = game->input_template; row && (row->type & PORT_TYPE_MASK) != IPT_END; row++) {
        const u32 type = row->type & PORT_TYPE_MASK;
        // Extension rows hold a key delta, not a player, in the player bits.
        if (type != PORT_EXTENSION) {
            // Player bits of 0x20000 shift down to 2, which is player 3.
            const int player = int((row->type & PORT_PLAYER_MASK) >> PORT_PLAYER_SHIFT) + 1;
            if (player > players) players = player;
        }
        const bool four_way = row->type & PORT_FOUR_WAY;
        // Each matching row overwrites the control, so the last one wins: a joystick row followed
        // by a dial row is listed as "dial".
        if (type >= PORT_JOYSTICK_FIRST && type <= PORT_JOYSTICK_LAST)
            control = four_way ? "joy4way" : "joy8way";
        else if (type >= PORT_DOUBLE_JOYSTICK_FIRST && type <= PORT_DOUBLE_JOYSTICK_LAST)
            control = four_way ? "doublejoy4way" : "doublejoy8way";
        else if (type == PORT_PADDLE)
            control = "paddle";
        else if (type == PORT_DIAL)
            control = "dial";
        else if (type == PORT_TRACKBALL_X || type == PORT_TRACKBALL_Y)
            control = "trackball";
        else if (type == PORT_AD_STICK_X || type == PORT_AD_STICK_Y)
            control = "stick";
        // Kinds 15 to 22 are buttons 1 to 8, so kind 17 gives 17 - 14 = 3. The highest number is
        // kept, not a count of rows: a template with button 3 alone still says 3. Coins work
        // alike, with 40 - 39 = 1 for the first.
        if (type >= PORT_BUTTON_FIRST && type <= PORT_BUTTON_LAST && int(type - 14) > buttons) buttons = int(type - 14);
        if (type >= PORT_COIN_FIRST && type <= PORT_COIN_LAST && int(type - 39) > coins) coins = int(type - 39);
        if (type == PORT_SERVICE) service = true;
        if (type == PORT_TILT) tilt = true;
    }
    // The number of players is written even when it is 0; the other keys appear only if something
    // was found for them.
    std::fprintf(out, "\tinput ( players %d", players);
    if (control) std::fprintf(out, " control %s", control);
    if (buttons) std::fprintf(out, " buttons %d", buttons);
    if (coins) std::fprintf(out, " coins %d", coins);
    if (service) std::fputs(" service yes", out);
    if (tilt) std::fputs(" tilt yes", out);
    std::fputs(" )\n", out);
}

// A switch is a name row followed directly by its setting rows. The first row of any other kind
// closes the switch, so settings placed after such a row are not listed.
void listing_write_dipswitches(FILE *out, const DriverEntry *game) {
    for (const InputPortTemplate *row = game->input_template; row && (row->type & PORT_TYPE_MASK) != IPT_END; row++) {
        if ((row->type & PORT_TYPE_MASK) != PORT_DIPSWITCH_NAME) continue;
        std::fputs("\tdipswitch ( name ", out);
        listing_write_quoted(out, row_text(row->name));
        const char *default_name = nullptr;
        bool have_default = false;
        const InputPortTemplate *setting = row + 1;
        for (; (setting->type & PORT_TYPE_MASK) == PORT_DIPSWITCH_SETTING; setting++) {
            std::fputs(" entry ", out);
            listing_write_quoted(out, row_text(setting->name));
            // The name row's default_value holds the value of the chosen setting. If several
            // settings share that value, the last of them is named as the default.
            if (setting->default_value == row->default_value) {
                default_name = row_text(setting->name);
                // Kept apart from the name because row_text can give null for a setting that does
                // match; the line then still gets its default, as "".
                have_default = true;
            }
        }
        if (have_default) {
            std::fputs(" default ", out);
            listing_write_quoted(out, default_name);
        }
        std::fputs(" )\n", out);
        // setting stands on the first row that is not part of this switch. Stepping back one lets
        // the loop's row++ land on it, so neither a following name row nor the end row is jumped
        // over. Without settings this leaves row where it was.
        row = setting - 1;
    }
}

void listing_write_driver_status(FILE *out, const DriverEntry *game) {
    const u32 f = game->flags;
    std::fputs("\tdriver (", out);
    std::fputs(f & DF_NOT_WORKING ? " status preliminary" : " status good", out);
    // The worse state is tested first, here and for sound: a game with both DF_WRONG_COLORS and
    // DF_IMPERFECT_COLORS is listed as preliminary.
    std::fputs(f & DF_WRONG_COLORS ? " color preliminary" : f & DF_IMPERFECT_COLORS ? " color imperfect" : " color good",
               out);
    std::fputs(f & DF_NO_SOUND ? " sound preliminary" : f & DF_IMPERFECT_SOUND ? " sound imperfect" : " sound good",
               out);
    std::fputs(f & DF_NEEDS_16BIT ? " colordeep 16" : " colordeep 8", out);
    std::fputs(" )\n", out);
}

static bool digits_only(const char *text) {
    for (const char *p = text; *p; p++)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// Writes the parts in the fixed order of the format. Texts that may hold blanks or quotes go
// through listing_write_quoted, while the game's name is written bare and has to be a single word.
void listing_write_game(FILE *out, const DriverEntry *game) {
    std::fputs("game (\n", out);
    std::fprintf(out, "\tname %s\n", game->name ? game->name : "");
    if (game->description) {
        std::fputs("\tdescription ", out);
        listing_write_quoted(out, game->description);
        std::fputs("\n", out);
    }
    if (game->year && digits_only(game->year)) std::fprintf(out, "\tyear %s\n", game->year);
    if (game->manufacturer) {
        std::fputs("\tmanufacturer ", out);
        listing_write_quoted(out, game->manufacturer);
        std::fputs("\n", out);
    }
    // Static, so 16 KB stay off the stack. Every game reuses the buffer, which means the text must
    // be written out before the next call and two listings cannot run at once.
    static char history[HISTORY_BUFFER_SIZE];
    if (datafile_load_game_text(game, history, HISTORY_BUFFER_SIZE) == 0) {
        std::fputs("\thistory ", out);
        listing_write_quoted(out, history);
        std::fputs("\n", out);
    }
    if (has_real_parent(game)) std::fprintf(out, "\tcloneof %s\n", game->parent->name);
    listing_write_roms(out, game);
    listing_write_chips(out, game);
    listing_write_video(out, game);
    listing_write_sound(out, game);
    listing_write_input(out, game);
    listing_write_dipswitches(out, game);
    listing_write_driver_status(out, game);
    std::fputs(")\n\n", out);
}

namespace {
struct ResourceFile {
    const char *name;
    int size;
    u32 crc;
};
// Entries of files that are not given in the table are zeroed by the initializer, which supplies
// the null name at the end.
struct Resource {
    const char *name;
    const char *description;
    ResourceFile files[8];   // ended by a null name
};
const Resource resources[] = {
    {"sysa", "System A BIOS",
     {{"sysa-main.rom", 131072, 0x5a1c0e37}, {"sysa-snd.rom", 131072, 0x0b7d44e2}, {"sysa-fix.rom", 131072, 0xc3e8a951}}},
    {"sysb", "System B BIOS",
     {{"sysb-c.8t", 16384, 0x8e21f4d0},
      {"sysb-c.8p", 8192, 0x17a9c3b5},
      {"sysb-c.8m", 8192, 0xe0d45a6c},
      {"sysb-c.8k", 8192, 0x4b3f9e18},
      {"sysb.6f", 256, 0x92c6b0d7},
      {"sysb.6e", 256, 0x3d58e1a4},
      {"sysb.6d", 256, 0xa71f2c69}}},
    {"sysc", "System C BIOS", {{"sysc-5b.bin", 2048, 0x6c0b9f31}, {"sysc-10h.bin", 2048, 0xd9e4273a}}},
    {"sysd", "System D Cassette",
     {{"sysd.cpu", 4096, 0x1f8a6d52},
      {"sysd.snd", 2048, 0xb24c09e7},
      {"sysd8041.bin", 1024, 0x7e93d1a8},
      {"sysd.3m", 32, 0x05c7b4f6},
      {"sysd.10d", 32, 0xe8a2603d},
      {"sysd.j3", 32, 0x49d1c5bb}}},
};
}  // namespace

// Both a null list and a null entry stop the first loop; the resource blocks are written in either
// case.
void listing_write_all(FILE *out, const DriverEntry *const *games) {
    for (int i = 0; games && games[i]; i++) listing_write_game(out, games[i]);
    for (const Resource &r : resources) {
        std::fputs("resource (\n", out);
        std::fprintf(out, "\tname %s\n", r.name);
        // These descriptions are not escaped, so a quote or backslash must not be put into the
        // table as it stands.
        std::fprintf(out, "\tdescription \"%s\"\n", r.description);
        for (const ResourceFile &f : r.files) {
            // The loop is bounded by the array as well, so a resource that used all eight places
            // would need no null entry.
            if (f.name == nullptr) break;
            std::fprintf(out, "\trom ( name %s size %d crc %08x )\n", f.name, f.size, f.crc);
        }
        std::fputs(")\n\n", out);
    }
}
