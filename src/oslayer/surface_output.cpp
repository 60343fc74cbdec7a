// Output through display surfaces: mode score and choice, channel shifts, brightness ramp.
#include "surface_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "config.h"
#include "driver.h"
#include "platform/display_modes.h"
#include "screen.h"
#include "video.h"
#include "window.h"

u8 ddraw_palette_entries[256][4];
int surface_screen_width, surface_screen_height, surface_screen_depth;
double best_mode_score;
BestMode best_mode;

int directdraw_start() {
    if (verbose) std::fprintf(stderr, "Display surfaces are not available: drawing in the window\n");
    return 0;
}
void directdraw_shutdown() {}
int present_with_directdraw(PixelBitmap *, int) { return 0; }

double mode_depth_weight(int screen_bytes, int rgb32, int mode_bits) {
    // Columns: 8-bit, 15/16-bit, 24-bit, 32-bit modes.
    static const double weights[5][4] = {
        {1.0, 0.75, 0.25, 0.5},    // 8-bit screen
        {1.0, 0.25, 0.5, 0.75},    // 8-bit screen, 32-bit flag
        {0.25, 1.0, 0.25, 0.5},    // 15/16-bit screen
        {0.25, 0.5, 0.75, 1.0},    // 15/16-bit screen, 32-bit flag
        {0.25, 0.5, 0.75, 1.0},    // 32-bit screen
    };
    const int mode_bytes = (mode_bits + 7) / 8;
    if (mode_bytes < 1 || mode_bytes > 4) return 0.0;
    const int row = screen_bytes >= 4 ? 4 : (screen_bytes == 2 ? 2 + (rgb32 ? 1 : 0) : (rgb32 ? 1 : 0));
    return weights[row][mode_bytes - 1];
}

double score_display_mode(int w, int h, int bits, int rate) {
    const int sw = surface_screen_width, sh = surface_screen_height;
    int tw = sw, th = sh;
    const int aspect = video_attributes & VF_ASPECT_MASK;
    if (aspect == 0x20) {
        th = 2 * sh;
    } else if (hwstretch || scanlines) {
        tw = 2 * sw;
        th = 2 * sh;
    }
    if (aspect == 0x40) tw *= 2;
    double s = 1.0 / (std::abs(w - tw) + std::abs(h - th) + 1);
    if (resolution_width && resolution_height && (w != resolution_width || h != resolution_height)) return 0.0;
    if ((w < sw || h < sh) && !(resolution_width && resolution_height)) return 0.0;
    if (w < tw || h < th) s *= 0.1;
    const int screen_bytes = (surface_screen_depth + 7) / 8;
    const double d = mode_depth_weight(screen_bytes, video_attributes & VF_RGB_32 ? 1 : 0, bits);
    if (hwstretch && bits <= 15) return 0.0;
    if (resolution_depth && bits != resolution_depth) return 0.0;
    const float fps = static_cast<float>(video_fps);
    double r = 1.0 / (std::fabs(rate - fps) + 1);
    if (refresh && rate != 0 && rate != refresh) return 0.0;
    if (rate < fps) r *= 0.1;
    return (s * 100 + d * 10 + r) / 111;
}

int choose_display_mode() {
    best_mode_score = 0;
    best_mode = {};
    std::vector<HostDisplayMode> modes;
    if (host_display_modes(&modes) != 0) {
        std::fprintf(stderr, "Error enumerating modes: %08x\n", 1u);
        return 1;
    }
    const bool with_refresh = refresh || matchrefresh;
    for (const HostDisplayMode &m : modes) {
        const double score = score_display_mode(m.width, m.height, m.bits, with_refresh ? m.refresh : 0);
        if (score > best_mode_score) {
            best_mode_score = score;
            best_mode = {m.width, m.height, m.bits, with_refresh ? m.refresh : 0};
        }
    }
    if (verbose)
        std::fprintf(stderr, "Best mode = %dx%dx%d @ %d Hz\n", best_mode.width, best_mode.height, best_mode.bits,
                     best_mode.refresh);
    return 0;
}

void set_mode_pixel_shape(int width, int height) {
    if (height <= 0) return;
    const double ratio = static_cast<double>(width) / height;
    if (ratio >= 1.25 && ratio <= 1.6) mode_pixel_shape = ratio / (4.0 / 3.0);
}

void set_channel_shifts(int bits, u32 red_mask, u32 green_mask, u32 blue_mask) {
    auto position = [](u32 mask) { return mask ? std::countr_zero(mask) : 0; };
    auto loss = [](u32 mask) { return mask ? 8 - std::min(8, std::popcount(mask)) : 8; };
    if (bits == 15 || bits == 16) {
        channel_shifts.red_pos16 = position(red_mask);
        channel_shifts.green_pos16 = position(green_mask);
        channel_shifts.blue_pos16 = position(blue_mask);
        channel_shifts.red_loss = loss(red_mask);
        channel_shifts.green_loss = loss(green_mask);
        channel_shifts.blue_loss = loss(blue_mask);
    } else if (bits == 24 || bits == 32) {
        channel_shifts.red_pos32 = position(red_mask);
        channel_shifts.green_pos32 = position(green_mask);
        channel_shifts.blue_pos32 = position(blue_mask);
    }
}

void build_brightness_ramp(float brightness, u16 ramp[256]) {
    for (int i = 0; i < 256; i++) {
        const double v = std::min(i / 255.0 * brightness, 1.0);
        ramp[i] = static_cast<u16>(static_cast<int>(v * 65535));
    }
}
