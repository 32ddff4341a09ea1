#include "q7lang/Init.h"

#include "q7lang/FileStatements.h"

namespace kvelt::q7lang {

void init()
{
    // Families of statements; the dialog, curve and Plotting, Word and
    // Excel families install theirs here as well.
    installFileStatements();
}

} // namespace kvelt::q7lang
