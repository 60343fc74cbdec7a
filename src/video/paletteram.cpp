// Palette-RAM handlers: memory handlers for a board's palette RAM. Each writer stores the value
// and turns the colour it touched into 8-bit R, G, B by the bit layout its name gives (most
// significant bit first; x marks an unused bit, i an intensity bit).
#include "video/palette.h"

namespace {

// Channel conversions.
int x17(u32 v) { return (int)(v & 0xF) * 17; }
// Times 85 spreads two bits over the whole byte: 0, 85, 170, 255.
int x85(u32 v) { return (int)(v & 3) * 85; }
// Repeats the top three of the five bits below them, so the ends stay exact: 0 gives 0, 31 gives
// 255, and 16 gives 128 | 4 = 132.
int expand5(u32 v)
{
    v &= 0x1F;
    return (int)(v << 3 | v >> 2);
}
// The weights add up to 255, with b0 the least significant bit. Only the lowest bit of an argument
// counts, so callers may pass a shifted byte unmasked.
int weights3(u32 b0, u32 b1, u32 b2) { return 33 * (int)(b0 & 1) + 71 * (int)(b1 & 1) + 151 * (int)(b2 & 1); }
int weights2(u32 b0, u32 b1) { return 71 * (int)(b0 & 1) + 151 * (int)(b1 & 1); }

// Multiplier for a four-bit channel: 0 at intensity 0, otherwise the intensity plus 2. The last
// entry, 17, takes a channel of 15 to exactly 255.
const int intensity_table[16] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

void set(u32 color, int r, int g, int b)
{
    palette_change_color((int)color, static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b));
}

// The colour of a 16-bit value, by layout.
using Layout = void (*)(u32 color, u32 v);

void xxxxbbbbggggrrrr(u32 c, u32 v) { set(c, x17(v), x17(v >> 4), x17(v >> 8)); }
void xxxxbbbbrrrrgggg(u32 c, u32 v) { set(c, x17(v >> 4), x17(v), x17(v >> 8)); }
void xxxxrrrrggggbbbb(u32 c, u32 v) { set(c, x17(v >> 8), x17(v >> 4), x17(v)); }
void xxxxrrrrbbbbgggg(u32 c, u32 v) { set(c, x17(v >> 8), x17(v), x17(v >> 4)); }
void rrrrggggbbbbxxxx(u32 c, u32 v) { set(c, x17(v >> 12), x17(v >> 8), x17(v >> 4)); }
void bbbbggggrrrrxxxx(u32 c, u32 v) { set(c, x17(v >> 4), x17(v >> 8), x17(v >> 12)); }
// Bit 15 falls to the mask in expand5: 0xFC00 and 0x7C00 both give full blue and nothing else.
void xbbbbbgggggrrrrr(u32 c, u32 v) { set(c, expand5(v), expand5(v >> 5), expand5(v >> 10)); }
void xrrrrrgggggbbbbb(u32 c, u32 v) { set(c, expand5(v >> 10), expand5(v >> 5), expand5(v)); }
void xgggggrrrrrbbbbb(u32 c, u32 v) { set(c, expand5(v >> 5), expand5(v >> 10), expand5(v)); }
void rrrrrgggggbbbbbx(u32 c, u32 v) { set(c, expand5(v >> 11), expand5(v >> 6), expand5(v >> 1)); }

// A channel has four bits in its nibble and its lowest bit down in bits 3 to 1. 0xF000 gives red
// 30, expanded to 247; 0xF008 gives 31, expanded to 255.
void rrrrggggbbbbrgbx(u32 c, u32 v)
{
    set(c, expand5((v >> 12 & 0xF) << 1 | (v >> 3 & 1)), expand5((v >> 8 & 0xF) << 1 | (v >> 2 & 1)),
        expand5((v >> 4 & 0xF) << 1 | (v >> 1 & 1)));
}

// The arguments are masked in here, so handlers pass the word shifted but uncut. With intensity 1
// a channel of 15 becomes 15 * 3 = 45.
void intensity(u32 c, u32 i, u32 r, u32 g, u32 b)
{
    const int t = intensity_table[i & 0xF];
    set(c, (int)(r & 0xF) * t, (int)(g & 0xF) * t, (int)(b & 0xF) * t);
}

// A byte RAM holding two bytes per colour: the even byte low (le) or high (be).
void write_le(u32 offset, u32 data, Layout layout)
{
    // The byte has to be in RAM before the colour is built, because the next line reads both
    // halves back from there.
    palette_ram[offset] = static_cast<u8>(data);
    // A write at offset 4 or 5 joins bytes 4 and 5 and sets colour 2. Between the two writes the
    // colour mixes a new half with an old one.
    layout(offset >> 1, palette_ram[offset & ~1u] | palette_ram[offset | 1] << 8);
}

void write_be(u32 offset, u32 data, Layout layout)
{
    palette_ram[offset] = static_cast<u8>(data);
    layout(offset >> 1, palette_ram[offset & ~1u] << 8 | palette_ram[offset | 1]);
}

