// The program run on the Dozerod test ROM set in a real X window: the test starts its own Xvfb
// server on a free display number, runs the zovi program in a window on it, answers the ROM
// loader's prompt at the console, passes the start-up screens with real X key events (xdotool),
// lets the game run its frames or closes it, and checks the exit, the speed line, the NVRAM
// boot counter and the saved settings (skipped when Xvfb or xdotool is not installed;
// scripts/setup.sh --tests installs both); under a window manager, the pointer held in the game
// and freed by the pause, and quick taps of the coin key. And the program in SDL's offscreen
// window with its keys at the console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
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
#include <X11/Xutil.h>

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
        keys_ = -1;
        terminal_ = false;
        terminal_text_.clear();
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
    // console keys to, standard output and error into files (standard output into `output` when
    // one is given).
    void start_program(const std::vector<std::string> &args, const std::string &output = "") {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> argv{ZOVI_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // The program writes its configuration and NVRAM under its current folder.
        program_ = child_process::spawn(argv, child_environment(),
                                        {fds[0], fds[1], output.empty() ? dir_ + "/.stdout" : output,
                                         dir_ + "/.stderr", dir_});
        close(fds[0]);
        keys_ = fds[1];
        ASSERT_GT(program_, 0) << "the program could not be started";
    }
    // Starts the program on a terminal of its own: a pseudo-terminal that is its session's
    // controlling terminal and its standard input, output and error; the test holds the other
    // end, types keys into it and reads what the program writes. Closing that end hangs the
    // terminal up, as closing a terminal window or losing an ssh session does.
    void start_program_on_terminal(const std::vector<std::string> &args) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        // Not kept by the children (xdotool), or the terminal would outlive the test's close.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        keys_ = master;
        terminal_ = true;
        std::vector<std::string> arguments{ZOVI_PROGRAM};
        arguments.insert(arguments.end(), args.begin(), args.end());
        std::vector<char *> argv, envp;
        for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string &e : child_environment()) envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened in a new session, the terminal becomes the session's controlling terminal.
        posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        const int rc = posix_spawn(&program_, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) program_ = 0;
        ASSERT_GT(program_, 0) << "the program could not be started";
    }
    // What the program wrote to its terminal until now.
    void read_terminal() {
        char buffer[4096];
        for (ssize_t n; terminal_ && keys_ >= 0 && (n = read(keys_, buffer, sizeof buffer)) > 0;)
            terminal_text_.append(buffer, static_cast<size_t>(n));
    }
    // Closes the test's end of the program's terminal: the terminal is hung up.
    void hang_up_terminal() {
        read_terminal();
        close_console();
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
        read_terminal();   // a terminal that nobody reads would hold the program's writes up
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
    std::string out() { return terminal_ ? terminal_text_ : read_text(dir_ + "/.stdout"); }
    std::string err() { return terminal_ ? "" : read_text(dir_ + "/.stderr"); }
    // The NVRAM file the run left (empty when none).
    std::vector<unsigned char> nvram() {
        std::ifstream nv(dir_ + "/nvram/dozerod.nv", std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(nv)), std::istreambuf_iterator<char>());
    }
    // A settings file the run left (empty when none).
    std::vector<unsigned char> settings(const std::string &name) {
        std::ifstream in(dir_ + "/cfg/" + name + ".cfg", std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The run saved its settings: the default input table, and the game's file, which ends with
    // the four coin counts (big-endian), the tickets and the 32 bytes of mixer levels.
    void expect_settings_saved(unsigned coins) {
        const std::vector<unsigned char> defaults = settings("default");
        ASSERT_GE(defaults.size(), 8u) << "no cfg/default.cfg\n" << out() << err();
        EXPECT_EQ(std::string(defaults.begin(), defaults.begin() + 7), "ZOVIDEF");
        const std::vector<unsigned char> game = settings("dozerod");
        ASSERT_GE(game.size(), 12u + 52u) << "no cfg/dozerod.cfg\n" << out() << err();
        EXPECT_EQ(std::string(game.begin(), game.begin() + 7), "ZOVICFG");
        const unsigned char *coin = game.data() + game.size() - 52;
        EXPECT_EQ(unsigned(coin[0]) << 24 | unsigned(coin[1]) << 16 | unsigned(coin[2]) << 8 | coin[3], coins);
    }

    std::vector<std::string> environment_;
    std::string dir_;
    pid_t program_ = 0;
    int status_ = -1;
    int keys_ = -1;
    bool terminal_ = false;       // the program runs on a terminal whose other end is keys_
    std::string terminal_text_;   // what it wrote there
};

// The program in a window on an X server of the test's own, with xdotool for the keys.
class DozerodWindow : public ProgramRun {
protected:
    void SetUp() override {
        xdotool_ = find_program({"/usr/bin/xdotool", "/usr/local/bin/xdotool"});
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!xdotool_) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        if (!start_server(&why)) GTEST_SKIP() << why;
        ProgramRun::SetUp();
    }
    // The X server, started with the screen and the window manager that the tests ask for.
    virtual bool start_server(std::string *why) { return server_.start(why); }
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
    // The keyboard focus on the window shown now (the window can be made or mapped again on a
    // slow host, and loses the focus then).
    void focus_shown_window() {
        const std::string now = shown_window();
        std::string focused;
        xdotool({"getwindowfocus"}, &focused);
        if (!now.empty() && focused.substr(0, focused.find('\n')) != now) xdotool({"windowfocus", "--sync", now});
    }
    // Holds a key for a few of the program's keyboard polls, with the focus on the window shown
    // now.
    void hold_key(const std::string &key) {
        focus_shown_window();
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
    expect_settings_saved(0);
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

// A close of the window, a SIGTERM or a SIGHUP (the terminal or the session went away) ends a
// throttled run through the normal shutdown, in the game and on the screens over it: the program
// exits with 0, prints its average speed and writes its NVRAM and its settings with the coin that
// was inserted. Once its terminal is hung up or its output's reader is gone, what it writes there
// fails (EIO, or EPIPE where SIGPIPE would end it): the saves and the exit are the same. The game
// is known to run once a snapshot (F12) was written.
TEST_F(DozerodWindow, ACloseSigtermOrHangupEndsTheRunAndSaves) {
    enum Ending {
        CLOSE,             // WM_DELETE_WINDOW
        SIGNAL,            // the signal sent to the program
        TERMINAL_CLOSED,   // the program's terminal hung up: SIGHUP, then EIO on its writes
        OUTPUT_GONE,       // the reader of its output gone, then the signal
    };
    const struct {
        const char *name;
        Ending ending;
        int signal;
        const char *key;   // pressed in the game before the end (null: none)
    } cases[] = {
        {"close in the game", CLOSE, 0, nullptr},
        {"close at the load prompt", CLOSE, 0, "F7"},
        {"SIGTERM in the pause", SIGNAL, SIGTERM, "p"},
        {"SIGHUP in the game", SIGNAL, SIGHUP, nullptr},
        {"the terminal closed in the game", TERMINAL_CLOSED, 0, nullptr},
        {"SIGHUP in the pause with the output's reader gone", OUTPUT_GONE, SIGHUP, "p"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        ProgramRun::SetUp();
        const std::vector<std::string> args{"dozerod", "-window", "-rompath", ZOVI_TEST_ROMS};
        int output_reader = -1;
        if (c.ending == TERMINAL_CLOSED) {
            start_program_on_terminal(args);
        } else if (c.ending == OUTPUT_GONE) {
            // Standard output into a pipe whose reader the test holds until the end.
            const std::string fifo = dir_ + "/.output";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            output_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(output_reader, 0);
            start_program(args, fifo);
        } else {
            start_program(args);
        }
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
        hold_key("5");                                          // a coin
        if (c.key) hold_key(c.key);
        switch (c.ending) {
        case CLOSE: ASSERT_TRUE(send_wm_delete_window(server_.display(), window)); break;
        case SIGNAL: kill(program_, c.signal); break;
        case TERMINAL_CLOSED: hang_up_terminal(); break;
        case OUTPUT_GONE:
            close(output_reader);
            kill(program_, c.signal);
            break;
        }
        const int status = wait_for_exit(std::chrono::seconds(30));
        ASSERT_EQ(status, 0) << out() << err();
        if (c.ending == CLOSE || c.ending == SIGNAL) {
            EXPECT_NE(out().find("Average FPS:"), std::string::npos) << out();
        }
        const std::vector<unsigned char> bytes = nvram();
        ASSERT_EQ(bytes.size(), 256u) << out() << err();
        EXPECT_EQ(bytes[1], 1);
        expect_settings_saved(1);
    }
}

// ---- the program's input in a window under a window manager (openbox) ------------------------

// In the game the pointer is held in the window; paused, it is the player's again, also with the
// menu open; resumed, it is held again. Quick taps of the coin key (down and up within one frame)
// each reach the coin count that the program saves. Skipped when openbox is not installed.
class DozerodWindowManager : public DozerodWindow {
protected:
    bool start_server(std::string *why) override { return server_.start(why, "1280x1024x24", true); }

    // The program in a window with the mouse on, past the loader's prompt (answered at the
    // console), with the focus on its window.
    void start_with_mouse() {
        start_program({"dozerod", "-window", "-mouse", "-rompath", ZOVI_TEST_ROMS});
        type("x");
        window_ = wait_for_window();
        ASSERT_FALSE(window_.empty()) << "no window was shown\n" << out() << err();
        ASSERT_EQ(xdotool({"windowfocus", "--sync", window_}), 0);
    }
    // Passes the start-up screens (O and K for the notice, Return for the game information,
    // each round again until the game runs). The game's first analog reading takes the mouse,
    // so the game runs once the pointer is held.
    void reach_the_game() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool held = false;
        for (int k = 0; !held && program_running() && std::chrono::steady_clock::now() < give_up; k++) {
            static const char *const keys[] = {"o", "k", "Return"};
            hold_key(keys[k % 3]);
            held = !pointer_reaches_the_corner();
        }
        ASSERT_TRUE(held) << "the game does not hold the pointer\n" << out() << err();
    }
    // Moves the pointer to the screen's bottom-right pixel, which no part of the window's inside
    // reaches; whether it got there.
    bool pointer_reaches_the_corner() {
        std::string where;
        xdotool({"mousemove", "1279", "1023"});
        xdotool({"getmouselocation"}, &where);
        return where.compare(0, where.find(" screen"), "x:1279 y:1023") == 0;
    }
    // Waits up to 30 s, while the program takes in a key, until the pointer is free (it reaches
    // the corner) or held (it does not); whether it came to be so.
    bool pointer_becomes(bool free) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (program_running() && std::chrono::steady_clock::now() < give_up) {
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
    // Closes the window as the window manager does; the program's exit status.
    int close_window() {
        if (!send_wm_delete_window(server_.display(), window_)) return -1;
        return wait_for_exit(std::chrono::seconds(60));
    }

    std::string window_;
};

TEST_F(DozerodWindowManager, APauseFreesThePointerAndTheResumeHoldsItAgain) {
    start_with_mouse();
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
    EXPECT_EQ(close_window(), 0) << out() << err();
}

// Each tap is an X key press and release a few milliseconds apart (xdotool's own delay), so both
// usually come between two of the program's polls; each must count one coin once the game reads
// its coin input.
TEST_F(DozerodWindowManager, EachQuickTapOfTheCoinKeyCountsOneCoin) {
    start_with_mouse();
    reach_the_game();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!strip_shown() && program_running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(strip_shown()) << "the game's main loop does not run\n" << out() << err();
    const unsigned taps = 5;
    for (unsigned t = 0; t < taps; t++) {
        focus_shown_window();
        xdotool({"key", "5"});   // "Coin 1"
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_EQ(close_window(), 0) << out() << err();
    expect_settings_saved(taps);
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
