// Save states: the registry and the state file.
#include "core/state.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"

namespace {

// Keeps a registry of the memory blocks that make up a game's state, and copies them to a state
// file and back. Modules and items are sorted by name, so file offsets and the signature do not
// depend on registration order. A save runs state_save_save_begin, state_save_store_tag for each
// tag in use, then state_save_write_file. A load runs state_save_read_file, state_save_restore_tag
// for each tag, then state_save_drop_buffer. Both share one file buffer and the current tag.
// state_slot_close keeps a new file only when written_file shows that it was written whole.
struct CallbackNode {
    CallbackNode *next;
    SaveStateCallback function;
    int tag;
};

// Sorted by name and without duplicates; state_module_lookup keeps it so, and the file layout
// rests on this order.
SaveStateModule *module_list = nullptr;
// New nodes go to the front of these two lists, so callbacks run in the reverse of their
// registration order.
CallbackNode *presave_list = nullptr;
CallbackNode *postload_list = nullptr;
// Has two uses: it is stamped on new items and callbacks, and it selects which of them a store or
// restore handles.
int current_tag = 0;

// The state file being built or applied.
u8 *file_buffer = nullptr;
// Length of file_buffer in bytes, and 0 when there is no buffer; item_place checks against it.
u32 file_size = 0;
// Borrowed from the caller. Dropping the buffer forgets the handle without closing it; closing
// belongs to state_slot_close.
FakeFileHandle *file_handle = nullptr;
// The last handle that a save wrote whole; state_slot_close keeps only such a file.
FakeFileHandle *written_file = nullptr;

// Exactly eight characters with no terminator, so it has to be compared and copied by length.
const char STATE_MAGIC[8] = {'Z', 'O', 'V', 'I', 'S', 'A', 'V', 'E'};
// Stored in a single header byte, so it has to stay below 256.
const int STATE_VERSION = 1;
// Files are handed to osd_file_read/osd_file_write with an int length.
const u64 STATE_MAX_SIZE = 0x7fffffff;

// Gives the bytes one element takes in the file. The table is indexed by the SS_ type value and
// must stay in step with those constants; a type outside it counts as 0 bytes.
unsigned element_size(int type) {
    static const unsigned sizes[8] = {1, 1, 2, 2, 4, 4, 4, 8};
    return (type >= 0 && type < 8) ? sizes[type] : 0;
}

// The caller owns the copy. Null means that memory ran out.
char *copy_text(const char *text) {
    size_t length = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(length));
    if (copy)
        memcpy(copy, text, length);
    return copy;
}

// Walks every item of the registry in file order.
template <typename Fn>
void for_each_item(Fn fn) {
    for (SaveStateModule *module = module_list; module; module = module->next)
        for (int instance = 0; instance < SS_MAX_INSTANCES; instance++)
            for (SaveStateItem *item = module->instances[instance]; item; item = item->next)
                fn(item);
}

// Gives every item its place in the file; the total size, or 0 when it does not fit.
u32 assign_offsets(void) {
    // Items follow the header back to back without padding: three 16 bit values and then ten bytes
    // get offsets header + 0 and header + 6, for a total of header + 16. Places can therefore be
    // unaligned, which is why the data is moved with memcpy.
    u64 size = STATE_HEADER_SIZE;
    bool fits = true;
    for_each_item([&](SaveStateItem *item) {
        // Tested before the offset is narrowed to 32 bits. Once the limit is passed, the remaining
        // items keep their old offsets and the total is reported as 0.
        if (size > STATE_MAX_SIZE) {
            fits = false;
            return;
        }
        item->offset = static_cast<u32>(size);
        size += static_cast<u64>(element_size(item->type)) * item->count;
    });
    // The last item can push the size over the limit after its own test, so the total is checked
    // once more.
    if (!fits || size > STATE_MAX_SIZE)
        return 0;
    return static_cast<u32>(size);
}

