/*
 * Runs each subsystem's start-up registration: plotting, then db, then q7lang.
 */
#include "init/Subsystems.h"
#include "db/Init.h"
#include "plotting/Init.h"
#include "q7lang/Init.h"

namespace kvelt {

void initSubsystems()
{
    plotting::init();
    db::init();
    q7lang::init();
}

} // namespace kvelt
