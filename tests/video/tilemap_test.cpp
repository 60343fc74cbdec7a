// The tilemap manager over real bitmaps: the picture in every orientation, flip and depth
// against a reference drawn in game coordinates, the mask rules, runs and clips, scrolls, and the
// palette bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "core/driver.h"
#include "draw/drawgfx.h"
#include "fakes/fake_log.h"
#include "video/palette.h"
#include "core/state.h"
#include "video/tilemap.h"

// Services the manager calls, recorded here.
u8 *palette_color_flags;
const u8 *alpha_source_row;
const u8 *alpha_dest_row;
// Counts registrations over the whole program run; no fixture resets it, so a test can check that
// it is above zero but not an exact number.
static int postloads;
void state_save_add_postload(SaveStateCallback) { postloads++; }
// Cleared by each new Fixture. Mask and pixel variants record alike, so a test sees which entry
// was added or removed and in what order, but not which variant was called.
static std::vector<std::pair<int, int>> usage;   // (first entry, +1 add / -1 remove)
void palette_usage_add_mask(int first, u32, int) { usage.push_back({first, 1}); }
void palette_usage_remove_mask(int first, u32, int) { usage.push_back({first, -1}); }
void palette_usage_add_pixels(int first, int, const u8 *, int) { usage.push_back({first, 1}); }
void palette_usage_remove_pixels(int first, int, const u8 *, int) { usage.push_back({first, -1}); }

namespace {

// The picture is 32 by 24 pixels. Unequal sides make a mix-up of width and height visible when the
// axes are exchanged.
constexpr int TILES_X = 4, TILES_Y = 3, TS = 8;

// Points the global *Machine at its own tables and screen and starts the tilemap system. Only one
// may exist at a time, and a tilemap made in a test must not be used after it ends.
struct Fixture {
    MachineConfig config{};
    std::vector<u32> pens_table;
    std::vector<u16> color_table;
    PixelBitmap *screen = nullptr;

