// Test harness for the 6809 core: a one-CPU machine with 64 KB of RAM, built through the real
// CPU interface (cpu_setup, cpu_reset_one, the active-CPU accessors) and the real memory system
// (memory_init from the machine's maps, memory_select_cpu, mem8_a16_read / mem8_a16_write).
//
//   m6809test::Harness h;                 // 64 KB RAM at 0x0000-0xFFFF, 1 MHz, CPU 0 active
//   h.load(0x1000, {0x86, 0x12, 0x20, 0xFE});   // LDA #$12 ; BRA *
//   h.load_hex("progname");               // ZOVI_A09_DIR/progname.hex (m6809_assemble)
//   h.set_word(0xFFFE, 0x1000);           // reset vector
//   h.reset();                            // core reset through the CPU interface
//   h.set(M6809_S, 0x8000);               // registers by the core's numbers (m6809.h)
//   int ran = h.run(100);                 // one m6809_run with a budget of 100 cycles
//   h.reg(M6809_A); h.total_cycles;       // registers, cycles run by all h.run calls
//   h.start(0x1000, {0x86, 0x12});        // load + reset there + S 0x8000, U 0x7000, CC 0x50
//   int c = h.step();                     // one instruction (budget 1): its cycles
//   h.irq(M6809_FIRQ_LINE, 1); h.nmi(1);  // lines driven straight into the core
//   h.acks                                // lines the core acknowledged (1 FIRQ, 0 IRQ), through
//                                         // the CPU interface's acknowledge callback
//   h.ram()[0x2000]                       // the RAM bytes behind the memory system
//   m6809_context, effective_address      // the core's globals (m6809.h) for finer checks
//
// Cycles: run() returns what m6809_run reports (instruction cycles plus interrupt entries charged
// to that run); an entry taken between runs (h.irq outside a run) is charged to the next run.
// Lines driven with h.irq stay as driven; for held lines released by the acknowledge use
// cpu_manualirqcallback(line | cpu << 3 | LINE_HOLD << 6), as the CPU interface's timer would.
//
// Options (Harness::Options) add handler rows in front of the RAM rows (read_rows / write_rows,
// ranges the memory system resolves before the RAM), set the CPU clock and a timer interrupt
// (interrupt generator and rate, as in CpuConfig) for programs run under the real scheduler:
//   h.machine_reset();                    // one machine reset pass of the run loop
//   h.run_scheduled([&] { return done; }, max_passes);   // run-loop passes until done()
// A test program using the harness lists ${M6809_TEST_SUPPORT} (cmake/parts/50_m6809.cmake: the
// machine-core sources and fakes it runs on) in its SOURCES and links zovi_m6809 and ZLIB.
// The machine is global: constructing a Harness rebuilds it, and an older Harness still in scope
// must not be used afterwards (its destructor then only frees its RAM). Each Harness starts with
// a zeroed 6809 context, so no line state or register leaks from one test into the next.
#pragma once
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "romset/romload.h"
#include "cpu/m6809/m6809.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "m6809/hexload.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/timer.h"

namespace m6809test {

struct Harness {
    struct Options {
        std::vector<MemoryReadEntry> read_rows;     // before the RAM row
        std::vector<MemoryWriteEntry> write_rows;
        int clock = 1000000;
        FrameInterruptFn timer_interrupt = nullptr;
        int timer_interrupt_rate = 0;               // per second, or ns when 50000 and up
        float frame_rate = 60.0f;
    };

    static inline std::vector<int> acks;            // lines acknowledged, in order
    long long total_cycles = 0;                     // cycles reported by run()

    Harness() : Harness(Options{}) {}
    explicit Harness(const Options &options) {
        acks.clear();
        state_registry_clear();
        read_map_.clear();
        write_map_.clear();
        read_map_.push_back(MEMORY_READ_START(MAP_WIDTH_8));
        for (const auto &row : options.read_rows) read_map_.push_back(row);
        read_map_.push_back({0x0000, 0xFFFF, MR_RAM});
        read_map_.push_back(MAP_END);
        write_map_.push_back(MEMORY_WRITE_START(MAP_WIDTH_8));
        for (const auto &row : options.write_rows) write_map_.push_back(row);
        write_map_.push_back({0x0000, 0xFFFF, MW_RAM, nullptr, nullptr});
        write_map_.push_back({MAP_MARKER, 0, nullptr, nullptr, nullptr});

        config_ = MachineConfig{};
        CpuConfig &cpu = config_.cpus[0];
        cpu.cpu_type = CPU_M6809;
        cpu.clock = options.clock;
        cpu.read_map = read_map_.data();
        cpu.write_map = write_map_.data();
        cpu.timer_interrupt = options.timer_interrupt;
        cpu.timer_interrupt_rate = options.timer_interrupt_rate;
        config_.frame_rate = options.frame_rate;
        config_.slices_per_frame = 1;
        config_.screen_width = 256;
        config_.screen_height = 256;
        config_.initial_visible_area = ClipRect{0, 255, 0, 255};

        driver_ = DriverEntry{};
        driver_.source_path = "tests/m6809";
        driver_.name = "m6809t";
        driver_.description = "6809 test machine";
        driver_.config = &config_;

        Machine->config = &config_;
        Machine->driver = &driver_;
        Machine->visible_area = config_.initial_visible_area;
        ram_ = static_cast<u8 *>(std::calloc(1, 0x10000));
        Machine->regions[0] = MemoryRegion{ram_, 0x10000, REGION_CPU1, 0};
        current_ = this;

        // The memory system finds the bus of a core by its byte-read entry point; the CPU
        // interface's table may hold a wrapper of mem8_a16_read, which readmem_to_bits does not
        // list, so the harness puts the entry point itself there.
        if (cpu_core_table[CPU_M6809].read_byte_fn != mem8_a16_read)
            cpu_core_table[CPU_M6809].read_byte_fn = mem8_a16_read;
        m6809_context = M6809Context{};   // power-on: every register and line state 0
        cpu_setup();
        memory_ok = memory_init();
        select();
        cpu_install_irq_ack_hook(0, record_ack);
    }

