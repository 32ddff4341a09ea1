/*
 * Runs the two LAS commands. importLasFiles takes the user through a fixed order: the import
 * dialog, reading the file, the mnemonic dialog, resolving the Research, optionally the new Run's
 * information, resolving the Run and storing the curves. A cancel at any step returns without a
 * message, while a failure ends in the "not completed" message. exportPlottingToLas proposes a
 * folder, name and blank, then writes the active Plotting's curves. attachLasCommands registers
 * both as command handlers that keep only a QPointer to the main window, so they do nothing once
 * that window is gone.
 */
#include "las/ui/LasUiCommands.h"
#include "las/ui/LasDialogs.h"
#include "las/LasTexts.h"
#include "las/PlottingExport.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/refs/ReferenceData.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "plotting/CQ7PlnDoc.h"
#include "plotting/ui/CQ7PlnFrm.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace kvelt::las::ui {

namespace {

// The pending error box comes before the general message; callers use it as `return
// notCompleted();` in void functions.
void notCompleted()
{
    showPendingErrorBox();
    showError(msg(LasMsg::ImportNotCompleted));
}

QString workWellFolder()
{
    const AppContext &a = AppContext::instance();
    return db::workWellDir(a.dbPath(), a.workWellField(), a.workWellNumber());
}

// The Plotting's own folder when it lies in the working well's folder,
// else the working well's folder.
QString proposedFolder(const plotting::CQ7PlnDoc &doc)
{
    // With the well folder "/db/F/12", a document in "/db/F/12/plots" keeps its own folder. A
    // document in "/db/F/120" does not, because the prefix test adds '/'.
    const QString well = plotting::workingWellFolder();
    const QString own = doc.path().isEmpty() ? QString() : QFileInfo(doc.path()).absolutePath();
    if (!well.isEmpty()) {
        const QString w = QDir(well).absolutePath();
        if (!own.isEmpty() && QFileInfo(own).isDir() && (own == w || own.startsWith(w + QLatin1Char('/'))))
            return own;
        return w;
    }
    // With no working well folder, the document's own folder is used, or the home folder for a
    // document never saved.
    return own.isEmpty() ? QDir::homePath() : own;
}

} // namespace

void importLasFiles(QWidget *parent)
{
    AppContext &a = AppContext::instance();
    ReferenceData &refs = referenceData();
    // The "Information" reference data is loaded on first use, before any dialog is shown.
    if (!refs.informationLoaded())
        loadInformationWithMessages(refs, a.dbPath(), a.programFolder());
    const QString wellDir = workWellFolder();
    CImpLASfileDlg dlg(wellDir, parent);
    if (dlg.exec() != QDialog::Accepted)
        return;

    LasFile file;
    // A cancelled read ends quietly; any other result that is not Ok reports the import as not
    // completed.
    const LasRead r = readLasFileShowingProgress(dlg.filePath(), &file);
    if (r == LasRead::Cancelled)
        return;
    if (r != LasRead::Ok)
        return notCompleted();

    CLASmnemDlg mnem(storedTableForFile(file), file.utf8, refs.curveNames(), parent);
    // Rejecting the mnemonic dialog is reported as not completed without the pending error box,
    // since nothing has failed.
    if (mnem.exec() != QDialog::Accepted) {
        showError(msg(LasMsg::ImportNotCompleted));
        return;
    }
    // The edited mnemonic table is saved before the Research and Run are resolved, so it is kept
    // even when a later step fails.
    mnem.table().save(SettingsStore::instance());
    const std::vector<QString> types = columnTypes(file, mnem.table(), refs.curveNames());

    ImportSummary summary;
    QDateTime researchStart;
    Outcome o = resolveResearch(wellDir, dlg.researchChoice(), a.workWellField(), a.workWellNumber(), a.workWellPad(),
                                &summary.research, &researchStart, &summary.researchCreated);
    if (o == Outcome::Failed)
        return notCompleted();
    if (o == Outcome::Cancelled)
        return;
    RunChoice run;
    run.create = dlg.createRun();
    run.name = dlg.runName();
    if (run.create) {
        // The Run's information dialog is told whether a column has the time type. Its picker
        // starts at the Research start plus the offset chosen in the first dialog.
        const bool timeColumn = std::find(types.begin(), types.end(), QLatin1String(kTimeType)) != types.end();
        CAddInfoLogDlg info(researchStart, timeColumn, researchStart.addSecs(dlg.runOffset()), refs, parent);
        if (info.exec() != QDialog::Accepted)
            return;
        run.info = info.info();
    }
    // summary.research holds the Research name that resolveResearch filled in; the curves go under
    // that folder in the well folder.
    const QString researchDir = joinPath(wellDir, summary.research);
    QString runName;
    bool createRun = false;
    std::int64_t offset = 0;
    o = resolveRun(researchDir, researchStart, run, &runName, &createRun, &offset);
    if (o == Outcome::Cancelled)
        return;
    // A failure to resolve the Run and a failure to store the curves end the same way.
    if (o == Outcome::Failed || !storeCurves(file, types, researchDir, runName, createRun, run.info, offset, refs.curveNames(), &summary))
        return notCompleted();
    showInformation(msg(LasMsg::ImportDone));
}

void exportPlottingToLas(plotting::CQ7PlnFrm *frame)
{
    const plotting::CQ7PlnDoc &doc = *frame->document();
    // An unsaved Plotting takes its name from the window title, with Qt's "[*]" modified-marker
    // removed.
    const QString name = doc.path().isEmpty() ? frame->windowTitle().remove(QStringLiteral("[*]")) : doc.title();
    CExpLASDlg dlg(proposedFolder(doc), name, proposedBlankPath(), frame);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // The blank is remembered whatever the user ends with.
    storeBlankPath(dlg.blank());
    if (!accepted)
        return;
    const AppContext &a = AppContext::instance();
    const LasExportData data = exportDataOf(doc, a.workWellField(), a.workWellNumber(), a.workWellPad(), referenceData().enterpriseName());
    if (!exportLasFile(dlg.blank(), dlg.outputPath(), data, referenceData().curveNames())) {
        showPendingErrorBox();
        showError(msg(LasMsg::ExportNotCompleted));
        return;
    }
    showInformation(msg(LasMsg::ExportDone));
}

void attachLasCommands(CommandRegistry &registry, MainWindow &main)
{
    // The handlers keep a QPointer, so they become no-ops when the main window has been destroyed.
    QPointer<MainWindow> w(&main);
    registry.setHandler(cmd::ImportLas, {[w] {
                            if (w)
                                importLasFiles(w);
                        },
                                         {}, {}});
    const auto activePlotting = [w]() -> plotting::CQ7PlnFrm * {
        return w ? dynamic_cast<plotting::CQ7PlnFrm *>(w->activeChildFrame()) : nullptr;
    };
    // The second lambda is the enabled test: the export command is available only while the active
    // child frame is a Plotting frame.
    registry.setHandler(cmd::PlotExportLas, {[activePlotting] {
                                                 if (plotting::CQ7PlnFrm *f = activePlotting())
                                                     exportPlottingToLas(f);
                                             },
                                             [activePlotting] { return activePlotting() != nullptr; }, {}});
}

} // namespace kvelt::las::ui
