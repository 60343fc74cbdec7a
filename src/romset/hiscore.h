// High-score saver: keeps a game's RAM high-score table between runs, as "hiscore.dat"
// describes it (per game: CPU, address, length and the values the game writes at the first
// and last byte of each range once its table is set up).
#pragma once
#include "core/types.h"

// One range of the table, a node of a list kept in file order.
struct HiscoreRange {
    int cpu;
    int address;
    int length;
    int start_value;
    int end_value;
    HiscoreRange *next;
};

// Builds the range list from "hiscore.dat" (empty when the file or the game's block is
// absent). Ranges that do not lie inside an existing CPU's address space are refused.
void hiscore_read_ranges(const char *name);
// Clears the loaded flag and plants the complement markers.
void hiscore_arm();
// Loads the scores once the game has set up its table (called once per frame).
void hiscore_poll();
// Saves the scores when they were loaded, then frees the list.
void hiscore_finish();
int hiscore_memory_ready();
void hiscore_file_load();
void hiscore_file_save();
// Frees every node and empties the list.
void hiscore_free_ranges();
// The current list (null when empty) and loaded flag, for diagnostics and tests.
const HiscoreRange *hiscore_ranges();
int hiscore_loaded();

// Byte access to a CPU's memory space through its memory map, from outside its slice.
void cpu_space_write_byte(int cpu, int address, int data);
int cpu_space_read_byte(int cpu, int address);
