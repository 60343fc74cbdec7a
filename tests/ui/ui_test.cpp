// The user interface through the headless harness: start-up screens, the per-frame handler
// (quit, pause and single steps, pop-ups, the position prompt, snapshot and reset), the UI
// strings and language file, and the drawing of boxes and bars.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/coreopts.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "core/run.h"
#include "oslayer/fileio.h"
#include "ui/ui_harness.h"
#include "ui/strings.h"
#include "chips/ticket.h"
#include "romset/romload.h"
#include "oslayer/platform/console.h"
#include "oslayer/platform/input_devices.h"

std::string ui_game_info_text(int startup_form);
std::string ui_warnings_text(void);

using namespace ui_test;

namespace {

// Runs a modal screen: its result, or 2 when the script ran out while it still waited.
template <typename F>
int modal(F screen) {
    try {
        return screen();
    } catch (const ScriptEnd &) {
        return 2;
    }
}

}  // namespace

TEST_F(UiTest, OkConfirmationTable) {
    struct Case {
        const char *name;
        std::vector<std::vector<int>> rows;
        int result;   // 0 confirmed, 1 quit, 2 still waiting
    };
    const Case cases[] = {
        {"O then K", {{K_O}, {}, {K_K}}, 0},
        {"K then O waits", {{K_K}, {}, {K_O}, {}}, 2},
        {"K, O, K", {{K_K}, {}, {K_O}, {}, {K_K}}, 0},
        {"O, other keys, K", {{K_O}, {K_A}, {K_F1}, {}, {K_K}}, 0},
        {"O and K together", {{K_O, K_K}}, 0},
        {"UI Left then K", {{K_LEFT}, {}, {K_K}}, 0},
        {"O then UI Right", {{K_O}, {}, {K_RIGHT}}, 0},
        {"Esc quits", {{K_ESC}}, 1},
        {"O then Esc quits", {{K_O}, {}, {K_ESC}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> rows = c.rows;
        rows.push_back({});   // the closing present after a confirmation
        forget_presses();
        script(rows);
        EXPECT_EQ(modal([&] { return copyright_notice_screen(bitmap); }), c.result);
    }
}

// Keys read from a console whose input has ended (SDL's offscreen window, standard input at its
// end) can never confirm: the notice and the warnings end the run with a message instead of
// waiting for ever.
TEST_F(UiTest, TheOkConfirmationEndsWhenNoKeyCanCome) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    console_use_fd(fds[0]);
    input_headless_set_window(1, 0);
    input_headless_set_focus_possible(0);
    input_test::driver.flags = DF_IMPERFECT_SOUND;
    for (int warnings = 0; warnings < 2; warnings++) {
        script(std::vector<std::vector<int>>(20));
        testing::internal::CaptureStderr();
        EXPECT_EQ(modal([&] { return warnings ? game_warnings_screen(bitmap) : copyright_notice_screen(bitmap); }), 1)
            << warnings;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("The console's input ended before O and K were typed"),
                  std::string::npos);
    }
    console_use_fd(0);
    close(fds[0]);
}

TEST_F(UiTest, NoticeTextNamesTheGame) {
    script({{}});
    glyphs.clear();
    modal([&] { return copyright_notice_screen(bitmap); });
    const std::string all = text();
    EXPECT_NE(all.find("Usage of emulators in conjunction with\nROMs you don't own is forbidden by\ncopyright law.\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Example\" ON THIS EMULATOR, PRESS ESC.\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Otherwise, type OK to continue"), std::string::npos) << all;
}

