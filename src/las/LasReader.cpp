#include "las/LasReader.h"
#include "las/LasTexts.h"

#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QFileInfo>

#include <QStringDecoder>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kvelt::las {

namespace {

// Character classes of the data section.
enum : std::uint8_t { kOther = 0, kSeparator = 1, kLineEnd = 2 };

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> t{};
    t[' '] = kSeparator;
    t['\t'] = kSeparator;
    t[','] = kSeparator;
    t['\r'] = kLineEnd;
    t['\n'] = kLineEnd;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

inline std::uint8_t classOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Progress is reported after every this many bytes.
constexpr std::int64_t kProgressStep = 4 << 20;

// A decimal number filling [b, e): optional sign, then a digit or '.'
// (so "inf" and "nan" are not numbers), then what std::from_chars reads.
template <typename T>
bool parseNumber(const char *b, const char *e, T *v)
{
    if (b < e && *b == '+')
        ++b;
    const char *q = b < e && *b == '-' ? b + 1 : b;
    if (q >= e || !((*q >= '0' && *q <= '9') || *q == '.'))
        return false;
    const auto [p, ec] = std::from_chars(b, e, *v);
    return ec == std::errc() && p == e;
}

struct Span {
    const char *b = nullptr, *e = nullptr;
    bool empty() const { return b == e; }
    QByteArrayView view() const { return QByteArrayView(b, e - b); }
};

Span trimmed(const char *b, const char *e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    return {b, e};
}

// One header line: MNEM.UNIT VALUE : DESCRIPTION.
struct HeaderLine {
    QByteArray mnemonic;
    Span unit, value, description;
};

// The unit of a depth item with the line that carries it.
struct UnitItem {
    Span unit, line;
    bool present = false;
};

} // namespace

std::optional<bool> isFeetUnit(const QString &unit)
{
    const QString u = unit.trimmed().toUpper();
    static const QStringList metres = {QString(), QStringLiteral("M"), QStringLiteral("METER"), QStringLiteral("METERS"),
                                       QStringLiteral("METRE"), QStringLiteral("METRES"), QStringLiteral("М"), QStringLiteral("МЕТР")};
    static const QStringList feet = {QStringLiteral("F"), QStringLiteral("FT"), QStringLiteral("FEET"), QStringLiteral("FOOT")};
    if (metres.contains(u))
        return false;
    if (feet.contains(u))
        return true;
    return std::nullopt;
}

QString LasFile::mnemonicText(const QByteArray &mnemonic) const
{
    return utf8 ? QString::fromUtf8(mnemonic) : decodeCp1251(mnemonic);
}

class LasParser {
public:
    LasParser(QByteArrayView data, LasFile *out, const ReadProgress &progress)
        : m_begin(data.data()), m_end(data.data() + data.size()), m_p(m_begin), m_out(out), m_progress(progress)
    {
    }

    LasRead run();

private:
    // The next line, trimmed of blanks on both sides; false at the end.
    bool nextLine(Span *line, Span *raw = nullptr);
    static const char *lineEnd(const char *p, const char *end);
    static const char *afterLineEnd(const char *p, const char *end);

    QString text(Span s) const;
    LasRead refuse(int id, Span line);
    LasRead refuseWith(int id, const QString &arg);
    int parseHeaderLine(Span line, HeaderLine *h) const;
    LasRead readHeader();
    LasRead checkDepthUnits();
    LasRead readData();

    const char *m_begin, *m_end, *m_p;
    LasFile *m_out;
    const ReadProgress &m_progress;
    bool m_utf8Known = false;

    // Header items.
    bool m_haveWrap = false, m_haveNull = false, m_haveStrt = false, m_haveStop = false, m_haveStep = false;
    bool m_haveCurves = false;
    UnitItem m_strtUnit, m_stopUnit, m_stepUnit, m_depthUnit;
    struct RawCurve {
        Span unit, description;
    };
    std::vector<RawCurve> m_rawCurves;
};

const char *LasParser::lineEnd(const char *p, const char *end)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

