// The input devices over SDL2. The keyboard and the mouse are fed by the event pump (key and
// button events, relative mouse motion, focus changes); joysticks are SDL joysticks, read when
// asked. A key or mouse button pressed since the last read reads as down at that read even when
// it was let go before it (a tap of a few milliseconds, or any tap during a slow frame). SDL's
// event subsystem (and its joystick subsystem, when joysticks are wanted) is started on open and
// stopped on close; the video subsystem that delivers keys belongs to the window.
#include <SDL.h>

#include <cstring>

#include "oslayer/platform/events.h"
#include "oslayer/platform/input_devices_backend.h"

namespace {

struct SdlInput {
    int events_started = 0;      // SDL subsystems started by the open
    int joysticks_started = 0;
    int keyboards = 0;
    int mice = 0;
    int joystick_count = 0;
    SDL_Joystick *joysticks[INPUT_MAX_JOYSTICKS] = {};
    u8 keys[256] = {};
    u8 keys_pressed[256] = {};    // went down since the last read
    MouseState mouse = {};        // movement since the last read, buttons
    u8 buttons_pressed[4] = {};   // went down since the last read
    u32 focus_window = 0;         // the window that has the keyboard focus, by id
    int focus_known = 0;          // focus_window has been set by an event
    int captured = 0;
};
SdlInput sdl;

int sdl_open(int want_mice, int want_joysticks) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 1;
    sdl.events_started = 1;
    sdl.keyboards = 1;
    sdl.mice = want_mice ? 1 : 0;   // SDL reports every pointing device as the one mouse
    std::memset(sdl.keys, 0, sizeof sdl.keys);
    std::memset(sdl.keys_pressed, 0, sizeof sdl.keys_pressed);
    sdl.mouse = MouseState{};
    std::memset(sdl.buttons_pressed, 0, sizeof sdl.buttons_pressed);
    sdl.focus_window = 0;
    sdl.focus_known = 0;
    sdl.joystick_count = 0;
    if (want_joysticks && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        sdl.joysticks_started = 1;
        const int available = SDL_NumJoysticks();
        for (int i = 0; i < available && sdl.joystick_count < INPUT_MAX_JOYSTICKS; i++) {
            SDL_Joystick *joystick = SDL_JoystickOpen(i);
            if (joystick) sdl.joysticks[sdl.joystick_count++] = joystick;
        }
    }
    return 0;
}

void sdl_close() {
    if (sdl.captured && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    sdl.captured = 0;
    for (int i = 0; i < sdl.joystick_count; i++) SDL_JoystickClose(sdl.joysticks[i]);
    sdl.joystick_count = 0;
    if (sdl.joysticks_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (sdl.events_started) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    sdl.joysticks_started = sdl.events_started = 0;
    sdl.keyboards = sdl.mice = 0;
}

int sdl_keyboard_count() { return sdl.keyboards; }
int sdl_mouse_count() { return sdl.mice; }
int sdl_joystick_count() { return sdl.joystick_count; }

int sdl_read_keyboard(u8 state[256]) {
    for (int i = 0; i < 256; i++) state[i] = sdl.keys[i] | sdl.keys_pressed[i];
    std::memset(sdl.keys_pressed, 0, sizeof sdl.keys_pressed);
    return 0;
}

int sdl_mouse_buttons(int mouse) { return mouse < sdl.mice ? 4 : 0; }

int sdl_read_mouse(int mouse, MouseState *state) {
    if (mouse >= sdl.mice) return 1;
    *state = sdl.mouse;
    for (int b = 0; b < 4; b++) state->buttons[b] |= sdl.buttons_pressed[b];
    std::memset(sdl.buttons_pressed, 0, sizeof sdl.buttons_pressed);
    sdl.mouse.dx = sdl.mouse.dy = sdl.mouse.dz = 0;
    return 0;
}

int sdl_joystick_caps(int joystick, JoystickCaps *caps) {
    if (joystick >= sdl.joystick_count) return 1;
    static const char *const names[3] = {"X Axis", "Y Axis", "Z Axis"};
    SDL_Joystick *j = sdl.joysticks[joystick];
    const int axes = SDL_JoystickNumAxes(j);
    const int buttons = SDL_JoystickNumButtons(j);
    caps->axes = 0;
    for (int a = 0; a < 3; a++) {
        if (a < axes) caps->axes |= 1 << a;
        caps->ranges[a] = AxisRange{-32768, 32767};
        caps->axis_names[a] = names[a];
    }
    caps->buttons = buttons < 0 ? 0 : (buttons > 32 ? 32 : buttons);
    return 0;
}

u32 hat_angle(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xffffffffu;
    }
}

int sdl_read_joystick(int joystick, JoystickState *state) {
    if (joystick >= sdl.joystick_count) return 1;
    SDL_Joystick *j = sdl.joysticks[joystick];
    if (!SDL_JoystickGetAttached(j)) return 1;
    JoystickState s = {};
    s32 *axes[8] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.sliders[0], &s.sliders[1]};
    const int axis_count = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 8 && a < axis_count; a++) *axes[a] = SDL_JoystickGetAxis(j, a);
    const int hats = SDL_JoystickNumHats(j);
    for (int h = 0; h < 4; h++) s.hats[h] = h < hats ? hat_angle(SDL_JoystickGetHat(j, h)) : 0xffffffffu;
    const int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < 32 && b < buttons; b++) s.buttons[b] = SDL_JoystickGetButton(j, b) ? INPUT_KEY_DOWN : 0;
    *state = s;
    return 0;
}