TEST_F(UiTest, WarningsTextByFlags) {
    struct Case {
        u32 flags;
        const char *text;
    };
    const Case cases[] = {
        {DF_IMPERFECT_SOUND | DF_NO_COCKTAIL,
         "There are known problems with this game:\n\nThe sound emulation isn't 100% accurate.\n"
         "Screen flipping in cocktail mode is not supported.\n\n\nType OK to continue"},
        {DF_IMPERFECT_COLORS | DF_WRONG_COLORS | DF_IMPERFECT_GRAPHICS | DF_NO_SOUND,
         "There are known problems with this game:\n\nThe colors aren't 100% accurate.\n"
         "The colors are completely wrong.\nThe video emulation isn't 100% accurate.\n"
         "The game lacks sound.\n\n\nType OK to continue"},
        {DF_NOT_WORKING | DF_IMPERFECT_SOUND, "THIS GAME DOESN'T WORK PROPERLY\n\n\nType OK to continue"},
        {DF_PROTECTION_MISSING,
         "There are known problems with this game:\n\nThe game has protection which isn't fully emulated.\n"
         "\n\nType OK to continue"},
        {DF_NOT_WORKING | DF_PROTECTION_MISSING,
         "THIS GAME DOESN'T WORK PROPERLY\nThe game has protection which isn't fully emulated.\n\n\n"
         "Type OK to continue"},
    };
    for (const Case &c : cases) {
        input_test::driver.flags = c.flags;
        EXPECT_EQ(ui_warnings_text(), c.text) << std::hex << c.flags;
    }
}

TEST_F(UiTest, WarningsThenGameInformationUntilAKey) {
    // No problem bit: straight to the game information; the first key press ends it.
    input_test::driver.flags = 0;
    script({{}, {}, {K_A}, {}, {}, {}, {}, {}});
    EXPECT_EQ(modal([&] { return game_warnings_screen(bitmap); }), 0);

    // With a problem: the O-K confirmation; the confirming K does not end the information screen.
    input_test::driver.flags = DF_IMPERFECT_SOUND;
    script({{K_O}, {}, {K_K}, {K_K}, {}, {}});
    EXPECT_EQ(modal([&] { return game_warnings_screen(bitmap); }), 2);
    EXPECT_NE(text().find("Press Any Key"), std::string::npos) << text();

    script({{K_ESC}});
    EXPECT_EQ(modal([&] { return game_warnings_screen(bitmap); }), 1);
}

TEST_F(UiTest, GameInformationOfTheExample) {
    input_test::machine_config.cpus[0].cpu_type = 1;
    input_test::machine_config.cpus[0].clock = 1250000;
    input_test::machine_config.frame_rate = 60.0f;
    EXPECT_EQ(ui_game_info_text(0),
              "Example\n1983 Maker\n\nCPU:\nM6809 1.250000 MHz\n\nSound:\n\nScreen Resolution:\n"
              "256 x 232 (H) 60.000000 Hz\n\n\t\x1a Return to Main Menu \x1b");

    script({{}});
    step();
    glyphs.clear();
    EXPECT_EQ(ui_game_info_page(bitmap, 1), 1);
    const std::vector<std::string> expected = {
        "Example", "1983 Maker", "CPU:", "M6809 1.250000 MHz", "Sound:", "Screen Resolution:",
        "256 x 232 (H) 60.000000 Hz", "\x1a Return to Main Menu \x1b"};
    EXPECT_EQ(lines(), expected);

    // Clocks below 1 MHz, an audio processor, a sound entry, a swapped screen.
    input_test::machine_config.cpus[1].cpu_type = 1 | CPU_FLAG_AUDIO;
    input_test::machine_config.cpus[1].clock = 999999;
    input_test::machine_config.sound_chips[0].sound_type = 1;
    input_test::driver.flags = ORIENT_SWAP_XY;
    const std::string info = ui_game_info_text(1);
    EXPECT_NE(info.find("M6809 999.999 kHz (sound)\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Sound:\n1xNoise\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(V)"), std::string::npos) << info;
    EXPECT_NE(info.find("\n\tZOVI "), std::string::npos) << info;
    EXPECT_NE(info.find("\n\tPress Any Key"), std::string::npos) << info;
}

TEST_F(UiTest, EscQuitsAndTheFrameGoesOn) {
    bool quit = false;
    script({{}, {}, {K_ESC}, {}});
    EXPECT_EQ(run(&quit), 2);
    EXPECT_TRUE(quit);

    script({{K_F12}, {}, {K_F3}, {}});
    EXPECT_EQ(run(&quit), 4);
    EXPECT_FALSE(quit);
    EXPECT_EQ(record.snapshots, 1);
    EXPECT_EQ(record.resets, 1);
}

