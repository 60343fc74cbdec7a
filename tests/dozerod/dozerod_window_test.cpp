// The program run on the Dozerod test ROM set in a real X window: the test starts its own Xvfb
// server on a free display number, runs the zovi program in a window on it, answers the ROM
// loader's prompt at the console, passes the start-up screens with real X key events (xdotool),
// lets the game run its frames and checks the exit, the speed line and the NVRAM boot counter.
// Skipped when Xvfb or xdotool is not installed (scripts/setup.sh --tests installs both).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/xvfb_server.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

const char *find_program(const std::vector<const char *> &paths) {
    for (const char *p : paths)
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}

// The environment of the children: ours, with the given variables replaced.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::string> &overrides) {
        for (char **e = environ; *e; e++) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string &o : overrides)
                if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
            if (!replaced) strings_.push_back(entry);
        }
        strings_.insert(strings_.end(), overrides.begin(), overrides.end());
        for (std::string &s : strings_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char **get() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char *> pointers_;
};

std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DozerodWindow : public ::testing::Test {
protected:
    void SetUp() override {
        xdotool_ = find_program({"/usr/bin/xdotool", "/usr/local/bin/xdotool"});
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!xdotool_) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        if (!server_.start(&why)) GTEST_SKIP() << why;
        char pattern[] = "/tmp/zovi_dozerod_window_XXXXXX";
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

    char **child_environment() {
        if (!environment_)
            environment_ = std::make_unique<ChildEnvironment>(std::vector<std::string>{
                "DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                // SDL and Xlib keep allocations for the life of the process.
                "ASAN_OPTIONS=detect_leaks=0"});
        return environment_->get();
    }

    // Starts the program in the test's folder: standard input from a pipe that the test writes
    // console keys to, standard output and error into files.
    void start_program(const std::vector<std::string> &args) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<char *> argv{const_cast<char *>(ZOVI_PROGRAM)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = dir_ + "/.stdout", err = dir_ + "/.stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program writes its configuration and NVRAM under its current folder.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        const int rc = posix_spawn(&program_, ZOVI_PROGRAM, &actions, nullptr, argv.data(), child_environment());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        keys_ = fds[1];
        ASSERT_EQ(rc, 0) << "the program could not be started";
    }

    // Runs xdotool with the arguments; its exit status, with its standard output in *out.
    int xdotool(const std::vector<std::string> &args, std::string *out = nullptr) {
        const std::string path = dir_ + "/.xdotool";
        std::vector<char *> argv{const_cast<char *>(xdotool_)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, xdotool_, &actions, nullptr, argv.data(), child_environment());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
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

    XvfbServer server_;
    const char *xdotool_ = nullptr;
    std::unique_ptr<ChildEnvironment> environment_;
    std::string dir_;
    pid_t program_ = 0;
    int status_ = -1;
    int keys_ = -1;
};

TEST_F(DozerodWindow, RunsItsFramesInAWindowWithRealKeyEventsAndCountsItsBoot) {
    start_program({"dozerod", "-window", "-rompath", ZOVI_TEST_ROMS, "-nothrottle", "-ftr", "300"});
    // The loader reports the test set's CRCs and waits for a key at the console: the window is
    // not shown yet.
    ASSERT_EQ(write(keys_, "x", 1), 1);

    // The window is shown for the start-up screens: it gets the keyboard focus, then O and K for
    // the notice and Return for the game information, as X key events.
    std::string window;
    for (int attempt = 0; attempt < 600 && window.empty() && program_running(); attempt++) {
        window = shown_window();
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "no window was shown\n" << read_text(dir_ + "/.stdout")
                                 << read_text(dir_ + "/.stderr");
    ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);
    // Each key is held across a few of the program's keyboard polls (a tap between two polls is
    // never seen), and the round is repeated until the program ends: a key that came before its
    // screen was up is pressed again. Once the game runs these keys change nothing it records.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int k = 0; program_running() && std::chrono::steady_clock::now() < give_up; k++) {
        static const char *const keys[] = {"o", "k", "Return"};
        const char *key = keys[k % 3];
        // The window can be made or mapped again (a display-mode change on a slow host), and an
        // unmapped window loses the focus: each round gives the focus back to the window shown now.
        const std::string now = shown_window();
        std::string focused;
        xdotool({"getwindowfocus"}, &focused);
        if (!now.empty() && focused.substr(0, focused.find('\n')) != now) xdotool({"windowfocus", "--sync", now});
        xdotool({"keydown", key});   // through the XTEST extension, to the focused window
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool({"keyup", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    const int status = wait_for_exit(std::chrono::seconds(120));
    const std::string out = read_text(dir_ + "/.stdout"), err = read_text(dir_ + "/.stderr");
    ASSERT_EQ(status, 0) << out << err;
    EXPECT_NE(out.find("Average FPS:"), std::string::npos) << out;
    EXPECT_NE(out.find("(300 frames)"), std::string::npos) << out;

    // The program's boot counter in the NVRAM file: a fresh NVRAM gets its mark and one boot.
    std::ifstream nv(dir_ + "/nvram/dozerod.nv", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(nv)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 256u) << out << err;
    EXPECT_EQ(bytes[0], 0xa5);
    EXPECT_EQ(bytes[1], 1);
}

}  // namespace
