// kvelt-cli tools: dump, export and import of tool descriptions.
#include "cli/Cli.h"

#include "base/AtomicFile.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {

// "key = value" lines of a JSON tree, nested objects and arrays indented.
QString jsonAsText(const QJsonValue &v, const QString &indent = {});

// Implements the tools subcommands and the shared jsonAsText printer. dump and export read a tool
// description file without changing it, converting a legacy file in memory only. import loads the
// file, merges one exchange file into it and saves it back. install-default writes the default
// file into a folder when none is there. export and import answer the tool code's questions
// through a CliInteraction that lasts for the call: export always answers yes, import answers yes
// only with --replace.
QString jsonAsText(const QJsonValue &v, const QString &indent)
{
    QString out;
    // Strings are quoted without escaping, and booleans print as true or false. Numbers use 17
    // significant digits so a double keeps its exact value, for example 0.1 prints as
    // 0.10000000000000001 and 1.0 as 1. Anything else, including an undefined value, prints as
    // null.
    auto scalar = [](const QJsonValue &x) {
        if (x.isString())
            return QLatin1Char('"') + x.toString() + QLatin1Char('"');
        if (x.isBool())
            return x.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (x.isDouble())
            return QString::number(x.toDouble(), 'g', 17);
        return QStringLiteral("null");
    };
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // QJsonObject keeps its keys sorted, so the text lists fields alphabetically, not in the
        // order they were inserted.
        for (auto it = o.begin(); it != o.end(); ++it) {
            // A nested value gets a "key:" line, and its children are indented two more spaces.
            // For example, {"a":{"b":1}} prints "a:" and then "  b = 1".
            if (it->isObject() || it->isArray())
                out += indent + it.key() + QStringLiteral(":\n") + jsonAsText(*it, indent + QStringLiteral("  "));
            else
                out += indent + it.key() + QStringLiteral(" = ") + scalar(*it) + QLatin1Char('\n');
        }
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i) {
            // Array elements are labelled by position: ["x", true] gives "[0] = "x"" and "[1] =
            // true".
            if (a[i].isObject() || a[i].isArray())
                out += indent + QStringLiteral("[%1]:\n").arg(i) + jsonAsText(a[i], indent + QStringLiteral("  "));
            else
                out += indent + QStringLiteral("[%1] = ").arg(i) + scalar(a[i]) + QLatin1Char('\n');
        }
    } else {
        // A top-level scalar is printed alone on one line at the current indent.
        out += indent + scalar(v) + QLatin1Char('\n');
    }
    return out;
}

namespace {

// Reads a tool description file without changing it: a legacy file is
// converted in memory only.
bool readToolsReadOnly(const QString &path, tools::CToolBD *db, bool *legacy)
{
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(MsgId::FileNotAvailable, {path}));
    *legacy = !hasFileHeader(data);
    const bool ok = *legacy ? tools::CToolBD::parseLegacy(data, &db->tools) : tools::CToolBD::parse(data, &db->tools);
    if (!ok)
        return raiseError(msg(tools::ToolMsg::ToolsFileBroken));
    return true;
}

QJsonObject toolsToJson(const tools::CToolBD &db, bool legacy)
{
    QJsonArray list;
    for (const tools::Tool &t : db.tools) {
        // The JSON nests tools, then modules, then each module's channels and readings arrays, in
        // the order they are stored.
        QJsonObject to = tools::toolToJson(t.rec);
        QJsonArray mods;
        for (const tools::Module &m : t.modules) {
            QJsonObject mo = tools::moduleToJson(m.rec);
            QJsonArray chans, pars;
            for (const tools::SDesChnW &c : m.channels)
                chans.append(tools::channelToJson(c));
            for (const tools::SDesParW &p : m.readings)
                pars.append(tools::readingToJson(p));
            mo.insert(QStringLiteral("channels"), chans);
            mo.insert(QStringLiteral("readings"), pars);
            mods.append(mo);
        }
        to.insert(QStringLiteral("modules"), mods);
        list.append(to);
    }
    QJsonObject o;
    o.insert(QStringLiteral("legacy"), legacy);
    // The tool count is cast to int because QJsonValue has no constructor for size_t.
    o.insert(QStringLiteral("toolCount"), int(db.tools.size()));
    o.insert(QStringLiteral("tools"), list);
    return o;
}

