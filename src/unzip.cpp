// Zip reader.
#include "unzip.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "osdepend.h"
#include "platform/fs.h"

// Reads members of zip archives and keeps the two most recently used archives open in a cache.
// zipfile_open finds the end record, checks it and loads the whole directory into memory;
// zipfile_next_entry then walks that copy without touching the file. Data is read by seeking to a
// member's local header and copying or inflating what follows. The file handle can be released
// between reads and is reopened on demand, while the directory stays. load_zipped_file and
// zipfile_member_checksum combine these steps for callers that have a path and a member name.
// Archives from the cache belong to it and must be closed through it.
const char *const zip_text_filesystem = "Your filesystem seems to be corrupt, please check it";
const char *const zip_text_corrupt = "The zipfile seems to be corrupt, please check it";
const char *const zip_text_unsupported = "The format of this zipfile is not supported, please recompress it";

// Nonzero silences the messages on standard output; the error log is written either way.
int zip_quiet = 0;

// The fixed parts of the three record kinds. Names, extra fields and comments of variable length
// follow them.
static const u32 ZIP_END_RECORD_SIZE = 22;
static const u32 ZIP_DIR_ENTRY_SIZE = 46;
static const u32 ZIP_LOCAL_HEADER_SIZE = 30;
static const u32 ZIP_INFLATE_CHUNK = 16384;

// Slot 0 holds the archive used last. The slots own their archives.
static ZipFile *zip_cache[2];

// Zip numbers are little-endian and may lie at odd addresses, so they are put together from bytes:
// 0x34 0x12 gives 0x1234.
static u16 read16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
// The bytes are widened to u32 before shifting; as plain ints, a top byte of 0x80 or more would
// run into the sign bit.
static u32 read32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

// The player gets the general text, the log the precise reason.
void zipfile_report_error(const char *reason, const char *text, const char *path) {
    if (!zip_quiet) std::printf("Error in zipfile %s\n%s\n", path, text);
    error_log_printf("Error in zipfile %s: %s\n", path, reason);
}

static bool seek_to(FILE *f, s64 offset, int whence = SEEK_SET) {
    return fseeko(f, off_t(offset), whence) == 0;
}

// Finds the end record: a window from the file's end that starts at 1024 bytes and doubles.
static bool zip_find_end_record(ZipFile *zip) {
    // The end record can be followed by a comment, so its place is not fixed. A 5000-byte file
    // without an early match is searched with windows of 1024, 2048, 4096 and 5000 bytes. The
    // whole window is read again each time, so a record across an old window's edge is found.
    s64 window = 1024;
    if (zip->file_length < s64(ZIP_END_RECORD_SIZE)) return false;
    for (;;) {
        if (window > zip->file_length) window = zip->file_length;
        std::vector<u8> buffer;
        try {
            buffer.resize(size_t(window));
        } catch (const std::bad_alloc &) {
            return false;
        }
        if (!seek_to(zip->file, zip->file_length - window)) return false;
        if (std::fread(buffer.data(), 1, size_t(window), zip->file) != size_t(window)) return false;
        // Starts where a complete 22-byte record still fits and goes backwards, so the signature
        // nearest the end wins.
        for (s64 i = window - ZIP_END_RECORD_SIZE; i >= 0; i--) {
            const u8 *p = buffer.data() + i;
            if (p[0] == 0x50 && p[1] == 0x4b && p[2] == 0x05 && p[3] == 0x06) {
                // Keeps everything from the signature to the end of the file. zipfile_open derives
                // the record's file offset from this length.
                zip->end_record.assign(buffer.begin() + i, buffer.end());
                return true;
            }
        }
        // The window already covered the whole file, so a further round would read the same bytes.
        if (window >= zip->file_length) return false;
        window *= 2;
        error_log_printf("Retry reading of zip ecd for %d bytes\n", int(window));
    }
}

