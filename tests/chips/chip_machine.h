// The machine the chip tests run: one scripted test CPU (tests/core/testcpu.h) whose memory map
// puts the test's handler rows in front of 64 KB of RAM, built by the real memory system and run
// by the real scheduler and run loop (60 frames per second, one slice per frame).
//
//   read_rows / write_rows    the chip's handlers in the map (before start)
//   game_init                 runs after memory_init, where a driver sets its chips up
//   machine_reset             runs at every machine reset (the driver's reset hook), before the
//                             CPU is reset; ack_hook is installed into CPU 0 right after it
//   start()                   builds the machine and runs the first machine reset
//   testcpu::script(0, ...)   what the CPU does, cycle by cycle, through testcpu::read/write
//   run_for(seconds)          runs the machine on for that much emulated time
//   irq_line()                the IRQ line 0 level the CPU core was last given
//   stop()                    ends the run (a test may start() again: a second run)
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/testcpu.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/timer.h"

namespace chiptest {
// led_set calls, in order: (LED number, on).
extern std::vector<std::pair<unsigned, int>> led_calls;
}  // namespace chiptest

class ChipMachine : public ::testing::Test {
public:
    static double now() { return scheduler_time_now(); }
    static int irq_line() { return testcpu::context.irq_line[0]; }
    // The test CPU's IRQ line 0 driven as a driver's interrupt routine would drive it.
    static void drive_irq(int state) { cpu_drive_irq_line(0, 0, state ? LINE_ASSERT : LINE_CLEAR); }

protected:
    std::vector<MemoryReadEntry> read_rows;
    std::vector<MemoryWriteEntry> write_rows;
    int clock = 4000000;
    std::function<void()> game_init;
    std::function<void()> machine_reset;
    IrqAckCallback ack_hook = nullptr;

    void SetUp() override;
    void TearDown() override;

    void start();
    void stop();
    // Runs inner passes until done() holds; false when max_passes ran first.
    bool run_until(const std::function<bool()> &done, int max_passes = 1000000);
    void run_for(double seconds);
    // A machine reset as the run loop does it on a request.
    void reset_machine();

private:
    MachineConfig config_{};
    DriverEntry driver_{};
    std::vector<MemoryReadEntry> read_map_;
    std::vector<MemoryWriteEntry> write_map_;
    u8 *ram_ = nullptr;
    bool running_ = false;
    static ChipMachine *current_;
    static void on_machine_reset();
};
