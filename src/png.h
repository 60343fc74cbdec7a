// PNG reader and writer.
#pragma once
#include "types.h"

struct FakeFileHandle;

// Writes the bitmap to an open file as a PNG image; 0 on success, nonzero on failure.
int png_save_bitmap(FakeFileHandle *file, PixelBitmap *bitmap);
