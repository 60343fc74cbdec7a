// ROM loader, memory regions and machine helpers.
#include "romset/romload.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/coreopts.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "input/input.h"
#include "oslayer/platform/ostime.h"
#include "video/png.h"
#include "video/tilemap.h"
#include "core/run.h"

// ---------------------------------------------------------------------------------------
// Memory regions

static MemoryRegion *region_slot(int number) {
    // Numbers below MAX_MEMORY_REGIONS are slot indexes; larger ones are region ids, looked up in
    // the slots' type field. An index gives its slot even when that holds no memory, while an id
    // that no slot carries gives null.
    if (!Machine || number < 0) return nullptr;
    if (number < MAX_MEMORY_REGIONS) return &Machine->regions[number];
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++)
        if (Machine->regions[i].type == u32(number)) return &Machine->regions[i];
    return nullptr;
}

// Null both for an unknown region and for a slot without memory, so callers can test the result
// alone.
u8 *get_region_base(int number) {
    MemoryRegion *r = region_slot(number);
    return r ? r->base : nullptr;
}

u32 get_region_length(int number) {
    MemoryRegion *r = region_slot(number);
    return r ? r->length : 0;
}

// Returns 0 on success and 1 on failure. An index replaces whatever its slot held; an id takes the
// first slot without memory and fails when all are in use. The new memory is not cleared here:
// romload_module sets its starting contents.
int alloc_region(int number, u32 length, u32 flags) {
    if (!Machine || number < 0) return 1;
    MemoryRegion *slot = nullptr;
    if (number < MAX_MEMORY_REGIONS) {
        slot = &Machine->regions[number];
        std::free(slot->base);
        // Cleared at once, so that a failing malloc below does not leave the slot pointing to
        // freed memory.
        slot->base = nullptr;
    } else {
        for (int i = 0; i < MAX_MEMORY_REGIONS && !slot; i++)
            if (!Machine->regions[i].base) slot = &Machine->regions[i];
        if (!slot) return 1;
    }
    // malloc(0) may return null, so an empty region asks for one byte; a null result then always
    // means failure. The recorded length stays 0.
    u8 *base = static_cast<u8 *>(std::malloc(length ? length : 1));
    if (!base) return 1;
    slot->base = base;
    slot->length = length;
    // Only a region asked for by id records its type, which is what region_slot searches for. A
    // slot addressed by index keeps the type and flags it has.
    if (number >= MAX_MEMORY_REGIONS) {
        slot->type = u32(number);
        slot->flags = flags;
    }
    return 0;
}

// The whole slot is reset and not just its pointer, so no old length or type is left for a later
// lookup. Pointers got earlier from get_region_base are dead afterwards.
void free_region(int number) {
    MemoryRegion *r = region_slot(number);
    if (!r) return;
    std::free(r->base);
    *r = MemoryRegion{};
}

void free_all_regions() {
    if (!Machine) return;
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) {
        // Slots without memory need no test, as free accepts null.
        std::free(Machine->regions[i].base);
        Machine->regions[i] = MemoryRegion{};
    }
}

// ---------------------------------------------------------------------------------------
// ROM-list iterators

const RomModule *romlist_region_begin(const DriverEntry *driver) { return driver ? driver->roms : nullptr; }

// Takes a region's header and gives the next header, or null at the end of the list. A header also
// ends the region before it, so the search has to start one entry further on or it would stop
// where it began.
const RomModule *romlist_region_advance(const RomModule *region) {
    if (!region) return nullptr;
    const RomModule *r = region + 1;
    while (!rom_is_region_end(r)) r++;
    return rom_is_end(r) ? nullptr : r;
}

// Passes over entries that are not files, such as continue, reload, fill and copy, and stops at
// the region's end. Iterating over files thus never runs into the next region.
static const RomModule *next_file_from(const RomModule *r) {
    while (!rom_is_region_end(r)) {
        if (rom_is_file(r)) return r;
        r++;
    }
    return nullptr;
}

const RomModule *romlist_file_begin(const RomModule *region) { return region ? next_file_from(region + 1) : nullptr; }
const RomModule *romlist_file_advance(const RomModule *file) { return file ? next_file_from(file + 1) : nullptr; }
const RomModule *romlist_chunk_begin(const RomModule *file) { return (file && rom_is_file(file)) ? file : nullptr; }
// The chunks of a file are its own entry and the continue entries directly behind it. A reload
// ends the chain, so data that is read a second time is not counted twice.
const RomModule *romlist_chunk_advance(const RomModule *chunk) {
    return (chunk && rom_is_continue(chunk + 1)) ? chunk + 1 : nullptr;
}

