#include "q7lang/Init.h"

#include "q7lang/FileStatements.h"
#include "q7lang/OfficeStatements.h"

namespace kvelt::q7lang {

void init()
{
    // Families of statements; the dialog, curve and Plotting families
    // install theirs here as well.
    installFileStatements();
    installOfficeStatements();
}

} // namespace kvelt::q7lang
