// The input tests' harness: the real input system and OS input layer over the scripted headless
// devices and a frozen virtual clock, with small fakes of the machine core (reset line, frame
// position), the coin counters, the ticket counter and the mixer's settings block.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oslayer/dinput.h"
#include "core/driver.h"
#include "input/input.h"
#include "input/dozerod_ports.h"
#include "input/input_fakes.h"

namespace input_test {

extern MachineConfig machine_config;    // 60 frames per second, vblank 2500 us
extern DriverEntry driver;              // "dozerod" with the template of the test

// Scan codes of keys used by the tests.
enum : int {
    SC_ESC = 0x01, SC_1 = 0x02, SC_5 = 0x06, SC_6 = 0x07, SC_9 = 0x0a, SC_Q = 0x10, SC_Y = 0x15, SC_ENTER = 0x1c,
    SC_LCTRL = 0x1d, SC_A = 0x1e, SC_S = 0x1f, SC_D = 0x20, SC_F = 0x21, SC_LSHIFT = 0x2a, SC_Z = 0x2c,
    SC_X = 0x2d, SC_C = 0x2e, SC_LALT = 0x38, SC_F2 = 0x3c, SC_F11 = 0x57, SC_F13 = 0x64, SC_UP = 0xc8,
    SC_PGUP = 0xc9, SC_LEFT = 0xcb, SC_RIGHT = 0xcd, SC_DOWN = 0xd0,
};

// Headless devices (keyboard; mice and joysticks as given), devices opened, the code table built,
// the ports built from the template, the virtual clock frozen, the counters cleared.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Rebuilds both port arrays from a template (null: none).
    void use_template(const InputPortTemplate *templates);
    // Reopens the devices with this many mice and joysticks.
    void open_devices(int mice, int joysticks);

    // Key presses reach the key tests after two polls (the latch reports them one poll late).
    void key(int scan, bool down);
    void settle();
    // One frame: the devices settled, the start of the vblank, then its end.
    void frame();
    u8 port(int n) { return static_cast<u8>(input_port_value(n)); }
};

// A fresh empty temporary folder, removed at the end of the test.
std::string temp_folder();

}  // namespace input_test
