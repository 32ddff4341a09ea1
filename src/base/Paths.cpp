/*
 * Works out the program's data and settings folders from environment variables with home-folder
 * fallbacks, returning absolute paths built with joinPath. privateRuntimeDir makes or reuses a
 * per-user runtime folder under a given temporary root, using POSIX mkdir, lstat and mkdtemp.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kvelt {
namespace {

QString envPath(const char *name)
{
    const QString v = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset; a relative value is made absolute against
    // the current directory.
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
    // With neither variable set, the station folder sits beside the user one, e.g.
    // ~/.config/kvelt-station.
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

namespace kvelt {

QString privateRuntimeDir(const QString &tempRoot, bool *fresh)
{
    if (fresh)
        *fresh = false;
    if (tempRoot.isEmpty())
        return QString();
    const uid_t uid = ::getuid();
    const QByteArray base = QFile::encodeName(QDir::cleanPath(tempRoot)) + "/kvelt-runtime-" + QByteArray::number(uid);
    // Made here (0700), or made earlier by this user and still private.
    if (::mkdir(base.constData(), 0700) == 0 || errno == EEXIST) {
        struct stat st;
        // If mkdir failed for a reason other than EEXIST, this check is skipped and a fresh folder
        // is tried. The 077 bits must be clear, so neither group nor others hold any permission.
        if (::lstat(base.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0)
            return QFile::decodeName(base);
    }
    // Taken by someone else, a link, or open to others: a fresh folder.
    QByteArray templ = base + "-XXXXXX";
    // mkdtemp replaces XXXXXX in place in templ and creates the folder with mode 0700.
    if (!::mkdtemp(templ.data()))
        return QString();
    if (fresh)
        *fresh = true;
    return QFile::decodeName(templ);
}

} // namespace kvelt
