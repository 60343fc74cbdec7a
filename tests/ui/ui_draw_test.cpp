// The UI's drawing through the headless harness: the font's upper half, word-wrapped text blocks,
// the window that shows a cut menu value whole, the text window's line breaks, the language file's
// line pieces, and the history page keeping its text inside its box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "input/input.h"
#include "input/inptport.h"
#include "oslayer/fileio.h"
#include "ui/strings.h"
#include "ui/ui_harness.h"

using namespace ui_test;

namespace {

int cw() { return Machine->ui_char_width; }
int ch() { return Machine->ui_char_height; }

// The glyphs from `first` on, as rows of text by y: each glyph at its cell (x - x0) / cw,
// unfilled cells as '.'. Glyphs left of x0 or between cells are gathered under the key -1.
std::map<int, std::string> cells(const std::vector<Glyph> &list, std::size_t first, int x0) {
    std::map<int, std::string> rows;
    for (std::size_t i = first; i < list.size(); i++) {
        const Glyph &g = list[i];
        if (g.x < x0 || (g.x - x0) % cw() != 0) {
            rows[-1] += static_cast<char>(g.code);
            continue;
        }
        const int cell = (g.x - x0) / cw();
        std::string &row = rows[g.y];
        if (cell >= static_cast<int>(row.size()))
            row.resize(static_cast<std::size_t>(cell) + 1, '.');
        row[static_cast<std::size_t>(cell)] = static_cast<char>(g.code);
    }
    return rows;
}

const u8 *glyph(int code) { return ui_font_data.data() + code * 8; }

}  // namespace

TEST(UiFont, UpperHalfGlyphs) {
    // Blank exactly at the codes the font leaves empty; every other glyph of the upper half is
    // drawn, within the cell's six leftmost columns, and no two of them are alike.
    const std::set<int> blank = {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E, 0xA0};
    std::set<std::string> shapes;
    for (int c = 0x80; c <= 0xFF; c++) {
        u8 any = 0;
        for (int row = 0; row < 8; row++)
            any |= glyph(c)[row];
        EXPECT_EQ(any == 0, blank.count(c) == 1) << std::hex << c;
        EXPECT_EQ(any & 0x03, 0) << std::hex << c;
        if (any) {
            EXPECT_TRUE(shapes.insert(std::string(reinterpret_cast<const char *>(glyph(c)), 8)).second)
                << std::hex << c << " looks like another glyph";
        }
    }
    // Accented small letters: the plain letter's body (rows 2-6) under a mark in rows 0-1.
    const char *const pairs[] = {"\xe0" "a", "\xe1" "a", "\xe2" "a", "\xe3" "a", "\xe4" "a", "\xe5" "a",
                                 "\xe8" "e", "\xe9" "e", "\xea" "e", "\xeb" "e", "\xf1" "n", "\xf2" "o",
                                 "\xf3" "o", "\xf4" "o", "\xf5" "o", "\xf6" "o", "\xf9" "u", "\xfa" "u",
                                 "\xfb" "u", "\xfc" "u", "\xfd" "y", "\xff" "y"};
    for (const char *pair : pairs) {
        const int accented = static_cast<unsigned char>(pair[0]), plain = pair[1];
        for (int row = 2; row <= 6; row++)
            EXPECT_EQ(glyph(accented)[row], glyph(plain)[row]) << std::hex << accented << " row " << row;
        EXPECT_NE(glyph(accented)[0] | glyph(accented)[1], 0) << std::hex << accented;
    }
    // The acute leans right and the grave left: é's top pixel lies right of è's.
    EXPECT_LT(glyph(0xE9)[0], glyph(0xE8)[0]);
}

