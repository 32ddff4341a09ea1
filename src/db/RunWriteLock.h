#pragma once
// The process-wide lock of Run file writes: every writer of db/RunFile holds
// it over its read and write, so a program's worker thread and the
// interface thread never write the same Run at once (recursive: a writer
// may call another, and a caller may hold it over several writes).

#include <mutex>

namespace kvelt::db {

std::unique_lock<std::recursive_mutex> lockRunWrites();

} // namespace kvelt::db
