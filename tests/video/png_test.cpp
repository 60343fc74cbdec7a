// The PNG reader and writer, checked against libpng: what we write libpng reads back, and what
// libpng writes (every filter, bit depth, palettes with transparency, split image data) we
// read; malformed files are refused cleanly, and files made by other tools (interlaced, with
// damaged ancillary chunks) are read as far as they can be.
#include <gtest/gtest.h>
#include <libpng16/png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "video/palette.h"
#include "video/png.h"
#include "oslayer/screen.h"
#include "core/state.h"
#include "core/run.h"

namespace {

using Bytes = std::vector<u8>;

// ---------------------------------------------------------------------------------------------
// libpng on memory

struct LibImage {
    // This stays false until libpng has read the file to its end, so tests check it before they
    // use the other fields.
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    std::vector<Bytes> rows;          // as stored (packed), no transforms
    std::vector<png_color> palette;
    Bytes trns;
    std::vector<std::pair<std::string, std::string>> texts;
};

// The bytes are borrowed, not copied, so the file must outlive the read.
struct ReadCursor {
    const Bytes *data;
    size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto *c = static_cast<ReadCursor *>(png_get_io_ptr(png));
    // A libpng read callback must deliver the full length or not return. png_error() doesn't
    // return: it jumps back to the setjmp() in lib_read(), so a file that is cut short ends up
    // with ok set to false.
    if (c->at + length > c->data->size())
        png_error(png, "read past end");
    std::memcpy(out, c->data->data() + c->at, length);
    c->at += length;
}

void write_to_memory(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng is given a flush function on purpose. With a null one it would use its default, which
// takes the I/O pointer for a FILE, while here it is a vector.
void flush_nothing(png_structp) {}

// libpng's warnings about the damaged chunks of a fixture are expected: kept off the output.
void no_warning(png_structp, png_const_charp) {}

// The whole file is read without any transform, so rows come back as they are stored, with several
// pixels to a byte below 8 bits. They can then be compared byte for byte with what our own reader
// returns.
LibImage lib_read(const Bytes &file)
{
    LibImage image;
    ReadCursor cursor{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, no_warning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    // An error inside libpng continues here with a non-zero value. The vectors are declared above
    // this point, so the jump doesn't skip their construction and they are destroyed as usual on
    // return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        image.ok = false;
        return image;
    }
    png_set_read_fn(png, &cursor, read_from_memory);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bit_depth = png_get_bit_depth(png, info);
    image.color_type = png_get_color_type(png, info);
    image.interlace = png_get_interlace_type(png, info);
    // With interlace handling on, png_read_image() runs through all the passes, so the rows of an
    // interlaced file are complete too.
    if (image.interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    const size_t row_bytes = png_get_rowbytes(png, info);
    image.rows.assign(image.height, Bytes(row_bytes));
    for (auto &r : image.rows)
        pointers.push_back(r.data());
    png_read_image(png, pointers.data());
    // This reads on to IEND, so text chunks behind the image data reach the info structure before
    // it is asked for them.
    png_read_end(png, info);
    png_colorp pal;
    int count;
    // The palette, the transparency and the texts belong to libpng and go away with the read
    // structure, so they are copied out before it is destroyed.
    if (png_get_PLTE(png, info, &pal, &count))
        image.palette.assign(pal, pal + count);
    png_bytep alpha;
    int alpha_count;
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr))
        image.trns.assign(alpha, alpha + alpha_count);
    png_textp text;
    int text_count = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < text_count; i++)
        image.texts.emplace_back(text[i].key, text[i].text);
    png_destroy_read_struct(&png, &info, nullptr);
    image.ok = true;
    return image;
}

// Several tests fill this by position, so the order of the members is part of its use. A new
// member belongs at the end, with a default value.
struct LibWrite {
    png_uint_32 width, height;
    int bit_depth, color_type;
    std::vector<Bytes> rows;   // packed rows
    std::vector<png_color> palette;
    Bytes trns;
    int filter = PNG_FILTER_NONE;
    size_t idat_size = 8192;   // libpng's buffer: one IDAT per buffer
};

