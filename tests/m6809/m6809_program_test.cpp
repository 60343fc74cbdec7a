// An assembled 6809 program (m6809_program.a09) run under the real scheduler and run loop, with a
// periodic FIRQ from the CPU's timer interrupt. Expected values are worked out by hand from the
// program and Motorola's cycle tables (see the program's header).
#include <gtest/gtest.h>

#include <string>

#include "m6809/harness.h"

using m6809test::Harness;

namespace {

constexpr u32 COUNT = 0x0200, BCDSUM = 0x0201, PROD = 0x0202, WSUM = 0x0204, XEND = 0x0206;
constexpr u32 DST = 0x0210, FIN = 0x1057, FIRQH = 0x105F;

bool done = false;
unsigned done_cycles = 0;
int done_count = -1;
int done_value = -1;

void done_write(u32, u32 data) {
    done = true;
    done_cycles = active_cpu_total_cycles();
    done_count = Machine->regions[0].base[COUNT];
    done_value = (int)data;
}

int firq_source(void) { return M6809_INT_FIRQ; }

} // namespace

TEST(M6809Program, RunsUnderTheSchedulerWithAFirqTimer) {
    Harness::Options options;
    options.write_rows.push_back({0xFF00, 0xFF0F, done_write, nullptr, nullptr});
    options.clock = 1000000;                 // 1 cycle = 1 us
    options.timer_interrupt = firq_source;
    options.timer_interrupt_rate = 100000;   // every 100 us (100 cycles)
    Harness h(options);
    ASSERT_TRUE(h.memory_ok);
    std::string error;
    ASSERT_TRUE(h.load_hex("m6809_program", &error)) << error;
    done = false;
    done_cycles = 0;
    done_count = done_value = -1;

    ASSERT_EQ(h.machine_reset(), 0);
    ASSERT_TRUE(h.run_scheduled([] { return done; }, 100000));

    EXPECT_EQ(done_value, 0xFF);
    RecordProperty("firqs", done_count);
    RecordProperty("cycles", (int)done_cycles);
    // 457 cycles of the program itself and 23 per FIRQ taken before the store.
    ASSERT_GE(done_count, 4);
    EXPECT_EQ(done_cycles, 457u + 23u * (unsigned)done_count);
    // The FIRQs came every 100 cycles: the count matches the time reached.
    EXPECT_LE(done_count, (int)(done_cycles / 100) + 1);
    EXPECT_GE(done_count, (int)(done_cycles / 100) - 1);

    u8 *ram = h.ram();
    EXPECT_EQ(ram[BCDSUM], 0x25);                          // 12+34+05+19+28+07+11+09 = 125 (BCD)
    EXPECT_EQ(h.word(PROD), 0x0087u);                      // 0x0F * 0x09
    EXPECT_EQ(h.word(DST), 0x1111u);
    EXPECT_EQ(h.word(DST + 2), 0x2222u);
    EXPECT_EQ(h.word(DST + 4), 0x3333u);
    EXPECT_EQ(h.word(DST + 6), 0x4444u);
    EXPECT_EQ(h.word(WSUM), 0x2222u);                      // 1111 + 2222 + [PTR]=3333 - 4444
    EXPECT_EQ(h.word(XEND), 30u);

    // Later the program idles at FIN; the FIRQs keep counting and the stack stays balanced.
    int passes = 0;
    h.run_scheduled([&] { return ++passes > 200; }, 1000);
    h.select();
    u32 pc = h.pc();
    EXPECT_TRUE(pc == FIN || (pc >= FIRQH && pc <= FIRQH + 3)) << std::hex << pc;
    if (pc == FIN) {
        EXPECT_EQ(h.reg(M6809_S), 0x8000u);
    }
    EXPECT_GT(ram[COUNT], done_count);
}
