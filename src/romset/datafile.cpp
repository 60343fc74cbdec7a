// History and info data files.
#include "romset/datafile.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "oslayer/config.h"
#include "core/driver.h"
#include "oslayer/fileio.h"

// The data file of the request in progress.
static FakeFileHandle *datafile_handle = nullptr;

// Built on the first request of the run and kept (even when they found no game).
static DatafileIndexEntry *history_index = nullptr;
// Kept apart from history_index because an entry's offset is valid only in the file it was built
// from.
static DatafileIndexEntry *info_index = nullptr;

// Bounds the walk in copy_from_chain, so a cycle of parent links ends after 64 games.
static const int MAX_PARENT_DEPTH = 64;

// Closes the previous file first, so at most one handle is held. The tokenizer, the index builder
// and the copier all read through this handle and need it open.
int datafile_open(const char *name) {
    datafile_close();
    datafile_handle = osd_fopen(nullptr, name, FT_HISTORY, 0);
    return datafile_handle ? 0 : 1;
}

void datafile_close(void) {
    if (datafile_handle) osd_file_close(datafile_handle);
    datafile_handle = nullptr;
}

// Needed before reading a different data file, because kept offsets would point into the old one.
// Null pointers make the next request build both indexes again.
void datafile_forget_indexes(void) {
    std::free(history_index);
    std::free(info_index);
    history_index = info_index = nullptr;
}

static bool is_word_delimiter(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '='; }

// Returns the next token and puts its file offset in *position. The text buffer must hold
// DATAFILE_TOKEN_SIZE bytes. A single line end yields no token, so callers see line structure only
// through empty lines.
int datafile_next_token(char *text, long *position) {
    FakeFileHandle *f = datafile_handle;
    text[0] = '\0';
    for (;;) {
        int c = osd_file_getc(f);
        if (c == EOF) return DATAFILE_TOKEN_EOF;
        if (c == ' ' || c == '\t') continue;
        *position = long(osd_file_tell(f)) - 1;
        if (c == ',' || c == '=') {
            text[0] = char(c);
            text[1] = '\0';
            return c == ',' ? DATAFILE_TOKEN_COMMA : DATAFILE_TOKEN_EQUALS;
        }
        if (c > ' ') {
            // A word longer than the buffer is cut; the rest of it is read and dropped.
            int length = 0;
            while (c != EOF && !is_word_delimiter(c)) {
                if (length < DATAFILE_TOKEN_SIZE - 1) text[length++] = char(c);
                c = osd_file_getc(f);
            }
            text[length] = '\0';
            // The delimiter goes back so that a comma, equals sign or line end right after the
            // word is seen by the next call.
            if (c != EOF) osd_file_ungetc(c, f);
            return DATAFILE_TOKEN_WORD;
        }
        if (c == '\n') {
            int next = osd_file_getc(f);
            // The second line feed is pushed back to start the next check, so a run of three line
            // feeds gives two empty-line tokens.
            if (next != EOF) osd_file_ungetc(next, f);
            if (next == '\n') {
                std::strcpy(text, "\n");
                return DATAFILE_TOKEN_EMPTY_LINE;
            }
            continue;
        }
        if (c == '\r') {
            int next = osd_file_getc(f);
            if (next == '\r') {
                osd_file_ungetc(next, f);
                std::strcpy(text, "\r");
                return DATAFILE_TOKEN_EMPTY_LINE;
            }
            if (next == '\n') {
                // CR LF: an empty line only when another CR LF follows. The look-ahead reads two
                // bytes, more than can be pushed back, so the position is restored by seeking.
                int after = osd_file_tell(f);
                int third = osd_file_getc(f);
                int fourth = third == '\r' ? osd_file_getc(f) : EOF;
                // Returns to just after the first CR LF, so the second pair is judged afresh and
                // runs of CR LF count the same way as runs of LF. If the position can't be
                // restored, reading stops as at the end of the file.
                if (after < 0 || osd_file_seek(f, after, SEEK_SET) != 0) return DATAFILE_TOKEN_EOF;
                if (third == '\r' && fourth == '\n') {
                    *position = after;
                    std::strcpy(text, "\r\n");
                    return DATAFILE_TOKEN_EMPTY_LINE;
                }
                continue;
            }
            if (next != EOF) osd_file_ungetc(next, f);
            continue;
        }
        // Any other control byte separates tokens.
    }
}

static const DriverEntry *game_named(const char *word) {
    for (int i = 0; driver_table[i] != nullptr; i++)
        if (driver_table[i]->name && strcasecmp(driver_table[i]->name, word) == 0) return driver_table[i];
    return nullptr;
}

