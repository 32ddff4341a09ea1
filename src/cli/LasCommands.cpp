// kvelt-cli las: LAS files read as the import reads them, imported into a
// well folder, and Plottings exported as the Plotting window exports them.
#include "app/refs/ReferenceData.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "cli/Cli.h"
#include "db/DbNames.h"
#include "db/WellFile.h"
#include "las/LasImport.h"
#include "las/LasReader.h"
#include "las/LasTexts.h"
#include "las/MnemonicTable.h"
#include "las/PlottingExport.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlotExport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <charconv>

namespace kvelt::cli {
namespace {

using namespace kvelt::las;

// The help text that usage("las") prints.
const char *const kUsageText =
    "  kvelt-cli las dump FILE.las [--json] [--values] [--lang en|ru]\n"
    "      the file as the import reads it: version, wrap, null value, STRT/STOP/STEP and depths\n"
    "      in metres, the curves after the depth; --values adds the depths and the values\n"
    "  kvelt-cli las import FILE.las --well-dir WELLDIR\n"
    "      (--new-research \"YYYY.MM.DD HH.MM\" | --research NAME)\n"
    "      (--new-run --start \"YYYY.MM.DD HH:MM\" [--condition K] [--number N] [--direction up|down]\n"
    "       [--velocity V] | --run NAME) [--map MNEMONIC=TYPE]... [--yes|--no] [--lang en|ru]\n"
    "      import into the well folder WELLDIR (database root/field/well); the stored mnemonic table\n"
    "      and the --map choices (stored back) tie mnemonics to curve types; --yes/--no answer the\n"
    "      questions about an existing Research or Run (default --no)\n"
    "  kvelt-cli las export FILE.q7pln -o OUT.las [--blank FILE] [--well-dir WELLDIR] [--lang en|ru]\n"
    "      the Plotting's curves with the header blank (default: the stored one, else the default\n"
    "      blank); curves are read from WELLDIR or from the well folder holding the Plotting";

// Resolves against the current directory and cleans the result. For example, "../a/./b.las" run
// from /home/x/w becomes /home/x/a/b.las.
QString absolute(const QString &p) { return QDir::cleanPath(QDir::current().absoluteFilePath(p)); }

// A single-precision value as the shortest decimal that reads back to it.
QJsonValue jsonFloat(float v)
{
    char buf[32];
    // to_chars on a float writes the shortest digits that read back to that float. Parsing those
    // digits as a double turns 0.1f into 0.1 instead of 0.100000001490116.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// When f.feet is set, the depth comes from depth(row) at double precision; otherwise the raw
// stored float is shortened through jsonFloat.
QJsonValue jsonDepth(const LasFile &f, std::int64_t row) { return f.feet ? QJsonValue(f.depth(row)) : jsonFloat(f.rawDepth(row)); }

bool loadCurveNames(ReferenceData &refs)
{
    const QString home = programDataDir();
    // Default reference files are installed into the program data folder before the curve names
    // file is loaded from it.
    installDefaultReferenceFiles(home);
    return refs.loadCurveNames(joinPath(home, curveNamesFileName()));
}

// ------------------------------------------------------------ dump

int dump(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--json"), QStringLiteral("--values")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("las");
    LasFile f;
    // A failed read is reported only through refused(); no partial output is printed.
    if (readLasFile(absolute(a.positional()[0]), &f) != LasRead::Ok)
        return refused();
    const bool values = a.flag(QStringLiteral("--values"));
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        // A missing version becomes JSON null rather than an empty string.
        o[QStringLiteral("version")] = f.version ? QJsonValue(*f.version) : QJsonValue();
        o[QStringLiteral("wrap")] = f.wrap;
        o[QStringLiteral("null")] = jsonFloat(f.nullValue);
        o[QStringLiteral("strt")] = f.strt;
        o[QStringLiteral("stop")] = f.stop;
        o[QStringLiteral("step")] = f.step;
        o[QStringLiteral("depthUnit")] = f.depthUnit;
        QJsonArray curves;
        for (const LasCurve &c : f.curves)
            curves.append(QJsonObject{{QStringLiteral("mnemonic"), f.mnemonicText(c.mnemonic)},
                                      {QStringLiteral("unit"), c.unit},
                                      {QStringLiteral("description"), c.description}});
        o[QStringLiteral("curves")] = curves;
        o[QStringLiteral("rows")] = double(f.rows());
        if (values) {
            QJsonArray depth;
            // Values are column-major, one array per curve, so values[c][r] belongs to depth[r].
            std::vector<QJsonArray> columns(f.curves.size());
            for (std::int64_t r = 0; r < f.rows(); ++r) {
                depth.append(jsonDepth(f, r));
                for (size_t c = 0; c < columns.size(); ++c)
                    columns[c].append(jsonFloat(f.value(r, int(c))));
            }
            QJsonArray all;
            for (const QJsonArray &c : columns)
                all.append(c);
            o[QStringLiteral("depth")] = depth;
            o[QStringLiteral("values")] = all;
        }
        printJson(o);
        return kOk;
    }
    // The text form prints the same header and curves; the null value and every number go through
    // jsonFloat so they show their shortest form.
    QString t;
    t += QStringLiteral("version %1, wrap %2, null %3\n")
             .arg(f.version.value_or(QStringLiteral("-")), f.wrap ? QStringLiteral("YES") : QStringLiteral("NO"))
             .arg(jsonFloat(f.nullValue).toDouble());
    t += QStringLiteral("STRT %1 m, STOP %2 m, STEP %3 m (depth unit \"%4\"), %5 rows\n")
             .arg(f.strt)
             .arg(f.stop)
             .arg(f.step)
             .arg(f.depthUnit)
             .arg(f.rows());
    for (const LasCurve &c : f.curves)
        t += QStringLiteral("  %1\t%2\t%3\n").arg(f.mnemonicText(c.mnemonic), c.unit, c.description);
    if (values)
        for (std::int64_t r = 0; r < f.rows(); ++r) {
            QStringList row{QString::number(jsonDepth(f, r).toDouble())};
            for (size_t c = 0; c < f.curves.size(); ++c)
                row << QString::number(jsonFloat(f.value(r, int(c))).toDouble());
            t += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    out(t);
    return kOk;
}

// ------------------------------------------------------------ import

bool intOption(const Args &a, const QString &name, int lo, int hi, int *v)
{
    // An absent option succeeds and leaves *v at its prior value. A value that is present but is
    // not an integer, or falls outside lo..hi, fails.
    if (!a.has(name))
        return true;
    const auto n = parseInt(a.option(name));
    if (!n || *n < lo || *n > hi)
        return false;
    *v = int(*n);
    return true;
}

int notCompleted()
{
    // Any pending error is printed before the generic message that the import was not completed.
    if (hasPendingError())
        err(takePendingError());
    err(msg(LasMsg::ImportNotCompleted));
    return kRefused;
}

int import(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--new-run"), QStringLiteral("--yes"), QStringLiteral("--no")},
                 {QStringLiteral("--well-dir"), QStringLiteral("--new-research"), QStringLiteral("--research"), QStringLiteral("--start"),
                  QStringLiteral("--condition"), QStringLiteral("--number"), QStringLiteral("--direction"),
                  QStringLiteral("--velocity"), QStringLiteral("--run"), QStringLiteral("--map"), QStringLiteral("--lang")});
    const bool newResearch = a.has(QStringLiteral("--new-research")), oldResearch = a.has(QStringLiteral("--research"));
    const bool newRun = a.flag(QStringLiteral("--new-run")), oldRun = a.has(QStringLiteral("--run"));
    // Exactly one of --new-research and --research is required, and exactly one of --new-run and
    // --run. --start must come with --new-run and only with it. --yes and --no exclude each other.
    if (!a.ok() || a.positional().size() != 1 || !a.has(QStringLiteral("--well-dir")) || newResearch == oldResearch
        || newRun == oldRun || newRun != a.has(QStringLiteral("--start"))
        || (a.flag(QStringLiteral("--yes")) && a.flag(QStringLiteral("--no"))) || !applyLanguage(a))
        return usage("las");
    RunChoice run;
    run.create = newRun;
    if (!intOption(a, QStringLiteral("--condition"), 0, 100000, &run.info.condition)
        || !intOption(a, QStringLiteral("--number"), 1, kMaxRunNumber, &run.info.number)
        || !intOption(a, QStringLiteral("--velocity"), 1, kMaxVelocity, &run.info.velocity))
        return usage("las");
    const QString direction = a.option(QStringLiteral("--direction"), QStringLiteral("up"));
    if (direction != QLatin1String("up") && direction != QLatin1String("down"))
        return usage("las");
    // "down" is stored as 1, and "up" (the default) as -1.
    run.info.direction = direction == QLatin1String("down") ? 1 : -1;
    run.name = a.option(QStringLiteral("--run"));
    ResearchChoice research;
    research.create = newResearch;
    research.name = a.option(QStringLiteral("--research"));

    // Questions about an existing Research or Run are answered No unless --yes is given. The
    // answers stay in force while scoped lives.
    CliInteraction answers(a.flag(QStringLiteral("--yes")) ? Answer::Yes : Answer::No);
    ScopedInteraction scoped(&answers);

    ReferenceData refs;
    if (!loadCurveNames(refs))
        return refused();
    // The curve types of --map, checked before anything is read or stored.
    QList<QPair<QString, QString>> maps;
    for (const QString &m : a.options(QStringLiteral("--map"))) {
        // The option is split at the first '='. eq <= 0 rejects both a missing '=' (-1) and an
        // empty mnemonic (0). An empty type passes without a lookup; for example, "GR=" is kept as
        // GR with an empty type.
        const qsizetype eq = m.indexOf(QLatin1Char('='));
        const QString mnemonic = m.left(eq), type = m.mid(eq + 1);
        if (eq <= 0 || (!type.isEmpty() && !refs.curveNames().find(type))) {
            err(QStringLiteral("--map %1: not MNEMONIC=TYPE with a curve type of \"%2\"").arg(m, curveNamesFileName()));
            return kUsage;
        }
        maps.append({mnemonic, type});
    }

    const QString wellDir = absolute(a.option(QStringLiteral("--well-dir")));
    db::SWellIdW well;
    if (!db::readWellFileAt(joinPath(wellDir, QLatin1String(db::kWellFileName)), false, &well))
        return refused();
    // The field name is the name of WELLDIR's parent folder, matching the root/field/well layout.
    const QString field = QFileInfo(wellDir).dir().dirName();

    LasFile file;
    if (readLasFileShowingProgress(absolute(a.positional()[0]), &file) != LasRead::Ok)
        return notCompleted();

    // The mnemonics dialog's part: the stored table, the choices, stored back.
    MnemonicTable table = storedTableForFile(file);
    for (const auto &[mnemonic, type] : maps)
        table.setType(file.utf8 ? mnemonic.toUtf8() : encodeCp1251(mnemonic), type);
    // The table is stored before the Research and Run are resolved, so the --map choices persist
    // even if the import stops later.
    table.save(SettingsStore::instance());
    const std::vector<QString> types = columnTypes(file, table, refs.curveNames());

    if (newResearch) {
        // The Research time uses dots between hours and minutes, unlike the colon of --start. It
        // is parsed only after the LAS file is read and the table is saved.
        research.start = QDateTime::fromString(a.option(QStringLiteral("--new-research")), QStringLiteral("yyyy.MM.dd HH.mm"));
        if (!research.start.isValid()) {
            setPendingError(msg(LasMsg::ResearchTimeInvalid));
            return notCompleted();
        }
    }
    ImportSummary summary;
    QDateTime researchStart;
    // Resolution fills in the Research folder name, its start time and whether it was created; the
    // start time becomes the reference for resolveRun.
    Outcome o = resolveResearch(wellDir, research, field, well.number(), well.pad(), &summary.research, &researchStart,
                                &summary.researchCreated);
    if (o != Outcome::Done)
        return notCompleted();
    if (summary.researchCreated)
        out(QStringLiteral("Research %1 created").arg(summary.research));
    if (newRun) {
        run.info.start = QDateTime::fromString(a.option(QStringLiteral("--start")), QStringLiteral("yyyy.MM.dd HH:mm"));
        if (!run.info.start.isValid()) {
            setPendingError(msg(LasMsg::RunStartInvalid));
            return notCompleted();
        }
    }
    const QString researchDir = joinPath(wellDir, summary.research);
    QString runName;
    bool createRun = false;
    std::int64_t offset = 0;
    // The offset returned here is also what runDisplayName formats in the summary line.
    o = resolveRun(researchDir, researchStart, run, &runName, &createRun, &offset);
    if (o != Outcome::Done || !storeCurves(file, types, researchDir, runName, createRun, run.info, offset, refs.curveNames(), &summary))
        return notCompleted();
    out(QStringLiteral("Run %1 (%2) %3").arg(runName, db::runDisplayName(offset, false), createRun ? QStringLiteral("created") : QStringLiteral("extended")));
    for (const db::SCrvW &c : summary.curves)
        out(formatText(QStringLiteral("curve \"%s\" [%s] %.2f..%.2f m, %d points"),
                       {c.name(), c.mnemonic(), c.top() / 100.0, c.bottom() / 100.0, c.count()}));
    out(msg(LasMsg::ImportDone));
    return kOk;
}

// ------------------------------------------------------------ export

int exportLas(const QStringList &raw)
{
    const Args a(raw, {}, {QStringLiteral("-o"), QStringLiteral("--blank"), QStringLiteral("--well-dir"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !a.has(QStringLiteral("-o")) || !applyLanguage(a))
        return usage("las");
    // This mirrors notCompleted, but with the export message.
    const auto notDone = [] {
        if (hasPendingError())
            err(takePendingError());
        err(msg(LasMsg::ExportNotCompleted));
        return kRefused;
    };
    const QString path = absolute(a.positional()[0]);
    const QString output = absolute(a.option(QStringLiteral("-o")));
    bool nameOk = false;
    // Only the output's base name is checked; for example, "/tmp/out.las" checks "out".
    checkUserName(QFileInfo(output).completeBaseName(), &nameOk);
    if (!nameOk)
        return notDone();
    const QString wellDir = a.has(QStringLiteral("--well-dir")) ? absolute(a.option(QStringLiteral("--well-dir")))
                                                                 : plotting::wellDirOfPlotting(path);
    plotting::CQ7PlnDoc doc;
    if (!doc.open(path, wellDir))
        return notDone();
    db::SWellIdW well;
    {
        QuietErrors quiet;
        // On a quiet read failure, a well id is made from the folder name with an empty pad, so
        // the export still proceeds.
        if (!db::readWellFileAt(joinPath(wellDir, QLatin1String(db::kWellFileName)), true, &well))
            well = db::SWellIdW::make(QFileInfo(wellDir).fileName(), QString());
    }
    const QDir fieldDir = QFileInfo(wellDir).dir();
    ReferenceData refs;
    if (!loadCurveNames(refs))
        return notDone();
    {
        QDir root = fieldDir;
        QuietErrors quiet;
        // root is the database root, two levels above WELLDIR. If cdUp fails, an empty path is
        // passed.
        refs.loadInformation(root.cdUp() ? root.absolutePath() : QString(), programDataDir());
    }
    const QString blank = a.has(QStringLiteral("--blank")) ? absolute(a.option(QStringLiteral("--blank"))) : proposedBlankPath();
    // The field name is the name of the folder that holds the well folder.
    const LasExportData data = exportDataOf(doc, fieldDir.dirName(), well.number(), well.pad(), refs.enterpriseName());
    if (!exportLasFile(blank, output, data, refs.curveNames()))
        return notDone();
    out(msg(LasMsg::ExportDone));
    return kOk;
}

int las(const QStringList &args)
{
    // value(0) yields an empty string when no subcommand is given, which falls through to usage.
    const QString sub = args.value(0);
    if (sub == QLatin1String("dump"))
        return dump(args.mid(1));
    if (sub == QLatin1String("import"))
        return import(args.mid(1));
    if (sub == QLatin1String("export"))
        return exportLas(args.mid(1));
    return usage("las");
}

// Registers "las" with its usage text and dispatcher.
Command c("las", kUsageText, las);

} // namespace
} // namespace kvelt::cli
