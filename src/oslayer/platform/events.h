// The one event pump of the program. platform_pump_events is the only place that reads SDL's
// event queue: it feeds the input devices (keys, mouse motion and buttons, focus) and hands the
// window's events to the handler that the window module registers. Events that tests or headless
// backends post are delivered first, the same way.
//
// Closing the window or asking the program to quit (the window's close box, SIGINT, SIGTERM,
// SIGHUP once platform_catch_hangup has run) never ends the process here: without a handler the
// pump sets force_escape itself; a handler receives PLATFORM_EVENT_CLOSE or PLATFORM_EVENT_QUIT
// and sets force_escape when it lets the run end. The run then stops through the normal
// shutdown, which saves NVRAM and settings.
#pragma once
#include "core/types.h"

// Set when the run must end as if the player had pressed Escape (the window was closed, the
// program was asked to quit, or a frame limit was reached): the key tests then report the
// Escape key as pressed now and then, so the user interface quits.
extern int force_escape;

enum PlatformEventKind {
    PLATFORM_EVENT_CLOSE = 1,     // the window's close box
    PLATFORM_EVENT_QUIT,          // asked to quit (last window gone, SIGINT, SIGTERM, SIGHUP)
    PLATFORM_EVENT_RESIZED,       // the client area has a new size (width, height)
    PLATFORM_EVENT_EXPOSED,       // part of the window must be drawn again
    PLATFORM_EVENT_SHOWN,
    PLATFORM_EVENT_HIDDEN,
    PLATFORM_EVENT_MINIMIZED,
    PLATFORM_EVENT_RESTORED,      // back from minimized or maximized
    PLATFORM_EVENT_MAXIMIZED,
    PLATFORM_EVENT_FOCUS_GAINED,
    PLATFORM_EVENT_FOCUS_LOST,
    PLATFORM_EVENT_KEY_DOWN,      // scan_code, modifiers, repeat (the input devices saw it too)
    PLATFORM_EVENT_KEY_UP,
    PLATFORM_EVENT_MOVED,         // the window was moved
};

// Modifier bits of a key event.
enum {
    PLATFORM_MOD_SHIFT = 1,
    PLATFORM_MOD_CTRL = 2,
    PLATFORM_MOD_ALT = 4,
};

struct PlatformEvent {
    int kind;            // PlatformEventKind
    u32 window_id;       // the window it concerns (0 = none, or not known)
    int width, height;   // PLATFORM_EVENT_RESIZED: the new client size
    int scan_code;       // key events: the key's scan code (input_devices.h), 0 when it has none
    int modifiers;       // key events: PLATFORM_MOD_* held with the key
    int repeat;          // key events: 1 for a key held down and repeating
};

typedef void (*PlatformEventHandler)(const PlatformEvent *event);

// Registers the window module's handler (null: none). The handler runs inside
// platform_pump_events and may call anything but platform_pump_events itself.
void platform_set_window_event_handler(PlatformEventHandler handler);

// Reads every pending event: posted events first, then SDL's queue (when SDL's event subsystem
// is running). Returns the number of events read.
int platform_pump_events();

// Queues an event for the next pump, as if the host had sent it (headless backends, tests).
// Key events posted here reach only the handler; the scripted devices are set directly.
void platform_post_event(const PlatformEvent &event);

// The terminal or session that started the program went away (SIGHUP): from then on the next
// pump reports PLATFORM_EVENT_QUIT, as for SIGINT and SIGTERM, so the run ends through the normal
// shutdown. Writes to a terminal or pipe that is gone then fail (SIGPIPE is ignored) instead of
// ending the program before its saves are done. Called once at the program's start.
void platform_catch_hangup();

// The game window whose focus and visibility the input devices follow, by its SDL window id
// (0 = no window). The window module sets it after creating the window and clears it before
// destroying it.
void platform_set_main_window(u32 window_id);
u32 platform_main_window();
