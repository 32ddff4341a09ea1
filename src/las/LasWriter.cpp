/*
 * Builds a LAS file from a blank text and export data, then writes it. Each blank line is cut to
 * kBlankLineMax; a line holding "NULL." is copied as is and sets the null value, and every other
 * line has its @NAME placeholders replaced by header values. Then comes one curve line per curve
 * that has values, the "~Ascii Log Data" line, and one row for every 10 cm from top to bottom. The
 * rows are formatted in place into a buffer sized in advance. All text is encoded with encodeCp866
 * and every line ends in CR LF.
 */
#include "las/LasWriter.h"
#include "las/LasTexts.h"

#include "app/refs/CurveNames.h"
#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/PendingError.h"

#include <charconv>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <functional>

namespace kvelt::las {

namespace {

QString fixed(double v, int decimals)
{
    // Locale-free; gives an empty text when the digits do not fit in 64 bytes.
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? QString::fromLatin1(buf, p - buf) : QString();
}

// printf "%<width>.<decimals>f" of v without the locale, at w; returns the
// end.
char *putFixed(char *w, double v, int width, int decimals)
{
    char buf[400];
    // On a conversion error n is 0, so only the padding is written.
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const std::ptrdiff_t n = ec == std::errc() ? p - buf : 0;
    // Right-justified to width; a longer number is not cut, e.g. 1.5 at width 6 with 1 decimal
    // gives "   1.5".
    for (std::ptrdiff_t k = n; k < width; ++k)
        *w++ = ' ';
    std::memcpy(w, buf, size_t(n));
    return w + n;
}

// The same for units / 10^(decimals + 1) (cm to "%.1f" metres, value units
// to "%.3f"): one decimal digit is dropped. Unless it is a 5, no tie is
// near and rounding the integer gives what the formatter gives for the
// nearest double; a 5 goes through the formatter.
char *putDropOneDigit(char *w, std::int64_t units, int width, int decimals)
{
    // A dropped 5 is a tie in decimal, and the formatter's result then depends on the binary value
    // of units / 10^(decimals+1), so it is left to the formatter.
    if (units % 10 == 5 || units % 10 == -5) {
        double scale = 10;
        for (int k = 0; k < decimals; ++k)
            scale *= 10;
        return putFixed(w, double(units) / scale, width, decimals);
    }
    // Rounds the magnitude half up and restores the sign afterwards, e.g. units 1234 with 1
    // decimal: t = 1239 / 10 = 123, written as "12.3".
    std::uint64_t t = (std::uint64_t(units < 0 ? -units : units) + 5) / 10;
    char buf[32];
    char *e = buf + sizeof buf;
    char *p = e;
    for (int k = 0; k < decimals; ++k, t /= 10)
        *--p = char('0' + t % 10);
    *--p = '.';
    // do-while so that the integer part always has at least one digit (t 7 with 1 decimal gives
    // "0.7").
    do {
        *--p = char('0' + t % 10);
        t /= 10;
    } while (t > 0);
    if (units < 0)
        *--p = '-';
    for (std::ptrdiff_t k = e - p; k < width; ++k)
        *w++ = ' ';
    std::memcpy(w, p, size_t(e - p));
    return w + (e - p);
}

// cm as metres with two decimals; hundredths turns a value times 100 into one decimal, e.g. 1234
// gives "12.3".
QString metres(std::uint32_t cm) { return fixed(cm / 100.0, 2); }
QString hundredths(std::uint32_t v) { return fixed(v / 100.0, 1); }

struct Placeholder {
    QString name; // without '@'
    std::function<QString(const LasHeaderInfo &)> value;
};

const std::vector<Placeholder> &placeholders()
{
    // Built on the first call and kept; PERF and MUFT entries are numbered from 0 below their
    // ResearchInfo counts.
    static const std::vector<Placeholder> table = [] {
        using I = const LasHeaderInfo &;
        std::vector<Placeholder> t = {
            {QStringLiteral("FIELD"), [](I i) { return i.field; }},
            {QStringLiteral("WELL"), [](I i) { return i.well; }},
            {QStringLiteral("KUST"), [](I i) { return i.pad; }},
            {QStringLiteral("TYPEW"), [](I i) { return i.research.wellType(); }},
            {QStringLiteral("TYPER"), [](I i) { return i.research.researchType(); }},
            {QStringLiteral("CUSTM"), [](I i) { return i.research.customer(); }},
            {QStringLiteral("OPERT"), [](I i) { return i.research.operative(); }},
            {QStringLiteral("ISPLN"), [](I i) { return i.enterprise; }},
            {QStringLiteral("PETLA"), [](I i) { return fixed(i.research.loopLength() / 100.0, 1); }},
            {QStringLiteral("UDVLW"), [](I i) { return hundredths(i.research.pressureOperatingX100()); }},
            {QStringLiteral("UDVLS"), [](I i) { return hundredths(i.research.pressureShutX100()); }},
            {QStringLiteral("DEBIT"), [](I i) { return hundredths(i.research.rateX100()); }},
            {QStringLiteral("OBVOD"), [](I i) { return hundredths(i.research.waterX100()); }},
            {QStringLiteral("KOLDM"), [](I i) { return QString::number(std::int32_t(i.research.casingDiameterMm())); }},
            {QStringLiteral("KOLDP"), [](I i) { return metres(i.research.casingEndCm()); }},
            {QStringLiteral("NKTDM"), [](I i) { return QString::number(std::int32_t(i.research.tubeDiameterMm())); }},
            {QStringLiteral("NKTDP"), [](I i) { return metres(i.research.tubeEndCm()); }},
            {QStringLiteral("ZABOY"), [](I i) { return metres(i.research.bottomHoleCm()); }},
            {QStringLiteral("PAKER"), [](I i) { return metres(i.research.packerDepthCm()); }},
            {QStringLiteral("ROTOR"), [](I i) { return metres(i.research.rotaryExcessCm()); }},
            {QStringLiteral("STRT"), [](I i) { return fixed(i.top / 100.0, 2); }},
            {QStringLiteral("STOP"), [](I i) { return fixed(i.bottom / 100.0, 2); }},
            {QStringLiteral("DATER"), [](I i) {
                 const QDateTime t = i.research.startTime().toDateTime();
                 // An invalid start time leaves the placeholder empty, as DATER and TIMEB do.
                 return t.isValid() ? t.toString(QStringLiteral("yyyy.MM.dd")) : QString();
             }},
            {QStringLiteral("TIMEB"), [](I i) {
                 const QDateTime t = i.research.startTime().toDateTime();
                 return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
             }},
        };
        for (int k = 0; k < research::ResearchInfo::kPerforationCount; ++k)
            t.push_back({QStringLiteral("PERF%1").arg(k), [k](I i) {
                             const auto [top, bottom] = i.research.perforation(k);
                             // A perforation whose top is 0 gives an empty text; otherwise "top
                             // bottom" in metres.
                             return top == 0 ? QString() : metres(top) + QLatin1Char(' ') + metres(bottom);
                         }});
        for (int k = 0; k < research::ResearchInfo::kStartingCollarCount; ++k)
            t.push_back({QStringLiteral("MUFT%1").arg(k), [k](I i) {
                             const std::uint32_t c = i.research.startingCollar(k);
                             return c == 0 ? QString() : metres(c);
                         }});
        return t;
    }();
    return table;
}

// The number at the start of `s` (blanks skipped); nullopt when none.
std::optional<double> leadingNumber(QStringView s)
{
    // Only characters that can belong to a number are copied, so "-999.25 : null" yields
    // "-999.25". A leading '+' is then skipped because std::from_chars does not accept it.
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
        s = s.mid(1);
    QByteArray b;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            break;
        b.append(char(u));
    }
    const char *p = b.constData(), *e = p + b.size();
    if (p < e && *p == '+')
        ++p;
    double v = 0;
    const auto r = std::from_chars(p, e, v);
    if (r.ec != std::errc() || r.ptr == p)
        return std::nullopt;
    return v;
}

} // namespace

