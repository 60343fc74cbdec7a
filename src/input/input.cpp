// Input codes and sequences: the input-code table (145 standard rows, then rows added for OS
// elements without a standard code), the code tests with their press-once and auto-repeat forms,
// sequence evaluation, text and interactive recording, and the user interface's key tests.
#include <cstdlib>
#include <cstring>

#include "core/coreopts.h"
#include "core/driver.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/ostime.h"

// Turns the OS layer's keys and joystick elements into small codes, each an index into one growing
// table, and tells whether they are down. A test goes from a sequence to its codes, from a code to
// its row, and from there to the OS poll. code_init has to run first: while the row count is 0 the
// code tests find nothing down. The pressed-once flag in a row is shared by the press-once tests,
// sequence evaluation and recording, so a press taken by one is no longer new to the others. The
// user interface's keys keep separate held flags per input type.
InputCodeEntry *input_code_table = nullptr;
u32 input_code_count = 0;

namespace {

u32 input_code_capacity = 0;

bool is_marker(InputCode code) {
    return code == SEQ_NONE || code == SEQ_USE_DEFAULT || code == SEQ_SAME_AS_PREVIOUS || code == SEQ_NOT ||
           code == SEQ_OR;
}

const OsInputCode *os_list(u32 kind) {
    if (kind == CODE_KIND_KEYBOARD) return osd_keyboard_codes();
    if (kind == CODE_KIND_JOYSTICK) return osd_joystick_codes();
    return nullptr;
}

// Appends a row; false when memory runs out (the table is unchanged).
bool append_row(u32 os_code, u32 kind) {
    // Capacity starts at 256 and then doubles. realloc may move the table, so pointers and
    // references to rows don't outlive an append; indexes stay valid. On failure realloc leaves
    // the old block in place, so the pointer is replaced only after the check.
    if (input_code_count == input_code_capacity) {
        const u32 capacity = input_code_capacity ? input_code_capacity * 2 : 256;
        void *grown = std::realloc(input_code_table, capacity * sizeof(InputCodeEntry));
        if (!grown) return false;
        input_code_table = static_cast<InputCodeEntry *>(grown);
        input_code_capacity = capacity;
    }
    input_code_table[input_code_count++] = InputCodeEntry{0, os_code, kind};
    return true;
}

// Finds the code of an OS element, adding a row when it has none. The new code is the index of the
// row just appended. SEQ_NONE means there is no table or no memory.
InputCode from_os(u32 os_code, u32 kind) {
    const InputCode code = code_lookup_os(os_code, kind);
    if (code != SEQ_NONE) return code;
    if (!input_code_table || !append_row(os_code, kind)) return SEQ_NONE;
    return input_code_count - 1;
}

// The first code, 0 up, that is down with its pressed-once flag clear (the flag is then set);
// codes that are up get the flag cleared. SEQ_NONE when none went down.
InputCode first_newly_pressed() {
    code_table_extend();
    // The scan stops at the first new press, so the flags of higher codes wait for a later call.
    // When two keys go down together, one call returns the lower code and the next call the other.
    for (u32 code = 0; code < input_code_count; code++) {
        if (code_poll_os(code)) {
            if (!input_code_table[code].pressed_once) {
                input_code_table[code].pressed_once = 1;
                return code;
            }
        } else {
            input_code_table[code].pressed_once = 0;
        }
    }
    return SEQ_NONE;
}

float machine_frame_rate() {
    // Falls back to 60 when no machine is set up, so the repeat delays also work outside a running
    // game.
    return Machine && Machine->config && Machine->config->frame_rate > 0 ? Machine->config->frame_rate : 60.0f;
}

// Auto-repeat: one counter and multiplier per user (codes, UI keys).
struct Repeat {
    int counter = 0;
    int multiplier = 1;
    void start() {
        // The first repeat takes three times as long as the following ones; due() drops the
        // multiplier back to 1.
        multiplier = 3;
        counter = 0;
    }
    // Counts one held call; true when the repeat is due.
    bool due(int speed) {
        counter++;
        // The limit scales with the frame rate, so with one call per frame the delay in seconds
        // stays about the same. With speed 8 at 60 frames the first repeat comes on the 25th held
        // call (24 < 25), then on every 9th; at 30 frames the first comes on the 13th.
        if (static_cast<float>(speed) * static_cast<float>(multiplier) * machine_frame_rate() / 60.0f <
            static_cast<float>(counter)) {
            multiplier = 1;
            counter = 0;
            return true;
        }
        return false;
    }
};
Repeat code_repeat;
Repeat ui_repeat;

// Indexed by the type's low 8 bits, so types that differ only in their flags or player bits share
// a slot.
u8 ui_key_held[256];   // per input type (bits 0-7)

// Interactive recording.
struct Recording {
    InputCode codes[SEQ_MAX];
    int count = 0;
    u64 last_ms = 0;
};
Recording recording;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table

int code_init(void) {
    // Starting from an empty table makes each standard row land at the index equal to its code.
    // These rows hold OS code 0 because polling finds their element through the OS list instead.
    code_exit();
    for (u32 code = 0; code < STANDARD_CODE_COUNT; code++)
        if (!append_row(0, code < JOYCODE_FIRST ? CODE_KIND_KEYBOARD : CODE_KIND_JOYSTICK)) {
            code_exit();
            return -1;
        }
    return 0;
}

void code_exit(void) {
    std::free(input_code_table);
    input_code_table = nullptr;
    input_code_count = 0;
    // Capacity must return to 0 with the pointer, or the next append would skip the allocation and
    // write through null.
    input_code_capacity = 0;
}

InputCode code_lookup_os(u32 os_code, u32 kind) {
    const OsInputCode *list = os_list(kind);
    if (!list) return SEQ_NONE;
    // Only added rows are searched by OS code, as the standard rows don't store one. An element
    // listed as CODE_OTHER without a row yields SEQ_NONE, which tells from_os and
    // code_table_extend to add it.
    for (u32 code = STANDARD_CODE_COUNT; code < input_code_count; code++)
        if (input_code_table[code].kind == kind && input_code_table[code].os_code == os_code) return code;
    for (const OsInputCode *e = list; e->name; e++)
        if (e->os_code == os_code) return e->standard_code == CODE_OTHER ? SEQ_NONE : e->standard_code;
    return SEQ_NONE;
}

void code_table_extend(void) {
    // Can be called repeatedly: elements that already have a row are skipped, so new rows appear
    // only for newly listed elements.
    if (!input_code_table) return;
    for (u32 kind = CODE_KIND_KEYBOARD; kind <= CODE_KIND_JOYSTICK; kind++)
        for (const OsInputCode *e = os_list(kind); e && e->name; e++)
            if (e->standard_code == CODE_OTHER && code_lookup_os(e->os_code, kind) == SEQ_NONE)
                append_row(e->os_code, kind);   // out of memory: left out, the walk goes on
}

InputCode code_from_os_key(u32 os_code) { return from_os(os_code, CODE_KIND_KEYBOARD); }
InputCode code_from_os_joystick(u32 os_code) { return from_os(os_code, CODE_KIND_JOYSTICK); }

u32 code_encode_for_file(InputCode code) {
    // The top 4 bits tell how to read the rest: 1 for a standard code or marker, 2 for a keyboard
    // OS code, 3 for a joystick one. Added rows are saved by OS code because their index depends
    // on the order in which they were added. Keyboard OS code 0x1234 becomes 0x20001234.
    if (code < STANDARD_CODE_COUNT || code >= input_code_count) return 0x10000000u | (code & 0x0fffffffu);
    const InputCodeEntry &row = input_code_table[code];
    return (row.os_code & 0x0fffffffu) | (row.kind == CODE_KIND_KEYBOARD ? 0x20000000u : 0x30000000u);
}

InputCode code_decode_from_file(u32 save_code) {
    const u32 value = save_code & 0x0fffffffu;
    switch (save_code >> 28) {
    case 1:
        // A code must have a row, or be a marker; anything else from a file stays harmless.
        return value < input_code_count || is_marker(value) ? value : CODE_OTHER;
    // The element may have a different index in this run, or no row yet; from_os finds it or adds
    // it.
    case 2: return from_os(value, CODE_KIND_KEYBOARD);
    case 3: return from_os(value, CODE_KIND_JOYSTICK);
    default: return SEQ_NONE;
    }
}

const char *code_os_name(InputCode code) {
    if (code >= input_code_count) return "n/a";
    const InputCodeEntry &row = input_code_table[code];
    const OsInputCode *list = os_list(row.kind);
    for (const OsInputCode *e = list; e && e->name; e++) {
        // Standard rows are matched by standard code and added rows by OS code, the same split as
        // in code_poll_os. An element that the OS no longer lists gets "n/a".
        if (code < STANDARD_CODE_COUNT) {
            if (e->standard_code == code) return e->name;
        } else if (e->standard_code == CODE_OTHER && e->os_code == row.os_code) {
            return e->name;
        }
    }
    return "n/a";
}

const char *code_display_name(InputCode code) {
    if (code < input_code_count) return code_os_name(code);
    if (code == SEQ_NONE) return "None";
    if (code == SEQ_NOT) return "not";
    if (code == SEQ_OR) return "or";
    return "n/a";
}

// ---------------------------------------------------------------------------------------------
// Code tests

int code_poll_os(InputCode code) {
    if (code >= input_code_count) return 0;
    const InputCodeEntry &row = input_code_table[code];
    // An added row holds its OS code and is polled directly; a standard code must first be
    // translated through the OS list, where the first element carrying it decides.
    if (code >= STANDARD_CODE_COUNT)
        return row.kind == CODE_KIND_KEYBOARD ? osd_key_down(row.os_code) : osd_joystick_code_down(row.os_code);
    for (const OsInputCode *e = os_list(row.kind); e && e->name; e++)
        if (e->standard_code == code)
            return row.kind == CODE_KIND_KEYBOARD ? osd_key_down(e->os_code) : osd_joystick_code_down(e->os_code);
    return 0;   // no element carries this standard code
}

// Tests the level only and leaves the pressed-once flag alone, so it doesn't use up a press.
// Negative codes count as up.
int code_is_down(int code) { return code >= 0 && code_poll_os(static_cast<InputCode>(code)); }

// Reports a press once until some test sees the code up again. The flag is common to all callers,
// so two callers asking about the same code don't both get the press.
int code_newly_down(InputCode code) {
    if (code >= input_code_count) return 0;
    InputCodeEntry &row = input_code_table[code];
    if (code_poll_os(code)) {
        if (row.pressed_once) return 0;
        row.pressed_once = 1;
        return 1;
    }
    row.pressed_once = 0;
    return 0;
}

int code_down_repeat(InputCode code, int speed) {
    if (code >= input_code_count) return 0;
    InputCodeEntry &row = input_code_table[code];
    if (!code_poll_os(code)) {
        row.pressed_once = 0;
        return 0;
    }
    if (!row.pressed_once) {
        row.pressed_once = 1;
        // A new press of any code restarts the one shared counter, so the long first delay begins
        // again.
        code_repeat.start();
        return 1;
    }
    return code_repeat.due(speed) ? 1 : 0;
}

// SEQ_NONE comes back cast to int when nothing was newly pressed.
int code_poll_any(void) { return static_cast<int>(first_newly_pressed()); }

int code_read_hex_digit(void) {
    const InputCode code = first_newly_pressed();
    if (code == SEQ_NONE) return -1;
    // There is no lower bound here, so this relies on KEYCODE_A being the lowest code. KEYCODE_C
    // gives 2 + 10 = 12. A new press that is no hex digit is used up and returns -1, just like no
    // press.
    if (code <= KEYCODE_F) return static_cast<int>(code - KEYCODE_A) + 10;
    if (code >= KEYCODE_0 && code <= KEYCODE_9) return static_cast<int>(code - KEYCODE_0);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Sequences

void sequence_clear(InputSequence seq) {
    // Fills the whole array, not just the first slot, because sequence_compare also looks at the
    // slots after the end.
    for (int i = 0; i < SEQ_MAX; i++) seq[i] = SEQ_NONE;
}

void sequence_set_one(InputSequence seq, InputCode a) {
    sequence_clear(seq);
    seq[0] = a;
}

void sequence_set_two(InputSequence seq, InputCode a, InputCode b) {
    sequence_clear(seq);
    seq[0] = a;
    seq[1] = b;
}

void sequence_set_three(InputSequence seq, InputCode a, InputCode b, InputCode c) {
    sequence_clear(seq);
    seq[0] = a;
    seq[1] = b;
    seq[2] = c;
}

void sequence_copy(InputSequence destination, const InputSequence source) {
    // The size is taken from the type, since an array parameter is really a pointer.
    std::memcpy(destination, source, sizeof(InputSequence));
}

int sequence_compare(const InputSequence a, const InputSequence b) {
    for (int i = 0; i < SEQ_MAX; i++)
        if (a[i] != b[i]) return -1;
    return 0;
}

int sequence_is_down(const InputSequence seq) {
    // Codes within a group must all match and SEQ_OR separates alternatives. For "A not B or C", A
    // down with B up returns 1 at the "or"; with B down too, the first group fails and C decides.
    // The count keeps an empty group or sequence from passing as true.
    bool result = true, not_pending = false;
    int count = 0;
    for (int i = 0; i < SEQ_MAX; i++) {
        const InputCode code = seq[i];
        if (code == SEQ_NONE) break;
        if (code == SEQ_NOT) {
            not_pending = !not_pending;
        } else if (code == SEQ_OR) {
            if (result && count > 0) return 1;
            result = true;
            count = 0;
        } else {
            // After a mismatch the rest of the group is not polled, so the pressed-once flags of
            // those codes stay as they were.
            if (result) {
                bool down = code_poll_os(code) != 0;
                if (code < input_code_count) {
                    InputCodeEntry &row = input_code_table[code];
                    if (!down) row.pressed_once = 0;
                    else if (row.pressed_once) down = false;   // held since recording began
                }
                // Fails the group when a plain code is up or a negated one is down.
                if (down == not_pending) result = false;
            }
            not_pending = false;
            count++;
        }
    }
    return result && count > 0 ? 1 : 0;
}

void sequence_to_text(const InputSequence seq, char *buffer, int size) {
    if (!buffer || size <= 0) return;
    int used = 0;   // bytes written, the terminator not counted
    for (int i = 0; i < SEQ_MAX && seq[i] != SEQ_NONE; i++) {
        if (i > 0 && size - used > 1) buffer[used++] = ' ';
        const char *name = code_display_name(seq[i]);
        if (!name) break;
        const int length = static_cast<int>(std::strlen(name));
        // A name is written whole or left out, and one byte stays reserved for the terminator.
        if (used + length + 1 <= size) {
            std::memcpy(buffer + used, name, static_cast<size_t>(length));
            used += length;
        }
    }
    // The word and its terminator need 5 bytes; a smaller buffer gets an empty string.
    if (used == 0 && size > 4) {
        std::memcpy(buffer, "None", 5);
        return;
    }
    buffer[used < size ? used : size - 1] = '\0';
}

void sequence_record_begin(void) {
    recording.count = 0;
    recording.last_ms = ostime_milliseconds();
    // Marks every code as already pressed, so a key still held from opening the recording is not
    // recorded until it is released and pressed again.
    for (u32 code = 0; code < input_code_count; code++) input_code_table[code].pressed_once = 1;
}

// A recorded sequence must end on a code, may not hold "not not", and each group needs a code
// that is not negated.
static bool sequence_valid(const InputSequence seq) {
    // "A not B" passes; "not A" and "A or not B" fail, because a group of only negated codes would
    // hold while nothing is pressed.
    InputCode previous = SEQ_NONE;
    bool group_has_plain_code = false, after_not = false;
    int length = 0;
    for (int i = 0; i < SEQ_MAX && seq[i] != SEQ_NONE; i++, length++) {
        const InputCode code = seq[i];
        if (code == SEQ_NOT) {
            if (previous == SEQ_NOT) return false;
            after_not = true;
        } else if (code == SEQ_OR) {
            if (previous == SEQ_NOT || previous == SEQ_OR || previous == SEQ_NONE || !group_has_plain_code)
                return false;
            group_has_plain_code = false;
            after_not = false;
        } else {
            if (!after_not) group_has_plain_code = true;
            after_not = false;
        }
        previous = code;
    }
    // An empty sequence is valid and means that no input is assigned.
    if (length == 0) return true;
    return previous != SEQ_NOT && previous != SEQ_OR && group_has_plain_code;
}

// Called repeatedly after sequence_record_begin: -1 while recording goes on, 0 when seq has been
// written, 1 when cancelled with seq untouched. Cancel is tested first so that its key ends the
// recording instead of joining it.
int sequence_record_step(InputSequence seq, int replace) {
    if (ui_key_newly_down(IPT_UI_CANCEL)) return 1;

    const u64 now = ostime_milliseconds();
    // Ends when the buffer is full or 666 ms after the last new press. Before the first press
    // there is no time limit.
    if (recording.count >= SEQ_MAX || (recording.count > 0 && now - recording.last_ms > 666)) {
        int position = 0;
        if (!replace) {
            while (position < SEQ_MAX && seq[position] != SEQ_NONE) position++;
        }
        if (position > 0) {
            // The old codes, the "or" and the new codes must fit together. With "A" stored and B
            // recorded, that is 1 + 1 + 1 slots and the result is "A or B".
            if (position + 1 + recording.count > SEQ_MAX)
                position = 0;   // no room for "or" and the new codes: they replace the sequence
            else
                seq[position++] = SEQ_OR;
        }
        for (int i = 0; i < recording.count && position < SEQ_MAX; i++) seq[position++] = recording.codes[i];
        while (position < SEQ_MAX) seq[position++] = SEQ_NONE;
        // A refused result clears the whole sequence, including the old codes it was added to.
        if (!sequence_valid(seq)) sequence_clear(seq);
        return 0;
    }

    const InputCode code = first_newly_pressed();
    if (code == SEQ_NONE) return -1;
    // Pressing A, B, B first stores A, B; the second B turns the stored one into "not" and is
    // appended, giving "A not B". The full-buffer test above guarantees a slot for the append.
    if (recording.count > 0 && recording.codes[recording.count - 1] == code)
        recording.codes[recording.count - 1] = SEQ_NOT;   // pressed twice: "not" and the key
    recording.codes[recording.count++] = code;
    recording.last_ms = ostime_milliseconds();
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The user interface's keys

int ui_key_newly_down(u32 type) {
    // The held flag covers the whole sequence rather than one code, and is shared with
    // ui_key_down_repeat, so whichever is called first takes the press. A type absent from the
    // default table has an empty sequence and is never down.
    u8 &held = ui_key_held[type & 0xff];
    if (sequence_is_down(input_type_default_sequence(type))) {
        if (held) return 0;
        held = 1;
        return 1;
    }
    held = 0;
    return 0;
}

int ui_key_down_repeat(u32 type, int speed) {
    u8 &held = ui_key_held[type & 0xff];
    if (!sequence_is_down(input_type_default_sequence(type))) {
        held = 0;
        return 0;
    }
    if (!held) {
        held = 1;
        // The user interface has its own repeat counter, so its delays don't disturb those of
        // code_down_repeat. All of its keys share that counter.
        ui_repeat.start();
        return 1;
    }
    return ui_repeat.due(speed) ? 1 : 0;
}
