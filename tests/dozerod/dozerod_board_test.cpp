// The Dozerod driver's routines on their own: trackball, noise table, colours, pixel RAM, the
// scanline draw with palette banks, sprites and the cocktail flip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/generic.h"
#include "romset/romload.h"
#include "draw/drawgfx.h"
#include "drivers/dozerod.h"
#include "input/inptport.h"
#include "oslayer/bitmap.h"
#include "core/state.h"
#include "core/run.h"

namespace {

// ---- trackball ---------------------------------------------------------------------------------

struct TrackStep {
    int last, value;      // the axis' last value, the port's new value
    int count_before;
    int result;           // what the read returns
    int last_after, count_after;
};

TEST(DozerodTrackball, DifferencesWrapAndSmallStepsAccumulate) {
    const TrackStep steps[] = {
        {250, 5, 0, 11, 5, 11},            // +11 across the wrap: direction bit clear
        {5, 250, 0, 0x10 | 11, 250, 11},   // -11: direction bit set
        {100, 101, 0x37, 0x37, 100, 0x37}, // +1: the whole count byte, last value kept
        {100, 99, 0x37, 0x37, 100, 0x37},  // -1: the same
        {100, 100, 0xff, 0xff, 100, 0xff}, // no change
        {0, 128, 0, 0, 128, 128},          // +128 counts as +128 (0x80 & 0x0f = 0)
        {128, 0, 3, 3, 0, 131},            // -128 counts as +128 as well
        {10, 12, 0xf0, (0xf2 & 0x0f), 12, 0xf2},   // the count wraps modulo 256
    };
    for (const TrackStep &s : steps) {
        dozerod_cocktail_flip = 0;
        port_values[0] = static_cast<u16>(s.value);
        dozerod_track_last[0] = static_cast<u8>(s.last);
        dozerod_track_count[0] = static_cast<u8>(s.count_before);
        EXPECT_EQ(dozerod_trackball_r(0), s.result) << s.last << " -> " << s.value;
        EXPECT_EQ(dozerod_track_last[0], s.last_after) << s.last << " -> " << s.value;
        EXPECT_EQ(dozerod_track_count[0], s.count_after) << s.last << " -> " << s.value;
    }
}

TEST(DozerodTrackball, CocktailFlipReadsPlayerTwoWithSharedState) {
    for (int p = 0; p < 4; p++) port_values[p] = static_cast<u16>(0x10 * (p + 1));
    dozerod_track_last[0] = dozerod_track_last[1] = 0;
    dozerod_track_count[0] = dozerod_track_count[1] = 0;
    dozerod_cocktail_flip = 1;
    EXPECT_EQ(dozerod_trackball_r(0), 0x30 & 0x0f);   // port 2 (Y of player 2)
    EXPECT_EQ(dozerod_trackball_r(1), 0x40 & 0x0f);   // port 3 (X of player 2)
    EXPECT_EQ(dozerod_track_last[0], 0x30);
    EXPECT_EQ(dozerod_track_last[1], 0x40);
    dozerod_cocktail_flip = 0;
    EXPECT_EQ(dozerod_trackball_r(0), ((0x30 + 0x20) & 0x0f) | 0x10);   // back to port 0: -0x20
    dozerod_track_last[0] = dozerod_track_last[1] = 0;
    dozerod_track_count[0] = dozerod_track_count[1] = 0;
}

// ---- noise -------------------------------------------------------------------------------------

// The table follows the generator and ends in 0, also when it is rebuilt in place over bytes
// that something else left in it (the next machine reset rebuilds it).
TEST(DozerodNoise, TableFollowsTheGeneratorAndItsLastEntryIsZero) {
    dozerod_noise_init();
    ASSERT_NE(dozerod_noise_bytes, nullptr);
    for (int pass = 0; pass < 2; pass++) {
        u32 x = 0;
        for (int i = 0; i < 131071; i++) {
            ASSERT_EQ(dozerod_noise_bytes[i], (x >> 3) & 0xff) << "pass " << pass << " entry " << i;
            x = ((x >> 10) + (x << 7) + 0x18000) & 0x1ffff;
        }
        EXPECT_EQ(dozerod_noise_bytes[131071], 0) << "pass " << pass;
        if (pass == 1) break;
        u8 *const table = dozerod_noise_bytes;
        memset(table, 0xa5, 131072);
        dozerod_noise_init();
        ASSERT_EQ(dozerod_noise_bytes, table);   // rebuilt in place
    }
    dozerod_machine_stop();
    EXPECT_EQ(dozerod_noise_bytes, nullptr);
}

// ---- video -------------------------------------------------------------------------------------

// A machine record with Dozerod's configuration, identity pens, an 8-bit screen bitmap, a RAM
// image for video and sprite RAM and a sprite-image region.
class DozerodVideo : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *Machine;
        *Machine = MachineInstance{};
        Machine->config = &dozerod_machine_config;
        Machine->driver = &driver_dozerod;
        Machine->color_depth = 8;
        Machine->orientation = 0;
        for (u32 i = 0; i < 2048; i++) pens_[i] = i & 0xff;
        Machine->pens = pens_.data();
        images_.assign(0x4000, 0);
        Machine->regions[0].base = images_.data();
        Machine->regions[0].length = 0x4000;
        Machine->regions[0].type = REGION_GFX1;
        bitmap_ = osd_alloc_bitmap(256, 240, 8);
        ASSERT_NE(bitmap_, nullptr);
        pixel_functions_select();
        ram_.assign(0x8000, 0);
        spriteram = ram_.data();
        videoram = ram_.data() + 0x800;
        videoram_size = 0x7800;
        for (int n = 0; n < 32; n++) spriteram[4 * n + 2] = 230;   // every sprite off screen
        state_registry_clear();
        ASSERT_EQ(dozerod_video_start(), 0);
        for (int l = 0; l < 256; l++) dozerod_line_bank[l] = 0;
    }
    void TearDown() override {
        dozerod_video_stop();
        osd_release_bitmap(bitmap_);
        spriteram = nullptr;
        videoram = nullptr;
        *Machine = saved_;
    }
    u8 *row(int y) const { return static_cast<u8 *>(bitmap_->line[y]); }
    u32 pixel(int x, int y) const { return row(y)[x]; }

    MachineInstance saved_;
    std::vector<u32> pens_ = std::vector<u32>(2048);
    std::vector<u8> images_, ram_;
    PixelBitmap *bitmap_ = nullptr;
};

