/*
 * Holds the RAM pointers that the other video code shares and keeps track of which character cells
 * need redrawing. The video and colour RAM write handlers store a byte and flag its cell when the
 * value changes, while the sprite RAM handlers just store. videoram_size must be set before
 * generic_vh_start, which sizes the flags from it. That start must succeed before a video or
 * colour RAM write changes a value, because the handlers write the flag without a null test. The
 * sprite buffer functions depend on none of this and can be called with or without a start.
 */
#include "video/generic.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "romset/romload.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "core/state.h"

u8 *videoram;
int videoram_size;
u8 *colorram;
u8 *videoram_dirty;
PixelBitmap *generic_bitmap;

u8 *spriteram;
u16 *spriteram16;
u32 *spriteram32;
u8 *spriteram_2;
u16 *spriteram16_2;
u32 *spriteram32_2;
int spriteram_size;
int spriteram_2_size;

u8 *buffered_spriteram;
u16 *buffered_spriteram16;
u32 *buffered_spriteram32;
u8 *buffered_spriteram_2;
u16 *buffered_spriteram16_2;
u32 *buffered_spriteram32_2;

namespace {

// The save-state tags under which the post-load hook is registered. The registry ends the
// program when one function is registered twice under one tag, so a second start under the
// same tag registers nothing; the record is forgotten with the video's stop (the registry
// itself is cleared after it, at machine close).
std::set<int> postload_tags;

}  // namespace

int generic_vh_start(void)
{
    // A start after an earlier one (without its stop) replaces what that one made.
    std::free(videoram_dirty);
    videoram_dirty = nullptr;
    bitmap_destroy(generic_bitmap);
    generic_bitmap = nullptr;
    if (videoram_size == 0) {
        error_log_printf("Error: generic_vh_start() called but videoram_size not initialized\n");
        return 1;
    }
    // A negative size would turn into a huge unsigned one in the allocation below.
    if (videoram_size < 0)
        return 1;
    videoram_dirty = static_cast<u8 *>(std::malloc((size_t)videoram_size));
    if (!videoram_dirty)
        return 1;
    // All flags start set, so the first redraw paints the whole off-screen bitmap, which holds
    // nothing drawn yet.
    std::memset(videoram_dirty, 1, (size_t)videoram_size);
    generic_bitmap = bitmap_create_oriented(Machine->config->screen_width,
                                            Machine->config->screen_height);
    if (!generic_bitmap) {
        // The flags go too, so that a failed start leaves both pointers null and a later stop has
        // nothing to free.
        std::free(videoram_dirty);
        videoram_dirty = nullptr;
        return 1;
    }
    if (postload_tags.insert(state_save_current_tag()).second)
        state_save_add_postload(generic_video_after_state_load);
    return 0;
}

int generic_video_start_bitmap_only(void)
{
    bitmap_destroy(generic_bitmap);
    generic_bitmap = bitmap_create_oriented(Machine->config->screen_width,
                                            Machine->config->screen_height);
    return generic_bitmap ? 0 : 1;
}

void generic_video_stop(void)
{
    std::free(videoram_dirty);
    videoram_dirty = nullptr;
    bitmap_destroy(generic_bitmap);
    generic_bitmap = nullptr;
    postload_tags.clear();
}

void generic_video_stop_bitmap_only(void)
{
    bitmap_destroy(generic_bitmap);
    generic_bitmap = nullptr;
}

void generic_video_update_bitmap(PixelBitmap *bitmap, int full_refresh)
{
    if (full_refresh)
        copybitmap(bitmap, generic_bitmap, 0, 0, 0, 0, &Machine->visible_area, TRANS_OPAQUE, 0);
}

void generic_video_after_state_load(void)
{
    // The hook stays registered after generic_video_stop has freed the flags, so it must cope with
    // a null pointer.
    if (videoram_dirty && videoram_size > 0)
        std::memset(videoram_dirty, 1, (size_t)videoram_size);
}

// ---------------------------------------------------------------------------------------------
// Memory handlers

int generic_video_videoram_read(u32 offset) { return videoram[offset]; }

void generic_video_videoram_write(u32 offset, u32 data)
{
    // The comparison uses the low byte of data: writing 0x141 over a stored 0x41 changes nothing
    // and causes no redraw.
    if (videoram[offset] != static_cast<u8>(data)) {
        videoram_dirty[offset] = 1;
        videoram[offset] = static_cast<u8>(data);
    }
}

int generic_video_colorram_read(u32 offset) { return colorram[offset]; }

void generic_video_colorram_write(u32 offset, u32 data)
{
    if (colorram[offset] != static_cast<u8>(data)) {
        // Colour RAM has no flags of its own. It sets those of video RAM, so a colour offset must
        // stay below videoram_size.
        videoram_dirty[offset] = 1;
        colorram[offset] = static_cast<u8>(data);
    }
}

int generic_video_spriteram_read(u32 offset) { return spriteram[offset]; }
void generic_video_spriteram_write(u32 offset, u32 data) { spriteram[offset] = static_cast<u8>(data); }

int generic_video_spriteram16_read(u32 offset, u32) { return spriteram16[offset]; }

void generic_video_spriteram16_write(u32 offset, u32 data, u32 keep_mask)
{
    // Bits set in keep_mask keep their old value: 0x1234 written with 0xABCD under keep mask
    // 0xFF00 becomes 0x12CD.
    spriteram16[offset] = static_cast<u16>((spriteram16[offset] & keep_mask) | (data & ~keep_mask));
}

int generic_video_spriteram2_read(u32 offset) { return spriteram_2[offset]; }
void generic_video_spriteram2_write(u32 offset, u32 data) { spriteram_2[offset] = static_cast<u8>(data); }

// ---------------------------------------------------------------------------------------------
// Sprite-RAM buffering

namespace {

void copy_block(void *to, const void *from, int size)
{
    // The size is in bytes for all three widths, so the 16- and 32-bit callers pass it unscaled. A
    // missing buffer or source makes the call do nothing.
    if (to && from && size > 0)
        std::memcpy(to, from, (size_t)size);
}

}  // namespace

void generic_spriteram_buffer_8(u32, u32) { copy_block(buffered_spriteram, spriteram, spriteram_size); }
void generic_spriteram_buffer_16(u32, u32) { copy_block(buffered_spriteram16, spriteram16, spriteram_size); }
void generic_spriteram_buffer_32(u32, u32) { copy_block(buffered_spriteram32, spriteram32, spriteram_size); }
void generic_spriteram_buffer_2_8(u32, u32) { copy_block(buffered_spriteram_2, spriteram_2, spriteram_2_size); }
void generic_spriteram_buffer_2_16(u32, u32) { copy_block(buffered_spriteram16_2, spriteram16_2, spriteram_2_size); }
void generic_spriteram_buffer_2_32(u32, u32) { copy_block(buffered_spriteram32_2, spriteram32_2, spriteram_2_size); }
// Here the size comes from the caller and not from spriteram_size, so it must stay within the
// buffered block.
void generic_spriteram_buffer_from(const void *source, int size) { copy_block(buffered_spriteram, source, size); }
void generic_spriteram2_buffer_from(const void *source, int size) { copy_block(buffered_spriteram_2, source, size); }
