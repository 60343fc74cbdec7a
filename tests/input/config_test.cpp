// The input configuration files over the real file layer: a round trip from one process to the
// next, default records that apply only to the shipped defaults they were made from, hostile and
// cut-short game files that change nothing they should not, and the older file versions. Files
// that could not be read whole, or not opened, and saves that fail lose nothing and are said once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chips/ticket.h"
#include "fakes/fake_log.h"
#include "fakes/saved_files.h"
#include "romset/romload.h"
#include "oslayer/fileio.h"
#include "input/input_support.h"

using namespace input_test;

namespace {

std::vector<u8> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::vector<u8> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

u32 be32(const std::vector<u8> &b, size_t at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}

void put16(std::vector<u8> &out, u32 v) {
    out.push_back(u8(v >> 8));
    out.push_back(u8(v));
}
void put32(std::vector<u8> &out, u32 v) {
    put16(out, v >> 16);
    put16(out, v);
}

// How many times a text occurs in another.
int occurrences(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// How many lines of the error log hold a text.
int logged_count(const std::string &part) {
    int n = 0;
    for (const std::string &line : fakes::log_lines) n += line.find(part) != std::string::npos;
    return n;
}

std::vector<InputCode> seq_of(const InputCode *seq) {
    std::vector<InputCode> out;
    for (int i = 0; i < SEQ_MAX && seq[i] != SEQ_NONE; i++) out.push_back(seq[i]);
    return out;
}

InputTypeDefault *default_row(u32 type) {
    for (InputTypeDefault *row = default_input_table; row->type != IPT_END; row++)
        if (row->type == type) return row;
    return nullptr;
}

// The n-th entry of an array with this type word.
InputPort *entry_of(InputPort *ports, u32 type, int n = 0) {
    for (InputPort *e = ports; (e->type & 0xff) != IPT_END; e++)
        if (e->type == type && n-- == 0) return e;
    return nullptr;
}

// Where the records of a version-8 game file start: N defaults, N live ones, then the counters.
struct Layout {
    std::vector<size_t> defaults, live;
    size_t counters = 0;
};
Layout layout_of(const std::vector<u8> &b) {
    Layout l;
    const u32 n = be32(b, 8);
    size_t at = 12;
    for (u32 part = 0; part < 2; part++)
        for (u32 i = 0; i < n; i++) {
            (part ? l.live : l.defaults).push_back(at);
            const u32 count = u32(b[at + 8]) << 8 | b[at + 9];
            at += 10 + 4 * count;
        }
    l.counters = at;
    return l;
}

class Config : public InputTest {
  protected:
    std::string cfg;
    void SetUp() override {
        InputTest::SetUp();
        cfg = temp_folder() + "/cfg";
        std::free(cfg_directory);
        cfg_directory = strdup(cfg.c_str());
    }
    std::string game_file() const { return cfg + "/dozerod.cfg"; }
    std::string default_file() const { return cfg + "/default.cfg"; }

    InputPort *lives() { return entry_of(Machine->input_ports, 50, 2); }   // after Coinage and Bonus Life

    // Saves a file with the lives at 5, coins 3 and 7, 12 tickets; then puts the machine back to
    // the driver's settings with other counters, so a load shows what it changed.
    std::vector<u8> saved_game_file() {
        game_config_load();
        lives()->default_value = 0x000c;
        coin_count[0] = 3;
        coin_count[3] = 7;
        dispensed_tickets = 12;
        game_config_save();
        lives()->default_value = 0x0004;
        for (u32 &c : coin_count) c = 9;
        dispensed_tickets = 5;
        return read_bytes(game_file());
    }
    bool untouched() {
        return lives()->default_value == 0x0004 && coin_count[0] == 9 && coin_count[3] == 9 && dispensed_tickets == 5;
    }
};

TEST_F(Config, SettingsSurviveFromOneProcessToTheNext) {
    mixer_block.assign(32, 0xff);
    mixer_block[0] = 100;
    mixer_block[16] = 40;
    const pid_t writer = fork();
    if (writer == 0) {
        // The first run: the player assigns C to "Coin 1", sets 5 lives, plays.
        EXPECT_EQ(game_config_load(), 0);
        sequence_set_one(default_row(IPT_COIN1)->seq, KEYCODE_C);
        lives()->default_value = 0x000c;
        coin_count[0] = 3;
        coin_count[3] = 70000;
        dispensed_tickets = 12;
        game_config_save();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::vector<u8> game = read_bytes(game_file());
    ASSERT_GT(game.size(), 12u);
    EXPECT_EQ(std::string(game.begin(), game.begin() + 7), "ZOVICFG");
    EXPECT_EQ(game[7], 8);
    EXPECT_EQ(be32(game, 8), 56u);
    const Layout l = layout_of(game);
    EXPECT_EQ(be32(game, l.counters + 12), 70000u);   // coin 4, big-endian
    EXPECT_EQ(be32(game, l.counters + 16), 12u);
    EXPECT_EQ(game.size(), l.counters + 20 + 32);
    const std::vector<u8> defaults = read_bytes(default_file());
    EXPECT_EQ(std::string(defaults.begin(), defaults.begin() + 8), std::string("ZOVIDEF\x07", 8));

    // The next run, in this process.
    EXPECT_EQ(game_config_load(), 1);
    EXPECT_EQ(lives()->default_value, 0x000c);
    EXPECT_EQ(coin_count[0], 3u);
    EXPECT_EQ(coin_count[3], 70000u);
    EXPECT_EQ(dispensed_tickets, 12u);
    EXPECT_EQ(mixer_loaded, mixer_block);
    EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_C}));
    EXPECT_EQ(port(6), 0x0d);   // the load recomputes the ports: 5 lives
    key(SC_C, true);
    frame();
    EXPECT_EQ(port(5), 0xce);   // C inserts the coin

