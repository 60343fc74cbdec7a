// The UI strings: 118 texts by index, each a built-in English default that a language file may
// translate (matched by the default text itself).
#pragma once
#include <cstddef>

struct FakeFileHandle;

enum { UI_STRING_COUNT = 118 };

// What the language file's "LangInfo" section says about it.
struct UiLanguageInfo {
    int version;
    char language[255];
    char author[255];
    char font[255];
};
extern UiLanguageInfo ui_language_info;

// Clears the translations and reads the language file when one is given; always 0.
int uistring_init(FakeFileHandle *language_file);
void ui_strings_free(void);
// The translation of string `index` when there is one, else its default; "" out of range.
const char *ui_string_lookup(int index);

// Writes `format` into `buffer` (size bytes, always terminated) with its one "%s" replaced by
// `argument`. The format is a UI string that a language file may have replaced, so it is never
// handed to printf: "%%" gives "%", any other "%" is copied as it stands.
void ui_format_one_string(char *buffer, std::size_t size, const char *format, const char *argument);
