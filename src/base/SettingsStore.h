#pragma once
// The settings store: named values under two roots, per user and per
// station, each stored byte for byte in a file of its own (atomic replace),
// and read back with its exact size. A record counts as read only when its
// stored size is exactly the record's size; callers decide the defaults.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvelt {

enum class SettingsRoot { User, Station };

// Size of a stored path: 260 UTF-16 units written whole.
inline constexpr int kPathUnits = 260;

class SettingsStore {
public:
    SettingsStore(QString userDir, QString stationDir);
    // The store at the roots of the environment (Paths.h).
    static SettingsStore &instance();
    // Points instance() at the roots of the environment again (tests that
    // change KVELT_CONFIG_DIR).
    static void reset();

    QString rootDir(SettingsRoot root) const;

    // The stored bytes, or nullopt when the value is missing or unreadable.
    std::optional<QByteArray> read(SettingsRoot root, const QString &name) const;
    bool write(SettingsRoot root, const QString &name, const QByteArray &data);
    bool remove(SettingsRoot root, const QString &name);
    QStringList names(SettingsRoot root) const;

    // A record of fixed size: true and *out set only when the stored value
    // has exactly `size` bytes.
    bool readRecord(SettingsRoot root, const QString &name, qsizetype size, QByteArray *out) const;
    // A string value stored as a fixed UTF-16 buffer (cut at the first NUL or
    // at the buffer's end); nullopt when missing.
    std::optional<QString> readString(SettingsRoot root, const QString &name, int units = kPathUnits) const;
    bool writeString(SettingsRoot root, const QString &name, const QString &value, int units = kPathUnits);

    // The file that holds a value (names are percent-encoded).
    QString valuePath(SettingsRoot root, const QString &name) const;

private:
    QString m_user;
    QString m_station;
};

} // namespace kvelt
