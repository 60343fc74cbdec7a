// The Dozerod test ROM set run end to end in-process: the real run sequence, 6809, memory system,
// palette, input, sound, frame presentation and user interface, with the headless window, input
// devices and audio. The keys that pass the start-up screens are scripted at the keyboard reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "dozerod/dozerod_run_harness.h"
#include "romset/hiscore.h"
#include "romset/romload.h"
#include "oslayer/platform/events.h"
#include "oslayer/platform/host_window.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/screen.h"
#include "core/timer.h"
#include "core/run.h"

namespace {

namespace fs = std::filesystem;
using namespace dozerod_run;

// What the keyboard-read hook does and saw.
struct Script {
    std::map<int, std::vector<u32>> line_hashes_at;   // frame -> CRC of each screen line
    std::map<int, std::vector<u32>> strip_at;         // frame -> colours of input-strip line 201
    std::vector<int> frames_to_hash;
    int held_key = 0;                    // a key held once the game runs (0 none)
    int save_at = 0, load_at = 0;        // frames at which a save or a load of slot 1 is asked for
    int resets_left = 0;                 // machine resets still to ask for, at frame 5 of each pass
    std::vector<int> free_timers;        // the pool's free timers at frame 3 of each pass
    std::map<int, int> reads_at_rest;    // address -> byte read through the memory system
    int rom_byte_before = -1, rom_byte_after = -1;
};
Script script;

// Past the start-up screens the hook hashes the screen at the frames asked for.
void read_hook(int reads) {
    if (pass_startup_screens(reads)) return;
    const int frame = frame_number();
    if (script.held_key) input_headless_set_key(script.held_key, 1);
    if (frame == 3) script.free_timers.push_back(timer_free_count());
    if (frame == 10 && script.reads_at_rest.empty()) {
        for (int address : {0x9502, 0x9503, 0x9600, 0x9700})
            script.reads_at_rest[address] = cpu_space_read_byte(0, address);
        script.rom_byte_before = cpu_space_read_byte(0, 0xa000);
        cpu_space_write_byte(0, 0xa000, script.rom_byte_before ^ 0xff);
        script.rom_byte_after = cpu_space_read_byte(0, 0xa000);
    }
    if (frame == 5 && script.resets_left > 0) {
        script.resets_left--;
        machine_reset_request();
    }
    if (frame == script.save_at) state_request_schedule(1, '1');
    if (frame == script.load_at) state_request_schedule(2, '1');
    if (frame == script.save_at || frame == script.load_at) script.save_at = script.load_at = -1;
    for (int f : script.frames_to_hash)
        if (f == frame && !script.line_hashes_at.count(f)) {
            script.line_hashes_at[f] = screen_hash();
            script.strip_at[f] = screen_line_colours(201);
            if (getenv("DOZEROD_DUMP") && Machine->screen_bitmap) {
                const PixelBitmap *b = Machine->screen_bitmap;
                std::string name = std::string(getenv("DOZEROD_DUMP")) + "/frame" + std::to_string(f) + ".ppm";
                FILE *out = fopen(name.c_str(), "wb");
                fprintf(out, "P6 %d %d 255\n", b->width, b->height);
                for (int y = 0; y < b->height; y++)
                    for (int x = 0; x < b->width; x++) {
                        u8 c[3];
                        osd_read_pen_rgb(static_cast<const u8 *>(b->line[y])[x], &c[0], &c[1], &c[2]);
                        fwrite(c, 1, 3, out);
                    }
                fclose(out);
            }
        }
}

class DozerodRun : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        fresh_script();
    }
    static void fresh_script() {
        script = Script{};
        script_with(read_hook);
    }
};

