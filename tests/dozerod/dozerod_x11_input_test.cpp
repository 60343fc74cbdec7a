// The program's input in a real X window, as a player meets it: an Xvfb server of the test's own
// with a window manager (openbox), the zovi program in a window with the mouse on, X key events
// and pointer moves through xdotool (skipped when Xvfb, openbox or xdotool is not installed).
// In the game the pointer is held in the window; paused, it is the player's again, also with the
// menu open; resumed, it is held again. Quick taps of the coin key (down and up within one frame)
// each reach the coin count that the program saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "fakes/child_process.h"
#include "fakes/xvfb_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The screen's bottom-right pixel: no part of the game window's inside reaches it.
const char *const corner_x = "1279";
const char *const corner_y = "1023";

class DozerodX11Input : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *p : {"/usr/bin/xdotool", "/usr/local/bin/xdotool"})
            if (access(p, X_OK) == 0) xdotool_ = p;
        if (!xdotool_) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        if (!server_.start(&why, "1280x1024x24", true)) GTEST_SKIP() << why;
        char pattern[] = "/tmp/zovi_x11_input_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        environment_ = child_process::environment_with(
            {"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
             // SDL and Xlib keep allocations for the life of the process.
             "ASAN_OPTIONS=detect_leaks=0"});
    }
    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGKILL);
            waitpid(program_, nullptr, 0);
        }
        if (keys_ >= 0) close(keys_);
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // The program in the test's folder, in a window with the mouse on; the ROM loader's prompt
    // is answered at the console, then the window is waited for.
    void start_program() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        program_ = child_process::spawn({ZOVI_PROGRAM, "dozerod", "-window", "-mouse", "-rompath", ZOVI_TEST_ROMS},
                                        environment_, {fds[0], fds[1], dir_ + "/.stdout", dir_ + "/.stderr", dir_});
        close(fds[0]);
        keys_ = fds[1];
        ASSERT_GT(program_, 0) << "the program could not be started";
        ASSERT_EQ(write(keys_, "x", 1), 1);
        for (int attempt = 0; attempt < 600 && window_.empty() && running(); attempt++) {
            std::string found;
            if (xdotool({"search", "--onlyvisible", "--name", "^ZOVI: Dozerod"}, &found) == 0)
                window_ = found.substr(0, found.find('\n'));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(window_.empty()) << "no window was shown\n" << output();
        ASSERT_EQ(xdotool({"windowfocus", "--sync", window_}), 0);
    }
    // Passes the start-up screens (O and K for the notice, Return for the game information,
    // each round again until the game runs). The game's first analog reading takes the mouse,
    // so the game runs once the pointer is held: in the game the pointer is held.
    void reach_the_game() {
        const auto give_up = Clock::now() + std::chrono::seconds(120);
        bool held = false;
        for (int k = 0; !held && running() && Clock::now() < give_up; k++) {
            static const char *const keys[] = {"o", "k", "Return"};
            hold_key(keys[k % 3]);
            held = !pointer_reaches_the_corner();
        }
        ASSERT_TRUE(held) << "the game does not hold the pointer\n" << output();
    }

    bool running() {
        if (program_ <= 0) return false;
        int status = 0;
        if (waitpid(program_, &status, WNOHANG) != program_) return true;
        program_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    std::string output() {
        return child_process::read_text(dir_ + "/.stdout") + child_process::read_text(dir_ + "/.stderr");
    }

    int xdotool(const std::vector<std::string> &args, std::string *out = nullptr) {
        const std::string path = dir_ + "/.xdotool";
        std::vector<std::string> argv{xdotool_};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = child_process::spawn(argv, environment_, {-1, -1, path, "", ""});
        if (pid == 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        if (out) *out = child_process::read_text(path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The focus back on the game window when something took it.
    void focus_window() {
        std::string focused;
        xdotool({"getwindowfocus"}, &focused);
        if (focused.substr(0, focused.find('\n')) != window_) xdotool({"windowfocus", "--sync", window_});
    }
    // A key held for a few of the program's polls.
    void hold_key(const std::string &key) {
        focus_window();
        xdotool({"keydown", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool({"keyup", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Moves the pointer to the screen's corner; whether it got there.
    bool pointer_reaches_the_corner() {
        std::string where;
        xdotool({"mousemove", corner_x, corner_y});
        xdotool({"getmouselocation"}, &where);
        return where.compare(0, where.find(" screen"), std::string("x:") + corner_x + " y:" + corner_y) == 0;
    }
    // Waits until the pointer is free (it reaches the corner) or held (it does not), for up to
    // 30 s while the program takes in a key; whether it came to be so.
    bool pointer_becomes(bool free) {
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        while (running() && Clock::now() < give_up) {
            if (pointer_reaches_the_corner() == free) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Whether the window shows the test program's strip of input bytes: rows of at most three
    // colours (set bits, clear bits, the border) that change along the row, which its main loop
    // draws over the stripes (16 colours a row) that its start spends a second and a half of
    // emulated time on.
    bool strip_shown() {
        Display *d = XOpenDisplay(server_.display().c_str());
        if (!d) return false;
        bool shown = false;
        XWindowAttributes a{};
        const Window w = std::stoul(window_);
        XImage *image = XGetWindowAttributes(d, w, &a) ? XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap)
                                                       : nullptr;
        for (int y = 0; image && y < a.height && !shown; y++) {
            unsigned long colours[4];
            int count = 0, changes = 0;
            for (int x = 0; x < a.width && count < 4; x++) {
                const unsigned long p = XGetPixel(image, x, y);
                if (x > 0 && p != XGetPixel(image, x - 1, y)) changes++;
                bool known = false;
                for (int i = 0; i < count; i++) known |= colours[i] == p;
                if (!known) colours[count++] = p;
            }
            shown = count <= 3 && changes >= 6;
        }
        if (image) XDestroyImage(image);
        XCloseDisplay(d);
        return shown;
    }

    // Asks the window to close as the window manager does; the program's exit status.
    int close_window() {
        Display *d = XOpenDisplay(server_.display().c_str());
        if (!d) return -1;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(window_);
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        XCloseDisplay(d);
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        while (running() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return running() ? -1 : status_;
    }

    XvfbServer server_;
    const char *xdotool_ = nullptr;
    std::vector<std::string> environment_;
    std::string dir_, window_;
    pid_t program_ = 0;
    int status_ = -1;
    int keys_ = -1;
};

TEST_F(DozerodX11Input, APauseFreesThePointerAndTheResumeHoldsItAgain) {
    start_program();
    reach_the_game();

    hold_key("p");
    EXPECT_TRUE(pointer_becomes(true)) << "paused, the pointer is still held";
    hold_key("Tab");   // the menu, over the pause
    EXPECT_TRUE(pointer_reaches_the_corner()) << "paused with the menu open, the pointer is held";
    hold_key("Tab");
    EXPECT_TRUE(pointer_reaches_the_corner()) << "paused with the menu closed, the pointer is held";

    hold_key("p");   // resumed with the pointer outside the window
    EXPECT_TRUE(pointer_becomes(false)) << "resumed, the pointer is not held";
    hold_key("p");
    EXPECT_TRUE(pointer_becomes(true)) << "paused again, the pointer is still held";
    hold_key("p");
    EXPECT_TRUE(pointer_becomes(false)) << "resumed again, the pointer is not held";
    EXPECT_EQ(close_window(), 0) << output();
}

// Each tap is an X key press and release a few milliseconds apart (xdotool's own delay), so both
// usually come between two of the program's polls; each must count one coin once the game reads
// its coin input.
TEST_F(DozerodX11Input, EachQuickTapOfTheCoinKeyCountsOneCoin) {
    start_program();
    reach_the_game();
    const auto give_up = Clock::now() + std::chrono::seconds(120);
    while (!strip_shown() && running() && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(strip_shown()) << "the game's main loop does not run\n" << output();
    const int taps = 5;
    for (int t = 0; t < taps; t++) {
        focus_window();
        xdotool({"key", "5"});   // "Coin 1"
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_EQ(close_window(), 0) << output();

    // The game's configuration file ends with the four coin counts (big-endian), the tickets
    // and the 32 bytes of mixer levels.
    std::FILE *cfg = std::fopen((dir_ + "/cfg/dozerod.cfg").c_str(), "rb");
    ASSERT_NE(cfg, nullptr) << output();
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(cfg)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(cfg);
    ASSERT_GE(bytes.size(), 52u);
    const unsigned char *coins = bytes.data() + bytes.size() - 52;
    EXPECT_EQ(coins[0] << 24 | coins[1] << 16 | coins[2] << 8 | coins[3], taps);
}

}  // namespace
