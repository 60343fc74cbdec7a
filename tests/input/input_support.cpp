/*
 * Builds a complete input system around a fake machine before each test and takes it down
 * afterwards. SetUp restores the shared globals, then starts the clock, the headless devices, the
 * code table and the ports, and TearDown undoes these in reverse. Tests then script keys and step
 * frames through the helpers, which drive the real polling and port code.
 */
#include "input/input_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chips/ticket.h"
#include "romset/romload.h"
#include "oslayer/config.h"
#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/events.h"
#include "oslayer/platform/ostime.h"
#include "core/run.h"

namespace input_test {

// The running machine points at these objects, so a test's edit, such as vblank_duration = 0,
// takes effect at once and lasts until the next SetUp.
MachineConfig machine_config;
DriverEntry driver;


namespace {
MachineInstance machine;
InputTypeDefault pristine_table[DEFAULT_INPUT_ROWS];
bool pristine_kept = false;
std::vector<std::string> folders;
}  // namespace

// The path stays valid only until TearDown. The /tmp fallback is not recorded in folders, so the
// cleanup never deletes /tmp itself.
std::string temp_folder() {
    char pattern[] = "/tmp/zovi-input-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made) return "/tmp";
    folders.push_back(made);
    return made;
}

void InputTest::SetUp() {
    fakes::reset();
    // The default table is a global that outlives each test, so the first SetUp copies it and
    // every SetUp puts that copy back.
    if (!pristine_kept) {
        std::memcpy(pristine_table, default_input_table, sizeof pristine_table);
        pristine_kept = true;
    }
    std::memcpy(default_input_table, pristine_table, sizeof pristine_table);
    machine = MachineInstance{};
    machine_config = MachineConfig{};
    machine_config.frame_rate = 60.0f;
    machine_config.vblank_duration = 2500;
    driver = DriverEntry{};
    driver.name = "dozerod";
    driver.config = &machine_config;
    driver.input_template = dozerod_ports;
    machine.driver = &driver;
    machine.config = &machine_config;
    Machine = &machine;
    core_options = CoreOptions{};
    input_record_file = input_playback_file = nullptr;
    input_log_frame_hook = nullptr;
    input_log_analog_hook = nullptr;
    frame_fraction = 1.0;
    reset_pulses = 0;
    mixer_block.assign(32, 0xff);
    mixer_loaded.clear();
    mixer_load_calls = 0;
    std::memset(coin_count, 0, sizeof coin_count);
    std::memset(coin_last_state, 0, sizeof coin_last_state);
    std::memset(coin_lockout, 0, sizeof coin_lockout);
    dispensed_tickets = 0;
    force_escape = 0;
    hotrod = hotrodse = 0;
    platform_set_window_event_handler(nullptr);

    ostime_virtual_begin(1000, 0, 1, 0);
    input_devices_use_headless(1);
    input_headless_reset();
    open_devices(0, 0);
    ASSERT_EQ(code_init(), 0);
    use_template(dozerod_ports);
}

void InputTest::TearDown() {
    input_ports_dispose(Machine->input_ports);
    input_ports_dispose(Machine->input_ports_default);
    Machine->input_ports = Machine->input_ports_default = nullptr;
    code_exit();
    dinput_release_devices();
    input_devices_use_headless(0);
    ostime_virtual_end();
    for (const std::string &f : folders) std::filesystem::remove_all(f);
    folders.clear();
}

// Replaces both arrays, so entry pointers taken before the call must be fetched again.
void InputTest::use_template(const InputPortTemplate *templates) {
    input_ports_dispose(Machine->input_ports);
    input_ports_dispose(Machine->input_ports_default);
    driver.input_template = templates;
    Machine->input_ports = templates ? input_ports_build(templates) : nullptr;
    Machine->input_ports_default = templates ? input_ports_build(templates) : nullptr;
    // Analog state is indexed apart from the entries, so it is cleared here to keep positions from
    // carrying over.
    for (u8 &r : analog_reset) r = 1;
    std::memset(analog_current, 0, sizeof analog_current);
    std::memset(analog_previous, 0, sizeof analog_previous);
}

void InputTest::open_devices(int mice, int joysticks) {
    dinput_release_devices();
    input_headless_set_devices(1, mice, joysticks);
    mouse = mice > 0;
    joystick = joysticks > 0;
    ASSERT_EQ(dinput_open_devices(), 0);
}

void InputTest::key(int scan, bool down) { input_headless_set_key(scan, down); }

void InputTest::settle() {
    dinput_poll_devices();
    dinput_poll_devices();
}

// The vblank bit is set only between the last two calls: with Dozerod's ports at rest, port 7
// reads 0xff there and 0x7f after frame returns.
void InputTest::frame() {
    settle();
    input_ports_frame_update();
    input_ports_end_of_vblank();
}

}  // namespace input_test