QString fillPlaceholders(const QString &line, const LasHeaderInfo &info)
{
    QString out;
    out.reserve(line.size());
    qsizetype i = 0;
    while (i < line.size()) {
        // The text between placeholders is copied unchanged. Scanning resumes after each
        // replacement, so substituted values are never scanned again.
        const qsizetype at = line.indexOf(u'@', i);
        if (at < 0) {
            out += QStringView(line).mid(i);
            break;
        }
        out += QStringView(line).mid(i, at - i);
        // When one placeholder name is a prefix of another at this '@', the longer name is taken.
        const Placeholder *best = nullptr;
        for (const Placeholder &p : placeholders())
            if (QStringView(line).mid(at + 1).startsWith(p.name) && (!best || p.name.size() > best->name.size()))
                best = &p;
        if (best) {
            out += best->value(info);
            i = at + 1 + best->name.size();
        } else {
            // An '@' that starts no known name is kept as written.
            out += u'@';
            i = at + 1;
        }
    }
    return out;
}

// Case-sensitive: only "NULL." marks the null line.
bool isNullLine(const QString &line) { return line.contains(QLatin1String("NULL.")); }

double nullValueOfLine(const QString &line)
{
    // The value may follow the dot directly ("NULL.-999.25") or the unit ("NULL.M -999"); a line
    // that has neither gives 0.
    const qsizetype dot = line.indexOf(u'.');
    if (dot < 0)
        return 0;
    QStringView rest = QStringView(line).mid(dot + 1);
    if (const auto v = leadingNumber(rest))
        return *v;
    // "NULL.UNIT value": the number after the unit.
    qsizetype k = 0;
    while (k < rest.size() && rest[k] != u' ' && rest[k] != u'\t')
        ++k;
    return leadingNumber(rest.mid(k)).value_or(0.0);
}

