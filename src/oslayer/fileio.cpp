// File access by file type over folders, zip-named folders and zip files.
#include "oslayer/fileio.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "oslayer/osdepend.h"
#include "oslayer/platform/fs.h"
#include "romset/unzip.h"
#include "core/run.h"

// ---------------------------------------------------------------------------------------
// Path options

char *rompath = strdup("roms");
// The defaults are heap copies, not literals, so code that replaces one may free the old text.
// Like rompath, this one may list several folders separated by ';'; the ones below each name a
// single folder.
char *samplepath = strdup("samples");
char *cfg_directory = strdup("cfg");
char *nvram_directory = strdup("nvram");
char *memcard_directory = strdup("memcard");
char *input_directory = strdup("inp");
char *hiscore_directory = strdup("hi");
char *state_directory = strdup("sta");
char *artwork_directory = strdup("artwork");
char *snapshot_directory = strdup("snap");

// Turns a null option or argument into "", because building a std::string from a null pointer is
// undefined.
static std::string text_of(const char *s) { return s ? std::string(s) : std::string(); }

// ---------------------------------------------------------------------------------------
// Search paths and the file-status cache

struct StatCacheEntry {
    // Meaningful only while result is 0; stat_through_cache hands it out only then.
    FsStatus status;
    int result;        // 0 = exists
    // Blank entries hold an empty path, so this flag keeps them from matching a lookup.
    bool used;
    std::string path;
};

// Both lists keep the order of the option text, which is the order in which folders are searched.
static std::vector<std::string> rom_folders;
static std::vector<std::string> sample_folders;
static bool paths_decomposed = false;
static bool stat_cache_built = false;
static std::vector<StatCacheEntry> stat_cache;   // most recently used first

// Empty pieces are dropped: "roms;;more;" gives "roms" and "more". A null or empty text gives an
// empty list.
static void split_path(const char *text, std::vector<std::string> *out) {
    out->clear();
    std::string s = text_of(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t semi = s.find(';', pos);
        std::string piece = s.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        if (!piece.empty()) out->push_back(piece);
        if (semi == std::string::npos) break;
        pos = semi + 1;
    }
}

// Each call splits both paths anew, but the status cache gets its size from the first call alone:
// with 2 ROM folders it has 6 * 2 + 6 = 18 entries, and later calls keep both the size and the
// contents.
void decompose_rom_sample_path(const char *rom_path, const char *sample_path) {
    split_path(rom_path, &rom_folders);
    split_path(sample_path, &sample_folders);
    paths_decomposed = true;
    if (!stat_cache_built) {
        stat_cache_built = true;
        stat_cache.assign(6 * rom_folders.size() + 6, StatCacheEntry{});
    }
}

// Splits the current option texts on first use. A later change of rompath or samplepath has no
// effect on the lists until decompose_rom_sample_path is called again.
static void ensure_paths() {
    if (!paths_decomposed) decompose_rom_sample_path(rompath, samplepath);
}

int rom_folder_count() {
    ensure_paths();
    return int(rom_folders.size());
}
// The pointer belongs to the list and goes stale at the next decompose_rom_sample_path. An index
// out of range gives null.
const char *rom_folder(int index) {
    ensure_paths();
    return (index >= 0 && size_t(index) < rom_folders.size()) ? rom_folders[index].c_str() : nullptr;
}
int sample_folder_count() {
    ensure_paths();
    return int(sample_folders.size());
}
const char *sample_folder(int index) {
    ensure_paths();
    return (index >= 0 && size_t(index) < sample_folders.size()) ? sample_folders[index].c_str() : nullptr;
}

// Answers from a list ordered by last use. Missing paths are remembered as well, so a file created
// after a failed lookup stays "missing" here until its entry drops out or stat_cache_flush runs.
// out is written only when the path exists and may be null.
int stat_through_cache(const std::string &path, FsStatus *out) {
    // Before the paths are split the cache has no entries, and the shifting below needs at least
    // one.
    if (stat_cache.empty()) return fs_stat(path, out);
    for (size_t i = 0; i < stat_cache.size(); i++) {
        if (stat_cache[i].used && stat_cache[i].path == path) {
            StatCacheEntry hit = std::move(stat_cache[i]);
            // Moves the entries in front of the hit down one place: a hit at index 3 shifts 0-2 to
            // 1-3 and goes to the front itself.
            for (size_t j = i; j > 0; j--) stat_cache[j] = std::move(stat_cache[j - 1]);
            stat_cache[0] = std::move(hit);
            if (stat_cache[0].result == 0 && out) *out = stat_cache[0].status;
            return stat_cache[0].result;
        }
    }
    StatCacheEntry fresh;
    fresh.used = true;
    fresh.path = path;
    fresh.result = fs_stat(path, &fresh.status);
    // A miss pushes out the last entry, the one unused for longest. Going from the end down keeps
    // an entry from being overwritten before it has moved.
    for (size_t j = stat_cache.size() - 1; j > 0; j--) stat_cache[j] = std::move(stat_cache[j - 1]);
    stat_cache[0] = std::move(fresh);
    if (stat_cache[0].result == 0 && out) *out = stat_cache[0].status;
    return stat_cache[0].result;
}

