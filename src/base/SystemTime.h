#pragma once
// A Windows SYSTEMTIME as the binary records store it: eight 16-bit values
// (year, month, day of week, day, hour, minute, second, milliseconds).
// Used by the Research and Run headers and by graduation blocks.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <cstdint>

namespace kvelt {

struct SystemTime {
    static constexpr int kSize = 16;
    std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    static SystemTime read(const QByteArray &raw, int off);
    void write(QByteArray &raw, int off) const;
    static SystemTime fromDateTime(const QDateTime &t);
    // Invalid when a field is outside its calendar range.
    QDateTime toDateTime() const;
    bool isValid() const { return toDateTime().isValid(); }
    // The fields, plus "name" when `nameOf` formats the time (may be null).
    QJsonObject toJson(QString (*nameOf)(const SystemTime &) = nullptr) const;
};

} // namespace kvelt
