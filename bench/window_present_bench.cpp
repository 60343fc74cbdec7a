// Presentation in a real 1024 x 768 window, side by side with a bare SDL2 loop on the same X
// server: the program runs the test ROM set unthrottled (-window -nothrottle -frameskip 0
// -noautoframeskip) on an Xvfb server of the benchmark's own, as a player starts it, and reports
// its average frame rate; the bare loop refills a 256 x 240 streaming texture each frame, uploads
// it and lets the renderer scale it onto a 1024 x 768 window. Counters: the program's fps, the
// bare loop's fps (measured before and after the program, averaged) and their ratio, for the
// display surfaces with the device's stretch (the default), into the display surface at a
// whole-number scale (-nohwstretch) and the window's own drawing path (-noddraw).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fakes/child_process.h"
#include "fakes/xvfb_server.h"

namespace {

namespace fs = std::filesystem;
constexpr int FRAMES = 1500;

using child_process::environment_with;
using child_process::read_text;

pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, int in_fd,
            const std::string &out, const std::string &dir) {
    return child_process::spawn(args, env, {in_fd, -1, out, "", dir});
}

// The bare loop: frames per second over the frame count.
double bare_loop_fps(int frames) {
    SDL_Window *window = SDL_CreateWindow("bare loop", 0, 0, 1024, 768, SDL_WINDOW_SHOWN);
    if (!window) return 0;
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture *texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 256, 240) : nullptr;
    double fps = 0;
    if (texture) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; f++) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            void *pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
                for (int y = 0; y < 240; y++) {
                    Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(pixels) + y * pitch);
                    for (int x = 0; x < 256; x++) row[x] = static_cast<Uint32>((x ^ y) + f) * 0x010101u;
                }
                SDL_UnlockTexture(texture);
            }
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fps = frames / seconds;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return fps;
}

// The program's "Average FPS" over the run, 0 when it could not be run to its end.
double program_fps(const std::string &display, const std::vector<std::string> &options, std::string *why) {
    char pattern[] = "/tmp/zovi_present_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 0;
    const std::string dir = pattern;
    const std::vector<std::string> env =
        environment_with({"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    std::vector<std::string> args{ZOVI_PROGRAM, "dozerod", "-window", "-rompath", ZOVI_TEST_ROMS, "-nothrottle",
                                  "-frameskip", "0", "-noautoframeskip", "-ftr", std::to_string(FRAMES)};
    args.insert(args.end(), options.begin(), options.end());
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t program = spawn(args, env, fds[0], dir + "/.stdout", dir);
    close(fds[0]);
    // The loader's prompt at the console, then the start-up screens with X key events to the
    // window once it is shown, each key held across several polls.
    if (write(fds[1], "x", 1) != 1) *why = "no console";
    const char *xdotool = access("/usr/bin/xdotool", X_OK) == 0 ? "/usr/bin/xdotool" : nullptr;
    int status = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int k = 0; program > 0; k++) {
        if (waitpid(program, &status, WNOHANG) == program) break;
        if (std::chrono::steady_clock::now() > give_up) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            *why = "the program did not finish its frames";
            break;
        }
        if (xdotool && k < 24) {   // eight rounds of O, K, Return
            static const char *const keys[] = {"o", "k", "Return"};
            const std::string out = dir + "/.xdotool";
            auto run = [&](std::vector<std::string> a) {
                a.insert(a.begin(), xdotool);
                const pid_t p = spawn(a, env, -1, out, "");
                int s = 0;
                if (p > 0) waitpid(p, &s, 0);
            };
            run({"search", "--onlyvisible", "--name", "^ZOVI: Dozerod", "windowfocus", "--sync"});
            run({"keydown", keys[k % 3]});
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            run({"keyup", keys[k % 3]});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    close(fds[1]);
    const std::string out = read_text(dir + "/.stdout");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    const size_t at = out.find("Average FPS: ");
    if (at == std::string::npos) {
        if (why->empty()) *why = "no average frame rate printed";
        return 0;
    }
    return std::atof(out.c_str() + at + 13);
}

void BM_WindowPresentation(benchmark::State &state, std::vector<std::string> options) {
    XvfbServer server;
    std::string why;
    if (!server.start(&why, "1024x768x24")) {
        state.SkipWithError(why.c_str());
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    double zovi = 0, bare = 0;
    for (auto _ : state) {
        const double before = bare_loop_fps(FRAMES);
        zovi = program_fps(server.display(), options, &why);
        const double after = bare_loop_fps(FRAMES);
        bare = (before + after) / 2;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (zovi <= 0 || bare <= 0) {
        state.SkipWithError(why.empty() ? "nothing measured" : why.c_str());
        return;
    }
    state.counters["zovi_fps"] = zovi;
    state.counters["bare_fps"] = bare;
    state.counters["ratio"] = zovi / bare;
}
BENCHMARK_CAPTURE(BM_WindowPresentation, surfaces_stretched, std::vector<std::string>{})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowPresentation, surfaces_whole_scale, std::vector<std::string>{"-nohwstretch"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowPresentation, window_drawing, std::vector<std::string>{"-noddraw"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
