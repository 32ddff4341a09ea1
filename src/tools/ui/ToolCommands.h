#pragma once
// The tool commands of the main window: "&Description..." (12811) opens the
// tool description dialog on the graduations folder.

class QWidget;

namespace kvelt {
class CommandRegistry;
}

namespace kvelt::tools::ui {

void attachToolCommands(CommandRegistry &registry, QWidget *mainWindow);

} // namespace kvelt::tools::ui
