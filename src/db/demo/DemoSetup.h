#pragma once
// First start without a database: the demo database is made in the program
// data folder ("Demo DB") and chosen as the database, so a newcomer sees
// data at once.

#include <QString>
#include <functional>

namespace kvelt {
class AppContext;
}

namespace kvelt::db {

// When no database path is configured: builds <program data>/Demo DB (or
// reuses it when it is there) and sets it as the database path; when no
// graduations folder is set either, <program data>/Graduations receives the
// tool descriptions and the graduation files of the demo's run records and
// becomes the graduations folder. Returns
// true when the database path was set here. `afterBuild` adds what later
// layers contribute (the Plottings) to a freshly built database.
bool installDemoDatabase(AppContext &app, const std::function<void(const QString &dbRoot)> &afterBuild = {});

} // namespace kvelt::db
