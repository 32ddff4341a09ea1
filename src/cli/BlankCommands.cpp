// kvelt-cli blank: dumps Blank files and makes Plottings from them.
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/RecordLayout.h"
#include "cli/Cli.h"
#include "plotting/BlankFile.h"
#include "plotting/PlnFile.h"
#include "plotting/PlotFromBlank.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kvelt::cli {
namespace {

using namespace kvelt::plotting;

// Usage lines for the blank command; registered with it below and printed by usage("blank") on bad
// input.
const char *kUsageText =
    "  kvelt-cli blank dump FILE.q7bln [--json] [--convert] [--lang en|ru]\n"
    "      view header and entries of a Blank; a legacy file is shown as read, and\n"
    "      rewritten in the current format only with --convert\n"
    "  kvelt-cli blank new-plotting FILE.q7bln RUNDIR -o OUT.q7pln [--lang en|ru]\n"
    "      a Plotting from the Blank whose entries are filled with the curves of the Run\n"
    "      folder RUNDIR (inside its Research folder) by name, then by type";

// Resolves p against the current folder and cleans it, e.g. "../a/./b.q7bln" from /w/x gives
// /w/a/b.q7bln.
QString absolute(const QString &p) { return QDir::cleanPath(QDir::current().absoluteFilePath(p)); }

int dump(const QStringList &raw)
{
    const Args a(raw, {QStringLiteral("--json"), QStringLiteral("--convert")}, {QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 1 || !applyLanguage(a))
        return usage("blank");
    const QString path = absolute(a.positional().first());
    BlankView v;
    bool legacy = false, converted = false;
    // The as-is read reports whether the file is legacy; the second read runs only for a legacy
    // file with --convert.
    if (!readBlankFileAsIs(path, &v, &legacy))
        return refused();
    if (legacy && a.flag(QStringLiteral("--convert"))) {
        if (!readBlankFile(path, &v, &converted))
            return refused();
    }
    // A file is marked legacy in the output only when it was not converted; converted stays false
    // for a file that was already current, so neither mark shows.
    const bool shownLegacy = legacy && !converted;
    if (a.flag(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("file")] = path;
        o[QStringLiteral("legacy")] = shownLegacy;
        o[QStringLiteral("converted")] = converted;
        // The header and each entry are printed field by field through their record layouts, the
        // same layouts the text form uses below.
        o[QStringLiteral("viewHeader")] = layoutToJson(v.head.raw(), SBlnViewHeadW::layout());
        QJsonArray entries;
        for (const SINF_CRVW &e : v.entries)
            entries.append(layoutToJson(e.raw(), SINF_CRVW::layout()));
        o[QStringLiteral("entries")] = entries;
        printJson(o);
        return kOk;
    }
    QString t = QStringLiteral("file = %1%2\n").arg(path, shownLegacy ? QStringLiteral(" (legacy)") : converted ? QStringLiteral(" (converted)") : QString());
    t += QStringLiteral("view header:\n") + layoutToText(v.head.raw(), SBlnViewHeadW::layout(), 0, QStringLiteral("  "));
    for (size_t i = 0; i < v.entries.size(); ++i)
        t += QStringLiteral("entry %1:\n").arg(i) + layoutToText(v.entries[i].raw(), SINF_CRVW::layout(), 0, QStringLiteral("  "));
    out(t);
    return kOk;
}

int newPlotting(const QStringList &raw)
{
    const Args a(raw, {}, {QStringLiteral("-o"), QStringLiteral("--lang")});
    if (!a.ok() || a.positional().size() != 2 || !a.has(QStringLiteral("-o")) || !applyLanguage(a))
        return usage("blank");
    const QString blankPath = absolute(a.positional()[0]);
    const QString runDir = absolute(a.positional()[1]);
    const QString output = absolute(a.option(QStringLiteral("-o")));
    BlankView blank;
    bool legacy = false;
    // The Blank is read as is, so this command never rewrites a legacy Blank file.
    if (!readBlankFileAsIs(blankPath, &blank, &legacy))
        return refused();
    PlnFileData d = plottingFromBlank(blank);
    const QFileInfo run(runDir);
    // The Research name is the name of RUNDIR's parent folder and the Run name is RUNDIR's last
    // component.
    const QString research = run.absoluteDir().dirName();
    const int filled = fillFromRun(&d, runDir, research, run.fileName());
    // A negative count marks failure; zero filled entries still writes the Plotting.
    if (filled < 0)
        return refused();
    if (!writePlottingFile(output, d))
        return refused();
    out(QStringLiteral("%1: %2 of %3 entries filled from %4\n").arg(output).arg(filled).arg(d.view.entries.size()).arg(runDir));
    return kOk;
}

int blank(const QStringList &args)
{
    if (args.isEmpty())
        return usage("blank");
    const QString sub = args.first();
    // Only the words after the subcommand reach the handler, so their positionals start at the
    // file path.
    if (sub == QLatin1String("dump"))
        return dump(args.mid(1));
    if (sub == QLatin1String("new-plotting"))
        return newPlotting(args.mid(1));
    return usage("blank");
}

// Registration happens during static initialization, before dispatch looks the command up.
static Command c("blank", kUsageText, blank);

} // namespace
} // namespace kvelt::cli
