#include "base/Paths.h"

#include <QDir>

namespace kvelt {
namespace {

QString envPath(const char *name)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString() : QDir(v).absolutePath();
}

QString homeBased(const char *xdg, const char *fallback, const char *leaf)
{
    QString base = envPath(xdg);
    if (base.isEmpty())
        base = QDir::home().absoluteFilePath(QString::fromLatin1(fallback));
    return QDir(base).absoluteFilePath(QString::fromLatin1(leaf));
}

} // namespace

QString programDataDir()
{
    const QString home = envPath("KVELT_HOME");
    return home.isEmpty() ? homeBased("XDG_DATA_HOME", ".local/share", "kvelt") : home;
}

QString tempDir() { return joinPath(programDataDir(), QStringLiteral("TEMP")); }

QString userSettingsDir()
{
    const QString cfg = envPath("KVELT_CONFIG_DIR");
    if (!cfg.isEmpty())
        return joinPath(cfg, QStringLiteral("user"));
    return homeBased("XDG_CONFIG_HOME", ".config", "kvelt");
}

QString stationSettingsDir()
{
    const QString cfg = envPath("KVELT_CONFIG_DIR");
    if (!cfg.isEmpty())
        return joinPath(cfg, QStringLiteral("station"));
    const QString station = envPath("KVELT_STATION_DIR");
    if (!station.isEmpty())
        return station;
    return userSettingsDir() + QStringLiteral("-station");
}

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace kvelt
