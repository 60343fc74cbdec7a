// The sprite manager over a real 8-bit screen: visibility, orientation of the records, overlap
// masks in any paint order, mask-buffer growth, clipped flips, zoom and colour flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "video/palette.h"
#include "video/sprite.h"

// Storage for the pointer through which the sprite code writes colour flags. It stays null except
// in the colour flag test, which points it at a local static array and nulls it again before
// ending.
u8 *palette_color_flags;

namespace {

// Owns the tables and the screen that the global *Machine points into, so just one may be alive at
// a time, and the vectors must not be resized after construction.
struct Fixture {
    MachineConfig config{};
    std::vector<u32> pens_table;
    std::vector<u16> color_table;
    PixelBitmap *screen;

    explicit Fixture(int orientation = 0, int width = 64, int height = 64, u32 colortable_length = 64)
    {
        config.total_colors = 32;
        config.colortable_length = colortable_length;
        pens_table.resize(colortable_length);
        color_table.resize(colortable_length);
        for (u32 i = 0; i < colortable_length; i++) {
            // Entry i draws as 0x40 + i, so a pixel read back tells which table entry painted it
            // and cannot be mistaken for an untouched 0.
            pens_table[i] = 0x40 + i;
            // Colour numbers repeat after 32: in a table of 128 entries, entry 120 names colour
            // 24.
            color_table[i] = static_cast<u16>(i % 32);
        }
        *Machine = MachineInstance{};
        Machine->config = &config;
        Machine->orientation = orientation;
        Machine->pen_colortable = pens_table.data();
        Machine->driver_colortable = color_table.data();
        // A swapped screen is allocated with its axes exchanged, while visible_area below stays in
        // game coordinates.
        const bool swap = orientation & ORIENT_SWAP_XY;
        screen = osd_alloc_bitmap(swap ? height : width, swap ? width : height, 8);
        Machine->screen_bitmap = screen;
        Machine->visible_area = {0, width - 1, 0, height - 1};
        fakes::reset();
        // Starting from 0 makes the first prepare of a test run with parity 1, on which the
        // flicker case depends.
        sprite_frame_parity = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(0, sprite_clip_setup());
    }
    ~Fixture()
    {
        // The lists go first, while the screen and *Machine are still in place.
        sprite_lists_free();
        osd_release_bitmap(screen);
        *Machine = MachineInstance{};
    }
    // Takes raw screen coordinates, so on a swapped screen the caller must exchange them itself.
    // There is no bounds check.
    u8 at(int x, int y) const { return static_cast<u8 *>(screen->line[y])[x]; }
};

// Pixel source shared by the tests and not reset between them; a test that depends on drawn pixels
// fills it with pen 1 first.
u8 solid[64 * 64];

// Builds a visible, unzoomed sprite, since total and tile sizes are equal. The line offset of 64
// is the row length of solid; a test with other pixels replaces pen_data afterwards.
Sprite plain(int x, int y, int w, int h, int priority, const u32 *pal)
{
    Sprite s{};
    s.priority = priority;
    s.flags = SPRITE_VISIBLE;
    s.pen_data = solid;
    s.line_offset = 64;
    s.pal_data = pal;
    s.tile_width = w;
    s.tile_height = h;
    s.total_width = w;
    s.total_height = h;
    s.x = x;
    s.y = y;
    return s;
}

TEST(SpriteLists, VisibilityAfterPrepare)
{
    // The x cases sit on both sides of an edge: 8 pixels from -8 end at -1 and are hidden, from -7
    // they end at column 0 and show. Column 64 is the first one past a 64-pixel screen.
    struct Case {
        const char *name;
        int x, y, w, h;
        u32 extra;
        bool visible_frame1;
    } cases[] = {
        {"on screen", 10, 10, 8, 8, 0, true},
        {"zero width", 10, 10, 0, 8, 0, false},
        {"left of screen", -8, 10, 8, 8, 0, false},
        {"one pixel in", -7, 10, 8, 8, 0, true},
        {"right of screen", 64, 10, 8, 8, 0, false},
        {"below", 10, 64, 8, 8, 0, false},
        {"flicker, odd frame", 10, 10, 8, 8, SPRITE_FLICKER, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        SpriteList *list = sprite_list_new(1, 0);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(-1, list->reserved_value);
        list->sprites[0] = plain(c.x, c.y, c.w, c.h, 0, fx.pens_table.data());
        list->sprites[0].flags |= c.extra;
        sprite_lists_prepare_all();     // parity 1
        EXPECT_EQ(c.visible_frame1, (list->sprites[0].flags & SPRITE_VISIBLE) != 0);
        if (c.extra & SPRITE_FLICKER) {
            // The first prepare cleared the flag, so it must be set again before the next frame
            // can show the sprite.
            list->sprites[0].flags |= SPRITE_VISIBLE;
            sprite_lists_prepare_all(); // parity 0: shown
            EXPECT_TRUE(list->sprites[0].flags & SPRITE_VISIBLE);
        }
    }
}

TEST(SpriteLists, SwapExchangesAFlipOnlyWhenOneIsSet)
{
    for (u32 flips : {0u, (u32)SPRITE_FLIP_X, (u32)SPRITE_FLIP_Y, (u32)(SPRITE_FLIP_X | SPRITE_FLIP_Y)}) {
        Fixture fx(ORIENT_SWAP_XY);
        SpriteList *list = sprite_list_new(1, 0);
        list->sprites[0] = plain(3, 5, 8, 16, 0, fx.pens_table.data());
        list->sprites[0].flags |= flips;
        sprite_lists_prepare_all();
        const Sprite &s = list->sprites[0];
        // With exchanged axes a horizontal flip becomes a vertical one and the reverse; none or
        // both read the same either way.
        const u32 want = flips == SPRITE_FLIP_X ? SPRITE_FLIP_Y : flips == SPRITE_FLIP_Y ? SPRITE_FLIP_X : flips;
        EXPECT_EQ(want, s.flags & (SPRITE_FLIP_X | SPRITE_FLIP_Y));
        // Position and size are exchanged too: (3, 5) gives x = 5, and the height of 16 becomes
        // the total width.
        EXPECT_EQ(5, s.x);
        EXPECT_EQ(16, s.total_width);
    }
}

TEST(SpriteLists, OverlapMasksHideTheLowerSpriteInAnyPaintOrder)
{
    memset(solid, 1, sizeof solid);
    for (int limit : {2, 1})
        for (int order = 0; order < 2; order++) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << " order " << order);
            Fixture fx;
            SpriteList *list = sprite_list_new(2, 0);
            list->transparent_pen = 0;
            list->mask_priority_limit = limit;
            // The pixels are pen 1, so a palette base of entry 2 draws entry 3, 0x40 + 3. B's base
            // of 5 gives entry 6 in the same way.
            list->sprites[0] = plain(0, 0, 8, 8, 1, fx.pens_table.data() + 2);   // A: pixel 0x43
            list->sprites[1] = plain(4, 4, 8, 8, 2, fx.pens_table.data() + 5);   // B: pixel 0x46
            sprite_lists_prepare_all();
            if (order == 0) {
                sprite_list_paint(list, 2);
                sprite_list_paint(list, 1);
            } else {
                sprite_list_paint(list, 1);
                sprite_list_paint(list, 2);
            }
            // A covers 0..7 and B covers 4..11 on both axes, so (1, 1) belongs to A alone, (10,
            // 10) to B alone and (5, 5) to both.
            EXPECT_EQ(0x43, fx.at(1, 1));
            EXPECT_EQ(0x46, fx.at(10, 10));
            // Under the overlap: B with a mask, whatever the order; without one the later pass wins.
            const u8 want = limit == 2 || order == 1 ? 0x46 : 0x43;
            EXPECT_EQ(want, fx.at(5, 5));
            // A has priority 1: a limit of 2 gives it a mask at the start of the buffer, a limit
            // of 1 gives it none, marked by -1.
            EXPECT_EQ(limit == 2 ? 0 : -1, list->sprites[0].mask_offset);
        }
}

