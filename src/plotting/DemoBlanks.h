#pragma once
// Blanks of the demo database: a correlation layout (gamma ray and caliper
// left of the depth, resistivity and SP right of it), a production-logging
// layout (gamma ray with the collar locator, temperature, pressure) and a
// printed-log layout with every demo curve type. They go into the folder
// "Blanks" of the database root, which the first start makes the Blanks
// path, together with the example banner pages.

#include <QString>

namespace kvelt {
class AppContext;
}

namespace kvelt::plotting {

// The demo Blanks folder of a database root.
QString demoBlanksFolder(const QString &dbRoot);
// Writes the demo Blanks (entry names taken from the curves of the demo
// Runs, or from the mnemonics) and the example banner pages into
// demoBlanksFolder(dbRoot). False with *error on a failure.
bool createDemoBlanks(const QString &dbRoot, int *written, QString *error);
// First start with the demo database: while no Blanks path is set, the demo
// Blanks folder (made when missing) becomes the Blanks path.
void selectDemoBlanks(AppContext &app);

} // namespace kvelt::plotting
