/*
 * Connects the database commands of the main window to handlers, and keeps the working well and
 * the window title in step. Each handler first makes sure the reference information is loaded and
 * returns when it is not. The working well lives in AppContext as a field, an id and a selected
 * flag; chooseWorkWell and the well dialog's wellChanged callback update these, set the main
 * window title and notify the command registry.
 */
#include "db/ui/DbUiCommands.h"
#include "base/ui/GuiTexts.h"
#include "db/ui/CrvDlg.h"
#include "db/ui/DbUiCommon.h"
#include "db/ui/WellDialogs.h"
#include "db/DbNames.h"
#include "db/StartTimeConversion.h"
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"

#include <QPointer>
#include <QWidget>

namespace kvelt::db::ui {

QString workWellTitle(const QString &field, const QString &number) { return field + QStringLiteral(" \\ ") + number; }

namespace {

// Loads on first use only; every later call just reports whether loading succeeded.
bool informationReady()
{
    ReferenceData &refs = referenceData();
    AppContext &a = AppContext::instance();
    if (!refs.informationLoaded())
        loadInformationWithMessages(refs, a.dbPath(), a.programFolder());
    return refs.informationLoaded();
}

QString workWellDirectory()
{
    const AppContext &a = AppContext::instance();
    return workWellDir(a.dbPath(), a.workWellField(), a.workWellNumber());
}

void showCurves(QWidget *main)
{
    if (!informationReady())
        return;
    CCrvDlg dlg(workWellDirectory(), referenceData(), main);
    dlg.exec();
}

void convertStartTimes()
{
    if (!informationReady())
        return;
    StartTimeConversion result;
    convertResearchStartTimes(AppContext::instance().dbPath(), referenceData().fields().items(), &result);
}

} // namespace

void chooseWorkWell(QWidget *main)
{
    AppContext &a = AppContext::instance();
    if (!informationReady())
        return;
    CSetWorkWellDlg dlg(a.dbPath(), referenceData().fields().items(), a.workWellField(), a.workWellNumber(), main);
    // True only for the well that is currently the working well.
    const auto isWorking = [&a](const QString &field, const QString &number) {
        return a.workWellSelected() && field == a.workWellField() && number == a.workWellNumber();
    };
    // Reacts only when the edited well is the working one: a rename takes the new id and title,
    // and a removal (null) clears the working well and resets the title.
    dlg.wellChanged = [&a, main, isWorking](const QString &field, const QString &oldNumber, const SWellIdW *renamed) {
        if (!isWorking(field, oldNumber))
            return;
        if (renamed) {
            a.setWorkWellId(renamed->raw());
            main->setWindowTitle(workWellTitle(field, renamed->number()));
        } else {
            a.setWorkWellSelected(false);
            main->setWindowTitle(msg(GuiMsg::ProgramName));
            CommandRegistry::instance().notifyChanged();
        }
    };
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString field = dlg.chosenField();
    const SWellIdW id = dlg.chosenWell();
    // Switching to a different well first needs the open documents closed; if that is declined,
    // the old working well stays.
    if (a.workWellSelected() && (field != a.workWellField() || id.number() != a.workWellNumber()) && !closeDocumentsForNewWell())
        return;
    a.setWorkWellField(field);
    a.setWorkWellId(id.raw());
    a.setWorkWellSelected(true);
    main->setWindowTitle(workWellTitle(field, id.number()));
    CommandRegistry::instance().notifyChanged();
}

void attachDbCommands(CommandRegistry &registry, QWidget *mainWindow)
{
    // The QPointer turns null when the main window is destroyed, so a command arriving later does
    // nothing.
    QPointer<QWidget> main(mainWindow);
    registry.setHandler(cmd::WellForWork, {[main] {
                            if (main)
                                chooseWorkWell(main);
                        },
                                           {}, {}});
    registry.setHandler(cmd::Curves, {[main] {
                            if (main)
                                showCurves(main);
                        },
                                      {}, {}});
    registry.setHandler(cmd::ResStartTimes, {[] { convertStartTimes(); }, {}, {}});
    // A working well kept from the last run shows in the title at once.
    const AppContext &a = AppContext::instance();
    // A working well kept from an earlier session shows in the title as soon as the commands are
    // attached.
    if (mainWindow && a.workWellSelected())
        mainWindow->setWindowTitle(workWellTitle(a.workWellField(), a.workWellNumber()));
}

} // namespace kvelt::db::ui