// Scans the whole file for $info key lines and returns the number of entries. When the seek or the
// allocation fails, *out stays null and a later request tries again; an index without games is not
// null and is kept.
int datafile_build_index(DatafileIndexEntry **out) {
    *out = nullptr;
    if (osd_file_seek(datafile_handle, 0, SEEK_SET) != 0) return 0;
    DatafileIndexEntry *index =
        static_cast<DatafileIndexEntry *>(std::calloc(DATAFILE_INDEX_SIZE, sizeof(DatafileIndexEntry)));
    if (index == nullptr) return 0;
    *out = index;

    char text[DATAFILE_TOKEN_SIZE];
    long position = 0;
    int count = 0;
    int token = datafile_next_token(text, &position);
    // The last slot is held back for the terminating entry.
    while (token != DATAFILE_TOKEN_EOF && count < DATAFILE_INDEX_SIZE - 1) {
        if (token != DATAFILE_TOKEN_WORD || strncasecmp(text, "$info", 5) != 0) {
            token = datafile_next_token(text, &position);
            continue;
        }
        token = datafile_next_token(text, &position);
        if (token != DATAFILE_TOKEN_EQUALS) continue;   // looked at again as a possible key word
        token = datafile_next_token(text, &position);
        // The first name of the key line that is a game of the driver list gets the entry.
        while (token == DATAFILE_TOKEN_WORD) {
            if (const DriverEntry *game = game_named(text)) {
                // The offset is that of the game's name, not of its $info key. In a file starting
                // "$info=aaa,bbb" where only bbb is a known game, it is 10. The copier therefore
                // starts past this entry's own key and can take the next $info as the end of the
                // entry.
                index[count].offset = u32(position);
                index[count].game = game;
                count++;
                token = datafile_next_token(text, &position);
                break;
            }
            token = datafile_next_token(text, &position);
            if (token != DATAFILE_TOKEN_COMMA) break;   // the line ends; this token is looked at again
            token = datafile_next_token(text, &position);
        }
    }
    // A null game marks the end, which is where the search in datafile_copy_entry stops.
    index[count].offset = 0;
    index[count].game = nullptr;
    return count;
}

// Returns 0 once the tag is found, even if the text is then cut to fit, and 1 otherwise. With a
// positive size the buffer is always left terminated, and empty on failure.
int datafile_copy_entry(const DriverEntry *game, char *buffer, int size, const DatafileIndexEntry *index,
                        const char *tag) {
    if (size <= 0) return 1;
    buffer[0] = '\0';
    const DatafileIndexEntry *entry = index;
    while (entry->game != nullptr && entry->game != game) entry++;
    if (entry->game == nullptr) return 1;
    if (osd_file_seek(datafile_handle, int(entry->offset), SEEK_SET) != 0) return 1;

    char text[DATAFILE_TOKEN_SIZE];
    long position = 0;
    const size_t tag_length = std::strlen(tag);
    for (;;) {
        int token = datafile_next_token(text, &position);
        if (token == DATAFILE_TOKEN_EOF) return 1;
        if (token != DATAFILE_TOKEN_WORD) continue;
        // Compares only the tag's length, so a longer word that begins with the tag matches too.
        if (strncasecmp(text, tag, tag_length) == 0) break;
        // Reaching the next key line means this entry lacks the tag; reading on would copy another
        // game's text.
        if (strncasecmp(text, "$info", 5) == 0) return 1;
    }

    size_t length = 0;
    int previous = DATAFILE_TOKEN_WORD;
    for (;;) {
        int token = datafile_next_token(text, &position);
        if (token == DATAFILE_TOKEN_EOF) break;
        // Only a $ word straight after an empty line ends the text, so a price such as $5 inside a
        // paragraph is copied.
        if (token == DATAFILE_TOKEN_WORD && text[0] == '$' && previous == DATAFILE_TOKEN_EMPTY_LINE) break;
        previous = token;
        const char *piece = token == DATAFILE_TOKEN_EMPTY_LINE ? "\n" : text;
        // Words and punctuation take one more byte for the space that follows. Single line ends
        // are gone by now, so wrapped lines join into one paragraph.
        const size_t piece_length = std::strlen(piece) + (token == DATAFILE_TOKEN_EMPTY_LINE ? 0 : 1);
        // A comma follows the previous word directly: "a , b" and "a,b" both give "a, b ".
        if (token == DATAFILE_TOKEN_COMMA && length > 0) buffer[--length] = '\0';
        // Stops at a whole token and keeps a byte for the terminator: with size 8 and 4 bytes
        // used, "abc" and its space would reach 8 and are left out.
        if (length + piece_length >= size_t(size)) break;
        std::memcpy(buffer + length, piece, std::strlen(piece));
        length += std::strlen(piece);
        if (token != DATAFILE_TOKEN_EMPTY_LINE) buffer[length++] = ' ';
        buffer[length] = '\0';
    }
    return 0;
}

static const char *file_name_or(const char *option, const char *fallback) {
    return option && option[0] ? option : fallback;
}

// Copies the text under tag of the game, or else of the nearest parent that has one; 0 when found.
static int copy_from_chain(const DriverEntry *game, char *buffer, int size, const DatafileIndexEntry *index,
                           const char *tag) {
    for (int depth = 0; game && depth < MAX_PARENT_DEPTH; depth++, game = game->parent)
        if (datafile_copy_entry(game, buffer, size, index, tag) == 0) return 0;
    return 1;
}

// Puts the $bio text first and the $zovi text behind it in the same buffer. Either one is enough
// for success, and a missing history file does not stop the second lookup.
int datafile_load_game_text(const DriverEntry *game, char *buffer, int size) {
    if (buffer == nullptr || size <= 0) return 1;
    buffer[0] = '\0';
    bool found = false;

    if (datafile_open(file_name_or(history_file, "history.dat")) == 0) {
        if (history_index == nullptr) datafile_build_index(&history_index);
        if (history_index && copy_from_chain(game, buffer, size, history_index, "$bio") == 0) found = true;
        datafile_close();
    }

    if (datafile_open(file_name_or(zoviinfo_file, "zoviinfo.dat")) != 0) return found ? 0 : 1;
    if (info_index == nullptr) datafile_build_index(&info_index);
    // The second text starts on the first one's terminator. If it isn't found, the copier writes a
    // terminator at that same place, so the first text survives.
    const int used = int(std::strlen(buffer));
    if (info_index && copy_from_chain(game, buffer + used, size - used, info_index, "$zovi") == 0) found = true;
    datafile_close();
    return found ? 0 : 1;
}
