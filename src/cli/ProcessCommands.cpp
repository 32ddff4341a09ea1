// kvelt-cli process and mpr: the processing method table, one method applied
// to a database curve, and Microprograms (dump, run over a stored Plotting).
#include "app/refs/ReferenceData.h"
#include "base/FileFormat.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/RecordLayout.h"
#include "base/AtomicFile.h"
#include "cli/Cli.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlnFile.h"
#include "plotting/PlotExport.h"
#include "plotting/PlottingProcessing.h"
#include "processing/Microprogram.h"
#include "processing/MicroprogramRun.h"
#include "processing/ProcessingTexts.h"
#include "processing/ResearchContext.h"
#include "processing/Runner.h"
#include "research/ResearchInfoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace kvelt::cli {
namespace {

using namespace kvelt::processing;

const char *kProcessUsage =
    "  kvelt-cli process list [--json] [--lang en|ru]\n"
    "      the processing method table: groups, names, short names, parameters, help\n"
    "  kvelt-cli process apply METHOD RUNDIR CURVE [P1 P2 ...] [--second RUNDIR2 CURVE2]\n"
    "      [--save-as NAME] [--json] [--lang en|ru]\n"
    "      apply one method (Russian short name, unique English short name or GROUP:INDEX)\n"
    "      to a curve of a Run folder; parameters in table order, missing ones take their\n"
    "      defaults; --save-as stores the result in the Run";
const char *kMprUsage =
    "  kvelt-cli mpr dump FILE.q7mpr [--json] [--convert]\n"
    "      the Microprogram's header and chain; a legacy file is shown as read and\n"
    "      rewritten in the current format only with --convert\n"
    "  kvelt-cli mpr run FILE.q7mpr PLOTTING.q7pln [--curve N]... [--save] [-o OUT.q7pln]\n"
    "      [--well-dir DIR] [--lang en|ru]\n"
    "      run the Microprogram over curves N (from 0) of the Plotting, or over every curve\n"
    "      of its processing type; --save stores the outputs in their Runs; the Plotting\n"
    "      is written to OUT (default: over PLOTTING)";

// A float parameter as the number it reads (1.1, not 1.100000023841858).
QJsonValue jsonFloat(float v)
{
    // std::to_chars writes the shortest text that reads back as the same float, so 1.1f becomes
    // "1.1" and not the long expansion of its binary value; 32 characters is enough for any float.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = double(v);
    // Parsing that short text as a double gives the decimal a person would type. d starts as the
    // widened float, so it still holds a value if the parse stops early.
    std::from_chars(buf, r.ptr, d);
    // Infinity and NaN have no JSON number form, so they are written as their to_chars text (for
    // example "inf") as a JSON string.
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::fromLatin1(buf, r.ptr - buf));
}

QJsonObject bothLanguages(const QString &ru, const QString &en)
{
    // Both languages are always emitted, so a JSON reader can pick either one no matter what
    // --lang chose.
    return QJsonObject{{QStringLiteral("ru"), ru}, {QStringLiteral("en"), en}};
}

// One row of the method table as JSON: its GROUP:INDEX id, the name in the interface language,
// Russian and English names, short names and help, and each parameter's name index, names and
// default. The caller keeps row inside methodTable().
QJsonObject methodToJson(int row)
{
    const MethodDescriptor &d = methodTable()[std::size_t(row)];
    const MethodId id = methodOfRow(row);
    const Language lang = interfaceLanguage();
    QJsonArray params;
    // Only the first paramCount entries of params belong to the method.
    for (std::uint32_t i = 0; i < d.paramCount; ++i)
        params.append(QJsonObject{
            {QStringLiteral("nameIndex"), int(d.params[i].name)},
            {QStringLiteral("name"), bothLanguages(paramName(d.params[i].name, Language::Russian), paramName(d.params[i].name, Language::English))},
            {QStringLiteral("default"), jsonFloat(d.params[i].defaultValue)},
        });
    return QJsonObject{
        {QStringLiteral("group"), id.group},
        {QStringLiteral("index"), id.index},
        {QStringLiteral("name"), d.name(lang)},
        {QStringLiteral("names"), bothLanguages(d.name(Language::Russian), d.name(Language::English))},
        {QStringLiteral("shortNames"), bothLanguages(d.shortName(Language::Russian), d.shortName(Language::English))},
        {QStringLiteral("params"), params},
        {QStringLiteral("help"), bothLanguages(d.help(Language::Russian), d.help(Language::English))},
    };
}

