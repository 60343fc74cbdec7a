// Console keys over a file descriptor. A terminal is switched to non-canonical, no-echo input
// only for the duration of each test or read, so the console behaves normally in between.
#include "oslayer/platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

int input_fd = 0;
int held_key = -1;      // a byte read while testing, given out by the next read
int input_ended = 0;    // the end of the input was seen

// Puts a terminal into character mode for the lifetime of the object.
struct RawMode {
    int fd;
    bool active = false;
    struct termios saved;
    explicit RawMode(int f) : fd(f) {
        if (isatty(fd) && tcgetattr(fd, &saved) == 0) {
            struct termios raw = saved;
            raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            active = tcsetattr(fd, TCSANOW, &raw) == 0;
        }
    }
    ~RawMode() {
        if (active) tcsetattr(fd, TCSANOW, &saved);
    }
};

// Reads one byte, waiting at most timeout_ms (-1 = forever); the byte, or -1 (nothing yet,
// or the end of the input, which is then remembered).
int read_byte(int timeout_ms) {
    struct pollfd p;
    p.fd = input_fd;
    p.events = POLLIN;
    p.revents = 0;
    for (;;) {
        int n = poll(&p, 1, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        break;
    }
    if (p.revents & POLLNVAL) {
        input_ended = 1;
        return -1;
    }
    unsigned char c;
    for (;;) {
        ssize_t got = read(input_fd, &c, 1);
        if (got == 1) return c;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
        input_ended = 1;  // end of input or an error: no more keys
        return -1;
    }
}

}  // namespace

int console_key_waiting() {
    if (held_key >= 0) return 1;
    if (input_ended) return 0;
    RawMode raw(input_fd);
    held_key = read_byte(0);
    return held_key >= 0;
}

int console_read_key() {
    if (held_key >= 0) {
        int c = held_key;
        held_key = -1;
        return c;
    }
    if (input_ended) return -1;
    RawMode raw(input_fd);
    return read_byte(-1);
}

int console_input_ended() { return held_key < 0 && input_ended; }

void console_use_fd(int fd) {
    input_fd = fd;
    held_key = -1;
    input_ended = 0;
}