// Two byte RAMs: palette_ram holds the low bytes, palette_ram_2 the high ones.
void write_split(u8 *ram, u32 offset, u32 data, Layout layout)
{
    // ram must be one of the two arrays joined below, or the new byte would not reach the colour.
    // The offset is the colour number itself here.
    ram[offset] = static_cast<u8>(data);
    layout(offset, palette_ram[offset] | palette_ram_2[offset] << 8);
}

// Stores a partial write: bits set in keep_mask stay as they were, the rest come from data. With
// 0x1234 stored, data 0xAB00 and mask 0x00FF, the word becomes 0xAB34.
u32 merge16(u32 offset, u32 data, u32 keep_mask)
{
    const u32 v = (palette_ram16[offset] & keep_mask) | (data & ~keep_mask);
    palette_ram16[offset] = static_cast<u16>(v);
    // ~keep_mask also lets through data bits above 15; cutting them makes the result equal to the
    // stored word.
    return v & 0xFFFF;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Readers

int palette_ram_read(u32 offset) { return palette_ram[offset]; }
int palette_ram2_read(u32 offset) { return palette_ram_2[offset]; }
int palette_ram16_read(u32 offset, u32) { return palette_ram16[offset]; }
int palette_ram16_2_read(u32 offset, u32) { return palette_ram16_2[offset]; }
u32 palette_ram32_read(u32 offset, u32) { return palette_ram32[offset]; }

// ---------------------------------------------------------------------------------------------
// One colour per byte

void palette_ram_write_rrrgggbb(u32 offset, u32 data)
{
    palette_ram[offset] = static_cast<u8>(data);
    set(offset, weights3(data >> 5, data >> 6, data >> 7), weights3(data >> 2, data >> 3, data >> 4),
        weights2(data, data >> 1));
}

void palette_ram_write_bbbgggrr(u32 offset, u32 data)
{
    palette_ram[offset] = static_cast<u8>(data);
    set(offset, x85(data), weights3(data >> 2, data >> 3, data >> 4),
        weights3(data >> 5, data >> 6, data >> 7));
}

void palette_ram_write_bbgggrrr(u32 offset, u32 data)
{
    palette_ram[offset] = static_cast<u8>(data);
    set(offset, weights3(data, data >> 1, data >> 2), weights3(data >> 3, data >> 4, data >> 5),
        weights2(data >> 6, data >> 7));
}

void palette_ram_write_iibbggrr(u32 offset, u32 data)
{
    palette_ram[offset] = static_cast<u8>(data);
    const u32 i = data >> 6 & 3;
    // The shared bits become the low half of a channel that is not zero, while a zero channel
    // stays 0, so black is black at any intensity. 0xC1 gives red (1 << 2 | 3) * 17 = 119 and no
    // green or blue.
    auto channel = [i](u32 bits) { return x17((bits & 3) << 2 | ((bits & 3) ? i : 0)); };
    set(offset, channel(data), channel(data >> 2), channel(data >> 4));
}

// Red's two low bits also serve as the low bits of green and blue. 0x13 gives red 3 * 17 = 51,
// green 7 * 17 = 119 and blue 51.
void palette_ram_write_bbggrrrr(u32 offset, u32 data)
{
    palette_ram[offset] = static_cast<u8>(data);
    set(offset, x17(data), x17((data >> 4 & 3) << 2 | (data & 3)),
        x17((data >> 6 & 3) << 2 | (data & 3)));
}

// ---------------------------------------------------------------------------------------------
// 16-bit colours in byte RAMs

void palette_ram_write_xxxxbbbbggggrrrr_le(u32 o, u32 d) { write_le(o, d, xxxxbbbbggggrrrr); }
void palette_ram_write_xxxxbbbbggggrrrr_be(u32 o, u32 d) { write_be(o, d, xxxxbbbbggggrrrr); }
// The first and second handlers of a layout both rebuild the colour from the two arrays, so the
// two bytes may arrive in either order.
void palette_ram_write_xxxxbbbbggggrrrr_first(u32 o, u32 d) { write_split(palette_ram, o, d, xxxxbbbbggggrrrr); }
void palette_ram_write_xxxxbbbbggggrrrr_second(u32 o, u32 d) { write_split(palette_ram_2, o, d, xxxxbbbbggggrrrr); }
void palette_ram_write_xxxxbbbbrrrrgggg_le(u32 o, u32 d) { write_le(o, d, xxxxbbbbrrrrgggg); }
void palette_ram_write_xxxxbbbbrrrrgggg_be(u32 o, u32 d) { write_be(o, d, xxxxbbbbrrrrgggg); }
void palette_ram_write_xxxxbbbbrrrrgggg_first(u32 o, u32 d) { write_split(palette_ram, o, d, xxxxbbbbrrrrgggg); }
void palette_ram_write_xxxxbbbbrrrrgggg_second(u32 o, u32 d) { write_split(palette_ram_2, o, d, xxxxbbbbrrrrgggg); }
void palette_ram_write_xxxxrrrrggggbbbb_le(u32 o, u32 d) { write_le(o, d, xxxxrrrrggggbbbb); }
void palette_ram_write_xxxxrrrrggggbbbb_be(u32 o, u32 d) { write_be(o, d, xxxxrrrrggggbbbb); }
void palette_ram_write_xxxxrrrrbbbbgggg_first(u32 o, u32 d) { write_split(palette_ram, o, d, xxxxrrrrbbbbgggg); }
void palette_ram_write_xxxxrrrrbbbbgggg_second(u32 o, u32 d) { write_split(palette_ram_2, o, d, xxxxrrrrbbbbgggg); }
void palette_ram_write_rrrrggggbbbbxxxx_be(u32 o, u32 d) { write_be(o, d, rrrrggggbbbbxxxx); }
void palette_ram_write_rrrrggggbbbbxxxx_first(u32 o, u32 d) { write_split(palette_ram, o, d, rrrrggggbbbbxxxx); }
void palette_ram_write_rrrrggggbbbbxxxx_second(u32 o, u32 d) { write_split(palette_ram_2, o, d, rrrrggggbbbbxxxx); }
void palette_ram_write_bbbbggggrrrrxxxx_be(u32 o, u32 d) { write_be(o, d, bbbbggggrrrrxxxx); }
void palette_ram_write_bbbbggggrrrrxxxx_first(u32 o, u32 d) { write_split(palette_ram, o, d, bbbbggggrrrrxxxx); }
void palette_ram_write_bbbbggggrrrrxxxx_second(u32 o, u32 d) { write_split(palette_ram_2, o, d, bbbbggggrrrrxxxx); }
void palette_ram_write_xbbbbbgggggrrrrr_le(u32 o, u32 d) { write_le(o, d, xbbbbbgggggrrrrr); }
void palette_ram_write_xbbbbbgggggrrrrr_be(u32 o, u32 d) { write_be(o, d, xbbbbbgggggrrrrr); }
void palette_ram_write_xrrrrrgggggbbbbb_le(u32 o, u32 d) { write_le(o, d, xrrrrrgggggbbbbb); }
void palette_ram_write_rrrrrgggggbbbbbx_le(u32 o, u32 d) { write_le(o, d, rrrrrgggggbbbbbx); }

// ---------------------------------------------------------------------------------------------
// 16-bit RAM

void palette_ram16_write_xxxxbbbbggggrrrr(u32 o, u32 d, u32 m) { xxxxbbbbggggrrrr(o, merge16(o, d, m)); }
void palette_ram16_write_xxxxrrrrggggbbbb(u32 o, u32 d, u32 m) { xxxxrrrrggggbbbb(o, merge16(o, d, m)); }
void palette_ram16_write_rrrrggggbbbbxxxx(u32 o, u32 d, u32 m) { rrrrggggbbbbxxxx(o, merge16(o, d, m)); }
void palette_ram16_write_bbbbggggrrrrxxxx(u32 o, u32 d, u32 m) { bbbbggggrrrrxxxx(o, merge16(o, d, m)); }
void palette_ram16_write_xbbbbbgggggrrrrr(u32 o, u32 d, u32 m) { xbbbbbgggggrrrrr(o, merge16(o, d, m)); }
void palette_ram16_write_xrrrrrgggggbbbbb(u32 o, u32 d, u32 m) { xrrrrrgggggbbbbb(o, merge16(o, d, m)); }
void palette_ram16_write_xgggggrrrrrbbbbb(u32 o, u32 d, u32 m) { xgggggrrrrrbbbbb(o, merge16(o, d, m)); }
void palette_ram16_write_rrrrrgggggbbbbbx(u32 o, u32 d, u32 m) { rrrrrgggggbbbbbx(o, merge16(o, d, m)); }
void palette_ram16_write_rrrrggggbbbbrgbx(u32 o, u32 d, u32 m) { rrrrggggbbbbrgbx(o, merge16(o, d, m)); }

void palette_ram16_write_iiiirrrrggggbbbb(u32 o, u32 d, u32 m)
{
    const u32 v = merge16(o, d, m);
    intensity(o, v >> 12, v >> 8, v >> 4, v);
}

void palette_ram16_write_rrrrggggbbbbiiii(u32 o, u32 d, u32 m)
{
    const u32 v = merge16(o, d, m);
    intensity(o, v, v >> 12, v >> 8, v >> 4);
}

// Two words make a colour: red in the low byte of the even word, green and blue in the high and
// low bytes of the odd one. 0x0012 and 0x3456 give 0x12, 0x34, 0x56.
void palette_ram16_write_rgb_pair(u32 o, u32 d, u32 m)
{
    // The merged word is not used directly, because the colour needs both words of the pair; they
    // are read back below.
    merge16(o, d, m);
    const u32 color = o >> 1;
    const u32 first = palette_ram16[2 * color];
    const u32 second = palette_ram16[2 * color + 1];
    set(color, (int)(first & 0xFF), (int)(second >> 8 & 0xFF), (int)(second & 0xFF));
}
