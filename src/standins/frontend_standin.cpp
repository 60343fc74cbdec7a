// Front-end commands, until the listing, verification and identification commands exist:
// the help text is printed, the sorting options work, and any other command reports that it
// is not available rather than printing an empty report.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "config.h"
#include "driver.h"

static int compare_by_description(const void *a, const void *b) {
    const DriverEntry *x = *(const DriverEntry *const *)a;
    const DriverEntry *y = *(const DriverEntry *const *)b;
    return strcmp(x->description ? x->description : "", y->description ? y->description : "");
}

static int compare_by_name(const void *a, const void *b) {
    const DriverEntry *x = *(const DriverEntry *const *)a;
    const DriverEntry *y = *(const DriverEntry *const *)b;
    return strcmp(x->name ? x->name : "", y->name ? y->name : "");
}

int frontend_commands(const char *game_name) {
    if (game_name == nullptr && show_help == 0 && list_mode == 0 && ident_mode == 0 && verify_mode == 0)
        show_help = 1;

    if (show_help) {
        printf("Z.O.V.I. v%s\n", "0.1");
        printf("Arcade machine emulator\n\n");
        legal_notice_print();
        printf("Usage:  ZOVI gamename [options]\n\n"
               "        ZOVI -list         for a brief list of supported games\n"
               "        ZOVI -listfull     for a full list of supported games\n"
               "        ZOVI -showusage    for a brief list of options\n"
               "        ZOVI -showconfig   for a list of configuration options\n"
               "        ZOVI -createconfig to create a zovi.ini\n\n"
               "See readme.txt for a complete list of options.\n");
        return 0;
    }

    if (sort_mode == 1 || sort_mode == 2) {
        size_t count = 0;
        while (driver_table[count] != nullptr) count++;
        qsort(driver_table, count, sizeof driver_table[0], sort_mode == 1 ? compare_by_description : compare_by_name);
    }

    if ((list_mode >= 1 && list_mode <= 19) || verify_mode != 0 || ident_mode != 0) {
        fprintf(stderr, "zovi: the list, verify and identify commands are not available in this build\n");
        return 2;
    }
    return 1234;
}
