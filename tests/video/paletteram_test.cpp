// The palette-RAM handlers: every layout, from RAM contents and a write to the colour set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/palette.h"

// The handlers find their RAM through these globals. They are defined here, together with
// palette_change_color() below, so the handlers can be tested without the palette manager.
u8 *palette_ram;
u8 *palette_ram_2;
u16 *palette_ram16;
u16 *palette_ram16_2;
u32 *palette_ram32;

namespace {

struct ColourSet {
    int color, r, g, b;
    bool operator==(const ColourSet &o) const
    {
        return color == o.color && r == o.r && g == o.g && b == o.b;
    }
};
std::vector<ColourSet> sets;

}  // namespace

// The handlers call this function by its external name, so it has to stay outside the unnamed
// namespaces around it.
void palette_change_color(int color, u8 red, u8 green, u8 blue)
{
    sets.push_back({color, red, green, blue});
}

namespace {

// The offsets in the case table must stay below 16 for the byte arrays and below 8 for the words.
u8 ram[16], ram2[16];
u16 ram16[8];

enum Ram { RAM, RAM2, RAM16 };

// A value put into RAM before the write. Colours spread over two bytes or words need it, because
// the handler reads the other half from RAM.
struct Preset {
    Ram which;
    int index;
    u32 value;
};

// Exactly one of write8 and write16 is set, and it decides how the case is run and checked. The
// mask matters only for 16-bit handlers; byte cases give 0.
struct Case {
    const char *name;
    void (*write8)(u32, u32);
    void (*write16)(u32, u32, u32);
    std::vector<Preset> preset;
    u32 offset, data, mask;
    ColourSet expected;
};

// Each macro fills the first three members of a case: the name, then the handler in its own slot
// with null in the other. The name isn't just for messages, as the test looks for "_second" in it.
#define W8(f) #f, f, nullptr
#define W16(f) #f, nullptr, f

TEST(PaletteRamTest, EveryHandlerTurnsItsLayoutIntoAColour)
{
    // Four-bit channels are multiplied by 17: bytes 0xBC and 0x0A make the word 0x0ABC, which read
    // as xxxxbbbbggggrrrr gives (204, 187, 170), for colour 5 / 2 = 2. Five-bit channels repeat
    // their top bits: in 0x0E3D red is 29, so (29 << 3) | (29 >> 2) = 239. In the word pairs, red
    // is the low byte of the first word and green and blue are the second word. With keep mask
    // 0xFF00, writing 0xABCD over 0x1234 leaves 0x12CD.
    const Case cases[] = {
        // One colour per byte.
        {W8(palette_ram_write_rrrgggbb), {}, 3, 0xFF, 0, {3, 255, 255, 222}},
        {W8(palette_ram_write_rrrgggbb), {}, 3, 0x25, 0, {3, 33, 33, 71}},
        {W8(palette_ram_write_bbbgggrr), {}, 3, 0xFF, 0, {3, 255, 255, 255}},
        {W8(palette_ram_write_bbbgggrr), {}, 1, 0x02, 0, {1, 170, 0, 0}},
        {W8(palette_ram_write_bbgggrrr), {}, 2, 0xC7, 0, {2, 255, 0, 222}},
        {W8(palette_ram_write_iibbggrr), {}, 0, 0xC0, 0, {0, 0, 0, 0}},
        {W8(palette_ram_write_iibbggrr), {}, 0, 0xC1, 0, {0, 119, 0, 0}},
        {W8(palette_ram_write_iibbggrr), {}, 0, 0x36, 0, {0, 136, 68, 204}},
        {W8(palette_ram_write_bbggrrrr), {}, 5, 0xB5, 0, {5, 85, 221, 153}},
        // Two bytes per colour: le and be given the same bytes the other way round agree.
        {W8(palette_ram_write_xxxxbbbbggggrrrr_le), {{RAM, 4, 0xBC}}, 5, 0x0A, 0, {2, 204, 187, 170}},
        {W8(palette_ram_write_xxxxbbbbggggrrrr_be), {{RAM, 5, 0xBC}}, 4, 0x0A, 0, {2, 204, 187, 170}},
        {W8(palette_ram_write_xxxxbbbbggggrrrr_first), {{RAM2, 3, 0x0A}}, 3, 0xBC, 0, {3, 204, 187, 170}},
        {W8(palette_ram_write_xxxxbbbbggggrrrr_second), {{RAM, 3, 0xBC}}, 3, 0x0A, 0, {3, 204, 187, 170}},
        {W8(palette_ram_write_xxxxbbbbrrrrgggg_le), {{RAM, 4, 0xBC}}, 5, 0x0A, 0, {2, 187, 204, 170}},
        {W8(palette_ram_write_xxxxbbbbrrrrgggg_be), {{RAM, 4, 0x0A}}, 5, 0xBC, 0, {2, 187, 204, 170}},
        {W8(palette_ram_write_xxxxbbbbrrrrgggg_first), {{RAM2, 0, 0x0A}}, 0, 0xBC, 0, {0, 187, 204, 170}},
        {W8(palette_ram_write_xxxxbbbbrrrrgggg_second), {{RAM, 0, 0xBC}}, 0, 0x0A, 0, {0, 187, 204, 170}},
        {W8(palette_ram_write_xxxxrrrrggggbbbb_le), {{RAM, 4, 0xBC}}, 5, 0x0A, 0, {2, 170, 187, 204}},
        {W8(palette_ram_write_xxxxrrrrggggbbbb_be), {{RAM, 5, 0xBC}}, 4, 0x0A, 0, {2, 170, 187, 204}},
        {W8(palette_ram_write_xxxxrrrrbbbbgggg_first), {{RAM2, 1, 0x0A}}, 1, 0xBC, 0, {1, 170, 204, 187}},
        {W8(palette_ram_write_xxxxrrrrbbbbgggg_second), {{RAM, 1, 0xBC}}, 1, 0x0A, 0, {1, 170, 204, 187}},
        {W8(palette_ram_write_rrrrggggbbbbxxxx_be), {{RAM, 7, 0xCD}}, 6, 0xAB, 0, {3, 170, 187, 204}},
        {W8(palette_ram_write_rrrrggggbbbbxxxx_first), {{RAM2, 2, 0xAB}}, 2, 0xCD, 0, {2, 170, 187, 204}},
        {W8(palette_ram_write_rrrrggggbbbbxxxx_second), {{RAM, 2, 0xCD}}, 2, 0xAB, 0, {2, 170, 187, 204}},
        {W8(palette_ram_write_bbbbggggrrrrxxxx_be), {{RAM, 6, 0xAB}}, 7, 0xCD, 0, {3, 204, 187, 170}},
        {W8(palette_ram_write_bbbbggggrrrrxxxx_first), {{RAM2, 2, 0xAB}}, 2, 0xCD, 0, {2, 204, 187, 170}},
        {W8(palette_ram_write_bbbbggggrrrrxxxx_second), {{RAM, 2, 0xCD}}, 2, 0xAB, 0, {2, 204, 187, 170}},
        {W8(palette_ram_write_xbbbbbgggggrrrrr_le), {{RAM, 0, 0x3D}}, 1, 0x0E, 0, {0, 239, 140, 24}},
        {W8(palette_ram_write_xbbbbbgggggrrrrr_be), {{RAM, 1, 0x3D}}, 0, 0x0E, 0, {0, 239, 140, 24}},
        {W8(palette_ram_write_xrrrrrgggggbbbbb_le), {{RAM, 1, 0x0E}}, 0, 0x3D, 0, {0, 24, 140, 239}},
        {W8(palette_ram_write_rrrrrgggggbbbbbx_le), {{RAM, 8, 0x47}}, 9, 0xEC, 0, {4, 239, 140, 24}},
        // 16-bit RAM: the keep mask keeps the old bits it names.
        {W16(palette_ram16_write_xxxxbbbbggggrrrr), {{RAM16, 2, 0x1234}}, 2, 0xABCD, 0xFF00, {2, 221, 204, 34}},
        {W16(palette_ram16_write_xxxxrrrrggggbbbb), {}, 1, 0x0ABC, 0, {1, 170, 187, 204}},
        {W16(palette_ram16_write_rrrrggggbbbbxxxx), {}, 1, 0xABCD, 0, {1, 170, 187, 204}},
        {W16(palette_ram16_write_bbbbggggrrrrxxxx), {}, 1, 0xABCD, 0, {1, 204, 187, 170}},
        {W16(palette_ram16_write_xbbbbbgggggrrrrr), {}, 3, 0x0E3D, 0, {3, 239, 140, 24}},
        {W16(palette_ram16_write_xrrrrrgggggbbbbb), {}, 3, 0x0E3D, 0, {3, 24, 140, 239}},
        {W16(palette_ram16_write_xgggggrrrrrbbbbb), {}, 3, 0x0E3D, 0, {3, 140, 24, 239}},
        {W16(palette_ram16_write_rrrrrgggggbbbbbx), {}, 3, 0xEC47, 0, {3, 239, 140, 24}},
        {W16(palette_ram16_write_rrrrggggbbbbrgbx), {}, 4, 0xABCE, 0, {4, 173, 189, 206}},
        {W16(palette_ram16_write_iiiirrrrggggbbbb), {}, 5, 0x8421, 0, {5, 40, 20, 10}},
        {W16(palette_ram16_write_iiiirrrrggggbbbb), {}, 5, 0x0FFF, 0, {5, 0, 0, 0}},
        {W16(palette_ram16_write_rrrrggggbbbbiiii), {}, 6, 0x421F, 0, {6, 68, 34, 17}},
        {W16(palette_ram16_write_rgb_pair), {{RAM16, 0, 0xEE12}}, 1, 0x3456, 0, {0, 18, 52, 86}},
        {W16(palette_ram16_write_rgb_pair), {{RAM16, 3, 0x3456}}, 2, 0x0012, 0xFF00, {1, 18, 52, 86}},
    };
    palette_ram = ram;
    palette_ram_2 = ram2;
    palette_ram16 = ram16;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " offset " << c.offset << " data " << std::hex << c.data);
        // All three arrays are zeroed for each case, so a handler sees only the presets of its own
        // row and nothing left by the one before.
        std::memset(ram, 0, sizeof ram);
        std::memset(ram2, 0, sizeof ram2);
        std::memset(ram16, 0, sizeof ram16);
        for (const Preset &p : c.preset) {
            if (p.which == RAM)
                ram[p.index] = static_cast<u8>(p.value);
            else if (p.which == RAM2)
                ram2[p.index] = static_cast<u8>(p.value);
            else
                ram16[p.index] = static_cast<u16>(p.value);
        }
        sets.clear();
        if (c.write8)
            c.write8(c.offset, c.data);
        else
            c.write16(c.offset, c.data, c.mask);
        // One write must set exactly one colour. The ASSERT also protects the reads of sets[0]
        // that follow.
        ASSERT_EQ(1u, sets.size());
        EXPECT_EQ(c.expected.color, sets[0].color);
        EXPECT_EQ(c.expected.r, sets[0].r);
        EXPECT_EQ(c.expected.g, sets[0].g);
        EXPECT_EQ(c.expected.b, sets[0].b);
        // The write is stored where its name says.
        const bool second = std::strstr(c.name, "_second") != nullptr;
        // Only handlers with "_second" in their name store into the second RAM; the others,
        // including "_first", store into palette_ram. The byte lands at the offset of the write,
        // not at the number of the colour.
        if (c.write8) {
            EXPECT_EQ(c.data & 0xFF, (second ? ram2 : ram)[c.offset]);
        } else {
            // The old word is the preset at the written offset, or 0 if there is none. A preset
            // for the other word of a pair has another offset and doesn't count.
            u32 old = 0;
            for (const Preset &p : c.preset)
                if (p.which == RAM16 && (u32)p.index == c.offset)
                    old = p.value;
            // Mask bits that are set keep the old word and the others take the new data. The
            // result is cut to 16 bits since the data and mask are 32 bits wide.
            EXPECT_EQ(((old & c.mask) | (c.data & ~c.mask)) & 0xFFFF, ram16[c.offset]);
        }
    }
}

