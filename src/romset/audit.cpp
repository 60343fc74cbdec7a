// ROM-set audit.
#include "romset/audit.h"

#include <new>
#include <vector>

#include "romset/romload.h"
#include "core/driver.h"
#include "oslayer/fileio.h"

// The records of the last audit: reused from one audit to the next, grown to the longest ROM
// list seen (so no list is too long for it).
static std::vector<AuditRecord> *audit_table = nullptr;

// Parent chains are short; the bound only guards against a cycle in a driver list.
static const int MAX_PARENT_DEPTH = 64;

// A parent flagged DF_PLACEHOLDER counts as no parent, so callers may use game->parent as a ROM
// set once this returns true.
static bool has_real_parent(const DriverEntry *game) {
    return game->parent != nullptr && !(game->parent->flags & DF_PLACEHOLDER);
}

// Turns a null name into an empty string, so the path lookups and the %-8s formats get a valid
// pointer.
static const char *name_of(const DriverEntry *game) { return game->name ? game->name : ""; }

// Compares by CRC alone, so a file that a clone lists under another name than its parent still
// counts as shared.
int romlist_contains_crc(const DriverEntry *game, u32 crc) {
    for (const RomModule *region = romlist_region_begin(game); region; region = romlist_region_advance(region))
        for (const RomModule *file = romlist_file_begin(region); file; file = romlist_file_advance(file))
            if (file->crc == crc) return 1;
    return 0;
}

// Rebuilds the shared table from the ROM list, one record per file in list order. A result of 0 or
// -1 may leave *out pointing at records of an earlier audit, so callers must test the count before
// reading.
int audit_collect(int index, const AuditRecord **out) {
    if (audit_table == nullptr) {
        audit_table = new (std::nothrow) std::vector<AuditRecord>();
        if (audit_table == nullptr) return 0;
    }
    *out = audit_table->data();
    const DriverEntry *game = driver_table[index];
    if (game->roms == nullptr) return -1;

    // A clone may have no set of its own and live wholly on its parent's files, so the audit gives
    // up only when both names are missing from the search path.
    if (osd_find_in_search_path(name_of(game), FT_ROM) == 0) {
        if (!has_real_parent(game) || osd_find_in_search_path(name_of(game->parent), FT_ROM) == 0) return 0;
    }

    audit_table->clear();
    try {
        for (const RomModule *region = romlist_region_begin(game); region; region = romlist_region_advance(region)) {
            for (const RomModule *file = romlist_file_begin(region); file; file = romlist_file_advance(file)) {
                AuditRecord r{};
                r.name = file->name;
                // Starts with the two CRCs equal and the found length at zero; a record keeps
                // these values when no owner supplies the file.
                r.expected_crc = r.found_crc = file->crc;
                bool found = false;
                const DriverEntry *owner = game;
                // Looks in the game's own set first, then up the parent links, and stops at the
                // first set that has the file.
                for (int depth = 0; owner && depth < MAX_PARENT_DEPTH && !found; depth++, owner = owner->parent) {
                    // Fresh locals for each owner keep a failed lookup from touching the record's
                    // defaults.
                    u32 length = 0, crc = file->crc;
                    if (osd_rom_length_and_crc(name_of(owner), file->name, &length, &crc) == 0) {
                        found = true;
                        r.found_length = s32(length);
                        r.found_crc = crc;
                    }
                }
                r.expected_length = s32(romlist_file_length(file));
                // The order of the tests matters. Length comes before CRC, so a file of the wrong
                // size is a length mismatch whatever its checksum. The zero test comes before the
                // complement test, so an expected CRC of 0 with 0xffffffff found gives
                // AUD_ROM_NOT_FOUND_OK, not a redump. Expected 0x12345678 with 0xedcba987 found
                // does give AUD_ROM_NEEDS_REDUMP.
                if (!found)
                    r.status = r.expected_crc ? AUD_ROM_NOT_FOUND : AUD_NOT_AVAILABLE;
                else if (r.found_length != r.expected_length)
                    r.status = AUD_LENGTH_MISMATCH;
                else if (r.found_crc == r.expected_crc)
                    r.status = AUD_ROM_GOOD;
                else if (r.expected_crc == 0)
                    r.status = AUD_ROM_NOT_FOUND_OK;
                else if (r.found_crc == ~r.expected_crc)
                    r.status = AUD_ROM_NEEDS_REDUMP;
                else
                    r.status = AUD_BAD_CHECKSUM;
                audit_table->push_back(r);
            }
        }
    } catch (const std::bad_alloc &) {
        // A partly filled table would look like a complete audit, so it is emptied and the caller
        // sees the same 0 as for a missing set.
        audit_table->clear();
        *out = audit_table->data();
        return 0;
    }
    *out = audit_table->data();
    return int(audit_table->size());
}

