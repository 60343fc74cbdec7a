// The cheat engine: the cheat files and the cheat list, the derivation of an entry's behaviour
// from its code, and the per-frame application of the active cheats with their activation,
// conflict test and the Toggle Cheat key.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cheat/cheat.h"
#include "cheat/internal.h"
#include "cheat/tools.h"
#include "romset/romload.h"
#include "oslayer/config.h"
#include "core/cpuintrf.h"
#include "core/driver.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "romset/hiscore.h"
#include "input/input.h"
#include "input/inptport.h"
#include "ui/strings.h"
#include "ui/usrintrf.h"

Cheat cheat_list[CHEAT_LIST_MAX];
int cheat_count;
int cheats_active_count;
int cheats_enabled;
int cheats_used;

const int valid_cheat_codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  20,  21, 40, 41,
                                 60, 61, 62, 63, 64, 65, 70, 71, 72, 73, 74, 75, 998, 999, -1};

namespace {

std::string save_file_name;

const char *game_name() { return (Machine && Machine->driver && Machine->driver->name) ? Machine->driver->name : ""; }

// Says it on standard error and in the error log.
void report(const std::string &text) {
    std::fprintf(stderr, "error: %s\n", text.c_str());
    error_log_printf("%s\n", text.c_str());
}

// Reads a cheat file in whole lines of any length, so nothing of a long line is lost or misread.
// A line ends with LF; a CR just before it belongs to the line end (CR LF files), any other CR
// to the line. The line's bytes are taken as they are, NUL bytes included, so a damaged line
// never runs into the next one.
class LineReader {
  public:
    explicit LineReader(FakeFileHandle *file) : file_(file) {}

    // The next line without its line end; false at the end of the file.
    bool next(std::string &line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (at_ == have_) {
                if (ended_)
                    break;
                have_ = osd_file_read(file_, buffer_, int(sizeof buffer_));
                at_ = 0;
                if (have_ <= 0) {
                    have_ = 0;
                    ended_ = true;
                    break;
                }
            }
            const char *start = buffer_ + at_;
            const char *lf = static_cast<const char *>(std::memchr(start, '\n', std::size_t(have_ - at_)));
            const int length = lf ? int(lf - start) : have_ - at_;
            line.append(start, std::size_t(length));
            any = true;
            at_ += length + (lf ? 1 : 0);
            if (lf)
                break;
        }
        if (any && !line.empty() && line.back() == '\r')
            line.pop_back();
        return any;
    }

  private:
    FakeFileHandle *file_;
    char buffer_[16384];
    int have_ = 0, at_ = 0;
    bool ended_ = false;
};

// The line's fields as strtok finds them: runs of ':' separate, so no field is empty.
std::vector<std::string> split_fields(const std::string &line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ':')
            i++;
        if (i >= line.size())
            break;
        std::size_t end = line.find(':', i);
        if (end == std::string::npos)
            end = line.size();
        fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

// A whole field as a number in the base; false when any of it does not parse.
bool parse_unsigned(const std::string &text, int base, unsigned long long *out) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0')
        return false;
    *out = v;
    return true;
}

bool parse_signed(const std::string &text, long *out) {
    if (text.empty() || text[0] == ' ')
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    *out = v;
    return true;
}

// Whether the undamaged start of a line shows that it was no first line of a running game's
// cheat: a comment, a line of another game, or a continuation whose code field is whole.
bool surely_not_a_first_line(const std::string &head, const std::string &prefix) {
    if (!head.empty() && head[0] == ';')
        return true;
    if (head.compare(0, prefix.size(), prefix) != 0)
        return head.size() >= prefix.size() || prefix.compare(0, head.size(), head) != 0;
    const std::vector<std::string> f = split_fields(head);
    long code;
    if (!(f.size() > 5 || (f.size() == 5 && head.back() == ':')) || !parse_signed(f[4], &code))
        return false;
    return (code >= 500 && code <= 599) || code == 1498 || code == 1499;
}

