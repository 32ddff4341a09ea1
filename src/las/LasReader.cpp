#include "las/LasReader.h"
#include "las/LasTexts.h"

#include "base/AtomicFile.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QFileInfo>

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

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

// A decimal number at the start of [b, e): optional sign, then a digit or
// '.' (so "inf" and "nan" are not numbers), then what std::from_chars
// reads. Returns the end of the number, or nullptr.
template <typename T>
inline const char *readNumber(const char *b, const char *e, T *v)
{
    if (b < e && *b == '+' && ++b < e && *b == '-')
        return nullptr;
    const char *q = b < e && *b == '-' ? b + 1 : b;
    if (q >= e || !((*q >= '0' && *q <= '9') || *q == '.'))
        return nullptr;
    const auto [p, ec] = std::from_chars(b, e, *v);
    return ec == std::errc() ? p : nullptr;
}

// A decimal number filling [b, e).
template <typename T>
bool parseNumber(const char *b, const char *e, T *v)
{
    return readNumber(b, e, v) == e;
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

// Reads a LAS file in two steps: the header from a buffer that holds it
// whole, then the data section in chunks that end at line ends (the rows
// of a chunk are read in place).
class LasParser {
public:
    LasParser(LasFile *out, const ReadProgress &progress) : m_out(out), m_progress(progress) {}

    // The header from the start of `buffer`. When the buffer ends before the
    // data section and more of the file follows (!atEnd), NeedMore: the
    // caller reads on and tries again with a new parser and the longer
    // buffer. On Ok *dataOffset is where the data begin.
    enum class Header { Ok, Refused, NeedMore };
    Header header(QByteArrayView buffer, bool atEnd, qsizetype *dataOffset);
    // Rows of complete lines [b, e); `done` and `total` are the position of
    // b in the file and the file's size, for the progress.
    LasRead data(const char *b, const char *e, std::int64_t done, std::int64_t total);
    // Room for the values of this many bytes of data.
    void reserve(std::int64_t dataBytes) { m_out->m_cells.reserve(size_t(std::max<std::int64_t>(0, dataBytes / 8))); }
    // After the last chunk: whole rows, and the order of the rows.
    LasRead finish();

private:
    // The next line, trimmed of blanks on both sides; false at the end.
    bool nextLine(Span *line);

    QString text(Span s) const;
    LasRead refuse(int id, Span line);
    LasRead refuseWith(int id, const QString &arg);
    int parseHeaderLine(Span line, HeaderLine *h) const;
    Header readHeader(bool atEnd);
    LasRead checkDepthUnits();

    const char *m_begin = nullptr, *m_end = nullptr, *m_p = nullptr;
    LasFile *m_out;
    const ReadProgress &m_progress;
    bool m_utf8Known = false;
    int m_column = 0;                 // position of the next value in its row
    std::int64_t m_nextReport = kProgressStep;

    // Header items.
    bool m_haveWrap = false, m_haveNull = false, m_haveStrt = false, m_haveStop = false, m_haveStep = false;
    bool m_haveCurves = false;
    UnitItem m_strtUnit, m_stopUnit, m_stepUnit, m_depthUnit;
    struct RawCurve {
        Span unit, description;
    };
    std::vector<RawCurve> m_rawCurves;
};

namespace {

const char *lineEnd(const char *p, const char *end)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

const char *afterLineEnd(const char *p, const char *end)
{
    if (p < end && *p == '\r')
        ++p;
    else if (p < end && *p == '\n')
        return p + 1;
    if (p < end && *p == '\n')
        ++p;
    return p;
}

// The end of the last line end in [b, e) (b when there is none).
const char *afterLastLineEnd(const char *b, const char *e)
{
    for (const char *q = e; q > b; --q)
        if (q[-1] == '\n' || q[-1] == '\r')
            return q;
    return b;
}

} // namespace

bool LasParser::nextLine(Span *line)
{
    if (m_p >= m_end)
        return false;
    const char *b = m_p;
    const char *e = lineEnd(b, m_end);
    m_p = afterLineEnd(e, m_end);
    *line = trimmed(b, e);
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

LasParser::Header LasParser::readHeader(bool atEnd)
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
                return Header::Ok;
            if (section == 'C')
                m_haveCurves = true;
            continue;
        }
        if (!inSection || *line.b == '#' || (section != 'V' && section != 'W' && section != 'C'))
            continue;
        HeaderLine h;
        if (const int id = parseHeaderLine(line, &h)) {
            refuse(id, line);
            return Header::Refused;
        }
        const QByteArray key = h.mnemonic.toUpper();
        if (section == 'V') {
            if (key == "WRAP") {
                const QByteArray v = h.value.view().toByteArray().toUpper();
                if (v != "YES" && v != "NO") {
                    refuse(LasMsg::NotLasLine, line);
                    return Header::Refused;
                }
                m_out->wrap = v == "YES";
                m_haveWrap = true;
            } else if (key == "VERS") {
                m_out->version = text(h.value);
                // Only the leading number counts ("2.0", "3.0 something").
                const char *q = h.value.b;
                while (q < h.value.e && !isBlank(*q))
                    ++q;
                double vers = 0;
                if (parseNumber(h.value.b, q, &vers) && vers >= 3.0) {
                    refuse(LasMsg::VersionUnsupported, line);
                    return Header::Refused;
                }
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
                if (!parseNumber(h.value.b, h.value.e, &m_out->nullValue)) {
                    refuse(LasMsg::CannotReadValue, line);
                    return Header::Refused;
                }
                m_haveNull = true;
            }
            if (target) {
                if (!parseNumber(h.value.b, h.value.e, target) || !std::isfinite(*target)) {
                    refuse(LasMsg::CannotReadValue, line);
                    return Header::Refused;
                }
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
    if (!atEnd)
        return Header::NeedMore;
    refuseWith(LasMsg::SectionsNotFound, QString());
    return Header::Refused;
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

LasRead LasParser::data(const char *b, const char *const end, std::int64_t done, std::int64_t total)
{
    LasFile &f = *m_out;
    const int columns = f.columns();
    const double toMetres = f.feet ? kFootMetres : 1.0;
    const bool wrap = f.wrap;
    std::vector<float> &cells = f.m_cells;
    const char *p = b;
    int column = m_column;
    while (p < end) {
        if (m_progress && done + (p - b) >= m_nextReport) {
            m_nextReport = done + (p - b) + kProgressStep;
            if (!m_progress(done + (p - b), total))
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
            // The number is read in place; the character after it must end
            // the token.
            float v;
            const char *after = readNumber(p, end, &v);
            if (!after || (after < end && classOf(*after) == kOther))
                return refuse(LasMsg::CannotReadValue, trimmed(ls, lineEnd(p, end)));
            if (column == 0) {
                // A row begins at the beginning of a line.
                if (inLine > 0)
                    return refuse(LasMsg::DataLineMismatch, trimmed(ls, lineEnd(p, end)));
                if (!(std::fabs(double(v) * toMetres) <= kMaxDepthMetres))
                    return refuse(LasMsg::CannotReadValue, trimmed(ls, lineEnd(p, end)));
            }
            p = after;
            cells.push_back(v);
            ++inLine;
            if (++column == columns)
                column = 0;
        }
        if (inLine > 0 && !wrap && column != 0)
            return refuse(LasMsg::CannotReadValue, trimmed(ls, p));
        p = afterLineEnd(p, end);
    }
    m_column = column;
    return LasRead::Ok;
}

LasRead LasParser::finish()
{
    LasFile &f = *m_out;
    if (m_column != 0)
        return refuseWith(LasMsg::DataSectionError, QString());
    const int columns = f.columns();
    const std::vector<float> &cells = f.m_cells;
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

LasParser::Header LasParser::header(QByteArrayView buffer, bool atEnd, qsizetype *dataOffset)
{
    *m_out = LasFile();
    m_begin = m_p = buffer.data();
    m_end = buffer.data() + buffer.size();
    if (buffer.startsWith("\xEF\xBB\xBF"))
        m_begin = m_p = m_begin + 3;
    // Only complete lines while more of the file follows.
    if (!atEnd)
        m_end = afterLastLineEnd(m_begin, m_end);
    if (const Header r = readHeader(atEnd); r != Header::Ok)
        return r;
    *dataOffset = m_p - buffer.data();
    // The header decides how its texts are decoded.
    m_out->utf8 = isValidUtf8(QByteArrayView(m_begin, m_p - m_begin));
    m_utf8Known = true;
    for (size_t i = 0; i < m_rawCurves.size(); ++i) {
        m_out->curves[i].unit = text(m_rawCurves[i].unit);
        m_out->curves[i].description = text(m_rawCurves[i].description);
    }
    const auto refused = [this](int id, const QString &arg) {
        refuseWith(id, arg);
        return Header::Refused;
    };
    if (!m_haveCurves || !m_depthUnit.present)
        return refused(LasMsg::SectionsNotFound, QString());
    const std::pair<bool, const char *> required[] = {
        {m_haveWrap, "WRAP"}, {m_haveNull, "NULL"}, {m_haveStrt, "STRT"}, {m_haveStop, "STOP"}, {m_haveStep, "STEP"}};
    for (const auto &[have, name] : required)
        if (!have)
            return refused(LasMsg::InformationNotFound, QString::fromLatin1(name));
    if (checkDepthUnits() != LasRead::Ok)
        return Header::Refused;
    if (m_out->feet) {
        m_out->strt *= kFootMetres;
        m_out->stop *= kFootMetres;
        m_out->step *= kFootMetres;
    }
    return Header::Ok;
}

namespace {

// A UTF-16 file: a byte-order mark, or a NUL in one of the first two bytes
// (a LAS file never holds NUL bytes).
std::optional<QStringDecoder::Encoding> utf16Encoding(QByteArrayView data)
{
    if (data.size() < 2)
        return std::nullopt;
    const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0))
        return QStringDecoder::Utf16LE;
    if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0))
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

LasRead parseWhole(QByteArrayView data, LasFile *out, const ReadProgress &progress)
{
    LasParser parser(out, progress);
    qsizetype offset = 0;
    if (parser.header(data, true, &offset) != LasParser::Header::Ok)
        return LasRead::Refused;
    parser.reserve(data.size() - offset);
    if (const LasRead r = parser.data(data.data() + offset, data.data() + data.size(), offset, data.size()); r != LasRead::Ok)
        return r;
    return parser.finish();
}

} // namespace

LasRead parseLas(QByteArrayView data, LasFile *out, const ReadProgress &progress)
{
    // A UTF-16 file is read through UTF-8.
    if (const auto utf16 = utf16Encoding(data)) {
        QStringDecoder dec(*utf16, QStringDecoder::Flag::Stateless);
        const QByteArray utf8 = QString(dec.decode(data)).toUtf8();
        return parseWhole(utf8, out, progress);
    }
    return parseWhole(data, out, progress);
}

LasRead readLasFile(const QString &path, LasFile *out, const ReadProgress &progress)
{
    // The header is read whole, the data in chunks of kChunk bytes that end
    // at line ends: a large file never sits in memory twice.
    constexpr qint64 kChunk = 1 << 20;
    const auto notAvailable = [&path] {
        raiseError(msgf(LasMsg::FileNotAvailable, {path}));
        return LasRead::Refused;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return notAvailable();
    const std::int64_t total = f.size();
    QByteArray buf;
    const auto readMore = [&f, &buf](qint64 n) {
        const qsizetype at = buf.size();
        buf.resize(at + qsizetype(n));
        const qint64 got = f.read(buf.data() + at, n);
        buf.resize(at + qsizetype(std::max<qint64>(got, 0)));
        return got >= 0;
    };
    if (!readMore(kChunk))
        return notAvailable();
    if (utf16Encoding(buf)) {
        while (!f.atEnd())
            if (!readMore(kChunk))
                return notAvailable();
        return parseLas(buf, out, progress);
    }
    std::unique_ptr<LasParser> parser;
    qsizetype offset = 0;
    for (;;) {
        parser = std::make_unique<LasParser>(out, progress);
        const LasParser::Header h = parser->header(buf, f.atEnd(), &offset);
        if (h == LasParser::Header::Refused)
            return LasRead::Refused;
        if (h == LasParser::Header::Ok)
            break;
        if (!readMore(std::max<qint64>(kChunk, buf.size()))) // doubling: a header is read in linear time
            return notAvailable();
    }
    parser->reserve(total - offset);
    std::int64_t done = offset;
    buf.remove(0, offset);
    for (;;) {
        const bool atEnd = f.atEnd();
        const char *b = buf.constData();
        const char *cut = atEnd ? b + buf.size() : afterLastLineEnd(b, b + buf.size());
        if (const LasRead r = parser->data(b, cut, done, total); r != LasRead::Ok)
            return r;
        done += cut - b;
        buf.remove(0, cut - b);
        if (atEnd)
            break;
        if (!readMore(kChunk))
            return notAvailable();
    }
    return parser->finish();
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
