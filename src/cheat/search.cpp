// The memory search: candidate bytes of one CPU's RAM narrowed step by step by how their values
// changed, with the start, continue and results pages, the one-step undo and the cheats made
// from candidates.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cheat/internal.h"
#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "romset/hiscore.h"
#include "input/input.h"
#include "core/memory.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"
#include "core/run.h"

// Narrows a CPU's writable memory down to the bytes that behave like a wanted value. Starting a
// search builds five tables with identical regions, samples memory into two of them and marks each
// byte as a candidate. Each later step reads memory again, compares it with the previous sample,
// clears the masks that do not fit and samples afresh. The previous sample and the masks are
// copied before a step, which gives one level of undo. Surviving candidates are listed on the
// results page and can be turned into cheats or watches.
SearchTable search_values_start;
SearchTable search_values_previous;
// One mask byte per memory byte: zero means ruled out, anything else is still a candidate. A
// search starts with 0xFF because the Status step tracks the eight bits separately.
SearchTable search_candidates;
SearchTable search_values_backup;
SearchTable search_candidates_backup;
// The energy mode, 0 to 6, indexes energy_names; status mode 0 keeps unchanged bits and a positive
// one keeps changed bits.
int search_cpu, search_value, search_delta, search_energy_mode, search_status_mode;
// 0: no search started; 1: started, no step yet; 2: the last step was undone; 3: a step was made
// and can be undone. search_restore uses it as a message index.
int search_state;
int search_out_of_memory;

namespace {

constexpr int ROWS = 6;
// Limits the rows listed on the results page. Candidates beyond it stay in the tables and still
// take part in later steps.
constexpr int RESULT_ROWS_MAX = 500;
const char *const energy_names[] = {"E", "L", "G", "LE", "GE", "NE", "FE"};
const char *const status_names[] = {"E", "NE"};

// search_regions_build adds each region to all of these together, so region k and offset i mean
// the same address in every table. narrow, find_candidate and the results page index across tables
// on that basis.
SearchTable *const all_tables[] = {&search_values_start, &search_values_previous, &search_candidates,
                                   &search_values_backup, &search_candidates_backup};

void free_all_tables() {
    for (SearchTable *t : all_tables)
        search_table_free(*t);
}

// The CPU's memory write map, or null when the machine has no such CPU.
const MemoryWriteEntry *write_map_of(int cpu) {
    // A null result makes search_regions_build find no regions, which leaves the tables empty.
    if (!Machine || !Machine->config || cpu < 0 || cpu >= cpu_count() || cpu >= MAX_CPU)
        return nullptr;
    return Machine->config->cpus[cpu].write_map;
}

// Plain RAM and the first eight banks are searched; ROM, handlers and the other banks are not.
bool searchable(const MemoryWriteEntry &row) {
    const uintptr_t handler = map_handler_value(row.handler);
    return handler == HANDLER_RAM || (handler >= HANDLER_BANK1 && handler <= HANDLER_BANK8);
}

// Reads every byte of every region into the table's buffers.
void snapshot(SearchTable &table) {
    for (SearchRegion &r : table)
        for (std::size_t i = 0; i < r.buffer.size(); i++)
            r.buffer[i] = static_cast<u8>(cpu_space_read_byte(search_cpu, static_cast<int>(r.start + i)));
}

// Must run before the masks and the previous sample change, since it overwrites the only undo
// copy.
void save_backup() {
    search_values_backup = search_values_previous;
    search_candidates_backup = search_candidates;
}

// Says how many candidates are left; a single one becomes a cheat at once.
void report_count(int count) {
    if (count == 1) {
        search_candidate_to_cheat(0);
        ui_popup_text_seconds(1, "%s", ui_string_lookup(117));
    } else {
        ui_popup_text_seconds(1, "%s: %d", ui_string_lookup(110), count);
    }
}

// Finds the n-th candidate: its region and offset; false when there is none.
bool find_candidate(int n, std::size_t *region, std::size_t *offset) {
    // Candidates are counted in region order, then by offset, as the results page lists them, so a
    // row number there is also a valid n here. The count drops only on non-zero masks: with masks
    // 0, FF, 0, FF, n = 1 gives offset 3.
    if (n < 0)
        return false;
    for (std::size_t k = 0; k < search_candidates.size(); k++) {
        const std::vector<u8> &masks = search_candidates[k].buffer;
        for (std::size_t i = 0; i < masks.size(); i++)
            if (masks[i] && n-- == 0) {
                *region = k;
                *offset = i;
                return true;
            }
    }
    return false;
}

// Does a byte fit the step of `row` (1 Lives, 2 Timers, 3 Energy, 4 Status)? The Status step
// narrows the mask itself.
bool fits(int row, int now, int prev, u8 *mask) {
    switch (row) {
    case 1:
        // Accepts a counter that displays one more than it stores: for 3, bytes 3 and 2 both fit.
        // For 0, the second test compares with -1, which no byte equals.
        return now == search_value || now == search_value - 1;
    case 2:
        // The sum is widened because search_delta has no limit and could overflow an int. It does
        // not wrap at a byte: previous 0 with delta -1 matches nothing.
        return static_cast<long long>(now) == static_cast<long long>(prev) + search_delta;
    case 3:
        switch (search_energy_mode) {
        case 0: return now == prev;
        case 1: return now < prev;
        case 2: return now > prev;
        case 3: return now <= prev;
        case 4: return now >= prev;
        case 5: return now != prev;
        // Equal or exactly one less: after 5, both 5 and 4 fit.
        case 6: return now == prev || now + 1 == prev;
        default: return false;
        }
    case 4: {
        // Set bits mark what differs from the previous sample. From 04 to 05 this is 01, so a mask
        // of FF becomes FE when looking for equal bits and 01 when looking for changed ones. The
        // byte survives while at least one bit does, and the reduced mask carries over to the next
        // step.
        const u8 changed = static_cast<u8>(now ^ prev);
        *mask = search_status_mode == 0 ? static_cast<u8>(*mask & ~changed) : static_cast<u8>(*mask & changed);
        return *mask != 0;
    }
    default:
        return false;
    }
}

// Rules out the candidates that do not fit `row`; returns how many are left.
int narrow(int row) {
    int count = 0;
    for (std::size_t k = 0; k < search_candidates.size(); k++) {
        SearchRegion &masks = search_candidates[k];
        const std::vector<u8> &prev = search_values_previous[k].buffer;
        for (std::size_t i = 0; i < masks.buffer.size(); i++) {
            u8 &mask = masks.buffer[i];
            if (!mask)
                continue;
            const int now = cpu_space_read_byte(search_cpu, static_cast<int>(masks.start + i));
            if (!fits(row, now, prev[i], &mask))
                mask = 0;
            if (mask)
                count++;
        }
    }
    return count;
}

std::vector<std::string> search_row_labels() {
    static const int labels[ROWS] = {13, 105, 106, 107, 108, 5};
    std::vector<std::string> items;
    for (int label : labels)
        items.push_back(ui_string_lookup(label));
    return items;
}

std::string value_text(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2X (%d)", value, value);
    return text;
}

}  // namespace