// The codes whose data field holds the largest value the player may choose.
bool is_value_choice(int code) { return (code >= 60 && code <= 65) || (code >= 70 && code <= 75); }

}  // namespace

const std::string &cheat_save_file_name(void) { return save_file_name; }

// ---- codes ----------------------------------------------------------------------------------

void cheat_entry_set_code(CheatEntry *entry, int code, int cheat_index) {
    Cheat *cheat = (cheat_index >= 0 && cheat_index < CHEAT_LIST_MAX) ? &cheat_list[cheat_index] : nullptr;
    const float fps = (Machine && Machine->config) ? Machine->config->frame_rate : 60.0f;
    u8 mode = 0, entry_class = 0;
    int minimum = 0, maximum = 255, delay = 0;
    switch (code) {
    case 0: case 8: case 9: case 10: case 11:
        entry_class = CHEAT_ENTRY_BYTE_WRITE;
        break;
    case 1:
        entry_class = CHEAT_ENTRY_BYTE_WRITE;
        mode = CHEAT_FLAG_ONE_SHOT;
        break;
    case 2: case 3: case 4: case 5: case 6: case 7:
        entry_class = CHEAT_ENTRY_BYTE_WRITE;
        break;
    case 20: case 22: case 23: case 24: case 40: case 42: case 43: case 44:
        entry_class = CHEAT_ENTRY_BIT_OP;
        break;
    case 21: case 41:
        entry_class = CHEAT_ENTRY_BIT_OP;
        mode = CHEAT_FLAG_ONE_SHOT;
        break;
    case 60: case 61: case 62: case 70: case 71: case 72:
    case 63: case 64: case 65: case 73: case 74: case 75: {
        const int unit = code % 10;
        const bool bcd = unit >= 3;
        entry_class = CHEAT_ENTRY_BYTE_WRITE;
        mode = u8(CHEAT_FLAG_ONE_SHOT | (bcd ? CHEAT_FLAG_VALUE_BCD : CHEAT_FLAG_VALUE_CHOICE));
        minimum = (unit == 2 || unit == 5) ? 1 : 0;
        maximum = entry->data;
        entry->data = 0;
        break;
    }
    case 998:
        mode = CHEAT_FLAG_WATCH;
        entry->data = 0;
        break;
    case 999:
        mode = CHEAT_FLAG_COMMENT;
        entry->address = 0;
        entry->data = 0;
        break;
    default:
        break;
    }
    switch (code) {
    case 2: case 5: case 22: case 42: delay = int(fps); break;
    case 3: case 6: case 23: case 43: delay = int(2 * fps); break;
    case 4: case 7: case 24: case 44: delay = int(5 * fps); break;
    default: break;
    }
    entry->code = code;
    entry->state = u8((entry->state & ~CHEAT_ENTRY_CLASS_BITS) | entry_class);
    entry->minimum = u8(minimum);
    entry->maximum = u8(maximum);
    entry->delay = delay;
    if (cheat)
        cheat->flags = u8((cheat->flags & ~CHEAT_MODE_BITS) | mode);
}

// ---- cheat files ----------------------------------------------------------------------------

