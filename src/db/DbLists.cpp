/*
 * Builds the lists of the database tree levels by scanning folders on the disk. Most levels go
 * through CList_Item::enumerate, which clears the names, checks the folder, filters entries by the
 * level's nameRule and hands each one to the virtual takeEntry, which may read a data file and
 * reject the entry. The field, curve and banner page lists fill their names directly instead.
 * Lists that keep data per entry (start times, Run headers) hold it in vectors parallel to the
 * names, which their build clears itself because enumerate clears only the names. The run record
 * header reader and the Plotting structure check are process-wide callbacks shared by every list.
 */
#include "db/DbLists.h"
#include "db/DbTexts.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt::db {

namespace {
// One reader is shared by every CListPrl; while it is empty, headers are not read and each file
// passing nameRule is listed with an empty header.
CListPrl::HeaderReader &prlReader()
{
    static CListPrl::HeaderReader r;
    return r;
}
// One check is shared by every CListPln; while it is empty, takeEntry lists any file that passes
// nameRule.
CListPln::Check &plnCheck()
{
    static CListPln::Check c;
    return c;
}
// A usable folder is given by an absolute path, is a directory, and is both readable and
// executable (searchable); a relative path fails even when such a folder exists.
bool folderUsable(const QString &dir)
{
    const QFileInfo fi(dir);
    return fi.isAbsolute() && fi.isDir() && fi.isReadable() && fi.isExecutable();
}
} // namespace

// The NUL character counts as forbidden besides the listed ones; an empty name has no forbidden
// character and gives false.
bool hasForbiddenNameChar(const QString &name)
{
    static const QString forbidden = QStringLiteral("*?<>:\"/\\|");
    for (QChar c : name)
        if (forbidden.contains(c) || c.unicode() == 0)
            return true;
    return false;
}

QString CList_Item::entryPath(int i) const { return joinPath(m_path, name(i)); }

