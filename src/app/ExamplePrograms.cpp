/*
 * Converts the bundled example programs from UTF-8 resources into program files and copies into a
 * folder the ones it lacks. programFileBytes normalises line ends and encodes the text as UTF-16LE
 * after a byte-order mark. installExamplePrograms writes each result atomically.
 */
#include "app/ExamplePrograms.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kvelt {

QByteArray programFileBytes(const QString &text)
{
    QString t = text;
    // The order matters. First CR LF becomes LF, then a lone CR becomes LF, and only then does
    // each LF become CR LF. So "a\r\nb\rc" ends as "a\r\nb\r\nc" with no doubled CR.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QByteArray out;
    out.reserve(2 + t.size() * 2);
    out.append(char(0xFF));
    out.append(char(0xFE));
    for (QChar c : t) {
        // Each UTF-16 code unit is written low byte first.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

bool installExamplePrograms(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    bool ok = true;
    QDirIterator it(QStringLiteral(":/q7programs"), {QStringLiteral("*.q7prg")}, QDir::Files);
    while (it.hasNext()) {
        const QString resource = it.next();
        const QString target = joinPath(folder, QFileInfo(resource).fileName());
        if (QFileInfo::exists(target))
            continue;
        QFile f(resource);
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        // A failed write makes the result false, but the loop still installs the remaining
        // programs.
        ok = writeFileAtomic(target, programFileBytes(QString::fromUtf8(f.readAll()))) && ok;
    }
    return ok;
}

} // namespace kvelt