void cheat_file_load(int append, const char *name) {
    if (!name || !*name)
        return;
    FakeFileHandle *file = osd_fopen(nullptr, name, FT_CHEAT, 0);
    if (!file)
        return;
    if (!append) {
        for (int i = 0; i < cheat_count; i++)
            cheat_list[i] = Cheat{};
        cheat_count = 0;
        cheats_active_count = 0;
    }
    const std::string prefix = std::string(game_name()) + ":";
    const int cpus = cpu_count();
    // The cheat the file's last cheat line made: continuation lines add to it, and only to a
    // cheat of this same file (-1: none yet, or its first line was dropped).
    int current = -1;
    std::string line;
    LineReader reader(file);
    int line_number = 0, damaged_lines = 0, first_damaged = 0;
    while (reader.next(line)) {
        line_number++;
        if (cheat_count >= CHEAT_LIST_MAX)
            break;
        // A NUL byte has no place in a text file: the line is damaged, and dropped alone.
        if (line.find('\0') != std::string::npos) {
            if (damaged_lines++ == 0)
                first_damaged = line_number;
            // The continuation lines after it join the cheat above only when the damaged line
            // surely was no first line of a cheat of its own (whose entries they would be).
            if (!surely_not_a_first_line(line.substr(0, line.find('\0')), prefix))
                current = -1;
            continue;
        }
        if (line.empty() || line[0] == ';' || line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::vector<std::string> f = split_fields(line);
        if (f.size() < 5)
            continue;
        unsigned long long cpu, address, data;
        long code;
        if (!parse_unsigned(f[1], 10, &cpu) || !parse_unsigned(f[2], 16, &address) ||
            !parse_unsigned(f[3], 16, &data) || !parse_signed(f[4], &code))
            continue;
        if (cpu >= static_cast<unsigned long long>(cpus > 0 ? cpus : 0))
            continue;
        // Continuations are 500-599; a later entry of code 998 or 999 is written as 1498/1499.
        bool continuation = false;
        if (code >= 500 && code <= 599) {
            code -= 500;
            continuation = true;
        } else if (code == 1498 || code == 1499) {
            code -= 500;
            continuation = true;
        }
        CheatEntry entry;
        entry.cpu = int(cpu);
        entry.address = u32(address) & cpu_slot_address_mask(int(cpu));
        entry.data = u8(data);
        if (continuation) {
            if (current < 0)
                continue;   // no cheat line above it in this file
            Cheat &cheat = cheat_list[current];
            cheat.entries.push_back(entry);
            cheat_entry_set_code(&cheat.entries.back(), int(code), current);
            continue;
        }
        current = -1;
        if (f.size() < 6)
            continue;   // a cheat line without a name is dropped
        Cheat &cheat = cheat_list[cheat_count];
        cheat = Cheat{};
        cheat.name = f[5];
        cheat.description = f.size() > 6 ? f[6] : "";
        cheat.entries.push_back(entry);
        cheat_entry_set_code(&cheat.entries.back(), int(code), cheat_count);
        current = cheat_count;
        cheat_count++;
    }
    osd_file_close(file);
    if (damaged_lines == 1)
        report(std::string(name) + ": line " + std::to_string(first_damaged) + " holds a NUL byte; it is skipped");
    else if (damaged_lines > 1)
        report(std::string(name) + ": " + std::to_string(damaged_lines) + " lines hold a NUL byte (the first is line " +
               std::to_string(first_damaged) + "); they are skipped");
}

void cheat_files_load_all(void) {
    for (int i = 0; i < cheat_count; i++)
        cheat_list[i] = Cheat{};
    cheat_count = 0;
    cheats_active_count = 0;
    const std::string value = cheat_file ? cheat_file : "";
    save_file_name.clear();
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string::npos)
            end = value.size();
        if (end > start)
            names.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    if (!names.empty())
        save_file_name = names.front();
    for (const std::string &name : names)
        cheat_file_load(1, name.c_str());
}

namespace {

// Why the cheat's lines would not read back as the same cheat, or null when they would. A text
// field ends at a ':' or the line's end; an entry after the first is marked by its code + 500, so
// only codes 0-99 (and 998, 999 as 1498, 1499) can follow, and a first entry's code must not read
// as such a mark.
const char *cheat_unsavable(const Cheat &cheat, const std::string &name) {
    for (const std::string *text : {&name, &cheat.description}) {
        if (text->find(':') != std::string::npos)
            return "its name or description holds a ':'";
        if (text->find_first_of(std::string("\n\0", 2)) != std::string::npos)
            return "its name or description holds a line end or a NUL byte";
    }
    for (std::size_t j = 0; j < cheat.entries.size(); j++) {
        const int code = cheat.entries[j].code;
        const bool continuation_mark = (code >= 500 && code <= 599) || code == 1498 || code == 1499;
        if (j == 0 ? continuation_mark : !((code >= 0 && code <= 99) || code == 998 || code == 999))
            return "one of its codes cannot be written in its place";
    }
    return nullptr;
}

// Whether the file exists and its last byte is not a line end: an appended line would join it.
bool ends_inside_a_line(const std::string &name) {
    FakeFileHandle *file = osd_fopen(nullptr, name.c_str(), FT_CHEAT, 0);
    if (!file)
        return false;
    const int length = osd_file_length(file);
    char last = '\n';
    if (length > 0 && osd_file_seek(file, length - 1, SEEK_SET) == 0 && osd_file_read(file, &last, 1) != 1)
        last = '\n';
    osd_file_close(file);
    return last != '\n';
}

}  // namespace

