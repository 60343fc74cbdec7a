// Analog input: Dozerod's trackballs from the keys and from the mouse, auto-centring paddles,
// analog sticks and their scaling, pedals, interpolation within the frame, signed ranges, a
// sensitivity of 0 and a trackball turned for a long time.
#include <vector>

#include "input/input_support.h"

using namespace input_test;

namespace {

using Analog = InputTest;

// One frame with a single poll of the devices (a second poll would take the mouse's movement
// again, which is none by then).
void mouse_frame() {
    dinput_poll_devices();
    input_ports_frame_update();
    input_ports_end_of_vblank();
}

InputPortTemplate analog_row(u32 type, u16 mask, u16 rest) { return {mask, rest, type, IP_NAME_DEFAULT}; }
InputPortTemplate parameters(u16 minimum, u16 maximum, u32 sensitivity, u32 delta) {
    return {minimum, maximum, IPT_EXTENSION | sensitivity << 8 | delta << 16, IP_NAME_DEFAULT};
}

// A port with one analog input.
struct OneAnalog {
    InputPortTemplate rows[4];
    OneAnalog(InputPortTemplate a, InputPortTemplate b)
        : rows{{0, 0, IPT_PORT, nullptr}, a, b, {0, 0, IPT_END, nullptr}} {}
};

TEST_F(Analog, DozerodsTrackballFromTheKeys) {
    key(SC_DOWN, true);   // the increasing key of player 1's Y axis
    std::vector<int> values;
    for (int f = 0; f < 5; f++) {
        frame();
        values.push_back(port(0));
    }
    EXPECT_EQ(values, (std::vector<int>{2, 3, 5, 6, 8}));   // 8 internal units a frame, 1.6 port steps
    key(SC_DOWN, false);
    key(SC_UP, true);
    for (int f = 0; f < 6; f++) frame();
    EXPECT_EQ(port(0), 0xfe);   // 40 - 48 = -8: the low bits of a running count

    key(SC_UP, false);
    key(SC_LEFT, true);   // the decreasing key of the reversed X axis moves it up
    frame();
    EXPECT_EQ(port(1), 2);
}

TEST_F(Analog, DozerodsTrackballFromTheMouse) {
    open_devices(2, 0);
    mouse_frame();   // the first analog reading takes the mouse
    EXPECT_EQ(input_headless_mouse_captured(), 1);
    input_headless_move_mouse(0, 10, 10);
    input_headless_move_mouse(1, 0, -25);
    mouse_frame();
    EXPECT_EQ(port(0), 2);      // Y: 10 internal units
    EXPECT_EQ(port(1), 0xfe);   // X is reversed: -10
    EXPECT_EQ(port(2), 0xfb);   // player 2's Y from the second mouse: -25 -> -5
    mouse_frame();
    EXPECT_EQ(port(0), 2);      // no movement, no change

    dinput_set_released(1);     // paused: the mouse is free and moves nothing
    EXPECT_EQ(input_headless_mouse_captured(), 0);
    input_headless_move_mouse(0, 50, 50);
    mouse_frame();
    EXPECT_EQ(port(0), 2);
    dinput_set_released(0);
    EXPECT_EQ(input_headless_mouse_captured(), 1);
}

TEST_F(Analog, AnAutoCentringPaddleReturnsByStepsOfHundredOverSensitivity) {
    struct Case {
        u32 sensitivity;
        std::vector<int> after_release;
    } cases[] = {
        {100, {0xb2, 0xb1, 0xb0}},   // 0x80 + 3 x 17 = 0xb3, then back by 1 a frame
        {200, {0xe6, 0xe6, 0xe6}},   // (64 + 3 x 17) x 2; 100 / 200 = 0: it stays
    };
    for (const Case &c : cases) {
        OneAnalog paddle(analog_row(IPT_PADDLE | IPF_AUTO_CENTRE, 0xff, 0x80), parameters(0, 0xff, c.sensitivity, 17));
        use_template(paddle.rows);
        key(SC_RIGHT, true);
        for (int f = 0; f < 3; f++) frame();
        key(SC_RIGHT, false);
        std::vector<int> values;
        for (int f = 0; f < 3; f++) {
            frame();
            values.push_back(port(0));
        }
        EXPECT_EQ(values, c.after_release) << c.sensitivity;
    }
}

TEST_F(Analog, TheStickDecidesWhileItIsOffCentre) {
    open_devices(0, 1);   // -32768..32767
    OneAnalog paddle(analog_row(IPT_PADDLE, 0xff, 0x80), parameters(0, 0xff, 100, 4));
    use_template(paddle.rows);
    frame();
    EXPECT_EQ(port(0), 0x80);
    input_headless_set_joystick_axis(0, 0, 32767);   // reads 128
    frame();
    EXPECT_EQ(port(0), 0xff);
    input_headless_set_joystick_axis(0, 0, 16320);   // reads 64: half way, exponent 1
    frame();
    EXPECT_EQ(port(0), 0xbf);
    key(SC_RIGHT, true);   // the keys do nothing while the stick decides
    frame();
    EXPECT_EQ(port(0), 0xbf);
    key(SC_RIGHT, false);
    input_headless_set_joystick_axis(0, 0, 0);
    frame();
    EXPECT_EQ(port(0), 0x80);   // one more frame under the stick: back to the default
    key(SC_RIGHT, true);
    frame();
    EXPECT_EQ(port(0), 0x84);   // then the keys again

    // A 16-bit port scales the stick by 1/32768: full deflection moves it 1/256 of the way.
    OneAnalog wide(analog_row(IPT_AD_STICK_X, 0xffff, 0x8000), parameters(0, 0xffff, 100, 4));
    use_template(wide.rows);
    key(SC_RIGHT, false);
    input_headless_set_joystick_axis(0, 0, 32767);
    frame();
    EXPECT_EQ(input_port_value(0), 0x807f);
}

TEST_F(Analog, AReadMidFrameIsInterpolated) {
    OneAnalog paddle(analog_row(IPT_PADDLE, 0xff, 0x80), parameters(0, 0xff, 100, 10));
    use_template(paddle.rows);
    frame();
    key(SC_RIGHT, true);
    frame();
    frame_fraction = 0.5;
    EXPECT_EQ(port(0), 0x85);
    frame_fraction = 0.0;
    EXPECT_EQ(port(0), 0x80);
    frame_fraction = 1.0;
    EXPECT_EQ(port(0), 0x8a);
}

TEST_F(Analog, ASignedRangeClipsAtItsNegativeEnd) {
    OneAnalog stick(analog_row(IPT_AD_STICK_X, 0xff, 0x00), parameters(0x80, 0x7f, 100, 50));
    use_template(stick.rows);
    key(SC_LEFT, true);
    std::vector<int> values;
    for (int f = 0; f < 4; f++) {
        frame();
        values.push_back(port(0));
    }
    EXPECT_EQ(values, (std::vector<int>{0xce, 0x9c, 0x80, 0x80}));   // -50, -100, then -128
    key(SC_LEFT, false);
    key(SC_RIGHT, true);
    for (int f = 0; f < 6; f++) frame();
    EXPECT_EQ(port(0), 0x7f);   // +127 at the other end
}

TEST_F(Analog, APedalSpringsBackWithItsAutoRelease) {
    OneAnalog pedal(analog_row(IPT_PEDAL, 0xff, 0x00), parameters(0, 0xff, 100, 16));
    use_template(pedal.rows);
    key(SC_LCTRL, true);
    frame();
    frame();
    EXPECT_EQ(port(0), 0x20);
    key(SC_LCTRL, false);
    std::vector<int> values;
    for (int f = 0; f < 3; f++) {
        frame();
        values.push_back(port(0));
    }
    EXPECT_EQ(values, (std::vector<int>{0x10, 0x00, 0x00}));
}

TEST_F(Analog, ASensitivityOfZeroNeverDivides) {
    OneAnalog paddle(analog_row(IPT_PADDLE, 0xff, 0x10), parameters(0, 0xff, 0, 100));
    use_template(paddle.rows);
    frame();
    EXPECT_EQ(port(0), 0x10);   // taken as 1
    key(SC_RIGHT, true);
    frame();
    EXPECT_EQ(port(0), 0x11);
}

TEST_F(Analog, ATrackballTurnedForALongTimeKeepsCounting) {
    open_devices(1, 0);
    mouse_frame();
    const int step = 999999, frames = 2200;   // 2.2e9 counts in all, past the 32-bit range
    for (int f = 0; f < frames; f++) {
        input_headless_move_mouse(0, 0, step);
        mouse_frame();
    }
    const s64 total = s64(step) * frames;
    EXPECT_EQ(port(0), (total * 20 + 50) / 100 & 0xff);
}

}  // namespace
