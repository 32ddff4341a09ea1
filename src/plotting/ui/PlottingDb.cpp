/*
 * Thin wrappers that pass the Plotting window's requests for a well folder to the database naming
 * and Plotting file helpers.
 */
#include "plotting/ui/PlottingDb.h"

#include "db/DbLists.h"
#include "db/DbNames.h"
#include "plotting/PlnFile.h"
#include "plotting/PlotExport.h"

namespace kvelt::plotting {

QString plottingWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber)
{
    return db::workWellDir(dbRoot, field, wellNumber);
}

QString plottingWellOfFile(const QString &plottingPath) { return wellDirOfPlotting(plottingPath); }

} // namespace kvelt::plotting
