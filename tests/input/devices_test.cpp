// The OS layer's input devices over the scripted backend: the element lists and their codes, key
// latching, focus, Escape under force_escape, joystick axes and buttons with bounded indexes,
// analog readings, the hotrod layouts, the console keys used without a window, and the event
// pump's close and quit handling.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "oslayer/config.h"
#include "input/input_support.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/console.h"
#include "oslayer/platform/events.h"

using namespace input_test;

namespace {

using Devices = InputTest;

// The entry of that name; a missing one fails the test and reads as an empty entry.
const OsInputCode *find(const OsInputCode *list, const std::string &name, bool must_exist = true) {
    for (; list->name; list++)
        if (name == list->name) return list;
    static const OsInputCode missing = {nullptr, 0, 0};
    if (must_exist) ADD_FAILURE() << "no element " << name;
    return must_exist ? &missing : nullptr;
}

int list_length(const OsInputCode *list) {
    int n = 0;
    while (list[n].name) n++;
    return n;
}

TEST_F(Devices, TheKeyListCarriesScanCodesKeysAndCharacters) {
    const OsInputCode *keys = osd_keyboard_codes();
    const OsInputCode *a = find(keys, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->os_code, 0x1eu | 0x41u << 8 | 0x41u << 16);
    EXPECT_EQ(a->standard_code, u32(KEYCODE_A));
    const OsInputCode *up = find(keys, "Up Arrow");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->os_code, 0xc8u | 0x26u << 8);
    EXPECT_EQ(up->standard_code, u32(KEYCODE_UP));
    EXPECT_EQ(find(keys, "F13")->standard_code, u32(CODE_OTHER));
    EXPECT_EQ(find(keys, "Pause")->os_code, 0xc5u);   // not in the key table: the bare scan code
    EXPECT_EQ(find(keys, "Pause")->standard_code, u32(CODE_OTHER));
    EXPECT_EQ(list_length(keys), 109);
    for (int i = 0; i < dinput_key_table_rows; i++) {
        const DinputKey &row = dinput_key_table[i];
        bool listed = false;
        for (const OsInputCode *k = keys; k->name; k++) listed |= (k->os_code & 0xff) == row.scan_code;
        EXPECT_TRUE(listed) << std::hex << int(row.scan_code);
    }

    // A keyboard with a key at each of the 256 scan codes fills 255 entries and the end entry.
    input_headless_set_every_scan_code(1);
    open_devices(0, 0);
    EXPECT_EQ(list_length(osd_keyboard_codes()), 255);
}

TEST_F(Devices, TheJoystickListNamesMiceFirstThenJoysticks) {
    input_headless_set_joystick_caps(1, 0x3, AxisRange{0, 255}, 8);
    open_devices(1, 2);
    const OsInputCode *list = osd_joystick_codes();
    EXPECT_STREQ(list[0].name, "Mouse Button 1");
    EXPECT_EQ(list[0].os_code, 0x300u);
    EXPECT_EQ(list[0].standard_code, u32(CODE_OTHER));
    EXPECT_EQ(find(list, "J1 X Axis -")->standard_code, u32(joycode_left(1)));
    EXPECT_EQ(find(list, "J1 Y Axis +")->standard_code, u32(joycode_down(1)));
    EXPECT_EQ(find(list, "J1 Z Axis +")->standard_code, u32(CODE_OTHER));
    EXPECT_EQ(find(list, "J2 Button 6")->os_code, 0x1205u);
    EXPECT_EQ(find(list, "J2 Button 6")->standard_code, u32(joycode_button(2, 6)));
    EXPECT_EQ(find(list, "J2 Button 7")->standard_code, u32(CODE_OTHER));
    EXPECT_EQ(find(list, "J2 Z Axis -", false), nullptr);   // joystick 2 has X and Y only
    EXPECT_EQ(list_length(list), 4 + (6 + 6) + (4 + 8));
    EXPECT_EQ(joystick_axis_ranges[1][0].maximum, 255);

    open_devices(2, 0);
    EXPECT_STREQ(osd_joystick_codes()[4].name, "Mouse 2 Button 1");
}

