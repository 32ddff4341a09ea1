#pragma once
// What the Plotting window asks of the database: the working well's folder,
// the well folder above a Plotting file, and a curve of the well chosen by
// the user (a choice list of "Research \ Run \ curve" standing in for the
// curves dialog).

#include "plotting/PlnRecords.h"

#include <QString>

class QWidget;

namespace kvelt::plotting {

QString plottingWellDir(const QString &dbRoot, const QString &field, const QString &wellNumber);
QString plottingWellOfFile(const QString &plottingPath);
// The documents lists check (and convert) Plotting files with the reader.
void installPlottingStructureCheck();
// Lets the user choose a curve of the well (only curves of `mnemonic` when
// it is not empty) and reads it with its values into *out, its Research,
// Run and Run label filled in. False when cancelled or unreadable (the
// message was shown).
bool chooseDatabaseCurve(QWidget *parent, const QString &wellDir, const QString &mnemonic, SCrvPlnW *out);

} // namespace kvelt::plotting