    // Saving restores the shipped defaults in memory; the file keeps the player's choice.
    game_config_save();
    EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_5}));
    game_config_load();
    EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_C}));
}

TEST_F(Config, ADefaultRecordAppliesOnlyToTheShippedDefaultItWasMadeFrom) {
    std::vector<u8> file = {'Z', 'O', 'V', 'I', 'D', 'E', 'F', 7};
    auto record = [&](u32 type, std::vector<InputCode> shipped, std::vector<InputCode> chosen) {
        put32(file, type);
        for (const auto *s : {&shipped, &chosen}) {
            put16(file, u32(s->size()));
            for (InputCode c : *s) put32(file, code_encode_for_file(c));
        }
    };
    record(IPT_COIN1, {KEYCODE_5}, {KEYCODE_C});
    record(IPT_COIN2, {KEYCODE_7}, {KEYCODE_V});                                  // shipped is 6
    record(IPT_UI_UP, {KEYCODE_8_PAD, SEQ_OR, joycode_up(1)}, {KEYCODE_W});       // made under hotrod
    record(IPT_UI_SAVE_STATE, {KEYCODE_F7, KEYCODE_LSHIFT}, {KEYCODE_F1});        // type 80 twice in
    record(IPT_PADDLE + IPT_SECOND_KEY_OFFSET, {KEYCODE_RIGHT, SEQ_OR, joycode_right(1)}, {KEYCODE_X});
    file.insert(file.end(), {0, 0, 0});                                           // a record cut short
    std::filesystem::create_directories(cfg);
    write_bytes(default_file(), file);

    game_config_load();
    EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_C}));
    EXPECT_EQ(seq_of(default_row(IPT_COIN2)->seq), (std::vector<InputCode>{KEYCODE_6}));
    EXPECT_EQ(seq_of(default_row(IPT_UI_UP)->seq), (std::vector<InputCode>{KEYCODE_UP, SEQ_OR, joycode_up(1)}));
    EXPECT_EQ(seq_of(default_row(IPT_UI_SAVE_STATE)->seq), (std::vector<InputCode>{KEYCODE_F1}));
    // The paddle's increasing key shares type 80 with "Save State"; its own shipped key told it apart.
    EXPECT_EQ(seq_of((default_row(IPT_PADDLE) + 1)->seq), (std::vector<InputCode>{KEYCODE_X}));
}

