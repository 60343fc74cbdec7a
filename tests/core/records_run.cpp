// The game run sequence against recording fakes of every service it calls: order of the
// start-up and shut-down, one console line per failed start, undo of what was started, the
// start-up screens, NVRAM, disposable regions and the per-frame steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "video/generic.h"
#include "romset/romload.h"
#include "core/coreopts.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "input/input.h"
#include "core/state.h"
#include "core/run.h"

namespace fakes {
// The fakes leave the latest display request in these, so DisplayAndBitmapSizes can compare it
// with its table after the run has ended and the display is closed.
extern int last_display_width, last_display_height, last_display_depth, last_display_flags;
extern int state_request_kind_seen;
extern char state_request_slot_seen;
}

namespace {

// Hooks of the test board, each recording its call.
int video_start_result;
int video_updates;
// SetUp sets this to -1, so a 0 or a 1 proves that test_video_update ran and shows which flag it
// was given.
int last_full_refresh;
int frame_ends;
std::vector<std::pair<bool, int>> nvram_calls;   // (file given, write flag)
// Filled by test_nvram on a load with a file, at the file's full length, so a test sees the exact
// bytes the run handed over.
std::vector<u8> nvram_loaded;

// A non-zero video_start_result makes the start fail. The call is recorded first, so a failed
// start still counts in fakes::count and has to be allowed for in expect_balanced.
int test_video_start(void) {
    fakes::call("on_video_start");
    return video_start_result;
}
void test_video_stop(void) { fakes::call("on_video_stop"); }
void test_video_update(PixelBitmap *, int full_refresh) {
    video_updates++;
    last_full_refresh = full_refresh;
}
void test_frame_end(void) { frame_ends++; }
// The call is recorded whether or not a file is given. A null file transfers nothing, which is the
// first start of a game without a saved file; with a file, the write flag picks the direction.
void test_nvram(FakeFileHandle *file, int write) {
    fakes::call(write ? "on_nvram_save" : "on_nvram_load");
    nvram_calls.push_back({file != nullptr, write});
    if (file && write) {
        // NvramCases looks for these same four bytes on the fake disk, so the two places must
        // change together.
        static const u8 bytes[4] = {1, 2, 3, 4};
        osd_file_write(file, bytes, 4);
    } else if (file) {
        nvram_loaded.resize(static_cast<size_t>(osd_file_length(file)));
        osd_file_read(file, nvram_loaded.data(), static_cast<int>(nvram_loaded.size()));
    }
}
void test_game_init(void) { fakes::call("on_game_init"); }

// The smallest useful template: one port with one field, closed by IPT_END. It is enough for
// game_run to build both port arrays, which NormalRun counts as two builds.
const InputPortTemplate test_ports[] = {
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0x01, 40, "Coin"},
    {0, 0, IPT_END, nullptr},
};

// Column offsets reach 7 and row offsets reach 56, so the last bit of an element is bit 63 and the
// next element starts 64 bits on. Four elements make 256 bits, or 32 bytes.
const GfxSetLayout test_layout = {8, 8, 4, 1, {0}, {0, 1, 2, 3, 4, 5, 6, 7},
                                  {0, 8, 16, 24, 32, 40, 48, 56}, 64};
// The row with -1 ends the list. The single entry starts at byte 0 and exactly fills the 32-byte
// region the tests supply, so its decode fails only when the fake is told to fail.
const GfxSetDecodeEntry test_decode[] = {
    {0, 0, &test_layout, 0, 1},
    {-1, 0, nullptr, 0, 0},
};
// Four 8 x 8 one-plane elements need 32 bytes; this entry starts one byte in.
const GfxSetDecodeEntry test_decode_past_region[] = {
    {0, 1, &test_layout, 0, 1},
    {-1, 0, nullptr, 0, 0},
};
// A null layout must be refused as a bad entry, with the video message and a log line naming entry
// 0, not reported as lack of memory.
const GfxSetDecodeEntry test_decode_no_layout[] = {
    {0, 0, nullptr, 0, 1},
    {-1, 0, nullptr, 0, 0},
};

// What counts is that this is not null, which marks a game that has ROMs. It really points at
// input port rows, so nothing may read it as a RomModule.
const RomModule *const some_roms = reinterpret_cast<const RomModule *>(&test_ports);

// Both objects are shared by the whole program and changed in place by the tests. driver_table
// holds the address of test_driver, so SetUp assigns new contents and never replaces the objects.
MachineConfig test_config;
DriverEntry test_driver;

}  // namespace

