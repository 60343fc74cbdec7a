// The palette manager in its five modes, over the OS layer's real pens and the real save-state
// registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "oslayer/config.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "oslayer/fileio.h"
#include "video/palette.h"
#include "oslayer/screen.h"
#include "core/state.h"
#include "video/video_fakes.h"
#include "core/run.h"

namespace {

// The colours and colour table the driver's palette hook hands over (empty: keep the defaults).
std::vector<u8> init_rgb;
// Entries are colour numbers. The hook writes just as many as are listed here, so a test lists no
// more of them than the table length it gives to start().
std::vector<u16> init_table;

// The hook is a plain function pointer and can carry no state of its own, so it reads the two
// vectors above. A test must fill them before start(), which runs the hook while the palette is
// built. Colours and entries past the end of a vector keep what the buffers held before the call.
void palette_hook(u8 *palette, u16 *colortable, const u8 *)
{
    // An empty vector may hand out a null data pointer, which memcpy must not get even for zero
    // bytes.
    if (!init_rgb.empty())
        std::memcpy(palette, init_rgb.data(), init_rgb.size());
    for (size_t j = 0; j < init_table.size(); j++)
        colortable[j] = init_table[j];
}

// Machine points at the config and driver held in the fixture, so whatever reads them through
// Machine has to be finished before the fixture is destroyed. TearDown closes the palette for that
// reason.
struct PaletteTest : ::testing::Test {
    MachineConfig config{};
    DriverEntry driver{};

    // The palette, screen and Machine state are globals that outlive a test, so each one that a
    // test changes is put back to a known value here rather than in the test that changed it.
    void SetUp() override
    {
        fakes::reset();
        fakes::disk.clear();
        // This must come before the pointers are set, since it would wipe them. It also drops pens
        // and colour tables left from the previous test.
        std::memset(Machine, 0, sizeof *Machine);
        Machine->config = &config;
        Machine->driver = &driver;
        driver.name = "testgame";
        config.on_palette_init = palette_hook;
        init_rgb.clear();
        init_table.clear();
        dirty = 1;
        direct_rgb_active = 0;
        // The first three values are the low bits dropped from red, green and blue at 15 bits, the
        // next three the positions of the channels there, and the last three their positions at 32
        // bits. With them 0x12 at 15 bits gives red (0x12 >> 3) << 10.
        channel_shifts = ChannelShifts{3, 3, 3, 10, 5, 0, 16, 8, 0};
        // With all three factors at 1 a direct pen holds the colour unscaled, so tests can compare
        // exact values.
        brightness_factor = 1.0f;
        pause_dim_factor = 1.0f;
        display_gamma = 1.0f;
    }
    // The registry is cleared last, after the palette is closed. Tests that open several palettes
    // in turn repeat the same steps between them, as the next palette_open() would otherwise meet
    // the old state.
    void TearDown() override
    {
        palette_close();
        screen_release_pens();
        state_registry_clear();
    }

    // Opens and builds the palette of a game; the result of both steps.
    int start(int depth, u32 colors, u32 table, u32 video_flags, u32 driver_flags = 0)
    {
        Machine->color_depth = depth;
        // Depths 15 and 32 compose the pen from the colour itself; 8 and 16 go through the pens of
        // the OS layer. The flag must be set before palette_open(), which picks the mode.
        direct_rgb_active = (depth == 15 || depth == 32) ? 1 : 0;
        config.total_colors = colors;
        config.colortable_length = table;
        config.video_flags = video_flags;
        driver.flags = driver_flags;
        // A failed open is returned at once and no pens are built. Callers compare the result with
        // 0, so they can't tell which of the two steps failed.
        if (palette_open() != 0)
            return 1;
        return palette_build_pens();
    }

    static void set_rgb(u32 c, u8 r, u8 g, u8 b)
    {
        // The vector grows just far enough to hold the colour, and the gap is filled with zeros:
        // set_rgb(2, ...) on an empty vector makes 9 bytes and leaves colours 0 and 1 black.
        if (init_rgb.size() < 3 * (c + 1))
            init_rgb.resize(3 * (c + 1));
        init_rgb[3 * c] = r;
        init_rgb[3 * c + 1] = g;
        init_rgb[3 * c + 2] = b;
    }
    // The colour the display holds for a colour's pen.
    static std::vector<int> shown(u32 c)
    {
        u8 r, g, b;
        // Going through Machine->pens makes a wrong pen and a wrong pen colour both show up. The
        // result is a vector of int, so that gtest prints numbers and not characters.
        osd_read_pen_rgb(Machine->pens[c], &r, &g, &b);
        return {r, g, b};
    }
    // This is the colour the palette manager has on record. It may differ from shown() when
    // colours share a pen, or when a mode such as the cube rounds the colour.
    static std::vector<int> rgb_of(u32 c)
    {
        return {palette_rgb[3 * c], palette_rgb[3 * c + 1], palette_rgb[3 * c + 2]};
    }