void cheat_save(int index) {
    if (index < 0 || index >= cheat_count || save_file_name.empty())
        return;
    const Cheat &cheat = cheat_list[index];
    // A cheat without a name would be read back as a line without its name field and dropped,
    // with all its entries: it is written under the "(none)" text it is shown with.
    const std::string name = cheat.name.empty() ? std::string(ui_string_lookup(12)) : cheat.name;
    if (const char *why = cheat_unsavable(cheat, name)) {
        report("the cheat \"" + name + "\" is not saved to " + save_file_name + ": " + why);
        ui_popup_text_seconds(2, "Cheat not saved: %s", why);
        return;
    }
    const bool join_guard = ends_inside_a_line(save_file_name);
    FakeFileHandle *file = osd_fopen(nullptr, save_file_name.c_str(), FT_CHEAT, 1);
    if (!file)
        return;
    if (join_guard)
        osd_file_write(file, "\n", 1);
    // The reader takes a CR before the LF as part of the line end; a line whose last field ends
    // in a CR of its own therefore ends with CR LF, so that CR reads back.
    const char *line_end = (cheat.description.empty() ? name : cheat.description).ends_with('\r') ? "\r\n" : "\n";
    const char *game = game_name();
    for (std::size_t j = 0; j < cheat.entries.size(); j++) {
        const CheatEntry &e = cheat.entries[j];
        // A value choice saves its maximum (the chosen value is not kept); codes 66-69 keep
        // their data, which no value choice replaced.
        const unsigned value = is_value_choice(e.code) ? e.maximum : e.data;
        const int code = e.code + (j > 0 ? 500 : 0);
        char fields[64];
        std::snprintf(fields, sizeof fields, "%d:%08X:%02X:%03d:", e.cpu, unsigned(e.address), value, code);
        std::string text = std::string(game) + ":" + fields + name;
        if (!cheat.description.empty())
            text += ":" + cheat.description;
        text += line_end;
        osd_file_write(file, text.data(), int(text.size()));
    }
    osd_file_close(file);
}

// ---- list operations ------------------------------------------------------------------------

void cheat_insert(int position) {
    if (cheat_count >= CHEAT_LIST_MAX)
        return;
    if (position < 0)
        position = 0;
    if (position > cheat_count)
        position = cheat_count;
    for (int i = cheat_count; i > position; i--)
        cheat_list[i] = std::move(cheat_list[i - 1]);
    Cheat &cheat = cheat_list[position];
    cheat = Cheat{};
    cheat.name = ui_string_lookup(12);
    cheat.entries.push_back(CheatEntry{});
    cheat_count++;
    // Watches made by the cheats that moved up follow them.
    for (CheatWatch &w : watch_table)
        if (w.owner >= position)
            w.owner++;
}

void cheat_delete(int index) {
    if (cheat_count <= 0)
        return;
    if (index < 0)
        index = 0;
    if (index > cheat_count - 1)
        index = cheat_count - 1;
    if (cheat_list[index].flags & CHEAT_FLAG_ACTIVE)
        cheats_active_count--;
    for (int i = index; i < cheat_count - 1; i++)
        cheat_list[i] = std::move(cheat_list[i + 1]);
    cheat_list[cheat_count - 1] = Cheat{};
    cheat_count--;
    watches_cheat_deleted(index);
}