int list(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--json")}, {QStringLiteral("--lang")});
    // Stray positional words or an unusable --lang value give the usage text and not a listing.
    if (!a.ok() || !a.positional().isEmpty() || !applyLanguage(a))
        return usage("process");
    const auto table = methodTable();
    // --json prints one array with an object per row; otherwise one tab-separated line per method.
    if (a.flag(QStringLiteral("--json"))) {
        QJsonArray rows;
        for (int row = 0; row < int(table.size()); ++row)
            rows.append(methodToJson(row));
        printJson(rows);
        return kOk;
    }
    const Language lang = interfaceLanguage();
    QString text;
    for (int row = 0; row < int(table.size()); ++row) {
        const MethodId id = methodOfRow(row);
        const MethodDescriptor &d = table[std::size_t(row)];
        QStringList params;
        for (std::uint32_t i = 0; i < d.paramCount; ++i)
            params << paramName(d.params[i].name, lang) + QLatin1Char('=') + formatText(QStringLiteral("%g"), {double(d.params[i].defaultValue)});
        // Columns are GROUP:INDEX, Russian short name, English short name, full name in the
        // interface language, then the parameters joined by "; ".
        text += QStringLiteral("%1:%2\t%3\t%4\t%5\t%6\n")
                    .arg(id.group)
                    .arg(id.index)
                    .arg(d.shortName(Language::Russian), d.shortName(Language::English), d.name(lang), params.join(QStringLiteral("; ")));
    }
    out(text);
    return kOk;
}

// A Russian short name, an English short name that names one method only,
// or GROUP:INDEX.
std::optional<MethodId> methodOfArgument(const QString &text)
{
    // findMethod is tried first. English short names and then GROUP:INDEX are tried only when it
    // finds nothing.
    if (const auto id = findMethod(text))
        return id;
    std::optional<MethodId> english;
    int matches = 0;
    const auto table = methodTable();
    // Every row is scanned and matches are counted, because one English short name may belong to
    // several methods.
    for (int row = 0; row < int(table.size()); ++row)
        if (table[std::size_t(row)].shortName(Language::English) == text) {
            english = methodOfRow(row);
            ++matches;
        }
    // Only a single match is accepted. With two or more rows sharing the name it falls through to
    // GROUP:INDEX, so an ambiguous English name alone is rejected.
    if (matches == 1)
        return english;
    // "3:7" becomes group 3, index 7, and is returned only if methodDescriptor finds that method;
    // "3:7:1", "x:7" and unknown pairs give nullopt.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        const auto g = parseInt(parts[0]), i = parseInt(parts[1]);
        if (g && i && methodDescriptor({int(*g), int(*i)}))
            return MethodId{int(*g), int(*i)};
    }
    return std::nullopt;
}

// A curve of a Run folder: the descriptor and values as a Plotting holds them.
int readRunCurve(const QString &runDir, const QString &name, db::DbCurve *c)
{
    // Returns kOk with *c filled, or an exit code. If readCurve fails, the result goes through
    // refused(). If the Run has no such curve, CurveNotFound is printed and kRefused is returned.
    bool found = false;
    if (!db::readCurve(runDir, name, -1, c, &found))
        return refused();
    if (!found) {
        err(msgf(ProcMsg::CurveNotFound, {name, runDir}));
        return kRefused;
    }
    return kOk;
}

MethodContext contextOfRun(const QString &runDir)
{
    // The Research information of the Run's Research (its parent folder).
    MethodContext ctx;
    // Absolute paths let a relative RUNDIR such as "." still have a parent. For well/res1/run2 the
    // Research is res1, read from the folder well.
    const QFileInfo run(QDir(runDir).absolutePath());
    const QFileInfo research(run.absolutePath());
    QuietErrors quiet;
    // The read is done inside a QuietErrors scope. When no information comes back, the default
    // MethodContext is used and apply goes on.
    if (const auto info = research::readResearchInfo(research.absolutePath(), research.fileName(), true))
        ctx = contextOfResearch(*info);
    return ctx;
}

