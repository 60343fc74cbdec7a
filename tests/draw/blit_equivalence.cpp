// Equivalence of every named element blitter with a per-pixel model of the drawing rules.
//
// Each member is called by its name over random elements (all flips, clips at every side,
// source alignments 0-3, run lengths 1-9 and longer, packed and unpacked sources, random
// priority pixels and masks) and the whole destination and priority buffers, margins
// included, are compared with what the model below draws. The model knows nothing of runs,
// words or templates: it maps each drawn pixel to its source pixel and applies the rule of
// the member's kernel, taken from the member's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "draw/drawgfx.h"
#include "draw/gfxblit.h"
#include "draw/rowmove.h"

// What the drawing library's objects link against.
MachineInstance *Machine = nullptr;
// Null until check_member points it at the table from shadows(), which it does for each element
// before the member is called.
u16 *shadow_table = nullptr;
// Stays null in these tests: the members under test are handed their priority buffer through the
// argument list instead.
PixelBitmap *priority_bitmap = nullptr;

namespace {

// The arguments of one call, for every argument list of the family.
struct Call {
    // First byte of the stored source, before any skip or flip is applied. It may sit at any
    // alignment from 0 to 3.
    const u8 *src;
    // Width and height are those of the stored source, so an exchanged-axes member walks
    // src_height along x. The skips count destination columns and rows cut off at the left and
    // top. For a packed source the width counts pens while src_modulo counts bytes.
    s32 src_width, src_height, src_modulo, left_skip, top_skip, flip_x, flip_y;
    // Untyped because one Call serves all depths; ARGS casts it back to the pixel type that the
    // member's signature gives.
    void *dst;
    // The modulo counts pixels, not bytes, and the same modulo steps through the priority buffer.
    s32 dst_width, dst_height, dst_modulo;
    const u32 *pens;
    // Added to the pen by the raw members, which take it in the place where the others take the
    // pens pointer.
    s32 base;
    // One byte per destination pixel, laid out like dst. Members without the priority rule have no
    // parameter for it.
    u8 *pri;
    // Bit n set means that a pixel whose priority byte is n modulo 32 hides the element.
    u32 mask;
    const u16 *colour_table;
    // Its meaning depends on the kernel: a bit mask of transparent pens for pens, a colour_table
    // value for colour, and the single transparent pen for the rest. Opaque members do not receive
    // it.
    s32 value;
    // The one pen that alpha_one blends; its other visible pens are drawn solid.
    s32 alpha_pen;
};

// Expands to the twelve leading arguments common to every member and relies on a Call named c
// being in scope where it is used.
#define ARGS(P)                                                                                   \
    c.src, c.src_width, c.src_height, c.src_modulo, c.left_skip, c.top_skip, c.flip_x, c.flip_y,  \
        static_cast<P *>(c.dst), c.dst_width, c.dst_height, c.dst_modulo

// One overload per argument list; the member's own type picks it.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *), const Call &c)
{ f(ARGS(P), c.pens); }
// A lone s32 after the common arguments is the colour base of an opaque raw member, not a
// transparent value.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32), const Call &c)
{ f(ARGS(P), c.base); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, u8 *, u32), const Call &c)
{ f(ARGS(P), c.pens, c.pri, c.mask); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, u8 *, u32), const Call &c)
{ f(ARGS(P), c.base, c.pri, c.mask); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, s32), const Call &c)
{ f(ARGS(P), c.pens, c.value); }
// Both trailing arguments are s32, so the compiler cannot tell them apart: the base comes first
// and the transparent value second, and exchanging them here would still compile.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, s32), const Call &c)
{ f(ARGS(P), c.base, c.value); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, u8 *, u32, s32), const Call &c)
{ f(ARGS(P), c.pens, c.pri, c.mask, c.value); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, u8 *, u32, s32), const Call &c)
{ f(ARGS(P), c.base, c.pri, c.mask, c.value); }
// The colour and pen_table kernels share this list. Both are passed colour_table, but the model
// consults it only for colour; pen_table goes by the global draw_mode_table.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, const u16 *, s32), const Call &c)
{ f(ARGS(P), c.pens, c.colour_table, c.value); }
template <typename P>
void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, u8 *, u32, const u16 *, s32), const Call &c)
{ f(ARGS(P), c.pens, c.pri, c.mask, c.colour_table, c.value); }
// The transparent value precedes the alpha pen. As both are s32, only this order keeps them apart.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, s32, s32), const Call &c)
{ f(ARGS(P), c.pens, c.value, c.alpha_pen); }
template <typename P>
void invoke(void (*f)(GFX_BLIT_ARGS(P), const u32 *, u8 *, u32, s32, s32), const Call &c)
{ f(ARGS(P), c.pens, c.pri, c.mask, c.value, c.alpha_pen); }

// The argument lists that only the members beyond the first families have.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, const u16 *, s32), const Call &c)
{ f(ARGS(P), c.base, c.colour_table, c.value); }
template <typename P>
void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, u8 *, u32, const u16 *, s32), const Call &c)
{ f(ARGS(P), c.base, c.pri, c.mask, c.colour_table, c.value); }
// Three s32 in a row: base, transparent value, alpha pen. The type check cannot catch a wrong
// order, which would show up only as mismatched pixels.
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, s32, s32), const Call &c)
{ f(ARGS(P), c.base, c.value, c.alpha_pen); }
template <typename P> void invoke(void (*f)(GFX_BLIT_ARGS(P), s32, u8 *, u32, s32, s32), const Call &c)
{ f(ARGS(P), c.base, c.pri, c.mask, c.value, c.alpha_pen); }

// Pairs a member's name with a call of one uniform type, so members with different pixel types and
// argument lists can sit in one array and be run by index.
struct Member {
    const char *name;
    // A plain function pointer is enough because the lambdas that fill it capture nothing.
    void (*call)(const Call &);
};

// Writing the name once yields both the string that parse reads and the function that is called,
// so the two cannot drift apart. The type of the function picks the invoke overload; a signature
// with no matching overload fails to compile.
#define MEMBER(name) Member{#name, [](const Call &c) { invoke(name, c); }}