TEST_F(UiTest, PauseAndSingleSteps) {
    // P pauses; Shift+P runs exactly one frame and pauses again; P alone resumes.
    script({{K_P}, {}, {}, {K_LSHIFT}, {K_LSHIFT, K_P}, {K_LSHIFT}, {}, {}});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(record.paused, std::vector<int>{1});
    EXPECT_EQ(record.audible, std::vector<int>{0});

    // Still single-stepping: the next frame pauses at once, and P alone resumes.
    script({{K_P}, {}, {}, {}});
    EXPECT_EQ(run(), 4);
    EXPECT_EQ(record.paused, (std::vector<int>{1, 0}));
    EXPECT_EQ(record.audible, (std::vector<int>{0, 1}));

    // Esc inside the pause quits.
    bool quit = false;
    script({{K_P}, {}, {K_ESC}, {}});
    EXPECT_EQ(run(&quit), 0);
    EXPECT_TRUE(quit);
}

TEST_F(UiTest, PopupLengths) {
    auto frames_shown = [&](int rows) {
        std::vector<std::vector<int>> r(static_cast<std::size_t>(rows));
        script(r);
        int shown = 0;
        try {
            for (;;) {
                step();
                glyphs.clear();
                ui_process_frame(bitmap);
                if (!glyphs.empty())
                    shown++;
            }
        } catch (const ScriptEnd &) {
        }
        return shown;
    };
    ui_popup_text("Hello %d", 5);
    EXPECT_EQ(frames_shown(200), 120);
    ui_popup_text_seconds(3, "Three");
    EXPECT_EQ(frames_shown(200), 180);

    // A message of 84 characters stays whole and, wider than the UI area, opens a text window.
    const std::string warning =
        "Warning: Game was saved with sound off, but sound is on.  Result may be interesting.";
    ASSERT_EQ(warning.size(), 84u);
    ui_popup_text("%s", warning.c_str());
    script({{}});
    step();
    glyphs.clear();
    ui_process_frame(bitmap);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Warning: Game was saved with sound off,",
                                                 "but sound is on.  Result may be", "interesting."}));
    // A much longer message is cut, never spilled.
    ui_popup_text("%s", std::string(5000, 'x').c_str());
    script({{}});
    step();
    ui_process_frame(bitmap);
    EXPECT_FALSE(glyphs.empty());
}

TEST_F(UiTest, PromptKeyTable) {
    struct Case {
        std::vector<int> keys;
        char position;   // 0: ignored, the prompt stays
    };
    const Case cases[] = {
        {{K_A}, 'a'}, {{K_Z}, 'z'}, {{K_5}, '5'}, {{K_KP5}, '5'}, {{K_1}, '1'}, {{K_F1}, 0},
    };
    for (const Case &c : cases) {
        record.state_requests.clear();
        forget_presses();
        if (c.position) {
            script({{K_F7}, {}, c.keys, {}, {}});
            EXPECT_EQ(run(), 3) << c.keys[0];
        } else {   // ignored; Esc then cancels the prompt without quitting
            script({{K_F7}, {}, c.keys, {}, {K_ESC}, {}});
            EXPECT_EQ(run(), 2) << c.keys[0];
        }
        if (c.position) {
            EXPECT_EQ(record.state_requests, (std::vector<std::pair<int, char>>{{2, c.position}}));
        } else {
            EXPECT_TRUE(record.state_requests.empty());
        }
    }
}

TEST_F(UiTest, SaveToSlotOneAndLoadFromIt) {
    script({{K_LSHIFT, K_F7}, {}, {K_1}, {}, {}});
    EXPECT_EQ(run(), 3);
    script({{K_F7}, {}, {K_1}, {}});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(record.state_requests, (std::vector<std::pair<int, char>>{{1, '1'}, {2, '1'}}));
    // Sound and display come back after each prompt.
    EXPECT_EQ(record.paused, (std::vector<int>{1, 0, 1, 0}));

    // Esc cancels and says so.
    script({{K_F7}, {}, {K_ESC}, {}});
    run();
    EXPECT_NE(text().find("Load cancelled"), std::string::npos) << text();
}

