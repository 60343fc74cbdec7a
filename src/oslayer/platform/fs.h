// Small file-system helper: file status, directory reading and name lookup.
//
// Folders on this host are case-sensitive while ROM sets, option folders and data files are
// usually named without regard to case. Every lookup therefore tries the exact name first and
// then, component by component, a case-insensitive match inside the same folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The part of a host file-status record that the system reads.
struct FsStatus {
    uint64_t size;       // length in bytes
    int64_t modified;    // last modification time, seconds since the epoch
    unsigned mode;       // host mode bits
    bool is_directory;
    bool is_regular;
};

// Status of the path itself, exact name only: 0 when it exists (out filled when not null),
// -1 otherwise.
int fs_stat_exact(const std::string &path, FsStatus *out);

// The path with each component that does not exist under its exact name replaced by the
// first entry of its folder whose name matches ignoring case. Components that match nothing
// (and everything after them) are kept as given, so the result can be used to create a file.
std::string fs_resolve(const std::string &path);

// fs_stat_exact of fs_resolve(path): 0 when it exists.
int fs_stat(const std::string &path, FsStatus *out);
bool fs_exists(const std::string &path);
bool fs_is_directory(const std::string &path);

// Names of the entries of a folder ("." and ".." left out), in the order the host gives them.
// 0 on success, -1 when the folder cannot be read.
int fs_read_directory(const std::string &folder, std::vector<std::string> *names);

// The first entry of folder whose name equals name ignoring case (ASCII), exact match
// preferred; empty when none.
std::string fs_find_entry_nocase(const std::string &folder, const std::string &name);

// fopen through fs_resolve.
FILE *fs_fopen(const std::string &path, const char *mode);

// Creates one folder level; 0 on success or when it exists already.
int fs_make_directory(const std::string &path);

// Replaces `to` by `from` in one step; 0 on success.
int fs_rename(const std::string &from, const std::string &to);

// Removes a file (never a folder: a folder of that name stays); 0 on success.
int fs_remove(const std::string &path);

// Where a write to path lands: the file a symbolic link at path finally points at (a relative
// target is taken from the link's folder), or path itself when it is no link. Writing a new
// file there and renaming it over the target keeps the link.
std::string fs_link_target(const std::string &path);

// Whether this process could open the file at path for writing in place (its own rights, as the
// effective user), or there is no file there yet. The file itself is not opened, so nothing of it
// changes.
bool fs_writable_in_place(const std::string &path);

// Creates a new file of its own beside path, "<path>.<process>-<n>.tmp", exclusively (never one
// that is there already, whoever made it), open for binary writing: the stream with its name,
// or null. Its permission bits are those a new file gets (0666 less the
// umask) unless like_file names a file that is there: then it takes that file's permission
// bits, and its owner and group where this process may set them.
FILE *fs_create_temporary(const std::string &path, const std::string &like_file, std::string *temp_path);

// Opens the replacement of the file at path: fs_create_temporary beside it, taking its permission
// bits, owner and group; null (nothing made) when this process could not write that file in place
// (fs_writable_in_place) or the temporary cannot be made.
FILE *fs_open_replacement(const std::string &path, std::string *temp_path);

// Replaces `to` by `from` unless `to` is there already; 0 on success, 1 when `to` is there, -1
// on another failure.
int fs_rename_new(const std::string &from, const std::string &to);

// ASCII case-insensitive equality.
bool fs_equal_nocase(const std::string &a, const std::string &b);