    Fixture(int orientation, int depth, int width, int height, u32 colortable_length = 64)
    {
        config.total_colors = 64;
        config.colortable_length = colortable_length;
        pens_table.resize(colortable_length);
        color_table.resize(colortable_length);
        for (u32 i = 0; i < colortable_length; i++) {
            // Pen p drawn from the table's start gives pixel p + 1, so pen 0 differs from a pixel
            // left at 0.
            pens_table[i] = i + 1;
            // Colours repeat after 64, so in a longer table entry 100 names colour 36.
            color_table[i] = static_cast<u16>(i % 64);
        }
        *Machine = MachineInstance{};
        Machine->config = &config;
        Machine->orientation = orientation;
        Machine->pen_colortable = pens_table.data();
        Machine->driver_colortable = color_table.data();
        const bool swap = orientation & ORIENT_SWAP_XY;
        // Width and height trade places on a swapped screen; visible_area keeps the game's own
        // axes.
        screen = osd_alloc_bitmap(swap ? height : width, swap ? width : height, depth);
        Machine->screen_bitmap = screen;
        Machine->visible_area = {0, width - 1, 0, height - 1};
        fakes::reset();
        usage.clear();
        EXPECT_EQ(0, tilemap_system_start());
    }
    ~Fixture()
    {
        // The tilemap system is stopped before the screen is released and *Machine is wiped, the
        // reverse of the setup.
        tilemap_system_stop();
        osd_release_bitmap(screen);
        *Machine = MachineInstance{};
    }
};

// Reads one pixel as a plain number at the bitmap's own depth, with depths other than 8 and 32
// read as 16-bit. Coordinates are not checked, which lets a test look into the margins around a
// bitmap.
u32 pixel(const PixelBitmap *b, int x, int y)
{
    switch (b->depth) {
    case 8: return static_cast<const u8 *>(b->line[y])[x];
    case 32: return static_cast<const u32 *>(b->line[y])[x];
    default: return static_cast<const u16 *>(b->line[y])[x];
    }
}

// An asymmetric game-orientation pen for pixel (u, v) of tile t.
u8 game_pen(int t, int u, int v) { return static_cast<u8>((t * 7 + u + 3 * v * v + u * v) % 15); }

// Tile data as a decoded set holds it: axes exchanged on a swapped screen.
u8 tile_pens[TILES_X * TILES_Y][TS * TS];
// Shifts which flip a tile gets. Tile t uses (t + base) & 3, so running the base from 0 to 3 takes
// a tile through all four flips.
int tile_flip_base;
// Callback that fills the global tile_info for one tile. A pens_used of 0 gives no summary of the
// pens in the tile.
void oracle_tile_info(u32 offset)
{
    tile_info.pen_data = tile_pens[offset];
    tile_info.pal_data = Machine->pen_colortable;
    tile_info.pens_used = 0;
    tile_info.flags = (offset + tile_flip_base) & 3;
    tile_info.priority = 0;
}

// Turns a game position into a screen position in place. The swap comes first and also exchanges
// the sizes, because the flips mirror within the swapped screen: with w = 32, h = 24, swap and
// flip X, (5, 2) becomes (2, 5) and then (21, 5).
void orient(int orientation, int w, int h, int &x, int &y)
{
    if (orientation & ORIENT_SWAP_XY) {
        std::swap(x, y);
        std::swap(w, h);
    }
    if (orientation & ORIENT_FLIP_X)
        x = w - 1 - x;
    if (orientation & ORIENT_FLIP_Y)
        y = h - 1 - y;
}

TEST(TilemapOracle, EveryOrientationFlipAndDepthMatchesTheRotatedGamePicture)
{
    const int W = TILES_X * TS, H = TILES_Y * TS;
    for (int depth : {8, 16, 32})
        for (int orientation = 0; orientation < 8; orientation++)
            for (u32 tflip = 0; tflip < 4; tflip++)
                for (int f = 0; f < 4; f++) {
                    SCOPED_TRACE(testing::Message() << "depth " << depth << " orientation " << orientation
                                                    << " tilemap flip " << tflip << " tile flip " << f);
                    Fixture fx(orientation, depth, W, H);
                    for (int t = 0; t < TILES_X * TILES_Y; t++)
                        for (int v = 0; v < TS; v++)
                            for (int u = 0; u < TS; u++) {
                                const bool swap = orientation & ORIENT_SWAP_XY;
                                // On a swapped screen the tile is stored transposed: game pixel
                                // (u, v) goes to row u, column v.
                                tile_pens[t][swap ? u * TS + v : v * TS + u] = game_pen(t, u, v);
                            }
                    tile_flip_base = f;
                    Tilemap *tm = tilemap_new(oracle_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE,
                                              TS, TS, TILES_X, TILES_Y);
                    ASSERT_NE(nullptr, tm);
                    // The flip is set before the update and the update runs before the paint, so
                    // the fetched tiles and the picture both reflect it.
                    tilemap_flip_assign(tm, static_cast<int>(tflip));
                    tilemap_update_visible(tm);
                    tilemap_paint(fx.screen, tm, 0, 0);
                    // Mismatches are capped at three for a combination, and the test then returns,
                    // since one mistake would otherwise report thousands of pixels.
                    int bad = 0;
                    for (int gy = 0; gy < H && bad < 3; gy++)
                        for (int gx = 0; gx < W && bad < 3; gx++) {
                            // Works back from the game pixel: undo the flip of the whole layer,
                            // find the tile, then undo the tile's own flip. With a layer flip in X
                            // and f = 0, pixel (0, 0) comes from (31, 0), which is tile 3 at u =
                            // 7, v = 0; its flip value 3 turns that into u = 0, v = 7.
                            int lx = (tflip & TILEMAP_FLIP_X) ? W - 1 - gx : gx;
                            int ly = (tflip & TILEMAP_FLIP_Y) ? H - 1 - gy : gy;
                            const int t = (ly / TS) * TILES_X + lx / TS;
                            // Must follow the same formula as oracle_tile_info: bit 0 flips X and
                            // bit 1 flips Y.
                            const int tf = (t + f) & 3;
                            int u = lx % TS, v = ly % TS;
                            if (tf & 1)
                                u = TS - 1 - u;
                            if (tf & 2)
                                v = TS - 1 - v;
                            // The added 1 is the step from pen to pixel value in pens_table.
                            const u32 want = game_pen(t, u, v) + 1u;
                            int sx = gx, sy = gy;
                            // Only the position goes through the orientation; the expected pen was
                            // worked out entirely in game coordinates.
                            orient(orientation, W, H, sx, sy);
                            const u32 got = pixel(fx.screen, sx, sy);
                            if (got != want) {
                                ADD_FAILURE() << "game (" << gx << "," << gy << ") want " << want << " got " << got;
                                bad++;
                            }
                        }
                    if (bad)
                        return;
                }
}

TEST(TilemapOracle, RowAndColumnScrollsMatchTheShiftedGamePicture)
{
    const int W = TILES_X * TS, H = TILES_Y * TS;
    // The values cover both signs and, with 30 on a layer 24 pixels high, a shift of more than the
    // full size, so wrapping is tested in both directions.
    const int row_values[3] = {3, -5, 17}, col_values[4] = {2, -9, 0, 30};
    for (int depth : {8, 16, 32})
        for (int orientation = 0; orientation < 8; orientation++)
            for (int by_columns = 0; by_columns < 2; by_columns++) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " orientation " << orientation
                                                << (by_columns ? " columns" : " rows"));
                Fixture fx(orientation, depth, W, H);
                for (int t = 0; t < TILES_X * TILES_Y; t++)
                    for (int v = 0; v < TS; v++)
                        for (int u = 0; u < TS; u++) {
                            const bool swap = orientation & ORIENT_SWAP_XY;
                            tile_pens[t][swap ? u * TS + v : v * TS + u] = game_pen(t, u, v);
                        }
                tile_flip_base = 0;
                Tilemap *tm = tilemap_new(oracle_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, TS,
                                          TS, TILES_X, TILES_Y);
                ASSERT_NE(nullptr, tm);
                // Tile flips of (offset & 3) make the picture asymmetric inside every tile.
                if (by_columns) {
                    // Four scroll columns over 32 pixels make bands of 8; in the other branch
                    // three scroll rows over 24 pixels do the same. The count is set first because
                    // an index past the count is refused.
                    tilemap_scroll_col_count(tm, 4);
                    for (int c = 0; c < 4; c++)
                        tilemap_col_scroll_y(tm, c, col_values[c]);
                } else {
                    tilemap_scroll_row_count(tm, 3);
                    for (int r = 0; r < 3; r++)
                        tilemap_row_scroll_x(tm, r, row_values[r]);
                }
                tilemap_update_visible(tm);
                tilemap_paint(fx.screen, tm, 0, 0);
                int bad = 0;
                for (int gy = 0; gy < H && bad < 3; gy++)
                    for (int gx = 0; gx < W && bad < 3; gx++) {
                        int lx = gx, ly = gy;
                        // A scroll value is added to the screen position to find the layer
                        // position. The remainder is taken twice because % keeps the sign in C++:
                        // row value -5 at gx = 0 gives -5, then 27.
                        if (by_columns)
                            ly = ((gy + col_values[gx / (W / 4)]) % H + H) % H;
                        else
                            lx = ((gx + row_values[gy / (H / 3)]) % W + W) % W;
                        const int t = (ly / TS) * TILES_X + lx / TS;
                        int u = lx % TS, v = ly % TS;
                        // The tile is found after the shift, so t is the tile that has scrolled to
                        // this place, with that tile's flip.
                        if (t & 1)
                            u = TS - 1 - u;
                        if (t & 2)
                            v = TS - 1 - v;
                        const u32 want = game_pen(t, u, v) + 1u;
                        int sx = gx, sy = gy;
                        // The scroll was applied in game axes before this step, so a row scroll
                        // must still act on game rows when the screen is swapped.
                        orient(orientation, W, H, sx, sy);
                        const u32 got = pixel(fx.screen, sx, sy);
                        if (got != want) {
                            ADD_FAILURE() << "game (" << gx << "," << gy << ") want " << want << " got " << got;
                            bad++;
                        }
                    }
                if (bad)
                    return;
            }
}

