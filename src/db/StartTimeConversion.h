#pragma once
// Conversion of Research start times recorded in universal time: a Research
// whose information record carries a time-zone block with whole-hour bias
// and daylight bias gets its start time converted to the local time of that
// zone, the block cleared, and its folder renamed to the new time name so it
// stays listed. A Research whose new name is already taken is left alone.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kvelt::db {

struct StartTimeConversion {
    int converted = 0;
    int skipped = 0;  // new name taken, or folder could not be renamed
};

// The local time of `utc` in the zone of a 172-byte TIME_ZONE_INFORMATION
// block; false when the block does not qualify (bias or daylight bias zero
// or not whole hours).
bool utcToZoneLocal(const QByteArray &zone, const QDateTime &utc, QDateTime *local);

// Asks "To do?" (56899); on Yes walks every field, well and Research of the
// database. Reading failures are shown and the Research is skipped.
bool convertResearchStartTimes(const QString &dbRoot, const QStringList &fieldList, StartTimeConversion *result);

} // namespace kvelt::db
