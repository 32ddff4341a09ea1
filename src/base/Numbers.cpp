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
    if (*b == '+')
        ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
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
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return v;
}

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
