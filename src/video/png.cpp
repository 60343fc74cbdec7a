/*
 * Reads PNG images into memory and saves screen bitmaps as PNG, using zlib for the compressed
 * data. A PngInfo carries the work from step to step: png_parse_file gathers the chunks, then has
 * them inflated and unfiltered, and these two steps free the buffer they have used up. Saving runs
 * the other way, from pixels through filter bytes and compression to png_put_file, and
 * png_save_bitmap frees the buffers at its end. The steps depend on the size, bit depth and row
 * length being set beforehand. A separate, lighter pass looks for a screen position in a text
 * chunk and does not decode the pixels.
 */
#include "video/png.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/fronthlp.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"
#include "oslayer/screen.h"

namespace {

const u8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The four type letters as one big-endian number, so the result of get_u32 compares directly: I,
// H, D, R are 0x49, 0x48, 0x44, 0x52.
constexpr u32 CHUNK_IHDR = 0x49484452;
constexpr u32 CHUNK_PLTE = 0x504C5445;
constexpr u32 CHUNK_IDAT = 0x49444154;
constexpr u32 CHUNK_IEND = 0x49454E44;
constexpr u32 CHUNK_tRNS = 0x74524E53;
constexpr u32 CHUNK_gAMA = 0x67414D41;
constexpr u32 CHUNK_tEXt = 0x74455874;
constexpr u32 CHUNK_tIME = 0x74494D45;
constexpr u32 CHUNK_pHYs = 0x70485973;

// PNG's own limit on a chunk length and on the image's width and height.
constexpr u32 PNG_MAX_LENGTH = 0x7FFFFFFF;
// The largest image buffer this reader builds (filtered or unpacked).
constexpr u64 PNG_MAX_IMAGE_BYTES = 0x7FFFFFFF;
// Deflate cannot expand a stream by more than about 1032 times; an image that would need more
// than that from its data cannot be inflated whole, so it is refused before it is allocated.
constexpr u64 DEFLATE_MAX_RATIO = 1032;
// Chunk data is read in pieces of at most this many bytes, so a length that lies about the
// file costs only what the file holds.
constexpr u32 READ_PIECE = 1 << 20;

u32 get_u32(const u8 *p)
{
    // The casts come before the shifts because a byte promotes to int, where 0x80 << 24 would run
    // into the sign bit.
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

void put_u32(u8 *p, u32 v)
{
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}

bool read_exact(FakeFileHandle *file, void *buffer, u32 length)
{
    return osd_file_read(file, buffer, (int)length) == (int)length;
}

int samples_per_pixel(int color_type)
{
    switch (color_type) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// The bit depths PNG allows for each colour type.
bool valid_format(int color_type, int bit_depth)
{
    switch (color_type) {
    case 0: return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 || bit_depth == 16;
    case 3: return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8;
    case 2: case 4: case 6: return bit_depth == 8 || bit_depth == 16;
    default: return false;
    }
}

// bytes_per_pixel and row_bytes from the header; false when the image is too large to hold.
bool compute_layout(PngInfo *info)
{
    const u64 bits = (u64)info->bit_depth * (u64)samples_per_pixel(info->color_type);
    // Unfiltering looks back whole bytes, so pixels smaller than a byte count as one.
    info->bytes_per_pixel = static_cast<u8>(bits / 8 ? bits / 8 : 1);
    // Rows end on a byte boundary: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const u64 row_bytes = ((u64)info->width * bits + 7) / 8;
    // The second test covers unpacking to a byte per pixel: 65536 x 65536 at 1 bit needs about 512
    // MB with its filter bytes, but 4 GB unpacked.
    if ((row_bytes + 1) * info->height > PNG_MAX_IMAGE_BYTES ||
        (u64)info->width * info->height > PNG_MAX_IMAGE_BYTES) {
        error_log_printf("PNG image too large: %u x %u\n", info->width, info->height);
        return false;
    }
    info->row_bytes = static_cast<u32>(row_bytes);
    return true;
}

// Takes the pointer by reference and clears it, so releasing twice, or cleaning up after a step
// has already let go, does no harm.
template <typename T>
void release(T *&p)
{
    std::free(p);
    p = nullptr;
}

// One chunk as read: its type (as text and as a number) and its data, followed by a zero byte.
struct Chunk {
    char type_text[5];
    u32 type;
    u32 length;
    u8 *data;   // malloc'd; null when the length is 0
};

// Reads the chunk's data in pieces; null when the file ends first or memory runs out.
u8 *read_chunk_data(FakeFileHandle *file, u32 length)
{
    u8 *data = nullptr;
    u32 have = 0;
    while (have < length) {
        // A 2500000-byte chunk is read as 1048576, 1048576 and 402848 bytes, and the buffer grows
        // only once the piece before has arrived.
        const u32 piece = length - have < READ_PIECE ? length - have : READ_PIECE;
        const bool last = have + piece == length;
        // A failed realloc leaves the old block alive, so the result goes to its own variable and
        // data can still be freed. The last piece gets one byte more for the closing zero.
        u8 *grown = static_cast<u8 *>(std::realloc(data, (size_t)have + piece + (last ? 1 : 0)));
        if (!grown) {
            error_log_printf("Out of memory\n");
            std::free(data);
            return nullptr;
        }
        data = grown;
        if (!read_exact(file, data + have, piece)) {
            error_log_printf("Unexpected EOF in PNG file\n");
            std::free(data);
            return nullptr;
        }
        have += piece;
    }
    // read_chunk calls this just for non-zero lengths, so the loop has run and data is not null.
    // The zero lets the text of a tEXt chunk be used as a C string.
    data[length] = 0;
    return data;
}

// Reads length, type, data and CRC of the next chunk and checks the CRC; false on any failure
// (logged), with nothing left allocated.
bool read_chunk(FakeFileHandle *file, Chunk *chunk)
{
    u8 head[4];
    chunk->data = nullptr;
    if (!read_exact(file, head, 4)) {
        error_log_printf("Unexpected EOF in PNG\n");
        return false;
    }
    chunk->length = get_u32(head);
    if (!read_exact(file, head, 4)) {
        error_log_printf("Unexpected EOF in PNG file\n");
        return false;
    }
    std::memcpy(chunk->type_text, head, 4);
    chunk->type_text[4] = 0;
    // The type comes from the file and goes to the log, so non-letters are replaced in this copy;
    // the cast is there because isalpha takes no negative character values.
    for (int i = 0; i < 4; i++)
        if (!std::isalpha(static_cast<unsigned char>(chunk->type_text[i])))
            chunk->type_text[i] = '?';
    chunk->type = get_u32(head);
    if (chunk->length > PNG_MAX_LENGTH) {
        error_log_printf("PNG chunk %s has an invalid length %u\n", chunk->type_text, chunk->length);
        return false;
    }
    // The CRC covers type and data but not the length. crc32 carries on from the value passed in,
    // so the two calls equal one over the joined bytes.
    uLong crc = crc32(0, head, 4);
    if (chunk->length) {
        chunk->data = read_chunk_data(file, chunk->length);
        if (!chunk->data)
            return false;
        crc = crc32(crc, chunk->data, chunk->length);
    }
    if (!read_exact(file, head, 4)) {
        error_log_printf("Unexpected EOF in PNG\n");
        release(chunk->data);
        return false;
    }
    if (get_u32(head) != (u32)crc) {
        error_log_printf("CRC check failed while reading PNG chunk %s\n", chunk->type_text);
        error_log_printf("Found: %08X  Expected: %08X\n", (unsigned)crc, get_u32(head));
        release(chunk->data);
        return false;
    }
    return true;
}

// Callers must not touch the fields when this returns true. An empty chunk has null data, and any
// non-zero need catches that as well.
bool chunk_too_short(const Chunk &chunk, u32 needed)
{
    if (chunk.length >= needed)
        return false;
    error_log_printf("PNG chunk %s is too short: %u bytes, %u needed\n", chunk.type_text,
                     chunk.length, needed);
    return true;
}

// An ancillary chunk whose fields are cut short or out of range is passed over like an unknown
// one: the image is whole without it. Critical chunks get no such leniency.
void pass_over(const Chunk &chunk)
{
    error_log_printf("Ignoring ancillary chunk %s\n", chunk.type_text);
}

// The fields are filled in before they are checked, so after a false return info may hold refused
// values. The format check is what lets later steps rely on bit_depth and on a known number of
// samples.
bool read_ihdr(const Chunk &chunk, PngInfo *info)
{
    if (chunk_too_short(chunk, 13))
        return false;
    const u8 *d = chunk.data;
    info->width = get_u32(d);
    info->height = get_u32(d + 4);
    info->bit_depth = d[8];
    info->color_type = d[9];
    info->compression_method = d[10];
    info->filter_method = d[11];
    info->interlace_method = d[12];
    error_log_printf("PNG IHDR information:\n");
    error_log_printf("Width: %i, Height: %i\n", (int)info->width, (int)info->height);
    error_log_printf("Bit depth %i, color type: %i\n", info->bit_depth, info->color_type);
    error_log_printf("Compression method: %i, filter: %i, interlace: %i\n",
                     info->compression_method, info->filter_method, info->interlace_method);
    if (info->width == 0 || info->height == 0 || info->width > PNG_MAX_LENGTH ||
        info->height > PNG_MAX_LENGTH) {
        error_log_printf("Invalid PNG image size %u x %u\n", info->width, info->height);
        return false;
    }
    if (!valid_format(info->color_type, info->bit_depth)) {
        error_log_printf("Invalid PNG color type %i with bit depth %i\n", info->color_type,
                         info->bit_depth);
        return false;
    }
    return true;
}

// The keyword (up to the first zero byte) and the text after it; false (logged) for a chunk
// without the zero byte, which has no keyword end.
bool split_text(const Chunk &chunk, const char **keyword, const char **text)
{
    // The search stops at chunk.length, so the zero added by read_chunk_data cannot pass for a
    // separator. It does end the text: for Game plus a zero, 5 bytes long, text points at the
    // added zero and is empty.
    const u8 *zero = chunk.data ? static_cast<const u8 *>(std::memchr(chunk.data, 0, chunk.length))
                                : nullptr;
    if (!zero) {
        error_log_printf("PNG text chunk without a keyword end\n");
        return false;
    }
    *keyword = reinterpret_cast<const char *>(chunk.data);
    *text = reinterpret_cast<const char *>(zero + 1);
    return true;
}

// Chunk has no destructor, so clearing the vector alone would leak the data it points to.
void free_idat_list(std::vector<Chunk> &idat)
{
    for (Chunk &c : idat)
        release(c.data);
    idat.clear();
}

// Undoes a failed parse. The pointers must be null or malloc'd, which png_parse_file ensures by
// clearing them at its start.
void free_read_state(PngInfo *info)
{
    release(info->palette);
    release(info->transparency);
    release(info->zdata);
    release(info->filtered_image);
    release(info->image);
    info->palette_count = 0;
    info->transparent_count = 0;
}

// A chunk (length, type, data, CRC over type and data) written in one piece.
bool write_chunk(FakeFileHandle *file, const char *type, const u8 *data, u32 length)
{
    std::vector<u8> buffer((size_t)length + 12);
    put_u32(buffer.data(), length);
    std::memcpy(buffer.data() + 4, type, 4);
    if (length)
        std::memcpy(buffer.data() + 8, data, length);
    // Starts at offset 4 to leave out the length field, matching the check in read_chunk.
    const uLong crc = crc32(0, buffer.data() + 4, length + 4);
    put_u32(buffer.data() + 8 + length, (u32)crc);
    if (osd_file_write(file, buffer.data(), (int)buffer.size()) != (int)buffer.size()) {
        error_log_printf("Chunk write failed\n");
        return false;
    }
    return true;
}

// The level each direct-colour channel's full value was given (the pens of full red, green
// and blue carry the brightness), so a 32-bit pixel's channels read back as the game's.
u8 direct32_channel(u32 pixel, int channel)
{
    const int pos[3] = {channel_shifts.red_pos32, channel_shifts.green_pos32, channel_shifts.blue_pos32};
    const u32 v = (pixel >> pos[channel]) & 0xFF;
    const u32 level = palette_slot_pens ? (palette_slot_pens[channel] >> pos[channel]) & 0xFF : 255;
    if (!level)
        return 0;
    // Scales so that level becomes 255, rounding to nearest: with level 200, 100 gives (25500 +
    // 100) / 200 = 128. A value above level, such as 255, gives 325 and is cut to 255 below.
    const u32 c = (v * 255 + level / 2) / level;
    return static_cast<u8>(c > 255 ? 255 : c);
}

u8 direct15_channel(u32 pixel, int channel)
{
    const u32 pen = palette_slot_pens ? palette_slot_pens[channel] : 0;
    // A missing table, or a pen too small to hold a five-bit field, gives 0 here instead of a
    // division by zero below.
    if (pen / 31 == 0)
        return 0;
    // Takes the pen to be five adjacent bits, all set; dividing by 31 then gives the field's
    // lowest bit. For pen 0x7C00 that is 0x400, so pixel 0x4000 gives 16, widened to 132.
    const u32 v = ((pixel & pen) / (pen / 31)) & 0x1F;
    return static_cast<u8>(v << 3 | v >> 2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

int png_check_signature(FakeFileHandle *file)
{
    u8 found[8];
    if (!read_exact(file, found, 8)) {
        error_log_printf("Unable to read PNG signature (EOF)\n");
        return 0;
    }
    if (std::memcmp(found, signature, 8) != 0) {
        char f[17], e[17];
        for (int i = 0; i < 8; i++) {
            std::snprintf(f + 2 * i, 3, "%02x", found[i]);
            std::snprintf(e + 2 * i, 3, "%02x", signature[i]);
        }
        error_log_printf("PNG signature mismatch found: %s expected: %s\n", f, e);
        return 0;
    }
    return 1;
}

// On success the caller owns image, palette and transparency; on failure the buffers are freed. An
// interlaced file also returns 1, but with image null, so interlace_method has to be checked
// first. Gamma and pixel density are written just when their chunks are accepted, so the caller
// sets any defaults.
int png_parse_file(FakeFileHandle *file, PngInfo *info)
{
    // Cleared before the first return, since cleanup frees these pointers whatever state info came
    // in with.
    info->zdata_length = 0;
    info->palette_count = 0;
    info->transparent_count = 0;
    info->palette = nullptr;
    info->transparency = nullptr;
    info->image = nullptr;
    info->zdata = nullptr;
    info->filtered_image = nullptr;

    if (!png_check_signature(file))
        return 0;

    std::vector<Chunk> idat;
    u64 zdata_total = 0;
    bool have_header = false;
    bool ok = true;
    for (bool end = false; !end;) {
        Chunk chunk;
        if (!read_chunk(file, &chunk)) {
            ok = false;
            break;
        }
        error_log_printf("Reading PNG chunk %s\n", chunk.type_text);
        // Says who owns chunk.data after the switch: true once info or idat has taken the pointer,
        // otherwise it is released below.
        bool keep = false;
        switch (chunk.type) {
        case CHUNK_IHDR:
            ok = read_ihdr(chunk, info);
            have_header = ok;
            break;
        case CHUNK_PLTE:
            if (chunk.length / 3 > 256) {
                error_log_printf("PNG palette has %u entries, more than 256\n", chunk.length / 3);
                ok = false;
                break;
            }
            release(info->palette);
            info->palette = chunk.data;
            info->palette_count = chunk.length / 3;
            keep = true;
            error_log_printf("%i palette entries\n", (int)info->palette_count);
            break;
        case CHUNK_IDAT:
            zdata_total += chunk.length;
            if (zdata_total > 0xFFFFFFFFu) {
                error_log_printf("PNG image data too large\n");
                ok = false;
                break;
            }
            if (chunk.length) {
                idat.push_back(chunk);
                keep = true;
            }
            break;
        case CHUNK_tRNS:
            if (chunk.length > 256) {
                error_log_printf("PNG transparency has %u entries, more than 256\n", chunk.length);
                pass_over(chunk);
                break;
            }
            release(info->transparency);
            info->transparency = chunk.data;
            info->transparent_count = chunk.length;
            keep = true;
            error_log_printf("%i transparent palette entries\n", (int)info->transparent_count);
            break;
        case CHUNK_gAMA:
            if (chunk_too_short(chunk, 4)) {
                pass_over(chunk);
                break;
            }
            // The file holds gamma times 100000: 45455 stands for 0.45455.
            info->source_gamma = get_u32(chunk.data) / 100000.0;
            error_log_printf("Source gamma: %f\n", info->source_gamma);
            break;
        case CHUNK_tEXt: {
            const char *keyword, *text;
            if (!split_text(chunk, &keyword, &text)) {
                pass_over(chunk);
                break;
            }
            error_log_printf("Keyword: %s\n", keyword);
            error_log_printf("Text: %s\n", text);
            break;
        }
        case CHUNK_tIME:
            if (chunk_too_short(chunk, 7)) {
                pass_over(chunk);
                break;
            }
            error_log_printf("Image last-modification time: %i/%i/%i (%i:%i:%i) GMT\n",
                             chunk.data[0] * 256 + chunk.data[1], chunk.data[2], chunk.data[3],
                             chunk.data[4], chunk.data[5], chunk.data[6]);
            break;
        case CHUNK_pHYs:
            if (chunk_too_short(chunk, 9)) {
                pass_over(chunk);
                break;
            }
            info->x_pixels_per_unit = get_u32(chunk.data);
            info->y_pixels_per_unit = get_u32(chunk.data + 4);
            info->resolution_unit = chunk.data[8];
            error_log_printf("Pixel per unit, X axis: %i\n", (int)info->x_pixels_per_unit);
            error_log_printf("Pixel per unit, Y axis: %i\n", (int)info->y_pixels_per_unit);
            error_log_printf(info->resolution_unit ? "Unit is meter\n" : "Unit is unknown\n");
            break;
        case CHUNK_IEND:
            end = true;
            break;
        default:
            // Bit 0x20 of the first letter is what makes it lower case, PNG's mark for an
            // ancillary chunk: p is 0x70, P is 0x50. Either way the chunk is skipped and reading
            // goes on.
            if ((chunk.type >> 24) & 0x20)
                error_log_printf("Ignoring ancillary chunk %s\n", chunk.type_text);
            else
                error_log_printf("Ignoring critical chunk %s!\n", chunk.type_text);
            break;
        }
        if (!keep)
            release(chunk.data);
        // Tested after the release, so a chunk that caused the failure is freed too.
        if (!ok)
            break;
    }
    // compute_layout reads header fields, which hold nothing useful until an IHDR has been
    // accepted.
    if (ok && !have_header) {
        error_log_printf("PNG file has no IHDR chunk\n");
        ok = false;
    }
    if (ok && !compute_layout(info))
        ok = false;
    if (ok && info->interlace_method != 0) {
        // Interlaced pixels are stored pass by pass, not in the rows unfiltering builds: they
        // are not inflated, and the caller refuses the image by its interlace_method.
        free_idat_list(idat);
        return 1;
    }
    if (ok) {
        info->zdata = static_cast<u8 *>(std::malloc(zdata_total ? (size_t)zdata_total : 1));
        if (!info->zdata) {
            error_log_printf("Out of memory\n");
            ok = false;
        }
    }
    if (ok) {
        size_t at = 0;
        // The compressed stream may be cut anywhere between IDAT chunks, so they are joined in
        // file order before inflating.
        for (const Chunk &c : idat) {
            std::memcpy(info->zdata + at, c.data, c.length);
            at += c.length;
        }
        info->zdata_length = static_cast<u32>(zdata_total);
    }
    free_idat_list(idat);
    // Inflating turns zdata into filtered_image, and unfiltering turns that into image. Testing ok
    // first keeps both steps away from a missing buffer.
    if (!ok || !png_inflate_data(info) || !png_unfilter(info)) {
        free_read_state(info);
        return 0;
    }
    return 1;
}

// Returns 1 if a Screen text with four integers was found and the file could be read through to
// IEND. With several such texts the last valid one stays in info->screen.
int png_parse_file_screen(FakeFileHandle *file, PngInfo *info)
{
    if (!png_check_signature(file))
        return 0;
    int found = 0;
    for (;;) {
        Chunk chunk;
        if (!read_chunk(file, &chunk))
            return 0;
        error_log_printf("Reading PNG chunk %s\n", chunk.type_text);
        bool stop = false;
        if (chunk.type == CHUNK_IHDR) {
            if (!read_ihdr(chunk, info))
                stop = true;
        } else if (chunk.type == CHUNK_tEXt) {
            const char *keyword, *text;
            if (!split_text(chunk, &keyword, &text)) {
                pass_over(chunk);
            } else if (std::strcmp(keyword, "Screen") == 0) {
                int v[4];
                // Parsed into a local array, so a text with fewer than four numbers leaves
                // info->screen alone.
                if (std::sscanf(text, "%i%i%i%i", &v[0], &v[1], &v[2], &v[3]) == 4) {
                    std::memcpy(info->screen, v, sizeof v);
                    error_log_printf("Screen location found at %i, %i, %i, %i\n", v[0], v[1],
                                     v[2], v[3]);
                    found = 1;
                } else {
                    error_log_printf("Invalid %s value %s\n", keyword, text);
                }
            }
        } else if (chunk.type == CHUNK_IEND) {
            stop = true;
        }
        release(chunk.data);
        if (stop)
            return chunk.type == CHUNK_IEND ? found : 0;
    }
}

// Uses up zdata: it is freed on success and on every failure. filtered_image is left set only on
// success.
int png_inflate_data(PngInfo *info)
{
    // One filter byte precedes each row. With 1000 bytes of zdata the test below allows up to 1000
    // * 1032 + 64 = 1032064 bytes.
    const u64 size = ((u64)info->row_bytes + 1) * info->height;
    // Data this short cannot fill the image: refused before the image is allocated.
    if (size > PNG_MAX_IMAGE_BYTES || size > (u64)info->zdata_length * DEFLATE_MAX_RATIO + 64) {
        error_log_printf("Error while inflating image\n");
        release(info->zdata);
        return 0;
    }
    info->filtered_image = static_cast<u8 *>(std::malloc(size ? (size_t)size : 1));
    if (!info->filtered_image) {
        error_log_printf("Out of memory\n");
        release(info->zdata);
        return 0;
    }
    uLongf out = (uLongf)size;
    const int result = uncompress(info->filtered_image, &out, info->zdata, info->zdata_length);
    release(info->zdata);
    // A stream that ends early would leave image bytes unset: refused as well.
    if (result != Z_OK || out != size) {
        error_log_printf("Error while inflating image\n");
        release(info->filtered_image);
        return 0;
    }
    return 1;
}

// Writes the rows without their filter bytes to a new image and frees filtered_image. Rows go top
// to bottom and bytes left to right, because a byte is rebuilt from neighbours that must be
// finished already.
int png_unfilter(PngInfo *info)
{
    const size_t row = info->row_bytes;
    const size_t bpp = info->bytes_per_pixel;
    const size_t bytes = row * info->height;
    info->image = static_cast<u8 *>(std::malloc(bytes ? bytes : 1));
    if (!info->image) {
        error_log_printf("Out of memory\n");
        release(info->filtered_image);
        return 0;
    }
    const u8 *in = info->filtered_image;
    u8 *out = info->image;
    for (u32 y = 0; y < info->height; y++, in += row + 1, out += row) {
        const int type = in[0];
        const u8 *raw = in + 1;
        const u8 *above = y ? out - row : nullptr;
        if (type == 0) {
            std::memcpy(out, raw, row);
            continue;
        }
        for (size_t x = 0; x < row; x++) {
            // a is the byte one pixel to the left, b the one above, c the one above a; those
            // outside the image count as 0. They come from out, not raw, since the filters predict
            // from finished bytes.
            const int a = x >= bpp ? out[x - bpp] : 0;
            const int b = above ? above[x] : 0;
            const int c = (above && x >= bpp) ? above[x - bpp] : 0;
            int predictor;
            switch (type) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) >> 1; break;
            case 4: {
                // Picks whichever of a, b, c lies nearest to a + b - c, ties going to a, then b.
                // For a = 10, b = 20, c = 12 the target is 18, the distances are 8, 2 and 6, and b
                // wins.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default:
                error_log_printf("Unknown filter type %i\n", type);
                predictor = 0;
                break;
            }
            // The sum wraps at 256, as the filters intend: 200 + 100 gives 44.
            out[x] = static_cast<u8>(predictor + raw[x]);
        }
    }
    release(info->filtered_image);
    return 1;
}

// Widens samples of 1, 2 or 4 bits to a byte each. Such depths occur with one sample per pixel, so
// width * height bytes are enough. bit_depth and row_bytes keep the packed values, so a second
// call would unpack again what is already unpacked.
int png_unpack_pixels(PngInfo *info)
{
    const int depth = info->bit_depth;
    if (depth >= 8)
        return 1;
    const size_t count = (size_t)info->width * info->height;
    u8 *pixels = static_cast<u8 *>(std::malloc(count ? count : 1));
    if (!pixels) {
        error_log_printf("Out of memory\n");
        return 0;
    }
    const int mask = (1 << depth) - 1;
    u8 *out = pixels;
    for (u32 y = 0; y < info->height; y++) {
        const u8 *in = info->image + (size_t)y * info->row_bytes;
        for (u32 x = 0; x < info->width; x++) {
            const u32 bit = x * depth;
            // The leftmost pixel sits in the highest bits: at depth 2, pixel 1 starts at bit 2 and
            // is shifted down by 8 - 2 - 2 = 4.
            const int shift = 8 - depth - (int)(bit & 7);
            *out++ = static_cast<u8>((in[bit >> 3] >> shift) & mask);
        }
    }
    std::free(info->image);
    info->image = pixels;
    return 1;
}

// Renumbers the pens in use without gaps, in their old order: if pixels use 0, 3 and 7, those
// become 0, 1 and 2. Needs one byte per pixel, so it belongs after unpacking and before packing.
void png_drop_unused_pens(PngInfo *info)
{
    const size_t count = (size_t)info->width * info->height;
    const u32 entries = info->palette_count < 256 ? info->palette_count : 256;
    u32 uses[256] = {};
    for (size_t i = 0; i < count; i++)
        uses[info->image[i]]++;
    u8 new_index[256] = {};
    u32 kept = 0, kept_transparent = 0;
    for (u32 i = 0; i < entries; i++) {
        if (!uses[i])
            continue;
        new_index[i] = static_cast<u8>(kept);
        // kept never exceeds i, so entries slide down over ones already handled; when the two are
        // equal, source and target coincide, which memmove allows.
        std::memmove(info->palette + 3 * kept, info->palette + 3 * i, 3);
        if (info->transparency && i < info->transparent_count) {
            info->transparency[kept] = info->transparency[i];
            // Order is kept, so the surviving transparent entries stay at the front and this ends
            // as their count.
            kept_transparent = kept + 1;
        }
        kept++;
    }
    for (size_t i = 0; i < count; i++)
        info->image[i] = new_index[info->image[i]];
    if (kept != info->palette_count)
        error_log_printf("%i unused pen(s) deleted\n", (int)(info->palette_count - kept));
    info->palette_count = kept;
    if (info->transparency)
        info->transparent_count = kept_transparent;
}

// ---------------------------------------------------------------------------------------------
// Writing

int png_pack_pixels(PngInfo *info)
{
    // Expects a byte per pixel and row_bytes already set for the packed width.
    const int depth = info->bit_depth;
    if (depth >= 8)
        return 1;
    const u32 per_byte = 8 / depth;
    const int mask = (1 << depth) - 1;
    // Row y's packed bytes never lie past its unpacked ones, and each byte's pixels are read
    // before it is written, so the rows pack in place.
    for (u32 y = 0; y < info->height; y++) {
        const u8 *in = info->image + (size_t)y * info->width;
        u8 *out = info->image + (size_t)y * info->row_bytes;
        for (u32 j = 0; j < info->row_bytes; j++) {
            u8 byte = 0;
            // The first pixel goes to the top bits: at depth 4 the shifts are 4, then 0.
            for (u32 k = 0; k < per_byte; k++) {
                const u32 x = j * per_byte + k;
                // Past the row's end the bits stay 0: 10 pixels at depth 1 fill one byte and the
                // top two bits of the next.
                if (x < info->width)
                    byte |= static_cast<u8>((in[x] & mask) << (8 - depth * (int)(k + 1)));
            }
            out[j] = byte;
        }
    }
    return 1;
}

// Puts filter type 0, no prediction, before each row, so the pixels go in unchanged. image stays
// allocated for the caller to free.
int png_add_filter_bytes(PngInfo *info)
{
    const size_t row = info->row_bytes;
    info->filtered_image = static_cast<u8 *>(std::malloc((row + 1) * info->height + 1));
    if (!info->filtered_image) {
        error_log_printf("Out of memory\n");
        return 0;
    }
    for (u32 y = 0; y < info->height; y++) {
        u8 *line = info->filtered_image + y * (row + 1);
        line[0] = 0;
        std::memcpy(line + 1, info->image + y * row, row);
    }
    return 1;
}

// Returns the larger of two estimates. compressBound is zlib's own worst case for a compress call;
// the formula adds a tenth plus 12, which makes 1112 of 1000 bytes.
u32 png_zdata_capacity(const PngInfo *info)
{
    const u64 size = ((u64)info->row_bytes + 1) * info->height;
    const u64 formula = (u64)(((double)info->row_bytes + 1) * info->height * 1.1 + 12);
    const u64 bound = compressBound((uLong)size);
    return static_cast<u32>(formula > bound ? formula : bound);
}

// Needs filtered_image. Unlike the reading steps it frees nothing, not even zdata on failure;
// png_save_bitmap does that.
int png_deflate_data(PngInfo *info)
{
    const u32 capacity = png_zdata_capacity(info);
    info->zdata = static_cast<u8 *>(std::malloc(capacity));
    if (!info->zdata) {
        error_log_printf("Out of memory\n");
        return 0;
    }
    uLongf length = capacity;
    if (compress(info->zdata, &length, info->filtered_image,
                 ((uLong)info->row_bytes + 1) * info->height) != Z_OK) {
        error_log_printf("Error while deflating image\n");
        return 0;
    }
    info->zdata_length = static_cast<u32>(length);
    return 1;
}

// Writes a tEXt chunk as keyword, zero byte, text, the form split_text takes apart. The text gets
// no closing zero: Game and A B make 4 + 1 + 3 = 8 bytes.
int png_put_chunk(FakeFileHandle *file, const char *keyword, const char *text)
{
    const size_t k = std::strlen(keyword), t = std::strlen(text);
    std::vector<u8> data(k + 1 + t);
    std::memcpy(data.data(), keyword, k);
    data[k] = 0;
    std::memcpy(data.data() + k + 1, text, t);
    return write_chunk(file, "tEXt", data.data(), (u32)data.size()) ? 1 : 0;
}

// Expects zdata to be compressed already and frees nothing. It stops at the first failed write,
// which leaves a partial file behind.
int png_put_file(FakeFileHandle *file, PngInfo *info)
{
    if (osd_file_write(file, signature, 8) != 8) {
        error_log_printf("PNG sig write failed\n");
        return 0;
    }
    error_log_printf("Type(%d) Color Depth(%d)\n", info->color_type, info->bit_depth);
    u8 ihdr[13];
    put_u32(ihdr, info->width);
    put_u32(ihdr + 4, info->height);
    ihdr[8] = info->bit_depth;
    ihdr[9] = info->color_type;
    ihdr[10] = info->compression_method;
    ihdr[11] = info->filter_method;
    ihdr[12] = info->interlace_method;
    if (!write_chunk(file, "IHDR", ihdr, 13))
        return 0;
    // The palette has to come before the image data; direct-colour images have a count of 0 and
    // skip it.
    if (info->palette_count && !write_chunk(file, "PLTE", info->palette, 3 * info->palette_count))
        return 0;
    if (!write_chunk(file, "IDAT", info->zdata, info->zdata_length))
        return 0;
    char text[512];
    std::snprintf(text, sizeof text, "ZOVI %s", zovi_version_text);
    if (!png_put_chunk(file, "Software", text))
        return 0;
    const DriverEntry *driver = Machine ? Machine->driver : nullptr;
    std::snprintf(text, sizeof text, "%s %s",
                  driver && driver->manufacturer ? driver->manufacturer : "",
                  driver && driver->description ? driver->description : "");
    if (!png_put_chunk(file, "Game", text))
        return 0;
    return write_chunk(file, "IEND", nullptr, 0) ? 1 : 0;
}

int png_save_bitmap(FakeFileHandle *file, PixelBitmap *bitmap)
{
    if (!bitmap || !Machine || bitmap->width < 1 || bitmap->height < 1)
        return 0;
    // The empty braces start the pointers as null and the method fields as 0, which the cleanup at
    // done and the header rely on.
    PngInfo info{};
    info.width = (u32)bitmap->width;
    info.height = (u32)bitmap->height;
    const int depth = Machine->color_depth;
    int result = 0;

    if (depth == 8) {
        info.color_type = 3;
        info.palette = static_cast<u8 *>(std::calloc(256, 3));
        info.image = static_cast<u8 *>(std::malloc((size_t)info.width * info.height));
        if (!info.palette || !info.image) {
            error_log_printf("Out of memory\n");
            goto done;
        }
        const u32 colors = Machine->config ? Machine->config->total_colors : 0;
        // The bitmap holds pens, not colour numbers, so the palette is filled by pen; colours
        // sharing a pen write the same entry.
        for (u32 i = 0; Machine->pens && i < colors; i++) {
            const u32 pen = Machine->pens[i];
            if (pen < 256)
                osd_read_pen_rgb(pen, info.palette + 3 * pen, info.palette + 3 * pen + 1,
                                 info.palette + 3 * pen + 2);
        }
        info.palette_count = 256;
        for (u32 y = 0; y < info.height; y++)
            std::memcpy(info.image + (size_t)y * info.width, bitmap->line[y], info.width);
        // Must run before the depth is chosen, because palette_count then covers only pens in use:
        // 5 pens need 4 bits, 4 would fit in 2. Packing comes last, as it needs the new row_bytes.
        png_drop_unused_pens(&info);
        info.bit_depth = info.palette_count <= 2 ? 1 : info.palette_count <= 4 ? 2
                         : info.palette_count <= 16 ? 4 : 8;
        info.row_bytes = (info.width * info.bit_depth + 7) / 8;
        png_pack_pixels(&info);
    } else {
        info.color_type = 2;
        info.bit_depth = 8;
        info.row_bytes = 3 * info.width;
        // Zeroed, since an unknown depth writes no pixels and the picture then comes out black.
        info.image = static_cast<u8 *>(std::calloc((size_t)info.row_bytes, info.height));
        if (!info.image) {
            error_log_printf("Out of memory\n");
            goto done;
        }
        if (depth != 15 && depth != 16 && depth != 32)
            error_log_printf("Unknown color depth\n");
        for (u32 y = 0; y < info.height; y++) {
            u8 *out = info.image + (size_t)y * info.row_bytes;
            for (u32 x = 0; x < info.width; x++, out += 3) {
                // At depth 16 a pixel is a pen to look up; at 15 and 32 it holds the channels
                // itself.
                if (depth == 16) {
                    osd_read_pen_rgb(static_cast<const u16 *>(bitmap->line[y])[x], out, out + 1, out + 2);
                } else if (depth == 15) {
                    const u32 pixel = static_cast<const u16 *>(bitmap->line[y])[x];
                    for (int c = 0; c < 3; c++)
                        out[c] = direct15_channel(pixel, c);
                } else if (depth == 32) {
                    const u32 pixel = static_cast<const u32 *>(bitmap->line[y])[x];
                    for (int c = 0; c < 3; c++)
                        out[c] = direct32_channel(pixel, c);
                }
            }
        }
    }
    // Each step reads the buffer the one before it made, so the first failure ends the chain.
    if (!png_add_filter_bytes(&info) || !png_deflate_data(&info))
        goto done;
    result = png_put_file(file, &info);
// Success and failure both end here; free ignores the pointers that are still null.
done:
    std::free(info.palette);
    std::free(info.image);
    std::free(info.zdata);
    std::free(info.filtered_image);
    return result;
}
