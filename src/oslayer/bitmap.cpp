#include "oslayer/bitmap.h"

#include <cstdlib>
#include <new>

#include "oslayer/osdepend.h"

PixelBitmap *osd_alloc_bitmap(int width, int height, int depth)
{
    int bytes_per_pixel;
    switch (depth) {
    case 8: bytes_per_pixel = 1; break;
    case 15: case 16: bytes_per_pixel = 2; break;
    case 32: bytes_per_pixel = 4; break;
    default:
        error_log_printf("osd_alloc_bitmap() unknown depth %d\n", depth);
        return nullptr;
    }
    // An empty bitmap has no rows to point at and drawing code would index its guard rows
    // as if it had some: sizes below 1 are refused, as are sizes no screen comes near.
    if (width < 1 || height < 1 || width > 0x100000 || height > 0x100000) {
        error_log_printf("osd_alloc_bitmap() refused size %d x %d\n", width, height);
        return nullptr;
    }

    PixelBitmap *bitmap = new (std::nothrow) PixelBitmap{};
    if (!bitmap)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->depth = depth;

    const size_t pitch = (size_t)(((width + 7) & ~7) + 32) * bytes_per_pixel;
    const size_t rows = (size_t)height + 32;
    u8 *block = static_cast<u8 *>(std::calloc(rows, pitch));
    void **table = static_cast<void **>(std::malloc(rows * sizeof(void *)));
    if (!block || !table) {
        std::free(block);
        std::free(table);
        delete bitmap;
        return nullptr;
    }
    for (size_t i = 0; i < rows; i++)
        table[i] = block + i * pitch + 16 * bytes_per_pixel;
    bitmap->block = block;
    bitmap->line = table + 16;
    return bitmap;
}

void osd_release_bitmap(PixelBitmap *bitmap)
{
    if (!bitmap)
        return;
    std::free(bitmap->line - 16);
    std::free(bitmap->block);
    delete bitmap;
}
