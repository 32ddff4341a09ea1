#pragma once
// The database commands of the main window: 12300 "&Well for work...",
// 12301 "&Curves..." (curves dialog, browse mode) and the Research
// start-time conversion 16129.

class QWidget;
class QString;

namespace kvelt {
class CommandRegistry;
}

namespace kvelt::db::ui {

// Installs the handlers; `mainWindow` parents the dialogs and gets the
// working well in its title.
void attachDbCommands(CommandRegistry &registry, QWidget *mainWindow);

// "&Well for work...": the working-well selection, parented by `main` (whose
// title shows the well chosen). Also used by Q7-programs that need a well.
void chooseWorkWell(QWidget *main);

// The title of the main frame for a working well: field + " \ " + number.
QString workWellTitle(const QString &field, const QString &number);

} // namespace kvelt::db::ui