// Clearing destroys the regions with their buffers; shrink_to_fit then asks for the table's own
// storage to be released too.
void search_table_free(SearchTable &table) {
    table.clear();
    table.shrink_to_fit();
}

void search_tables_start(void) {
    free_all_tables();
    search_state = 0;
    search_out_of_memory = 0;
}

void search_tables_stop(void) { free_all_tables(); }

// Rebuilds all tables with zeroed buffers, discarding any earlier search. The caller has to take
// the samples and set the masks. Returns 1 when memory ran out, with all tables empty, else 0.
int search_regions_build(int cpu) {
    free_all_tables();
    search_out_of_memory = 0;
    const MemoryWriteEntry *map = write_map_of(cpu);
    const u64 mask = cpu_slot_address_mask(cpu);
    for (const MemoryWriteEntry *row = map; row; row++) {
        // Marker rows carry no address range; one whose end is 0 closes the map, and the loop has
        // no other end test for a valid map.
        if (row->start == MAP_MARKER) {
            if (row->end == 0)
                break;
            continue;   // a marker row
        }
        if (!searchable(*row) || row->end < row->start || row->end > mask)
            continue;
        if (static_cast<int>(search_candidates.size()) >= SEARCH_REGION_MAX)
            break;
        // Both ends are inclusive, so C000 to CFFF gives 1000 hex bytes. Widening first keeps the
        // + 1 from wrapping on a range that fills 32 bits.
        const u64 size = static_cast<u64>(row->end) - row->start + 1;
        try {
            for (SearchTable *t : all_tables) {
                SearchRegion region;
                region.start = row->start;
                region.end = row->end;
                region.buffer.assign(static_cast<std::size_t>(size), 0);
                t->push_back(std::move(region));
            }
        } catch (const std::bad_alloc &) {
            search_out_of_memory = 1;
            break;
        }
    }
    // A failure can strike after only some tables received the region, which would break their
    // matching indexes, so everything is dropped.
    if (search_out_of_memory)
        free_all_tables();
    return search_out_of_memory;
}

