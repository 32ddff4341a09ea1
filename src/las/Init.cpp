#include "las/Init.h"
#include "las/PlottingExport.h"

#include "base/Paths.h"

namespace kvelt::las {

// Installs the export's default header blank into the program data folder.
void init() { installDefaultBlank(programDataDir()); }

} // namespace kvelt::las
