#include "tools/ui/ToolCommands.h"
#include "tools/GraduationsFolder.h"
#include "tools/ui/ToolDescriptionDlg.h"

#include "app/AppContext.h"
#include "app/Commands.h"

#include <QPointer>

namespace kvelt::tools::ui {

void attachToolCommands(CommandRegistry &registry, QWidget *mainWindow)
{
    QPointer<QWidget> main(mainWindow);
    registry.setHandler(cmd::ToolDescription, {[main] {
                            // The dialog installs the default file when the
                            // folder has none.
                            ToolDescriptionDlg dlg(graduationsFolder(AppContext::instance()), main);
                            dlg.exec();
                        },
                                               {}, {}});
}

} // namespace kvelt::tools::ui
