// The option library.
#include "oslayer/rc.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oslayer/platform/fs.h"
#include "oslayer/snprintf.h"

namespace {

// Elements added each time the option list or the word list grows. rc_register_option grows an
// empty list once and then fills row 0, so a step below 2 would leave no end row behind it.
const int LIST_STEP = 512;

// Per type: takes a word, help suffix, man suffix.
struct TypeInfo {
    // 1 when the option needs a word after its name. RC_BOOL says 1 for the ini reader's sake;
    // rc_parse_commadline tests for RC_BOOL first and supplies "1" or "0" itself.
    int takes_value;
    // Both suffixes start with a blank, so they can be put straight after the option's name.
    const char *help_suffix;
    const char *man_suffix;
};

// Types without a case of their own, such as headings and links, come out as taking no word and
// having no suffix.
TypeInfo type_info(int type) {
    switch (type) {
    case RC_BOOL: return {1, "", ""};
    case RC_STRING: return {1, " <string>", " Ar string"};
    case RC_INT: return {1, " <int>", " Ar int"};
    case RC_FLOAT: return {1, " <float>", " Ar float"};
    case RC_SET: return {0, "", ""};
    case RC_FILE: return {1, " <filename>", " Ar filename"};
    case RC_HOOK_ARG: return {1, " <arg>", " Ar arg"};
    case RC_HOOK: return {0, "", ""};
    default: return {0, "", ""};
    }
}

void invalid_value(const RcOption *option, const char *text) {
    fprintf(stderr, "error invalid value for %s: %s\n", option->name, text);
}

// A whole C integer (0x hexadecimal, leading-0 octal) that fits an int.
bool parse_int(const char *text, int *out) {
    // Base 0 lets the prefix choose the radix: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
    // errno is cleared first because strtol sets it on overflow but does not reset it on success.
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 0);
    // Refuses text with no digits, text with anything after the number ("12abc"), and values too
    // large for long or for int. The int limits matter where long is the wider type.
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

// A whole floating-point number, finite once rounded to float.
bool parse_float(const char *text, float *out) {
    char *end = nullptr;
    double v = strtod(text, &end);
    if (end == text || *end != '\0') return false;
    // The check comes after the narrowing, so "1e39", which is finite as a double, is refused
    // because it is infinite as a float. "inf" and "nan" are refused by the same test.
    float f = (float)v;
    if (!std::isfinite(f)) return false;
    *out = f;
    return true;
}

// Grows a zero-filled array by LIST_STEP elements; false (old array intact) when out of memory.
template <typename T>
bool grow(T **array, int *capacity) {
    size_t old_size = (size_t)*capacity;
    // The result goes to a separate pointer, because realloc leaves the old block allocated when
    // it fails and the caller's list must stay usable.
    T *bigger = (T *)realloc(*array, (old_size + LIST_STEP) * sizeof(T));
    if (bigger == nullptr) return false;
    // realloc leaves the added part undefined. Zeroed option rows have type RC_END, so the list is
    // ended again without a separate step.
    memset((void *)(bigger + old_size), 0, LIST_STEP * sizeof(T));
    *array = bigger;
    *capacity += LIST_STEP;
    return true;
}

// The six parts of an option's text in the help and man writers.
void option_text(char *buffer, size_t size, const char *fmt, const RcOption *o, const char *joiner,
                 const char *suffix) {
    // With "-%s%s%s%s%s%s" and the joiner " / -", a boolean named "sound" with the short name "s"
    // gives "-[no]sound / -[no]s". Without a short name the joiner and both parts after it are
    // empty, leaving the suffix directly behind the name.
    bool is_bool = o->type == RC_BOOL;
    bool has_short = o->short_name != nullptr;
    bounded_format(buffer, size, fmt, is_bool ? "[no]" : "", o->name, has_short ? joiner : "",
                   (has_short && is_bool) ? "[no]" : "", has_short ? o->short_name : "", suffix);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows.

int rc_record_takes_value(const RcOption *option) { return type_info(option->type).takes_value; }

int rc_record_priority(const RcOption *option) { return option->priority; }

// Works in three steps: store the new value while remembering the old one, let the hook judge it,
// then drop whichever value lost. Text that cannot be parsed or opened returns -1 before the
// variable changes.
int rc_assign_value(RcOption *option, const char *text, int priority) {
    // A weaker source is ignored without an error, and its text is not even checked. With the row
    // at priority 2, an assignment at 1 does nothing, while another at 2 replaces the value.
    if (priority < option->priority) return 0;

    // The value before this assignment: a hook that refuses the new one gets it back, so a
    // refused value is never shown, written out or used.
    union {
        int i;
        float f;
        char *s;
        FILE *file;
    } old = {};
    // Each case completes its parse, copy or open before it writes to the destination, so the
    // early returns have nothing to undo.
    switch (option->type) {
    case RC_BOOL:
    case RC_INT: {
        int v;
        // Equal min and max mean that the row has no range. With 1 and 8, a 9 is refused here;
        // with 0 and 0, whatever fits an int passes.
        if (text == nullptr || !parse_int(text, &v) ||
            (option->min != option->max && (v < option->min || v > option->max))) {
            invalid_value(option, text ? text : "");
            return -1;
        }
        old.i = *(int *)option->dest;
        *(int *)option->dest = v;
        break;
    }
    case RC_STRING: {
        // The row keeps its own copy, since the ini reader passes a pointer into a line buffer
        // that the next line overwrites.
        char *copy = strdup(text ? text : "");
        if (copy == nullptr) {
            fprintf(stderr, "error: malloc failed for %s\n", option->name);
            return -1;
        }
        // The old pointer is freed once the new value is accepted, so before the first assignment
        // the variable must hold null or a malloc'd string.
        char **dest = (char **)option->dest;
        old.s = *dest;
        *dest = copy;
        break;
    }
    case RC_FLOAT: {
        float v;
        // A value passes only when it lies inside the range; NaN lies nowhere.
        if (text == nullptr || !parse_float(text, &v) ||
            (option->min != option->max && !(v >= option->min && v <= option->max))) {
            invalid_value(option, text ? text : "");
            return -1;
        }
        old.f = *(float *)option->dest;
        *(float *)option->dest = v;
        break;
    }
    case RC_SET:
        // The text plays no part: the constant sits in the row's min field, so a min of 3 stores
        // 3.
        old.i = *(int *)option->dest;
        *(int *)option->dest = (int)option->min;
        break;
    case RC_FILE: {
        // The new file is opened before the old one is let go, so a failed open leaves the option
        // with the stream it had.
        FILE *f = fopen(text ? text : "", option->min == 0 ? "r" : "w");
        if (f == nullptr) {
            fprintf(stderr, "error: couldn't open file: %s\n", text ? text : "");
            return -1;
        }
        // The variable must start as null or as a stream that may be closed here, because an
        // accepted replacement closes the old one.
        FILE **dest = (FILE **)option->dest;
        old.file = *dest;
        *dest = f;
        break;
    }
    case RC_HOOK_ARG:
    case RC_HOOK:
        break;
    default:
        // Headings, links, end rows and removed rows have no value and end up here if they are
        // assigned.
        fprintf(stderr, "error: unknown option type: %d, this should not happen!\n", option->type);
        return -1;
    }

    int result = 0;
    // The hook runs after the store, so it can read the new value through option->dest. A row with
    // a hook gets its priority from the hook; only rows without one get it here.
    if (option->hook != nullptr)
        result = option->hook(option, text, priority);
    else
        option->priority = priority;

    // Keep the value that won, release the one that lost.
    switch (option->type) {
    // Plain numbers own no memory, so putting the old one back is all that a refusal needs.
    case RC_BOOL:
    case RC_INT:
    case RC_SET:
        if (result != 0) *(int *)option->dest = old.i;
        break;
    case RC_FLOAT:
        if (result != 0) *(float *)option->dest = old.f;
        break;
    case RC_STRING: {
        char **dest = (char **)option->dest;
        // Exactly one of the two strings is freed: the new copy when the hook refused it,
        // otherwise the old one. The old one may be null, which free accepts.
        if (result != 0) {
            free(*dest);
            *dest = old.s;
        } else {
            free(old.s);
        }
        break;
    }
    case RC_FILE: {
        FILE **dest = (FILE **)option->dest;
        // As with strings, one stream is closed and the other kept. The old one needs a null test
        // because fclose, unlike free, does not accept null.
        if (result != 0) {
            fclose(*dest);
            *dest = old.file;
        } else if (old.file != nullptr) {
            fclose(old.file);
        }
        break;
    }
    // The hook types stored nothing above, so a refusal has nothing to put back.
    default:
        break;
    }
    return result;
}

// Runs as a hook from rc_assign_value, after the value is stored. It must record the priority
// itself, and its -1 makes the caller restore the old value.
int rc_require_power_of_two(RcOption *option, const char *text, int priority) {
    unsigned v = (unsigned)*(int *)option->dest;
    // A power of two has a single bit set, and subtracting 1 clears it while setting those below:
    // 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that test too, so it is excluded separately.
    if (v != 0 && (v & (v - 1)) == 0) {
        option->priority = priority;
        return 0;
    }
    invalid_value(option, text ? text : "");
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Tables.

int rc_apply_table_defaults(RcOption *table) {
    for (RcOption *o = table; o->type != RC_END; o++) {
        if (o->type == RC_LINK) {
            if (rc_apply_table_defaults((RcOption *)o->dest) != 0) return -1;
        } else if (o->type != RC_REMOVED && o->deflt != nullptr) {
            // Passing the row's own priority means that the priority test in rc_assign_value
            // cannot reject the default, and that the row's level stays as it was.
            if (rc_assign_value(o, o->deflt, o->priority) != 0) return -1;
        }
    }
    return 0;
}

// Releases only what assignments own, the strings and streams; the rows and the tables themselves
// stay. Each pointer is set to null, so a second call, or a table linked twice, frees nothing
// again.
void rc_free_table_values(RcOption *table) {
    for (RcOption *o = table; o->type != RC_END; o++) {
        if (o->type == RC_LINK) {
            rc_free_table_values((RcOption *)o->dest);
        } else if (o->type == RC_STRING) {
            char **dest = (char **)o->dest;
            free(*dest);
            *dest = nullptr;
        } else if (o->type == RC_FILE) {
            FILE **dest = (FILE **)o->dest;
            if (*dest != nullptr) fclose(*dest);
            *dest = nullptr;
        }
    }
}

// Searches in row order and goes into a linked table where its link stands. The first match wins,
// so a name used again in a later table is hidden by the earlier one.
RcOption *rc_find_in_table(RcOption *table, const char *name) {
    for (RcOption *o = table; o->type != RC_END; o++) {
        if (o->type == RC_LINK) {
            RcOption *found = rc_find_in_table((RcOption *)o->dest, name);
            if (found != nullptr) return found;
        } else if (o->type == RC_HEADING || o->type == RC_REMOVED) {
            // A heading's name is text to print, so it must not match as an option.
            continue;
        } else if ((o->name != nullptr && strcmp(name, o->name) == 0) ||
                   (o->short_name != nullptr && strcmp(name, o->short_name) == 0)) {
            return o;
        }
    }
    return nullptr;
}

// The named row, or null after "error: unknown option".
static RcOption *find_or_report(RcOption *table, const char *name) {
    RcOption *o = rc_find_in_table(table, name);
    if (o == nullptr) fprintf(stderr, "error: unknown option %s\n", name);
    return o;
}

// An unknown name gives -1, which is distinct from the 0 and 1 of a known option but counts as
// true in a plain test.
int rc_table_option_takes_value(RcOption *table, const char *name) {
    RcOption *o = find_or_report(table, name);
    return o != nullptr ? rc_record_takes_value(o) : -1;
}

int rc_table_option_priority(RcOption *table, const char *name) {
    RcOption *o = find_or_report(table, name);
    return o != nullptr ? rc_record_priority(o) : -1;
}

int rc_assign_by_name_in_table(RcOption *table, const char *name, const char *text, int priority) {
    RcOption *o = find_or_report(table, name);
    return o != nullptr ? rc_assign_value(o, text, priority) : -1;
}

// Writes one "name value" line per option, in the form that rc_parse_ini_stream reads back. Titles
// and headings start with '#', so the reader skips them as comments.
int rc_write_ini_table(RcOption *table, FILE *f, const char *title) {
    if (title != nullptr) fprintf(f, "### %s ###\n", title);
    for (RcOption *o = table; o->type != RC_END; o++) {
        switch (o->type) {
        case RC_HEADING:
            fprintf(f, "\n### %s ###\n", o->name);
            break;
        case RC_BOOL:
        case RC_INT:
            fprintf(f, "%-21s   %d\n", o->name, *(int *)o->dest);
            break;
        case RC_FLOAT:
            fprintf(f, "%-21s   %f\n", o->name, (double)*(float *)o->dest);
            break;
        case RC_STRING: {
            const char *value = *(char **)o->dest;
            if (value != nullptr)
                fprintf(f, "%-21s   %s\n", o->name, value);
            else
                fprintf(f, "# %-19s   <NULL> (not set)\n", o->name);
            break;
        }
        case RC_LINK:
            // A linked table gets no title, so the title and the closing blank line appear once
            // for the whole output.
            if (rc_write_ini_table((RcOption *)o->dest, f, nullptr) != 0) return -1;
            break;
        // RC_SET, RC_FILE and the two hook types get no line, so what they set is not carried over
        // by a saved file.
        default:
            break;
        }
    }
    if (title != nullptr) fputc('\n', f);
    return 0;
}

int rc_write_help_table(RcOption *table, FILE *f) {
    char buffer[512];
    for (RcOption *o = table; o->type != RC_END; o++) {
        switch (o->type) {
        case RC_HEADING:
            fprintf(f, "\n*** %s ***\n", o->name);
            break;
        case RC_LINK:
            rc_write_help_table((RcOption *)o->dest, f);
            break;
        case RC_REMOVED:
            break;
        default:
            // The format supplies the dash before the long name and the joiner supplies the one
            // before the short name.
            option_text(buffer, sizeof buffer, "-%s%s%s%s%s%s", o, " / -", type_info(o->type).help_suffix);
            print_two_columns(f, buffer, o->help ? o->help : "no help available");
            break;
        }
    }
    return 0;
}

int rc_write_man_table(RcOption *table, FILE *f) {
    char buffer[512];
    for (RcOption *o = table; o->type != RC_END; o++) {
        switch (o->type) {
        case RC_HEADING:
            fprintf(f, ".It \\fB*** %s ***\\fR\n", o->name);
            break;
        case RC_LINK:
            rc_write_man_table((RcOption *)o->dest, f);
            break;
        case RC_REMOVED:
            break;
        default:
            // No dash is written here: the Fl macro of the mdoc man-page language prints it, and
            // the Ar in the suffix marks the argument.
            option_text(buffer, sizeof buffer, "%s%s%s%s%s%s", o, " , ", type_info(o->type).man_suffix);
            fprintf(f, ".It Fl %s\n%s\n", buffer, o->help ? o->help : "no help available");
            break;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Option sets.

rc_struct *rc_allocate(void) {
    // All zero is a valid empty set: null lists with capacity 0, which the first registration or
    // the first plain word allocates.
    rc_struct *rc = (rc_struct *)calloc(1, sizeof(rc_struct));
    if (rc == nullptr) fprintf(stderr, "error: malloc failed for: struct rc_struct\n");
    return rc;
}

void rc_release(rc_struct *rc) {
    if (rc == nullptr) return;
    // The values must go before the list, because the list's links are the way to the tables. The
    // tables and the command-line words belong to the caller and are not freed.
    if (rc->option != nullptr) rc_free_table_values(rc->option);
    free(rc->option);
    free(rc->arg);
    free(rc);
}

// Links a table into the set, taking over the first removed row or else the end row. The table is
// not copied, so it must outlive the set or be removed first.
int rc_register_option(rc_struct *rc, RcOption *table) {
    int i = 0;
    while (i < rc->option_size && rc->option[i].type != RC_END && rc->option[i].type != RC_REMOVED) i++;
    // The row taken must not be the last one, which keeps the list ended.
    if (rc->option == nullptr || i >= rc->option_size - 1) {
        // With 512 rows, index 511 is the end row; when the search arrives there the list grows to
        // 1024, and row 512 becomes the new end.
        if (!grow(&rc->option, &rc->option_size)) {
            fprintf(stderr, "error: malloc failed in rc_register_option\n");
            return -1;
        }
    }
    // Defaults come before the link, so a table whose defaults fail is not added to the set.
    if (rc_apply_table_defaults(table) != 0) return -1;
    // The reference is taken only now, because growing the list may have moved it.
    RcOption &row = rc->option[i];
    memset(&row, 0, sizeof row);
    row.type = RC_LINK;
    row.dest = table;
    return 0;
}

// Takes out the last link to the table and leaves its values alone. It returns -1 when the table
// is not registered.
int rc_remove_option_table(rc_struct *rc, RcOption *table) {
    for (int i = rc->option_size - 1; i >= 0; i--) {
        if (rc->option[i].type == RC_LINK && rc->option[i].dest == table) {
            memset(&rc->option[i], 0, sizeof(RcOption));
            // The row becomes RC_REMOVED and not RC_END, which would cut off the tables registered
            // after it.
            rc->option[i].type = RC_REMOVED;
            return 0;
        }
    }
    return -1;
}

// Unlike the lookups below, this returns null before the first registration. A later registration
// may move the list, so the pointer should not be kept across one.
RcOption *rc_get_option_list(rc_struct *rc) { return rc->option; }

// Stands in for the list of a set that has no tables yet, so the table functions can read a first
// row without testing for null.
static RcOption empty_list[] = {{nullptr, nullptr, RC_END, nullptr, nullptr, 0, 0, nullptr, nullptr, 0}};

static RcOption *list_of(rc_struct *rc) { return rc->option != nullptr ? rc->option : empty_list; }

RcOption *rc_find_option(rc_struct *rc, const char *name) { return rc_find_in_table(list_of(rc), name); }

int rc_option_takes_value(rc_struct *rc, const char *name) {
    return rc_table_option_takes_value(list_of(rc), name);
}

int rc_option_priority(rc_struct *rc, const char *name) { return rc_table_option_priority(list_of(rc), name); }

int rc_assign_by_name(rc_struct *rc, const char *name, const char *text, int priority) {
    return rc_assign_by_name_in_table(list_of(rc), name, text, priority);
}

// Handles words from left to right and stops at the first error; options already assigned by then
// keep their new values.
int rc_parse_commadline(rc_struct *rc, int argc, char *argv[], int priority, RcWordCallback callback) {
    for (int i = 1; i < argc; i++) {
        char *word = argv[i];
        if (word[0] == '-') {
            const char *name = word + 1;
            // One or two dashes mean the same: "-name" and "--name" both look up "name".
            if (name[0] == '-') name++;
            RcOption *o = rc_find_option(rc, name);
            const char *text = nullptr;
            if (o != nullptr) {
                // This test must come before the general one, which would make a boolean swallow
                // the following word.
                if (o->type == RC_BOOL) {
                    text = "1";
                } else if (rc_record_takes_value(o)) {
                    if (i + 1 >= argc) {
                        fprintf(stderr, "error: %s requires an argument\n", word);
                        return -1;
                    }
                    // The next word is taken whatever it looks like, so a negative number such as
                    // "-5" can be a value.
                    text = argv[++i];
                }
            } else if (strncmp(name, "no", 2) == 0 && (o = rc_find_option(rc, name + 2)) != nullptr &&
                       o->type == RC_BOOL) {
                // The full name was looked up first, so an option called "noise" is found as
                // itself and not read as "no" plus "ise". The prefix works for booleans only.
                text = "0";
            } else {
                fprintf(stderr, "error: unknown option %s\n", word);
                return -1;
            }
            if (rc_assign_value(o, text, priority) != 0) return -1;
        } else {
            if (rc->arg == nullptr || rc->arg_count >= rc->arg_size) {
                if (!grow(&rc->arg, &rc->arg_size)) {
                    fprintf(stderr, "error: malloc failed in rc_parse_commadline\n");
                    return -1;
                }
            }
            // Only the pointer is stored, so argv must live as long as the list is used. The word
            // is listed before the callback sees it and stays listed if the callback refuses it.
            rc->arg[rc->arg_count++] = word;
            if (callback != nullptr && callback(word) != 0) return -1;
        }
    }
    return 0;
}

// Hands out the set's own array: the caller must not free it, and a later parse may move it.
int rc_non_option_words(rc_struct *rc, int *count, char ***words) {
    *count = rc->arg_count;
    *words = rc->arg;
    return 0;
}

// Each line holds a name, a value if the option takes one, and perhaps a comment. The stream stays
// open for the caller, and the name is used only in messages.
int rc_parse_ini_stream(rc_struct *rc, FILE *f, const char *name, int priority, int continue_on_errors) {
    // Lines are read whole, whatever their length: a long comment or value is one line, as
    // the writer wrote it.
    char *line = nullptr;
    // getline allocates the buffer and enlarges it as needed, so one buffer serves all lines and
    // is freed once at the end.
    size_t capacity = 0;
    int line_number = 0;
    int result = 0;
    while (getline(&line, &capacity, f) >= 0) {
        line_number++;
        // The carriage return counts as a separator, so files with CRLF line ends read the same.
        const char *separators = " \t\r\n";
        char *save = nullptr;
        char *first = strtok_r(line, separators, &save);
        if (first == nullptr || first[0] == '#') continue;

        bool failed = false;
        RcOption *o = rc_find_option(rc, first);
        if (o == nullptr) {
            fprintf(stderr, "error: unknown option %s, on line %d of file: %s\n", first, line_number, name);
            failed = true;
        } else {
            char *text = nullptr;
            // Booleans need a word here, as in "sound 0"; the "no" prefix belongs to the command
            // line only.
            if (rc_record_takes_value(o)) {
                text = strtok_r(nullptr, separators, &save);
                if (text == nullptr) {
                    fprintf(stderr, "error: %s requires an argument, on line %d of file: %s\n", first,
                            line_number, name);
                    failed = true;
                }
            }
            if (!failed) {
                char *extra = strtok_r(nullptr, separators, &save);
                // A further word is accepted only when it starts a comment: "volume 5 # low"
                // passes, "volume 5 6" does not.
                if (extra != nullptr && extra[0] != '#') {
                    fprintf(stderr, "error: trailing garbage: \"%s\" on line: %d of file: %s\n", extra,
                            line_number, name);
                    failed = true;
                }
            }
            // A value outranked by a stronger source returns 0, so it does not count as a failed
            // line.
            if (!failed && rc_assign_value(o, text, priority) != 0) failed = true;
        }
        if (failed) {
            if (!continue_on_errors) {
                result = -1;
                // Leaves the loop instead of returning, so that the line buffer is still freed.
                break;
            }
            fprintf(stderr, "   ignoring line\n");
        }
    }
    free(line);
    return result;
}

int rc_load_file(rc_struct *rc, const char *name, int priority, int continue_on_errors) {
    fprintf(stderr, "info: trying to parse: %s\n", name);
    FILE *f = fopen(name, "r");
    // A file that cannot be opened counts as success, which makes option files optional.
    if (f == nullptr) return 0;
    int result = rc_parse_ini_stream(rc, f, name, priority, continue_on_errors);
    fclose(f);
    return result;
}

int rc_write_ini_stream(rc_struct *rc, FILE *f, const char *title) {
    return rc_write_ini_table(list_of(rc), f, title);
}

// Writes every option to the open file, titled with the title, and closes it; 0, or -1 when the
// file cannot be written completely.
static int write_ini_and_close(rc_struct *rc, FILE *f, const char *title) {
    int result = rc_write_ini_stream(rc, f, title);
    // ferror reports writes that failed earlier; fclose can fail too, because it flushes what is
    // still buffered. The file counts as written only when both agree.
    if (ferror(f)) result = -1;
    if (fclose(f) != 0) result = -1;
    return result;
}

int rc_save_file(rc_struct *rc, const char *name, int append) {
    if (append) {
        FILE *f = fopen(name, "a");
        return f ? write_ini_and_close(rc, f, name) : -1;
    }
    // A new file is written beside the old one and replaces it only when complete, so a
    // failed write never leaves a half-written option file in place of a good one. An option
    // file that is a symbolic link is replaced where the link points, and the link stays; one
    // that could not be written in place (read-only) is left as it is, and a replaced one keeps
    // its permission bits, owner and group.
    const std::string target = fs_link_target(name);
    std::string temp;
    FILE *f = fs_open_replacement(target, &temp);
    if (f == nullptr) return -1;
    int result = write_ini_and_close(rc, f, name);
    // The rename comes after the close, so the data has been flushed to the temporary file before
    // that file takes the target's name.
    if (result == 0 && rename(temp.c_str(), target.c_str()) != 0) result = -1;
    if (result != 0) fs_remove(temp);
    return result;
}

int rc_write_help(rc_struct *rc, FILE *f) { return rc_write_help_table(list_of(rc), f); }

int rc_write_man_page(rc_struct *rc, FILE *f) { return rc_write_man_table(list_of(rc), f); }

// ---------------------------------------------------------------------------------------------
// Two columns.

void print_two_columns(FILE *f, const char *left, const char *right) {
    int width = 80;
    const char *columns = getenv("COLUMNS");
    if (columns != nullptr) {
        // Read as an integer (no number counts as 0); an absurd width is held to 1M columns.
        long value = strtol(columns, nullptr, 10);
        width = value > (1L << 20) ? (1 << 20) : (int)(value < 0 ? 0 : value);
    }
    // At width 5 the left column would be (int)(4 * 0.4) = 1 wide with a limit of 0 characters, so
    // its text would not advance and the loop would not end. Width 6 gives columns of 2 and 3.
    if (width <= 5) width = 6;
    int widths[2];
    // At 80 columns this gives 31 and 48. One column is left over, so a full row does not touch
    // the right edge.
    widths[0] = (int)((width - 1) * 0.4);
    widths[1] = width - 1 - widths[0];

    const char *texts[2] = {left ? left : "", right ? right : ""};
    // Each pass prints one row; a column whose text has run out prints as blanks until the other
    // is done.
    while (*texts[0] != '\0' || *texts[1] != '\0') {
        for (int c = 0; c < 2; c++) {
            const char *t = texts[c];
            // One character less than the column, so that at least one blank separates the two
            // texts.
            int limit = widths[c] - 1;
            int length = (int)strnlen(t, (size_t)limit);
            const char *newline = (const char *)memchr(t, '\n', (size_t)length);
            if (newline != nullptr) length = (int)(newline - t);
            if (t[length] != '\0') {
                // Text remains: end the piece before a blank or newline.
                int cut = length;
                while (cut >= 1 && t[cut] != ' ' && t[cut] != '\n') cut--;
                // No blank to cut at: the piece stays as long as it is, cutting a word (an
                // empty piece before a newline just ends the row).
                if (cut >= 1) length = cut;
            }
            // Pads the piece to the column's width but prints no more than length characters of
            // it.
            fprintf(f, "%-*.*s", widths[c], length, t);
            // The blanks and newlines at the break are dropped, so the next row starts with a word
            // and several newlines in a row act as one.
            t += length;
            while (*t == ' ' || *t == '\n') t++;
            texts[c] = t;
        }
        fputc('\n', f);
    }
}

void print_two_columns_stdout(const char *left, const char *right) { print_two_columns(stdout, left, right); }
