// Artwork and overlays over the real file access, PNG reader, pens and bitmaps: PNG files made
// here with zlib (and fixtures made by other tools) are read from the artwork folder and from
// zips, scaled, given pens and merged with tiny 8- and 16-bit screens; bad images are refused
// with their log lines; overlays are built from rectangles and circles.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "video/artwork.h"
#include "video/artwork_internal.h"
#include "oslayer/bitmap.h"
#include "oslayer/config.h"
#include "core/coreopts.h"
#include "core/driver.h"
#include "oslayer/errorlog.h"
#include "oslayer/fileio.h"
#include "oslayer/screen.h"

namespace {

using Bytes = std::vector<u8>;

// Writes the most significant byte first, the order PNG uses for its lengths, sizes and CRCs:
// 0x01020304 becomes 01 02 03 04. The zip records need the opposite order and go through put32le
// and put16le.
void put32(Bytes &b, u32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((u8)(v >> s));
}
void put32le(Bytes &b, u32 v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back((u8)(v >> s));
}
// Keeps the low 16 bits; anything above them is lost in the casts, so values passed here must stay
// below 65536.
void put16le(Bytes &b, u32 v)
{
    b.push_back((u8)v);
    b.push_back((u8)(v >> 8));
}

// Appends one PNG chunk to out: length, type, data, CRC. The length counts the data alone, while
// the CRC runs over the type and the data together, so both are gathered in body first. An IEND
// chunk thus has length 0 but still a CRC over its four type bytes.
void chunk(Bytes &out, const char *type, const Bytes &data)
{
    put32(out, (u32)data.size());
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, (u32)crc32(0, body.data(), (uInt)body.size()));
}

// A PNG from packed rows (without filter bytes), a palette of RGB triples and tRNS bytes.
struct PngSpec {
    u32 width, height;
    // PNG colour types: 0 is grey, 2 RGB, 3 palette and 6 RGB with alpha. Nothing here checks that
    // the pair is legal, so the refusal tests can ask for pairs the reader must turn down.
    u8 depth, color_type;
    // Each row must already be packed to the depth: 8 pixels of 4 bits are 4 bytes, 4 RGB pixels
    // of 8 bits are 12. make_png writes them as given.
    std::vector<Bytes> rows;
    Bytes palette;
    Bytes trns;
    std::string screen_text;    // a "Screen" tEXt chunk when not empty
};

// Sets the header fields, which have no defaults of their own. Rows, palette, tRNS and text stay
// empty, and make_png leaves out the optional chunks for whichever of them the test does not fill.
PngSpec spec(u32 width, u32 height, u8 depth, u8 color_type)
{
    PngSpec s;
    s.width = width;
    s.height = height;
    s.depth = depth;
    s.color_type = color_type;
    return s;
}