// The test program carries one game.
const DriverEntry *driver_table[] = {&test_driver, nullptr};

namespace {

// GoogleTest calls SetUp once per test. Tests that run the game several times call it again
// themselves, since call records, options and hooks would otherwise carry over from the run
// before.
class RunSequence : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::reset();
        fakes::disk.clear();
        fakes::write_budget = -1;
        // Options such as debug, cheat and start_state_slot are global and would leak into the
        // next test. A test must therefore set its options after SetUp, and again after any
        // further SetUp.
        memset(&core_options, 0, sizeof core_options);
        video_start_result = 0;
        video_updates = 0;
        last_full_refresh = -1;
        frame_ends = 0;
        nvram_calls.clear();
        nvram_loaded.clear();

        // Assigning a fresh value clears fields that are not set below, such as gfx_decode_list
        // and video_flags, which an earlier test may have filled.
        test_config = MachineConfig{};
        test_config.cpus[0].cpu_type = 1;
        test_config.cpus[0].clock = 1250000;
        test_config.frame_rate = 60;
        test_config.vblank_duration = 2500;
        test_config.slices_per_frame = 1;
        test_config.screen_width = 256;
        test_config.screen_height = 240;
        // The bounds are inclusive: 0 to 255 and 0 to 239 cover the whole 256 x 240 screen.
        test_config.initial_visible_area = ClipRect{0, 255, 0, 239};
        test_config.total_colors = 16;
        test_config.colortable_length = 16;
        test_config.on_video_start = test_video_start;
        test_config.on_video_stop = test_video_stop;
        test_config.on_video_update = test_video_update;
        test_config.on_frame_end = test_frame_end;
        test_config.on_nvram = test_nvram;

        test_driver = DriverEntry{};
        test_driver.source_path = "src/drivers/test.c";
        test_driver.parent = nullptr;
        test_driver.name = "testgame";
        test_driver.description = "Test Game";
        test_driver.config = &test_config;
        test_driver.input_template = test_ports;
        test_driver.on_game_init = test_game_init;
        test_driver.roms = some_roms;
    }

    // Runs the game; returns the result and leaves the console output in out.
    int run(std::string *out) {
        // GoogleTest prints failed expectations to stdout too, so one that fails inside a hook
        // during the run ends up in out and not on the console.
        testing::internal::CaptureStdout();
        int result = game_run(0);
        *out = testing::internal::GetCapturedStdout();
        return result;
    }
};

// Whether every service that was started has been stopped again.
void expect_balanced(const char *started, const char *stopped, int failures = 0) {
    // A failed start is recorded like any other but has nothing to stop, so failures is taken off
    // first. With input_ports_build#2 there are two starts and one failure, which leaves one
    // dispose. A service that was not reached passes as 0 against 0.
    EXPECT_EQ(fakes::count(started) - failures, fakes::count(stopped)) << started << " / " << stopped;
}

TEST_F(RunSequence, NormalRunStartsAndStopsEverythingInOrder) {
    std::string out;
    EXPECT_EQ(0, run(&out));
    EXPECT_EQ("", out);

    const char *order[] = {
        "pixel_functions_select", "state_request_cancel", "osd_start_system", "uistring_init",
        "code_init", "input_ports_build", "readroms", "cpu_setup", "game_config_load",
        "memory_init", "on_game_init", "palette_open", "osd_open_display",
        "bitmap_create_oriented_depth", "ui_orientation_enter", "ui_orientation_leave",
        "visible_area_assign", "ui_font_build", "palette_build_pens", "tilemap_system_start",
        "sprite_clip_setup", "on_video_start", "sound_system_start", "copyright_notice_screen",
        "game_warnings_screen", "ui_start", "on_nvram_load", "cpu_run_loop", "on_nvram_save",
        "game_config_save", "sound_system_stop", "on_video_stop", "artwork_shutdown",
        "sprite_lists_free", "tilemap_system_stop", "gfx_free", "osd_teardown_display",
        "bitmap_destroy", "palette_close", "memory_release", "input_ports_dispose", "code_exit",
        "ui_strings_free", "osd_stop_system"};
    // Starting at -1 lets the first name sit at index 0 of the call record.
    int last = -1;
    for (const char *name : order) {
        int at = fakes::index_of(name);
        EXPECT_GT(at, last) << name << " out of order or missing";
        // The mark moves forward only, so a misplaced or missing name is reported by itself and
        // does not lower the bar for the names after it. Other calls may lie between two listed
        // names.
        if (at > last)
            last = at;
    }
    // One build is for Machine->input_ports and one for Machine->input_ports_default; both arrays
    // have to be disposed of.
    EXPECT_EQ(2, fakes::count("input_ports_build"));
    EXPECT_EQ(2, fakes::count("input_ports_dispose"));
    EXPECT_EQ(0, fakes::count("cheat_engine_start"));
    EXPECT_EQ(0, fakes::count("cpu_run_loop_finish"));   // the run loop ended the cores itself
    EXPECT_EQ(nullptr, Machine->input_ports);
    EXPECT_EQ(nullptr, Machine->screen_bitmap);
    EXPECT_EQ(nullptr, Machine->ui_font);
}