// The result is not in the cache and belongs to the caller. It comes back with its file open and
// the cursor on the first directory entry.
ZipFile *zipfile_open(const char *path) {
    ZipFile *zip = new (std::nothrow) ZipFile();
    if (!zip) return nullptr;
    try {
        zip->path = path;
    } catch (const std::bad_alloc &) {
        delete zip;
        return nullptr;
    }
    // The one way out after the path is stored: it reports, closes whatever was opened and returns
    // null. A null reason, used when memory runs out, skips the report.
    auto fail = [&](const char *reason, const char *text) -> ZipFile * {
        if (reason) zipfile_report_error(reason, text, path);
        zipfile_close(zip);
        return nullptr;
    };
    zip->file = fs_fopen(path, "rb");
    if (!zip->file) return fail("Opening for reading", zip_text_filesystem);
    if (!seek_to(zip->file, 0, SEEK_END)) return fail("Seeking to end", zip_text_filesystem);
    zip->file_length = s64(ftello(zip->file));
    if (zip->file_length < 0) return fail("Get file size", zip_text_filesystem);
    if (zip->file_length == 0) return fail("Empty file", zip_text_corrupt);
    if (!zip_find_end_record(zip)) return fail("Reading ECD (end of central directory)", zip_text_corrupt);

    const u8 *e = zip->end_record.data();
    zip->end_signature = read32(e + 0);
    zip->disk_number = read16(e + 4);
    zip->directory_disk = read16(e + 6);
    zip->entries_on_disk = read16(e + 8);
    zip->total_entries = read16(e + 10);
    zip->directory_size = read32(e + 12);
    zip->directory_offset = read32(e + 16);
    zip->comment_length = read16(e + 20);
    // The comment may be cut short by a truncated file: point at what is there.
    if (zip->comment_length > zip->end_record.size() - ZIP_END_RECORD_SIZE)
        zip->comment_length = u16(zip->end_record.size() - ZIP_END_RECORD_SIZE);
    // Points into end_record's own buffer, so that vector must not be changed while the comment is
    // in use.
    zip->comment = e + ZIP_END_RECORD_SIZE;

    // An archive without entries is refused here too, along with one split over several disks.
    if (zip->disk_number != zip->directory_disk || zip->entries_on_disk != zip->total_entries ||
        zip->total_entries == 0)
        return fail("Cannot span disks", zip_text_unsupported);

    // The directory must lie inside the file, before the end record.
    s64 end_record_offset = zip->file_length - s64(zip->end_record.size());
    // The sum is taken in 64 bits: two large 32-bit values from a damaged record could wrap and
    // pass the test.
    if (s64(zip->directory_offset) + s64(zip->directory_size) > end_record_offset)
        return fail("Seeking to central directory", zip_text_corrupt);
    if (!seek_to(zip->file, zip->directory_offset)) return fail("Seeking to central directory", zip_text_corrupt);
    try {
        zip->directory.resize(zip->directory_size);
    } catch (const std::bad_alloc &) {
        return fail(nullptr, nullptr);
    }
    if (zip->directory_size &&
        std::fread(zip->directory.data(), 1, zip->directory_size, zip->file) != zip->directory_size)
        return fail("Reading central directory", zip_text_corrupt);
    zip->directory_cursor = 0;
    return zip;
}

