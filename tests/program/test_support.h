// Helpers of the program tests: temporary folders and small files.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace program_test {

// A new empty folder under the system's temporary folder.
inline std::string make_temp_folder() {
    char pattern[] = "/tmp/zovi_program_XXXXXX";
    char *dir = mkdtemp(pattern);
    return dir ? dir : "";
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void remove_folder(const std::string &dir) {
    if (dir.size() > 5) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

// What a program run left: its exit status (128 + signal when a signal ended it) and its
// standard output and error.
struct ProgramResult {
    int status;
    std::string out, err;
};

// Runs `exe` with the arguments in the folder, with the environment variables set; standard input
// is empty, standard output and error are kept in the folder while it runs.
inline ProgramResult run_program(const std::string &exe, const std::vector<std::string> &args, const std::string &dir,
                                 const std::vector<std::pair<const char *, const char *>> &environment) {
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto &[name, value] : environment) setenv(name, value, 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(exe.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}

}  // namespace program_test
