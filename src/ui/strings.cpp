// The UI strings and the language file reader.
#include "ui/strings.h"

#include <cstdlib>
#include <cstring>

#include "oslayer/fileio.h"

// Keeps the interface texts by index and lets a language file override them one at a time.
// uistring_init reads the file in two kinds of section: "LangInfo" fills ui_language_info, while
// "Strings" holds pairs of lines, the default text and then its translation. Translations are heap
// copies in a table parallel to the defaults, and ui_string_lookup picks between the two.
// ui_strings_free has to run before a second uistring_init, because init clears the slots without
// freeing them. ui_format_one_string fills in a text that has a placeholder.
UiLanguageInfo ui_language_info;

namespace {

// The position in this table is the string's index, and callers use literal numbers, so inserting
// or moving a text shifts what they show. The text is also the key a language file is matched
// against: changing one character here orphans its translations.
const char *const ui_default_strings[UI_STRING_COUNT + 1] = {
    "ZOVI",
    "Usage of emulators in conjunction with ROMs you don't own is forbidden by copyright law.",
    "IF YOU ARE NOT LEGALLY ENTITLED TO PLAY \"%s\" ON THIS EMULATOR, PRESS ESC.",
    "Otherwise, type OK to continue",
    "Return to Main Menu",
    "Return to Prior Menu",
    "Press Any Key",
    "On",
    "Off",
    "NA",
    "OK",
    "INVALID",
    "(none)",
    "CPU",
    "Address",
    "Value",
    "Sound",
    "sound",
    "stereo",
    "Vector Game",
    "Screen Resolution",
    "Text",
    "Volume",
    "Relative",
    "ALL CHANNELS",
    "Brightness",
    "Gamma",
    "Vector Flicker",
    "Vector Intensity",
    "Overclock",
    "ALL CPUS",
    "History not available",
    "\x11",
    "\x10",
    "\x18",
    "\x19",
    "\x1a",
    "\x1b",
    "There are known problems with this game:",
    "The colors aren't 100% accurate.",
    "The colors are completely wrong.",
    "The video emulation isn't 100% accurate.",
    "The sound emulation isn't 100% accurate.",
    "The game lacks sound.",
    "Screen flipping in cocktail mode is not supported.",
    "THIS GAME DOESN'T WORK PROPERLY",
    "The game has protection which isn't fully emulated.",
    "There are working clones of this game. They are:",
    "Type OK to continue",
    "Input (general)",
    "Dip Switches",
    "Analog Controls",
    "Calibrate Joysticks",
    "Bookkeeping Info",
    "Input (this game)",
    "Game Information",
    "Game History",
    "Reset Game",
    "Return to Game",
    "Cheat",
    "Memory Card",
    "Key/Joy Speed",
    "Reverse",
    "Sensitivity",
    "Tickets dispensed",
    "Coin",
    "(locked)",
    "Load Memory Card",
    "Eject Memory Card",
    "Create Memory Card",
    "Call Memory Card Manager (RESET)",
    "Failed To Load Memory Card!",
    "Load OK!",
    "Memory Card Ejected!",
    "Memory Card Created OK!",
    "Failed To Create Memory Card!",
    "(It already exists ?)",
    "DAMN!! Internal Error!",
    "Enable/Disable a Cheat",
    "Add/Edit a Cheat",
    "Start a New Cheat Search",
    "Continue Search",
    "View Last Results",
    "Restore Previous Results",
    "Configure Watchpoints",
    "General Help",
    "Watchpoint",
    "Disabled",
    "Cheats",
    "Watchpoints",
    "More Info",
    "More Info for",
    "Name",
    "Description",
    "Code",
    "Max",
    "Set",
    "Cheat conflict found: disable",
    "Help not available yet",
    "Number of bytes",
    "Label type",
    "Label",
    "X position",
    "Y position",
    "Watch",
    "Lives (or another value)",
    "Timers (+/- some value)",
    "Energy (greater or less)",
    "Status (bits or flags)",
    "Change search speed",
    "Matches found",
    "Search not initialized",
    "No previous values saved",
    "Previous values already restored",
    "Restoration successful",
    "Select a value",
    "All values saved",
    "One match found - added to list",
    nullptr,
};

// A null slot means "use the default". The other pointers are malloc copies owned by this table.
char *ui_translated_strings[UI_STRING_COUNT + 1];

// Cuts a line read from the file at its end: LF, or CRLF of files written on other systems.
void cut_line_end(char *line) {
    // strcspn gives the full length when neither character is present, so a piece without a line
    // end stays whole.
    std::size_t n = std::strcspn(line, "\r\n");
    line[n] = '\0';
}

void copy_value(char *target, std::size_t size, const char *value) {
    // strncpy writes no terminator when the value fills the room it is given, hence the explicit
    // one on the last byte.
    std::strncpy(target, value, size - 1);
    target[size - 1] = '\0';
}

}  // namespace