// Every member of the three families, as the drawing rules name them.
const Member members[] = {
    // 8-bit
    MEMBER(gfx_blit8_swap_pri_opaque),
    MEMBER(gfx_blit8_swap_opaque),
    MEMBER(gfx_blit8_pri_opaque),
    MEMBER(gfx_blit8_plain_opaque),
    MEMBER(gfx_blit8_swap_pri_opaque_p4),
    MEMBER(gfx_blit8_swap_opaque_p4),
    MEMBER(gfx_blit8_pri_opaque_p4),
    MEMBER(gfx_blit8_plain_opaque_p4),
    MEMBER(gfx_blit8_swap_pri_opaque_raw),
    MEMBER(gfx_blit8_swap_opaque_raw),
    MEMBER(gfx_blit8_pri_opaque_raw),
    MEMBER(gfx_blit8_plain_opaque_raw),
    MEMBER(gfx_blit8_swap_pri_opaque_raw_p4),
    MEMBER(gfx_blit8_swap_opaque_raw_p4),
    MEMBER(gfx_blit8_pri_opaque_raw_p4),
    MEMBER(gfx_blit8_plain_opaque_raw_p4),
    MEMBER(gfx_blit8_swap_pri_pen),
    MEMBER(gfx_blit8_swap_pen),
    MEMBER(gfx_blit8_pri_pen),
    MEMBER(gfx_blit8_plain_pen),
    MEMBER(gfx_blit8_swap_pri_pen_p4),
    MEMBER(gfx_blit8_swap_pen_p4),
    MEMBER(gfx_blit8_pri_pen_p4),
    MEMBER(gfx_blit8_plain_pen_p4),
    MEMBER(gfx_blit8_swap_pri_pen_raw),
    MEMBER(gfx_blit8_swap_pen_raw),
    MEMBER(gfx_blit8_pri_pen_raw),
    MEMBER(gfx_blit8_plain_pen_raw),
    MEMBER(gfx_blit8_swap_pri_pen_raw_p4),
    MEMBER(gfx_blit8_swap_pen_raw_p4),
    MEMBER(gfx_blit8_pri_pen_raw_p4),
    MEMBER(gfx_blit8_plain_pen_raw_p4),
    MEMBER(gfx_blit8_swap_pri_pens),
    MEMBER(gfx_blit8_swap_pens),
    MEMBER(gfx_blit8_pri_pens),
    MEMBER(gfx_blit8_plain_pens),
    MEMBER(gfx_blit8_swap_pri_pens_raw),
    MEMBER(gfx_blit8_swap_pens_raw),
    MEMBER(gfx_blit8_pri_pens_raw),
    MEMBER(gfx_blit8_plain_pens_raw),
    MEMBER(gfx_blit8_swap_pri_colour),
    MEMBER(gfx_blit8_swap_colour),
    MEMBER(gfx_blit8_pri_colour),
    MEMBER(gfx_blit8_plain_colour),
    MEMBER(gfx_blit8_swap_pri_colour_p4),
    MEMBER(gfx_blit8_swap_colour_p4),
    MEMBER(gfx_blit8_pri_colour_p4),
    MEMBER(gfx_blit8_plain_colour_p4),
    MEMBER(gfx_blit8_swap_pri_pen_table),
    MEMBER(gfx_blit8_swap_pen_table),
    MEMBER(gfx_blit8_pri_pen_table),
    MEMBER(gfx_blit8_plain_pen_table),
    MEMBER(gfx_blit8_swap_pri_pen_table_raw),
    MEMBER(gfx_blit8_swap_pen_table_raw),
    MEMBER(gfx_blit8_pri_pen_table_raw),
    MEMBER(gfx_blit8_plain_pen_table_raw),
    MEMBER(gfx_blit8_swap_pri_blend_raw),
    MEMBER(gfx_blit8_swap_blend_raw),
    MEMBER(gfx_blit8_pri_blend_raw),
    MEMBER(gfx_blit8_plain_blend_raw),
    // 16-bit
    MEMBER(gfx_blit16_swap_pri_opaque),
    MEMBER(gfx_blit16_swap_opaque),
    MEMBER(gfx_blit16_pri_opaque),
    MEMBER(gfx_blit16_plain_opaque),
    MEMBER(gfx_blit16_swap_pri_opaque_p4),
    MEMBER(gfx_blit16_swap_opaque_p4),
    MEMBER(gfx_blit16_pri_opaque_p4),
    MEMBER(gfx_blit16_plain_opaque_p4),
    MEMBER(gfx_blit16_swap_pri_opaque_raw),
    MEMBER(gfx_blit16_swap_opaque_raw),
    MEMBER(gfx_blit16_pri_opaque_raw),
    MEMBER(gfx_blit16_plain_opaque_raw),
    MEMBER(gfx_blit16_swap_pri_opaque_raw_p4),
    MEMBER(gfx_blit16_swap_opaque_raw_p4),
    MEMBER(gfx_blit16_pri_opaque_raw_p4),
    MEMBER(gfx_blit16_plain_opaque_raw_p4),
    MEMBER(gfx_blit16_swap_pri_pen),
    MEMBER(gfx_blit16_swap_pen),
    MEMBER(gfx_blit16_pri_pen),
    MEMBER(gfx_blit16_plain_pen),
    MEMBER(gfx_blit16_swap_pri_pen_p4),
    MEMBER(gfx_blit16_swap_pen_p4),
    MEMBER(gfx_blit16_pri_pen_p4),
    MEMBER(gfx_blit16_plain_pen_p4),
    MEMBER(gfx_blit16_swap_pri_pen_raw),
    MEMBER(gfx_blit16_swap_pen_raw),
    MEMBER(gfx_blit16_pri_pen_raw),
    MEMBER(gfx_blit16_plain_pen_raw),
    MEMBER(gfx_blit16_swap_pri_pen_raw_p4),
    MEMBER(gfx_blit16_swap_pen_raw_p4),
    MEMBER(gfx_blit16_pri_pen_raw_p4),
    MEMBER(gfx_blit16_plain_pen_raw_p4),
    MEMBER(gfx_blit16_swap_pri_pens),
    MEMBER(gfx_blit16_swap_pens),
    MEMBER(gfx_blit16_pri_pens),
    MEMBER(gfx_blit16_plain_pens),
    MEMBER(gfx_blit16_swap_pri_pens_raw),
    MEMBER(gfx_blit16_swap_pens_raw),
    MEMBER(gfx_blit16_pri_pens_raw),
    MEMBER(gfx_blit16_plain_pens_raw),
    MEMBER(gfx_blit16_swap_pri_colour),
    MEMBER(gfx_blit16_swap_colour),
    MEMBER(gfx_blit16_pri_colour),
    MEMBER(gfx_blit16_plain_colour),
    MEMBER(gfx_blit16_swap_pri_colour_p4),
    MEMBER(gfx_blit16_swap_colour_p4),
    MEMBER(gfx_blit16_pri_colour_p4),
    MEMBER(gfx_blit16_plain_colour_p4),
    MEMBER(gfx_blit16_swap_pri_pen_table),
    MEMBER(gfx_blit16_swap_pen_table),
    MEMBER(gfx_blit16_pri_pen_table),
    MEMBER(gfx_blit16_plain_pen_table),
    MEMBER(gfx_blit16_swap_pri_pen_table_raw),
    MEMBER(gfx_blit16_swap_pen_table_raw),
    MEMBER(gfx_blit16_pri_pen_table_raw),
    MEMBER(gfx_blit16_plain_pen_table_raw),
    MEMBER(gfx_blit16_swap_pri_blend_raw),
    MEMBER(gfx_blit16_swap_blend_raw),
    MEMBER(gfx_blit16_pri_blend_raw),
    MEMBER(gfx_blit16_plain_blend_raw),
    MEMBER(gfx_blit16_swap_pri_alpha_one),
    MEMBER(gfx_blit16_swap_alpha_one),
    MEMBER(gfx_blit16_pri_alpha_one),
    MEMBER(gfx_blit16_plain_alpha_one),
    MEMBER(gfx_blit16_swap_pri_alpha),
    MEMBER(gfx_blit16_swap_alpha),
    MEMBER(gfx_blit16_pri_alpha),
    MEMBER(gfx_blit16_plain_alpha),
    // 32-bit
    MEMBER(gfx_blit32_swap_pri_opaque),
    MEMBER(gfx_blit32_swap_opaque),
    MEMBER(gfx_blit32_swap_pri_opaque_p4),
    MEMBER(gfx_blit32_swap_opaque_p4),
    MEMBER(gfx_blit32_swap_pri_opaque_raw),
    MEMBER(gfx_blit32_swap_opaque_raw),
    MEMBER(gfx_blit32_swap_pri_opaque_raw_p4),
    MEMBER(gfx_blit32_swap_opaque_raw_p4),
    MEMBER(gfx_blit32_swap_pri_pen),
    MEMBER(gfx_blit32_swap_pen),
    MEMBER(gfx_blit32_swap_pri_pen_p4),
    MEMBER(gfx_blit32_swap_pri_pen_raw),
    MEMBER(gfx_blit32_swap_pen_raw),
    MEMBER(gfx_blit32_swap_pri_pen_raw_p4),
    MEMBER(gfx_blit32_swap_pri_pens),
    MEMBER(gfx_blit32_swap_pens),
    MEMBER(gfx_blit32_swap_pri_pens_raw),
    MEMBER(gfx_blit32_swap_pens_raw),
    MEMBER(gfx_blit32_swap_pri_colour_p4),
    MEMBER(gfx_blit32_swap_pri_blend_raw),
    MEMBER(gfx_blit32_swap_blend_raw),
    MEMBER(gfx_blit32_swap_pri_alpha_one),
    MEMBER(gfx_blit32_swap_alpha_one),
    MEMBER(gfx_blit32_swap_pri_alpha),
    MEMBER(gfx_blit32_swap_alpha),
};

// What a member's name says it does.
struct MemberTraits {
    // Stays 0 if nothing sets it, which the tests' depth switch reports as a failure instead of
    // running some default width.
    int depth = 0;          // 8, 16 or 32
    bool swap = false;      // exchanged-axes walk
    bool pri = false;       // priority rule
    std::string kernel;     // opaque, pen, pens, colour, pen_table, blend, alpha_one, alpha
    bool raw = false;       // colour base + pen instead of pen entries
    bool packed = false;    // two pens per byte
};