    // Saves the registry to a state file and loads it back, as the run loop does.
    void save_state()
    {
        // The last argument opens the slot for writing (1) or reading (0). An ASSERT in a helper
        // leaves only the helper, so the calling test goes on and fails at its own checks.
        FakeFileHandle *file = state_slot_open("testgame", '1', 1);
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(0, state_save_save_begin(file));
        // Tag 0 is selected before the store, and load_state() selects the same tag before it
        // restores; the two must agree.
        state_save_select_tag(0);
        state_save_store_tag();
        ASSERT_EQ(0, state_save_write_file());
        ASSERT_EQ(0, state_slot_close(file));
    }
    void load_state()
    {
        // This reads the slot that save_state() wrote, so a test has to save first, with no
        // clearing of the fake disk in between.
        FakeFileHandle *file = state_slot_open("testgame", '1', 0);
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(0, state_save_read_file(file));
        state_save_select_tag(0);
        state_save_restore_tag();
        state_save_drop_buffer();
        state_slot_close(file);
    }
};

// ---------------------------------------------------------------------------------------------
// Mode choice and pens

TEST_F(PaletteTest, ModeChoice)
{
    // The rows sit on the borders between the modes. At 8 bits a modifiable palette has 254 slots,
    // two fewer than a static one. A palettized 16-bit palette has two slots more than colours:
    // 65532 gives 65534, while 65533 falls over to the cube of 32 * 32 * 32 = 32768 slots.
    // DF_NEEDS_16BIT keeps 16 bits palettized (100 + 2 = 102) but sends 8 bits to the cube. The
    // direct modes report 3 slots.
    struct Case {
        int depth;
        u32 colors;
        u32 video_flags, driver_flags;
        int mode, slots;
    } cases[] = {
        {8, 100, 0, 0, PALETTE_MODE_PENS8, 256},
        {8, 100, VIDEO_MODIFIES_PALETTE, 0, PALETTE_MODE_PENS8, 254},
        {16, 65532, 0, 0, PALETTE_MODE_PALETTIZED16, 65534},
        {16, 65533, 0, 0, PALETTE_MODE_CUBE16, 32768},
        {16, 100, 0, DF_NEEDS_16BIT, PALETTE_MODE_PALETTIZED16, 102},
        {8, 100, 0, DF_NEEDS_16BIT, PALETTE_MODE_CUBE16, 32768},
        {15, 100, 0, 0, PALETTE_MODE_DIRECT15, 3},
        {32, 100, 0, 0, PALETTE_MODE_DIRECT32, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << ", " << c.colors << " colours");
        ASSERT_EQ(0, start(c.depth, c.colors, 0, c.video_flags, c.driver_flags));
        EXPECT_EQ(c.mode, palette_mode);
        EXPECT_EQ(c.slots, palette_slot_count);
        ASSERT_NE(nullptr, shadow_table);
        // The shadow table starts as the identity, so until something changes it a pen looked up
        // in it comes back as itself.
        EXPECT_EQ(77, shadow_table[77]);
        // Flags exist only for modifiable palettes. The direct rows pass no video flags; a
        // modifiable direct palette has no flags either, as the direct mode test shows.
        EXPECT_EQ(c.video_flags != 0, palette_color_flags != nullptr);
        palette_close();
        screen_release_pens();
        state_registry_clear();
    }
}

// Without a hook the low three bits of the colour number switch red, green and blue on: 5 is
// binary 101, so red and blue are full, while 8 has none of the three bits set and is black. The
// default colour table wraps round at the number of colours, so entry 11 of 12 names colour 11 %
// 10 = 1.
TEST_F(PaletteTest, DefaultPaletteAndColourTable)
{
    config.on_palette_init = nullptr;
    ASSERT_EQ(0, start(8, 10, 12, 0));
    EXPECT_EQ((std::vector<int>{255, 0, 255}), rgb_of(5));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), rgb_of(7));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb_of(8));
    EXPECT_EQ(1, Machine->driver_colortable[11]);
    EXPECT_EQ(Machine->pens[1], Machine->pen_colortable[11]);
}

