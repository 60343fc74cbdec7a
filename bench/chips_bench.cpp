// Board chips as a CPU reaches them: register reads and writes through the memory system's
// 8-bit entry points (one scripted test CPU at 4 MHz, its map holding the chips in front of RAM),
// with the chips' timers running on the real pool; and the math box's longest commands.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "chips/eeprom.h"
#include "chips/mathbox.h"
#include "chips/pia6821.h"
#include "chips/via6522.h"
#include "chips/z80ctc.h"
#include "romset/romload.h"
#include "core/testcpu.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "core/memory.h"
#include "oslayer/osdepend.h"
#include "core/state.h"

// The log is off, as in a normal run: diagnostics cost the call only.
void error_log_printf(const char *, ...) {}

namespace {

constexpr u32 PIA = 0x4000, VIA = 0x4100, CTC = 0x4200, MATHBOX = 0x4300, RESULT = 0x4320;

int port_input(u32) { return 0x3C; }
void port_output(u32, u32) {}
void irq_line(int) {}
const Pia6821Interface pia_intf = {port_input, port_input, nullptr, nullptr, nullptr, nullptr,
                                   port_output, port_output, port_output, port_output, irq_line, irq_line};
const Via6522Interface via_intf = {port_input, port_input, nullptr, nullptr, nullptr, nullptr,
                                   port_output, port_output, port_output, port_output, irq_line,
                                   nullptr, nullptr, nullptr, nullptr};
const EepromInterface eeprom_intf = {6, 16, "110", "101", "111", "100000000", "100110000", 0};

const MemoryReadEntry read_map[] = {
    MEMORY_READ_START(MAP_WIDTH_8),
    {PIA, PIA + 3, pia6821_chip0_read},
    {VIA, VIA + 15, via6522_chip0_read},
    {CTC, CTC + 3, ctc0_register_read},
    {RESULT, RESULT, math_box_result_lo_read},
    {0x0000, 0xFFFF, MR_RAM},
    MAP_END,
};
const MemoryWriteEntry write_map[] = {
    MEMORY_WRITE_START(MAP_WIDTH_8),
    {PIA, PIA + 3, pia6821_chip0_write},
    {VIA, VIA + 15, via6522_chip0_write},
    {CTC, CTC + 3, ctc0_register_write},
    {MATHBOX, MATHBOX + 31, math_box_command_write},
    {0x0000, 0xFFFF, MW_RAM},
    {MAP_MARKER, 0},
};

MachineConfig config;
DriverEntry driver;

// The machine, once: CPU 0 selected, the chips set up and their timers running.
void machine_once()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    testcpu::install();
    config.cpus[0].cpu_type = CPU_TEST;
    config.cpus[0].clock = 4000000;
    config.cpus[0].read_map = read_map;
    config.cpus[0].write_map = write_map;
    config.frame_rate = 60.0f;
    config.screen_width = 256;
    config.screen_height = 240;
    config.initial_visible_area = ClipRect{0, 255, 0, 239};
    driver.name = "chipb";
    driver.config = &config;
    Machine->config = &config;
    Machine->driver = &driver;
    Machine->visible_area = config.initial_visible_area;
    Machine->regions[0] = MemoryRegion{static_cast<u8 *>(calloc(1, 0x10000)), 0x10000, REGION_CPU1, 0};
    cpu_setup();
    memory_init();
    memory_select_cpu(0);

    pia6821_configure(0, PIA6821_STANDARD_ORDER, &pia_intf);
    pia6821_write_register(0, 0, 0xF0);     // DDR A
    pia6821_write_register(0, 1, 0x05);     // data register, CA1 interrupts
    via6522_configure(0, &via_intf);
    via6522_write_register(0, 3, 0x0F);     // DDR A
    via6522_write_register(0, 5, 0xFF);     // T1 running
    Z80CtcInterface ctc{};
    ctc.count = 1;
    ctc.clock[0] = 4000000;
    ctc_init(&ctc);
    ctc_write_channel(0, 0, 0x87);          // timer mode, prescaler 16
    ctc_write_channel(0, 0, 250);
    serial_eeprom_setup(&eeprom_intf);
}

void BM_Pia6821PortReadWrite(benchmark::State &state)
{
    machine_once();
    int sum = 0;
    for (auto _ : state) {
        sum += mem8_a16_read(PIA);          // port A data: mixes latch and inputs, clears flags
        mem8_a16_write(PIA, sum & 0xFF);
        sum += mem8_a16_read(PIA + 1);      // control A
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Pia6821PortReadWrite);

void BM_Via6522TimerAndPortReads(benchmark::State &state)
{
    machine_once();
    int sum = 0;
    for (auto _ : state) {
        sum += mem8_a16_read(VIA + 5);      // T1C-H from the running timer
        sum += mem8_a16_read(VIA + 1);      // IRA with handshake
        mem8_a16_write(VIA + 1, sum & 0xFF);
        sum += mem8_a16_read(VIA + 13);     // IFR
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Via6522TimerAndPortReads);

void BM_Z80CtcTimerChannelRead(benchmark::State &state)
{
    machine_once();
    int sum = 0;
    for (auto _ : state)
        sum += mem8_a16_read(CTC);          // counts left of the running timer (logs its clock)
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Z80CtcTimerChannelRead);

void BM_MathBoxDivision(benchmark::State &state)
{
    machine_once();
    mem8_a16_write(MATHBOX + 0x0C, 15);     // 16 steps
    mem8_a16_write(MATHBOX + 0x15, 0x00);
    mem8_a16_write(MATHBOX + 0x16, 0x01);   // R7 = 0x0100
    int sum = 0;
    for (auto _ : state) {
        mem8_a16_write(MATHBOX + 0x0F, sum & 0x7F);   // RB
        mem8_a16_write(MATHBOX + 0x14, 0);
        sum += mem8_a16_read(RESULT);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MathBoxDivision);

void BM_MathBoxRotationAndDivision(benchmark::State &state)
{
    machine_once();
    mem8_a16_write(MATHBOX + 0x0C, 15);
    mem8_a16_write(MATHBOX + 0x01, 0x40);   // R0 = 0x4000
    mem8_a16_write(MATHBOX + 0x09, 0x40);   // R4 = 0x4000
    int sum = 0;
    for (auto _ : state) {
        mem8_a16_write(MATHBOX + 0x0A, sum & 0xFF);
        mem8_a16_write(MATHBOX + 0x11, 0x20);         // steps A, B and C
        sum += mem8_a16_read(RESULT);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MathBoxRotationAndDivision);

// A 16-bit cell read: the command's nine bits, then sixteen data clocks.
void BM_SerialEepromCellRead(benchmark::State &state)
{
    machine_once();
    static const char command[] = "110000101";
    int sum = 0;
    for (auto _ : state) {
        serial_eeprom_set_reset_line(0);
        for (const char *c = command; *c; c++) {
            serial_eeprom_write_bit(*c == '1');
            serial_eeprom_set_clock_line(0);
            serial_eeprom_set_clock_line(1);
        }
        for (int i = 0; i < 16; i++) {
            serial_eeprom_set_clock_line(0);
            serial_eeprom_set_clock_line(1);
            sum += serial_eeprom_read_bit();
        }
        serial_eeprom_set_reset_line(1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialEepromCellRead);

}  // namespace
