#include "init/Subsystems.h"
#include "plotting/Init.h"

namespace kvelt {

void initSubsystems()
{
    plotting::init();
}

} // namespace kvelt
