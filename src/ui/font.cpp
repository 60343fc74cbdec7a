// The UI font, the UI area, the orientation bracket and the drawing operations every UI page is
// built from: text lines, display lists, frame boxes, slider bars, word-wrapped text blocks and
// the centred text window.
#include <array>
#include <cstring>
#include <utility>

#include "core/driver.h"
#include "draw/drawgfx.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"

u32 ui_font_colortable[4];
int ui_orientation_depth;

namespace {

int ui_saved_orientation;

// Glyph columns of a 5 x 7 face, bit 0 the top row, for 0x20-0x7E.
constexpr u8 ascii_columns[95][5] = {
    {0x00,0x00,0x00,0x00,0x00},{0x00,0x00,0x5F,0x00,0x00},{0x00,0x07,0x00,0x07,0x00},
    {0x14,0x7F,0x14,0x7F,0x14},{0x24,0x2A,0x7F,0x2A,0x12},{0x23,0x13,0x08,0x64,0x62},
    {0x36,0x49,0x55,0x22,0x50},{0x00,0x05,0x03,0x00,0x00},{0x00,0x1C,0x22,0x41,0x00},
    {0x00,0x41,0x22,0x1C,0x00},{0x08,0x2A,0x1C,0x2A,0x08},{0x08,0x08,0x3E,0x08,0x08},
    {0x00,0x50,0x30,0x00,0x00},{0x08,0x08,0x08,0x08,0x08},{0x00,0x60,0x60,0x00,0x00},
    {0x20,0x10,0x08,0x04,0x02},{0x3E,0x51,0x49,0x45,0x3E},{0x00,0x42,0x7F,0x40,0x00},
    {0x42,0x61,0x51,0x49,0x46},{0x21,0x41,0x45,0x4B,0x31},{0x18,0x14,0x12,0x7F,0x10},
    {0x27,0x45,0x45,0x45,0x39},{0x3C,0x4A,0x49,0x49,0x30},{0x01,0x71,0x09,0x05,0x03},
    {0x36,0x49,0x49,0x49,0x36},{0x06,0x49,0x49,0x29,0x1E},{0x00,0x36,0x36,0x00,0x00},
    {0x00,0x56,0x36,0x00,0x00},{0x00,0x08,0x14,0x22,0x41},{0x14,0x14,0x14,0x14,0x14},
    {0x41,0x22,0x14,0x08,0x00},{0x02,0x01,0x51,0x09,0x06},{0x32,0x49,0x79,0x41,0x3E},
    {0x7E,0x11,0x11,0x11,0x7E},{0x7F,0x49,0x49,0x49,0x36},{0x3E,0x41,0x41,0x41,0x22},
    {0x7F,0x41,0x41,0x22,0x1C},{0x7F,0x49,0x49,0x49,0x41},{0x7F,0x09,0x09,0x01,0x01},
    {0x3E,0x41,0x41,0x51,0x32},{0x7F,0x08,0x08,0x08,0x7F},{0x00,0x41,0x7F,0x41,0x00},
    {0x20,0x40,0x41,0x3F,0x01},{0x7F,0x08,0x14,0x22,0x41},{0x7F,0x40,0x40,0x40,0x40},
    {0x7F,0x02,0x04,0x02,0x7F},{0x7F,0x04,0x08,0x10,0x7F},{0x3E,0x41,0x41,0x41,0x3E},
    {0x7F,0x09,0x09,0x09,0x06},{0x3E,0x41,0x51,0x21,0x5E},{0x7F,0x09,0x19,0x29,0x46},
    {0x46,0x49,0x49,0x49,0x31},{0x01,0x01,0x7F,0x01,0x01},{0x3F,0x40,0x40,0x40,0x3F},
    {0x1F,0x20,0x40,0x20,0x1F},{0x7F,0x20,0x18,0x20,0x7F},{0x63,0x14,0x08,0x14,0x63},
    {0x03,0x04,0x78,0x04,0x03},{0x61,0x51,0x49,0x45,0x43},{0x00,0x00,0x7F,0x41,0x41},
    {0x02,0x04,0x08,0x10,0x20},{0x41,0x41,0x7F,0x00,0x00},{0x04,0x02,0x01,0x02,0x04},
    {0x40,0x40,0x40,0x40,0x40},{0x00,0x01,0x02,0x04,0x00},{0x20,0x54,0x54,0x54,0x78},
    {0x7F,0x48,0x44,0x44,0x38},{0x38,0x44,0x44,0x44,0x20},{0x38,0x44,0x44,0x48,0x7F},
    {0x38,0x54,0x54,0x54,0x18},{0x08,0x7E,0x09,0x01,0x02},{0x08,0x14,0x54,0x54,0x3C},
    {0x7F,0x08,0x04,0x04,0x78},{0x00,0x44,0x7D,0x40,0x00},{0x20,0x40,0x44,0x3D,0x00},
    {0x00,0x7F,0x10,0x28,0x44},{0x00,0x41,0x7F,0x40,0x00},{0x7C,0x04,0x18,0x04,0x78},
    {0x7C,0x08,0x04,0x04,0x78},{0x38,0x44,0x44,0x44,0x38},{0x7C,0x14,0x14,0x14,0x08},
    {0x08,0x14,0x14,0x18,0x7C},{0x7C,0x08,0x04,0x04,0x08},{0x48,0x54,0x54,0x54,0x20},
    {0x04,0x3F,0x44,0x40,0x20},{0x3C,0x40,0x40,0x20,0x7C},{0x1C,0x20,0x40,0x20,0x1C},
    {0x3C,0x40,0x30,0x40,0x3C},{0x44,0x28,0x10,0x28,0x44},{0x0C,0x50,0x50,0x50,0x3C},
    {0x44,0x64,0x54,0x4C,0x44},{0x00,0x08,0x36,0x41,0x00},{0x00,0x00,0x7F,0x00,0x00},
    {0x00,0x41,0x36,0x08,0x00},{0x02,0x01,0x02,0x04,0x02},
};

// The menu glyphs: adjust triangles and the four arrows.
struct SpecialGlyph {
    u8 code;
    u8 columns[5];
};
constexpr SpecialGlyph special_glyphs[] = {
    {0x10, {0x7F, 0x3E, 0x1C, 0x08, 0x00}}, {0x11, {0x08, 0x1C, 0x3E, 0x7F, 0x00}},
    {0x18, {0x04, 0x02, 0x7F, 0x02, 0x04}}, {0x19, {0x10, 0x20, 0x7F, 0x20, 0x10}},
    {0x1A, {0x08, 0x08, 0x2A, 0x1C, 0x08}}, {0x1B, {0x08, 0x1C, 0x2A, 0x08, 0x08}},
};

// The upper half: Western European letters and signs, drawn as eight rows of six cells ('#' set),
// top row first. Accented lower-case letters keep the body of their plain letter in rows 2-6
// under a two-row accent; accented capitals use a five-row capital under the same accents.
// 0x80, 0x81, 0x8D-0x90, 0x9D, 0x9E and 0xA0 stay blank.
struct DrawnGlyph {
    u8 code;
    const char *rows;   // 8 x 6 cells
};
constexpr DrawnGlyph upper_glyphs[] = {
    {0x82, "......" "......" "......" "......" "......" ".##..." "..#..." ".#...."},  // low single quote
    {0x83, "...##." "..#..." ".###.." "..#..." "..#..." "..#..." "##...." "......"},  // florin
    {0x84, "......" "......" "......" "......" "......" "##.##." ".#..#." "#..#.."},  // low double quote
    {0x85, "......" "......" "......" "......" "......" "......" "#.#.#." "......"},  // ellipsis
    {0x86, "..#..." ".###.." "..#..." "..#..." "..#..." "..#..." "......" "......"},  // dagger
    {0x87, "..#..." ".###.." "..#..." "..#..." ".###.." "..#..." "......" "......"},  // double dagger
    {0x88, "..#..." ".#.#.." "......" "......" "......" "......" "......" "......"},  // circumflex accent
    {0x89, "##...." "##..#." "...#.." "..#..." ".#...." "##.##." "##.##." "......"},  // per mille
    {0x8A, ".#.#.." "..#..." ".####." "#....." ".###.." "....#." "####.." "......"},  // S caron
    {0x8B, "......" "......" "...#.." "..#..." ".#...." "..#..." "...#.." "......"},  // single left angle quote
    {0x8C, ".####." "#.#..." "#.#..." "#.###." "#.#..." "#.#..." ".####." "......"},  // OE
    {0x91, "..#..." ".#...." ".##..." "......" "......" "......" "......" "......"},  // left single quote
    {0x92, ".##..." "..#..." ".#...." "......" "......" "......" "......" "......"},  // right single quote
    {0x93, ".#..#." "#..#.." "##.##." "......" "......" "......" "......" "......"},  // left double quote
    {0x94, "##.##." ".#..#." "#..#.." "......" "......" "......" "......" "......"},  // right double quote
    {0x95, "......" "......" ".###.." ".###.." ".###.." "......" "......" "......"},  // bullet
    {0x96, "......" "......" "......" "#####." "......" "......" "......" "......"},  // en dash
    {0x97, "......" "......" "......" "######" "......" "......" "......" "......"},  // em dash
    {0x98, ".##.#." "#..#.." "......" "......" "......" "......" "......" "......"},  // small tilde
    {0x99, "###..." ".#...." ".#...." "#...#." "##.##." "#.#.#." "#...#." "......"},  // trade mark
    {0x9A, ".#.#.." "..#..." ".###.." "#....." ".###.." "....#." "####.." "......"},  // s caron
    {0x9B, "......" "......" ".#...." "..#..." "...#.." "..#..." ".#...." "......"},  // single right angle quote
    {0x9C, "......" "......" ".#.#.." "#.#.#." "#.###." "#.#..." ".#.##." "......"},  // oe
    {0x9F, ".#.#.." "......" "#...#." ".#.#.." "..#..." "..#..." "..#..." "......"},  // Y diaeresis
    {0xA1, "..#..." "......" "..#..." "..#..." "..#..." "..#..." "..#..." "......"},  // inverted exclamation
    {0xA2, "......" "..#..." ".####." "#.#..." "#.#..." ".####." "..#..." "......"},  // cent
    {0xA3, "..##.." ".#..#." ".#...." "###..." ".#...." ".#...." "#####." "......"},  // pound
    {0xA4, "......" "#...#." ".###.." ".#.#.." ".###.." "#...#." "......" "......"},  // currency
    {0xA5, "#...#." ".#.#.." "#####." "..#..." "#####." "..#..." "..#..." "......"},  // yen
    {0xA6, "..#..." "..#..." "..#..." "......" "..#..." "..#..." "..#..." "......"},  // broken bar
    {0xA7, ".###.." "#....." ".###.." "#...#." ".###.." "....#." ".###.." "......"},  // section
    {0xA8, ".#.#.." "......" "......" "......" "......" "......" "......" "......"},  // diaeresis
    {0xA9, "#####." "##..#." "#.###." "#.###." "#.###." "##..#." "#####." "......"},  // copyright
    {0xAA, ".##..." "...#.." ".###.." "#..#.." ".###.." "......" "####.." "......"},  // feminine ordinal
    {0xAB, "......" "......" "..#.#." ".#.#.." "#.#..." ".#.#.." "..#.#." "......"},  // left guillemet
    {0xAC, "......" "......" "......" "#####." "....#." "....#." "......" "......"},  // not
    {0xAD, "......" "......" "......" ".###.." "......" "......" "......" "......"},  // soft hyphen
    {0xAE, "#####." "#..##." "#.#.#." "#..##." "#.#.#." "#.#.#." "#####." "......"},  // registered
    {0xAF, "#####." "......" "......" "......" "......" "......" "......" "......"},  // macron
    {0xB0, ".##..." "#..#.." ".##..." "......" "......" "......" "......" "......"},  // degree
    {0xB1, "..#..." "..#..." "#####." "..#..." "..#..." "......" "#####." "......"},  // plus-minus
    {0xB2, ".##..." "...#.." "..#..." ".#...." ".###.." "......" "......" "......"},  // superscript 2
    {0xB3, ".###.." "...#.." "..##.." "...#.." ".###.." "......" "......" "......"},  // superscript 3
    {0xB4, "...#.." "..#..." "......" "......" "......" "......" "......" "......"},  // acute accent
    {0xB5, "......" "......" "#..#.." "#..#.." "#..#.." "###.#." "#....." "......"},  // micro
    {0xB6, ".####." "###.#." "###.#." ".##.#." "..#.#." "..#.#." "..#.#." "......"},  // pilcrow
    {0xB7, "......" "......" "......" "..#..." "......" "......" "......" "......"},  // middle dot
    {0xB8, "......" "......" "......" "......" "......" "......" "..#..." ".##..."},  // cedilla
    {0xB9, "..#..." ".##..." "..#..." "..#..." ".###.." "......" "......" "......"},  // superscript 1
    {0xBA, ".##..." "#..#.." "#..#.." "#..#.." ".##..." "......" "####.." "......"},  // masculine ordinal
    {0xBB, "......" "......" "#.#..." ".#.#.." "..#.#." ".#.#.." "#.#..." "......"},  // right guillemet
    {0xBC, "#...#." "#..#.." "#.#..." ".#...." "#..#.." "..##.." ".####." "...#.."},  // one quarter
    {0xBD, "#...#." "#..#.." "#.#..." ".#...." "#.##.." "....#." "...#.." "..###."},  // one half
    {0xBE, "##..#." ".#.#.." "###..." ".#...." "#..#.." "..##.." ".####." "...#.."},  // three quarters
    {0xBF, "..#..." "......" "..#..." ".#...." "#....." "#...#." ".###.." "......"},  // inverted question
    {0xC0, ".#...." "..#..." ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A grave
    {0xC1, "...#.." "..#..." ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A acute
    {0xC2, "..#..." ".#.#.." ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A circumflex
    {0xC3, ".##.#." "#..#.." ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A tilde
    {0xC4, ".#.#.." "......" ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A diaeresis
    {0xC5, ".###.." ".#.#.." ".###.." "#...#." "#####." "#...#." "#...#." "......"},  // A ring
    {0xC6, ".####." "#.#..." "#.#..." "#####." "#.#..." "#.#..." "#.###." "......"},  // AE
    {0xC7, ".###.." "#...#." "#....." "#....." "#....." "#...#." ".###.." ".##..."},  // C cedilla
    {0xC8, ".#...." "..#..." "#####." "#....." "####.." "#....." "#####." "......"},  // E grave
    {0xC9, "...#.." "..#..." "#####." "#....." "####.." "#....." "#####." "......"},  // E acute
    {0xCA, "..#..." ".#.#.." "#####." "#....." "####.." "#....." "#####." "......"},  // E circumflex
    {0xCB, ".#.#.." "......" "#####." "#....." "####.." "#....." "#####." "......"},  // E diaeresis
    {0xCC, ".#...." "..#..." ".###.." "..#..." "..#..." "..#..." ".###.." "......"},  // I grave
    {0xCD, "...#.." "..#..." ".###.." "..#..." "..#..." "..#..." ".###.." "......"},  // I acute
    {0xCE, "..#..." ".#.#.." ".###.." "..#..." "..#..." "..#..." ".###.." "......"},  // I circumflex
    {0xCF, ".#.#.." "......" ".###.." "..#..." "..#..." "..#..." ".###.." "......"},  // I diaeresis
    {0xD0, "###..." "#..#.." "#...#." "###.#." "#...#." "#..#.." "###..." "......"},  // Eth
    {0xD1, ".##.#." "#..#.." "#...#." "##..#." "#.#.#." "#..##." "#...#." "......"},  // N tilde
    {0xD2, ".#...." "..#..." "#####." "#...#." "#...#." "#...#." "#####." "......"},  // O grave
    {0xD3, "...#.." "..#..." "#####." "#...#." "#...#." "#...#." "#####." "......"},  // O acute
    {0xD4, "..#..." ".#.#.." "#####." "#...#." "#...#." "#...#." "#####." "......"},  // O circumflex
    {0xD5, ".##.#." "#..#.." "#####." "#...#." "#...#." "#...#." "#####." "......"},  // O tilde
    {0xD6, ".#.#.." "......" "#####." "#...#." "#...#." "#...#." "#####." "......"},  // O diaeresis
    {0xD7, "......" "#...#." ".#.#.." "..#..." ".#.#.." "#...#." "......" "......"},  // multiplication
    {0xD8, ".####." "#..##." "#.#.#." "#.#.#." "#.#.#." "##..#." "####.." "......"},  // O slash
    {0xD9, ".#...." "..#..." "#...#." "#...#." "#...#." "#...#." ".###.." "......"},  // U grave
    {0xDA, "...#.." "..#..." "#...#." "#...#." "#...#." "#...#." ".###.." "......"},  // U acute
    {0xDB, "..#..." ".#.#.." "#...#." "#...#." "#...#." "#...#." ".###.." "......"},  // U circumflex
    {0xDC, ".#.#.." "......" "#...#." "#...#." "#...#." "#...#." ".###.." "......"},  // U diaeresis
    {0xDD, "...#.." "..#..." "#...#." ".#.#.." "..#..." "..#..." "..#..." "......"},  // Y acute
    {0xDE, "#....." "####.." "#...#." "#...#." "####.." "#....." "#....." "......"},  // Thorn
    {0xDF, ".##..." "#..#.." "#..#.." "#.#..." "#..#.." "#...#." "#.##.." "......"},  // sharp s
    {0xE0, ".#...." "..#..." ".###.." "....#." ".####." "#...#." ".####." "......"},  // a grave
    {0xE1, "...#.." "..#..." ".###.." "....#." ".####." "#...#." ".####." "......"},  // a acute
    {0xE2, "..#..." ".#.#.." ".###.." "....#." ".####." "#...#." ".####." "......"},  // a circumflex
    {0xE3, ".##.#." "#..#.." ".###.." "....#." ".####." "#...#." ".####." "......"},  // a tilde
    {0xE4, ".#.#.." "......" ".###.." "....#." ".####." "#...#." ".####." "......"},  // a diaeresis
    {0xE5, ".###.." ".#.#.." ".###.." "....#." ".####." "#...#." ".####." "......"},  // a ring
    {0xE6, "......" "......" ".#.#.." "..#.#." ".####." "#.#..." ".####." "......"},  // ae
    {0xE7, "......" "......" ".###.." "#....." "#....." "#...#." ".###.." ".##..."},  // c cedilla
    {0xE8, ".#...." "..#..." ".###.." "#...#." "#####." "#....." ".###.." "......"},  // e grave
    {0xE9, "...#.." "..#..." ".###.." "#...#." "#####." "#....." ".###.." "......"},  // e acute
    {0xEA, "..#..." ".#.#.." ".###.." "#...#." "#####." "#....." ".###.." "......"},  // e circumflex
    {0xEB, ".#.#.." "......" ".###.." "#...#." "#####." "#....." ".###.." "......"},  // e diaeresis
    {0xEC, ".#...." "..#..." ".##..." "..#..." "..#..." "..#..." ".###.." "......"},  // i grave
    {0xED, "...#.." "..#..." ".##..." "..#..." "..#..." "..#..." ".###.." "......"},  // i acute
    {0xEE, "..#..." ".#.#.." ".##..." "..#..." "..#..." "..#..." ".###.." "......"},  // i circumflex
    {0xEF, ".#.#.." "......" ".##..." "..#..." "..#..." "..#..." ".###.." "......"},  // i diaeresis
    {0xF0, ".#.#.." "..#..." ".#.#.." "....#." ".####." "#...#." ".###.." "......"},  // eth
    {0xF1, ".##.#." "#..#.." "#.##.." "##..#." "#...#." "#...#." "#...#." "......"},  // n tilde
    {0xF2, ".#...." "..#..." ".###.." "#...#." "#...#." "#...#." ".###.." "......"},  // o grave
    {0xF3, "...#.." "..#..." ".###.." "#...#." "#...#." "#...#." ".###.." "......"},  // o acute
    {0xF4, "..#..." ".#.#.." ".###.." "#...#." "#...#." "#...#." ".###.." "......"},  // o circumflex
    {0xF5, ".##.#." "#..#.." ".###.." "#...#." "#...#." "#...#." ".###.." "......"},  // o tilde
    {0xF6, ".#.#.." "......" ".###.." "#...#." "#...#." "#...#." ".###.." "......"},  // o diaeresis
    {0xF7, "......" "..#..." "......" "#####." "......" "..#..." "......" "......"},  // division
    {0xF8, "......" "......" ".####." "#..##." "#.#.#." "##..#." "####.." "......"},  // o slash
    {0xF9, ".#...." "..#..." "#...#." "#...#." "#...#." "#..##." ".##.#." "......"},  // u grave
    {0xFA, "...#.." "..#..." "#...#." "#...#." "#...#." "#..##." ".##.#." "......"},  // u acute
    {0xFB, "..#..." ".#.#.." "#...#." "#...#." "#...#." "#..##." ".##.#." "......"},  // u circumflex
    {0xFC, ".#.#.." "......" "#...#." "#...#." "#...#." "#..##." ".##.#." "......"},  // u diaeresis
    {0xFD, "...#.." "..#..." "#...#." "#...#." ".####." "....#." ".###.." "......"},  // y acute
    {0xFE, "......" "#....." "####.." "#...#." "####.." "#....." "#....." "......"},  // thorn
    {0xFF, ".#.#.." "......" "#...#." "#...#." ".####." "....#." ".###.." "......"},  // y diaeresis
};

// Sets the pixels of one glyph from columns of the 5 x 7 face (bit 0 the top row).
constexpr void put_columns(std::array<u8, 256 * 8> &font, int code, const u8 *columns) {
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 5; col++)
            if (columns[col] & (1 << row))
                font[code * 8 + row] |= static_cast<u8>(0x80 >> col);
}

constexpr std::array<u8, 256 * 8> build_font() {
    std::array<u8, 256 * 8> font{};
    for (int c = 0; c < 95; c++)
        put_columns(font, 0x20 + c, ascii_columns[c]);
    for (const SpecialGlyph &g : special_glyphs)
        put_columns(font, g.code, g.columns);
    for (const DrawnGlyph &g : upper_glyphs)
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 6; col++)
                if (g.rows[row * 6 + col] == '#')
                    font[g.code * 8 + row] |= static_cast<u8>(0x80 >> col);
    return font;
}

}  // namespace

// 256 glyphs of 8 row bytes, the leftmost pixel in the top bit.
constexpr std::array<u8, 256 * 8> ui_font_data = build_font();

namespace {

GfxSetLayout font_layout(int width, int height) {
    GfxSetLayout layout{};
    layout.width = static_cast<u16>(width);
    layout.height = static_cast<u16>(height);
    layout.total = 256;
    layout.planes = 1;
    layout.plane_offset[0] = 0;
    for (int x = 0; x < width; x++)
        layout.x_offset[x] = static_cast<u32>(width == 12 ? x / 2 : x);
    for (int y = 0; y < height; y++)
        layout.y_offset[y] = static_cast<u32>((height == 16 ? y / 2 : y) * 8);
    layout.element_stride = 64;
    return layout;
}

int cw() { return Machine->ui_char_width; }
int ch() { return Machine->ui_char_height; }

void draw_char(PixelBitmap *bitmap, unsigned char c, int color, int x, int y) {
    drawgfx(bitmap, Machine->ui_font, c, static_cast<u32>(color), 0, 0, x + Machine->ui_left,
            y + Machine->ui_top, nullptr, TRANS_OPAQUE, 0);
}

}  // namespace

void ui_orientation_enter(void) {
    if (ui_orientation_depth == 0) {
        ui_saved_orientation = Machine->orientation;
        Machine->orientation = Machine->ui_text_orientation;
        pixel_functions_select();
    }
    ui_orientation_depth++;
}

void ui_orientation_leave(void) {
    if (ui_orientation_depth <= 0)
        return;
    if (--ui_orientation_depth == 0) {
        Machine->orientation = ui_saved_orientation;
        pixel_functions_select();
    }
}

GfxSet *ui_font_build(void) {
    int width, height;
    const MachineConfig *config = Machine->config;
    if ((config->video_flags & VF_ASPECT_MASK) == VF_ASPECT_1_2) {
        bool swapped = (Machine->driver->flags & ORIENT_SWAP_XY) != 0;
        width = swapped ? 6 : 12;
        height = swapped ? 16 : 8;
    } else if (Machine->ui_width <= 419 || Machine->ui_height <= 419) {
        width = 6;
        height = 8;
    } else {
        width = 12;
        height = 16;
    }
    GfxSetLayout layout = font_layout(width, height);
    ui_orientation_enter();
    GfxSet *font = gfx_decode(ui_font_data.data(), &layout);
    ui_orientation_leave();
    Machine->ui_char_width = width;
    Machine->ui_char_height = height;
    if (font) {
        std::memset(ui_font_colortable, 0, sizeof ui_font_colortable);
        font->colortable = ui_font_colortable;
        font->color_code_count = 2;
    }
    return font;
}

void ui_area_set(int min_x, int min_y, int max_x, int max_y) {
    const int text = Machine->ui_text_orientation;
    if (Machine->config->video_flags & VF_VECTOR) {
        if (text & ORIENT_SWAP_XY) {
            std::swap(min_x, min_y);
            std::swap(max_x, max_y);
        }
    } else {
        int bw = Machine->config->screen_width, bh = Machine->config->screen_height;
        if (Machine->orientation & ORIENT_SWAP_XY)
            std::swap(bw, bh);
        if (text & ORIENT_FLIP_X) {
            int t = bw - 1 - max_x;
            max_x = bw - 1 - min_x;
            min_x = t;
        }
        if (text & ORIENT_FLIP_Y) {
            int t = bh - 1 - max_y;
            max_y = bh - 1 - min_y;
            min_y = t;
        }
        if (text & ORIENT_SWAP_XY) {
            std::swap(min_x, min_y);
            std::swap(max_x, max_y);
        }
    }
    Machine->ui_left = min_x;
    Machine->ui_top = min_y;
    Machine->ui_width = max_x - min_x + 1;
    Machine->ui_height = max_y - min_y + 1;
}

void ui_draw_text_at(PixelBitmap *bitmap, const char *text, int x, int y) {
    ui_orientation_enter();
    for (int i = 0; text[i]; i++)
        draw_char(bitmap, static_cast<unsigned char>(text[i]), 0, x + i * cw(), y);
    ui_orientation_leave();
}

void ui_draw_text_list(PixelBitmap *bitmap, const UiTextItem *items) {
    ui_orientation_enter();
    osd_mark_dirty_blocks(Machine->ui_left, Machine->ui_top, Machine->ui_left + Machine->ui_width - 1,
                          Machine->ui_top + Machine->ui_height - 1);
    for (; items->text; items++) {
        int x = items->x, y = items->y;
        for (const char *p = items->text; *p; p++) {
            if (*p == '\n') {
                x = items->x;
                y += ch() + 1;
                continue;
            }
            if (*p == ' ' && x != items->x) {
                int word = 0;
                for (const char *q = p + 1; *q && *q != ' ' && *q != '\n'; q++)
                    word++;
                if (x + cw() + word * cw() > Machine->ui_width) {
                    x = items->x;
                    y += ch() + 1;
                    continue;
                }
            }
            draw_char(bitmap, static_cast<unsigned char>(*p), items->color, x, y);
            x += cw();
        }
    }
    ui_orientation_leave();
}

namespace {
// Clamps a box to the UI area's size and moves it to bitmap coordinates.
void place_box(int &x, int &y, int &width, int &height) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (width > Machine->ui_width) width = Machine->ui_width;
    if (height > Machine->ui_height) height = Machine->ui_height;
    x += Machine->ui_left;
    y += Machine->ui_top;
}
}  // namespace

void ui_draw_frame_box(PixelBitmap *bitmap, int x, int y, int width, int height) {
    ui_orientation_enter();
    place_box(x, y, width, height);
    const u32 white = ui_font_colortable[1], black = ui_font_colortable[0];
    box_plot(bitmap, x, y, width, 1, white);
    box_plot(bitmap, x, y + height - 1, width, 1, white);
    box_plot(bitmap, x, y, 1, height, white);
    box_plot(bitmap, x + width - 1, y, 1, height, white);
    if (width > 2 && height > 2)
        box_plot(bitmap, x + 1, y + 1, width - 2, height - 2, black);
    ui_orientation_leave();
}

void ui_draw_slider_bar(PixelBitmap *bitmap, int x, int y, int width, int height, int value_percent,
                        int marker_percent) {
    ui_orientation_enter();
    place_box(x, y, width, height);
    const u32 white = ui_font_colortable[1];
    const int m = height / 8;
    const int marker = x + (width - 1) * marker_percent / 100;
    if (m > 0)
        box_plot(bitmap, marker, y, 1, m, white);
    box_plot(bitmap, x, y + m, width, 1, white);
    box_plot(bitmap, x, y + m, (width - 1) * value_percent / 100 + 1, height - 2 * m, white);
    box_plot(bitmap, x, y + height - m - 1, width, 1, white);
    if (m > 0)
        box_plot(bitmap, marker, y + height - m, 1, m, white);
    ui_orientation_leave();
}

namespace {
// Takes one line of a word-wrapped text from `cur` (at most `per_line` characters; see
// ui_measure_wrapped_text) and moves `cur` past it. The line's characters are the `*length`
// characters from the returned pointer.
const char *next_wrapped_line(const char *&cur, const char *end, int per_line, int *length) {
    const char *start = cur;
    int count = 0;
    while (cur < end && count < per_line) {
        if (*cur == '\n') {
            cur++;
            *length = count;
            return start;
        }
        if (*cur == ' ') {
            const char *next = cur + 1;
            while (next < end && *next != ' ' && *next != '\n')
                next++;
            if (count + (next - cur) <= per_line) {
                count += static_cast<int>(next - cur);
                cur = next;
            } else if (count > 0) {
                cur++;   // the line ends before the space, which is consumed
                *length = count;
                return start;
            } else {
                count = per_line;   // a space and a word longer than a line: the next n characters
                cur += per_line;
            }
            continue;
        }
        count++;
        cur++;
    }
    if (count == per_line && cur < end && (*cur == '\n' || *cur == ' '))
        cur++;
    *length = count;
    return start;
}
}  // namespace

void ui_measure_wrapped_text(int *width, int *height, const char *start, const char *end, int per_line) {
    if (per_line < 1)
        per_line = 1;
    int lines = 0, longest = 0;
    for (const char *cur = start; cur < end;) {
        int length;
        next_wrapped_line(cur, end, per_line, &length);
        lines++;
        if (length > longest)
            longest = length;
    }
    if (lines == 0)   // an empty text measures as one empty line
        lines = 1;
    *width = (longest + 1) * cw();
    *height = 2 * ch() + (lines - 1) * 3 * ch() / 2;
}

void ui_draw_wrapped_text(PixelBitmap *bitmap, const char *start, const char *end, int per_line, int x, int y,
                          int color) {
    if (per_line < 1)
        per_line = 1;
    for (const char *cur = start; cur < end;) {
        int length;
        const char *line = next_wrapped_line(cur, end, per_line, &length);
        ui_orientation_enter();
        for (int i = 0; i < length; i++)
            draw_char(bitmap, static_cast<unsigned char>(line[i]), color, x + i * cw(), y);
        ui_orientation_leave();
        y += 3 * ch() / 2;
    }
}

void ui_text_window_draw(PixelBitmap *bitmap, const char *text) {
    const int W = Machine->ui_width, H = Machine->ui_height;
    const int maxlen = W / cw() - 1;
    const int maxlines = (2 * H - ch()) / (3 * ch());
    enum { WORK = 2048, MAX_LINES = 255 };
    char work[WORK];
    const char *lines[MAX_LINES + 1];
    int count = 0, longest = 0;
    std::size_t used = 0;
    const char *p = text;
    // Every line needs its characters and a terminator; stop before the work buffer is full.
    while (*p && count < maxlines && count < MAX_LINES && maxlen > 0 && used + maxlen + 1 <= WORK) {
        char *line = work + used;
        int n = 0;
        if (*p == '\n') {
            p++;
        } else {
            while (*p && *p != '\n' && n < maxlen)
                line[n++] = *p++;
            if (n == maxlen && *p != '\n') {
                // Break at the last space, looking at the next character first and then back
                // to the line's first character.
                int brk = -1;
                if (*p == ' ')
                    brk = n;
                else
                    for (int i = n - 1; i >= 0; i--)
                        if (line[i] == ' ') {
                            brk = i;
                            break;
                        }
                if (brk == n) {
                    p++;
                } else if (brk >= 0) {
                    p -= n - brk - 1;
                    n = brk;
                }
            } else if (*p == '\n') {
                p++;
            }
        }
        line[n] = '\0';
        used += static_cast<std::size_t>(n) + 1;
        lines[count++] = line;
        if (n > longest)
            longest = n;
    }
    int leftoffs = (W - (longest + 1) * cw()) / 2;
    if (leftoffs < 0)
        leftoffs = 0;
    const int height = (3 * count + 1) * ch() / 2;
    const int topoffs = (H - height) / 2;
    ui_draw_frame_box(bitmap, leftoffs, topoffs, (longest + 1) * cw(), height);
    UiTextItem items[MAX_LINES + 1];
    for (int i = 0; i < count; i++) {
        const char *line = lines[i];
        int y = topoffs + (3 * i + 1) * ch() / 2;
        if (line[0] == '\t') {
            int length = static_cast<int>(std::strlen(line));
            items[i] = {line + 1, 0, (W - (length - 1) * cw()) / 2, y};
        } else {
            items[i] = {line, 0, leftoffs + cw() / 2, y};
        }
    }
    items[count] = {nullptr, 0, 0, 0};
    ui_draw_text_list(bitmap, items);
}