const char *LasParser::afterLineEnd(const char *p, const char *end)
{
    if (p < end && *p == '\r')
        ++p;
    else if (p < end && *p == '\n')
        return p + 1;
    if (p < end && *p == '\n')
        ++p;
    return p;
}

bool LasParser::nextLine(Span *line, Span *raw)
{
    if (m_p >= m_end)
        return false;
    const char *b = m_p;
    const char *e = lineEnd(b, m_end);
    m_p = afterLineEnd(e, m_end);
    *line = trimmed(b, e);
    if (raw)
        *raw = {b, e};
    return true;
}

QString LasParser::text(Span s) const
{
    // Before the header is complete the choice is made on what was read so
    // far (a refused line is decoded like the lines before it).
    const bool utf8 = m_utf8Known ? m_out->utf8 : isValidUtf8(QByteArrayView(m_begin, s.e - m_begin));
    return utf8 ? QString::fromUtf8(s.view()) : decodeCp1251(s.view());
}

LasRead LasParser::refuse(int id, Span line) { return refuseWith(id, text(line)); }

LasRead LasParser::refuseWith(int id, const QString &arg)
{
    raiseError(msgf(id, {arg}));
    return LasRead::Refused;
}

int LasParser::parseHeaderLine(Span line, HeaderLine *h) const
{
    const char *dot = static_cast<const char *>(std::memchr(line.b, '.', size_t(line.e - line.b)));
    if (!dot)
        return LasMsg::NotLasLine;
    h->mnemonic.clear();
    for (const char *q = line.b; q < dot; ++q)
        if (!isBlank(*q))
            h->mnemonic.append(*q);
    if (h->mnemonic.isEmpty())
        return LasMsg::NotLasLine;
    if (h->mnemonic.size() > kMaxMnemonicBytes)
        return LasMsg::MnemonicTooLong;
    const char *colon = nullptr;
    for (const char *q = line.e; q > dot + 1;)
        if (*--q == ':') {
            colon = q;
            break;
        }
    if (!colon)
        return LasMsg::NotLasLine;
    const char *u = dot + 1;
    while (u < colon && !isBlank(*u))
        ++u;
    h->unit = {dot + 1, u};
    h->value = trimmed(u, colon);
    h->description = trimmed(colon + 1, line.e);
    return 0;
}

LasRead LasParser::readHeader()
{
    Span line;
    // Up to the first section.
    bool inSection = false;
    char section = 0;
    int curveLines = 0;
    while (nextLine(&line)) {
        if (line.empty())
            continue;
        if (*line.b == '~') {
            inSection = true;
            section = line.e - line.b > 1 ? char(std::toupper(static_cast<unsigned char>(line.b[1]))) : 0;
            if (section == 'A')
                return LasRead::Ok;
            if (section == 'C')
                m_haveCurves = true;
            continue;
        }
        if (!inSection || *line.b == '#' || (section != 'V' && section != 'W' && section != 'C'))
            continue;
        HeaderLine h;
        if (const int id = parseHeaderLine(line, &h))
            return refuse(id, line);
        const QByteArray key = h.mnemonic.toUpper();
        if (section == 'V') {
            if (key == "WRAP") {
                const QByteArray v = h.value.view().toByteArray().toUpper();
                if (v != "YES" && v != "NO")
                    return refuse(LasMsg::NotLasLine, line);
                m_out->wrap = v == "YES";
                m_haveWrap = true;
            } else if (key == "VERS") {
                m_out->version = text(h.value);
                // Only the leading number counts ("2.0", "3.0 something").
                const char *q = h.value.b;
                while (q < h.value.e && !isBlank(*q))
                    ++q;
                double vers = 0;
                if (parseNumber(h.value.b, q, &vers) && vers >= 3.0)
                    return refuse(LasMsg::VersionUnsupported, line);
            }
        } else if (section == 'W') {
            double *target = nullptr;
            UnitItem *unit = nullptr;
            bool *have = nullptr;
            if (key == "STRT") {
                target = &m_out->strt, unit = &m_strtUnit, have = &m_haveStrt;
            } else if (key == "STOP") {
                target = &m_out->stop, unit = &m_stopUnit, have = &m_haveStop;
            } else if (key == "STEP") {
                target = &m_out->step, unit = &m_stepUnit, have = &m_haveStep;
            } else if (key == "NULL") {
                if (!parseNumber(h.value.b, h.value.e, &m_out->nullValue))
                    return refuse(LasMsg::CannotReadValue, line);
                m_haveNull = true;
            }
            if (target) {
                if (!parseNumber(h.value.b, h.value.e, target) || !std::isfinite(*target))
                    return refuse(LasMsg::CannotReadValue, line);
                *unit = {h.unit, line, true};
                *have = true;
            }
        } else { // 'C': the first line is the depth column
            if (curveLines++ == 0) {
                m_depthUnit = {h.unit, line, true};
                m_out->depthMnemonic = h.mnemonic;
            } else {
                m_out->curves.push_back({h.mnemonic, QString(), QString()});
                m_rawCurves.push_back({h.unit, h.description});
            }
        }
    }
    return refuseWith(LasMsg::SectionsNotFound, QString());
}

