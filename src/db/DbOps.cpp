/*
 * Changes the well database tree on disk: creates and renames well folders with their well file,
 * and removes wells, Researches, Runs, curves and documents. A folder removal goes through
 * confirmation, then the optional BeforeRemoval callback, then removeTree, so nothing is touched
 * until both agree. Failures raise the pending error with a database message.
 */
#include "db/DbOps.h"
#include "db/DbNames.h"
#include "db/DbTexts.h"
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

// lstat describes a symbolic link itself, so neither the existence test nor the tree walk ever
// follows one.
bool lstatPath(const QByteArray &p, struct stat *st) { return ::lstat(p.constData(), st) == 0; }

bool existsNoFollow(const QString &path)
{
    struct stat st;
    return lstatPath(QFile::encodeName(path), &st);
}

// Removes depth first. A missing entry gives false, and so does the first entry that cannot be
// removed; whatever was removed before it stays removed.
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
    // The names are collected and the stream closed before recursing, so no directory stream stays
    // open across the nested calls.
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        // Skipping '.' and '..' keeps the walk from looping on the folder itself or climbing to
        // its parent.
        if (n != "." && n != "..")
            names.append(n);
    }
    ::closedir(dir);
    for (const QByteArray &n : names)
        if (!removeTreeNative(path + '/' + n))
            return false;
    return ::rmdir(path.constData()) == 0;
}

// Returns Cancelled when the user says no or when before returns false. Returns Failed, with
// message failId raised, when removeTree fails, and Done otherwise.
OpResult removeFolderAsked(const QString &dir, const QString &question, int failId, const BeforeRemoval &before)
{
    if (!confirm(question))
        return OpResult::Cancelled;
    if (before && !before(dir))
        return OpResult::Cancelled;
    if (!removeTree(dir)) {
        raiseError(msg(failId));
        return OpResult::Failed;
    }
    return OpResult::Done;
}

} // namespace

// A relative path is refused without touching anything, so a removal never depends on the current
// folder.
bool removeTree(const QString &path)
{
    if (!QFileInfo(path).isAbsolute())
        return false;
    return removeTreeNative(QFile::encodeName(path));
}

// Any entry already at the target, even a dangling link, refuses creation. If the well file cannot
// be written, the new folder is removed again.
bool createWell(const QString &fieldDir, const SWellIdW &id)
{
    const QString number = id.number();
    if (!isValidUserName(number) || number.size() > kWellNumberMax)
        return raiseError(msgf(DbMsg::WellNotCreated, {number}));
    const QString dir = joinPath(fieldDir, number);
    if (existsNoFollow(dir) || !QDir().mkdir(dir))
        return raiseError(msgf(DbMsg::WellNotCreated, {number}));
    if (!writeWellFile(fieldDir, id)) {
        removeTree(dir);
        return raiseError(msgf(DbMsg::WellNotCreated, {number}));
    }
    return true;
}

// An unchanged number only rewrites the well file and leaves that call's error as it is. Otherwise
// the folder is moved by rename, which is never reached when the target already exists.
bool renameWell(const QString &fieldDir, const QString &oldNumber, const SWellIdW &newId)
{
    const QString newNumber = newId.number();
    if (newNumber == oldNumber)
        return writeWellFile(fieldDir, newId);
    if (!isValidUserName(newNumber) || newNumber.size() > kWellNumberMax)
        return raiseError(msg(DbMsg::WellNotRenamed));
    const QString from = joinPath(fieldDir, oldNumber);
    const QString to = joinPath(fieldDir, newNumber);
    if (existsNoFollow(to))
        return raiseError(msg(DbMsg::WellNotRenamed));
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return raiseError(msg(DbMsg::WellNotRenamed));
    if (!writeWellFile(fieldDir, newId)) {
        // Put the folder back so the well stays listed under its old number.
        ::rename(QFile::encodeName(to).constData(), QFile::encodeName(from).constData());
        return raiseError(msg(DbMsg::WellNotRenamed));
    }
    return true;
}

OpResult removeWell(const QString &fieldDir, const QString &wellNumber, const BeforeRemoval &before)
{
    return removeFolderAsked(joinPath(fieldDir, wellNumber), msgf(DbMsg::RemoveWellQuestion, {wellNumber}), DbMsg::WellNotRemoved, before);
}

OpResult removeResearch(const QString &wellDir, const QString &researchName, const BeforeRemoval &before)
{
    return removeFolderAsked(joinPath(wellDir, researchName), msgf(DbMsg::RemoveResearchQuestion, {researchName}), DbMsg::ResearchNotRemoved,
                             before);
}

// The folder is named runName, while the question shows displayName.
OpResult removeRun(const QString &researchDir, const QString &runName, const QString &displayName, const BeforeRemoval &before)
{
    return removeFolderAsked(joinPath(researchDir, runName), msgf(DbMsg::RemoveRunQuestion, {displayName}), DbMsg::RunNotRemoved, before);
}

// There is no BeforeRemoval step here: the curve lives inside the Run's files, and
// removeCurveFromRun reports its own failures.
OpResult removeCurve(const QString &runDir, const QString &curveName)
{
    if (!confirm(msgf(DbMsg::RemoveCurveQuestion, {curveName})))
        return OpResult::Cancelled;
    return removeCurveFromRun(runDir, curveName) ? OpResult::Done : OpResult::Failed;
}

OpResult removeDocument(const QString &nodeDir, const QString &fileName, const QString &listedName, const BeforeRemoval &before)
{
    // A name that is empty, holds '/', or is '.' or '..' would point at the node folder, its
    // parent or elsewhere, so it is refused as Cancelled before any question.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return OpResult::Cancelled;
    const QString file = joinPath(nodeDir, fileName);
    if (!confirm(msgf(DbMsg::RemoveDocumentQuestion, {listedName})))
        return OpResult::Cancelled;
    if (before && !before(file))
        return OpResult::Cancelled;
    // An entry still present after removeTree counts as a failure too.
    if (!removeTree(file) || existsNoFollow(file)) {
        raiseError(msg(DbMsg::DocumentNotRemoved));
        return OpResult::Failed;
    }
    return OpResult::Done;
}

} // namespace kvelt::db