// Returns the archive's single entry record, which the next call overwrites: copy it to keep it.
// Null means the end or a damaged entry; damage moves the cursor to the end, so later calls return
// null until the directory is restarted.
ZipEntry *zipfile_next_entry(ZipFile *zip) {
    u32 size = u32(zip->directory.size());
    u32 cursor = zip->directory_cursor;
    if (cursor >= size) return nullptr;
    // Bounds first: the fixed part, then the name, then what follows.
    if (size - cursor < ZIP_DIR_ENTRY_SIZE) {
        zipfile_report_error("Invalid directory entry length", zip_text_corrupt, zip->path.c_str());
        zip->directory_cursor = size;
        return nullptr;
    }
    const u8 *p = zip->directory.data() + cursor;
    u16 name_length = read16(p + 28);
    // Computed in 64 bits so that the addition cannot wrap. After this test the name can be read
    // without leaving the directory.
    if (u64(cursor) + ZIP_DIR_ENTRY_SIZE + name_length > size) {
        zipfile_report_error("Invalid filename length in directory", zip_text_corrupt, zip->path.c_str());
        zip->directory_cursor = size;
        return nullptr;
    }
    ZipEntry &en = zip->entry;
    en.signature = read32(p + 0);
    en.version_made_by = p[4];
    en.host_system = p[5];
    en.version_needed = p[6];
    en.system_needed = p[7];
    en.flags = read16(p + 8);
    en.compression_method = read16(p + 10);
    en.mod_time = read16(p + 12);
    en.mod_date = read16(p + 14);
    en.crc = read32(p + 16);
    en.compressed_size = read32(p + 20);
    en.uncompressed_size = read32(p + 24);
    en.name_length = name_length;
    en.extra_length = read16(p + 30);
    en.comment_length = read16(p + 32);
    en.disk_start = read16(p + 34);
    en.internal_attributes = read16(p + 36);
    en.external_attributes = read32(p + 38);
    en.local_header_offset = read32(p + 42);
    // The name in the directory has no terminator, so the length is passed explicitly.
    en.name.assign(reinterpret_cast<const char *>(p + ZIP_DIR_ENTRY_SIZE), name_length);
    // Steps over the extra field and comment without reading them. An 8-character name with
    // neither advances by 54 bytes. Lengths that run past the directory are clamped: this entry is
    // still returned and the next call ends the walk.
    u64 next = u64(cursor) + ZIP_DIR_ENTRY_SIZE + name_length + en.extra_length + en.comment_length;
    zip->directory_cursor = next > size ? size : u32(next);
    return &en;
}

// Accepts null. An archive that is in the cache must go through zipfile_cache_close instead, or
// its slot would keep a dangling pointer.
void zipfile_close(ZipFile *zip) {
    if (!zip) return;
    if (zip->file) std::fclose(zip->file);
    delete zip;
}

// Frees the file handle but keeps the directory, so listing still works and
// zipfile_seek_entry_data reopens the file when data is needed.
int zipfile_release_handle(ZipFile *zip) {
    int result = 0;
    if (zip->file) {
        result = std::fclose(zip->file);
        zip->file = nullptr;
    }
    return result;
}

void zipfile_restart_directory(ZipFile *zip) { zip->directory_cursor = 0; }

// On success the file stands at the first byte of the member's data, ready for fread or
// zipfile_inflate.
int zipfile_seek_entry_data(ZipFile *zip, const ZipEntry *entry) {
    if (!zip->file) {
        zip->file = fs_fopen(zip->path, "rb");
        if (!zip->file) return -1;
    }
    // Checked against the length measured at opening, also when the file has just been reopened.
    if (s64(entry->local_header_offset) + ZIP_LOCAL_HEADER_SIZE > zip->file_length ||
        !seek_to(zip->file, entry->local_header_offset)) {
        zipfile_report_error("Seeking to header", zip_text_corrupt, zip->path.c_str());
        return -1;
    }
    u8 header[ZIP_LOCAL_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, zip->file) != sizeof header) {
        zipfile_report_error("Reading header", zip_text_corrupt, zip->path.c_str());
        return -1;
    }
    // The name and extra lengths come from the local header, since its extra field can differ in
    // size from the directory's. Offset 100 with an 8-byte name and 4 extra bytes puts the data at
    // 142.
    s64 data = s64(entry->local_header_offset) + ZIP_LOCAL_HEADER_SIZE + read16(header + 26) + read16(header + 28);
    if (data + s64(entry->compressed_size) > zip->file_length || !seek_to(zip->file, data)) {
        zipfile_report_error("Seeking to compressed data", zip_text_corrupt, zip->path.c_str());
        return -1;
    }
    return 0;
}

