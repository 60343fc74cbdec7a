// Opening and closing "error.log"; error_log_printf (osdepend.h) writes to it while the log
// option is on.
#pragma once

// Opens (emptying) the log; 0, or -1 when it cannot be opened.
int error_log_open(const char *path);
void error_log_close();
void error_log_flush();