// Blanks the entries but keeps their number, because an empty vector would switch caching off.
void stat_cache_flush() {
    for (StatCacheEntry &e : stat_cache) e = StatCacheEntry{};
}

static bool cached_is_directory(const std::string &path) {
    FsStatus st;
    return stat_through_cache(path, &st) == 0 && st.is_directory;
}

static bool cached_is_file(const std::string &path) {
    FsStatus st;
    return stat_through_cache(path, &st) == 0 && !st.is_directory;
}

// Where the last successful search stopped and the name it looked for. ROM and sample searches
// share this state, so a call that continues a search must pass the same type as the one that
// began it.
static int search_last_index = -1;
static std::string search_last_name;

// Returns the folder's index plus one, so that 0 can mean "not found". A null name continues after
// the last hit: with the game in both "roms" and "more", the first call returns 1, a null call
// then starts at index 1 and returns 2, and another starts past the end and returns 0.
int osd_find_in_search_path(const char *name, int type) {
    if (type == FT_SNAPSHOT) {
        if (!name) return 0;
        // Asks the file system directly, past the status cache, so a snapshot written a moment ago
        // is seen.
        FILE *f = fs_fopen(text_of(snapshot_directory) + "/" + name + ".png", "rb");
        if (!f) return 0;
        std::fclose(f);
        return 1;
    }
    if (type != FT_ROM && type != FT_SAMPLE) return 0;
    ensure_paths();
    int start = 0;
    if (name) {
        search_last_name = name;
    } else {
        start = search_last_index + 1;
    }
    const std::vector<std::string> &folders = type == FT_ROM ? rom_folders : sample_folders;
    for (int i = start; i < int(folders.size()); i++) {
        const std::string base = folders[i] + "/" + search_last_name;
        // A folder, a .zip or a .zif of that name counts; only existence matters here, so no
        // status is asked for.
        if (stat_through_cache(base, nullptr) == 0 || stat_through_cache(base + ".zip", nullptr) == 0 ||
            stat_through_cache(base + ".zif", nullptr) == 0) {
            search_last_index = i;
            return i + 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Loading whole files

int load_file_with_crc(const std::string &path, u8 **data, u32 *length, u32 *crc) {
    // On success the caller owns *data and releases it with free; on failure none of the outputs
    // are touched.
    FsStatus st;
    if (fs_stat(path, &st) != 0 || st.is_directory) return -1;
    FILE *f = fs_fopen(path, "rb");
    if (!f) return -1;
    u8 *buffer = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The upper limit is what the signed 32-bit length of a handle can hold.
    bool ok = size >= 0 && size <= 0x7fffffffL && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok && size > 0) {
        buffer = static_cast<u8 *>(std::malloc(size_t(size)));
        ok = buffer && std::fread(buffer, 1, size_t(size), f) == size_t(size);
    }
    std::fclose(f);
    if (!ok) {
        std::free(buffer);
        return -1;
    }
    // An empty file is an empty file: length 0, CRC 0, no buffer.
    *length = u32(size);
    *crc = size > 0 ? u32(crc32(0L, buffer, uInt(size))) : 0;
    // A caller that wants just the length and the CRC passes null for data, and the buffer is
    // freed here.
    if (data)
        *data = buffer;
    else
        std::free(buffer);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Opening by type

static FakeFileHandle *new_handle() { return new (std::nothrow) FakeFileHandle(); }

// Releases the memory but not the stream: h->file must be closed beforehand. The data comes from
// malloc or realloc, hence free, while the handle itself comes from new.
static void free_handle(FakeFileHandle *h) {
    if (!h) return;
    std::free(h->data);
    delete h;
}

// Loads a whole plain file into the handle (ROMs).
static bool open_in_memory(FakeFileHandle *h, const std::string &path) {
    u8 *data = nullptr;
    u32 length = 0, crc = 0;
    if (load_file_with_crc(path, &data, &length, &crc) != 0) return false;
    // The handle takes over the buffer, and free_handle releases it. Setting loaded to the full
    // length means ensure_loaded has nothing left to do for such a file.
    h->data = data;
    h->length = s32(length);
    h->loaded = h->length;
    h->offset = 0;
    h->crc = crc;
    h->kind = FH_FILE_IN_MEMORY;
    return true;
}

// Opens a zip member as an in-memory handle. Its length and CRC are those of the bytes the
// member inflates to, found by streaming it once without keeping them; its bytes are inflated
// when they are read (ensure_loaded).
static bool open_zip_member(FakeFileHandle *h, const std::string &zip_path, const std::string &member) {
    ZipEntry entry;
    u32 crc = 0;
    if (zipfile_open_member(zip_path.c_str(), member.c_str(), &entry, &crc) != 0) return false;
    // Lengths and offsets in a handle are signed 32-bit, so a larger member is refused rather than
    // wrapped to a negative length.
    if (entry.uncompressed_size > 0x7fffffffu) return false;
    h->data = nullptr;
    h->length = s32(entry.uncompressed_size);
    h->loaded = 0;
    h->offset = 0;
    // This is the CRC of the inflated bytes; the one stored in the zip file stays in
    // zip_entry.crc, so that osd_fopen can compare the two.
    h->crc = crc;
    h->kind = FH_ZIP_MEMBER;
    h->zip_path = zip_path;
    h->zip_entry = entry;
    return true;
}

// Makes the first end bytes of an in-memory handle readable (at most its length); false when
// they cannot be had, leaving what was loaded. A zip member grows to at least twice what it
// held, so a run of small reads inflates its start again only a few times.
static bool ensure_loaded(FakeFileHandle *h, s64 end) {
    if (end > h->length) end = h->length;
    if (end <= h->loaded) return true;
    if (h->kind != FH_ZIP_MEMBER) return false;
    // Doubling, limited by the length and raised to what is asked. With 100 bytes loaded and end
    // at 120, want is 200; if the member is 150 bytes long, want is 150. On the first read loaded
    // is 0 and want is just end.
    s64 want = 2 * s64(h->loaded);
    if (want > h->length) want = h->length;
    if (want < end) want = end;
    u8 *bigger = static_cast<u8 *>(std::realloc(h->data, size_t(want)));
    if (!bigger) return false;
    // Stored before inflating, because realloc may already have released the old block; if
    // inflating then fails, the handle still owns valid memory and loaded still tells the old
    // amount.
    h->data = bigger;
    if (zipfile_load_prefix(h->zip_path.c_str(), &h->zip_entry, bigger, u32(want)) != 0) {
        error_log_printf("osd_file_read: %s in %s can no longer be read\n", h->zip_entry.name.c_str(),
                         h->zip_path.c_str());
        return false;
    }
    h->loaded = s32(want);
    return true;
}

// How many of the n bytes at the handle's offset can be read from memory.
static int readable_in_memory(FakeFileHandle *h, int n) {
    if (!ensure_loaded(h, s64(h->offset) + n)) {
        // When more cannot be loaded, the read gets what is there: with 100 bytes loaded, offset
        // 90 and n 30, the result is 10. An offset beyond the loaded part gives 0.
        s64 have = s64(h->loaded) - h->offset;
        return have > 0 ? int(have < n ? have : n) : 0;
    }
    return n;
}

static bool open_plain_read(FakeFileHandle *h, const std::string &path, const char *mode) {
    FsStatus st;
    // Uses fs_stat and not the cache, so files written during the run are found. Folders are
    // refused here because on some systems fopen succeeds on a folder.
    if (fs_stat(path, &st) != 0 || st.is_directory) return false;
    h->file = fs_fopen(path, mode);
    if (!h->file) return false;
    h->kind = FH_HOST_FILE;
    return true;
}

// Opens a file for writing through a temporary of its own beside it, which replaces the real file
// on close. A real file that is a symbolic link is replaced where the link points, so the link
// stays. A file this process could not open for writing in place (a player's read-only file) is
// not opened, and stays as it is; a replaced file keeps its permission bits, owner and group.
static bool open_plain_write(FakeFileHandle *h, const std::string &path) {
    // Worked out once and kept in the handle, so that closing renames onto the same file that was
    // checked here.
    std::string final_path = fs_link_target(fs_resolve(path));
    FsStatus st;
    if (fs_stat_exact(final_path, &st) == 0 && st.is_directory) return false;
    std::string temp_path;
    FILE *f = fs_open_replacement(final_path, &temp_path);
    if (!f) return false;
    h->file = f;
    h->kind = FH_HOST_FILE;
    h->final_path = final_path;
    h->temp_path = temp_path;
    h->write_failed = false;
    return true;
}

// The folder part of a path ("" when it has none).
static std::string folder_of(const std::string &path) {
    // "cfg/a.cfg" gives "cfg"; "/a.cfg" gives "", for which open_forms creates no folder.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Tries the forms in order; a write that cannot create any of them creates the first
// form's folder and tries once more.
static bool open_forms(FakeFileHandle *h, const std::vector<std::string> &forms, int write, const char *read_mode) {
    for (const std::string &p : forms)
        if (write ? open_plain_write(h, p) : open_plain_read(h, p, read_mode)) return true;
    if (write && !forms.empty()) {
        std::string folder = folder_of(forms[0]);
        // Happens on the first write into a folder that does not exist yet. Only the first form is
        // tried again, since only its folder was made.
        if (!folder.empty() && fs_make_directory(fs_resolve(folder)) == 0) return open_plain_write(h, forms[0]);
    }
    return false;
}

// The three forms of the per-game folder types: folder/name, folder.zip/name, folder.zif/name.
static std::vector<std::string> folder_forms(const char *folder, const std::string &name) {
    // "cfg" and "a.cfg" give "cfg/a.cfg", "cfg.zip/a.cfg" and "cfg.zif/a.cfg". The last two are
    // folders that merely carry such a name; open_forms does not look inside zip files.
    std::string f = text_of(folder);
    return {f + "/" + name, f + ".zip/" + name, f + ".zif/" + name};
}

// Searches folder by folder: within one search folder the game's own folder comes before its .zip,
// and both come before the next search folder. So a file missing from "roms/game" can still come
// from "roms/game.zip".
static bool open_rom_or_sample(FakeFileHandle *h, const std::string &game, const std::string &file, int type) {
    ensure_paths();
    const std::vector<std::string> &folders = type == FT_ROM ? rom_folders : sample_folders;
    // Loose ROMs are read whole, which gives the handle a CRC for osd_file_crc32; loose samples
    // are read from disk as they are needed.
    auto open_loose = [&](const std::string &path) {
        return type == FT_ROM ? open_in_memory(h, path) : open_plain_read(h, path, "rb");
    };
    for (const std::string &folder : folders) {
        const std::string game_folder = folder + "/" + game;
        // The cached test spares a file-system call for each file of a game whose folder does not
        // exist.
        if (cached_is_directory(game_folder) && open_loose(game_folder + "/" + file)) return true;
        const std::string zip = game_folder + ".zip";
        FsStatus st;
        if (stat_through_cache(zip, &st) == 0) {
            if (!st.is_directory && open_zip_member(h, fs_resolve(zip), file)) return true;
            if (st.is_directory && open_loose(zip + "/" + file)) return true;
        }
    }
    return false;
}

// Works in two passes over the type: the first settles whether the type may be read or written,
// the second builds the paths and opens. The caller owns the returned handle and must hand it to
// osd_file_close or osd_file_abandon; null stands for every kind of failure.
FakeFileHandle *osd_fopen(const char *game, const char *filename, int filetype, int write) {
    FakeFileHandle *h = new_handle();
    if (!h) {
        error_log_printf("osd_fopen: failed to malloc FakeFileHandle!\n");
        return nullptr;
    }
    const std::string g = text_of(game);
    const std::string f = text_of(filename);
    bool ok = false;
    bool read_only = false, write_only = false;
    // Types with no restriction just break; an unknown type ends here, so the second switch needs
    // no default.
    switch (filetype) {
    case FT_ROM:
    case FT_SAMPLE:
    case FT_HIGHSCORE_DB:
    case FT_HISTORY:
    case FT_ARTWORK:
    case FT_LANGUAGE:
        read_only = true;
        break;
    case FT_SNAPSHOT:
        write_only = true;
        break;
    case FT_NVRAM:
    case FT_HIGHSCORE:
    case FT_CONFIG:
    case FT_INPUT_LOG:
    case FT_STATE:
    case FT_MEMCARD:
    case FT_CHEAT:
        break;
    default:
        error_log_printf("osd_fopen(): unknown filetype %02x\n", filetype);
        free_handle(h);
        return nullptr;
    }
    if (write && read_only) {
        error_log_printf("osd_fopen: type %02x write not supported\n", filetype);
        free_handle(h);
        return nullptr;
    }
    if (!write && write_only) {
        error_log_printf("osd_fopen: type %02x read not supported\n", filetype);
        free_handle(h);
        return nullptr;
    }

    switch (filetype) {
    case FT_ROM:
    case FT_SAMPLE:
        ok = filename && open_rom_or_sample(h, g, f, filetype);
        break;
    case FT_NVRAM:
        ok = open_forms(h, folder_forms(nvram_directory, g + ".nv"), write, "rb");
        break;
    case FT_HIGHSCORE:
        // When hiscore_allowed returns 0, high scores are neither read nor written, and the caller
        // sees an ordinary failed open.
        ok = hiscore_allowed() && open_forms(h, folder_forms(hiscore_directory, g + ".hi"), write, "rb");
        break;
    case FT_CONFIG:
        ok = open_forms(h, folder_forms(cfg_directory, g + ".cfg"), write, "rb");
        break;
    case FT_STATE: {
        // One file per slot: "<game>-<slot>.sta".
        std::string name = f.empty() ? g + ".sta" : g + "-" + f + ".sta";
        // With game "abc" and filename "1" the name is "abc-1.sta"; without a filename it is
        // "abc.sta".
        ok = open_forms(h, folder_forms(state_directory, name), write, "rb");
        break;
    }
    case FT_INPUT_LOG:
        ok = open_forms(h, folder_forms(input_directory, g + ".inp"), write, "rb");
        // Only playback falls back to a zip file; recordings are written as plain files.
        if (!ok && !write) {
            std::string zip = text_of(input_directory) + "/" + g + ".zip";
            ok = cached_is_file(zip) && open_zip_member(h, fs_resolve(zip), g + ".inp");
            // A recording whose bytes are not those that were stored would replay other input
            // than was recorded: it is refused, on the console (the log is not open yet).
            if (ok && h->crc != h->zip_entry.crc) {
                std::fprintf(stderr,
                             "error: %s in %s is damaged (CRC %08x, the zip file says %08x), it is not played back\n",
                             h->zip_entry.name.c_str(), zip.c_str(), h->crc, h->zip_entry.crc);
                ok = false;
            }
        }
        break;
    case FT_HIGHSCORE_DB:
    case FT_HISTORY:
        ok = filename && open_plain_read(h, f, "r");
        break;
    case FT_ARTWORK: {
        if (!filename) break;
        const std::string dir = text_of(artwork_directory);
        // Three places are tried in order: the plain file, a zip named after the file and a zip
        // named after the game. For "disc.png" of game "abc" these are "artwork/disc.png",
        // "artwork/disc.zip" and "artwork/abc.zip", and in both zips the member is "disc.png".
        ok = open_forms(h, folder_forms(artwork_directory, f), 0, "rb");
        if (!ok) {
            std::string zip = dir + "/" + f;
            size_t dot = zip.rfind('.');
            size_t slash = zip.rfind('/');
            // The extension is cut only when the dot lies in the last part of the path. In
            // "art.d/frame" the dot belongs to a folder, so ".zip" is appended; cutting there
            // would give "art.zip".
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                zip = zip.substr(0, dot) + ".zip";
            else
                zip += ".zip";
            ok = cached_is_file(zip) && open_zip_member(h, fs_resolve(zip), f);
        }
        if (!ok) {
            std::string zip = dir + "/" + g + ".zip";
            ok = cached_is_file(zip) && open_zip_member(h, fs_resolve(zip), f);
        }
        break;
    }
    case FT_MEMCARD:
        ok = filename && open_forms(h, {text_of(memcard_directory) + "/" + f}, write, "rb");
        break;
    case FT_SNAPSHOT:
        // The write flag is fixed at 1 because reading a snapshot was refused above.
        ok = filename && open_forms(h, {text_of(snapshot_directory) + "/" + f + ".png"}, 1, "rb");
        break;
    case FT_CHEAT:
        if (!filename) break;
        if (write) {
            // Appends to the file in place, without a temporary, so the existing cheats stay.
            // temp_path stays empty, and closing therefore renames and removes nothing.
            h->file = fs_fopen(f, "a");
            ok = h->file != nullptr;
        } else {
            ok = open_plain_read(h, f, "r");
        }
        break;
    case FT_LANGUAGE: {
        if (!filename) break;
        std::string path = f + ".lng";
        ok = open_plain_read(h, path, "r");
        // Logged for a failed open too, which shows as 00000000.
        error_log_printf("fopen %s = %08x\n", path.c_str(), unsigned(uintptr_t(h->file)));
        break;
    }
    }
    if (!ok) {
        if (h->file) std::fclose(h->file);
        free_handle(h);
        return nullptr;
    }
    return h;
}

// The configuration file of this name that is there (its path as found), or "".
static std::string config_file_present(const char *name) {
    // Checks the forms in the order open_forms reads them, so the path found is that of the file a
    // read would try first.
    for (const std::string &form : folder_forms(cfg_directory, text_of(name) + ".cfg")) {
        FsStatus st;
        if (fs_stat(form, &st) == 0 && !st.is_directory) return fs_resolve(form);
    }
    return "";
}

std::string osd_config_path(const char *name) { return osd_write_path(name, FT_CONFIG); }

// Names the first form, the one a write tries first and whose folder it creates. A type without a
// case here, FT_CONFIG among them, gets the configuration folder and ".cfg".
std::string osd_write_path(const char *game, int filetype) {
    const char *folder = cfg_directory, *extension = ".cfg";
    switch (filetype) {
    case FT_NVRAM: folder = nvram_directory, extension = ".nv"; break;
    case FT_HIGHSCORE: folder = hiscore_directory, extension = ".hi"; break;
    case FT_INPUT_LOG: folder = input_directory, extension = ".inp"; break;
    default: break;
    }
    return fs_resolve(folder_forms(folder, text_of(game) + extension).front());
}

// Goes to standard error as well, because error_log_printf drops the message when the log is off
// or closed.
void osd_report_not_written(const std::string &path, const char *not_saved) {
    std::fprintf(stderr, "error: %s could not be written: %s\n", path.c_str(), not_saved);
    error_log_printf("%s could not be written: %s\n", path.c_str(), not_saved);
}

// 1 only when the file is there and cannot be opened; a missing file gives 0, as does one that
// opens. reason is set only with the result 1.
int osd_config_unopenable(const char *name, std::string *reason) {
    const std::string path = config_file_present(name);
    if (path.empty()) return 0;
    // Cleared first so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f) {
        std::fclose(f);
        return 0;
    }
    if (reason) *reason = errno ? std::strerror(errno) : "it cannot be opened";
    return 1;
}

// "<path>.bad", then "<path>.bad.1" ...
static std::string kept_copy_name(const std::string &path, int n) {
    std::string name = path + ".bad";
    if (n) {
        name += '.';
        name += std::to_string(n);
    }
    return name;
}

// Copies the file and leaves the original where it is. file_path is set as soon as a file is
// found, even if the copy then fails, so the caller can name it in a message.
int osd_keep_damaged_config(const char *name, std::string *file_path, std::string *copy_path) {
    const std::string path = config_file_present(name);
    if (path.empty()) return KEEP_NOTHING;
    if (file_path) *file_path = path;
    u8 *data = nullptr;
    u32 length = 0, crc = 0;
    if (load_file_with_crc(path, &data, &length, &crc) != 0) return KEEP_UNREADABLE;
    // An empty file has nothing worth keeping, and no buffer was allocated for it, so nothing
    // needs freeing.
    if (length == 0) return KEEP_NOTHING;
    // The first free name, so that a copy kept on an earlier run stays.
    int first_free = 0;
    while (first_free < KEPT_COPY_NAMES && fs_exists(kept_copy_name(path, first_free))) first_free++;
    if (first_free == KEPT_COPY_NAMES) {
        std::free(data);
        // With no name left, the last one tried is reported; nothing is overwritten.
        if (copy_path) *copy_path = kept_copy_name(path, KEPT_COPY_NAMES - 1);
        return KEEP_NO_FREE_NAME;
    }
    const std::string copy = kept_copy_name(path, first_free);
    // Through a temporary, so a failed copy never leaves half a file under the copy's name; the
    // copy is as private as the file, and a name taken meanwhile (another run keeping its own
    // copy) moves it on to the next free one.
    std::string temp;
    FILE *out = fs_create_temporary(copy, path, &temp);
    bool ok = out && std::fwrite(data, 1, length, out) == length;
    // The last buffered bytes reach the disk at fclose, so a full disk may show only here.
    if (out && std::fclose(out) != 0) ok = false;
    std::free(data);
    // Set before the outcome is known, so a failure can name the intended copy; the loop below
    // replaces it if another name is used.
    if (copy_path) *copy_path = copy;
    if (!ok) {
        if (out) fs_remove(temp);
        return KEEP_COPY_FAILED;
    }
    // Starts at the free name found above. A positive result from fs_rename_new moves on to the
    // next name, so if ".bad" was taken meanwhile, ".bad.1" is tried; a negative one ends the
    // loop.
    for (int n = first_free; n < KEPT_COPY_NAMES; n++) {
        const std::string candidate = kept_copy_name(path, n);
        const int placed = fs_rename_new(temp, candidate);
        if (placed == 0) {
            if (copy_path) *copy_path = candidate;
            return KEEP_COPIED;
        }
        if (placed < 0) break;
    }
    // Reached when no name could be taken; the temporary must not be left behind.
    fs_remove(temp);
    return KEEP_COPY_FAILED;
}

// Opens no handle and keeps no data: loose files are read just to compute their CRC, and zip
// members are checked through zipfile_member_checksum. The first folder that has the file wins, in
// the order folder, .zip, .zif; -1 means none has it.
int osd_rom_length_and_crc(const char *game, const char *filename, u32 *length, u32 *crc) {
    if (!filename) return -1;
    ensure_paths();
    const std::string g = text_of(game);
    for (const std::string &folder : rom_folders) {
        const std::string game_folder = folder + "/" + g;
        if (cached_is_directory(game_folder) &&
            load_file_with_crc(game_folder + "/" + filename, nullptr, length, crc) == 0)
            return 0;
        const std::string zip = game_folder + ".zip";
        if (cached_is_file(zip) && zipfile_member_checksum(fs_resolve(zip).c_str(), filename, length, crc) == 0)
            return 0;
        const std::string zif = game_folder + ".zif";
        if (cached_is_directory(zif) && load_file_with_crc(zif + "/" + filename, nullptr, length, crc) == 0)
            return 0;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Handle operations

static bool in_memory(const FakeFileHandle *h) { return h->kind != FH_HOST_FILE; }

// Returns the bytes copied; 0 stands for the end, a bad argument and a failure alike.
int osd_file_read(FakeFileHandle *h, void *buffer, int length) {
    if (!h || length <= 0) return 0;
    if (in_memory(h)) {
        // osd_file_seek lets the offset go past the end, so it has to be checked before the
        // remaining length is worked out.
        if (h->offset < 0 || h->offset >= h->length) return 0;
        // The request is cut to what remains: at offset 90 of 100, asking for 20 reads 10.
        int n = readable_in_memory(h, h->length - h->offset < length ? h->length - h->offset : length);
        if (n > 0) std::memcpy(buffer, h->data + h->offset, size_t(n));
        h->offset += n;
        return n;
    }
    return h->file ? int(std::fread(buffer, 1, size_t(length), h->file)) : 0;
}

int osd_file_write(FakeFileHandle *h, const void *buffer, int length) {
    if (!h || in_memory(h) || !h->file || length <= 0) return 0;
    size_t n = std::fwrite(buffer, 1, size_t(length), h->file);
    // The flag stays set even if later writes succeed, so close_handle throws the incomplete
    // temporary away instead of replacing the old file with it.
    if (n != size_t(length)) h->write_failed = true;
    return int(n);
}

// A last odd byte stays in place: with length 5, bytes 0/1 and 2/3 change places and byte 4 does
// not. Swapping twice restores the buffer, which osd_file_write_swapped relies on.
static void swap_pairs(void *buffer, int length) {
    u8 *p = static_cast<u8 *>(buffer);
    for (int i = 0; i + 1 < length; i += 2) {
        u8 t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

int osd_file_read_swapped(FakeFileHandle *h, void *buffer, int length) {
    int n = osd_file_read(h, buffer, length);
    swap_pairs(buffer, length);
    return n;
}

int osd_file_write_swapped(FakeFileHandle *h, void *buffer, int length) {
    if (!h || in_memory(h)) return 0;
    // The caller's buffer is swapped in place, written and swapped back, so it must be writable,
    // and no other code may read it meanwhile.
    swap_pairs(buffer, length);
    int n = osd_file_write(h, buffer, length);
    swap_pairs(buffer, length);
    return n;
}

// Spreads the bytes over the destination: with count 3 and step 2 they go to offsets 0, 2 and 4,
// and what lies between is left alone. The destination must have room up to (count - 1) * step.
int osd_file_read_strided(FakeFileHandle *h, u8 *destination, int count, int step) {
    if (!h || count <= 0) return 0;
    if (in_memory(h)) {
        if (h->offset < 0 || h->offset >= h->length) return 0;
        int n = readable_in_memory(h, h->length - h->offset < count ? h->length - h->offset : count);
        // The index is widened before multiplying, so a large count times step does not overflow
        // an int.
        for (int i = 0; i < n; i++) destination[ptrdiff_t(i) * step] = h->data[h->offset + i];
        h->offset += n;
        return n;
    }
    if (!h->file) return 0;
    // A host file goes through this buffer in pieces: a count of 10000 is read as 4096, 4096 and
    // 1808 bytes. A short piece means the end or an error and stops the loop.
    u8 buffer[4096];
    int stored = 0;
    while (stored < count) {
        int want = count - stored < int(sizeof buffer) ? count - stored : int(sizeof buffer);
        int got = int(std::fread(buffer, 1, size_t(want), h->file));
        for (int i = 0; i < got; i++) destination[ptrdiff_t(stored + i) * step] = buffer[i];
        stored += got;
        if (got < want) break;
    }
    return stored;
}

int osd_file_seek(FakeFileHandle *h, int offset, int whence) {
    if (!h) return -1;
    if (in_memory(h)) {
        s64 base;
        switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = h->offset; break;
        case SEEK_END: base = h->length; break;
        default: return 0;
        }
        // Added in 64 bits, so offset and base cannot overflow before the range check. A target
        // past the end is allowed; reads from there return 0.
        s64 target = base + offset;
        if (target < 0 || target > INT32_MAX) return -1;
        h->offset = s32(target);
        return 0;
    }
    return h->file ? std::fseek(h->file, offset, whence) : -1;
}

// 0, or -1 when a file written through its temporary could not be put in place.
static int close_handle(FakeFileHandle *h, bool commit) {
    int result = 0;
    // The stream is closed before the rename, so the temporary is complete on disk when it takes
    // the real file's place. Without commit the temporary is just removed, with no message and
    // result 0.
    if (h->file) {
        bool failed = h->write_failed;
        // A full disk often shows only here, when the last buffered bytes are written.
        if (std::fclose(h->file) != 0) failed = true;
        h->file = nullptr;
        // Only files opened by open_plain_write have a temporary. For the others, such as an
        // appended cheat file, a failure can only be reported, as the bytes went straight into the
        // file.
        if (!h->temp_path.empty()) {
            if (commit && !failed && fs_rename(h->temp_path, h->final_path) == 0) {
                // the new file is in place
            } else {
                if (commit) {
                    error_log_printf("osd_file_close: writing %s failed, the old file is kept\n", h->final_path.c_str());
                    result = -1;
                }
                fs_remove(h->temp_path);
            }
        } else if (failed) {
            result = -1;
        }
    }
    free_handle(h);
    return result;
}

// The handle is gone afterwards, whatever the result; -1 is the sign that written data was lost.
int osd_file_close(FakeFileHandle *h) { return h ? close_handle(h, true) : 0; }

// For a write that should not count: the old file stays as it was. Bytes appended to a cheat file
// are not taken back.
void osd_file_abandon(FakeFileHandle *h) {
    if (h) close_handle(h, false);
}

int osd_file_length(FakeFileHandle *h) {
    if (!h) return 0;
    if (in_memory(h)) return h->length;
    if (!h->file) return 0;
    // The position is remembered and restored, so asking for the length between two reads does no
    // harm. An error gives 0.
    long here = std::ftell(h->file);
    if (here < 0 || std::fseek(h->file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(h->file);
    std::fseek(h->file, here, SEEK_SET);
    return end < 0 ? 0 : int(end);
}

// Only open_in_memory and open_zip_member set the CRC, so the value means something for ROMs and
// zip members but not for files read from the host.
u32 osd_file_crc32(FakeFileHandle *h) { return h ? h->crc : 0; }

// This and the text functions below work on host files only; for an in-memory handle they report
// the end or an error at once.
int osd_file_getc(FakeFileHandle *h) {
    if (!h || in_memory(h) || !h->file) return -1;
    return std::fgetc(h->file);
}

int osd_file_ungetc(int c, FakeFileHandle *h) {
    if (!h || in_memory(h) || !h->file) return -1;
    return std::ungetc(c, h->file);
}

char *osd_file_gets(char *buffer, int size, FakeFileHandle *h) {
    if (!h || in_memory(h) || !h->file || size <= 0) return nullptr;
    return std::fgets(buffer, size, h->file);
}

int osd_file_eof(FakeFileHandle *h) {
    // Reporting the end here lets a loop that reads until the end stop for a null or in-memory
    // handle.
    if (!h || in_memory(h) || !h->file) return 1;
    // feof turns true only after a read has met the end, so the result of the read itself must be
    // checked too.
    return std::feof(h->file);
}

int osd_file_tell(FakeFileHandle *h) {
    if (!h || in_memory(h) || !h->file) return -1;
    return int(std::ftell(h->file));
}

// The carriage return without a newline makes each call overwrite the line before it. Padding the
// name to 12 characters covers a longer earlier name, and a null name blanks the line.
int osd_print_rom_loading_line(const char *name, int, int) {
    if (name)
        std::printf("loading %-12s\r", name);
    else
        std::printf("                    \r");
    // Without a newline the text could otherwise wait in the stdout buffer.
    std::fflush(stdout);
    return 0;
}