QString toolsToText(const tools::CToolBD &db, bool legacy)
{
    // The header gives the tool count and, for a legacy file, notes that it was converted in
    // memory only.
    QString s = QStringLiteral("%1 tools%2\n").arg(db.tools.size()).arg(legacy ? QStringLiteral(" (legacy file, converted in memory)") : QString());
    for (size_t i = 0; i < db.tools.size(); ++i) {
        const tools::Tool &t = db.tools[i];
        const tools::SDesTooW &r = t.rec;
        // Raw thresholds are divided by 5, so a raw 12 prints as 2.4 %. Telemetry settings print
        // as eight zero-padded hex digits, for example 0x000000ff. "%/" is not an arg marker and
        // stays as literal text.
        s += QStringLiteral("tool %1 \"%2\": telemetry %3 \"%4\", voltage %5 V, polarity %6, threshold %7 %/%8 %, gain %9/%10, settings 0x%11, %12 modules\n")
                 .arg(i)
                 .arg(t.name())
                 .arg(r.telemetry())
                 .arg(tools::telemetryName(r.telemetry()))
                 .arg(r.voltage())
                 .arg(r.negativePolarity() ? QStringLiteral("-") : QStringLiteral("+"))
                 .arg(double(r.thresholdNegRaw()) / 5.0)
                 .arg(double(r.thresholdPosRaw()) / 5.0)
                 .arg(r.gainNeg())
                 .arg(r.gainPos())
                 .arg(r.telemetrySettings(), 8, 16, QLatin1Char('0'))
                 .arg(t.modules.size());
        for (size_t j = 0; j < t.modules.size(); ++j) {
            const tools::Module &m = t.modules[j];
            s += QStringLiteral("  module %1 \"%2\": length %3 cm, current %4 mA, %5 channels, %6 readings\n")
                     .arg(j)
                     .arg(m.name())
                     .arg(m.rec.length())
                     .arg(m.rec.current())
                     .arg(m.channels.size())
                     .arg(m.readings.size());
            for (size_t k = 0; k < m.channels.size(); ++k) {
                const tools::SDesChnW &c = m.channels[k];
                s += QStringLiteral("    channel %1: number %2, computer %3 \"%4\", control unit %5 \"%6\"\n")
                         .arg(k)
                         .arg(c.number())
                         .arg(c.computerHandling())
                         .arg(tools::computerHandlingName(c.computerHandling()))
                         .arg(c.unitHandling())
                         .arg(tools::unitHandlingName(c.unitHandling()));
            }
            for (size_t k = 0; k < m.readings.size(); ++k) {
                const tools::SDesParW &p = m.readings[k];
                // A set flag adds " (v)" after the basic channel number. The preserved bits print
                // as two zero-padded hex digits.
                s += QStringLiteral("    reading %1 \"%2\": basic channel %3%4, additional %5, measure point %6 cm, bits 16-23 0x%7\n")
                         .arg(k)
                         .arg(p.mnemonic())
                         .arg(p.basicChannel())
                         .arg(p.flag() ? QStringLiteral(" (v)") : QString())
                         .arg(p.additional())
                         .arg(p.measurePoint())
                         .arg(p.preservedBits(), 2, 16, QLatin1Char('0'));
            }
        }
    }
    return s;
}

int toolsDump(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--json")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("tools");
    tools::CToolBD db;
    bool legacy = false;
    // A missing file is refused before it is read; both calls resolve the same positional
    // argument.
    if (!exists(pathArgument(a.positional()[0])) || !readToolsReadOnly(pathArgument(a.positional()[0]), &db, &legacy))
        return refused();
    if (a.flag(QStringLiteral("--json")))
        printJson(toolsToJson(db, legacy));
    else
        out(toolsToText(db, legacy));
    return kOk;
}

int toolsExport(const QStringList &rest)
{
    Args a(rest, {}, {QStringLiteral("--module"), QStringLiteral("-o"), QStringLiteral("--lang")});
    // Both the tools file and the tool name are required, and -o must be present even though it is
    // an option.
    if (!a.ok() || a.positional().size() != 2 || !a.has(QStringLiteral("-o")) || !applyLanguage(a))
        return usage("tools");
    tools::CToolBD db;
    bool legacy = false;
    if (!exists(pathArgument(a.positional()[0])) || !readToolsReadOnly(pathArgument(a.positional()[0]), &db, &legacy))
        return refused();
    // findTool returns a negative index when no tool has that name, and that case is reported with
    // both the name and the file.
    const int t = db.findTool(a.positional()[1]);
    if (t < 0) {
        err(QStringLiteral("no tool named \"%1\" in %2").arg(a.positional()[1], a.positional()[0]));
        return kRefused;
    }
    int m = -1;
    if (a.has(QStringLiteral("--module"))) {
        m = tools::CToolBD::findModule(db.tools[size_t(t)], a.option(QStringLiteral("--module")));
        if (m < 0) {
            err(QStringLiteral("tool \"%1\" has no module named \"%2\"").arg(a.positional()[1], a.option(QStringLiteral("--module"))));
            return kRefused;
        }
    }
    const QString target = pathArgument(a.option(QStringLiteral("-o")));
    // The command line is the user's answer to the export question.
    CliInteraction yes(Answer::Yes);
    ScopedInteraction scope(&yes);
    QString written;
    // For a folder target, the export functions report the written file's path in written.
    // Otherwise the bytes go atomically to the exact path given, such as -o out/Gamma.exp.
    if (QFileInfo(target).isDir()) {
        // Any result other than Done, including a cancellation, is refused.
        const tools::Exchange r = m < 0 ? db.exportTool(t, target, &written) : db.exportModule(t, m, target, &written);
        if (r != tools::Exchange::Done)
            return refused();
    } else {
        const tools::Tool &tool = db.tools[size_t(t)];
        const QByteArray bytes = m < 0 ? tools::CToolBD::toolExportBytes(tool)
                                       : tools::CToolBD::moduleExportBytes(tool, tool.modules[size_t(m)]);
        if (!writeFileAtomic(target, bytes)) {
            raiseError(msgf(tools::ToolMsg::FileCannotBeCreated, {target}));
            return refused();
        }
        written = target;
    }
    out(written);
    return kOk;
}

