// Programs started by the tests and benchmarks that run the zovi program or its helpers
// (xdotool): our environment with some variables replaced, a start with the standard streams
// redirected, and a whole-file read of what a child wrote.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace child_process {

// Our environment, with each "NAME=value" of `overrides` in place of that name's entry.
inline std::vector<std::string> environment_with(const std::vector<std::string> &overrides) {
    std::vector<std::string> out;
    for (char **e = environ; *e; e++) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &o : overrides)
            if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), overrides.begin(), overrides.end());
    return out;
}

// Where a child's standard streams go. `in`: a descriptor for its standard input (closed in
// the child once duplicated), or -1 for /dev/null; `close_in_child`: a descriptor the child must
// not keep (a pipe's other end), or -1; `out`, `err`: files, or "" for /dev/null; `dir`: the
// child's working folder, or "" for ours.
struct Streams {
    int in = -1;
    int close_in_child = -1;
    std::string out, err, dir;
};

// Starts args[0] with the arguments and the environment: its process id, or 0 when it could not
// be started.
inline pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, const Streams &s) {
    std::vector<char *> argv, envp;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (s.in >= 0) {
        posix_spawn_file_actions_adddup2(&actions, s.in, 0);
        if (s.in != 0) posix_spawn_file_actions_addclose(&actions, s.in);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (s.close_in_child >= 0) posix_spawn_file_actions_addclose(&actions, s.close_in_child);
    posix_spawn_file_actions_addopen(&actions, 1, s.out.empty() ? "/dev/null" : s.out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, s.err.empty() ? "/dev/null" : s.err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!s.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, s.dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// The whole file (empty when it cannot be read).
inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace child_process
