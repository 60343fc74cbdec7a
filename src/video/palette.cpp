/*
 * Maps a game's colours to the pens of the screen in one of five ways, which palette_open picks by
 * colour depth and palette size. palette_open allocates the tables, palette_build_pens must then
 * fill them and get the pens from the OS layer, and palette_close frees them. While the game runs,
 * palette_change_color records new colours and the usage functions count which ones are needed.
 * palette_apply_changes brings the flags last applied in line with the requested ones, moves pens
 * where needed and hands on a map of the changed colours. In the direct modes that map gathers
 * changes until palette_clear_changes; in the others each update starts it afresh.
 */
#include "video/palette.h"

#include <cstdlib>
#include <cstring>

#include "video/artwork.h"
#include "romset/romload.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/screen.h"
#include "core/state.h"
#include "video/tilemap.h"
#include "ui/usrintrf.h"
#include "core/run.h"

int palette_mode;
u8 *palette_rgb;
u16 *palette_color_slot;
u8 *palette_color_flags;
u8 *palette_color_flags_applied;
u8 *palette_changed_colors;
u8 *palette_pending_rgb;
u8 *palette_pending;
int *palette_visible_count;
int *palette_cached_count;

int palette_slot_count;
u32 *palette_slot_pens;
u8 *palette_slot_rgb;
u16 *palette_slot_usage;
u8 *palette_slot_lookup;
u16 palette_transparent_pen;
int palette_direct_changed;

u16 *shadow_table;

u8 *palette_ram;
u8 *palette_ram_2;
u16 *palette_ram16;
u16 *palette_ram16_2;
u32 *palette_ram32;

