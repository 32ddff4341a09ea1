/*
 * Builds and checks the names of the database levels. It covers the fixed banner page file names,
 * Research folder names made from start times, and Run names and display names made from second
 * offsets and Run headers. It also covers duration texts and curve names given by the user.
 * Research names are converted both ways, and parsing accepts a name only when formatting its time
 * gives the same text back.
 */
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "research/ResearchRecords.h"

#include <QRegularExpression>

namespace kvelt::db {

QString bannerPageFileName() { return QStringLiteral("Титульный лист.docx"); }
QString legacyBannerPageFileName() { return QStringLiteral("Титульный лист.doc"); }

QString researchName(const QDateTime &start) { return research::researchName(research::SystemTime::fromDateTime(start)); }

bool isResearchFolderName(const QString &name)
{
    // The pattern admits only digits and fixed separators, so an accepted name cannot hold a path
    // separator; the length is checked first.
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}\\.[0-9]{2}$"));
    return name.size() == kResearchNameLength && re.match(name).hasMatch();
}

bool isRunFolderName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}$"));
    return name.size() == kRunNameLength && re.match(name).hasMatch();
}

QString runName(std::int64_t seconds) { return research::runRecordName(seconds); }

QString runDisplayName(std::int64_t seconds, bool atPoint)
{
    // Negative offsets are clamped to zero. Example: 3725 s gives h = 1 and m = 62 - 60 = 2, so
    // "01.02".
    if (seconds < 0)
        seconds = 0;
    const std::int64_t h = seconds / 3600;
    const std::int64_t m = seconds / 60 - h * 60;
    QString s = formatText(QStringLiteral("%02d.%02d"), {qint64(h), qint64(m)});
    if (atPoint)
        s += QLatin1Char('E');
    return s;
}

std::int32_t headerStartOffset(const QByteArray &header) { return research::SInfoLog(header).startOffset(); }
std::uint32_t headerFlags(const QByteArray &header) { return research::SInfoLog(header).flags(); }
int headerDirection(const QByteArray &header) { return research::SInfoLog(header).runType(); }

QString runDisplayNameOfHeader(const QByteArray &header)
{
    // The point mark is added when the flag bits taken by bitsOf(flags, 0, 1) are zero.
    return runDisplayName(headerStartOffset(header), bitsOf(headerFlags(header), 0, 1) == 0);
}

QString durationText(std::int64_t seconds)
{
    QString prefix;
    std::uint64_t s = 0;
    if (seconds < 0) {
        prefix = QStringLiteral("(-) ");
        // Negating through seconds + 1 avoids overflow at the smallest int64 value. Example: -3661
        // gives s = 3661 and "(-) 1.01.01"; hours are not zero-padded.
        s = std::uint64_t(-(seconds + 1)) + 1;
    } else {
        s = std::uint64_t(seconds);
    }
    const std::uint64_t h = s / 3600;
    const std::uint64_t m = s / 60 - h * 60;
    const std::uint64_t sec = s % 60;
    return prefix + formatText(QStringLiteral("%d.%02d.%02d"), {qulonglong(h), qulonglong(m), qulonglong(sec)});
}

QDateTime parseResearchName(const QString &name)
{
    if (name.size() != kResearchNameLength)
        return {};
    const QDateTime t = QDateTime::fromString(name, QStringLiteral("yyyy.MM.dd HH.mm"));
    // The round trip through researchName rejects any text that fromString accepts but that does
    // not format back to exactly the same name.
    if (!t.isValid() || researchName(t) != name)
        return {};
    return t;
}

QString workWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber)
{
    return joinPath(joinPath(dbRoot, field), wellNumber);
}

} // namespace kvelt::db

namespace kvelt::db {
QString checkCurveName(const QString &name, const QStringList &otherNames, bool *ok)
{
    *ok = false;
    // The name is trimmed, then cut to 35 characters. The duplicate check compares this cut name,
    // letter case included, and ok stays false on both error paths.
    const QString t = name.trimmed().left(kCurveNameMax);
    if (t.isEmpty()) {
        raiseError(msg(MsgId::NameEmpty));
        return {};
    }
    if (otherNames.contains(t)) {
        raiseError(msgf(DbMsg::CurveNameTaken, {t}));
        return {};
    }
    *ok = true;
    return t;
}
} // namespace kvelt::db