// ---------------------------------------------------------------------------------------------
// Mask kinds

struct MaskCase {
    const char *name;
    u32 type;
    // Bit n set means that pen n occurs in the tile.
    u32 pens_used;
    u32 flags;
    int transparent_pen;
    u32 transmask;      // group 0 of a split tilemap
    // Expected tile kinds: 0 draws nothing of the tile, 1 draws part of it through the mask, 2
    // draws all of it.
    int front, back;    // -1 = no back mask
};

u8 uniform_pens[64];
// Set by a test before an update and copied by case_tile_info when a tile is fetched; changing
// them later has no effect until the next fetch.
u32 case_pens_used, case_flags;
const u8 *case_mask_data;
// Ignores its offset, because the maps used with it have a single tile. It also fills mask_data,
// which the bitmask type reads.
void case_tile_info(u32)
{
    tile_info.pen_data = uniform_pens;
    tile_info.pal_data = Machine->pen_colortable;
    tile_info.pens_used = case_pens_used;
    tile_info.flags = case_flags;
    tile_info.priority = 0;
    tile_info.mask_data = case_mask_data;
}

TEST(TilemapMasks, KindsFollowTheTypePensUsedFlagsAndPens)
{
    // In the split rows, transmask names the pens that belong to the back layer. For "group and
    // other", 0x0c is pens 2 and 3 and 0x6 is pens 1 and 2: pen 2 goes to the back and pen 3 to
    // the front, so both are masked. For "pen in the group, group pens", 0x3 is pens 0 and 1; pen
    // 0 is transparent and pen 1 is in the group, so the front is empty and the back is masked.
    const MaskCase cases[] = {
        {"opaque", TILEMAP_TYPE_OPAQUE, 0x3, 0, 0, 0, 2, -1},
        {"transparent: only the pen", TILEMAP_TYPE_TRANSPARENT, 0x1, 0, 0, 0, 0, -1},
        {"transparent: never the pen", TILEMAP_TYPE_TRANSPARENT, 0x6, 0, 0, 0, 2, -1},
        {"transparent: pen and others", TILEMAP_TYPE_TRANSPARENT, 0x3, 0, 0, 0, 1, -1},
        {"transparent: ignore flag", TILEMAP_TYPE_TRANSPARENT, 0x3, TILE_IGNORE_TRANSPARENCY, 0, 0, 2, -1},
        {"transparent: default pen -1 is bit 31", TILEMAP_TYPE_TRANSPARENT, 0x80000000u, 0, -1, 0, 0, -1},
        {"split: ignore flag", TILEMAP_TYPE_SPLIT, 0x3, TILE_IGNORE_TRANSPARENCY, 0, 0x6, 2, 2},
        {"split: only pen", TILEMAP_TYPE_SPLIT, 0x1, 0, 0, 0x6, 0, 0},
        {"split: no group pens", TILEMAP_TYPE_SPLIT, 0x18, 0, 0, 0x6, 2, 0},
        {"split: only group pens", TILEMAP_TYPE_SPLIT, 0x6, 0, 0, 0x6, 0, 2},
        {"split: no pens-used", TILEMAP_TYPE_SPLIT, 0, 0, 0, 0x6, 2, 0},
        {"split: group and other", TILEMAP_TYPE_SPLIT, 0x0c, 0, 0, 0x6, 1, 1},
        {"split: pen in the group, group pens", TILEMAP_TYPE_SPLIT, 0x3, 0, 0, 0x7, 0, 1},
        {"split: pen in the group, group and other", TILEMAP_TYPE_SPLIT, 0xb, 0, 0, 0x7, 1, 1},
        {"bitmask beats split", TILEMAP_TYPE_BITMASK | TILEMAP_TYPE_SPLIT, 0x3, 0, 0, 0x6, 2, 2},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx(0, 8, 64, 64);
        memset(uniform_pens, 0, sizeof uniform_pens);
        // The pixels are the same in all rows of the table: one pen 1, the rest pen 0. A row such
        // as pens_used 0x6, which expects kind 2 although pen 0 is in the data, shows that the
        // summary bits decide.
        uniform_pens[0] = 1;
        case_pens_used = c.pens_used;
        case_flags = c.flags;
        // A marker value, not the address of readable mask data. The bitmask row expects kind 2
        // from it, for both front and back.
        case_mask_data = reinterpret_cast<const u8 *>(-1);
        Tilemap *tm = tilemap_new(case_tile_info, tilemap_scan_by_rows, c.type, 8, 8, 1, 1);
        ASSERT_NE(nullptr, tm);
        // The transparent pen and the group mask are set before the update, so the kinds it works
        // out use this row's values.
        tilemap_transparent_pen_assign(tm, c.transparent_pen);
        tilemap_group_mask_assign(tm, 0, c.transmask);
        tilemap_update_visible(tm);
        EXPECT_EQ(c.front, tm->front_mask->tile_kind[0]);
        if (c.back >= 0 && tm->back_mask) {
            EXPECT_EQ(c.back, tm->back_mask->tile_kind[0]);
        }
    }
}