TEST_F(UiTest, ThePromptLeavesNothingBehindItsMessage) {
    // Each frame as the run makes it: the game picture (pen 7, drawn again whole only after a full
    // refresh request), then the UI over it. After the prompt only the message's box is left.
    struct Case {
        std::vector<int> open, answer;
        std::string message;
    };
    const Case cases[] = {
        {{K_LSHIFT, K_F7}, {K_5}, "Save to position 5"},
        {{K_LSHIFT, K_F7}, {K_ESC}, "Save cancelled"},
        {{K_F7}, {K_KP5}, "Load from position 5"},
        {{K_F7}, {K_ESC}, "Load cancelled"},
    };
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height, W = Machine->ui_width;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        forget_presses();
        game_picture_pen = 7;
        bitmap_fill(bitmap, 7, nullptr);
        script({c.open, {}, c.answer, {}, {}, {}});
        try {
            for (;;) {
                step();
                screen_draw();
                ui_process_frame(bitmap);
            }
        } catch (const ScriptEnd &) {
        }
        EXPECT_EQ(text(), c.message + "\n");
        const int len = static_cast<int>(c.message.size());
        const Rect box{(W - (len + 2) * cw) / 2, Machine->ui_height - 3 * ch, (W - (len + 2) * cw) / 2 + (len + 2) * cw,
                       Machine->ui_height - ch};
        EXPECT_EQ(painted(bitmap, 7), box);
    }
}

TEST_F(UiTest, ASnapshotNotWrittenIsReported) {
    struct Case {
        int result;   // what the snapshot request gives
        bool reported;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.result);
        forget_presses();
        ui_start();
        glyphs.clear();
        last_frame.clear();
        record.snapshot_result = c.result;
        testing::internal::CaptureStderr();
        script({{K_F12}, {}});
        EXPECT_EQ(run(), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text(), c.reported ? "Snapshot not saved\n" : "");
        EXPECT_EQ(err, c.reported ? "Snapshot not saved: cannot write to the snapshot folder \"snap\"\n" : "");
    }
    // In the pause loop too, where the message waits for the game to go on.
    script({{K_P}, {}, {K_F12}, {}, {K_P}, {}});
    testing::internal::CaptureStderr();
    run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Snapshot not saved"), std::string::npos);
    EXPECT_EQ(text(), "Snapshot not saved\n");
    EXPECT_EQ(record.snapshots, 3);
}

TEST_F(UiTest, FrameBoxAndSliderBar) {
    ui_draw_frame_box(bitmap, 10, 20, 8, 5);
    for (int y = 20; y < 25; y++)
        for (int x = 10; x < 18; x++) {
            bool edge = x == 10 || x == 17 || y == 20 || y == 24;
            EXPECT_EQ(pixel(bitmap, x, y), edge ? 1 : 0) << x << "," << y;
        }
    // Height 8: one-pixel ticks, a 6-pixel fill; value 0 still fills one column.
    ui_draw_slider_bar(bitmap, 100, 100, 21, 8, 0, 50);
    EXPECT_EQ(pixel(bitmap, 110, 100), 1);        // tick above
    EXPECT_EQ(pixel(bitmap, 109, 100), 0);
    EXPECT_EQ(pixel(bitmap, 110, 107), 1);        // tick below
    for (int y = 101; y <= 106; y++)
        EXPECT_EQ(pixel(bitmap, 100, y), 1);      // the one filled column
    EXPECT_EQ(pixel(bitmap, 101, 103), 0);
    EXPECT_EQ(pixel(bitmap, 120, 101), 1);        // top line
    EXPECT_EQ(pixel(bitmap, 120, 106), 1);        // bottom line
}