TEST_F(UiTest, WrappedTextRule) {
    struct Case {
        const char *text;
        int per_line;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"abcd efgh", 4, {"abcd", "efgh"}},                 // a full line consumes the space after it
        {"ab\ncd", 10, {"ab", "cd"}},
        {"ab cdefghijkl", 4, {"ab", "cdef", "ghij", "kl"}},  // a word longer than a line is cut
        {" abcdefgh", 4, {" abc", "defg", "h"}},             // so is a leading space with its word
        {"ab\n\ncd", 4, {"ab", "", "cd"}},
    };
    const int x0 = 30, y0 = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const char *end = c.text + std::strlen(c.text);
        int w = 0, h = 0;
        ui_measure_wrapped_text(&w, &h, c.text, end, c.per_line);
        std::size_t longest = 0;
        for (const std::string &l : c.lines)
            longest = std::max(longest, l.size());
        EXPECT_EQ(w, (static_cast<int>(longest) + 1) * cw());
        EXPECT_EQ(h, 2 * ch() + (static_cast<int>(c.lines.size()) - 1) * 3 * ch() / 2);

        glyphs.clear();
        ui_draw_wrapped_text(bitmap, c.text, end, c.per_line, x0, y0, 1);
        const std::map<int, std::string> rows = cells(glyphs, 0, x0);
        for (std::size_t i = 0; i < c.lines.size(); i++) {
            const int y = y0 + static_cast<int>(i) * 3 * ch() / 2;
            const auto row = rows.find(y);
            EXPECT_EQ(row == rows.end() ? "" : row->second, c.lines[i]) << "line " << i;
        }
        std::size_t drawn = 0;
        for (const std::string &l : c.lines)
            drawn += l.size();
        EXPECT_EQ(glyphs.size(), drawn);
        for (const Glyph &g : glyphs)
            EXPECT_EQ(g.color, 1);
    }
}

TEST_F(UiTest, CutValueOpensWindowWithTheWholeText) {
    const int W = Machine->ui_width, H = Machine->ui_height;
    // The Config Menu key as the display layer assigns it: too long for its row.
    const char *const config_keys = "Tab not Left Alt not Right Alt";
    for (InputTypeDefault *r = default_input_table; r->type != IPT_END; r++)
        if (r->type == IPT_UI_CONFIGURE) {
            sequence_clear(r->seq);
            r->seq[0] = KEYCODE_TAB;
            r->seq[1] = SEQ_NOT;
            r->seq[2] = KEYCODE_LALT;
            r->seq[3] = SEQ_NOT;
            r->seq[4] = KEYCODE_RALT;
        }
    script({{}});
    step();
    glyphs.clear();
    ui_general_inputs_page(bitmap, 1);
    // The first row, selected, shows "..." and the whole text opens one row lower in a window
    // at the right edge: the last glyphs drawn.
    int row_y = -1;
    for (const Glyph &g : glyphs)
        if (g.code == 0x1a && row_y < 0)
            row_y = g.y;
    ASSERT_GE(row_y, 0);
    const std::string text = config_keys;
    ASSERT_GT(glyphs.size(), text.size());
    const std::size_t first = glyphs.size() - text.size();
    const int w = (static_cast<int>(text.size()) + 1) * cw(), h = 2 * ch();
    const int x = W - w, y = row_y - ch() / 2 + 3 * ch() / 2;
    EXPECT_EQ(cells(glyphs, first, x + cw() / 2), (std::map<int, std::string>{{y + ch() / 2, text}}));
    bool dots = false;
    for (const std::string &l : glyph_lines(glyphs))
        dots = dots || (l.find("Config Menu") != std::string::npos && l.find("...") != std::string::npos);
    EXPECT_TRUE(dots);
    // Its frame: white edges at the right edge of the UI area, black inside.
    EXPECT_EQ(pixel(bitmap, x, y), 1);
    EXPECT_EQ(pixel(bitmap, W - 1, y + h - 1), 1);
    EXPECT_EQ(pixel(bitmap, x + 1, y + 1), 0);
    // It reaches past the menu box: moving to a row whose value fits redraws the screen once,
    // to take it away.
    const int refreshes = record.full_refreshes;
    script({{K_DOWN}, {}, {}});
    for (int i = 0, state = 1; i < 3; i++) {
        step();
        state = ui_general_inputs_page(bitmap, state);
    }
    EXPECT_EQ(record.full_refreshes, refreshes + 1);

    // A value of three long words on the last row: no room below, so the window opens above the
    // row, the words on three lines.
    const std::string a(30, 'a'), b(30, 'b'), c(30, 'c');
    const std::string value = a + " " + b + " " + c;
    std::vector<std::string> names;
    for (int i = 0; i < 16; i++)
        names.push_back("Item " + std::to_string(i));
    std::vector<const char *> items, subitems;
    for (const std::string &n : names) {
        items.push_back(n.c_str());
        subitems.push_back("x");
    }
    subitems.back() = value.c_str();
    items.push_back(nullptr);
    subitems.push_back(nullptr);
    glyphs.clear();
    ui_menu_draw(bitmap, items.data(), subitems.data(), nullptr, 15, 0);
    const int box_height = (3 * 16 + 1) * ch() / 2, topoffs = (H - box_height) / 2;
    const int selected_y = topoffs + (3 * 15 + 1) * ch() / 2;
    const int h3 = 2 * ch() + 2 * 3 * ch() / 2, w3 = 31 * cw();
    const int y3 = topoffs + 15 * 3 * ch() / 2 - h3;
    ASSERT_GT(glyphs.size(), 90u);
    EXPECT_EQ(cells(glyphs, glyphs.size() - 90, W - w3 + cw() / 2),
              (std::map<int, std::string>{{y3 + ch() / 2, a}, {y3 + ch() / 2 + 3 * ch() / 2, b},
                                          {y3 + ch() / 2 + 3 * ch(), c}}));
    EXPECT_LE(y3 + h3, selected_y);
    EXPECT_EQ(pixel(bitmap, W - w3, y3), 1);
    EXPECT_EQ(pixel(bitmap, W - 1, y3 + h3 - 1), 1);
}

