// The cheat engine's tools: the memory search, the on-screen watches and the cheat editor, with
// the pages the cheat menu opens and the hooks the engine calls at start, stop, activation and
// delete. Pages follow the menu page protocol: called once per frame with a state of 1 or more
// (selection + 1), they return the next state, 0 to go back to their menu, -1 to close it.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

// The CPU after (direction +1) or before (-1) `cpu`, passing over an audio CPU while sound is
// off and wrapping at either end of the machine's CPU list.
int cheat_cpu_step(int cpu, int direction);

// The cells a menu row may take: the UI area's width in characters.
std::size_t cheat_row_limit(void);
// Cuts a row's label so that the row fits the menu box whole: the label, framed, and beside it
// its value (`with_value`) of `value_size` characters.
void cheat_row_cut_label(std::string &label, bool with_value, std::size_t value_size);
// The lines of `text` as drawn `columns` characters wide: each newline ends a line, a longer line
// is broken at its last space within reach (the space dropped), a longer word is cut.
std::vector<std::string> cheat_text_lines(const std::string &text, int columns);
// Draws a cheat page's menu: row labels, their values (null for none) and the selected row,
// flagged when asked; rows wider than the UI area are cut to fit.
void cheat_menu_draw_rows(PixelBitmap *bitmap, const std::vector<std::string> &items,
                          const std::vector<std::string> *values, int selected, bool flag_selected);

// The row a page's state selects (state - 1), or 0 when that is not one of its `rows`.
int cheat_page_row(int state, int rows);
// UI Down and UI Up as every cheat page takes them: `row` moves one row, wrapping at either end;
// true when either key fired this frame.
bool cheat_page_step_row(int &row, int rows);
// UI Cancel and Config Menu as every cheat page takes them: the screen is redrawn whole and the
// page returns 0 (back to its menu) or -1 (close the menu); `stay` when neither was pressed.
int cheat_page_leave_keys(int stay);
// A list page whose rows each open an editor page (`editor`, called with the row), while that
// editor is open (`editor_state` nonzero): runs it for `row` (a row at or past `edited_rows`
// has none and goes back at once) and returns the list page's next state.
int cheat_list_run_editor(PixelBitmap *bitmap, int &editor_state, int row, int edited_rows,
                          int (*editor)(PixelBitmap *bitmap, int state, int row));

// ---- memory search ----------------------------------------------------------------------------

// One block of searchable RAM and the byte kept for each of its addresses.
struct SearchRegion {
    u32 start = 0;
    u32 end = 0;                 // inclusive
    std::vector<u8> buffer;      // end - start + 1 bytes
};
// A search table: at most SEARCH_REGION_MAX regions; all five hold the same regions in order.
using SearchTable = std::vector<SearchRegion>;
constexpr int SEARCH_REGION_MAX = 63;

extern SearchTable search_values_start;       // values when the search started
extern SearchTable search_values_previous;    // values at the last step
extern SearchTable search_candidates;         // candidate masks (0 ruled out)
extern SearchTable search_values_backup;      // previous values before the last step
extern SearchTable search_candidates_backup;  // candidate masks before the last step
extern int search_cpu, search_value, search_delta, search_energy_mode, search_status_mode;
extern int search_state;          // 0 none, 1 started, 3 a step saved, 2 that step restored
extern int search_out_of_memory;

void search_table_free(SearchTable &table);
// The five tables start empty and search_state is 0 (engine start); stop frees their buffers.
void search_tables_start(void);
void search_tables_stop(void);
// Rebuilds the tables over the CPU's searchable RAM (its write map's plain-RAM and bank 1-8
// rows that lie inside its address space, at most SEARCH_REGION_MAX of them); returns nonzero
// when memory ran out (the search then has no region).
int search_regions_build(int cpu);
int search_start_page(PixelBitmap *bitmap, int state);
int search_continue_page(PixelBitmap *bitmap, int state);
int search_results_page(PixelBitmap *bitmap, int state);
// One step of the search in progress, as Select on the continue page's `row` makes it (1 Lives,
// 2 Timers, 3 Energy, 4 Status with the current settings): keeps a backup, rules out the bytes
// that do not fit and samples every byte again; returns the candidates left.
int search_step(int row);
// "Restore Previous Results": undoes the last search step once and says how it went.
void search_restore(void);
// Adds the n-th candidate (over all regions) as a cheat; nothing when there is none.
void search_candidate_to_cheat(int n);
// Appends an inactive code-0 cheat named "%.8X (%d) = %.2X" for one byte.
void cheat_add_from_search(u32 address, int value, int cpu);

// ---- watches ----------------------------------------------------------------------------------

constexpr int WATCH_COUNT = 20;

struct CheatWatch {
    int owner = -1;        // -1 made by hand or by a page, else the watch cheat that made it
    u32 address = 0;
    int cpu = 0;
    int byte_count = 0;    // 0 = off, else 1-16 bytes shown
    int label_type = 0;    // 0 none, 1 the address, 2 the label
    std::string label;
    int x = 0, y = 0;      // UI-area position of the text
};

extern CheatWatch watch_table[WATCH_COUNT];
extern int watches_in_use;   // some watch may be on
extern int watches_shown;    // the watch display is on (Shift + Toggle Cheat)

// Engine start: every watch off, owner -1, stacked down the left edge; engine stop frees labels.
void watch_table_start(void);
void watch_table_stop(void);
// Draws every watch that is on, inside the UI area: a text too wide for the room right of its
// position goes on in the lines below.
void watches_draw(PixelBitmap *bitmap);
// The first watch that is off, or -1.
int watch_find_free(void);
// Makes a one-byte watch with no label in the first free slot; returns its index or -1.
int watch_add(int owner, int cpu, u32 address);
// The text a watch shows (the bytes, then its label), read from memory now.
std::string watch_text(const CheatWatch &watch);
// A cheat was switched off: its watches are cleared and given back (owner -1).
void watches_release_owner(int cheat);
// A cheat was deleted from the list: its watches stay, owned by nobody (-1); owners above it
// move down one with the list.
void watches_cheat_deleted(int cheat);
int watch_list_page(PixelBitmap *bitmap, int state);
int watch_editor_page(PixelBitmap *bitmap, int state, int watch);

// ---- cheat editor -----------------------------------------------------------------------------

int cheat_edit_list_page(PixelBitmap *bitmap, int state);
int cheat_editor_page(PixelBitmap *bitmap, int state, int cheat);
