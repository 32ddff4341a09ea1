#pragma once
// The tool commands of the main window: "Graduate..." (12810) opens the
// graduation dialog on the modules of the current assembly, "&Description..."
// (12811) the tool description dialog; both on the graduations folder.

#include "tools/GradSession.h"

#include <functional>
#include <vector>

class QWidget;

namespace kvelt {
class CommandRegistry;
}

namespace kvelt::tools::ui {

void attachToolCommands(CommandRegistry &registry, QWidget *mainWindow,
                        std::function<std::vector<GradModuleRef>()> currentModules);

} // namespace kvelt::tools::ui
