// A small printf-style formatter that writes into a buffer of a given size and never past it.
// It knows d i o u x X p c s f n % with flags - + blank # 0, width, precision and h l L; the
// conversions e E g G consume a double and print nothing.
#pragma once
#include <cstdarg>
#include <cstddef>

// Formats into buffer (size bytes, terminated unless size is 0); returns the length of the
// text kept in the buffer.
int bounded_format(char *buffer, size_t size, const char *format, ...);
int bounded_vformat(char *buffer, size_t size, const char *format, va_list args);
