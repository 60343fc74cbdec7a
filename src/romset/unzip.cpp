// Zip reader.
#include "romset/unzip.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "oslayer/osdepend.h"
#include "oslayer/platform/fs.h"

// Reads zip archives: finds the end record, loads the central directory into memory, then steps
// through it and reads, measures or checksums members. zipfile_open must succeed first;
// zipfile_next_entry then works from memory, refilling the one ZipEntry and moving the one cursor
// that each ZipFile has. Member data goes through zip_check_member, which leaves the file
// positioned on the data, and then zip_read_member_data, which relies on that position. A two-slot
// cache keeps parsed directories between calls while file handles are released, and
// zipfile_seek_entry_data reopens the file when it needs it.
const char *const zip_text_filesystem = "Your filesystem seems to be corrupt, please check it";
const char *const zip_text_corrupt = "The zipfile seems to be corrupt, please check it";
const char *const zip_text_unsupported = "The format of this zipfile is not supported, please recompress it";

// Non-zero silences console messages; the error log is still written.
int zip_quiet = 0;

// These sizes cover the fixed part of each record; names, extra fields and comments of variable
// length come after it.
static const u32 ZIP_END_RECORD_SIZE = 22;
static const u32 ZIP_DIR_ENTRY_SIZE = 46;
static const u32 ZIP_LOCAL_HEADER_SIZE = 30;
// Piece size for compressed input, and also the stack buffer used when a stored member is
// measured.
static const u32 ZIP_INFLATE_CHUNK = 16384;
static const u32 ZIP_SCRATCH_SIZE = 65536;
// The end record is followed by at most a 65535-byte comment.
static const s64 ZIP_END_SEARCH_MAX = 65535 + ZIP_END_RECORD_SIZE;
static const u32 ZIP64_LOCATOR_SIZE = 20;
static const u32 ZIP64_END_RECORD_SIZE = 56;

// Signatures as read32 returns them: the file bytes 50 4b 05 06 read low byte first give
// 0x06054b50.
static const u32 SIGNATURE_END = 0x06054b50;
static const u32 SIGNATURE_DIRECTORY = 0x02014b50;
static const u32 SIGNATURE_LOCAL = 0x04034b50;
static const u32 SIGNATURE_ZIP64_END = 0x06064b50;
static const u32 SIGNATURE_ZIP64_LOCATOR = 0x07064b50;

// Version needed to extract: 2.0 for deflate, 4.5 for the zip64 records (written by tools that
// cannot know a member's size in advance, such as zip reading standard input).
static const u8 ZIP_VERSION_DEFLATE = 20;
static const u8 ZIP_VERSION_ZIP64 = 45;

// Slot 0 holds the archive used last and slot 1 the one before it, which is closed when a third
// comes in. The cache owns both objects, so a pointer taken from it dies with eviction,
// zipfile_cache_close or zipfile_cache_flush.
static ZipFile *zip_cache[2];

// Values are built byte by byte, low byte first, so neither the host's byte order nor the
// alignment of p matters. The caller must have checked that the bytes exist.
static u16 read16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
static u32 read32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
static u64 read64(const u8 *p) { return u64(read32(p)) | (u64(read32(p + 4)) << 32); }

// The two messages go to different readers: text is the general advice printed for the user,
// reason is the precise step that failed and goes to the log.
void zipfile_report_error(const char *reason, const char *text, const char *path) {
    if (!zip_quiet) std::printf("Error in zipfile %s\n%s\n", path, text);
    error_log_printf("Error in zipfile %s: %s\n", path, reason);
}

// Seeking beyond the end of a file can succeed, so callers compare offsets with the file length or
// check for a short read.
static bool seek_to(FILE *f, s64 offset, int whence = SEEK_SET) {
    return fseeko(f, off_t(offset), whence) == 0;
}

// Reads size bytes at offset: false when they are not all there.
static bool read_at(FILE *f, s64 offset, u8 *out, size_t size) {
    return offset >= 0 && seek_to(f, offset) && std::fread(out, 1, size, f) == size;
}

