/*
 * Sorts office files into Word, Excel or neither by extension, finds a folder where temporary
 * files can be created, and hands a document to the desktop's default program, showing a start
 * error when nothing takes it.
 */
#include "office/OfficeFiles.h"

#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "office/OfficeTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace kvelt::office {

OfficeKind officeKindOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return OfficeKind::None;
    // Only the text after the last dot counts, lowercased: "report.Final.XLSX" gives "xlsx", so
    // Excel.
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return OfficeKind::Word;
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return OfficeKind::Excel;
    return OfficeKind::None;
}

QString writableWorkFolder(const QString &folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("kvelt-office-XXXXXX")));
    // The probe file is removed when it goes out of scope; only whether it could be created
    // matters.
    return probe.open() ? QFileInfo(dir).absoluteFilePath() : QString();
}

bool openOfficeDocument(const QString &path)
{
    // A missing path or a folder fails here without asking the desktop.
    const bool opened = QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!opened)
        showError(msg(officeKindOf(path) == OfficeKind::Excel ? OfficeMsg::ExcelNotStarted : OfficeMsg::WordNotStarted));
    return opened;
}

} // namespace kvelt::office
