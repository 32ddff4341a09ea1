#pragma once
// The information buttons of a Research and of a Run, wherever they appear
// (curves dialog, "Select Research", documents dialog): read the record
// (not quiet), edit it in its dialog, write it back on OK. Failures are
// shown to the user.

#include <QDateTime>
#include <QString>

class QWidget;

namespace kvelt {
class ReferenceData;
}

namespace kvelt::db::ui {

// wellDir/researchName/Q7.q7res. True when a changed record was written.
bool editResearchInformation(QWidget *owner, const QString &wellDir, const QString &researchName, const ReferenceData &refs);
// runDir/Q7.q7log; researchStart is shown beside the Run's own start time.
bool editRunInformation(QWidget *owner, const QString &runDir, const QDateTime &researchStart, const ReferenceData &refs);

} // namespace kvelt::db::ui
