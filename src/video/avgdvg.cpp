// The vector generators: list interpreters, busy timing, palettes and colour RAM.
#include "video/avgdvg.h"

#include <cstdlib>
#include <cstring>

#include "video/artwork.h"
#include "video/generic.h"
#include "video/vector.h"
#include "romset/romload.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/video.h"
#include "core/timer.h"

// Interprets vector display lists held in emulated memory and turns them into points for the
// vector display, in 16.16 fixed-point screen coordinates. A palette routine fills the palette and
// colour table, and one of the start routines fixes the game type, memory banks and screen limits
// that the interpreters depend on. A go write then runs the whole list at once through read_word,
// adding up drawing work as it goes. That work sets a timer which keeps vector_busy raised, so the
// game sees a generator that takes time. Colour RAM writes change the table, which is consulted as
// points are appended.
int vector_colour_table[16];
int vector_busy;
// Drawing effort of the current run, reset to 1 by go(). An analog run that leaves it at 1 has
// drawn nothing that counts, and go() then reports the generator idle at once.
int avgdvg_work;

const char *const dvg_opcode_names[16] = {"????", "vct1", "vct2", "vct3", "vct4", "vct5", "vct6", "vct7",
                                          "vct8", "vct9", "labs", "halt", "jsrl", "rtsl", "jmpl", "svec"};
// Indexed like op in avgdvg_run_avg_list: the top three bits of the word, with 8 for the scal form
// of opcode 3.
const char *const avg_opcode_names[9] = {"vctr", "halt", "svec", "stat", "cntr", "jsrl", "rtsl", "jmpl", "scal"};

static int game_type;
static bool big_endian;
// Two windows of up to 0x2000 bytes, that is 0x1000 words each. A null base marks a bank that does
// not exist.
static u8 *bank_base[2];
static int bank_length[2];            // bytes of each bank that exist (at most 0x2000)
static u8 *region_base;               // type 6: the first CPU's region, where bank 1 moves
static u32 region_length;
static int vis_min_x, vis_max_x, vis_min_y, vis_max_y;
static int x_centre, y_centre;

// The list word at word address pc; false (with a log line) when it lies outside memory that
// exists, which stops the run.
static bool read_word(u32 pc, int *word)
{
    // A word address becomes a byte address, then a bank and an offset. Word 0x1003 is byte
    // 0x2006, so bank 1, offset 6.
    u32 byte = (pc & 0xffff) * 2;
    u32 bank = byte >> 13, offset = byte & 0x1fff;
    // Both bytes of the word must exist, hence the + 1. The bank test comes first because
    // bank_base has only two entries.
    if (bank > 1 || bank_base[bank] == nullptr || int(offset) + 1 >= bank_length[bank]) {
        error_log_printf("*** Vector list address %04x outside vector memory ***\n", pc & 0xffff);
        return false;
    }
    const u8 *p = bank_base[bank] + offset;
    *word = big_endian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
    return true;
}

// A list may jump back on itself for ever, so both interpreters count words executed and stop
// here. Points appended before the stop stay in the list.
static bool step_limit_reached(int steps)
{
    if (steps < AVGDVG_STEP_LIMIT) return false;
    error_log_printf("*** Vector generator run stopped after %d steps ***\n", steps);
    return true;
}

// Reads 12 bits as two's complement: 0x7ff stays 2047, 0x800 becomes -2048 and 0xfff becomes -1.
// The caller masks v to 12 bits first.
static inline int sign12(int v) { return (v & 0x800) ? v - 0x1000 : v; }

// ---------------------------------------------------------------------------------------------
// Digital vector generator.