// The 16-bit cube takes five bits per channel: (255, 128, 7) gives 31, 16 and 0, so the index is
// 31 * 1024 + 16 * 32 and the 7 is lost. Green 16 of 31 is shown as 132. The 8-bit cube takes
// three bits of red and green and two of blue: (255, 128, 64) gives 7, 4 and 1, so the index is
// 0xE0 + 16 + 1, and the display shows 255, 146 and 85.
TEST_F(PaletteTest, CubeIndices)
{
    set_rgb(0, 255, 128, 7);
    set_rgb(1, 255, 128, 64);
    ASSERT_EQ(0, start(16, 65533, 0, 0));
    EXPECT_EQ(palette_slot_pens[31 * 1024 + 16 * 32 + 0], Machine->pens[0]);
    EXPECT_EQ((std::vector<int>{255, 132, 0}), shown(0));
    EXPECT_EQ(static_cast<u16>(palette_slot_pens[0]), palette_transparent_pen);
    palette_close();
    screen_release_pens();
    state_registry_clear();

    // The colours set above are still in init_rgb and now fill a palette of exactly two colours,
    // this time for the 8-bit cube.
    ASSERT_EQ(0, start(8, 2, 0, 0, DF_NEEDS_16BIT));
    EXPECT_EQ(palette_slot_pens[0xE0 + 4 * 4 + 1], Machine->pens[1]);
    EXPECT_EQ((std::vector<int>{255, 146, 85}), shown(1));
}

// A colour table entry that names no colour doesn't stop the build: it is reported in one popup
// and its pen stays 0, while the entries before it are mapped as usual. With 4 colours, 7 is out
// of range.
TEST_F(PaletteTest, ColourTableEntriesOutOfRangeAreReportedAndLeft)
{
    init_table = {0, 1, 7};
    ASSERT_EQ(0, start(8, 4, 3, 0));
    ASSERT_EQ(1u, fakes::popups.size());
    EXPECT_EQ("colortable[2] (=7) out of range (total_colors = 4)", fakes::popups[0]);
    EXPECT_EQ(Machine->pens[1], Machine->pen_colortable[1]);
    EXPECT_EQ(0u, Machine->pen_colortable[2]);
}

// ---------------------------------------------------------------------------------------------
// Static 8-bit palettes

TEST_F(PaletteTest, StaticPaletteShrinksToDistinctColours)
{
    // Colours 200 to 299 repeat colours 0 to 99, so 300 colours need just 200 pens and fit into
    // the 256 of an 8-bit screen.
    for (u32 i = 0; i < 300; i++)
        set_rgb(i, static_cast<u8>(i % 200), 0, 0);
    ASSERT_EQ(0, start(8, 300, 0, 0));
    EXPECT_TRUE(fakes::logged("shrinking 300 colors palette...\n"));
    EXPECT_TRUE(fakes::logged("shrinked palette uses 200 colors\n"));
    EXPECT_TRUE(fakes::popups.empty());
    // Colour 250 repeats colour 50 (250 % 200), so both get one pen, while the neighbour 51 must
    // keep a pen of its own.
    EXPECT_EQ(Machine->pens[50], Machine->pens[250]);
    EXPECT_NE(Machine->pens[50], Machine->pens[51]);
    for (u32 i : {0u, 50u, 199u, 299u})
        EXPECT_EQ(rgb_of(i), shown(i)) << i;
}

// Colours 0 to 255 are the shades of red and take all the slots. Colour 256 is (255, 0, 0) like
// colour 255, and the 43 colours from 257 on find no free slot, so they must borrow the pen that
// comes closest.
TEST_F(PaletteTest, StaticPaletteWithMoreThan256ColoursTakesTheNearestPens)
{
    // 300 distinct colours: the first 256 get slots of their own.
    for (u32 i = 0; i < 300; i++)
        set_rgb(i, static_cast<u8>(i < 256 ? i : 255), static_cast<u8>(i < 256 ? 0 : i - 256), 0);
    ASSERT_EQ(0, start(8, 300, 0, 0));
    EXPECT_TRUE(fakes::logged("shrinked palette uses 256 colors\n"));
    // One line is logged for the whole build, not one for each colour that found no slot, and the
    // user gets a single popup.
    EXPECT_EQ(1, std::count(fakes::log_lines.begin(), fakes::log_lines.end(),
                            "error: ran out of free pens to shrink the palette.\n"));
    EXPECT_EQ(std::vector<std::string>{"cannot shrink static palette"}, fakes::popups);
    // (255, 1, 0) and (255, 40, 0) lie nearest (255, 0, 0); slot 255's colour is untouched.
    EXPECT_EQ(Machine->pens[255], Machine->pens[257]);
    EXPECT_EQ(Machine->pens[255], Machine->pens[296]);
    EXPECT_EQ((std::vector<int>{255, 0, 0}), shown(296));
    EXPECT_EQ((std::vector<int>{254, 0, 0}), shown(254));
    // With 256 pens in use, the darkest colour (colour 0) keeps pen 0.
    EXPECT_EQ(0u, Machine->pens[0]);
}