// A start-up failure at each step: the one console line, the result, and what was started is
// stopped again.
struct FailureCase {
    // Usually the name of the fake that is to fail, where a suffix of #2 lets the first call
    // succeed and fails the second. Names without a fake of their own are turned into a set-up at
    // the start of the test body.
    const char *failing;
    // Compared with the whole console output, so a second line, or a missing line end, fails the
    // case.
    const char *console;
    int result;
    const char *log;   // a line the log must hold, or null
};

// GoogleTest finds this overload through the namespace of FailureCase and uses it to name the
// parameter in its messages. Without it the struct would be shown as raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.failing; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one RunSequence already has.
class StartFailure : public RunSequence, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailure, PrintsOneLineAndUndoesWhatWasDone) {
    const FailureCase &c = GetParam();
    std::string fail = c.failing;
    if (fail == "on_video_start")
        video_start_result = 1;
    else if (fail == "readroms_after_load")
        fakes::on_readroms = [] {
            // The region is already in place when the load reports failure, so this case shows
            // that a partly finished load is freed as well. The plain readroms case has no region
            // to free.
            Machine->regions[0] = MemoryRegion{static_cast<u8 *>(malloc(16)), 16, 0x81, 0};
            return 1;
        };
    else
        fakes::failing.insert(fail);
    // SetUp leaves the config without a decode list, so these cases need both a list and a region
    // to decode from.
    if (fail == "gfx_decode" || fail == "gfx_past_region" || fail == "gfx_no_layout") {
        test_config.gfx_decode_list = fail == "gfx_decode"        ? test_decode
                                      : fail == "gfx_past_region" ? test_decode_past_region
                                                                  : test_decode_no_layout;
        fakes::on_readroms = [] {
            // The good list needs bytes 0 to 31 and fits. The list that starts one byte in needs
            // bytes 1 to 32, one more than the region holds, and has to be refused.
            Machine->regions[0] = MemoryRegion{static_cast<u8 *>(calloc(32, 1)), 32, 0x89, 0};
            return 0;
        };
    }
    test_driver.flags = 0;
    core_options.debug = 1;   // the debugger bitmap is made too
    core_options.debugger_width = 64;
    core_options.debugger_height = 48;

    std::string out;
    EXPECT_EQ(c.result, run(&out));
    EXPECT_EQ(std::string(c.console), out);
    if (c.log) {
        EXPECT_TRUE(fakes::logged(c.log)) << c.log;
    }
    // The run must also leave its global failure flag set, besides returning 1.
    EXPECT_EQ(1, bailing);

