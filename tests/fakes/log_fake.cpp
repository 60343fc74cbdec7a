// error_log_printf for tests: the formatted lines go to fakes::log_lines.
#include <cstdarg>

#include "fakes/fake_log.h"
#include "oslayer/osdepend.h"

void error_log_printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    fakes::log_lines.push_back(fakes::format_text(format, args));
    va_end(args);
}
