// ROM-set audit: checks a game's ROM set on the ROM path against its ROM list by the lengths and
// CRC-32s of the files (from folders and zip directories), without loading any file into memory.
#pragma once
#include "core/types.h"

struct DriverEntry;

// Audit codes, one per record; the report ORs them together.
enum {
    AUD_ROM_GOOD = 0x01,
    AUD_ROM_NEEDS_REDUMP = 0x02,      // found CRC is the complement of the expected one
    AUD_ROM_NOT_FOUND = 0x04,
    AUD_NOT_AVAILABLE = 0x08,         // not found, and no good dump is known
    AUD_BAD_CHECKSUM = 0x10,
    AUD_MEM_ERROR = 0x20,             // never produced by the collector; the report knows it
    AUD_LENGTH_MISMATCH = 0x40,
    AUD_ROM_NOT_FOUND_OK = 0x80,      // found, but no good dump is known
};

// Results of audit_report.
enum {
    AUD_CORRECT = 0,
    AUD_NOTFOUND = 1,
    AUD_INCORRECT = 2,
    AUD_CLONE_NOTFOUND = 3,
    AUD_BEST_AVAILABLE = 4,
};

// The outcome for one ROM file.
struct AuditRecord {
    const char *name;          // the file name, from the game's static ROM list
    s32 expected_length;       // the file entry and its continue chunks
    s32 found_length;          // 0 when not found
    u32 expected_crc;
    u32 found_crc;             // equal to expected_crc when not found
    s32 status;                // one audit code
};

// The printf-shaped output of the report.
typedef int (*AuditOutputFn)(const char *format, ...);

// Number of records (the table holds them until the next audit); 0 when the set is not found
// (or the table cannot be had), -1 when the game has no ROM list.
int audit_collect(int game, const AuditRecord **out);
// 0 correct, 1 set not found, 2 bad, 3 clone whose own files are all missing, 4 best available;
// 0 also for a game without a ROM list.
int audit_report(int game, AuditOutputFn out);
// 1 when the game's set counts as absent, else 0.
int audit_set_missing(int game);
// 0 correct, 1 sample set not found, 2 samples missing.
int audit_verify_samples(int game, AuditOutputFn out);
// The sample collector: remembers the game and returns 0 (no sample is reported missing).
int audit_note_game(int game, const char *const **missing);
// 1 when a file entry of the game's ROM list has that CRC.
int romlist_contains_crc(const DriverEntry *game, u32 crc);