// A split layer whose group mask holds the transparent pen, as drivers usually set it up: the
// back layer draws the group's other pens and neither layer draws the transparent pen.
u8 split_pens[2][64];
// pens_used agrees with the pixels here: 0x03 is pens 0 and 1 for tile 0, and 0x0b adds pen 3 for
// tile 1.
void split_tile_info(u32 offset)
{
    tile_info.pen_data = split_pens[offset];
    tile_info.pal_data = Machine->pen_colortable;
    tile_info.pens_used = offset ? 0x0b : 0x03;
    tile_info.flags = 0;
    tile_info.priority = 0;
}

TEST(TilemapMasks, SplitLayersNeverDrawTheTransparentPenInTheGroup)
{
    // Repeating three pens over rows of 8 pixels moves the pattern sideways from row to row, so
    // the mask differs between rows.
    static const u8 cycle[2][3] = {{0, 1, 1}, {0, 1, 3}};   // pens {0, 1} and {0, 1, 3}
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < 64; i++)
            split_pens[t][i] = cycle[t][i % 3];
    for (u32 back : {0u, (u32)TILEMAP_DRAW_BACK}) {
        SCOPED_TRACE(back ? "back" : "front");
        Fixture fx(0, 8, 16, 8);
        Tilemap *tm = tilemap_new(split_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_SPLIT, 8, 8, 2, 1);
        ASSERT_NE(nullptr, tm);
        tilemap_transparent_pen_assign(tm, 0);
        // Bits 0 to 2, which put the transparent pen 0 inside the group.
        tilemap_group_mask_assign(tm, 0, 0x7);
        tilemap_update_visible(tm);
        for (int y = 0; y < 8; y++)
            memset(fx.screen->line[y], 0xee, 16);
        tilemap_paint(fx.screen, tm, back, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) {
                // Finds the source pen: x / 8 selects the tile, and the rest is the position
                // within its 8 by 8 pixels.
                const u8 pen = split_pens[x / 8][y * 8 + x % 8];
                // Pens of the group (0-2) are the back layer's, the others the front's.
                const bool drawn = pen != 0 && (back ? pen < 3 : pen >= 3);
                // Pen 1 shows as 2 in the back pass alone and pen 3 as 4 in the front pass alone,
                // while pen 0 leaves 0xee in both.
                ASSERT_EQ(drawn ? pen + 1u : 0xeeu, pixel(fx.screen, x, y)) << x << "," << y;
            }
    }
}