TEST(SpriteLists, TheMaskBufferGrowsToWhatAFrameNeedsAndLogsOnlyGrowth)
{
    memset(solid, 1, sizeof solid);
    Fixture fx(0, 256, 256);
    SpriteList *list = sprite_list_new(6, 0);
    list->mask_priority_limit = 1;
    const u32 *pal = fx.pens_table.data();
    // Three masked sprites of 2000, 2000 and 1000 bytes, each under a higher one.
    list->sprites[0] = plain(0, 0, 40, 50, 0, pal);
    // Shares its corner with the sprite before it and has a higher priority, which is what makes
    // the lower one need a mask. The three pairs lie apart from each other.
    list->sprites[1] = plain(0, 0, 8, 8, 1, pal);
    list->sprites[2] = plain(100, 0, 40, 50, 0, pal);
    list->sprites[3] = plain(100, 0, 8, 8, 1, pal);
    list->sprites[4] = plain(0, 100, 20, 50, 0, pal);
    list->sprites[5] = plain(0, 100, 8, 8, 1, pal);
    // Sprite order A, B, A, B...: the masks of later As are not crossed by earlier Bs.
    sprite_lists_prepare_all();
    std::vector<std::string> growth;
    for (const std::string &l : fakes::log_lines)
        if (l.find("increased sprite mask buffer size") != std::string::npos)
            growth.push_back(l);
    // The sizes add up as masks are handed out: 40 * 50 = 2000, then 4000, then 20 * 50 more makes
    // 5000.
    ASSERT_EQ(3u, growth.size());
    EXPECT_NE(std::string::npos, growth[0].find("2000 bytes"));
    EXPECT_NE(std::string::npos, growth[1].find("4000 bytes"));
    EXPECT_NE(std::string::npos, growth[2].find("5000 bytes"));
    fakes::log_lines.clear();
    // Visibility is restored before the second frame because a prepare may clear it.
    for (int i = 0; i < 6; i++)
        list->sprites[i].flags |= SPRITE_VISIBLE;
    // 40 * 75 = 3000 bytes fit in the 5000 already held, so the second prepare must log nothing.
    list->sprites[0] = plain(0, 0, 40, 75, 0, pal);    // 3000 bytes in all
    list->sprites[2].flags &= ~SPRITE_VISIBLE;
    list->sprites[4].flags &= ~SPRITE_VISIBLE;
    sprite_lists_prepare_all();
    EXPECT_TRUE(fakes::log_lines.empty());
}

