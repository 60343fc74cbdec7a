// The last-chance crash report on fatal signals.
//
// The handler runs on its own stack (so a stack overflow can still be reported), reports at
// most once, reads the link map with plain system calls and then lets the signal's default
// action end the process.
#include "oslayer/platform/crash.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by CrashKind, so the order here must match the enumerators in crash.h. CRASH_UNKNOWN has
// to stay last, because crash_kind_name uses it as the upper bound.
const char *const kind_names[] = {
    "ACCESS VIOLATION",
    "DATATYPE MISALIGNMENT",
    "BREAKPOINT",
    "SINGLE STEP",
    "FLOAT DIVIDE BY ZERO",
    "FLOAT INEXACT RESULT",
    "FLOAT INVALID OPERATION",
    "FLOAT OVERFLOW",
    "FLOAT UNDERFLOW",
    "INTEGER DIVIDE BY ZERO",
    "INTEGER OVERFLOW",
    "PRIVILEGED INSTRUCTION",
    "IN PAGE ERROR",
    "ILLEGAL INSTRUCTION",
    "STACK OVERFLOW",
    "UNKNOWN EXCEPTION",
};

// Copied at installation, so the handler does not depend on the caller's string. Empty means that
// no symbol is looked up.
char map_file[4096];
// Run-time address minus link-time address, subtracted before a lookup: with a bias of
// 0x555555554000, the code address 0x555555555136 is looked up as 0x1136.
uintptr_t load_bias = 0;
// Set by the first report and cleared by crash_install_reporter. The handler reads and writes it,
// hence the volatile sig_atomic_t.
volatile sig_atomic_t reported = 0;
// Holds the longest text map_symbol_lookup can form: a name of 1023 characters plus the brackets
// and the distance.
char symbol_text[1100];
// After a stack overflow the normal stack has no room for a handler's frame, so this memory must
// be set aside beforehand.
alignas(16) char alternate_stack[64 * 1024];

const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// Callback of dl_iterate_phdr. The non-zero result stops the walk, so the bias is not overwritten
// by that of a shared library.
int first_object(struct dl_phdr_info *info, size_t, void *data) {
    *(uintptr_t *)data = (uintptr_t)info->dlpi_addr;
    return 1;  // the first object reported is the program itself
}

// Maps a signal and its si_code to a report kind. The caller passes code 0 when there is no signal
// information, which gives the general kind of the signal, or CRASH_UNKNOWN for SIGFPE.
CrashKind kind_of(int signo, int code) {
    switch (signo) {
    case SIGSEGV:
        return CRASH_ACCESS_VIOLATION;
    case SIGBUS:
        return code == BUS_ADRALN ? CRASH_DATATYPE_MISALIGNMENT : CRASH_IN_PAGE_ERROR;
    case SIGILL:
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? CRASH_PRIV_INSTRUCTION : CRASH_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return CRASH_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return CRASH_INT_OVERFLOW;
        case FPE_FLTDIV: return CRASH_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return CRASH_FLT_OVERFLOW;
        case FPE_FLTUND: return CRASH_FLT_UNDERFLOW;
        case FPE_FLTRES: return CRASH_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return CRASH_FLT_INVALID_OPERATION;
        default: return CRASH_UNKNOWN;
        }
    case SIGTRAP:
        return code == TRAP_TRACE ? CRASH_SINGLE_STEP : CRASH_BREAKPOINT;
    default:
        return CRASH_UNKNOWN;
    }
}