// ---------------------------------------------------------------------------------------------
// Modifiable 8-bit palettes: sharing 254 pens

struct SharedPensTest : PaletteTest {
    // 256 colours: colour 0 black, colour 1 6-bit black, 2..249 distinct 6-bit colours, and
    // 250..255 6-bit twins of 100..105. Colours hold CACHED as well as VISIBLE.
    void SetUp() override
    {
        // The base set-up clears init_rgb, so it has to run before the colours are filled in.
        PaletteTest::SetUp();
        init_rgb.assign(3 * 256, 0);
        set_rgb(0, 0, 0, 0);
        set_rgb(1, 3, 2, 1);
        // The channels move in steps of 4, so different colours stay different when the low two
        // bits are dropped. Colour 100 is (36 * 4, 1 * 4 + 8, 16) = (144, 12, 16).
        for (u32 i = 2; i < 250; i++)
            set_rgb(i, static_cast<u8>((i % 64) * 4), static_cast<u8>((i / 64) * 4 + 8), 16);
        // The additions stay below 4, so a twin equals its partner in 6 bits: colour 250 is (145,
        // 14, 19) beside (144, 12, 16). The pointer into init_rgb remains valid across set_rgb()
        // because the vector already has its full size and isn't moved.
        for (u32 i = 250; i < 256; i++) {
            const u8 *twin = init_rgb.data() + 3 * (i - 150);
            set_rgb(i, twin[0] + 1, twin[1] + 2, twin[2] + 3);
        }
        ASSERT_EQ(0, start(8, 256, 0, VIDEO_MODIFIES_PALETTE));
        // This first update hands out the slots, so every test starts from a settled palette with
        // nothing pending.
        palette_apply_changes();
    }
    // The count belongs to the slot and not to the colour, so all colours that share a slot get
    // the same answer.
    static int usage_of(u32 c) { return palette_slot_usage[palette_color_slot[c]]; }
    static void all_visible_cached() { std::memset(palette_color_flags, CF_VISIBLE | CF_CACHED, 256); }
};

// Colours 0 and 1 share slot 0, colours 2 to 249 take 248 slots, and the six twins join those of
// 100 to 105, which then count two users. In this way 256 colours fit into 254 slots.
TEST_F(SharedPensTest, FirstUpdateGivesEveryColourAPen)
{
    EXPECT_EQ(0, palette_color_slot[0]);
    EXPECT_EQ(0, palette_color_slot[1]);        // 6-bit black shares slot 0
    EXPECT_EQ(palette_color_slot[100], palette_color_slot[250]);
    EXPECT_EQ(palette_color_slot[105], palette_color_slot[255]);
    EXPECT_EQ(2, usage_of(250));
    std::set<int> slots;
    for (u32 c = 2; c < 250; c++)
        slots.insert(palette_color_slot[c]);
    EXPECT_EQ(248u, slots.size());
    for (u32 c : {2u, 77u, 249u})
        EXPECT_EQ(rgb_of(c), shown(c)) << c;
    // After an update the applied flags equal the requested ones, which leaves the next update
    // nothing to do.
    for (u32 c = 0; c < 256; c++)
        ASSERT_EQ(palette_color_flags[c], palette_color_flags_applied[c]);
    // Nothing changed since: no map, no calls.
    fakes::reset();
    EXPECT_EQ(nullptr, palette_apply_changes());
    EXPECT_EQ(0, fakes::count("tilemap_palette_changed"));
    EXPECT_EQ(0, fakes::count("artwork_refresh_pens"));
}

