// The input system: input codes and sequences (this header), the emulated machine's input ports,
// analog controls and the input configuration files (inptport.h, included at the end).
//
// Every key, joystick direction and button that can be tested is an input code, an index into
// the input-code table. A sequence combines up to 16 codes with "not" and "or" into one condition.
#pragma once
#include "core/types.h"

typedef u32 InputCode;

// Standard keyboard codes (0-104), tied to scan codes by the OS layer's key table.
enum : InputCode {
    KEYCODE_A = 0, KEYCODE_B, KEYCODE_C, KEYCODE_D, KEYCODE_E, KEYCODE_F, KEYCODE_G, KEYCODE_H,
    KEYCODE_I, KEYCODE_J, KEYCODE_K, KEYCODE_L, KEYCODE_M, KEYCODE_N, KEYCODE_O, KEYCODE_P,
    KEYCODE_Q, KEYCODE_R, KEYCODE_S, KEYCODE_T, KEYCODE_U, KEYCODE_V, KEYCODE_W, KEYCODE_X,
    KEYCODE_Y, KEYCODE_Z,
    KEYCODE_0 = 26, KEYCODE_1, KEYCODE_2, KEYCODE_3, KEYCODE_4, KEYCODE_5, KEYCODE_6, KEYCODE_7,
    KEYCODE_8, KEYCODE_9,
    KEYCODE_0_PAD = 36, KEYCODE_1_PAD, KEYCODE_2_PAD, KEYCODE_3_PAD, KEYCODE_4_PAD, KEYCODE_5_PAD,
    KEYCODE_6_PAD, KEYCODE_7_PAD, KEYCODE_8_PAD, KEYCODE_9_PAD,
    KEYCODE_F1 = 46, KEYCODE_F2, KEYCODE_F3, KEYCODE_F4, KEYCODE_F5, KEYCODE_F6, KEYCODE_F7,
    KEYCODE_F8, KEYCODE_F9, KEYCODE_F10, KEYCODE_F11, KEYCODE_F12,
    KEYCODE_ESC = 58, KEYCODE_TILDE, KEYCODE_MINUS, KEYCODE_EQUALS, KEYCODE_BACKSPACE, KEYCODE_TAB,
    KEYCODE_OPENBRACE, KEYCODE_CLOSEBRACE, KEYCODE_ENTER, KEYCODE_COLON, KEYCODE_QUOTE,
    KEYCODE_BACKSLASH, KEYCODE_BACKSLASH2, KEYCODE_COMMA, KEYCODE_STOP, KEYCODE_SLASH,
    KEYCODE_SPACE, KEYCODE_INSERT, KEYCODE_DEL, KEYCODE_HOME, KEYCODE_END, KEYCODE_PGUP,
    KEYCODE_PGDN, KEYCODE_LEFT, KEYCODE_RIGHT, KEYCODE_UP, KEYCODE_DOWN, KEYCODE_SLASH_PAD,
    KEYCODE_ASTERISK, KEYCODE_MINUS_PAD, KEYCODE_PLUS_PAD, KEYCODE_DEL_PAD, KEYCODE_ENTER_PAD,
    KEYCODE_PRTSCR, KEYCODE_PAUSE, KEYCODE_LSHIFT, KEYCODE_RSHIFT, KEYCODE_LCONTROL,
    KEYCODE_RCONTROL, KEYCODE_LALT, KEYCODE_RALT, KEYCODE_SCRLOCK, KEYCODE_NUMLOCK,
    KEYCODE_CAPSLOCK, KEYCODE_LWIN, KEYCODE_RWIN, KEYCODE_MENU,
    JOYCODE_FIRST = 105,       // joystick codes 105-144
    STANDARD_CODE_COUNT = 145, // added rows start here
};

// Joystick n (1-4): k = 0 left, 1 right, 2 up, 3 down, 4-9 buttons 1-6.
constexpr InputCode joycode(int n, int k) { return InputCode(JOYCODE_FIRST + 10 * (n - 1) + k); }
constexpr InputCode joycode_left(int n) { return joycode(n, 0); }
constexpr InputCode joycode_right(int n) { return joycode(n, 1); }
constexpr InputCode joycode_up(int n) { return joycode(n, 2); }
constexpr InputCode joycode_down(int n) { return joycode(n, 3); }
constexpr InputCode joycode_button(int n, int button) { return joycode(n, 3 + button); }

