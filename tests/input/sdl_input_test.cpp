// The SDL2 backend under SDL's offscreen video driver: key and mouse events pushed into SDL's
// queue reach the emulated machine's port values through the one event pump; focus, close and
// quit events do what the program expects of them.
#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "input/input_support.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/events.h"

using namespace input_test;

namespace {

class SdlInput : public InputTest {
  protected:
    SDL_Window *window = nullptr;
    u32 window_id = 0;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        InputTest::SetUp();
        // What the window module does: SDL's video, a shown window, registered as the game's.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("zovi input test", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        window_id = SDL_GetWindowID(window);
        platform_set_main_window(window_id);
        input_devices_use_headless(0);
        open_devices(1, 0);
        push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    void TearDown() override {
        InputTest::TearDown();   // releases the devices
        platform_set_main_window(0);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void push_window(Uint8 what) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_id;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void push_key(SDL_Scancode scancode, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(SdlInput, AKeyEventReachesThePortValue) {
    frame();
    EXPECT_EQ(port(4), 0xff);
    push_key(SDL_SCANCODE_LCTRL, true);
    frame();
    EXPECT_EQ(port(4), 0xfe);   // "P1 Button 1"
    push_key(SDL_SCANCODE_5, true);
    frame();
    EXPECT_EQ(port(5), 0xce);   // "Coin 1"
    push_key(SDL_SCANCODE_LCTRL, false);
    push_key(SDL_SCANCODE_5, false);
    frame();
    EXPECT_EQ(port(4), 0xff);
    EXPECT_EQ(port(5), 0xcf);

    // The keyboard goes to another program: held keys read as released.
    push_key(SDL_SCANCODE_LCTRL, true);
    frame();
    EXPECT_EQ(port(4), 0xfe);
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_EQ(port(4), 0xff);
}

// A key that went down and up again before the poll (a tap of a few milliseconds, as xdotool
// sends, or any tap during a slow frame) reads as down once: in the game's ports and in the keys
// of the start-up screens and the UI.
TEST_F(SdlInput, AKeyTappedBetweenTwoPollsIsSeenOnce) {
    frame();
    push_key(SDL_SCANCODE_5, true);   // "Coin 1"
    push_key(SDL_SCANCODE_5, false);
    frame();
    EXPECT_EQ(port(5), 0xce);
    frame();
    EXPECT_EQ(port(5), 0xcf);

    push_key(SDL_SCANCODE_O, true);
    push_key(SDL_SCANCODE_O, false);
    push_key(SDL_SCANCODE_F12, true);   // "Save Snapshot"
    push_key(SDL_SCANCODE_F12, false);
    int o = 0, snapshot = 0;
    for (int poll = 0; poll < 4; poll++) {
        dinput_poll_devices();
        o += code_newly_down(KEYCODE_O);
        snapshot += ui_key_newly_down(IPT_UI_SNAPSHOT);
    }
    EXPECT_EQ(o, 1);
    EXPECT_EQ(snapshot, 1);
}

// A mouse button clicked between two polls reads as down at the next one, and up after it.
TEST_F(SdlInput, AMouseButtonClickedBetweenTwoPollsIsSeenOnce) {
    frame();   // the first analog reading takes the mouse
    for (Uint8 button : {Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_RIGHT)}) {
        const u32 code = 0x300u | (button == SDL_BUTTON_LEFT ? 0u : 1u);   // "Mouse Button 1", "2"
        SCOPED_TRACE(::testing::Message() << "button " << int(button));
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e = {};
            e.type = type;
            e.button.windowID = window_id;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        dinput_poll_devices();
        EXPECT_EQ(osd_joystick_code_down(code), 1);
        dinput_poll_devices();
        EXPECT_EQ(osd_joystick_code_down(code), 0);
    }
}

TEST_F(SdlInput, RelativeMouseMotionMovesTheTrackball) {
    frame();   // the first analog reading takes the mouse
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id;
    e.motion.xrel = -10;
    e.motion.yrel = 10;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    dinput_poll_devices();
    input_ports_frame_update();
    input_ports_end_of_vblank();
    EXPECT_EQ(port(0), 2);   // Y
    EXPECT_EQ(port(1), 2);   // X, reversed
}

TEST_F(SdlInput, CloseAndQuitBecomeForceEscape) {
    push_window(SDL_WINDOWEVENT_CLOSE);
    platform_pump_events();
    EXPECT_EQ(force_escape, 1);

    force_escape = 0;
    static std::vector<PlatformEvent> seen;
    seen.clear();
    platform_set_window_event_handler([](const PlatformEvent *event) { seen.push_back(*event); });
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    push_key(SDL_SCANCODE_RETURN, true);
    platform_pump_events();
    EXPECT_EQ(force_escape, 0);
    bool saw_quit = false, saw_enter = false;
    for (const PlatformEvent &event : seen) {
        saw_quit |= event.kind == PLATFORM_EVENT_QUIT;
        saw_enter |= event.kind == PLATFORM_EVENT_KEY_DOWN && event.scan_code == 0x1c && event.window_id == window_id;
    }
    EXPECT_TRUE(saw_quit);
    EXPECT_TRUE(saw_enter);
    platform_set_window_event_handler(nullptr);
}

TEST_F(SdlInput, AHiddenOrUnregisteredWindowIsNotShown) {
    EXPECT_EQ(input_devices_window_visible(), 1);
    SDL_HideWindow(window);
    EXPECT_EQ(input_devices_window_visible(), 0);
    platform_set_main_window(0);
    EXPECT_EQ(input_devices_window_visible(), 0);
}

}  // namespace