LasRead LasParser::checkDepthUnits()
{
    UnitItem *items[] = {&m_strtUnit, &m_stopUnit, &m_stepUnit, &m_depthUnit};
    for (UnitItem *it : items)
        if (it->present && !isFeetUnit(text(it->unit)))
            return refuse(LasMsg::DepthUnitUnsupported, it->line);
    // The file's unit: that of the depth column, else the first one given.
    UnitItem *ruling = nullptr;
    for (UnitItem *it : {&m_depthUnit, &m_strtUnit, &m_stopUnit, &m_stepUnit})
        if (it->present && !it->unit.empty()) {
            ruling = it;
            break;
        }
    if (!ruling)
        return LasRead::Ok;
    m_out->depthUnit = text(ruling->unit);
    m_out->feet = *isFeetUnit(m_out->depthUnit);
    for (UnitItem *it : items)
        if (it->present && !it->unit.empty() && *isFeetUnit(text(it->unit)) != m_out->feet)
            return refuse(LasMsg::DepthUnitsDisagree, it->line);
    return LasRead::Ok;
}

LasRead LasParser::readData()
{
    LasFile &f = *m_out;
    const int columns = f.columns();
    const double toMetres = f.feet ? kFootMetres : 1.0;
    const bool wrap = f.wrap;
    std::vector<float> &cells = f.m_cells;
    cells.clear();
    cells.reserve(size_t((m_end - m_p) / 8));
    const std::int64_t total = m_end - m_begin;
    const char *nextReport = m_p + kProgressStep;
    const char *p = m_p;
    const char *const end = m_end;
    int column = 0; // position of the next value in its row

    while (p < end) {
        if (m_progress && p >= nextReport) {
            nextReport = p + kProgressStep;
            if (!m_progress(p - m_begin, total))
                return LasRead::Cancelled;
        }
        const char *ls = p;
        while (p < end && classOf(*p) == kSeparator)
            ++p;
        if (p < end && *p == '#') {
            p = afterLineEnd(lineEnd(p, end), end);
            continue;
        }
        int inLine = 0;
        while (p < end) {
            const std::uint8_t c = classOf(*p);
            if (c == kLineEnd)
                break;
            if (c == kSeparator) {
                ++p;
                continue;
            }
            const char *tb = p;
            while (p < end && classOf(*p) == kOther)
                ++p;
            float v;
            if (!parseNumber(tb, p, &v))
                return refuse(LasMsg::CannotReadValue, trimmed(ls, lineEnd(p, end)));
            if (column == 0) {
                // A row begins at the beginning of a line.
                if (inLine > 0)
                    return refuse(LasMsg::DataLineMismatch, trimmed(ls, lineEnd(p, end)));
                if (!(std::fabs(double(v) * toMetres) <= kMaxDepthMetres))
                    return refuse(LasMsg::CannotReadValue, trimmed(ls, lineEnd(p, end)));
            }
            cells.push_back(v);
            ++inLine;
            if (++column == columns)
                column = 0;
        }
        if (inLine > 0 && !wrap && column != 0)
            return refuse(LasMsg::CannotReadValue, trimmed(ls, p));
        p = afterLineEnd(p, end);
    }
    if (column != 0)
        return refuseWith(LasMsg::DataSectionError, QString());
    f.m_rows = std::int64_t(cells.size()) / columns;
    // Depth grows downwards in the system: a file written upwards is read
    // backwards. Decided by the data (rows whose depth is the null value
    // do not count), not by STEP, which files often get wrong.
    std::int64_t first = 0, last = f.m_rows - 1;
    while (first < f.m_rows && cells[size_t(first * columns)] == f.nullValue)
        ++first;
    while (last > first && cells[size_t(last * columns)] == f.nullValue)
        --last;
    f.m_reversed = last > first && cells[size_t(first * columns)] > cells[size_t(last * columns)];
    return LasRead::Ok;
}

