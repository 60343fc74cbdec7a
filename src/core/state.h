// Save states: the registry of every module's emulated state, and the state file built from it.
//
// Modules register their variables once at start-up (module name, instance 0-24, item name,
// data, element count, element type) under the current tag: 0 for machine-wide state, n + 1 for
// CPU n. A state file is a 24-byte header followed by every item's bytes in registry order:
//   0  "ZOVISAVE"        8  version 1        9  flags (bit 0: saved with sound off,
//   10 game name, 10 bytes zero padded           bit 1: elements in the opposite byte order)
//   20 registry signature, least significant byte first     24 items' data
#pragma once
#include <cstddef>

#include "core/types.h"

struct FakeFileHandle;

// Element types of a registered item.
enum {
    SS_INT8 = 0, SS_UINT8 = 1, SS_INT16 = 2, SS_UINT16 = 3,
    SS_INT32 = 4, SS_UINT32 = 5, SS_INT = 6, SS_DOUBLE = 7
};

#define SS_MAX_INSTANCES   25
#define STATE_HEADER_SIZE  24

struct SaveStateItem {
    SaveStateItem *next;
    char *name;
    int type;           // SS_*
    void *data;
    u32 count;
    int tag;
    u32 offset;         // place in the state file, assigned at every save and accepted load
};

struct SaveStateModule {
    SaveStateModule *next;
    char *name;
    SaveStateItem *instances[SS_MAX_INSTANCES];
};

typedef void (*SaveStateCallback)(void);

// Registration. An instance outside 0-24 or a null name or data is logged and refused; a
// repeated (module, instance, item) is logged and ignored.
void state_save_add_i8(const char *module, int instance, const char *name, s8 *data, unsigned count);
void state_save_add_u8(const char *module, int instance, const char *name, u8 *data, unsigned count);
void state_save_add_i16(const char *module, int instance, const char *name, s16 *data, unsigned count);
void state_save_add_u16(const char *module, int instance, const char *name, u16 *data, unsigned count);
void state_save_add_i32(const char *module, int instance, const char *name, s32 *data, unsigned count);
void state_save_add_u32(const char *module, int instance, const char *name, u32 *data, unsigned count);
void state_save_add_int(const char *module, int instance, const char *name, int *data);
void state_save_add_double(const char *module, int instance, const char *name, double *data, unsigned count);

// Callbacks run just before the current tag's items are stored / just after they are restored.
// The same function twice under one tag ends the program (status 1).
void state_save_add_presave(SaveStateCallback function);
void state_save_add_postload(SaveStateCallback function);

void state_save_select_tag(int tag);
int state_save_current_tag(void);
u32 state_registry_signature(void);     // CRC-32 of the registry's layout
void state_registry_clear(void);
void state_save_reset_noop(void);
SaveStateModule *state_module_lookup(const char *module);   // made when missing; null when out of memory
SaveStateModule *state_registry_modules(void);              // the sorted module list (read only)

// The state file. Save: state_save_save_begin, then per tag select + state_save_store_tag, then
// state_save_write_file. Load: state_save_read_file and, only when it returns 0, per tag select
// + state_save_restore_tag, then state_save_drop_buffer.
int state_save_save_begin(FakeFileHandle *file);   // 0 ok; 1 when the buffer cannot be allocated
void state_save_store_tag(void);
int state_save_write_file(void);                   // 0 written whole; 1 failed (reported)
int state_save_read_file(FakeFileHandle *file);    // 0 loaded and accepted; 1 refused, nothing changed
void state_save_restore_tag(void);
void state_save_drop_buffer(void);
u32 state_save_file_size(void);                    // 24 + the registered items' total

void state_save_swap16(void *data, unsigned count);
void state_save_swap32(void *data, unsigned count);
void state_save_swap64(void *data, unsigned count);

// Slot files: every slot has its own file "<game>-<slot>.sta" in the state folder.
// state_slot_open opens it (write nonzero: for saving); a file opened for saving must be closed
// with state_slot_close, which keeps the earlier file unless the new one was written whole.
// state_slot_close: 0, or 1 when a save did not reach the file (reported, the earlier file kept).
FakeFileHandle *state_slot_open(const char *game, char slot, int write);
int state_slot_close(FakeFileHandle *file);
