// The program's entry: installs the crash report, reads the configuration, opens the log and
// runs the chosen game.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "oslayer/config.h"
#include "core/coreopts.h"
#include "oslayer/errorlog.h"
#include "oslayer/fileio.h"
#include "oslayer/platform/crash.h"
#include "oslayer/platform/events.h"
#include "core/run.h"

// The program's own path: the running executable, or argv[0] when the host cannot tell.
static std::string program_path(const char *argv0) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        buffer[n] = '\0';
        return buffer;
    }
    return argv0 ? argv0 : "zovi";
}

int main(int argc, char *argv[]) {
    std::string map_name = crash_map_file_name(program_path(argc > 0 ? argv[0] : nullptr).c_str());
    crash_install_reporter(map_name.c_str());
    // A closed terminal or a lost session ends the run as a close of the window does.
    platform_catch_hangup();

    int game = configure_and_choose_game(argc, argv);

    if (log_option && error_log_open("error.log") != 0) {
        perror("unable to open log file\n");
        exit(1);
    }

    core_options.vector_screen_width = resolution_width;
    core_options.vector_screen_height = resolution_height;

    int status = game_run(game);

    error_log_close();

    if (core_options.playback_file != nullptr) osd_file_close(core_options.playback_file);
    if (core_options.record_file != nullptr) osd_file_close(core_options.record_file);
    if (core_options.ui_language_file != nullptr) osd_file_close(core_options.ui_language_file);
    core_options.playback_file = core_options.record_file = core_options.ui_language_file = nullptr;

    fflush(stdout);
    exit(status);
}
