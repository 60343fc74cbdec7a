// The graphics viewer, the profiler and the vector sliders through the headless harness: the
// viewer's pages, its set, code and colour stepping (with the colour number and the colour-table
// entries kept within bounds), what it draws and the usage flags it leaves; the profiler's
// accounting over a counted clock, its text and Shift+F11; the vector display's two sliders.
#include <cstring>
#include <string>
#include <vector>

#include "video/vector.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "video/palette.h"
#include "ui/profiler.h"
#include "ui/ui_harness.h"

using namespace ui_test;

namespace {

enum : int { K_F4 = 0x3e, K_F11 = 0x57, K_PGUP = 0xc9, K_PGDN = 0xd1, K_LCTRL = 0x1d };

constexpr u32 TOTAL_COLORS = 300;
constexpr u32 TABLE_ENTRIES = 40;

// A game with 300 colours, a 40-entry colour table and three graphics sets: 1000 elements of 8x8
// in 8 colour codes of 4 pens (entries 0-31), 10 elements of 16x16 in 2 colour codes (entries
// 32-39; entry 33 names a colour past the palette) and 5 raw-pen elements.
class ViewerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        input_test::machine_config.total_colors = TOTAL_COLORS;
        input_test::machine_config.colortable_length = TABLE_ENTRIES;
        for (u32 i = 0; i < TOTAL_COLORS; i++)
            pens[i] = 3 + i % 200;
        for (u32 j = 0; j < TABLE_ENTRIES; j++)
            driver_colortable[j] = static_cast<u16>(j * 7 % TOTAL_COLORS);
        driver_colortable[33] = 999;
        Machine->pens = pens.data();
        Machine->driver_colortable = driver_colortable.data();
        Machine->pen_colortable = pen_colortable.data();
        sets[0] = make(8, 8, 1000, 4, pen_colortable.data(), 8);
        sets[1] = make(16, 16, 10, 4, pen_colortable.data() + 32, 2);
        sets[2] = make(8, 8, 5, 4, nullptr, 0);
        for (int i = 0; i < 3; i++)
            Machine->gfx_sets[i] = &sets[i];
        for (u32 c = 0; c < TOTAL_COLORS; c++)
            usage[c] = static_cast<u8>(c % 3);
        palette_color_flags = usage.data();
    }
    void TearDown() override {
        palette_color_flags = nullptr;
        UiTest::TearDown();
    }

    static GfxSet make(int w, int h, u32 count, int pens_per_code, u32 *table, int codes) {
        GfxSet set{};
        set.width = w;
        set.height = h;
        set.element_count = count;
        set.colors_per_code = pens_per_code;
        set.colortable = table;
        set.color_code_count = codes;
        return set;
    }

    // Runs the viewer over the rows, then closes it with Esc; true when it closed.
    bool view(std::vector<std::vector<int>> rows) {
        forget_presses();
        rows.push_back({K_ESC});
        script(rows);
        try {
            ui_gfx_viewer(bitmap);
        } catch (const ScriptEnd &) {
            return false;
        }
        return true;
    }
    std::string title() const {
        const std::vector<std::string> l = lines();
        return l.empty() ? "" : l[0];
    }
    // The usage flags at the last palette update before the closing one.
    const std::vector<u8> &last_marking() const { return record.usage_applied[record.usage_applied.size() - 2]; }

    std::vector<u32> pens = std::vector<u32>(TOTAL_COLORS);
    std::vector<u16> driver_colortable = std::vector<u16>(TABLE_ENTRIES);
    std::vector<u32> pen_colortable = std::vector<u32>(TABLE_ENTRIES);
    std::vector<u8> usage = std::vector<u8>(TOTAL_COLORS);
    GfxSet sets[3];
};

}  // namespace

