// History and info data files: the same text from LF, CR LF and CR files, the key-line index
// rules, the parent fallback, info after history, entries that run on, the buffer bound and a
// word longer than the token buffer.
#include <gtest/gtest.h>

#include <string>

#include "romset/datafile.h"
#include "core/driver.h"
#include "frontend/frontend_support.h"

using namespace frontend_test;

namespace {

const DriverEntry *game(const char *name) { return driver_table[game_index(name)]; }

std::string with_line_ends(const std::string &lf_text, const std::string &end) {
    std::string out;
    for (char c : lf_text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

struct TextResult {
    int result;
    std::string text;
};

// The game's text with the given data files (an empty text: no such file) in a fresh folder.
TextResult text_of(const DriverEntry *g, const std::string &history, const std::string &info = "", int size = 4096) {
    const std::string dir = temp_folder();
    if (!history.empty()) write_file(dir + "/history.dat", history);
    if (!info.empty()) write_file(dir + "/zoviinfo.dat", info);
    TextResult r{};
    std::string buffer(size_t(size), '#');
    in_folder(dir, [&] {
        datafile_forget_indexes();
        r.result = datafile_load_game_text(g, buffer.data(), size);
        datafile_forget_indexes();
    });
    r.text = buffer.c_str();
    return r;
}

const std::string history =
    "$info=dozefix,dozefixj\n"
    "$bio\n"
    "\n"
    "Line one\n"
    "continues here, and a , b here.\n"
    "\n"
    "\n"
    "Second\tparagraph.\n"
    "\n"
    "$end\n"
    "$info=unknown1,bestset,badset\n"
    "$bio\n"
    "\n"
    "Best text.\n"
    "\n"
    "$end\n"
    "$info = nogame , dozefixb\n"
    "$bio\n"
    "\n"
    "Bootleg text.\n"
    "\n"
    "$end\n";
const std::string dozefix_text = "\nLine one continues here, and a, b here. \n\nSecond paragraph. \n";

TEST(Datafile, LineEndsLfCrLfAndCrGiveTheSameText) {
    for (const char *end : {"\n", "\r\n", "\r"}) {
        const std::string h = with_line_ends(history, end);
        TextResult r = text_of(game("dozefix"), h);
        EXPECT_EQ(r.result, 0) << int(end[0]) << int(end[1]);
        EXPECT_EQ(r.text, dozefix_text) << int(end[0]) << int(end[1]);
        // listed second after a known game: no entry of its own, so the parent's text
        EXPECT_EQ(text_of(game("dozefixj"), h).text, dozefix_text);
        // listed after names of no game: its own entry
        EXPECT_EQ(text_of(game("dozefixb"), h).text, "\nBootleg text. \n");
        EXPECT_EQ(text_of(game("bestset"), h).text, "\nBest text. \n");
        // second known name of a key line, and no parent to fall back on
        TextResult none = text_of(game("badset"), h);
        EXPECT_EQ(none.result, 1);
        EXPECT_EQ(none.text, "");
    }
}

TEST(Datafile, InfoTextFollowsTheHistoryText) {
    const std::string info = "$info=dozefix\n$zovi\n\nWorks.\n\n$end\n$info=vertgame\n$zovi\n\nSlow.\n\n$end\n";
    EXPECT_EQ(text_of(game("dozefix"), history, info).text, dozefix_text + "\nWorks. \n");
    // the clone gets its parent's history and its parent's info
    EXPECT_EQ(text_of(game("dozefixj"), history, info).text, dozefix_text + "\nWorks. \n");
    TextResult only_info = text_of(game("vertgame"), history, info);
    EXPECT_EQ(only_info.result, 0);
    EXPECT_EQ(only_info.text, "\nSlow. \n");
    TextResult neither = text_of(game("vecgame"), history, info);
    EXPECT_EQ(neither.result, 1);
    EXPECT_EQ(neither.text, "");
    // an entry without the tag asked for gives nothing
    EXPECT_EQ(text_of(game("vertgame"), "$info=vertgame\n$zovi\n\nInfo only.\n\n$end\n").result, 1);
    EXPECT_EQ(text_of(game("dozefix"), "").result, 1);   // no files at all
}

TEST(Datafile, AnEndWithoutAnEmptyLineBeforeItRunsOn) {
    const std::string h = "$info=vertgame\n$bio\n\nVertical.\n$end\n$info=vecgame\n$bio\n\nVector.\n\n$end\n";
    EXPECT_EQ(text_of(game("vertgame"), h).text, "\nVertical. $end $info = vecgame $bio \nVector. \n");
    EXPECT_EQ(text_of(game("vecgame"), h).text, "\nVector. \n");
}

TEST(Datafile, TextIsCutAtTheBufferSizeWithItsWholeWord) {
    const std::string h = "$info=bestset\n$bio\n\nabc defg\n\n$end\n";
    EXPECT_EQ(text_of(game("bestset"), h, "", 12).text, "\nabc defg \n");   // exactly fits
    EXPECT_EQ(text_of(game("bestset"), h, "", 11).text, "\nabc defg ");
    EXPECT_EQ(text_of(game("bestset"), h, "", 10).text, "\nabc ");
    EXPECT_EQ(text_of(game("bestset"), h, "", 1).text, "");
}

TEST(Datafile, AWordLongerThanTheTokenBufferIsCut) {
    const std::string word(300, 'w');
    const std::string h = "$info=badset\n$bio\n\n" + word + " end\n\n$end\n";
    TextResult r = text_of(game("badset"), h);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "\n" + std::string(DATAFILE_TOKEN_SIZE - 1, 'w') + " end \n");
    // a key line whose game name is that long matches nothing
    EXPECT_EQ(text_of(game("badset"), "$info=" + word + "\n$bio\n\nx\n\n$end\n").result, 1);
}

}  // namespace
