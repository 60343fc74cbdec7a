// The input system: input codes and sequences, the emulated machine's input ports and the input
// configuration files.
#pragma once
#include "types.h"

typedef u32 InputCode;

#define SEQ_MAX          16
#define CODE_NONE        0x8000       // code_poll_any: nothing went down

// Up to 16 input codes with the "not" and "or" markers.
typedef InputCode InputSequence[SEQ_MAX];

// A driver's compact input-port row; the list ends with a row of type 1 (IPT_END).
struct InputPortTemplate {
    u16 mask;
    u16 default_value;
    u32 type;            // input type in bits 0-7, IPF_* flags above
    const char *name;    // null: no label; all bits set: name from the default input table
};

// An expanded input-port entry; the array ends with an entry of type 1.
struct InputPort {
    u16 mask;
    u16 default_value;
    u32 type;
    const char *name;
    InputSequence seq;
};

#define IPT_END     1
#define IPT_PORT    2
#define IPT_VBLANK  52

// Input codes.
int code_init(void);                 // nonzero on failure
void code_exit(void);
int code_poll_any(void);             // the lowest code that went down since the last poll, or CODE_NONE
int code_is_down(int code);          // nonzero while held

// Input ports.
InputPort *input_ports_build(const InputPortTemplate *templates);   // null when out of memory
void input_ports_dispose(InputPort *ports);                          // null is ignored
void input_ports_frame_update(void);
void input_ports_end_of_vblank(void);

// Input configuration files: 1 when the game's file was read, 0 otherwise.
int game_config_load(void);
void game_config_save(void);
