// History and info data files ("history.dat" under "$bio", "zoviinfo.dat" under "$zovi"): a
// game's entry is found through an index built on first use and copied out as running text.
#pragma once
#include "core/types.h"

struct DriverEntry;

// Token results of datafile_next_token.
enum {
    DATAFILE_TOKEN_EOF = -1,
    DATAFILE_TOKEN_COMMA = 0,
    DATAFILE_TOKEN_EQUALS = 1,
    DATAFILE_TOKEN_WORD = 2,
    DATAFILE_TOKEN_EMPTY_LINE = 3,
};

// The token buffer; a longer word is cut to its first DATAFILE_TOKEN_SIZE - 1 bytes.
#define DATAFILE_TOKEN_SIZE 256
// Index entries per file (the last one is the end entry).
#define DATAFILE_INDEX_SIZE 3000

// One index entry: where a game's key-line name stands in the file. {0, null} ends the index.
struct DatafileIndexEntry {
    u32 offset;
    const DriverEntry *game;
};

// 0 when any text was found (history, info or both), 1 when none; the buffer then holds the
// zero-terminated text (empty when none), history first, info after it.
int datafile_load_game_text(const DriverEntry *game, char *buffer, int size);

// The steps, on the data file opened by datafile_open (one global handle).
// Number of game entries (0 on failure, leaving *out null).
int datafile_build_index(DatafileIndexEntry **out);
// 0 when the game's entry with that tag was found and copied, 1 otherwise.
int datafile_copy_entry(const DriverEntry *game, char *buffer, int size, const DatafileIndexEntry *index,
                        const char *tag);
// One token: its text in text (DATAFILE_TOKEN_SIZE bytes) and the offset of its first byte.
int datafile_next_token(char *text, long *position);
// Opens a data file by name (no game, file type FT_HISTORY) as the global handle; 0 on success.
int datafile_open(const char *name);
void datafile_close(void);

// Forgets both indexes, so that the next request builds them anew (for tests).
void datafile_forget_indexes(void);
