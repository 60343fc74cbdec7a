// The input configuration files: "default" (the player's changes to the default input table,
// shared by all games) and "<game>" (the game's port entries, coin counters, dispensed tickets
// and mixer levels), both in the configuration folder, all numbers big-endian. Older versions
// are read too. A game file is taken only when it matches the port list it claims to describe; a
// file cut short or damaged further on keeps what was read before that point. A file that could
// not be read whole (or not opened at all) is kept as "<name>.bad" (or the next free
// "<name>.bad.<n>") before the save replaces it, or else left as it is; that, and a save that
// fails, is said once on standard error and in the error log.
#include <cstdio>
#include <cstring>
#include <string>

#include "chips/ticket.h"
#include "romset/romload.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "input/inprec.h"
#include "input/input.h"
#include "sound/mixer.h"
#include "oslayer/osdepend.h"

namespace {

const char kDefaultMagic[] = "ZOVIDEF";
const char kGameMagic[] = "ZOVICFG";
constexpr u8 kDefaultVersion = 7;
constexpr u8 kGameVersion = 8;

// The shipped default table (after the OS layer's adjustments), kept from load to save.
InputTypeDefault shipped_table[DEFAULT_INPUT_ROWS];
bool shipped_kept = false;

// The rows of the default table before its end row: the records a default file holds.
int default_rows() {
    int n = 0;
    while (default_input_table[n].type != IPT_END) n++;
    return n;
}

int read_bytes(FakeFileHandle *file, void *buffer, int length) {
    return osd_file_read(file, buffer, length) == length ? 0 : -1;
}

int read_u16(FakeFileHandle *file, u16 *value) {
    u8 b[2];
    if (read_bytes(file, b, 2) != 0) return -1;
    *value = static_cast<u16>(b[0] << 8 | b[1]);
    return 0;
}

int read_u32(FakeFileHandle *file, u32 *value) {
    u8 b[4];
    if (read_bytes(file, b, 4) != 0) return -1;
    *value = static_cast<u32>(b[0]) << 24 | static_cast<u32>(b[1]) << 16 | static_cast<u32>(b[2]) << 8 | b[3];
    return 0;
}

int write_u16(FakeFileHandle *file, u16 value) {
    const u8 b[2] = {static_cast<u8>(value >> 8), static_cast<u8>(value)};
    return osd_file_write(file, b, 2) == 2 ? 0 : -1;
}

int write_u32(FakeFileHandle *file, u32 value) {
    const u8 b[4] = {static_cast<u8>(value >> 24), static_cast<u8>(value >> 16), static_cast<u8>(value >> 8),
                     static_cast<u8>(value)};
    return osd_file_write(file, b, 4) == 4 ? 0 : -1;
}

bool is_analog(u32 type) {
    const u32 t = type & IPF_MASK_TYPE;
    return t >= IPT_PADDLE && t <= IPT_PEDAL;
}

// A code that has a row of the table (rather than a marker).
bool is_real_code(InputCode code) { return code < input_code_count; }

// The entries of an array before its end entry.
u32 entry_count(const InputPort *ports) {
    u32 n = 0;
    while (ports && (ports[n].type & IPF_MASK_TYPE) != IPT_END) n++;
    return n;
}

int port_entry_read(FakeFileHandle *file, InputPort *entry, int format) {
    switch (format) {
    case 5: return legacy_port_entry_read_v5(file, entry);
    case 6: return legacy_port_entry_read_v6(file, entry);
    case 7: return legacy_port_entry_read_v7(file, entry);
    case 8: return config_port_entry_read(file, entry);
    default: return -1;
    }
}

bool same_entry(const InputPort &a, const InputPort &b) {
    return a.type == b.type && a.mask == b.mask && a.default_value == b.default_value &&
           sequence_compare(a.seq, b.seq) == 0;
}

// A live record may differ from the driver's default record only where the player can change it:
// the setting (default value) of any entry, the direction of an analog control, and the
// sensitivity and key delta in an analog control's parameter entry. The sensitivity is at least 1.
bool live_entry_acceptable(InputPort *live, const InputPort &driver) {
    const u32 type = driver.type & IPF_MASK_TYPE;
    u32 free_bits = 0;
    if (type == IPT_EXTENSION) free_bits = 0x00ffff00u;
    else if (is_analog(type)) free_bits = IPF_REVERSED;
    if ((live->type ^ driver.type) & ~free_bits) return false;
    if (live->mask != driver.mask) return false;
    if (type == IPT_EXTENSION) {
        if (live->default_value != driver.default_value) return false;   // the range stays the driver's
        if (IPF_SENSITIVITY(live->type) == 0) live->type |= 1u << 8;
    }
    return true;
}

// What a run knows of one of its two files. The save keeps a file the load could not read whole
// before it writes a new one, so the settings the load could not take are never lost.
struct FileState {
    std::string trouble;     // why the load could not read it whole; "" when it could (or there
                             // was none, or it was empty)
    bool keep_as_is;         // no copy could be kept: the file is not replaced this run
    bool save_failure_said;  // a failed save of it was reported this run
};
FileState default_file;
FileState game_file;

// A fresh state for a load; a file there that cannot be opened counts as one not read whole.
void begin_load(FileState &state, const char *name) {
    state = FileState{};
    std::string reason;
    if (osd_config_unopenable(name, &reason)) state.trouble = "it cannot be opened: " + reason;
}

// Bytes of the file not read yet.
long bytes_left(FakeFileHandle *file) { return long(osd_file_length(file)) - long(osd_file_tell(file)); }

// Why a record could not be read: the file ended, or what it held could not be taken (a
// sequence longer than a sequence holds, an old code that does not convert).
const char *failed_read(FakeFileHandle *file) { return osd_file_eof(file) ? "it ends early" : "it is damaged"; }

// Reads the game file into the live entries, the counters and the mixer levels; the reason the
// file could not be read whole, or "" when it was.
std::string read_game_file(FakeFileHandle *file) {
    if (osd_file_length(file) <= 0) return "";
    char header[8] = {};
    if (read_bytes(file, header, 8) != 0 || std::memcmp(header, kGameMagic, 7) != 0)
        return "it is not a configuration file";
    const int format = header[7];
    if (format < 5 || format > 8) return "it is of a version this program does not read";

    InputPort *defaults = Machine->input_ports_default;
    InputPort *live = Machine->input_ports;
    const u32 n = entry_count(defaults);
    if (n != entry_count(live)) return "it was written for another list of inputs";
    u32 count;
    if (read_u32(file, &count) != 0) return "it ends early";
    if (count != n) return "it was written for another list of inputs";

    // The file applies only to the very port list that wrote it: nothing is taken before all
    // the driver's records are found in it unchanged.
    InputPort scratch = {};
    for (u32 i = 0; i < n; i++) {
        if (port_entry_read(file, &scratch, format) != 0) return failed_read(file);
        if (!same_entry(scratch, defaults[i])) return "it was written for another list of inputs";
    }

    // The live records are taken one by one: a file that ends early, or is damaged further on,
    // keeps the records read before that point in force.
    for (u32 i = 0; i < n; i++) {
        if (port_entry_read(file, &scratch, format) != 0) return failed_read(file);
        if (!live_entry_acceptable(&scratch, defaults[i])) return "it is damaged";
        live[i].type = scratch.type;
        live[i].mask = scratch.mask;
        live[i].default_value = scratch.default_value;
        sequence_copy(live[i].seq, scratch.seq);
    }
    for (int i = 0; i < 4; i++) {
        coin_lockout[i] = 0;
        coin_line_state[i] = 0;
        coin_count[i] = 0;
    }
    dispensed_tickets = 0;
    for (u32 &c : coin_count)
        if (read_u32(file, &c) != 0) return "it ends early";
    if (read_u32(file, &dispensed_tickets) != 0) return "it ends early";
    const long mixer_bytes = bytes_left(file);
    mixer_load_settings(file);
    if (mixer_bytes < long(2 * MIXER_MAX_CHANNELS)) return "it ends early";
    if (mixer_bytes > long(2 * MIXER_MAX_CHANNELS)) return "it holds more than this program writes";
    return "";
}

// Says it on standard error and in the error log.
void report(const std::string &text) {
    std::fprintf(stderr, "error: %s\n", text.c_str());
    error_log_printf("%s\n", text.c_str());
}

// Keeps a file that the load could not read whole as a copy and says so, once; false when it
// could not be kept, and then the file must not be replaced this run.
bool keep_damaged(const char *name, FileState &state) {
    if (state.keep_as_is) return false;
    if (state.trouble.empty()) return true;
    std::string path, copy;
    const int kept = osd_keep_damaged_config(name, &path, &copy);
    const std::string what = path + " could not be read whole (" + state.trouble + ")";
    state.trouble.clear();
    const char *const left = ": it is left as it is, and this run's settings for it are not saved";
    switch (kept) {
    case KEEP_NOTHING: return true;   // gone or emptied meanwhile: nothing to keep
    case KEEP_COPIED: report(what + "; it is kept as " + copy); return true;
    case KEEP_UNREADABLE: report(what + ", and no copy of it can be made" + left); break;
    case KEEP_NO_FREE_NAME:
        report(what + ", and no copy could be kept (" + path + ".bad to " + copy + " are all taken)" + left);
        break;
    default: report(what + ", and no copy could be kept as " + copy + left); break;
    }
    state.keep_as_is = true;
    return false;
}

// Says, once per run, that the file of this name could not be written.
void save_failed(const char *name, FileState &state) {
    if (state.save_failure_said) return;
    state.save_failure_said = true;
    osd_report_not_written(osd_config_path(name), "this run's settings for it are not saved");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sequences and port records

int config_sequence_read(FakeFileHandle *file, InputSequence seq) {
    u16 count;
    if (read_u16(file, &count) != 0 || count > SEQ_MAX) return -1;
    sequence_clear(seq);
    int position = 0;
    for (int i = 0; i < count; i++) {
        u32 save_code;
        if (read_u32(file, &save_code) != 0) return -1;
        const InputCode code = code_decode_from_file(save_code);
        if (code != SEQ_NONE) seq[position++] = code;   // a code that cannot be stored is dropped
    }
    return 0;
}

int config_sequence_write(FakeFileHandle *file, const InputSequence seq) {
    int count = 0;
    while (count < SEQ_MAX && seq[count] != SEQ_NONE) count++;
    if (write_u16(file, static_cast<u16>(count)) != 0) return -1;
    for (int i = 0; i < count; i++)
        if (write_u32(file, code_encode_for_file(seq[i])) != 0) return -1;
    return 0;
}

int config_sequence_read_versioned(FakeFileHandle *file, InputSequence seq, int format) {
    int per_kind;
    switch (format) {
    case 5: per_kind = 1; break;
    case 6: per_kind = 2; break;
    case 7: per_kind = 8; break;
    case 8: return config_sequence_read(file, seq);
    default: return -1;
    }
    sequence_clear(seq);
    int position = 0;
    if (legacy_codes_read(file, seq, &position, per_kind, legacy_key_code_convert) != 0) return -1;
    return legacy_codes_read(file, seq, &position, per_kind, legacy_joy_code_convert);
}

int legacy_codes_read(FakeFileHandle *file, InputSequence seq, int *position, int count,
                      LegacyCodeConverter converter) {
    // Stores a code while the sequence has room; the rest of an overlong old record is dropped.
    auto store = [&](InputCode code) {
        if (*position < SEQ_MAX) seq[(*position)++] = code;
    };
    int read = 0;
    u16 old_code;
    if (read_u16(file, &old_code) != 0) return -1;
    read++;
    int converted = converter(old_code);
    if (converted < 0) return -1;
    InputCode code = static_cast<InputCode>(converted);

    // A joystick code replaces a keyboard part that only asked for the default.
    if (*position == 1 && seq[0] == SEQ_USE_DEFAULT && (is_real_code(code) || code == SEQ_NOT)) *position = 0;

    if (code != SEQ_NONE && (*position == 0 || is_real_code(seq[0]) || seq[0] == SEQ_NOT)) {
        bool take = true;
        if (*position > 0) {
            if (!is_real_code(code) && code != SEQ_NOT) take = false;
            else store(SEQ_OR);
        }
        if (take) {
            store(code);
            while (read < count) {
                if (read_u16(file, &old_code) != 0) return -1;
                read++;
                converted = converter(old_code);
                if (converted < 0) return -1;
                if (static_cast<InputCode>(converted) == SEQ_NONE) break;
                store(static_cast<InputCode>(converted));
            }
        }
    }
    for (; read < count; read++)
        if (read_u16(file, &old_code) != 0) return -1;
    return 0;
}

static int legacy_port_entry_read(FakeFileHandle *file, InputPort *entry, int format) {
    u32 type;
    u16 mask, default_value;
    if (read_u32(file, &type) != 0 || read_u16(file, &mask) != 0 || read_u16(file, &default_value) != 0) return -1;
    entry->type = type;
    entry->mask = mask;
    entry->default_value = default_value;
    return config_sequence_read_versioned(file, entry->seq, format);
}

int legacy_port_entry_read_v5(FakeFileHandle *file, InputPort *entry) { return legacy_port_entry_read(file, entry, 5); }
int legacy_port_entry_read_v6(FakeFileHandle *file, InputPort *entry) { return legacy_port_entry_read(file, entry, 6); }
int legacy_port_entry_read_v7(FakeFileHandle *file, InputPort *entry) { return legacy_port_entry_read(file, entry, 7); }
int config_port_entry_read(FakeFileHandle *file, InputPort *entry) { return legacy_port_entry_read(file, entry, 8); }

int config_port_entry_write(FakeFileHandle *file, const InputPort *entry) {
    if (write_u32(file, entry->type) != 0 || write_u16(file, entry->mask) != 0 ||
        write_u16(file, entry->default_value) != 0)
        return -1;
    return config_sequence_write(file, entry->seq);
}

// Old keyboard codes: 0xff01 + n is standard code n (n = 0-101), 0xff67 "other", 0, 0xff68 and
// 0xfffe none, four markers; anything else an OS key code.
int legacy_key_code_convert(u32 old_code) {
    switch (old_code) {
    case 0: case 0xff68: case 0xfffe: return SEQ_NONE;
    case 0xff67: return CODE_OTHER;
    case 0xffff: return SEQ_USE_DEFAULT;
    case 0xfffd: return SEQ_SAME_AS_PREVIOUS;
    case 0xfffc: return SEQ_NOT;
    case 0xfffb: return SEQ_OR;
    default: break;
    }
    if (old_code >= 0xff01 && old_code <= 0xff01 + 101) return static_cast<int>(old_code - 0xff01);
    const InputCode code = code_from_os_key(old_code);
    return code == SEQ_NONE ? -1 : static_cast<int>(code);
}

// Old joystick codes: 0xff01 + n is joystick code 105 + n (n = 0-39), 0xff29 "other", 0, 0xff2a
// and 0xfffe none, the same markers; anything else an OS joystick code.
int legacy_joy_code_convert(u32 old_code) {
    switch (old_code) {
    case 0: case 0xff2a: case 0xfffe: return SEQ_NONE;
    case 0xff29: return CODE_OTHER;
    case 0xffff: return SEQ_USE_DEFAULT;
    case 0xfffd: return SEQ_SAME_AS_PREVIOUS;
    case 0xfffc: return SEQ_NOT;
    case 0xfffb: return SEQ_OR;
    default: break;
    }
    if (old_code >= 0xff01 && old_code <= 0xff01 + 39) return static_cast<int>(JOYCODE_FIRST + old_code - 0xff01);
    const InputCode code = code_from_os_joystick(old_code);
    return code == SEQ_NONE ? -1 : static_cast<int>(code);
}

// ---------------------------------------------------------------------------------------------
// The default file

void default_config_load(void) {
    osd_adjust_input_defaults(default_input_table);
    std::memcpy(shipped_table, default_input_table, sizeof shipped_table);
    shipped_kept = true;
    begin_load(default_file, "default");

    FakeFileHandle *file = osd_fopen("default", nullptr, FT_CONFIG, 0);
    if (!file) return;
    const long length = osd_file_length(file);
    char header[8] = {};
    int format = 0;
    if (read_bytes(file, header, 8) == 0 && std::memcmp(header, kDefaultMagic, 7) == 0 && header[7] >= 4 &&
        header[7] <= 7)
        format = header[7] + 1;   // the default file's version is one below the game file's
    else if (length > 0 && default_file.trouble.empty())
        default_file.trouble = std::memcmp(header, kDefaultMagic, 7) == 0 && length >= 8
                                   ? "it is of a version this program does not read"
                                   : "it is not a configuration file";
    // Record by record to the end of the file; the records before a damaged or cut one stay.
    int records = 0;
    while (format && bytes_left(file) > 0) {
        u32 type;
        InputSequence shipped, chosen;
        if (read_u32(file, &type) != 0 || config_sequence_read_versioned(file, shipped, format) != 0 ||
            config_sequence_read_versioned(file, chosen, format) != 0) {
            if (default_file.trouble.empty()) default_file.trouble = failed_read(file);
            break;
        }
        records++;
        // Taken only while the shipped default is still the one the record was made from.
        for (InputTypeDefault *row = default_input_table; row->type != IPT_END; row++)
            if (row->type == type && sequence_compare(row->seq, shipped) == 0) sequence_copy(row->seq, chosen);
    }
    // A file of this version holds a record for every row of the table, and has no count: one
    // that holds fewer was cut at a record's end. (Older versions wrote other tables.)
    if (format == kDefaultVersion + 1 && records < default_rows() && default_file.trouble.empty())
        default_file.trouble = "it ends early";
    osd_file_close(file);
}

void default_config_save(void) {
    if (!shipped_kept) {
        std::memcpy(shipped_table, default_input_table, sizeof shipped_table);
        shipped_kept = true;
    }
    if (keep_damaged("default", default_file)) {
        // Written through a temporary that replaces the file only when every write succeeded.
        FakeFileHandle *file = osd_fopen("default", nullptr, FT_CONFIG, 1);
        if (file) {
            osd_file_write(file, kDefaultMagic, 7);
            osd_file_write(file, &kDefaultVersion, 1);
            for (int i = 0; default_input_table[i].type != IPT_END; i++) {
                write_u32(file, default_input_table[i].type);
                config_sequence_write(file, shipped_table[i].seq);
                config_sequence_write(file, default_input_table[i].seq);
            }
        }
        if (!file || osd_file_close(file) != 0) save_failed("default", default_file);
    }
    for (int i = 0; i < DEFAULT_INPUT_ROWS; i++) sequence_copy(default_input_table[i].seq, shipped_table[i].seq);
}

// ---------------------------------------------------------------------------------------------
// The game file

int game_config_load(void) {
    default_config_load();
    const char *name = Machine && Machine->driver ? Machine->driver->name : nullptr;
    game_file = FileState{};
    if (name) begin_load(game_file, name);
    FakeFileHandle *file = name ? osd_fopen(name, nullptr, FT_CONFIG, 0) : nullptr;
    const int loaded = file ? 1 : 0;
    if (file) {
        const std::string trouble = read_game_file(file);
        if (game_file.trouble.empty()) game_file.trouble = trouble;
        osd_file_close(file);
    }
    for (u8 &reset : analog_reset) reset = 1;
    input_log_install();   // the first frame block of a recording or playback is this one
    input_ports_frame_update();
    return loaded;
}

void game_config_save(void) {
    default_config_save();
    const char *name = Machine && Machine->driver ? Machine->driver->name : nullptr;
    if (!name || !keep_damaged(name, game_file)) return;
    // Written through a temporary that replaces the file only when every write succeeded.
    FakeFileHandle *file = osd_fopen(name, nullptr, FT_CONFIG, 1);
    if (!file) {
        save_failed(name, game_file);
        return;
    }
    const InputPort *defaults = Machine->input_ports_default;
    const u32 n = entry_count(defaults);
    const InputPort *live = entry_count(Machine->input_ports) == n ? Machine->input_ports : defaults;
    osd_file_write(file, kGameMagic, 7);
    osd_file_write(file, &kGameVersion, 1);
    write_u32(file, n);
    for (u32 i = 0; i < n; i++) config_port_entry_write(file, &defaults[i]);
    for (u32 i = 0; i < n; i++) config_port_entry_write(file, &live[i]);
    for (u32 count : coin_count) write_u32(file, count);
    write_u32(file, dispensed_tickets);
    mixer_save_settings(file);
    if (osd_file_close(file) != 0) save_failed(name, game_file);
}