// A file entry of 0x4000 bytes with one continue of 0x4000 gives 0x8000. An entry that is not a
// file has no chunks and gives 0.
u32 romlist_file_length(const RomModule *file) {
    u32 length = 0;
    for (const RomModule *c = romlist_chunk_begin(file); c; c = romlist_chunk_advance(c))
        length += rom_decode_length(c->length_flags);
    return length;
}

void list_driver_roms(const RomModule *list, const char *name) {
    if (!list) return;
    std::printf("This is the list of the ROMs required for driver \"%s\".\nName              Size       Checksum\n", name);
    for (const RomModule *region = list; region; region = romlist_region_advance(region)) {
        // The iterator returns the start of the list without looking at it, so a list that does
        // not open with a region header is caught here.
        if (!rom_is_region(region)) break;
        for (const RomModule *f = romlist_file_begin(region); f; f = romlist_file_advance(f)) {
            // A CRC of 0 in the table means that no good dump is known, so there is no checksum to
            // print.
            if (f->crc)
                std::printf("%-12s  %7d bytes  %08x\n", f->name, int(romlist_file_length(f)), f->crc);
            else
                std::printf("%-12s  %7d bytes  NO GOOD DUMP KNOWN\n", f->name, int(romlist_file_length(f)));
        }
    }
}

// ---------------------------------------------------------------------------------------
// ROM loader

static RomLoadState load_state;
// Needed because romload_read_chunk also handles continue entries, for which the message should
// name the file they belong to. process_file_entry sets it before the first chunk.
static const char *current_file_name = "";   // the file a chunk belongs to, for messages

// The state outlives the load: counts and report text can be read until the next romload_module
// clears them.
const RomLoadState *romload_last_state() { return &load_state; }

void romload_trace(const char *, ...) {}