// A colour set and then set back before the update must leave no trace: the pending mark goes, and
// the update returns no map.
TEST_F(SharedPensTest, ChangingBackToThePresentColourCancelsThePendingChange)
{
    const auto before = rgb_of(30);
    palette_change_color(30, 1, 2, 3);
    EXPECT_EQ(1, palette_pending[30]);
    EXPECT_EQ(before, rgb_of(30));     // the pen changes only at the update
    palette_change_color(30, static_cast<u8>(before[0]), static_cast<u8>(before[1]),
                         static_cast<u8>(before[2]));
    EXPECT_EQ(0, palette_pending[30]);
    EXPECT_EQ(nullptr, palette_apply_changes());
    EXPECT_EQ(before, shown(30));
}

// A slot with a single user can be recoloured in place. The pen number stays the same, so pixels
// already drawn take the new colour by themselves, and the null map says that nothing has to be
// redrawn.
TEST_F(SharedPensTest, ASlotOfOneColourTakesTheNewColour)
{
    const int slot = palette_color_slot[40];
    palette_change_color(40, 9, 99, 199);
    EXPECT_EQ(nullptr, palette_apply_changes());
    EXPECT_EQ(slot, palette_color_slot[40]);
    EXPECT_EQ((std::vector<int>{9, 99, 199}), shown(40));
    EXPECT_EQ((std::vector<int>{9, 99, 199}), rgb_of(40));
}

// When all the users of a slot change to the same colour, the slot can still be recoloured in
// place. Both changes have to be in before the update, which looks at the sharers together.
TEST_F(SharedPensTest, SharersChangedAlikeChangeTheirSlot)
{
    const int slot = palette_color_slot[100];
    palette_change_color(100, 200, 201, 202);
    palette_change_color(250, 200, 201, 202);
    EXPECT_EQ(nullptr, palette_apply_changes());
    EXPECT_EQ(slot, palette_color_slot[100]);
    EXPECT_EQ(slot, palette_color_slot[250]);
    EXPECT_EQ((std::vector<int>{200, 201, 202}), shown(250));
    EXPECT_EQ((std::vector<int>{200, 201, 202}), rgb_of(100));
}

TEST_F(SharedPensTest, SharersChangedApartArePlacedAgain)
{
    palette_change_color(100, 200, 0, 0);
    palette_change_color(250, 0, 200, 0);
    // The setup update has already called the fakes, so the counters are cleared before the update
    // whose calls are counted.
    fakes::reset();
    const u8 *map = palette_apply_changes();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1, map[100]);              // moved off its slot, cached: redraw
    EXPECT_EQ(0, map[101]);
    EXPECT_EQ(map, videofakes::last_changed_map);
    EXPECT_EQ(1, fakes::count("artwork_refresh_pens"));
    EXPECT_NE(palette_color_slot[100], palette_color_slot[250]);
    EXPECT_EQ((std::vector<int>{200, 0, 0}), shown(100));
    EXPECT_EQ((std::vector<int>{0, 200, 0}), shown(250));
    // A count of 1 for each shows that the shared slot no longer counts the colour that left it.
    EXPECT_EQ(1, usage_of(100));
    EXPECT_EQ(1, usage_of(250));
}

TEST_F(SharedPensTest, AfterALoadOnlyColoursHoldingPensWaitForTheUpdate)
{
    // Colour 60 is no longer drawn: its old slot may go to another colour, so its loaded colour
    // must not be written into that slot.
    palette_color_flags[60] = 0;
    // This update takes the slot away from colour 60. It has to run before the load step, which
    // then finds colour 60 without a pen and marks only the others as pending.
    palette_apply_changes();
    palette_after_load_pens8();
    EXPECT_EQ(0, palette_pending[60]);
    EXPECT_EQ(1, palette_pending[61]);
    palette_apply_changes();
    for (u32 c : {2u, 59u, 61u, 249u})
        EXPECT_EQ(rgb_of(c), shown(c)) << c;
    // 6-bit twins share one pen again, which shows the first one's colour.
    EXPECT_EQ(palette_color_slot[100], palette_color_slot[250]);
    EXPECT_EQ(rgb_of(100), shown(250));
}

// Slot 1 is kept for transparency, and a transparent colour is moved there whatever its own colour
// is. The cast is needed because palette_transparent_pen is 16 bits wide.
TEST_F(SharedPensTest, TransparentColoursTakeSlotOne)
{
    palette_color_flags[60] = CF_VISIBLE | CF_TRANSPARENT;
    palette_apply_changes();
    EXPECT_EQ(1, palette_color_slot[60]);
    EXPECT_EQ(palette_slot_pens[1], Machine->pens[60]);
    EXPECT_EQ(static_cast<u16>(palette_slot_pens[1]), palette_transparent_pen);
}

