// The cheat engine's data model, shared by the cheat list, the per-frame application, the cheat
// menus, the editor, the memory search and the watches.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

struct PixelBitmap;

// The list holds at most this many cheats.
enum { CHEAT_LIST_MAX = 200 };

// Cheat flags. Bits 1 to 5 are the mode bits, derived from the code set last on any entry.
enum : u8 {
    CHEAT_FLAG_ACTIVE = 0x01,
    CHEAT_FLAG_WATCH = 0x02,         // code 998
    CHEAT_FLAG_COMMENT = 0x04,       // code 999
    CHEAT_FLAG_VALUE_CHOICE = 0x08,  // codes 60-62, 70-72
    CHEAT_FLAG_VALUE_BCD = 0x10,     // codes 63-65, 73-75
    CHEAT_FLAG_ONE_SHOT = 0x20,      // codes 1, 21, 41, 60-75
    CHEAT_MODE_BITS = 0x3E,
};

// Entry state bits.
enum : u8 {
    CHEAT_ENTRY_DONE = 0x01,        // a one-shot entry has acted
    CHEAT_ENTRY_ARMED = 0x02,       // a two-phase code has taken its first step
    CHEAT_ENTRY_BIT_OP = 0x04,      // codes 20-24, 40-44
    CHEAT_ENTRY_BYTE_WRITE = 0x08,  // codes 0-11, 60-75
    CHEAT_ENTRY_CLASS_BITS = 0x0C,
};

// One memory patch of a cheat.
struct CheatEntry {
    int cpu = 0;          // 0 .. cpu_count() - 1
    u32 address = 0;      // kept masked with cpu_slot_address_mask(cpu)
    u8 data = 0;          // the value written, or the bit mask of the bit operations
    u8 saved = 0;         // byte sampled by codes 8-11 and 60-65
    int code = 0;
    u8 state = 0;         // CHEAT_ENTRY_*
    u8 minimum = 0;       // value choice range
    u8 maximum = 0;
    int delay = 0;        // frames between the actions of the repeating codes
    int countdown = 0;    // frames still to wait
};

// A named group of entries; always at least one entry.
struct Cheat {
    std::string name;
    std::string description;  // "" when there is none
    u8 flags = 0;             // CHEAT_FLAG_*
    std::vector<CheatEntry> entries;

    // Number of entries minus 1.
    int last_entry() const { return int(entries.size()) - 1; }
};

extern Cheat cheat_list[CHEAT_LIST_MAX];
extern int cheat_count;
extern int cheats_active_count;  // cheats whose active bit is set
extern int cheats_enabled;       // master switch of the per-frame application; 1 after start

// Codes the editor steps through: 0-11, 20, 21, 40, 41, 60-65, 70-75, 998, 999, ended by -1.
extern const int valid_cheat_codes[];

// ---- the cheat list ------------------------------------------------------------------------
// Empties the list and loads every file of the cheat_file option (";"-separated, empty names
// skipped); the first non-empty name becomes the save file.
void cheat_files_load_all(void);
// Appends the file's cheats for the running game (append 0 empties the list first).
void cheat_file_load(int append, const char *name);
// Appends cheat `index`'s lines to the save file; nothing when it cannot be opened.
void cheat_save(int index);
// The file cheat_save appends to ("" when the option names none).
const std::string &cheat_save_file_name(void);
// A new inactive cheat named "(none)" with one zeroed entry at `position` (clamped to the end);
// nothing when the list is full.
void cheat_insert(int position);
// Removes a cheat (index clamped to the last one); the list must not be empty. Watches owned
// by later cheats follow their cheat; those of the deleted one become hand-made (owner -1).
void cheat_delete(int index);
// Inserts a zeroed entry before entry `position` (clamped to last entry + 1: appends).
void cheat_entry_insert(int cheat_index, int position);
// Removes an entry (position clamped to the last one); never the only one.
void cheat_entry_delete(int cheat_index, int position);
// Stores the code and derives the entry's class, range, delay and the cheat's mode bits.
void cheat_entry_set_code(CheatEntry *entry, int code, int cheat_index);

// ---- application ---------------------------------------------------------------------------
// on 1: activates the cheat unless one of its entries conflicts with an active cheat (a pop-up
// names that cheat); on 0: deactivates it and clears the watches it owns (to owner -1).
void cheat_set_active(int cheat_index, int on);

// ---- cheat menus (page protocol of the configuration menu) ---------------------------------
int cheat_top_menu(PixelBitmap *bitmap, int state);
int cheat_list_page(PixelBitmap *bitmap, int state);
int cheat_info_page(PixelBitmap *bitmap, int state, int cheat_index);
int cheat_value_page(PixelBitmap *bitmap, int state, int cheat_index);
int cheat_help_page(PixelBitmap *bitmap, int state);
// Back to the top menu with no page open and no value being chosen (engine start).
void cheat_menu_reset(void);