// Uses write directly, since stdio's output may hold a lock or be half updated when the signal
// arrives. It goes on after a partial write and gives up on an error, as there is nowhere left to
// report one.
void write_all(const char *text) {
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t n = write(2, text, length);
        if (n <= 0) return;
        text += n;
        length -= (size_t)n;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line of the map: a symbol line is 16 blanks, "0x", the address (up to 16 hexadecimal
// digits), blanks and the symbol's name (which may hold blanks: C++ names are shown
// demangled). Section lines (a size after the address) and location assignments are not
// symbols.
bool parse_map_line(const char *line, size_t length, u64 *address, const char **name, size_t *name_length) {
    // The shortest possible start: 16 blanks, "0x" and one digit.
    if (length < 19) return false;
    for (int i = 0; i < 16; i++)
        if (line[i] != ' ') return false;
    if (line[16] != '0' || line[17] != 'x') return false;
    size_t i = 18;
    u64 value = 0;
    int digits = 0;
    while (i < length && hex_value(line[i]) >= 0 && digits < 16) {
        value = (value << 4) | (u64)hex_value(line[i]);
        i++;
        digits++;
    }
    // A blank must follow the digits, so a run of more than 16 digits is refused here instead of
    // being cut short.
    if (digits == 0 || i >= length || line[i] != ' ') return false;
    while (i < length && line[i] == ' ') i++;
    size_t start = i;
    size_t end = length;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\r' || line[end - 1] == '\n')) end--;
    if (end == start) return false;
    const char *n = line + start;
    size_t nl = end - start;
    if (nl >= 2 && n[0] == '0' && n[1] == 'x') return false;   // a section's size
    if (n[0] == '.') return false;                             // ". = ALIGN (...)"
    if (nl >= 7 && memcmp(n, "PROVIDE", 7) == 0) return false;
    // The name ends before the assignment: "_edata = ." gives the length 6.
    for (size_t k = 0; k + 2 < nl; k++)                        // "_edata = ." names _edata
        if (n[k] == ' ' && n[k + 1] == '=' && n[k + 2] == ' ') {
            nl = k;
            break;
        }
    if (nl == 0) return false;
    *address = value;
    *name = n;
    *name_length = nl;
    // The name points into the caller's line and is not terminated, so it must be copied before
    // the line is reused.
    return true;
}

}  // namespace

int report_unhandled_exception(int signo, const siginfo_t *info, const void *context) {
    if (reported) return 1;
    // Set before any work is done, so that a second fatal signal during the report returns at once
    // instead of starting another.
    reported = 1;

    uintptr_t pc = 0;
    int is_write = 0;
    const ucontext_t *uc = (const ucontext_t *)context;
#if defined(__x86_64__)
    if (uc != nullptr) {
        pc = (uintptr_t)uc->uc_mcontext.gregs[REG_RIP];
        is_write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // page-fault error code: write
    }
#elif defined(__aarch64__)
    if (uc != nullptr) pc = (uintptr_t)uc->uc_mcontext.pc;
#else
    (void)uc;
#endif
    CrashKind kind = kind_of(signo, info != nullptr ? info->si_code : 0);
    // The text brings its own leading blank and brackets, or is empty, so the format below puts
    // nothing between the address and it.
    const char *symbol = nearest_map_symbol(pc);

    char line[1400];
    write_all("\n-----------------------------------------------------\n");
    snprintf(line, sizeof line, "Exception at EIP=%08" PRIX64 "%s: %s\n", (uint64_t)pc, symbol,
             crash_kind_name(kind));
    write_all(line);
    if (kind == CRASH_ACCESS_VIOLATION) {
        snprintf(line, sizeof line, "While attempting to %s memory at %08" PRIX64 "\n", is_write ? "write" : "read",
                 (uint64_t)(uintptr_t)(info != nullptr ? info->si_addr : nullptr));
        write_all(line);
    }
    return 1;
}

namespace {

// Reports, then restores the default action and raises the signal again, so the parent process
// sees a death by that signal rather than a normal exit.
void handler(int signo, siginfo_t *info, void *context) {
    report_unhandled_exception(signo, info, context);
    // End the process by the signal's default action.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    // The signal is blocked while its own handler runs; without this, raise would leave it pending
    // and not end the process here.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signo);
    // Reached if the raised signal did not end the process. The status follows the shell's
    // convention, 139 for SIGSEGV (11).
    _exit(128 + signo);
}

}  // namespace

const char *crash_kind_name(CrashKind kind) {
    if (kind < 0 || kind > CRASH_UNKNOWN) kind = CRASH_UNKNOWN;
    return kind_names[kind];
}

// "bin/game.exe" gives "bin/game.map". A dot in a directory name or at the start of the file name
// is not an extension: "bin.d/game" gives "bin.d/game.map" and ".game" gives ".game.map".
std::string crash_map_file_name(const char *program_path) {
    std::string path = program_path ? program_path : "";
    size_t slash = path.find_last_of("/\\");
    size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > name_start)
        path.replace(dot, std::string::npos, ".map");
    else
        path += ".map";
    return path;
}

