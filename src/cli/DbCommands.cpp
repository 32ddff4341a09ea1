// kvelt-cli db tree, run dump, well dump, demo-db: the well database seen
// headless, exactly as the program's lists and readers see it.
#include "app/refs/ReferenceData.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/RecordLayout.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "cli/Cli.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/WellFile.h"
#include "db/demo/DemoDatabase.h"
#include "plotting/DemoBlanks.h"
#include "plotting/DemoPlottings.h"
#include "research/ResearchRecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {
namespace {

using namespace kvelt::db;

// ------------------------------------------------------------ db tree

QJsonObject documentsOf(const QString &node)
{
    // Builds the three document lists of one database node and returns their names under the keys
    // that documentsText reads back.
    QJsonObject o;
    CListPln pln;
    CListShp shp;
    CListOD od;
    QuietErrors quiet;
    pln.build(node);
    shp.build(node);
    od.build(node);
    o[QStringLiteral("plottings")] = QJsonArray::fromStringList(pln.names());
    o[QStringLiteral("bannerPages")] = QJsonArray::fromStringList(shp.names());
    o[QStringLiteral("officeDocuments")] = QJsonArray::fromStringList(od.names());
    return o;
}

void documentsText(const QJsonObject &docs, const QString &indent, QString &text)
{
    // keys and labels are matched by position; an empty array is skipped, so a node without
    // documents adds no line.
    const char *keys[] = {"plottings", "bannerPages", "officeDocuments"};
    const int ids[] = {0, 1, 2};
    static const char *labels[] = {"Plottings", "Banner Pages", "MS Office docs"};
    for (int k : ids) {
        const QJsonArray a = docs[QLatin1String(keys[k])].toArray();
        if (a.isEmpty())
            continue;
        QStringList names;
        for (const QJsonValue &v : a)
            names << v.toString();
        text += indent + QLatin1String(labels[k]) + QStringLiteral(": ") + names.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
}

int dbTree(const QStringList &raw)
{
    // dbCommand passes the words including "tree", so exactly two positionals are expected: "tree"
    // and DBDIR.
    Args a(raw, {QStringLiteral("--json")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || !applyLanguage(a))
        return usage("db");
    const QString root = pathArgument(a.positional()[1]);
    if (!exists(root))
        return refused();
    ReferenceData refs;
    // The fields come from the database's Information reference data; a failure to load it or to
    // build the field list ends with status 1.
    if (!refs.loadInformation(root, programDataDir()))
        return refused();
    CListFld fields;
    if (!fields.build(root, refs.fields().items()))
        return refused();

    QJsonArray jf;
    QString text;
    // The walk goes field, well, Research, then run records and Runs, building the JSON tree and
    // the indented text side by side; only one of them is printed at the end.
    for (int f = 0; f < fields.count(); ++f) {
        const QString fieldDir = fields.entryPath(f);
        QJsonObject fo;
        fo[QStringLiteral("field")] = fields.name(f);
        text += fields.name(f) + QLatin1Char('\n');
        CListWel wells;
        if (!wells.build(fieldDir)) {
            // A field whose well list fails shows the pending error and the walk moves on to the
            // next field.
            showPendingErrorBox();
            continue;
        }
        QJsonArray jw;
        for (int w = 0; w < wells.count(); ++w) {
            const QString wellDir = wells.entryPath(w);
            SWellIdW id;
            // The well's number and pad come from its well file in the field folder.
            readWellFile(fieldDir, wells.name(w), true, &id);
            QJsonObject wo;
            wo[QStringLiteral("number")] = id.number();
            wo[QStringLiteral("pad")] = id.pad();
            wo[QStringLiteral("documents")] = documentsOf(wellDir);
            // Text lines indent by depth: two spaces for wells, four for Researches, six for run
            // records and Runs, and two more for each node's documents.
            text += QStringLiteral("  well %1").arg(id.number());
            if (!id.pad().isEmpty())
                text += QStringLiteral("  pad %1").arg(id.pad());
            text += QLatin1Char('\n');
            documentsText(wo[QStringLiteral("documents")].toObject(), QStringLiteral("    "), text);
            CListRes res;
            QJsonArray jr;
            // A Research list that fails to build leaves researches empty for this well.
            if (res.build(wellDir)) {
                for (int r = 0; r < res.count(); ++r) {
                    const QString resDir = res.entryPath(r);
                    QJsonObject ro;
                    ro[QStringLiteral("name")] = res.name(r);
                    ro[QStringLiteral("start")] = res.start(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    ro[QStringLiteral("documents")] = documentsOf(resDir);
                    text += QStringLiteral("    Research %1\n").arg(res.name(r));
                    documentsText(ro[QStringLiteral("documents")].toObject(), QStringLiteral("      "), text);
                    CListPrl prl;
                    QJsonArray jp;
                    if (prl.build(resDir))
                        for (int p = 0; p < prl.count(); ++p) {
                            QJsonObject po;
                            po[QStringLiteral("name")] = prl.name(p);
                            po[QStringLiteral("display")] = prl.displayName(p);
                            jp.append(po);
                            // Text lines show the display name first and the folder name in
                            // parentheses.
                            text += QStringLiteral("      run record %1 (%2)\n").arg(prl.displayName(p), prl.name(p));
                        }
                    ro[QStringLiteral("runRecords")] = jp;
                    CListLog runs;
                    QJsonArray jl;
                    if (runs.build(resDir))
                        for (int l = 0; l < runs.count(); ++l) {
                            // SInfoLog wraps the Run header the list holds, giving condition, run
                            // number and direction.
                            const research::SInfoLog h(runs.header(l));
                            QJsonObject lo;
                            lo[QStringLiteral("name")] = runs.name(l);
                            lo[QStringLiteral("display")] = runs.displayName(l);
                            lo[QStringLiteral("header")] = h.toJson();
                            // The condition code is turned into its name through the same
                            // reference data the fields came from.
                            lo[QStringLiteral("condition")] = refs.conditionName(h.conditions());
                            lo[QStringLiteral("documents")] = documentsOf(runs.entryPath(l));
                            jl.append(lo);
                            // The sign of the run type gives the direction word: positive is down,
                            // negative up, zero at point.
                            const int dir = h.runType();
                            text += QStringLiteral("      Run %1 (%2)  %3 #%4  %5\n")
                                        .arg(runs.displayName(l), runs.name(l), refs.conditionName(h.conditions()))
                                        .arg(h.runNumber())
                                        .arg(dir > 0 ? QStringLiteral("down") : dir < 0 ? QStringLiteral("up") : QStringLiteral("at point"));
                            documentsText(lo[QStringLiteral("documents")].toObject(), QStringLiteral("        "), text);
                        }
                    ro[QStringLiteral("runs")] = jl;
                    jr.append(ro);
                }
            }
            wo[QStringLiteral("researches")] = jr;
            jw.append(wo);
        }
        fo[QStringLiteral("wells")] = jw;
        jf.append(fo);
    }
    // The JSON form wraps the fields with the database path; the text form is the lines gathered
    // during the walk.
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("database")] = root;
        o[QStringLiteral("fields")] = jf;
        printJson(o);
    } else {
        out(text);
    }
    return kOk;
}

int dbCommand(const QStringList &raw)
{
    // tree is the only db subcommand; anything else prints the usage.
    if (raw.value(0) == QLatin1String("tree"))
        return dbTree(raw);
    return usage("db");
}

// ------------------------------------------------------------ run dump

int runCommand(const QStringList &raw)
{
    // Positionals are "dump" and RUNDIR; --values adds curve samples to either output form.
    Args a(raw, {QStringLiteral("--json"), QStringLiteral("--values"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || a.positional()[0] != QLatin1String("dump") || !applyLanguage(a))
        return usage("run");
    const QString runDir = pathArgument(a.positional()[1]);
    if (!exists(runDir))
        return refused();
    // The Run information is read on its own only with --convert; a failure there ends the command
    // before any curve is read.
    if (a.flag(QStringLiteral("--convert"))) {
        SRunInfoW info;
        if (!readRunInfo(runDir, false, &info))
            return refused();
    }
    // readAllCurves fills the information, module records and curves of the Run; a failure ends
    // with status 1.
    RunData d;
    if (!readAllCurves(runDir, &d))
        return refused();
    const bool values = a.flag(QStringLiteral("--values"));
    // The header is wrapped once and serves both output forms.
    const research::SInfoLog h(d.info.header());
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("run")] = runDir;
        o[QStringLiteral("display")] = runDisplayNameOfHeader(d.info.header());
        o[QStringLiteral("header")] = h.toJson();
        // subspan(1) leaves out the first entry of the Run information layout; the header is given
        // separately under "header".
        o[QStringLiteral("information")] = layoutToJson(d.info.raw(), SRunInfoW::layout().subspan(1));
        o[QStringLiteral("duration")] = durationText(d.info.durationSeconds());
        QJsonArray mods;
        for (const QByteArray &m : d.modules)
            mods.append(layoutToJson(m, research::kSDesModSWLayout));
        o[QStringLiteral("modules")] = mods;
        QJsonArray curves;
        for (const DbCurve &c : d.curves) {
            // Only the first eleven entries of the curve layout go into each curve object.
            QJsonObject co = layoutToJson(c.desc.raw(), SCrvW::layout().first(11));
            if (values) {
                QJsonArray v;
                // JSON carries the stored integers unscaled, unlike the text form, which divides
                // them.
                for (std::int32_t x : c.values)
                    v.append(x);
                co[QStringLiteral("values")] = v;
            }
            curves.append(co);
        }
        o[QStringLiteral("curves")] = curves;
        printJson(o);
        return kOk;
    }
    QString text;
    text += QStringLiteral("Run %1 (%2)\n").arg(runDisplayNameOfHeader(d.info.header()), QFileInfo(runDir).fileName());
    text += layoutToText(d.info.header(), research::kSInfoLogLayout, 0, QStringLiteral("  "));
    // The start time is added as one readable date and time; an invalid SystemTime gives an
    // invalid QDateTime and so an empty string.
    text += QStringLiteral("  start = %1\n").arg(h.startTime().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    text += layoutToText(d.info.raw(), SRunInfoW::layout().subspan(1), 0, QStringLiteral("  "));
    text += QStringLiteral("  duration = %1\n").arg(durationText(d.info.durationSeconds()));
    for (size_t i = 0; i < d.modules.size(); ++i) {
        const research::SDesModSW m(d.modules[i]);
        // Each module line gives its index, factory number and module name, the last two separated
        // by a tab.
        text += QStringLiteral("module %1: %2\t%3\n").arg(i).arg(m.factoryNumber(), m.module().name());
    }
    for (const DbCurve &c : d.curves) {
        const SCrvW &s = c.desc;
        // Depths and offsets are divided by 100 and values by 10000, so top 150000 prints 1500.00
        // and a value 123456 prints 12.3456.
        text += formatText(QStringLiteral("curve \"%s\" [%s] n=%d top=%.2f bottom=%.2f step=%u offset=%.2f min=%.3f max=%.3f flags=%08X\n"),
                           {s.name(), s.mnemonic(), s.count(), s.top() / 100.0, s.bottom() / 100.0, s.step(), s.offset() / 100.0,
                            s.minValue() / 10000.0, s.maxValue() / 10000.0, s.flags()});
        if (values) {
            QString line;
            for (size_t k = 0; k < c.values.size(); ++k) {
                // The depth of sample k is top plus k steps: top 150000, step 10 and k 3 give
                // 150030, printed 1500.30.
                line += formatText(QStringLiteral("  %.2f\t%.4f\n"), {(s.top() + double(k) * s.step()) / 100.0, c.values[k] / 10000.0});
                // Once the pending chunk passes 65536 characters it is moved into text and begun
                // again.
                if (line.size() > 1 << 16) {
                    text += line;
                    line.clear();
                }
            }
            text += line;
        }
    }
    out(text);
    return kOk;
}

// ------------------------------------------------------------ well dump

int wellCommand(const QStringList &raw)
{
    Args a(raw, {QStringLiteral("--json"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    // Positionals are "dump" and the path of the well file.
    if (!a.ok() || a.positional().size() != 2 || a.positional()[0] != QLatin1String("dump") || !applyLanguage(a))
        return usage("well");
    const QString path = pathArgument(a.positional()[1]);
    // A missing path is refused with the FileNotAvailable message before any read.
    if (!exists(path))
        return refused();
    SWellIdW id;
    bool legacy = false;
    // --convert is passed to the reader, and legacy reports which form the file had; the output
    // names that form.
    if (!readWellFileAt(path, false, &id, a.flag(QStringLiteral("--convert")), &legacy))
        return refused();
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o = layoutToJson(id.raw(), SWellIdW::layout());
        o[QStringLiteral("file")] = path;
        o[QStringLiteral("form")] = legacy ? QStringLiteral("legacy") : QStringLiteral("current");
        printJson(o);
    } else {
        out(QStringLiteral("%1 (%2)\n").arg(path, legacy ? QStringLiteral("legacy") : QStringLiteral("current"))
            + layoutToText(id.raw(), SWellIdW::layout(), 0, QStringLiteral("  ")));
    }
    return kOk;
}

// ------------------------------------------------------------ demo-db

int demoCommand(const QStringList &raw)
{
    Args a(raw, {}, {QStringLiteral("--lang"), QStringLiteral("--grad")});
    // demo-db takes just the target folder, without a subcommand word.
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("demo-db");
    const QString dir = pathArgument(a.positional()[0]);
    // Without --grad the graduation folder is an empty string.
    const QString gradDir = a.has(QStringLiteral("--grad")) ? pathArgument(a.option(QStringLiteral("--grad"))) : QString();
    QElapsedTimer t;
    // The timer covers all three build steps and is read only when the summary prints.
    t.start();
    DemoSummary s;
    QString error;
    int plottings = 0;
    // The database is built first, then its Plottings, then the Blanks; the first failure prints
    // its error and ends with status 1, and nothing written by earlier steps is removed.
    if (!buildDemoDatabase(dir, &s, &error, gradDir)
        || !plotting::createDemoPlottingsInDatabase(dir, &plottings, &error)) {
        err(error);
        return kRefused;
    }
    // The demo Blanks in the folder "Blanks" of the database.
    int blanks = 0;
    if (!plotting::createDemoBlanks(dir, &blanks, &error)) {
        err(error);
        return kRefused;
    }
    // arg fills the lowest-numbered placeholder left, so the values pass in order to %1 through
    // %9: elapsed milliseconds is the seventh value and lands in "(%7 ms)" at the end, after %8
    // and %9.
    out(QStringLiteral("demo database %1: %2 fields, %3 wells, %4 Researches, %5 Runs, %6 curves, %8 Plottings, %9 run records (%7 ms)")
            .arg(dir)
            .arg(s.fields)
            .arg(s.wells)
            .arg(s.researches)
            .arg(s.runs)
            .arg(s.curves)
            .arg(t.elapsed())
            .arg(plottings)
            .arg(s.runRecords));
    return kOk;
}

// These four objects register db, run, well and demo-db during static initialization; their
// strings are the lines that dispatch and usage() print.
Command cDb("db",
            "  kvelt-cli db tree DBDIR [--json] [--lang en|ru]\n"
            "      fields, wells, Researches, run records, Runs and documents as the program lists them\n"
            "      (field folders of \"Information\" are created and legacy files converted, as the program does)",
            dbCommand);
Command cRun("run",
             "  kvelt-cli run dump RUNDIR [--json] [--values] [--convert] [--lang en|ru]\n"
             "      Run information, modules, curve descriptors and optionally the values of Q7.q7log\n"
             "      (a legacy file is converted only with --convert)",
             runCommand);
Command cWell("well",
              "  kvelt-cli well dump FILE [--json] [--convert] [--lang en|ru]\n"
              "      a well file Q7.q7wel (a legacy file is converted only with --convert)",
              wellCommand);
Command cDemo("demo-db",
              "  kvelt-cli demo-db DIR [--lang en|ru] [--grad GRADDIR]\n"
              "      write a demo database into the empty or new folder DIR (curve names, Research\n"
              "      texts and Plottings in the language; both \"Information\" files name the same fields;\n"
              "      with --grad, the tool descriptions and the graduation files of its run records into GRADDIR)",
              demoCommand);

} // namespace
} // namespace kvelt::cli