void cheat_entry_insert(int cheat_index, int position) {
    if (cheat_index < 0 || cheat_index >= cheat_count)
        return;
    std::vector<CheatEntry> &entries = cheat_list[cheat_index].entries;
    if (position < 0)
        position = 0;
    if (position > int(entries.size()))
        position = int(entries.size());
    entries.insert(entries.begin() + position, CheatEntry{});
}

void cheat_entry_delete(int cheat_index, int position) {
    if (cheat_index < 0 || cheat_index >= cheat_count)
        return;
    std::vector<CheatEntry> &entries = cheat_list[cheat_index].entries;
    if (entries.size() <= 1)
        return;
    if (position < 0)
        position = 0;
    if (position > int(entries.size()) - 1)
        position = int(entries.size()) - 1;
    entries.erase(entries.begin() + position);
}

// ---- engine start and stop ------------------------------------------------------------------

void cheat_engine_start(void) {
    cheats_used = 0;
    cheats_enabled = 1;
    search_tables_start();
    watch_table_start();
    cheat_menu_reset();
    cheat_files_load_all();
}

void cheat_engine_stop(void) {
    for (int i = 0; i < CHEAT_LIST_MAX; i++)
        cheat_list[i] = Cheat{};
    cheat_count = 0;
    cheats_active_count = 0;
    search_tables_stop();
    watch_table_stop();
}

// ---- activation -----------------------------------------------------------------------------

namespace {

// Whether entry e of a cheat being activated collides with entry x of an active one.
bool entries_conflict(const CheatEntry &e, const CheatEntry &x) {
    if (e.address != x.address)
        return false;
    if (e.state & CHEAT_ENTRY_BIT_OP) {
        if ((x.state & CHEAT_ENTRY_BYTE_WRITE) && e.data != 0)
            return true;
        if ((x.state & CHEAT_ENTRY_BIT_OP) && (e.data & x.data) != 0)
            return true;
    } else if (e.state & CHEAT_ENTRY_BYTE_WRITE) {
        if (x.state & CHEAT_ENTRY_BYTE_WRITE)
            return true;
        if ((x.state & CHEAT_ENTRY_BIT_OP) && x.data != 0)
            return true;
    }
    return false;
}

}  // namespace

void cheat_set_active(int c, int on) {
    if (c < 0 || c >= cheat_count)
        return;
    Cheat &cheat = cheat_list[c];
    if (on) {
        for (const CheatEntry &e : cheat.entries)
            for (int o = 0; o < cheat_count; o++) {
                if (o == c || !(cheat_list[o].flags & CHEAT_FLAG_ACTIVE))
                    continue;
                for (const CheatEntry &x : cheat_list[o].entries)
                    if (entries_conflict(e, x)) {
                        const std::string &other = cheat_list[o].name;
                        ui_popup_text_seconds(1, "%s %s", ui_string_lookup(97),
                                              other.empty() ? ui_string_lookup(12) : other.c_str());
                        return;
                    }
            }
        for (CheatEntry &e : cheat.entries) {
            e.countdown = 0;
            e.saved = 0;
            e.state = u8(e.state & ~(CHEAT_ENTRY_DONE | CHEAT_ENTRY_ARMED));
            if (cheat.flags & CHEAT_FLAG_WATCH)
                watch_add(c, e.cpu, e.address);
        }
        if (!(cheat.flags & CHEAT_FLAG_ACTIVE)) {
            cheat.flags |= CHEAT_FLAG_ACTIVE;
            cheats_active_count++;
        }
        cheats_used = 1;
    } else {
        for (CheatEntry &e : cheat.entries) {
            e.countdown = 0;
            e.saved = 0;
        }
        if (cheat.flags & CHEAT_FLAG_ACTIVE) {
            cheat.flags = u8(cheat.flags & ~CHEAT_FLAG_ACTIVE);
            cheats_active_count--;
        }
        watches_release_owner(c);
    }
}

