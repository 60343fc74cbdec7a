// The front-end commands: listing the games in many formats, verifying ROM sets on the ROM path
// and identifying ROM files by their CRC. frontend_commands (config.h) runs them.
#pragma once
#include "core/types.h"

// The program's version text, shown by the help banner and the gamelist.
extern const char zovi_version_text[];

// Identification state: 0 none yet, 1 known, 2 unknown, 3 partly known.
enum { IDENT_NONE = 0, IDENT_KNOWN = 1, IDENT_UNKNOWN = 2, IDENT_PARTKNOWN = 3 };
extern int ident_verdict;
extern int ident_quiet;   // 1 for -isknown: nothing is printed per file

// 0 when the name matches the pattern: both are taken to their first 8 characters, a "*" makes
// the rest "?", blanks pad them, a "?" takes the other's character, and case is ignored.
int wildcard_match(const char *pattern, const char *name);

// Prints (unless quiet) and records the identification of one file by its CRC and length.
void match_rom_checksum(const char *name, u32 crc, u32 length);
// Reads a file whole and identifies it; an empty or unreadable file is passed over.
void identify_file_contents(const char *path);
// Identifies a file, every member of a zip file, or (with descend) every entry of a folder.
void scan_path_for_known_roms(const char *path, int descend);
void identify_zip_members(const char *zip_path);
void identify_folder_entries(const char *folder);

// qsort comparators over two driver_table entries.
int compare_by_description(const void *a, const void *b);
int compare_by_name(const void *a, const void *b);

// A printf-shaped output that prints nothing.
int discard_report_line(const char *format, ...);
