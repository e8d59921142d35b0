#pragma once

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

// Numbers written as the C library's printf writes them in the "C" locale ("%.6f", "%g",
// "%.15g") or in their shortest exact form, exactly rounded and independent of the process
// locale.
namespace NumberFormat {

inline QString ToString(double value, std::chars_format format, int precision)
{
    // The longest fixed notation of a double: 309 integer digits, a sign, a point, the decimals.
    char buffer[320 + 64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, qBound(0, precision, 60));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// "%.<precision>f"
inline QString Fixed(double value, int precision = 6)
{
    return ToString(value, std::chars_format::fixed, precision);
}

// "%.<precision>g"
inline QString General(double value, int precision = 6)
{
    return ToString(value, std::chars_format::general, precision);
}

// The fewest digits that read back as exactly `value` (std::to_chars without a precision).
inline QString Shortest(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A figure of the wider type, exact where a double can hold it: in a double's range as the
// double it rounds to, beyond that (a determinant of 1e600) from the wider value itself.
inline bool InDoubleRange(long double value)
{
    return !std::isfinite(value) || std::abs(value) <= std::numeric_limits<double>::max();
}

inline QString GeneralWide(long double value, int precision = 6)
{
    if (InDoubleRange(value))
        return General(double(value), precision);
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                      qBound(0, precision, 30));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

inline QString ShortestWide(long double value)
{
    if (InDoubleRange(value))
        return Shortest(double(value));
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace NumberFormat