TEST_F(Devices, APressIsReportedOnePollLateAndATapIsNeverLost) {
    const u32 a = find(osd_keyboard_codes(), "A")->os_code;
    const u32 s = find(osd_keyboard_codes(), "S")->os_code;
    dinput_poll_devices();
    key(SC_A, true);
    dinput_poll_devices();
    EXPECT_EQ(osd_key_down(a), 0);   // the poll that saw the change
    dinput_poll_devices();
    EXPECT_NE(osd_key_down(a), 0);

    // S tapped between two polls while A changes: S reads down once, on the poll of its release.
    key(SC_S, true);
    dinput_poll_devices();
    key(SC_S, false);
    key(SC_A, false);
    dinput_poll_devices();
    EXPECT_NE(osd_key_down(s), 0);
    dinput_poll_devices();
    EXPECT_EQ(osd_key_down(s), 0);
    EXPECT_EQ(osd_key_down(a), 0);
}

TEST_F(Devices, WithoutFocusEveryKeyIsUpAndTheSticksKeepTheirState) {
    open_devices(0, 1);
    key(SC_A, true);
    input_headless_set_joystick_button(0, 0, 1);
    settle();
    EXPECT_TRUE(code_is_down(KEYCODE_A));
    EXPECT_TRUE(code_is_down(joycode_button(1, 1)));
    input_headless_set_window(1, 0);
    input_headless_set_joystick_button(0, 0, 0);
    settle();
    EXPECT_FALSE(code_is_down(KEYCODE_A));
    EXPECT_TRUE(code_is_down(joycode_button(1, 1)));   // last read before the focus went
}

// While force_escape is set, Escape reads the same to every test of one pass (a frame, or a
// pass of a menu or prompt, each ending with one poll) and changes at the poll of a pass that
// read it: up, down, up, ... A prompt that tests UI Cancel and then scans every code in each
// pass (the save and load prompt) sees a fresh press of UI Cancel within two passes.
TEST_F(Devices, ForceEscapeIsAFreshEscapePressEveryOtherPass) {
    const u32 escape = find(osd_keyboard_codes(), "Esc")->os_code;
    settle();
    force_escape = 1;
    std::vector<int> seen;
    for (int pass = 0; pass < 6; pass++) {
        const int down = osd_key_down(escape) != 0;
        for (int t = 0; t < pass % 3; t++) EXPECT_EQ(osd_key_down(escape) != 0, down) << "pass " << pass;
        seen.push_back(down);
        dinput_poll_devices();
        if (pass == 2) dinput_poll_devices();   // a pass that tests nothing changes nothing
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0, 1}));

    int passes = 0;
    for (bool cancelled = false; !cancelled && passes < 8; passes++) {
        cancelled = ui_key_newly_down(IPT_UI_CANCEL) != 0;
        code_poll_any();
        dinput_poll_devices();
    }
    EXPECT_LE(passes, 2);
    force_escape = 0;
    EXPECT_EQ(osd_key_down(escape), 0);
}

