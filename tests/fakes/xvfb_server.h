// An Xvfb server of the test's own, for tests that need a real X display: started on the first
// free display number it finds (-displayfd), with a screen of the size asked for and, when asked,
// a light window manager (openbox) running on it; both killed again when the object goes. It
// outlives its clients: it never resets when the last of them leaves.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

class XvfbServer {
public:
    // The installed Xvfb, or null.
    static const char *installed() {
        for (const char *p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
            if (access(p, X_OK) == 0) return p;
        return nullptr;
    }

    // The installed openbox, or null.
    static const char *window_manager_installed() {
        for (const char *p : {"/usr/bin/openbox", "/usr/local/bin/openbox"})
            if (access(p, X_OK) == 0) return p;
        return nullptr;
    }

    // Starts the server with a screen of that size ("1024x768x24"), and then the window manager
    // when asked for (it is running once start returns); on failure false with the reason in
    // *why.
    bool start(std::string *why, const char *screen = "1024x768x24", bool window_manager = false) {
        if (window_manager && !window_manager_installed()) {
            *why = "openbox is not installed";
            return false;
        }
        const char *path = installed();
        if (!path) {
            *why = "Xvfb is not installed";
            return false;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe for Xvfb's display number";
            return false;
        }
        const std::string fd_text = std::to_string(fds[1]);
        // -noreset: a server whose last client leaves (a short xdotool, say, while the program is
        // still starting) would otherwise reset and refuse connections for a moment.
        const char *argv[] = {path,        "-displayfd", fd_text.c_str(), "-screen",  "0", screen,
                              "-nolisten", "tcp",        "-noreset",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, path, &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            *why = "Xvfb could not be started";
            pid_ = 0;
            return false;
        }
        // The server writes its display number and a newline once it accepts clients.
        char number[16] = {};
        size_t got = 0;
        while (got < sizeof number - 1) {
            const ssize_t n = read(fds[0], number + got, 1);
            if (n <= 0 || number[got] == '\n') break;
            got++;
        }
        close(fds[0]);
        number[got] = 0;
        if (got == 0) {
            *why = "Xvfb did not report a display";
            return false;
        }
        display_ = std::string(":") + number;
        return !window_manager || start_window_manager(why);
    }
    ~XvfbServer() {
        if (wm_pid_ > 0) {
            kill(wm_pid_, SIGTERM);
            waitpid(wm_pid_, nullptr, 0);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string &display() const { return display_; }

private:
    // openbox runs its start-up command once it manages the screen: the command makes a file
    // that is waited for (10 s at most).
    bool start_window_manager(std::string *why) {
        char folder[] = "/tmp/zovi_wm_XXXXXX";
        if (!mkdtemp(folder)) {
            *why = "no folder for the window manager's start";
            return false;
        }
        const std::string ready = std::string(folder) + "/ready";
        const std::string command = "touch " + ready;
        // Our environment with the server's display.
        const std::string display = "DISPLAY=" + display_;
        std::vector<char *> envp;
        for (char **e = environ; *e; e++)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) envp.push_back(*e);
        envp.push_back(const_cast<char *>(display.c_str()));
        envp.push_back(nullptr);
        const char *argv[] = {window_manager_installed(), "--sm-disable", "--startup", command.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&wm_pid_, argv[0], &actions, nullptr, const_cast<char **>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        bool started = false;
        for (int i = 0; rc == 0 && i < 200 && !started; i++) {
            started = access(ready.c_str(), F_OK) == 0;
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        unlink(ready.c_str());
        rmdir(folder);
        if (rc != 0) wm_pid_ = 0;
        if (!started) *why = "the window manager did not start";
        return started;
    }

    pid_t pid_ = 0;
    pid_t wm_pid_ = 0;
    std::string display_;
};
