// Zip reader: single-disk archives with stored or deflated members (inflated by zlib), zip64
// records included where their sizes fit 32 bits.
//
// The two archives used last stay cached with their central directories in memory, so the
// files of one ROM set, and of a clone and its parent, cost one directory read per archive.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/types.h"

// One decoded central-directory entry.
struct ZipEntry {
    u32 signature;
    u8 version_made_by;
    u8 host_system;
    u8 version_needed;
    u8 system_needed;          // high byte of the version-needed word
    u16 flags;
    u16 compression_method;    // 0 stored, 8 deflated
    u16 mod_time;
    u16 mod_date;
    u32 crc;                   // CRC-32 of the uncompressed data, as the directory says
    u32 compressed_size;
    u32 uncompressed_size;
    u16 name_length;
    u16 extra_length;
    u16 comment_length;
    u16 disk_start;
    u16 internal_attributes;
    u32 external_attributes;
    u32 local_header_offset;
    std::string name;          // the member's name as stored (folders included)
    u8 too_large;              // a zip64 size or offset beyond 32 bits: the member is not supported
};

// One open archive.
struct ZipFile {
    std::string path;          // the archive's path; the cache key
    FILE *file;                // null while released between reads
    s64 file_length;
    std::vector<u8> end_record;  // end record and comment, from its signature to the end
    std::vector<u8> directory;   // the whole central directory
    u32 directory_cursor;        // offset of the next entry to decode
    ZipEntry entry;              // the entry decoded last
    // end-record fields
    u32 end_signature;
    u16 disk_number;
    u16 directory_disk;
    u16 entries_on_disk;
    u16 total_entries;
    u32 directory_size;
    u32 directory_offset;
    u16 comment_length;
    const u8 *comment;         // points into end_record
    u8 zip64;                  // the counts, sizes and offset came from the zip64 end record
};

// Results of zipfile_read_entry.
enum {
    ZIP_OK = 0,
    ZIP_READ_ERROR = -1,
    ZIP_UNSUPPORTED = -2,
    ZIP_DAMAGED = -3,
};

// Console texts of the error reports.
extern const char *const zip_text_filesystem;   // "Your filesystem seems to be corrupt, ..."
extern const char *const zip_text_corrupt;      // "The zipfile seems to be corrupt, ..."
extern const char *const zip_text_unsupported;  // "The format of this zipfile is not supported, ..."

// Suppresses the console lines of the reader (the log lines stay). Nothing sets it.
extern int zip_quiet;

// 0 with a malloc'd buffer (the caller frees it) holding the uncompressed member and its
// length; -1 otherwise. The member is matched by its name after the last "/" ignoring case,
// or by its directory CRC written "%08x". Nothing is allocated before the member is known to
// be readable and to inflate to its directory size. A member whose inflated bytes do not have
// the directory's CRC-32 is still handed over (with a log line); its caller checks the CRC of
// the bytes themselves.
int load_zipped_file(const char *zip_path, const char *member, u8 **buffer, u32 *length);

// Finds a member as load_zipped_file does and checks that it can be read, without keeping its
// bytes: 0 with a copy of its directory entry and the CRC-32 of its uncompressed bytes (its
// length is the entry's uncompressed size, which the data was found to have), -1 otherwise
// (reported). A CRC that differs from the directory's is logged, not refused.
int zipfile_open_member(const char *zip_path, const char *member, ZipEntry *entry, u32 *crc);
// Reads the first count bytes (at most the uncompressed size) of a member found by
// zipfile_open_member into buffer: 0, or -1 (reported).
int zipfile_load_prefix(const char *zip_path, const ZipEntry *entry, u8 *buffer, u32 count);

// 0 with the member's uncompressed length and directory CRC-32, -1 when not found. A nonzero
// crc passed in lets the member be found by CRC when no name matches. Nothing is inflated.
int zipfile_member_checksum(const char *zip_path, const char *member, u32 *length, u32 *crc);

ZipFile *zipfile_open(const char *path);
ZipEntry *zipfile_next_entry(ZipFile *zip);
void zipfile_close(ZipFile *zip);
// 0 success, -1 read or seek error, -2 unsupported member, -3 damaged data. The buffer holds
// the entry's uncompressed size.
int zipfile_read_entry(ZipFile *zip, const ZipEntry *entry, u8 *buffer);
// The same codes; the buffer holds count bytes (at most the uncompressed size), which receive
// the member's first bytes.
int zipfile_read_entry_prefix(ZipFile *zip, const ZipEntry *entry, u8 *buffer, u32 count);
// The same codes; streams the whole member through a small buffer and gives the CRC-32 of its
// bytes, which are not kept. Success means the data has the entry's uncompressed size.
int zipfile_measure_entry(ZipFile *zip, const ZipEntry *entry, u32 *crc);
// Checks the local header (signature and name) and positions the file on the member's data.
int zipfile_seek_entry_data(ZipFile *zip, const ZipEntry *entry);
int zipfile_inflate(FILE *file, u32 compressed_size, u8 *out, u32 uncompressed_size);
// The first entry matching a member name (or its CRC name), from the start of the directory;
// null when none does.
ZipEntry *zipfile_find_member(ZipFile *zip, const char *member);
ZipFile *zipfile_cache_open(const char *path);
void zipfile_cache_close(ZipFile *zip);
int zipfile_read_raw(ZipFile *zip, const ZipEntry *entry, u8 *buffer);
int zipfile_release_handle(ZipFile *zip);
void zipfile_restart_directory(ZipFile *zip);
void zipfile_cache_flush();
void zipfile_report_error(const char *reason, const char *text, const char *path);

// True when the member name (after its last "/") equals name ignoring case.
bool zipfile_name_matches(const std::string &member, const char *name);
// The cached archive in slot 0 or 1, or null (for tests and diagnostics).
ZipFile *zipfile_cache_slot(int slot);