TEST_F(SharedPensTest, UnusedColoursGiveTheirSlotsBackAndFullSlotsShrinkOrLeaveColoursOut)
{
    // Colours no longer drawn free their slots.
    std::memset(palette_color_flags + 2, 0, 200);
    palette_apply_changes();
    for (u32 c = 2; c < 202; c++)
        ASSERT_EQ(0, palette_color_flags_applied[c]);
    // Four slots were free before: 254 less slots 0 and 1 and the 248 of the distinct colours. Of
    // the 200 colours switched off, six share a slot with a twin that is still drawn, so 194 more
    // come free.
    int free_slots = 0;
    for (int s = 0; s < 254; s++)
        free_slots += palette_slot_usage[s] == 0;
    // 194 slots come free: the slots of colours 100-105 stay with their twins 250-255.
    EXPECT_EQ(4 + 194, free_slots);

    // Every colour again, each now unlike any other: 254 slots hold at most 252 more colours
    // and shrinking frees none, so some are left out.
    for (u32 c = 250; c < 256; c++)
        palette_change_color((int)c, 255, 255, static_cast<u8>((c - 250) * 8));
    // The changes above make colours 250 to 255 differ in 6 bits from their old partners and from
    // each other. That leaves 254 colours, 2 to 255, for the 252 slots besides 0 and 1, hence the
    // two left out in the message.
    all_visible_cached();
    palette_apply_changes();
    EXPECT_TRUE(fakes::logged("Error: no way to shrink the palette to 256 colors, left out 2 colors.\n"));
}

TEST_F(SharedPensTest, UsageCountersAreBoundedByTheColourTable)
{
    // The setup palette has no colour table, so it is closed and a palette with four entries is
    // opened over the same colours.
    palette_close();
    screen_release_pens();
    state_registry_clear();
    init_table = {3, 4, 300, 5};   // entry 2 names no colour
    ASSERT_EQ(0, start(8, 256, 4, VIDEO_MODIFIES_PALETTE));
    // All 32 bits are set but the table has four entries, so bits 4 to 31 must be skipped, and so
    // must entry 2, whose 300 is no colour.
    palette_usage_add_mask(0, 0xFFFFFFFFu, PALETTE_USAGE_VISIBLE | PALETTE_USAGE_CACHED);
    // Bits 0 to 3 stand for entries -3 to 0 here. Only the last is in the table, so colour 3 is
    // counted a second time and the others are dropped.
    palette_usage_add_mask(-3, 0xF, PALETTE_USAGE_VISIBLE);
    EXPECT_EQ(2, palette_visible_count[3]);
    EXPECT_EQ(1, palette_cached_count[4]);
    // Equal neighbours are counted as one run. Entry 1 is colour 4 and entry 3 is colour 5, entry
    // 2 names no colour, and 200 lies past the table.
    const u8 pixels[] = {1, 1, 3, 3, 2, 200};
    palette_usage_add_pixels(0, 6, pixels, PALETTE_USAGE_VISIBLE);
    EXPECT_EQ(2, palette_visible_count[4]);   // counted once for the pair of 1s
    EXPECT_EQ(2, palette_visible_count[5]);
    // Removing must walk the pixels just as adding did, run by run, or the counters would drift.
    // Colour 4 goes back from 2 to 1.
    palette_usage_remove_pixels(0, 6, pixels, PALETTE_USAGE_VISIBLE);
    palette_usage_remove_mask(0, 0x2, PALETTE_USAGE_CACHED);
    EXPECT_EQ(1, palette_visible_count[4]);
    EXPECT_EQ(0, palette_cached_count[4]);
    // The counters reach the flags only here: colour 3 has both counts, colour 4 has lost its
    // cached one, and colour 6 was never counted.
    palette_usage_rebuild();
    EXPECT_EQ(CF_VISIBLE | CF_CACHED, palette_color_flags[3]);
    EXPECT_EQ(CF_VISIBLE, palette_color_flags[4]);
    EXPECT_EQ(0, palette_color_flags[6]);
}

// ---------------------------------------------------------------------------------------------
// Other modes' changes and updates

