// The display modes that the host offers for full screen: size, bits per pixel and refresh
// rate (0 = not known). The SDL2 backend lists SDL's modes of the window's display; tests
// script a list instead.
#pragma once
#include <vector>

#include "core/types.h"

struct HostDisplayMode {
    int width, height, bits, refresh;
};

// The modes in the host's order; 0, or 1 when they cannot be listed.
int host_display_modes(std::vector<HostDisplayMode> *modes);
// A scripted list (null: back to the host's own), and a failing enumeration.
void host_display_modes_script(const std::vector<HostDisplayMode> *modes, int fail);
