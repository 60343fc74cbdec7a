/*
 * Builds a one-CPU machine from the rows and hooks a test has set, then drives it pass by pass
 * until a condition holds. The maps, configuration and RAM belong to the fixture, while the global
 * Machine only points at them, so stop() must run before they go. A static pointer to the running
 * fixture lets the plain-function reset hook reach the test's callbacks.
 */
#include "chips/chip_machine.h"

#include <cstdlib>

#include "romset/romload.h"
#include "fakes/fileio_fake.h"

// ---- the machine --------------------------------------------------------------------------------

ChipMachine *ChipMachine::current_;

void ChipMachine::on_machine_reset()
{
    if (!current_)
        return;
    if (current_->machine_reset)
        current_->machine_reset();
    if (current_->ack_hook)
        cpu_install_irq_ack_hook(0, current_->ack_hook);
}

void ChipMachine::SetUp()
{
    fakes::reset();
    fakes::disk.clear();
    chiptest::led_calls.clear();
    current_ = this;
}

void ChipMachine::TearDown()
{
    stop();
    current_ = nullptr;
}

void ChipMachine::start()
{
    stop();
    testcpu::install();
    state_registry_clear();
    state_save_select_tag(0);

    read_map_.clear();
    read_map_.push_back(MEMORY_READ_START(MAP_WIDTH_8));
    for (const MemoryReadEntry &row : read_rows)
        read_map_.push_back(row);
    // The catch-all RAM row goes in after the test's rows, so that handlers inside 0x0000-0xFFFF
    // take precedence over it.
    read_map_.push_back({0x0000, 0xFFFF, MR_RAM});
    read_map_.push_back(MAP_END);
    write_map_.clear();
    write_map_.push_back(MEMORY_WRITE_START(MAP_WIDTH_8));
    for (const MemoryWriteEntry &row : write_rows)
        write_map_.push_back(row);
    write_map_.push_back({0x0000, 0xFFFF, MW_RAM, nullptr, nullptr});
    write_map_.push_back({MAP_MARKER, 0, nullptr, nullptr, nullptr});

    config_ = MachineConfig{};
    CpuConfig &cpu = config_.cpus[0];
    cpu.cpu_type = CPU_TEST;
    cpu.clock = clock;
    // Taken only once both maps are complete, since a later push_back could reallocate the vector
    // and leave this pointer dangling.
    cpu.read_map = read_map_.data();
    cpu.write_map = write_map_.data();
    config_.frame_rate = 60.0f;
    config_.slices_per_frame = 1;
    config_.screen_width = 256;
    config_.screen_height = 240;
    config_.initial_visible_area = ClipRect{0, 255, 0, 239};
    config_.on_machine_reset = on_machine_reset;

    driver_ = DriverEntry{};
    driver_.source_path = "tests/chips";
    driver_.name = "chipt";
    driver_.description = "Chip test machine";
    driver_.config = &config_;

    *Machine = MachineInstance{};
    Machine->config = &config_;
    Machine->driver = &driver_;
    Machine->visible_area = config_.initial_visible_area;
    Machine->sample_rate = 44100;
    ram_ = static_cast<u8 *>(calloc(1, 0x10000));
    Machine->regions[0] = MemoryRegion{ram_, 0x10000, REGION_CPU1, 0};

    cpu_setup();
    // Set before the first assertion, so that a start that fails halfway is still torn down by
    // stop().
    running_ = true;
    ASSERT_NE(memory_init(), 0);
    memory_select_cpu(0);
    if (game_init)
        game_init();
    ASSERT_EQ(machine_reset_pass(), 0);
}

void ChipMachine::stop()
{
    if (!running_)
        return;
    running_ = false;
    cpu_run_loop_finish();
    memory_release();
    state_registry_clear();
    testcpu::uninstall();
    Machine->regions[0] = MemoryRegion{};
    free(ram_);
    ram_ = nullptr;
    *Machine = MachineInstance{};
}

// Tests done() before each pass, so a condition that already holds runs nothing. Reset passes
// count towards max_passes too, and a run loop that ends early gives done()'s final answer.
bool ChipMachine::run_until(const std::function<bool()> &done, int max_passes)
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

void ChipMachine::run_for(double seconds)
{
    double end = now() + seconds;
    // The tolerance absorbs rounding in the summed times, which could otherwise cost an extra
    // pass.
    ASSERT_TRUE(run_until([&] { return now() >= end - 1e-12; }));
}

void ChipMachine::reset_machine()
{
    machine_reset_request();
    ASSERT_EQ(machine_reset_pass(), 0);
}
