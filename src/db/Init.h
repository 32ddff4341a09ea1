#pragma once
// What the database layer registers at start: the run record header check
// of the run record list (CListPrl). Called by the program, kvelt-cli and
// the test mains.

namespace kvelt::db {

void init();

} // namespace kvelt::db
