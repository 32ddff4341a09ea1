/*
 * Reads the tagged description text of a plot primitive into the fields that drawing needs, and
 * looks up each type's drawing pass in the type table. parsePrimitive first takes out any quoted
 * text, then reads the tags for its type with tagNumber. A result is drawable only when every
 * number its type needs is in range.
 */
#include "plotting/Primitives.h"

#include <limits>

namespace kvelt::plotting {

namespace {

// Tags, written with the Cyrillic letters of the type table.
const QString kTagText = QStringLiteral(u"<Т>");
const QString kTagStrip = QStringLiteral(u"<П");
const QString kTagLeftStrip = QStringLiteral(u"<Л");
const QString kTagAlignLeft = QStringLiteral(u"<ГЛ>");
const QString kTagAlignCentre = QStringLiteral(u"<ГЦ>");
const QString kTagAlignRight = QStringLiteral(u"<ГП>");
const QString kTagTextTop = QStringLiteral(u"<ВВ>");
const QString kTagDown = QStringLiteral(u"<Н>");
const QString kTagCurve = QStringLiteral(u"<К");
const QString kTagLeftSide = QStringLiteral(u"<Л>");
const QString kTagFirst = QStringLiteral(u"<1К");
const QString kTagSecond = QStringLiteral(u"<2К");
const QString kTagSecondLeft = QStringLiteral(u"<2КЛ>");
const QString kTagSecondRight = QStringLiteral(u"<2КП>");

// An absent number is never in range.
bool inRange(std::optional<std::int64_t> v, std::int64_t lo, std::int64_t hi)
{
    return v && *v >= lo && *v <= hi;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

} // namespace

PrimPass primitivePass(int type)
{
    // Types outside the table draw in no pass; OverCurves wins when both pass flags are set.
    if (type < 0 || type >= kPrimitiveTypeCount)
        return PrimPass::None;
    const std::uint32_t f = kPrimitiveTypes[type].flags;
    if (f & PrimFlag::OverCurves)
        return PrimPass::OverCurves;
    if (f & PrimFlag::UnderCurves)
        return PrimPass::UnderCurves;
    return PrimPass::Background;
}

bool primitiveSpansInterval(int type)
{
    // Only the low two flag bits are compared, so other flags do not affect the result.
    return type >= 0 && type < kPrimitiveTypeCount && (kPrimitiveTypes[type].flags & 3u) == PrimFlag::Interval;
}

std::optional<QString> takeQuotedText(const QString &text, QString *rest)
{
    *rest = text;
    const qsizetype t = text.indexOf(kTagText);
    if (t < 0)
        return std::nullopt;
    const qsizetype open = t + kTagText.size();
    if (open >= text.size() || text[open] != QLatin1Char('"'))
        return std::nullopt;
    // The closing quote is the last quote anywhere in the text, so quotes inside the text are kept
    // in the result.
    const qsizetype close = text.lastIndexOf(QLatin1Char('"'));
    if (close <= open)
        return QString(); // the opening quote is the last one
    const QString quoted = text.mid(open, close - open + 1);
    // Every copy of the quoted part, quotes included, is removed from rest, so tags inside the
    // quoted text are not read as tags.
    rest->replace(quoted, QString());
    return text.mid(open + 1, close - open - 1);
}

// Reads the number after the first occurrence of prefix, after blanks and an optional sign. With
// no digits the result is 0, which a range starting at 1 refuses.
std::optional<std::int64_t> tagNumber(const QString &text, const QString &prefix)
{
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + prefix.size();
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::int64_t v = 0;
    constexpr std::int64_t kCap = std::numeric_limits<std::int32_t>::max();
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min(kCap + 1, v * 10 + (text[i].unicode() - '0'));
    return negative ? -v : v;
}

ParsedPrimitive parsePrimitive(int type, const QString &text, int curveCount)
{
    ParsedPrimitive p;
    QString rest = text;
    if (type == 0 || type == 5) {
        const std::optional<QString> t = takeQuotedText(text, &rest);
        if (t) {
            p.hasText = true;
            p.text = *t;
        } else if (type == 0) {
            return p;
        }
    }
    // Right alignment is read for any type, centring only for types 0 and 1.
    if (rest.contains(kTagAlignRight))
        p.hAlign = ParsedPrimitive::HAlign::Right;
    else if ((type == 0 || type == 1) && rest.contains(kTagAlignCentre))
        p.hAlign = ParsedPrimitive::HAlign::Centre;
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
        const auto n = tagNumber(rest, kTagStrip);
        // Strips are numbered 1 to 51.
        if (!inRange(n, 1, 51))
            return p;
        p.strip = int(*n);
        p.textTop = type == 0 && rest.contains(kTagTextTop);
        // textTop applies only to type 0 and down only to types 1 to 4.
        p.down = type != 0 && rest.contains(kTagDown);
        p.drawable = true;
        return p;
    }
    case 5: {
        const auto k = tagNumber(rest, kTagCurve);
        if (!inRange(k, 1, curveCount))
            return p;
        p.curve = int(*k);
        p.leftSide = rest.contains(kTagLeftSide);
        p.drawable = true;
        return p;
    }
    case 6: {
        const auto k = tagNumber(rest, kTagFirst);
        if (!inRange(k, 1, curveCount))
            return p;
        p.curve = int(*k);
        // The left and right edge tags begin with kTagSecond, so they are checked first; otherwise
        // tagNumber would read them as a second curve with no number.
        if (rest.contains(kTagSecondLeft)) {
            p.second = ParsedPrimitive::Second::LeftEdge;
        } else if (rest.contains(kTagSecondRight)) {
            p.second = ParsedPrimitive::Second::RightEdge;
        } else {
            const auto m = tagNumber(rest, kTagSecond);
            if (!inRange(m, 1, curveCount))
                return p;
            p.second = ParsedPrimitive::Second::Curve;
            p.curve2 = int(*m);
        }
        p.drawable = true;
        return p;
    }
    case 7: {
        const auto l = tagNumber(rest, kTagLeftStrip);
        const auto r = tagNumber(rest, kTagStrip);
        // Both strips must lie in 1 to 51, and the left one may not be past the right one.
        if (!inRange(l, 1, 51) || !inRange(r, 1, 51) || *l > *r)
            return p;
        p.leftStrip = int(*l);
        p.strip = int(*r);
        p.drawable = true;
        return p;
    }
    default:
        return p;
    }
}

} // namespace kvelt::plotting