TEST_F(Devices, JoystickAxesHaveQuarterRangeDeadZones) {
    input_headless_set_joystick_caps(0, 0x7, AxisRange{0, 65535}, 6);
    open_devices(0, 1);
    struct Case {
        s32 value;
        bool above, below;
    } cases[] = {{40959, false, false}, {40960, true, false}, {24576, false, false}, {24575, false, true},
                 {32767, false, false}, {65535, true, false}, {0, false, true}};
    for (const Case &c : cases) {
        input_headless_set_joystick_axis(0, 1, c.value);
        dinput_poll_devices();
        EXPECT_EQ(osd_joystick_code_down(0x101), c.above ? 1 : 0) << c.value;
        EXPECT_EQ(osd_joystick_code_down(0x001), c.below ? 1 : 0) << c.value;
    }
    // Indexes from a file are bounded: another device, button or axis reads as up.
    input_headless_set_joystick_button(0, 31, 1);
    dinput_poll_devices();
    EXPECT_EQ(osd_joystick_code_down(0x21f), 1);
    for (u32 code : {0x7200u, 0x1200u, 0x220u, 0x2ffu, 0x005u, 0x103u, 0x400u, 0xf00u, 0x304u, 0x7300u})
        EXPECT_EQ(osd_joystick_code_down(code), 0) << std::hex << code;
}

TEST_F(Devices, AnalogReadingsScaleTheSticksAndTakeTheMouse) {
    input_headless_set_joystick_caps(1, 0x3, AxisRange{5, 5}, 2);   // an axis without a range
    open_devices(1, 2);
    EXPECT_EQ(input_headless_mouse_captured(), 0);
    struct Case {
        s32 x, y;
        int expect_x, expect_y;
    } cases[] = {{32767, -32768, 128, -128}, {0, 0, 0, 0}, {16320, -16320, 64, -64}};
    for (const Case &c : cases) {
        input_headless_set_joystick_axis(0, 0, c.x);
        input_headless_set_joystick_axis(0, 1, c.y);
        dinput_poll_devices();
        int x = 99, y = 99;
        osd_read_analog_joystick(0, &x, &y);
        EXPECT_EQ(x, c.expect_x);
        EXPECT_EQ(y, c.expect_y);
    }
    EXPECT_EQ(input_headless_mouse_captured(), 1);   // the first reading took the mouse
    EXPECT_EQ(dinput_mouse_captured(), 1);
    int x = 99, y = 99;
    input_headless_set_joystick_axis(1, 0, 1000);
    dinput_poll_devices();
    osd_read_analog_joystick(1, &x, &y);
    EXPECT_EQ(x, 0);
    osd_read_analog_joystick(2, &x, &y);   // no third joystick
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    osd_read_analog_joystick(7, &x, &y);
    EXPECT_EQ(x, 0);

    input_headless_move_mouse(0, 3, -4);
    dinput_poll_devices();
    int dx = 0, dy = 0;
    osd_read_mouse_deltas(0, &dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
    osd_read_mouse_deltas(1, &dx, &dy);
    EXPECT_EQ(dx, 0);
    osd_read_mouse_deltas(-1, &dx, &dy);
    EXPECT_EQ(dy, 0);

    input_headless_set_mouse_button(0, 1, 1);
    dinput_poll_devices();
    EXPECT_EQ(osd_joystick_code_down(0x301), 1);
}

TEST_F(Devices, TheOsLayerAdjustsTheDefaults) {
    std::vector<InputTypeDefault> table(default_input_table, default_input_table + DEFAULT_INPUT_ROWS);
    auto row = [&](u32 type) {
        for (InputTypeDefault &r : table)
            if (r.type == type) return std::vector<InputCode>(r.seq, r.seq + 5);
        return std::vector<InputCode>{};
    };
    const InputCode n = SEQ_NONE;
    osd_adjust_input_defaults(table.data());
    EXPECT_EQ(row(IPT_UI_CONFIGURE),
              (std::vector<InputCode>{KEYCODE_TAB, SEQ_NOT, KEYCODE_LALT, SEQ_NOT, KEYCODE_RALT}));
    EXPECT_EQ(row(IPT_UI_UP), (std::vector<InputCode>{KEYCODE_UP, SEQ_OR, joycode_up(1), n, n}));

    hotrod = 1;
    osd_adjust_input_defaults(table.data());
    EXPECT_EQ(row(IPT_UI_UP), (std::vector<InputCode>{KEYCODE_8_PAD, SEQ_OR, joycode_up(1), n, n}));
    EXPECT_EQ(row(IPT_TRACKBALL_X), (std::vector<InputCode>{KEYCODE_4_PAD, SEQ_OR, joycode_left(1), n, n}));
    EXPECT_EQ(row(IPT_UI_SELECT), (std::vector<InputCode>{KEYCODE_LCONTROL, n, n, n, n}));
    EXPECT_EQ(row(IPT_COIN2), (std::vector<InputCode>{KEYCODE_4, n, n, n, n}));
    EXPECT_EQ(row(IPT_JOYSTICKLEFT_RIGHT), (std::vector<InputCode>{KEYCODE_6_PAD, n, n, n, n}));
    EXPECT_EQ(row(IPT_BUTTON6 | IPF_PLAYER2),
              (std::vector<InputCode>{KEYCODE_OPENBRACE, SEQ_OR, joycode_button(2, 6), n, n}));
}

// The console stands in for the keyboard while no game window is shown.
class Console : public InputTest {
  protected:
    int fds[2] = {-1, -1};
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_EQ(pipe(fds), 0);
        console_use_fd(fds[0]);
        input_headless_set_window(0, 0);
    }
    void TearDown() override {
        console_use_fd(0);
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        InputTest::TearDown();
    }
    void type(const std::string &text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
    // What the ROM loader's prompt sees: the first code, and whether Ctrl+C stopped it.
    std::pair<int, bool> prompt() {
        for (int poll = 0; poll < 8; poll++) {
            dinput_poll_devices();
            const int code = code_poll_any();
            if (code != int(SEQ_NONE) && code != int(KEYCODE_LCONTROL))
                return {code, code_is_down(KEYCODE_LCONTROL) && code_is_down(KEYCODE_C)};
        }
        return {int(SEQ_NONE), false};
    }
};

TEST_F(Console, AConsoleKeyCountsAsItsKey) {
    type("x");
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_X), false));
    type("\x03");
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_C), true));   // Ctrl+C
    type("7\n");
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_7), false));
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_ENTER), false));
    type("\x80");
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_SPACE), false));   // any other byte is a key too
    EXPECT_EQ(prompt(), std::make_pair(int(SEQ_NONE), false));       // nothing typed: it waits

    close(fds[1]);
    fds[1] = -1;
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_ENTER), false));   // the end of the input: Enter
}