TEST(TilemapMasks, PenRowsAndBitmaskRowsHonourFlipX)
{
    static const u8 row[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (u32 flip : {0u, (u32)TILE_FLIP_X}) {
        Fixture fx(0, 8, 64, 64);
        memset(uniform_pens, 1, sizeof uniform_pens);
        // Only the first pixel row is special: seven drawn pixels, then the transparent pen at the
        // right end.
        memcpy(uniform_pens, row, 8);
        // Without a pen summary the mask has to come from the pixels themselves.
        case_pens_used = 0;
        case_flags = flip;
        Tilemap *tm = tilemap_new(case_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_TRANSPARENT, 8, 8, 1, 1);
        tilemap_transparent_pen_assign(tm, 0);
        tilemap_update_visible(tm);
        // The leftmost pixel is the top bit of a mask byte. Seven drawn pixels and a gap give
        // 0xfe, and mirrored the gap comes first, giving 0x7f.
        EXPECT_EQ(flip ? 0x7f : 0xfe, static_cast<u8 *>(tm->front_mask->bitmap->line[0])[0]);
        EXPECT_EQ(TILE_KIND_MASKED, tm->front_mask->tile_kind[0]);

        // Four bytes for each 32-pixel row, with only the very first pixel set. Static storage
        // keeps the data valid for as long as case_mask_data points at it.
        static const u8 bits[32] = {0x80, 0, 0, 0};
        case_mask_data = bits;
        Tilemap *bm = tilemap_new(case_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_BITMASK, 32, 8, 1, 1);
        tilemap_update_visible(bm);
        const u8 *m = static_cast<u8 *>(bm->front_mask->bitmap->line[0]);
        // Mirrored over 32 pixels, the first pixel becomes the last: the lowest bit of byte 3.
        EXPECT_EQ(flip ? 0x01 : 0x80, m[flip ? 3 : 0]);
    }
}

// ---------------------------------------------------------------------------------------------
// Runs, priorities and clips

u8 run_priority[4];
// Pixels for up to four tiles; the tests rewrite them and must then touch the tiles to have them
// fetched again.
u8 run_pens[4][64];
// The offset indexes arrays of four, so a map that is updated with this callback must have no more
// than four tiles. pens_used is 0, leaving the mask to be found from the pixels.
void run_tile_info(u32 offset)
{
    tile_info.pen_data = run_pens[offset];
    tile_info.pal_data = Machine->pen_colortable;
    tile_info.pens_used = 0;
    tile_info.flags = 0;
    tile_info.priority = run_priority[offset];
}

// Stands in for a tilemap's draw function: notes the position of a call, then passes it on. Its
// members are static because TilemapDrawFn is a plain function pointer with no room for an object.
// Set inner before installing fn, or the call goes through a null pointer.
struct DrawSpy {
    static std::vector<std::pair<int, int>> calls;
    static TilemapDrawFn inner;
    static void fn(int x, int y)
    {
        calls.push_back({x, y});
        inner(x, y);
    }
};
std::vector<std::pair<int, int>> DrawSpy::calls;
TilemapDrawFn DrawSpy::inner;

TEST(TilemapRuns, CategoriesMergeIntoRunsAndMaskedRunsOrPriorities)
{
    Fixture fx(0, 8, 32, 8);
    // Tile 2 has category 1 between tiles of category 3, so a paint of category 3 has to break its
    // run there and start again.
    const u8 prio[4] = {3, 3, 1, 3};
    memcpy(run_priority, prio, 4);
    for (int t = 0; t < 4; t++)
        memset(run_pens[t], 5, 64);
    Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_TRANSPARENT, 8, 8, 4, 1);
    tilemap_transparent_pen_assign(tm, 0);
    tilemap_update_visible(tm);
    // Filling the row with 1 tells two results apart: a value that replaces it and a value that is
    // combined with it.
    memset(priority_bitmap->line[0], 1, 32);
    // Paints category 3 with priority value 2. The tiles have no transparent pixel, so the value
    // replaces the 1 and gives 2; tile 2 keeps its 1 and stays blank.
    tilemap_paint(fx.screen, tm, 3, 2);
    for (int x = 0; x < 32; x++) {
        EXPECT_EQ(x / 8 == 2 ? 0u : 6u, pixel(fx.screen, x, 0)) << x;
        EXPECT_EQ(x / 8 == 2 ? 1u : 2u, pixel(priority_bitmap, x, 0)) << x;
    }
    // Masked tiles: pen 0 in every other column; priority 2 over 1 gives 3 under drawn pixels.
    for (int t = 0; t < 4; t++)
        for (int i = 0; i < 64; i += 2)
            run_pens[t][i] = 0;
    // The pixels changed behind the manager's back, so the tiles must be marked or the update
    // would keep the old masks.
    tilemap_touch_all(tm);
    tilemap_update_visible(tm);
    memset(priority_bitmap->line[0], 1, 32);
    // This time only tile 2, columns 16 to 23, is in the category. Its masked pixels combine the
    // values, 1 | 2 = 3, and the even columns keep 1.
    tilemap_paint(fx.screen, tm, 1, 2);
    for (int x = 16; x < 24; x++)
        EXPECT_EQ(x % 2 ? 3u : 1u, pixel(priority_bitmap, x, 0)) << x;
}

