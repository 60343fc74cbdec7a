// The diagnostic log "error.log".
#include <cstdio>

#include "oslayer/config.h"
#include "oslayer/errorlog.h"
#include "oslayer/osdepend.h"

// Keeps one log stream for the whole process: opening closes the previous one first, and messages
// are dropped while the stream is null or log_option is off, so callers need no check.
static FILE *error_log = nullptr;

int error_log_open(const char *path) {
    error_log_close();
    error_log = fopen(path, "w");
    return error_log != nullptr ? 0 : -1;
}

void error_log_close() {
    if (error_log != nullptr) fclose(error_log);
    error_log = nullptr;
}

void error_log_flush() {
    if (error_log != nullptr) fflush(error_log);
}

void error_log_printf(const char *format, ...) {
    if (!log_option || error_log == nullptr) return;
    va_list args;
    va_start(args, format);
    vfprintf(error_log, format, args);
    va_end(args);
}
