// Dozerod's video hardware: a 256 x 240 bitmap of 4-bit pixels, two to a byte of video RAM, with a
// palette bank of 32 colours chosen per scanline by a bank register that the game rewrites while
// the beam runs, and 32 sprites of 8 x 16 pixels from sprite RAM and the sprite-image ROM.
//
// A one-byte-per-pixel copy of the bitmap is kept, with the bank in force on each scanline and a
// dirty flag per scanline; the update redraws the dirty scanlines and then plots the sprites,
// marking their lines dirty so that the next update erases them.
#include <cstdlib>
#include <cstring>

#include "video/generic.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "draw/drawgfx.h"
#include "drivers/dozerod.h"
#include "oslayer/osdepend.h"
#include "core/state.h"
#include "core/timer.h"

u8 *dozerod_pixels;
u8 *dozerod_line_dirty;
u8 *dozerod_line_bank;
u8 dozerod_last_palette_line;
u8 dozerod_palette_bank;
u8 dozerod_cocktail_flip;

namespace {

constexpr int BANKS = 64;   // 2048 colours, 32 a bank

// The emulated time of the last video update. An update at the same time draws a frame that was
// drawn already (the pause, or a menu, redraws the screen while the machine stands still): the
// banks the game set on the frame's scanlines stay as they were.
double last_update_time = -1.0;

// The bank a scanline is drawn with. Until the game first writes the bank register it holds 255,
// which lies past the 64 banks of the pen table: such lines show bank 0.
inline int line_bank(int line) {
    const int bank = dozerod_line_bank[line];
    return bank < BANKS ? bank : 0;
}

void mark_all_lines(void) {
    if (dozerod_line_dirty) memset(dozerod_line_dirty, 1, 256);
}

// After a state was loaded: the pixel copy is rebuilt from video RAM (which the memory system
// restored) and every line is redrawn.
void dozerod_video_after_load(void) {
    if (!dozerod_pixels || !videoram) return;
    for (int o = 0; o < 0x7800; o++) {
        dozerod_pixels[2 * o] = videoram[o] >> 4;
        dozerod_pixels[2 * o + 1] = videoram[o] & 0x0f;
    }
    mark_all_lines();
}

}  // namespace

void dozerod_palette_init(u8 *palette, u16 *colortable, const u8 *color_prom) {
    const u32 count = Machine->config->total_colors;
    for (u32 i = 0; i < count; i++) {
        const u8 r = color_prom[i], g = color_prom[0x800 + i], b = color_prom[0x1000 + i];
        palette[3 * i] = static_cast<u8>(r << 4 | r);
        palette[3 * i + 1] = static_cast<u8>(g << 4 | g);
        palette[3 * i + 2] = static_cast<u8>(b << 4 | b);
        colortable[i] = static_cast<u16>(i);
    }
}

int dozerod_video_start(void) {
    dozerod_noise_init();
    if (!dozerod_noise_bytes) return 1;
    dozerod_pixels = static_cast<u8 *>(malloc(65536));
    dozerod_line_dirty = dozerod_pixels ? static_cast<u8 *>(malloc(256)) : nullptr;
    dozerod_line_bank = dozerod_line_dirty ? static_cast<u8 *>(malloc(256)) : nullptr;
    if (!dozerod_line_bank) {
        dozerod_video_stop();
        return 1;
    }
    // The buffer starts black (pixel 0) rather than with whatever the heap held.
    memset(dozerod_pixels, 0, 65536);
    memset(dozerod_line_dirty, 1, 256);
    memset(dozerod_line_bank, 0, 256);
    dozerod_last_palette_line = 0;
    dozerod_palette_bank = 255;
    last_update_time = -1.0;

    state_save_add_u8("dozerod", 0, "line_bank", dozerod_line_bank, 256);
    state_save_add_u8("dozerod", 0, "last_palette_line", &dozerod_last_palette_line, 1);
    state_save_add_u8("dozerod", 0, "palette_bank", &dozerod_palette_bank, 1);
    state_save_add_u8("dozerod", 0, "cocktail_flip", &dozerod_cocktail_flip, 1);
    state_save_add_postload(dozerod_video_after_load);
    return 0;
}

