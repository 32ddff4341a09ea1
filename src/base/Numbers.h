#pragma once
// Number helpers shared by every reader, converter and dialog:
// saturating float-to-integer conversion, rounding half away from zero and
// locale-free parsing and formatting (a Russian locale must not turn the
// decimal point into a comma anywhere in the program's files).

#include <QString>
#include <QStringView>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace kvelt {

// Converts a floating value to the integer type T, truncating toward zero;
// values beyond T's range give T's limits and NaN gives 0.
template <std::integral T, std::floating_point F>
constexpr T saturateCast(F v)
{
    if (std::isnan(v))
        return 0;
    if (v >= F(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= F(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(v);
}

// Rounds half away from zero, then saturates into T (NaN gives 0).
template <std::integral T, std::floating_point F>
constexpr T roundSaturate(F v)
{
    if (std::isnan(v))
        return 0;
    return saturateCast<T>(std::round(v));
}

// Saturating conversion between integer types (counts read from files).
template <std::integral T, std::integral S>
constexpr T clampCast(S v)
{
    if (std::cmp_less(v, std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (std::cmp_greater(v, std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

// Parses a decimal number with '.' as the decimal point, whatever the
// locale. Leading and trailing blanks are allowed; anything else is not.
std::optional<double> parseDouble(QStringView text);
// Parses an integer (optional sign, decimal digits); out of range is refused.
std::optional<std::int64_t> parseInt(QStringView text);
// Parses a run of decimal digits only (an empty text gives 0); a value too
// long for 64 bits saturates at UINT64_MAX instead of wrapping, so callers
// compare with their own limit. A non-digit gives nullopt.
std::optional<std::uint64_t> parseDigitsSaturating(QStringView text);

// The C conversions of a text's leading part, locale-free: blanks and tabs
// are skipped, then an optional sign and as much of a decimal number as
// there is; the rest is ignored. No number there gives 0.
//   parseLeadingDouble: digits, '.', digits and an exponent (no hexadecimal,
//     no "inf" or "nan"); *rangeError (when given) tells that the value is
//     beyond the range of a double (overflow or underflow).
//   parseLeadingInt: digits only; a value beyond 64 bits saturates.
double parseLeadingDouble(QStringView text, bool *rangeError = nullptr, qsizetype *used = nullptr);
std::int64_t parseLeadingInt(QStringView text, qsizetype *used = nullptr);

// Formats with a '.' decimal point: fixed with `decimals` places.
QString formatFixed(double v, int decimals);
// Shortest text that reads back to the same value ("%g"-like, '.' point).
QString formatShortest(double v);

} // namespace kvelt