int uistring_init(FakeFileHandle *language_file) {
    for (char *&slot : ui_translated_strings)
        slot = nullptr;
    // Clearing comes before the null test, so a call without a file also drops the previous file's
    // information.
    ui_language_info = UiLanguageInfo{};
    if (!language_file)
        return 0;

    // The file is read in pieces of at most 254 characters: a longer line arrives as several,
    // each taken as a line of its own.
    enum { PIECE = 254 };
    // Empty until the first header, so lines ahead of it match neither section and are ignored.
    char section[PIECE + 1] = "";
    char line[PIECE + 1];
    while (osd_file_gets(line, sizeof line, language_file)) {
        if (line[0] == ';' || line[0] == '\n' || (line[0] == '\r' && line[1] == '\n'))
            continue;
        if (line[0] == '[') {
            // The name ends at the bracket or, when that is missing, at the line end. It cannot
            // overflow: a piece has at most 254 characters and the opening bracket is left out.
            std::size_t n = std::strcspn(line + 1, "]\r\n");
            std::memcpy(section, line + 1, n);
            section[n] = '\0';
            continue;
        }
        cut_line_end(line);
        if (std::strcmp(section, "LangInfo") == 0) {
            // The first equals sign splits the line, so a value may contain more of them. Nothing
            // is trimmed: "Version =3" yields the key "Version " with a space, which matches no
            // name.
            char *equals = std::strchr(line, '=');
            if (!equals)
                continue;
            *equals = '\0';
            const char *value = equals + 1;
            if (std::strcmp(line, "Version") == 0)
                ui_language_info.version = std::atoi(value);
            else if (std::strcmp(line, "Language") == 0)
                copy_value(ui_language_info.language, sizeof ui_language_info.language, value);
            else if (std::strcmp(line, "Author") == 0)
                copy_value(ui_language_info.author, sizeof ui_language_info.author, value);
            else if (std::strcmp(line, "Font") == 0)
                copy_value(ui_language_info.font, sizeof ui_language_info.font, value);
        } else if (std::strcmp(section, "Strings") == 0) {
            int index = 0;
            // The match is exact, including case: "Sound" and "sound" are separate entries.
            while (index < UI_STRING_COUNT && std::strcmp(line, ui_default_strings[index]) != 0)
                index++;
            // An unknown default is skipped alone. Its translation line is then examined as a
            // possible default itself, which normally matches nothing either.
            if (index == UI_STRING_COUNT)
                continue;
            char translation[PIECE + 1];
            // The line after a recognised default is taken as it comes, even if it starts with ';'
            // or '['. An empty one is stored as an empty translation, which hides the default.
            if (!osd_file_gets(translation, sizeof translation, language_file))
                break;   // a default line at the end of the file has no translation
            cut_line_end(translation);
            char *copy = static_cast<char *>(std::malloc(std::strlen(translation) + 1));
            // Without memory the string keeps its earlier translation or the default, and reading
            // goes on.
            if (!copy)
                continue;
            std::strcpy(copy, translation);
            // A default that occurs twice in the file ends with the later translation; the earlier
            // copy is released here.
            std::free(ui_translated_strings[index]);
            ui_translated_strings[index] = copy;
        }
    }
    return 0;
}

void ui_strings_free(void) {
    for (char *&slot : ui_translated_strings) {
        std::free(slot);
        // Nulling the slot makes lookups fall back to the defaults and a repeated call harmless.
        // Pointers to translations obtained earlier are dead from here on.
        slot = nullptr;
    }
}

const char *ui_string_lookup(int index) {
    if (index < 0 || index >= UI_STRING_COUNT)
        return "";
    // The result belongs to the tables: the caller must not free it, nor keep it past
    // ui_strings_free.
    return ui_translated_strings[index] ? ui_translated_strings[index] : ui_default_strings[index];
}

void ui_format_one_string(char *buffer, std::size_t size, const char *format, const char *argument) {
    if (size == 0)
        return;
    std::size_t out = 0;
    bool used = false;
    auto put = [&](char c) {
        // Keeps one byte back for the terminator and drops what does not fit. With size 4, format
        // "a%sb" and argument "xyz" the result is "axy".
        if (out + 1 < size)
            buffer[out++] = c;
    };
    for (const char *p = format; *p; p++) {
        // A later "%s" fails the `used` test and is copied literally. "%%s" takes the branch below
        // and gives "%s". Reading p[1] is fine on the last character, where it is the terminator.
        if (p[0] == '%' && p[1] == 's' && !used) {
            for (const char *a = argument ? argument : ""; *a; a++)
                put(*a);
            used = true;
            p++;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            p++;
        } else {
            put(*p);
        }
    }
    buffer[out] = '\0';
}
