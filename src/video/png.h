// PNG reader and writer: snapshots written from bitmaps, and images (artwork) read, checked,
// inflated and unfiltered. Every stage works on one PngInfo and reports 1 on success and 0 on
// failure, logging why through error_log_printf; compression and CRCs are zlib's.
#pragma once
#include "core/types.h"

struct FakeFileHandle;

struct PngInfo {
    u32 width, height;
    u32 x_pixels_per_unit, y_pixels_per_unit;   // pHYs
    int screen[4];                  // the four integers of a "Screen" text chunk
    double source_gamma;            // gAMA / 100000
    int resolution_unit;            // pHYs unit byte (1 = metre)
    u8 bit_depth;
    u8 color_type;                  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    u8 compression_method;
    u8 filter_method;
    u8 interlace_method;
    u32 palette_count;              // palette entries (3 bytes each)
    u8 *palette;
    u32 transparent_count;          // tRNS bytes
    u8 *transparency;
    u8 *image;                      // height rows of row_bytes (one byte per pixel once unpacked)
    u8 bytes_per_pixel;             // the filter distance
    u32 row_bytes;                  // bytes per packed row, without the filter byte
    u8 *zdata;                      // the deflated image data, all IDAT chunks joined
    u32 zdata_length;
    u8 *filtered_image;             // height rows of a filter byte and row_bytes bytes
};

// Reading. png_parse_file reads a whole PNG up to IEND into the record (header fields,
// palette, transparency) and inflates and unfilters its image into `image`; on success the
// caller owns image, palette and transparency (free them), on failure nothing is left
// allocated. An interlaced image (interlace_method not 0) is read up to its pixels: header,
// palette and transparency are filled, `image` stays null, and the caller refuses it.
int png_parse_file(FakeFileHandle *file, PngInfo *info);
// Reads only IHDR and a "Screen" text chunk: 1 when four values were found in it.
int png_parse_file_screen(FakeFileHandle *file, PngInfo *info);
int png_check_signature(FakeFileHandle *file);
int png_inflate_data(PngInfo *info);        // zdata -> filtered_image (frees zdata)
int png_unfilter(PngInfo *info);            // filtered_image -> image (frees filtered_image)
int png_unpack_pixels(PngInfo *info);       // bit depths 1, 2, 4 -> one byte per pixel
// Removes palette entries no pixel uses (one byte per pixel) and renumbers the pixels.
void png_drop_unused_pens(PngInfo *info);

// Writing.
int png_pack_pixels(PngInfo *info);         // one byte per pixel -> bit depths 1, 2, 4, in place
int png_add_filter_bytes(PngInfo *info);    // image -> filtered_image, filter type 0 per row
int png_deflate_data(PngInfo *info);        // filtered_image -> zdata
// The zdata buffer png_deflate_data allocates: truncate((row_bytes + 1) x height x 1.1 + 12),
// or zlib's bound when that is larger.
u32 png_zdata_capacity(const PngInfo *info);
// Writes signature, IHDR, PLTE (with a palette), one IDAT, the "Software" and "Game" text
// chunks and IEND.
int png_put_file(FakeFileHandle *file, PngInfo *info);
// Writes one tEXt chunk.
int png_put_chunk(FakeFileHandle *file, const char *keyword, const char *text);
// Writes a bitmap of the running machine as a complete PNG: 1 when every byte was written,
// 0 otherwise (the caller then abandons the file, so no truncated image replaces anything).
int png_save_bitmap(FakeFileHandle *file, PixelBitmap *bitmap);
