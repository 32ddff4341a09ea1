/*
 * Installs the curve, dialog, file and office statement families, one install call per family, in
 * that order.
 */
#include "q7lang/Init.h"

#include "q7lang/CurveStatements.h"
#include "q7lang/DialogStatements.h"
#include "q7lang/FileStatements.h"
#include "q7lang/OfficeStatements.h"

namespace kvelt::q7lang {

void init()
{
    // Families of statements.
    installCurveStatements();
    installDialogStatements();
    installFileStatements();
    installOfficeStatements();
}

} // namespace kvelt::q7lang
