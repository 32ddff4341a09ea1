/*
 * Builds new Plotting data from a Blank's view block and fills its empty entries with curves from
 * a Run folder's curve list. The filling runs in two passes, by name and then by mnemonic.
 */
#include "plotting/PlotFromBlank.h"

#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/CQ7BlnDoc.h"
#include "plotting/PlotGeometry.h"

#include <QFileInfo>

namespace kvelt::plotting {

PlnFileData plottingFromBlank(const BlankView &blank) { return CQ7BlnDoc::layoutData(blank); }

int fillFromRun(PlnFileData *d, const QString &runDir, const QString &research, const QString &run)
{
    db::SRunInfoW info;
    std::vector<db::SCrvW> list;
    // Either read failing returns -1 before d is touched.
    if (!db::readRunInfo(runDir, false, &info) || !db::readCurveList(runDir, &list))
        return -1;
    const QString label = db::runDisplayNameOfHeader(info.header());
    std::vector<bool> used(list.size(), false);
    std::vector<int> chosen(d->view.entries.size(), -1);
    // An entry is empty while its curve record names no Run.
    auto empty = [&](size_t i) { return i >= d->curves.size() || d->curves[i].runName().isEmpty(); };
    // Entries are visited in order and each takes the first unused match in the Run's list, so
    // earlier entries win ties.
    auto pick = [&](auto matches) {
        for (size_t i = 0; i < d->view.entries.size(); ++i) {
            if (chosen[i] >= 0 || !empty(i))
                continue;
            for (size_t k = 0; k < list.size(); ++k) {
                if (!used[k] && matches(d->view.entries[i], list[k])) {
                    chosen[i] = int(k);
                    used[k] = true;
                    break;
                }
            }
        }
    };
    // The name pass runs first so a curve named for an entry is not taken by another entry of the
    // same type; an empty entry name never matches.
    pick([](const SINF_CRVW &e, const db::SCrvW &c) { return !e.name().isEmpty() && e.name().compare(c.name(), Qt::CaseInsensitive) == 0; });
    pick([](const SINF_CRVW &e, const db::SCrvW &c) { return e.mnemonic() == c.mnemonic(); });
    int filled = 0;
    // Curve records past the entry count are dropped here, and missing ones are added as default
    // records.
    d->curves.resize(d->view.entries.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i] < 0)
            continue;
        const db::SCrvW &src = list[size_t(chosen[i])];
        SCrvPlnW c;
        c.setHead(src.head(), false);
        // The Run curve's temporary-output flag is not carried into the Plotting.
        c.setFlags(c.flags() & ~SCrvPlnW::kTemporaryOutput);
        c.setResearchName(research);
        c.setRunName(run);
        c.setRunLabel(label);
        d->curves[i] = std::move(c);
        SINF_CRVW &e = d->view.entries[i];
        if (e.scale() <= 0) {
            const ScaleOffset so = automaticScale(src.minValue(), src.maxValue());
            e.setScale(so.scale);
            e.setOffset(so.offset);
        }
        ++filled;
    }
    // A Research name that is already a valid Research folder name is kept.
    if (filled > 0 && !db::isResearchFolderName(d->researchName))
        d->researchName = research;
    return filled;
}

} // namespace kvelt::plotting
