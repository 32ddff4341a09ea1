/*
 * Loads the list of menu commands not built yet from a compiled-in resource on first use, parsing
 * tab-separated lines into an id-to-text map. commandBuilt answers true for any id absent from
 * that map.
 */
#include "app/UnbuiltCommands.h"

#include <QFile>
#include <QStringList>

namespace kvelt {

const std::map<int, QString> &unbuiltCommands()
{
    static const std::map<int, QString> list = [] {
        std::map<int, QString> m;
        QFile f(QStringLiteral(":/docs/unbuilt-commands.txt"));
        // A missing resource gives an empty map, so every command then counts as built. A repeated
        // id keeps the text of its last line.
        if (!f.open(QIODevice::ReadOnly))
            return m;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            bool ok = false;
            const int id = fields.value(0).trimmed().toInt(&ok);
            if (ok && fields.size() >= 2)
                m[id] = fields[1].trimmed();
        }
        return m;
    }();
    return list;
}

bool commandBuilt(int id) { return unbuiltCommands().count(id) == 0; }

} // namespace kvelt
