/*
 * Registers the handlers of two commands with the registry. Each handler opens a modal dialog on
 * the graduations folder taken from the application context. The graduation dialog is given a
 * session built from the modules that the provided function returns when the command runs.
 */
#include "tools/ui/ToolCommands.h"
#include "tools/GraduationsFolder.h"
#include "tools/ui/GraduationDlg.h"
#include "tools/ui/ToolDescriptionDlg.h"

#include "app/AppContext.h"
#include "app/Commands.h"

#include <QDir>
#include <QPointer>

namespace kvelt::tools::ui {

void attachToolCommands(CommandRegistry &registry, QWidget *mainWindow,
                        std::function<std::vector<GradModuleRef>()> currentModules)
{
    // QPointer becomes null if the main window is destroyed, so a later command opens its dialog
    // without a parent instead of a dangling one.
    QPointer<QWidget> main(mainWindow);
    registry.setHandler(cmd::ToolGraduate, {[main, currentModules] {
                            const QString dir = graduationsFolder(AppContext::instance());
                            // The folder is created before the session uses it.
                            QDir().mkpath(dir);
                            // An empty function object gives an empty module list instead of being
                            // called.
                            GraduationDlg dlg(GradSession(dir, currentModules ? currentModules() : std::vector<GradModuleRef>{}),
                                              main);
                            dlg.exec();
                        },
                                            {}, {}});
    registry.setHandler(cmd::ToolDescription, {[main] {
                            // The dialog installs the default file when the
                            // folder has none.
                            ToolDescriptionDlg dlg(graduationsFolder(AppContext::instance()), main);
                            dlg.exec();
                        },
                                               {}, {}});
}

} // namespace kvelt::tools::ui
