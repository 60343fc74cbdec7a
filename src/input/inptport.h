// The emulated machine's input ports: a driver's template rows become input-port entries whose
// bits follow the player's keys, the DIP-switch settings and the vertical blank; analog entries
// (paddles, dials, trackballs, sticks, pedals) move with the keys, the mouse and the joysticks;
// the settings live in the default and the per-game configuration files.
#pragma once
#include "input/input.h"

struct FakeFileHandle;

#define MAX_INPUT_PORTS 20

// Input types (bits 0-7 of the type word).
enum : u32 {
    IPT_END = 1,                 // ends a template or an entry array
    IPT_PORT = 2,                // starts a port (PORT_START)
    IPT_JOYSTICK_UP = 3, IPT_JOYSTICK_DOWN, IPT_JOYSTICK_LEFT, IPT_JOYSTICK_RIGHT,
    IPT_JOYSTICKRIGHT_UP = 7, IPT_JOYSTICKRIGHT_DOWN, IPT_JOYSTICKRIGHT_LEFT, IPT_JOYSTICKRIGHT_RIGHT,
    IPT_JOYSTICKLEFT_UP = 11, IPT_JOYSTICKLEFT_DOWN, IPT_JOYSTICKLEFT_LEFT, IPT_JOYSTICKLEFT_RIGHT,
    IPT_BUTTON1 = 15, IPT_BUTTON2, IPT_BUTTON3, IPT_BUTTON4, IPT_BUTTON5, IPT_BUTTON6,
    IPT_BUTTON7, IPT_BUTTON8, IPT_BUTTON9, IPT_BUTTON10,
    IPT_PADDLE = 26, IPT_PADDLE_V, IPT_DIAL, IPT_DIAL_V, IPT_TRACKBALL_X, IPT_TRACKBALL_Y,
    IPT_AD_STICK_X, IPT_AD_STICK_Y, IPT_PEDAL,
    IPT_START1 = 36, IPT_START2, IPT_START3, IPT_START4,
    IPT_COIN1 = 40, IPT_COIN2, IPT_COIN3, IPT_COIN4,
    IPT_SERVICE1 = 44, IPT_SERVICE2, IPT_SERVICE3, IPT_SERVICE4,
    IPT_TILT = 49,
    IPT_DIPSWITCH_NAME = 50,
    IPT_DIPSWITCH_SETTING = 51,
    IPT_VBLANK = 52,
    IPT_UNKNOWN = 53,
    IPT_EXTENSION = 54,          // analog parameters, or the key and joystick codes of an input
    // User-interface keys.
    IPT_UI_CONFIGURE = 55, IPT_UI_ON_SCREEN_DISPLAY, IPT_UI_PAUSE, IPT_UI_RESET_MACHINE,
    IPT_UI_SHOW_GFX, IPT_UI_FRAMESKIP_DEC, IPT_UI_FRAMESKIP_INC, IPT_UI_THROTTLE,
    IPT_UI_SHOW_FPS, IPT_UI_SNAPSHOT, IPT_UI_TOGGLE_CHEAT, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_LEFT,
    IPT_UI_RIGHT, IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_PAN_UP, IPT_UI_PAN_DOWN, IPT_UI_PAN_LEFT,
    IPT_UI_PAN_RIGHT, IPT_UI_SHOW_PROFILER,
    IPT_UI_TOGGLE_DEBUG = 79, IPT_UI_SAVE_STATE, IPT_UI_LOAD_STATE, IPT_UI_ADD_CHEAT,
    IPT_UI_DELETE_CHEAT, IPT_UI_SAVE_CHEAT, IPT_UI_WATCH_VALUE,
};
// In the default input table, the second key of analog type t (the increasing key) has type
// t + IPT_SECOND_KEY_OFFSET, in the row after the type's own row.
#define IPT_SECOND_KEY_OFFSET 54