TEST(TilemapRuns, AClipInsideAMaskedTileLeavesThePixelsOutsideAlone)
{
    Fixture fx(0, 8, 32, 8);
    memset(run_priority, 0, 4);
    for (int t = 0; t < 4; t++) {
        memset(run_pens[t], 5, 64);
        // One transparent pixel in the corner is enough to send the tile through the masked path.
        // The checks below read row 1, where all pixels are pen 5.
        run_pens[t][0] = 0;     // every tile masked
    }
    Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_TRANSPARENT, 8, 8, 4, 1);
    tilemap_transparent_pen_assign(tm, 0);
    // Both ends of a clip are included, so columns 11 to 20 are drawn. Neither end falls on a tile
    // border or on a multiple of 8, which tests partial mask bytes on both sides.
    const ClipRect clip = {11, 20, 0, 7};   // 3 pixels into tile 1, 3 pixels before tile 2 ends
    tilemap_clip_assign(tm, &clip);
    tilemap_update_visible(tm);
    tilemap_paint(fx.screen, tm, 0, 4);
    for (int x = 0; x < 32; x++) {
        const bool inside = x >= 11 && x <= 20;
        EXPECT_EQ(inside ? 6u : 0u, pixel(fx.screen, x, 1)) << x;
        // The priority row starts at 0 here, so combining it with 4 gives exactly 4 inside the
        // clip.
        EXPECT_EQ(inside ? 4u : 0u, pixel(priority_bitmap, x, 1)) << x;
    }
}

TEST(TilemapRuns, ANullClipOnALayerLargerThanTheScreenStaysInside)
{
    Fixture fx(0, 8, 256, 224);
    static u8 pens[64];
    memset(pens, 7, sizeof pens);
    struct Info {
        static void fn(u32)
        {
            tile_info.pen_data = pens;
            tile_info.pal_data = Machine->pen_colortable;
            // Bit 7 is set because pen 7 is the one pen in the data; the expected pixel is
            // therefore 8.
            tile_info.pens_used = 0x80;
            tile_info.flags = 0;
            tile_info.priority = 0;
        }
    };
    // 64 by 64 tiles make a layer of 512 by 512 pixels, larger than the 256 by 224 screen in both
    // directions.
    Tilemap *tm = tilemap_new(Info::fn, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 64, 64);
    ASSERT_NE(nullptr, tm);
    // With a null clip the drawing has no limit from the caller, so the manager itself must keep
    // to the bitmap.
    tilemap_clip_assign(tm, nullptr);
    tilemap_update_visible(tm);
    tilemap_paint(fx.screen, tm, 0, 9);
    // The guard margins around the screen and priority_bitmap are untouched.
    for (int y = -16; y < 224 + 16; y++)
        for (int x = -16; x < 256 + 16; x++) {
            const bool inside = x >= 0 && x < 256 && y >= 0 && y < 224;
            // The loops reach 16 pixels past each edge, so a write just outside the picture fails
            // here instead of passing unnoticed.
            ASSERT_EQ(inside ? 8u : 0u, pixel(fx.screen, x, y)) << x << "," << y;
            ASSERT_EQ(inside ? 9u : 0u, pixel(priority_bitmap, x, y)) << x << "," << y;
        }
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TEST(TilemapScroll, SettingsRouteValuesAndRefuseBadCounts)
{
    {
        Fixture fx(ORIENT_SWAP_XY, 8, 256, 256);
        Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 32, 32);
        tilemap_scroll_row_count(tm, 32);
        // On a swapped screen the game's rows are the bitmap's columns, so the row count lands in
        // scroll_cols and scroll_rows keeps its 1.
        EXPECT_EQ(32, tm->scroll_cols);
        EXPECT_EQ(1, tm->scroll_rows);
        tilemap_row_scroll_x(tm, 3, -5);
        // Values are stored negated, as the distance the layer moves on the screen: -5 becomes 5.
        EXPECT_EQ(5, tm->col_scroll[3]);
    }
    {
        Fixture fx(ORIENT_FLIP_X, 8, 256, 256);
        Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 64, 32);
        tilemap_row_scroll_x(tm, 0, 0);
        // A mirrored layer is placed from its far edge. It is 512 pixels wide on a 256-pixel
        // screen, so a scroll of 0 is stored as 256 - 512 = -256.
        EXPECT_EQ(-256, tm->row_scroll[0]);
        // The layer is 256 pixels high, so 257 is the first row count that is too large; 0 and -1
        // are too small. A refused count leaves the old one in force.
        for (int bad : {0, -1, 257})
            tilemap_scroll_row_count(tm, bad);
        EXPECT_EQ(1, tm->scroll_rows);
        // One more than the layer's 512 pixels of width.
        tilemap_scroll_col_count(tm, 513);
        EXPECT_EQ(1, tm->scroll_cols);
        // With a count of 1, index 0 is the only valid one.
        tilemap_row_scroll_x(tm, 1, 7);      // index past the count: refused
        tilemap_col_scroll_y(tm, -1, 7);
        EXPECT_EQ(0, tm->row_scroll[1]);
    }
}

