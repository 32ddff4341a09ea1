#include "db/DbOps.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvelt::db {

namespace {

bool lstatPath(const QByteArray &p, struct stat *st) { return ::lstat(p.constData(), st) == 0; }

bool existsNoFollow(const QString &path)
{
    struct stat st;
    return lstatPath(QFile::encodeName(path), &st);
}

bool removeTreeNative(const QByteArray &path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return false;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        if (::unlink(path.constData()) == 0)
            return true;
        // A read-only entry: give it write permission and try again.
        if (!S_ISLNK(st.st_mode) && ::chmod(path.constData(), st.st_mode | S_IWUSR) == 0)
            return ::unlink(path.constData()) == 0;
        return false;
    }
    // A folder: make it writable and enterable for its owner, empty it, remove it.
    if ((st.st_mode & (S_IWUSR | S_IXUSR | S_IRUSR)) != (S_IWUSR | S_IXUSR | S_IRUSR))
        ::chmod(path.constData(), st.st_mode | S_IWUSR | S_IXUSR | S_IRUSR);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            names.append(n);
    }
    ::closedir(dir);
    for (const QByteArray &n : names)
        if (!removeTreeNative(path + '/' + n))
            return false;
    return ::rmdir(path.constData()) == 0;
}

OpResult removeFolderAsked(const QString &dir, const QString &question, int failId)
{
    if (!confirm(question))
        return OpResult::Cancelled;
    if (!removeTree(dir)) {
        raiseError(msg(failId));
        return OpResult::Failed;
    }
    return OpResult::Done;
}

} // namespace

bool removeTree(const QString &path)
{
    if (!QFileInfo(path).isAbsolute())
        return false;
    return removeTreeNative(QFile::encodeName(path));
}

bool createWell(const QString &fieldDir, const SWellIdW &id)
{
    const QString number = id.number();
    if (!isValidUserName(number) || number.size() > kWellNumberMax)
        return raiseError(msgf(16394, {number}));
    const QString dir = joinPath(fieldDir, number);
    if (existsNoFollow(dir) || !QDir().mkdir(dir))
        return raiseError(msgf(16394, {number}));
    if (!writeWellFile(fieldDir, id)) {
        removeTree(dir);
        return raiseError(msgf(16394, {number}));
    }
    return true;
}

bool renameWell(const QString &fieldDir, const QString &oldNumber, const SWellIdW &newId)
{
    const QString newNumber = newId.number();
    if (newNumber == oldNumber)
        return writeWellFile(fieldDir, newId);
    if (!isValidUserName(newNumber) || newNumber.size() > kWellNumberMax)
        return raiseError(msg(16396));
    const QString from = joinPath(fieldDir, oldNumber);
    const QString to = joinPath(fieldDir, newNumber);
    if (existsNoFollow(to))
        return raiseError(msg(16396));
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return raiseError(msg(16396));
    if (!writeWellFile(fieldDir, newId)) {
        // Put the folder back so the well stays listed under its old number.
        ::rename(QFile::encodeName(to).constData(), QFile::encodeName(from).constData());
        return raiseError(msg(16396));
    }
    return true;
}

OpResult removeWell(const QString &fieldDir, const QString &wellNumber)
{
    return removeFolderAsked(joinPath(fieldDir, wellNumber), msgf(16400, {wellNumber}), 16395);
}

OpResult removeResearch(const QString &wellDir, const QString &researchName)
{
    return removeFolderAsked(joinPath(wellDir, researchName), msgf(16649, {researchName}), 16650);
}

OpResult removeRun(const QString &researchDir, const QString &runName, const QString &displayName)
{
    return removeFolderAsked(joinPath(researchDir, runName), msgf(16911, {displayName}), 16912);
}

OpResult removeCurve(const QString &runDir, const QString &curveName)
{
    if (!confirm(msgf(16909, {curveName})))
        return OpResult::Cancelled;
    return removeCurveFromRun(runDir, curveName) ? OpResult::Done : OpResult::Failed;
}

OpResult removeDocument(const QString &nodeDir, const QString &listedName, bool plotting)
{
    const QString file = joinPath(nodeDir, plotting ? listedName + QLatin1String(kPlottingSuffix) : listedName);
    if (!confirm(msgf(17154, {listedName})))
        return OpResult::Cancelled;
    if (!removeTree(file) || existsNoFollow(file)) {
        raiseError(msg(17155));
        return OpResult::Failed;
    }
    return OpResult::Done;
}

} // namespace kvelt::db