bool CList_Item::enumerate(const QString &dir, Kind kind, const QStringList &patterns, const QString &accessText)
{
    m_path = dir;
    clearList();
    if (!folderUsable(dir))
        return raiseError(accessText);
    QDir d(dir);
    // Hidden and system entries are listed too, the dot entries never reach nameRule, and NoSort
    // keeps the folder's own order.
    const QDir::Filters filters = (kind == Kind::Folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QStringList entries = d.entryList(patterns, filters, QDir::NoSort);
    // While this guard lives, errors raised by the data reads in takeEntry are kept quiet, so an
    // unreadable entry is skipped without failing the whole list.
    QuietErrors quiet;
    for (const QString &e : entries)
        if (nameRule(e))
            takeEntry(e);
    return true;
}

// ---------------------------------------------------------------- fields

bool CListFld::nameRule(const QString &name) const
{
    // With m_nameLength 36, names of 1 to 35 characters pass. The names come from the Information
    // field list rather than a folder scan, so "." and ".." must be refused here.
    return !name.isEmpty() && name.size() < m_nameLength && name != QLatin1String(".") && name != QLatin1String("..")
        && !hasForbiddenNameChar(name);
}

bool CListFld::build(const QString &dbRoot, const QStringList &fieldList)
{
    m_path = dbRoot;
    clearList();
    if (!folderUsable(dbRoot))
        return raiseError(msg(DbMsg::DatabaseNotAvailable));
    for (const QString &field : fieldList) {
        // A field named twice in the list gets one entry, at its first position.
        if (!nameRule(field) || m_names.contains(field))
            continue;
        const QString dir = joinPath(dbRoot, field);
        // A missing folder is created; a field whose folder cannot be created, or exists but is
        // not usable, is dropped without an error.
        if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
            continue;
        if (!folderUsable(dir))
            continue;
        m_names.append(field);
    }
    // The build fails only when no field survived; dropped fields alone do not fail it.
    if (m_names.isEmpty())
        return raiseError(msg(DbMsg::NoFields));
    return true;
}

// ---------------------------------------------------------------- wells

bool CListWel::nameRule(const QString &name) const { return name.size() < m_nameLength; }

bool CListWel::takeEntry(const QString &name)
{
    // checkWellFolder decides from the field path and the name; a rejected folder is skipped and
    // not listed.
    if (!checkWellFolder(m_path, name))
        return false;
    return CList_Item::takeEntry(name);
}

bool CListWel::build(const QString &fieldDir)
{
    return enumerate(fieldDir, Kind::Folders, {}, msgf(DbMsg::FieldNotAccessible, {fieldDir}));
}

// ---------------------------------------------------------------- Researches

bool CListRes::nameRule(const QString &name) const { return name.size() == m_nameLength; }

bool CListRes::takeEntry(const QString &name)
{
    research::ResearchInfo record;
    QDateTime start;
    // The research record is read for its start time. The entry is appended here, not through the
    // base takeEntry, so that the name and its start get the same index.
    if (!readResearchRecord(m_path, name, true, &record, &start))
        return false;
    m_names.append(name);
    m_starts.push_back(start);
    return true;
}

bool CListRes::build(const QString &wellDir)
{
    // enumerate clears only the names, so the starts are cleared here to keep both vectors
    // aligned.
    m_starts.clear();
    return enumerate(wellDir, Kind::Folders, {}, msgf(DbMsg::WellNotAccessible, {wellDir}));
}

QDateTime CListRes::start(int i) const { return i >= 0 && size_t(i) < m_starts.size() ? m_starts[size_t(i)] : QDateTime(); }

// ---------------------------------------------------------------- Runs

QByteArray CListRunHeaders::header(int i) const { return i >= 0 && size_t(i) < m_headers.size() ? m_headers[size_t(i)] : QByteArray(); }

void CListRunHeaders::appendWithHeader(const QString &name, const QByteArray &header)
{
    m_names.append(name);
    m_headers.push_back(header);
}

bool CListLog::nameRule(const QString &name) const { return name.size() == m_nameLength; }

bool CListLog::takeEntry(const QString &name)
{
    SRunInfoW info;
    // The Run's data file is read from the entry folder; the header it yields is what displayName
    // later formats.
    if (!readRunInfo(joinPath(m_path, name), true, &info))
        return false;
    append(name, info.header());
    return true;
}

bool CListLog::build(const QString &researchDir)
{
    // Headers are cleared here because enumerate empties only the names; this keeps header(i)
    // matched to name(i).
    clearHeaders();
    return enumerate(researchDir, Kind::Folders, {}, msgf(DbMsg::ResearchNotAccessible, {researchDir}));
}

QString CListLog::displayName(int i) const { return runDisplayNameOfHeader(header(i)); }

// ---------------------------------------------------------------- run records

void CListPrl::setHeaderReader(HeaderReader r) { prlReader() = std::move(r); }

bool CListPrl::nameRule(const QString &name) const
{
    // Example: with m_nameLength 8 and the six-character suffix, only 14-character names such as
    // "12.30.00.q7prl" pass, the suffix in any letter case.
    const QString suffix = QLatin1String(kRunRecordSuffix);
    return name.size() == m_nameLength + suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

bool CListPrl::takeEntry(const QString &name)
{
    QByteArray header;
    // Without an installed reader, the header stays empty and the file is accepted.
    if (prlReader() && !prlReader()(joinPath(m_path, name), &header))
        return false;
    // The suffix is cut off, so the list holds the eight-character time name, e.g. "12.30.00".
    appendWithHeader(name.left(m_nameLength), header);
    return true;
}

bool CListPrl::build(const QString &researchDir)
{
    clearHeaders();
    return enumerate(researchDir, Kind::Files, {QStringLiteral("*") + QLatin1String(kRunRecordSuffix)}, msgf(DbMsg::ResearchNotAccessible, {researchDir}));
}


QString CListPrl::displayName(int i) const
{
    const QByteArray h = header(i);
    if (!h.isEmpty())
        return runDisplayNameOfHeader(h);
    const QString n = name(i); // "hh.mm.ss" without a header: no point mark known
    return n.left(5);
}

// ---------------------------------------------------------------- curves

bool CListCrv::nameRule(const QString &name) const { return name.size() < m_nameLength; }

bool CListCrv::build(const QString &runDir)
{
    m_path = runDir;
    clearList();
    std::vector<SCrvW> curves;
    // On a read failure the list stays empty and false is returned.
    if (!readCurveList(runDir, &curves))
        return false;
    for (const SCrvW &c : curves)
        if (nameRule(c.name()))
            m_names.append(c.name());
    return true;
}

// ---------------------------------------------------------------- documents

void CListPln::setStructureCheck(Check c) { plnCheck() = std::move(c); }

bool CListPln::nameRule(const QString &name) const
{
    const QString suffix = QLatin1String(kPlottingSuffix);
    // The name without its extension must be under 64 characters; the suffix match ignores letter
    // case.
    return name.endsWith(suffix, Qt::CaseInsensitive) && name.size() - suffix.size() < m_nameLength;
}

bool CListPln::takeEntry(const QString &name)
{
    if (plnCheck() && !plnCheck()(joinPath(m_path, name)))
        return false;
    return CList_Item::takeEntry(name);
}

bool CListPln::build(const QString &nodeDir)
{
    const bool ok = enumerate(nodeDir, Kind::Files, {QStringLiteral("*") + QLatin1String(kPlottingSuffix)}, msg(DbMsg::PlaceNotAccessible));
    // The full file names are kept before the chop, so entryPath gives the file as it is named on
    // the disk whatever the suffix's case; m_files is set even when enumerate failed, to the
    // then-empty list.
    m_files = m_names;
    for (QString &n : m_names)
        n.chop(int(qstrlen(kPlottingSuffix)));
    return ok;
}

QString CListPln::entryPath(int i) const
{
    // Indices outside m_files fall back to the base path built from the chopped name.
    return i >= 0 && i < m_files.size() ? joinPath(m_path, m_files[i]) : CList_Item::entryPath(i);
}

bool CListShp::nameRule(const QString &name) const
{
    return name == bannerPageFileName() || name == legacyBannerPageFileName();
}

bool CListShp::build(const QString &nodeDir)
{
    m_path = nodeDir;
    clearList();
    if (!folderUsable(nodeDir))
        return raiseError(msg(DbMsg::PlaceNotAccessible));
    // Only these two fixed names are probed, without a folder scan: the .docx page first, then the
    // older .doc one.
    for (const QString &name : {bannerPageFileName(), legacyBannerPageFileName()})
        if (QFileInfo(joinPath(nodeDir, name)).isFile())
            m_names.append(name);
    return true;
}

// Word's and Excel's lock files ("~$" names) are skipped in both formats.
bool CListOD::nameRule(const QString &name) const
{
    // Example: with m_nameLength 64, a name of 64 or more characters is refused, and so is
    // "~$report.docx".
    if (name.size() >= m_nameLength || name.startsWith(QLatin1String("~$")))
        return false;
    for (const char *ext : {".doc", ".docx", ".xls", ".xlsx"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

// Word documents first, then workbooks.
bool CListOD::build(const QString &nodeDir)
{
    if (!enumerate(nodeDir, Kind::Files, {QStringLiteral("*.doc"), QStringLiteral("*.docx")}, msg(DbMsg::PlaceNotAccessible)))
        return false;
    // enumerate clears the list, so the document names are saved before the second scan for
    // workbooks.
    const QStringList docs = m_names;
    const bool ok = enumerate(nodeDir, Kind::Files, {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, msg(DbMsg::PlaceNotAccessible));
    // If the workbook scan fails, the list holds only the documents and false is returned.
    m_names = docs + m_names;
    return ok;
}

} // namespace kvelt::db