Bytes lib_write(const LibWrite &w)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    for (const Bytes &r : w.rows)
        pointers.push_back(const_cast<png_bytep>(r.data()));
    // After an error the result is empty. A finished PNG is never empty, so callers can test for
    // that.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, write_to_memory, flush_nothing);
    png_set_IHDR(png, info, w.width, w.height, w.bit_depth, w.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency are written only when given, so the same function serves grey and
    // RGB images.
    if (!w.palette.empty())
        png_set_PLTE(png, info, w.palette.data(), (int)w.palette.size());
    if (!w.trns.empty())
        png_set_tRNS(png, info, w.trns.data(), (int)w.trns.size(), nullptr);
    // The filter is forced by the test and not left to libpng, so each filter the reader has to
    // undo is sure to occur.
    png_set_filter(png, 0, w.filter);
    png_set_compression_buffer_size(png, w.idat_size);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Files

FakeFileHandle *memory_file(const Bytes &bytes)
{
    auto *file = new FakeFileHandle();
    file->kind = FH_FILE_IN_MEMORY;
    // One byte more is asked for, so even an empty file gets a real buffer and not the null that
    // malloc(0) may return.
    file->data = static_cast<u8 *>(std::malloc(bytes.size() + 1));
    if (!bytes.empty())
        std::memcpy(file->data, bytes.data(), bytes.size());
    file->length = static_cast<s32>(bytes.size());
    return file;
}

// A PNG file of tests/fixtures/video, made by another tool (see make_fixtures.sh there).
Bytes fixture(const std::string &name)
{
    // A fixture that can't be opened gives empty bytes. libpng then fails to read it, so the test
    // stops at its check of lib.ok.
    std::ifstream f(std::string(ZOVI_FIXTURES) + "/video/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Our reader on the bytes; the record after it (image freed by the caller's free_info).
int parse(const Bytes &bytes, PngInfo *info)
{
    // The file is closed before the caller looks at the record, so the image, palette and
    // transparency in it have to be buffers of their own.
    FakeFileHandle *file = memory_file(bytes);
    const int result = png_parse_file(file, info);
    osd_file_close(file);
    return result;
}

// Freeing null is harmless, so this also works on a record that holds only some of the three
// buffers. The reset lets the same record be used for another read.
void free_info(PngInfo *info)
{
    std::free(info->image);
    std::free(info->palette);
    std::free(info->transparency);
    *info = PngInfo{};
}

u32 be32(const u8 *p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

void put_be32(u8 *p, u32 v)
{
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}

// A chunk is a length, a four-letter type, the data and a CRC, so it has 12 bytes more than its
// data. The length counts the data alone, while the CRC covers type and data but not the length.
// The type must have four characters.
Bytes chunk(const std::string &type, const Bytes &data)
{
    Bytes c(12 + data.size());
    put_be32(c.data(), (u32)data.size());
    std::memcpy(c.data() + 4, type.data(), 4);
    if (!data.empty())
        std::memcpy(c.data() + 8, data.data(), data.size());
    put_be32(c.data() + 8 + data.size(), (u32)crc32(0, c.data() + 4, (uInt)data.size() + 4));
    return c;
}

// Offsets of the chunks of a file, in order.
struct ChunkAt {
    std::string type;
    size_t offset;
    u32 length;
};

// The walk starts after the 8-byte signature and goes by the stored lengths alone, without a look
// at the CRCs. It ends when fewer than 12 bytes are left.
std::vector<ChunkAt> chunks_of(const Bytes &file)
{
    std::vector<ChunkAt> list;
    for (size_t at = 8; at + 12 <= file.size();) {
        const u32 length = be32(file.data() + at);
        list.push_back({std::string(reinterpret_cast<const char *>(file.data() + at + 4), 4), at, length});
        at += 12 + (size_t)length;
    }
    return list;
}

// The file with a chunk put in before the chunk at `index`.
Bytes with_chunk(const Bytes &file, size_t index, const Bytes &inserted)
{
    // Index 0 is IHDR, so index 1 puts the new chunk right behind the header. Several chunks put
    // in at index 1 one after the other end up in reverse order.
    const size_t at = chunks_of(file)[index].offset;
    Bytes out(file.begin(), file.begin() + (long)at);
    out.insert(out.end(), inserted.begin(), inserted.end());
    out.insert(out.end(), file.begin() + (long)at, file.end());
    return out;
}

// IHDR has 13 bytes. The last three, for compression, filter and interlace method, stay 0, which
// makes the image not interlaced.
Bytes ihdr_data(u32 width, u32 height, u8 depth, u8 type)
{
    Bytes d(13, 0);
    put_be32(d.data(), width);
    put_be32(d.data() + 4, height);
    d[8] = depth;
    d[9] = type;
    return d;
}

Bytes signature()
{
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// compress() needs room for the worst case, given by compressBound(), and then sets the length to
// what it really used. The result is a zlib stream, as IDAT expects it.
Bytes deflated(const Bytes &raw)
{
    uLongf length = compressBound((uLong)raw.size());
    Bytes out(length);
    compress(out.data(), &length, raw.data(), (uLong)raw.size());
    out.resize(length);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The running machine for snapshots

std::vector<u8> game_rgb;

// The hook copies all of game_rgb, so the vector must have three bytes for each colour of the
// palette; start_game() sets both sizes from one number.
void game_palette(u8 *palette, u16 *, const u8 *)
{
    std::memcpy(palette, game_rgb.data(), game_rgb.size());
}

struct PngTest : ::testing::Test {
    MachineConfig config{};
    DriverEntry driver{};

    void SetUp() override
    {
        fakes::reset();
        fakes::disk.clear();
        // A budget of -1 lets all writes through. It is set back in TearDown as well, since the
        // test for failed writes leaves a small budget behind.
        fakes::write_budget = -1;
        std::memset(Machine, 0, sizeof *Machine);
        Machine->config = &config;
        Machine->driver = &driver;
        driver.name = "testgame";
        // These two strings are joined by a space in the "Game" text of a snapshot, which the
        // first test compares in full.
        driver.manufacturer = "Tarvo";
        driver.description = "Test Game";
        config.on_palette_init = game_palette;
        channel_shifts = ChannelShifts{3, 3, 3, 10, 5, 0, 16, 8, 0};
        brightness_factor = 1.0f;
        pause_dim_factor = 1.0f;
        display_gamma = 1.0f;
    }
    void TearDown() override
    {
        palette_close();
        screen_release_pens();
        state_registry_clear();
        fakes::write_budget = -1;
    }

    // A game of `colors` distinct colours at a depth, its palette built.
    void start_game(int depth, u32 colors)
    {
        // Up to 256 colours all differ, because 37 is odd and so i * 37 doesn't repeat in a byte
        // before i reaches 256. Beyond that the three channels start again together: colour 256
        // has the values of colour 0.
        game_rgb.resize(3 * (size_t)colors);
        for (u32 i = 0; i < colors; i++) {
            game_rgb[3 * i] = static_cast<u8>(i * 37);
            game_rgb[3 * i + 1] = static_cast<u8>(255 - i);
            game_rgb[3 * i + 2] = static_cast<u8>(i * 11 + 5);
        }
        Machine->color_depth = depth;
        direct_rgb_active = (depth == 15 || depth == 32) ? 1 : 0;
        config.total_colors = colors;
        ASSERT_EQ(0, palette_open());
        ASSERT_EQ(0, palette_build_pens());
    }

    // Writes the bitmap through the file layer: the bytes of the file, empty when none was kept.
    Bytes save(PixelBitmap *bitmap, int *result = nullptr)
    {
        // The snapshot takes the same path as in the program: open for writing, write, then close
        // on success or abandon on failure. What counts is the file found on the fake disk
        // afterwards, so a file that was abandoned must not have replaced an older one.
        FakeFileHandle *file = osd_fopen("testgame", "snap.png", FT_SNAPSHOT, 1);
        EXPECT_NE(nullptr, file);
        const int r = png_save_bitmap(file, bitmap);
        if (result)
            *result = r;
        if (r)
            osd_file_close(file);
        else
            osd_file_abandon(file);
        auto it = fakes::disk.find(fakes::disk_path("testgame", "snap.png", FT_SNAPSHOT));
        return it == fakes::disk.end() ? Bytes{} : it->second;
    }
};

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(PngTest, SnapshotsReadBackThroughLibpngAtEveryDepth)
{
    // An 8-bit screen is saved with a palette, at the smallest depth that can number the pens in
    // use: 2 need one bit, 3 and 4 need two, 16 need four, and 17 already need eight. The other
    // screens are saved as RGB with 8 bits per channel.
    struct Case {
        int depth;
        u32 colors;
        int bit_depth, color_type;
    } cases[] = {
        {8, 2, 1, PNG_COLOR_TYPE_PALETTE}, {8, 3, 2, PNG_COLOR_TYPE_PALETTE},
        {8, 4, 2, PNG_COLOR_TYPE_PALETTE}, {8, 16, 4, PNG_COLOR_TYPE_PALETTE},
        {8, 17, 8, PNG_COLOR_TYPE_PALETTE}, {8, 200, 8, PNG_COLOR_TYPE_PALETTE},
        {16, 300, 8, PNG_COLOR_TYPE_RGB}, {15, 40, 8, PNG_COLOR_TYPE_RGB},
        {32, 40, 8, PNG_COLOR_TYPE_RGB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << ", " << c.colors << " colours");
        fakes::disk.clear();
        // The number of deleted pens is looked up in the log, so lines from the previous case have
        // to go first.
        fakes::log_lines.clear();
        start_game(c.depth, c.colors);
        const int w = 21, h = 13;   // odd sizes: partial bytes at the end of packed rows
        PixelBitmap *bitmap = osd_alloc_bitmap(w, h, c.depth);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The bitmap holds pens, as a screen does, while the checks below go by colour.
                // The same formula is used in both places and must be changed in both.
                const u32 pen = Machine->pens[(u32)(x * 7 + y * 3) % c.colors];
                if (c.depth == 8)
                    static_cast<u8 *>(bitmap->line[y])[x] = static_cast<u8>(pen);
                else if (c.depth == 32)
                    static_cast<u32 *>(bitmap->line[y])[x] = pen;
                else
                    static_cast<u16 *>(bitmap->line[y])[x] = static_cast<u16>(pen);
            }
        int result = 0;
        const Bytes file = save(bitmap, &result);
        osd_release_bitmap(bitmap);
        ASSERT_EQ(1, result);
        const LibImage image = lib_read(file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ((png_uint_32)w, image.width);
        EXPECT_EQ((png_uint_32)h, image.height);
        EXPECT_EQ(c.bit_depth, image.bit_depth);
        EXPECT_EQ(c.color_type, image.color_type);
        if (c.depth == 8) {
            // The largest sum is 20 * 7 + 12 * 3 = 176, so with 200 colours some are never drawn.
            // The palette in the file must hold just the ones that are, which is why they are
            // counted here and not taken from the case.
            std::set<u32> used;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    used.insert((u32)(x * 7 + y * 3) % c.colors);
            EXPECT_EQ(used.size(), image.palette.size());
            char deleted[64];
            // The count starts from the 256 pens of an 8-bit screen, not from the number of
            // colours in the game.
            std::snprintf(deleted, sizeof deleted, "%i unused pen(s) deleted\n", 256 - (int)used.size());
            EXPECT_TRUE(fakes::logged(deleted));
        } else {
            EXPECT_TRUE(image.palette.empty());
        }
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const u32 color = (u32)(x * 7 + y * 3) % c.colors;
                u8 rgb[3];
                if (c.depth == 8) {
                    const int bits = image.bit_depth;
                    // Pixels are packed from the high bits down. At two bits, pixel 5 starts at
                    // bit 10: byte 10 / 8 = 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
                    const u8 byte = image.rows[y][(size_t)x * bits / 8];
                    const int index = (byte >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
                    ASSERT_LT((size_t)index, image.palette.size());
                    rgb[0] = image.palette[index].red;
                    rgb[1] = image.palette[index].green;
                    rgb[2] = image.palette[index].blue;
                } else {
                    std::memcpy(rgb, image.rows[y].data() + 3 * x, 3);
                }
                for (int k = 0; k < 3; k++) {
                    int expected = game_rgb[3 * color + k];
                    // A 15-bit screen has lost the low three bits, and the writer fills them from
                    // the top bits of what is left: 37 becomes 4, and 4 << 3 | 4 >> 2 gives 33.
                    if (c.depth == 15)
                        expected = (expected >> 3) << 3 | (expected >> 3) >> 2;
                    ASSERT_EQ(expected, rgb[k]) << x << "," << y << " channel " << k;
                }
            }
        // Comparing the whole list checks the order of the texts too, and that no other text is
        // written.
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"Software", "ZOVI 0.1"}, {"Game", "Tarvo Test Game"}};
        EXPECT_EQ(texts, image.texts);
        // The next case opens a palette of its own. The registry needs no clearing in between
        // because these palettes are static and register nothing.
        palette_close();
        screen_release_pens();
    }
}

TEST_F(PngTest, Direct32SnapshotsShowTheGameColoursWhateverTheBrightness)
{
    // The pens are composed at half brightness, so the bitmap holds darkened values. The writer
    // has to turn them back into the colours of the game; halving loses the lowest bit, hence the
    // tolerance of 2.
    brightness_factor = 0.5f;
    start_game(32, 3);
    PixelBitmap *bitmap = osd_alloc_bitmap(3, 1, 32);
    for (int x = 0; x < 3; x++)
        static_cast<u32 *>(bitmap->line[0])[x] = Machine->pens[x];
    const LibImage image = lib_read(save(bitmap));
    osd_release_bitmap(bitmap);
    ASSERT_TRUE(image.ok);
    for (int x = 0; x < 3; x++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(game_rgb[3 * x + k], image.rows[0][3 * x + k], 2) << x << " channel " << k;
}

TEST_F(PngTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    start_game(8, 4);
    PixelBitmap *bitmap = osd_alloc_bitmap(8, 8, 8);
    const std::string path = fakes::disk_path("testgame", "snap.png", FT_SNAPSHOT);
    // The budget is the number of bytes that can be written before writing fails. The signature
    // has 8 bytes, so 0 and 4 fail inside it and 8 fails at the first chunk. The larger values
    // break off in later bytes, still before the file is complete.
    for (long budget : {0L, 4L, 8L, 20L, 40L, 60L, 100L}) {
        SCOPED_TRACE(budget);
        // An older file is put in place for each budget, so a failed write that replaced or
        // removed it would show.
        fakes::disk[path] = Bytes{'o', 'l', 'd'};
        fakes::log_lines.clear();
        fakes::write_budget = budget;
        int result = 1;
        const Bytes file = save(bitmap, &result);
        EXPECT_EQ(0, result);
        EXPECT_EQ((Bytes{'o', 'l', 'd'}), file);
        EXPECT_TRUE(fakes::logged(budget < 8 ? "PNG sig write failed\n" : "Chunk write failed\n"));
    }
    osd_release_bitmap(bitmap);
}

TEST_F(PngTest, PackingAndTheCompressedBufferSize)
{
    PngInfo info{};
    info.width = 5;
    info.height = 2;
    // Five pixels of four bits are 20 bits, so a row takes 3 bytes and the last four bits are
    // padding. Each row starts on a new byte: 1 to 5 become 0x12, 0x34, 0x50, and 6 starts the
    // next one.
    info.bit_depth = 4;
    info.row_bytes = 3;
    u8 pixels[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    info.image = pixels;
    // Packing works in place, so the first 6 of the 10 bytes hold the result and a plain array
    // will do.
    EXPECT_EQ(1, png_pack_pixels(&info));
    EXPECT_EQ((std::vector<u8>{0x12, 0x34, 0x50, 0x67, 0x89, 0xA0}), std::vector<u8>(pixels, pixels + 6));
    // Unpacking needs 10 bytes where 6 are held, so it can't stay in the same buffer. The image is
    // therefore heap memory here, and the pointer freed at the end is the one found in the record
    // after the call.
    u8 *packed = static_cast<u8 *>(std::malloc(6));
    std::memcpy(packed, pixels, 6);
    info.image = packed;
    ASSERT_EQ(1, png_unpack_pixels(&info));
    EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), std::vector<u8>(info.image, info.image + 10));
    std::free(info.image);

    PngInfo rgb{};
    rgb.width = 320;
    rgb.height = 240;
    rgb.row_bytes = 960;
    // The raw data is 240 rows of 960 bytes and one filter byte, 230640 in all. The expected
    // capacity is that plus a tenth, 23064, plus 12 bytes.
    EXPECT_EQ(253716u, png_zdata_capacity(&rgb));
}

// ---------------------------------------------------------------------------------------------
// Reading what libpng writes

TEST_F(PngTest, ReadsLibpngFilesOfEveryFilterAndDepth)
{
    struct Format {
        int color_type, bit_depth, channels;
    } formats[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 1},    {PNG_COLOR_TYPE_GRAY, 2, 1},  {PNG_COLOR_TYPE_GRAY, 4, 1},
        {PNG_COLOR_TYPE_GRAY, 8, 1},    {PNG_COLOR_TYPE_GRAY, 16, 1}, {PNG_COLOR_TYPE_PALETTE, 1, 1},
        {PNG_COLOR_TYPE_PALETTE, 2, 1}, {PNG_COLOR_TYPE_PALETTE, 4, 1}, {PNG_COLOR_TYPE_PALETTE, 8, 1},
        {PNG_COLOR_TYPE_RGB, 8, 3},     {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4}, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
    };
    // The first five entries force one filter on all rows; the last lets libpng choose for each
    // row, so one image may mix them.
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                           PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    for (const Format &f : formats)
        for (int filter : filters) {
            SCOPED_TRACE(::testing::Message() << "type " << f.color_type << ", depth " << f.bit_depth
                                              << ", filter " << filter);
            LibWrite w{};
            w.width = 19;
            w.height = 11;
            w.bit_depth = f.bit_depth;
            w.color_type = f.color_type;
            w.filter = filter;
            // The bits of a row are rounded up to whole bytes: 19 pixels of one bit take 3 bytes,
            // 19 of 16 bits take 38.
            const size_t row_bytes = ((size_t)w.width * f.bit_depth * f.channels + 7) / 8;
            for (u32 y = 0; y < w.height; y++) {
                Bytes row(row_bytes);
                for (size_t i = 0; i < row_bytes; i++)
                    row[i] = static_cast<u8>((i * 29 + y * 71 + (i * y) % 13) & 0xFF);
                // The 8-bit palette has just 16 entries, so the indices are cut down to fit. At
                // lower depths the palette has an entry for each value a pixel can have, and the
                // pattern can stay.
                if (f.color_type == PNG_COLOR_TYPE_PALETTE && f.bit_depth == 8)
                    for (u8 &b : row)
                        b %= 16;
                w.rows.push_back(row);
            }
            if (f.color_type == PNG_COLOR_TYPE_PALETTE) {
                for (int i = 0; i < (f.bit_depth == 8 ? 16 : 1 << f.bit_depth); i++)
                    w.palette.push_back(png_color{static_cast<u8>(i * 16), static_cast<u8>(i), 7});
            }
            const Bytes file = lib_write(w);
            ASSERT_FALSE(file.empty());
            PngInfo info{};
            // The reader gives back the rows without their filter bytes and with the filter
            // undone, so they must match the bytes handed to libpng, at row_bytes from one row to
            // the next.
            ASSERT_EQ(1, parse(file, &info));
            EXPECT_EQ(w.width, info.width);
            EXPECT_EQ(w.height, info.height);
            EXPECT_EQ(f.bit_depth, info.bit_depth);
            EXPECT_EQ(f.color_type, info.color_type);
            EXPECT_EQ(row_bytes, info.row_bytes);
            EXPECT_EQ(w.palette.size(), info.palette_count);
            for (u32 y = 0; y < w.height; y++)
                ASSERT_EQ(0, std::memcmp(w.rows[y].data(), info.image + y * row_bytes, row_bytes)) << "row " << y;
            if (f.bit_depth < 8) {
                ASSERT_EQ(1, png_unpack_pixels(&info));
                // After unpacking a pixel is one byte, so row 3 starts at 3 * width and no longer
                // at 3 * row_bytes. If the padding at the end of a packed row were taken for
                // pixels, the rows after the first would be shifted.
                for (u32 x = 0; x < w.width; x++) {
                    const u8 byte = w.rows[3][x * f.bit_depth / 8];
                    const int v = (byte >> (8 - f.bit_depth - (x * f.bit_depth) % 8)) & ((1 << f.bit_depth) - 1);
                    ASSERT_EQ(v, info.image[3 * w.width + x]) << "pixel " << x;
                }
            }
            free_info(&info);
        }
}

TEST_F(PngTest, ReadsPaletteWithTransparencySplitDataAndUnknownChunks)
{
    LibWrite w{};
    w.width = 40;
    w.height = 30;
    w.bit_depth = 4;
    w.color_type = PNG_COLOR_TYPE_PALETTE;
    for (u32 y = 0; y < w.height; y++) {
        Bytes row(20);
        for (size_t i = 0; i < row.size(); i++)
            row[i] = static_cast<u8>((i * 7 + y * 13) * 17);
        w.rows.push_back(row);
    }
    for (int i = 0; i < 16; i++)
        w.palette.push_back(png_color{static_cast<u8>(i * 16), static_cast<u8>(255 - i), static_cast<u8>(i * 3)});
    // Four values for 16 entries: a tRNS chunk may be shorter than the palette, and the entries
    // without a value are opaque.
    w.trns = {0, 128, 255, 7};
    w.idat_size = 32;   // many small IDAT chunks
    Bytes file = lib_write(w);
    int idats = 0;
    for (const ChunkAt &c : chunks_of(file))
        idats += c.type == "IDAT";
    // This makes sure the data really is split. With a single IDAT chunk the test would say
    // nothing about joining them.
    ASSERT_GT(idats, 2);
    // A capital first letter marks a chunk as critical, a small one as ancillary. The reader
    // passes over both when it doesn't know the type and differs only in the message.
    file = with_chunk(file, 1, chunk("HEYU", {1, 2, 3}));    // unknown critical chunk
    file = with_chunk(file, 1, chunk("heYu", {}));           // unknown ancillary chunk
    // The zero byte ends the keyword, and the rest up to the end of the chunk is the text, with no
    // zero after it.
    file = with_chunk(file, 1, chunk("tEXt", {'K', 'e', 'y', 0, 'v', 'a', 'l'}));

    PngInfo info{};
    ASSERT_EQ(1, parse(file, &info));
    EXPECT_TRUE(fakes::logged("Ignoring critical chunk HEYU!\n"));
    EXPECT_TRUE(fakes::logged("Ignoring ancillary chunk heYu\n"));
    EXPECT_TRUE(fakes::logged("Keyword: Key\n"));
    EXPECT_TRUE(fakes::logged("Text: val\n"));
    EXPECT_TRUE(fakes::logged("16 palette entries\n"));
    EXPECT_TRUE(fakes::logged("4 transparent palette entries\n"));
    ASSERT_EQ(16u, info.palette_count);
    EXPECT_EQ(255 - 9, info.palette[3 * 9 + 1]);
    ASSERT_EQ(4u, info.transparent_count);
    EXPECT_EQ(128, info.transparency[1]);
    for (u32 y = 0; y < w.height; y++)
        ASSERT_EQ(0, std::memcmp(w.rows[y].data(), info.image + y * 20, 20)) << "row " << y;

    // Dropping the unused entries renumbers the pixels and keeps their transparency.
    ASSERT_EQ(1, png_unpack_pixels(&info));
    // Only indices 1 and 3 are left in the image. They become 0 and 1 in their old order, so their
    // transparency values 128 and 7 move to the front and the other 14 of the 16 entries go.
    std::memset(info.image, 3, (size_t)info.width * info.height);
    info.image[5] = 1;
    png_drop_unused_pens(&info);
    EXPECT_EQ(2u, info.palette_count);
    EXPECT_EQ(2u, info.transparent_count);
    EXPECT_EQ(128, info.transparency[0]);
    EXPECT_EQ(7, info.transparency[1]);
    EXPECT_EQ(1, info.image[0]);
    EXPECT_EQ(0, info.image[5]);
    EXPECT_TRUE(fakes::logged("14 unused pen(s) deleted\n"));
    free_info(&info);
}

TEST_F(PngTest, ScreenRectangleOfAnArtworkFile)
{
    LibWrite w{1, 1, 8, PNG_COLOR_TYPE_GRAY, {Bytes{9}}, {}, {}, PNG_FILTER_NONE, 8192};
    const Bytes plain = lib_write(w);
    // The text is the keyword "Screen", a zero byte, and four decimal numbers separated by spaces.
    const Bytes good = with_chunk(plain, 1, chunk("tEXt", {'S', 'c', 'r', 'e', 'e', 'n', 0, '1', '0', ' ', '2', '0', ' ', '3', '0', ' ', '4', '0'}));
    PngInfo info{};
    FakeFileHandle *file = memory_file(good);
    EXPECT_EQ(1, png_parse_file_screen(file, &info));
    osd_file_close(file);
    EXPECT_EQ(10, info.screen[0]);
    EXPECT_EQ(40, info.screen[3]);
    EXPECT_TRUE(fakes::logged("Screen location found at 10, 20, 30, 40\n"));

    // With two numbers in place of four the text is refused as a whole and logged as it stands.
    // The plain file after it has no such text at all, which also gives 0.
    const Bytes bad = with_chunk(plain, 1, chunk("tEXt", {'S', 'c', 'r', 'e', 'e', 'n', 0, '1', ' ', '2'}));
    file = memory_file(bad);
    EXPECT_EQ(0, png_parse_file_screen(file, &info));
    osd_file_close(file);
    EXPECT_TRUE(fakes::logged("Invalid Screen value 1 2\n"));
    file = memory_file(plain);
    EXPECT_EQ(0, png_parse_file_screen(file, &info));
    osd_file_close(file);
}

// ---------------------------------------------------------------------------------------------
// Malformed files

struct BadCase {
    const char *name;
    Bytes file;
    const char *message;   // a line the log must hold, or null
};

TEST_F(PngTest, MalformedFilesAreRefusedCleanly)
{
    // A small file with both a palette and transparency, so a reader that gives up halfway may
    // hold any of the three buffers and has to release them.
    LibWrite w{6, 4, 8, PNG_COLOR_TYPE_PALETTE, {}, {{1, 2, 3}, {4, 5, 6}}, {200}, PNG_FILTER_SUB, 8192};
    for (int y = 0; y < 4; y++)
        w.rows.push_back(Bytes{0, 1, 0, 1, 1, static_cast<u8>(y & 1)});
    const Bytes good = lib_write(w);
    {
        // The undamaged file must be accepted first. Otherwise the refusals below could have some
        // cause other than the damage.
        PngInfo info{};
        ASSERT_EQ(1, parse(good, &info));
        free_info(&info);
    }

    // Every truncation.
    for (size_t n = 0; n < good.size(); n++) {
        // The cuts run from an empty file to one that lacks only the last byte of IEND. Nothing
        // frees the record here, so a failed read must have released its buffers and set the
        // pointers to null.
        PngInfo info{};
        ASSERT_EQ(0, parse(Bytes(good.begin(), good.begin() + (long)n), &info)) << n << " bytes";
        EXPECT_EQ(nullptr, info.image);
        EXPECT_EQ(nullptr, info.palette);
        EXPECT_EQ(nullptr, info.transparency);
    }

    const std::vector<ChunkAt> at = chunks_of(good);
    // The result of the search is used without a check, so the type asked for must be in the file.
    auto find = [&](const std::string &type) {
        return *std::find_if(at.begin(), at.end(), [&](const ChunkAt &c) { return c.type == type; });
    };
    const ChunkAt idat = find("IDAT");
    const Bytes sig = signature();
    const Bytes ihdr = chunk("IHDR", ihdr_data(6, 4, 8, 0));
    const Bytes iend = chunk("IEND", {});
    // Four rows of one filter byte and 6 grey pixels, 28 zero bytes before compression. That fits
    // the 6 x 4 header and is too little for the larger images below.
    const Bytes grey_rows = deflated(Bytes(4 * 7, 0));

    Bytes bad_crc = good;
    // The CRC stands behind the 8 bytes of length and type and the data. One bit of it is flipped,
    // so the data itself is still good.
    bad_crc[idat.offset + 8 + idat.length] ^= 0x01;
    Bytes bad_signature = good;
    bad_signature[1] = 'Q';
    Bytes huge_length = good;
    // PNG lengths end at 0x7FFFFFFF. 0xFFFFFFFF is therefore refused as a number, while 0x7FFFFFFF
    // in the other copy is a valid length that runs past the end of the file, with another
    // message.
    put_be32(huge_length.data() + idat.offset, 0xFFFFFFFFu);
    Bytes long_length = good;
    put_be32(long_length.data() + idat.offset, 0x7FFFFFFFu);

    // The sizes are chosen to fail at different points. A row of 0x7FFFFFFF pixels at 8 bytes each
    // doesn't fit in 32 bits, so it is refused as too large. A 30000 x 30000 image passes that
    // check and fails when its data runs out, and so does 6 x 5, which needs 35 bytes and finds
    // 28. The 257 palette entries are one over the limit.
    const BadCase cases[] = {
        {"bad CRC", bad_crc, "CRC check failed while reading PNG chunk IDAT\n"},
        {"bad signature", bad_signature, "PNG signature mismatch found: "},
        {"length 0xFFFFFFFF", huge_length, "PNG chunk IDAT has an invalid length 4294967295\n"},
        {"length past the end", long_length, "Unexpected EOF in PNG file\n"},
        {"12-byte IHDR", concat({sig, chunk("IHDR", Bytes(12, 1)), iend}),
         "PNG chunk IHDR is too short: 12 bytes, 13 needed\n"},
        {"w x h overflow", concat({sig, chunk("IHDR", ihdr_data(0x7FFFFFFF, 0x7FFFFFFF, 8, 6)), chunk("IDAT", grey_rows), iend}),
         "PNG image too large: 2147483647 x 2147483647\n"},
        {"row bytes overflow", concat({sig, chunk("IHDR", ihdr_data(0x7FFFFFFF, 3, 16, 6)), chunk("IDAT", grey_rows), iend}),
         "PNG image too large: 2147483647 x 3\n"},
        {"image larger than its data", concat({sig, chunk("IHDR", ihdr_data(30000, 30000, 8, 0)), chunk("IDAT", grey_rows), iend}),
         "Error while inflating image\n"},
        {"short inflate", concat({sig, chunk("IHDR", ihdr_data(6, 5, 8, 0)), chunk("IDAT", grey_rows), iend}),
         "Error while inflating image\n"},
        {"no image data", concat({sig, ihdr, iend}), "Error while inflating image\n"},
        {"no IHDR", concat({sig, iend}), "PNG file has no IHDR chunk\n"},
        {"zero width", concat({sig, chunk("IHDR", ihdr_data(0, 4, 8, 0)), iend}), "Invalid PNG image size 0 x 4\n"},
        {"colour type 5", concat({sig, chunk("IHDR", ihdr_data(6, 4, 8, 5)), iend}),
         "Invalid PNG color type 5 with bit depth 8\n"},
        {"257 palette entries", with_chunk(good, 1, chunk("PLTE", Bytes(3 * 257, 9))),
         "PNG palette has 257 entries, more than 256\n"},
        {"no IEND", Bytes(good.begin(), good.end() - 12), "Unexpected EOF in PNG\n"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases end in the same message, so the log is emptied to be sure the line comes
        // from this case.
        fakes::log_lines.clear();
        PngInfo info{};
        EXPECT_EQ(0, parse(c.file, &info));
        EXPECT_EQ(nullptr, info.image);
        EXPECT_EQ(nullptr, info.palette);
        EXPECT_EQ(nullptr, info.transparency);
        if (c.message) {
            EXPECT_TRUE(fakes::logged(c.message)) << c.message;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files made by other tools

TEST_F(PngTest, InterlacedFilesComeBackWithTheirHeaderAndNoPixels)
{
    const Bytes file = fixture("interlaced.png");
    const LibImage lib = lib_read(file);
    ASSERT_TRUE(lib.ok);
    ASSERT_EQ(PNG_INTERLACE_ADAM7, lib.interlace);
    PngInfo info{};
    // The read counts as a success even though there are no pixels, so a caller can't go by the
    // result alone and has to look at info.image or the interlace method.
    ASSERT_EQ(1, parse(file, &info));
    EXPECT_FALSE(fakes::logged("Error while inflating image\n"));
    EXPECT_EQ(1, info.interlace_method);
    EXPECT_EQ(lib.width, info.width);
    EXPECT_EQ(lib.height, info.height);
    EXPECT_EQ(lib.bit_depth, info.bit_depth);
    EXPECT_EQ(lib.color_type, info.color_type);
    ASSERT_EQ(lib.palette.size(), info.palette_count);
    // A png_color is three bytes, red, green and blue, so the palette of libpng can be compared
    // directly with the packed triples of the record.
    EXPECT_EQ(0, std::memcmp(lib.palette.data(), info.palette, 3 * lib.palette.size()));
    // Its pixels are stored pass by pass: none is handed back as if in rows.
    EXPECT_EQ(nullptr, info.image);
    free_info(&info);
}

TEST_F(PngTest, DamagedAncillaryChunksArePassedOver)
{
    // Empty gAMA, pHYs of 8 bytes, tIME of 6, a tEXt without its keyword end and a tRNS of 257
    // bytes around sound critical chunks, then a good "Screen" text.
    const Bytes file = fixture("bad_ancillary.png");
    // libpng reads the same damaged file, and its rows and palette serve as the reference for ours
    // further down.
    const LibImage lib = lib_read(file);
    ASSERT_TRUE(lib.ok);
    PngInfo info{};
    ASSERT_EQ(1, parse(file, &info));
    // A damaged chunk leaves two lines, the reason and a note that it is ignored. The keyword line
    // at the end shows that reading went on behind the damage.
    for (const char *line : {"PNG chunk gAMA is too short: 0 bytes, 4 needed\n",
                             "PNG chunk pHYs is too short: 8 bytes, 9 needed\n",
                             "PNG chunk tIME is too short: 6 bytes, 7 needed\n",
                             "PNG text chunk without a keyword end\n",
                             "PNG transparency has 257 entries, more than 256\n",
                             "Ignoring ancillary chunk gAMA\n", "Ignoring ancillary chunk pHYs\n",
                             "Ignoring ancillary chunk tIME\n", "Ignoring ancillary chunk tEXt\n",
                             "Ignoring ancillary chunk tRNS\n", "Keyword: Screen\n"})
        EXPECT_TRUE(fakes::logged(line)) << line;
    // The record was zeroed before the read, so these values show that nothing from the refused
    // chunks was stored.
    EXPECT_EQ(0.0, info.source_gamma);
    EXPECT_EQ(0u, info.x_pixels_per_unit);
    EXPECT_EQ(0u, info.transparent_count);
    EXPECT_EQ(nullptr, info.transparency);
    ASSERT_EQ(lib.palette.size(), info.palette_count);
    EXPECT_EQ(0, std::memcmp(lib.palette.data(), info.palette, 3 * lib.palette.size()));
    ASSERT_EQ(lib.height, info.height);
    for (u32 y = 0; y < info.height; y++)
        EXPECT_EQ(lib.rows[y], Bytes(info.image + y * info.row_bytes, info.image + (y + 1) * info.row_bytes))
            << "row " << y;
    free_info(&info);

    // The screen rectangle is found past the damaged text.
    FakeFileHandle *handle = memory_file(file);
    // The record can be used again because free_info() has reset it. This time only the screen
    // text is wanted, and the damaged text in front of it must not end the search.
    EXPECT_EQ(1, png_parse_file_screen(handle, &info));
    osd_file_close(handle);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), std::vector<int>(info.screen, info.screen + 4));
}

TEST_F(PngTest, ReadsTheAncillaryFieldsItKnows)
{
    LibWrite w{2, 2, 8, PNG_COLOR_TYPE_GRAY, {Bytes{1, 2}, Bytes{3, 4}}, {}, {}, PNG_FILTER_NONE, 8192};
    Bytes file = lib_write(w);
    // gAMA holds the gamma times 100000 in four bytes, so 45455 reads as 0.45455. pHYs holds two
    // four-byte numbers, across and down, and a unit byte, where 1 means the metre. The two
    // numbers differ so that a swap would show.
    Bytes gama(4), phys(9, 0);
    put_be32(gama.data(), 45455);
    put_be32(phys.data(), 2835);
    put_be32(phys.data() + 4, 1417);
    phys[8] = 1;
    file = with_chunk(file, 1, chunk("gAMA", gama));
    file = with_chunk(file, 1, chunk("pHYs", phys));
    // The seven bytes are the year in two, high byte first, and then one each for month, day,
    // hour, minute and second. The log prints them without leading zeros.
    file = with_chunk(file, 1, chunk("tIME", {0x07, 0xE8, 3, 14, 15, 9, 26}));
    PngInfo info{};
    ASSERT_EQ(1, parse(file, &info));
    EXPECT_DOUBLE_EQ(0.45455, info.source_gamma);
    EXPECT_EQ(2835u, info.x_pixels_per_unit);
    EXPECT_EQ(1417u, info.y_pixels_per_unit);
    EXPECT_EQ(1, info.resolution_unit);
    EXPECT_TRUE(fakes::logged("Image last-modification time: 2024/3/14 (15:9:26) GMT\n"));
    EXPECT_TRUE(fakes::logged("Unit is meter\n"));
    // The last of the four pixels is checked as well, to show that the extra chunks in front of
    // the image data did no harm to it.
    EXPECT_EQ(4, info.image[3]);
    free_info(&info);
}

}  // namespace
