// Recording fakes of the input system, the user interface and the core for the presentation
// tests.
#include "display/display_fakes.h"

#include "core/driver.h"
#include "ui/usrintrf.h"

namespace displayfakes {
std::set<u32> ui_keys_newly_down;
std::set<int> codes_down;
double emulated_time = 2.0;
int full_refreshes;
std::vector<std::string> texts;
std::vector<int> text_x;
// Restores the starting values between tests. An emulated time of 2.0 is past the first second,
// before which the average speed is not measured; a test of that wait sets a lower time itself.
void reset() {
    ui_keys_newly_down.clear();
    codes_down.clear();
    emulated_time = 2.0;
    full_refreshes = 0;
    texts.clear();
    text_x.clear();
}
}  // namespace displayfakes

static MachineInstance display_machine;
MachineInstance *Machine = &display_machine;

// The answer does not use up the key press: it repeats on every call until the test changes the
// set.
int ui_key_newly_down(u32 type) { return displayfakes::ui_keys_newly_down.count(type) ? 1 : 0; }
int code_is_down(int code) { return displayfakes::codes_down.count(code) ? 1 : 0; }
double scheduler_time_now(void) { return displayfakes::emulated_time; }
void screen_full_refresh(void) { displayfakes::full_refreshes++; }
void ui_area_set(int, int, int, int) {}
void ui_draw_text_at(PixelBitmap *, const char *text, int x, int) {
    // Stored as a std::string copy, so the caller may reuse its buffer; texts and text_x share the
    // same index.
    displayfakes::texts.push_back(text);
    displayfakes::text_x.push_back(x);
}
int snapshot_save(PixelBitmap *) { return 0; }
int direct_rgb_active;

#include "input/input.h"
void sequence_clear(InputSequence seq) {
    for (int i = 0; i < SEQ_MAX; i++) seq[i] = SEQ_NONE;
}
void sequence_set_three(InputSequence seq, InputCode a, InputCode b, InputCode c) {
    // Clearing first leaves SEQ_NONE in every slot after the third.
    sequence_clear(seq);
    seq[0] = a;
    seq[1] = b;
    seq[2] = c;
}
