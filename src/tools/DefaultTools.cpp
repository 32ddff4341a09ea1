// The default tool descriptions: a readable source in the resources
// (defaults/tools/tools.txt) turned into the binary tool description file.
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include "base/AtomicFile.h"
#include "base/Numbers.h"
#include "base/PendingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvelt::tools {

namespace {

// Field i of a split line as an integer. A missing field or text that does not parse gives 0, and
// clampCast keeps the value within int, so a malformed line yields zeros instead of stopping the
// load.
int intField(const QStringList &f, int i)
{
    if (i >= f.size())
        return 0;
    return clampCast<int>(parseInt(f[i].trimmed()).value_or(0));
}

} // namespace

// Rebuilds the tool base from the resource text, one record per line. A "tool" line opens a new
// tool, and "supply", "detect" and "module" lines fill the last tool. "channel" and "reading"
// lines fill the last module of that tool. A record with no parent yet, or an unknown key, is
// skipped. If the resource cannot be opened, an empty base is returned.
CToolBD defaultToolBase(Language lang)
{
    CToolBD db;
    QFile f(QStringLiteral(":/defaults/tools/tools.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return db;
    const QString text = QString::fromUtf8(f.readAll());
    // Column 1 holds the English name and column 2 the other name. fld.value falls back to column
    // 1 when a line has no column 2.
    const int nameColumn = lang == Language::English ? 1 : 2;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Strips the carriage return of CRLF lines so the last field compares and parses cleanly.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fld = line.split(QLatin1Char('\t'));
        const QString key = fld[0].trimmed();
        // Recomputed on every line because push_back may reallocate; both pointers always name the
        // last tool and its last module.
        Tool *tool = db.tools.empty() ? nullptr : &db.tools.back();
        Module *module = tool && !tool->modules.empty() ? &tool->modules.back() : nullptr;
        if (key == QLatin1String("tool")) {
            Tool t;
            t.rec.setName(fld.value(nameColumn, fld.value(1)).trimmed());
            db.tools.push_back(std::move(t));
        } else if (key == QLatin1String("supply") && tool) {
            tool->rec.setVoltage(intField(fld, 1));
            tool->rec.setNegativePolarity(fld.value(2).trimmed() == QLatin1String("-"));
            tool->rec.setTelemetry(intField(fld, 3));
        } else if (key == QLatin1String("detect") && tool) {
            // Thresholds are stored as five times the text value, so "12" becomes 60.
            tool->rec.setThresholdNegRaw(intField(fld, 1) * 5);
            tool->rec.setGainNeg(intField(fld, 2));
            tool->rec.setThresholdPosRaw(intField(fld, 3) * 5);
            tool->rec.setGainPos(intField(fld, 4));
        } else if (key == QLatin1String("module") && tool) {
            Module m;
            m.rec.setName(fld.value(nameColumn, fld.value(1)).trimmed());
            m.rec.setLength(intField(fld, 3));
            m.rec.setCurrent(intField(fld, 4));
            tool->modules.push_back(std::move(m));
        } else if (key == QLatin1String("channel") && module) {
            SDesChnW c;
            c.setNumber(intField(fld, 1));
            c.setComputerHandling(intField(fld, 2));
            c.setUnitHandling(intField(fld, 3));
            module->channels.push_back(c);
        } else if (key == QLatin1String("reading") && module) {
            SDesParW p;
            p.setMnemonic(fld.value(1).trimmed());
            p.setBasicChannel(intField(fld, 2));
            p.setAdditional(intField(fld, 3));
            p.setMeasurePoint(intField(fld, 4));
            module->readings.push_back(p);
        }
    }
    return db;
}

// The default file is only created when no file exists; an existing one is kept untouched and
// counts as success. An empty path is reported through the pending error, while a failed save is
// reported by save's own result.
bool installDefaultToolFile(const QString &gradDir)
{
    const QString path = CToolBD::filePath(gradDir);
    if (path.isEmpty())
        return raiseError(msgf(ToolMsg::FileCannotBeCreated, {CToolBD::fileName()}));
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(gradDir);
    return defaultToolBase(interfaceLanguage()).save(path);
}

} // namespace kvelt::tools