    bool system_failed = fail == "osd_start_system";
    expect_balanced("osd_start_system", "osd_stop_system", system_failed ? 1 : 0);
    expect_balanced("uistring_init", "ui_strings_free", fail == "uistring_init" ? 1 : 0);
    expect_balanced("code_init", "code_exit", fail == "code_init" ? 1 : 0);
    int failed_builds = (fail == "input_ports_build" || fail == "input_ports_build#2") ? 1 : 0;
    expect_balanced("input_ports_build", "input_ports_dispose", failed_builds);
    // No failure is allowed for here: a memory_init that fails must still be followed by
    // memory_release, unlike most services below and above, whose failed start is not stopped.
    expect_balanced("memory_init", "memory_release");
    // The run loop is not reached in these cases, so the cores have to be ended by
    // cpu_run_loop_finish. In a normal run the loop does that itself and the count is 0.
    expect_balanced("cpu_setup", "cpu_run_loop_finish");
    expect_balanced("palette_open", "palette_close", fail == "palette_open" ? 1 : 0);
    expect_balanced("osd_open_display", "osd_teardown_display", fail == "osd_open_display" ? 1 : 0);
    expect_balanced("tilemap_system_start", "tilemap_system_stop");
    expect_balanced("sound_system_start", "sound_system_stop", fail == "sound_system_start" ? 1 : 0);
    expect_balanced("on_video_start", "on_video_stop", fail == "on_video_start" ? 1 : 0);
    expect_balanced("ui_orientation_enter", "ui_orientation_leave");
    EXPECT_EQ(0, fakes::count("cpu_run_loop"));
    // A start that failed must not write settings, or it could replace the saved ones with values
    // from a machine that never ran.
    EXPECT_EQ(0, fakes::count("game_config_save"));
    EXPECT_EQ(0, fakes::count("on_nvram_load"));
    // Nothing of the machine is left behind.
    EXPECT_EQ(nullptr, Machine->input_ports);
    EXPECT_EQ(nullptr, Machine->input_ports_default);
    EXPECT_EQ(nullptr, Machine->screen_bitmap);
    EXPECT_EQ(nullptr, Machine->debugger_bitmap);
    EXPECT_EQ(nullptr, Machine->ui_font);
    for (const MemoryRegion &region : Machine->regions)
        EXPECT_EQ(nullptr, region.base);
    for (GfxSet *set : Machine->gfx_sets)
        EXPECT_EQ(nullptr, set);
    // Registered items hold plain pointers to the machine's memory, so a module left in the
    // registry would refer to memory that has been freed.
    EXPECT_EQ(nullptr, state_registry_modules());
}

// The console names just the stage that failed: system, machine, video or audio. Details go to the
// log, which the last column of the table checks. Running out of memory in the gfx decode is the
// exception, with a message of its own in place of the video one.
const char SYS[] = "Unable to initialize system\n";
const char MACH[] = "Unable to initialize machine emulation\n";
const char VID[] = "Unable to start video emulation\n";
const char AUD[] = "Unable to start audio emulation\n";

INSTANTIATE_TEST_SUITE_P(
    EachStep, StartFailure,
    ::testing::Values(
        FailureCase{"osd_start_system", SYS, 1, nullptr},
        FailureCase{"uistring_init", MACH, 1, "uistring_init failed\n"},
        FailureCase{"code_init", MACH, 1, "code_init failed\n"},
        FailureCase{"input_ports_build", MACH, 1, "could not allocate Machine->input_ports\n"},
        FailureCase{"input_ports_build#2", MACH, 1, "could not allocate Machine->input_ports_default\n"},
        FailureCase{"readroms", MACH, 1, "readroms failed\n"},
        FailureCase{"readroms_after_load", MACH, 1, "readroms failed\n"},
        FailureCase{"memory_init", MACH, 1, "memory_init failed\n"},
        FailureCase{"palette_open", VID, 1, nullptr},
        FailureCase{"gfx_decode", "Out of memory decoding gfx\n", 1, nullptr},
        FailureCase{"gfx_past_region", VID, 1, "decode entry 0"},
        FailureCase{"gfx_no_layout", VID, 1, "decode entry 0"},
        FailureCase{"osd_open_display", VID, 1, nullptr},
        FailureCase{"bitmap_create_oriented_depth", VID, 1, nullptr},
        FailureCase{"bitmap_create_oriented_depth#2", VID, 1, nullptr},
        FailureCase{"ui_font_build", VID, 1, nullptr},
        FailureCase{"palette_build_pens", VID, 1, nullptr},
        FailureCase{"on_video_start", VID, 1, nullptr},
        FailureCase{"sound_system_start", AUD, 1, nullptr}),
    [](const ::testing::TestParamInfo<FailureCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: input_ports_build#2 becomes input_ports_build_2.
        std::string name = info.param.failing;
        for (char &ch : name)
            if (ch == '#')
                ch = '_';
        return name;
    });

TEST_F(RunSequence, GameIndexOutsideTheDriverListIsRefused) {
    // The table holds one game and a null end marker, so 0 is the sole valid index. Here 1 hits
    // the marker, while -1 and 1000 lie outside the array, where looking for a null entry would
    // itself read out of bounds.
    for (int game : {-1, 1, 1000}) {
        SetUp();
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, game_run(game)) << game;
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(fakes::calls.empty()) << game;   // nothing was started
    }
}