// Adds one block to the sorted list of its module and instance. Only the address is stored, so the
// block must stay valid until state_registry_clear; the name is copied.
void register_item(const char *module_name, int instance, const char *name, void *data,
                   unsigned count, int type) {
    if (!module_name || !name || !data) {
        error_log_printf("Save state registration without a name or data refused\n");
        return;
    }
    if (instance < 0 || instance >= SS_MAX_INSTANCES) {
        error_log_printf("Save state registration with instance %d out of range (%s, %s) refused\n",
                         instance, module_name, name);
        return;
    }
    // The new record is made first, so that running out of memory leaves the registry as it
    // was (no empty module record left behind).
    SaveStateItem *item = static_cast<SaveStateItem *>(malloc(sizeof(SaveStateItem)));
    char *copy = copy_text(name);
    // The module is looked up only when both allocations worked, because the lookup creates a
    // missing module.
    SaveStateModule *module = (item && copy) ? state_module_lookup(module_name) : nullptr;
    if (!module) {
        free(item);
        free(copy);
        return;
    }
    // Holding the address of the link, not of the node, lets the insertion below work the same at
    // the head, in the middle and at the end.
    SaveStateItem **link = &module->instances[instance];
    while (*link) {
        int order = strcmp((*link)->name, name);
        // The first registration wins: the existing item keeps its address and count, and the new
        // record is thrown away.
        if (order == 0) {
            error_log_printf("Duplicate save state registration entry (%s, %d, %s)\n", module_name,
                             instance, name);
            free(item);
            free(copy);
            return;
        }
        // With "a" and "c" in the list, a new "b" stops at "c" while link is the next field of
        // "a", so it goes in between.
        if (order > 0)
            break;
        link = &(*link)->next;
    }
    item->next = *link;
    item->name = copy;
    item->type = type;
    item->data = data;
    item->count = count;
    // The tag in force at registration decides which store and restore calls will handle this
    // item.
    item->tag = current_tag;
    // Zero lies inside the header, so item_place treats the item as having no place until offsets
    // are assigned.
    item->offset = 0;
    *link = item;
}

// Adds a pre-save or post-load function under the current tag.
void ss_register_func(CallbackNode **list, SaveStateCallback function) {
    // The same function may be registered under different tags. A repeat under one tag ends the
    // program, unlike a repeated item, which is just refused.
    for (CallbackNode *node = *list; node; node = node->next) {
        if (node->function == function && node->tag == current_tag) {
            error_log_printf("Duplicate save state function (%d, 0x%x)\n", current_tag,
                             static_cast<unsigned>(reinterpret_cast<uintptr_t>(function)));
            exit(1);
        }
    }
    CallbackNode *node = static_cast<CallbackNode *>(malloc(sizeof(CallbackNode)));
    if (!node) {
        error_log_printf("malloc failed in ss_register_func\n");
        return;
    }
    node->next = *list;
    node->function = function;
    node->tag = current_tag;
    *list = node;
}

void free_callbacks(CallbackNode **list) {
    while (*list) {
        // The successor must be read before the node is freed.
        CallbackNode *next = (*list)->next;
        free(*list);
        *list = next;
    }
}

// Callbacks of other tags are passed over, so a caller has to select the tag first.
void run_callbacks(CallbackNode *list) {
    for (CallbackNode *node = list; node; node = node->next)
        if (node->tag == current_tag)
            node->function();
}

// Where an item's bytes lie in the file buffer, or null for an item that has no place in it
// (registered after the offsets were assigned).
u8 *item_place(const SaveStateItem *item) {
    // The size is 64 bits wide, so the sum with the offset below cannot wrap around and slip under
    // file_size.
    u64 size = static_cast<u64>(element_size(item->type)) * item->count;
    if (!file_buffer || item->offset < STATE_HEADER_SIZE || item->offset + size > file_size)
        return nullptr;
    return file_buffer + item->offset;
}

// Can be called at any time, since free accepts null. It leaves written_file alone, because
// state_slot_close still needs that after the buffer is gone.
void forget_buffer(void) {
    free(file_buffer);
    file_buffer = nullptr;
    file_size = 0;
    file_handle = nullptr;
}