// Finds the end record: a window from the file's end that starts at 1024 bytes and doubles, up
// to the longest span an end record and its comment can take.
static bool zip_find_end_record(ZipFile *zip) {
    s64 window = 1024;
    // This also guarantees that every window holds at least 22 bytes, so the scan below starts at
    // an index of zero or more.
    if (zip->file_length < s64(ZIP_END_RECORD_SIZE)) return false;
    for (;;) {
        if (window > zip->file_length) window = zip->file_length;
        std::vector<u8> buffer;
        try {
            buffer.resize(size_t(window));
        } catch (const std::bad_alloc &) {
            return false;
        }
        // Each round reads the larger window afresh from its start. A 3000-byte file without an
        // end record is tried with 1024, 2048 and then 3000 bytes before the search gives up.
        if (!seek_to(zip->file, zip->file_length - window)) return false;
        if (std::fread(buffer.data(), 1, size_t(window), zip->file) != size_t(window)) return false;
        // The scan runs backwards from the last place where a whole record fits, so the signature
        // nearest the file's end wins.
        for (s64 i = window - ZIP_END_RECORD_SIZE; i >= 0; i--) {
            const u8 *p = buffer.data() + i;
            if (read32(p) == SIGNATURE_END) {
                // The copy runs from the signature to the end of the file. zipfile_open depends on
                // that: file length minus the size of end_record is the record's offset.
                zip->end_record.assign(buffer.begin() + i, buffer.end());
                return true;
            }
        }
        if (window >= zip->file_length || window >= ZIP_END_SEARCH_MAX) return false;
        window *= 2;
        if (window > ZIP_END_SEARCH_MAX) window = ZIP_END_SEARCH_MAX;
        if (window > zip->file_length) window = zip->file_length;
        error_log_printf("Retry reading of zip ecd for %d bytes\n", int(window));
    }
}

// What the zip64 records add to the end record.
enum { ZIP64_NONE, ZIP64_READ, ZIP64_DAMAGED, ZIP64_TOO_LARGE };

// Reads the zip64 locator just before the end record and the zip64 end record it points at, and
// takes the disk numbers, counts, directory size and offset from it.
static int zip_read_zip64_end(ZipFile *zip, s64 end_record_offset) {
    u8 locator[ZIP64_LOCATOR_SIZE];
    const s64 locator_offset = end_record_offset - ZIP64_LOCATOR_SIZE;
    // A missing locator is the normal case for a plain zip, so it counts as ZIP64_NONE and not as
    // damage.
    if (locator_offset < 0 || !read_at(zip->file, locator_offset, locator, sizeof locator) ||
        read32(locator) != SIGNATURE_ZIP64_LOCATOR)
        return ZIP64_NONE;
    const u64 record_offset = read64(locator + 8);
    const u32 disks = read32(locator + 16);
    u8 record[ZIP64_END_RECORD_SIZE];
    // The record must end before the locator starts. A record_offset close to the 64-bit limit can
    // wrap the sum to a small number, but as s64 it is then negative, and read_at refuses it.
    if (record_offset + ZIP64_END_RECORD_SIZE > u64(locator_offset) ||
        !read_at(zip->file, s64(record_offset), record, sizeof record) || read32(record) != SIGNATURE_ZIP64_END)
        return ZIP64_DAMAGED;
    const u32 disk = read32(record + 16), directory_disk = read32(record + 20);
    const u64 on_disk = read64(record + 24), total = read64(record + 32);
    const u64 size = read64(record + 40), offset = read64(record + 48);
    // ZipFile keeps 32-bit sizes and 16-bit counts, so larger values are refused before the casts
    // below could cut them. Nothing in zip has been changed yet, so on every return up to here the
    // end record's own values stand.
    if (size > 0xffffffffu || offset > 0xffffffffu || on_disk > 0xffff || total > 0xffff) return ZIP64_TOO_LARGE;
    // The cast can shorten a disk number, 0x10000 becoming 0. The disk > 0xffff test below catches
    // that by setting directory_disk to a different value; even 0xffff plus one wraps to 0 and
    // still differs.
    zip->disk_number = u16(disk);
    zip->directory_disk = u16(directory_disk);
    // More than one disk anywhere is a spanned archive, which the span check refuses.
    if (disks > 1 || disk != directory_disk || disk > 0xffff) zip->directory_disk = u16(zip->disk_number + 1);
    zip->entries_on_disk = u16(on_disk);
    zip->total_entries = u16(total);
    zip->directory_size = u32(size);
    zip->directory_offset = u32(offset);
    zip->zip64 = 1;
    return ZIP64_READ;
}