int search_start_page(PixelBitmap *bitmap, int state) {
    int s = cheat_page_row(state, ROWS);
    const std::vector<std::string> items = search_row_labels();
    std::vector<std::string> values(ROWS);
    values[0] = std::to_string(search_cpu);
    values[1] = value_text(search_value);
    cheat_menu_draw_rows(bitmap, items, &values, s, false);

    cheat_page_step_row(s, ROWS);
    for (int direction : {-1, +1}) {
        if (!ui_key_down_repeat(direction < 0 ? IPT_UI_LEFT : IPT_UI_RIGHT, 1))
            continue;
        // Left and Right change only the CPU and the value on this page. Adding 256 before the
        // remainder keeps it positive, so stepping down from 0 gives 255.
        if (s == 0)
            search_cpu = cheat_cpu_step(search_cpu, direction);
        else if (s == 1)
            search_value = (search_value + direction + 256) % 256;
    }
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == ROWS - 1) {
            screen_full_refresh();
            return 0;
        }
        // Each row from Lives to Status starts a new search, but only Lives filters at once, as it
        // needs no earlier sample. The others keep every byte as a candidate and wait for the
        // continue page.
        if (s >= 1) {
            search_regions_build(search_cpu);
            snapshot(search_values_start);
            snapshot(search_values_previous);
            for (SearchRegion &r : search_candidates)
                r.buffer.assign(r.buffer.size(), 0xFF);
            if (s == 1)
                report_count(narrow(1));
            else
                ui_popup_text_seconds(1, "%s", ui_string_lookup(116));
            // Taken after the first filter, so the backup matches the set the search starts from.
            // State 1 keeps search_restore from copying it back.
            save_backup();
            search_state = 1;
        }
    }
    return cheat_page_leave_keys(s + 1);
}

int search_continue_page(PixelBitmap *bitmap, int state) {
    int s = cheat_page_row(state, ROWS);
    const std::vector<std::string> items = search_row_labels();
    std::vector<std::string> values(ROWS);
    char delta[24];
    std::snprintf(delta, sizeof delta, "%+d", search_delta);
    values[0] = std::to_string(search_cpu);
    values[1] = value_text(search_value);
    values[2] = delta;
    values[3] = energy_names[search_energy_mode >= 0 && search_energy_mode <= 6 ? search_energy_mode : 0];
    values[4] = status_names[search_status_mode > 0 ? 1 : 0];
    cheat_menu_draw_rows(bitmap, items, &values, s, false);

    cheat_page_step_row(s, ROWS);
    if (ui_key_down_repeat(IPT_UI_LEFT, 1)) {
        // Adding 255 modulo 256 is a step down by one that wraps from 0 to 255. The energy mode
        // wraps as well, while the status mode stops at either end.
        if (s == 1)
            search_value = (search_value + 255) % 256;
        else if (s == 2)
            search_delta--;
        else if (s == 3)
            search_energy_mode = search_energy_mode <= 0 ? 6 : search_energy_mode - 1;
        else if (s == 4 && search_status_mode > 0)
            search_status_mode = 0;
    }
    if (ui_key_down_repeat(IPT_UI_RIGHT, 1)) {
        if (s == 1)
            search_value = (search_value + 1) % 256;
        else if (s == 2)
            search_delta++;
        else if (s == 3)
            search_energy_mode = search_energy_mode >= 6 ? 0 : search_energy_mode + 1;
        else if (s == 4 && search_status_mode <= 0)
            search_status_mode = 1;
    }
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        if (s == ROWS - 1) {
            screen_full_refresh();
            return 0;
        }
        if (s >= 1)
            report_count(search_step(s));
    }
    return cheat_page_leave_keys(s + 1);
}

