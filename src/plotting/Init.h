#pragma once
// What the Plotting subsystem registers at start: the structure check that
// the database's Plotting lists use to keep damaged files out.

namespace kvelt::plotting {

void init();

} // namespace kvelt::plotting
