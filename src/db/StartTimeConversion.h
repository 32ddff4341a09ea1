#pragma once
// Conversion of Research start times recorded in universal time: a Research
// whose information record carries a time-zone block with whole-hour bias
// and daylight bias gets its start time converted to the local time of that
// zone, the block cleared, and its folder renamed to the new time name so it
// stays listed. A Research whose new name is already taken is left alone.

#include "base/FixedRecord.h"
#include "base/SystemTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kvelt::db {

// The time-zone block of a Research information record (172 bytes): the
// bias and, for standard and daylight time, a name, a transition date and
// a bias (minutes; local = UTC - bias).
class TimeZoneBlock : public FixedRecord<172> {
public:
    using FixedRecord::FixedRecord;
    static constexpr int kBias = 0, kStandardName = 4, kStandardDate = 68, kStandardBias = 84;
    static constexpr int kDaylightName = 88, kDaylightDate = 152, kDaylightBias = 168;

    std::int32_t bias() const { return std::int32_t(word(kBias)); }
    void setBias(std::int32_t v) { setWord(kBias, std::uint32_t(v)); }
    std::int32_t standardBias() const { return std::int32_t(word(kStandardBias)); }
    std::int32_t daylightBias() const { return std::int32_t(word(kDaylightBias)); }
    void setDaylightBias(std::int32_t v) { setWord(kDaylightBias, std::uint32_t(v)); }
    // The dates daylight time ends (standard date) and begins.
    SystemTime standardDate() const { return SystemTime::read(m_raw, kStandardDate); }
    void setStandardDate(const SystemTime &t) { t.write(m_raw, kStandardDate); }
    SystemTime daylightDate() const { return SystemTime::read(m_raw, kDaylightDate); }
    void setDaylightDate(const SystemTime &t) { t.write(m_raw, kDaylightDate); }
};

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
