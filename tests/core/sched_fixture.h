// The machine the scheduler tests run: Dozerod-shaped timing (60 frames per second, a 2.5 ms
// vertical blank, 256 x 240 with all 240 lines visible, one slice per frame) with scripted test
// CPUs at 1.25 MHz.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/testcpu.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/timer.h"

namespace schedfake {
extern u8 ram[0x10000];
extern int selected_cpu;
extern long select_count;
extern std::vector<u32> opcode_bases;
extern int frame_updates;
extern int frame_update_result;
extern std::vector<double> frame_update_times;
extern std::function<void()> on_frame_update;
extern int hiscore_polls;
extern std::vector<std::pair<int, int>> m6809_irq_calls;
extern int m6809_resets;
void memory_reset();
void map_write_handler(u32 start, u32 end, MemoryWriteHandler handler);
void map_read_handler(u32 start, u32 end, MemoryReadHandler handler);
}  // namespace schedfake

constexpr double kClock = 1250000.0;
constexpr double kCycle = 1.0 / kClock;

class SchedTest : public ::testing::Test {
protected:
    MachineConfig config{};
    DriverEntry driver{};
    int cpus = 0;

    void SetUp() override
    {
        fakes::reset();
        schedfake::memory_reset();
        schedfake::frame_updates = 0;
        schedfake::frame_update_result = 0;
        schedfake::frame_update_times.clear();
        schedfake::on_frame_update = nullptr;
        schedfake::hiscore_polls = 0;
        schedfake::m6809_irq_calls.clear();
        schedfake::m6809_resets = 0;
        testcpu::install(options());
        config = MachineConfig{};
        config.frame_rate = 60;
        config.vblank_duration = 2500;
        config.slices_per_frame = 1;
        config.screen_width = 256;
        config.screen_height = 240;
        config.initial_visible_area = {0, 255, 0, 239};
        driver = DriverEntry{};
        driver.name = "testgame";
        driver.config = &config;
        *Machine = MachineInstance{};
        Machine->driver = &driver;
        Machine->config = &config;
        Machine->visible_area = config.initial_visible_area;
        Machine->sample_rate = 44100;
        cpus = 0;
    }

    void TearDown() override
    {
        cpu_run_loop_finish();
        state_registry_clear();
        testcpu::uninstall();
        Machine->config = nullptr;
    }

    // Core options for this fixture's tests.
    virtual testcpu::Options options() { return testcpu::Options(); }

    CpuConfig &add_cpu(u32 type = CPU_TEST, int clock = (int)kClock)
    {
        CpuConfig &c = config.cpus[cpus++];
        c = CpuConfig{};
        c.cpu_type = type;
        c.clock = clock;
        return c;
    }

    // cpu_setup with the CPUs added so far (one test CPU when none was added).
    void setup()
    {
        if (cpus == 0)
            add_cpu();
        cpu_setup();
    }

    // cpu_setup and the reset pass of the run loop.
    void start()
    {
        setup();
        ASSERT_EQ(machine_reset_pass(), 0);
    }

    // Runs inner passes until done() holds (checked before each pass); false when max passes ran.
    bool run_until(const std::function<bool()> &done, int max_passes = 2000000)
    {
        for (int i = 0; i < max_passes; i++) {
            if (done())
                return true;
            if (reset_requested) {
                if (machine_reset_pass() != 0)
                    return false;
                continue;
            }
            if (run_loop_pass())
                return done();
        }
        return false;
    }

    void run_frames(int n)
    {
        int target = frame_counter + n;
        ASSERT_TRUE(run_until([&] { return frame_counter >= target; }));
    }

    static double now() { return scheduler_time_now(); }
};