void avgdvg_run_dvg_list(void)
{
    vector_list_reset();
    u32 pc = 0;
    u32 stack[8] = {};
    int sp = 0;
    int x = 0, y = 0, scale = 0;
    for (int steps = 0; !step_limit_reached(steps); steps++) {
        int w1, w2 = 0;
        if (!read_word(pc, &w1)) return;
        pc++;
        int op = w1 >> 12;
        // Opcodes 0 to 10 carry a second word. It must be consumed here, so that the return
        // address pushed by opcode 12 and the next fetch both fall on an instruction.
        if (op <= 10) {
            if (!read_word(pc, &w2)) return;
            pc++;
        }
        int dx, dy, z, t;
        switch (op) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            // Lengths are sign and magnitude, not two's complement: ten bits of size, with bit 10
            // as the sign.
            dy = w1 & 0x3ff;
            if (w1 & 0x400) dy = -dy;
            dx = w2 & 0x3ff;
            if (w2 & 0x400) dx = -dx;
            z = w2 >> 12;
            // The global scale is added modulo 16, so a high scale shrinks: scale 15 with op 9
            // gives 8. Sums of 10 to 15 become -1, the smallest step.
            t = (scale + op) & 15;
            if (t > 9) t = -1;
            break;
        case 10:
            // An absolute move, with y flipped because list coordinates grow upwards and screen
            // rows grow downwards. It appends no point; the next vector is the first to show the
            // new position.
            x = (sign12(w2 & 0xfff) - vis_min_x) * 65536;
            y = (vis_max_y - sign12(w1 & 0xfff)) * 65536;
            scale = w2 >> 12;
            continue;
        case 11:
            return;
        case 12:
            // Seven nested calls are the limit. An eighth ends the run and keeps what was drawn so
            // far.
            if (sp == 7) {
                error_log_printf("\n*** Vector generator stack overflow! ***\n");
                return;
            }
            stack[sp++] = pc;
            pc = w1 & 0xfff;
            continue;
        case 13:
            if (sp == 0) {
                error_log_printf("\n*** Vector generator stack underflow! ***\n");
                return;
            }
            pc = stack[--sp];
            continue;
        case 14:
            pc = w1 & 0xfff;
            continue;
        case 15:
            // The short vector packs everything in one word, with lengths in steps of 256. For
            // 0xf972 at scale 0, dx is 512, dy is 256, z is 7 and t is 3, so the beam moves 8
            // units right and 4 up.
            dy = w1 & 0x300;
            if (w1 & 0x400) dy = -dy;
            dx = (w1 & 3) << 8;
            if (w1 & 4) dx = -dx;
            z = (w1 >> 4) & 15;
            t = (2 + ((w1 >> 11) & 1) + ((w1 >> 2) & 2) + scale) & 15;
            if (t > 9) t = -1;
            break;
        default:
            error_log_printf("Unknown DVG opcode found\n");
            return;
        }
        // The shift is 9 - t: t = 9 moves the full length, t = 0 a 512th of it, and t = -1 shifts
        // by 10 for a 1024th. A dx of 512 at t = 0 therefore moves one unit.
        x += (dx * 65536) >> (9 - t);
        y -= (dy * 65536) >> (9 - t);
        avgdvg_work += t;
        // Intensity 0 moves the beam without light. Otherwise z of 1 to 15 gives 12 to 180 with
        // translucency, or 31 to 255 without.
        int intensity = z == 0 ? 0 : vector_translucency ? z * 12 : (z << 4) | 0x0f;
        vector_list_append_point(x, y, vector_colour_table[1], intensity);
    }
}

// ---------------------------------------------------------------------------------------------
// Analog vector generator.