// Returns an archive with its directory loaded, its cursor at the first entry and its file handle
// open, or nullptr with everything released. The caller owns the result and ends it with
// zipfile_close, unless it is handed to the cache.
ZipFile *zipfile_open(const char *path) {
    ZipFile *zip = new (std::nothrow) ZipFile();
    if (!zip) return nullptr;
    try {
        zip->path = path;
    } catch (const std::bad_alloc &) {
        delete zip;
        return nullptr;
    }
    // Every failure after this point leaves through here, so the handle and the object are freed
    // together. A null reason means out of memory and is not reported.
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

    // This points into end_record, as zip->comment will too, so end_record must not be changed
    // while either is in use.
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
    // The comment has no terminator of its own; comment_length is its only bound.
    zip->comment = e + ZIP_END_RECORD_SIZE;

    // A field at its largest value says that the zip64 end record holds the real one.
    const s64 end_record_offset = zip->file_length - s64(zip->end_record.size());
    // This has to be worked out before zip_read_zip64_end, which overwrites the same fields.
    const bool needs_zip64 = zip->disk_number == 0xffff || zip->directory_disk == 0xffff ||
                             zip->entries_on_disk == 0xffff || zip->total_entries == 0xffff ||
                             zip->directory_size == 0xffffffffu || zip->directory_offset == 0xffffffffu;
    // The zip64 records are looked for even when no field asks for them, but damage there is fatal
    // only if one does. Without a locator the plain values stand, so an ordinary archive of
    // exactly 65535 entries still opens.
    switch (zip_read_zip64_end(zip, end_record_offset)) {
    case ZIP64_TOO_LARGE:
        return fail("Zip64 directory too large", zip_text_unsupported);
    case ZIP64_DAMAGED:
        if (needs_zip64) return fail("Reading zip64 end of central directory", zip_text_corrupt);
        break;
    default:
        break;
    }

    // An archive without entries is refused here as well, under the same message.
    if (zip->disk_number != zip->directory_disk || zip->entries_on_disk != zip->total_entries ||
        zip->total_entries == 0)
        return fail("Cannot span disks", zip_text_unsupported);

    // The directory must lie inside the file, before the end record.
    if (s64(zip->directory_offset) + s64(zip->directory_size) > end_record_offset)
        return fail("Seeking to central directory", zip_text_corrupt);
    if (!seek_to(zip->file, zip->directory_offset)) return fail("Seeking to central directory", zip_text_corrupt);
    // The bounds test above has limited directory_size to the length of the file, so a wildly
    // wrong size fails before memory is asked for.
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

// Takes the sizes, offset and disk that an entry marks as held by its zip64 extra field
// (header 0x0001) from that field; a value beyond 32 bits marks the member as too large.
static void zip_apply_zip64_extra(ZipEntry *en, const u8 *extra, u32 length) {
    // The extra field is a chain of blocks, each a 2-byte id, a 2-byte size and that many bytes.
    // Blocks with another id are skipped, and the walk ends at the first block that claims more
    // bytes than are left.
    while (length >= 4) {
        const u16 id = read16(extra), size = read16(extra + 2);
        // The loop condition keeps length at 4 or more, so this subtraction cannot wrap.
        if (u32(size) > length - 4) return;
        if (id == 0x0001) {
            const u8 *q = extra + 4;
            u32 left = size;
            // Only fields set to 0xffffffff have a value in the block, so q moves on only for
            // those. If just the offset is marked, the first 8 bytes are the offset. When bytes
            // run out or the value is too big, the field keeps 0xffffffff.
            auto take64 = [&](u32 *field) {
                if (*field != 0xffffffffu) return;
                if (left < 8) return;
                const u64 v = read64(q);
                q += 8;
                left -= 8;
                if (v > 0xffffffffu) en->too_large = 1;
                else *field = u32(v);
            };
            // The order of these calls is the order of the values in the block; swapping them
            // would give fields each other's numbers.
            take64(&en->uncompressed_size);
            take64(&en->compressed_size);
            take64(&en->local_header_offset);
            if (en->disk_start == 0xffff && left >= 4) {
                const u32 disk = read32(q);
                // Capping at 0xfffe stops a large disk number from being cut to a plausible one:
                // 0x10000 would otherwise turn into 0 and could pass as the first disk.
                en->disk_start = disk > 0xfffe ? u16(0xfffe) : u16(disk);
            }
            return;
        }
        extra += 4 + size;
        length -= 4 + u32(size);
    }
}

// Returns the entry at the cursor and moves past it, or nullptr at the end or on damage. The
// result points at zip->entry, so the next call overwrites it; copy what must last.
ZipEntry *zipfile_next_entry(ZipFile *zip) {
    u32 size = u32(zip->directory.size());
    u32 cursor = zip->directory_cursor;
    if (cursor >= size) return nullptr;
    // Bounds first: the fixed part, then the name, then what follows.
    if (size - cursor < ZIP_DIR_ENTRY_SIZE) {
        zipfile_report_error("Invalid directory entry length", zip_text_corrupt, zip->path.c_str());
        // Moving the cursor to the end makes later calls return nullptr quietly, so damage is
        // reported once per walk and a caller's loop ends.
        zip->directory_cursor = size;
        return nullptr;
    }
    const u8 *p = zip->directory.data() + cursor;
    if (read32(p) != SIGNATURE_DIRECTORY) {
        zipfile_report_error("Invalid signature in directory", zip_text_corrupt, zip->path.c_str());
        zip->directory_cursor = size;
        return nullptr;
    }
    u16 name_length = read16(p + 28);
    // The sum is made in 64 bits so that it cannot wrap. A name must lie wholly in the directory,
    // whereas an extra field or comment that runs over is tolerated below.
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
    en.name.assign(reinterpret_cast<const char *>(p + ZIP_DIR_ENTRY_SIZE), name_length);
    // The entry object is reused, so a mark left by the previous member has to be cleared before
    // the extra field is applied.
    en.too_large = 0;
    // The extra field is read as far as the directory holds it.
    const u32 extra_at = cursor + ZIP_DIR_ENTRY_SIZE + name_length;
    // With 10 bytes left and a stated length of 30, only 10 are parsed. en.extra_length keeps the
    // 30, which the step to the next entry uses.
    const u32 extra_length = en.extra_length < size - extra_at ? en.extra_length : size - extra_at;
    zip_apply_zip64_extra(&en, zip->directory.data() + extra_at, extra_length);
    u64 next = u64(cursor) + ZIP_DIR_ENTRY_SIZE + name_length + en.extra_length + en.comment_length;
    // A step beyond the directory is held at its end, which the next call reads as no more
    // entries.
    zip->directory_cursor = next > size ? size : u32(next);
    return &en;
}

// Accepts nullptr, and a ZipFile whose handle is already released. Use zipfile_cache_close for an
// archive in the cache, or its slot would keep a dead pointer.
void zipfile_close(ZipFile *zip) {
    if (!zip) return;
    if (zip->file) std::fclose(zip->file);
    delete zip;
}

// Gives up the handle but keeps the directory, cursor and current entry, so listing goes on from
// memory and the next data read reopens the path. Returns the result of fclose, or 0 if nothing
// was open.
int zipfile_release_handle(ZipFile *zip) {
    int result = 0;
    if (zip->file) {
        result = std::fclose(zip->file);
        zip->file = nullptr;
    }
    return result;
}

void zipfile_restart_directory(ZipFile *zip) { zip->directory_cursor = 0; }

// Leaves the file positioned on the first byte of the member's compressed data and returns 0, or
// returns -1. It reopens a released handle by path; the bounds still use the length measured by
// zipfile_open.
int zipfile_seek_entry_data(ZipFile *zip, const ZipEntry *entry) {
    if (!zip->file) {
        zip->file = fs_fopen(zip->path, "rb");
        if (!zip->file) return -1;
    }
    const char *path = zip->path.c_str();
    if (s64(entry->local_header_offset) + ZIP_LOCAL_HEADER_SIZE > zip->file_length ||
        !seek_to(zip->file, entry->local_header_offset)) {
        zipfile_report_error("Seeking to header", zip_text_corrupt, path);
        return -1;
    }
    u8 header[ZIP_LOCAL_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, zip->file) != sizeof header) {
        zipfile_report_error("Reading header", zip_text_corrupt, path);
        return -1;
    }
    if (read32(header) != SIGNATURE_LOCAL) {
        zipfile_report_error("Invalid signature in local header", zip_text_corrupt, path);
        return -1;
    }
    // The local header must name the member the directory entry names, or the directory
    // points at another member's bytes.
    const u16 name_length = read16(header + 26);
    std::string name(name_length, '\0');
    // Lengths are compared first, so the name is read only when it can match. The comparison is
    // exact, including case, unlike the lookup in zipfile_name_matches.
    if (name_length != entry->name.size() ||
        (name_length && std::fread(&name[0], 1, name_length, zip->file) != name_length) || name != entry->name) {
        zipfile_report_error("Local header name differs from directory", zip_text_corrupt, path);
        return -1;
    }
    // The extra length comes from the local header, since it may differ from the one in the
    // directory; using the directory's could land beside the data.
    s64 data = s64(entry->local_header_offset) + ZIP_LOCAL_HEADER_SIZE + name_length + read16(header + 28);
    if (data + s64(entry->compressed_size) > zip->file_length || !seek_to(zip->file, data)) {
        zipfile_report_error("Seeking to compressed data", zip_text_corrupt, path);
        return -1;
    }
    return 0;
}

