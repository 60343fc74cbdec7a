// The cheat tests' machine: the UI harness (real input system, captured text) over one scripted
// test CPU (tests/core/testcpu.h) whose memory the real memory system builds: RAM at
// 0x0000-0x7FFF, bank 1 at 0x8000-0x8FFF (over a buffer of its own), a handler row at
// 0x9000-0x9FFF that stores into `handler_bytes`, and RAM above. The cheat engine reaches it
// through cpu_space_read_byte / cpu_space_write_byte as in a run.
#pragma once
#include <string>
#include <vector>

#include "ui/ui_harness.h"

namespace cheat_test {

extern std::vector<u8> handler_bytes;   // what the 0x9000 row holds (4096 bytes)
extern std::vector<u8> bank_bytes;      // what bank 1 points at (4096 bytes)
extern std::vector<u8> ram_bytes;       // the CPU's RAM region (64 KB)
// Every write that reached the 0x9000 row, as "offset:value" texts in order.
extern std::vector<std::string> handler_writes;

class CheatMachine : public ui_test::UiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The byte as the CPU sees it, and written as the CPU would write it.
    int peek(u32 address);
    void poke(u32 address, int value);
    // Writes a cheat file into the test's folder and returns its path.
    std::string write_file(const std::string &name, const std::string &text);
    // Sets the cheat_file option and starts the engine (as the run does with -cheat).
    void start_engine(const std::string &option);
    // Runs the engine's per-frame work once, with the keys of the next script row held.
    void frame();
    // One whole UI frame (the engine's work included) with the next script row's keys held; the
    // text it drew.
    std::string ui_frame();

    std::string folder;
};

}  // namespace cheat_test
