// What the tests of saved files look at: the temporaries a save leaves beside its file, a disk
// that fills up after a few bytes, and a file's permission bits.
#pragma once
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace saved_files {

// The names of the temporaries (entries ending in ".tmp") in a folder, sorted.
inline std::vector<std::string> temporaries_in(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, no file of this process grows past `bytes` (root included): a write past it
// fails with EFBIG, as on a full disk; buffered bytes fail when they are flushed at the close.
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskFullAfter() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }
    DiskFullAfter(const DiskFullAfter &) = delete;
    DiskFullAfter &operator=(const DiskFullAfter &) = delete;

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

// The whole file (empty when it cannot be read).
inline std::string contents_of(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits of a file, or -1 when it is not there.
inline int mode_of(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The plain user the tests play as when they run as root (who reads and writes everything).
constexpr uid_t kPlainUser = 65534;
constexpr gid_t kPlainGroup = 65534;

// Runs the body in a child process as a plain user: kPlainUser when the tests run as root, else
// as ourselves. The child's failures fail the test.
inline void as_plain_user(const std::function<void()> &body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kPlainGroup) != 0 || setuid(kPlainUser) != 0))
            _exit(2);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
}

// Gives a file to the plain user (when the tests run as root), as a player's own file is.
inline void make_plain_users(const std::string &path) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kPlainUser, kPlainGroup), 0) << path;
    }
}

}  // namespace saved_files
