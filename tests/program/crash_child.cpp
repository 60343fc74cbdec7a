// Installs the crash report and then faults as asked: "write" stores through the address given
// as the second argument, "twice" faults again inside a second signal after the first report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/crash.h"

extern "C" __attribute__((noinline)) void crash_child_store(volatile int *address) {
    *address = 0x1234;
}

extern "C" __attribute__((noinline)) int crash_child_divide(int a, int b) {
    volatile int divisor = b;
    return a / divisor;
}

int main(int argc, char *argv[]) {
    std::string map = crash_map_file_name(argv[0]);
    if (argc > 3) map = argv[3];
    crash_install_reporter(map.c_str());
    if (argc < 2) return 2;
    if (strcmp(argv[1], "write") == 0 || strcmp(argv[1], "read") == 0) {
        volatile int *p = (volatile int *)(uintptr_t)strtoull(argc > 2 ? argv[2] : "0", nullptr, 0);
        if (argv[1][0] == 'w')
            crash_child_store(p);
        else
            printf("%d\n", *p);
    } else if (strcmp(argv[1], "divide") == 0) {
        printf("%d\n", crash_child_divide(1, 0));
    } else if (strcmp(argv[1], "trap") == 0) {
        __builtin_trap();
    }
    return 0;
}
