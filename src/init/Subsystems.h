#pragma once
// The one list of the subsystems' start-up registrations. The desktop
// program, kvelt-cli and the test mains call it once, before any work, so
// no subsystem is registered in one executable and missing in another.
// Each subsystem brings one init() in its Init.h; the desktop program then
// attaches the subsystems' menu commands and document windows (src/main).

namespace kvelt {

void initSubsystems();

} // namespace kvelt
