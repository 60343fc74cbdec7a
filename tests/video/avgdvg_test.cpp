// The vector generators: the two list interpreters, busy timing, palettes and colour RAM.
#include "video/avgdvg.h"

#include "video/generic.h"
#include "oslayer/video.h"
#include "video/vector_fixture.h"

namespace {

// Runs the vector generators on small hand-written display lists and checks what they leave
// behind. The fixture lends them a zeroed 0x4000-byte RAM; a test puts list words at its start,
// and go() sets up the chosen type and triggers one run. Results are read back from the current
// point list, the avgdvg_work counter, the delays recorded by the timer fake and the log. Tests
// that run several lists call avgdvg_shutdown() before the next go(), and clear the RAM where old
// words could be read. The palette and colour RAM tests need no list and look straight at the
// palette bytes and vector_colour_table.
struct VectorGenerator : VectorFixture {
    std::vector<u8> ram = std::vector<u8>(0x4000, 0);

    void SetUp() override
    {
        VectorFixture::SetUp();
        vectorram = ram.data();
        vectorram_size = int(ram.size());
        vector_busy = 0;
    }
    void TearDown() override
    {
        // Shut down while vectorram still points at the buffer and the base fixture is still up.
        avgdvg_shutdown();
        vectorram = nullptr;
        vectorram_size = 0;
        VectorFixture::TearDown();
    }
    // Little-endian list words from word address 0 (type 7: big-endian).
    void words(std::initializer_list<int> list, bool big = false)
    {
        // Words are packed from byte 0 and the rest of the RAM is left as it was. Little-endian
        // 0xb000 becomes the bytes 00 b0, big-endian b0 00.
        int a = 0;
        for (int w : list) {
            ram[a] = u8(big ? w >> 8 : w);
            ram[a + 1] = u8(big ? w : w >> 8);
            a += 2;
        }
    }
    void go(int type)
    {
        // A failed ASSERT here returns from go() only; the calling test carries on with its own
        // checks.
        ASSERT_EQ(0, avgdvg_setup(type));
        avgdvg_go_write_0(0, 0);
    }
};

// A type 1 list with just a halt still counts an update and stays busy until the timer callback. A
// type 2 list that opens with a halt starts no timer, is done at once and leaves the update count
// alone.
TEST_F(VectorGenerator, HaltOnlyLists)
{
    words({0xb000});
    vector_update_count = 0;
    go(1);
    EXPECT_EQ(0, vector_list_current_count);
    EXPECT_EQ(0, avgdvg_done());
    ASSERT_EQ(1u, vectorfakes::timer_delays.size());
    EXPECT_DOUBLE_EQ(4.5e-6, vectorfakes::timer_delays[0]);
    EXPECT_EQ(1, vector_update_count);
    avgdvg_go_write_1(0, 0);   // ignored while busy
    EXPECT_EQ(1, vector_update_count);
    vectorfakes::last_callback(0);
    EXPECT_EQ(1, avgdvg_done());

    avgdvg_shutdown();
    // Emptied so that the check below sees delays from the second run only.
    vectorfakes::timer_delays.clear();
    words({0x2000, 0x2000});
    go(2);
    EXPECT_EQ(0, vector_list_current_count);
    EXPECT_EQ(1, avgdvg_done());
    EXPECT_TRUE(vectorfakes::timer_delays.empty());
    EXPECT_EQ(1, vector_update_count);
}

TEST_F(VectorGenerator, DvgVectorsScaleByOpcodeAndLabsScale)
{
    // The first word holds the y delta and the second the x delta, with 0x400 as the sign bit.
    // Expected positions are 16.16 fixed point and y is flipped, so a delta of +3 gives -(3 <<
    // 16). At op 0 the shift is 9, so 0x200 moves exactly one unit; in the last row the shift of
    // 10 halves that.
    struct Case { std::vector<int> list; int x, y, work; } cases[] = {
        {{0x9003, 0x7005, 0xb000}, 5 << 16, -(3 << 16), 10},            // op 9 at scale 0: whole units
        {{0x0003, 0x7200, 0xb000}, (0x200 << 16) >> 9, -((3 << 16) >> 9), 1},   // op 0 at scale 0
        {{0x0400 | 0x9001, 0x7400 | 0x002, 0xb000}, -(2 << 16), 1 << 16, 10},   // negative deltas
        // labs to (100, 256 - 50) with scale 9: op 1 gives t = 10 -> -1, a shift by 10
        {{0xa032, 0x9064, 0x1000, 0x7200, 0xb000}, (100 << 16) + ((0x200 << 16) >> 10), (256 - 50) << 16, 0},
    };
    for (const Case &c : cases) {
        std::fill(ram.begin(), ram.end(), 0);
        int a = 0;
        for (int w : c.list) {
            ram[a] = u8(w);
            ram[a + 1] = u8(w >> 8);
            a += 2;
        }
        avgdvg_shutdown();
        go(1);
        // Stops here on an empty list, which would otherwise be indexed at -1.
        ASSERT_GE(vector_list_current_count, 1);
        // The last point is the end of the final vector, whatever points came before it.
        const VectorPoint &p = vector_list_current[vector_list_current_count - 1];
        EXPECT_EQ(c.x, p.x) << c.list[0];
        EXPECT_EQ(c.y, p.y) << c.list[0];
        EXPECT_EQ(c.work, avgdvg_work) << c.list[0];
    }
}

TEST_F(VectorGenerator, AvgScalWordOrderAndJsrlZero)
{
    words({0x7100, 0x0000, 0xe100, 0x2000});   // scal; vctr dx 0x100 with z 14; halt
    go(2);
    ASSERT_EQ(1, vector_list_current_count);
    // The scale is (0xff << 16) >> 9 = 32640; times 0x100 that is 8355840, or 127.5 units right of
    // the centre at 128.
    EXPECT_EQ(((0xff << 16) >> 9) * 0x100, vector_list_current[0].x - (128 << 16));
    // The work is 1 + 127 = 128, which makes the delay below 192 microseconds.
    EXPECT_EQ(1 + 0x7f, avgdvg_work);
    EXPECT_EQ(1.5e-6 * avgdvg_work, vectorfakes::timer_delays.at(0));

    // Read in the wrong order, 0x8000 would become 0x0080, whose top digit is 0 rather than the 8
    // of a cntr.
    struct Case { int type; bool big; } orders[] = {{7, true}, {2, false}};
    for (const Case &c : orders) {   // cntr then halt, read in the type's byte order
        std::fill(ram.begin(), ram.end(), 0);
        words({0x8000, 0x2000}, c.big);
        avgdvg_shutdown();
        go(c.type);
        EXPECT_EQ(1, vector_list_current_count) << c.type;
    }
    std::fill(ram.begin(), ram.end(), 0);
    // The second 0x8000 would add another point if the run went past the jsrl, so a count of 1
    // shows that it stopped.
    words({0x8000, 0xa000, 0x8000, 0x2000});   // a jsrl to 0 ends the run
    avgdvg_shutdown();
    go(2);
    EXPECT_EQ(1, vector_list_current_count);
}

// Lists that never reach a halt must end with a logged message instead of hanging. 0xc000 in type
// 1 calls address 0, which is itself, until the stack is full; 0xd000 returns with nothing on the
// stack. 0xe001 in type 2 jumps to word 1, the jump itself.
TEST_F(VectorGenerator, RunsThatCannotEndAreStopped)
{
    struct Case { int type; std::vector<int> list; int size; const char *message; } cases[] = {
        {1, {0xc000}, 0x4000, "\n*** Vector generator stack overflow! ***\n"},
        {1, {0xd000}, 0x4000, "\n*** Vector generator stack underflow! ***\n"},
        {2, {0x8000, 0xc000}, 0x4000, "\n*** Vector generator stack underflow! ***\n"},
        {1, {0xe000}, 0x4000, "steps ***"},                  // a jump to itself
        {2, {0x8000, 0xe001}, 0x4000, "steps ***"},
        {1, {}, 0x4000, "outside vector memory"},            // zero vectors run past both banks
        {1, {}, 0x1000, "outside vector memory"},            // a short RAM has no second bank
    };
    for (const Case &c : cases) {
        // Some rows expect the same text, so each needs a fresh log.
        fakes::reset();
        std::fill(ram.begin(), ram.end(), 0);
        words({});
        int a = 0;
        for (int w : c.list) {
            ram[a] = u8(w);
            ram[a + 1] = u8(w >> 8);
            a += 2;
        }
        // Only the declared size changes; the buffer behind it keeps its 0x4000 bytes. It is set
        // before go() because setup reads it.
        vectorram_size = c.size;
        avgdvg_shutdown();
        go(c.type);
        EXPECT_TRUE(fakes::logged(c.message)) << c.message;
    }
}

TEST_F(VectorGenerator, SetupErrors)
{
    vectorram_size = 0;
    EXPECT_EQ(1, avgdvg_setup(1));
    EXPECT_TRUE(fakes::logged("Error: vectorram_size not initialized\n"));
    vectorram_size = 0x4000;
    EXPECT_EQ(1, avgdvg_setup(9));
    EXPECT_TRUE(fakes::logged("Error: unknown Vector Game Type\n"));
    EXPECT_EQ(1, avgdvg_setup(6));   // no CPU region for the second bank
    // A list that starts with zero words still passes setup, and go() asserts that; the complaint
    // comes when the run starts.
    words({0, 0});
    go(2);
    EXPECT_TRUE(fakes::logged("VGO with zeroed vector memory\n"));
}

TEST_F(VectorGenerator, PaletteRampEndpoints)
{
    config.total_colors = 256;
    struct Case { int type, colour, r, g, b; } cases[] = {
        {1, 5, 255, 0, 255},  {1, 8, 0, 0, 0},       {1, 136, 255, 255, 255},
        {2, 8, 0, 1, 1},      {2, 136, 0, 254, 254}, {3, 23, 254, 0, 0},
        {3, 31, 0, 254, 0},   {3, 47, 254, 254, 254}, {4, 8, 10, 0, 0},
        {4, 47, 250, 0, 0},   {5, 168, 0, 10, 10},   {5, 194, 250, 250, 250},
        {4, 195, 0, 55, 111}, {4, 254, 255, 0, 127}, {6, 136, 0, 254, 254},
        {7, 15, 255, 255, 255}, {7, 31, 0, 84, 0},
    };
    for (const Case &c : cases) {
        // Filled with 0xaa so that an entry the setup never wrote cannot pass for an expected 0.
        std::vector<u8> palette(256 * 3, 0xaa);
        avgdvg_palette_setup(c.type, palette.data(), nullptr, nullptr);
        // Three bytes per colour: colour 136 sits at bytes 408 to 410.
        EXPECT_EQ(c.r, palette[3 * c.colour]) << c.type << " " << c.colour;
        EXPECT_EQ(c.g, palette[3 * c.colour + 1]) << c.type << " " << c.colour;
        EXPECT_EQ(c.b, palette[3 * c.colour + 2]) << c.type << " " << c.colour;
    }
    std::vector<u8> palette(256 * 3, 0);
    avgdvg_palette_1(palette.data(), nullptr, nullptr);
    EXPECT_EQ(7, vector_colour_table[1]);
    EXPECT_EQ(2, vector_colour_table[10]);
    avgdvg_palette_2(palette.data(), nullptr, nullptr);
    EXPECT_EQ(3, vector_colour_table[0]);
    avgdvg_palette_setup(8, palette.data(), nullptr, nullptr);
    EXPECT_TRUE(fakes::logged("Wrong palette type in avgdvg"));
}

TEST_F(VectorGenerator, ColourRamWriters)
{
    // Data bits are active low, and each writer wires them differently. In x, bit 1 clears 4, bit
    // 3 clears 2 and bit 2 clears 1, so d = 6 gives 7 - 4 - 1 = 2. In y, bit 3 clears 4, bit 1
    // clears 2 and bit 0 clears 1.
    const int x[16] = {7, 7, 3, 3, 6, 6, 2, 2, 5, 5, 1, 1, 4, 4, 0, 0};
    const int y[16] = {7, 6, 5, 4, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0};
    for (int d = 0; d < 16; d++) {
        // Offset 0x13 lands in entry 3, and the 0xf0 in the data must not affect the result.
        avgdvg_colorram_write_0(0x13, 0xf0 | d);
        EXPECT_EQ(x[d], vector_colour_table[3]);
        avgdvg_colorram_write_1(0x14, 0xf0 | d);
        EXPECT_EQ(y[d], vector_colour_table[4]);
    }
    EXPECT_TRUE(fakes::logged("colorram: 14: ff\n"));
    avgdvg_colorram_write_2(5, 0x0a, 0xff00);   // the low byte is written
    // Both tables above give 1 for data 0x0a, so the 5 shows that this writer decodes in its own
    // way.
    EXPECT_EQ(5, vector_colour_table[5]);
    avgdvg_colorram_write_2(5, 0x03, 0x00ff);   // only the high byte: ignored
    EXPECT_EQ(5, vector_colour_table[5]);
}

TEST_F(VectorGenerator, DvgListDrawsTheReferenceLine)
{
    // labs to (20, 256 - 30), a blank vector there, then op 9 at scale 0: 40 units right and
    // 10 up at full intensity.
    words({0xa01e, 0x0014, 0x9000, 0x0000, 0x900a, 0xf028, 0xb000});
    avgdvg_palette_1(rgb.data(), nullptr, nullptr);   // colour-table entry 1 = 7 (blue here)
    go(1);
    vector_screen_update(bitmap, 1);
    PixelBitmap *reference = osd_alloc_bitmap(256, 256, 8);
    // Swapped so that the fixture's drawing helpers work on the new bitmap while the generator's
    // picture is kept aside; the second swap puts each back under its own name.
    std::swap(reference, bitmap);
    clear_screen();
    // Drops the generator's points, so the reference holds nothing but the line added next.
    vector_list_reset();
    line(20, 256 - 30, 60, 256 - 40, 7);
    vector_screen_update(bitmap, 1);
    std::swap(reference, bitmap);
    for (int yy = 0; yy < 256; yy++)
        for (int xx = 0; xx < 256; xx++)
            ASSERT_EQ(vector_pixel_get8(reference, xx, yy), at(xx, yy)) << xx << "," << yy;
    // Two blank pictures would also compare equal; a lit pixel at the line's end, x 20 + 40 and y
    // 226 - 10, rules that out.
    EXPECT_EQ(pens[7], at(60, 216));
    osd_release_bitmap(reference);
}

}  // namespace