TEST_F(DozerodRun, BootsDrawsAndCountsItsBootsInNvram) {
    // The program draws its picture in about a second; from then on it stands still.
    script.frames_to_hash = {1, 60, 600, 660};
    ASSERT_EQ(run(700), 0) << console;
    ASSERT_EQ(script.line_hashes_at.size(), 4u) << console;
    const std::vector<u32> &first = script.line_hashes_at[1], &a = script.line_hashes_at[600],
                           &b = script.line_hashes_at[660];
    ASSERT_EQ(a.size(), 240u);
    ASSERT_EQ(b.size(), 240u);
    // Of the input strip (lines 200-203) only the random port's byte changes.
    for (int y = 0; y < 240; y++)
        if (y < 200 || y > 203) {
            EXPECT_EQ(a[y], b[y]) << "line " << y;
        }
    EXPECT_NE(first, a);
    // The stripes run diagonally: no two neighbouring lines of a bank band are alike.
    EXPECT_NE(a[100], a[101]);

    const std::vector<u8> nv = read_file(root + "/nvram/dozerod.nv");
    ASSERT_EQ(nv.size(), 256u);
    EXPECT_EQ(nv[0], 0xa5);
    EXPECT_EQ(nv[1], 1);

    fresh_script();
    ASSERT_EQ(run(30), 0) << console;
    const std::vector<u8> again = read_file(root + "/nvram/dozerod.nv");
    ASSERT_EQ(again.size(), 256u);
    EXPECT_EQ(again[1], 2);
}

TEST_F(DozerodRun, InputsChangeTheInputStrip) {
    script.frames_to_hash = {100};
    ASSERT_EQ(run(110), 0) << console;
    ASSERT_EQ(script.line_hashes_at.count(100), 1u) << console << " last frame " << frame_number();
    const std::vector<u32> at_rest = script.line_hashes_at[100];

    fresh_script();
    script.frames_to_hash = {100};
    script.held_key = KEY_1;   // player 1 start: port 5 bit 2
    ASSERT_EQ(run(110), 0) << console;
    ASSERT_EQ(at_rest.size(), 240u);
    ASSERT_EQ(script.line_hashes_at[100].size(), 240u);
    for (int y = 0; y < 240; y++)
        if (y < 200 || y > 203) {
            EXPECT_EQ(script.line_hashes_at[100][y], at_rest[y]) << "line " << y;
        }
    EXPECT_NE(script.line_hashes_at[100][201], at_rest[201]);
}

TEST_F(DozerodRun, PortsReadTheirDefaultsAtRestAndRomIgnoresWrites) {
    ASSERT_EQ(run(20), 0) << console;
    // Buttons and coins high, coinage 1 coin/1 credit, bonus 10000 and 3 lives, service mode off
    // and outside the vertical blank.
    EXPECT_EQ(script.reads_at_rest[0x9502], 0xff);
    EXPECT_EQ(script.reads_at_rest[0x9503], 0xcf);
    EXPECT_EQ(script.reads_at_rest[0x9600], 0x05);
    EXPECT_EQ(script.reads_at_rest[0x9700] & 0x7f, 0x7f);
    EXPECT_EQ(script.rom_byte_after, script.rom_byte_before);
}

TEST_F(DozerodRun, MachineResetsKeepOnePairOfScanlineTimers) {
    script.resets_left = 10;
    ASSERT_EQ(run(100), 0) << console;
    ASSERT_GE(script.free_timers.size(), 11u);
    for (size_t i = 1; i < script.free_timers.size(); i++)
        EXPECT_EQ(script.free_timers[i], script.free_timers[0]) << "after reset " << i;
}

TEST_F(DozerodRun, AStateSavedAndLoadedRunsOnLikeTheStraightRun) {
    // A straight run, saving at frame 100; then a run that loads that state at frame 50: its
    // frame 150 is the straight run's frame 200.
    script.frames_to_hash = {200};
    script.save_at = 100;
    ASSERT_EQ(run(210), 0) << console;
    ASSERT_TRUE(fs::exists(root + "/sta/dozerod-1.sta")) << console;
    const std::vector<u32> straight = script.line_hashes_at[200];
    const std::vector<u32> straight_strip = script.strip_at[200];
    ASSERT_EQ(straight.size(), 240u);

    fresh_script();
    script.frames_to_hash = {150};
    script.load_at = 50;
    ASSERT_EQ(run(160), 0) << console;
    const std::vector<u32> restored = script.line_hashes_at[150];
    ASSERT_EQ(restored.size(), 240u);
    for (int y = 0; y < 240; y++)
        if (y < 200 || y > 203) {
            EXPECT_EQ(restored[y], straight[y]) << "line " << y;
        }
    // In the input strip only the random port's entry (pixels 192-223) may differ: it follows
    // the CPU's total cycle count, which a state does not carry.
    const std::vector<u32> &a = script.strip_at[150];
    ASSERT_EQ(a.size(), 256u);
    for (int x = 0; x < 256; x++)
        if (x < 192 || x > 223) {
            EXPECT_EQ(a[x], straight_strip[x]) << "strip pixel " << x;
        }
}

