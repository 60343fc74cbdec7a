// Input codes and sequences: the code table and its names, sequence evaluation, the press-once
// and repeat tests, save codes, the text form and interactive recording, on scripted keys and
// a frozen clock.
#include <cstring>
#include <string>
#include <vector>

#include "input/input_support.h"
#include "oslayer/platform/ostime.h"

using namespace input_test;

namespace {

using Codes = InputTest;

// A full sequence has no SEQ_NONE at its end, so the walk is bounded by SEQ_MAX as well.
std::vector<InputCode> seq_of(const InputCode *seq) {
    std::vector<InputCode> out;
    for (int i = 0; i < SEQ_MAX && seq[i] != SEQ_NONE; i++) out.push_back(seq[i]);
    return out;
}

// The array is filled in place in the caller. Clearing it first gives a short list its end, and
// the list must hold no more than SEQ_MAX codes because nothing checks it here.
void make_seq(InputSequence seq, std::initializer_list<InputCode> codes) {
    sequence_clear(seq);
    int i = 0;
    for (InputCode c : codes) seq[i++] = c;
}

TEST_F(Codes, TheTableHoldsTheStandardRowsAndTheirNames) {
    // Later tests build on this count: the standard rows are 0 to 144, so the first row added at
    // run time is 145.
    EXPECT_EQ(input_code_count, 145u);
    EXPECT_EQ(input_code_table[KEYCODE_MENU].kind, u32(CODE_KIND_KEYBOARD));
    EXPECT_EQ(input_code_table[joycode_left(1)].kind, u32(CODE_KIND_JOYSTICK));
    EXPECT_STREQ(code_os_name(KEYCODE_A), "A");
    EXPECT_STREQ(code_os_name(KEYCODE_LCONTROL), "Left Ctrl");
    EXPECT_STREQ(code_os_name(KEYCODE_UP), "Up Arrow");
    EXPECT_STREQ(code_display_name(SEQ_NONE), "None");
    EXPECT_STREQ(code_display_name(SEQ_NOT), "not");
    EXPECT_STREQ(code_display_name(SEQ_OR), "or");
    EXPECT_STREQ(code_display_name(SEQ_USE_DEFAULT), "n/a");
    // No key of the key table carries the second backslash or Pause: never down, no name.
    for (int scan = 0; scan < 256; scan++) key(scan, true);
    settle();
    EXPECT_FALSE(code_is_down(KEYCODE_BACKSLASH2));
    EXPECT_FALSE(code_is_down(KEYCODE_PAUSE));
    EXPECT_STREQ(code_os_name(KEYCODE_BACKSLASH2), "n/a");
    EXPECT_STREQ(code_os_name(KEYCODE_PAUSE), "n/a");
    // This shows that the simulated presses did arrive, so the two codes above are up for want of
    // a key and not for want of input.
    EXPECT_TRUE(code_is_down(KEYCODE_A));
}

// Codes side by side must all hold, "not" turns round only the code after it, and "or" starts a
// new alternative. With F11 and Ctrl down, "F11 not Ctrl not Shift" fails at its first "not". An
// empty sequence, or an empty alternative after a trailing "or", counts as up.
TEST_F(Codes, SequencesCombineCodesWithNotAndOr) {
    struct Case {
        const char *what;
        std::initializer_list<InputCode> seq;
        std::initializer_list<int> keys;
        int down;
    } cases[] = {
        {"F11 alone", {KEYCODE_F11, SEQ_NOT, KEYCODE_LCONTROL, SEQ_NOT, KEYCODE_LSHIFT}, {SC_F11}, 1},
        {"F11 with Ctrl", {KEYCODE_F11, SEQ_NOT, KEYCODE_LCONTROL, SEQ_NOT, KEYCODE_LSHIFT}, {SC_F11, SC_LCTRL}, 0},
        {"Page Up alone", {KEYCODE_PGUP, KEYCODE_LSHIFT}, {SC_PGUP}, 0},
        {"Page Up with Shift", {KEYCODE_PGUP, KEYCODE_LSHIFT}, {SC_PGUP, SC_LSHIFT}, 1},
        {"not A, A up", {SEQ_NOT, KEYCODE_A}, {}, 1},
        {"not A, A down", {SEQ_NOT, KEYCODE_A}, {SC_A}, 0},
        {"second alternative", {KEYCODE_Q, SEQ_OR, KEYCODE_Z}, {SC_Z}, 1},
        {"neither alternative", {KEYCODE_Q, SEQ_OR, KEYCODE_Z}, {SC_X}, 0},
        {"empty", {}, {SC_A}, 0},
        {"a trailing or", {KEYCODE_Q, SEQ_OR}, {}, 0},
        {"a code without a row", {0x0fffffff}, {SC_A}, 0},
        {"other", {CODE_OTHER}, {SC_A}, 0},
    };
    for (const Case &c : cases) {
        // All keys are released first, so that a case does not inherit those of the one before.
        for (int scan = 0; scan < 256; scan++) key(scan, false);
        for (int k : c.keys) key(k, true);
        settle();
        InputSequence seq;
        make_seq(seq, c.seq);
        EXPECT_EQ(sequence_is_down(seq), c.down) << c.what;
    }
}

TEST_F(Codes, AKeyHeldWhenRecordingBeginsCountsOnlyAfterItsRelease) {
    key(SC_A, true);
    settle();
    sequence_record_begin();
    InputSequence seq;
    sequence_set_one(seq, KEYCODE_A);
    // A is physically down, yet both the sequence test and the poll pass over it, so the key that
    // opened the recording is not recorded by accident.
    EXPECT_EQ(sequence_is_down(seq), 0);
    EXPECT_EQ(code_poll_any(), int(SEQ_NONE));
    key(SC_A, false);
    settle();
    EXPECT_EQ(sequence_is_down(seq), 0);
    key(SC_A, true);
    settle();
    EXPECT_EQ(sequence_is_down(seq), 1);
}

TEST_F(Codes, PollAnyReportsEachPressOnceLowestCodeFirst) {
    EXPECT_EQ(code_poll_any(), int(SEQ_NONE));
    key(SC_Z, true);
    key(SC_D, true);
    settle();
    // Z was pressed first, but the walk goes by code and not by time. Each call reports one press,
    // so two keys need two calls.
    EXPECT_EQ(code_poll_any(), int(KEYCODE_D));
    EXPECT_EQ(code_poll_any(), int(KEYCODE_Z));
    EXPECT_EQ(code_poll_any(), int(SEQ_NONE));   // held keys are passed over
    key(SC_D, false);
    settle();
    EXPECT_EQ(code_poll_any(), int(SEQ_NONE));
    key(SC_D, true);
    settle();
    // Only D was released, so only D is reported again; Z has been held all along and stays
    // silent.
    EXPECT_EQ(code_poll_any(), int(KEYCODE_D));

    // F13 has no standard code: the walk adds a row for it and reports that row.
    key(SC_F13, true);
    settle();
    const int f13 = code_poll_any();
    // The new row goes after the 145 standard ones, so its index is at least 145.
    EXPECT_GE(f13, 145);
    EXPECT_STREQ(code_os_name(static_cast<InputCode>(f13)), "F13");
    EXPECT_TRUE(code_is_down(f13));
    EXPECT_EQ(code_poll_any(), int(SEQ_NONE));
}

TEST_F(Codes, NewlyDownAndRepeat) {
    key(SC_A, true);
    settle();
    EXPECT_EQ(code_newly_down(KEYCODE_A), 1);
    // The first call uses up the press, so asking twice in one frame gives 1 and then 0.
    EXPECT_EQ(code_newly_down(KEYCODE_A), 0);

    // Speed 1 at 60 frames per second: the press, then the 4th held call, then every 2nd.
    key(SC_X, true);
    settle();
    std::vector<int> reports;
    for (int call = 0; call < 10; call++) reports.push_back(code_down_repeat(KEYCODE_X, 1));
    // Call 1 is the press, calls 2 to 4 are silent, call 5 is the fourth held one, and then calls
    // 7 and 9 report.
    EXPECT_EQ(reports, (std::vector<int>{1, 0, 0, 0, 1, 0, 1, 0, 1, 0}));
    key(SC_X, false);
    settle();
    EXPECT_EQ(code_down_repeat(KEYCODE_X, 1), 0);
    key(SC_X, true);
    settle();
    // After a release the new press reports at once; the earlier hold count does not carry over.
    EXPECT_EQ(code_down_repeat(KEYCODE_X, 1), 1);

    // The user interface's keys go by the default table: UI Cancel is Escape.
    key(SC_ESC, true);
    settle();
    // These calls take an input type instead of a code, and the key comes from the sequence
    // assigned to that type.
    EXPECT_EQ(ui_key_newly_down(IPT_UI_CANCEL), 1);
    EXPECT_EQ(ui_key_newly_down(IPT_UI_CANCEL), 0);
    key(SC_DOWN, true);
    settle();
    reports.clear();
    for (int call = 0; call < 7; call++) reports.push_back(ui_key_down_repeat(IPT_UI_DOWN, 1));
    // A, X and Escape are still down here, and they neither block Down nor disturb its repeat
    // count.
    EXPECT_EQ(reports, (std::vector<int>{1, 0, 0, 0, 1, 0, 1}));
}

TEST_F(Codes, HexDigits) {
    struct Case {
        int scan, digit;
    } cases[] = {{SC_A, 10}, {SC_F, 15}, {SC_1, 1}, {0x0b, 0}, {SC_Q, -1}};
    // Each key is released before the next, so one digit key at most is down at a time. Q is a key
    // but no hex digit and gives -1, the same answer as no key at all.
    for (const Case &c : cases) {
        key(c.scan, true);
        settle();
        EXPECT_EQ(code_read_hex_digit(), c.digit) << c.scan;
        key(c.scan, false);
        settle();
        EXPECT_EQ(code_read_hex_digit(), -1);
    }
}

// The top four bits of a saved code say how to read the rest: 1 is a standard code or a sequence
// marker, 2 a keyboard's OS code, 3 a joystick's OS code. An unknown tag decodes to SEQ_NONE,
// while a tag 1 code outside the table becomes CODE_OTHER.
TEST_F(Codes, SaveCodes) {
    EXPECT_EQ(code_encode_for_file(KEYCODE_A), 0x10000000u);
    EXPECT_EQ(code_encode_for_file(SEQ_OR), 0x10008005u);
    EXPECT_EQ(code_decode_from_file(0x10000000u | joycode_button(2, 3)), joycode_button(2, 3));
    EXPECT_EQ(code_decode_from_file(0x10008004u), InputCode(SEQ_NOT));
    EXPECT_EQ(code_decode_from_file(0x40000001u), InputCode(SEQ_NONE));   // no such tag
    // A code past the table is never stored as it is.
    EXPECT_EQ(code_decode_from_file(0x1fffffffu), InputCode(CODE_OTHER));
    // The last standard row is 144, so 145 is the first index that must be refused.
    EXPECT_EQ(code_decode_from_file(0x10000000u | 145), InputCode(CODE_OTHER));

    // An OS key without a standard code and without a row yet: a row is added.
    const u32 f13_os_code = 0x64 | 0x7c << 8;
    const InputCode row = code_decode_from_file(0x20000000u | f13_os_code);
    EXPECT_EQ(row, 145u);
    EXPECT_EQ(input_code_count, 146u);
    // An added row is saved by its OS code, here 0x20007c64, and not as index 145, since its index
    // depends on the order in which rows were added.
    EXPECT_EQ(code_encode_for_file(row), 0x20000000u | f13_os_code);
    EXPECT_EQ(code_decode_from_file(0x20000000u | f13_os_code), row);   // found again
    const InputCode stick = code_decode_from_file(0x30000000u | 0x2210);   // joystick 3, button 17
    // Index 146 also shows that decoding F13 a second time reused its row; a duplicate would have
    // pushed the stick to 147.
    EXPECT_EQ(stick, 146u);
    EXPECT_EQ(code_encode_for_file(stick), 0x30002210u);
}

// The size counts the closing zero, so "None" fits in 5 but leaves an empty string in 4. A name
// that does not fit is dropped while its separators stay: "A  B" has two blanks and takes 5 of the
// 6 bytes.
TEST_F(Codes, TextForms) {
    struct Case {
        std::initializer_list<InputCode> seq;
        int size;
        const char *text;
    } cases[] = {
        {{KEYCODE_F11, SEQ_NOT, KEYCODE_LCONTROL}, 64, "F11 not Left Ctrl"},
        {{KEYCODE_UP, SEQ_OR, joycode_up(1)}, 64, "Up Arrow or n/a"},   // no joystick attached
        {{}, 5, "None"},
        {{}, 4, ""},
        {{KEYCODE_A, KEYCODE_LCONTROL, KEYCODE_B}, 6, "A  B"},   // the long name left out
        {{SEQ_USE_DEFAULT}, 16, "n/a"},
    };
    for (const Case &c : cases) {
        InputSequence seq;
        make_seq(seq, c.seq);
        char buffer[64];
        // The filler makes sure that an empty result was really written and not just found in the
        // buffer.
        std::memset(buffer, 'x', sizeof buffer);
        sequence_to_text(seq, buffer, c.size);
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
}

// One recording as the menu runs it, a step per frame: the keys pressed and released one after
// another, then the pause that ends it.
int record(InputSequence seq, int replace, std::initializer_list<int> scans) {
    sequence_record_begin();
    int result = sequence_record_step(seq, replace);   // no key down yet
    // A step returns -1 while the recording goes on, 0 when it has ended and 1 when it was
    // cancelled.
    if (result != -1) return result;
    for (int scan : scans) {
        input_headless_set_key(scan, 1);
        dinput_poll_devices();
        dinput_poll_devices();
        result = sequence_record_step(seq, replace);
        if (result != -1) return result;
        input_headless_set_key(scan, 0);
        dinput_poll_devices();
        dinput_poll_devices();
        result = sequence_record_step(seq, replace);
        if (result != -1) return result;
        // The clock is frozen, so time passes only through these calls. One advance between keys
        // is too short to end the recording.
        ostime_virtual_advance(100);
    }
    // The limit of 20 steps keeps a recording that never ends from hanging the test; -1 is then
    // returned and the caller's check fails.
    for (int step = 0; step < 20 && result == -1; step++) {
        ostime_virtual_advance(100);
        result = sequence_record_step(seq, replace);
    }
    return result;
}

// Pressing the last key again puts a "not" before it, so Shift, Q, Q gives "Shift not Q". A
// rejected sequence still ends with 0 but leaves the sequence empty. With replace at 0 the new
// keys follow an "or", provided that the old codes, the "or" and the new ones fit in 16.
TEST_F(Codes, RecordingBuildsValidatedSequences) {
    struct Case {
        const char *what;
        std::initializer_list<InputCode> before;
        int replace;
        std::initializer_list<int> keys;
        std::vector<InputCode> after;
    } cases[] = {
        {"one key", {KEYCODE_5}, 1, {SC_Q}, {KEYCODE_Q}},
        {"two keys", {}, 1, {SC_LSHIFT, SC_Q}, {KEYCODE_LSHIFT, KEYCODE_Q}},
        {"a key, then another twice", {}, 1, {SC_LSHIFT, SC_Q, SC_Q}, {KEYCODE_LSHIFT, SEQ_NOT, KEYCODE_Q}},
        {"a key twice", {}, 1, {SC_Q, SC_Q}, {}},             // "not Q" alone is rejected
        {"a key three times", {}, 1, {SC_Q, SC_Q, SC_Q}, {}},   // "not not Q" is rejected
        {"appended", {KEYCODE_5}, 0, {SC_Q}, {KEYCODE_5, SEQ_OR, KEYCODE_Q}},
        {"appended to a full one",
         {KEYCODE_A, KEYCODE_B, KEYCODE_C, KEYCODE_D, KEYCODE_E, KEYCODE_F, KEYCODE_G, KEYCODE_H, KEYCODE_I,
          KEYCODE_J, KEYCODE_K, KEYCODE_L, KEYCODE_M},
         0,
         {SC_Q, SC_S, SC_Z},
         {KEYCODE_Q, KEYCODE_S, KEYCODE_Z}},   // 13 + 1 + 3 > 16: replaced
    };
    for (const Case &c : cases) {
        InputSequence seq;
        make_seq(seq, c.before);
        EXPECT_EQ(record(seq, c.replace, c.keys), 0) << c.what;
        EXPECT_EQ(seq_of(seq), c.after) << c.what;
    }
}

TEST_F(Codes, RecordingEndsAtSixteenCodesAndOnCancel) {
    InputSequence seq;
    sequence_set_one(seq, KEYCODE_5);
    // Sixteen different keys are needed, because a repeated one would add a "not" and fill the
    // sequence sooner.
    const int keys[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23};
    sequence_record_begin();
    EXPECT_EQ(sequence_record_step(seq, 1), -1);   // no key down yet
    int result = -1;
    for (int scan : keys) {   // no pause between the keys
        key(scan, true);
        settle();
        EXPECT_EQ(sequence_record_step(seq, 1), -1);
        key(scan, false);
    }
    // The sixteenth key is still answered with -1, and the step after it ends the recording. The
    // clock never moved, so the full sequence ended it and not a pause.
    result = sequence_record_step(seq, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seq_of(seq).size(), 16u);
    EXPECT_EQ(seq[0], InputCode(KEYCODE_Q));

    sequence_set_one(seq, KEYCODE_5);
    sequence_record_begin();
    EXPECT_EQ(sequence_record_step(seq, 1), -1);
    key(SC_ESC, true);
    settle();
    EXPECT_EQ(sequence_record_step(seq, 1), 1);
    // Escape is the UI Cancel key, so it is not recorded, and the sequence keeps what it held
    // before.
    EXPECT_EQ(seq_of(seq), (std::vector<InputCode>{KEYCODE_5}));
}

}  // namespace