// Builds the whole file in memory. The chunk order matters: PNG wants PLTE before tRNS and both
// before the image data.
Bytes make_png(const PngSpec &s)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(ihdr, s.width);
    put32(ihdr, s.height);
    // The three zeros are the compression method, the filter method and no interlacing; an
    // interlaced picture therefore has to come from a fixture.
    ihdr.insert(ihdr.end(), {s.depth, s.color_type, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    if (!s.palette.empty())
        chunk(out, "PLTE", s.palette);
    if (!s.trns.empty())
        chunk(out, "tRNS", s.trns);
    if (!s.screen_text.empty()) {
        // A tEXt chunk is a keyword, a zero byte and then the text, which runs to the end of the
        // chunk without a terminator.
        Bytes text = {'S', 'c', 'r', 'e', 'e', 'n', 0};
        text.insert(text.end(), s.screen_text.begin(), s.screen_text.end());
        chunk(out, "tEXt", text);
    }
    Bytes raw;
    for (const Bytes &r : s.rows) {
        // Each row is led by its filter type; 0 means the bytes are stored unfiltered, so the rows
        // can be copied as they are.
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // len goes into compress as the room available and comes back as the size used. compressBound
    // gives enough room for the worst case, and z is then cut to the real length so that no
    // padding gets into IDAT.
    uLongf len = compressBound((uLong)raw.size());
    Bytes z(len);
    compress(z.data(), &len, raw.data(), (uLong)raw.size());
    z.resize(len);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// A PNG file of tests/fixtures/video, made by another tool (see make_fixtures.sh there).
Bytes fixture(const std::string &name)
{
    // A file that cannot be opened gives an empty result and no error, so a test has to check for
    // that or fail on what it expects of the picture.
    std::ifstream f(std::string(ZOVI_FIXTURES) + "/video/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A stored (uncompressed) zip holding one member.
Bytes make_zip(const std::string &name, const Bytes &data)
{
    const u32 crc = (u32)crc32(0, data.data(), (uInt)data.size());
    Bytes z;
    put32le(z, 0x04034b50);
    // Version 2.0, no flags, method 0 (stored), and no time or date. As nothing is compressed, the
    // packed and unpacked sizes in the next fields are the same number.
    put16le(z, 20); put16le(z, 0); put16le(z, 0); put16le(z, 0); put16le(z, 0);
    put32le(z, crc); put32le(z, (u32)data.size()); put32le(z, (u32)data.size());
    put16le(z, (u32)name.size()); put16le(z, 0);
    z.insert(z.end(), name.begin(), name.end());
    z.insert(z.end(), data.begin(), data.end());
    // The offset of the central directory, taken before its first byte is added. For "back.png" it
    // is 30 header bytes + 8 name bytes + the data size.
    const u32 cd = (u32)z.size();
    put32le(z, 0x02014b50);
    put16le(z, 20); put16le(z, 20); put16le(z, 0); put16le(z, 0); put16le(z, 0); put16le(z, 0);
    put32le(z, crc); put32le(z, (u32)data.size()); put32le(z, (u32)data.size());
    put16le(z, (u32)name.size()); put16le(z, 0); put16le(z, 0); put16le(z, 0); put16le(z, 0);
    // No external attributes, then the offset of the member's local header: 0, because it opens
    // the archive.
    put32le(z, 0); put32le(z, 0);
    z.insert(z.end(), name.begin(), name.end());
    // Has to be measured before the end record is appended, or that record's own bytes would be
    // counted in the directory.
    const u32 cd_size = (u32)z.size() - cd;
    put32le(z, 0x06054b50);
    put16le(z, 0); put16le(z, 0); put16le(z, 1); put16le(z, 1);
    put32le(z, cd_size); put32le(z, cd); put16le(z, 0);
    return z;
}

// An 8 x 2 four-bit palette image using its colours 0-7 in order, with tRNS on the first two.
PngSpec palette4_image()
{
    PngSpec s = spec(8, 2, 4, 3);
    // The high four bits are the left pixel. The second row is the first one reversed, so pixel x
    // has colour x in row 0 and 7 - x in row 1; tests use this to tell the rows apart.
    s.rows = {{0x01, 0x23, 0x45, 0x67}, {0x76, 0x54, 0x32, 0x10}};
    // Colour i is (30i, 200 - 20i, 10i), so colour 3 is (90, 140, 30).
    for (int i = 0; i < 8; i++)
        s.palette.insert(s.palette.end(), {(u8)(i * 30), (u8)(200 - i * 20), (u8)(i * 10)});
    // tRNS may be shorter than the palette: colour 0 is fully transparent, colour 1 half so, and
    // colours 2 to 7 count as opaque.
    s.trns = {0, 128};
    return s;
}

PngSpec rgb_image(u32 w, u32 h, bool alpha)
{
    PngSpec s = spec(w, h, 8, (u8)(alpha ? 6 : 2));
    for (u32 y = 0; y < h; y++) {
        Bytes row;
        for (u32 x = 0; x < w; x++) {
            // The casts wrap large products: x = 40 gives red 280, stored as 24. A test that
            // computes the expected colour must mask in the same way.
            row.insert(row.end(), {(u8)(x * 7), (u8)(y * 11), (u8)((x ^ y) * 5)});
            if (alpha)
                row.push_back((u8)(x * 40 + y));
        }
        s.rows.push_back(row);
    }
    return s;
}

// The config pointer is null here and is set by SetUp for each test. The name "artgame" is the one
// the game's zip, artgame.zip, is looked up by.
DriverEntry g_driver = {"src/drivers/artgame", nullptr, "artgame", "Art Game", "1980", "Tester",
                        nullptr, nullptr, nullptr, nullptr, 0};

// Gives each test its own temporary folder, error log and machine, and puts the replaced globals
// back afterwards. A test writes its files, calls screen() to set up bitmap, pens and colours,
// then attaches artwork; the attach functions take the depth, size and orientation from that
// machine.
class ArtworkTest : public ::testing::Test {
protected:
    std::string dir;
    MachineInstance machine{};
    MachineConfig config{};
    MachineInstance *saved_machine = nullptr;
    // Machine's pens and shadow_palette point straight into these two vectors. Resizing them
    // elsewhere than in screen(), which sets the pointers again, would leave those pointers
    // dangling.
    std::vector<u32> pens;
    std::vector<u8> shadow;
    u8 *saved_shadow = nullptr;
    int saved_shadow_count = 0;
    char *saved_artwork_dir = nullptr;

    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/zovi_artwork_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directory(dir + "/artwork");
        saved_artwork_dir = artwork_directory;
        // Allocated with strdup because TearDown gives it to free; the original pointer is kept
        // aside and is not freed.
        artwork_directory = strdup((dir + "/artwork").c_str());
        stat_cache_flush();
        log_option = 1;
        ASSERT_EQ(error_log_open((dir + "/error.log").c_str()), 0);
        core_options.artwork = 1;
        saved_machine = Machine;
        Machine = &machine;
        g_driver.config = &config;
        machine.driver = &g_driver;
        machine.config = &config;
        saved_shadow = shadow_palette;
        saved_shadow_count = shadow_pen_count;
    }

    void TearDown() override
    {
        // Artwork is shut down first, while the machine and screen it was built for are still in
        // place. Tests that release the screen themselves either null the pointer or call screen()
        // again, so one bitmap is not released twice here.
        artwork_shutdown();
        osd_release_bitmap(machine.screen_bitmap);
        Machine = saved_machine;
        shadow_palette = saved_shadow;
        shadow_pen_count = saved_shadow_count;
        error_log_close();
        std::free(artwork_directory);
        artwork_directory = saved_artwork_dir;
        stat_cache_flush();
        std::filesystem::remove_all(dir);
    }

    // A screen of width x height in screen-bitmap coordinates with `colors` identity pens; the
    // colours come from colour_of (default: the 15-bit cube from pen 0 on).
    void screen(int depth, int width, int height, int colors, int orientation = 0)
    {
        machine.color_depth = depth;
        machine.orientation = orientation;
        // Any earlier bitmap is overwritten without being released, so a test that calls screen()
        // repeatedly must release the old one before the next call.
        machine.screen_bitmap = osd_alloc_bitmap(width, height, depth);
        config.total_colors = (u32)colors;
        pens.resize((size_t)colors);
        // Colours start out black. Tests whose result depends on them call set_color or
        // cube_colors afterwards, since this line would wipe earlier values.
        shadow.assign((size_t)colors * 3, 0);
        // With pen i equal to i, pixel values read back from a bitmap can be compared directly
        // with pen numbers.
        for (int i = 0; i < colors; i++)
            pens[(size_t)i] = (u32)i;
        machine.pens = pens.data();
        shadow_palette = shadow.data();
        shadow_pen_count = colors;
    }
    // Stores a red, green, blue triple without a range check; pen must be below the count given to
    // screen().
    void set_color(int pen, int r, int g, int b)
    {
        shadow[(size_t)pen * 3 + 0] = (u8)r;
        shadow[(size_t)pen * 3 + 1] = (u8)g;
        shadow[(size_t)pen * 3 + 2] = (u8)b;
    }
    // Colours first_pen + k are the cube's colour k.
    void cube_colors(int first_pen)
    {
        // k is five bits each of red, green and blue. The top bits are repeated at the bottom so
        // that the range reaches its ends: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        // The screen needs first_pen + 32768 pens.
        for (int k = 0; k < 32768; k++) {
            const int r = (k >> 10) & 31, g = (k >> 5) & 31, b = k & 31;
            set_color(first_pen + k, (r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
    }

    void write_file(const std::string &path, const Bytes &data)
    {
        std::ofstream f(dir + "/" + path, std::ios::binary);
        f.write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    }
    // Flushes first so that buffered lines are in the file. The result is the whole log since
    // SetUp, not just the lines added since the last call.
    std::string log()
    {
        error_log_flush();
        std::ifstream f(dir + "/error.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// ---------------------------------------------------------------------------------------------
// Names and places

TEST_F(ArtworkTest, NamesGetPngUnlessTheyEndInIt)
{
    // The ending must be a dot and "png" in any case: "b.Png" is kept, while "png" has no dot and
    // becomes "png.png". An empty name becomes just ".png".
    const struct {
        const char *in, *out;
    } cases[] = {
        {"A.PNG", "A.PNG"}, {"abc", "abc.png"}, {"x.pn", "x.pn.png"}, {"back", "back.png"},
        {"b.Png", "b.Png"}, {"png", "png.png"}, {".png", ".png"}, {"", ".png"},
    };
    for (const auto &c : cases) {
        char out[64];
        artwork_file_name(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST_F(ArtworkTest, LoadsFromTheFolderAZipNamedLikeTheFileAndTheGameZip)
{
    const Bytes png = make_png(palette4_image());
    const struct {
        const char *path;
        bool zip;
    } places[] = {{"artwork/back.png", false}, {"artwork/back.zip", true},
                  {"artwork/artgame.zip", true}};
    for (const auto &p : places) {
        SCOPED_TRACE(p.path);
        // The folder is emptied for each place, so a file left from the pass before cannot be the
        // one that loads.
        std::filesystem::remove_all(dir + "/artwork");
        std::filesystem::create_directory(dir + "/artwork");
        write_file(p.path, p.zip ? make_zip("back.png", png) : png);
        stat_cache_flush();
        screen(8, 8, 2, 16);
        backdrop_attach("back", 4, 8);
        ASSERT_NE(artwork_backdrop, nullptr) << log();
        ASSERT_NE(artwork_bitmap, nullptr);
        EXPECT_EQ(artwork_backdrop->color_count, 8);
        EXPECT_EQ(artwork_backdrop->transparent_count, 2);
        EXPECT_EQ(artwork_backdrop->first_pen, 4);
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ(artwork_get(artwork_backdrop->index_bitmap, x, 0), (u32)x);
            // The second row is stored reversed, which would show a row read twice or out of step.
            EXPECT_EQ(artwork_get(artwork_backdrop->index_bitmap, x, 1), (u32)(7 - x));
        }
        // The palette holds three bytes a colour, so this is the red of colour 2: 2 * 30 = 60.
        EXPECT_EQ(artwork_backdrop->index_palette[3 * 2 + 0], 60);
        artwork_shutdown();
        osd_release_bitmap(machine.screen_bitmap);
        machine.screen_bitmap = nullptr;
    }
}

// On 16 bits the indexes are places in the 15-bit colour cube rather than palette numbers, and
// tRNS turns into an alpha bitmap: 0, 128, then 255 for the colours it does not list. The colour
// count is the whole cube, however few colours the picture uses.
TEST_F(ArtworkTest, PaletteTransparencyBecomesAlphaOn16Bit)
{
    write_file("artwork/over.png", make_png(palette4_image()));
    screen(16, 8, 2, 32768);
    overlay_attach("over", 0, 32768);
    ASSERT_NE(artwork_overlay, nullptr) << log();
    const PngSpec img = palette4_image();
    for (int x = 0; x < 8; x++) {
        const u8 *c = &img.palette[(size_t)x * 3];
        EXPECT_EQ(artwork_get(artwork_overlay->index_bitmap, x, 0), (u32)artwork_cube_index(c[0], c[1], c[2]));
        EXPECT_EQ(artwork_get(artwork_overlay->alpha_bitmap, x, 0), x == 0 ? 0u : x == 1 ? 128u : 255u);
    }
    EXPECT_EQ(artwork_overlay->color_count, 32768);
}

TEST_F(ArtworkTest, ReadsTheScreenRectangle)
{
    PngSpec img = palette4_image();
    img.screen_text = "10 20 100 80";
    write_file("artwork/frame.png", make_png(img));
    write_file("artwork/plain.png", make_png(palette4_image()));
    screen(8, 8, 2, 16);
    int rect[6] = {};
    ASSERT_EQ(artwork_read_screen_rect("frame", rect), 1);
    // The picture's own width and height come first, then the four numbers of the Screen text. A
    // picture without that text and a missing file both return 0.
    EXPECT_EQ(std::vector<int>(rect, rect + 6), (std::vector<int>{8, 2, 10, 20, 100, 80}));
    EXPECT_EQ(artwork_read_screen_rect("plain", rect), 0);
    EXPECT_EQ(artwork_read_screen_rect("none", rect), 0);
    EXPECT_NE(log().find("Unable to open PNG none\n"), std::string::npos);
}

TEST_F(ArtworkTest, AFileWithDamagedAncillaryChunksLoads)
{
    // Empty gAMA, short pHYs and tIME, a tEXt without its keyword end, a tRNS of 257 bytes:
    // none of them is needed for the picture or its screen rectangle.
    const Bytes file = fixture("bad_ancillary.png");
    ASSERT_FALSE(file.empty());
    write_file("artwork/damaged.png", file);
    // The screen has the picture's own size, 5 x 3, so no scaling gets between the file's pixels
    // and the ones compared below.
    screen(8, 5, 3, 16);
    backdrop_attach("damaged", 0, 16);
    ASSERT_NE(artwork_backdrop, nullptr) << log();
    EXPECT_EQ(artwork_backdrop->color_count, 3);
    // The oversized tRNS is left out altogether, so no colour counts as transparent.
    EXPECT_EQ(artwork_backdrop->transparent_count, 0);
    const u32 rows[3][5] = {{0, 1, 2, 1, 0}, {2, 2, 0, 1, 1}, {1, 0, 0, 2, 2}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(artwork_get(artwork_backdrop->index_bitmap, x, y), rows[y][x]) << x << "," << y;
    int rect[6] = {};
    ASSERT_EQ(artwork_read_screen_rect("damaged", rect), 1) << log();
    EXPECT_EQ(std::vector<int>(rect, rect + 6), (std::vector<int>{5, 3, 1, 2, 3, 4}));
}

TEST_F(ArtworkTest, OptionOffOpensNothing)
{
    core_options.artwork = 0;
    screen(8, 8, 2, 16);
    backdrop_attach("missing", 0, 16);
    overlay_attach("missing", 0, 16);
    int rect[6];
    EXPECT_EQ(artwork_read_screen_rect("missing", rect), 0);
    EXPECT_EQ(artwork_backdrop, nullptr);
    EXPECT_EQ(artwork_overlay, nullptr);
    // An open of a missing file would have logged its failure.
    EXPECT_EQ(log(), "");
}

// ---------------------------------------------------------------------------------------------
// Refusals

TEST_F(ArtworkTest, BadImagesAreRefusedWithTheirLines)
{
    PngSpec past = spec(4, 1, 8, 3);
    past.rows = {{0, 1, 5, 1}};
    past.palette = {255, 0, 0, 0, 255, 0};
    PngSpec no_plte = spec(4, 1, 8, 3);
    no_plte.rows = {{0, 1, 0, 1}};
    PngSpec rgb4 = spec(4, 1, 4, 2);
    // Six bytes are exactly 4 pixels * 3 channels * 4 bits, so the row is sound and the depth is
    // what gets refused. In the same way, the 16-bit row below has 2 * 3 * 2 = 12 bytes.
    rgb4.rows = {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}};
    PngSpec grey = spec(4, 1, 8, 0);
    grey.rows = {{1, 2, 3, 4}};
    PngSpec deep = spec(2, 1, 16, 2);
    deep.rows = {Bytes(12, 7)};
    const struct {
        const char *what;
        int depth;
        Bytes file;
        const char *line;
    } cases[] = {
        {"pixels past PLTE, 16 bits", 16, make_png(past), "Pixel value 5 past the palette of 2 colors\n"},
        {"pixels past PLTE, 8 bits", 8, make_png(past), "Pixel value 5 past the palette of 2 colors\n"},
        {"no PLTE", 16, make_png(no_plte), "Palette image without a palette\n"},
        {"RGB at 4 bits", 16, make_png(rgb4), "Invalid PNG color type 2 with bit depth 4\n"},
        {"RGB on 8 bits", 8, make_png(rgb_image(4, 4, false)), "Use 8bit artwork for 8bpp modes. Artwork disabled.\n"},
        {"grey", 16, make_png(grey), "Unsupported color type 0 \n"},
        {"interlaced, 16 bits", 16, fixture("interlaced.png"), "Interlace unsupported\n"},
        {"interlaced, 8 bits", 8, fixture("interlaced.png"), "Interlace unsupported\n"},
        {"16 bits per channel", 16, make_png(deep), "Unsupported bit depth 16 (8 bit max.)\n"},
        {"15-bit screen", 15, make_png(palette4_image()), "Artwork is not supported on 15-bit screens. Artwork disabled.\n"},
        {"32-bit screen", 32, make_png(palette4_image()), "Artwork is not supported on 32-bit screens. Artwork disabled.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("artwork/bad.png", c.file);
        stat_cache_flush();
        // 40000 pens are more than the cube's 32768 colours, so no case can be refused for want of
        // pens instead of for its own reason.
        screen(c.depth, 8, 8, 40000);
        // All cases share one log. Remembering its length lets each look at its own lines, so a
        // message two cases have in common must be logged anew.
        const size_t before = log().size();
        backdrop_attach("bad", 0, 40000);
        overlay_attach("bad.png", 0, 40000);
        EXPECT_EQ(artwork_backdrop, nullptr);
        EXPECT_EQ(artwork_overlay, nullptr);
        EXPECT_EQ(artwork_bitmap, nullptr);
        const std::string lines = log().substr(before);
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        osd_release_bitmap(machine.screen_bitmap);
        machine.screen_bitmap = nullptr;
    }
    screen(8, 8, 8, 16);
    backdrop_attach("nofile", 0, 16);
    EXPECT_NE(log().find("Unable to open PNG nofile\n"), std::string::npos);
}

// A true-colour picture takes the whole cube, so even these 16 pixels ask for 32768 colours and do
// not fit in 256 pens. The refusal must also leave no composition bitmap behind.
TEST_F(ArtworkTest, TooManyColorsForThePens)
{
    write_file("artwork/rgb.png", make_png(rgb_image(4, 4, false)));
    screen(16, 4, 4, 300);
    backdrop_attach("rgb", 0, 256);
    EXPECT_EQ(artwork_backdrop, nullptr);
    EXPECT_EQ(artwork_bitmap, nullptr);
    EXPECT_NE(log().find("Too many colors in artwork.\nColors found: 32768\tMax Allowed: 256\n"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Scaling

TEST_F(ArtworkTest, DoublingScaleEqualsPixelDoublingAlsoUnderSwap)
{
    write_file("artwork/big.png", make_png(rgb_image(128, 96, false)));
    for (int orientation : {0, ROT90}) {
        SCOPED_TRACE(orientation);
        const bool swap = orientation & ORIENT_SWAP_XY;
        // Under swap the bitmap is allocated with its sides exchanged, 192 x 256, while the loop
        // below keeps to unrotated coordinates. The four extra pens make room for the first pen,
        // 4.
        screen(16, swap ? 192 : 256, swap ? 256 : 192, 32768 + 4, orientation);
        backdrop_attach("big", 4, 32768);
        ASSERT_NE(artwork_backdrop, nullptr) << log();
        PixelBitmap *idx = artwork_backdrop->index_bitmap;
        EXPECT_EQ(artwork_bitmap->width, idx->width);
        // Mismatches are counted so that a wrong scale gives one failure and not up to 49152 of
        // them.
        int bad = 0;
        for (int gy = 0; gy < 192; gy++)
            for (int gx = 0; gx < 256; gx++) {
                // Each source pixel covers a 2 x 2 block: (5, 3) on the screen comes from (2, 1),
                // whose colour is (14, 11, 15).
                const int x = gx / 2, y = gy / 2;
                // The masks repeat the wrapping of rgb_image. The value is a bare cube index: the
                // index bitmap holds colour numbers, without the first pen added.
                const u32 want = (u32)artwork_cube_index(x * 7 & 0xFF, y * 11 & 0xFF, ((x ^ y) * 5) & 0xFF);
                bad += artwork_read_pixel(idx, gx, gy) != want;
            }
        EXPECT_EQ(bad, 0);
        artwork_shutdown();
        osd_release_bitmap(machine.screen_bitmap);
        machine.screen_bitmap = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Composition

TEST_F(ArtworkTest, BackdropShowsWhereTheGameIsNotStrictlyBrighter8Bit)
{
    // Backdrop colours 0-7 go to pens 4-11; pens 20-22 are game colours.
    write_file("artwork/back.png", make_png(palette4_image()));
    screen(8, 8, 2, 32);
    const PngSpec img = palette4_image();
    for (int k = 0; k < 8; k++)
        set_color(4 + k, img.palette[3 * k], img.palette[3 * k + 1], img.palette[3 * k + 2]);
    // Pen 20 is as bright as backdrop colour 3 (the same colour), 21 brighter, 22 darker.
    set_color(20, img.palette[9], img.palette[10], img.palette[11]);
    set_color(21, 255, 255, 255);
    set_color(22, 0, 0, 0);
    backdrop_attach("back", 4, 8);
    ASSERT_NE(artwork_backdrop, nullptr);
    artwork_refresh_pens();
    PixelBitmap *s = machine.screen_bitmap;
    // Pen 22 is black, darker than all eight backdrop colours, so the backdrop shows wherever no
    // other pen is put.
    artwork_fill(s, 22);
    artwork_put(s, 3, 0, 20);   // over backdrop colour 3: equal, the backdrop stays
    artwork_put(s, 4, 0, 21);   // brighter: the game shows
    artwork_compose(artwork_bitmap, s, 0);
    for (int x = 0; x < 8; x++) {
        const u32 want = x == 4 ? 21u : (u32)(4 + x);
        EXPECT_EQ(artwork_get(artwork_bitmap, x, 0), want) << x;
        EXPECT_EQ(artwork_get(artwork_bitmap, x, 1), (u32)(4 + 7 - x)) << x;
    }
}

// Pens 0, 1 and 2 all have the colour black here, so the result depends on the pen number alone:
// pens 1 and 2 show the overlay's colour and pen 0 stays black.
TEST_F(ArtworkTest, RasterOverlayIsBlackOnlyAtPenZero8Bit)
{
    write_file("artwork/over.png", make_png(palette4_image()));
    screen(8, 8, 2, 32);
    for (int k = 0; k < 8; k++)
        set_color(4 + k, 10 * k, 20, 30);
    overlay_attach("over", 4, 8);
    ASSERT_NE(artwork_overlay, nullptr);
    artwork_refresh_pens();
    PixelBitmap *s = machine.screen_bitmap;
    for (int x = 0; x < 8; x++) {
        artwork_put(s, x, 0, (u32)(x % 3));   // pens 0, 1, 2
        artwork_put(s, x, 1, 0);
    }
    artwork_compose(artwork_bitmap, s, 0);
    for (int x = 0; x < 8; x++) {
        EXPECT_EQ(artwork_get(artwork_bitmap, x, 0), x % 3 == 0 ? 0u : (u32)(4 + x)) << x;
        EXPECT_EQ(artwork_get(artwork_bitmap, x, 1), 0u);
    }
    // A PNG overlay's shade entries name its own colours.
    EXPECT_EQ(artwork_overlay->shade_table[5 * 256 + 100], 4 + 5);
}

// Hue, saturation and value recomputed in single precision as the overlay pens define them.
void reference_color(int r, int g, int b, int alpha, bool full, int out[3])
{
    const float R = r / 255.0f, G = g / 255.0f, B = b / 255.0f;
    const float mx = std::max({R, G, B}), mn = std::min({R, G, B}), delta = mx - mn;
    float h = 0, s = 0;
    if (delta > 0) {
        // A positive delta means mx is above 0, so neither division can be by zero. For greys h
        // and s stay 0 and all three channels become v.
        s = delta / mx;
        if (R == mx) h = 60.0f * ((G - B) / delta);
        else if (G == mx) h = 60.0f * (2.0f + (B - R) / delta);
        else h = 60.0f * (4.0f + (R - G) / delta);
        // Red is largest and blue above green: (255, 0, 128) gives about -30 degrees, which is
        // brought round to about 330.
        if (h < 0) h += 360.0f;
    }
    // With full set, the value is the highest possible whatever the colour's brightness and alpha;
    // otherwise the alpha dims it.
    const float v = full ? 1.0f : mx * (float)alpha / 255.0f;
    float rgb[3] = {v, v, v};
    if (s != 0) {
        const int sector = (int)(h / 60.0f);
        const float f = h / 60.0f - (float)sector;
        const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        // The sector is held to 5 because rounding can bring h up to 360, which would be sector 6,
        // past the table.
        for (int i = 0; i < 3; i++) rgb[i] = table[std::min(sector, 5)][i];
    }
    for (int i = 0; i < 3; i++)
        out[i] = (int)(rgb[i] * 255);
}

TEST_F(ArtworkTest, AlphaOverlayMatchesAnHsvReference16Bit)
{
    // The cube starts at pen 3, leaving pens 0 to 2 for the game's black, white and grey.
    const int fp = 3;
    PngSpec s = spec(4, 1, 8, 6);
    s.rows = {{255, 0, 0, 128, 40, 200, 120, 255, 0, 0, 200, 64, 250, 250, 10, 0}};
    write_file("artwork/tint.png", make_png(s));
    screen(16, 4, 1, fp + 32768);
    cube_colors(fp);
    set_color(0, 0, 0, 0);
    set_color(1, 255, 255, 255);
    set_color(2, 100, 100, 100);
    overlay_attach("tint", fp, 32768);
    ASSERT_NE(artwork_overlay, nullptr) << log();
    artwork_refresh_pens();
    Artwork *a = artwork_overlay;
    const int alphas[4] = {128, 255, 64, 0};
    for (int x = 0; x < 4; x++) {
        // The overlay colour as the pens give it back (the cube's rounding).
        const u8 *px = &s.rows[0][(size_t)x * 4];
        // The pixel's colour is first rounded to the cube's five bits a channel, so the reference
        // has to start from the rounded colour and not from the one in the file.
        const int k = artwork_cube_index(px[0], px[1], px[2]);
        const int r = shadow[(size_t)(fp + k) * 3], g = shadow[(size_t)(fp + k) * 3 + 1],
                  b = shadow[(size_t)(fp + k) * 3 + 2];
        int dim[3], full[3];
        reference_color(r, g, b, alphas[x], false, dim);
        reference_color(r, g, b, 255, true, full);
        // pen_bitmap has the overlay dimmed by its alpha, pen_bitmap_full the same hue and
        // saturation at full value. Both hold pens, hence the added fp.
        EXPECT_EQ(artwork_get(a->pen_bitmap, x, 0), (u32)(fp + artwork_cube_index(dim[0], dim[1], dim[2]))) << x;
        EXPECT_EQ(artwork_get(a->pen_bitmap_full, x, 0), (u32)(fp + artwork_cube_index(full[0], full[1], full[2]))) << x;
    }
    // The game lit at pen 2 (brightness 100) through the overlay, pen 0 leaves the dim colour.
    PixelBitmap *scr = machine.screen_bitmap;
    artwork_put(scr, 0, 0, 2);
    artwork_put(scr, 1, 0, 0);
    artwork_put(scr, 2, 0, 2);
    artwork_put(scr, 3, 0, 1);
    artwork_compose(artwork_bitmap, scr, 0);
    EXPECT_EQ(artwork_get(artwork_bitmap, 1, 0), artwork_get(a->pen_bitmap, 1, 0));
    for (int x : {0, 2, 3}) {
        const u8 *px = &s.rows[0][(size_t)x * 4];
        const int k = artwork_cube_index(px[0], px[1], px[2]);
        const int r = shadow[(size_t)(fp + k) * 3], g = shadow[(size_t)(fp + k) * 3 + 1],
                  b = shadow[(size_t)(fp + k) * 3 + 2];
        // The game's light raises the value from the dim level towards 255. For x = 0, red at
        // alpha 128: v = 128, t = 128 + 127 * 100 / 255 = 177, so the pixel is (177, 0, 0) before
        // cube rounding. At x = 3 alpha is 0 and the game is white: v = 0, t = 255.
        const int m = std::max({r, g, b}), v = m * alphas[x] / 255;
        const int bright = x == 3 ? 255 : 100;
        const int t = v + (255 - v) * bright / 255;
        EXPECT_EQ(artwork_get(artwork_bitmap, x, 0),
                  (u32)(fp + artwork_cube_index(r * t / m, g * t / m, b * t / m))) << x;
    }
}

// ---------------------------------------------------------------------------------------------
// Overlay construction

TEST_F(ArtworkTest, OverlappingFilmsMixSubtractively)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        screen(depth, 16, 4, depth == 8 ? 256 : 32768);
        // Fields are min x, max x, min y, max y, colour and alpha; a min x of -1 ends the list.
        // Red covers columns 0 to 7 and green 4 to 11, so column 5 has both films, 1 only red, 9
        // only green and 14 none.
        const OverlayElement e[] = {
            {0, 7, 0, 3, 255, 0, 0, 100},
            {4, 11, 0, 3, 0, 255, 0, 200},
            {-1, 0, 0, 0, 0, 0, 0, 0},
        };
        overlay_create(e, 0, depth == 8 ? 256 : 32768);
        ASSERT_NE(artwork_overlay, nullptr) << log();
        Artwork *a = artwork_overlay;
        auto color = [&](int x) {
            const u8 *c = a->index_palette + 3 * artwork_get(a->index_bitmap, x, 1);
            return std::vector<int>{c[0], c[1], c[2]};
        };
        if (depth == 8) {
            EXPECT_EQ(color(5), (std::vector<int>{131, 131, 7}));
        } else {
            // 131 is not a level of the cube, whose nearest ones are 123 and 132, so on 16 bits
            // the cube indexes are compared. The checks below use 0 and 255, which exist at both
            // depths.
            EXPECT_EQ(artwork_get(a->index_bitmap, 5, 1), (u32)artwork_cube_index(131, 131, 7));
        }
        EXPECT_EQ(color(1), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(color(14), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 1, 0), 100u);
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 5, 0), 255u);
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 9, 0), 200u);
        // Where no film lies the overlay is white with alpha 0.
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 14, 0), 0u);
        artwork_shutdown();
        osd_release_bitmap(machine.screen_bitmap);
        machine.screen_bitmap = nullptr;
    }
}

// An alpha of 0xFFFF stands for a default, 24, and is not clamped like other large values; 300
// becomes 255.
TEST_F(ArtworkTest, ElementAlphaStandsInAndClamps)
{
    screen(8, 4, 1, 256);
    const OverlayElement e[] = {
        {0, 0, 0, 0, 10, 20, 30, 0xFFFF},
        {1, 1, 0, 0, 40, 50, 60, 300},
        {-1, 0, 0, 0, 0, 0, 0, 0},
    };
    overlay_create(e, 0, 256);
    ASSERT_NE(artwork_overlay, nullptr);
    EXPECT_EQ(artwork_get(artwork_overlay->alpha_bitmap, 0, 0), 24u);
    EXPECT_EQ(artwork_get(artwork_overlay->alpha_bitmap, 1, 0), 255u);
}

// The midpoint rule written out again: the set of points of a disc of radius r.
std::vector<std::pair<int, int>> midpoint_disc(int r)
{
    std::vector<std::pair<int, int>> pts;
    auto span = [&](int x, int y, int n) {
        for (int k = 0; k < n; k++) pts.push_back({x + k, y});
    };
    // dx and dy are twice the distances walked along the two axes and serve as span widths; d
    // decides when y steps in. The centre lies between pixels r - 1 and r, which is why rows below
    // it are at y - 1 + r.
    int x = 0, y = r, dx = 0, dy = 2 * r, d = 1 - r;
    while (x < y) {
        dx += 2;
        int t = dx;
        if (d >= 0) { y--; dy -= 2; t = dx - dy; }
        d += t + 1;
        // Each step fills four rows, two near the top and bottom and two near the middle. For r =
        // 2 the first step gives rows 0 and 3 from column 1, two wide, and rows 1 and 2 in full: a
        // 4 x 4 square without its corners. Later steps may repeat points, which does not matter
        // to the caller.
        span(r - (x + 1), r - y, dx);
        span(r - (x + 1), y - 1 + r, dx);
        span(r - y, r - (x + 1), dy);
        span(r - y, x + r, dy);
        x++;
    }
    return pts;
}

TEST_F(ArtworkTest, CirclesFollowTheMidpointRule)
{
    screen(8, 4, 4, 256);
    for (int r : {1, 2, 5, 9}) {
        SCOPED_TRACE(r);
        // Disc pixels get 7 and the rest 1 in a bitmap of 2r x 2r. The caller owns it and destroys
        // it at the end of the pass.
        PixelBitmap *bm = overlay_circle_bitmap(r, 7, 1);
        ASSERT_NE(bm, nullptr);
        std::vector<u32> want((size_t)4 * r * r, 1);
        for (auto [x, y] : midpoint_disc(r))
            want[(size_t)y * 2 * r + x] = 7;
        int bad = 0, inside = 0;
        for (int y = 0; y < 2 * r; y++)
            for (int x = 0; x < 2 * r; x++) {
                bad += artwork_get(bm, x, y) != want[(size_t)y * 2 * r + x];
                // Symmetric about the centre lines.
                bad += artwork_get(bm, x, y) != artwork_get(bm, 2 * r - 1 - x, y);
                bad += artwork_get(bm, x, y) != artwork_get(bm, x, 2 * r - 1 - y);
                inside += artwork_get(bm, x, y) == 7;
            }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(inside, 0);
        bitmap_destroy(bm);
    }
}

TEST_F(ArtworkTest, CopiedCirclesReplaceBlendedCirclesMix)
{
    for (int kind : {OVERLAY_COPIED_CIRCLE, OVERLAY_BLENDED_CIRCLE}) {
        SCOPED_TRACE(kind);
        screen(8, 16, 16, 256);
        // For a circle the fields mean centre x, radius, centre y and, in place of max y, the
        // kind. The disc lies around (8, 8) with radius 4, so (0, 0) is well outside it.
        const OverlayElement e[] = {
            {0, 15, 0, 15, 255, 0, 0, 100},
            {8, 4, 8, kind, 0, 255, 0, 255},
            {-1, 0, 0, 0, 0, 0, 0, 0},
        };
        overlay_create(e, 0, 256);
        ASSERT_NE(artwork_overlay, nullptr);
        Artwork *a = artwork_overlay;
        const u8 *c = a->index_palette + 3 * artwork_get(a->index_bitmap, 8, 8);
        if (kind == OVERLAY_COPIED_CIRCLE)
            EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{0, 255, 0}));
        else
            EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{131, 131, 7}));
        // An opaque disc writes its alpha (255) under it, in both kinds.
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 8, 8), 255u);
        // Outside the disc the red film is untouched.
        const u8 *o = a->index_palette + 3 * artwork_get(a->index_bitmap, 0, 0);
        EXPECT_EQ((std::vector<int>{o[0], o[1], o[2]}), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(artwork_get(a->alpha_bitmap, 0, 0), 100u);
        artwork_shutdown();
        osd_release_bitmap(machine.screen_bitmap);
        machine.screen_bitmap = nullptr;
    }
}

// 300 distinct rectangles and circles hanging over every edge.
std::vector<OverlayElement> crowded_elements()
{
    std::vector<OverlayElement> e;
    e.push_back({0, 31, 0, 23, 255, 255, 255, 0});
    for (int i = 0; i < 300; i++) {
        const int x = (i * 7) % 40 - 6, y = (i * 5) % 32 - 6;
        const int kind = i % 3;
        // A rectangle's min x is held at 0 because -1 there would end the list early; y may stay
        // negative. Circles add 6 to x, so their centres start at 0, and their discs still reach
        // over the left edge.
        OverlayElement el{x < 0 ? 0 : x, x + 9, y, y + 7, (u8)i, (u8)(i >> 1), (u8)(255 - i % 256), (u16)(i % 200)};
        if (kind == 1) el = {x + 6, 7, y, OVERLAY_BLENDED_CIRCLE, (u8)i, 3, (u8)(i >> 2), 90};
        if (kind == 2) el = {x + 6, 6, y, OVERLAY_COPIED_CIRCLE, 9, (u8)i, (u8)(i >> 3), 255};
        e.push_back(el);
    }
    e.push_back({-1, 0, 0, 0, 0, 0, 0, 0});
    return e;
}

TEST_F(ArtworkTest, CrowdedOverlaysStayInsideTheirBitmaps)
{
    // The same list serves both depths, so the different outcomes come from the pens: the 16-bit
    // cube has a place for any colour, while 8 bits need a table entry for each new mix.
    const std::vector<OverlayElement> e = crowded_elements();
    // 16 bits: every colour is in the cube, so the overlay is built.
    screen(16, 32, 24, 32768, ROT90);
    overlay_create(e.data(), 0, 32768);
    EXPECT_NE(artwork_overlay, nullptr) << log();
    artwork_shutdown();
    osd_release_bitmap(machine.screen_bitmap);
    // 8 bits: the 256-entry table fills up and the overlay is refused.
    screen(8, 32, 24, 256);
    overlay_create(e.data(), 0, 256);
    EXPECT_EQ(artwork_overlay, nullptr);
    EXPECT_EQ(artwork_bitmap, nullptr);
    EXPECT_NE(log().find("Too many colors in overlay.\nColors found: 256\tMax Allowed: 255\n"),
              std::string::npos) << log();
}

TEST_F(ArtworkTest, ShadesStayInsideThePens)
{
    // 40 x 30 pixels: 1000 of the transparent background, 200 of two opaque colours.
    screen(8, 40, 30, 256);
    const OverlayElement e[] = {
        {0, 9, 0, 9, 255, 255, 255, 0},
        {0, 9, 0, 9, 255, 0, 0, 255},
        {10, 19, 0, 9, 0, 0, 255, 255},
        {-1, 0, 0, 0, 0, 0, 0, 0},
    };
    overlay_create(e, 0, 64);
    ASSERT_NE(artwork_overlay, nullptr) << log();
    Artwork *a = artwork_overlay;
    ASSERT_EQ(a->color_count, 3);
    ASSERT_EQ(a->transparent_count, 1);
    // Returns an allocated array with the pens wanted by each colour, or null if they cannot fit;
    // the caller frees it.
    int *counts = overlay_count_colors(a, 64);
    ASSERT_NE(counts, nullptr);
    // 1000 / 16 + 3 = 65 shades, cut to the 62 the pens hold (3 colours + 61 shades).
    EXPECT_EQ(counts[0], 62);
    std::free(counts);
    std::vector<u8> palette(64 * 3, 0xEE);
    EXPECT_EQ(overlay_allocate_pens(palette.data(), 64), 1);
    // Colour 0 is the transparent background, whose 256 brightness levels must all land on the 64
    // pens: level 0 on its own pen 0 and level 255 on the last, 63.
    for (int b = 0; b < 256; b++)
        EXPECT_LT(a->shade_table[b], 64);
    EXPECT_EQ(a->shade_table[0], 0);
    EXPECT_EQ(a->shade_table[255], 63);
    // The brightest shade of the white background is white at full value.
    EXPECT_EQ(palette[63 * 3], 255);
    // An opaque colour has no shades: red, colour 1, keeps pen 1 at brightness 200.
    EXPECT_EQ(a->shade_table[1 * 256 + 200], 1);
    // No pens left for shades: refused.
    EXPECT_EQ(overlay_count_colors(a, 2), nullptr);
    u8 small[6 * 3];
    EXPECT_EQ(overlay_allocate_pens(small, 2), 0);
}

TEST_F(ArtworkTest, ScaleElementsExchangesUnderSwap)
{
    screen(8, 4, 4, 256, ROT90);
    OverlayElement e[] = {
        {0, 99, 0, 49, 0, 0, 0, 0},
        {10, 20, 5, OVERLAY_BLENDED_CIRCLE, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0, 0},
    };
    // The elements are changed in place, and both factors come to 2. The circle's radius is scaled
    // with its centre, but its max y names the kind of circle and must pass through unchanged.
    overlay_scale_elements(e, 100, 200);   // under swap: x by 200 / 100, y by 100 / 50
    EXPECT_EQ(e[0].max_x, 198);
    EXPECT_EQ(e[0].max_y, 98);
    EXPECT_EQ(e[1].min_x, 20);
    EXPECT_EQ(e[1].max_x, 40);
    EXPECT_EQ(e[1].min_y, 10);
    EXPECT_EQ(e[1].max_y, OVERLAY_BLENDED_CIRCLE);
}

}  // namespace
