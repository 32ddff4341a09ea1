/*
 * Replaces files by writing the full content to a sibling path with a trailing underscore and
 * renaming it over the target, so the target holds either the old or the new content.
 * writeFileAtomic does both steps; commitReplacement does only the rename for a replacement
 * written elsewhere; readWholeFile loads a file in one piece.
 */
#include "base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvelt {

QString replacementPath(const QString &path) { return path + QLatin1Char('_'); }

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error)
{
    const QString tmp = replacementPath(path);
    const QByteArray tmpName = QFile::encodeName(tmp);
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    const char *p = data.constData();
    qsizetype left = data.size();
    bool ok = true;
    // write() may store fewer bytes than asked, so the loop advances by what was written and
    // retries calls interrupted by a signal.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // The data is flushed to disk before the rename, so the new name never points at unwritten
    // content.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // The reason is taken at once, before close() can change errno; a close failure is reported
    // only when nothing failed earlier.
    QString reason = ok ? QString() : errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errnoText();
    }
    if (ok && ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        reason = errnoText();
    }
    if (!ok) {
        ::unlink(tmpName.constData());
        if (error)
            *error = reason;
    }
    return ok;
}

bool commitReplacement(const QString &path, QString *error)
{
    if (::rename(QFile::encodeName(replacementPath(path)).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    return true;
}

bool readWholeFile(const QString &path, QByteArray *data, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace kvelt