TEST_F(ViewerTest, StepsThroughSetsCodesAndColours) {
    struct Case {
        const char *name;
        std::vector<std::vector<int>> rows;
        const char *title;
    };
    const Case cases[] = {
        {"opens on the palette", {}, "PALETTE"},
        {"UI Left in the palette does nothing", {{K_LEFT}}, "PALETTE"},
        {"UI Right opens set 0: a screenful of 32 x 28", {{K_RIGHT}}, "GFXSET 0 COLOR  0 CODE 0-37F"},
        {"Page Down: the next screenful", {{K_RIGHT}, {}, {K_PGDN}}, "GFXSET 0 COLOR  0 CODE 380-3E7"},
        {"Shift with Page Down: one element", {{K_RIGHT}, {}, {K_LSHIFT, K_PGDN}}, "GFXSET 0 COLOR  0 CODE 1-380"},
        {"Control with Page Down: one row", {{K_RIGHT}, {}, {K_LCTRL, K_PGDN}}, "GFXSET 0 COLOR  0 CODE 20-39F"},
        {"Page Down stops before the end", {{K_RIGHT}, {}, {K_PGDN}, {}, {K_PGDN}}, "GFXSET 0 COLOR  0 CODE 380-3E7"},
        {"Page Up not below 0", {{K_RIGHT}, {}, {K_LSHIFT, K_PGDN}, {}, {K_PGUP}}, "GFXSET 0 COLOR  0 CODE 0-37F"},
        {"a smaller set shows its last screenful", {{K_RIGHT}, {}, {K_PGDN}, {}, {K_RIGHT}}, "GFXSET 1 COLOR  0 CODE 0-9"},
        {"UI Up steps the colour", {{K_RIGHT}, {}, {K_UP}, {}, {K_UP}}, "GFXSET 0 COLOR  2 CODE 0-37F"},
        {"UI Down not below 0", {{K_RIGHT}, {}, {K_UP}, {}, {K_DOWN}, {}, {K_DOWN}}, "GFXSET 0 COLOR  0 CODE 0-37F"},
        {"the colour stops at the last code", {{K_RIGHT}, {}, {K_RIGHT}, {}, {K_UP}, {}, {K_UP}, {}, {K_UP}},
         "GFXSET 1 COLOR  1 CODE 0-9"},
        {"the colour is clamped to a set with fewer codes",
         {{K_RIGHT}, {}, {K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_RIGHT}}, "GFXSET 1 COLOR  1 CODE 0-9"},
        {"the walk stops at the first empty slot", {{K_RIGHT}, {}, {K_RIGHT}, {}, {K_RIGHT}, {}, {K_RIGHT}},
         "GFXSET 2 COLOR  0 CODE 0-4"},
        {"UI Left from set 0 back to the palette", {{K_RIGHT}, {}, {K_LEFT}}, "PALETTE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(view(c.rows));
        EXPECT_EQ(title(), c.title);
    }
}

TEST_F(ViewerTest, PalettePagesDrawHeadingsAndBoxes) {
    const int cw = Machine->ui_char_width, ch = Machine->ui_char_height, box = 4 * cw / 3;
    // The second page holds 44 colours in rows 0 to 2; Page Down there does nothing.
    ASSERT_TRUE(view({{K_PGDN}, {}, {K_PGDN}}));
    std::vector<std::string> expected = {"PALETTE", "0123456789ABCDEF", "10", "11", "12"};
    EXPECT_EQ(lines(), expected);
    for (const Glyph &g : last_frame) {
        if (g.y == 3 * ch) {   // "%3X": right-aligned in three cells
            EXPECT_TRUE((g.code == ' ' && g.x == 0) || (g.code == '1' && g.x == cw) || (g.code == '0' && g.x == 2 * cw))
                << g.code << " " << g.x;
        }
    }
    for (int j = 0; j < 48; j++) {
        const int x = 3 * cw + (j % 16) * box, y = (j / 16 + 3) * ch;
        const int want = j < 44 ? static_cast<int>(pens[256 + j]) : 0;   // past the page: background
        EXPECT_EQ(pixel(bitmap, x, y), want) << j;
        EXPECT_EQ(pixel(bitmap, x + box - 1, y + ch - 1), want) << j;
    }
    // Only the page's colours were given pens, then every usage flag was put back.
    const std::vector<u8> &marked = last_marking();
    for (u32 c = 0; c < TOTAL_COLORS; c++)
        ASSERT_EQ(marked[c], c >= 256 ? CF_VISIBLE | CF_CACHED : 0) << c;
    for (u32 c = 0; c < TOTAL_COLORS; c++)
        ASSERT_EQ(usage[c], c % 3) << c;
    EXPECT_EQ(record.usage_applied.back(), std::vector<u8>(TOTAL_COLORS, CF_VISIBLE | CF_CACHED | CF_TRANSPARENT));
}

TEST_F(ViewerTest, SetColoursMarkedWithinTheColourTable) {
    // Set 1 in colour 0 uses entries 32-35; entry 33 names colour 999, past the palette.
    ASSERT_TRUE(view({{K_RIGHT}, {}, {K_RIGHT}}));
    std::vector<u8> want(TOTAL_COLORS, CF_VISIBLE | CF_CACHED | CF_TRANSPARENT);
    for (int entry : {32, 34, 35})
        want[driver_colortable[entry]] = CF_VISIBLE | CF_CACHED;
    EXPECT_EQ(last_marking(), want);

    // Colour 3 of set 0 carried to set 1 is clamped to its colour 1: entries 36-39.
    record.usage_applied.clear();
    ASSERT_TRUE(view({{K_RIGHT}, {}, {K_UP}, {}, {K_UP}, {}, {K_UP}, {}, {K_RIGHT}}));
    want.assign(TOTAL_COLORS, CF_VISIBLE | CF_CACHED | CF_TRANSPARENT);
    for (int entry = 36; entry < 40; entry++)
        want[driver_colortable[entry]] = CF_VISIBLE | CF_CACHED;
    EXPECT_EQ(last_marking(), want);

    // A raw-pen set leaves the usage flags alone: two updates each for the palette, set 0 and
    // set 1, none for set 2, one on closing.
    record.usage_applied.clear();
    ASSERT_TRUE(view({{K_RIGHT}, {}, {K_RIGHT}, {}, {K_RIGHT}}));
    EXPECT_EQ(record.usage_applied.size(), 7u);
}

TEST_F(ViewerTest, ElementsPlacedAndFlippedForTheUiOrientation) {
    const int ch = Machine->ui_char_height;
    ASSERT_TRUE(view({{K_RIGHT}, {}, {K_RIGHT}}));
    ASSERT_EQ(element_draws.size(), 896u + 10u);   // set 0's screenful, then set 1
    for (int i = 0; i < 10; i++) {
        const ElementDraw &e = element_draws[896 + static_cast<std::size_t>(i)];
        EXPECT_EQ(e.set, &sets[1]);
        EXPECT_EQ(e.code, static_cast<u32>(i));
        EXPECT_EQ(e.x, (i % 16) * 16);
        EXPECT_EQ(e.y, ch + (i / 16) * 16);
        EXPECT_EQ(e.mode, TRANS_OPAQUE);
    }
    element_draws.clear();
    ASSERT_TRUE(view({{K_RIGHT}, {}, {K_RIGHT}, {}, {K_RIGHT}}));
    EXPECT_EQ(element_draws.back().set, &sets[2]);
    EXPECT_EQ(element_draws.back().mode, TRANS_OPAQUE_RAW);

    struct Case {
        int game, ui, flip_x, flip_y;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {ORIENT_FLIP_X, 0, 1, 0},
        {ROT180, 0, 1, 1},
        {ROT90, ORIENT_SWAP_XY, 0, 1},   // d = flip X, exchanged by the UI's swap
        {ROT270, ORIENT_SWAP_XY, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game);
        Machine->orientation = c.game;
        Machine->ui_text_orientation = c.ui;
        element_draws.clear();
        ASSERT_TRUE(view({{K_RIGHT}, {}, {K_RIGHT}}));
        EXPECT_EQ(element_draws.back().flip_x, c.flip_x);
        EXPECT_EQ(element_draws.back().flip_y, c.flip_y);
        EXPECT_EQ(Machine->orientation, c.game);   // the game's orientation is back
    }
}

TEST_F(ViewerTest, ShowGfxOpensAndClosesFromTheFrame) {
    // F4 opens it muted; F4 again closes it, and the game's screen is redrawn in full.
    script({{K_F4}, {}, {K_F12}, {}, {K_F4}, {}});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(record.audible, (std::vector<int>{0, 1}));
    EXPECT_EQ(record.snapshots, 1);
    EXPECT_GE(record.full_refreshes, 2);
    for (u32 c = 0; c < TOTAL_COLORS; c++)
        ASSERT_EQ(usage[c], c % 3) << c;
    // Without usage flags (a palette mode that keeps none) it shows all the same.
    palette_color_flags = nullptr;
    record.usage_applied.clear();
    ASSERT_TRUE(view({{K_RIGHT}}));
    EXPECT_EQ(title(), "GFXSET 0 COLOR  0 CODE 0-37F");
    EXPECT_TRUE(record.usage_applied.empty());
}

// ---- profiler ----------------------------------------------------------------------------------

namespace {

u32 clock_now;
u32 counted_clock() { return clock_now; }

class ProfilerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        std::memset(profiler_ticks, 0, sizeof profiler_ticks);
        std::memset(profiler_switches, 0, sizeof profiler_switches);
        profiler_slot = 0;
        profiler_clock = counted_clock;
        profiler_enable();
        fakes::log_lines.clear();
    }
    void TearDown() override {
        profiler_disable();
        profiler_clock = profiler_read_tsc;
        UiTest::TearDown();
    }
    static void at(u32 t, int type) {
        clock_now = t;
        profiler_section(type);
    }
};

}  // namespace