// Markers.
#define SEQ_NONE              0x8000   // no code; ends a sequence ("None")
#define CODE_OTHER            0x8001   // an OS element without a standard code; never down
#define SEQ_USE_DEFAULT       0x8002   // an input port's sequence: the default table's one
#define SEQ_SAME_AS_PREVIOUS  0x8003   // an input port's sequence: the previous entry's one
#define SEQ_NOT               0x8004   // the next code must be up ("not")
#define SEQ_OR                0x8005   // separates alternatives ("or")

#define SEQ_MAX 16

// Up to 16 input codes with the "not" and "or" markers; codes after the first SEQ_NONE are
// SEQ_NONE. Groups separated by SEQ_OR; within a group every code must be down, and a code after
// SEQ_NOT must be up.
typedef InputCode InputSequence[SEQ_MAX];

// Kinds of input-code rows.
#define CODE_KIND_KEYBOARD 1
#define CODE_KIND_JOYSTICK 2

// One row of the input-code table; row n describes code n.
struct InputCodeEntry {
    u32 pressed_once;   // held and already reported as newly pressed
    u32 os_code;        // added rows: the OS layer's code of the element; 0 for standard rows
    u32 kind;           // CODE_KIND_*
};

extern InputCodeEntry *input_code_table;
extern u32 input_code_count;

// An element of the OS layer's lists (keyboard; joysticks and mice); a null name ends a list.
struct OsInputCode {
    const char *name;
    u32 os_code;
    u32 standard_code;   // a standard code, or CODE_OTHER
};

// ---- the code table ---------------------------------------------------------------------------
// Allocates the 145 standard rows; 0, or -1 when memory runs out.
int code_init(void);
// Frees the table (the row count becomes 0).
void code_exit(void);
// The code of an OS element of a kind (CODE_KIND_*), or SEQ_NONE.
InputCode code_lookup_os(u32 os_code, u32 kind);
// Appends rows for the OS elements without a standard code that have no row yet.
void code_table_extend(void);
// The code of an OS key / joystick element, appending a row when it has none (SEQ_NONE when
// memory runs out).
InputCode code_from_os_key(u32 os_code);
InputCode code_from_os_joystick(u32 os_code);
// A code's form in the configuration files (0x1..., 0x2... keyboard row, 0x3... joystick row),
// and back. Decoding never yields a code without a row: such codes become CODE_OTHER.
u32 code_encode_for_file(InputCode code);
InputCode code_decode_from_file(u32 save_code);
// The OS layer's name of a code's element ("n/a" when it has none), and the display name of a
// code or marker.
const char *code_os_name(InputCode code);
const char *code_display_name(InputCode code);

// ---- code tests (a code without a row is never down) ----------------------------------------
int code_poll_os(InputCode code);     // nonzero while down
int code_is_down(int code);           // nonzero while held
int code_newly_down(InputCode code);  // nonzero once per press
int code_down_repeat(InputCode code, int speed);   // once per press, then auto-repeat
// The lowest code that went down since the last poll (each press reported once), or SEQ_NONE.
int code_poll_any(void);
// The first newly pressed key as a hex digit (A-F 10-15, 0-9), -1 for another code or none.
int code_read_hex_digit(void);

// ---- sequences --------------------------------------------------------------------------------
void sequence_clear(InputSequence seq);
void sequence_set_one(InputSequence seq, InputCode a);
void sequence_set_two(InputSequence seq, InputCode a, InputCode b);
void sequence_set_three(InputSequence seq, InputCode a, InputCode b, InputCode c);
void sequence_copy(InputSequence destination, const InputSequence source);
int sequence_compare(const InputSequence a, const InputSequence b);   // 0 equal, -1 otherwise
int sequence_is_down(const InputSequence seq);                         // 1 or 0
// The text form ("F11 not Left Ctrl", "None"), bounded by size.
void sequence_to_text(const InputSequence seq, char *buffer, int size);
// Interactive recording: begin, then one step per frame: 1 cancelled (the old sequence stays),
// 0 finished (seq holds the result), -1 still recording.
void sequence_record_begin(void);
int sequence_record_step(InputSequence seq, int replace);

// ---- the user interface's keys ----------------------------------------------------------------
// The default sequence of an input type (UI_* types), once per press / with auto-repeat.
int ui_key_newly_down(u32 type);
int ui_key_down_repeat(u32 type, int speed);

#include "input/inptport.h"
