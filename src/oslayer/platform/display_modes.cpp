// The host's display modes through SDL2, or a scripted list.
#include "oslayer/platform/display_modes.h"

#include <SDL.h>

namespace {
// The list is kept by pointer, so it must outlive its use here.
const std::vector<HostDisplayMode> *scripted = nullptr;
int scripted_fail = 0;
}  // namespace

void host_display_modes_script(const std::vector<HostDisplayMode> *modes, int fail) {
    scripted = modes;
    scripted_fail = fail;
}

int host_display_modes(std::vector<HostDisplayMode> *modes) {
    modes->clear();
    // A scripted failure wins over a scripted list, and the caller's list is already empty by
    // then.
    if (scripted_fail) return 1;
    if (scripted) {
        *modes = *scripted;
        return 0;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 1;
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0) return 1;
    for (int i = 0; i < count; i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        int bits = SDL_BITSPERPIXEL(mode.format);
        // Formats such as XRGB8888 have 24 colour bits in a 4-byte pixel; they are listed as 32
        // bits.
        if (bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) bits = 32;
        modes->push_back({mode.w, mode.h, bits, mode.refresh_rate});
    }
    return 0;
}
