// The one event pump: posted events, then SDL's queue; device events go to the input devices,
// window events to the window module's handler. A close or quit request without a handler sets
// force_escape.
#include "oslayer/platform/events.h"

#include <SDL.h>
#include <signal.h>

#include <deque>

#include "oslayer/platform/input_devices_backend.h"

int force_escape = 0;

namespace {

PlatformEventHandler window_handler = nullptr;
std::deque<PlatformEvent> posted;
u32 main_window_id = 0;
volatile sig_atomic_t hangup_seen = 0;

void on_hangup(int) { hangup_seen = 1; }

void deliver(const PlatformEvent &event) {
    if (window_handler) {
        window_handler(&event);
        return;
    }
    if (event.kind == PLATFORM_EVENT_CLOSE || event.kind == PLATFORM_EVENT_QUIT) force_escape = 1;
}

int modifier_bits(Uint16 mod) {
    int bits = 0;
    if (mod & KMOD_SHIFT) bits |= PLATFORM_MOD_SHIFT;
    if (mod & KMOD_CTRL) bits |= PLATFORM_MOD_CTRL;
    if (mod & KMOD_ALT) bits |= PLATFORM_MOD_ALT;
    return bits;
}

// The window module's view of one SDL event; false for events that are not its concern.
bool translate(const SDL_Event &e, PlatformEvent *out) {
    *out = PlatformEvent{};
    switch (e.type) {
    case SDL_QUIT:
        out->kind = PLATFORM_EVENT_QUIT;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->kind = e.type == SDL_KEYDOWN ? PLATFORM_EVENT_KEY_DOWN : PLATFORM_EVENT_KEY_UP;
        out->window_id = e.key.windowID;
        out->scan_code = input_devices_scan_from_sdl(e.key.keysym.scancode);
        out->modifiers = modifier_bits(e.key.keysym.mod);
        out->repeat = e.key.repeat ? 1 : 0;
        return true;
    case SDL_WINDOWEVENT:
        out->window_id = e.window.windowID;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->kind = PLATFORM_EVENT_CLOSE; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = PLATFORM_EVENT_RESIZED;
            out->width = e.window.data1;
            out->height = e.window.data2;
            return true;
        case SDL_WINDOWEVENT_MOVED: out->kind = PLATFORM_EVENT_MOVED; return true;
        case SDL_WINDOWEVENT_EXPOSED: out->kind = PLATFORM_EVENT_EXPOSED; return true;
        case SDL_WINDOWEVENT_SHOWN: out->kind = PLATFORM_EVENT_SHOWN; return true;
        case SDL_WINDOWEVENT_HIDDEN: out->kind = PLATFORM_EVENT_HIDDEN; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out->kind = PLATFORM_EVENT_MINIMIZED; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: out->kind = PLATFORM_EVENT_MAXIMIZED; return true;
        case SDL_WINDOWEVENT_RESTORED: out->kind = PLATFORM_EVENT_RESTORED; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = PLATFORM_EVENT_FOCUS_GAINED; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = PLATFORM_EVENT_FOCUS_LOST; return true;
        default: return false;
        }
    default:
        return false;
    }
}

}  // namespace

void platform_set_window_event_handler(PlatformEventHandler handler) { window_handler = handler; }

void platform_post_event(const PlatformEvent &event) { posted.push_back(event); }

void platform_catch_hangup() {
    struct sigaction action {};
    action.sa_handler = on_hangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;   // a console read that it interrupts goes on (and sees the end)
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int platform_pump_events() {
    int count = 0;
    if (hangup_seen) {
        hangup_seen = 0;
        PlatformEvent quit{};
        quit.kind = PLATFORM_EVENT_QUIT;
        deliver(quit);
        count++;
    }
    // A handler that posts again is served on the next pump, so this loop ends.
    for (size_t n = posted.size(); n > 0 && !posted.empty(); n--) {
        const PlatformEvent event = posted.front();
        posted.pop_front();
        deliver(event);
        count++;
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return count;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        count++;
        input_sdl_feed_event(&e);
        PlatformEvent event;
        if (translate(e, &event)) deliver(event);
    }
    return count;
}

void platform_set_main_window(u32 window_id) { main_window_id = window_id; }
u32 platform_main_window() { return main_window_id; }