TEST_F(Config, HostileGameFilesChangeNothingTheyShouldNot) {
    const std::vector<u8> good = saved_game_file();
    const Layout l = layout_of(good);
    const size_t lives_live = l.live[size_t(lives() - Machine->input_ports)];
    const size_t track_param_live = l.live[2];   // player 1's Y parameters
    const size_t button_live = l.live[13];       // "P1 Button 1"
    ASSERT_EQ(be32(good, track_param_live), 0x00081436u);
    ASSERT_EQ(be32(good, button_live), 0x0000000fu);

    struct Case {
        const char *what;
        std::vector<u8> bytes;
        bool applied;
    };
    auto with = [&](size_t at, std::vector<u8> patch) {
        std::vector<u8> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    auto cut = [&](size_t length) { return std::vector<u8>(good.begin(), good.begin() + long(length)); };
    std::vector<Case> cases = {
        {"the file as saved", good, true},
        {"an entry count of 0xffff", with(8, {0, 0, 0xff, 0xff}), false},
        {"a sequence count of 0xffff", with(button_live + 8, {0xff, 0xff}), false},
        {"a sequence count of 17", with(button_live + 8, {0, 17}), false},
        {"the reset flag set", with(button_live, {0x02, 0, 0, 0x0f}), false},
        {"the list ended early", with(button_live, {0, 0, 0, 1}), false},
        {"a mask changed", with(button_live + 4, {0xff, 0xff}), false},
        {"another default record", with(l.defaults[13] + 6, {0, 0}), false},
        {"cut inside a live record", cut(lives_live + 5), false},
        {"another magic", with(0, {'Z', 'O', 'V', 'I', 'D', 'E', 'F'}), false},
        {"version 9", with(7, {9}), false},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        write_bytes(game_file(), c.bytes);
        EXPECT_EQ(game_config_load(), 1) << c.what;   // the file exists: it counts as loaded
        if (c.applied) {
            EXPECT_EQ(lives()->default_value, 0x000c) << c.what;
        } else {
            EXPECT_TRUE(untouched()) << c.what;
        }
        lives()->default_value = 0x0004;
        for (u32 &n : coin_count) n = 9;
        dispensed_tickets = 5;
    }

    // A sensitivity of 0 is taken as 1; a code past the code table reads as never pressed.
    std::vector<u8> b = with(track_param_live, {0x00, 0x08, 0x00, 0x36});
    b = std::vector<u8>(b.begin(), b.begin() + long(button_live + 8));
    put16(b, 1);
    put32(b, 0x1fffffff);
    const std::vector<u8> rest(good.begin() + long(button_live + 14), good.end());
    b.insert(b.end(), rest.begin(), rest.end());
    write_bytes(game_file(), b);
    game_config_load();
    EXPECT_EQ(Machine->input_ports[2].type, 0x00080136u);
    EXPECT_EQ(seq_of(Machine->input_ports[13].seq), (std::vector<InputCode>{CODE_OTHER}));
    EXPECT_EQ(lives()->default_value, 0x000c);
    for (int scan = 0; scan < 256; scan++) key(scan, true);
    frame();
    EXPECT_EQ(port(4) & 0x01, 0x01);

    // Cut inside the mixer block: the ports and counters are in, the mixer reads what is there.
    write_bytes(game_file(), cut(l.counters + 20 + 5));
    mixer_load_calls = 0;
    game_config_load();
    EXPECT_EQ(mixer_load_calls, 1);
    EXPECT_EQ(mixer_loaded.size(), 5u);
    EXPECT_EQ(coin_count[3], 7u);
}

TEST_F(Config, ACutGameFileKeepsWhatWasReadAndTheSaveKeepsTheOldFile) {
    // The player's run: "Coin 1" on C for this game, 5 lives, 7 coins in coin 1's counter.
    game_config_load();
    InputPort *coin1 = entry_of(Machine->input_ports, IPT_COIN1);
    const size_t coin1_index = size_t(coin1 - Machine->input_ports);
    const size_t lives_index = size_t(lives() - Machine->input_ports);
    ASSERT_LT(coin1_index, lives_index);
    sequence_set_one(coin1->seq, KEYCODE_C);
    lives()->default_value = 0x000c;
    coin_count[0] = 7;
    coin_count[1] = 2;
    coin_count[2] = 1;
    dispensed_tickets = 3;
    game_config_save();
    const std::vector<u8> good = read_bytes(game_file());
    const Layout l = layout_of(good);
    ASSERT_EQ(good.size(), l.counters + 52);

    struct Case {
        const char *what;
        size_t length;
        bool coin1_c, five_lives;
        std::vector<u32> coins;   // the four counters, then the tickets
    };
    const std::vector<Case> cases = {
        {"cut 40 bytes short, inside the coin block", good.size() - 40, true, true, {7, 2, 1, 0, 0}},
        {"cut before the counters", l.counters, true, true, {0, 0, 0, 0, 0}},
        {"cut inside the lives record", l.live[lives_index] + 5, true, false, {9, 9, 9, 9, 5}},
    };
    for (const Case &c : cases) {
        const std::vector<u8> cut(good.begin(), good.begin() + long(c.length));
        write_bytes(game_file(), cut);
        std::filesystem::remove(game_file() + ".bad");
        sequence_copy(coin1->seq, Machine->input_ports_default[coin1_index].seq);
        lives()->default_value = 0x0004;
        for (u32 &n : coin_count) n = 9;
        dispensed_tickets = 5;

        EXPECT_EQ(game_config_load(), 1) << c.what;
        EXPECT_EQ(seq_of(coin1->seq) == std::vector<InputCode>{KEYCODE_C}, c.coin1_c) << c.what;
        EXPECT_EQ(lives()->default_value, c.five_lives ? 0x000c : 0x0004) << c.what;
        EXPECT_EQ((std::vector<u32>{coin_count[0], coin_count[1], coin_count[2], coin_count[3], dispensed_tickets}),
                  c.coins)
            << c.what;

        // The save writes what is in force, and keeps the file it could not read whole.
        testing::internal::CaptureStderr();
        fakes::log_lines.clear();
        game_config_save();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_bytes(game_file() + ".bad"), cut) << c.what;
        EXPECT_EQ(occurrences(err, "dozerod.cfg.bad"), 1) << c.what << ": " << err;
        EXPECT_TRUE(fakes::logged("dozerod.cfg.bad")) << c.what;
        const std::vector<u8> saved = read_bytes(game_file());
        ASSERT_EQ(saved.size(), good.size()) << c.what;
        const Layout s = layout_of(saved);
        const size_t coin1_record = s.live[coin1_index];
        EXPECT_EQ(saved[coin1_record + 9] == 1 && be32(saved, coin1_record + 10) == code_encode_for_file(KEYCODE_C),
                  c.coin1_c)
            << c.what;
        EXPECT_EQ(u32(saved[s.live[lives_index] + 6]) << 8 | saved[s.live[lives_index] + 7],
                  c.five_lives ? 0x000cu : 0x0004u)
            << c.what;
        for (size_t i = 0; i < 5; i++) EXPECT_EQ(be32(saved, s.counters + 4 * i), c.coins[i]) << c.what << " " << i;
    }

    // A file read whole is replaced without a copy or a word.
    std::filesystem::remove(game_file() + ".bad");
    game_config_load();
    testing::internal::CaptureStderr();
    game_config_save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(game_file() + ".bad"));

    // When no copy can be kept (a plain user in a folder it cannot write to), the file stays as
    // it is.
    const std::vector<u8> cut(good.begin(), good.end() - 40);
    write_bytes(game_file(), cut);
    ASSERT_EQ(chmod(std::filesystem::path(cfg).parent_path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(cfg.c_str(), 0555), 0);
    saved_files::as_plain_user([&] {
        game_config_load();
        testing::internal::CaptureStderr();
        game_config_save();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("no copy could be kept as " + game_file() + ".bad: it is left as it is"), std::string::npos)
            << err;
    });
    ASSERT_EQ(chmod(cfg.c_str(), 0755), 0);
    EXPECT_EQ(read_bytes(game_file()), cut);
    EXPECT_FALSE(std::filesystem::exists(game_file() + ".bad"));
    EXPECT_TRUE(saved_files::temporaries_in(cfg).empty());
}

