// The bounded formatter: a printf-style state machine that never writes past the buffer.
#include "oslayer/snprintf.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Turns a format string and its arguments into text in a fixed-size buffer. bounded_format wraps
// bounded_vformat, which runs format_engine on a copy of the argument list and then terminates the
// result. The engine walks the format one character at a time through the State values, collecting
// flags, width, precision and modifier, and hands each finished conversion to an emit_ helper. The
// helpers share one Output, whose count is both the write position and the signal to stop once the
// buffer is full.
enum {
    FLAG_MINUS = 1,  // left-justify
    FLAG_PLUS = 2,   // always a sign
    FLAG_SPACE = 4,  // a blank before positive numbers
    FLAG_ALT = 8,    // accepted, no effect
    FLAG_ZERO = 16,  // pad numbers with zeros
};

// The length letter before a conversion decides which type va_arg reads, so it has to match what
// the caller passed. The integer conversions treat L like l.
enum { MOD_NONE, MOD_SHORT, MOD_LONG, MOD_LONG_DOUBLE };

// The states follow the order of a conversion's parts. A state that does not recognise the
// character moves on without consuming it, so the next state sees the same character.
enum State { ST_TEXT, ST_FLAGS, ST_WIDTH, ST_POINT, ST_PRECISION, ST_MODIFIER, ST_CONVERSION, ST_DONE };

// count stays at or below size. The engine may fill the last byte too; bounded_vformat then gives
// that byte to the terminator.
struct Output {
    char *buffer;
    size_t count;
    size_t size;
};

// Stores one character while there is room; drops it otherwise.
void emit_char(Output &out, char c) {
    if (out.count < out.size) {
        out.buffer[out.count] = c;
        out.count++;
    }
}

// Stops as soon as the buffer is full, so a huge width costs no extra looping. A zero or negative
// n writes nothing.
void emit_repeat(Output &out, char c, long n) {
    for (; n > 0 && out.count < out.size; n--) emit_char(out, c);
}

// One integer conversion: the magnitude with its sign character (0 = none).
void emit_integer(Output &out, uint64_t magnitude, char sign, unsigned base, bool upper, int width,
                  int precision, int flags) {
    static const char lower_digits[] = "0123456789abcdef";
    static const char upper_digits[] = "0123456789ABCDEF";
    const char *digit_set = upper ? upper_digits : lower_digits;
    if (precision < 0) precision = 0;

    char digits[24];
    int ndigits = 0;
    // Digits come out lowest first and are printed backwards later. The do loop gives zero one
    // digit, and 22 digits are enough for 64 bits in octal, the longest base used.
    do {
        digits[ndigits++] = digit_set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0 && ndigits < 22);

    long zeros = precision - ndigits;
    if (zeros < 0) zeros = 0;
    // The field holds the sign plus the larger of digits and precision; blanks fill the rest. For
    // %8.5d with -42: 2 digits, 3 zeros, 8 - 5 - 1 = 2 blanks, giving two blanks and then -00042.
    long spaces = (long)width - (precision > ndigits ? precision : ndigits) - (sign ? 1 : 0);
    if (spaces < 0) spaces = 0;
    // Zero padding turns the blanks into zeros placed after the sign: %06d with -42 has 3 blanks
    // to convert and prints -00042.
    if (flags & FLAG_ZERO) {
        if (spaces > zeros) zeros = spaces;
        spaces = 0;
    }
    if (!(flags & FLAG_MINUS)) emit_repeat(out, ' ', spaces);
    if (sign) emit_char(out, sign);
    emit_repeat(out, '0', zeros);
    while (ndigits > 0) emit_char(out, digits[--ndigits]);
    if (flags & FLAG_MINUS) emit_repeat(out, ' ', spaces);
}

char sign_for(bool negative, int flags) {
    if (negative) return '-';
    if (flags & FLAG_PLUS) return '+';
    if (flags & FLAG_SPACE) return ' ';
    return 0;
}