TEST_F(UiTest, TextWindowBreaksAtALeadingSpace) {
    // A line of 41 (the window's line length here) that holds only its first space breaks
    // there: the space is consumed and the word starts the next line whole.
    ASSERT_EQ(Machine->ui_width / cw() - 1, 41);
    const std::string text = " " + std::string(50, 'b');
    glyphs.clear();
    ui_text_window_draw(bitmap, text.c_str());
    EXPECT_EQ(glyph_lines(glyphs), (std::vector<std::string>{std::string(41, 'b'), std::string(9, 'b')}));
}

TEST_F(UiTest, LanguageFileIsReadIn254CharacterPieces) {
    // A line of 254 characters and a default text, read as two lines; a translation of 300
    // characters keeps its first 254.
    const std::string file = "[Strings]\n" + std::string(254, 'x') + "Reset Game\nNeu starten\n" +
                             "Return to Game\n" + std::string(300, 'y') + "\n";
    EXPECT_EQ(read_language_file(file), 0);
    EXPECT_STREQ(ui_string_lookup(57), "Neu starten");
    EXPECT_EQ(std::string(ui_string_lookup(58)), std::string(254, 'y'));
}

TEST_F(UiTest, HistoryStaysInsideItsBox) {
    // A word of 255 characters amid text that wraps, and an ending the reader must still see.
    std::string text = "Once upon a time there was a word so long that ";
    text += std::string(255, 'w');
    for (int i = 0; i < 30; i++)
        text += " and then some words";
    text += " THE END";
    history = text;
    const int W = Machine->ui_width, H = Machine->ui_height;
    const int columns = W / cw() - 3, rows = (2 * H - ch()) / (3 * ch()) - 8;
    const int width = (columns + 1) * cw(), height = (3 * rows + 1) * ch() / 2;
    const int left = (W - width) / 2, top = (H - height) / 2;

    std::vector<std::vector<int>> keys;
    for (int i = 0; i < 40; i++) {
        keys.push_back({K_DOWN});
        keys.push_back({});
    }
    script(keys);
    int ws = 0, frame = 0;
    bool end_seen = false;
    try {
        for (;;) {
            step();
            glyphs.clear();
            ASSERT_EQ(ui_history_page(bitmap, 1), 1);
            // Every cell lies inside the frame, off its one-pixel edges.
            int outside = 0;
            for (const Glyph &g : glyphs)
                if (g.x <= left || g.x + cw() > left + width - 1 || g.y <= top || g.y + ch() > top + height - 1)
                    outside++;
            EXPECT_EQ(outside, 0) << "at scroll row " << frame / 2;
            frame++;
            for (const std::string &l : glyph_lines(glyphs)) {
                if (l.find_first_not_of('w') == std::string::npos)
                    ws = std::max(ws, static_cast<int>(l.size()));
                end_seen = end_seen || l.find("THE END") != std::string::npos;
            }
        }
    } catch (const ScriptEnd &) {
    }
    // The long word is cut into full rows, and the text after it is wrapped to its end.
    EXPECT_EQ(ws, columns);
    EXPECT_TRUE(end_seen);
}