SDL_Window *main_window() {
    const u32 id = platform_main_window();
    return id && SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(id) : nullptr;
}

int sdl_have_focus() {
    if (sdl.focus_known) return sdl.focus_window != 0;
    // No focus event yet: ask SDL.
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() != nullptr;
}

int sdl_window_visible() {
    SDL_Window *window = main_window();
    if (!window) return 0;
    const Uint32 flags = SDL_GetWindowFlags(window);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
}

// SDL's offscreen and dummy video drivers have no keyboard: their windows never get the focus.
int sdl_focus_possible() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 1;
    const char *driver = SDL_GetCurrentVideoDriver();
    return !(driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));
}

void sdl_capture_mouse(int capture) {
    capture = capture ? 1 : 0;
    if (capture == sdl.captured) return;
    sdl.captured = capture;
    sdl.mouse.dx = sdl.mouse.dy = sdl.mouse.dz = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

int mouse_button_index(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

}  // namespace

void input_sdl_feed_event(const SDL_Event *event) {
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int scan = input_devices_scan_from_sdl(event->key.keysym.scancode);
        if (scan) {
            sdl.keys[scan] = event->type == SDL_KEYDOWN ? INPUT_KEY_DOWN : 0;
            if (event->type == SDL_KEYDOWN) sdl.keys_pressed[scan] = INPUT_KEY_DOWN;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        sdl.mouse.dx += event->motion.xrel;
        sdl.mouse.dy += event->motion.yrel;
        break;
    case SDL_MOUSEWHEEL:
        sdl.mouse.dz += event->wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int b = mouse_button_index(event->button.button);
        if (b >= 0) {
            sdl.mouse.buttons[b] = event->type == SDL_MOUSEBUTTONDOWN ? INPUT_KEY_DOWN : 0;
            if (event->type == SDL_MOUSEBUTTONDOWN) sdl.buttons_pressed[b] = INPUT_KEY_DOWN;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            sdl.focus_window = event->window.windowID;
            sdl.focus_known = 1;
        } else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (sdl.focus_window == event->window.windowID || sdl.focus_window == 0) sdl.focus_window = 0;
            sdl.focus_known = 1;
            // Keys released while another program has the keyboard never arrive.
            std::memset(sdl.keys, 0, sizeof sdl.keys);
            std::memset(sdl.keys_pressed, 0, sizeof sdl.keys_pressed);
            std::memset(sdl.mouse.buttons, 0, sizeof sdl.mouse.buttons);
            std::memset(sdl.buttons_pressed, 0, sizeof sdl.buttons_pressed);
        }
        break;
    default:
        break;
    }
}

const InputDevicesBackend input_sdl_backend = {
    sdl_open,          sdl_close,         sdl_keyboard_count, sdl_mouse_count,    sdl_joystick_count,
    keyboard_key_name, sdl_read_keyboard, sdl_mouse_buttons,  sdl_read_mouse,     sdl_joystick_caps,
    sdl_read_joystick, sdl_have_focus,    sdl_window_visible, sdl_focus_possible, sdl_capture_mouse,
};
