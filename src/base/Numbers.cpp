/*
 * Parses and formats numbers with std::from_chars and std::to_chars, which never consult the C
 * locale. parseDouble and parseInt narrow the trimmed text to ASCII and require from_chars to
 * consume all of it. The leading-part parsers scan by hand, gather the accepted characters into a
 * narrow string and report how many they used. parseDigitsSaturating and parseLeadingInt clamp
 * rather than wrap on overflow.
 */
#include "base/Numbers.h"

#include <charconv>
#include <string>

namespace kvelt {
namespace {

std::string toAscii(QStringView text, bool *ok)
{
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Any character above 0x7F fails the whole text, so non-ASCII digits never reach
        // from_chars.
        if (c.unicode() > 0x7F) {
            *ok = false;
            return {};
        }
        s.push_back(char(c.unicode()));
    }
    *ok = true;
    return s;
}

} // namespace

std::optional<double> parseDouble(QStringView text)
{
    bool ok = false;
    std::string s = toAscii(text.trimmed(), &ok);
    if (!ok || s.empty())
        return std::nullopt;
    const char *b = s.data();
    const char *e = s.data() + s.size();
    // from_chars accepts a leading '-' but not '+', so one '+' is stepped over.
    if (*b == '+')
        ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // p != e refuses trailing characters, e.g. "1.5x".
    if (ec != std::errc() || p != e)
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseInt(QStringView text)
{
    bool ok = false;
    std::string s = toAscii(text.trimmed(), &ok);
    if (!ok || s.empty())
        return std::nullopt;
    const char *b = s.data();
    const char *e = s.data() + s.size();
    if (*b == '+')
        ++b;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e)
        return std::nullopt;
    return v;
}

std::optional<std::uint64_t> parseDigitsSaturating(QStringView text)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const std::uint64_t d = std::uint64_t(c.unicode() - u'0');
        // The test v > (kMax - d) / 10 is exact in integer division; once v reaches kMax it stays
        // there for every later digit.
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return v;
}

// A '+' sign is dropped rather than copied, for from_chars. An 'e' without digits after it is left
// unread: "2e5x" gives 200000 with *used 3, while "2e" gives 2 with *used 1.
double parseLeadingDouble(QStringView text, bool *rangeError, qsizetype *used)
{
    if (rangeError)
        *rangeError = false;
    if (used)
        *used = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string s;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            s.push_back('-');
        ++i;
    }
    auto digit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    int digits = 0;
    while (digit(i)) {
        s.push_back(char(text[i].unicode()));
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        qsizetype k = i + 1;
        std::string frac = ".";
        while (digit(k)) {
            frac.push_back(char(text[k].unicode()));
            ++k;
            ++digits;
        }
        // The point is taken only with a digit on one side or the other: ".5" and "5." are read,
        // while a lone "." is no number and gives 0 with *used 0.
        if (digits > 0) {
            s += frac;
            i = k;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        std::string ex = "e";
        if (k < n && (text[k] == u'-' || text[k] == u'+')) {
            ex.push_back(char(text[k].unicode()));
            ++k;
        }
        if (digit(k)) {
            while (digit(k)) {
                ex.push_back(char(text[k].unicode()));
                ++k;
            }
            s += ex;
            i = k;
        }
    }
    if (used)
        *used = i;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)p;
    if (ec == std::errc::result_out_of_range) {
        if (rangeError)
            *rangeError = true;
        // The value C gives with its range error: the largest double with
        // the sign for an overflow, zero for an underflow.
        const qsizetype e = qsizetype(s.find('e'));
        // Example: "1e-400" gives 0, and "-1e400" gives minus the largest double.
        const bool negativeExponent = e != qsizetype(std::string::npos) && e + 1 < qsizetype(s.size()) && s[size_t(e + 1)] == '-';
        if (negativeExponent)
            return 0.0;
        return s[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return v;
}

// Digits accumulate in an unsigned value clamped at 2^63, one above INT64_MAX. So
// "-9223372036854775808" gives INT64_MIN, while the same digits without the minus give INT64_MAX.
// *used stays 0 when no digit follows the sign.
std::int64_t parseLeadingInt(QStringView text, qsizetype *used)
{
    if (used)
        *used = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digitsStart = i;
    std::uint64_t v = 0;
    constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        const std::uint64_t d = std::uint64_t(text[i].unicode() - u'0');
        v = v > (kLimit - d) / 10 ? kLimit : v * 10 + d;
        ++i;
    }
    if (i == digitsStart)
        return 0;
    if (used)
        *used = i;
    if (negative)
        return v >= kLimit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(v);
    return v >= kLimit ? std::numeric_limits<std::int64_t>::max() : std::int64_t(v);
}

// A result longer than the 128-byte buffer fails and gives "0": 1e200 with 2 decimals needs 204
// characters.
QString formatFixed(double v, int decimals)
{
    char buf[128];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf, p - buf);
}

QString formatShortest(double v)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf, p - buf);
}

} // namespace kvelt