TEST_F(RunSequence, QuitAtAStartUpScreenEndsNormallyWithoutRunning) {
    for (const char *screen : {"copyright_notice_screen", "game_warnings_screen"}) {
        SetUp();
        // A failing screen stands for the player quitting there. That is no error, so the result
        // is 0 and the console stays empty, yet everything started so far must still be stopped.
        fakes::failing.insert(screen);
        std::string out;
        EXPECT_EQ(0, run(&out)) << screen;
        EXPECT_EQ("", out);
        EXPECT_EQ(0, fakes::count("cpu_run_loop"));
        EXPECT_EQ(0, fakes::count("ui_start"));
        // Both screens come before the NVRAM load, so there is nothing loaded that would need
        // saving.
        EXPECT_TRUE(nvram_calls.empty());
        EXPECT_EQ(0, fakes::count("game_config_save"));
        expect_balanced("sound_system_start", "sound_system_stop");
        expect_balanced("on_video_start", "on_video_stop");
        expect_balanced("osd_start_system", "osd_stop_system");
        EXPECT_EQ(1, fakes::count("memory_release"));
        EXPECT_EQ(1, fakes::count("cpu_run_loop_finish"));   // the cores end without a run
    }
}

TEST_F(RunSequence, NoticeScreenOnlyWithoutSavedSettings) {
    fakes::game_config_load_result = 1;
    std::string out;
    EXPECT_EQ(0, run(&out));
    EXPECT_EQ(0, fakes::count("copyright_notice_screen"));
    EXPECT_EQ(1, fakes::count("game_warnings_screen"));
}

TEST_F(RunSequence, GameWithoutInputTemplateHasNoPorts) {
    test_driver.input_template = nullptr;
    // The check has to happen inside the run loop, because both pointers are null after any run.
    fakes::on_cpu_run_loop = [] {
        EXPECT_EQ(nullptr, Machine->input_ports);
        EXPECT_EQ(nullptr, Machine->input_ports_default);
    };
    std::string out;
    EXPECT_EQ(0, run(&out));
    EXPECT_EQ(0, fakes::count("input_ports_build"));
    EXPECT_EQ(1, fakes::count("cpu_run_loop"));
}

TEST_F(RunSequence, CheatsStartOnlyForGamesWithRoms) {
    core_options.cheat = 1;
    std::string out;
    run(&out);
    EXPECT_EQ(1, fakes::count("cheat_engine_start"));
    EXPECT_EQ(1, fakes::count("cheat_engine_stop"));

    SetUp();
    core_options.cheat = 1;
    test_driver.roms = nullptr;
    run(&out);
    EXPECT_EQ(0, fakes::count("cheat_engine_start"));
    // The run itself switches the option off for a game without ROMs; it was set to 1 just before.
    EXPECT_EQ(0, core_options.cheat);
}

TEST_F(RunSequence, NvramCases) {
    std::string out;
    // No file yet: loaded with a null file, then saved.
    run(&out);
    ASSERT_EQ(2u, nvram_calls.size());
    EXPECT_EQ(std::make_pair(false, 0), nvram_calls[0]);
    EXPECT_EQ(std::make_pair(true, 1), nvram_calls[1]);
    std::vector<u8> saved = {1, 2, 3, 4};
    EXPECT_EQ(saved, fakes::disk[fakes::disk_path("testgame", nullptr, FT_NVRAM)]);

    // The saved file is handed over at the next start.
    SetUp();
    // SetUp has emptied the fake disk, so the file must be placed after it. Its three bytes differ
    // from the four that test_nvram writes, so a load cannot be mistaken for the earlier save.
    fakes::disk[fakes::disk_path("testgame", nullptr, FT_NVRAM)] = {9, 8, 7};
    run(&out);
    ASSERT_EQ(2u, nvram_calls.size());
    EXPECT_EQ(std::make_pair(true, 0), nvram_calls[0]);
    EXPECT_EQ((std::vector<u8>{9, 8, 7}), nvram_loaded);

    // A file that cannot be created is not saved into.
    SetUp();
    fakes::failing.insert("osd_fopen_write");
    run(&out);
    // The one call left is the load, which happens with a null file; the save hook is not called
    // at all when its file cannot be opened.
    ASSERT_EQ(1u, nvram_calls.size());
    EXPECT_EQ(0, nvram_calls[0].second);

    // A board without NVRAM opens no file.
    SetUp();
    test_config.on_nvram = nullptr;
    run(&out);
    EXPECT_EQ(0, fakes::count("osd_fopen_read"));
    EXPECT_EQ(0, fakes::count("osd_fopen_write"));
}