TEST_F(ProfilerTest, NestedSectionsChargeTheInnermost) {
    at(100, PROFILER_VIDEO);
    at(130, PROFILER_CPU4);
    at(180, PROFILER_END);
    at(200, PROFILER_END);
    EXPECT_EQ(profiler_ticks[0][PROFILER_VIDEO], 50u);
    EXPECT_EQ(profiler_ticks[0][PROFILER_CPU4], 50u);
    EXPECT_EQ(profiler_switches[0], 1);
    EXPECT_EQ(profiler_depth, 0);
    // The counter's low 32 bits wrap.
    at(0xFFFFFFF0u, PROFILER_SOUND);
    at(0x10, PROFILER_END);
    EXPECT_EQ(profiler_ticks[0][PROFILER_SOUND], 0x20u);

    // Eleven openings: one overflow line, the eleventh not recorded; a close too many: underflow.
    for (int i = 0; i < 11; i++)
        at(300, PROFILER_USER1);
    EXPECT_EQ(profiler_depth, PROFILER_STACK_DEPTH);
    for (int i = 0; i < 11; i++)
        at(300, PROFILER_END);
    EXPECT_EQ(fakes::log_lines, (std::vector<std::string>{"Profiler error: FILO buffer overflow\n",
                                                          "Profiler error: FILO buffer underflow\n"}));
    // Off, a mark charges nothing.
    profiler_disable();
    at(400, PROFILER_MIXER);
    at(500, PROFILER_END);
    EXPECT_EQ(profiler_ticks[0][PROFILER_MIXER], 0u);
}