// Expects the file at the start of the compressed data. Returns 0 if the stream ended, filled
// `out` exactly and its last input piece had been read; otherwise -1, with `out` possibly partly
// written.
int zipfile_inflate(FILE *file, u32 compressed_size, u8 *out, u32 uncompressed_size) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.next_out = out;
    stream.avail_out = uncompressed_size;
    // Negative window bits make zlib expect a bare deflate stream, as zip stores it, without zlib
    // header or checksum.
    int err = inflateInit2(&stream, -MAX_WBITS);
    if (err != Z_OK) {
        error_log_printf("inflateInit error: %d\n", err);
        return -1;
    }
    // One byte more than a piece, for the dummy byte after the last one.
    u8 *in = static_cast<u8 *>(std::malloc(ZIP_INFLATE_CHUNK + 1));
    if (!in) {
        inflateEnd(&stream);
        return -1;
    }
    u32 remaining = compressed_size;
    bool ended = false;
    // 40000 bytes arrive as 16384, 16384 and 7232, the last announced to zlib as 7233. The whole
    // output buffer is offered from the start, so one inflate call per piece is enough.
    while (remaining > 0) {
        u32 want = remaining < ZIP_INFLATE_CHUNK ? remaining : ZIP_INFLATE_CHUNK;
        size_t got = std::fread(in, 1, want, file);
        if (got != want) {
            error_log_printf("inflate error: %s\n", "compressed data cut short");
            break;
        }
        remaining -= want;
        stream.next_in = in;
        // The last piece gets one more (dummy) byte, which some deflate streams need.
        stream.avail_in = want + (remaining == 0 ? 1 : 0);
        if (remaining == 0) in[want] = 0;
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (err != Z_OK) {
            error_log_printf("inflate error: %d\n", err);
            break;
        }
    }
    if (ended) {
        err = inflateEnd(&stream);
        std::free(in);
        if (err != Z_OK) {
            error_log_printf("inflateEnd error: %d\n", err);
            return -1;
        }
        // Unused output room means the directory promised more than the stream gave; remaining
        // input means the stream ended before its last piece. Both count as failure.
        if (stream.avail_out == 0 && remaining == 0) return 0;
        error_log_printf("zip size mismatch. %i\n", int(remaining));
        return -1;
    }
    // The input ran out without an end marker. A compressed size of 0 also comes here, since the
    // loop does not run.
    if (remaining == 0 && err == Z_OK) error_log_printf("inflate error: compressed size too small\n");
    inflateEnd(&stream);
    std::free(in);
    return -1;
}

// `buffer` must hold uncompressed_size bytes. Handles stored (0) and deflated (8) members and does
// not compare the CRC; load_zipped_file does that.
int zipfile_read_entry(ZipFile *zip, const ZipEntry *entry, u8 *buffer) {
    const char *path = zip->path.c_str();
    if (entry->compression_method == 0) {
        if (entry->compressed_size != entry->uncompressed_size) {
            zipfile_report_error("Wrong uncompressed size in store compression", zip_text_corrupt, path);
            return ZIP_DAMAGED;
        }
        if (zipfile_seek_entry_data(zip, entry) != 0) return ZIP_READ_ERROR;
        if (entry->compressed_size &&
            std::fread(buffer, 1, entry->compressed_size, zip->file) != entry->compressed_size) {
            zipfile_report_error("Reading compressed data", zip_text_corrupt, path);
            return ZIP_READ_ERROR;
        }
        return ZIP_OK;
    }
    if (entry->compression_method == 8) {
        // These three tests come before the file is touched and apply to deflated members; stored
        // ones do not go through them.
        if (entry->version_needed > 20) {
            zipfile_report_error("Version too new", zip_text_unsupported, path);
            return ZIP_UNSUPPORTED;
        }
        if (entry->system_needed != 0) {
            zipfile_report_error("OS not supported", zip_text_unsupported, path);
            return ZIP_UNSUPPORTED;
        }
        if (entry->disk_start != zip->disk_number) {
            zipfile_report_error("Cannot span disks", zip_text_unsupported, path);
            return ZIP_UNSUPPORTED;
        }
        if (zipfile_seek_entry_data(zip, entry) != 0) return ZIP_READ_ERROR;
        if (zipfile_inflate(zip->file, entry->compressed_size, buffer, entry->uncompressed_size) != 0) {
            zipfile_report_error("Inflating compressed data", zip_text_corrupt, path);
            return ZIP_DAMAGED;
        }
        return ZIP_OK;
    }
    zipfile_report_error("Compression method unsupported", zip_text_unsupported, path);
    return ZIP_UNSUPPORTED;
}

