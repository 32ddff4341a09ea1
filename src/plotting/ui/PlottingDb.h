#pragma once
// What the Plotting window asks of the database: the working well's folder,
// the well folder above a Plotting file.

#include <QString>

namespace kvelt::plotting {

QString plottingWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber);
QString plottingWellOfFile(const QString &plottingPath);
} // namespace kvelt::plotting