int apply(const QStringList &rawIn)
{
    // --second takes two values.
    QStringList raw;
    QStringList second;
    // --second is taken out before Args parses the rest because it takes two words. A repeated
    // --second, or one with fewer than two words after it, gives the usage text.
    for (int i = 0; i < rawIn.size(); ++i) {
        if (rawIn[i] == QLatin1String("--second")) {
            if (i + 2 >= rawIn.size() || !second.isEmpty())
                return usage("process");
            second << rawIn[i + 1] << rawIn[i + 2];
            i += 2;
        } else {
            raw << rawIn[i];
        }
    }
    const Args a(raw, {QStringLiteral("--json")}, {QStringLiteral("--save-as"), QStringLiteral("--lang")});
    // The positional words are METHOD RUNDIR CURVE, followed by any parameter values.
    if (!a.ok() || a.positional().size() < 3 || !applyLanguage(a))
        return usage("process");
    const QStringList &p = a.positional();
    const auto id = methodOfArgument(p[0]);
    if (!id) {
        err(QStringLiteral("unknown processing method: %1").arg(p[0]));
        return kUsage;
    }
    // Two-curve methods need --second and every other method forbids it; this single comparison
    // rejects both mismatches.
    const bool twoCurve = id->group == kGroupTwoCurve;
    if (twoCurve != !second.isEmpty()) {
        err(twoCurve ? QStringLiteral("a two-curve method needs --second RUNDIR2 CURVE2")
                     : QStringLiteral("--second is for two-curve methods"));
        return kUsage;
    }
    std::vector<float> values;
    // Parameters are parsed as doubles and narrowed to float in table order, so "apply M run c 2.5
    // 4" gives {2.5, 4}. Any word that is not a number gives the usage text.
    for (int i = 3; i < p.size(); ++i) {
        const auto v = parseDouble(p[i]);
        if (!v)
            return usage("process");
        values.push_back(float(*v));
    }
    db::DbCurve curve, other;
    if (const int r = readRunCurve(p[1], p[2], &curve))
        return r;
    if (twoCurve)
        if (const int r = readRunCurve(second[0], second[1], &other))
            return r;
    // prepareCall builds the call from the id and the given values. Its params, not only the given
    // values, are what the output reports.
    const SMetInGrph call = prepareCall(*id, values);
    // applyCall writes its result into curve, which is what --save-as stores and what is printed.
    // A nonzero return is a message id and is shown through msg.
    if (const int r = applyCall(call, curve, twoCurve ? &other : nullptr, contextOfRun(p[1]))) {
        err(msg(r));
        return kRefused;
    }
    if (a.has(QStringLiteral("--save-as"))) {
        bool ok = false;
        // The --save-as name goes through checkCurveName first. If it is refused, nothing is saved
        // and the command is refused.
        const QString name = db::checkCurveName(a.option(QStringLiteral("--save-as")), {}, &ok);
        if (!ok)
            return refused();
        // The processed curve takes the new name before it is saved into the first Run, RUNDIR.
        curve.desc.setName(name);
        if (!db::saveProcessedCurve(p[1], curve))
            return refused();
    }
    // The JSON output carries every value of the result curve; the text form below prints only the
    // descriptor summary.
    QJsonArray params, vals;
    for (float v : call.params)
        params.append(jsonFloat(v));
    for (std::int32_t v : curve.values)
        vals.append(v);
    const QJsonObject o{
        {QStringLiteral("method"), QJsonObject{{QStringLiteral("group"), id->group}, {QStringLiteral("index"), id->index}}},
        {QStringLiteral("params"), params},
        {QStringLiteral("n"), curve.desc.count()},
        {QStringLiteral("top"), curve.desc.top()},
        {QStringLiteral("bottom"), curve.desc.bottom()},
        {QStringLiteral("offset"), curve.desc.offset()},
        {QStringLiteral("step"), qint64(curve.desc.step())},
        {QStringLiteral("min"), curve.desc.minValue()},
        {QStringLiteral("max"), curve.desc.maxValue()},
        {QStringLiteral("values"), vals},
    };
    if (a.flag(QStringLiteral("--json")))
        printJson(o);
    else
        out(QStringLiteral("%1: n=%2 top=%3 bottom=%4 step=%5 min=%6 max=%7\n")
                .arg(methodName(*id, interfaceLanguage()))
                .arg(curve.desc.count())
                .arg(curve.desc.top())
                .arg(curve.desc.bottom())
                .arg(curve.desc.step())
                .arg(curve.desc.minValue())
                .arg(curve.desc.maxValue()));
    return kOk;
}

