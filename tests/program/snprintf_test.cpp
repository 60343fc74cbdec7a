// The bounded formatter against a table of cases, truncation and its own rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "oslayer/snprintf.h"

namespace {

// Formats text with the bounded formatter and compares it with expected strings, with the C
// library's output for huge numbers, and with guard bytes around short buffers. This helper serves
// the cases that fit in 255 characters and checks on each call that the returned count is the
// length of the stored text. Tests that need their own buffer size call bounded_format directly.
std::string fmt(const char *format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = bounded_vformat(buffer, sizeof buffer, format, args);
    va_end(args);
    EXPECT_EQ((size_t)n, strlen(buffer));
    return buffer;
}

// Has no terminating zero, so "%.3s" must stop by its precision alone.
const char unterminated[3] = {'a', 'b', 'c'};

TEST(BoundedFormat, Conversions) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {fmt("%d|%i|%5d|%-5d|%05d", 42, -7, 42, 42, -42), "42|-7|   42|42   |-0042"},
        {fmt("%+d|% d|%.4d|%8.4d|%-8.4d|", 5, 5, 12, -12, 12), "+5| 5|0012|   -0012|0012    |"},
        {fmt("%x|%X|%o|%u", 255, 255, 8, 4000000000u), "ff|FF|10|4000000000"},
        {fmt("%x", -1), "ffffffff"},
        {fmt("%hd|%hu|%hx", 0x18000, 0x18000, 0x12345), "-32768|32768|2345"},
        {fmt("%ld|%lx", 123L, 0xabcL), "123|abc"},
        {fmt("%d", (int)0x80000000), "-2147483648"},
        {fmt("%*d|%-*d|%.*d", 4, 7, 3, 7, 3, 7), "   7|7  |007"},
        {fmt("%5.1f", 2.25), "  2.3"},
        {fmt("%.0f", 2.5), "3"},
        {fmt("%.2f", 1.05), "1.05"},
        {fmt("%f|%f", 3.0, -0.5), "3.000000|-0.500000"},
        {fmt("%.3f", 9.9996), "10.000"},
        {fmt("%08.2f|%-8.2f|%+.1f", -3.14159, 3.14159, 2.0), "-0003.14|3.14    |+2.0"},
        {fmt("%.12f", 0.5), "0.500000000"},
        {fmt("%-6s|", "ab"), "ab    |"},
        {fmt("%6.2s|", "abcdef"), "    ab|"},
        {fmt("%.3s|", unterminated), "abc|"},  // read no further than the precision
        {fmt("%s", (const char *)nullptr), "<NULL>"},
        {fmt("%5c|%-3c|", 'x', 'y'), "x|y|"},
        {fmt("%e[%d]", 1.5, 9), "[9]"},
        {fmt("%E%g%G%d", 1.0, 2.0, 3.0, 4), "4"},
        {fmt("100%%"), "100%"},
        {fmt("a%wzb"), "ab"},
        {fmt("a%qb"), "ab"},
        {fmt("-%s%s%s%s%s%s", "[no]", "autoframeskip", " / -", "[no]", "afs", ""), "-[no]autoframeskip / -[no]afs"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(BoundedFormat, PointerIsFullWidthHex) {
    // The value needs more than 32 bits; cut to an int it would print only "deadbeef".
    void *p = (void *)(uintptr_t)0x7f00deadbeefULL;
    EXPECT_EQ(fmt("%p", p), "7f00deadbeef");
}

// Magnitudes from 1.8e19 (near 2^64) to the largest double print their whole digits in range,
// exactly as the C library prints them.
TEST(BoundedFormat, HugeFixedPointValuesPrintLikeTheCLibrary) {
    // The second value is the largest double below 2 to the 64th and the third is that power
    // itself, so the pair straddles the limit of a 64-bit integer.
    const double values[] = {1.8e19, 18446744073709549568.0, 18446744073709551616.0, 1e20, -2.5e25,
                             3.4028234663852886e38, 1e300, 1.7976931348623157e308};
    for (double v : values) {
        for (const char *format : {"%f", "%.2f", "%+.0f", "%330.1f"}) {
            // The largest double has 309 digits before the point, and "%330.1f" pads to 330, so
            // 512 bytes hold every result untruncated.
            char want[512], got[512];
            std::snprintf(want, sizeof want, format, v);
            EXPECT_EQ(bounded_format(got, sizeof got, format, v), (int)strlen(want));
            EXPECT_STREQ(got, want) << format << " " << v;
        }
    }
}

TEST(BoundedFormat, CountStoresCharactersSoFar) {
    int n = -1;
    short s = -1;
    // Neither count adds output, so both see the 3 characters of "abc".
    EXPECT_EQ(fmt("abc%n%hnde", &n, &s), "abcde");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s, 3);
}

TEST(BoundedFormat, TruncatesAtTheBufferSize) {
    char buffer[16];
    memset(buffer, 'Z', sizeof buffer);
    // The result counts what was stored, 7 characters before the terminator, where the C library's
    // snprintf would return the full 20.
    EXPECT_EQ(bounded_format(buffer, 8, "%s", "abcdefghijklmnopqrst"), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(buffer[8], 'Z');  // nothing past the size

    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded_format(buffer, 8, "%d-%d", 1234, 56789), 7);
    EXPECT_STREQ(buffer, "1234-56");

    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded_format(buffer, 8, "%7s", "ab"), 7);  // exactly size - 1
    EXPECT_STREQ(buffer, "     ab");

    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded_format(buffer, 1, "abc"), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'Z');

    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(bounded_format(buffer, 0, "abc"), 0);
    EXPECT_EQ(buffer[0], 'Z');  // a size of 0 writes nothing
}

}  // namespace
