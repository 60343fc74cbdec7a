// File-system helper over POSIX calls.
#include "oslayer/platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Looks up, opens, creates and replaces files so that a name given in another letter case still
// finds its entry. fs_stat and fs_fopen try the path as given and turn to fs_resolve only when
// that fails; fs_resolve lists folders to find the real spelling of each component. Renaming,
// removing and creating temporaries use the path exactly as given. To replace a file, a caller
// opens a temporary with fs_open_replacement, writes and closes it, then moves it over with
// fs_rename. The counter that numbers temporaries is the sole state kept between calls.
static char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Compares byte by byte and folds only a to z, whatever the locale, so accented letters in UTF-8
// must match exactly.
bool fs_equal_nocase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

int fs_stat_exact(const std::string &path, FsStatus *out) {
    if (path.empty()) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (out) {
        out->size = uint64_t(st.st_size);
        out->modified = int64_t(st.st_mtime);
        out->mode = unsigned(st.st_mode);
        out->is_directory = S_ISDIR(st.st_mode);
        out->is_regular = S_ISREG(st.st_mode);
    }
    return 0;
}

// An empty folder name means the current directory. The list is cleared only once the folder is
// open, so after -1 it still holds what the caller had in it.
int fs_read_directory(const std::string &folder, std::vector<std::string> *names) {
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return -1;
    names->clear();
    while (struct dirent *e = readdir(dir)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        names->push_back(n);
    }
    closedir(dir);
    return 0;
}

std::string fs_find_entry_nocase(const std::string &folder, const std::string &name) {
    std::vector<std::string> names;
    if (fs_read_directory(folder, &names) != 0) return std::string();
    std::string found;
    // The whole listing is scanned even after a caseless hit, because an exact match may come
    // later and must win. Looking for "Data" among "data", "Data" returns "Data".
    for (const std::string &n : names) {
        if (n == name) return n;
        if (found.empty() && fs_equal_nocase(n, name)) found = n;
    }
    return found;
}

// Example: with only "data/rom.zip" on disk, "Data/ROM.zip" misses as "Data", finds "data", then
// looks for "ROM.zip" inside "data/" and gives "data/rom.zip". Each lookup uses the components
// already corrected, so the order from left to right matters.
std::string fs_resolve(const std::string &path) {
    if (path.empty() || fs_stat_exact(path, nullptr) == 0) return path;
    // Walk the components; "a//b" keeps its empty component as a plain separator.
    const size_t root = path[0] == '/' ? 1 : 0;
    std::string result(root, '/');
    size_t pos = root;
    bool matching = true;   // every component so far exists
    // The bound includes path.size(): for "a/" the last round starts at the end, takes an empty
    // component and leaves through the break, which keeps the trailing slash.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string comp = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string folder = result.empty() ? std::string(".") : result;
        std::string next = comp;
        // "." and ".." are copied unchecked, since fs_read_directory never lists them. After the
        // first miss nothing more is looked up, because a folder that does not exist has no
        // entries to match.
        if (matching && !comp.empty() && comp != "." && comp != "..") {
            std::string candidate = result + comp;
            if (fs_stat_exact(candidate, nullptr) != 0) {
                std::string hit = fs_find_entry_nocase(folder, comp);
                if (hit.empty())
                    matching = false;
                else
                    next = hit;
            }
        }
        result += next;
        if (slash == std::string::npos) break;
        result += '/';
        pos = slash + 1;
    }
    return result;
}

int fs_stat(const std::string &path, FsStatus *out) {
    if (fs_stat_exact(path, out) == 0) return 0;
    std::string resolved = fs_resolve(path);
    // An unchanged path has just failed under its exact name, so a second status call could tell
    // nothing new.
    if (resolved == path) return -1;
    return fs_stat_exact(resolved, out);
}

bool fs_exists(const std::string &path) { return fs_stat(path, nullptr) == 0; }

