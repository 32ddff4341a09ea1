#include "init/Subsystems.h"
#include "db/Init.h"
#include "plotting/Init.h"

namespace kvelt {

void initSubsystems()
{
    plotting::init();
    db::init();
}

} // namespace kvelt
