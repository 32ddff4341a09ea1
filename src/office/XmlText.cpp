/*
 * Filters text down to the code points XML 1.0 allows, then returns it as a QString, reports
 * whether anything would be dropped, or appends it as escaped UTF-8. All three entry points go
 * through forEachAllowed, which walks the UTF-16 and pairs surrogates, so they drop exactly the
 * same characters. rgbHexOfBgr turns a BGR colour integer into upper-case RRGGBB.
 */
#include "office/XmlText.h"

namespace kvelt::office {

namespace {
bool allowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls f(codePoint) for every code point that XML allows.
template <typename F>
void forEachAllowed(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // A valid pair yields one code point above 0xFFFF and skips both units; a high surrogate
        // with no low one after it is dropped, and the next unit is read normally.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                f(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
                ++i;
            }
            continue; // a lone high surrogate is dropped
        }
        // A low surrogate that reaches this point has no high one before it.
        if (QChar::isLowSurrogate(u))
            continue;
        if (allowed(u))
            f(char32_t(u));
    }
}

void appendUtf8(std::string &out, char32_t c)
{
    // Example: U+00E9 takes the two-byte branch, giving 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

void appendEscapedCodePoint(std::string &out, char32_t c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: appendUtf8(out, c);
    }
}
} // namespace

QString xmlSafe(QStringView text)
{
    // Text that needs no filtering is copied without being rebuilt.
    if (isXmlSafe(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    forEachAllowed(text, [&](char32_t c) {
        if (c >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    });
    return out;
}

bool isXmlSafe(QStringView text)
{
    qsizetype kept = 0;
    // Counts the UTF-16 units that would survive, so any dropped unit makes the count shorter than
    // the input.
    forEachAllowed(text, [&](char32_t c) { kept += c >= 0x10000 ? 2 : 1; });
    return kept == text.size();
}

void appendXmlEscaped(std::string &out, QStringView text)
{
    forEachAllowed(text, [&](char32_t c) { appendEscapedCodePoint(out, c); });
}

QString rgbHexOfBgr(int bgr)
{
    // Only the low 24 bits count: 0x0000FF has red 0xFF and gives "FF0000".
    const unsigned v = unsigned(bgr) & 0xFFFFFFu;
    const unsigned r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return QStringLiteral("%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace kvelt::office