int audit_report(int index, AuditOutputFn out) {
    const AuditRecord *records = nullptr;
    int count = audit_collect(index, &records);
    if (count == 0) return AUD_NOTFOUND;
    if (count < 0) return AUD_CORRECT;
    const DriverEntry *game = driver_table[index];

    // A clone whose own files (those not shared with the parent by CRC) are all missing is
    // rated apart. The placeholder is no parent: a game without one has only files of its own.
    if (has_real_parent(game)) {
        int own = 0, own_missing = 0;
        for (int i = 0; i < count; i++) {
            // A file the parent also lists says nothing about whether the clone itself is there,
            // so it stays out of both counts.
            if (romlist_contains_crc(game->parent, records[i].expected_crc)) continue;
            own++;
            if (records[i].status == AUD_ROM_NOT_FOUND) own_missing++;
        }
        // Leaves before any line is printed. With five records, three shared and two own ones not
        // found, own and own_missing are both 2 and the clone is rated apart. The test for own > 0
        // keeps a clone with only shared files from matching as 0 == 0.
        if (own > 0 && own == own_missing) return AUD_CLONE_NOTFOUND;
    }

    int codes = 0;
    const char *g = name_of(game);
    for (int i = 0; i < count; i++) {
        const AuditRecord &r = records[i];
        codes |= r.status;
        switch (r.status) {
        case AUD_ROM_NEEDS_REDUMP:
            out("%-8s: %-12s %7d bytes ROM NEEDS REDUMP\n", g, r.name, r.expected_length);
            break;
        case AUD_ROM_NOT_FOUND:
            out("%-8s: %-12s %7d bytes %08x NOT FOUND\n", g, r.name, r.expected_length, r.expected_crc);
            break;
        case AUD_NOT_AVAILABLE:
            out("%-8s: %-12s %7d bytes NOT FOUND - NO GOOD DUMP KNOWN\n", g, r.name, r.expected_length);
            break;
        case AUD_BAD_CHECKSUM:
            out("%-8s: %-12s %7d bytes %08x INCORRECT CHECKSUM: %08x\n", g, r.name, r.expected_length,
                r.expected_crc, r.found_crc);
            break;
        case AUD_MEM_ERROR:
            out("Out of memory reading ROM %s\n", r.name);
            break;
        case AUD_LENGTH_MISMATCH:
            out("%-8s: %-12s %7d bytes %08x INCORRECT LENGTH: %8d\n", g, r.name, r.expected_length,
                r.expected_crc, r.found_length);
            break;
        case AUD_ROM_NOT_FOUND_OK:
            out("%-8s: %-12s %7d bytes NO GOOD DUMP KNOWN\n", g, r.name, r.expected_length);
            break;
        default:
            break;
        }
    }
    // The worst group decides, so it is tested first. Good, redump and bad checksum together give
    // 0x13, whose 0x10 bit makes the set incorrect; good and redump alone give 0x03 and fall
    // through to best available.
    if (codes & (AUD_ROM_NOT_FOUND | AUD_BAD_CHECKSUM | AUD_MEM_ERROR | AUD_LENGTH_MISMATCH)) return AUD_INCORRECT;
    if (codes & (AUD_ROM_NEEDS_REDUMP | AUD_NOT_AVAILABLE | AUD_ROM_NOT_FOUND_OK)) return AUD_BEST_AVAILABLE;
    return AUD_CORRECT;
}

int audit_set_missing(int index) {
    const DriverEntry *game = driver_table[index];
    // Without a real parent, finding the set on the path is enough, and the slower file-by-file
    // audit is skipped.
    if (!has_real_parent(game)) return osd_find_in_search_path(name_of(game), FT_ROM) == 0 ? 1 : 0;
    const AuditRecord *records = nullptr;
    int count = audit_collect(index, &records);
    if (count == 0) return 1;
    if (count < 0) return 0;
    int own_found = 0;
    // A file with a bad checksum or wrong length still counts as present here, since just
    // AUD_ROM_NOT_FOUND is excluded.
    for (int i = 0; i < count; i++)
        if (records[i].status != AUD_ROM_NOT_FOUND && !romlist_contains_crc(game->parent, records[i].expected_crc))
            own_found++;
    return own_found == 0 ? 1 : 0;
}

static int noted_game = -1;

int audit_note_game(int game, const char *const **missing) {
    noted_game = game;
    if (missing) *missing = nullptr;
    return 0;
}

// Turns the collector's count into a result: negative gives 1, zero gives 0, and a positive count
// prints one line per name and gives 2. The missing list is read only for a positive count, so its
// null value is not indexed.
int audit_verify_samples(int index, AuditOutputFn out) {
    const char *const *missing = nullptr;
    int count = audit_note_game(index, &missing);
    if (count < 0) return 1;
    if (count == 0) return 0;
    for (int i = 0; i < count; i++) out("%-8s: %s NOT FOUND\n", name_of(driver_table[index]), missing[i]);
    return 2;
}