int process(const QStringList &args)
{
    // Only "list" and "apply" are subcommands; anything else, or nothing, gives the usage text.
    if (args.isEmpty())
        return usage("process");
    if (args[0] == QLatin1String("list"))
        return list(args.mid(1));
    if (args[0] == QLatin1String("apply"))
        return apply(args.mid(1));
    return usage("process");
}

// ---- Microprograms ------------------------------------------------------

QJsonArray chainToJson(const Microprogram &m)
{
    QJsonArray chain;
    // Each chain element keeps its method word, its group and index, its base points and its float
    // parameters.
    for (const SMetInGrph &c : m.chain) {
        QJsonArray params;
        for (float v : c.params)
            params.append(jsonFloat(v));
        chain.append(QJsonObject{
            {QStringLiteral("word"), QStringLiteral("0x%1").arg(c.word(), 8, 16, QLatin1Char('0'))},
            {QStringLiteral("group"), c.group()},
            {QStringLiteral("index"), c.index()},
            {QStringLiteral("name"), methodName(c.method(), interfaceLanguage())},
            {QStringLiteral("basePoints"), c.basePoints()},
            {QStringLiteral("params"), params},
        });
    }
    return chain;
}

int dump(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--json"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    // Exactly one positional word, the Microprogram file, is accepted.
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("mpr");
    const QString path = a.positional().first();
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        err(msgf(ProcMsg::FileNotAvailable, {path}));
        return kRefused;
    }
    // A file without the current file header is treated as legacy.
    const bool legacy = !hasFileHeader(data);
    Microprogram m;
    // With --convert a legacy file goes through readMicroprogramFile, which the usage text says
    // rewrites it in the current format. Otherwise only the bytes already read are parsed and
    // nothing is written.
    if (legacy && a.flag(QStringLiteral("--convert"))) {
        if (!readMicroprogramFile(path, &m))
            return refused();
    } else if ((legacy ? parseLegacyMicroprogram(data, &m) : parseMicroprogram(data, &m)) != MprParse::Ok) {
        err(msgf(ProcMsg::FileInvalid, {QFileInfo(path).fileName()}));
        return kRefused;
    }
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("file")] = path;
        // "legacy" is true only for a legacy file that was not converted, matching the "(legacy)"
        // mark in the text form.
        o[QStringLiteral("legacy")] = legacy && !a.flag(QStringLiteral("--convert"));
        o[QStringLiteral("header")] = layoutToJson(m.header.raw(), MprHeader::layout());
        o[QStringLiteral("chain")] = chainToJson(m);
        printJson(o);
        return kOk;
    }
    QString text = QStringLiteral("file: %1%2\n").arg(path, legacy && !a.flag(QStringLiteral("--convert")) ? QStringLiteral(" (legacy)") : QString());
    text += layoutToText(m.header.raw(), MprHeader::layout(), 0, QStringLiteral("  "));
    // Chain steps are numbered from 1 in the text form, followed by the method name, GROUP:INDEX
    // and the parameters joined by ", ".
    int k = 0;
    for (const SMetInGrph &c : m.chain) {
        QStringList params;
        for (float v : c.params)
            params << formatText(QStringLiteral("%g"), {double(v)});
        text += QStringLiteral("%1. %2 (%3:%4) %5\n").arg(++k).arg(methodName(c.method(), interfaceLanguage())).arg(c.group()).arg(c.index()).arg(params.join(QStringLiteral(", ")));
    }
    out(text);
    return kOk;
}