TEST(TilemapScroll, PaintsWrapMergeColumnsSkipDisabledBandsAndRenderOnce)
{
    Fixture fx(0, 8, 32, 8);
    memset(run_priority, 0, 4);
    // Tile t is filled with pen t + 1 and so shows as t + 2, which identifies the tile from a
    // single pixel.
    for (int t = 0; t < 4; t++)
        memset(run_pens[t], t + 1, 64);
    int fetches = 0;
    // A local struct's static function cannot use the test's automatic variables, so the counter
    // is reached through a static pointer that is set anew on each run.
    static int *fetch_count;
    fetch_count = &fetches;
    struct Info {
        static void fn(u32 offset)
        {
            (*fetch_count)++;
            run_tile_info(offset);
        }
    };
    Tilemap *tm = tilemap_new(Info::fn, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 4, 1);
    // The real function is saved before the spy replaces it; in the other order the spy would call
    // itself without end.
    DrawSpy::inner = tm->draw_opaque;
    tm->draw_opaque = DrawSpy::fn;

    // -1 draws the layer one pixel to the left, wrapped: x = 31 shows column 0.
    tilemap_row_scroll_x(tm, 0, 1);
    EXPECT_EQ(-1, tm->row_scroll[0]);
    tilemap_update_visible(tm);
    // Starts the count afresh, so that the size below belongs to this one paint.
    DrawSpy::calls.clear();
    tilemap_paint(fx.screen, tm, 0, 0);
    EXPECT_EQ(4u, DrawSpy::calls.size());     // 2 x 2 wrap positions, each loop a size early
    EXPECT_EQ(2u, pixel(fx.screen, 0, 0));    // layer column 1 (tile 0, pen 1)
    // Layer column (31 + 1) % 32 = 0, which a second, wrapped copy of the layer has to supply.
    EXPECT_EQ(2u, pixel(fx.screen, 31, 0));   // layer column 0
    EXPECT_EQ(3u, pixel(fx.screen, 7, 0));    // layer column 8: tile 1
    // One fetch for each of the four tiles, although the layer was drawn at four positions.
    EXPECT_EQ(4, fetches);

    // Four scroll columns: two equal neighbours are one pass; 0x80000000 leaves its band alone.
    tilemap_row_scroll_x(tm, 0, 0);
    // Four columns over 32 pixels give bands of 8, one tile wide, so a band and a tile share the
    // same index.
    tilemap_scroll_col_count(tm, 4);
    // The values are written straight into the array instead of through the setters, so they are
    // screen offsets and need no conversion.
    tm->col_scroll[0] = tm->col_scroll[1] = 0;
    tm->col_scroll[2] = TILEMAP_SCROLL_DISABLED;
    tm->col_scroll[3] = 0;
    // Removes the earlier picture; otherwise the disabled band would still show its old pixels and
    // could not be told from a drawn one.
    memset(fx.screen->line[0], 0, 32);
    DrawSpy::calls.clear();
    tilemap_paint(fx.screen, tm, 0, 0);
    EXPECT_EQ(4u, DrawSpy::calls.size());    // 2 runs x 2 rows of wraps; the wrapped copies lie off the clip
    for (int x = 0; x < 32; x++)
        EXPECT_EQ(x / 8 == 2 ? 0u : x / 8 + 2u, pixel(fx.screen, x, 0)) << x;

    // Both counts above 1 draw nothing.
    tilemap_scroll_row_count(tm, 2);
    DrawSpy::calls.clear();
    tilemap_paint(fx.screen, tm, 0, 0);
    EXPECT_TRUE(DrawSpy::calls.empty());
}