// Keeps the earlier file in place of one whose save failed.
void mark_write_failed(FakeFileHandle *file) {
    // A save can run without a handle, so null is accepted here. state_slot_close reads the flag
    // and abandons the new file.
    if (file)
        file->write_failed = true;
}

// Works the same on any host byte order: 78 56 34 12 in hex gives 0x12345678. The bytes are
// widened before shifting because a byte of 0x80 or more, shifted by 24 as an int, would reach the
// sign bit.
u32 read_le32(const u8 *p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

void write_le32(u8 *p, u32 value) {
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
    p[2] = static_cast<u8>(value >> 16);
    p[3] = static_cast<u8>(value >> 24);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry

SaveStateModule *state_module_lookup(const char *name) {
    if (!name)
        return nullptr;
    // Finds the module, or creates it at its sorted place. Asking for an unknown name therefore
    // changes the registry, and with it the signature, even if no item follows.
    SaveStateModule **link = &module_list;
    while (*link) {
        int order = strcmp((*link)->name, name);
        if (order == 0)
            return *link;
        if (order > 0)
            break;
        link = &(*link)->next;
    }
    // calloc leaves all instance lists empty. Freeing both pointers on failure is fine whichever
    // of the two is null.
    SaveStateModule *module = static_cast<SaveStateModule *>(calloc(1, sizeof(SaveStateModule)));
    char *copy = copy_text(name);
    if (!module || !copy) {
        free(module);
        free(copy);
        return nullptr;
    }
    module->name = copy;
    module->next = *link;
    *link = module;
    return module;
}

SaveStateModule *state_registry_modules(void) { return module_list; }

// In this family the count is in elements, not bytes, and the blocks stay owned by the caller.
void state_save_add_i8(const char *m, int i, const char *n, s8 *d, unsigned c) { register_item(m, i, n, d, c, SS_INT8); }
void state_save_add_u8(const char *m, int i, const char *n, u8 *d, unsigned c) { register_item(m, i, n, d, c, SS_UINT8); }
void state_save_add_i16(const char *m, int i, const char *n, s16 *d, unsigned c) { register_item(m, i, n, d, c, SS_INT16); }
void state_save_add_u16(const char *m, int i, const char *n, u16 *d, unsigned c) { register_item(m, i, n, d, c, SS_UINT16); }
void state_save_add_i32(const char *m, int i, const char *n, s32 *d, unsigned c) { register_item(m, i, n, d, c, SS_INT32); }
void state_save_add_u32(const char *m, int i, const char *n, u32 *d, unsigned c) { register_item(m, i, n, d, c, SS_UINT32); }
// Registers a single int under its own type, which is stored in the file as four little endian
// bytes on any host.
void state_save_add_int(const char *m, int i, const char *n, int *d) { register_item(m, i, n, d, 1, SS_INT); }
void state_save_add_double(const char *m, int i, const char *n, double *d, unsigned c) { register_item(m, i, n, d, c, SS_DOUBLE); }

// These functions run before the items of their tag are copied out, so they can bring registered
// variables up to date.
void state_save_add_presave(SaveStateCallback function) { ss_register_func(&presave_list, function); }
// These functions run after the items of their tag have been copied back, so they can rebuild
// whatever is derived from them.
void state_save_add_postload(SaveStateCallback function) { ss_register_func(&postload_list, function); }

void state_save_select_tag(int tag) { current_tag = tag; }
int state_save_current_tag(void) { return current_tag; }

u32 state_registry_signature(void) {
    // The checksum covers the description of the registry and not the saved values, so saves of
    // the same game at different moments share it. Names, instances, types and counts go in; tags
    // are left out.
    std::vector<u8> layout;
    for (SaveStateModule *module = module_list; module; module = module->next) {
        // The terminating zero is included so that neighbouring names cannot run together: "ab"
        // and "c" differ from "a" and "bc".
        layout.insert(layout.end(), module->name, module->name + strlen(module->name) + 1);
        for (int instance = 0; instance < SS_MAX_INSTANCES; instance++) {
            layout.push_back(static_cast<u8>(instance));
            for (SaveStateItem *item = module->instances[instance]; item; item = item->next) {
                layout.insert(layout.end(), item->name, item->name + strlen(item->name) + 1);
                layout.push_back(static_cast<u8>(item->type));
                u8 count[4];
                // A fixed byte order keeps the signature equal on hosts of different endianness.
                write_le32(count, item->count);
                layout.insert(layout.end(), count, count + 4);
            }
        }
    }
    return static_cast<u32>(crc32(0, layout.data(), static_cast<uInt>(layout.size())));
}

// Frees the records and the copied names, but not the registered data, which belongs to whoever
// registered it.
void state_registry_clear(void) {
    while (module_list) {
        SaveStateModule *module = module_list;
        module_list = module->next;
        for (int instance = 0; instance < SS_MAX_INSTANCES; instance++) {
            while (module->instances[instance]) {
                SaveStateItem *item = module->instances[instance];
                module->instances[instance] = item->next;
                free(item->name);
                free(item);
            }
        }
        free(module->name);
        free(module);
    }
    free_callbacks(&presave_list);
    free_callbacks(&postload_list);
    current_tag = 0;
    forget_buffer();
    // Handles do not outlast the run, and a stale value could match a later handle at the same
    // address.
    written_file = nullptr;
}

void state_save_reset_noop(void) {}

// ---------------------------------------------------------------------------------------------
// The state file

u32 state_save_file_size(void) {
    // Sums like assign_offsets but leaves the offsets untouched, so a file can be checked before
    // it is accepted. A state over the limit gives 0, which no acceptable file length equals.
    u64 size = STATE_HEADER_SIZE;
    for_each_item([&](SaveStateItem *item) { size += static_cast<u64>(element_size(item->type)) * item->count; });
    return size > STATE_MAX_SIZE ? 0 : static_cast<u32>(size);
}

// Starts a save by dropping any earlier buffer and assigning fresh offsets, so items registered
// from here on are not part of this file. The buffer is not cleared, so each tag in use has to be
// stored before the write.
int state_save_save_begin(FakeFileHandle *file) {
    forget_buffer();
    u32 size = assign_offsets();
    // A size of 0 means that the state is over the limit; it takes the same failure path as a
    // failed malloc.
    file_buffer = size ? static_cast<u8 *>(malloc(size)) : nullptr;
    if (!file_buffer) {
        error_log_printf("malloc failed in state_save_save_begin\n");
        ui_popup_text("Error: Unable to save state: out of memory");
        // The handle is marked here because file_handle has not been set yet, so the write step
        // could not reach it.
        mark_write_failed(file);
        return 1;
    }
    file_size = size;
    file_handle = file;
    return 0;
}

void state_save_store_tag(void) {
    if (!file_buffer)
        return;
    // Must come before the copying, or the file would hold values from before the callbacks
    // updated them.
    run_callbacks(presave_list);
    for_each_item([](SaveStateItem *item) {
        if (item->tag != current_tag)
            return;
        u8 *place = item_place(item);
        if (!place)
            return;
        // A plain int is written in a fixed byte order; the other types are copied in the order of
        // the host.
        if (item->type == SS_INT)
            write_le32(place, static_cast<u32>(*static_cast<int *>(item->data)));
        else
            memcpy(place, item->data, static_cast<size_t>(element_size(item->type)) * item->count);
    });
}

int state_save_write_file(void) {
    // Reached when state_save_save_begin failed or was not called, so there is nothing to write.
    if (!file_buffer) {
        mark_write_failed(file_handle);
        forget_buffer();
        return 1;
    }
    u32 signature = state_registry_signature();
    memcpy(file_buffer, STATE_MAGIC, 8);
    // The header holds the magic in bytes 0 to 7, the version in 8, flags in 9, the game name in
    // 10 to 19 and the signature in 20 to 23. The items begin at STATE_HEADER_SIZE.
    file_buffer[8] = STATE_VERSION;
    // Bit 0 records that sound was off. Bit 1, which state_save_restore_tag reads as a request to
    // swap bytes, stays clear.
    file_buffer[9] = (Machine && Machine->sample_rate == 0) ? 1 : 0;
    memset(file_buffer + 10, 0, 10);
    // The field is fixed at ten bytes and not a terminated string: a name of twelve characters
    // keeps its first ten and has no zero after them.
    if (Machine && Machine->driver && Machine->driver->name)
        strncpy(reinterpret_cast<char *>(file_buffer + 10), Machine->driver->name, 10);
    write_le32(file_buffer + 20, signature);

    FakeFileHandle *file = file_handle;
    // Without a handle the count is 0, which differs from the size and so takes the failure path.
    int written = file ? osd_file_write(file, file_buffer, static_cast<int>(file_size)) : 0;
    int result = 0;
    if (written != static_cast<int>(file_size)) {
        error_log_printf("state_save_write_file: wrote %d of %u bytes\n", written, file_size);
        ui_popup_text("Error: Unable to write the save file");
        mark_write_failed(file);
        result = 1;
    } else {
        // This is what later allows state_slot_close to replace the slot's earlier file.
        written_file = file;
    }
    forget_buffer();
    return result;
}

int state_save_read_file(FakeFileHandle *file) {
    forget_buffer();
    u32 signature = state_registry_signature();
    u32 expected = state_save_file_size();
    int length = file ? osd_file_length(file) : 0;
    if (length <= 0) {
        ui_popup_text("Error: This is not a zovi save file");
        return 1;
    }

    // The header is checked first; the whole file is read only when it has the registry's size.
    u8 header[STATE_HEADER_SIZE];
    // A short file is still read as far as it goes, so that its magic can be judged before its
    // length.
    int header_length = length < STATE_HEADER_SIZE ? length : STATE_HEADER_SIZE;
    const char *refusal = nullptr;
    if (osd_file_read(file, header, header_length) != header_length) {
        ui_popup_text("Error: Unable to read the save file");
        refusal = "read";
    } else if (length < 8 || memcmp(header, STATE_MAGIC, 8) != 0) {
        ui_popup_text("Error: This is not a zovi save file");
        refusal = "magic";
    } else if (length < STATE_HEADER_SIZE) {
        ui_popup_text("Error: Save file has the wrong length (%d bytes, %u expected)", length, expected);
        refusal = "length";
    } else if (header[8] != STATE_VERSION) {
        ui_popup_text("Error: Wrong version in save file (%d, 1 expected)", header[8]);
        refusal = "version";
    } else if (read_le32(header + 20) != signature) {
        ui_popup_text("Error: Incompatible save file (signature %08x, expected %08x)",
                      read_le32(header + 20), signature);
        refusal = "signature";
    } else if (static_cast<u32>(length) != expected) {
        ui_popup_text("Error: Save file has the wrong length (%d bytes, %u expected)", length, expected);
        refusal = "length";
    }
    u8 *buffer = nullptr;
    if (!refusal) {
        buffer = static_cast<u8 *>(malloc(expected));
        if (!buffer) {
            error_log_printf("malloc failed in state_save_read_file\n");
            ui_popup_text("Error: Unable to load state: out of memory");
            refusal = "memory";
        } else {
            memcpy(buffer, header, STATE_HEADER_SIZE);
            // Cannot be negative, since the expected size starts from the header size.
            int rest = static_cast<int>(expected - STATE_HEADER_SIZE);
            if (osd_file_read(file, buffer + STATE_HEADER_SIZE, rest) != rest) {
                ui_popup_text("Error: Unable to read the save file");
                refusal = "read";
            }
        }
    }
    // No registered memory has been written up to here, so a refused file leaves the running game
    // as it was.
    if (refusal) {
        error_log_printf("state_save_read_file: file refused (%s)\n", refusal);
        free(buffer);
        return 1;
    }

    int sound_off = Machine ? Machine->sample_rate == 0 : 0;
    // A difference in the sound setting only warns; the load goes on.
    if ((header[9] & 1) && !sound_off)
        ui_popup_text("Warning: Game was saved with sound off, but sound is on.  Result may be interesting.");
    else if (!(header[9] & 1) && sound_off)
        ui_popup_text("Warning: Game was saved with sound on, but sound is off.  Result may be interesting.");

    file_buffer = buffer;
    file_size = expected;
    file_handle = file;
    // The signature matched, so the offsets worked out from the present registry fit the positions
    // in the file.
    assign_offsets();
    return 0;
}

void state_save_restore_tag(void) {
    if (!file_buffer)
        return;
    // Bit 1 of the flags says that the values were stored in the opposite byte order.
    bool swap = (file_buffer[9] & 2) != 0;
    for_each_item([swap](SaveStateItem *item) {
        if (item->tag != current_tag)
            return;
        const u8 *place = item_place(item);
        if (!place)
            return;
        // Read as little endian in both cases, so the swap flag does not apply to this type.
        if (item->type == SS_INT) {
            *static_cast<int *>(item->data) = static_cast<int>(read_le32(place));
            return;
        }
        memcpy(item->data, place, static_cast<size_t>(element_size(item->type)) * item->count);
        // The swap is done in place on the registered memory after the copy. Single byte types
        // need none and fall to the default case.
        if (!swap)
            return;
        switch (item->type) {
        case SS_INT16: case SS_UINT16: state_save_swap16(item->data, item->count); break;
        case SS_INT32: case SS_UINT32: state_save_swap32(item->data, item->count); break;
        case SS_DOUBLE: state_save_swap64(item->data, item->count); break;
        default: break;
        }
    });
    // Runs after all items of the tag are back, so a callback sees the complete restored set.
    run_callbacks(postload_list);
}

void state_save_drop_buffer(void) { forget_buffer(); }

namespace {
// Reverses each element by exchanging bytes from the outside in. Width 4 swaps 0 with 3 and 1 with
// 2, then stops. Working on bytes puts no alignment demand on the data.
void swap_bytes(void *data, unsigned count, unsigned width) {
    u8 *p = static_cast<u8 *>(data);
    for (unsigned i = 0; i < count; i++, p += width)
        for (unsigned a = 0, b = width - 1; a < b; a++, b--) {
            u8 t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
}
}  // namespace

void state_save_swap16(void *data, unsigned count) { swap_bytes(data, count, 2); }
void state_save_swap32(void *data, unsigned count) { swap_bytes(data, count, 4); }
void state_save_swap64(void *data, unsigned count) { swap_bytes(data, count, 8); }

// ---------------------------------------------------------------------------------------------
// Slot files

FakeFileHandle *state_slot_open(const char *game, char slot, int write) {
    if (!game || !slot)
        return nullptr;
    // The slot becomes part of a file name: path separators and control characters are refused.
    if (slot == '/' || slot == '\\' || static_cast<unsigned char>(slot) < 0x20 || slot == 0x7f) {
        error_log_printf("state_slot_open: slot character %d refused\n", static_cast<unsigned char>(slot));
        return nullptr;
    }
    char slot_text[2] = {slot, 0};
    // A null result is handed on to the caller, and state_slot_close accepts it.
    FakeFileHandle *file = osd_fopen(game, slot_text, FT_STATE, write);
    if (file && write && file == written_file)
        written_file = nullptr;   // a new handle at a reused address has written nothing yet
    return file;
}

int state_slot_close(FakeFileHandle *file) {
    if (!file)
        return 0;
    // A file opened for saving replaces the slot's earlier file only when a save wrote it whole.
    bool is_save = !file->temp_path.empty();
    if (is_save && (file->write_failed || file != written_file)) {
        // The pointer is cleared before the handle is given up, so it cannot match a later file at
        // the same address.
        if (file == written_file)
            written_file = nullptr;
        osd_file_abandon(file);
        return 1;
    }
    // Noted before the close, because the handle must not be looked at afterwards. For a file
    // opened for reading it is false, and a failed close then still returns 0.
    bool saved = file == written_file;
    if (saved)
        written_file = nullptr;
    // A save whose last bytes cannot be written (a full disk shows at the close) fails like
    // any other write: the earlier file stays, and the player is told.
    if (osd_file_close(file) != 0 && saved) {
        error_log_printf("state_slot_close: the save file could not be completed\n");
        ui_popup_text("Error: Unable to write the save file");
        return 1;
    }
    return 0;
}
