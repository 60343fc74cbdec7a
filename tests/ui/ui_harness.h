// The UI tests' harness: the real input system over the scripted headless keyboard, a per-frame
// script of held keys stepped by a fake frame presenter, the text the UI draws captured at the
// font's drawing call and rebuilt into lines, and boxes plotted into a small 8-bit bitmap.
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "input/input_support.h"
#include "ui/usrintrf.h"

namespace ui_test {

// Scan codes of the keys the tests press.
enum : int {
    K_ESC = 0x01, K_1 = 0x02, K_5 = 0x06, K_TAB = 0x0f, K_P = 0x19, K_O = 0x18, K_K = 0x25,
    K_A = 0x1e, K_Z = 0x2c, K_LSHIFT = 0x2a, K_RSHIFT = 0x36, K_F1 = 0x3b, K_F3 = 0x3d,
    K_F7 = 0x41, K_F12 = 0x58, K_KP5 = 0x4c, K_LEFT = 0xcb, K_RIGHT = 0xcd, K_UP = 0xc8,
    K_DOWN = 0xd0, K_TILDE = 0x29, K_ENTER = 0x1c,
};

// Thrown by the presenter when the script has run out, to leave a modal loop.
struct ScriptEnd {};

// What the fakes of the machine core and the OS layer saw.
struct Record {
    int presents = 0, screen_draws = 0, full_refreshes = 0, snapshots = 0, resets = 0;
    int snapshot_result = 0;   // what the snapshot request gives (nonzero: nothing was written)
    std::vector<std::pair<int, char>> state_requests;
    std::vector<int> paused, audible;
    // The palette manager's usage flags (total_colors bytes) at each palette_apply_changes.
    std::vector<std::vector<u8>> usage_applied;
};
extern Record record;

// The values behind the sliders (attenuation, brightness, gamma, mixing levels, clock scale).
struct SliderValues {
    int attenuation = 0, brightness = 100;
    float gamma = 1.0f;
    int levels[16] = {};
    double clock_scale = 1.0;
};
extern SliderValues values;

// The game's history text for the fake data-file reader (empty: none), and the size it was given.
extern std::string history;
extern int history_size_asked;

// One glyph drawn with the UI font: its code and bitmap position.
struct Glyph {
    unsigned char code;
    int color, x, y;
};
extern std::vector<Glyph> glyphs;       // drawn since the last present
extern std::vector<Glyph> last_frame;   // what the last present that showed any text showed

// One element drawn from a graphics set other than the UI font (kept apart from the text).
struct ElementDraw {
    const GfxSet *set;
    u32 code, color;
    int flip_x, flip_y, x, y;
    u32 mode;
};
extern std::vector<ElementDraw> element_draws;

class UiTest : public input_test::InputTest {
  public:
    void step_for_present() { step(); }

  protected:
    void SetUp() override;
    void TearDown() override;

    // The keys held in each coming frame; the presenter steps one row per present.
    void script(std::vector<std::vector<int>> rows);
    // Applies the next row (or throws ScriptEnd) and polls the devices.
    void step();
    // Releases every key and lets the input layer see every key up (fresh edge states).
    void forget_presses();
    // Runs ui_process_frame once per script row until the rows end or the player quits; returns
    // the number of frames that returned 0 (emulated frames) and sets `quit`.
    int run(bool *quit = nullptr);
    // The captured text (of this frame, else of the last frame with text) as lines (glyphs on one row joined, gaps of a cell or more as blanks).
    std::vector<std::string> lines() const;
    std::string text() const;   // the lines joined with "\n"

    PixelBitmap *bitmap = nullptr;
};

// A rebuilt line list from any glyph list.
std::vector<std::string> glyph_lines(const std::vector<Glyph> &list);
// The harness's 8-bit pixel at UI-area position (x, y).
int pixel(PixelBitmap *bitmap, int x, int y);

// The game picture as a driver that draws only what changed keeps it: while this pen is 0 or more,
// screen_draw paints the whole bitmap with it when a full refresh was asked for since the last one.
extern int game_picture_pen;
// A rectangle in UI-area coordinates (empty when right <= left).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
    bool operator==(const Rect &) const = default;
};
inline std::ostream &operator<<(std::ostream &out, const Rect &r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
// The smallest rectangle holding every pixel of the UI area that is not `pen`.
Rect painted(PixelBitmap *bitmap, int pen);
// The glyphs of the list whose cell does not lie wholly inside `inside`.
std::vector<Glyph> glyphs_outside(const std::vector<Glyph> &list, const Rect &inside);
// Reads `text` as a language file through the file layer: uistring_init's result, or -1 when the
// file could not be written or opened.
int read_language_file(const std::string &text);

}  // namespace ui_test