TEST_F(Config, ADefaultFileNotReadWholeIsKeptBesideTheNewOne) {
    std::vector<u8> file = {'Z', 'O', 'V', 'I', 'D', 'E', 'F', 7};
    put32(file, IPT_COIN1);
    for (InputCode code : {KEYCODE_5, KEYCODE_C}) {
        put16(file, 1);
        put32(file, code_encode_for_file(code));
    }
    std::vector<u8> cut = file;
    cut.insert(cut.end(), {0, 0, 0});   // a record cut short
    std::vector<u8> foreign = file;
    foreign[7] = 9;
    std::filesystem::create_directories(cfg);
    for (const std::vector<u8> *bytes : {&cut, &foreign}) {
        write_bytes(default_file(), *bytes);
        std::filesystem::remove(default_file() + ".bad");
        game_config_load();
        testing::internal::CaptureStderr();
        game_config_save();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_bytes(default_file() + ".bad"), *bytes);
        EXPECT_EQ(occurrences(err, "default.cfg.bad"), 1) << err;
        // The new file holds what was read before the cut.
        game_config_load();
        EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq),
                  (std::vector<InputCode>{bytes == &cut ? KEYCODE_C : KEYCODE_5}));
        game_config_save();
    }
}

// Where the records of a default file start, and where the last one ends.
std::vector<size_t> default_records_of(const std::vector<u8> &b) {
    std::vector<size_t> at;
    size_t p = 8;
    while (p < b.size()) {
        at.push_back(p);
        p += 4;
        for (int s = 0; s < 2; s++) p += 2 + 4 * (u32(b[p]) << 8 | b[p + 1]);
    }
    at.push_back(p);
    return at;
}