TEST_F(ProfilerTest, ReportSharesOverTheRingOfSixFrames) {
    EXPECT_TRUE(profiler_report().empty());   // nothing charged: no text, the slot stays
    EXPECT_EQ(profiler_slot, 0);
    profiler_ticks[0][PROFILER_IDLE] = 100;   // idle time only: no text either
    EXPECT_TRUE(profiler_report().empty());

    profiler_ticks[0][PROFILER_CPU1] = 300;
    profiler_ticks[0][PROFILER_VIDEO] = 100;
    profiler_switches[0] = 13;
    EXPECT_EQ(profiler_report(), (std::vector<std::string>{"CPU 1   60% 75%", "Video   20% 25%", "Idle    20%",
                                                           "CPU switches   2"}));
    EXPECT_EQ(profiler_slot, 1);
    // Video was charged in frame 0 only: five frames on it is still there, six frames on it is not.
    for (int frame = 1; frame <= 6; frame++) {
        profiler_ticks[profiler_slot][PROFILER_CPU1] = 10;
        const std::vector<std::string> lines = profiler_report();
        const bool video = lines.size() > 1 && lines[1].rfind("Video", 0) == 0;
        EXPECT_EQ(video, frame < 6) << frame;
    }
}

TEST_F(ProfilerTest, ShiftF11TogglesTheDisplay) {
    profiler_disable();
    script({{K_LSHIFT, K_F11}});
    run();
    EXPECT_EQ(profiler_enabled, 1);
    EXPECT_TRUE(lines().empty());   // no section marked: the screen is left as it was

    at(0, PROFILER_CPU1);
    at(90, PROFILER_SOUND);
    at(100, PROFILER_END);
    at(100, PROFILER_END);
    script({{}});
    run();
    EXPECT_EQ(lines(), (std::vector<std::string>{"CPU 1   90% 90%", "Sound   10% 10%", "CPU switches   0"}));
    const int refreshes = record.full_refreshes;
    script({{K_LSHIFT, K_F11}});
    run();
    EXPECT_EQ(profiler_enabled, 0);
    EXPECT_EQ(record.full_refreshes, refreshes + 1);
}

