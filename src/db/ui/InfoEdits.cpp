/*
 * Runs the read, edit and write cycle for the Research and Run information records. Each function
 * reads the record, shows its dialog, and writes the edited copy back only after OK; it returns
 * true only once the write has succeeded.
 */
#include "db/ui/InfoEdits.h"

#include "base/UserInteraction.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/ui/InfoDialogs.h"

namespace kvelt::db::ui {

bool editResearchInformation(QWidget *owner, const QString &wellDir, const QString &researchName, const ReferenceData &refs)
{
    // An empty Research name returns false without a message.
    if (researchName.isEmpty())
        return false;
    research::ResearchInfo rec;
    // A read or write failure shows the error that is pending and returns false, so the caller
    // need not report it.
    if (!readResearchRecord(wellDir, researchName, false, &rec)) {
        showPendingErrorBox();
        return false;
    }
    CInfoResDlg dlg(rec, researchName, refs, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!writeResearchRecord(wellDir, researchName, dlg.record())) {
        showPendingErrorBox();
        return false;
    }
    return true;
}

bool editRunInformation(QWidget *owner, const QString &runDir, const QDateTime &researchStart, const ReferenceData &refs)
{
    // An empty Run folder returns false without any message.
    if (runDir.isEmpty())
        return false;
    SRunInfoW info;
    std::vector<QByteArray> modules;
    if (!readRunInfo(runDir, false, &info, &modules)) {
        showPendingErrorBox();
        return false;
    }
    CInfoLogDlg dlg(info, modules, researchStart, refs, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Cancel returns false before any write is made, so the stored Run information stays
    // unchanged.
    if (!writeRunInfo(runDir, dlg.info())) {
        showPendingErrorBox();
        return false;
    }
    return true;
}

} // namespace kvelt::db::ui
