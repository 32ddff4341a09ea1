#pragma once
// What the Plotting window asks of the database: the working well's folder,
// the well folder above a Plotting file and the structure check of the
// documents lists.

#include <QString>

namespace kvelt::plotting {

QString plottingWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber);
QString plottingWellOfFile(const QString &plottingPath);
// The documents lists check (and convert) Plotting files with the reader.
void installPlottingStructureCheck();
} // namespace kvelt::plotting