// A console key is held from the poll that takes it until a key test reads it, for at most 8
// polls, then every key is up for one poll before the next console key: a screen that tests its
// keys only after a few polls still sees the key, and sees it as one press.
TEST_F(Console, AConsoleKeyIsHeldUntilATestReadsItForAtMostEightPolls) {
    const struct Case {
        int polls;   // before the first key test
        bool seen;
    } cases[] = {{1, true}, {2, true}, {3, true}, {5, true}, {8, true}, {9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.polls << " polls");
        type("xo");
        for (int poll = 0; poll < c.polls; poll++) dinput_poll_devices();
        EXPECT_EQ(code_is_down(KEYCODE_X) != 0, c.seen);   // the 9th poll ends a hold no test read
        EXPECT_FALSE(code_is_down(KEYCODE_O));
        if (c.seen) {
            EXPECT_TRUE(code_is_down(KEYCODE_X));   // every test of that poll sees it
            dinput_poll_devices();
            EXPECT_FALSE(code_is_down(KEYCODE_X));   // read: up for one poll
            EXPECT_FALSE(code_is_down(KEYCODE_O));
        }
        dinput_poll_devices();
        EXPECT_TRUE(code_is_down(KEYCODE_O));   // then the next key
        EXPECT_FALSE(code_is_down(KEYCODE_X));
        for (int poll = 0; poll < 2; poll++) dinput_poll_devices();   // O read: up, then nothing
        EXPECT_FALSE(code_is_down(KEYCODE_O));
    }
}

