/*
 * Converts SystemTime between its 16-byte record form, QDateTime and JSON. read and write walk the
 * eight 16-bit fields in the same order from a byte offset, so a value written at an offset reads
 * back equal. toDateTime refuses out-of-range fields by returning an invalid QDateTime.
 */
#include "base/SystemTime.h"

#include "base/Bytes.h"

namespace kvelt {

SystemTime SystemTime::read(const QByteArray &raw, int off)
{
    ByteReader r(raw, off);
    SystemTime t;
    t.year = r.u16();
    t.month = r.u16();
    t.dayOfWeek = r.u16();
    t.day = r.u16();
    t.hour = r.u16();
    t.minute = r.u16();
    t.second = r.u16();
    t.milliseconds = r.u16();
    return t;
}

void SystemTime::write(QByteArray &raw, int off) const
{
    ByteWriter w(&raw, off);
    for (std::uint16_t v : {year, month, dayOfWeek, day, hour, minute, second, milliseconds})
        w.u16(v);
}

SystemTime SystemTime::fromDateTime(const QDateTime &dt)
{
    SystemTime t;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    t.year = std::uint16_t(d.year());
    t.month = std::uint16_t(d.month());
    // Qt numbers Monday 1 to Sunday 7, so the remainder keeps Monday to Saturday as 1 to 6 and
    // turns Sunday's 7 into 0.
    t.dayOfWeek = std::uint16_t(d.dayOfWeek() % 7); // Sunday is 0
    t.day = std::uint16_t(d.day());
    t.hour = std::uint16_t(tm.hour());
    t.minute = std::uint16_t(tm.minute());
    t.second = std::uint16_t(tm.second());
    t.milliseconds = std::uint16_t(tm.msec());
    return t;
}

QDateTime SystemTime::toDateTime() const
{
    const QDate d(year, month, day);
    // dayOfWeek is not checked here; only the date, the year span 1601 to 9999 and the time decide
    // validity.
    if (!d.isValid() || year < 1601 || year > 9999)
        return {};
    const QTime tm(hour, minute, second, milliseconds);
    if (!tm.isValid())
        return {};
    return QDateTime(d, tm);
}

QJsonObject SystemTime::toJson(QString (*nameOf)(const SystemTime &)) const
{
    QJsonObject o;
    o.insert(QStringLiteral("year"), year);
    o.insert(QStringLiteral("month"), month);
    o.insert(QStringLiteral("dayOfWeek"), dayOfWeek);
    o.insert(QStringLiteral("day"), day);
    o.insert(QStringLiteral("hour"), hour);
    o.insert(QStringLiteral("minute"), minute);
    o.insert(QStringLiteral("second"), second);
    o.insert(QStringLiteral("milliseconds"), milliseconds);
    if (nameOf)
        o.insert(QStringLiteral("name"), nameOf(*this));
    return o;
}

} // namespace kvelt