// ---- vector sliders ----------------------------------------------------------------------------

TEST_F(UiTest, VectorSlidersReachTheVectorDisplay) {
    // Raster game: brightness and gamma only.
    ASSERT_EQ(ui_slider_count(), 2);
    input_test::machine_config.video_flags = VF_VECTOR;
    ui_start();
    ASSERT_EQ(ui_slider_count(), 4);
    vector_flicker_store(0.0f);
    vector_intensity_store(1.5f);

    script({{K_TILDE}, {K_UP}, {}, {K_UP}, {}});   // from brightness up to intensity, then flicker
    run();
    EXPECT_EQ(lines(), std::vector<std::string>{"Vector Flicker 0.00"});
    script({{K_RIGHT}, {}, {K_LCTRL, K_RIGHT}, {}});
    run();
    EXPECT_FLOAT_EQ(vector_flicker_fetch(), 6.0f);
    EXPECT_EQ(vector_flicker_kept, 15);   // the percent x 2.55 the beam's random change uses
    EXPECT_EQ(lines(), std::vector<std::string>{"Vector Flicker 6.00"});
    script({{K_LEFT}, {}, {K_LEFT}, {}});
    run();
    EXPECT_FLOAT_EQ(vector_flicker_fetch(), 0.0f);   // never below 0

    script({{K_DOWN}, {}, {K_RIGHT}, {}});
    run();
    EXPECT_NEAR(vector_intensity_fetch(), 1.55f, 1e-5f);
    EXPECT_EQ(lines(), std::vector<std::string>{"Vector Intensity 1.55"});
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < 60; i++) {
        rows.push_back({K_RIGHT});
        rows.push_back({});
    }
    script(rows);
    run();
    EXPECT_FLOAT_EQ(vector_intensity_fetch(), 3.0f);   // never above 3
    EXPECT_EQ(lines(), std::vector<std::string>{"Vector Intensity 3.00"});
}