TEST_F(RunSequence, DisposableRegionIsWipedAndFreedBeforeTheScreens) {
    // Static, so that the lambdas below can use it without a capture.
    static u8 *kept;
    fakes::on_readroms = [] {
        kept = static_cast<u8 *>(malloc(64));
        memset(kept, 0x5a, 64);
        Machine->regions[0] = MemoryRegion{kept, 64, 0x81, 0};
        Machine->regions[1] = MemoryRegion{static_cast<u8 *>(malloc(64)), 64, 0x91, ROMREGION_DISPOSE};
        return 0;
    };
    fakes::on_cpu_run_loop = [] {
        EXPECT_EQ(nullptr, Machine->regions[1].base);
        EXPECT_EQ(kept, Machine->regions[0].base);
        // The last byte still holds the fill value, so the region without the dispose flag was
        // neither wiped nor shortened.
        EXPECT_EQ(0x5a, Machine->regions[0].base[63]);
    };
    std::string out;
    EXPECT_EQ(0, run(&out));
    int first_free = fakes::index_of("free_region");
    // Disposal has to wait until video and sound have started, since their start-up may still read
    // the region.
    EXPECT_GT(first_free, fakes::index_of("sound_system_start"));
    EXPECT_LT(first_free, fakes::index_of("copyright_notice_screen"));
    EXPECT_EQ(2, fakes::count("free_region"));   // the kept one at machine close
    EXPECT_GT(fakes::index_of("memory_release"), fakes::index_of("cpu_run_loop"));
}

TEST_F(RunSequence, StartStateSlotSchedulesALoad) {
    core_options.start_state_slot = '3';
    std::string out;
    run(&out);
    EXPECT_EQ(1, fakes::count("state_request_schedule"));
    // A run without a start slot cancels any pending request instead, as the normal run's order
    // shows; scheduling takes the place of that call.
    EXPECT_EQ(0, fakes::count("state_request_cancel"));
    EXPECT_EQ(2, fakes::state_request_kind_seen);
    EXPECT_EQ('3', fakes::state_request_slot_seen);
}

TEST_F(RunSequence, BufferedSpriteRamIsAllocatedAndRegistered) {
    test_config.video_flags = VF_BUFFERS_SPRITERAM;
    // The sizes are set in the game's init hook, which the run calls before it opens the video, so
    // the buffers can be allocated from them.
    test_driver.on_game_init = [] { spriteram_size = 32; spriteram_2_size = 16; };
    fakes::on_cpu_run_loop = [] {
        ASSERT_NE(nullptr, buffered_spriteram);
        // The 8, 16 and 32 bit pointers must all name one block. They differ in type, hence the
        // casts before the comparison.
        EXPECT_EQ(static_cast<void *>(buffered_spriteram), static_cast<void *>(buffered_spriteram16));
        EXPECT_EQ(static_cast<void *>(buffered_spriteram), static_cast<void *>(buffered_spriteram32));
        EXPECT_EQ(static_cast<void *>(buffered_spriteram_2), static_cast<void *>(buffered_spriteram32_2));
        SaveStateModule *module = state_module_lookup("generic_video");
        ASSERT_NE(nullptr, module->instances[0]);
        EXPECT_STREQ("buffered_spriteram", module->instances[0]->name);
        EXPECT_EQ(32u, module->instances[0]->count);
        EXPECT_STREQ("buffered_spriteram_2", module->instances[0]->next->name);
    };
    std::string out;
    EXPECT_EQ(0, run(&out));
    EXPECT_EQ(nullptr, buffered_spriteram);
    EXPECT_EQ(nullptr, buffered_spriteram16_2);

    // A size of 0 is logged and allocates nothing.
    SetUp();
    test_config.video_flags = VF_BUFFERS_SPRITERAM;
    // SetUp has put back test_game_init, which sets no sizes, so this run also needs the 32 of the
    // first run to be gone.
    fakes::on_cpu_run_loop = [] { EXPECT_EQ(nullptr, buffered_spriteram); };
    EXPECT_EQ(0, run(&out));
    EXPECT_TRUE(fakes::logged("vh_open():  Video buffers spriteram but spriteram_size is 0\n"));
}