void avgdvg_run_avg_list(void)
{
    int first, second;
    // These early exits come before vector_list_reset, so the previous picture stays in the list.
    // They also leave avgdvg_work at 1, which makes go() cancel the update.
    if (!read_word(0, &first) || !read_word(1, &second)) return;
    if (first == 0 && second == 0) {
        error_log_printf("VGO with zeroed vector memory\n");
        return;
    }
    if (game_type == 6 && first == 0xafe2) return;
    // Scale starts at 0, so vectors have no length until a scal word sets one.
    int x = x_centre, y = y_centre, scale = 0;
    u32 pc = 0;
    u32 stack[8] = {};
    int sp = 0;
    int colour = 0, z_s = 0;
    bool random_colour = false, x_flip = false;
    int clip_state = -1, clip_toggle = -1;
    vector_list_reset();
    for (int steps = 0; !step_limit_reached(steps); steps++) {
        int w1, w2 = 0;
        if (!read_word(pc, &w1)) return;
        pc++;
        int op = w1 >> 13;
        if (op == 0) {
            if (!read_word(pc, &w2)) return;
            pc++;
        }
        // Opcode 3 covers two instructions, told apart by bit 12: clear is stat, set is scal,
        // renumbered 8 for the switch.
        if (op == 3 && (w1 & 0x1000)) op = 8;
        int dx, dy, z;
        switch (op) {
        case 0:
            // Type 8 has 12-bit signed lengths, the other types 13-bit ones, so the sign bit sits
            // in a different place.
            if (game_type == 8) {
                dx = sign12(w2 & 0xfff);
                dy = sign12(w1 & 0xfff);
            } else {
                dx = (w2 & 0x1000) ? (w2 & 0x1fff) - 0x2000 : (w2 & 0x1fff);
                dy = (w1 & 0x1000) ? (w1 & 0x1fff) - 0x2000 : (w1 & 0x1fff);
            }
            // The top three bits land in bits 1 to 3, so z is even, 0 to 14. The value 2 is
            // special further down: it selects the stat intensity, except on type 7.
            z = (w2 >> 12) & 0xe;
            break;
        case 1:
            return;
        case 2:
            // Five-bit signed lengths, doubled: the range is -32 to 30 in steps of 2.
            dx = ((w1 & 0x10) ? (w1 & 0x1f) - 0x20 : (w1 & 0x1f)) * 2;
            dy = (((w1 >> 8) & 0x10) ? ((w1 >> 8) & 0x1f) - 0x20 : ((w1 >> 8) & 0x1f)) * 2;
            z = (w1 >> 4) & 0xe;
            break;
        case 3:
            if (game_type == 7) {
                colour = (w1 & 0x700) >> 8;
                z_s = w1 & 0xff;
            } else {
                colour = w1 & 15;
                z_s = (w1 >> 4) & 15;
            }
            // The same bit has opposite senses: type 5 picks random colours when it is clear, type
            // 6 when it is set.
            if (game_type == 5) random_colour = !(w1 & 0x800);
            if (game_type == 6) {
                random_colour = (w1 & 0x800) != 0;
                x_flip = (w1 & 0x400) != 0;
                // Bits 8 and 9 choose one of four 0x2000-byte windows: 0x300 * 32 is 0x6000,
                // giving region offset 0x1e000. The choice outlasts the run, since only
                // avgdvg_setup puts the first window back.
                bank_base[1] = region_base ? region_base + 0x18000 + (w1 & 0x300) * 32 : nullptr;
                // The bank is cut to what remains of the region, down to 0 bytes, so read_word
                // refuses addresses past its end.
                int left = region_base ? int(region_length) - 0x18000 - (w1 & 0x300) * 32 : 0;
                bank_length[1] = left < 0 ? 0 : left > 0x2000 ? 0x2000 : left;
            }
            if (game_type == 3) {
                // On type 3, stat colour 0 limits drawing to rows from 80 (0x500000) down and
                // draws with table entry 2. Another colour restores the full window. clip_state
                // keeps the original value for the colour choice made after each vctr.
                clip_state = colour;
                if (colour == 0) {
                    vector_list_append_clip(vis_min_x << 16, 0x500000, vis_max_x << 16, vis_max_y << 16);
                    colour = 2;
                } else {
                    vector_list_append_clip(vis_min_x << 16, vis_min_y << 16, vis_max_x << 16,
                                            vis_max_y << 16);
                }
            }
            continue;
        case 4:
            x = x_centre;
            y = y_centre;
            // A point of zero intensity puts the recentring in the list as a dark move, so no line
            // is drawn back to the centre.
            vector_list_append_point(x, y, 0, 0);
            continue;
        case 5: {
            int target = w1 & 0x1fff;
            // A call or jump to word 0 ends the list, as halt does.
            if (target == 0) return;
            if (sp == 7) {
                error_log_printf("\n*** Vector generator stack overflow! ***\n");
                return;
            }
            stack[sp++] = pc;
            pc = target;
            continue;
        }
        case 6:
            if (sp == 0) {
                error_log_printf("\n*** Vector generator stack underflow! ***\n");
                return;
            }
            pc = stack[--sp];
            continue;
        case 7: {
            int target = w1 & 0x1fff;
            if (target == 0) return;
            pc = target;
            continue;
        }
        case 8:
            // Scale is a 16.16 factor made of an inverted linear part and a binary shift. A word
            // with both fields 0 gives 0xff00, just under 1; linear 0x80 with shift 1 gives
            // 0x7f0000 >> 9 = 0x3f80, about a quarter.
            scale = ((~w1 & 0xff) << 16) >> (((w1 >> 8) & 7) + 8);
            if (game_type == 6 && (w1 & 0x800)) {
                error_log_printf("CLIP %d\n", w1 & 0x800);
                // Each type 6 scal word with bit 11 set switches the window. clip_toggle starts at
                // -1, so the first sets the full screen, the second rows from 72 (0x480000) down,
                // the third the full screen again.
                if (clip_toggle == 0) {
                    clip_toggle = 1;
                    vector_list_append_clip(vis_min_x << 16, 0x480000, vis_max_x << 16, vis_max_y << 16);
                } else {
                    clip_toggle = 0;
                    vector_list_append_clip(vis_min_x << 16, vis_min_y << 16, vis_max_x << 16,
                                            vis_max_y << 16);
                }
            }
            continue;
        default:
            error_log_printf("internal error\n");
            continue;
        }
        // vctr and svec.
        s64 Dx = s64(scale) * dx, Dy = s64(scale) * dy;
        if (x_flip) Dx = -Dx;
        x = int(x + Dx);
        y = int(y - Dy);
        s64 ax = Dx < 0 ? -Dx : Dx, ay = Dy < 0 ? -Dy : Dy;
        // Work grows by the longer axis in whole units: a move of 30 by -12 adds 30, and one
        // shorter than a unit adds nothing.
        avgdvg_work += int((ax > ay ? ax : ay) >> 16);
        int intensity;
        if (game_type == 7) {
            // Type 7 multiplies the vector's z by the 8-bit stat intensity, which can pass the top
            // of the range: 14 * 255 >> 3 is 446, held to 255.
            intensity = vector_translucency ? (z * z_s) / 12 : (z * z_s) >> 3;
            if (intensity > 255) intensity = 255;
        } else {
            // This replacement must come before the zero test, so that a stat intensity of 0
            // blanks the vector.
            if (z == 2) z = z_s;
            intensity = z == 0 ? 0 : vector_translucency ? z * 12 : (z << 4) | 0x1f;
        }
        if (random_colour) colour = std::rand() & 7;
        // With the full window on type 3, the end point decides the colour: above row 80 takes
        // entry 4, from row 80 down entry 2. Only vctr does this, and the colour carries over to
        // the svec words that follow.
        if (op == 0 && game_type == 3 && clip_state != 0) colour = y <= 0x4fffff ? 4 : 2;
        vector_list_append_point(x, y, vector_colour_table[colour & 15], intensity);
    }
}

