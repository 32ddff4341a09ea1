#pragma once
// Plottings of the demo database: for each well, a correlation plot of an
// open-hole Run (gamma ray, resistivity, SP, caliper), a production-logging
// plot of a cased-hole Run (gamma ray, collar locator, temperature and a
// pressure curve computed for it) and a plot with primitives of every
// type. Called by the demo database generator after the Runs exist.

#include <QString>

namespace kvelt::plotting {

// Writes the demo Plottings of one well folder into its Research folders.
// Returns the number written; false with *error on a failure.
bool createDemoPlottings(const QString &wellDir, int *written, QString *error);
// The same for every well folder (field/well) under a database root.
bool createDemoPlottingsInDatabase(const QString &dbRoot, int *written, QString *error);

} // namespace kvelt::plotting