LasRead LasParser::run()
{
    *m_out = LasFile();
    if (QByteArrayView(m_begin, m_end - m_begin).startsWith("\xEF\xBB\xBF"))
        m_begin = m_p = m_begin + 3;
    if (const LasRead r = readHeader(); r != LasRead::Ok)
        return r;
    // The header decides how its texts are decoded.
    const char *dataStart = m_p;
    m_out->utf8 = isValidUtf8(QByteArrayView(m_begin, dataStart - m_begin));
    m_utf8Known = true;
    for (size_t i = 0; i < m_rawCurves.size(); ++i) {
        m_out->curves[i].unit = text(m_rawCurves[i].unit);
        m_out->curves[i].description = text(m_rawCurves[i].description);
    }
    if (!m_haveCurves || !m_depthUnit.present)
        return refuseWith(LasMsg::SectionsNotFound, QString());
    const std::pair<bool, const char *> required[] = {
        {m_haveWrap, "WRAP"}, {m_haveNull, "NULL"}, {m_haveStrt, "STRT"}, {m_haveStop, "STOP"}, {m_haveStep, "STEP"}};
    for (const auto &[have, name] : required)
        if (!have)
            return refuseWith(LasMsg::InformationNotFound, QString::fromLatin1(name));
    if (const LasRead r = checkDepthUnits(); r != LasRead::Ok)
        return r;
    if (m_out->feet) {
        m_out->strt *= kFootMetres;
        m_out->stop *= kFootMetres;
        m_out->step *= kFootMetres;
    }
    return readData();
}

LasRead parseLas(QByteArrayView data, LasFile *out, const ReadProgress &progress)
{
    // A UTF-16 file is read through UTF-8: a byte-order mark, or a NUL in one
    // of the first two bytes (a LAS file never holds NUL bytes).
    std::optional<QStringDecoder::Encoding> utf16;
    if (data.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0))
            utf16 = QStringDecoder::Utf16LE;
        else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0))
            utf16 = QStringDecoder::Utf16BE;
    }
    if (utf16) {
        QStringDecoder dec(*utf16, QStringDecoder::Flag::Stateless);
        const QByteArray utf8 = QString(dec.decode(data)).toUtf8();
        LasParser p(utf8, out, progress);
        return p.run();
    }
    LasParser p(data, out, progress);
    return p.run();
}

LasRead readLasFile(const QString &path, LasFile *out, const ReadProgress &progress)
{
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(LasMsg::FileNotAvailable, {path}));
        return LasRead::Refused;
    }
    return parseLas(data, out, progress);
}

LasRead readLasFileShowingProgress(const QString &path, LasFile *out)
{
    const std::unique_ptr<Progress> progress = interaction().progress(msgf(LasMsg::ReadingFile, {QFileInfo(path).fileName()}));
    return readLasFile(path, out, [&progress](std::int64_t done, std::int64_t total) {
        progress->setRange(total);
        progress->setValue(done);
        return !progress->cancelled();
    });
}

} // namespace kvelt::las