// ---------------------------------------------------------------------------------------------
// Start, stop and the handlers.

int avgdvg_setup(int type)
{
    // The driver must have set vectorram and its size before starting. A result of 1 means
    // failure, here and in the start routines.
    if (vectorram_size == 0) {
        error_log_printf("Error: vectorram_size not initialized\n");
        return 1;
    }
    bank_base[0] = vectorram;
    bank_length[0] = vectorram_size < 0x2000 ? vectorram_size : 0x2000;
    // Memory beyond the first 0x2000 bytes becomes bank 1, again capped at 0x2000. A size of
    // 0x3000 gives banks of 0x2000 and 0x1000 bytes.
    int rest = vectorram_size - 0x2000;
    bank_base[1] = rest > 0 ? vectorram + 0x2000 : nullptr;
    bank_length[1] = rest <= 0 ? 0 : rest > 0x2000 ? 0x2000 : rest;
    region_base = nullptr;
    region_length = 0;
    if (type == 6) {
        // Type 6 takes bank 1 from the CPU region instead of vector RAM. At least the first window
        // must fit whole; later ones are clipped as stat words select them.
        region_base = get_region_base(REGION_CPU1);
        region_length = region_base ? get_region_length(REGION_CPU1) : 0;
        if (region_base == nullptr || region_length < 0x18000 + 0x2000) {
            error_log_printf("Error: the vector generator's second bank lies outside the CPU region\n");
            return 1;
        }
        bank_base[1] = region_base + 0x18000;
        bank_length[1] = 0x2000;
    }
    game_type = type;
    if (type < 1 || type > 8) {
        error_log_printf("Error: unknown Vector Game Type\n");
        return 1;
    }
    big_endian = type == 7;
    vector_busy = 0;
    const ClipRect &v = Machine->visible_area;
    vis_min_x = v.min_x;
    vis_max_x = v.max_x;
    vis_min_y = v.min_y;
    vis_max_y = v.max_y;
    x_centre = ((v.min_x + v.max_x) / 2) << 16;
    y_centre = ((v.min_y + v.max_y) / 2) << 16;
    // Tells the display that coordinates carry 16 fraction bits, matching the << 16 and * 65536
    // used throughout.
    vector_coordinate_shift(16);
    return vector_display_start() ? 1 : 0;
}