TEST_F(UiTest, FontChoiceByArea) {
    struct Case {
        int w, h, aspect, swapped, cw, ch;
    };
    const Case cases[] = {
        {640, 480, 0, 0, 12, 16}, {640, 419, 0, 0, 6, 8}, {419, 480, 0, 0, 6, 8},
        {640, 480, VF_ASPECT_1_2, 0, 12, 8}, {640, 480, VF_ASPECT_1_2, ORIENT_SWAP_XY, 6, 16},
    };
    for (const Case &c : cases) {
        input_test::machine_config.screen_width = c.w;
        input_test::machine_config.screen_height = c.h;
        input_test::machine_config.video_flags = c.aspect;
        input_test::driver.flags = static_cast<u32>(c.swapped);
        ui_area_set(0, 0, c.w - 1, c.h - 1);
        GfxSet *font = ui_font_build();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Machine->ui_char_width, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(Machine->ui_char_height, c.ch) << c.w << "x" << c.h;
        EXPECT_EQ(font->colortable, ui_font_colortable);
        std::free(font);
    }
}

TEST_F(UiTest, LanguageFile) {
    const char file[] =
        "; a comment\r\n"
        "[LangInfo]\r\nVersion=2\r\nLanguage=Test\r\n"
        "[Strings]\r\nVersion=3\r\n"
        "Return to Game\r\n[Zurueck]\r\n"
        "reset game\r\nReset Game\r\nNeu starten\r\n"
        "IF YOU ARE NOT LEGALLY ENTITLED TO PLAY \"%s\" ON THIS EMULATOR, PRESS ESC.\r\n"
        "%n%x NICHT \"%s\" %d %%\r\n";
    ASSERT_EQ(read_language_file(file), 0);
    EXPECT_EQ(ui_language_info.version, 2);
    EXPECT_STREQ(ui_language_info.language, "Test");
    EXPECT_STREQ(ui_string_lookup(58), "[Zurueck]");
    EXPECT_STREQ(ui_string_lookup(57), "Neu starten");
    EXPECT_STREQ(ui_string_lookup(32), "\x11");

    // The translated notice sentence is never a printf format.
    script({{}});
    glyphs.clear();
    modal([&] { return copyright_notice_screen(bitmap); });
    EXPECT_NE(text().find("%n%x NICHT \"Example\" %d %"), std::string::npos) << text();

    ui_strings_free();
    EXPECT_STREQ(ui_string_lookup(58), "Return to Game");
    EXPECT_STREQ(ui_string_lookup(118), "");
}

