// Handler installation after set-up.
#include "memory_dozerod.h"
#include "memory_fixture.h"

#include <unistd.h>

namespace {

using memfake::CORE_A16;

class MemoryInstall : public MemoryTest {};

// A write handler over 0x9000-0x90FF replaces the single-address handlers there; the same
// function at the same start reuses its slot; the result is the memory behind the start.
TEST_F(MemoryInstall, ReplacesAndReusesSlots) {
    cpu(0, CORE_A16, dz::readmem, dz::writemem, 0x10000);
    ASSERT_EQ(init(), 1);
    u8 *p = install_mem_write_handler(0, 0x9000, 0x90FF, dz::wr<20>);
    EXPECT_EQ(p, region[0].data() + 0x9000);
    memory_select_cpu(0);
    for (u32 a : {0x9000u, 0x9010u, 0x9020u, 0x9070u}) {
        dz::calls.clear();
        mem8_a16_write(a, 1);
        ASSERT_EQ(dz::calls.size(), 1u);
        EXPECT_EQ(dz::calls[0].id, 20);
        EXPECT_EQ(dz::calls[0].offset, a - 0x9000);
    }
    u8 code = lookup_code_at(&space(), 1, 0x9000);
    install_mem_write_handler(0, 0x9000, 0x900F, dz::wr<20>);
    EXPECT_EQ(lookup_code_at(&space(), 1, 0x9000), code);
    install_mem_write_handler(0, 0x9100, 0x910F, dz::wr<20>);
    EXPECT_NE(lookup_code_at(&space(), 1, 0x9100), code);
    // Installing RAM over a handler range; ROM becomes RAM in a read table.
    install_mem_read_handler(0, 0x9500, 0x9501, MR_ROM);
    EXPECT_EQ(lookup_code_at(&space(), 0, 0x9500), HANDLER_RAM);
    EXPECT_EQ(mem8_a16_read(0x9501), pattern(0x9501));
}

// Port installers: codes and functions.
TEST_F(MemoryInstall, PortInstallers) {
    cpu(0, CORE_A16, nullptr, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    install_port_write_handler(0, 0x40, 0x4F, dz::wr<5>);
    install_port_read_handler(0, 0x40, 0x40, PR_NOP);
    memory_select_cpu(0);
    dz::calls.clear();
    port8_a16_write(0x42, 7);
    EXPECT_EQ(dz::calls.at(0).offset, 2u);
    fakes::log_lines.clear();
    EXPECT_EQ(port8_a16_read(0x40), 0);
    EXPECT_TRUE(fakes::log_lines.empty());
}

// A lookup table that grows while its CPU is selected: the entry points follow the moved block.
TEST_F(MemoryInstall, GrowingTableOfSelectedCpu) {
    cpu(0, CORE_A16, nullptr, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    EXPECT_EQ(space().read.subtable_room, 0);
    for (u32 i = 0; i < 40; i++)
        install_mem_read_handler(0, i * 0x100 + 3, i * 0x100 + 3, dz::rd<6>);
    EXPECT_EQ(space().read.subtable_count, 40);
    EXPECT_GE(space().read.subtable_room, 40);
    EXPECT_EQ(active_read_lookup, space().read.data);
    dz::calls.clear();
    mem8_a16_read(0x2703);
    EXPECT_EQ(mem8_a16_read(0x2704), pattern(0x2704));
    ASSERT_EQ(dz::calls.size(), 1u);
    EXPECT_EQ(dz::calls[0].offset, 0u);
}

// An installer for the wrong data width prints its fatal message and exits with status 1.
TEST_F(MemoryInstall, WrongWidthIsFatal) {
    cpu(0, CORE_A16, nullptr, nullptr, 0x10000);
    ASSERT_EQ(init(), 1);
    auto call = [] {
        dup2(2, 1);
        install_mem_read16_handler(0, 0, 0xFF, nullptr);
    };
    EXPECT_EXIT(call(), ::testing::ExitedWithCode(1), "fatal: install_mem_read16_handler called on 8-bit cpu\n");
    auto port = [] {
        dup2(2, 1);
        install_port_write32_handler(0, 0, 0xFF, nullptr);
    };
    EXPECT_EXIT(port(), ::testing::ExitedWithCode(1), "fatal: install_port_write32_handler called on 8-bit cpu\n");
}

}  // namespace