// Rebuilds the list from the masks on each call, so a removed candidate disappears on the next
// one. The value beside an address is the one sampled when the search started, not the current
// one.
int search_results_page(PixelBitmap *bitmap, int state) {
    struct Row {
        u32 address;
        std::size_t region, offset;
    };
    std::vector<Row> found;
    for (std::size_t k = 0; k < search_candidates.size() && found.size() < RESULT_ROWS_MAX; k++) {
        const SearchRegion &r = search_candidates[k];
        for (std::size_t i = 0; i < r.buffer.size() && found.size() < RESULT_ROWS_MAX; i++)
            if (r.buffer[i])
                found.push_back(Row{static_cast<u32>(r.start + i), k, i});
    }
    const int rows = static_cast<int>(found.size()) + 1;
    int s = cheat_page_row(state, rows);

    // Pads addresses to one hex digit per four whole address bits, from four digits up to eight: a
    // 20-bit CPU shows five. Other widths are printed unpadded.
    const int bits = cpu_slot_address_bits(search_cpu);
    const char *address_format = bits >= 16 && bits <= 19   ? "%04X"
                                 : bits >= 20 && bits <= 23 ? "%05X"
                                 : bits >= 24 && bits <= 27 ? "%06X"
                                 : bits >= 28 && bits <= 31 ? "%07X"
                                 : bits >= 32 && bits <= 35 ? "%08X"
                                                            : "%X";
    std::vector<std::string> items;
    for (const Row &row : found) {
        char text[32];
        std::snprintf(text, sizeof text, address_format, row.address);
        char value[8];
        std::snprintf(value, sizeof value, " = %02X", search_values_start[row.region].buffer[row.offset]);
        items.push_back(std::string(text) + value);
    }
    items.push_back(ui_string_lookup(5));
    cheat_menu_draw_rows(bitmap, items, nullptr, s, false);

    cheat_page_step_row(s, rows);
    // Evaluated after the cursor has moved; the last row is the return item and has no entry in
    // found, so the actions below must not index with it.
    const bool on_result = s < rows - 1;
    if (on_result && ui_key_newly_down(IPT_UI_WATCH_VALUE))
        watch_add(-1, search_cpu, found[static_cast<std::size_t>(s)].address);
    if (on_result && ui_key_newly_down(IPT_UI_ADD_CHEAT))
        search_candidate_to_cheat(s);
    if (on_result && ui_key_down_repeat(IPT_UI_DELETE_CHEAT, 6)) {
        const u32 address = found[static_cast<std::size_t>(s)].address;
        for (SearchRegion &r : search_candidates)
            if (address >= r.start && address <= r.end) {
                // Clearing the mask rules the byte out for later steps too. No backup is taken
                // here, so undoing an earlier step brings the byte back if it was a candidate
                // before that step.
                r.buffer[address - r.start] = 0;
                break;
            }
    }
    if (ui_key_newly_down(IPT_UI_SELECT)) {
        screen_full_refresh();
        if (!on_result)
            return 0;
    }
    return cheat_page_leave_keys(s + 1);
}

// The order matters: the backup has to precede the narrowing, and the new sample has to follow it,
// or each byte would be compared with a value just read.
int search_step(int row) {
    save_backup();
    const int count = narrow(row);
    snapshot(search_values_previous);
    search_state = 3;
    return count;
}

void search_restore(void) {
    static const int messages[4] = {111, 112, 113, 114};
    const int state = search_state >= 0 && search_state <= 3 ? search_state : 0;
    ui_popup_text_seconds(1, "%s", ui_string_lookup(messages[state]));
    // Only a completed step can be undone. Moving to state 2 makes a second undo show a message
    // and change nothing until another step is made.
    if (state == 3) {
        search_values_previous = search_values_backup;
        search_candidates = search_candidates_backup;
        search_state = 2;
    }
}

// The cheat gets the byte's value from the start of the search, even if memory has changed since.
// An n without a candidate does nothing.
void search_candidate_to_cheat(int n) {
    std::size_t region = 0, offset = 0;
    if (!find_candidate(n, &region, &offset))
        return;
    cheat_add_from_search(static_cast<u32>(search_candidates[region].start + offset),
                          search_values_start[region].buffer[offset], search_cpu);
}

void cheat_add_from_search(u32 address, int value, int cpu) {
    if (cheat_count >= CHEAT_LIST_MAX)
        return;
    // Inserting at cheat_count appends, so the new cheat is the last one and already owns the
    // single zeroed entry filled in below.
    cheat_insert(cheat_count);
    Cheat &cheat = cheat_list[cheat_count - 1];
    char name[48];
    // Address C012 on CPU 0 with value 3 gives "0000C012 (0) = 03".
    std::snprintf(name, sizeof name, "%.8X (%d) = %.2X", address, cpu, value & 0xFF);
    cheat.name = name;
    CheatEntry &entry = cheat.entries[0];
    entry.cpu = cpu;
    entry.address = address;
    entry.data = static_cast<u8>(value);
    entry.code = 0;
}
