#pragma once
// The commands of the LAS exchange: 12371 "Import LAS-files into the
// database into the current Working Well" (main window, with a working
// well) and 12341 "Export curves of the Plotting to a LAS-file" (the
// active Plotting window).

class QWidget;

namespace kvelt {
class CommandRegistry;
class MainWindow;
}

namespace kvelt::plotting {
class CQ7PlnFrm;
}

namespace kvelt::las::ui {

void attachLasCommands(CommandRegistry &registry, MainWindow &main);

// The commands' work (also used by tests).
void importLasFiles(QWidget *parent);
void exportPlottingToLas(plotting::CQ7PlnFrm *frame);

} // namespace kvelt::las::ui
