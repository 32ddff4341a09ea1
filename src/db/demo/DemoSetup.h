#pragma once
// First start without a database: the demo database is made in the program
// data folder ("Demo DB") and chosen as the database, so a newcomer sees
// data at once.

namespace kvelt {
class AppContext;
}

namespace kvelt::db {

// When no database path is configured: builds <program data>/Demo DB (or
// reuses it when it is there) and sets it as the database path. Returns
// true when the database path was set here.
bool installDemoDatabase(AppContext &app);

} // namespace kvelt::db