TEST_F(DozerodVideo, PaletteInitWidensThePromNibbles) {
    std::vector<u8> prom(0x1800), rgb(3 * 2048);
    std::vector<u16> table(2048);
    for (int i = 0; i < 0x1800; i++) prom[i] = static_cast<u8>((i * 7 + i / 0x800) & 15);
    dozerod_palette_init(rgb.data(), table.data(), prom.data());
    for (int i : {0, 1, 17, 1000, 2047}) {
        EXPECT_EQ(rgb[3 * i], prom[i] * 0x11);
        EXPECT_EQ(rgb[3 * i + 1], prom[0x800 + i] * 0x11);
        EXPECT_EQ(rgb[3 * i + 2], prom[0x1000 + i] * 0x11);
        EXPECT_EQ(table[i], i);
    }
}

TEST_F(DozerodVideo, PixelRamWritesSplitNibblesAndMarkTheirLine) {
    memset(dozerod_line_dirty, 0, 256);
    dozerod_pixel_ram_w(0, 0x5a);
    EXPECT_EQ(videoram[0], 0x5a);
    EXPECT_EQ(dozerod_pixels[0], 5);
    EXPECT_EQ(dozerod_pixels[1], 10);
    EXPECT_EQ(dozerod_line_dirty[0], 1);
    dozerod_pixel_ram_w(0x77ff, 0x12);
    EXPECT_EQ(dozerod_line_dirty[239], 1);
    EXPECT_EQ(dozerod_pixels[2 * 0x77ff], 1);
    // The bank register keeps six bits.
    dozerod_palette_bank_w(0, 0x47);
    EXPECT_EQ(dozerod_palette_bank, 7);
}

