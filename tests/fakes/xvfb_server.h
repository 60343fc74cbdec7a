// An Xvfb server of the test's own, for tests that need a real X display: started on the first
// free display number it finds (-displayfd), killed again when the object goes.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char **environ;

class XvfbServer {
public:
    // The installed Xvfb, or null.
    static const char *installed() {
        for (const char *p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
            if (access(p, X_OK) == 0) return p;
        return nullptr;
    }

    // Starts the server; on failure false with the reason in *why.
    bool start(std::string *why) {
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
        const char *argv[] = {path, "-displayfd", fd_text.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              nullptr};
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
        return true;
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};