// Peels the name from both ends: depth and group from the front, then the suffixes from the back,
// and what is left is the kernel. For example gfx_blit16_swap_pri_pen_raw_p4 gives depth 16, swap
// and pri set, packed set by _p4, raw set by _raw, and the kernel pen.
MemberTraits parse(const std::string &name)
{
    MemberTraits s;
    std::string rest = name.substr(std::strlen("gfx_blit"));
    // The first underscore after the prefix ends the depth digits, so 8, 16 and 32 are read
    // without assuming how many digits there are.
    const size_t bar = rest.find('_');
    s.depth = std::stoi(rest.substr(0, bar));
    rest = rest.substr(bar + 1);
    // Removes the prefix only when rest begins with it, and reports whether it did. Searching
    // backwards from position 0 can match nowhere but at the start.
    auto take = [&](const char *prefix) {
        if (rest.rfind(prefix, 0) != 0)
            return false;
        rest = rest.substr(std::strlen(prefix));
        return true;
    };
    // The longer prefix has to be tried first: with swap_ in front, swap_pri_pen would lose only
    // swap_ and leave the kernel as pri_pen, which the model does not know.
    if (take("swap_pri_")) s.swap = s.pri = true;
    else if (take("swap_")) s.swap = true;
    else if (take("pri_")) s.pri = true;
    else take("plain_");
    // The _p4 suffix stands last, after any _raw, so it has to come off before _raw can be found
    // at the end. The size test also keeps the unsigned subtraction from wrapping on a short name.
    if (rest.size() > 3 && rest.compare(rest.size() - 3, 3, "_p4") == 0) {
        s.packed = true;
        rest.resize(rest.size() - 3);
    }
    if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, "_raw") == 0) {
        s.raw = true;
        rest.resize(rest.size() - 4);
    }
    s.kernel = rest;
    return s;
}

// The per-pixel model. Returns the pixel's new value and priority; d and p unchanged when the
// pixel is transparent.
struct Model {
    // Decides which rule applies. It comes from the name or from a table of copies, not from
    // anything the member itself reports.
    MemberTraits s;
    // Points at the caller's Call, which must outlive the model; check_member keeps both in the
    // same loop pass.
    const Call *c;
    // Levels run from 0 to 256, where 256 stands for the full value. The members see the same
    // levels as the rows alpha_source_row and alpha_dest_row.
    int src_level, dst_level;   // the alpha rows in use

    // Colours are computed in 32 bits and cut to the pixel's width at the end, as storing them in
    // the destination would do.
    u32 width_mask() const { return s.depth == 8 ? 0xffu : s.depth == 16 ? 0xffffu : 0xffffffffu; }
    u32 colour(u32 n) const
    {
        // The sum wraps as unsigned and is then cut. At 16 bits, base 0xfff0 with pen 0x20 gives
        // 0x10010 and so 0x0010; base -5 with pen 7 gives 2.
        return (s.raw ? (u32)c->base + n : c->pens[n]) & width_mask();
    }
    // Scales each of the three colour fields on its own and rounds down, so no fraction passes
    // between fields. With 5-bit fields and level 128, a field of 31 becomes 3968 >> 8, which is
    // 15. The two scaled colours are then added as whole numbers without clamping: levels that sum
    // to more than 256 can carry into the next field, and a member has to carry in the same way to
    // match.
    u32 blend(u32 sc, u32 d) const
    {
        // A 16-bit pixel is handled as three 5-bit fields, so its bit 15 takes no part; at 32 bits
        // the fields are 8 bits wide and bits 24-31 drop out.
        const int bits = s.depth == 16 ? 5 : 8, field = (1 << bits) - 1;
        u32 a = 0, b = 0;
        for (int k = 0; k < 3; k++) {
            a += (u32)((src_level * (int)((sc >> (bits * k)) & field)) >> 8) << (bits * k);
            b += (u32)((dst_level * (int)((d >> (bits * k)) & field)) >> 8) << (bits * k);
        }
        return (a + b) & width_mask();
    }
    // false: transparent
    bool pixel(u32 n, u32 d, u32 *out) const
    {
        // The order of the tests matters: opaque, pens and colour have their own idea of
        // transparency and must return before the common transparent pen test below them.
        const std::string &k = s.kernel;
        if (k == "opaque") { *out = colour(n); return true; }
        if (k == "pens") {
            // The mask has 32 bits, so pens repeat modulo 32: pen 33 is governed by bit 1, just
            // like pen 1.
            if (((u32)c->value >> (n % 32)) & 1) return false;
            *out = colour(n);
            return true;
        }
        if (k == "colour") {
            // Compared as signed 64-bit numbers, so a table entry of 0xffff does not equal a value
            // of -1, and a value of 0x10000 matches no 16-bit entry at all.
            if ((s64)c->colour_table[n] == (s64)c->value) return false;
            *out = colour(n);
            return true;
        }
        // Widening both sides makes a value such as -1 or 256 match no pen; comparing only the low
        // bytes would wrongly hide pen 255 or pen 0.
        if ((s64)n == (s64)c->value) return false;     // every other kernel: the transparent pen
        if (k == "pen") { *out = colour(n); return true; }
        // This blend is a bitwise OR of the colour into the destination and uses no alpha levels.
        if (k == "blend") { *out = d | colour(n); return true; }
        if (k == "alpha") { *out = blend(colour(n), d); return true; }
        // Only the alpha pen is mixed with the destination. If it equals the transparent value it
        // has already been rejected above, so transparency wins.
        if (k == "alpha_one") {
            *out = (s64)n == (s64)c->alpha_pen ? blend(colour(n), d) : colour(n);
            return true;
        }
        if (k == "pen_table") {
            // Mode 1 draws the colour, mode 2 darkens what is already there through the shadow
            // table, and other modes leave the pixel alone.
            const u8 m = draw_mode_table[n];
            if (m == 1) { *out = colour(n); return true; }
            // Counts as drawn even when a wide pixel keeps its value, so with the priority rule
            // the priority byte is still set to 31.
            if (m == 2) {
                // The shadow table holds 65536 entries: a wider pixel keeps its value.
                *out = d < 65536 ? shadow_table[d] & width_mask() : d;
                return true;
            }
            return false;
        }
        // A kernel the model does not know has to fail the test; treated silently as transparent,
        // it could agree with a member that draws nothing.
        ADD_FAILURE() << "unknown kernel " << k;
        return false;
    }
    // Maps a destination pixel straight to the stored pen. Without exchange, x runs along columns;
    // with it, x runs along stored rows and y along columns. Flips count back from the far edge
    // with the skip taken first: width 8, left_skip 2 and flip_x send x 0 to column 5 and x 1 to
    // column 4.
    u32 source_pen(int x, int y) const
    {
        int row, col;
        if (!s.swap) {
            col = c->flip_x ? c->src_width - 1 - c->left_skip - x : c->left_skip + x;
            row = c->flip_y ? c->src_height - 1 - c->top_skip - y : c->top_skip + y;
        } else {
            // The flips and skips belong to destination axes, so flip_x and left_skip act on rows
            // here and are measured against src_height.
            row = c->flip_x ? c->src_height - 1 - c->left_skip - x : c->left_skip + x;
            col = c->flip_y ? c->src_width - 1 - c->top_skip - y : c->top_skip + y;
        }
        const u8 *r = c->src + (ptrdiff_t)row * c->src_modulo;
        // The even column is the low nibble and the odd one the high nibble: byte 0xA3 holds pen 3
        // and then pen 10.
        return s.packed ? (r[col / 2] >> (col % 2 ? 4 : 0)) & 15 : r[col];
    }
};

// Built once from a fixed seed and kept for the life of the program, so the pointer put in
// shadow_table stays valid between elements and tests. Its 65536 entries give every 16-bit pixel
// an entry of its own.
std::vector<u16> &shadows()
{
    static std::vector<u16> table = [] {
        std::mt19937 rng(7);
        std::vector<u16> t(65536);
        for (auto &e : t) e = (u16)rng();
        return t;
    }();
    return table;
}