// Delivers the bytes as they lie in the archive, still compressed if the member is, so `buffer`
// must hold compressed_size bytes.
int zipfile_read_raw(ZipFile *zip, const ZipEntry *entry, u8 *buffer) {
    if (zipfile_seek_entry_data(zip, entry) != 0) return -1;
    if (entry->compressed_size &&
        std::fread(buffer, 1, entry->compressed_size, zip->file) != entry->compressed_size) {
        zipfile_report_error("Reading compressed data", zip_text_corrupt, zip->path.c_str());
        return -1;
    }
    return 0;
}

// Returns the archive rewound and in slot 0, with its file handle possibly released. The pointer
// lasts until the archive is pushed out, closed or flushed: with A and B cached, opening C closes
// B and leaves C, A.
ZipFile *zipfile_cache_open(const char *path) {
    for (int i = 0; i < 2; i++) {
        ZipFile *z = zip_cache[i];
        if (z && z->path == path) {
            z->directory_cursor = 0;
            if (i == 1) {
                zip_cache[1] = zip_cache[0];
                zip_cache[0] = z;
            }
            return z;
        }
    }
    // Opened before anything is evicted, so a failure leaves the cache as it was.
    ZipFile *z = zipfile_open(path);
    if (!z) return nullptr;
    zipfile_close(zip_cache[1]);
    zip_cache[1] = zip_cache[0];
    zip_cache[0] = z;
    return z;
}

// Takes the archive out of its slot before deleting it. An archive that is not cached is simply
// closed.
void zipfile_cache_close(ZipFile *zip) {
    for (int i = 0; i < 2; i++) {
        if (zip_cache[i] == zip) {
            zip_cache[i] = nullptr;
            if (i == 0) {   // keep slot 0 the most recent one
                zip_cache[0] = zip_cache[1];
                zip_cache[1] = nullptr;
            }
        }
    }
    zipfile_close(zip);
}

void zipfile_cache_flush() {
    for (int i = 0; i < 2; i++) {
        zipfile_close(zip_cache[i]);
        zip_cache[i] = nullptr;
    }
}

// Lets a caller look at a slot without changing the order or rewinding; null for an empty slot or
// another number.
ZipFile *zipfile_cache_slot(int slot) { return (slot == 0 || slot == 1) ? zip_cache[slot] : nullptr; }

// Folders inside the archive are ignored, and so is case: "set/ABC.bin" matches "abc.bin".
bool zipfile_name_matches(const std::string &member, const char *name) {
    size_t slash = member.rfind('/');
    std::string base = slash == std::string::npos ? member : member.substr(slash + 1);
    return fs_equal_nocase(base, name);
}

static bool crc_name_matches(const ZipEntry *e, const char *name) {
    // A zero CRC identifies nothing, so such members can be reached by name alone.
    if (e->crc == 0) return false;
    char text[16];
    // Eight lower-case digits with leading zeros: 0x12ab34 is asked for as "0012ab34". The
    // comparison is exact, so upper-case digits do not match.
    std::snprintf(text, sizeof text, "%08x", e->crc);
    return std::strcmp(text, name) == 0;
}