    ~Harness() {
        if (current_ == this) {
            active_cpu = -1;
            cpu_run_loop_finish();
            memory_release();
            Machine->regions[0] = MemoryRegion{};
            state_registry_clear();
            Machine->config = nullptr;
            Machine->driver = nullptr;
            current_ = nullptr;
        }
        std::free(ram_);
    }

    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    int memory_ok = 0;                               // memory_init's result

    // Makes CPU 0 current as the run loop does before a slice: active_cpu, its memory tables, and
    // the fetch bases moved to where its PC is.
    void select() {
        active_cpu = 0;
        memory_select_cpu(0);
        if (cpu_run_state[0].core && cpu_run_state[0].core->change_opcode_base)
            cpu_run_state[0].core->change_opcode_base(active_cpu_pc_byte_address());
    }

    const CpuCoreInterface &core() const { return *cpu_run_state[0].core; }
    u8 *ram() { return ram_; }

    void load(u32 address, std::initializer_list<u8> bytes) {
        for (u8 b : bytes) ram()[address++ & 0xFFFF] = b;
    }
    void load(u32 address, const std::vector<u8> &bytes) {
        for (u8 b : bytes) ram()[address++ & 0xFFFF] = b;
    }
    // Loads ZOVI_A09_DIR/<name>.hex; false with the reason in error.
    bool load_hex(const std::string &name, std::string *error = nullptr) {
        return load_intel_hex(std::string(ZOVI_A09_DIR) + "/" + name + ".hex", ram(), error);
    }
    void set_word(u32 address, u32 value) {
        ram()[address & 0xFFFF] = (u8)(value >> 8);
        ram()[(address + 1) & 0xFFFF] = (u8)value;
    }
    u32 word(u32 address) { return (ram()[address & 0xFFFF] << 8) | ram()[(address + 1) & 0xFFFF]; }

    // Core reset through the CPU interface (reset, then the acknowledge callback is installed).
    void reset() {
        cpu_reset_one(0);
        select();
    }
    // Reset with the reset vector pointing at pc.
    void reset_at(u32 pc) {
        set_word(0xFFFE, pc);
        reset();
    }
    // The usual start of an instruction test: code at org, reset there, S, U and CC set
    // (CC 0x50: I and F set, so no line can interrupt unless the test clears them).
    void start(u32 org, std::initializer_list<u8> code, u8 cc = 0x50, u32 s = 0x8000, u32 u = 0x7000) {
        load(org, code);
        reset_at(org);
        set(M6809_S, s);
        set(M6809_U, u);
        set(M6809_CC, cc);
    }

    unsigned reg(int r) { return active_cpu_read_register(r); }
    void set(int r, unsigned value) { active_cpu_write_register(r, value); }
    unsigned pc() { return active_cpu_read_pc(); }

    int run(int cycles) {
        select();
        int ran = core().run_cycles(cycles);
        total_cycles += ran;
        return ran;
    }
    // Runs single instructions (budget 1) n times; returns the cycles they took.
    int step(int n = 1) {
        int sum = 0;
        for (int i = 0; i < n; i++) sum += run(1);
        return sum;
    }

    void irq(int line, int state) { core().drive_irq_line(line, state); }
    void nmi(int state) { core().drive_nmi_line(state); }

    // ---- under the real scheduler and run loop ----
    int machine_reset() {
        int result = machine_reset_pass();
        cpu_install_irq_ack_hook(0, record_ack);
        return result;
    }
    // Runs run-loop passes until done() (checked after each pass) or max_passes; true when done.
    bool run_scheduled(const std::function<bool()> &done, int max_passes = 1000000) {
        for (int i = 0; i < max_passes; i++) {
            if (run_loop_pass()) return done();
            if (done()) return true;
        }
        return false;
    }

private:
    static int record_ack(int line) {
        acks.push_back(line);
        return 0;
    }
    static inline Harness *current_ = nullptr;   // the harness whose machine is built
    u8 *ram_ = nullptr;
    std::vector<MemoryReadEntry> read_map_;
    std::vector<MemoryWriteEntry> write_map_;
    MachineConfig config_{};
    DriverEntry driver_{};
};

} // namespace m6809test