TEST_F(UiTest, SliderLabelsAndLimits) {
    // Sound off, no cheat: brightness, then gamma.
    ASSERT_EQ(ui_slider_count(), 2);
    values.brightness = 5;
    script({{K_TILDE}, {K_LEFT}, {}, {K_LEFT}, {}});
    run();
    EXPECT_EQ(values.brightness, 0);   // never below 0
    EXPECT_EQ(lines(), std::vector<std::string>{"Brightness   0%"});

    script({{K_DOWN}, {}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Gamma 1.00"});
    // On Screen Display hides them; shown again, the gamma slider comes back.
    script({{K_TILDE}, {}, {K_TILDE}, {}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Gamma 1.00"});

    // Sound on, cheat on: master volume, the two channels, the overclock, brightness, gamma.
    Machine->sample_rate = 44100;
    core_options.cheat = 1;
    ui_start();
    ASSERT_EQ(ui_slider_count(), 6);
    values.attenuation = -31;
    forget_presses();
    // The sliders reopen on the one shown last (index 1, now the first channel).
    script({{K_TILDE}, {}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Noise Volume   0%"});
    script({{K_UP}, {K_LEFT}, {}, {K_LEFT}, {}});
    run();
    EXPECT_EQ(values.attenuation, -32);
    EXPECT_EQ(lines(), std::vector<std::string>{"Volume -32dB"});
    script({{K_UP}, {}, {K_UP}, {}, {K_UP}, {}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Overclock CPU0 100%"});
    script({{K_LSHIFT}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"ALL CPUS Overclock 100%"});
}

TEST_F(UiTest, DebugOptionKeepsTheSlidersHidden) {
    core_options.debug = 1;
    script({{K_TILDE}, {}, {}});
    run();
    EXPECT_TRUE(lines().empty());
}

TEST_F(UiTest, MenuNavigationAndResume) {
    // Tab opens the list with the first item selected; the list is drawn before the keys are read.
    // The selected row: the item between the right arrow at its left end and the left arrow.
    auto selected = [&]() -> std::string {
        for (const std::string &l : lines())
            if (l.size() > 2 && l.front() == '\x1a' && l.back() == '\x1b') {
                std::size_t a = l.find_first_not_of(' ', 1), b = l.find_last_not_of(' ', l.size() - 2);
                return l.substr(a, b - a + 1);
            }
        return "";
    };
    script({{K_TAB}});
    run();
    const std::vector<std::string> items = {"Input (this game)", "Dip Switches", "Analog Controls", "Bookkeeping Info",
                                            "Game Information", "Game History", "Reset Game", "Return to Game"};
    const std::vector<std::string> shown = lines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), items);
    EXPECT_EQ(selected(), "Input (general)");
    // Up on the first item selects the last; Down there wraps to the first.
    script({{K_UP}, {}});
    run();
    EXPECT_EQ(selected(), "Return to Game");
    std::vector<std::vector<int>> downs;
    for (int i = 0; i < 8; i++) {
        downs.push_back({K_DOWN});
        downs.push_back({});
    }
    script(downs);
    run();
    EXPECT_EQ(selected(), "Reset Game");
    // Reset Game resets and the menu stays open on it.
    script({{K_ENTER}, {}});
    run();
    EXPECT_EQ(record.resets, 1);
    EXPECT_EQ(selected(), "Reset Game");
    // Esc closes the menu (and does not quit); Tab reopens it on the same item.
    bool quit = true;
    script({{K_ESC}, {}, {K_TAB}, {}});
    run(&quit);
    EXPECT_FALSE(quit);
    EXPECT_EQ(selected(), "Reset Game");
    // Return to Game closes it; the next opening starts at the first item.
    script({{K_DOWN}, {}, {K_ENTER}, {}, {K_TAB}, {}});
    run();
    EXPECT_EQ(selected(), "Input (general)");
    // Tab inside a page closes the menu; the next opening is inside that page again.
    script({{K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_ENTER}, {}, {K_TAB}, {}, {}, {K_TAB}, {}});
    run();
    EXPECT_EQ(lines()[0], "Example");
    // Enter goes back to the list with the page's item selected.
    script({{K_ENTER}, {}, {}});
    run();
    EXPECT_EQ(selected(), "Game Information");
    // The sliders close the menu from outside, which remembers nothing: Tab hides them and
    // reopens where the menu was last closed by its own keys, inside the page.
    script({{K_TILDE}, {}});
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Brightness 100%"});
    script({{K_TAB}, {}});
    run();
    EXPECT_EQ(lines()[0], "Example");
}

TEST_F(UiTest, BookkeepingText) {
    coin_count[0] = 12;
    coin_lockout[1] = 1;
    script({{}});
    step();
    glyphs.clear();
    EXPECT_EQ(ui_bookkeeping_page(bitmap, 1), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Coin A: 12", "Coin B: NA (locked)", "Coin C: NA", "Coin D: NA",
                                                 "\x1a Return to Main Menu \x1b"}));
    // The ticket count is unsigned past 2^31.
    dispensed_tickets = 0x80000000u;
    glyphs.clear();
    ui_bookkeeping_page(bitmap, 1);
    EXPECT_EQ(lines()[0], "Tickets dispensed: 2147483648");
}

TEST_F(UiTest, HistoryPage) {
    script({{}, {}});
    step();
    glyphs.clear();
    EXPECT_EQ(ui_history_page(bitmap, 1), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"History not available", "\x1a Return to Main Menu \x1b"}));

    // A text of 8191 characters: the reader gets room less the closing line, which still fits.
    history.assign(8191, 'w');
    for (std::size_t i = 7; i < history.size(); i += 8)
        history[i] = ' ';
    glyphs.clear();
    step();
    EXPECT_EQ(ui_history_page(bitmap, 1), 1);
    EXPECT_LT(history_size_asked, 8192);
    EXPECT_FALSE(lines().empty());
    EXPECT_EQ(lines().back(), "\x19");   // more lines below
    // Leaving frees the text; Esc goes back to the list.
    forget_presses();
    script({{K_ESC}});
    step();
    EXPECT_EQ(ui_history_page(bitmap, 1), 0);
}