int avgdvg_start_1(void) { return avgdvg_setup(1); }
int avgdvg_start_2(void) { return avgdvg_setup(2); }
int avgdvg_start_3(void) { return avgdvg_setup(3); }
int avgdvg_start_4(void) { return avgdvg_setup(4); }
int avgdvg_start_5(void) { return avgdvg_setup(5); }
int avgdvg_start_6(void) { return avgdvg_setup(6); }
int avgdvg_start_7(void) { return avgdvg_setup(7); }
int avgdvg_start_8(void) { return avgdvg_setup(8); }

void avgdvg_shutdown(void)
{
    vector_busy = 0;
    vector_list_reset();
    vector_display_stop();
}
void avgdvg_shutdown_twin(void) { avgdvg_shutdown(); }

void avgdvg_busy_clear(int) { vector_busy = 0; }

// Starts a run unless one is still busy, in which case the write is ignored. The list is
// interpreted completely here, and only the busy flag is spread over time, by a timer in
// proportion to the work: 1000 units last 1000 * 1.5e-6 on the analog generator.
static void go()
{
    if (vector_busy) return;
    vector_update_count++;
    avgdvg_work = 1;
    vector_busy = 1;
    if (game_type == 1) {
        avgdvg_run_dvg_list();
        timer_start_once(avgdvg_work * 4.5e-6, 0, avgdvg_busy_clear);
    } else {
        avgdvg_run_avg_list();
        if (avgdvg_work > 1) {
            timer_start_once(avgdvg_work * 1.5e-6, 0, avgdvg_busy_clear);
        } else {
            // Nothing was drawn, so the update count is taken back and the generator is ready for
            // another go straight away.
            vector_update_count--;
            vector_busy = 0;
        }
    }
}

void avgdvg_go_write_0(u32, u32) { go(); }
void avgdvg_go_write_1(u32, u32) { go(); }
void avgdvg_reset_write_0(u32, u32) { vector_busy = 0; }
void avgdvg_reset_write_1(u32, u32) { vector_busy = 0; }
int avgdvg_done(void) { return vector_busy ? 0 : 1; }