TEST_F(Config, ADefaultFileCutAnywhereIsKeptAndWhatItHeldBeforeTheCutStays) {
    // The player's keys: Pause on M, Coin 1 on G.
    game_config_load();
    sequence_set_one(default_row(IPT_UI_PAUSE)->seq, KEYCODE_M);
    sequence_set_one(default_row(IPT_COIN1)->seq, KEYCODE_G);
    game_config_save();
    const std::vector<u8> good = read_bytes(default_file());
    const std::vector<size_t> records = default_records_of(good);
    ASSERT_EQ(records.back(), good.size());
    ASSERT_EQ(records.size(), 176u);   // a record for each of the 175 rows before the end row
    // The end of the record of a type.
    auto end_of = [&](u32 type) {
        for (size_t i = 0; i + 1 < records.size(); i++)
            if (be32(good, records[i]) == type) return records[i + 1];
        return size_t(0);
    };
    const size_t pause_end = end_of(IPT_UI_PAUSE), coin1_end = end_of(IPT_COIN1);
    ASSERT_LT(pause_end, coin1_end);

    // Every cut at a record's end (the file has no count, so nothing but the number of records
    // tells those apart from a whole file) and one inside every record.
    std::vector<size_t> cuts;
    for (size_t i = 0; i + 1 < records.size(); i++) {
        cuts.push_back(records[i]);
        cuts.push_back((records[i] + records[i + 1]) / 2);
    }
    for (size_t length : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const std::vector<u8> cut(good.begin(), good.begin() + long(length));
        write_bytes(default_file(), cut);
        std::filesystem::remove(default_file() + ".bad");
        fakes::log_lines.clear();

        game_config_load();
        EXPECT_EQ(default_row(IPT_UI_PAUSE)->seq[0], length >= pause_end ? KEYCODE_M : KEYCODE_P);
        EXPECT_EQ(default_row(IPT_COIN1)->seq[0], length >= coin1_end ? KEYCODE_G : KEYCODE_5);
        testing::internal::CaptureStderr();
        game_config_save();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(read_bytes(default_file() + ".bad"), cut);
        EXPECT_EQ(occurrences(err, "error: "), 1) << err;
        EXPECT_EQ(occurrences(err, "; it is kept as " + default_file() + ".bad\n"), 1) << err;
        EXPECT_EQ(logged_count(default_file() + ".bad"), 1);
    }

    // The whole file is replaced without a copy or a word.
    write_bytes(default_file(), good);
    std::filesystem::remove(default_file() + ".bad");
    game_config_load();
    testing::internal::CaptureStderr();
    game_config_save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(default_file() + ".bad"));
    EXPECT_EQ(read_bytes(default_file()), good);
}