// Keys typed ahead (a script piped in) each reach the screen that waits for them, even when two
// polls come between two of its tests (a key test finding the last poll stale polls again): the
// O-K confirmation of the start-up screens, on a window without the keyboard focus.
TEST_F(Console, TypedAheadKeysEachReachTheScreenThatWaitsForThem) {
    input_headless_set_window(1, 0);
    input_headless_set_focus_possible(0);
    type("xok");
    EXPECT_EQ(prompt(), std::make_pair(int(KEYCODE_X), false));   // the ROM loader's prompt
    int progress = 0;
    for (int pass = 0; pass < 12 && progress < 2; pass++) {
        dinput_poll_devices();
        dinput_poll_devices();
        if (code_newly_down(KEYCODE_O)) progress = 1;
        if (progress == 1 && code_newly_down(KEYCODE_K)) progress = 2;
    }
    EXPECT_EQ(progress, 2);
}

// At the end of the input Enter comes again and again, so each screen that waits for a new key
// goes on; where the keys can only come from the console, no other key can ever come.
TEST_F(Console, TheEndOfTheInputIsEnterOverAndOver) {
    input_headless_set_window(1, 0);
    input_headless_set_focus_possible(0);
    close(fds[1]);
    fds[1] = -1;
    dinput_poll_devices();
    EXPECT_EQ(osd_keys_exhausted(), 1);
    for (int screen = 0; screen < 3; screen++) {
        while (code_poll_any() != int(SEQ_NONE)) {
        }
        int code = int(SEQ_NONE);
        for (int pass = 0; pass < 8 && code == int(SEQ_NONE); pass++) {
            dinput_poll_devices();
            code = code_poll_any();
        }
        EXPECT_EQ(code, int(KEYCODE_ENTER)) << "screen " << screen;
    }
    // A window that may still get the focus (a real one): the player can still type in it.
    input_headless_set_focus_possible(1);
    dinput_poll_devices();
    EXPECT_EQ(osd_keys_exhausted(), 0);
}

TEST_F(Console, AnInterruptAtThePromptIsCtrlC) {
    force_escape = 1;
    EXPECT_EQ(prompt().second, true);
}

TEST_F(Devices, CloseAndQuitReachTheProgramAsForceEscape) {
    PlatformEvent close_event = {};
    close_event.kind = PLATFORM_EVENT_CLOSE;
    platform_post_event(close_event);
    PlatformEvent resize = {};
    resize.kind = PLATFORM_EVENT_RESIZED;
    resize.width = 640;
    platform_post_event(resize);
    EXPECT_EQ(force_escape, 0);
    dinput_poll_devices();   // the poll runs the pump
    EXPECT_EQ(force_escape, 1);

    force_escape = 0;
    static std::vector<int> kinds;
    kinds.clear();
    platform_set_window_event_handler([](const PlatformEvent *e) { kinds.push_back(e->kind); });
    PlatformEvent quit = {};
    quit.kind = PLATFORM_EVENT_QUIT;
    platform_post_event(quit);
    platform_post_event(resize);
    EXPECT_EQ(platform_pump_events(), 2);
    EXPECT_EQ(kinds, (std::vector<int>{PLATFORM_EVENT_QUIT, PLATFORM_EVENT_RESIZED}));
    EXPECT_EQ(force_escape, 0);   // the window module decides
    platform_set_window_event_handler(nullptr);
}

TEST_F(Devices, ADeviceLayerThatCannotStartFailsTheOpen) {
    dinput_release_devices();
    input_headless_fail_open(1);
    EXPECT_EQ(dinput_open_devices(), 1);
    input_headless_fail_open(0);
    input_headless_fail_keyboard(1);
    ASSERT_EQ(dinput_open_devices(), 0);
    key(SC_A, true);
    settle();
    EXPECT_FALSE(code_is_down(KEYCODE_A));   // a keyboard that cannot be read: every key up
}

}  // namespace
