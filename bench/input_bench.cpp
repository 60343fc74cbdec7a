// The input system's hot paths: the per-frame port update with the end of the vblank over
// Dozerod's ports, a CPU read through a port's byte handler, a read of an analog (trackball) port
// and the evaluation of a two-code sequence, over the scripted headless devices.
#include <benchmark/benchmark.h>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "oslayer/dinput.h"
#include "core/driver.h"
#include "input/input.h"
#include "input/dozerod_ports.h"
#include "oslayer/platform/input_devices.h"

namespace {

MachineConfig config;
DriverEntry game;
MachineInstance instance;

// The machine with Dozerod's ports, the headless devices open and some keys held.
void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    config.frame_rate = 60.0f;
    config.vblank_duration = 2500;
    game.name = "dozerod";
    game.config = &config;
    game.input_template = input_test::dozerod_ports;
    instance.driver = &game;
    instance.config = &config;
    Machine = &instance;
    input_devices_use_headless(1);
    input_headless_reset();
    input_headless_set_devices(1, 1, 1);
    mouse = joystick = 1;
    dinput_open_devices();
    code_init();
    Machine->input_ports = input_ports_build(input_test::dozerod_ports);
    Machine->input_ports_default = input_ports_build(input_test::dozerod_ports);
    input_headless_set_key(0x1d, 1);   // left Ctrl: P1 Button 1
    input_headless_set_key(0xc8, 1);   // cursor up: the trackball's decreasing key
    dinput_poll_devices();
    dinput_poll_devices();
    input_ports_frame_update();
    input_ports_end_of_vblank();
}

void BM_FrameUpdate(benchmark::State &state) {
    setup();
    for (auto _ : state) {
        input_ports_frame_update();
        input_ports_end_of_vblank();
    }
}
BENCHMARK(BM_FrameUpdate);

void BM_ByteHandlerRead(benchmark::State &state) {
    setup();
    for (auto _ : state) benchmark::DoNotOptimize(input_port_byte_handler_4(0));
}
BENCHMARK(BM_ByteHandlerRead);

void BM_TrackballRead(benchmark::State &state) {
    setup();
    for (auto _ : state) benchmark::DoNotOptimize(input_port_value(0));
}
BENCHMARK(BM_TrackballRead);

void BM_SequenceIsDown(benchmark::State &state) {
    setup();
    const InputCode *seq = input_type_default_sequence(IPT_UI_UP);
    for (auto _ : state) benchmark::DoNotOptimize(sequence_is_down(seq));
}
BENCHMARK(BM_SequenceIsDown);

}  // namespace
