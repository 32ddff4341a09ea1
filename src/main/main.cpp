// kvelt: the desktop program.
#include "main/DesktopApp.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Numbers are read and written with '.', whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("kvelt"));
    QApplication::setApplicationVersion(QStringLiteral(KVELT_VERSION));
    // One icon for the main window, the document windows and the dialogs.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kvelt.svg")));

    QStringList files = QApplication::arguments();
    files.removeFirst();

    int rc = 1;
    {
        kvelt::DesktopApp desktop;
        desktop.installTerminationHandlers();
        if (desktop.start(files))
            rc = app.exec();
        if (!desktop.shutdown() && rc == 0)
            rc = 1;
    }
    return rc;
}
