// The pause and the mouse over the program's own start of the system: the headless window and
// input devices opened by osd_start_system, the pause and resume as the user interface makes
// them (osd_set_paused), the mouse's capture in the devices backend and the cursor over the
// window.
#include "display/display_fixture.h"

namespace {

class Pause : public DisplayFixture {
protected:
    int saved_mouse = mouse;
    // A framed window with the mouse option on and that many mice; the game's display shown.
    void start(int mice) {
        input_headless_set_devices(1, mice, 0);
        mouse = 1;
        open();
    }
    void TearDown() override {
        DisplayFixture::TearDown();
        mouse = saved_mouse;
    }
    // The mouse held by the game (relative motion, kept in the window) with the cursor hidden,
    // or free with the cursor shown.
    static void expect_held(bool held, const char *when) {
        EXPECT_EQ(input_headless_mouse_captured(), held ? 1 : 0) << when;
        EXPECT_EQ(dinput_mouse_captured(), held ? 1 : 0) << when;
        EXPECT_EQ(host_headless_cursor_shown(), held ? 0 : 1) << when;
    }
    // What the input system's end of a vblank reads of the trackball.
    static void analog_reading() {
        int dx, dy;
        osd_read_mouse_deltas(0, &dx, &dy);
    }
};

// A pause gives the mouse back to the desktop and keeps it there until the resume, whatever
// runs meanwhile (a frame stepped while paused may make the first analog reading); the resume
// takes it again once an analog reading has taken it, and never without a mouse. The keys are
// still read while paused, so the player can resume.
TEST_F(Pause, APauseLetsTheMouseGoAndTheResumeTakesItBack) {
    const struct Case {
        const char *name;
        int mice;
        bool reading_before, reading_while_paused;
        bool held_in_game, held_after_resume;
    } cases[] = {
        {"in the game", 1, true, false, true, true},
        {"first reading in a frame stepped while paused", 1, false, true, false, true},
        {"no analog reading yet", 1, false, false, false, false},
        {"no mouse", 0, true, true, false, false},
    };
    const u32 p_key = 0x19;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.mice);
        if (c.reading_before) analog_reading();
        expect_held(c.held_in_game, "in the game");

        osd_set_paused(1);
        expect_held(false, "paused");
        if (c.reading_while_paused) analog_reading();
        input_headless_set_key(p_key, 1);
        dinput_poll_devices();
        dinput_poll_devices();
        EXPECT_NE(osd_key_down(p_key), 0);
        input_headless_set_key(p_key, 0);
        dinput_poll_devices();
        expect_held(false, "paused, after a frame");

        osd_set_paused(0);
        expect_held(c.held_after_resume, "resumed");
        osd_set_paused(1);
        expect_held(false, "paused again");
        osd_set_paused(0);
        expect_held(c.held_after_resume, "resumed again");

        // The next run starts anew.
        osd_teardown_display();
        osd_release_bitmap(bitmap);
        bitmap = nullptr;
        osd_stop_system();
        window_reset_state();
        input_headless_reset();
        host_headless_reset();
    }
}

}  // namespace