TEST_F(RunSequence, DecodeListEndsAtItsMarkerOrAfter32Sets) {
    // Room for the longest case, 33 entries and the marker behind them.
    static GfxSetDecodeEntry long_list[34];
    for (GfxSetDecodeEntry &entry : long_list)
        entry = test_decode[0];
    long_list[33] = test_decode[1];
    // With 32 entries the marker is at index 32 and all are decoded. With 33 the list is longer
    // than the table of sets, so decoding stops after 32 without reaching the marker, and the run
    // still succeeds.
    struct { int entries; int decoded; } cases[] = {{1, 1}, {32, 32}, {33, 32}};
    for (auto &c : cases) {
        SetUp();
        long_list[c.entries] = test_decode[1];
        test_config.gfx_decode_list = long_list;
        fakes::on_readroms = [] {
            // A new block for every run, because the run frees its regions when it closes the
            // machine.
            Machine->regions[0] = MemoryRegion{static_cast<u8 *>(calloc(32, 1)), 32, 0x89, 0};
            return 0;
        };
        static int sets_in_use;
        fakes::on_cpu_run_loop = [] {
            sets_in_use = 0;
            for (GfxSet *set : Machine->gfx_sets)
                sets_in_use += set != nullptr;
        };
        std::string out;
        EXPECT_EQ(0, run(&out)) << c.entries;
        EXPECT_EQ(c.decoded, fakes::count("gfx_decode")) << c.entries;
        EXPECT_EQ(c.decoded, sets_in_use) << c.entries;
        // The marker is taken out again so that the next, longer list does not end here.
        long_list[c.entries] = test_decode[0];
    }
}

TEST_F(RunSequence, DisplayAndBitmapSizes) {
    struct Case {
        u32 video_flags;
        u32 driver_flags;
        int screen_w, screen_h;
        ClipRect area;
        // The raster bitmap has the full screen size and the display just the visible part: 8 to
        // 247 is 240 wide and 16 to 239 is 224 high. ROT90 exchanges both pairs.
        int display_w, display_h, bitmap_w, bitmap_h, depth, display_flags;
    } cases[] = {
        // raster: the display has the visible area's size, exchanged for swapped axes
        {0, 0, 256, 240, {8, 247, 16, 239}, 240, 224, 256, 240, 8, 0},
        {0, ROT90, 256, 240, {8, 247, 16, 239}, 224, 240, 240, 256, 8, 0},
        // direct colour keeps its flag, a pen-based display loses it
        {VF_DIRECT_RGB, 0, 64, 32, {0, 63, 0, 31}, 64, 32, 64, 32, 15, VF_DIRECT_RGB},
        // vector: scaled to the vector screen (640 x 480), rounded down to multiples of 4
        {VF_VECTOR, 0, 400, 300, {0, 399, 0, 299}, 640, 480, 640, 480, 8, VF_VECTOR},
        {VF_VECTOR, ROT90, 400, 300, {0, 399, 0, 299}, 360, 480, 360, 480, 8, VF_VECTOR},
        {VF_VECTOR, 0, 333, 333, {0, 332, 0, 332}, 480, 480, 480, 480, 8, VF_VECTOR},
    };
    // Vector sizes use the smaller of the two ratios, which keeps the proportions. 400 x 300 fits
    // 640 x 480 at 1.6 both ways; with swapped axes, 300 x 400 is limited by its height to 480 /
    // 400 = 1.2 and gives 360 x 480.
    for (const Case &c : cases) {
        SetUp();
        test_config.video_flags = c.video_flags;
        test_config.screen_width = c.screen_w;
        test_config.screen_height = c.screen_h;
        test_config.initial_visible_area = c.area;
        test_driver.flags = c.driver_flags;
        // The bitmap is gone once game_run returns, so its size is copied out during the run loop.
        static int bitmap_w, bitmap_h;
        fakes::on_cpu_run_loop = [] {
            bitmap_w = Machine->screen_bitmap->width;
            bitmap_h = Machine->screen_bitmap->height;
        };
        std::string out;
        ASSERT_EQ(0, run(&out));
        EXPECT_EQ(c.display_w, fakes::last_display_width) << c.screen_w << " " << c.video_flags;
        EXPECT_EQ(c.display_h, fakes::last_display_height) << c.screen_w << " " << c.video_flags;
        EXPECT_EQ(c.bitmap_w, bitmap_w) << c.screen_w << " " << c.video_flags;
        EXPECT_EQ(c.bitmap_h, bitmap_h) << c.screen_w << " " << c.video_flags;
        EXPECT_EQ(c.depth, fakes::last_display_depth);
        EXPECT_EQ(c.display_flags, fakes::last_display_flags);
        // The visible area stays in the game's own coordinates, neither exchanged for ROT90 nor
        // scaled for a vector screen.
        EXPECT_EQ(c.area.max_x, Machine->visible_area.max_x);
    }
}

