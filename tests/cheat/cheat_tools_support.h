// What the tests of the memory search, the watches and the cheat editor share: the cheat machine
// with the engine started (no cheat file), pages run frame by frame, and the pop-up message read
// back from the next UI frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cheat/internal.h"
#include "cheat/tools.h"
#include "input/input.h"
#include "cheat/cheat_machine.h"
#include "ui/usrintrf.h"

namespace cheat_test {

// Scan codes of the cheat keys, the left Alt key and the hex digits 1-4.
enum : int { K_ADD = 0x1e, K_SAVE = 0x1f, K_DELETE = 0x20, K_WATCH = 0x11, K_LALT = 0x38,
             K_2 = 0x03, K_3 = 0x04, K_4 = 0x05 };

using Page = std::function<int(PixelBitmap *, int)>;

class CheatToolsTest : public CheatMachine {
  protected:
    // Every key up, and every UI key seen up, so the next press is a new one.
    void release_keys() {
        forget_presses();
        for (u32 type = IPT_UI_CONFIGURE; type <= IPT_UI_WATCH_VALUE; type++)
            ui_key_newly_down(type);
    }
    void SetUp() override {
        CheatMachine::SetUp();
        start_engine(folder + "/cheat.dat");
    }
    // Runs `page` once per row of held keys (each row one frame), threading its state.
    int frames(const Page &page, int state, std::vector<std::vector<int>> keys) {
        release_keys();
        script(keys);
        for (std::size_t i = 0; i < keys.size(); i++) {
            step();
            state = page(bitmap, state);
        }
        return state;
    }
    // The pop-up message as the next UI frame shows it ("" when none).
    std::string popup() {
        release_keys();
        script({{}});
        ui_test::glyphs.clear();
        step();
        ui_process_frame(bitmap);
        return text();
    }
};

}  // namespace cheat_test