// Inflates raw deflate data from the file. With out, the output goes there: out_size equal to
// the uncompressed size reads the whole member (and checks that it ends there), a smaller
// out_size stops once it is full. Without out, the output passes through a small buffer and
// only its CRC-32 is kept in *crc; it may not grow beyond the uncompressed size. 0, or -1
// after a log line.
static int inflate_stream(FILE *file, u32 compressed_size, u32 uncompressed_size, u8 *out, u32 out_size, u32 *crc) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits select raw deflate, without zlib header or trailer. Zlib therefore
    // verifies no checksum, which is why the CRC is computed separately.
    int err = inflateInit2(&stream, -MAX_WBITS);
    if (err != Z_OK) {
        error_log_printf("inflateInit error: %d\n", err);
        return -1;
    }
    // One block holds the input piece, one spare byte for the dummy and, when there is no out, the
    // scratch output, so a single free releases it all.
    u8 *in = static_cast<u8 *>(std::malloc(ZIP_INFLATE_CHUNK + 1 + (out ? 0 : ZIP_SCRATCH_SIZE)));
    if (!in) {
        inflateEnd(&stream);
        return -1;
    }
    u8 *scratch = in + ZIP_INFLATE_CHUNK + 1;
    const bool partial = out && out_size < uncompressed_size;
    u32 sum = u32(crc32(0L, Z_NULL, 0));
    // Kept in 64 bits so that a stream running past a size near the 32-bit limit is still seen as
    // too long.
    u64 produced = 0;
    u32 remaining = compressed_size;
    int result = -1;
    bool finished = false;
    // Input comes in pieces: 40000 compressed bytes are read as 16384, 16384 and 7232. With a
    // compressed size of 0 the loop is skipped and the call fails, even for an empty member.
    while (!finished && remaining > 0) {
        u32 want = remaining < ZIP_INFLATE_CHUNK ? remaining : ZIP_INFLATE_CHUNK;
        if (std::fread(in, 1, want, file) != want) {
            error_log_printf("inflate error: %s\n", "compressed data cut short");
            finished = true;
            break;
        }
        remaining -= want;
        stream.next_in = in;
        // The last piece gets one more (dummy) byte, which some deflate streams need.
        stream.avail_in = want + (remaining == 0 ? 1 : 0);
        if (remaining == 0) in[want] = 0;
        for (;;) {
            u8 *target = out ? out + produced : scratch;
            // inflate writes no more than avail_out, so produced cannot pass out_size. Once out is
            // full, room is 0, yet another turn is still needed for inflate to reach the end of
            // the stream.
            const u32 room = out ? u32(out_size - produced) : ZIP_SCRATCH_SIZE;
            stream.next_out = target;
            stream.avail_out = room;
            err = inflate(&stream, Z_NO_FLUSH);
            const u32 got = room - stream.avail_out;
            if (!out) sum = u32(crc32(sum, target, got));
            produced += got;
            // This can happen only with the scratch buffer, because room already limits what goes
            // to out.
            if (produced > uncompressed_size) {
                error_log_printf("zip size mismatch. more than %u bytes\n", uncompressed_size);
                finished = true;
                break;
            }
            // Tested before the end and error cases: once the wanted bytes are there, the rest of
            // the stream is neither read nor judged.
            if (partial && produced == out_size) {
                result = 0;
                finished = true;
                break;
            }
            if (err == Z_STREAM_END) {
                // The stream has to end in the last piece with exactly the stated size. Unread
                // input in that piece is not counted, since the dummy byte may be left over.
                if (produced == uncompressed_size && remaining == 0)
                    result = 0;
                else
                    error_log_printf("zip size mismatch. %i\n", int(remaining));
                finished = true;
                break;
            }
            // Z_BUF_ERROR means no progress was possible, which is harmless when input ran out
            // just as the output filled up. With input left over it falls through to the error
            // below, as when a stream holds more than out can take.
            if (err == Z_BUF_ERROR && stream.avail_in == 0) break;   // wants more input
            if (err != Z_OK) {
                error_log_printf("inflate error: %d\n", err);
                finished = true;
                break;
            }
            // A full output buffer may mean that inflate still holds data, so the loop leaves only
            // when there was room to spare; otherwise pending bytes would be missed.
            if (stream.avail_in == 0 && stream.avail_out != 0) break;   // all input used, nothing pending
        }
    }
    // Reached without finished when all the input was used and the stream had not ended. The other
    // failures set finished, so they are not logged twice.
    if (!finished) error_log_printf("inflate error: compressed size too small\n");
    err = inflateEnd(&stream);
    std::free(in);
    if (err != Z_OK) {
        error_log_printf("inflateEnd error: %d\n", err);
        return -1;
    }
    // *crc is written only on success, so a failed call leaves the caller's value alone.
    if (result == 0 && crc) *crc = sum;
    return result;
}

