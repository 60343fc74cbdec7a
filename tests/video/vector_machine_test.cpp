// A vector machine: the test CPU writes a display list into vector RAM and the go register
// through the real memory system; the generator runs it, stays busy for its work in emulated
// time under the real scheduler, and the screen update draws it.
#include <cstring>

#include "oslayer/bitmap.h"
#include "video/avgdvg.h"
#include "video/generic.h"
#include "chips/chip_machine.h"
#include "video/vector.h"
#include "core/coreopts.h"
#include "oslayer/screen.h"

namespace {

struct VectorMachine : ChipMachine {
    MachineConfig vector_config{};
    u32 pens[8] = {};
    std::vector<u8> rgb = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0,
                           0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    int type = 1;
    int setup_result = -1;

    void SetUp() override
    {
        ChipMachine::SetUp();
        clock = 4000000;
        write_rows = {{0x2000, 0x5fff, MW_RAM, &vectorram, &vectorram_size},
                      {0x6000, 0x6000, avgdvg_go_write_0, nullptr, nullptr}};
        core_options.antialias = 0;
        core_options.translucency = 1;
        core_options.beam_width = 0x10000;
        core_options.vector_flicker = 0;
        game_init = [this] {
            vector_config = *Machine->config;
            vector_config.total_colors = 8;
            vector_config.video_flags |= VF_VECTOR;
            Machine->config = &vector_config;
            Machine->visible_area = {0, 256, 0, 256};
            Machine->color_depth = 8;
            ASSERT_EQ(0, osd_setup_palette_pens(8, rgb.data(), pens, 0, nullptr, nullptr));
            Machine->pens = pens;
            setup_result = avgdvg_setup(type);
        };
    }
    void TearDown() override
    {
        avgdvg_shutdown();
        screen_release_pens();
        ChipMachine::TearDown();
    }
    // The CPU writes the little-endian list words into vector RAM, then the go register.
    static void write_list(const std::vector<int> &words)
    {
        for (size_t i = 0; i < words.size(); i++) {
            testcpu::write(u32(0x2000 + 2 * i), words[i] & 0xff);
            testcpu::write(u32(0x2001 + 2 * i), words[i] >> 8);
        }
        testcpu::write(0x6000, 0);
    }
};

TEST_F(VectorMachine, ListRunsOnGoAndStaysBusyForItsWork)
{
    struct Case { int type; std::vector<int> list; int work; double unit; } cases[] = {
        // labs to (20, 226), a blank vector, op 9 at scale 0: 40 right, 10 up; work 1 + 9 + 9
        {1, {0xa01e, 0x0014, 0x9000, 0x0000, 0x900a, 0xf028, 0xb000}, 19, 4.5e-6},
        // scal (0xff << 16) >> 9, vctr 0x100 right at z 14: work 1 + 0x7f
        {2, {0x7100, 0x0000, 0xe100, 0x2000}, 128, 1.5e-6},
    };
    for (const Case &c : cases) {
        type = c.type;
        start();
        ASSERT_EQ(0, setup_result);
        int done_before = -1, done_after = -1;
        int busy_cycles = int(c.work * c.unit * clock);
        testcpu::script(0, {{10, [&] { write_list(c.list); }},
                            {busy_cycles - 8, [&] { done_before = avgdvg_done(); }},
                            {16, [&] { done_after = avgdvg_done(); }}});
        run_for(0.001);
        EXPECT_EQ(0, done_before) << c.type;
        EXPECT_EQ(1, done_after) << c.type;
        EXPECT_EQ(c.work, avgdvg_work) << c.type;
        avgdvg_shutdown();
        stop();
    }
}

TEST_F(VectorMachine, ScreenShowsTheDrawnList)
{
    start();
    ASSERT_EQ(0, setup_result);
    avgdvg_palette_1(rgb.data(), nullptr, nullptr);   // colour-table entry 1 = 7 (white)
    testcpu::script(0, {{10, [] { write_list({0xa01e, 0x0014, 0x9000, 0x0000, 0x900a, 0xf028, 0xb000}); }}});
    run_for(0.001);
    PixelBitmap *screen = osd_alloc_bitmap(256, 256, 8);
    vector_screen_update(screen, 1);
    // The reference: a Bresenham line from (20, 226) to (60, 216), both ends included.
    int lit = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            bool on = vector_pixel_get8(screen, x, y) == pens[7];
            lit += on;
            if (on) {
                EXPECT_GE(x, 20);
                EXPECT_LE(x, 60);
                EXPECT_EQ(226 - ((x - 20) * 10 + 19) / 40, y) << x;
            }
        }
    EXPECT_EQ(41, lit);
    osd_release_bitmap(screen);
}

}  // namespace