// Flags of the type word.
#define IPF_MASK_TYPE         0x000000ffu
#define IPF_IMPULSE_LENGTH    0x0000ff00u   // with IPF_IMPULSE: frames the bit is driven
#define IPF_PLAYER_MASK       0x00030000u   // player 1-4 as 0-3
#define IPF_PLAYER1           0x00000000u
#define IPF_PLAYER2           0x00010000u
#define IPF_PLAYER3           0x00020000u
#define IPF_PLAYER4           0x00030000u
#define IPF_FOUR_WAY          0x00080000u
#define IPF_IMPULSE           0x00100000u
#define IPF_TOGGLE_SWITCH     0x00200000u
#define IPF_REVERSED          0x00400000u
#define IPF_AUTO_CENTRE       0x00800000u
#define IPF_CPU_RESET         0x02000000u
#define IPF_CHEAT_ONLY        0x40000000u
#define IPF_DISABLED          0x80000000u
// In the parameter entry of an analog input: the sensitivity in percent and the key delta.
#define IPF_SENSITIVITY(type) (((type) >> 8) & 0xffu)
#define IPF_DELTA(type)       (((type) >> 16) & 0xffu)

// A template row's name that comes from the default input table.
#define IP_NAME_DEFAULT (reinterpret_cast<const char *>(~static_cast<uintptr_t>(0)))

// A driver's compact input-port row; the list ends with a row of type IPT_END.
struct InputPortTemplate {
    u16 mask;
    u16 default_value;
    u32 type;            // input type in bits 0-7, IPF_* flags above
    const char *name;    // null: no label; IP_NAME_DEFAULT: the default input table's name
};

// An expanded input-port entry; the array ends with an entry of type IPT_END.
struct InputPort {
    u16 mask;
    u16 default_value;
    u32 type;
    const char *name;
    InputSequence seq;
};

// Template rows for drivers.
#define INPUT_PORTS_START(name) static const InputPortTemplate name[] = {
#define INPUT_PORTS_END {0, 0, IPT_END, nullptr} };
#define PORT_START {0, 0, IPT_PORT, nullptr},
#define PORT_BIT(mask, default_value, type) {mask, default_value, type, IP_NAME_DEFAULT},
#define PORT_BIT_NAME(mask, default_value, type, name) {mask, default_value, type, name},
#define PORT_DIPNAME(mask, default_value, name) {mask, default_value, IPT_DIPSWITCH_NAME, name},
#define PORT_DIPSETTING(default_value, name) {0, default_value, IPT_DIPSWITCH_SETTING, name},
// The key and joystick codes of the row before (a code above 144 stands for none).
#define PORT_CODE(key, joystick) {key, joystick, IPT_EXTENSION, nullptr},
#define PORT_ANALOG(mask, default_value, type, sensitivity, delta, minimum, maximum)            \
    {mask, default_value, type, IP_NAME_DEFAULT},                                              \
    {minimum, maximum, IPT_EXTENSION | ((sensitivity) << 8) | ((delta) << 16), IP_NAME_DEFAULT},

// ---- the default input table --------------------------------------------------------------
// One row per input type (with player bits), its name and its default sequence; the table ends
// with a row of type IPT_END. The OS layer adjusts it and the default file changes it.
struct InputTypeDefault {
    u32 type;
    const char *name;
    InputSequence seq;
};

#define DEFAULT_INPUT_ROWS 176
extern InputTypeDefault default_input_table[DEFAULT_INPUT_ROWS];

// The default table's sequence for a type (exact match with the player bits; the end row's empty
// sequence when absent).
const InputCode *input_type_default_sequence(u32 type);

// ---- input ports ------------------------------------------------------------------------------
// A new entry array from a template (null when out of memory); frees an array (null ignored).
InputPort *input_ports_build(const InputPortTemplate *templates);
void input_ports_dispose(InputPort *ports);
// The sequence that drives an entry of Machine->input_ports, and its display name.
const InputCode *input_port_active_sequence(const InputPort *entry);
const char *input_port_label(const InputPort *entry);
// Recomputes the 20 port values: at the start of every vblank and at every machine reset.
void input_ports_frame_update(void);
// The end of the vblank: the vblank bits return, the analog inputs move.
void input_ports_end_of_vblank(void);
// The current value of port 0-19 (analog ports interpolated within the frame); 0 for others.
u16 input_port_value(int port);