TEST_F(Config, ACopyKeptEarlierIsNeverReplaced) {
    const std::vector<u8> good = saved_game_file();
    const std::vector<u8> first(good.begin(), good.end() - 40), second(good.begin(), good.begin() + 20),
        third(good.begin(), good.begin() + 30), last(good.begin(), good.begin() + 10);
    const std::string bad = game_file() + ".bad";
    // A damaged file, run after run: each copy takes the next free name, and the message names it.
    auto damaged_run = [&](const std::vector<u8> &bytes) {
        write_bytes(game_file(), bytes);
        game_config_load();
        testing::internal::CaptureStderr();
        game_config_save();
        return testing::internal::GetCapturedStderr();
    };
    for (const auto &[bytes, copy] : {std::pair{&first, bad}, std::pair{&second, bad + ".1"}, std::pair{&third, bad + ".2"}}) {
        const std::string err = damaged_run(*bytes);
        EXPECT_EQ(occurrences(err, "error: "), 1) << err;
        EXPECT_EQ(occurrences(err, "; it is kept as " + copy + "\n"), 1) << err;
        EXPECT_EQ(read_bytes(copy), *bytes);
    }
    EXPECT_EQ(read_bytes(bad), first);
    EXPECT_EQ(read_bytes(bad + ".1"), second);

    // The last free name is taken too.
    for (int n = 3; n < KEPT_COPY_NAMES - 1; n++) write_bytes(bad + "." + std::to_string(n), {u8(n)});
    std::string err = damaged_run(last);
    EXPECT_EQ(occurrences(err, "; it is kept as " + bad + ".99\n"), 1) << err;
    EXPECT_EQ(read_bytes(bad + ".99"), last);

    // With every name taken, nothing is copied over and the damaged file stays as it is.
    err = damaged_run(second);
    EXPECT_EQ(occurrences(err, "error: "), 1) << err;
    EXPECT_EQ(occurrences(err, "no copy could be kept (" + bad + " to " + bad + ".99 are all taken)"), 1) << err;
    EXPECT_NE(err.find("not saved"), std::string::npos) << err;
    EXPECT_EQ(read_bytes(game_file()), second);
    EXPECT_EQ(read_bytes(bad), first);
    EXPECT_EQ(read_bytes(bad + ".1"), second);
    EXPECT_EQ(read_bytes(bad + ".2"), third);
    EXPECT_EQ(read_bytes(bad + ".98"), std::vector<u8>{98});
    EXPECT_EQ(read_bytes(bad + ".99"), last);
    EXPECT_FALSE(std::filesystem::exists(bad + ".100"));
}

TEST_F(Config, AFileThatCannotBeOpenedIsLeftAsItIsAndSaidSoOnce) {
    // The player's settings: Coin 1 on G for every game, 7 coins in this game's counter.
    game_config_load();
    sequence_set_one(default_row(IPT_COIN1)->seq, KEYCODE_G);
    coin_count[0] = 7;
    game_config_save();
    // Folders the plain user can write, and the player's files the plain user's.
    ASSERT_EQ(chmod(std::filesystem::path(cfg).parent_path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(cfg.c_str(), 0777), 0);
    for (const std::string &file : {default_file(), game_file()}) saved_files::make_plain_users(file);

    for (const std::string &locked : {default_file(), game_file()}) {
        SCOPED_TRACE(locked);
        const std::vector<u8> before = read_bytes(locked);
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        saved_files::as_plain_user([&] {
            if (FILE *f = std::fopen(locked.c_str(), "rb")) {
                std::fclose(f);
                ADD_FAILURE() << "the plain user reads a file of mode 000";
                return;
            }
            game_config_load();
            coin_count[1] = 4;   // this run's play
            fakes::log_lines.clear();
            testing::internal::CaptureStderr();
            game_config_save();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(occurrences(err, "error: "), 1) << err;
            EXPECT_EQ(occurrences(err, "error: " + locked + " could not be read whole (it cannot be opened: "), 1)
                << err;
            EXPECT_NE(err.find("no copy of it can be made: it is left as it is, and this run's settings for it are "
                               "not saved\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(logged_count(locked + " could not be read whole (it cannot be opened"), 1);
        });
        // Not replaced: the same bytes under the same mode; no copy.
        EXPECT_EQ(saved_files::mode_of(locked), 0);
        ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
        EXPECT_EQ(read_bytes(locked), before);
        EXPECT_FALSE(std::filesystem::exists(locked + ".bad"));
        // The other file was read and saved as usual.
        game_config_load();
        EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_G}));
        EXPECT_EQ(coin_count[0], 7u);
        if (locked == default_file()) {
            EXPECT_EQ(coin_count[1], 4u);   // the game file took this run's play
        }
        game_config_save();
    }
}

TEST_F(Config, ASaveThatCannotBeWrittenSaysSoOncePerFileAndKeepsTheOldFile) {
    saved_game_file();
    // A run: the load, this run's choice of a key for Coin 1, then the save at its end (twice
    // when asked: the message comes once a run).
    auto run = [&](std::string *err, int saves, InputCode coin1) {
        game_config_load();
        ASSERT_NE(default_row(IPT_COIN1)->seq[0], coin1);
        sequence_set_one(default_row(IPT_COIN1)->seq, coin1);
        fakes::log_lines.clear();
        testing::internal::CaptureStderr();
        for (int i = 0; i < saves; i++) game_config_save();
        *err = testing::internal::GetCapturedStderr();
    };
    auto said_once = [&](const std::string &err, const std::string &path) {
        EXPECT_EQ(occurrences(err, "error: " + path + " could not be written: this run's settings for it are not "
                                   "saved\n"),
                  1)
            << err;
        EXPECT_EQ(logged_count(path + " could not be written"), 1);
    };

    // The game file's name taken by a folder: the new file cannot be put in its place.
    std::filesystem::rename(game_file(), cfg + "/kept");
    std::filesystem::create_directories(game_file());
    std::string err;
    run(&err, 2, KEYCODE_Q);
    EXPECT_EQ(occurrences(err, "error: "), 1) << err;
    said_once(err, game_file());
    EXPECT_TRUE(std::filesystem::is_directory(game_file()));
    std::filesystem::remove(game_file());
    std::filesystem::rename(cfg + "/kept", game_file());

    // A write that fails on the way (the disk full after as many bytes as the game file has, and
    // the default file is longer) leaves the old file whole.
    {
        const std::vector<u8> defaults = read_bytes(default_file());
        const size_t room = std::max<size_t>(read_bytes(game_file()).size(), 1024);   // room for what is said
        ASSERT_GT(defaults.size(), room);
        {
            saved_files::DiskFullAfter full(room);
            run(&err, 1, KEYCODE_W);
        }
        EXPECT_EQ(occurrences(err, "error: "), 1) << err;
        said_once(err, default_file());
        EXPECT_EQ(read_bytes(default_file()), defaults);
        EXPECT_TRUE(saved_files::temporaries_in(cfg).empty());
    }

    // A folder the plain user cannot write to: both files are named, neither is touched.
    ASSERT_EQ(chmod(std::filesystem::path(cfg).parent_path().c_str(), 0777), 0);
    const std::vector<u8> game = read_bytes(game_file()), defaults = read_bytes(default_file());
    ASSERT_EQ(chmod(cfg.c_str(), 0555), 0);
    saved_files::as_plain_user([&] {
        std::string said;
        run(&said, 2, KEYCODE_E);
        EXPECT_EQ(occurrences(said, "error: "), 2) << said;
        said_once(said, default_file());
        said_once(said, game_file());
    });
    ASSERT_EQ(chmod(cfg.c_str(), 0755), 0);
    EXPECT_EQ(read_bytes(game_file()), game);
    EXPECT_EQ(read_bytes(default_file()), defaults);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cfg), std::filesystem::directory_iterator()), 2);
}