// Inflates a whole member from the file's current position, which the caller must have set. out
// needs room for uncompressed_size bytes.
int zipfile_inflate(FILE *file, u32 compressed_size, u8 *out, u32 uncompressed_size) {
    return inflate_stream(file, compressed_size, uncompressed_size, out, uncompressed_size, nullptr);
}

// Everything that can be known about a member before its data is read: its method and the
// versions it needs, sizes that the archive can hold, and its local header. Ends with the file
// positioned on the data. The codes of zipfile_read_entry.
static int zip_check_member(ZipFile *zip, const ZipEntry *entry) {
    const char *path = zip->path.c_str();
    if (entry->too_large) {
        zipfile_report_error("Zip64 member too large", zip_text_unsupported, path);
        return ZIP_UNSUPPORTED;
    }
    // For stored members equal sizes are the only test here; version, system and disk are checked
    // for deflate alone.
    if (entry->compression_method == 0) {
        if (entry->compressed_size != entry->uncompressed_size) {
            zipfile_report_error("Wrong uncompressed size in store compression", zip_text_corrupt, path);
            return ZIP_DAMAGED;
        }
    } else if (entry->compression_method == 8) {
        // Versions up to 20 and exactly 45 pass, so 21 and 46 are both refused.
        if (entry->version_needed > ZIP_VERSION_DEFLATE && entry->version_needed != ZIP_VERSION_ZIP64) {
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
        // Even a deflate stream cannot expand beyond about 1032 to 1.
        if (u64(entry->uncompressed_size) > u64(entry->compressed_size) * 1032 + 1024) {
            // For 10 compressed bytes the limit is 10 * 1032 + 1024 = 11344, so a stated size of
            // 11345 ends here, before load_zipped_file would allocate it.
            zipfile_report_error("Wrong uncompressed size", zip_text_corrupt, path);
            return ZIP_DAMAGED;
        }
    } else {
        zipfile_report_error("Compression method unsupported", zip_text_unsupported, path);
        return ZIP_UNSUPPORTED;
    }
    // This comes last because nothing may move the file between here and the read. A local header
    // that does not fit the directory also counts as ZIP_READ_ERROR.
    return zipfile_seek_entry_data(zip, entry) == 0 ? ZIP_OK : ZIP_READ_ERROR;
}

// Reads the data of a checked member: into out (out_size bytes, at most the uncompressed size)
// or, without out, through a small buffer into *crc.
static int zip_read_member_data(ZipFile *zip, const ZipEntry *entry, u8 *out, u32 out_size, u32 *crc) {
    const char *path = zip->path.c_str();
    if (entry->compression_method == 0) {
        if (out) {
            if (out_size && std::fread(out, 1, out_size, zip->file) != out_size) {
                zipfile_report_error("Reading compressed data", zip_text_corrupt, path);
                return ZIP_READ_ERROR;
            }
            return ZIP_OK;
        }
        u8 buffer[ZIP_INFLATE_CHUNK];
        // Without out, crc must not be null, because this path stores the sum without testing the
        // pointer.
        u32 sum = u32(crc32(0L, Z_NULL, 0));
        for (u32 left = entry->compressed_size; left > 0;) {
            const u32 n = left < sizeof buffer ? left : u32(sizeof buffer);
            if (std::fread(buffer, 1, n, zip->file) != n) {
                zipfile_report_error("Reading compressed data", zip_text_corrupt, path);
                return ZIP_READ_ERROR;
            }
            sum = u32(crc32(sum, buffer, n));
            left -= n;
        }
        *crc = sum;
        return ZIP_OK;
    }
    // Every failure of the inflater gives ZIP_DAMAGED, including compressed data that the file
    // cuts short.
    if (inflate_stream(zip->file, entry->compressed_size, entry->uncompressed_size, out, out_size, crc) != 0) {
        zipfile_report_error("Inflating compressed data", zip_text_corrupt, path);
        return ZIP_DAMAGED;
    }
    return ZIP_OK;
}

// buffer must hold uncompressed_size bytes and must not be null, since a null out means measuring
// and no crc is passed here. The data is not compared with the directory's CRC.
int zipfile_read_entry(ZipFile *zip, const ZipEntry *entry, u8 *buffer) {
    int err = zip_check_member(zip, entry);
    return err != ZIP_OK ? err : zip_read_member_data(zip, entry, buffer, entry->uncompressed_size, nullptr);
}

int zipfile_read_entry_prefix(ZipFile *zip, const ZipEntry *entry, u8 *buffer, u32 count) {
    if (count > entry->uncompressed_size) count = entry->uncompressed_size;
    int err = zip_check_member(zip, entry);
    // A count of 0 still checks the member but reads nothing, so buffer is not touched.
    if (err != ZIP_OK || count == 0) return err;
    return zip_read_member_data(zip, entry, buffer, count, nullptr);
}

// Reads the whole member without keeping it. Success shows that it yields exactly its stated size,
// and *crc is the CRC-32 of the actual bytes, not the directory's value.
int zipfile_measure_entry(ZipFile *zip, const ZipEntry *entry, u32 *crc) {
    int err = zip_check_member(zip, entry);
    return err != ZIP_OK ? err : zip_read_member_data(zip, entry, nullptr, 0, crc);
}

// Copies the compressed bytes as they stand in the archive. It skips zip_check_member, so members
// with an unsupported method can be fetched too; buffer needs compressed_size bytes.
int zipfile_read_raw(ZipFile *zip, const ZipEntry *entry, u8 *buffer) {
    if (zipfile_seek_entry_data(zip, entry) != 0) return -1;
    if (entry->compressed_size &&
        std::fread(buffer, 1, entry->compressed_size, zip->file) != entry->compressed_size) {
        zipfile_report_error("Reading compressed data", zip_text_corrupt, zip->path.c_str());
        return -1;
    }
    return 0;
}

// Returns a cached or newly opened archive with its cursor at the start; the cache keeps
// ownership. Paths must match as exact strings. Opening A, B, A, C closes B, because the second
// use of A moved it back to slot 0.
ZipFile *zipfile_cache_open(const char *path) {
    for (int i = 0; i < 2; i++) {
        ZipFile *z = zip_cache[i];
        if (z && z->path == path) {
            // A hit also rewinds a walk already under way on the same archive, since both share
            // one ZipFile.
            z->directory_cursor = 0;
            if (i == 1) {
                zip_cache[1] = zip_cache[0];
                zip_cache[0] = z;
            }
            return z;
        }
    }
    // The new archive is opened before the old one is dropped, so a failed open leaves the cache
    // as it was.
    ZipFile *z = zipfile_open(path);
    if (!z) return nullptr;
    zipfile_close(zip_cache[1]);
    zip_cache[1] = zip_cache[0];
    zip_cache[0] = z;
    return z;
}

// Takes the archive out of its slot before freeing it, so the cache holds no dead pointer. An
// archive that is not cached is simply closed.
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

// Lends the pointer without changing the order of the slots or the cursor; an empty slot or
// another number gives nullptr.
ZipFile *zipfile_cache_slot(int slot) { return (slot == 0 || slot == 1) ? zip_cache[slot] : nullptr; }

// The member's folders are ignored: "set/a.bin" is compared as "a.bin", so members with equal
// names in different folders all match.
bool zipfile_name_matches(const std::string &member, const char *name) {
    size_t slash = member.rfind('/');
    std::string base = slash == std::string::npos ? member : member.substr(slash + 1);
    return fs_equal_nocase(base, name);
}

// Lets a member be asked for by its CRC, written as eight lowercase hex digits: 0x1a2b matches
// "00001a2b". The comparison is case-sensitive, and a CRC of 0 matches nothing.
static bool crc_name_matches(const ZipEntry *e, const char *name) {
    if (e->crc == 0) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", e->crc);
    return std::strcmp(text, name) == 0;
}

// The first entry in directory order that fits by name or by CRC wins, so an earlier CRC match
// beats a later name match. The result is zip->entry and lasts until the next step.
ZipEntry *zipfile_find_member(ZipFile *zip, const char *member) {
    zip->directory_cursor = 0;
    while (ZipEntry *e = zipfile_next_entry(zip))
        if (zipfile_name_matches(e->name, member) || crc_name_matches(e, member)) return e;
    return nullptr;
}

int zipfile_open_member(const char *zip_path, const char *member, ZipEntry *entry, u32 *crc) {
    ZipFile *zip = zipfile_cache_open(zip_path);
    if (!zip) return -1;
    ZipEntry *found = zipfile_find_member(zip, member);
    if (!found) {
        zipfile_release_handle(zip);
        return -1;
    }
    *entry = *found;
    // The copy made above lets the caller keep the entry after the cursor moves or the archive
    // leaves the cache.
    u32 sum = 0;
    if (zipfile_measure_entry(zip, entry, &sum) != ZIP_OK) {
        zipfile_cache_close(zip);   // a damaged archive leaves the cache
        return -1;
    }
    // Only the handle goes; the parsed directory stays cached for the load that usually follows.
    zipfile_release_handle(zip);
    // Neither storing nor raw inflation checks the data. Its callers see the CRC of the bytes
    // themselves; the mismatch is logged here.
    if (sum != entry->crc)
        error_log_printf("Error in zipfile %s: CRC mismatch in %s (directory %08x, data %08x)\n", zip_path,
                         entry->name.c_str(), entry->crc, sum);
    *crc = sum;
    return 0;
}

// entry should come from zipfile_open_member on the same path. buffer needs count bytes, or the
// uncompressed size if that is smaller. A failed read drops the archive from the cache.
int zipfile_load_prefix(const char *zip_path, const ZipEntry *entry, u8 *buffer, u32 count) {
    ZipFile *zip = zipfile_cache_open(zip_path);
    if (!zip) return -1;
    if (zipfile_read_entry_prefix(zip, entry, buffer, count) != ZIP_OK) {
        zipfile_cache_close(zip);
        return -1;
    }
    zipfile_release_handle(zip);
    return 0;
}

// On success the caller owns *buffer and releases it with free; on failure *buffer and *length are
// left unchanged.
int load_zipped_file(const char *zip_path, const char *member, u8 **buffer, u32 *length) {
    ZipEntry entry;
    u32 crc = 0;
    // The member is checked and measured first, so nothing is allocated for a member that
    // cannot be read or that inflates to less than its directory says.
    if (zipfile_open_member(zip_path, member, &entry, &crc) != 0) return -1;
    // An empty member still gets one byte, because malloc(0) may return null and would look like a
    // failure.
    u8 *data = static_cast<u8 *>(std::malloc(entry.uncompressed_size ? entry.uncompressed_size : 1));
    if (!data) {
        if (!zip_quiet)
            std::printf("load_zipped_file(): Unable to allocate %u bytes of RAM\n", entry.uncompressed_size);
        if (ZipFile *zip = zipfile_cache_open(zip_path)) zipfile_cache_close(zip);
        return -1;
    }
    // The member is inflated a second time, now into memory. Asking for the full size keeps the
    // check that the stream ends there.
    if (zipfile_load_prefix(zip_path, &entry, data, entry.uncompressed_size) != 0) {
        std::free(data);
        return -1;
    }
    *buffer = data;
    *length = entry.uncompressed_size;
    return 0;
}

// Answers from the directory alone, without reading the member's data. *crc works both ways: a
// non-zero value on entry is the fallback search key, and on success it receives the directory's
// CRC.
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
        // Opening through the cache again puts the cursor back at the start, which the second walk
        // needs because the first one ran to the end.
        zip = zipfile_cache_open(zip_path);
        if (!zip) return -1;
        // The CRC is tried only after no name matched in the whole directory; 0 means that the
        // caller has none to offer.
        if (*crc != 0) {
            while (ZipEntry *e = zipfile_next_entry(zip)) {
                if (e->crc == *crc) {
                    found = e;
                    break;
                }
            }
        }
    }
    // found points into zip, which stays in the cache; only its file handle is closed, so the
    // entry can still be read below.
    zipfile_release_handle(zip);
    if (!found) return -1;
    if (found->too_large) {
        zipfile_report_error("Zip64 member too large", zip_text_unsupported, zip_path);
        return -1;
    }
    *length = found->uncompressed_size;
    *crc = found->crc;
    return 0;
}
