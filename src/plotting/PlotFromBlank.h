#pragma once
// New Plottings from a Blank: the Blank's view block with one empty curve
// record per entry, filled with the curves of a Run by name and type, as
// "New from Blank" with "Exchange curve" and "Look at Run" do.

#include "plotting/PlnFile.h"

#include <QString>

namespace kvelt::plotting {

// The data of a new Plotting from a Blank's view block: every entry gets
// an empty curve record carrying its name and mnemonic (listed, not drawn,
// until a curve is exchanged into it).
PlnFileData plottingFromBlank(const BlankView &blank);

// Fills the empty entries of a Plotting with curves of the Run folder
// `runDir` (Research folder `research`, Run folder `run`): first the curve
// whose name is the entry's name, then one of the entry's type (mnemonic);
// each curve of the Run fills one entry at most. An entry whose scale is 0
// gets the curve's automatic scale. The curves' values are not read here
// (CQ7PlnDoc::loadCurves does). Returns the number of entries filled, -1
// when the Run cannot be read (its message pending). The Plotting belongs
// to the Run's Research when it had none.
int fillFromRun(PlnFileData *d, const QString &runDir, const QString &research, const QString &run);

} // namespace kvelt::plotting
