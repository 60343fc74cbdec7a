// Installs the crash report and then faults as asked: "write" stores through (and "read" loads
// from) the address given as the second argument, "divide" divides by zero, "trap" runs an
// illegal instruction, "breakpoint" a breakpoint; "twice" hands the reporter two faults, as a
// fault raised while the first report is written would, and then exits normally. A third
// argument names the map file in place of the program's own.
#include <signal.h>
#include <ucontext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oslayer/platform/crash.h"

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
    } else if (strcmp(argv[1], "breakpoint") == 0) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("int3");
#else
        raise(SIGTRAP);
#endif
    } else if (strcmp(argv[1], "twice") == 0) {
        siginfo_t info;
        memset(&info, 0, sizeof info);
        info.si_signo = SIGSEGV;
        info.si_code = SEGV_MAPERR;
        info.si_addr = (void *)(uintptr_t)0x20;
        ucontext_t context;
        memset(&context, 0, sizeof context);
        report_unhandled_exception(SIGSEGV, &info, &context);
        info.si_addr = (void *)(uintptr_t)0x40;
        report_unhandled_exception(SIGSEGV, &info, &context);
    }
    return 0;
}
