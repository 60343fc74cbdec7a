// What the presentation tests fake of the input system, the user interface and the core.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/types.h"

namespace displayfakes {
extern std::set<u32> ui_keys_newly_down;   // UI input types that ui_key_newly_down reports
extern std::set<int> codes_down;           // input codes that code_is_down reports
extern double emulated_time;               // scheduler_time_now
extern int full_refreshes;                 // screen_full_refresh calls
extern std::vector<std::string> texts;     // ui_draw_text_at texts
extern std::vector<int> text_x;
void reset();
}  // namespace displayfakes
