// The program on the Dozerod test ROM set, run as a plain user, with its configuration files out
// of that user's reach: files it cannot open, and a folder it cannot write to. Nothing the player
// saved is replaced, and the player is told once per file, on standard error and in error.log.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/child_process.h"

namespace {

namespace fs = std::filesystem;

using child_process::read_text;

void write_text(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

int occurrences(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

mode_t mode_of(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// A folder that the plain user can write, holding its own copies of the program and the test ROM
// set (the build folder need not be open to that user).
class ConfigProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zovi-config-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
        fs::copy_file(ZOVI_PROGRAM, dir_ + "/zovi");
        fs::create_directories(dir_ + "/roms");
        fs::copy_file(std::string(ZOVI_TEST_ROMS) + "/dozerod.zip", dir_ + "/roms/dozerod.zip");
        ASSERT_EQ(chmod((dir_ + "/zovi").c_str(), 0755), 0);
        ASSERT_EQ(chmod((dir_ + "/roms").c_str(), 0755), 0);
        ASSERT_EQ(chmod((dir_ + "/roms/dozerod.zip").c_str(), 0644), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        if (fs::exists(cfg())) fs::permissions(cfg(), fs::perms::owner_all, fs::perm_options::add, ignored);
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    std::string cfg() const { return dir_ + "/cfg"; }

    // Runs the program on the test set for 100 frames with the console's keys typed ahead and
    // its input then ended, as a plain user (uid and gid 65534 when the tests run as root, else
    // as ourselves), in the folder; its exit status, -1 when it did not end.
    int run() {
        const std::string program = dir_ + "/zovi";
        std::vector<std::string> args = {program, "dozerod", "-rompath", "roms", "-ftr", "100", "-nothrottle", "-log"};
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                        "ASAN_OPTIONS=detect_leaks=0", "PATH=/usr/bin:/bin"};
        std::vector<char *> argv, envp;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int keys[2];
        if (pipe(keys) != 0) return -1;
        const std::string out = dir_ + "/.stdout", err = dir_ + "/.stderr";
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
            if (chdir(dir_.c_str()) != 0 || dup2(keys[0], 0) < 0 || !freopen(out.c_str(), "w", stdout) ||
                !freopen(err.c_str(), "w", stderr))
                _exit(126);
            close(keys[0]);
            close(keys[1]);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(keys[0]);
        // The loader's prompt, then O and K for the notice; the end of the input passes the rest.
        const ssize_t typed = write(keys[1], "xok", 3);
        close(keys[1]);
        if (child < 0 || typed != 3) return -1;
        int status = 0;
        for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited++) {
            if (waited == 2400) {   // two minutes: it hangs
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out() { return read_text(dir_ + "/.stdout"); }
    std::string err() { return read_text(dir_ + "/.stderr"); }
    std::string error_log() { return read_text(dir_ + "/error.log"); }

    std::string dir_;
};

TEST_F(ConfigProgram, FilesItCannotOpenOrAFolderItCannotWriteLoseNothingAndAreSaidOnce) {
    ASSERT_EQ(run(), 0) << out() << err();
    ASSERT_TRUE(fs::is_regular_file(cfg() + "/default.cfg")) << err();
    ASSERT_TRUE(fs::is_regular_file(cfg() + "/dozerod.cfg")) << err();
    // The player's bookkeeping: 7 coins in coin 1's counter (the counters and the tickets stand
    // before the 32 bytes of mixer levels at the end).
    std::string game = read_text(cfg() + "/dozerod.cfg");
    ASSERT_GT(game.size(), 52u);
    game[game.size() - 52 + 3] = 7;
    write_text(cfg() + "/dozerod.cfg", game);
    const std::string defaults = read_text(cfg() + "/default.cfg");
    const std::vector<std::string> names = {"cfg/default.cfg", "cfg/dozerod.cfg"};

    // Files it cannot open: the run goes on with the shipped settings, and neither file is replaced.
    for (const std::string &name : names) ASSERT_EQ(chmod((dir_ + "/" + name).c_str(), 0), 0);
    ASSERT_EQ(run(), 0) << out() << err();
    for (const std::string &name : names) {
        const std::string said = name + " could not be read whole (it cannot be opened: ";
        EXPECT_EQ(occurrences(err(), "error: " + said), 1) << err();
        EXPECT_EQ(occurrences(error_log(), said), 1) << error_log();
        EXPECT_EQ(mode_of(dir_ + "/" + name), 0u) << name;
        ASSERT_EQ(chmod((dir_ + "/" + name).c_str(), 0644), 0);
    }
    EXPECT_EQ(occurrences(err(), "error: "), 2) << err();
    EXPECT_EQ(read_text(cfg() + "/dozerod.cfg"), game);
    EXPECT_EQ(read_text(cfg() + "/default.cfg"), defaults);
    EXPECT_FALSE(fs::exists(cfg() + "/dozerod.cfg.bad"));

    // A folder it cannot write to: the settings are read, and the lost save is said.
    ASSERT_EQ(chmod(cfg().c_str(), 0555), 0);
    ASSERT_EQ(run(), 0) << out() << err();
    ASSERT_EQ(chmod(cfg().c_str(), 0755), 0);
    for (const std::string &name : names) {
        const std::string said = name + " could not be written: this run's settings for it are not saved";
        EXPECT_EQ(occurrences(err(), "error: " + said + "\n"), 1) << err();
        EXPECT_EQ(occurrences(error_log(), said), 1) << error_log();
    }
    EXPECT_EQ(occurrences(err(), "error: "), 2) << err();
    EXPECT_EQ(read_text(cfg() + "/dozerod.cfg"), game);
    EXPECT_EQ(read_text(cfg() + "/default.cfg"), defaults);
}

// Files the player locked (read-only) stay exactly as they are and are named once; files the player
// made private stay private after a save, their kept copies too; a temporary left by another
// user's run stands in nobody's way.
TEST_F(ConfigProgram, FilesThePlayerProtectedStayProtected) {
    ASSERT_EQ(run(), 0) << out() << err();
    struct Saved {
        std::string name, not_saved;
    };
    const std::vector<Saved> files = {{"cfg/default.cfg", "this run's settings for it are not saved"},
                                      {"cfg/dozerod.cfg", "this run's settings for it are not saved"},
                                      {"nvram/dozerod.nv", "this run's NVRAM is not saved"}};
    auto path = [&](const Saved &f) { return dir_ + "/" + f.name; };
    struct stat before[3];
    std::string bytes[3];
    for (size_t i = 0; i < files.size(); i++) {
        ASSERT_EQ(chmod(path(files[i]).c_str(), 0444), 0);
        ASSERT_EQ(stat(path(files[i]).c_str(), &before[i]), 0);
        bytes[i] = read_text(path(files[i]));
    }
    ASSERT_EQ(run(), 0) << out() << err();
    for (size_t i = 0; i < files.size(); i++) {
        SCOPED_TRACE(files[i].name);
        struct stat after;
        ASSERT_EQ(stat(path(files[i]).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before[i].st_ino);
        EXPECT_EQ(mode_of(path(files[i])), 0444u);
        EXPECT_EQ(read_text(path(files[i])), bytes[i]);
        const std::string said = files[i].name + " could not be written: " + files[i].not_saved;
        EXPECT_EQ(occurrences(err(), "error: " + said + "\n"), 1) << err();
        EXPECT_EQ(occurrences(error_log(), said), 1) << error_log();
    }
    EXPECT_EQ(occurrences(err(), "error: "), 3) << err();

    // Private files, and another user's temporary under the name an older save used.
    for (const Saved &f : files) ASSERT_EQ(chmod(path(f).c_str(), 0600), 0);
    write_text(cfg() + "/dozerod.cfg.tmp", "another user's");
    ASSERT_EQ(chmod((cfg() + "/dozerod.cfg.tmp").c_str(), 0444), 0);
    ASSERT_EQ(run(), 0) << out() << err();
    EXPECT_EQ(occurrences(err(), "error: "), 0) << err();
    EXPECT_NE(read_text(dir_ + "/nvram/dozerod.nv"), bytes[2]);   // this run's boot is counted
    for (const Saved &f : files) EXPECT_EQ(mode_of(path(f)), 0600u) << f.name;
    EXPECT_EQ(read_text(cfg() + "/dozerod.cfg.tmp"), "another user's");
    std::vector<std::string> left;
    for (const std::string &folder : {cfg(), dir_ + "/nvram"})
        for (const auto &entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"default.cfg", "dozerod.cfg", "dozerod.cfg.tmp", "dozerod.nv"}));

    // A private file that cannot be read whole is kept as a copy as private as it was.
    const std::string game = read_text(cfg() + "/dozerod.cfg");
    write_text(cfg() + "/dozerod.cfg", game.substr(0, game.size() - 10));
    ASSERT_EQ(run(), 0) << out() << err();
    EXPECT_EQ(occurrences(err(), "it is kept as cfg/dozerod.cfg.bad\n"), 1) << err();
    EXPECT_EQ(mode_of(cfg() + "/dozerod.cfg.bad"), 0600u);
    EXPECT_EQ(mode_of(cfg() + "/dozerod.cfg"), 0600u);
}

}  // namespace
