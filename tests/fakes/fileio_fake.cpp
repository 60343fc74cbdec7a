/*
 * Serves file calls from memory. A read handle gets its own copy of the stored bytes and moves an
 * offset through it, while a write handle gathers its bytes in pending until close copies them to
 * disk under final_path. An entry in pending is what marks a handle as a writer. Each handle ends
 * in one close or abandon, which frees it.
 */
#include "fakes/fileio_fake.h"

#include <algorithm>
#include <cstring>

#include "fakes/fake_log.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"

namespace fakes {

std::map<std::string, std::vector<u8>> disk;
long write_budget = -1;

std::string disk_path(const char *game, const char *name, int kind) {
    std::string g = game ? game : "";
    // A null name counts as empty; osd_write_path passes one.
    std::string n = name ? name : "";
    if (kind == FT_STATE)
        return "sta/" + g + "-" + n + ".sta";
    if (kind == FT_NVRAM)
        return "nvram/" + g + ".nv";
    return std::to_string(kind) + "/" + g + "/" + n;
}

}  // namespace fakes

namespace {
// Data being written, by handle.
std::map<FakeFileHandle *, std::vector<u8>> pending;
}

FakeFileHandle *osd_fopen(const char *game, const char *filename, int filetype, int write) {
    // Reads and writes are recorded under separate names, so a test can fail one without the
    // other.
    if (fakes::call(write ? "osd_fopen_write" : "osd_fopen_read"))
        return nullptr;
    std::string path = fakes::disk_path(game, filename, filetype);
    FakeFileHandle *file = new FakeFileHandle();
    file->kind = FH_FILE_IN_MEMORY;
    if (write) {
        file->final_path = path;
        file->temp_path = path + ".tmp";
        // The empty entry already marks a writer, so closing without a write stores a file of zero
        // bytes.
        pending[file] = {};
        return file;
    }
    auto it = fakes::disk.find(path);
    if (it == fakes::disk.end()) {
        delete file;
        return nullptr;
    }
    file->length = static_cast<s32>(it->second.size());
    // The extra byte keeps the size above zero for an empty file, as malloc(0) may return null.
    file->data = static_cast<u8 *>(malloc(it->second.size() + 1));
    if (!it->second.empty())
        memcpy(file->data, it->second.data(), it->second.size());
    return file;
}

int osd_file_read(FakeFileHandle *file, void *buffer, int length) {
    if (!file->data || length <= 0)
        return 0;
    int n = std::min(length, file->length - file->offset);
    if (n <= 0)
        return 0;
    memcpy(buffer, file->data + file->offset, static_cast<size_t>(n));
    file->offset += n;
    return n;
}

int osd_file_write(FakeFileHandle *file, const void *buffer, int length) {
    auto it = pending.find(file);
    if (it == pending.end() || length <= 0)
        return 0;
    int n = length;
    // With a budget of 5, a write of 8 stores 5, leaves 0 and marks the handle failed, so close
    // will not replace the stored file.
    if (fakes::write_budget >= 0 && n > fakes::write_budget) {
        n = static_cast<int>(fakes::write_budget);
        file->write_failed = true;
    }
    if (fakes::write_budget >= 0)
        fakes::write_budget -= n;
    const u8 *bytes = static_cast<const u8 *>(buffer);
    it->second.insert(it->second.end(), bytes, bytes + n);
    return n;
}

int osd_file_length(FakeFileHandle *file) {
    auto it = pending.find(file);
    if (it != pending.end())
        return static_cast<int>(it->second.size());
    return file->length;
}

int osd_file_seek(FakeFileHandle *file, int offset, int whence) {
    int base = whence == 0 ? 0 : whence == 1 ? file->offset : file->length;
    if (base + offset < 0)
        return -1;
    file->offset = base + offset;
    return 0;
}

// A failing close (a full disk showing only when the file is closed) keeps the old file, as
// a failed write does; it reports -1 for a file that was being written.
static int close_handle(FakeFileHandle *file, bool commit, bool close_fails) {
    int result = 0;
    auto it = pending.find(file);
    if (it != pending.end()) {
        // Abandoning takes neither branch: the stored file stays and the result is 0.
        if (commit && !file->write_failed && !close_fails)
            fakes::disk[file->final_path] = it->second;
        else if (commit)
            result = -1;
        // The entry must go before the handle is deleted: a later handle could get the same
        // address and be taken for a writer.
        pending.erase(it);
    }
    free(file->data);
    delete file;
    return result;
}

int osd_file_close(FakeFileHandle *file) {
    // The failure is passed on instead of returned at once, so the handle is still freed.
    bool fails = fakes::call("osd_file_close");
    return close_handle(file, true, fails);
}

void osd_file_abandon(FakeFileHandle *file) {
    fakes::call("osd_file_abandon");
    close_handle(file, false, false);
}

std::string osd_write_path(const char *game, int filetype) { return fakes::disk_path(game, nullptr, filetype); }

void osd_report_not_written(const std::string &path, const char *not_saved) {
    fakes::call("osd_report_not_written");
    error_log_printf("%s could not be written: %s\n", path.c_str(), not_saved);
}