// The per-frame state of the ports: their values, the vblank bits flipped from the start of the
// vblank to its end, and the analog entry of each port (null when none).
extern u16 port_values[MAX_INPUT_PORTS];
extern u16 vblank_bits[MAX_INPUT_PORTS];
extern InputPort *analog_entries[MAX_INPUT_PORTS];

// The read handlers of the memory maps: low 8 bits, or all 16 bits, of port N.
#define INPUT_PORT_HANDLERS(N)                  \
    int input_port_byte_handler_##N(u32 offset); \
    int input_port_word_handler_##N(u32 offset, u32 keep_mask);
INPUT_PORT_HANDLERS(0) INPUT_PORT_HANDLERS(1) INPUT_PORT_HANDLERS(2) INPUT_PORT_HANDLERS(3)
INPUT_PORT_HANDLERS(4) INPUT_PORT_HANDLERS(5) INPUT_PORT_HANDLERS(6) INPUT_PORT_HANDLERS(7)
INPUT_PORT_HANDLERS(8) INPUT_PORT_HANDLERS(9) INPUT_PORT_HANDLERS(10) INPUT_PORT_HANDLERS(11)
INPUT_PORT_HANDLERS(12) INPUT_PORT_HANDLERS(13) INPUT_PORT_HANDLERS(14) INPUT_PORT_HANDLERS(15)
INPUT_PORT_HANDLERS(16) INPUT_PORT_HANDLERS(17) INPUT_PORT_HANDLERS(18) INPUT_PORT_HANDLERS(19)
#undef INPUT_PORT_HANDLERS

// The input log (recording and playback): the code that writes and reads it sets these hooks;
// while they are null nothing is recorded or played back. The frame hook receives the 20 values
// once they are final (it may replace them from the log and record them); the analog hook each
// value handed out for a read of an analog port.
extern void (*input_log_frame_hook)(u16 values[MAX_INPUT_PORTS]);
extern void (*input_log_analog_hook)(u16 *value);

// ---- analog input -----------------------------------------------------------------------------
// Per port: the analog value in internal units (port value = internal x sensitivity / 100), its
// value of the frame before, and the flag that restarts it at its default on the next update.
extern s32 analog_current[MAX_INPUT_PORTS];
extern s32 analog_previous[MAX_INPUT_PORTS];
extern u8 analog_reset[MAX_INPUT_PORTS];
// Moves the analog input of a port by the keys, the mouse and the joystick (once per frame).
void update_analog_port(int port);
// Sets the port's value between the previous and the current one by the part of the frame run.
void analog_port_interpolate(int port);
// Takes the players' mouse movement and joystick positions from the OS layer (once per frame).
void analog_read_devices(void);

// ---- configuration files ----------------------------------------------------------------------
// Loads the default file and the game's file; 1 when the game's file exists, else 0.
int game_config_load(void);
// Saves both files (the default table returns to its shipped state).
void game_config_save(void);
void default_config_load(void);
void default_config_save(void);

// The readers and writers of the files' records; 0, or -1 when the file ends, a count is out of
// range or a code cannot be converted.
typedef int (*LegacyCodeConverter)(u32 old_code);
int config_sequence_read(FakeFileHandle *file, InputSequence seq);
int config_sequence_write(FakeFileHandle *file, const InputSequence seq);
int config_sequence_read_versioned(FakeFileHandle *file, InputSequence seq, int format);
int legacy_codes_read(FakeFileHandle *file, InputSequence seq, int *position, int count,
                      LegacyCodeConverter converter);
int legacy_port_entry_read_v5(FakeFileHandle *file, InputPort *entry);
int legacy_port_entry_read_v6(FakeFileHandle *file, InputPort *entry);
int legacy_port_entry_read_v7(FakeFileHandle *file, InputPort *entry);
int config_port_entry_read(FakeFileHandle *file, InputPort *entry);
int config_port_entry_write(FakeFileHandle *file, const InputPort *entry);
int legacy_key_code_convert(u32 old_code);   // a code, or -1
int legacy_joy_code_convert(u32 old_code);
