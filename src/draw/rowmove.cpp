// The row movers as functions of their own, eight per pixel width (see rowmove.h).
#include "draw/rowmove.h"

// Gives the move_rows template callable names: the macro pastes D into the function names and the
// pixel type, and each function fixes the kind and the direction as template arguments. The kinds
// without a lookup pass null and a count of 0, which move_pixel ignores for them. The remap kinds
// first ask pen_lookup_count how many entries may be read: with 256 colours and pens at
// Machine->pens + 16 the count is 240, so index 239 is the last one looked up and index 240 leaves
// the destination pixel alone. The shift goes through as given, since move_rows masks it with 31.
#define ROW_MOVE_DEFINE(D)                                                                        \
    void row_move##D##_copy(const u##D *src, u32 length, u32 rows, s32 src_modulo, u##D *dst,     \
                            s32 dst_modulo)                                                       \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::copy, false>(src, length, rows, src_modulo, dst,  \
                                                             dst_modulo, nullptr, 0, 0);          \
    }                                                                                             \
    void row_move##D##_copy_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,          \
                                  u##D *dst, s32 dst_modulo)                                      \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::copy, true>(src, length, rows, src_modulo, dst,   \
                                                            dst_modulo, nullptr, 0, 0);           \
    }                                                                                             \
    void row_move##D##_remap(const u##D *src, u32 length, u32 rows, s32 src_modulo, u##D *dst,    \
                             s32 dst_modulo, const u32 *pens)                                     \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::remap, false>(                                    \
            src, length, rows, src_modulo, dst, dst_modulo, pens,                                 \
            rowmove::pen_lookup_count(pens), 0);                                                  \
    }                                                                                             \
    void row_move##D##_remap_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,         \
                                   u##D *dst, s32 dst_modulo, const u32 *pens)                    \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::remap, true>(                                     \
            src, length, rows, src_modulo, dst, dst_modulo, pens,                                 \
            rowmove::pen_lookup_count(pens), 0);                                                  \
    }                                                                                             \
    void row_move##D##_or_shift(const u##D *src, u32 length, u32 rows, s32 src_modulo,            \
                                u##D *dst, s32 dst_modulo, u32 shift)                             \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::or_shift, false>(src, length, rows, src_modulo,   \
                                                                 dst, dst_modulo, nullptr, 0,     \
                                                                 shift);                          \
    }                                                                                             \
    void row_move##D##_or_shift_flipx(const u##D *src, u32 length, u32 rows, s32 src_modulo,      \
                                      u##D *dst, s32 dst_modulo, u32 shift)                       \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::or_shift, true>(src, length, rows, src_modulo,    \
                                                                dst, dst_modulo, nullptr, 0,      \
                                                                shift);                           \
    }                                                                                             \
    void row_move##D##_or_shift_remap(const u##D *src, u32 length, u32 rows, s32 src_modulo,      \
                                      u##D *dst, s32 dst_modulo, const u32 *pens, u32 shift)      \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::or_shift_remap, false>(                           \
            src, length, rows, src_modulo, dst, dst_modulo, pens,                                 \
            rowmove::pen_lookup_count(pens), shift);                                              \
    }                                                                                             \
    void row_move##D##_or_shift_remap_flipx(const u##D *src, u32 length, u32 rows,                \
                                            s32 src_modulo, u##D *dst, s32 dst_modulo,            \
                                            const u32 *pens, u32 shift)                           \
    {                                                                                             \
        rowmove::move_rows<u##D, rowmove::Kind::or_shift_remap, true>(                            \
            src, length, rows, src_modulo, dst, dst_modulo, pens,                                 \
            rowmove::pen_lookup_count(pens), shift);                                              \
    }

// Each line makes the eight functions of one pixel width; their signatures must match
// ROW_MOVE_DECLARE. The OR is done in 32 bits and cut to the pixel width only on storing: at 8
// bits, source 0x12 with shift 4 over destination 0x01 gives 0x121, and or_shift stores 0x21. The
// or_shift_remap form uses the uncut 0x121 as its index, so an 8-bit lookup may need more than 256
// entries. In the flipx forms src is the rightmost source pixel: with length 4 and src at pixel 3,
// pixels 3, 2, 1, 0 go to destination 0 to 3.
ROW_MOVE_DEFINE(8)
ROW_MOVE_DEFINE(16)
ROW_MOVE_DEFINE(32)
