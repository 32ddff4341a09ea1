/*
 * Converts Research start times stored in universal time into the local time of the zone block
 * each information record carries. utcToZoneLocal decides whether a block qualifies and applies
 * standard or daylight bias, using transition to turn the block's daylight and standard dates into
 * dates of the needed year. convertResearchStartTimes asks first, then walks the fields, wells and
 * Researches through the list builders, and for each qualifying Research renames its folder to the
 * new time name before rewriting the record under that name. Counts of converted and skipped
 * Researches are returned through the optional result.
 */
#include "db/StartTimeConversion.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
#include "db/ResearchDb.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "research/ResearchRecords.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

namespace kvelt::db {

namespace {

// A transition date of the zone block in the "day-in-month" form (year 0):
// month, day of week, week 1..5 (5 = last), time of day.
QDateTime transition(const SystemTime &t, int year)
{
    // A month outside 1..12 (a zeroed date included) gives an invalid QDateTime, which
    // utcToZoneLocal reads as "no daylight time".
    if (t.month < 1 || t.month > 12)
        return {};
    if (t.year != 0) // an absolute date
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour % 24, t.minute % 60));
    // Starts at the first of the month and steps forward to the first day with the wanted weekday.
    QDate d(year, t.month, 1);
    // The block counts Sunday as 0, while Qt counts Monday 1 to Sunday 7, so 0 is mapped to 7.
    const int wanted = t.dayOfWeek == 0 ? 7 : t.dayOfWeek; // Qt: Monday 1 .. Sunday 7
    while (d.dayOfWeek() != wanted)
        d = d.addDays(1);
    const int week = std::clamp<int>(t.day, 1, 5);
    // Each extra week is taken only while it stays in the month, so week 5 means the last such
    // weekday. For example, Sundays of March 2024 start on the 3rd, and week 5 reaches the 31st;
    // in a month with four, it stops at the fourth.
    for (int w = 1; w < week; ++w) {
        const QDate next = d.addDays(7);
        if (next.month() != d.month())
            break;
        d = next;
    }
    // The modulo keeps hour and minute in range so QTime stays valid.
    return QDateTime(d, QTime(t.hour % 24, t.minute % 60));
}

} // namespace

bool utcToZoneLocal(const QByteArray &zone, const QDateTime &utc, QDateTime *local)
{
    const TimeZoneBlock z(zone);
    const std::int32_t bias = z.bias();
    const std::int32_t standardBias = z.standardBias();
    const std::int32_t daylightBias = z.daylightBias();
    // Blocks with a zero or non-whole-hour bias or daylight bias are refused, and *local is left
    // untouched.
    if (bias == 0 || daylightBias == 0 || bias % 60 != 0 || daylightBias % 60 != 0)
        return false;
    // Local = UTC - bias, in minutes. For example, bias -180 and standard bias 0 give UTC + 3 h;
    // with daylight bias -60 the daylight result is UTC + 4 h.
    const QDateTime standard = utc.addSecs(-qint64(bias + standardBias) * 60);
    // Transitions are computed for the year of the standard-time result and compared against that
    // standard time.
    const QDateTime dstStart = transition(z.daylightDate(), standard.date().year());
    const QDateTime dstEnd = transition(z.standardDate(), standard.date().year());
    bool daylight = false;
    if (dstStart.isValid() && dstEnd.isValid()) {
        const QDateTime s = standard;
        // When the start date falls after the end date in the year, daylight time spans the new
        // year, so the test becomes "after start or before end".
        daylight = dstStart < dstEnd ? (s >= dstStart && s < dstEnd) : (s >= dstStart || s < dstEnd);
    }
    *local = daylight ? utc.addSecs(-qint64(bias + daylightBias) * 60) : standard;
    return true;
}

bool convertResearchStartTimes(const QString &dbRoot, const QStringList &fieldList, StartTimeConversion *result)
{
    StartTimeConversion sum;
    // The default answer is No; declining returns false without touching anything.
    if (!askYesNo(msg(DbMsg::ToDoQuestion), Answer::No))
        return false;
    CListFld fields;
    if (!fields.build(dbRoot, fieldList)) {
        showPendingErrorBox();
        return false;
    }
    for (int f = 0; f < fields.count(); ++f) {
        CListWel wells;
        if (!wells.build(fields.entryPath(f))) {
            showPendingErrorBox();
            // A well list that cannot be built is reported, and the walk goes on with the next
            // field.
            continue;
        }
        for (int w = 0; w < wells.count(); ++w) {
            const QString wellDir = wells.entryPath(w);
            CListRes res;
            if (!res.build(wellDir)) {
                showPendingErrorBox();
                continue;
            }
            for (int r = 0; r < res.count(); ++r) {
                const QString name = res.name(r);
                research::ResearchInfo rec;
                // The record is read under its current folder name; a failure is shown and only
                // this Research is skipped.
                if (!readResearchRecord(wellDir, name, false, &rec)) {
                    showPendingErrorBox();
                    continue;
                }
                const QByteArray zone = rec.timeZoneBlock();
                QDateTime local;
                // A block that does not qualify leaves the Research as it is, and it is counted
                // neither as converted nor as skipped.
                if (!utcToZoneLocal(zone, rec.startTime().toDateTime(), &local))
                    continue;
                research::SystemTime st = research::SystemTime::fromDateTime(local);
                // Milliseconds are carried over from the stored start time.
                st.milliseconds = rec.startTime().milliseconds;
                const QString newName = researchName(local);
                const QString from = joinPath(wellDir, name), to = joinPath(wellDir, newName);
                struct stat sb;
                // lstat also finds a taken name that is a symlink. When the name does not change,
                // there is no rename at all.
                if (newName != name && ::lstat(QFile::encodeName(to).constData(), &sb) == 0) {
                    ++sum.skipped; // the converted name is taken: nothing changes
                    continue;
                }
                // The folder is renamed before the record is written, so the record lands under
                // the new name.
                if (newName != name && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                    ++sum.skipped;
                    continue;
                }
                rec.setStartTime(st);
                // Zeroing the block makes its bias read 0, so a later conversion refuses this
                // Research instead of shifting its time twice.
                rec.zero(8860, 172);
                if (!writeResearchRecord(wellDir, newName, rec)) {
                    if (newName != name)
                        std::rename(QFile::encodeName(to).constData(), QFile::encodeName(from).constData());
                    showPendingErrorBox();
                    ++sum.skipped;
                    continue;
                }
                ++sum.converted;
            }
        }
    }
    if (result)
        *result = sum;
    // True whenever the question was answered Yes and the field list was built, even if single
    // Researches failed.
    return true;
}

} // namespace kvelt::db
