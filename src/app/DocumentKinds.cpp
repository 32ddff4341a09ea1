/*
 * Builds and looks up the program's document kinds. Each kind's seven descriptor fields are parsed
 * from its numbered message text. The singleton registry rebuilds its whole list in id order and
 * carries over the callbacks that a subsystem attached to the old entry with the same id. Lookups
 * go by id or by a file's suffix. Counts of open documents come from each kind's openDocumentFiles
 * callback, filtered through pathIsUnder.
 */
#include "app/DocumentKinds.h"
#include "base/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt {

QString DocumentKind::extension() const
{
    // filterExt may be stored with or without its leading dot. Only one dot is stripped, so
    // ".q7prg" and "q7prg" both give "q7prg".
    QString e = filterExt;
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return e;
}

QString DocumentKind::fileDialogFilter() const
{
    const QString e = extension();
    // A kind without an extension gets the bare name and no pattern. With the name "Programs" and
    // the extension "q7prg" the result is "Programs (*.q7prg)".
    return e.isEmpty() ? filterName : filterName + QStringLiteral(" (*.") + e + QLatin1Char(')');
}

int DocumentKind::documentCountUnder(const QString &path) const
{
    // A kind whose subsystem has not attached the callback counts as having no documents.
    if (!openDocumentFiles)
        return 0;
    int n = 0;
    for (const QString &f : openDocumentFiles())
        if (pathIsUnder(f, path))
            ++n;
    return n;
}

bool pathIsUnder(const QString &file, const QString &path)
{
    if (path.isEmpty())
        return true;
    if (file.isEmpty())
        return false;
    const QString f = QDir::cleanPath(file), p = QDir::cleanPath(path);
    // The separator is added before the prefix test so that a sibling sharing a prefix does not
    // match: "/a/bc/x" is not under "/a/b", because it does not start with "/a/b/". The
    // trailing-slash check covers the root, which cleanPath leaves as "/".
    return f == p || f.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
}

DocumentKind parseDocumentKind(int id, const QString &descriptor)
{
    DocumentKind k;
    k.id = id;
    const QStringList f = descriptor.split(QLatin1Char('\n'));
    QString *fields[] = {&k.windowTitle, &k.docName, &k.fileNewName, &k.filterName,
                         &k.filterExt, &k.fileType, &k.fileTypeName};
    // A descriptor with fewer than seven lines leaves the remaining fields empty, and lines after
    // the seventh are ignored.
    for (int i = 0; i < 7 && i < f.size(); ++i)
        *fields[i] = f[i];
    // The filter name carries its pattern in brackets; the dialog adds its own.
    const qsizetype bracket = k.filterName.indexOf(QLatin1String(" ("));
    // Requiring bracket > 0 keeps a name that begins with " (" whole, so the name is never cut to
    // nothing.
    if (bracket > 0)
        k.filterName.truncate(bracket);
    return k;
}

DocumentKinds &DocumentKinds::instance()
{
    static DocumentKinds kinds;
    return kinds;
}

void DocumentKinds::createAll()
{
    std::vector<DocumentKind> kinds;
    // The loop depends on the kind ids running consecutively from Research to Program.
    for (int id = DocKind::Research; id <= DocKind::Program; ++id) {
        DocumentKind k = parseDocumentKind(id, msg(id));
        // find still searches the previous list here, because m_kinds is replaced only after the
        // loop. That is how attached callbacks survive a second createAll.
        if (const DocumentKind *old = find(id)) {
            k.openFile = old->openFile;
            k.openDocumentFiles = old->openDocumentFiles;
            k.closeDocumentsUnder = old->closeDocumentsUnder;
        }
        kinds.push_back(std::move(k));
    }
    // Replacing the vector frees the old entries, so any pointer returned by find before this call
    // no longer points into the registry.
    m_kinds = std::move(kinds);
}

DocumentKind *DocumentKinds::find(int id)
{
    for (DocumentKind &k : m_kinds)
        if (k.id == id)
            return &k;
    return nullptr;
}

DocumentKind *DocumentKinds::forFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return nullptr;
    for (DocumentKind &k : m_kinds)
        if (!k.extension().isEmpty() && k.extension().compare(suffix, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

} // namespace kvelt