TEST_F(Config, NoFileLeavesTheDriversSettingsAndAnUnwritableFolderIsSkipped) {
    lives()->default_value = 0x0008;
    EXPECT_EQ(game_config_load(), 0);
    EXPECT_EQ(lives()->default_value, 0x0008);
    EXPECT_EQ(mixer_load_calls, 0);
    EXPECT_EQ(port(6), 0x09);

    write_bytes(cfg, {1});   // a file where the folder should be
    testing::internal::CaptureStderr();
    game_config_save();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_bytes(cfg), std::vector<u8>{1});
    // The player is told that the settings are lost, file by file.
    for (const std::string &path : {default_file(), game_file()}) {
        const std::string said = "error: " + path + " could not be written: this run's settings for it are not saved";
        EXPECT_EQ(occurrences(err, said), 1) << err;
        EXPECT_EQ(logged_count(path + " could not be written"), 1);
    }
}

// An old game file (version 5, 6 or 7: c codes per kind) of Dozerod's list, written the way the
// old versions did, with P1 Button 1 set to "keyboard default, joystick J1 Button 1" and P2
// Button 1 to "Space, J1 Button 1".
std::vector<u8> old_game_file(int version, const InputPort *defaults) {
    const int c = version == 5 ? 1 : (version == 6 ? 2 : 8);
    std::vector<u8> out = {'Z', 'O', 'V', 'I', 'C', 'F', 'G', u8(version)};
    u32 n = 0;
    while ((defaults[n].type & 0xff) != IPT_END) n++;
    put32(out, n);
    auto old_code = [](InputCode code) -> u32 {
        if (code == SEQ_NONE) return 0;
        if (code == SEQ_USE_DEFAULT) return 0xffff;
        return 0xff01 + code;
    };
    auto codes = [&](u32 key, u32 joy) {
        put16(out, key);
        for (int i = 1; i < c; i++) put16(out, 0);
        put16(out, joy);
        for (int i = 1; i < c; i++) put16(out, 0);
    };
    for (int part = 0; part < 2; part++)
        for (u32 i = 0; i < n; i++) {
            const InputPort &e = defaults[i];
            put32(out, e.type);
            put16(out, e.mask);
            put16(out, e.default_value);
            u32 key = old_code(e.seq[0]), joy = e.seq[0] == SEQ_USE_DEFAULT ? 0xffff : 0;
            if (part == 1 && e.type == 0x0f) joy = 0xff05;
            if (part == 1 && e.type == 0x1000f) key = 0xff4b, joy = 0xff05;
            codes(key, joy);
        }
    for (u32 v : {1u, 2u, 3u, 4u, 5u}) put32(out, v);
    return out;
}