void avgdvg_colorram_write_0(u32 offset, u32 data)
{
    // Bit 0 of the data makes no difference, since entries come in equal pairs: data 4 and 5 both
    // store 6.
    static const int table[16] = {7, 7, 3, 3, 6, 6, 2, 2, 5, 5, 1, 1, 4, 4, 0, 0};
    vector_colour_table[offset & 15] = table[data & 15];
}

void avgdvg_colorram_write_1(u32 offset, u32 data)
{
    static const int table[16] = {7, 6, 5, 4, 7, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 0};
    error_log_printf("colorram: %02x: %02x\n", offset, data & 0xff);
    vector_colour_table[offset & 15] = table[data & 15];
}

void avgdvg_colorram_write_2(u32 offset, u32 data, u32 keep_mask)
{
    // A set bit in keep_mask means that bit is not being written, so the write counts only when
    // the whole low byte is. The value is stored inverted: data 0 selects colour 15.
    if ((keep_mask & 0xff) == 0) vector_colour_table[offset & 15] = int(~data & 15);
}

// ---------------------------------------------------------------------------------------------
// Palettes.

static int palette_total;

// Colours beyond the driver's total are dropped, which lets the fixed layouts below run on smaller
// palettes. palette_total must be set beforehand.
static void set_colour(u8 *palette, int c, int r, int g, int b)
{
    if (c < 0 || c >= palette_total) return;
    palette[3 * c] = u8(r);
    palette[3 * c + 1] = u8(g);
    palette[3 * c + 2] = u8(b);
}

// The loaded backdrop's colours, copied in at its first pen.
static void copy_backdrop_palette(u8 *palette)
{
    const Artwork *a = artwork_backdrop;
    if (a == nullptr || a->index_palette == nullptr) return;
    for (int i = 0; i < a->color_count; i++)
        set_colour(palette, a->first_pen + i, a->index_palette[3 * i], a->index_palette[3 * i + 1],
                   a->index_palette[3 * i + 2]);
}