uintptr_t crash_load_bias() { return load_bias; }

// Reads the map in chunks and puts the lines together across chunk borders, keeping the best
// symbol so far. The working buffers are static to spare the signal stack and the heap, so two
// calls must not run at the same time.
char *map_symbol_lookup(const char *map_file_name, u64 address, char *out, size_t size) {
    if (size == 0) return out;
    out[0] = '\0';
    int fd = open(map_file_name, O_RDONLY);
    if (fd < 0) return out;

    static char chunk[8192];
    static char line[1024];      // lines of up to 1022 characters; longer ones are skipped
    static char best_name[1024];
    size_t line_length = 0;
    bool overlong = false;
    u64 best_address = 0;
    best_name[0] = '\0';

    auto take_line = [&]() {
        if (!overlong) {
            u64 a;
            const char *n;
            size_t nl;
            // The greatest address not above the wanted one wins, whatever the order of the map.
            // Of several symbols at one address the first is kept, and a symbol at address 0 is
            // not taken.
            if (parse_map_line(line, line_length, &a, &n, &nl) && a <= address && a > best_address) {
                best_address = a;
                if (nl > sizeof best_name - 1) nl = sizeof best_name - 1;
                memcpy(best_name, n, nl);
                best_name[nl] = '\0';
            }
        }
        line_length = 0;
        overlong = false;
    };

    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            close(fd);
            // The output is still empty here: a failed read discards any symbol found so far.
            return out;
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; i++) {
            char c = chunk[i];
            if (c == '\n') {
                take_line();
            } else if (line_length < 1022) {
                line[line_length++] = c;
            } else {
                overlong = true;
            }
        }
    }
    // The last line may lack a newline.
    if (line_length > 0) take_line();
    close(fd);

    u64 distance = address - best_address;
    // With main at 0x401000, the address 0x401136 gives " (main+0x0136)". Further than 0x10000
    // bytes away, the symbol says little about the address and is left out.
    if (best_name[0] != '\0' && distance <= 0x10000)
        snprintf(out, size, " (%s+0x%04x)", best_name, (unsigned)distance);
    return out;
}

const char *nearest_map_symbol(uintptr_t address) {
    symbol_text[0] = '\0';
    if (map_file[0] == '\0') return symbol_text;
    return map_symbol_lookup(map_file, (u64)(address - load_bias), symbol_text, sizeof symbol_text);
}

// The map name, the bias and the alternate stack are set up before the signals are hooked, because
// the handler relies on them from its first call.
void crash_install_reporter(const char *map_file_name) {
    snprintf(map_file, sizeof map_file, "%s", map_file_name ? map_file_name : "");
    load_bias = 0;
    dl_iterate_phdr(first_object, &load_bias);
    reported = 0;

    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = alternate_stack;
    ss.ss_size = sizeof alternate_stack;
    // An alternate stack belongs to the calling thread; other threads do not get one from this
    // call.
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = handler;
    // SA_SIGINFO passes the fault's details and context to the handler, and SA_ONSTACK moves it to
    // the alternate stack.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // While one report is written, the other fatal signals wait; they find it done.
    for (int s : fatal_signals) sigaddset(&sa.sa_mask, s);
    for (int s : fatal_signals) sigaction(s, &sa, nullptr);
}