void dozerod_video_stop(void) {
    free(dozerod_pixels);
    free(dozerod_line_dirty);
    free(dozerod_line_bank);
    dozerod_pixels = nullptr;
    dozerod_line_dirty = nullptr;
    dozerod_line_bank = nullptr;
    dozerod_machine_stop();
}

void update_palette(int whole_frame) {
    int s = current_scanline();
    if (s >= 256) s = 0;
    error_log_printf("update_palette: %d-%d (%02x)\n", dozerod_last_palette_line, s,
                     dozerod_palette_bank);
    auto step = [](int l) {
        if (dozerod_line_bank[l] != dozerod_palette_bank) dozerod_line_dirty[l] = 1;
        dozerod_line_bank[l] = dozerod_palette_bank;
    };
    if (s == dozerod_last_palette_line && whole_frame) {
        for (int l = 0; l < 256; l++) step(l);
        return;
    }
    for (int l = dozerod_last_palette_line; l != s; l = (l + 1) & 0xff) step(l);
    dozerod_last_palette_line = static_cast<u8>(s);
}

void dozerod_pixel_ram_w(u32 offset, u32 data) {
    videoram[offset] = static_cast<u8>(data);
    dozerod_pixels[2 * offset] = static_cast<u8>((data >> 4) & 0x0f);
    dozerod_pixels[2 * offset + 1] = static_cast<u8>(data & 0x0f);
    dozerod_line_dirty[(offset >> 7) & 0xff] = 1;
}

void dozerod_cocktail_w(u32, u32 data) {
    dozerod_cocktail_flip = data & 1;
    mark_all_lines();
}

void dozerod_palette_bank_w(u32, u32 data) {
    update_palette(0);
    dozerod_palette_bank = data & 0x3f;
}

void dozerod_video_update(PixelBitmap *bitmap, int full_refresh) {
    error_log_printf("-------------------------------\n");
    const double now = scheduler_time_now();
    if (now != last_update_time) update_palette(1);
    last_update_time = now;
    if (full_refresh) memset(dozerod_line_dirty, 1, 240);

    const u32 *pens = Machine->pens;
    u8 reversed[256];
    for (int l = 0; l < 240; l++) {
        if (!dozerod_line_dirty[l]) continue;
        const u32 *line_pens = pens + line_bank(l) * 32 + 16;
        const u8 *row = dozerod_pixels + l * 256;
        if (!dozerod_cocktail_flip) {
            scanline_draw8(bitmap, 0, l, 256, row, line_pens, -1);
        } else {
            for (int j = 0; j < 256; j++) reversed[j] = row[255 - j];
            scanline_draw8(bitmap, 0, 239 - l, 256, reversed, line_pens, -1);
        }
        dozerod_line_dirty[l] = 0;
    }

    const u8 *images = get_region_base(REGION_GFX1);
    if (!images) return;
    for (int n = 0; n < 32; n++) {
        const int image = spriteram[4 * n], y = spriteram[4 * n + 2], x = spriteram[4 * n + 3];
        const u8 *source = images + image * 64;
        int line = y + 17;
        for (int r = 0; r < 16; r++, source += 4) {
            if (r > 0) line = (line + 1) & 0xff;
            if (line < 16 || line > 239) continue;
            const u32 *line_pens = pens + line_bank(line) * 32;
            dozerod_line_dirty[line] = 1;
            const int draw_line = dozerod_cocktail_flip ? 239 - line : line;
            const int mask = dozerod_cocktail_flip ? 0xff : 0;
            int px = x;
            for (int b = 0; b < 4; b++) {
                const int nibbles[2] = {source[b] >> 4, source[b] & 0x0f};
                for (int nibble : nibbles) {
                    if (nibble != 0 && px <= 255) pixel_plot(bitmap, px ^ mask, draw_line, line_pens[nibble]);
                    px++;
                }
            }
        }
    }
}