TEST_F(DozerodVideo, LinesUseTheUpperHalfOfTheirBankAndOnlyDirtyLinesAreDrawn) {
    dozerod_pixel_ram_w(20 * 128 + 5, 0x3c);   // line 20, pixels 10 and 11
    memset(dozerod_line_bank, 5, 256);
    dozerod_palette_bank = 5;
    dozerod_video_update(bitmap_, 0);
    EXPECT_EQ(pixel(10, 20), (5 * 32 + 16 + 3) & 0xff);
    EXPECT_EQ(pixel(11, 20), (5 * 32 + 16 + 12) & 0xff);
    for (int l = 0; l < 240; l++) ASSERT_EQ(dozerod_line_dirty[l], 0) << l;
    // A line that isn't dirty is left alone.
    row(30)[0] = 0x99;
    dozerod_video_update(bitmap_, 0);
    EXPECT_EQ(pixel(0, 30), 0x99);
    // A full refresh redraws lines 0-239.
    dozerod_video_update(bitmap_, 1);
    EXPECT_NE(pixel(0, 30), 0x99);
}

TEST_F(DozerodVideo, CocktailFlipTurnsBitmapAndSpritesHalfAround) {
    // Bitmap pixel (10, 20) and a sprite pixel at column 10 on line 20 land at (245, 219).
    dozerod_pixel_ram_w(20 * 128 + 5, 0x70);
    dozerod_cocktail_w(0, 1);
    dozerod_video_update(bitmap_, 0);
    EXPECT_EQ(pixel(245, 219), (16 + 7) & 0xff);

    images_[5 * 64] = 0x90;                       // image 5, row 0, column 0: pen 9
    spriteram[0] = 5;
    spriteram[2] = 3;                             // row 0 on line 20
    spriteram[3] = 10;
    dozerod_video_update(bitmap_, 0);
    EXPECT_EQ(pixel(245, 219), 9);
    dozerod_cocktail_w(0, 0);
}

TEST_F(DozerodVideo, SpriteRowsStartSeventeenLinesDownAndClipAtTheEdges) {
    for (int i = 0; i < 64; i++) images_[7 * 64 + i] = 0x11;   // image 7: pen 1 everywhere
    struct Case {
        int y, x;
        std::vector<int> lines;   // the lines that carry sprite pixels
        int columns;              // columns drawn from x on
    } cases[] = {
        {0, 20, {17, 32}, 8},
        {230, 20, {}, 8},         // rows on lines 247-255 and 0-6: none drawn
        {255, 20, {17, 31}, 8},   // the first row (line 272) skipped, the rest on 17-31
        {100, 252, {117, 132}, 4},
    };
    for (const Case &c : cases) {
        for (int y = 0; y < 240; y++) memset(row(y), 0xee, 256);
        for (int n = 0; n < 32; n++) spriteram[4 * n + 2] = 230;
        spriteram[0] = 7;
        spriteram[2] = static_cast<u8>(c.y);
        spriteram[3] = static_cast<u8>(c.x);
        memset(dozerod_line_dirty, 0, 256);
        dozerod_video_update(bitmap_, 0);
        int first = -1, last = -1, width = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 256; x++)
                if (pixel(x, y) == 1) {
                    if (first < 0) first = y;
                    last = y;
                    if (y == first) width++;
                }
        if (c.lines.empty()) {
            EXPECT_EQ(first, -1) << "y " << c.y;
            continue;
        }
        EXPECT_EQ(first, c.lines[0]) << "y " << c.y;
        EXPECT_EQ(last, c.lines[1]) << "y " << c.y;
        EXPECT_EQ(width, c.columns) << "y " << c.y;
        // The sprite's lines are redrawn (erased) at the next update.
        EXPECT_EQ(dozerod_line_dirty[c.lines[0]], 1);
    }
}

}  // namespace
