// The program run on the Dozerod test ROM set in a real X window: the test starts its own Xvfb
// server on a free display number, runs the zovi program in a window on it, answers the ROM
// loader's prompt at the console, passes the start-up screens with real X key events (xdotool),
// lets the game run its frames or closes it, and checks the exit, the speed line and the NVRAM
// boot counter (skipped when Xvfb or xdotool is not installed; scripts/setup.sh --tests installs
// both). And the program in SDL's offscreen window with its keys at the console.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "fakes/child_process.h"
#include "fakes/xvfb_server.h"

namespace {

namespace fs = std::filesystem;

const char *find_program(const std::vector<const char *> &paths) {
    for (const char *p : paths)
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}

using child_process::read_text;

// The program run in the test's own folder, with its standard input from a pipe that the test
// writes console keys to (or closes), its standard output and error in files.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zovi_dozerod_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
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

    // The variables that the children's environment gets in place of ours.
    virtual std::vector<std::string> environment_overrides() = 0;
    const std::vector<std::string> &child_environment() {
        if (environment_.empty()) environment_ = child_process::environment_with(environment_overrides());
        return environment_;
    }

    // Starts the program in the test's folder: standard input from a pipe that the test writes
    // console keys to, standard output and error into files.
    void start_program(const std::vector<std::string> &args) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> argv{ZOVI_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // The program writes its configuration and NVRAM under its current folder.
        program_ = child_process::spawn(argv, child_environment(),
                                        {fds[0], fds[1], dir_ + "/.stdout", dir_ + "/.stderr", dir_});
        close(fds[0]);
        keys_ = fds[1];
        ASSERT_GT(program_, 0) << "the program could not be started";
    }
    // Types at the console; closing it is the end of the program's input.
    void type(const std::string &text) { ASSERT_EQ(write(keys_, text.data(), text.size()), ssize_t(text.size())); }
    void close_console() {
        if (keys_ >= 0) close(keys_);
        keys_ = -1;
    }

