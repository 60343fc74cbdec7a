// Call recorder shared by the test fakes: every fake appends its service's name to
// fakes::calls, and a service named in fakes::failing reports failure.
#pragma once
#include <cstdarg>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fakes {

extern std::vector<std::string> calls;     // services called, in order
extern std::set<std::string> failing;      // services that report failure when called
extern std::vector<std::string> popups;    // texts shown through ui_popup_text
extern std::vector<std::string> log_lines; // lines written through error_log_printf

// Hooks run inside some fakes (cleared by reset).
extern std::function<void()> on_cpu_run_loop;     // the run loop's body
extern std::function<int()> on_readroms;          // readroms' result (default 0)
extern int ui_process_frame_result;               // what ui_process_frame returns
extern int osd_will_skip_frame_result;
extern int game_config_load_result;

// Clears every record, failure and hook.
void reset();
// Records the call; true when the service is to fail ("name" in failing: every call;
// "name#n": the n-th call only).
bool call(const std::string &name);
// Number of calls of one service.
int count(const std::string &name);
// Index of the first call of a service in calls, or -1.
int index_of(const std::string &name);
// Whether the log holds a line containing text.
bool logged(const std::string &text);
// A printf-style message as text (what the log and the pop-up fakes keep).
std::string format_text(const char *format, va_list args);

}  // namespace fakes