bool fs_is_directory(const std::string &path) {
    FsStatus st;
    return fs_stat(path, &st) == 0 && st.is_directory;
}

FILE *fs_fopen(const std::string &path, const char *mode) {
    if (path.empty()) return nullptr;
    FILE *f = std::fopen(path.c_str(), mode);
    if (f) return f;
    std::string resolved = fs_resolve(path);
    if (resolved == path) return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

// Only the last component is made; its parent must exist. An existing entry counts as success only
// when it is a directory, so a plain file of that name gives -1.
int fs_make_directory(const std::string &path) {
    if (path.empty()) return -1;
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    return (errno == EEXIST && fs_is_directory(path)) ? 0 : -1;
}

int fs_rename(const std::string &from, const std::string &to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int fs_remove(const std::string &path) { return ::unlink(path.c_str()) == 0 ? 0 : -1; }

// The kernel does the check and the rename as one step, so no other process can put a file at `to`
// in between. The fallback keeps that rule because link also refuses an existing name.
int fs_rename_new(const std::string &from, const std::string &to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return 1;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system that cannot rename without replacing: a second name, then the first removed.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    return errno == EEXIST ? 1 : -1;
}

// faccessat judges by the effective user, where plain access would use the real one. In the last
// test errno is read before lstat runs, as lstat may overwrite it; lstat then succeeds on a
// dangling link, which gives false.
bool fs_writable_in_place(const std::string &path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    struct stat st;
    // No file there yet (a dangling symbolic link still names a file to be made where it points).
    return errno == ENOENT && ::lstat(path.c_str(), &st) != 0;
}

FILE *fs_create_temporary(const std::string &path, const std::string &like_file, std::string *temp_path) {
    static unsigned made = 0;
    struct stat like;
    const bool copy_access = !like_file.empty() && ::stat(like_file.c_str(), &like) == 0;
    // O_EXCL makes an existing name fail with EEXIST, and the counter then gives the next attempt
    // a new name. Any other error would repeat, so it ends the search at once.
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = path + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // fchmod is not subject to the umask, so the bits are copied in full. Failure to set owner
        // or mode does not stop the creation.
        if (copy_access) {
            // The owner first: a change of owner may clear the set-id bits that the mode then sets.
            if ((like.st_uid != ::geteuid() || like.st_gid != ::getegid()) &&
                ::fchown(fd, like.st_uid, like.st_gid) != 0 && like.st_gid != ::getegid()) {
                // An owner of -1 leaves the owner as it is. An ordinary user may not give a file
                // away but may hand it to a group they belong to, so the group is tried alone.
                [[maybe_unused]] int ignored = ::fchown(fd, uid_t(-1), like.st_gid);
            }
            ::fchmod(fd, like.st_mode & 07777);
        }
        FILE *f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
        if (temp_path) *temp_path = name;
        return f;
    }
    return nullptr;
}

// The check comes first because a rename needs rights on the folder only, and would otherwise
// replace a file that this process may not write.
FILE *fs_open_replacement(const std::string &path, std::string *temp_path) {
    return fs_writable_in_place(path) ? fs_create_temporary(path, path, temp_path) : nullptr;
}

std::string fs_link_target(const std::string &path) {
    std::string current = path;
    // A chain longer than the host allows (or a loop) is written as the last link reached.
    for (int depth = 0; depth < 40; depth++) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Some links, such as those under /proc, report size 0, hence the 255. The spare byte
        // shows truncation: readlink cuts silently, so a completely filled buffer is taken as
        // incomplete and the link itself is returned.
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return current;
        std::string next(target.data(), size_t(n));
        // A relative target starts from the link's folder: "/a/b" pointing at "c/d" becomes
        // "/a/c/d". Without a slash in the link's path the target already stands relative to the
        // current directory.
        if (next[0] != '/') {
            size_t slash = current.rfind('/');
            if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
        }
        current = next;
    }
    return current;
}