TEST_F(Config, OlderGameAndDefaultFilesAreRead) {
    std::filesystem::create_directories(cfg);
    for (int version : {5, 6, 7}) {
        write_bytes(game_file(), old_game_file(version, Machine->input_ports_default));
        EXPECT_EQ(game_config_load(), 1);
        EXPECT_EQ(seq_of(entry_of(Machine->input_ports, 0x0f)->seq), (std::vector<InputCode>{joycode_button(1, 1)}))
            << version;
        EXPECT_EQ(seq_of(entry_of(Machine->input_ports, 0x1000f)->seq),
                  (std::vector<InputCode>{KEYCODE_SPACE, SEQ_OR, joycode_button(1, 1)}))
            << version;
        EXPECT_EQ(seq_of(entry_of(Machine->input_ports, 0x00200032)->seq), (std::vector<InputCode>{KEYCODE_F2}));
        EXPECT_EQ(coin_count[3], 4u);
        EXPECT_EQ(dispensed_tickets, 5u);
    }

    // Default files of versions 4-6 hold the same old forms.
    for (int version : {4, 5, 6}) {
        const int c = version == 4 ? 1 : (version == 5 ? 2 : 8);
        std::vector<u8> file = {'Z', 'O', 'V', 'I', 'D', 'E', 'F', u8(version)};
        put32(file, IPT_COIN1);
        for (u32 key : {0xff01u + KEYCODE_5, 0xff01u + KEYCODE_C}) {
            put16(file, key);
            for (int i = 1; i < c; i++) put16(file, 0);
            for (int i = 0; i < c; i++) put16(file, 0);
        }
        write_bytes(default_file(), file);
        game_config_load();
        EXPECT_EQ(seq_of(default_row(IPT_COIN1)->seq), (std::vector<InputCode>{KEYCODE_C})) << version;
        // These versions wrote other tables: one record is no sign of a cut file.
        testing::internal::CaptureStderr();
        game_config_save();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("default.cfg"), std::string::npos) << version << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(default_file() + ".bad")) << version;
    }
}

TEST_F(Config, OldCodesConvert) {
    struct Case {
        u32 old_code;
        int key, joy;
    } cases[] = {
        {0, SEQ_NONE, SEQ_NONE},
        {0xff01, KEYCODE_A, int(joycode_left(1))},
        {0xff66, KEYCODE_CAPSLOCK, -2},
        {0xff28, KEYCODE_3_PAD, int(joycode_button(4, 6))},
        {0xff67, CODE_OTHER, -2},
        {0xff68, SEQ_NONE, -2},
        {0xff29, -2, CODE_OTHER},
        {0xff2a, -2, SEQ_NONE},
        {0xfffe, SEQ_NONE, SEQ_NONE},
        {0xffff, SEQ_USE_DEFAULT, SEQ_USE_DEFAULT},
        {0xfffd, SEQ_SAME_AS_PREVIOUS, SEQ_SAME_AS_PREVIOUS},
        {0xfffc, SEQ_NOT, SEQ_NOT},
        {0xfffb, SEQ_OR, SEQ_OR},
    };
    for (const Case &c : cases) {
        if (c.key != -2) {
            EXPECT_EQ(legacy_key_code_convert(c.old_code), c.key) << std::hex << c.old_code;
        }
        if (c.joy != -2) {
            EXPECT_EQ(legacy_joy_code_convert(c.old_code), c.joy) << std::hex << c.old_code;
        }
    }
    // An OS key code gets a row of its own.
    const int row = legacy_key_code_convert(0x0064);
    EXPECT_GE(row, 145);
    EXPECT_EQ(legacy_key_code_convert(0x0064), row);
}

}  // namespace
