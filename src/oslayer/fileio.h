// File access: every file the system reads or writes (other than its option files and the
// error log) is opened here by its file type, which decides the folders and forms searched.
#pragma once
#include <cstdio>
#include <string>

#include "core/types.h"
#include "romset/unzip.h"

// File types.
enum {
    FT_ROM = 1,
    FT_SAMPLE = 2,
    FT_NVRAM = 3,
    FT_HIGHSCORE = 4,
    FT_HIGHSCORE_DB = 5,
    FT_CONFIG = 6,
    FT_INPUT_LOG = 7,
    FT_STATE = 8,
    FT_ARTWORK = 9,
    FT_MEMCARD = 10,
    FT_SNAPSHOT = 11,
    FT_HISTORY = 12,
    FT_CHEAT = 13,
    FT_LANGUAGE = 14,
};

// Handle kinds.
enum {
    FH_HOST_FILE = 0,       // an open host stream
    FH_FILE_IN_MEMORY = 1,  // a plain file read whole
    FH_ZIP_MEMBER = 2,      // a zip member inflated into memory as far as it is read
};

// The handle returned by osd_fopen. Written host files go to a temporary of their own beside
// the real file and replace it only when the handle is closed after every write succeeded.
struct FakeFileHandle {
    FILE *file;         // FH_HOST_FILE
    u8 *data;           // in-memory kinds; owned by the handle
    s32 offset;         // read position in data
    s32 length;         // size of data
    s32 kind;           // FH_*
    u32 crc;            // CRC-32 of data for ROMs, samples and zip members loaded into memory
                        // (of the whole member, also before it is all read)
    // Zip members are inflated on demand: data holds the member's first `loaded` bytes, and a
    // read beyond them inflates more from the archive, so a handle holds no more than its
    // reader asked for. Plain files in memory are loaded whole (loaded = length).
    s32 loaded;
    std::string zip_path;
    ZipEntry zip_entry;
    // Atomic writes: the path the file takes on a successful close, and the temporary
    // path written meanwhile (both empty for reads and appends).
    std::string final_path;
    std::string temp_path;
    bool write_failed;  // a write, flush or close failed: the old file is kept
};

// Path options (option names of the program's option table). Each is a heap text
// (malloc'd; the option library frees and replaces it) holding its default until an option
// sets it. A null value counts as an empty text.
extern char *rompath;             // "roms"
extern char *samplepath;          // "samples"
extern char *cfg_directory;       // "cfg"
extern char *nvram_directory;     // "nvram"
extern char *memcard_directory;   // "memcard"
extern char *input_directory;     // "inp"
extern char *hiscore_directory;   // "hi"
extern char *state_directory;     // "sta"
extern char *artwork_directory;   // "artwork"
extern char *snapshot_directory;  // "snap"

// Splits the ";"-separated ROM and sample paths into their folder lists (empty pieces are
// skipped) and, the first time, builds the file-status cache.
void decompose_rom_sample_path(const char *rom_path, const char *sample_path);
// Folder lists as split by decompose_rom_sample_path.
int rom_folder_count();
const char *rom_folder(int index);
int sample_folder_count();
const char *sample_folder(int index);

struct FsStatus;
// 0 when the path exists (out filled when not null), nonzero otherwise; results, failures
// included, are cached.
int stat_through_cache(const std::string &path, FsStatus *out);
// Empties the file-status cache (for tests; the running system never flushes it).
void stat_cache_flush();

// 1 + the index of the folder where the game's set was found, or 0. A null name resumes
// after the last hit. Type 11 tests for a snapshot of that name.
int osd_find_in_search_path(const char *name, int type);

// A new handle, or null.
FakeFileHandle *osd_fopen(const char *game, const char *filename, int filetype, int write);

// The configuration files (type 6) of a name: "<cfg folder>/<name>.cfg", then the same in the
// folder's ".zip" and ".zif" forms. The one of them that is there is the first that exists and
// is no folder.

// The path a save of the configuration file of this name writes (the first form).
std::string osd_config_path(const char *name);

// The path a save of the game's file of a per-game type (NVRAM, high scores, configuration,
// input recording) writes: the first form, "<folder>/<game>.<extension>".
std::string osd_write_path(const char *game, int filetype);

// Says on standard error ("error: <path> could not be written: <not saved>") and in the error
// log that the file at the path could not be written (a folder or a file the player protected,
// a full disk) and what of this run is therefore not saved. The saves of a run end once, so
// each says it once.
void osd_report_not_written(const std::string &path, const char *not_saved);

// 1 when the configuration file of this name is there but cannot be opened for reading, with
// the host's reason; else 0.
int osd_config_unopenable(const char *name, std::string *reason);

// What osd_keep_damaged_config did.
enum {
    KEEP_COPIED = 0,         // the copy was written (copy path)
    KEEP_NOTHING = 1,        // no such file, or it is empty: nothing to keep
    KEEP_UNREADABLE = -1,    // the file cannot be read, so it cannot be copied
    KEEP_COPY_FAILED = -2,   // the copy could not be written (copy path: the name it was to take)
    KEEP_NO_FREE_NAME = -3,  // every name a copy may take is taken (copy path: the last of them)
};
// A copy takes the first free one of "<path>.bad", "<path>.bad.1" ... "<path>.bad.99", so an
// older copy is never replaced.
constexpr int KEPT_COPY_NAMES = 100;

// Keeps a copy of the configuration file of this name that is there, for a file that could not
// be read whole, before the save replaces it. The file's path is filled whenever there is one.
int osd_keep_damaged_config(const char *name, std::string *file_path, std::string *copy_path);

// 0 with the file's length and CRC-32 when it is found in one of the ROM folders, else -1.
int osd_rom_length_and_crc(const char *game, const char *filename, u32 *length, u32 *crc);

// Reads a whole file: 0 with its length and CRC-32 (and the data, malloc'd, when data is not
// null), -1 on any failure. An empty file gives length 0, CRC 0 and a null buffer.
int load_file_with_crc(const std::string &path, u8 **data, u32 *length, u32 *crc);

int osd_file_read(FakeFileHandle *file, void *buffer, int length);
int osd_file_write(FakeFileHandle *file, const void *buffer, int length);
int osd_file_read_swapped(FakeFileHandle *file, void *buffer, int length);
int osd_file_write_swapped(FakeFileHandle *file, void *buffer, int length);
int osd_file_read_strided(FakeFileHandle *file, u8 *destination, int count, int step);
// 0 on success. An in-memory seek that would place the offset before the data's start is
// refused (-1, offset unchanged); past the end is allowed (reads then give nothing).
int osd_file_seek(FakeFileHandle *file, int offset, int whence);
// Closes and frees the handle: 0, or -1 when a write or its close failed (a file written
// through its temporary then keeps its old contents).
int osd_file_close(FakeFileHandle *file);
// Closes a handle opened for writing without replacing the real file (the temporary is
// removed); other handles are closed as osd_file_close.
void osd_file_abandon(FakeFileHandle *file);
int osd_file_length(FakeFileHandle *file);
u32 osd_file_crc32(FakeFileHandle *file);
int osd_file_getc(FakeFileHandle *file);
int osd_file_ungetc(int c, FakeFileHandle *file);
char *osd_file_gets(char *buffer, int size, FakeFileHandle *file);
int osd_file_eof(FakeFileHandle *file);
int osd_file_tell(FakeFileHandle *file);

// "loading %-12s\r", or 20 blanks and "\r" for a null name; then flushes. Always 0.
int osd_print_rom_loading_line(const char *name, int files_loaded = 0, int files_total = 0);