QStringList blankLines(const QByteArray &blank)
{
    // CR LF and lone CR become LF, so every kind of line end splits the text. A final line end
    // leaves no empty last line.
    QString text = decodeUtf8OrCp1251(blank);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<std::int32_t> curveValueUnitsAt(const LasExportCurve &c, std::int32_t depthCm)
{
    // A non-positive step, or a depth outside [top, bottom], gives nullopt.
    if (c.step <= 0 || depthCm < c.top || depthCm > c.bottom)
        return std::nullopt;
    // The sample at or above the depth is used, with no interpolation: top 1000, step 10, depth
    // 1025 gives index 2.
    const std::int64_t index = (std::int64_t(depthCm) - c.top) / c.step;
    if (index >= std::int64_t(c.values.size()))
        return std::nullopt;
    return c.values[size_t(index)];
}

double curveValueAt(const LasExportCurve &c, std::int32_t depthCm, double nullValue)
{
    const std::optional<std::int32_t> v = curveValueUnitsAt(c, depthCm);
    // Values are stored as units of 1/10000.
    return v ? *v / 10000.0 : nullValue;
}

QByteArray lasFileBytes(const QStringList &blank, const LasExportData &data, const CurveNamesTable &names)
{
    QByteArray out;
    const auto line = [&out](const QString &text) {
        out += encodeCp866(text);
        out += "\r\n";
    };
    double nullValue = 0;
    for (const QString &raw : blank) {
        // When several NULL lines are present, the last one sets the null value used for missing
        // samples. Filled lines are cut again, because replacements can lengthen them.
        const QString l = raw.left(kBlankLineMax);
        if (isNullLine(l)) {
            nullValue = nullValueOfLine(l);
            line(l);
        } else {
            line(fillPlaceholders(l, data.header).left(kBlankLineMax));
        }
    }
    // Curves without values are left out of both the curve lines and the rows.
    std::vector<const LasExportCurve *> curves;
    for (const LasExportCurve &c : data.curves)
        if (!c.values.empty())
            curves.push_back(&c);
    for (const LasExportCurve *c : curves) {
        // A type the reference does not know is written by its code, so the
        // line stays a LAS curve line.
        const SCurveName *type = names.find(c->type);
        // With a known LAS text the line is that text padded to 19 characters, then ':' and the
        // curve name.
        const QString las = type ? type->lasText : QString();
        if (!las.isEmpty())
            line(las.leftJustified(19) + QLatin1Char(':') + c->name);
        else
            line(c->type.leftJustified(4) + QStringLiteral(".              :") + c->name);
    }
    line(QStringLiteral("~Ascii Log Data"));
    const std::int32_t top = data.header.top, bottom = data.header.bottom;
    // When bottom < top only the header is written.
    if (bottom >= top) {
        // The rows are written in place into room for the longest row.
        char nullBuf[400];
        const qsizetype nullLength = putFixed(nullBuf, nullValue, 10, 3) - nullBuf;
        // One row per 10 cm starting at top: top 1000 and bottom 1035 give 35 / 10 + 1 = 4 rows
        // (1000 to 1030). A bottom that is off this grid is not written.
        const std::int64_t rows = (std::int64_t(bottom) - top) / 10 + 1;
        // Per row: 16 bytes for the depth, then for each curve a blank plus the larger of 12 and
        // the null text, then 2 for CR LF.
        const qsizetype rowMax = 16 + qsizetype(curves.size()) * (1 + std::max<qsizetype>(12, nullLength)) + 2;
        const qsizetype start = out.size();
        out.resize(start + qsizetype(rows) * rowMax);
        char *w = out.data() + start;
        for (std::int64_t r = 0; r < rows; ++r) {
            const std::int32_t d = std::int32_t(top + r * 10);
            // Depth in cm written as "%6.1f" metres: 1230 gives "  12.3".
            w = putDropOneDigit(w, d, 6, 1);
            for (const LasExportCurve *c : curves) {
                *w++ = ' ';
                if (const std::optional<std::int32_t> v = curveValueUnitsAt(*c, d)) {
                    // Value units written as "%10.3f": 123456 rounds to "12.346", padded to 10.
                    w = putDropOneDigit(w, *v, 10, 3);
                } else {
                    // A missing sample is written as the preformatted null text.
                    std::memcpy(w, nullBuf, size_t(nullLength));
                    w += nullLength;
                }
            }
            *w++ = '\r';
            *w++ = '\n';
        }
        // Cuts the unused tail of the room reserved for the rows.
        out.truncate(w - out.data());
    }
    return out;
}

bool exportLasFile(const QString &blankPath, const QString &outPath, const LasExportData &data, const CurveNamesTable &names)
{
    QByteArray blank;
    // A blank that cannot be read, or an output that cannot be written, raises the message naming
    // the path.
    if (!readWholeFile(blankPath, &blank))
        return raiseError(msgf(LasMsg::FileNotAvailable, {blankPath}));
    if (!writeFileAtomic(outPath, lasFileBytes(blankLines(blank), data, names)))
        return raiseError(msgf(LasMsg::FileNotWritten, {outPath}));
    return true;
}

} // namespace kvelt::las