// The globals point at local arrays here, so another test must set its own pointers before it
// calls a handler or a reader.
TEST(PaletteRamTest, KeepMaskMergeAndReaders)
{
    u16 words[2] = {0x1234, 0};
    u16 words2[2] = {0x5566, 0};
    u32 longs[2] = {0x89ABCDEF, 0};
    u8 bytes[2] = {7, 0}, bytes2[2] = {9, 0};
    palette_ram16 = words;
    palette_ram16_2 = words2;
    palette_ram32 = longs;
    palette_ram = bytes;
    palette_ram_2 = bytes2;
    // The first write keeps the high byte and takes the low one: 0x1234 becomes 0x12CD. The
    // second, with 0x00FF, keeps that low byte and takes the new high one, giving 0xABCD.
    palette_ram16_write_xxxxbbbbggggrrrr(0, 0xABCD, 0xFF00);
    EXPECT_EQ(0x12CD, words[0]);
    EXPECT_EQ(0x12CD, palette_ram16_read(0, 0));
    palette_ram16_write_xxxxbbbbggggrrrr(0, 0xABCD, 0x00FF);
    EXPECT_EQ(0xABCD, palette_ram16_read(0, 0));
    // Each reader must return the contents of its own RAM, so all five arrays start with different
    // values and a mixed-up pointer would show.
    EXPECT_EQ(0x5566, palette_ram16_2_read(0, 0));
    EXPECT_EQ(0x89ABCDEFu, palette_ram32_read(0, 0));
    EXPECT_EQ(7, palette_ram_read(0));
    EXPECT_EQ(9, palette_ram2_read(0));
}

}  // namespace
