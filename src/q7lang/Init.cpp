#include "q7lang/Init.h"

#include "q7lang/DialogStatements.h"
#include "q7lang/FileStatements.h"
#include "q7lang/OfficeStatements.h"

namespace kvelt::q7lang {

void init()
{
    // Families of statements; the curve and Plotting family installs its
    // own here as well.
    installDialogStatements();
    installFileStatements();
    installOfficeStatements();
}

} // namespace kvelt::q7lang