TEST(TilemapScroll, TwoPaintsInOneFrameRenderOnceAndADisabledLayerDrawsNothing)
{
    Fixture fx(0, 8, 32, 8);
    Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 4, 1);
    tilemap_update_visible(tm);
    tilemap_paint(fx.screen, tm, 0, 0);
    // The first paint renders the waiting tiles into the pixmap, then clears the pending mark and
    // the tiles' dirty marks.
    EXPECT_EQ(0, tm->pixmap_pending);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(0, tm->tile_dirty_pixels[k]);
    // Marks a tile by hand while pixmap_pending is 0. A paint that rendered again would clear the
    // mark.
    tm->tile_dirty_pixels[0] = 1;
    tilemap_paint(fx.screen, tm, 1, 0);
    EXPECT_EQ(1, tm->tile_dirty_pixels[0]);   // not rendered again by the second paint
    // Sets the pending mark again before the layer is disabled: the paint must clear it even
    // though it puts nothing on the screen.
    tm->pixmap_pending = 1;
    tilemap_enable_assign(tm, 0);
    memset(fx.screen->line[0], 0, 32);
    tilemap_paint(fx.screen, tm, 0, 0);
    EXPECT_EQ(0, tm->pixmap_pending);
    EXPECT_EQ(0u, pixel(fx.screen, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Creation, marking and palette bookkeeping

TEST(TilemapManager, CreationMapsTouchesAndFailures)
{
    {
        Fixture fx(ORIENT_SWAP_XY, 8, 256, 224);
        // 32 by 28 tiles of 8 pixels are 256 by 224 in the game's axes, so the swapped pixmap must
        // be 224 by 256.
        Tilemap *tm = tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 32, 28);
        ASSERT_NE(nullptr, tm);
        EXPECT_EQ(224, tm->pixmap->width);
        EXPECT_EQ(256, tm->pixmap->height);
        EXPECT_EQ(1, postloads > 0);
        bool swap = false, sizes = false;
        // Scans all the lines and remembers what was found, so the order of the two messages does
        // not matter.
        for (const std::string &l : fakes::log_lines) {
            swap = swap || l.find("swap!!") != std::string::npos;
            sizes = sizes || l.find("log size(32x28); cach size(28x32)") != std::string::npos;
        }
        EXPECT_TRUE(swap);
        EXPECT_TRUE(sizes);
        // Row order gives 2 * 32 + 5 = 69, and column order gives 5 * 28 + 2 = 142.
        EXPECT_EQ(69u, tilemap_scan_by_rows(5, 2, 32, 28));
        EXPECT_EQ(142u, tilemap_scan_by_columns(5, 2, 32, 28));
        // Clears the marks left by creation, so that a mark made by the touch would stand out.
        memset(tm->tile_dirty_info, 0, tm->tile_count);
        // 896 is the first offset past the map, the nearest one that must be refused.
        tilemap_tile_touch(tm, 32 * 28);      // past the map: ignored
        for (u32 k = 0; k < tm->tile_count; k++)
            ASSERT_EQ(0, tm->tile_dirty_info[k]);
        tilemap_flip_assign(tm, TILEMAP_FLIP_X);
        // A new flip changes how the tiles are laid out, so they are marked to be fetched again.
        EXPECT_EQ(1, tm->tile_dirty_info[0]);
    }
    {
        // Without priority_bitmap no tilemap is made.
        Fixture fx(0, 8, 32, 8);
        osd_release_bitmap(priority_bitmap);
        // Set to null after the release, so that neither tilemap_new nor the fixture's stop finds
        // a pointer to a freed bitmap.
        priority_bitmap = nullptr;
        EXPECT_EQ(nullptr, tilemap_new(run_tile_info, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 4, 1));
    }
}

TEST(TilemapManager, UsageMovesAcrossARefetchAndPaletteChangesRedrawTheRightTiles)
{
    Fixture fx(0, 8, 32, 8, 128);   // a colour table longer than the colours
    // Pen 0 throughout, so that the tile at entry 127 reads the table's last entry, not past it.
    memset(run_pens, 0, sizeof run_pens);
    static u8 flags[64];
    palette_color_flags = flags;
    // Where each tile's palette starts in the table. As colours these are 0, 16, 36 and 63.
    // Static, because the local callback has to read it.
    static int colour_entry[4] = {0, 16, 100, 127};
    struct Info {
        static void fn(u32 offset)
        {
            run_tile_info(offset);
            tile_info.pal_data = Machine->pen_colortable + colour_entry[offset];
        }
    };
    Tilemap *tm = tilemap_new(Info::fn, tilemap_scan_by_rows, TILEMAP_TYPE_OPAQUE, 8, 8, 4, 1);
    tilemap_update_visible(tm);
    // The first update records one addition for each of the four tiles; clearing the list leaves
    // room to see just the changes that follow.
    ASSERT_EQ(4u, usage.size());
    usage.clear();
    colour_entry[1] = 32;
    // Only the touched tile is fetched again, so the other three must add nothing to the list.
    tilemap_tile_touch(tm, 1);
    tilemap_update_visible(tm);
    ASSERT_EQ(2u, usage.size());
    // The old entry is removed before the new one is added, which keeps the counts balanced when a
    // tile changes its palette.
    EXPECT_EQ(std::make_pair(16, -1), usage[0]);
    EXPECT_EQ(std::make_pair(32, 1), usage[1]);
    tilemap_paint(fx.screen, tm, 0, 0);

    // With a group map of 16-colour groups: only tiles of the changed group are redrawn. Entry
    // 100 names colour 36 (group 2), entry 127 colour 63 (group 3).
    tilemap_palette_granularity(tm, 4, 4);
    u8 changed[64] = {};
    // Colour 36 is in group 36 / 16 = 2. The change is given by colour, not by table entry, so the
    // tile at entry 100 must be found through the colour table.
    changed[36] = 1;
    // Wipes the marks, so that those read below come from the palette change alone.
    memset(tm->tile_dirty_pixels, 0, 4);
    memset(tm->tile_visible + 1, 0, 1);
    tm->tile_visible[2] = 0;     // an invisible tile of the changed group is marked
    tilemap_palette_changed(changed);
    // Tile 0 uses group 0 and tile 3 uses group 3, so neither may be marked.
    EXPECT_EQ(0, tm->tile_dirty_pixels[0]);
    EXPECT_EQ(1, tm->tile_dirty_pixels[2]);
    EXPECT_EQ(0, tm->tile_dirty_pixels[3]);
    // Without a group map every tile is forgotten.
    free(tm->group_changed);
    // Null selects the path without groups and prevents the freed block from being used or freed
    // again later.
    tm->group_changed = nullptr;
    // The same single changed colour now marks all four tiles, because nothing narrows the change
    // down.
    tilemap_palette_changed(changed);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(1, tm->tile_dirty_pixels[k]);
    // The flags belong to this test, so the shared pointer is cleared for the tests that follow.
    palette_color_flags = nullptr;
}

} // namespace