TEST_F(PaletteTest, CubeColoursChangeAtTheUpdate)
{
    // 65533 colours are one too many for a palettized screen, so this runs in the cube mode.
    ASSERT_EQ(0, start(16, 65533, 0, VIDEO_MODIFIES_PALETTE));
    palette_apply_changes();
    palette_change_color(9, 0, 0, 255);
    // The change is remembered as an extra bit in the applied flags. They now differ from the
    // requested flags, and that makes the update look at colour 9 again.
    EXPECT_EQ(CF_VISIBLE | CF_CACHED | CF_RECHECK, palette_color_flags_applied[9]);
    const u8 *map = palette_apply_changes();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1, map[9]);
    EXPECT_EQ(0, map[8]);
    EXPECT_EQ((std::vector<int>{0, 0, 255}), shown(9));
    palette_color_flags[9] |= CF_TRANSPARENT;
    palette_apply_changes();
    EXPECT_EQ(palette_transparent_pen, Machine->pens[9]);
}

TEST_F(PaletteTest, PalettizedColoursChangeTheirPensAtOnce)
{
    // Each colour has a pen of its own in this mode, so a change recolours the pen at once, and no
    // update is needed before shown() sees it.
    ASSERT_EQ(0, start(16, 50, 0, VIDEO_MODIFIES_PALETTE));
    EXPECT_EQ(nullptr, palette_apply_changes());
    palette_change_color(7, 1, 2, 3);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), shown(7));
    // A transparency requested while unused still reaches the pen when the colour is drawn.
    palette_color_flags[7] = CF_TRANSPARENT;
    palette_apply_changes();
    palette_color_flags[7] = CF_TRANSPARENT | CF_VISIBLE;
    palette_apply_changes();
    EXPECT_EQ(palette_transparent_pen, Machine->pens[7]);
    // Colour 50 is the first one past a palette of 50; the call is logged as an error.
    palette_change_color(50, 1, 1, 1);
    EXPECT_TRUE(fakes::logged("error: palette_change_color() called with color 50, but only 50 allocated.\n"));
}

TEST_F(PaletteTest, StaticPalettesRefuseChanges)
{
    // Without VIDEO_MODIFIES_PALETTE no flags are allocated, so both a change and an update must
    // cope with null arrays.
    ASSERT_EQ(0, start(16, 50, 0, 0));
    palette_change_color(7, 1, 2, 3);
    EXPECT_TRUE(fakes::logged("Error: palette_change_color() called, but VIDEO_MODIFIES_PALETTE not set.\n"));
    EXPECT_EQ(nullptr, palette_color_flags);
    EXPECT_EQ(nullptr, palette_apply_changes());
}

TEST_F(PaletteTest, DirectModesComposeColoursAndMapTheirChanges)
{
    // Colour 2 stands in the table twice, at entries 0 and 2, so a change has to reach both, along
    // with the pen of the colour itself.
    init_table = {2, 0, 2};
    set_rgb(2, 0x12, 0x34, 0x56);
    ASSERT_EQ(0, start(15, 3, 3, VIDEO_MODIFIES_PALETTE));
    EXPECT_EQ((0x12u >> 3) << 10 | (0x34u >> 3) << 5 | 0x56u >> 3, Machine->pens[2]);
    EXPECT_EQ(nullptr, palette_apply_changes());
    palette_change_color(2, 255, 255, 255);
    EXPECT_EQ(0x7FFFu, Machine->pens[2]);
    EXPECT_EQ(0x7FFFu, Machine->pen_colortable[0]);
    EXPECT_EQ(0x7FFFu, Machine->pen_colortable[2]);
    // The pens are already right by now. The map tells the drawing code which colours changed,
    // since pixels already drawn hold the old composed value and need a redraw.
    const u8 *map = palette_apply_changes();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ((std::vector<u8>{0, 0, 1}), std::vector<u8>(map, map + 3));
    EXPECT_EQ(0, fakes::count("artwork_refresh_pens"));
    // The map pointer stays valid and the same memory is wiped, which is why map[2] can be read
    // again. Until this call a change stays marked.
    palette_clear_changes();
    EXPECT_EQ(0, map[2]);
    EXPECT_EQ(nullptr, palette_apply_changes());
    // Direct colour needs no pens: usage is not counted.
    EXPECT_EQ(nullptr, palette_color_flags);
    EXPECT_EQ(nullptr, palette_visible_count);
    // The counters are null in this mode, so the usage calls must return before they touch them.
    const u8 pixels[] = {0, 1, 2};
    palette_usage_add_mask(0, 0x7, PALETTE_USAGE_VISIBLE);
    palette_usage_add_pixels(0, 3, pixels, PALETTE_USAGE_CACHED);
    palette_usage_rebuild();
    EXPECT_EQ(nullptr, palette_apply_changes());
}