void emit_string(Output &out, const char *text, int flags, int width, int precision) {
    if (text == nullptr) text = "<NULL>";
    // With a precision the text need not be terminated within it: look no further.
    size_t length = precision >= 0 ? strnlen(text, (size_t)precision) : strlen(text);
    // Negative when the text is wider than the field; emit_repeat then writes nothing and the text
    // is not cut to the width.
    long spaces = (long)width - (long)length;
    if (!(flags & FLAG_MINUS)) emit_repeat(out, ' ', spaces);
    for (size_t i = 0; i < length && out.count < out.size; i++) emit_char(out, text[i]);
    if (flags & FLAG_MINUS) emit_repeat(out, ' ', spaces);
}

void emit_fixed_point(Output &out, double value, int width, int precision, int flags) {
    // An absent precision means 6 decimals. The cap of 9 keeps scale at 10^9 or less and the
    // digits within fraction_digits.
    if (precision < 0) precision = 6;
    if (precision > 9) precision = 9;
    // Negative zero prints without a minus sign, but a small negative value that rounds to zero
    // keeps it.
    bool negative = std::signbit(value) && value != 0.0;
    char sign = sign_for(negative, flags);
    double magnitude = std::fabs(value);

    // Must come before the integer casts below, which are undefined for infinity and NaN. These
    // words are padded with blanks even under the 0 flag.
    if (!std::isfinite(magnitude)) {
        char text[8];
        size_t n = 0;
        if (sign) text[n++] = sign;
        memcpy(text + n, std::isnan(magnitude) ? "nan" : "inf", 4);
        emit_string(out, text, flags & FLAG_MINUS, width, -1);
        return;
    }

    uint64_t scale = 1;
    for (int i = 0; i < precision; i++) scale *= 10;
    // The whole part's digits, least significant first: up to 309 for the largest double.
    char whole_digits[320];
    int nwhole = 0;
    uint64_t fraction = 0;
    if (magnitude < 18446744073709551616.0) {   // 2^64: the whole part fits 64 bits
        uint64_t whole = (uint64_t)magnitude;
        double fraction_scaled = (magnitude - (double)whole) * (double)scale;
        // Rounds halves up, and a fraction that reaches scale carries into the whole part. For
        // 1.999 with 2 decimals, 99.9 rounds to 100, so the result is 2.00.
        fraction = (uint64_t)std::floor(fraction_scaled + 0.5);
        if (fraction >= scale) {
            fraction = 0;
            whole++;   // only below 2^53, where a fraction exists: it cannot wrap
        }
        do {
            whole_digits[nwhole++] = (char)('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
    } else {
        // An integer of 53 significant bits times 2^shift, worked out exactly in base 10^9
        // limbs (least significant first), as the C library prints it; no fraction.
        int exponent = 0;
        // frexp yields a mantissa from 0.5 up to 1, so scaling by 2^53 gives an exact integer. At
        // 2^64 the exponent is 65, which leaves a shift of 12; shift is therefore positive
        // throughout this branch.
        double mantissa = std::frexp(magnitude, &exponent);
        uint64_t bits = (uint64_t)std::ldexp(mantissa, 53);
        int shift = exponent - 53;
        uint32_t limbs[40];
        int nlimbs = 0;
        for (; bits != 0; bits /= 1000000000u) limbs[nlimbs++] = (uint32_t)(bits % 1000000000u);
        // Each pass doubles the whole number, carrying between limbs. The largest double has 309
        // digits, which takes 35 of the 40 limbs.
        for (; shift > 0; shift--) {
            uint32_t carry = 0;
            for (int i = 0; i < nlimbs; i++) {
                uint64_t v = (uint64_t)limbs[i] * 2 + carry;
                limbs[i] = (uint32_t)(v % 1000000000u);
                carry = (uint32_t)(v / 1000000000u);
            }
            if (carry) limbs[nlimbs++] = carry;
        }
        for (int i = 0; i < nlimbs; i++) {
            uint32_t v = limbs[i];
            // Lower limbs must give all nine digits, inner zeros included, while the top limb
            // stops at its last nonzero digit so that no leading zeros appear.
            for (int d = 0; d < 9 && (v != 0 || i + 1 < nlimbs); d++, v /= 10)
                whole_digits[nwhole++] = (char)('0' + v % 10);
        }
    }

    long padding = (long)width - nwhole - precision - (precision > 0 ? 1 : 0) - (sign ? 1 : 0);
    if (padding < 0) padding = 0;
    if (flags & FLAG_ZERO) {
        // The sign goes before the zeros: %08.2f with -3.14159 has 8 - 1 - 2 - 1 - 1 = 3 padding
        // places and prints -0003.14.
        if (sign) emit_char(out, sign);
        emit_repeat(out, '0', padding);
    } else {
        if (!(flags & FLAG_MINUS)) emit_repeat(out, ' ', padding);
        if (sign) emit_char(out, sign);
    }
    while (nwhole > 0) emit_char(out, whole_digits[--nwhole]);
    if (precision > 0) {
        emit_char(out, '.');
        char fraction_digits[12];
        // Filled from the right over the full precision, so leading zeros survive: 1.05 with 2
        // decimals has fraction 5 and prints 05 after the point.
        for (int i = precision - 1; i >= 0; i--) {
            fraction_digits[i] = (char)('0' + fraction % 10);
            fraction /= 10;
        }
        for (int i = 0; i < precision; i++) emit_char(out, fraction_digits[i]);
    }
    if (!(flags & FLAG_ZERO) && (flags & FLAG_MINUS)) emit_repeat(out, ' ', padding);
}

// Runs the conversion; returns the number of characters emitted.
size_t format_engine(char *buffer, size_t size, const char *format, va_list args) {
    Output out{buffer, 0, size};
    State state = ST_TEXT;
    int flags = 0, width = 0, precision = -1, modifier = MOD_NONE;

    const char *p = format;
    // Ending on a full buffer means that later conversions are not run and their arguments are not
    // read. A format that ends in the middle of a conversion prints nothing for it.
    while (*p != '\0' && out.count < out.size && state != ST_DONE) {
        char c = *p;
        switch (state) {
        case ST_TEXT:
            if (c == '%') {
                state = ST_FLAGS;
                flags = 0;
                width = 0;
                precision = -1;
                modifier = MOD_NONE;
            } else {
                emit_char(out, c);
            }
            p++;
            break;
        case ST_FLAGS:
            switch (c) {
            case '-': flags |= FLAG_MINUS; p++; break;
            case '+': flags |= FLAG_PLUS; p++; break;
            case ' ': flags |= FLAG_SPACE; p++; break;
            case '#': flags |= FLAG_ALT; p++; break;
            case '0': flags |= FLAG_ZERO; p++; break;
            default: state = ST_WIDTH; break;
            }
            break;
        case ST_WIDTH:
            if (c >= '0' && c <= '9') {
                // Checking before multiplying limits a written width to 999999, so it cannot
                // overflow; further digits are still consumed.
                if (width < 100000) width = width * 10 + (c - '0');
                p++;
            } else if (c == '*') {
                width = va_arg(args, int);
                // A negative width argument means left-justify in its absolute value. INT32_MIN
                // has no positive counterpart in an int, so it becomes 0.
                if (width < 0) {
                    flags |= FLAG_MINUS;
                    width = width == INT32_MIN ? 0 : -width;
                }
                p++;
                state = ST_POINT;
            } else {
                state = ST_POINT;
            }
            break;
        case ST_POINT:
            if (c == '.') {
                precision = 0;
                state = ST_PRECISION;
                p++;
            } else {
                state = ST_MODIFIER;
            }
            break;
        case ST_PRECISION:
            if (c >= '0' && c <= '9') {
                if (precision < 100000) precision = precision * 10 + (c - '0');
                p++;
            } else if (c == '*') {
                precision = va_arg(args, int);
                // A negative precision argument counts as none given, which -1 stands for in the
                // helpers.
                if (precision < 0) precision = -1;
                p++;
                state = ST_MODIFIER;
            } else {
                state = ST_MODIFIER;
            }
            break;
        case ST_MODIFIER:
            if (c == 'h') {
                modifier = MOD_SHORT;
                p++;
            } else if (c == 'l') {
                modifier = MOD_LONG;
                p++;
            } else if (c == 'L') {
                modifier = MOD_LONG_DOUBLE;
                p++;
            }
            // Moves on whether or not a letter matched, so at most one length letter is taken per
            // conversion.
            state = ST_CONVERSION;
            break;
        case ST_CONVERSION: {
            p++;
            switch (c) {
            case 'd':
            case 'i': {
                int32_t v;
                if (modifier == MOD_SHORT)
                    v = (int16_t)va_arg(args, int);
                else if (modifier == MOD_LONG || modifier == MOD_LONG_DOUBLE)
                    v = (int32_t)va_arg(args, long);
                else
                    v = va_arg(args, int);
                // Widening before negating lets the lowest value, -2147483648, yield its magnitude
                // without overflow.
                uint64_t magnitude = v < 0 ? (uint64_t)(-(int64_t)v) : (uint64_t)v;
                emit_integer(out, magnitude, sign_for(v < 0, flags), 10, false, width, precision, flags);
                break;
            }
            case 'o':
            case 'u':
            case 'x':
            case 'X': {
                uint32_t v;
                if (modifier == MOD_SHORT)
                    v = (uint16_t)va_arg(args, unsigned);
                else if (modifier == MOD_LONG || modifier == MOD_LONG_DOUBLE)
                    v = (uint32_t)va_arg(args, unsigned long);
                else
                    v = va_arg(args, unsigned);
                unsigned base = c == 'o' ? 8 : c == 'u' ? 10 : 16;
                emit_integer(out, v, 0, base, c == 'X', width, precision, flags & ~(FLAG_PLUS | FLAG_SPACE));
                break;
            }
            case 'p': {
                // Read at full pointer width, unlike the 32-bit integer conversions, and printed
                // in lowercase hex without a prefix.
                uintptr_t v = (uintptr_t)va_arg(args, void *);
                emit_integer(out, v, 0, 16, false, width, precision, flags & ~(FLAG_PLUS | FLAG_SPACE));
                break;
            }
            case 'c':
                emit_char(out, (char)va_arg(args, int));
                break;
            case 's':
                emit_string(out, va_arg(args, const char *), flags, width, precision);
                break;
            case 'f':
                if (modifier == MOD_LONG_DOUBLE)
                    emit_fixed_point(out, (double)va_arg(args, long double), width, precision, flags);
                else
                    emit_fixed_point(out, va_arg(args, double), width, precision, flags);
                break;
            case 'e':
            case 'E':
            case 'g':
            case 'G':
                // The argument has to be read with its own type even though nothing is printed, or
                // the conversions after it would pick up the wrong values.
                if (modifier == MOD_LONG_DOUBLE)
                    (void)va_arg(args, long double);
                else
                    (void)va_arg(args, double);
                break;
            case 'n':
                // Stores the number of characters emitted so far. If the buffer filled earlier,
                // the loop has already ended and the target is left unwritten.
                if (modifier == MOD_SHORT)
                    *va_arg(args, short *) = (short)out.count;
                else
                    *va_arg(args, int *) = (int)out.count;
                break;
            case '%':
                emit_char(out, '%');
                break;
            case 'w':
                // Skips the character after w as part of the conversion, without reading an
                // argument; the check keeps p from passing the format's end.
                if (*p != '\0') p++;
                break;
            default:
                break;
            }
            state = ST_TEXT;
            break;
        }
        case ST_DONE:
            break;
        }
    }
    return out.count;
}

}  // namespace

int bounded_vformat(char *buffer, size_t size, const char *format, va_list args) {
    if (size == 0 || buffer == nullptr) return 0;
    // The old contents are lost before formatting starts, so the buffer must not also be passed as
    // a string argument.
    buffer[0] = '\0';
    va_list copy;
    // Working on a copy leaves the caller's list where it was; the caller still has to end its
    // own.
    va_copy(copy, args);
    size_t count = format_engine(buffer, size, format, copy);
    va_end(copy);
    // With size 8, a count of 3 is terminated at index 3, while a count of 7 or 8 is terminated at
    // index 7, dropping the eighth character if there was one.
    if (count < size - 1)
        buffer[count] = '\0';
    else
        buffer[size - 1] = '\0';
    // Measured rather than taken from count, because the terminator may have replaced a character
    // and %c can store a zero that ends the text early.
    return (int)strlen(buffer);
}

// Returns the length after any cut, unlike the standard snprintf, so a result of size - 1 can mean
// either an exact fit or lost text.
int bounded_format(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = bounded_vformat(buffer, size, format, args);
    va_end(args);
    return n;
}