int toolsImport(const QStringList &rest)
{
    Args a(rest, {QStringLiteral("--replace"), QStringLiteral("--module")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || !applyLanguage(a))
        return usage("tools");
    const QString toolsFile = pathArgument(a.positional()[0]);
    const QString exchange = pathArgument(a.positional()[1]);
    if (!exists(toolsFile) || !exists(exchange))
        return refused();
    tools::CToolBD db;
    if (!db.load(toolsFile))
        return refused();
    // With --replace, a question about replacing an existing description is answered yes. Without
    // it the answer is no, which the import reports as Cancelled.
    CliInteraction answers(a.flag(QStringLiteral("--replace")) ? Answer::Yes : Answer::No);
    ScopedInteraction scope(&answers);
    // The exchange file is read as a module with --module or when its name ends in .expmod,
    // matched case-insensitively, for example Gamma.EXPMOD.
    const bool module = a.flag(QStringLiteral("--module")) || exchange.endsWith(QLatin1String(".expmod"), Qt::CaseInsensitive);
    int t = -1, m = -1;
    const tools::Exchange r = module ? db.importModule(exchange, &t, &m) : db.importTool(exchange, &t);
    if (r == tools::Exchange::Failed)
        return refused();
    if (r == tools::Exchange::Cancelled) {
        err(QStringLiteral("import cancelled: nothing changed (--replace replaces the description of the same name)"));
        return kRefused;
    }
    // The tools file is saved only after an import that added or replaced something. Failed and
    // cancelled imports return before this line, leaving the file as it was.
    if (!db.save(toolsFile))
        return refused();
    // t, and m for a module, hold the indices the import filled in; they name the description that
    // was added or replaced.
    const tools::Tool &tool = db.tools[size_t(t)];
    out(QStringLiteral("%1 %2 \"%3\"")
            .arg(r == tools::Exchange::Replaced ? QStringLiteral("replaced") : QStringLiteral("added"),
                 module ? QStringLiteral("module") : QStringLiteral("tool"),
                 module ? tool.modules[size_t(m)].name() + QStringLiteral("\" of tool \"") + tool.name() : tool.name()));
    return kOk;
}

int toolsInstallDefault(const QStringList &rest)
{
    Args a(rest, {}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("tools");
    const QString dir = pathArgument(a.positional()[0]);
    const QString path = tools::CToolBD::filePath(dir);
    // Whether the file already existed is checked before the install, so the message can tell an
    // existing file apart from one that was just written.
    const bool existed = QFileInfo::exists(path);
    if (!tools::installDefaultToolFile(dir))
        return refused();
    out(path + (existed ? QStringLiteral(" (already there, left as it is)") : QStringLiteral(" (default descriptions written)")));
    return kOk;
}

int toolsCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usage("tools");
    const QString sub = args[0];
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("dump"))
        return toolsDump(rest);
    if (sub == QLatin1String("export"))
        return toolsExport(rest);
    if (sub == QLatin1String("import"))
        return toolsImport(rest);
    if (sub == QLatin1String("install-default"))
        return toolsInstallDefault(rest);
    // Unknown subcommand words, like an empty command line, end in the usage text.
    return usage("tools");
}

Command c("tools",
          "  kvelt-cli tools dump FILE [--json] [--lang en|ru]\n"
          "  kvelt-cli tools export TOOLSFILE TOOL [--module MODULE] -o OUT   (OUT: a folder, or the file to write)\n"
          "  kvelt-cli tools import TOOLSFILE EXPFILE [--replace] [--module]  (.expmod files are modules)\n"
          "  kvelt-cli tools install-default GRADDIR [--lang en|ru]    (writes the default file when none is there)",
          toolsCommand);

} // namespace
} // namespace kvelt::cli