// Appends to the report without ever running past its 4096 bytes (a line that does not fit
// is cut).
static void report_append(RomLoadState *state, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void report_append(RomLoadState *state, const char *format, ...) {
    // The text must already be zero-terminated; romload_module sees to that by clearing the whole
    // state. room includes the terminator, so a value of 1 means the report is full.
    size_t used = std::strlen(state->message_text);
    size_t room = sizeof state->message_text - used;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(state->message_text + used, room, format, args);
    va_end(args);
}

// Appends the report's closing line. It always fits: when the text is full, whole lines are
// dropped from its end to make room, so the verdict is never the part that is cut.
static void report_close(RomLoadState *state, const char *line) {
    const size_t capacity = sizeof state->message_text - 1;
    const size_t need = std::strlen(line);
    if (std::strlen(state->message_text) + need > capacity) {
        // With 4096 bytes and a closing line of 40 characters, keep starts at 4055 and moves back
        // until it stands just behind a line break, or at 0 if there is none. The line must be
        // shorter than the buffer, or this subtraction would wrap.
        size_t keep = capacity - need;
        while (keep > 0 && state->message_text[keep - 1] != '\n') keep--;
        state->message_text[keep] = 0;
    }
    report_append(state, "%s", line);
}

// Runs to the end of the list and not of a region, so it covers all regions. Continue and reload
// entries do not count, which matches process_file_entry raising files_loaded once per file.
int romlist_count_files(const RomModule *list) {
    if (!list) return 0;
    int count = 0;
    for (const RomModule *r = list; !rom_is_end(r); r++)
        if (rom_is_file(r)) count++;
    return count;
}

// Fills the place of a file that could not be opened, so its part of the region holds noise
// instead of its starting contents.
static u8 random_byte() { return u8(std::rand()); }

// Returns -1 for a faulty definition, which ends the load. Any other result lets it go on: a short
// file shows up in the length and CRC check of process_file_entry, not here.
int romload_read_chunk(RomLoadState *state, const RomModule *entry) {
    const u32 lf = entry->length_flags;
    const u32 length = rom_decode_length(lf);
    // The layout of a chunk is packed into length_flags: bits 12-15 group size less one, 16-19
    // bytes skipped after each group, 20 reversed order in a group, 21-23 bits used per byte,
    // 24-26 their shift.
    const u32 group = ((lf >> 12) & 15) + 1;
    const u32 skip = (lf >> 16) & 15;
    const bool reverse = (lf >> 20) & 1;
    u32 bits = (lf >> 21) & 7;
    // Three bits cannot hold 8, so 0 stands for the whole byte, the ordinary case.
    if (bits == 0) bits = 8;
    const u32 shift = (lf >> 24) & 7;
    // The bits of the destination byte that this chunk may change. A width of 4 with a shift of 4
    // gives (16 - 1) << 4 = 0xf0; a width of 8 without a shift gives 0xff.
    const u8 mask = u8(((1u << bits) - 1) << shift);

    if (length % group != 0) {
        std::printf("Error in RomModule definition: %s length not an even multiple of group size\n", current_file_name);
        return -1;
    }
    const u64 groups = length / group;
    // The end of the last byte written, as an offset in the region; no skip follows the last
    // group. Offset 1, length 0x4000, group 1 and skip 1 give 1 + 0x4000 + 0x3fff = 0x8000, which
    // just fits a region of that size. The sum is 64 bits wide so it cannot wrap, and with no
    // groups the "groups - 1" is avoided.
    const u64 span = u64(entry->offset) + group * groups + (groups ? skip * (groups - 1) : 0);
    if (span > state->region_length) {
        std::printf("Error in RomModule definition: %s out of memory region space\n", current_file_name);
        return -1;
    }
    if (length == 0) {
        std::printf("Error in RomModule definition: %s has an invalid length\n", current_file_name);
        return -1;
    }
    romload_trace("Loading ROM data: offs=%X len=%X mask=%02X group=%d skip=%d reverse=%d\n", entry->offset, length,
                  mask, int(group), int(skip), int(reverse));
    u8 *dest = state->region_base + entry->offset;

    // Bytes that are neither masked nor spread out nor reordered can go straight into the region.
    // Reversing a group of one byte changes nothing, so that case qualifies too.
    if (mask == 0xff && skip == 0 && (group == 1 || !reverse)) {
        if (state->file) return osd_file_read(state->file, dest, int(length));
        for (u32 i = 0; i < length; i++) dest[i] = random_byte();
        return int(length);
    }

    const u32 stride = group + skip;
    size_t position = 0;
    // Rounded down to whole groups, so that no group is split between two blocks: a buffer of 4096
    // bytes with groups of 3 would use 4095. As the length is a multiple of the group as well, the
    // last block also ends on a group.
    const u32 block_max = (sizeof state->block_buffer / group) * group;
    u32 remaining = length;
    while (remaining > 0) {
        u32 block = remaining < block_max ? remaining : block_max;
        u32 got = block;
        if (state->file) {
            int n = osd_file_read(state->file, state->block_buffer, int(block));
            // A failed read counts as nothing read, which then ends the chunk below.
            got = n > 0 ? u32(n) : 0;
        } else {
            for (u32 i = 0; i < block; i++) state->block_buffer[i] = random_byte();
        }
        // Distribute what arrived, even when the file ended inside this block. The position
        // is kept as an index: after the last group it may lie beyond the region's end.
        const u8 *src = state->block_buffer;
        for (u32 done = 0; done < got; position += stride) {
            for (u32 i = 0; i < group && done < got; i++, done++) {
                // In a reversed group of 2 the first byte goes to place 1 and the second to place
                // 0. Only the place within the group changes; the groups keep their order.
                u8 *d = dest + position + (reverse ? group - 1 - i : i);
                // Bits outside the mask keep what an earlier chunk stored, so two 4-bit files can
                // build one byte. With mask 0xf0 and shift 4, a stored 0x0a and a file byte 0x05
                // give 0x0a | 0x50 = 0x5a.
                u8 b = *src++;
                *d = mask == 0xff ? b : u8((*d & ~mask) | ((b << shift) & mask));
            }
        }
        // The file ended early. The rest of the chunk's area keeps its previous contents.
        if (got < block) return 0;
        remaining -= block;
    }
    return int(length);
}

// A copy entry uses the fields in its own way: crc is the offset in the source region and the top
// byte of length_flags the number of that region. Returns 1 on success and 0 on a faulty
// definition, unlike romload_read_chunk.
int romload_copy_chunk(RomLoadState *state, const RomModule *entry) {
    const u32 length = rom_decode_length(entry->length_flags);
    const int source_region = int(entry->length_flags >> 24);
    const u32 source_offset = entry->crc;
    if (u64(entry->offset) + length > state->region_length) {
        std::printf("Error in RomModule definition: COPY out of target memory region space\n");
        return 0;
    }
    if (length == 0) {
        std::printf("Error in RomModule definition: COPY has an invalid length\n");
        return 0;
    }
    // The source must come earlier in the list, since regions are allocated one after another. Its
    // bytes are taken as loaded: inversion and byte swapping run only after every region has been
    // read.
    const u8 *source = get_region_base(source_region);
    if (!source) {
        std::printf("Error in RomModule definition: COPY from an invalid region\n");
        return 0;
    }
    if (u64(source_offset) + length > get_region_length(source_region)) {
        std::printf("Error in RomModule definition: COPY out of source memory region space\n");
        return 0;
    }
    // The source may be this very region, so the ranges may overlap.
    std::memmove(state->region_base + entry->offset, source + source_offset, length);
    return 1;
}

// Searches the game's chain of parents for a file (the placeholder's empty name included).
static FakeFileHandle *open_rom_in_chain(const char *name) {
    const DriverEntry *drv = Machine ? Machine->driver : nullptr;
    // The game's own set is tried before its parent's, so a clone's file wins over one of the same
    // name. The depth limit ends the search should the parents form a loop.
    for (int depth = 0; drv && depth < 64; depth++, drv = drv->parent) {
        if (FakeFileHandle *f = osd_fopen(drv->name ? drv->name : "", name, FT_ROM, 0)) return f;
    }
    return nullptr;
}

// Handles one file entry with the continue and reload entries behind it, and on success moves the
// cursor past them all. False means a faulty definition; a missing file is only noted in the
// report, so that one run lists all that is missing.
static bool process_file_entry(RomLoadState *state, const RomModule **cursor, u32 *inherit) {
    const RomModule *entry = *cursor;
    const char *name = entry->name;
    current_file_name = name;
    u32 expected_length = 0;
    state->files_loaded++;
    FakeFileHandle *file = nullptr;
    // A result other than 0 skips the opening. The file is then treated like one that was not
    // found.
    if (osd_print_rom_loading_line(name, state->files_loaded, state->files_total) == 0) {
        romload_trace("Opening ROM file: %s\n", name);
        file = open_rom_in_chain(name);
        if (!file) {
            char crc_name[16];
            // The second attempt looks for a file named after its checksum, eight hex digits with
            // leading zeros: CRC 0x1a2b is sought as "00001a2b".
            std::snprintf(crc_name, sizeof crc_name, "%08x", entry->crc);
            file = open_rom_in_chain(crc_name);
        }
    }
    if (!file) {
        // Only a required file with a known CRC counts as an error, and errors keep the game from
        // starting. The optional flag is tested first, so it also decides for a file whose CRC is
        // 0.
        if (entry->length_flags & ROMF_OPTIONAL) {
            report_append(state, "OPTIONAL %-12s NOT FOUND\n", name);
            state->warnings++;
        } else if (entry->crc == 0) {
            report_append(state, "%-12s NOT FOUND (NO GOOD DUMP KNOWN)\n", name);
            state->warnings++;
        } else {
            report_append(state, "%-12s NOT FOUND\n", name);
            state->errors++;
        }
    }
    state->file = file;

    const RomModule *chunk = entry;
    // The first entry's CRC stands for the complete file, so the check waits until all continue
    // chunks have been added to expected_length.
    const RomModule *verify = entry;
    for (;;) {
        do {
            // Changed in a copy because the ROM list is constant data. A chunk that inherits takes
            // its layout bits from the last chunk that had its own, while its length and offset
            // remain its own.
            RomModule copy = *chunk;
            if (copy.length_flags & ROMF_INHERIT)
                copy.length_flags = (copy.length_flags & ~ROMF_INHERIT_MASK) | *inherit;
            else
                *inherit = copy.length_flags & ROMF_INHERIT_MASK;
            expected_length += rom_decode_length(copy.length_flags);
            if (romload_read_chunk(state, &copy) == -1) {
                // The file has to be closed here, because this way out skips the normal close at
                // the end. The cursor stays where it was.
                if (state->file) osd_file_close(state->file);
                state->file = nullptr;
                return false;
            }
            chunk++;
        } while (rom_is_continue(chunk));

        if (verify && state->file) {
            const u32 found_length = u32(osd_file_length(state->file));
            const u32 crc = osd_file_crc32(state->file);
            romload_trace("Verifying length (%X) and CRC (%08X)\n", expected_length, verify->crc);
            if (found_length != expected_length) {
                report_append(state, "%-12s WRONG LENGTH (expected: %08x found: %08x)\n", name, expected_length,
                              found_length);
                state->warnings++;
            }
            if (crc != verify->crc) {
                if (verify->crc == 0)
                    report_append(state, "%-12s NO GOOD DUMP KNOWN\n", name);
                else if (verify->crc == ~crc)
                    report_append(state, "%-12s ROM NEEDS REDUMP\n", name);
                else
                    report_append(state, "%-12s WRONG CRC (expected: %08x found: %08x)\n", name, verify->crc, crc);
                state->warnings++;
            }
        }
        // Back to the start for a reload, which reads the same data again to another place. The
        // length restarts with it.
        if (state->file) osd_file_seek(state->file, 0, SEEK_SET);
        expected_length = 0;
        if (rom_is_reload(chunk)) {
            verify = nullptr;   // a reload reads the file again and is not verified again
            continue;
        }
        break;
    }
    if (state->file) osd_file_close(state->file);
    state->file = nullptr;
    *cursor = chunk;
    return true;
}

int romload_region_entries(RomLoadState *state, const RomModule *entry) {
    // Starts anew for each region, so layout bits are not inherited from a file in the region
    // before.
    u32 inherit = 0;
    while (!rom_is_region_end(entry)) {
        // process_file_entry consumes the continue and reload entries that belong to a file. One
        // that turns up here therefore has no file before it.
        if (rom_is_continue(entry)) {
            std::printf("Error in RomModule definition: ROM_CONTINUE not preceded by ROM_LOAD\n");
            return 0;
        }
        if (rom_is_reload(entry)) {
            std::printf("Error in RomModule definition: ROM_RELOAD not preceded by ROM_LOAD\n");
            return 0;
        }
        if (rom_is_fill(entry)) {
            const u32 length = rom_decode_length(entry->length_flags);
            if (u64(entry->offset) + length > state->region_length) {
                std::printf("Error in RomModule definition: FILL out of memory region space\n");
                return 0;
            }
            if (length == 0) {
                std::printf("Error in RomModule definition: FILL has an invalid length\n");
                return 0;
            }
            // For a fill entry the low byte of the crc field is the value to store. Fills and
            // files take effect in list order, so a later entry overwrites an earlier one.
            std::memset(state->region_base + entry->offset, int(entry->crc & 0xff), length);
            entry++;
        } else if (rom_is_copy(entry)) {
            if (!romload_copy_chunk(state, entry)) return 0;
            entry++;
        } else {
            // Moves entry itself, by as many entries as the file uses, which is why there is no
            // entry++ in this branch.
            if (!process_file_entry(state, &entry, &inherit)) return 0;
        }
    }
    return 1;
}

void romload_finish_region(RomLoadState *state, const RomModule *header) {
    const u32 id = header->crc;
    const u32 flags = header->offset;
    // The two low flag bits give word sizes of 1, 2, 4 or 8 bytes.
    u32 width = (8u << (flags & 3)) / 8;
    bool little = !(flags & ROMREGION_BE);
    romload_trace("Post-processing region %02X\n", id);
    // For a CPU's region the bus width and byte order of the configured core replace what the
    // header's flags say. They remain in force when the slot has no CPU or its type lies outside
    // the table.
    if (id >= REGION_CPU1 && id <= REGION_CPU8 && Machine && Machine->config) {
        const u32 type = Machine->config->cpus[id - REGION_CPU1].cpu_type & ~u32(CPU_TYPE_FLAGS_MASK);
        if (type != 0 && type < u32(CPU_CORE_TABLE_SIZE) && cpu_core_table[type].data_bus_width >= 8) {
            width = u32(cpu_core_table[type].data_bus_width) / 8;
            little = cpu_core_table[type].byte_order == 0;
        }
    }
    u8 *base = state->region_base;
    const u32 length = state->region_length;
    if (!base) return;
    if (flags & ROMREGION_INVERT)
        for (u32 i = 0; i < length; i++) base[i] = u8(~base[i]);
    // Whole words only: a trailing partial word stays as loaded.
    if (width > 1 && !little) {
        // Turns big-endian words into little-endian ones in place: with a width of 4, the bytes 11
        // 22 33 44 become 44 33 22 11. In a region of 10 bytes, bytes 8 and 9 are not touched.
        for (u32 i = 0; i + width <= length; i += width)
            for (u32 a = i, b = i + width - 1; a < b; a++, b--) {
                u8 t = base[a];
                base[a] = base[b];
                base[b] = t;
            }
    }
}

// Waits for a key (left Ctrl alone does not count): false when the user pressed Ctrl+C. Without
// a game window the input system reads the console's keys.
static bool wait_for_key() {
    int code;
    // Ctrl goes down before C, so the wait must not end on it; otherwise Ctrl+C could not be told
    // from any other key.
    while ((code = code_poll_any()) == SEQ_NONE || code == KEYCODE_LCONTROL)
        ostime_sleep_ms(10);   // the keys are read at most four times a second meanwhile
    return !(code_is_down(KEYCODE_LCONTROL) && code_is_down(KEYCODE_C));
}

int romload_report_results(RomLoadState *state) {
    // The null name marks the end of the list of files, after the last one has been handled.
    osd_print_rom_loading_line(nullptr, state->files_loaded, state->files_total);
    if (state->warnings == 0 && state->errors == 0) return 0;
    if (state->errors) {
        report_close(state, "ERROR: required files are missing, the game cannot be run.\n");
        // Set before the prompt is considered, so a load with errors does not wait for a key.
        bailing = 1;
    } else {
        report_close(state, "WARNING: the game might not run correctly.\n");
    }
    // Passed as an argument and not as the format, because the text contains file names that might
    // hold a percent sign.
    std::printf("%s", state->message_text);
    if (!core_options.skip_prompts && !bailing) {
        std::printf("Press any key to continue\n");
        std::fflush(stdout);
        if (!wait_for_key()) return 1;
    }
    if (state->errors) {
        // With required files missing the game will not run, so its regions are given back at
        // once. With warnings alone they stay and the load counts as successful.
        free_all_regions();
        return 1;
    }
    return 0;
}

// Works in two passes: the first allocates and loads every region in list order, the second
// inverts and swaps bytes. They must stay apart because a copy entry may read a region loaded
// earlier and needs its raw bytes. Returns 0 on success and 1 on failure.
int romload_module(const RomModule *list) {
    RomLoadState *state = &load_state;
    // Clears the counters and also empties the report text, which report_append measures before it
    // adds a line.
    std::memset(state, 0, sizeof *state);
    // The header of each region loaded, by id, for the second pass. A null entry means the region
    // is absent or was skipped.
    const RomModule *headers[REGION_MAX] = {};
    state->files_total = romlist_count_files(list);

    const RomModule *entry = list;
    while (entry && !rom_is_end(entry)) {
        if (!rom_is_region(entry)) {
            std::printf("Error: missing ROM_REGION header\n");
            return 1;
        }
        // A header keeps the region's id in crc, its flags in offset and its size in length_flags.
        const u32 id = entry->crc;
        const u32 flags = entry->offset;
        const u32 length = entry->length_flags;
        romload_trace("Processing region %02X (length=%X)\n", id, length);
        // With sound switched off, regions used for sound alone are neither allocated nor read,
        // and their files do not appear in the report.
        const bool skip_region = Machine && Machine->sample_rate == 0 && (flags & ROMREGION_SOUNDONLY);
        if (!skip_region) {
            if (int(id) < 0 || alloc_region(int(id), length, flags) != 0) {
                std::printf("Error: unable to allocate memory for region %d\n", int(id));
                return 1;
            }
            state->region_base = get_region_base(int(id));
            state->region_length = get_region_length(int(id));
            // The erase value is bits 8-15 of the flags: 0xff00 there fills with 0xff. Without the
            // flag, regions of up to 0x400000 bytes are zeroed and larger ones keep what malloc
            // delivered until an entry writes there.
            if (flags & ROMREGION_ERASE)
                std::memset(state->region_base, int((flags >> 8) & 0xff), length);
            else if (length <= 0x400000)
                std::memset(state->region_base, 0, length);
            if (!romload_region_entries(state, entry + 1)) return 1;
            if (id < REGION_MAX) headers[id] = entry;
        }
        // Steps off the header first, as it would itself stop the search, and then goes on to the
        // next header or the end. This also passes over the entries of a skipped region.
        entry++;
        while (!rom_is_region_end(entry)) entry++;
    }
    for (u32 id = 0; id < REGION_MAX; id++) {
        if (!headers[id]) continue;
        // The state still describes the region loaded last, so base and length are fetched again
        // for each id.
        state->region_base = get_region_base(int(id));
        state->region_length = get_region_length(int(id));
        romload_finish_region(state, headers[id]);
    }
    return romload_report_results(state);
}

// Loads the ROMs of the current driver; 0 means the game can start.
int readroms() {
    if (!Machine || !Machine->driver) return 1;
    return romload_module(Machine->driver->roms);
}

// ---------------------------------------------------------------------------------------
// Coin counters and lockouts

u32 coin_count[4];
// The previous state of each line, kept so that coin_counter_line can tell a new pulse from one
// that is still held.
u32 coin_last_state[4];
u32 coin_lockout[4];

void coin_counter_line(int number, int state) {
    if (number < 0 || number > 3) return;
    // Counts only the change from 0 to another value: the states 1, 1, 0, 1 add two coins, not
    // three.
    if (state && coin_last_state[number] == 0) coin_count[number]++;
    coin_last_state[number] = u32(state);
}

void coin_lockout_line(int number, int state) {
    if (number < 0 || number > 3) return;
    coin_lockout[number] = u32(state);
}

void coin_lockout_all(int state) {
    for (int i = 0; i < 4; i++) coin_lockout[i] = u32(state);
}

// ---------------------------------------------------------------------------------------
// Screen flips and visible area

u32 screen_flip_x;
u32 screen_flip_y;

// Stores a flip flag and asks for a full redraw if it changes, since what is already drawn was
// placed for the old setting.
void screen_mirror_store(u32 *flag, u32 value) {
    if (*flag != value) screen_full_refresh();
    *flag = value;
}

static void flips_changed() {
    // A set flag has all bits set, so the masks pick out 1 for x and 2 for y, and 3 when both are
    // flipped.
    tilemap_flip_assign(nullptr, int((screen_flip_x & 1) | (screen_flip_y & 2)));
    if (!Machine || !Machine->config) return;
    const MachineConfig *cfg = Machine->config;
    // Starts from the initial area each time, not from the current one, so that flipping twice
    // leads back to the start and does not add up.
    ClipRect a = cfg->initial_visible_area;
    if (screen_flip_x) {
        // Mirrors the area in the screen's width: on a screen 256 wide, 0..239 becomes 16..255.
        // The new minimum waits in a local because the next line still needs the old one.
        int min_x = cfg->screen_width - a.max_x - 1;
        a.max_x = cfg->screen_width - a.min_x - 1;
        a.min_x = min_x;
    }
    if (screen_flip_y) {
        int min_y = cfg->screen_height - a.max_y - 1;
        a.max_y = cfg->screen_height - a.min_y - 1;
        a.min_y = min_y;
    }
    visible_area_assign(a.min_x, a.max_x, a.min_y, a.max_y);
}

void screen_mirror_x(int flag) {
    // Any value other than 0 becomes all ones, so that flags of 1 and 2 compare equal and a
    // repeated call changes nothing.
    u32 v = flag ? 0xffffffffu : 0;
    if (v == screen_flip_x) return;
    screen_mirror_store(&screen_flip_x, v);
    flips_changed();
}

void screen_mirror_y(int flag) {
    u32 v = flag ? 0xffffffffu : 0;
    if (v == screen_flip_y) return;
    screen_mirror_store(&screen_flip_y, v);
    flips_changed();
}

void screen_mirror_both(int flag) {
    screen_mirror_x(flag);
    screen_mirror_y(flag);
}

// Keeps two versions of the area: visible_area as the game gives it, and screen_visible_area
// turned and mirrored for the display. Snapshots use the first for their size and the second for
// their position.
void visible_area_assign(int min_x, int max_x, int min_y, int max_y) {
    if (!Machine) return;
    Machine->visible_area = ClipRect{min_x, max_x, min_y, max_y};
    ClipRect s;
    const PixelBitmap *bm = Machine->screen_bitmap;
    int bw = 0, bh = 0;
    // The screen bitmap's size is taken as already turned. Without a bitmap the configured size is
    // used, and that has to be swapped first.
    if (bm) {
        bw = bm->width;
        bh = bm->height;
    } else if (Machine->config) {
        bw = Machine->config->screen_width;
        bh = Machine->config->screen_height;
        if (Machine->orientation & ORIENT_SWAP_XY) std::swap(bw, bh);
    }
    // A vector game shows its whole bitmap, whatever area was asked for.
    if (Machine->config && (Machine->config->video_flags & VF_VECTOR)) {
        s = ClipRect{0, bw - 1, 0, bh - 1};
    } else {
        s = Machine->visible_area;
        // The swap has to come before the flips, because bw and bh are measured on the turned
        // screen. A flip in x on a width of 320 then takes 10..299 to 20..309.
        if (Machine->orientation & ORIENT_SWAP_XY) {
            std::swap(s.min_x, s.min_y);
            std::swap(s.max_x, s.max_y);
        }
        if (Machine->orientation & ORIENT_FLIP_X) {
            int t = bw - s.max_x - 1;
            s.max_x = bw - s.min_x - 1;
            s.min_x = t;
        }
        if (Machine->orientation & ORIENT_FLIP_Y) {
            int t = bh - s.max_y - 1;
            s.max_y = bh - s.min_y - 1;
            s.min_y = t;
        }
    }
    osd_change_visible_area(s.min_x, s.max_x, s.min_y, s.max_y);
    Machine->screen_visible_area = s;
}

// ---------------------------------------------------------------------------------------
// Bitmaps and snapshots

PixelBitmap *bitmap_create_oriented_depth(int width, int height, int depth) {
    // Callers give the size as the game sees it; on a turned screen the bitmap is created with the
    // sides exchanged.
    if (Machine && (Machine->orientation & ORIENT_SWAP_XY)) std::swap(width, height);
    return osd_alloc_bitmap(width, height, depth);
}

PixelBitmap *bitmap_create_oriented(int width, int height) {
    // The depth follows the screen bitmap if there is one, then the machine's colour depth if it
    // is set, and is otherwise 8.
    int depth = 8;
    if (Machine && Machine->screen_bitmap)
        depth = Machine->screen_bitmap->depth;
    else if (Machine && Machine->color_depth)
        depth = Machine->color_depth;
    return bitmap_create_oriented_depth(width, height, depth);
}

void bitmap_destroy(PixelBitmap *bitmap) { osd_release_bitmap(bitmap); }

// Not reset between snapshots, so a later search for a free name goes on where the last one
// stopped.
int snapshot_counter;

int snapshot_write_bitmap(FakeFileHandle *file, PixelBitmap *bitmap) {
    if (!Machine || !Machine->config || !bitmap) return 1;
    const u32 vf = Machine->config->video_flags;
    if (vf & VF_VECTOR) return png_save_bitmap(file, bitmap) ? 0 : 1;
    // Bit 0x40 writes every column twice and bit 0x20 every row. The scales belong to the game's
    // axes, which is why they are swapped along with the size on a turned screen.
    int sx_scale = (vf & 0x40) ? 2 : 1;
    int sy_scale = (vf & 0x20) ? 2 : 1;
    const ClipRect &va = Machine->visible_area;
    int width = sx_scale * (va.max_x - va.min_x + 1);
    int height = sy_scale * (va.max_y - va.min_y + 1);
    if (Machine->orientation & ORIENT_SWAP_XY) {
        std::swap(width, height);
        std::swap(sx_scale, sy_scale);
    }
    PixelBitmap *copy = osd_alloc_bitmap(width, height, bitmap->depth);
    if (!copy) return 1;
    const int sx = Machine->screen_visible_area.min_x;
    const int sy = Machine->screen_visible_area.min_y;
    for (int y = 0; y < height; y++) {
        // Whole-number division repeats the source: with a scale of 2, rows 0 and 1 of the copy
        // both come from row sy.
        const int srcy = sy + y / sy_scale;
        // The visible area may reach beyond the bitmap; such rows, and such columns below, are
        // passed over so that nothing is read outside it.
        if (srcy < 0 || srcy >= bitmap->height) continue;
        for (int x = 0; x < width; x++) {
            const int srcx = sx + x / sx_scale;
            if (srcx < 0 || srcx >= bitmap->width) continue;
            switch (bitmap->depth) {
            case 8:
                static_cast<u8 *>(copy->line[y])[x] = static_cast<const u8 *>(bitmap->line[srcy])[srcx];
                break;
            case 15:
            case 16:
                static_cast<u16 *>(copy->line[y])[x] = static_cast<const u16 *>(bitmap->line[srcy])[srcx];
                break;
            case 32:
                static_cast<u32 *>(copy->line[y])[x] = static_cast<const u32 *>(bitmap->line[srcy])[srcx];
                break;
            default:
                break;
            }
        }
    }
    // Tested once after the loops, so an unknown depth gives one line in the log and not one for
    // each pixel.
    if (bitmap->depth != 8 && bitmap->depth != 15 && bitmap->depth != 16 && bitmap->depth != 32)
        error_log_printf("Unknown color depth\n");
    int result = png_save_bitmap(file, copy) ? 0 : 1;   // the writer gives 1 when it wrote all
    osd_release_bitmap(copy);
    return result;
}

int snapshot_save(PixelBitmap *bitmap) {
    if (!Machine || !Machine->driver) return 1;
    const char *game = Machine->driver->name ? Machine->driver->name : "";
    char name[32];
    // The first name is up to eight characters of the game's name. Once that is taken, four
    // characters and a counter follow: "puzzle", then "puzz0000", "puzz0001" and so on until a
    // name is free.
    std::snprintf(name, sizeof name, "%.8s", game);
    while (osd_find_in_search_path(name, FT_SNAPSHOT)) {
        std::snprintf(name, sizeof name, "%.4s%04d", game, snapshot_counter);
        snapshot_counter++;
    }
    FakeFileHandle *file = osd_fopen(game, name, FT_SNAPSHOT, 1);
    if (!file) return 1;
    // A snapshot that could not be written leaves no file behind.
    if (snapshot_write_bitmap(file, bitmap) != 0) {
        osd_file_abandon(file);
        return 1;
    }
    // Closing can fail too, and the snapshot counts as saved only if it succeeds.
    return osd_file_close(file) == 0 ? 0 : 1;
}

void legal_notice_print() {
    // The text is itself the format string, so a percent sign added to it would have to be
    // doubled.
    std::printf(
        "ZOVI is an emulator: it reproduces the behaviour of arcade machines on this computer,\n"
        "so that their original programs run on it as they ran on the real boards. To do so it\n"
        "needs images of the ROM chips of each machine. Those images remain the property of\n"
        "their rights holders, and only the owner of the arcade machine they were read from\n"
        "may use them. No ROM image is distributed with ZOVI, and none ever will be. Offering\n"
        "ZOVI together with ROM images, on a disc, on a web site or in any other way, infringes\n"
        "the rights holders' copyright and is illegal.\n\n");
}