int run(const QStringList &raw)
{
    // --curve may be given many times.
    QStringList rest;
    std::vector<int> chosen;
    // --curve may repeat, so it is gathered before Args. Each value must be an integer from 0 to
    // 100000; otherwise the usage text is given.
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1String("--curve")) {
            const auto n = i + 1 < raw.size() ? parseInt(raw[i + 1]) : std::nullopt;
            if (!n || *n < 0 || *n > 100000)
                return usage("mpr");
            chosen.push_back(int(*n));
            ++i;
        } else {
            rest << raw[i];
        }
    }
    const Args a(rest, {QStringLiteral("--save")}, {QStringLiteral("-o"), QStringLiteral("--well-dir"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || !applyLanguage(a))
        return usage("mpr");
    const QString mprPath = a.positional()[0], plnPath = a.positional()[1];
    Microprogram m;
    if (!readMicroprogramFile(mprPath, &m))
        return refused();
    // Without --well-dir, the well folder is derived from the Plotting's path.
    const QString wellDir = a.has(QStringLiteral("--well-dir")) ? a.option(QStringLiteral("--well-dir")) : plotting::wellDirOfPlotting(plnPath);
    plotting::CQ7PlnDoc doc;
    if (!doc.open(plnPath, wellDir))
        return refused();
    const QString outputType = m.header.outputType();
    // Curve names are loaded only when the header names an output type, because only then is
    // nameOf used below. A failed load returns kRefused with no message printed here.
    if (!outputType.isEmpty() && !loadCurveNamesAtStartup(referenceData(), programDataDir()))
        return kRefused;

    plotting::PlottingHost host(doc, wellDir);
    const QString typeName = outputType.isEmpty() ? QString() : referenceData().curveNames().nameOf(outputType);
    const QString processingType = m.header.processingType();
    std::vector<OutputItem> outputs;
    // Without --curve, every curve whose mnemonic equals the header's processing type is chosen,
    // or every curve when that type is empty. With --curve, only the listed indices are chosen.
    // Curves without values and temporary curves are skipped either way.
    for (int i = 0; i < host.curveCount(); ++i) {
        const HostCurve c = host.curve(i, false);
        const bool listed = chosen.empty() ? processingType.isEmpty() || c.mnemonic() == processingType
                                           : std::find(chosen.begin(), chosen.end(), i) != chosen.end();
        if (!listed || !c.hasValues || c.isTemporary())
            continue;
        // Each output name is built from the curve's Run label, its name, the output type's name
        // and the header's name addition, and is paired with the curve index.
        insertOutput(outputs, {outputName(c.runLabel, c.name(), typeName, m.header.nameAddition()), i});
    }
    // Indices past the last curve were never matched in the loop above. They are reported here as
    // a usage error before anything runs or is written.
    for (int i : chosen)
        if (i >= host.curveCount()) {
            err(QStringLiteral("the Plotting has no curve %1").arg(i));
            return kUsage;
        }
    // --save is passed on so that the outputs are also stored in their Runs.
    const RunResult r = runMicroprogram(m, host, outputs, a.flag(QStringLiteral("--save")));
    // The Plotting is written whether or not the run completed, to -o when given, otherwise over
    // the input file.
    const QString target = a.option(QStringLiteral("-o"), plnPath);
    if (!plotting::writePlottingFile(target, doc.data()))
        return refused();
    QJsonArray names;
    for (const OutputItem &o : outputs)
        names.append(o.name);
    printJson(QJsonObject{{QStringLiteral("outputs"), names},
                          {QStringLiteral("processed"), r.processed},
                          {QStringLiteral("completed"), r.completed},
                          {QStringLiteral("plotting"), target}});
    // The exit code follows r.completed; the JSON above reports both processed and completed.
    return r.completed ? kOk : kRefused;
}

int mpr(const QStringList &args)
{
    // Only "dump" and "run" are subcommands; anything else gives the usage text.
    if (args.isEmpty())
        return usage("mpr");
    if (args[0] == QLatin1String("dump"))
        return dump(args.mid(1));
    if (args[0] == QLatin1String("run"))
        return run(args.mid(1));
    return usage("mpr");
}

// Each Command ties a command word to its usage text and its handler.
const Command processCommand("process", kProcessUsage, process);
const Command mprCommand("mpr", kMprUsage, mpr);

} // namespace
} // namespace kvelt::cli