// ---- per frame ------------------------------------------------------------------------------

namespace {

// Runs one entry for this frame.
void run_entry(CheatEntry &e) {
    const int cpu = e.cpu;
    const int address = int(e.address);
    auto read = [&] { return cpu_space_read_byte(cpu, address); };
    auto write = [&](int v) { cpu_space_write_byte(cpu, address, v & 0xff); };
    if (e.code == 0) {
        write(e.data);
        return;
    }
    if (e.countdown != 0) {
        e.countdown--;
        return;
    }
    switch (e.code) {
    case 1: case 70: case 71: case 72: case 73: case 74: case 75:
        write(e.data);
        e.state |= CHEAT_ENTRY_DONE;
        break;
    case 2: case 3: case 4:
        write(e.data);
        e.countdown = e.delay;
        break;
    case 5: case 6: case 7:
        if (!(e.state & CHEAT_ENTRY_ARMED)) {
            if (read() != e.data) {
                e.countdown = e.delay;
                e.state |= CHEAT_ENTRY_ARMED;
            }
        } else {
            write(e.data);
            e.state = u8(e.state & ~CHEAT_ENTRY_ARMED);
        }
        break;
    case 8: case 9: case 10: case 11:
        if (!(e.state & CHEAT_ENTRY_ARMED)) {
            e.saved = u8(read());
            e.countdown = 1;
            e.state |= CHEAT_ENTRY_ARMED;
        } else {
            // Compared as whole numbers: an expected byte outside 0-255 never matches.
            if (read() != int(e.saved) + (e.code - 9))
                write(e.data);
            e.state = u8(e.state & ~CHEAT_ENTRY_ARMED);
        }
        break;
    case 20:
        write(read() | e.data);
        break;
    case 21:
        write(read() | e.data);
        e.state |= CHEAT_ENTRY_DONE;
        break;
    case 22: case 23: case 24:
        write(read() | e.data);
        e.countdown = e.delay;
        break;
    case 40:
        write(read() & ~e.data);
        break;
    case 41:
        write(read() & ~e.data);
        e.state |= CHEAT_ENTRY_DONE;
        break;
    case 42: case 43: case 44:
        write(read() & ~e.data);
        e.countdown = e.delay;
        break;
    case 60: case 61: case 62: case 63: case 64: case 65:
        if (!(e.state & CHEAT_ENTRY_ARMED)) {
            e.saved = u8(read());
            e.countdown = 1;
            e.state |= CHEAT_ENTRY_ARMED;
        } else if (read() != e.saved) {
            write(e.data);
            e.state |= CHEAT_ENTRY_DONE;
        }
        break;
    default:
        break;
    }
}

}  // namespace

void cheat_engine_frame(PixelBitmap *bitmap) {
    watches_draw(bitmap);
    if (cheats_enabled == 1 && cheats_active_count != 0) {
        for (int c = 0; c < cheat_count; c++) {
            Cheat &cheat = cheat_list[c];
            if (!(cheat.flags & CHEAT_FLAG_ACTIVE))
                continue;
            bool all_done = true;
            for (CheatEntry &e : cheat.entries) {
                if (!(e.state & CHEAT_ENTRY_DONE))
                    run_entry(e);
                if (!(e.state & CHEAT_ENTRY_DONE))
                    all_done = false;
            }
            if (all_done)
                cheat_set_active(c, 0);
        }
    }
    if (ui_key_newly_down(IPT_UI_TOGGLE_CHEAT)) {
        if (code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT)) {
            watches_shown = !watches_shown;
            ui_popup_text_seconds(1, "%s %s", ui_string_lookup(89), ui_string_lookup(watches_shown ? 7 : 8));
        } else if (cheats_active_count != 0) {
            cheats_enabled = !cheats_enabled;
            ui_popup_text_seconds(1, "%s %s", ui_string_lookup(88), ui_string_lookup(cheats_enabled ? 7 : 8));
        }
    }
}