// ---- a close of the window, whatever the screen ---------------------------------------------

// Where the close comes: after the start-up screens (a coin inserted at game frame 100, keys held
// at frame 120, 2 emulated seconds in), at the notice or at the information screen.
enum CloseScreen { AT_NOTICE, AT_INFORMATION, IN_GAME };
struct CloseCase {
    const char *name;
    CloseScreen screen;
    std::vector<int> keys;   // held for two reads at game frame 120, then let go
};
struct CloseScript {
    const CloseCase *c = nullptr;
    int key_read = -1;     // the read at which the keys went down
    int close_read = -1;   // the read at which the close was posted
    bool ignored = false;  // the run went on for 1000 reads after the close
};
CloseScript close_script;

void close_hook(int reads) {
    CloseScript &cs = close_script;
    const CloseCase &c = *cs.c;
    if (cs.close_read >= 0 && reads > cs.close_read + 1000) {
        // The close was ignored: the test fails, and Escape tapped by hand ends the run.
        cs.ignored = true;
        force_escape = 0;
        input_headless_set_key(0x01, (reads / 2) % 2);
        return;
    }
    if (c.screen == IN_GAME ? pass_startup_screens(reads) : frame_number() <= 0) {
        if (c.screen == AT_NOTICE || c.screen == AT_INFORMATION) {
            // O and K for the notice only when the close is to come at the information screen.
            input_headless_set_key(KEY_O, c.screen == AT_INFORMATION && reads >= 2 && reads < 4);
            input_headless_set_key(KEY_K, c.screen == AT_INFORMATION && reads >= 6 && reads < 8);
            if (reads == 20) cs.close_read = reads;
        }
    } else if (c.screen == IN_GAME) {
        input_headless_set_key(KEY_5, frame_number() >= 100 && frame_number() < 104);   // a coin
        if (cs.key_read < 0 && frame_number() >= 120) cs.key_read = reads;
        const bool held = cs.key_read >= 0 && reads < cs.key_read + 2;
        for (int k : c.keys) input_headless_set_key(k, held);
        if (cs.key_read >= 0 && reads == cs.key_read + 12) cs.close_read = reads;
    }
    if (reads == cs.close_read) {
        PlatformEvent close{};
        close.kind = PLATFORM_EVENT_CLOSE;
        platform_post_event(close);
    }
}

// The settings file of a game ends with the four coin counts (big-endian), the tickets and the
// 32 bytes of mixer levels: coin 1's count, or -1 when the file is not there or too short.
long coins_saved(const std::vector<u8> &game_settings) {
    if (game_settings.size() < 12 + 52 || std::string(game_settings.begin(), game_settings.begin() + 7) != "ZOVICFG")
        return -1;
    const u8 *coin = game_settings.data() + game_settings.size() - 52;
    return long(coin[0]) << 24 | long(coin[1]) << 16 | long(coin[2]) << 8 | coin[3];
}

