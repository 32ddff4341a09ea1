/*
 * Loads the curve names file and the Information file into ReferenceData. Both loaders read the
 * whole file, split it into lines with splitReferenceText, and locate ':'-headed sections with
 * findSection and sectionLength. The result is built in a local container and stored only when
 * every part parsed. On failure they set the pending error through raiseError and return false.
 * The free functions wrap the loaders with the boxes start-up shows, and
 * installDefaultReferenceFiles seeds the program data folder from compiled-in resources.
 */
#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace kvelt {
namespace {

// refListSpec indexes this array by int(list), so the entries must stay in RefList enum order.
// Each gives the section text id, the fallback text id and the maximum entry length.
const RefListSpec kListSpecs[kRefListCount] = {
    {RefList::Field, 8199, 8214, 35},
    {RefList::WellType, 8200, 8215, 29},
    {RefList::LoggingType, 8201, 8216, 63},
    {RefList::Customer, 8202, 8217, 35},
    {RefList::Operative, 8203, 8218, 35},
    {RefList::Conditions, 8204, 8219, 35},
    {RefList::Enterprise, 8207, 8221, 35},
};

const QString kArrow = QStringLiteral("--->");

// One group of three lines of "Curve names"; false with the pending error set.
bool parseCurveGroup(const QString &nameLine, const QString &mnemonicLine, const QString &scaleLine, SCurveName *out)
{
    SCurveName e;
    // Name line: "Name ---> (N) C1 C2 ... CN" for a vector curve, else the name.
    const qsizetype arrow = nameLine.indexOf(kArrow);
    if (arrow >= 0) {
        // The name is the text before the arrow with trailing blanks dropped, cut to 35
        // characters.
        e.name = trimTrailingBlanks(nameLine.left(arrow)).left(kCurveNameMaxChars);
        // The count is taken from the parentheses after the arrow. For example, "Resistivity --->
        // (3) R1 R2 R3" gives count 3 and components R1, R2, R3.
        const qsizetype open = nameLine.indexOf(u'(', arrow + kArrow.size());
        const qsizetype close = open < 0 ? -1 : nameLine.indexOf(u')', open + 1);
        if (close < 0)
            return raiseError(msgf(RefsMsg::VectorInvalid, {nameLine}));
        // Saturating: an overlong count is simply too large, never wrapped.
        const auto n = parseDigitsSaturating(QStringView(nameLine).mid(open + 1, close - open - 1));
        // Fails when the text in the parentheses does not parse or names more than 64 components.
        if (!n || *n > std::uint64_t(kMaxVectorComponents))
            return raiseError(msgf(RefsMsg::VectorInvalid, {nameLine}));
        const QStringList words = nameLine.mid(close + 1).split(u' ', Qt::SkipEmptyParts);
        // Words beyond the count are ignored; fewer words than the count are an error.
        if (words.size() < qsizetype(*n))
            return raiseError(msgf(RefsMsg::VectorInvalid, {nameLine}));
        e.components = words.mid(0, qsizetype(*n));
        // For example, a count of 3 gives 0x80000003, which isVector() and componentCount() decode
        // back.
        e.vector = kVectorCurveBit | std::uint32_t(*n);
    } else {
        e.name = nameLine.left(kCurveNameMaxChars);
    }

    // Mnemonic line: a short line is the mnemonic; otherwise "MNE = LAS text".
    if (mnemonicLine.size() < kMnemonicUnits) {
        // A line of up to 3 characters is the mnemonic as it stands, with no trimming and no LAS
        // text.
        e.mnemonic = mnemonicLine;
    } else {
        // Longer lines need '='. The text before it, with trailing blanks dropped, is the mnemonic
        // and may hold at most 3 characters. The text after it is the LAS text, cut to 19
        // characters. For example, "GR = Gamma" gives mnemonic "GR" and LAS text " Gamma", which
        // keeps its leading blank.
        const qsizetype eq = mnemonicLine.indexOf(u'=');
        if (eq < 0)
            return raiseError(msgf(RefsMsg::MnemonicTooLong, {nameLine}));
        e.mnemonic = trimTrailingBlanks(mnemonicLine.left(eq));
        if (e.mnemonic.size() > kMnemonicMaxChars)
            return raiseError(msgf(RefsMsg::MnemonicTooLong, {nameLine}));
        e.lasText = mnemonicLine.mid(eq + 1).left(kLasTextMaxChars);
    }

    // Scale line: decimal digits only; an empty line gives 0.
    const auto scale = parseDigitsSaturating(scaleLine);
    // Values above the int32 maximum are refused. Because parsing saturates, a very long digit
    // string stays above that limit instead of wrapping back into range.
    if (!scale || *scale > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return raiseError(msgf(RefsMsg::ScaleNotNumeric, {nameLine}));
    e.scale = std::int32_t(*scale);

    *out = std::move(e);
    return true;
}

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<QByteArray> readFile(const QString &path)
{
    QByteArray data;
    if (!readWholeFile(path, &data))
        return std::nullopt;
    return data;
}

} // namespace

const RefListSpec &refListSpec(RefList list) { return kListSpecs[int(list)]; }

QString curveNamesFileName() { return msg(RefsMsg::CurveNamesFileName); }
QString informationFileName() { return msg(RefsMsg::InformationFileName); }
QString curveNamesFileName(Language lang) { return msg(RefsMsg::CurveNamesFileName, lang); }
QString informationFileName(Language lang) { return msg(RefsMsg::InformationFileName, lang); }

// Starts with empty lists that already carry their fallback texts.
ReferenceData::ReferenceData() { clearInformation(); }

void ReferenceData::clearInformation()
{
    for (const RefListSpec &s : kListSpecs) {
        CStringArrayMy &l = list(s.list);
        l.clear();
        l.setFallback(msg(s.fallbackTextId));
    }
    m_informationLoaded = false;
}

QStringList ReferenceData::conditionNames() const
{
    QStringList out;
    const QStringList &all = conditions().items();
    // Even entries are the names. A list of 5 entries gives the names at 0, 2 and 4, so a final
    // name without a description is still listed.
    for (qsizetype i = 0; i < all.size(); i += 2)
        out.append(all[i]);
    return out;
}

QString ReferenceData::conditionName(std::int64_t pair) const
{
    // Above INT64_MAX/2, 2*pair would overflow, so such pairs and negative pairs get the fallback
    // directly. Every other pair goes to at(2*pair).
    return pair < 0 || pair > std::numeric_limits<std::int64_t>::max() / 2 ? conditions().fallback() : conditions().at(2 * pair);
}

QString ReferenceData::conditionDescription(std::int64_t pair) const
{
    // The limit is one lower than in conditionName because of the added 1.
    return pair < 0 || pair > std::numeric_limits<std::int64_t>::max() / 2 - 1 ? conditions().fallback() : conditions().at(2 * pair + 1);
}

bool ReferenceData::loadCurveNames(const QString &path)
{
    // Cleared first, so any failure below leaves the table empty.
    m_curveNames.clear();
    // The fallback texts follow the interface language chosen before this load.
    for (const RefListSpec &s : kListSpecs)
        list(s.list).setFallback(msg(s.fallbackTextId));

    const std::optional<QByteArray> data = readFile(path);
    if (!data)
        return raiseError(msgf(MsgId::FileNotAvailable, {path}));
    // Called without the comment rule, so a trailing '*...*' on a curve line is kept as text.
    const std::optional<QStringList> lines = splitReferenceText(*data, false);
    if (!lines)
        return raiseError(msg(RefsMsg::CurveNamesNotUnicode));

    const QString section = msg(RefsMsg::SectionCurve);
    const QString sectionLine = QLatin1Char(':') + section;
    const int at = findSection(*lines, section);
    if (at < 0)
        return raiseError(msgf(RefsMsg::SectionNotFound, {sectionLine}));
    const int n = sectionLength(*lines, at);
    // Each curve takes exactly three lines: name, mnemonic and scale. 7 lines fail here and 9 give
    // three curves. An empty section passes this check and fails on the next one.
    if (n % 3 != 0)
        return raiseError(msgf(RefsMsg::CurveGroupsOf3, {sectionLine}));
    if (n == 0)
        return raiseError(msgf(RefsMsg::SectionEmpty, {sectionLine}));

    std::vector<SCurveName> entries(size_t(n / 3));
    for (int g = 0; g < n / 3; ++g) {
        // The section header sits at `at`, so group g starts at at + 1 + 3g.
        const int first = at + 1 + 3 * g;
        if (!parseCurveGroup((*lines)[first], (*lines)[first + 1], (*lines)[first + 2], &entries[size_t(g)]))
            return false;  // the table stays empty: no half-read catalogue
    }
    m_curveNames.setEntries(std::move(entries));
    return true;
}

bool ReferenceData::loadInformation(const QString &databaseDir, const QString &programDataDir)
{
    // The file name follows the current interface language.
    const QString name = informationFileName();
    QStringList candidates;
    if (!databaseDir.isEmpty())
        candidates << joinPath(databaseDir, name);
    candidates << joinPath(programDataDir, name);
    return loadInformationFrom(candidates);
}

bool ReferenceData::loadInformationFile(const QString &path) { return loadInformationFrom({path}); }

bool ReferenceData::loadInformationFrom(const QStringList &candidates)
{
    // Cleared and marked unloaded before reading, so any failure below leaves empty lists and
    // informationLoaded() false.
    clearInformation();

    std::optional<QByteArray> data;
    for (const QString &path : candidates) {
        // The first candidate that reads is used, and the database folder comes before the program
        // data folder.
        data = readFile(path);
        if (data)
            break;
    }
    if (!data)
        return raiseError(msgf(MsgId::FileNotAvailable, {candidates.isEmpty() ? QString() : candidates.last()}));
    const std::optional<QStringList> lines = splitReferenceText(*data, true);
    if (!lines)
        return raiseError(msg(RefsMsg::InformationNotUnicode));

    // Filled locally and moved into m_lists only after all seven sections have been read.
    std::array<CStringArrayMy, kRefListCount> lists;
    for (const RefListSpec &s : kListSpecs) {
        const QString section = msg(s.sectionTextId);
        const QString sectionLine = QLatin1Char(':') + section;
        // Each section is searched from the top of the file, so sections may appear in any order.
        // With a repeated header, the first one is used.
        const int at = findSection(*lines, section);
        if (at < 0)
            return raiseError(msgf(RefsMsg::SectionNotFound, {sectionLine}));
        const int n = sectionLength(*lines, at);
        if (n == 0)
            return raiseError(msgf(RefsMsg::SectionEmpty, {sectionLine}));
        CStringArrayMy &l = lists[size_t(s.list)];
        l.setFallback(msg(s.fallbackTextId));
        // Lines at+1 to at+n are the entries, each cut to the list's maximum, for example 35
        // characters for Customer.
        for (int i = at + 1; i <= at + n; ++i)
            l.append((*lines)[i].left(s.maxLength));
    }
    m_lists = std::move(lists);
    m_informationLoaded = true;
    return true;
}

ReferenceData &referenceData()
{
    // Built on first call. Its initial fallback texts use the language current at that moment.
    static ReferenceData data;
    return data;
}

void showCurveNamesFailure()
{
    showPendingErrorBox();
    showMessage(msg(RefsMsg::CurveNamesNotRead));
}

void showInformationFailure()
{
    showPendingErrorBox();
    showMessage(msg(RefsMsg::InformationNotRead));
}

bool loadCurveNamesAtStartup(ReferenceData &refs, const QString &programDataDir)
{
    // The file name depends on the interface language, so the language must be set before this
    // call.
    if (refs.loadCurveNames(joinPath(programDataDir, curveNamesFileName())))
        return true;
    showCurveNamesFailure();
    return false;
}

bool loadInformationWithMessages(ReferenceData &refs, const QString &databaseDir, const QString &programDataDir)
{
    if (refs.loadInformation(databaseDir, programDataDir))
        return true;
    showInformationFailure();
    return false;
}

bool installDefaultReferenceFiles(const QString &programDataDir, QString *error)
{
    struct Default {
        int nameId;
        Language lang;
        const char *resource;
    };
    static const Default defaults[] = {
        {RefsMsg::CurveNamesFileName, Language::English, ":/defaults/curve-names.en.txt"},
        {RefsMsg::CurveNamesFileName, Language::Russian, ":/defaults/curve-names.ru.txt"},
        {RefsMsg::InformationFileName, Language::English, ":/defaults/information.en.txt"},
        {RefsMsg::InformationFileName, Language::Russian, ":/defaults/information.ru.txt"},
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(programDataDir)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(programDataDir);
        return false;
    }
    bool ok = true;
    for (const Default &d : defaults) {
        const QString target = joinPath(programDataDir, msg(d.nameId, d.lang));
        // An existing file is kept whatever its content.
        if (QFileInfo::exists(target))
            continue;
        QFile src(QString::fromLatin1(d.resource));
        if (!src.open(QIODevice::ReadOnly)) {
            // A failure is recorded, but the loop goes on with the other files. `error` ends up
            // holding only the last failure's text.
            ok = false;
            if (error)
                *error = QStringLiteral("missing resource %1").arg(QString::fromLatin1(d.resource));
            continue;
        }
        // Resources are read as UTF-8 and re-encoded into the UTF-16LE, BOM and CR LF form the
        // loaders require.
        const QByteArray data = encodeReferenceText(QString::fromUtf8(src.readAll()));
        QString why;
        if (!writeFileAtomic(target, data, &why)) {
            ok = false;
            if (error)
                *error = QStringLiteral("%1: %2").arg(target, why);
        }
    }
    return ok;
}

} // namespace kvelt