// The per-frame steps, driven from inside the (fake) run loop.
TEST_F(RunSequence, FrameUpdateDrawsPresentsOrQuits) {
    fakes::on_cpu_run_loop = [] {
        // Drops the start-up calls, so the counts and positions below belong to the frames alone.
        fakes::calls.clear();
        // The request holds for one frame: the first update draws with the flag at 1 and marks all
        // blocks dirty, the second does neither.
        screen_full_refresh();
        led_set(33, 1);
        EXPECT_EQ(0, frame_update());
        EXPECT_EQ(1, video_updates);
        EXPECT_EQ(1, last_full_refresh);
        EXPECT_EQ(1, fakes::count("osd_mark_dirty_blocks"));
        EXPECT_EQ(1, fakes::count("palette_clear_changes"));
        EXPECT_EQ(1, fakes::count("osd_finish_frame"));
        EXPECT_EQ(1, frame_ends);
        EXPECT_LT(fakes::index_of("sound_system_update"), fakes::index_of("ui_process_frame"));
        EXPECT_LT(fakes::index_of("ui_process_frame"), fakes::index_of("osd_finish_frame"));

        // The next frame is no full refresh.
        EXPECT_EQ(0, frame_update());
        EXPECT_EQ(0, last_full_refresh);
        EXPECT_EQ(1, fakes::count("osd_mark_dirty_blocks"));

        // A skipped frame is not drawn but still presented.
        fakes::osd_will_skip_frame_result = 1;
        EXPECT_EQ(0, frame_update());
        // Still the two draws from before, while the presented frames below go up to 3.
        EXPECT_EQ(2, video_updates);
        EXPECT_EQ(3, fakes::count("osd_finish_frame"));

        // A quit from the UI is not presented.
        fakes::osd_will_skip_frame_result = 0;
        fakes::ui_process_frame_result = 1;
        EXPECT_EQ(1, frame_update());
        EXPECT_EQ(3, fakes::count("osd_finish_frame"));
        // The frame-end hook ran for the skipped frame as well, but a quit returns before reaching
        // it.
        EXPECT_EQ(3, frame_ends);
    };
    std::string out;
    EXPECT_EQ(0, run(&out));
}

}  // namespace

namespace fakes {
extern int last_led_bits;
}

TEST(RunServices, LedSetUsesTheLedNumberModulo32) {
    // LED 33 maps to bit 1, giving 0x2, and 66 maps to bit 2, clearing 0x4. An on value of 5 sets
    // one bit just as 1 does, so the value itself must not be shifted into place.
    struct { unsigned led; int on; u32 before, after; } cases[] = {
        {0, 1, 0, 0x1}, {33, 1, 0, 0x2}, {31, 1, 0, 0x80000000u}, {2, 0, 0x7, 0x3},
        {32, 5, 0, 0x1}, {64 + 2, 0, 0x4, 0},
    };
    for (auto &c : cases) {
        led_state = c.before;
        led_set(c.led, c.on);
        EXPECT_EQ(c.after, led_state) << c.led;
    }
    led_state = 0x5;
    // led_set changes led_state alone; the platform receives the bits when a frame is presented.
    frame_present();
    EXPECT_EQ(0x5, fakes::last_led_bits);
}

TEST(RunServices, HiscoreAllowedUnlessRecordingPlayingOrCheating) {
    extern int cheats_used;
    // Just a non-null address to compare against. It points at an int, so it must not be used as
    // an open file.
    FakeFileHandle *some_file = reinterpret_cast<FakeFileHandle *>(&cheats_used);
    struct { FakeFileHandle *record, *playback; int cheats, allowed; } cases[] = {
        {nullptr, nullptr, 0, 1}, {some_file, nullptr, 0, 0}, {nullptr, some_file, 0, 0},
        {nullptr, nullptr, 1, 0},
    };
    for (auto &c : cases) {
        input_record_file = c.record;
        input_playback_file = c.playback;
        cheats_used = c.cheats;
        EXPECT_EQ(c.allowed, hiscore_allowed());
    }
    // This test has no fixture to restore the globals, and the last case leaves cheats_used at 1,
    // so they are put back by hand.
    input_record_file = input_playback_file = nullptr;
    cheats_used = 0;
}