// Runs one member over 160 random elements: four flip pairs, four source alignments and ten
// repetitions of each. Every pass builds the element, lets the model draw on copies of the
// buffers, calls the member on the originals and compares. P must match the member's depth because
// invoke casts dst to the member's own pixel type.
template <typename P>
void check_member(const Member &m, const MemberTraits &s, std::mt19937 &rng)
{
    // Both bounds are inclusive.
    auto pick = [&](int lo, int hi) { return (int)std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The list holds s64 so that negative numbers and values above 0x7fffffff can stand side by
    // side; the chosen one is then converted to s32 with its low 32 bits kept.
    auto one_of = [&](std::initializer_list<s64> v) { return (s32)*(v.begin() + pick(0, (int)v.size() - 1)); };
    // True for the kernels where value is one transparent pen: pen, pen_table, blend, alpha_one
    // and alpha.
    const bool single_pen = s.kernel != "opaque" && s.kernel != "pens" && s.kernel != "colour";
    const int max_pen = s.packed ? 15 : 255;

    for (int flips = 0; flips < 4; flips++)
        for (int align = 0; align < 4; align++)
            for (int rep = 0; rep < 10; rep++) {
                // Zeroed, so value remains 0 for an opaque kernel, which has no transparent value
                // to pick.
                Call c{};
                c.flip_x = flips & 1;
                c.flip_y = flips >> 1;
                // The run (a line, or a column of an exchanged-axes source) and the run count.
                const int run = rep < 8 ? pick(1, 9) : pick(10, 20);
                // The run is the direction that follows consecutive source bytes. With exchanged
                // axes that is a destination column, which is why the two lengths trade places
                // below.
                const int runs = pick(1, 4);
                c.dst_width = s.swap ? runs : run;
                c.dst_height = s.swap ? run : runs;
                c.left_skip = pick(0, 3);
                c.top_skip = pick(0, 3);
                // The extent is the skipped part, the drawn part and up to three more, so clipping
                // occurs at either end and every pixel drawn still lies inside the source, flipped
                // or not.
                const int x_extent = c.left_skip + c.dst_width + pick(0, 3);
                const int y_extent = c.top_skip + c.dst_height + pick(0, 3);
                // Stored columns follow y when the axes are exchanged, so the extents cross over
                // here to agree with source_pen.
                c.src_width = s.swap ? y_extent : x_extent;      // stored columns
                c.src_height = s.swap ? x_extent : y_extent;     // stored rows
                // An odd packed width needs one more half-used byte: five pens take three bytes.
                const int row_bytes = s.packed ? (c.src_width + 1) / 2 : c.src_width;
                c.src_modulo = row_bytes + pick(0, 3);
                // The last row gets no padding, so the block ends right after the last byte that
                // belongs to the element. With 3 rows, a modulo of 7 and 5 bytes per row that is 2
                // * 7 + 5 = 19 bytes.
                const size_t src_bytes = (size_t)(c.src_height - 1) * c.src_modulo + row_bytes;

                // Transparent value and the source alphabet around it.
                if (s.kernel == "pens")
                    c.value = one_of({0, -1, 9, 0x80000001, (s64)(u32)rng(), (s64)(u32)rng()});
                else if (s.kernel == "colour")
                    c.value = one_of({0, 1, 2, 0xffff, 0x10000, -1});
                else if (single_pen)
                    c.value = rep == 9 ? one_of({-1, 256, 0x1ff, -256}) : pick(0, max_pen);
                // Roughly one time in four or more the alpha pen is the transparent pen too, which
                // exercises the order of those two tests.
                c.alpha_pen = pick(0, 3) == 0 ? c.value : pick(0, max_pen);
                // The pen to repeat often in the source. The unsigned comparison sends negative
                // values and those above the largest pen to the largest pen, so -1 gives 255, or
                // 15 when packed.
                const u32 common = (u32)c.value <= (u32)max_pen ? (u32)c.value : (u32)max_pen;

                // Allocated to the exact size plus the offset. The block from new starts aligned,
                // so adding align makes the source address equal to align modulo 4.
                std::unique_ptr<u8[]> src_block(new u8[src_bytes + align]);
                u8 *src = src_block.get() + align;
                for (size_t i = 0; i < src_bytes; i++) {
                    // Half of the pens are the common one, which makes whole runs and words of
                    // transparent pens likely; one in six is the alpha pen and the others are
                    // random.
                    auto pen = [&] {
                        const int r = pick(0, 5);
                        return r < 3 ? common : r == 3 ? (u32)c.alpha_pen & max_pen : (u32)pick(0, max_pen);
                    };
                    src[i] = s.packed ? (u8)(pen() | pen() << 4) : (u8)pen();
                }
                // The unsigned test takes in negative values as well as those from 256 on, so it
                // selects the values that no stored byte can equal.
                if (single_pen && !s.packed && (u32)c.value > 255) {
                    // Whole aligned words that look like the value copied into four bytes.
                    const u32 spread = (u32)c.value * 0x01010101u;
                    // For value 0x1ff the multiplied word is 0x010100ff while the low byte copied
                    // four times is 0xffffffff. A member that compares words against either one
                    // must not skip those pens, since 0x1ff is no pen.
                    const u32 low = ((u32)c.value & 0xff) * 0x01010101u;
                    for (size_t i = 0; i < src_bytes; i++) {
                        const uintptr_t at = (uintptr_t)(src + i);
                        // Chosen by the address of the aligned word, so all four bytes of a word
                        // share one pattern: a third get the product, a third the repeated low
                        // byte, and the rest keep their random pens. The shift below stores the
                        // lowest byte at the lowest address, as a little-endian load expects.
                        const u32 word = (at / 4) % 3 == 0 ? spread : (at / 4) % 3 == 1 ? low : 0;
                        // A pattern that comes out as 0, such as the low byte of 256, also leaves
                        // the random pens in place.
                        if (word)
                            src[i] = (u8)(word >> (8 * (at & 3)));
                    }
                }
                c.src = src;

                // One entry for each possible byte and a full 32 random bits in each, so narrower
                // members are also checked for cutting the colour to their width.
                std::vector<u32> pens(256);
                for (auto &e : pens) e = (u32)rng();
                c.pens = pens.data();
                // The bases are chosen so that adding a pen crosses 8 and 16 bits, starts beyond
                // 16 bits, or starts below zero.
                c.base = one_of({0, 0x1f0, 0xfff0, 1 << 16, -5, (s64)(s32)rng()});
                std::vector<u16> ctab(256);
                // Drawn from nearly the same small set as value, so matches are frequent; values
                // -1 and 0x10000 are left with no match on purpose.
                for (auto &e : ctab) e = (u16)one_of({0, 1, 2, 0xffff});
                c.colour_table = ctab.data();
                c.mask = (u32)one_of({0, 0x80000000, 1, 0xffffffff, (s64)(u32)rng(), (s64)(u32)rng()});
                // Covers modes 0 to 3, so both drawing modes and two transparent ones turn up.
                for (auto &e : draw_mode_table) e = (u8)pick(0, 3);
                shadow_table = shadows().data();
                // Picked independently, so their sum may be below or above 256.
                const int src_level = pick(0, 256), dst_level = pick(0, 256);
                // The members take their levels from these globals, not from arguments, so both
                // rows must be set before the call. alpha_table must have been filled by
                // alpha_tables_init by then.
                alpha_source_row = alpha_table[src_level];
                alpha_dest_row = alpha_table[dst_level];

                // Destination and priority buffers with a margin on every side.
                const int margin = 2;
                // Counted in pixels: the drawn width, both side margins and up to three unused
                // columns.
                c.dst_modulo = c.dst_width + 2 * margin + pick(0, 3);
                const int rows = c.dst_height + 2 * margin;
                std::vector<P> dst((size_t)rows * c.dst_modulo);
                std::vector<u8> pri(dst.size());
                // Half of the pixels are kept below 65536; otherwise a random 32-bit pixel would
                // hardly ever reach the shadow table.
                for (auto &e : dst) e = (P)(pick(0, 1) ? rng() : rng() & 0xffff);   // shadows of 32-bit pixels
                // 31 and 63 select the same mask bit, which shows up a member that fails to reduce
                // the priority byte modulo 32.
                for (auto &e : pri) e = (u8)one_of({0, 5, 31, 63, (s64)(u8)rng(), (s64)(u8)rng()});
                // Index of the first drawn pixel, two rows down and two columns in; it applies to
                // both buffers because they share one layout.
                const size_t origin = (size_t)margin * c.dst_modulo + margin;
                c.dst = dst.data() + origin;
                c.pri = pri.data() + origin;

                // The copies are taken before anything is drawn, so model and member start from
                // identical pixels and priorities.
                std::vector<P> want_dst = dst;
                std::vector<u8> want_pri = pri;
                Model model{s, &c, src_level, dst_level};
                for (int y = 0; y < c.dst_height; y++)
                    for (int x = 0; x < c.dst_width; x++) {
                        const size_t i = origin + (size_t)y * c.dst_modulo + x;
                        u32 out;
                        // A transparent pixel touches neither buffer, so its priority byte keeps
                        // its old value too.
                        if (!model.pixel(model.source_pen(x, y), want_dst[i], &out))
                            continue;
                        // The mask decides only about the colour. With mask 0x80000000 and a
                        // priority byte of 63, bit 31 is tested, the destination stays as it was,
                        // and the byte still becomes 31.
                        if (s.pri) {
                            if (!((c.mask >> (want_pri[i] % 32)) & 1))
                                want_dst[i] = (P)out;
                            want_pri[i] = 31;
                        } else {
                            want_dst[i] = (P)out;
                        }
                    }

                m.call(c);
                // Compares the full buffers, so a write into a margin or beyond the clipped width
                // fails just like a wrong colour.
                const bool same = dst == want_dst && pri == want_pri;
                EXPECT_TRUE(same) << m.name << " flip_x " << c.flip_x << " flip_y " << c.flip_y
                                  << " align " << align << " size " << c.dst_width << "x"
                                  << c.dst_height << " skips " << c.left_skip << "," << c.top_skip
                                  << " source " << c.src_width << "x" << c.src_height
                                  << " value " << c.value;
                // Stops this member at its first mismatch, so one faulty run does not produce a
                // long list of repeated reports.
                if (!same)
                    return;
            }
}

// The parameter is an index into members, so each member is a test of its own and can be run and
// reported by name.
class BlitEquivalence : public ::testing::TestWithParam<size_t> {};

TEST_P(BlitEquivalence, MatchesPerPixelModel)
{
    // The comma expression runs the initialiser the first time this test body is entered in a
    // process and not again for later parameters. The tables must exist before check_member takes
    // rows from them.
    static const bool tables = (alpha_tables_init(), true);
    (void)tables;
    const Member &m = members[GetParam()];
    const MemberTraits s = parse(m.name);
    // Seeding from the name gives each member its own sequence, which does not depend on which
    // other tests ran before it.
    std::mt19937 rng((u32)std::hash<std::string>{}(m.name));
    switch (s.depth) {
    case 8: check_member<u8>(m, s, rng); break;
    case 16: check_member<u16>(m, s, rng); break;
    case 32: check_member<u32>(m, s, rng); break;
    default: FAIL() << m.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, BlitEquivalence,
                         ::testing::Range<size_t>(0, sizeof members / sizeof members[0]),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             // The member's name becomes the test's suffix; that works because the
                             // names are unique and hold nothing but letters, digits and
                             // underscores.
                             return std::string(members[info.param].name);
                         });

// The equivalence tests above walk every member that the naming rule of the 8- and 16-bit
// families gives, each once: four groups times every kernel (the alpha kernels from 16 bits
// on), and the packed form of each kernel whose runs read nibbles. A member missing from the
// family cannot be listed (the list would not compile), so this also holds the family to the
// rule.
TEST(BlitFamily, HasEveryMemberOnce)
{
    // Collects the names once, so the lookups below answer presence while the insertions catch
    // repeated entries.
    std::set<std::string> names;
    for (const Member &m : members)
        EXPECT_TRUE(names.insert(m.name).second) << m.name << " is listed twice";
    const char *groups[] = {"swap_pri", "swap", "pri", "plain"};
    const char *kernels[] = {"opaque", "opaque_raw", "pen", "pen_raw", "pens", "pens_raw", "colour",
                             "pen_table", "pen_table_raw", "blend_raw", "alpha_one", "alpha"};
    for (int depth : {8, 16}) {
        for (const char *group : groups) {
            for (const std::string kernel : kernels) {
                // Alpha mixing needs colour fields in the pixel, so no 8-bit names are expected
                // for alpha_one and alpha.
                if (depth == 8 && kernel.rfind("alpha", 0) == 0)
                    continue;
                const std::string name = "gfx_blit" + std::to_string(depth) + "_" + group + "_" + kernel;
                EXPECT_EQ(names.count(name), 1u) << name;
                // These five kernels have a packed form. Per group that makes 10 + 5 names at 8
                // bits and 12 + 5 at 16 bits, or 60 and 68 over the four groups. The 32-bit names
                // are checked only for repeats.
                if (kernel == "opaque" || kernel == "opaque_raw" || kernel == "pen" || kernel == "pen_raw" ||
                    kernel == "colour") {
                    EXPECT_EQ(names.count(name + "_p4"), 1u) << name << "_p4";
                }
            }
        }
    }
}

// A transparent value outside 0-255 matches no pen: an aligned word whose bytes all hold the
// value's low byte, or that equals the value copied into four bytes by multiplication, is drawn
// like any other four pens.
TEST(BlitFamily, OutOfRangeTransparentValueMatchesNoPen)
{
    alpha_tables_init();
    u32 pens[256];
    for (u32 i = 0; i < 256; i++) pens[i] = 0x100 + i;
    for (s32 value : {-1, 0x1ff, -257, 256}) {
        // Aligned to 4 so that the two patterns fill exactly one aligned word each, which is what
        // a member reading whole words would load.
        alignas(4) u8 src[8];
        const u32 spread = (u32)value * 0x01010101u;
        // First word: the value's low byte four times, for example four bytes of 0xff for -1,
        // 0x1ff and -257.
        std::memset(src, value & 0xff, 4);
        std::memcpy(src + 4, &spread, 4);
        u8 d8[8] = {};
        gfx_blit8_plain_pen(src, 8, 1, 8, 0, 0, 0, 0, d8, 8, 1, 8, pens, value);
        // Cut to 8 bits, entry 0x100 + n is simply n, so every source byte should come through
        // unchanged. A word skipped as transparent would leave zeros where the pens are not 0.
        for (int i = 0; i < 8; i++) EXPECT_EQ(d8[i], (u8)(0x100 + src[i])) << value;
        u16 d16[8] = {};
        // The raw form has no pen table; base 0x100 gives the same colours as the entries above,
        // now wide enough to differ from an untouched 0 even for pen 0.
        gfx_blit16_plain_pen_raw(src, 8, 1, 8, 0, 0, 0, 0, d16, 8, 1, 8, 0x100, value);
        for (int i = 0; i < 8; i++) EXPECT_EQ(d16[i], 0x100 + src[i]) << value;
        u32 d32[8] = {};
        u8 pri[8] = {};
        gfx_blit32_swap_pri_alpha(src, 1, 8, 1, 0, 0, 0, 0, d32, 1, 8, 1, pens, pri, 0, value);
        // With mask 0 nothing is hidden and every drawn pixel sets its priority byte to 31, so a
        // byte still at 0 would mean that a pen was taken for the transparent one. The blended
        // colours themselves are not checked.
        for (u8 p : pri) EXPECT_EQ(p, 31) << value;
    }
}

// The alpha pen's colour is looked up only when the element holds that pen: a colour code of
// 16 entries drawn with an alpha pen outside it reads nothing past its entries.
TEST(BlitFamily, AlphaOneReadsOnlyPensTheElementHolds)
{
    alpha_tables_init();
    const u8 src[4] = {0, 1, 2, 3};
    // Allocated with exactly 16 entries, so looking up the alpha pen 0xf0 ahead of time would read
    // outside the block, where a memory checker can notice it.
    std::unique_ptr<u32[]> pens(new u32[16]);
    for (u32 i = 0; i < 16; i++) pens[i] = 0x1000 + i;
    u16 d16[4] = {};
    // The last two arguments are the transparent pen 0 and the alpha pen 0xf0, which the source
    // does not contain.
    gfx_blit16_plain_alpha_one(src, 4, 1, 4, 0, 0, 0, 0, d16, 4, 1, 4, pens.get(), 0, 0xf0);
    // Pen 0 is transparent, so the destination's initial 0 remains and not 0x1000 from the table.
    EXPECT_EQ(d16[0], 0);
    EXPECT_EQ(d16[3], 0x1003);
    u32 d32[4] = {};
    // Exchanged axes turn the four-pen source row into a destination column, one pixel wide and
    // four high, so pen 3 ends up in d32[3].
    gfx_blit32_swap_alpha_one(src, 4, 1, 4, 0, 0, 0, 0, d32, 1, 4, 1, pens.get(), 0, 0xff);
    EXPECT_EQ(d32[3], 0x1003u);
    // And the pen that does occur is blended (identity rows: the colour, bits 24-31 cleared).
    pens[2] = 0xff123456;
    // The alpha pen is now 2, which the source holds at index 2, so the blended pixel lands in the
    // third row of the column.
    gfx_blit32_swap_alpha_one(src, 4, 1, 4, 0, 0, 0, 0, d32, 1, 4, 1, pens.get(), 0, 2);
    EXPECT_EQ(d32[2], 0x00123456u);
}

// ---------------------------------------------------------------------------------------------
// The sweep extended to the members beyond the first families: the straight 32-bit groups, the
// 15/16-bit colour_raw_p4 member and the out-of-line copies of every depth. A copy's name does
// not say what it does, so its group, kernel and packing are given beside it.

struct TraitedMember {
    // Carries the traits next to the member, so that check_member needs no name it can parse.
    Member member;
    MemberTraits traits;
};

// Derives the two group flags from the same group words the names use: a leading swap sets the
// exchange, and pri anywhere sets the priority rule. Thus swap_pri sets both and plain sets
// neither.
MemberTraits traits_of(int depth, const char *group, const char *kernel, bool raw, bool packed)
{
    MemberTraits t;
    t.depth = depth;
    t.swap = std::strncmp(group, "swap", 4) == 0;
    t.pri = std::strstr(group, "pri") != nullptr;
    t.kernel = kernel;
    t.raw = raw;
    t.packed = packed;
    return t;
}

// For members whose names follow the naming rule; the traits come from parse just as in the first
// sweep.
#define NAMED(name) TraitedMember{MEMBER(name), parse(#name)}
// The traits given here are the only statement of what the copy should draw, so a wrong entry
// shows up as a failing comparison.
#define SPARE(name, depth, group, kernel, raw, packed)                                            \
    TraitedMember{MEMBER(name), traits_of(depth, group, kernel, raw, packed)}
// The copies at one depth, numbered as at 15/16 and 32 bits (the 8-bit numbers 5, 10, 16 and
// 19 are left out there).
#define WIDE_SPARES(D)                                                                            \
    SPARE(gfx_blit##D##_spare1, D, "swap_pri", "colour", true, false),                            \
    SPARE(gfx_blit##D##_spare2, D, "swap_pri", "pen_table", true, false),                         \
    SPARE(gfx_blit##D##_spare3, D, "swap_pri", "colour", false, false),                           \
    SPARE(gfx_blit##D##_spare4, D, "swap_pri", "pen_table", false, false),                        \
    SPARE(gfx_blit##D##_spare5, D, "swap", "pen", true, true),                                    \
    SPARE(gfx_blit##D##_spare6, D, "swap", "colour", true, false),                                \
    SPARE(gfx_blit##D##_spare7, D, "swap", "colour", true, true),                                 \
    SPARE(gfx_blit##D##_spare8, D, "swap", "pen_table", true, false),                             \
    SPARE(gfx_blit##D##_spare9, D, "swap", "pen", false, true),                                   \
    SPARE(gfx_blit##D##_spare10, D, "swap", "colour", false, false),                              \
    SPARE(gfx_blit##D##_spare11, D, "swap", "colour", false, true),                               \
    SPARE(gfx_blit##D##_spare12, D, "swap", "pen_table", false, false),                           \
    SPARE(gfx_blit##D##_spare13, D, "pri", "colour", true, false),                                \
    SPARE(gfx_blit##D##_spare14, D, "pri", "pen_table", true, false),                             \
    SPARE(gfx_blit##D##_spare15, D, "pri", "colour", false, false),                               \
    SPARE(gfx_blit##D##_spare16, D, "pri", "pen_table", false, false),                            \
    SPARE(gfx_blit##D##_spare17, D, "plain", "opaque", true, false),                              \
    SPARE(gfx_blit##D##_spare18, D, "plain", "pen", true, true),                                  \
    SPARE(gfx_blit##D##_spare19, D, "plain", "colour", true, false),                              \
    SPARE(gfx_blit##D##_spare20, D, "plain", "colour", true, true),                               \
    SPARE(gfx_blit##D##_spare21, D, "plain", "pen_table", true, false),                           \
    SPARE(gfx_blit##D##_spare22, D, "plain", "opaque", false, false),                             \
    SPARE(gfx_blit##D##_spare23, D, "plain", "pen", false, true),                                 \
    SPARE(gfx_blit##D##_spare24, D, "plain", "colour", false, false),                             \
    SPARE(gfx_blit##D##_spare25, D, "plain", "colour", false, true),                              \
    SPARE(gfx_blit##D##_spare26, D, "plain", "pen_table", false, false)

// An entry added here is swept automatically, because the suite takes its range from the array's
// size. Names must stay unique, as they also name the tests.
const TraitedMember more_members[] = {
    // 32-bit, straight source, with priority
    NAMED(gfx_blit32_pri_opaque_raw),
    NAMED(gfx_blit32_pri_opaque_raw_p4),
    NAMED(gfx_blit32_pri_pen_raw),
    NAMED(gfx_blit32_pri_pen_raw_p4),
    NAMED(gfx_blit32_pri_blend_raw),
    NAMED(gfx_blit32_pri_pens_raw),
    NAMED(gfx_blit32_pri_colour_raw_p4),
    NAMED(gfx_blit32_pri_alpha_one_raw),
    NAMED(gfx_blit32_pri_alpha_raw),
    NAMED(gfx_blit32_pri_opaque),
    NAMED(gfx_blit32_pri_opaque_p4),
    NAMED(gfx_blit32_pri_pen),
    NAMED(gfx_blit32_pri_pen_p4),
    NAMED(gfx_blit32_pri_blend),
    NAMED(gfx_blit32_pri_pens),
    NAMED(gfx_blit32_pri_colour_p4),
    NAMED(gfx_blit32_pri_alpha_one),
    NAMED(gfx_blit32_pri_alpha),
    // 32-bit, straight source, without priority
    NAMED(gfx_blit32_plain_opaque_raw_p4),
    NAMED(gfx_blit32_plain_pen_raw),
    NAMED(gfx_blit32_plain_blend_raw),
    NAMED(gfx_blit32_plain_pens_raw),
    NAMED(gfx_blit32_plain_alpha_one_raw),
    NAMED(gfx_blit32_plain_alpha_raw),
    NAMED(gfx_blit32_plain_opaque_p4),
    NAMED(gfx_blit32_plain_pen),
    NAMED(gfx_blit32_plain_blend),
    NAMED(gfx_blit32_plain_pens),
    NAMED(gfx_blit32_plain_alpha_one),
    NAMED(gfx_blit32_plain_alpha),
    // 15/16-bit
    NAMED(gfx_blit16_pri_colour_raw_p4),
    // Out-of-line copies, 8-bit
    SPARE(gfx_blit8_spare1, 8, "swap_pri", "colour", true, false),
    SPARE(gfx_blit8_spare2, 8, "swap_pri", "pen_table", true, false),
    SPARE(gfx_blit8_spare3, 8, "swap_pri", "colour", false, false),
    SPARE(gfx_blit8_spare4, 8, "swap_pri", "pen_table", false, false),
    SPARE(gfx_blit8_spare5, 8, "swap", "opaque", true, false),
    SPARE(gfx_blit8_spare6, 8, "swap", "pen", true, true),
    SPARE(gfx_blit8_spare7, 8, "swap", "colour", true, false),
    SPARE(gfx_blit8_spare8, 8, "swap", "colour", true, true),
    SPARE(gfx_blit8_spare9, 8, "swap", "pen_table", true, false),
    SPARE(gfx_blit8_spare10, 8, "swap", "opaque", false, false),
    SPARE(gfx_blit8_spare11, 8, "swap", "pen", false, true),
    SPARE(gfx_blit8_spare12, 8, "swap", "colour", false, false),
    SPARE(gfx_blit8_spare13, 8, "swap", "colour", false, true),
    SPARE(gfx_blit8_spare14, 8, "swap", "pen_table", false, false),
    SPARE(gfx_blit8_spare15, 8, "pri", "colour", true, false),
    SPARE(gfx_blit8_spare16, 8, "pri", "colour", true, true),
    SPARE(gfx_blit8_spare17, 8, "pri", "pen_table", true, false),
    SPARE(gfx_blit8_spare18, 8, "pri", "colour", false, false),
    SPARE(gfx_blit8_spare19, 8, "pri", "colour", false, true),
    SPARE(gfx_blit8_spare20, 8, "pri", "pen_table", false, false),
    SPARE(gfx_blit8_spare21, 8, "plain", "opaque", true, false),
    SPARE(gfx_blit8_spare22, 8, "plain", "pen", true, true),
    SPARE(gfx_blit8_spare23, 8, "plain", "colour", true, false),
    SPARE(gfx_blit8_spare24, 8, "plain", "colour", true, true),
    SPARE(gfx_blit8_spare25, 8, "plain", "pen_table", true, false),
    SPARE(gfx_blit8_spare26, 8, "plain", "opaque", false, false),
    SPARE(gfx_blit8_spare27, 8, "plain", "pen", false, true),
    SPARE(gfx_blit8_spare28, 8, "plain", "colour", false, false),
    SPARE(gfx_blit8_spare29, 8, "plain", "colour", false, true),
    SPARE(gfx_blit8_spare30, 8, "plain", "pen_table", false, false),
    // Out-of-line copies, 15/16-bit and 32-bit
    WIDE_SPARES(16),
    WIDE_SPARES(32),
};

// A separate fixture, because its parameter indexes more_members and not members.
class BlitEquivalenceMore : public ::testing::TestWithParam<size_t> {};

TEST_P(BlitEquivalenceMore, MatchesPerPixelModel)
{
    // Has its own once-only initialisation, so this suite also works when it is run without the
    // first one.
    static const bool tables = (alpha_tables_init(), true);
    (void)tables;
    // The traits are read from the entry; calling parse on a spare name would yield a kernel the
    // model does not know.
    const TraitedMember &m = more_members[GetParam()];
    std::mt19937 rng((u32)std::hash<std::string>{}(m.member.name));
    switch (m.traits.depth) {
    case 8: check_member<u8>(m.member, m.traits, rng); break;
    case 16: check_member<u16>(m.member, m.traits, rng); break;
    case 32: check_member<u32>(m.member, m.traits, rng); break;
    default: FAIL() << m.member.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, BlitEquivalenceMore,
                         ::testing::Range<size_t>(0, sizeof more_members / sizeof more_members[0]),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return std::string(more_members[info.param].member.name);
                         });

// ---------------------------------------------------------------------------------------------
// Row movers: every mover of every width against the per-pixel rule, with positive and negative
// modulos, shifts beyond 31, tables of the caller's own and the machine's pens (whole or a slice
// of them) with fewer colours than the indices the pixels can form.

struct RowMover {
    // One row mover with the facts the per-pixel rule needs about it; kind and flip take over the
    // part that MemberTraits plays for the blitters.
    const char *name;
    int depth;
    // Selects the rule in check_mover, and also how far the random pixels are limited there.
    std::string kind;   // copy, remap, or_shift, or_shift_remap
    // A flipped mover is given the address of the last pixel in the row and reads towards lower
    // addresses, while the destination is still filled upwards.
    bool flip;
    // source, length, rows, source modulo, destination, destination modulo, pens, shift
    void (*call)(const void *, u32, u32, s32, void *, s32, const u32 *, u32);
};

// Builds the eight movers of one width. Each lambda restores the pixel type and passes on only the
// arguments its mover has, so copies ignore pens and shift and plain remaps ignore the shift.
#define MOVERS(D)                                                                                 \
    RowMover{"row_move" #D "_copy", D, "copy", false,                                             \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *, u32) {         \
                 row_move##D##_copy(static_cast<const u##D *>(s), l, r, sm, static_cast<u##D *>(d), dm); \
             }},                                                                                  \
    RowMover{"row_move" #D "_copy_flipx", D, "copy", true,                                        \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *, u32) {         \
                 row_move##D##_copy_flipx(static_cast<const u##D *>(s), l, r, sm,                 \
                                          static_cast<u##D *>(d), dm);                            \
             }},                                                                                  \
    RowMover{"row_move" #D "_remap", D, "remap", false,                                           \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *p, u32) {        \
                 row_move##D##_remap(static_cast<const u##D *>(s), l, r, sm, static_cast<u##D *>(d), dm, p); \
             }},                                                                                  \
    RowMover{"row_move" #D "_remap_flipx", D, "remap", true,                                      \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *p, u32) {        \
                 row_move##D##_remap_flipx(static_cast<const u##D *>(s), l, r, sm,                \
                                           static_cast<u##D *>(d), dm, p);                        \
             }},                                                                                  \
    RowMover{"row_move" #D "_or_shift", D, "or_shift", false,                                     \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *, u32 sh) {      \
                 row_move##D##_or_shift(static_cast<const u##D *>(s), l, r, sm,                   \
                                        static_cast<u##D *>(d), dm, sh);                          \
             }},                                                                                  \
    RowMover{"row_move" #D "_or_shift_flipx", D, "or_shift", true,                                \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *, u32 sh) {      \
                 row_move##D##_or_shift_flipx(static_cast<const u##D *>(s), l, r, sm,             \
                                              static_cast<u##D *>(d), dm, sh);                    \
             }},                                                                                  \
    RowMover{"row_move" #D "_or_shift_remap", D, "or_shift_remap", false,                         \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *p, u32 sh) {     \
                 row_move##D##_or_shift_remap(static_cast<const u##D *>(s), l, r, sm,             \
                                              static_cast<u##D *>(d), dm, p, sh);                 \
             }},                                                                                  \
    RowMover{"row_move" #D "_or_shift_remap_flipx", D, "or_shift_remap", true,                    \
             [](const void *s, u32 l, u32 r, s32 sm, void *d, s32 dm, const u32 *p, u32 sh) {     \
                 row_move##D##_or_shift_remap_flipx(static_cast<const u##D *>(s), l, r, sm,       \
                                                    static_cast<u##D *>(d), dm, p, sh);           \
             }}

// Three widths of eight movers each, 24 in all.
const RowMover movers[] = {MOVERS(8), MOVERS(16), MOVERS(32)};

// Tries one mover on 300 random blocks. For each it settles whose pens are used and how far they
// reach, works out the expected destination pixel by pixel, then calls the mover and compares
// whole buffers. The global Machine points at locals while it runs and must be reset before
// returning.
template <typename P>
void check_mover(const RowMover &m, std::mt19937 &rng)
{
    auto pick = [&](int lo, int hi) { return (int)std::uniform_int_distribution<int>(lo, hi)(rng); };
    // 131072 entries, enough for the largest index that the masks and shifts below can form with a
    // table of the caller's own.
    std::vector<u32> pens(1 << 17);
    for (auto &e : pens) e = (u32)rng();
    MachineConfig config{};
    MachineInstance machine{};
    machine.config = &config;
    Machine = &machine;
    for (int rep = 0; rep < 300; rep++) {
        // Includes length 0 and, with the next line, zero rows, neither of which may change the
        // destination.
        const u32 length = (u32)(rep < 250 ? pick(0, 20) : pick(21, 40));
        const u32 rows = (u32)pick(0, 3);
        // A modulo is never smaller than the length, so the rows of a block do not overlap.
        const int smod_size = (int)length + pick(0, 3), dmod_size = (int)length + pick(0, 3);
        // A negative modulo walks the rows upwards in memory; source and destination choose their
        // sign independently.
        const s32 smod = pick(0, 1) ? smod_size : -smod_size;
        const s32 dmod = pick(0, 3) ? dmod_size : -dmod_size;
        // The machine's pens are bounded by its colour count; a table of the caller's covers
        // every index its pixels form (shifts up to 9, or 32 and more acting as up to 9).
        const bool machine_pens = pick(0, 1);
        // With an own table the shift is 0-9 or 32-41, which acts as 0-9 again, so the indices
        // stay inside the table. The machine's pens are bounded anyway, so any shift up to 40 will
        // do.
        const u32 shift = machine_pens ? (u32)pick(0, 40) : (u32)(pick(0, 9) + 32 * pick(0, 1));
        // The random count stays well below the 131072 entries present, so an index allowed by the
        // bound always has an entry behind it.
        config.total_colors = pick(0, 1) ? (u32)pens.size() : (u32)pick(0, 70000);
        // Null for an own table, so the table passed does not belong to the machine and its colour
        // count must not limit the lookup.
        machine.pens = machine_pens ? pens.data() : nullptr;
        // A slice starts part of the way into the machine's pens, as a colour bank would. It may
        // start right at the end, which leaves no entry to look up.
        const u32 slice = machine_pens && pick(0, 1) ? (u32)pick(0, (int)config.total_colors) : 0;
        // Entries left from the slice's start: 4096 colours and a slice from 4080 leave 16. For an
        // own table the bound is 2 to the power 32, which every 32-bit index is below.
        const u64 bound = machine_pens ? config.total_colors - slice : u64(1) << 32;
        const u32 *table = pens.data() + slice;
        const int margin = 3;
        // Number of row steps from the first row to the last; zero rows give 0, where a plain rows
        // - 1 would wrap.
        const int span = (int)(rows ? rows - 1 : 0);
        std::vector<P> src((size_t)(2 * margin + (span + 1) * smod_size + length));
        std::vector<P> dst((size_t)(2 * margin + (span + 1) * dmod_size + length));
        // Small pixels keep the remapped indices mostly inside the table.
        const u32 vmask = m.kind == "remap" ? 0x1ffff : m.kind == "or_shift_remap" ? 0xff : ~0u;
        for (auto &e : src) e = (P)(rng() & vmask);
        // For or_shift_remap the old destination pixel is part of the index, so it has to be
        // limited along with the source.
        for (auto &e : dst) e = (P)(m.kind == "or_shift_remap" ? rng() & 0x3ff : rng());
        // With a negative modulo the first row read is the one highest in memory, so that later
        // rows descend towards the front margin. A flipped mover then starts at the last pixel of
        // that row.
        const size_t s0 = margin + (smod < 0 ? (size_t)span * smod_size : 0) + (m.flip ? length - 1 : 0);
        const size_t d0 = margin + (dmod < 0 ? (size_t)span * dmod_size : 0);
        std::vector<P> want = dst;
        for (u32 r = 0; r < rows; r++)
            for (u32 i = 0; i < length; i++) {
                // The row and column offsets are signed, since a negative modulo or a reversed
                // read has to move backwards from s0.
                const u32 s = src[s0 + (ptrdiff_t)r * smod + (m.flip ? -(ptrdiff_t)i : (ptrdiff_t)i)];
                P &d = want[d0 + (ptrdiff_t)r * dmod + i];
                // Formed in 32 bits before any cut to the pixel's width, so at 8 bits a shift of 8
                // still contributes to a remapped index. The shift counts modulo 32.
                const u32 index = (u32)d | (s << (shift & 31));
                if (m.kind == "copy")
                    d = (P)s;
                else if (m.kind == "remap") {
                    // An index at or past the bound leaves the destination pixel as it was; it is
                    // neither cleared nor copied.
                    if (s < bound) d = (P)table[s];
                } else if (m.kind == "or_shift")
                    d = (P)index;
                else if (index < bound)
                    d = (P)table[index];
            }
        // The pointers are already placed for sign and flip, so the mover gets only the start, the
        // sizes and the modulos.
        m.call(src.data() + s0, length, rows, smod, dst.data() + d0, dmod, table, shift);
        const bool same = dst == want;
        EXPECT_TRUE(same) << m.name << " length " << length << " rows " << rows << " modulos "
                          << smod << "," << dmod << " shift " << shift << " pens "
                          << config.total_colors << (machine_pens ? " machine's" : " own")
                          << " from " << slice;
        // Leaves the loop rather than the function, so the reset of Machine below still happens.
        if (!same)
            break;
    }
    // config and machine are about to go out of scope, and a later test must not find a dangling
    // pointer.
    Machine = nullptr;
}

// The parameter indexes movers.
class RowMoverEquivalence : public ::testing::TestWithParam<size_t> {};

TEST_P(RowMoverEquivalence, MatchesPerPixelRule)
{
    const RowMover &m = movers[GetParam()];
    // The name seeds the sequence, so a mover meets the same blocks whichever tests run with it.
    std::mt19937 rng((u32)std::hash<std::string>{}(m.name));
    switch (m.depth) {
    case 8: check_mover<u8>(m, rng); break;
    case 16: check_mover<u16>(m, rng); break;
    default: check_mover<u32>(m, rng); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Movers, RowMoverEquivalence,
                         ::testing::Range<size_t>(0, sizeof movers / sizeof movers[0]),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return std::string(movers[info.param].name);
                         });

// The worked cases of the movers: shifts at 8 bits, a remap through bits 8-15, a reversed read
// and a negative source modulo.
TEST(RowMovers, WorkedCases)
{
    MachineConfig config{};
    config.total_colors = 65536;
    MachineInstance machine{};
    machine.config = &config;
    Machine = &machine;
    u8 d = 0x0F;
    const u8 s = 0x03;
    // 0x03 << 4 is 0x30, joined with the 0x0F already there.
    row_move8_or_shift(&s, 1, 1, 0, &d, 0, 4);
    EXPECT_EQ(d, 0x3F);
    d = 0x0F;
    // 0x300 has no bits within the 8-bit pixel, so the destination does not change.
    row_move8_or_shift(&s, 1, 1, 0, &d, 0, 8);
    EXPECT_EQ(d, 0x0F);
    d = 0x0F;
    // 36 modulo 32 is 4, which gives the result of the first case again.
    row_move8_or_shift(&s, 1, 1, 0, &d, 0, 36);
    EXPECT_EQ(d, 0x3F);
    std::vector<u32> pens(65536);
    for (u32 i = 0; i < 65536; i++) pens[i] = i * 7;
    d = 0x21;
    // The index is 0x21 | 0x300 = 0x321, so the bits shifted past the pixel do count here. Entry
    // 0x321 holds 0x15E7, of which 0xE7 fits the pixel. machine.pens is still null, so the table
    // counts as the caller's.
    row_move8_or_shift_remap(&s, 1, 1, 0, &d, 0, pens.data(), 8);
    EXPECT_EQ(d, (u8)(0x0321 * 7));
    // Beyond the machine's pens the pixel stays.
    config.total_colors = 0x0321;
    // The same table now belongs to the machine, whose 0x321 colours end at index 0x320, so index
    // 0x321 is the first one out of reach.
    machine.pens = pens.data();
    d = 0x21;
    row_move8_or_shift_remap(&s, 1, 1, 0, &d, 0, pens.data(), 8);
    EXPECT_EQ(d, 0x21);
    machine.pens = nullptr;
    const u16 line[5] = {1, 2, 3, 4, 5};
    u16 out[3] = {};
    // The pointer is to the last pixel, and three are read backwards: 5, 4, 3.
    row_move16_copy_flipx(line + 4, 3, 1, 0, out, 0);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], 3);
    // Two rows, the second read above the first.
    const u32 block[2][2] = {{10, 11}, {20, 21}};
    u32 two[2][2] = {};
    // Starts at the second row and steps back by two pixels, so the result is 20, 21 and then 10,
    // 11.
    row_move32_copy(&block[1][0], 2, 2, -2, &two[0][0], 2);
    EXPECT_EQ(two[0][0], 20u);
    EXPECT_EQ(two[1][1], 11u);
    // No rows or no length moves nothing.
    u32 none[2] = {7, 7};
    // The second argument is the length and the third the row count: here there are no rows, and
    // in the next call no length.
    row_move32_remap(&block[0][0], 2, 0, 2, none, 2, pens.data());
    row_move32_or_shift(&block[0][0], 0, 2, 2, none, 2, 1);
    EXPECT_EQ(none[0], 7u);
    EXPECT_EQ(none[1], 7u);
    Machine = nullptr;
}

// A table of the caller's is looked up whatever the game's colour count, with no machine at all;
// the machine's own pens, whole or from a colour bank on, stop at the game's last colour.
TEST(RowMovers, TheTablePassedIsLookedUpAndTheMachinesPensStopAtTheirEnd)
{
    // Filled with one value, so a lookup at any other index gives 0x11 or 0x1111 and cannot pass
    // for the right entry.
    std::vector<u32> own(65536, 0x11111111);
    // The low byte 0x6d and the low 16 bits 0x126d differ from the index's own 0x34 and 0x1234, so
    // a mover that copied the index instead of looking it up would fail.
    own[0x1234] = 0xabcd126d;
    MachineConfig config{};
    MachineInstance machine{};
    // The three setups are a machine without a configuration, one with 256 colours, fewer than the
    // index used, and no machine at all. The results must be the same in each.
    for (int setup = 0; setup < 3; setup++) {
        SCOPED_TRACE(setup);
        machine.config = setup == 0 ? nullptr : &config;
        config.total_colors = setup == 1 ? 256 : 65536;
        Machine = setup == 2 ? nullptr : &machine;
        const u8 s = 0x12;
        u8 d = 0x34;
        // 0x12 << 8 joined with 0x34 forms index 0x1234.
        row_move8_or_shift_remap(&s, 1, 1, 0, &d, 0, own.data(), 8);
        EXPECT_EQ(d, 0x6d);
        const u16 s16 = 0x1234;
        u16 d16 = 0;
        row_move16_remap(&s16, 1, 1, 0, &d16, 0, own.data());
        EXPECT_EQ(d16, 0x126d);
    }
    // The machine's 0x1000 pens: index 0x1234 lies beyond them; from entry 0x0ff0 on, 16 remain.
    std::vector<u32> pens(0x1000);
    for (u32 i = 0; i < 0x1000; i++) pens[i] = 0x100 + i;
    config.total_colors = 0x1000;
    machine.config = &config;
    machine.pens = pens.data();
    Machine = &machine;
    const u8 s = 0x12;
    u8 d = 0x34;
    // 0x1234 is not below 0x1000, so the pixel keeps 0x34.
    row_move8_or_shift_remap(&s, 1, 1, 0, &d, 0, pens.data(), 8);
    EXPECT_EQ(d, 0x34);
    const u32 line[3] = {0x0f, 0x10, 0x0fff};
    u32 out[3] = {1, 2, 3};
    // Counted from 0x0ff0, index 0x0f is the machine's last pen, 0xfff, and gives 0x10ff. Index
    // 0x10 is the first beyond it and 0x0fff lies far past it, so those two pixels keep 2 and 3.
    row_move32_remap(line, 3, 1, 0, out, 0, pens.data() + 0x0ff0);
    EXPECT_EQ(out[0], 0x100u + 0x0fff);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(out[2], 3u);
    // From the start of the pens the same index 0x0fff is in range, so the third pixel is now
    // replaced: the limit depends on where the passed pointer lies within the machine's pens.
    row_move32_remap(line, 3, 1, 0, out, 0, pens.data());
    EXPECT_EQ(out[2], 0x100u + 0x0fff);
    Machine = nullptr;
}

} // namespace
