// The last-chance crash report: on a fatal signal (access violation, illegal instruction,
// divide by zero, breakpoint, misaligned access) it prints one report on standard error with
// the faulting code address, the nearest symbol of the program's link map and, for an access
// violation, whether it was a read or a write and the address accessed.
#pragma once
#include <signal.h>

#include <cstddef>
#include <string>

#include "core/types.h"

// The link map's name for a program path: the file name's extension (text from its last ".")
// replaced by ".map", or ".map" appended when the file name has none.
std::string crash_map_file_name(const char *program_path);

// Installs the reporter for the fatal signals; the map file is searched for symbols.
void crash_install_reporter(const char *map_file_name);

// Writes the report of a fatal signal (the signal's information and the interrupted
// context) on standard error, the first time only; later calls write nothing. Returns 1.
// The installed handler calls it and then ends the process.
int report_unhandled_exception(int signo, const siginfo_t *info, const void *context);

// " (%s+0x%04x)" with the nearest symbol at or below the address (a link-time address of the
// map) and the distance, or "" when the map cannot be read or no symbol lies within 0x10000
// bytes below. Writes into out (size bytes) and returns out. Safe in a signal handler.
char *map_symbol_lookup(const char *map_file_name, u64 address, char *out, size_t size);

// The same for a run-time address of this program, with the installed map; the text lives in
// a static buffer.
const char *nearest_map_symbol(uintptr_t address);

// The distance between the program's link-time and run-time addresses (0 unless it is PIE).
uintptr_t crash_load_bias();

// The kinds of fault and their report names.
enum CrashKind {
    CRASH_ACCESS_VIOLATION,
    CRASH_DATATYPE_MISALIGNMENT,
    CRASH_BREAKPOINT,
    CRASH_SINGLE_STEP,
    CRASH_FLT_DIVIDE_BY_ZERO,
    CRASH_FLT_INEXACT_RESULT,
    CRASH_FLT_INVALID_OPERATION,
    CRASH_FLT_OVERFLOW,
    CRASH_FLT_UNDERFLOW,
    CRASH_INT_DIVIDE_BY_ZERO,
    CRASH_INT_OVERFLOW,
    CRASH_PRIV_INSTRUCTION,
    CRASH_IN_PAGE_ERROR,
    CRASH_ILLEGAL_INSTRUCTION,
    CRASH_STACK_OVERFLOW,
    CRASH_UNKNOWN,
};
const char *crash_kind_name(CrashKind kind);