TEST_F(UiTest, HistoryLinesAtAndPastTheBoxWidth) {
    // A text that fills the reader's buffer, so the wrap has no room to break a word longer than
    // a row: such a word stays whole in the text and the page cuts it at the box's edge, plain and
    // centred ('\t') alike, while the text after it is wrapped on. Lines just as wide as the box
    // are shown whole; every other word is shown somewhere as the text is scrolled through.
    const int W = Machine->ui_width, H = Machine->ui_height;
    const int columns = W / cw() - 3, rows = (2 * H - ch()) / (3 * ch()) - 8;
    const int width = (columns + 1) * cw(), height = (3 * rows + 1) * ch() / 2;
    const int left = (W - width) / 2, top = (H - height) / 2;
    const Rect inside{left + 1, top + 1, left + width - 1, top + height - 1};   // off the frame
    const std::size_t C = static_cast<std::size_t>(columns);
    const std::string full(C, 'f'), centred(C - 1, 'c'), wide(2 * C + 5, 'L'), wide_centred(C + 7, 'M');

    const std::string closing = std::string("\n\t") + ui_string_lookup(36) + " " + ui_string_lookup(4) + " " +
                                ui_string_lookup(37) + "\n";
    const std::size_t room = 8192 - closing.size();   // what the page gives the reader
    std::string text = "At the edge:\n" + full + "\n\t" + centred + "\nand past it: " + wide +
                       " after the wide word\n\t" + wide_centred + " after the centred one";
    const std::string ending = " THE END";
    for (int i = 0; text.size() + ending.size() + 8 < room - 1; i++)
        text += " w" + std::to_string(i);
    text += " " + std::string(room - 1 - ending.size() - text.size() - 1, 'z') + ending;
    ASSERT_EQ(text.size(), room - 1);
    // The page keeps its text until it is left: leave one that an earlier test left open.
    script({{K_ESC}});
    step();
    ui_history_page(bitmap, 1);
    forget_presses();
    history = text;

    std::vector<std::vector<int>> keys;
    for (int i = 0; i < 300; i++) {
        keys.push_back({K_DOWN});
        keys.push_back({});
    }
    script(keys);
    std::set<std::string> seen_lines, seen_words;
    try {
        for (int frame = 0;; frame++) {
            step();
            glyphs.clear();
            ASSERT_EQ(ui_history_page(bitmap, 1), 1);
            ASSERT_EQ(history_size_asked, static_cast<int>(room));
            EXPECT_EQ(glyphs_outside(glyphs, inside).size(), 0u) << "at frame " << frame;
            for (const std::string &l : glyph_lines(glyphs)) {
                seen_lines.insert(l);
                std::size_t a = 0;
                while ((a = l.find_first_not_of(' ', a)) != std::string::npos) {
                    const std::size_t b = std::min(l.find(' ', a), l.size());
                    seen_words.insert(l.substr(a, b - a));
                    a = b;
                }
            }
        }
    } catch (const ScriptEnd &) {
    }
    forget_presses();
    script({{K_ESC}});
    step();
    EXPECT_EQ(ui_history_page(bitmap, 1), 0);
    EXPECT_TRUE(seen_lines.count(full));
    EXPECT_TRUE(seen_lines.count(centred));
    EXPECT_TRUE(seen_lines.count(wide.substr(0, C)));
    EXPECT_TRUE(seen_lines.count(wide_centred.substr(0, C - 1)));
    std::vector<std::string> lost;
    for (std::size_t a = 0; (a = text.find_first_not_of(" \n\t", a)) != std::string::npos;) {
        const std::size_t b = std::min(text.find_first_of(" \n\t", a), text.size());
        const std::string word = text.substr(a, b - a);
        if (word.size() < C && !seen_words.count(word))
            lost.push_back(word);
        a = b;
    }
    EXPECT_EQ(lost.size(), 0u) << "never shown, the first: " << (lost.empty() ? "" : lost.front());
}
