// The scanline interrupts of the Dozerod board over many frames of a whole run of the test ROM
// set, through the real timers, scheduler, memory system and 6809: where each IRQ and FIRQ pulse
// starts and ends after a reset, what the CPU makes of the pulses (the test program counts its
// IRQs and writes a palette bank in each handler), and the VBLANK bit of 0x9700.
//
// The driver's calls of cpu_drive_irq_line are seen through the linker's --wrap: each is recorded
// with the frame and the beam's position, then passed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "dozerod/dozerod_run_harness.h"
#include "drivers/dozerod.h"
#include "romset/hiscore.h"
#include "core/timer.h"
#include "core/run.h"

namespace {

using namespace dozerod_run;

struct Sample {
    int pass;      // 0 from the run's start, 1 after the machine reset the test asks for
    int frame;
    double line;   // the beam's position in scanlines since the frame's start
    int which;     // cpu_drive_irq_line: 0 IRQ, 1 FIRQ; VBLANK samples: 7
    int state;     // the line's new state, or the VBLANK bit read
};
struct FrameView {
    int pass, frame;
    int irqs_taken;           // the program's IRQ count at the frame's keyboard read
    std::vector<int> banks;   // the bank in force on lines 0-239
};
struct Watch {
    std::vector<Sample> edges, vblank;
    std::vector<FrameView> frames;
    int reset_at = 0;         // the frame of pass 0 at which a machine reset is asked for
    int pass = 0, last_frame = 0;
    TimerNode *sampler = nullptr;
};
Watch watch;

// The pass: a reset starts the frame count again.
int pass_of(int frame) {
    if (frame < watch.last_frame) watch.pass++;
    watch.last_frame = frame;
    return watch.pass;
}
Sample sample_now(int which, int state) {
    const int frame = frame_number();
    return {pass_of(frame), frame, timer_elapsed_time(refresh_timer) * scanline_rate, which, state};
}

}  // namespace

// cpu_drive_irq_line is a C++ function: --wrap takes its mangled name, and the wrapper carries
// the matching __wrap_ and __real_ names.
extern "C" {
void __real__Z18cpu_drive_irq_lineiii(int cpu, int line, int state);
void __wrap__Z18cpu_drive_irq_lineiii(int cpu, int line, int state) {
    if (cpu == 0) watch.edges.push_back(sample_now(line, state));
    __real__Z18cpu_drive_irq_lineiii(cpu, line, state);
}
}

namespace {

constexpr int IRQ_COUNT = 0x0080;   // the test program's count of IRQs taken
constexpr double EPS = 1e-6;        // in scanlines

void sample_vblank(int) { watch.vblank.push_back(sample_now(7, (cpu_space_read_byte(0, 0x9700) >> 7) & 1)); }

void read_hook(int reads) {
    if (pass_startup_screens(reads)) return;
    const int frame = frame_number();
    const int pass = pass_of(frame);
    if (!watch.frames.empty() && watch.frames.back().frame == frame && watch.frames.back().pass == pass) return;
    FrameView f{pass, frame, cpu_space_read_byte(0, IRQ_COUNT), {}};
    if (dozerod_line_bank) f.banks.assign(dozerod_line_bank, dozerod_line_bank + 240);
    watch.frames.push_back(f);
    if (pass == 0 && frame == watch.reset_at) {
        // The VBLANK bit is read through the memory system every 7.5 scanlines from here on,
        // across the reset (the timer pool lives on through a machine reset).
        watch.sampler = timer_start_periodic(7.5 * scanline_duration(), 0, sample_vblank);
        machine_reset_request();
    }
}

class DozerodTimeline : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        watch = Watch{};
        script_with(read_hook);
    }
    void TearDown() override {
        watch.sampler = nullptr;   // the pool went with the run
        Fixture::TearDown();
    }
    static double lines_per_frame() { return refresh_period * scanline_rate; }
};

struct Edge {
    int which;
    double line;
    int state;
};

