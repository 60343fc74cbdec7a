// error_log_printf for tests: the formatted lines go to fakes::log_lines.
#include <cstdarg>
#include <cstdio>

#include "fakes/fake_log.h"
#include "osdepend.h"

void error_log_printf(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fakes::log_lines.push_back(text);
}