    // Whether the program still runs; once it has ended its exit status is kept in status_.
    bool program_running() {
        int status = 0;
        if (program_ <= 0) return false;
        if (waitpid(program_, &status, WNOHANG) != program_) return true;
        program_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // Waits for the program's exit for up to the given time; its exit status, or -1 when it was
    // still running (it is killed at the tear-down).
    int wait_for_exit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (program_running()) {
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status_;
    }
    std::string out() { return read_text(dir_ + "/.stdout"); }
    std::string err() { return read_text(dir_ + "/.stderr"); }
    // The NVRAM file the run left (empty when none).
    std::vector<unsigned char> nvram() {
        std::ifstream nv(dir_ + "/nvram/dozerod.nv", std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(nv)), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> environment_;
    std::string dir_;
    pid_t program_ = 0;
    int status_ = -1;
    int keys_ = -1;
};

// The program in a window on an X server of the test's own, with xdotool for the keys.
class DozerodWindow : public ProgramRun {
protected:
    void SetUp() override {
        xdotool_ = find_program({"/usr/bin/xdotool", "/usr/local/bin/xdotool"});
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!xdotool_) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        if (!server_.start(&why)) GTEST_SKIP() << why;
        ProgramRun::SetUp();
    }
    std::vector<std::string> environment_overrides() override {
        return {"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                // SDL and Xlib keep allocations for the life of the process.
                "ASAN_OPTIONS=detect_leaks=0"};
    }

    // Runs xdotool with the arguments; its exit status, with its standard output in *out.
    int xdotool(const std::vector<std::string> &args, std::string *out = nullptr) {
        const std::string path = dir_ + "/.xdotool";
        std::vector<std::string> argv{xdotool_};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = child_process::spawn(argv, child_environment(), {-1, -1, path, "", ""});
        if (pid == 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        if (out) *out = read_text(path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The id of the program's window while one is shown, else "".
    std::string shown_window() {
        std::string found;
        if (xdotool({"search", "--onlyvisible", "--name", "^ZOVI: Dozerod"}, &found) != 0) return "";
        return found.substr(0, found.find('\n'));
    }
    // Waits for the program's window; "" when none came.
    std::string wait_for_window() {
        std::string window;
        for (int attempt = 0; attempt < 600 && window.empty() && program_running(); attempt++) {
            window = shown_window();
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return window;
    }
    // Holds a key for a few of the program's keyboard polls, with the focus on the window shown
    // now (the window can be made or mapped again on a slow host, and loses the focus then).
    void hold_key(const std::string &key) {
        const std::string now = shown_window();
        std::string focused;
        xdotool({"getwindowfocus"}, &focused);
        if (!now.empty() && focused.substr(0, focused.find('\n')) != now) xdotool({"windowfocus", "--sync", now});
        xdotool({"keydown", key});   // through the XTEST extension, to the focused window
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool({"keyup", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    XvfbServer server_;
    const char *xdotool_ = nullptr;
};

TEST_F(DozerodWindow, RunsItsFramesInAWindowWithRealKeyEventsAndCountsItsBoot) {
    start_program({"dozerod", "-window", "-rompath", ZOVI_TEST_ROMS, "-nothrottle", "-ftr", "300"});
    // The loader reports the test set's CRCs and waits for a key at the console: the window is
    // not shown yet.
    type("x");

    // The window is shown for the start-up screens: it gets the keyboard focus, then O and K for
    // the notice and Return for the game information, as X key events.
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << "no window was shown\n" << out() << err();
    ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);
    // The round is repeated until the program ends: a key that came before its screen was up is
    // pressed again. Once the game runs these keys change nothing it records.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int k = 0; program_running() && std::chrono::steady_clock::now() < give_up; k++) {
        static const char *const keys[] = {"o", "k", "Return"};
        hold_key(keys[k % 3]);
    }

    const int status = wait_for_exit(std::chrono::seconds(120));
    ASSERT_EQ(status, 0) << out() << err();
    EXPECT_NE(out().find("Average FPS:"), std::string::npos) << out();
    EXPECT_NE(out().find("(300 frames)"), std::string::npos) << out();

    // The program's boot counter in the NVRAM file: a fresh NVRAM gets its mark and one boot.
    const std::vector<unsigned char> bytes = nvram();
    ASSERT_EQ(bytes.size(), 256u) << out() << err();
    EXPECT_EQ(bytes[0], 0xa5);
    EXPECT_EQ(bytes[1], 1);
}

// Asks the window to close as a window manager does: WM_DELETE_WINDOW in a WM_PROTOCOLS message.
bool send_wm_delete_window(const std::string &display, const std::string &window) {
    Display *d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const Window w = std::stoul(window);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, w, False, NoEventMask, &e) != 0;
    XCloseDisplay(d);
    return sent;
}

// A close of the window or a SIGTERM ends a throttled run through the normal shutdown, in the
// game and on the screens over it: the program exits with 0, prints its average speed and
// writes its NVRAM. The game is known to run once a snapshot (F12) was written.
TEST_F(DozerodWindow, ACloseOrSigtermEndsTheRunAndSaves) {
    const struct {
        const char *name;
        bool sigterm;
        const char *key;   // pressed in the game before the close (null: none)
    } cases[] = {
        {"close in the game", false, nullptr},
        {"close at the load prompt", false, "F7"},
        {"SIGTERM in the pause", true, "p"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        ProgramRun::SetUp();
        start_program({"dozerod", "-window", "-rompath", ZOVI_TEST_ROMS});
        type("x");
        const std::string window = wait_for_window();
        ASSERT_FALSE(window.empty()) << "no window was shown\n" << out() << err();
        ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool in_game = false;
        for (int k = 0; !in_game && program_running() && std::chrono::steady_clock::now() < give_up; k++) {
            static const char *const keys[] = {"o", "k", "Return", "F12"};
            hold_key(keys[k % 4]);
            std::error_code ignored;
            in_game = fs::exists(dir_ + "/snap", ignored) && !fs::is_empty(dir_ + "/snap", ignored);
        }
        ASSERT_TRUE(in_game) << out() << err();
        std::this_thread::sleep_for(std::chrono::seconds(2));   // past the first emulated second
        if (c.key) hold_key(c.key);
        if (c.sigterm)
            kill(program_, SIGTERM);
        else
            ASSERT_TRUE(send_wm_delete_window(server_.display(), window));
        const int status = wait_for_exit(std::chrono::seconds(30));
        ASSERT_EQ(status, 0) << out() << err();
        EXPECT_NE(out().find("Average FPS:"), std::string::npos) << out();
        const std::vector<unsigned char> bytes = nvram();
        ASSERT_EQ(bytes.size(), 256u) << out() << err();
        EXPECT_EQ(bytes[1], 1);
    }
}

// ---- the program in SDL's offscreen window, keys at the console ---------------------------------

class DozerodConsole : public ProgramRun {
protected:
    std::vector<std::string> environment_overrides() override {
        return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    }
};

// Without a window that can get the keyboard focus the keys come from the console, and its end
// counts as Enter: the prompts that take any key go on, the legal notice (O and K) ends the run
// with a message, and once the notice was confirmed on an earlier run the game is reached.
TEST_F(DozerodConsole, TheEndOfTheConsoleInputReachesTheGameOrEndsWithAMessage) {
    const char *const notice = "The console's input ended before O and K were typed: the game is not started";
    for (const char *typed : {"", "x", "xo"}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        start_program({"dozerod", "-rompath", ZOVI_TEST_ROMS, "-ftr", "100"});
        type(typed);
        close_console();
        ASSERT_EQ(wait_for_exit(std::chrono::seconds(60)), 0) << out() << err();
        EXPECT_NE(err().find(notice), std::string::npos) << err();
        EXPECT_EQ(out().find("Average FPS:"), std::string::npos) << out();
    }
    // Typed ahead, all at once: the loader's key, O and K; then the end of the input passes the
    // game information and the game runs its frames.
    start_program({"dozerod", "-rompath", ZOVI_TEST_ROMS, "-ftr", "100"});
    type("xok");
    close_console();
    ASSERT_EQ(wait_for_exit(std::chrono::seconds(60)), 0) << out() << err();
    EXPECT_NE(out().find("(100 frames)"), std::string::npos) << out() << err();
    // The notice is not shown again: nothing typed at all reaches the game.
    start_program({"dozerod", "-rompath", ZOVI_TEST_ROMS, "-ftr", "100"});
    close_console();
    ASSERT_EQ(wait_for_exit(std::chrono::seconds(60)), 0) << out() << err();
    EXPECT_NE(out().find("(100 frames)"), std::string::npos) << out() << err();
    EXPECT_EQ(nvram().size(), 256u);
}

}  // namespace
