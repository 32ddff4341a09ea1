#pragma once
// What the database layer registers at start: the run record check of the
// run record list (CListPrl), so damaged records are not listed.

namespace kvelt::db {

void init();

} // namespace kvelt::db
