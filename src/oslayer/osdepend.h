// Services of the OS layer that the rest of the system calls.
#pragma once
#include <cstdarg>

#include "bitmap.h"
#include "types.h"

// Formats a line into "error.log" when the log option opened it; does nothing otherwise.
void error_log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