TEST_F(DozerodTimeline, PulsesComeAtTheirScanlinesAfterEachReset) {
    watch.reset_at = 30;
    ASSERT_EQ(run(80), 0) << console;
    // An edge at the very end of a frame is the next frame's line 0.
    std::vector<Sample> edges = watch.edges;
    for (Sample &e : edges)
        if (e.line > lines_per_frame() - EPS) {
            e.frame++;
            e.line -= lines_per_frame();
        }
    const std::vector<Edge> first = {{1, 92, 1}, {1, 92.9, 0}};   // the frame of the reset
    const std::vector<Edge> every = {{0, 64, 1},  {0, 64.9, 0},  {1, 92, 1},   {1, 92.9, 0}, {0, 128, 1},
                                     {0, 128.9, 0}, {0, 192, 1}, {0, 192.9, 0}, {0, 256, 1}, {0, 256.9, 0}};
    std::vector<Edge> second = {{0, 0, 1}, {0, 0.9, 0}};          // line 0 once, after the reset
    second.insert(second.end(), every.begin(), every.end());

    int last_frame[2] = {-1, -1};
    for (const Sample &e : edges) last_frame[e.pass] = std::max(last_frame[e.pass], e.frame);
    ASSERT_EQ(last_frame[0], 30);   // pass 0 ends with the reset in its frame 30
    ASSERT_GE(last_frame[1], 20);
    for (int pass = 0; pass < 2; pass++)
        for (int frame = 0; frame < last_frame[pass]; frame++) {
            std::vector<Edge> got;
            for (const Sample &e : edges)
                if (e.pass == pass && e.frame == frame) got.push_back({e.which, e.line, e.state});
            const std::vector<Edge> &want = frame == 0 ? first : frame == 1 ? second : every;
            ASSERT_EQ(got.size(), want.size()) << "pass " << pass << " frame " << frame;
            for (size_t i = 0; i < want.size(); i++) {
                ASSERT_EQ(got[i].which, want[i].which) << "pass " << pass << " frame " << frame << " edge " << i;
                ASSERT_NEAR(got[i].line, want[i].line, EPS) << "pass " << pass << " frame " << frame << " edge " << i;
                ASSERT_EQ(got[i].state, want[i].state) << "pass " << pass << " frame " << frame << " edge " << i;
            }
        }
}

TEST_F(DozerodTimeline, TheCpuTakesEachLevelPulseOnceAndItsHandlersSetTheLineBanks) {
    // The program draws its picture with interrupts masked for about a second and a half.
    ASSERT_EQ(run(160), 0) << console;
    size_t first = 0;
    while (first < watch.frames.size() && watch.frames[first].irqs_taken == 0) first++;
    ASSERT_LT(first + 40, watch.frames.size()) << "the program never took an IRQ";
    // A level-sensitive line: the pulses that came while the CPU masked them are not remembered.
    EXPECT_LE(watch.frames[first].irqs_taken, 4);
    auto bank = [](int n) { return (n & 3) + 1; };   // what the handler of IRQ number n writes
    for (size_t i = first + 2; i < watch.frames.size(); i++) {
        const FrameView &f = watch.frames[i];
        // Four IRQs a frame, each taken once: the handler outlasts the 0.9-line pulse.
        ASSERT_EQ(f.irqs_taken, (watch.frames[i - 1].irqs_taken + 4) & 0xff) << "frame " << f.frame;
        ASSERT_EQ(f.banks.size(), 240u);
        // Lines 0-63 carry the bank of the previous frame's IRQ at line 256, then each IRQ's bank
        // and the FIRQ's 9 from its own line on.
        const int n = f.irqs_taken;
        for (int l = 0; l < 240; l++) {
            const int want = l < 64 ? bank(n - 3) : l < 92 ? bank(n - 2) : l < 128 ? 9 : l < 192 ? bank(n - 1) : bank(n);
            ASSERT_EQ(f.banks[l], want) << "frame " << f.frame << " line " << l;
        }
    }
}

TEST_F(DozerodTimeline, VblankReadsOneForTheWholeFirstFrameAfterAReset) {
    watch.reset_at = 20;
    ASSERT_EQ(run(60), 0) << console;
    int first_frame = 0, later = 0;
    for (const Sample &s : watch.vblank) {
        if (s.pass != 1) continue;
        if (s.frame == 0) {
            first_frame++;
            EXPECT_EQ(s.state, 1) << "first frame, line " << s.line;
        } else if (std::abs(s.line - 240) > EPS) {
            later++;
            EXPECT_EQ(s.state, s.line > 240 ? 1 : 0) << "frame " << s.frame << ", line " << s.line;
        }
    }
    // Every 7.5 lines of the 282-line frame.
    EXPECT_GE(first_frame, 37);
    EXPECT_GE(later, 37 * 10);
}

}  // namespace
