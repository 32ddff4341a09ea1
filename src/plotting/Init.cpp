/*
 * Registers the Plotting structure check with the database's Plotting lists.
 */
#include "plotting/Init.h"
#include "plotting/PlnFile.h"

namespace kvelt::plotting {

void init() { installPlottingStructureCheck(); }

} // namespace kvelt::plotting
