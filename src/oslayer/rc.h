// The option library: named options declared in static tables of RcOption rows that point at
// the variables they set, registered with an option set, then filled from defaults, the
// command line and ini files at a priority per source, and written out as an ini file, a
// two-column help text or man-page items. Messages go to standard error.
#pragma once
#include <cstdio>

// Option types.
enum {
    RC_REMOVED = -1,  // a link taken out of an option set; skipped everywhere
    RC_END = 0,       // ends a table
    RC_BOOL = 1,      // int 0/1; no word on the command line ("-x" = 1, "-nox" = 0), a word in ini files
    RC_STRING = 2,    // char *: a heap copy of the text (malloc'd; the old one is freed)
    RC_INT = 3,       // int
    RC_FLOAT = 4,     // float
    RC_SET = 5,       // int: stores the minimum, truncated; takes no word
    RC_HEADING = 6,   // a group heading
    RC_FILE = 7,      // FILE *: opened on the text, "r" when the minimum is 0, else "w"
    RC_HOOK_ARG = 8,  // only the hook acts; takes a word
    RC_HOOK = 9,      // only the hook acts; takes no word
    RC_LINK = 10,     // the destination is another table, used in place of this row
};

struct RcOption;
// Called after the value is stored: 0 accepts (and the hook records the priority in the row),
// non-zero rejects.
typedef int (*RcOptionHook)(RcOption *option, const char *text, int priority);

struct RcOption {
    const char *name;        // for a heading: its text; null in link and end rows
    const char *short_name;  // or null
    int type;                // RC_*
    void *dest;              // the variable set, or the linked table
    const char *deflt;       // default text, or null
    float min;               // range (ints, floats); the constant of RC_SET; the mode of RC_FILE
    float max;
    RcOptionHook hook;       // or null
    const char *help;        // or null ("no help available")
    int priority;            // priority of the source of the current value
};

// An option set.
struct rc_struct {
    RcOption *option;        // RC_LINK rows to the registered tables, ended by an RC_END row
    int option_size;         // capacity in rows
    char **arg;              // command-line words that were not options (the caller's texts)
    int arg_size;            // capacity
    int arg_count;
};

typedef int (*RcWordCallback)(char *word);

// Option sets.
rc_struct *rc_allocate(void);
void rc_release(rc_struct *rc);
int rc_register_option(rc_struct *rc, RcOption *table);
int rc_remove_option_table(rc_struct *rc, RcOption *table);
int rc_parse_commadline(rc_struct *rc, int argc, char *argv[], int priority, RcWordCallback callback);
int rc_non_option_words(rc_struct *rc, int *count, char ***words);
int rc_load_file(rc_struct *rc, const char *name, int priority, int continue_on_errors);
int rc_parse_ini_stream(rc_struct *rc, FILE *f, const char *name, int priority, int continue_on_errors);
int rc_save_file(rc_struct *rc, const char *name, int append);
int rc_write_ini_stream(rc_struct *rc, FILE *f, const char *title);
int rc_write_help(rc_struct *rc, FILE *f);
int rc_write_man_page(rc_struct *rc, FILE *f);
RcOption *rc_find_option(rc_struct *rc, const char *name);
int rc_option_takes_value(rc_struct *rc, const char *name);
int rc_option_priority(rc_struct *rc, const char *name);
int rc_assign_by_name(rc_struct *rc, const char *name, const char *text, int priority);
RcOption *rc_get_option_list(rc_struct *rc);

// One table (links followed).
int rc_apply_table_defaults(RcOption *table);
void rc_free_table_values(RcOption *table);
RcOption *rc_find_in_table(RcOption *table, const char *name);
int rc_table_option_takes_value(RcOption *table, const char *name);
int rc_table_option_priority(RcOption *table, const char *name);
int rc_assign_by_name_in_table(RcOption *table, const char *name, const char *text, int priority);
int rc_write_ini_table(RcOption *table, FILE *f, const char *title);
int rc_write_help_table(RcOption *table, FILE *f);
int rc_write_man_table(RcOption *table, FILE *f);

// One row.
int rc_assign_value(RcOption *option, const char *text, int priority);
int rc_record_takes_value(const RcOption *option);
int rc_record_priority(const RcOption *option);

// Hook for an RC_INT option that must be a power of two (1 to 2^31).
int rc_require_power_of_two(RcOption *option, const char *text, int priority);

// Two columns of width COLUMNS (default 80): 40% left, the rest right, words kept whole.
void print_two_columns(FILE *f, const char *left, const char *right);
void print_two_columns_stdout(const char *left, const char *right);