void avgdvg_palette_setup(int type, u8 *palette, u16 *, const u8 *)
{
    palette_total = Machine && Machine->config ? int(Machine->config->total_colors) : 256;
    // The first eight colours follow their index bits: 4 is red, 2 green, 1 blue. Type 7
    // overwrites them with its own sixteen.
    for (int i = 0; i < 8; i++) set_colour(palette, i, i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0);
    for (int i = 0; i < 16; i++) vector_colour_table[i] = i & 7;
    switch (type) {
    case 1:
        for (int i = 0; i <= 128; i++) set_colour(palette, 8 + i, i * 255 / 128, i * 255 / 128, i * 255 / 128);
        vector_colour_table[1] = 7;
        break;
    case 2:
        for (int i = 0; i <= 128; i++) set_colour(palette, 8 + i, 0, i * 253 / 128 + 1, i * 253 / 128 + 1);
        // Entry 0 is the colour an analog list uses until a stat word selects another, so such a
        // list draws in colour 3, cyan.
        vector_colour_table[0] = 3;
        break;
    case 3:
        for (int i = 0; i < 16; i++) set_colour(palette, 8 + i, i * 253 / 15 + 1, 0, 0);
        for (int i = 0; i < 8; i++) set_colour(palette, 24 + i, 0, i * 253 / 7 + 1, 0);
        for (int i = 0; i < 16; i++) {
            int v = i * 253 / 15 + 1;
            set_colour(palette, 32 + i, v, v, v);
        }
        // The backdrop gets the colours from 48 on, just after the ramps. Attaching comes first
        // because the copy reads the loaded artwork.
        backdrop_attach("vgback.png", 48, palette_total - 48);
        copy_backdrop_palette(palette);
        break;
    case 4:
    case 5: {
        // Ramps for the seven basic hues fill colours 8 to 194, each running from 10 to 250, with
        // the number of steps varying by hue.
        for (int i = 0; i < 40; i++) {
            int v = i * 240 / 39 + 10;
            set_colour(palette, 8 + i, v, 0, 0);
            set_colour(palette, 48 + i, 0, 0, v);
            set_colour(palette, 88 + i, v, 0, v);
        }
        for (int i = 0; i < 20; i++) {
            int v = i * 240 / 19 + 10;
            set_colour(palette, 128 + i, 0, v, 0);
            set_colour(palette, 148 + i, v, v, 0);
        }
        for (int i = 0; i < 14; i++) {
            int v = i * 240 / 13 + 10;
            set_colour(palette, 168 + i, 0, v, v);
        }
        for (int i = 0; i < 13; i++) {
            int v = i * 240 / 12 + 10;
            set_colour(palette, 182 + i, v, v, v);
        }
        // For each of six mixes, these give the channel left at 0, the one at half strength and
        // the one at full. For k = 0 and e = 16, colour 204 becomes (0, 127, 255). The mixes end
        // at colour 254.
        static const int A[6] = {0, 0, 2, 2, 1, 1}, B[6] = {1, 2, 0, 1, 0, 2}, C[6] = {2, 1, 1, 0, 2, 0};
        for (int k = 0; k < 6; k++) {
            for (int e = 7; e <= 16; e++) {
                int ch[3];
                ch[C[k]] = 16 * e - 1;
                ch[B[k]] = 8 * e - 1;
                ch[A[k]] = 0;
                set_colour(palette, 195 + 10 * k + (e - 7), ch[0], ch[1], ch[2]);
            }
        }
        break;
    }
    case 6:
        // Attached before any ramp is written, because the layout depends on the result: with a
        // backdrop the ramps stop at colour 31, without one a finer ramp runs up to 136.
        backdrop_attach("vgback2.png", 32, palette_total - 32);
        if (artwork_backdrop != nullptr) {
            for (int i = 0; i < 16; i++) set_colour(palette, 8 + i, 0, i * 253 / 15 + 1, i * 253 / 15 + 1);
            for (int i = 0; i < 8; i++) set_colour(palette, 24 + i, 80, i * 253 / 7 + 1, i * 253 / 7 + 1);
            copy_backdrop_palette(palette);
        } else {
            for (int i = 0; i <= 128; i++) set_colour(palette, 8 + i, 0, i * 253 / 128 + 1, i * 253 / 128 + 1);
        }
        vector_colour_table[1] = 3;
        break;
    case 7:
        for (int c = 0; c < 16; c++)
            set_colour(palette, c, c & 8 ? 255 : 0, (c & 2 ? 165 : 0) + (c & 1 ? 90 : 0), c & 4 ? 255 : 0);
        // Rows 1 to 14 hold 16 shades of the base colour with the same number, read back from the
        // palette just written. A channel of 255 runs from 15 to 240, so a row never reaches the
        // full base colour. Rows start at 16 and leave the base colours intact.
        for (int p = 1; p <= 14; p++)
            for (int j = 0; j < 16; j++) {
                if (16 * p + j >= palette_total || p >= palette_total) continue;
                set_colour(palette, 16 * p + j, palette[3 * p] * (j + 1) / 17, palette[3 * p + 1] * (j + 1) / 17,
                           palette[3 * p + 2] * (j + 1) / 17);
            }
        break;
    default:
        error_log_printf("Wrong palette type in avgdvg");
        break;
    }
}

void avgdvg_palette_1(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(1, p, t, prom); }
void avgdvg_palette_2(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(2, p, t, prom); }
void avgdvg_palette_3(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(3, p, t, prom); }
void avgdvg_palette_4(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(4, p, t, prom); }
void avgdvg_palette_5(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(5, p, t, prom); }
void avgdvg_palette_6(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(6, p, t, prom); }
void avgdvg_palette_7(u8 *p, u16 *t, const u8 *prom) { avgdvg_palette_setup(7, p, t, prom); }