TEST(SpriteLists, FlipYClippingShowsTheMirroredImageClipped)
{
    static u8 rows[8 * 8];
    // Image row r is filled with pen r + 1, so a pixel tells which image row it came from.
    for (int r = 0; r < 8; r++)
        memset(rows + r * 8, r + 1, 8);
    for (int y : {0, -3}) {
        SCOPED_TRACE(y);
        Fixture fx;
        SpriteList *list = sprite_list_new(1, 0);
        list->kind = SPRITE_KIND_PLAIN;
        list->transparent_pen = 0;
        Sprite s = plain(0, y, 8, 8, 0, fx.pens_table.data());
        s.pen_data = rows;
        s.line_offset = 8;
        s.flags |= SPRITE_FLIP_Y;
        list->sprites[0] = s;
        sprite_lists_prepare_all();
        sprite_list_paint(list, 0);
        // Starts at the first row on the screen. With y = -3, screen row 0 is the fourth row of
        // the flipped sprite and must show pen 5, which is 0x45.
        for (int r = std::max(0, y); r < y + 8; r++)
            EXPECT_EQ(0x40 + (8 - (r - y)), fx.at(2, r)) << r;
    }
}

TEST(SpriteLists, ZoomDoublesPixelsAndEndsRowsAt255)
{
    Fixture fx;
    static u8 data[16] = {1, 2, 3, 4, 5, 255, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    SpriteList *list = sprite_list_new(1, 0);
    list->kind = SPRITE_KIND_ZOOM;
    Sprite s = plain(0, 0, 16, 1, 0, fx.pens_table.data());
    s.pen_data = data;
    // Twice the tile width of 16, so a source pixel covers two columns: pens 1 to 5 fill columns 0
    // to 9.
    s.total_width = 32;
    list->sprites[0] = s;
    sprite_lists_prepare_all();
    sprite_list_paint(list, 0);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(0x40 + 1 + x / 2, fx.at(x, 0)) << x;
    // Column 10 is where source pixel 5, the value 255, would land; it stays unpainted although
    // pens follow it in the data.
    EXPECT_EQ(0, fx.at(10, 0));
}

TEST(SpriteLists, ColourFlagsAreTranslatedAndBoundedAndNoPalDrawsNothing)
{
    memset(solid, 1, sizeof solid);
    Fixture fx(0, 64, 64, 128);     // a colour table longer than the 32 colours
    // The 16 entries past the 32 colours are a guard that shows a write beyond the colour count.
    static u8 flags[32 + 16];
    memset(flags, 0, sizeof flags);
    palette_color_flags = flags;
    SpriteList *list = sprite_list_new(2, 0);
    list->sprites[0] = plain(0, 0, 8, 8, 0, fx.pens_table.data() + 120);
    list->sprites[0].pens_used = 0xffffffffu;   // entries 120..151: only 120..127 exist
    list->sprites[1] = plain(20, 20, 8, 8, 0, nullptr);
    list->sprites[1].pens_used = 1;
    sprite_lists_prepare_all();
    for (int c = 0; c < 32; c++) {
        // Entries 120..127 name colours 24..31. The other 24 bits of pens_used point past the
        // table and must leave no flag.
        const bool used = c >= 120 % 32 && c <= 127 % 32;
        EXPECT_EQ(used ? 3 : 0, flags[c]) << c;
    }
    for (int c = 32; c < 48; c++)
        EXPECT_EQ(0, flags[c]);
    sprite_list_paint(list, 0);
    // Inside the second sprite, which has no palette and so must leave the screen at 0.
    EXPECT_EQ(0, fx.at(21, 21));
    palette_color_flags = nullptr;
}

} // namespace