// A close ends the run through the normal shutdown on every screen: the run returns 0, and once
// the game ran its NVRAM and its settings (the default input table, and the game's file with the
// coin inserted in the game) are written and, in the game, the average speed printed.
TEST_F(DozerodRun, ACloseEndsTheRunAndSavesOnEveryScreen) {
    enum : int { P = 0x19, TAB = 0x0f, F4 = 0x3e, F7 = 0x41, LSHIFT = 0x2a, TILDE = 0x29 };
    const CloseCase cases[] = {
        {"legal notice", AT_NOTICE, {}},
        {"game information", AT_INFORMATION, {}},
        {"game", IN_GAME, {}},
        {"pause", IN_GAME, {P}},
        {"configuration menu", IN_GAME, {TAB}},
        {"sliders", IN_GAME, {TILDE}},
        {"graphics viewer", IN_GAME, {F4}},
        {"load prompt", IN_GAME, {F7}},
        {"save prompt", IN_GAME, {LSHIFT, F7}},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(root + "/nvram", ignored);
        fs::remove_all(root + "/cfg", ignored);
        // No settings file to read: the coin counts start at 0, as in a program just started.
        for (u32 &count : coin_count) count = 0;
        script_with(close_hook);
        close_script = CloseScript{};
        close_script.c = &c;
        EXPECT_EQ(run(0), 0) << console;
        EXPECT_GE(close_script.close_read, 0) << "no close was sent";
        EXPECT_FALSE(close_script.ignored) << "the close was ignored";
        // Quitting at the notice ends the run before the machine starts; the information screen
        // takes the Escape as its key, the game starts and quits at its first frame.
        const std::vector<u8> nv = read_file(root + "/nvram/dozerod.nv");
        if (c.screen == AT_NOTICE) {
            EXPECT_TRUE(nv.empty());
        } else {
            ASSERT_EQ(nv.size(), 256u) << console;
            EXPECT_EQ(nv[1], 1);
        }
        if (c.screen == IN_GAME) {
            EXPECT_NE(console.find("Average FPS:"), std::string::npos) << console;
        }
        if (c.screen != AT_NOTICE) {
            const std::vector<u8> defaults = read_file(root + "/cfg/default.cfg");
            ASSERT_GE(defaults.size(), 8u) << console;
            EXPECT_EQ(std::string(defaults.begin(), defaults.begin() + 7), "ZOVIDEF");
            EXPECT_EQ(coins_saved(read_file(root + "/cfg/dozerod.cfg")), c.screen == IN_GAME ? 1 : 0) << console;
        }
    }
}

// ---- the paused picture ------------------------------------------------------------------------

// The pause shows the game's last picture, bank bands and all, dimmed to 0.65 of its brightness.
struct PauseScript {
    std::vector<u32> before, paused;    // screen line hashes just before the pause and in it
    std::vector<u32> canvas_before, canvas_paused;
    int pause_read = -1;
};
PauseScript pause_script;

std::vector<u32> canvas_copy() {
    int w = 0, h = 0;
    const u32 *canvas = host_headless_canvas(&w, &h);
    return canvas ? std::vector<u32>(canvas, canvas + w * h) : std::vector<u32>();
}

void pause_hook(int reads) {
    PauseScript &ps = pause_script;
    if (pass_startup_screens(reads)) return;
    if (ps.pause_read < 0 && frame_number() >= 120) {
        ps.before = screen_hash();
        ps.canvas_before = canvas_copy();
        ps.pause_read = reads;
    }
    input_headless_set_key(0x19, ps.pause_read >= 0 && reads < ps.pause_read + 2);   // P
    if (ps.pause_read >= 0 && reads == ps.pause_read + 20) {
        ps.paused = screen_hash();
        ps.canvas_paused = canvas_copy();
    }
}

TEST_F(DozerodRun, ThePauseShowsTheLastPictureDimmed) {
    script_with(pause_hook);
    pause_script = PauseScript{};
    ASSERT_EQ(run(200), 0) << console;   // the frame limit ends the run from the pause
    ASSERT_EQ(pause_script.before.size(), 240u);
    ASSERT_EQ(pause_script.paused.size(), 240u);
    for (int y = 0; y < 240; y++)
        if (y < 200 || y > 203) {   // the input strip shows the random port
            EXPECT_EQ(pause_script.paused[y], pause_script.before[y]) << "line " << y;
        }
    // What the window shows: every colour at 0.65 of itself (the strip's lines aside).
    const std::vector<u32> &a = pause_script.canvas_before, &b = pause_script.canvas_paused;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    size_t dimmed = 0, other = 0;
    for (size_t i = 0; i < a.size(); i++) {
        u32 want = 0;
        for (int shift : {0, 8, 16})
            want |= static_cast<u32>(static_cast<int>(((a[i] >> shift) & 0xff) / 255.0 * (0.65f * 255.0))) << shift;
        (b[i] == want ? dimmed : other)++;
    }
    EXPECT_GT(dimmed, a.size() * 9 / 10) << other;
}

}  // namespace
