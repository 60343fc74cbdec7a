/*
 * Keeps the ordered list of faked calls and decides from it which of them fail, so a test can set
 * up failures beforehand and afterwards ask what ran and in what order.
 */
#include "fakes/fake_log.h"

#include <algorithm>
#include <cstdio>

namespace fakes {

std::vector<std::string> calls;
std::set<std::string> failing;
std::vector<std::string> popups;
std::vector<std::string> log_lines;
std::function<void()> on_cpu_run_loop;
std::function<int()> on_readroms;
int ui_process_frame_result = 0;
int osd_will_skip_frame_result = 0;
int game_config_load_result = 0;

void reset() {
    calls.clear();
    failing.clear();
    popups.clear();
    log_lines.clear();
    on_cpu_run_loop = nullptr;
    on_readroms = nullptr;
    ui_process_frame_result = 0;
    osd_will_skip_frame_result = 0;
    game_config_load_result = 0;
}

bool call(const std::string &name) {
    // Recorded before the count is taken, so the count includes this call: with "readroms#2" in
    // failing, the first call counts 1 and succeeds, the second counts 2 and fails.
    calls.push_back(name);
    // "name" fails every call, "name#n" only the n-th.
    return failing.count(name) != 0 || failing.count(name + "#" + std::to_string(count(name))) != 0;
}

int count(const std::string &name) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

int index_of(const std::string &name) {
    auto it = std::find(calls.begin(), calls.end(), name);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

bool logged(const std::string &text) {
    for (const std::string &line : log_lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

std::string format_text(const char *format, va_list args) {
    char text[1024];
    // Text beyond 1023 characters is cut off, the last byte being the terminator.
    vsnprintf(text, sizeof text, format, args);
    return text;
}

}  // namespace fakes