TEST_F(PaletteTest, Direct32ComposesEachChannelUnderBrightness)
{
    // At half brightness the pens of full red, green and blue are 0x7F0000, 0x7F00 and 0x7F;
    // each channel is scaled on its own and never reaches its neighbours.
    brightness_factor = 0.5f;
    // The brightness is set before start() because the pens are composed while the palette is
    // built. Blue 200 comes out as 0x63, or 99, one below an exact half.
    set_rgb(0, 255, 255, 255);
    set_rgb(1, 255, 0, 0);
    set_rgb(2, 0, 0, 200);
    ASSERT_EQ(0, start(32, 3, 0, 0));
    EXPECT_EQ(0x7F7F7Fu, Machine->pens[0]);
    EXPECT_EQ(0x7F0000u, Machine->pens[1]);
    EXPECT_EQ(0x000063u, Machine->pens[2]);
    EXPECT_EQ(0, palette_transparent_pen);
}

// ---------------------------------------------------------------------------------------------
// Save states

TEST_F(PaletteTest, ColoursAreSavedAndEveryModeRestoresItsPens)
{
    // The five rows reach the five modes: 8-bit pens, the 16-bit cube, a palettized 16-bit screen,
    // and the two direct modes.
    struct Case {
        int depth;
        u32 colors;
    } cases[] = {{8, 16}, {16, 65533}, {16, 16}, {15, 16}, {32, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << ", " << c.colors << " colours");
        fakes::disk.clear();
        ASSERT_EQ(0, start(c.depth, c.colors, 0, VIDEO_MODIFIES_PALETTE));
        palette_apply_changes();
        // The saved colour goes through an update and a clear first, so no change is open when the
        // state is written and the load has to bring back everything by itself.
        palette_change_color(3, 10, 100, 200);
        palette_apply_changes();
        palette_clear_changes();
        save_state();
        palette_change_color(3, 250, 5, 5);
        palette_apply_changes();
        palette_clear_changes();
        // The second colour must really be in place here, or a load that did nothing could pass.
        ASSERT_EQ((std::vector<int>{250, 5, 5}), rgb_of(3));
        load_state();
        EXPECT_EQ((std::vector<int>{10, 100, 200}), rgb_of(3));
        // The 8-bit and cube modes set their pens only in an update, so the pens are checked after
        // one has run.
        palette_apply_changes();
        if (c.depth == 8 || (c.depth == 16 && c.colors == 16)) {
            EXPECT_EQ((std::vector<int>{10, 100, 200}), shown(3));
        } else if (c.depth == 15) {
            // (10, 100, 200) cut to five bits per channel is 1, 12 and 25; the cube index further
            // down is built from the same three numbers.
            EXPECT_EQ((1u << 10) | (12u << 5) | 25u, Machine->pens[3]);
            EXPECT_EQ(1, palette_direct_changed);
        } else if (c.depth == 32) {
            EXPECT_EQ(0x0A64C8u, Machine->pens[3]);
        } else {
            EXPECT_EQ(palette_slot_pens[1 * 1024 + 12 * 32 + 25], Machine->pens[3]);
        }
        palette_close();
        screen_release_pens();
        state_registry_clear();
    }
}

// The colours of a static palette come back with the driver's hook, so there is nothing to save.
// That is also why the registry needs no clearing before the second start. A modifiable palette of
// 16 colours registers 3 * 16 = 48 values.
TEST_F(PaletteTest, OnlyModifiablePalettesRegisterTheirColours)
{
    ASSERT_EQ(0, start(8, 16, 0, 0));
    EXPECT_EQ(nullptr, state_registry_modules());
    palette_close();
    screen_release_pens();
    ASSERT_EQ(0, start(8, 16, 0, VIDEO_MODIFIES_PALETTE));
    SaveStateModule *module = state_registry_modules();
    ASSERT_NE(nullptr, module);
    EXPECT_STREQ("palette", module->name);
    ASSERT_NE(nullptr, module->instances[0]);
    EXPECT_STREQ("colors", module->instances[0]->name);
    EXPECT_EQ(48u, module->instances[0]->count);
}

}  // namespace