// On 0 the caller owns *buffer and releases it with free; on -1 neither output is written. The
// first entry in directory order that matches by name or by CRC text is taken.
int load_zipped_file(const char *zip_path, const char *member, u8 **buffer, u32 *length) {
    ZipFile *zip = zipfile_cache_open(zip_path);
    if (!zip) return -1;
    while (ZipEntry *e = zipfile_next_entry(zip)) {
        if (!zipfile_name_matches(e->name, member) && !crc_name_matches(e, member)) continue;
        // A copy, since the record returned belongs to the archive and is reused by the walk.
        ZipEntry entry = *e;
        // A member may not claim more bytes than the archive can hold: even a deflate stream
        // cannot expand beyond about 1032 to 1.
        if (entry.compression_method == 0 && s64(entry.uncompressed_size) > zip->file_length) {
            zipfile_report_error("Wrong uncompressed size in store compression", zip_text_corrupt, zip_path);
            zipfile_cache_close(zip);
            return -1;
        }
        // Tested before allocating, so a damaged size field cannot demand a huge block. With 100
        // compressed bytes the limit is 100 * 1032 + 1024 = 104224.
        if (entry.compression_method == 8 && u64(entry.uncompressed_size) > u64(entry.compressed_size) * 1032 + 1024) {
            zipfile_report_error("Wrong uncompressed size", zip_text_corrupt, zip_path);
            zipfile_cache_close(zip);
            return -1;
        }
        // malloc(0) may return null, which would look like a lack of memory; an empty member gets
        // one byte instead.
        u8 *data = static_cast<u8 *>(std::malloc(entry.uncompressed_size ? entry.uncompressed_size : 1));
        if (!data) {
            if (!zip_quiet)
                std::printf("load_zipped_file(): Unable to allocate %d bytes of RAM\n", int(entry.uncompressed_size));
            zipfile_cache_close(zip);
            return -1;
        }
        int err = zipfile_read_entry(zip, &entry, data);
        if (err == ZIP_OK) {
            // Neither storing nor raw inflation checks the data. The bytes are handed over
            // anyway (file access reports their own CRC, so the ROM check sees the damage),
            // but the mismatch is logged.
            u32 crc = u32(crc32(0L, data, entry.uncompressed_size));
            if (crc != entry.crc)
                error_log_printf("Error in zipfile %s: CRC mismatch in %s (directory %08x, data %08x)\n",
                                 zip_path, entry.name.c_str(), entry.crc, crc);
        }
        if (err != ZIP_OK) {
            std::free(data);
            // After a failed read the archive leaves the cache, so the next attempt reads its
            // directory afresh.
            zipfile_cache_close(zip);
            return -1;
        }
        // The archive stays cached for the next member, but without holding a file open.
        zipfile_release_handle(zip);
        *buffer = data;
        *length = entry.uncompressed_size;
        return 0;
    }
    zipfile_release_handle(zip);
    return -1;
}

// `crc` goes both ways: on entry a checksum to fall back on, 0 for none, and on success the
// member's own. The whole directory is searched by name first, whereas load_zipped_file tests name
// and CRC entry by entry.
int zipfile_member_checksum(const char *zip_path, const char *member, u32 *length, u32 *crc) {
    ZipFile *zip = zipfile_cache_open(zip_path);
    if (!zip) return -1;
    ZipEntry *found = nullptr;
    while (ZipEntry *e = zipfile_next_entry(zip)) {
        if (zipfile_name_matches(e->name, member)) {
            found = e;
            break;
        }
    }
    if (!found) {
        zipfile_release_handle(zip);
        // Asking the cache again finds the same archive and rewinds its directory for the second
        // pass.
        zip = zipfile_cache_open(zip_path);
        if (!zip) return -1;
        if (*crc != 0) {
            while (ZipEntry *e = zipfile_next_entry(zip)) {
                if (e->crc == *crc) {
                    found = e;
                    break;
                }
            }
        }
    }
    // `found` points into the archive, not the file, and the walk stopped at the match, so it is
    // still valid after the handle is released.
    zipfile_release_handle(zip);
    if (!found) return -1;
    *length = found->uncompressed_size;
    *crc = found->crc;
    return 0;
}