namespace {

// Slots of mode 0 on a modifiable palette; slot 0 holds black for every colour whose 6-bit RGB
// is black, slot 1 the transparent pen; both are reserved.
constexpr int PENS8_SLOTS = 254;
// One byte for each colour at 6 bits per channel, 262144 in all.
constexpr int LOOKUP_SIZE = 64 * 64 * 64;

u8 *flag_block;       // palette_color_flags .. palette_pending, 7n bytes
int *counter_block;   // palette_visible_count and palette_cached_count, 8n bytes
bool changed_block_separate;  // palette_changed_colors is its own block (direct colour)
bool lookup_valid;    // palette_slot_lookup was built at least once

// The direct-32 channels: where each lies in a pixel and the level the OS layer gave its full
// value (brightness included), so a colour is composed channel by channel.
struct DirectChannel {
    int pos;
    u32 level;
};
// Filled by palette_build_pens, so direct_pen gives no usable 32-bit value before that.
DirectChannel direct32_channels[3];

u32 total_colors() { return Machine->config->total_colors; }
u32 colortable_length() { return Machine->config->colortable_length; }
bool modifiable() { return (Machine->config->video_flags & VIDEO_MODIFIES_PALETTE) != 0; }

void *alloc_zeroed(size_t bytes)
{
    // At least one byte is asked for, so that null means a failed allocation even when a table has
    // no entries.
    return std::calloc(bytes ? bytes : 1, 1);
}

// Takes the pointer by reference and nulls it, which lets palette_close run on a half-opened
// palette or a second time.
template <typename T>
void release(T *&p)
{
    std::free(p);
    p = nullptr;
}

int lookup_key(const u8 *rgb)
{
    // Drops the two low bits of each channel: (255, 128, 7) gives 63 * 4096 + 32 * 64 + 1 =
    // 260097. Colours that differ just in those bits share a key and may end up sharing a pen.
    return (rgb[0] >> 2) * 4096 + (rgb[1] >> 2) * 64 + (rgb[2] >> 2);
}

bool same_rgb(const u8 *a, const u8 *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void copy_rgb(u8 *to, const u8 *from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

void modify_pen(u32 pen, const u8 *rgb)
{
    osd_modify_pen(pen, rgb[0], rgb[1], rgb[2]);
}

// The pen value of a colour in the direct modes.
u32 direct_pen(const u8 *rgb)
{
    if (palette_mode == PALETTE_MODE_DIRECT15) {
        // The three slot pens are those of pure red, green and blue, so a 31st of each is one step
        // of that channel. If pure red is 0x7C00, its step is 0x400.
        const u32 *p = palette_slot_pens;
        return (u32)(rgb[0] >> 3) * (p[0] / 31) + (u32)(rgb[1] >> 3) * (p[1] / 31) +
               (u32)(rgb[2] >> 3) * (p[2] / 31);
    }
    u32 v = 0;
    for (int c = 0; c < 3; c++) {
        const DirectChannel &ch = direct32_channels[c];
        // Scales the component to the level of the channel's full value: 128 at a level of 200
        // gives 100.
        v |= ((rgb[c] * ch.level / 255) & 0xFF) << ch.pos;
    }
    return v;
}

// Reads the channel levels out of the pens of the three primaries, so it must run after the OS
// layer has filled palette_slot_pens.
void direct32_channels_take()
{
    const int pos[3] = {channel_shifts.red_pos32, channel_shifts.green_pos32,
                        channel_shifts.blue_pos32};
    for (int c = 0; c < 3; c++)
        direct32_channels[c] = DirectChannel{pos[c], (palette_slot_pens[c] >> pos[c]) & 0xFF};
}

u32 cube_pen(const u8 *rgb)
{
    // The index follows the order in which palette_build_pens lays out the cube, 3-3-2 bits here:
    // (255, 128, 64) gives 224 + 16 + 1 = 241. The two must change together.
    if (Machine->color_depth == 8)
        return palette_slot_pens[(rgb[0] & 0xE0) + (rgb[1] >> 5) * 4 + (rgb[2] >> 6)];
    return palette_slot_pens[(rgb[0] >> 3) * 1024 + (rgb[1] >> 3) * 32 + (rgb[2] >> 3)];
}

void refresh_pen_colortable()
{
    const u32 n = total_colors();
    for (u32 j = 0; j < colortable_length(); j++) {
        const u32 c = Machine->driver_colortable[j];
        // An entry that names a colour out of range is passed over and keeps the pen value it had.
        if (c < n)
            Machine->pen_colortable[j] = Machine->pens[c];
    }
}

// Writes a new pen value at once to the colour and to the colour-table entries that name it, since
// the direct modes have no later pass that would refresh them.
void direct_store(u32 color, u32 v)
{
    Machine->pens[color] = v;
    for (u32 j = 0; j < colortable_length(); j++)
        if (Machine->driver_colortable[j] == color)
            Machine->pen_colortable[j] = v;
}

// Counts the colour of colour-table entry `entry` up (+1) or down (-1).
void usage_count(long entry, int counters, int step)
{
    // Callers may run past either end of the colour table; such entries are not counted. Without a
    // colour table nothing is counted at all.
    if (entry < 0 || (u64)entry >= colortable_length())
        return;
    const u32 color = Machine->driver_colortable[entry];
    if (color >= total_colors())
        return;
    if (counters & PALETTE_USAGE_VISIBLE)
        palette_visible_count[color] += step;
    if (counters & PALETTE_USAGE_CACHED)
        palette_cached_count[color] += step;
}

void usage_mask(int first, u32 mask, int counters, int step)
{
    // Without usage flags, as on a fixed palette or in the direct modes, there are no counters to
    // change.
    if (!palette_color_flags || !mask)
        return;
    // Bit k stands for entry first + k: mask 0x5 with first 16 counts entries 16 and 18.
    for (int k = 0; mask; k++, mask >>= 1)
        if (mask & 1)
            usage_count((long)first + k, counters, step);
}

void usage_pixels(int first, int count, const u8 *pixels, int counters, int step)
{
    if (!palette_color_flags || !pixels)
        return;
    // A pixel value counts once per call however often it occurs, so removing the same pixels with
    // the same arguments undoes an earlier add exactly.
    bool seen[256] = {};
    for (int i = count - 1; i >= 0; i--) {
        const u8 v = pixels[i];
        if (seen[v])
            continue;
        seen[v] = true;
        usage_count((long)first + v, counters, step);
    }
}

// Mode 0 on a static palette: each distinct colour gets a slot of its own while there are
// slots; then each further colour takes the slot whose colour lies nearest.
int shrink_static(void)
{
    const u32 n = total_colors();
    error_log_printf("shrinking %d colors palette...\n", (int)n);
    int used = 0;
    bool out_of_slots = false;
    for (u32 i = 0; i < n; i++) {
        const u8 *rgb = palette_rgb + 3 * i;
        int slot = -1;
        // Equal colours share a slot, so the palette may have more colours than there are slots as
        // long as the distinct ones fit.
        for (int s = 0; s < used; s++)
            if (same_rgb(palette_slot_rgb + 3 * s, rgb)) {
                slot = s;
                break;
            }
        if (slot < 0 && used < palette_slot_count) {
            slot = used++;
            copy_rgb(palette_slot_rgb + 3 * slot, rgb);
        }
        if (slot < 0) {
            // The shortage is reported once, not for each colour that meets it.
            if (!out_of_slots) {
                out_of_slots = true;
                ui_popup_text("cannot shrink static palette");
                error_log_printf("error: ran out of free pens to shrink the palette.\n");
            }
            long best = -1;
            for (int s = 0; s < used; s++) {
                const u8 *p = palette_slot_rgb + 3 * s;
                const long dr = p[0] - rgb[0], dg = p[1] - rgb[1], db = p[2] - rgb[2];
                const long d = dr * dr + dg * dg + db * db;
                // Measures the squared distance in RGB. On a tie the lower slot wins, and as slots
                // are used up by now, one is found in any case.
                if (best < 0 || d < best) {
                    best = d;
                    slot = s;
                }
            }
        }
        palette_color_slot[i] = static_cast<u16>(slot);
    }
    error_log_printf("shrinked palette uses %d colors\n", used);
    // The 0 after the pens asks for fixed colours; a modifiable palette passes 1 there.
    return osd_setup_palette_pens(used, palette_slot_rgb, palette_slot_pens, 0, nullptr, nullptr);
}

// Marks a colour whose pen moved: a remap; a colour cached both before and now is changed.
void note_move(u32 c, u8 requested, u8 applied, bool &remap, bool &marked)
{
    remap = true;
    if ((requested & CF_CACHED) && (applied & CF_CACHED)) {
        palette_changed_colors[c] = 1;
        marked = true;
    }
}

// Raises the count of the new slot but does not lower that of the old one: the caller must have
// given the old slot up first.
void move_to_slot(u32 c, int slot, u8 requested, u8 applied, bool &remap, bool &marked)
{
    // Compared before the slot is overwritten. A colour that lands in its old slot keeps its pen
    // and needs no remap.
    if (palette_color_slot[c] != slot)
        note_move(c, requested, applied, remap, marked);
    palette_color_slot[c] = static_cast<u16>(slot);
    palette_slot_usage[slot]++;
    Machine->pens[c] = palette_slot_pens[slot];
}

void pass_map_on(const u8 *map)
{
    tilemap_palette_changed(map);
    if (!direct_rgb_active)
        artwork_refresh_pens();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and stop

int palette_open(void)
{
    // Returns 0, or 1 after freeing whatever was allocated. Allocation failures are gathered in ok
    // and judged once, after all the tables have been asked for.
    const MachineConfig *config = Machine->config;
    const u32 n = config->total_colors;
    const u32 entries = config->colortable_length;
    const int depth = Machine->color_depth;
    bool ok = true;

    palette_rgb = static_cast<u8 *>(alloc_zeroed(3 * (size_t)n));
    palette_color_slot = static_cast<u16 *>(alloc_zeroed(2 * (size_t)n));
    ok = palette_rgb && palette_color_slot;
    if (entries) {
        Machine->driver_colortable = static_cast<u16 *>(alloc_zeroed(2 * (size_t)entries));
        Machine->pen_colortable = static_cast<u32 *>(alloc_zeroed(4 * (size_t)entries));
        ok = ok && Machine->driver_colortable && Machine->pen_colortable;
    } else {
        Machine->driver_colortable = nullptr;
        Machine->pen_colortable = nullptr;
    }
    // Room for 256 pairs of 4-byte pens, which palette_build_pens fills.
    Machine->debugger_colortable = static_cast<u32 *>(alloc_zeroed(2048));
    ok = ok && Machine->debugger_colortable;

    // The order of the tests matters: 15 and 32 bits are direct. At 16 bits, or for a driver that
    // needs them, each colour gets its own slot, but an 8-bit screen or more than 0xFFFC colours
    // means the fixed cube. All else shares the pens of an 8-bit screen.
    if (depth == 15)
        palette_mode = PALETTE_MODE_DIRECT15;
    else if (depth == 32)
        palette_mode = PALETTE_MODE_DIRECT32;
    else if (depth == 16 || (Machine->driver->flags & DF_NEEDS_16BIT))
        palette_mode = (depth == 8 || n > 0xFFFC) ? PALETTE_MODE_CUBE16 : PALETTE_MODE_PALETTIZED16;
    else
        palette_mode = PALETTE_MODE_PENS8;

    switch (palette_mode) {
    case PALETTE_MODE_PENS8: palette_slot_count = modifiable() ? PENS8_SLOTS : 256; break;
    case PALETTE_MODE_CUBE16: palette_slot_count = 32768; break;
    // Two slots precede the colours, so colour c lies in slot c + 2.
    case PALETTE_MODE_PALETTIZED16: palette_slot_count = (int)n + 2; break;
    // The direct modes need slots just for the three primaries, from which direct_pen composes the
    // rest.
    default: palette_slot_count = 3; break;
    }
    palette_slot_pens = static_cast<u32 *>(alloc_zeroed(4 * (size_t)palette_slot_count));
    palette_slot_rgb = static_cast<u8 *>(alloc_zeroed(3 * (size_t)palette_slot_count));
    Machine->pens = static_cast<u32 *>(alloc_zeroed(4 * (size_t)n));
    Machine->debugger_pens = static_cast<u32 *>(alloc_zeroed(64));
    ok = ok && palette_slot_pens && palette_slot_rgb && Machine->pens && Machine->debugger_pens;

    palette_color_flags = nullptr;
    // The comparison relies on the direct modes having the highest numbers. Elsewhere
    // palette_color_flags stays null, which tells the update and usage functions that there is
    // nothing to track.
    if (modifiable() && palette_mode <= PALETTE_MODE_PALETTIZED16) {
        flag_block = static_cast<u8 *>(alloc_zeroed(7 * (size_t)n));
        counter_block = static_cast<int *>(alloc_zeroed(8 * (size_t)n));
        if (flag_block && counter_block) {
            palette_color_flags = flag_block;
            // Five arrays share the block. For 256 colours the requested flags start at 0, the
            // applied ones at 256, the change map at 512, the waiting colours at 768 and their
            // marks at 1536, ending at 1792.
            palette_color_flags_applied = flag_block + n;
            palette_changed_colors = flag_block + 2 * (size_t)n;
            palette_pending_rgb = flag_block + 3 * (size_t)n;
            palette_pending = flag_block + 6 * (size_t)n;
            // Every colour is requested while the applied flags are still 0, so the first update
            // finds them all different and places them.
            std::memset(palette_color_flags, CF_VISIBLE | CF_CACHED, n);
            palette_visible_count = counter_block;
            palette_cached_count = counter_block + n;
        } else {
            ok = false;
        }
        if (palette_mode == PALETTE_MODE_PENS8) {
            palette_slot_usage = static_cast<u16 *>(alloc_zeroed(2 * (size_t)PENS8_SLOTS));
            palette_slot_lookup = static_cast<u8 *>(alloc_zeroed(LOOKUP_SIZE));
            ok = ok && palette_slot_usage && palette_slot_lookup;
        }
    }
    changed_block_separate = false;
    // Without a flag block the change map needs memory of its own, and the marker tells
    // palette_close to free it separately.
    if (direct_rgb_active) {
        palette_changed_colors = static_cast<u8 *>(alloc_zeroed(n));
        changed_block_separate = true;
        ok = ok && palette_changed_colors;
    }
    // One entry per possible pixel value of an 8-bit or a 16-bit bitmap.
    const size_t shadows = depth == 8 ? 256 : 65536;
    shadow_table = static_cast<u16 *>(alloc_zeroed(2 * shadows));
    ok = ok && shadow_table;
    if (!ok) {
        palette_close();
        return 1;
    }
    // Starts as the identity, so shadows change nothing until entries are set.
    for (size_t i = 0; i < shadows; i++)
        shadow_table[i] = static_cast<u16>(i);
    lookup_valid = false;
    palette_direct_changed = 0;
    palette_transparent_pen = 0;

    if (modifiable()) {
        // The RGB values alone go into the state. The hook registered below brings the pens back
        // in line with them after a load.
        state_save_add_u8("palette", 0, "colors", palette_rgb, 3 * n);
        // Indexed by palette_mode, so the order must match the mode numbers.
        static const SaveStateCallback hooks[] = {
            palette_after_load_pens8, palette_after_load_cube16, palette_after_load_palettized16,
            palette_after_load_direct15, palette_after_load_direct32};
        state_save_add_postload(hooks[palette_mode]);
    }
    return 0;
}

// Fills the tables that palette_open allocated and returns 1 as soon as the OS layer refuses the
// pens. The caller still has to close the palette then.
int palette_build_pens(void)
{
    const MachineConfig *config = Machine->config;
    const u32 n = config->total_colors;
    u32 *pens = Machine->pens;

    for (u32 i = 0; i < n; i++) {
        // The default colours follow the low three bits of the number and repeat every eight:
        // colour 3 is (255, 255, 0).
        palette_rgb[3 * i] = (i & 1) ? 255 : 0;
        palette_rgb[3 * i + 1] = (i & 2) ? 255 : 0;
        palette_rgb[3 * i + 2] = (i & 4) ? 255 : 0;
    }
    // The default table counts through the colours and wraps: with 16 colours entry 18 names
    // colour 2. The test avoids a division by zero.
    for (u32 j = 0; j < config->colortable_length; j++)
        Machine->driver_colortable[j] = static_cast<u16>(n ? j % n : 0);
    // Must run before the slots are set up, because the driver may replace both defaults and the
    // pens are derived from the result.
    if (config->on_palette_init)
        config->on_palette_init(palette_rgb, Machine->driver_colortable, get_region_base(0x91));

    switch (palette_mode) {
    case PALETTE_MODE_PENS8:
        if (modifiable()) {
            std::memset(palette_slot_rgb, 0, 3 * (size_t)palette_slot_count);
            std::memset(palette_slot_usage, 0, 2 * (size_t)PENS8_SLOTS);
            // These counts are never given back, so slots 0 and 1 cannot come up as free in
            // palette_update_pens8.
            palette_slot_usage[0] = 1;
            palette_slot_usage[1] = 1;
            // Provisional slots 8 to 15: colour 3 gets 11, colour 10 gets 10. Their usage stays 0,
            // so the first update is free to hand them out.
            for (u32 i = 0; i < n; i++)
                palette_color_slot[i] = static_cast<u16>((i & 7) | 8);
            if (osd_setup_palette_pens(PENS8_SLOTS, palette_slot_rgb, palette_slot_pens, 1,
                                       nullptr, nullptr))
                return 1;
        } else if (shrink_static()) {
            return 1;
        }
        for (u32 i = 0; i < n; i++)
            pens[i] = palette_slot_pens[palette_color_slot[i]];
        palette_transparent_pen = static_cast<u16>(palette_slot_pens[1]);
        break;

    case PALETTE_MODE_CUBE16:
        if (Machine->color_depth == 8) {
            for (int r = 0; r < 8; r++)
                for (int g = 0; g < 8; g++)
                    for (int b = 0; b < 4; b++) {
                        u8 *p = palette_slot_rgb + 3 * (r * 32 + g * 4 + b);
                        // Repeats the bits to fill the byte so that the top value reaches 255: red
                        // 5 gives 160 + 20 + 2 = 182, and red 7 gives 255.
                        p[0] = static_cast<u8>(r << 5 | r << 2 | r >> 1);
                        p[1] = static_cast<u8>(g << 5 | g << 2 | g >> 1);
                        p[2] = static_cast<u8>(b << 6 | b << 4 | b << 2 | b);
                    }
            if (osd_setup_palette_pens(256, palette_slot_rgb, palette_slot_pens, 0, nullptr, nullptr))
                return 1;
        } else {
            for (int r = 0; r < 32; r++)
                for (int g = 0; g < 32; g++)
                    for (int b = 0; b < 32; b++) {
                        u8 *p = palette_slot_rgb + 3 * (r * 1024 + g * 32 + b);
                        // The same with 5 bits: 16 becomes 128 + 4 = 132, and 31 becomes 255.
                        p[0] = static_cast<u8>(r << 3 | r >> 2);
                        p[1] = static_cast<u8>(g << 3 | g >> 2);
                        p[2] = static_cast<u8>(b << 3 | b >> 2);
                    }
            if (osd_setup_palette_pens(32768, palette_slot_rgb, palette_slot_pens, 0, nullptr,
                                       nullptr))
                return 1;
        }
        for (u32 i = 0; i < n; i++)
            pens[i] = cube_pen(palette_rgb + 3 * i);
        // The first cube entry, black, doubles as the transparent pen.
        palette_transparent_pen = static_cast<u16>(palette_slot_pens[0]);
        break;

    case PALETTE_MODE_PALETTIZED16:
        std::memset(palette_slot_rgb, 0, 6);
        // The six bytes skipped are the two black slots ahead of the colours.
        std::memcpy(palette_slot_rgb + 6, palette_rgb, 3 * (size_t)n);
        if (osd_setup_palette_pens((int)n + 2, palette_slot_rgb, palette_slot_pens,
                                   modifiable() ? 1 : 0, nullptr, nullptr))
            return 1;
        for (u32 i = 0; i < n; i++)
            pens[i] = palette_slot_pens[i + 2];
        palette_transparent_pen = static_cast<u16>(palette_slot_pens[1]);
        break;

    default: {
        // Asking for pure red, green and blue shows where the OS layer puts each channel in a
        // pixel.
        static const u8 primaries[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        std::memcpy(palette_slot_rgb, primaries, 9);
        if (osd_setup_palette_pens(3, palette_slot_rgb, palette_slot_pens, 0, nullptr, nullptr))
            return 1;
        direct32_channels_take();
        for (u32 i = 0; i < n; i++)
            pens[i] = direct_pen(palette_rgb + 3 * i);
        palette_transparent_pen = 0;
        break;
    }
    }

    // A colour out of range is reported on screen but does not stop the start; its entry keeps the
    // 0 from the allocation.
    for (u32 j = 0; j < config->colortable_length; j++) {
        const u32 c = Machine->driver_colortable[j];
        if (c < n)
            Machine->pen_colortable[j] = pens[c];
        else
            ui_popup_text("colortable[%d] (=%d) out of range (total_colors = %d)", (int)j, (int)c,
                          (int)n);
    }
    // Splits each byte value into two pens, high digit first: 0x1F gives pens 1 and 15.
    for (int i = 0; i < 256; i++) {
        Machine->debugger_colortable[2 * i] = Machine->debugger_pens[i / 16];
        Machine->debugger_colortable[2 * i + 1] = Machine->debugger_pens[i % 16];
    }
    return 0;
}

void palette_close(void)
{
    release(palette_rgb);
    release(palette_color_slot);
    release(Machine->driver_colortable);
    release(Machine->pen_colortable);
    release(Machine->debugger_colortable);
    release(palette_slot_pens);
    release(palette_slot_rgb);
    release(Machine->pens);
    release(Machine->debugger_pens);
    // The arrays inside the two blocks go with them, so their pointers are merely cleared below.
    release(flag_block);
    release(counter_block);
    // Inside the flag block the map must not be freed by itself, and the block has already gone by
    // now.
    if (changed_block_separate)
        std::free(palette_changed_colors);
    changed_block_separate = false;
    palette_color_flags = nullptr;
    palette_color_flags_applied = nullptr;
    palette_changed_colors = nullptr;
    palette_pending_rgb = nullptr;
    palette_pending = nullptr;
    palette_visible_count = nullptr;
    palette_cached_count = nullptr;
    release(palette_slot_usage);
    release(palette_slot_lookup);
    release(shadow_table);
    palette_slot_count = 0;
    palette_direct_changed = 0;
    lookup_valid = false;
}

// ---------------------------------------------------------------------------------------------
// Colour changes

void palette_change_color(int color, u8 red, u8 green, u8 blue)
{
    if (!modifiable()) {
        error_log_printf("Error: palette_change_color() called, but VIDEO_MODIFIES_PALETTE not set.\n");
        return;
    }
    const u32 n = total_colors();
    if (color < 0 || (u32)color >= n) {
        error_log_printf("error: palette_change_color() called with color %d, but only %d allocated.\n",
                         color, (int)n);
        return;
    }
    const u8 rgb[3] = {red, green, blue};
    u8 *current = palette_rgb + 3 * color;
    switch (palette_mode) {
    case PALETTE_MODE_PENS8:
        // Going back to the colour now shown cancels a change that was still waiting.
        if (same_rgb(current, rgb)) {
            palette_pending[color] = 0;
        } else if (palette_color_flags_applied[color] & CF_VISIBLE) {
            // A visible colour may share its slot, so the change waits for palette_update_pens8.
            // Until then palette_rgb keeps the old colour.
            copy_rgb(palette_pending_rgb + 3 * color, rgb);
            palette_pending[color] = 1;
        } else {
            // A colour that holds no slot has no pen to change. Its stored value is read when it
            // is next placed.
            copy_rgb(current, rgb);
        }
        break;
    case PALETTE_MODE_CUBE16:
        if (same_rgb(current, rgb))
            return;
        copy_rgb(current, rgb);
        // Makes the applied flags differ from the requested ones, so the next
        // palette_update_cube16 looks up a new pen. An invisible colour gets its pen when it comes
        // into use.
        if (palette_color_flags_applied[color] & CF_VISIBLE)
            palette_color_flags_applied[color] |= CF_RECHECK;
        break;
    case PALETTE_MODE_PALETTIZED16:
        if (same_rgb(current, rgb))
            return;
        // The slot belongs to this colour alone, so the pen itself changes at once and nothing
        // drawn with it has to be redrawn.
        modify_pen(palette_slot_pens[color + 2], rgb);
        copy_rgb(current, rgb);
        break;
    default:
        if (same_rgb(current, rgb))
            return;
        copy_rgb(current, rgb);
        direct_store((u32)color, direct_pen(rgb));
        // The pixel value itself has changed, so anything drawn earlier holds the old one. The
        // mark stays until palette_clear_changes.
        palette_changed_colors[color] = 1;
        palette_direct_changed = 1;
        break;
    }
}

// Returns the map of changed colours, or null when nothing drawn earlier needs redrawing. A fixed
// palette outside the direct modes gives null every time.
const u8 *palette_apply_changes(void)
{
    const u8 *map = nullptr;
    if (palette_mode >= PALETTE_MODE_DIRECT15) {
        map = palette_direct_changed ? palette_changed_colors : nullptr;
    } else if (palette_color_flags) {
        if (palette_mode == PALETTE_MODE_PENS8)
            map = palette_update_pens8();
        else if (palette_mode == PALETTE_MODE_CUBE16)
            map = palette_update_cube16();
        else
            map = palette_update_palettized16();
    }
    if (map)
        pass_map_on(map);
    return map;
}

void palette_clear_changes(void)
{
    // The flag is raised in the direct modes alone; the other modes clear the map at the start of
    // each update.
    if (!palette_direct_changed)
        return;
    std::memset(palette_changed_colors, 0, total_colors());
    palette_direct_changed = 0;
}

const u8 *palette_update_cube16(void)
{
    const u32 n = total_colors();
    std::memset(palette_changed_colors, 0, n);
    bool remap = false, marked = false;
    for (u32 c = 0; c < n; c++) {
        const u8 requested = palette_color_flags[c];
        const u8 applied = palette_color_flags_applied[c];
        // A colour that is not visible keeps its old pen. Its flags will differ again when it
        // comes into use, and the pen is looked up then.
        if ((requested & CF_VISIBLE) && requested != applied) {
            note_move(c, requested, applied, remap, marked);
            Machine->pens[c] = (requested & CF_TRANSPARENT) ? palette_transparent_pen
                                                            : cube_pen(palette_rgb + 3 * c);
        }
        // Taking over the requested flags also drops a recheck mark set by palette_change_color.
        palette_color_flags_applied[c] = requested;
    }
    if (remap)
        refresh_pen_colortable();
    return marked ? palette_changed_colors : nullptr;
}

const u8 *palette_update_palettized16(void)
{
    const u32 n = total_colors();
    std::memset(palette_changed_colors, 0, n);
    bool remap = false, marked = false;
    for (u32 c = 0; c < n; c++) {
        const u8 requested = palette_color_flags[c];
        const u8 applied = palette_color_flags_applied[c];
        // The pen depends only on the transparency, so only a change of that bit moves it,
        // whether or not the colour is in use now.
        if ((requested ^ applied) & CF_TRANSPARENT) {
            note_move(c, requested, applied, remap, marked);
            Machine->pens[c] = (requested & CF_TRANSPARENT) ? palette_transparent_pen
                                                            : palette_slot_pens[c + 2];
        }
        palette_color_flags_applied[c] = requested;
    }
    // Must follow the loop, since the colour table copies the finished pens.
    if (remap)
        refresh_pen_colortable();
    return marked ? palette_changed_colors : nullptr;
}

// Builds a table from 6-bit colour keys to slots in use, with PALETTE_NO_SLOT where no slot has
// that colour.
void palette_shrink_lookup_build(void)
{
    std::memset(palette_slot_lookup, PALETTE_NO_SLOT, LOOKUP_SIZE);
    // Set before the loop, so key 0 stays with slot 0 even if other black slots are used more.
    palette_slot_lookup[0] = 0;
    for (int i = 0; i < PENS8_SLOTS; i++) {
        if (!palette_slot_usage[i])
            continue;
        const int key = lookup_key(palette_slot_rgb + 3 * i);
        // The search below has already settled this key from a lower slot.
        if (palette_slot_lookup[key] != PALETTE_NO_SLOT)
            continue;
        int best = i;
        // Among slots with one key the most used wins, so that palette_shrink_remap has fewer
        // colours to move.
        for (int k = i + 1; k < PENS8_SLOTS; k++)
            if (lookup_key(palette_slot_rgb + 3 * k) == key &&
                palette_slot_usage[k] > palette_slot_usage[best])
                best = k;
        palette_slot_lookup[key] = static_cast<u8>(best);
    }
    lookup_valid = true;
}

// Gathers placed colours with the same 6-bit key on one slot and returns how many slots that
// emptied. If slot 20 serves three colours and slot 31 one with the same key, that one moves to 20
// and slot 31 comes free.
int palette_shrink_remap(void)
{
    palette_shrink_lookup_build();
    const u32 n = total_colors();
    int freed = 0;
    for (u32 c = 0; c < n; c++) {
        const u8 applied = palette_color_flags_applied[c];
        // Transparent colours belong on the reserved pen, and colours due for a recheck are about
        // to be placed again, so neither is moved.
        if (!(applied & CF_VISIBLE) || (applied & (CF_TRANSPARENT | CF_RECHECK)))
            continue;
        const u8 target = palette_slot_lookup[lookup_key(palette_rgb + 3 * c)];
        const int slot = palette_color_slot[c];
        if (target == PALETTE_NO_SLOT || target == slot)
            continue;
        // The mark is set without looking at the cached flag; the caller reports a remap whenever
        // a slot was freed.
        palette_changed_colors[c] = 1;
        if (--palette_slot_usage[slot] == 0)
            freed++;
        palette_color_slot[c] = target;
        palette_slot_usage[target]++;
        Machine->pens[c] = palette_slot_pens[target];
    }
    return freed;
}

// Works in stages whose order matters: waiting colour changes first, as they can ask for new
// places, then the placing of colours whose flags differ, and last the release of those no longer
// visible. Pens are a scarce resource here, so colours share slots when the free ones run short.
const u8 *palette_update_pens8(void)
{
    const u32 n = total_colors();
    u8 *flags = palette_color_flags;
    u8 *applied = palette_color_flags_applied;
    u16 *slot_of = palette_color_slot;
    u16 *usage = palette_slot_usage;
    std::memset(palette_changed_colors, 0, n);
    bool remap = false, marked = false;

    // Waiting colour changes: a slot of one colour takes the new colour; a shared slot changes
    // only when all its colours change alike, else they are placed again.
    for (u32 c = 0; c < n; c++) {
        if (!palette_pending[c])
            continue;
        const int s = slot_of[c];
        const u8 *w = palette_pending_rgb + 3 * c;
        // With a single owner the pen just changes its colour. The pen number stays, so no remap
        // is needed.
        if (usage[s] == 1) {
            palette_pending[c] = 0;
            copy_rgb(palette_rgb + 3 * c, w);
            copy_rgb(palette_slot_rgb + 3 * s, w);
            modify_pen(Machine->pens[c], w);
            continue;
        }
        // Slots 0 and 1 are reserved and must keep their colour, so their users are placed again
        // even when they all change alike.
        bool alike = s > 1;
        for (u32 k = 0; alike && k < n; k++)
            if (slot_of[k] == s && (applied[k] & CF_VISIBLE) &&
                !(palette_pending[k] && same_rgb(palette_pending_rgb + 3 * k, w)))
                alike = false;
        if (alike) {
            copy_rgb(palette_slot_rgb + 3 * s, w);
            modify_pen(Machine->pens[c], w);
        }
        u8 common[3];
        copy_rgb(common, w);
        // Handles all waiting colours of this slot together, from c on, since earlier ones were
        // dealt with on their own turn. Clearing their marks keeps the outer loop from meeting
        // them again.
        for (u32 j = c; j < n; j++) {
            if (!palette_pending[j] || slot_of[j] != s)
                continue;
            palette_pending[j] = 0;
            copy_rgb(palette_rgb + 3 * j, alike ? common : palette_pending_rgb + 3 * j);
            // The new colour is stored but not shown yet; the mark makes the flags differ, so the
            // placing loop below finds a slot for it.
            if (!alike)
                applied[j] |= CF_RECHECK;
        }
    }

    int needing = 0;
    for (u32 c = 0; c < n; c++)
        if ((flags[c] & CF_VISIBLE) && flags[c] != applied[c])
            needing++;
    int free_slots = 0;
    for (int s = 0; s < PENS8_SLOTS; s++)
        if (!usage[s])
            free_slots++;
    bool use_lookup = false;
    // If 30 colours need a place and 20 slots are free, sharing starts at once and is not left
    // until the slots have run out.
    if (needing && needing > free_slots) {
        palette_shrink_lookup_build();
        use_lookup = true;
    }

    // The search moves forward over all colours, so a full pass costs one walk over the slots. It
    // goes back to 2 after a remap, which may free slots behind it.
    int search = 2;
    bool failed_once = false;
    int left_out = 0;
    for (u32 c = 0; c < n; c++) {
        const u8 requested = flags[c];
        if (!(requested & CF_VISIBLE) || requested == applied[c])
            continue;
        // Kept because the next step clears the visible flag, while note_move needs to know
        // whether the colour was cached before.
        const u8 before = applied[c];
        // The old slot is given up first. If this colour was its last user it now counts as free
        // and can be taken again below without moving the pen.
        if (applied[c] & CF_VISIBLE) {
            usage[slot_of[c]]--;
            applied[c] &= static_cast<u8>(~CF_VISIBLE);
        }
        if (requested & CF_TRANSPARENT) {
            move_to_slot(c, 1, requested, before, remap, marked);
            applied[c] = requested;
            continue;
        }
        const u8 *rgb = palette_rgb + 3 * c;
        // Runs at most twice: the one way back to the top is guarded by failed_once.
        for (;;) {
            if (use_lookup) {
                // Shares a slot whose colour agrees in the upper 6 bits of each channel, so the
                // shade shown may differ slightly from the one asked for.
                const u8 target = palette_slot_lookup[lookup_key(rgb)];
                if (target != PALETTE_NO_SLOT) {
                    move_to_slot(c, target, requested, before, remap, marked);
                    applied[c] = requested;
                    break;
                }
            }
            int slot = -1;
            // Reusing the old slot keeps the pen number, so neither a remap nor a redraw is
            // needed.
            if (!usage[slot_of[c]]) {
                slot = slot_of[c];
                usage[slot] = 1;
                Machine->pens[c] = palette_slot_pens[slot];
            } else {
                while (search < PENS8_SLOTS && usage[search])
                    search++;
                if (search < PENS8_SLOTS) {
                    slot = search;
                    move_to_slot(c, slot, requested, before, remap, marked);
                }
            }
            if (slot < 0) {
                if (!failed_once) {
                    failed_once = true;
                    use_lookup = true;
                    // The first shortage merges similar colours to free slots, then this colour
                    // tries again, now with sharing on. Later shortages in the same update go
                    // straight to being left out.
                    if (palette_shrink_remap() > 0) {
                        // palette_shrink_remap has moved pens and marked colours without setting
                        // these two flags.
                        remap = true;
                        marked = true;
                        search = 2;
                        continue;
                    }
                }
                // The colour keeps its old pen number but no slot. As its visible flag was cleared
                // above, the next update tries to place it again.
                left_out++;
                break;
            }
            // The slot is about to change colour, so the table must stop offering it under the old
            // key, or a later colour would share a wrong pen.
            if (lookup_valid) {
                const int old_key = lookup_key(palette_slot_rgb + 3 * slot);
                if (palette_slot_lookup[old_key] == slot)
                    palette_slot_lookup[old_key] = PALETTE_NO_SLOT;
            }
            copy_rgb(palette_slot_rgb + 3 * slot, rgb);
            modify_pen(Machine->pens[c], rgb);
            // Offers the slot to later colours in this pass, unless a slot is already listed for
            // the key.
            if (lookup_valid && palette_slot_lookup[lookup_key(rgb)] == PALETTE_NO_SLOT)
                palette_slot_lookup[lookup_key(rgb)] = static_cast<u8>(slot);
            applied[c] = requested;
            break;
        }
    }
    if (left_out)
        error_log_printf("Error: no way to shrink the palette to 256 colors, left out %d colors.\n",
                         left_out);

    // Slots of colours that went out of use are released after the placing, so they serve the next
    // update. palette_color_slot keeps the number, and a colour that returns takes the same slot
    // if it is still free.
    for (u32 c = 0; c < n; c++) {
        if (flags[c] & CF_VISIBLE)
            continue;
        if (applied[c] & CF_VISIBLE)
            usage[slot_of[c]]--;
        applied[c] = flags[c];
    }
    if (remap)
        refresh_pen_colortable();
    return marked ? palette_changed_colors : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Usage

void palette_usage_add_mask(int first, u32 mask, int counters) { usage_mask(first, mask, counters, 1); }
// Must mirror an earlier add with the same arguments, as the counters are not checked against
// falling below 0.
void palette_usage_remove_mask(int first, u32 mask, int counters) { usage_mask(first, mask, counters, -1); }

void palette_usage_add_pixels(int first, int count, const u8 *pixels, int counters)
{
    usage_pixels(first, count, pixels, counters, 1);
}

void palette_usage_remove_pixels(int first, int count, const u8 *pixels, int counters)
{
    usage_pixels(first, count, pixels, counters, -1);
}

// Turns the counters into the requested flags, replacing whatever was set there, including a
// transparent bit. The pens follow at the next palette_apply_changes.
void palette_usage_rebuild(void)
{
    if (!palette_color_flags)
        return;
    for (u32 c = 0; c < total_colors(); c++) {
        u8 f = 0;
        if (palette_visible_count[c])
            f = CF_VISIBLE;
        if (palette_cached_count[c])
            f |= CF_CACHED;
        palette_color_flags[c] = f;
    }
}

// ---------------------------------------------------------------------------------------------
// After a state was loaded into palette_rgb

void palette_after_load_pens8(void)
{
    // A colour that holds no pen takes its loaded colour when it is next placed; only the
    // colours holding pens wait for the update, as a change of theirs would.
    for (u32 c = 0; c < total_colors(); c++) {
        // The slots still show the colours from before the load, so the loaded ones go through the
        // same waiting list as an ordinary change.
        copy_rgb(palette_pending_rgb + 3 * c, palette_rgb + 3 * c);
        palette_pending[c] = (palette_color_flags_applied[c] & CF_VISIBLE) ? 1 : 0;
    }
}

// The pens still match the old colours. The mark makes the next update look them up again;
// invisible colours get theirs when they come into use.
void palette_after_load_cube16(void)
{
    for (u32 c = 0; c < total_colors(); c++)
        if (palette_color_flags_applied[c] & CF_VISIBLE)
            palette_color_flags_applied[c] |= CF_RECHECK;
}

// Each colour has its own pen, so the loaded values go straight to the OS layer and the pen
// numbers stay as they are.
void palette_after_load_palettized16(void)
{
    for (u32 c = 0; c < total_colors(); c++)
        modify_pen(palette_slot_pens[c + 2], palette_rgb + 3 * c);
}

// The pen values hold the colours themselves, so all are computed again, and all are marked as
// changed because earlier drawing still holds the old values.
static void after_load_direct(void)
{
    const u32 n = total_colors();
    for (u32 c = 0; c < n; c++)
        Machine->pens[c] = direct_pen(palette_rgb + 3 * c);
    refresh_pen_colortable();
    std::memset(palette_changed_colors, 1, n);
    palette_direct_changed = 1;
}

void palette_after_load_direct15(void) { after_load_direct(); }
void palette_after_load_direct32(void) { after_load_direct(); }
