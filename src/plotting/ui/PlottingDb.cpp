#include "plotting/ui/PlottingDb.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/PlnFile.h"
#include "plotting/PlotExport.h"

namespace kvelt::plotting {

namespace {
constexpr int kChooseCurve = 17215, kNoCurves = 17216;

struct Choice {
    QString research, run, label, runDir, curve;
};
} // namespace

QString plottingWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber)
{
    return db::workWellDir(dbRoot, field, wellNumber);
}

QString plottingWellOfFile(const QString &plottingPath) { return wellDirOfPlotting(plottingPath); }

void installPlottingStructureCheck() { db::CListPln::setStructureCheck(checkPlottingFile); }

bool chooseDatabaseCurve(QWidget *, const QString &wellDir, const QString &mnemonic, SCrvPlnW *out)
{
    std::vector<Choice> choices;
    QStringList items;
    db::CListRes researches;
    {
        QuietErrors quiet;
        researches.build(wellDir);
    }
    for (int i = 0; i < researches.count(); ++i) {
        db::CListLog runs;
        {
            QuietErrors quiet;
            if (!runs.build(researches.entryPath(i)))
                continue;
        }
        for (int k = 0; k < runs.count(); ++k) {
            std::vector<db::SCrvW> curves;
            QuietErrors quiet;
            if (!db::readCurveList(runs.entryPath(k), &curves))
                continue;
            for (const db::SCrvW &c : curves) {
                if (!mnemonic.isEmpty() && c.mnemonic() != mnemonic)
                    continue;
                choices.push_back({researches.name(i), runs.name(k), runs.displayName(k), runs.entryPath(k), c.name()});
                items << researches.name(i) + QStringLiteral(" \\ ") + runs.displayName(k) + QStringLiteral(" \\ ") + c.name();
            }
        }
    }
    if (choices.empty()) {
        showInformation(msg(kNoCurves));
        return false;
    }
    const int index = interaction().choose(msg(kChooseCurve), items, 0);
    if (index < 0 || size_t(index) >= choices.size())
        return false;
    const Choice &ch = choices[size_t(index)];
    db::DbCurve curve;
    bool found = false;
    if (!db::readCurve(ch.runDir, ch.curve, -1, &curve, &found)) {
        showPendingErrorBox();
        return false;
    }
    if (!found)
        return false;
    SCrvPlnW c;
    c.setHead(curve.desc.raw.left(db::SCrvW::kHeadSize), false);
    c.setResearchName(ch.research);
    c.setRunName(ch.run);
    c.setRunLabel(ch.label);
    c.values = std::move(curve.values);
    c.loaded = c.count() >= 0 && std::int64_t(c.values.size()) >= c.count();
    *out = std::move(c);
    return true;
}

} // namespace kvelt::plotting
