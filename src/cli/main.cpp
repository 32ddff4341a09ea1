// kvelt-cli: the headless face of the workstation.
#include "base/Paths.h"
#include "base/UserInteraction.h"
#include "cli/Cli.h"
#include "init/Subsystems.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <clocale>

namespace kvelt::cli {
int dispatch(const QStringList &args);
}

int main(int argc, char **argv)
{
    // Rendering commands need fonts, so a GUI application on the offscreen
    // platform unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform wants a runtime folder; give it a private one
    // rather than a warning on every command (never one another user made).
    QString freshRuntime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        bool fresh = false;
        const QString dir = kvelt::privateRuntimeDir(QDir::tempPath(), &fresh);
        if (!dir.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
        if (fresh)
            freshRuntime = dir;
    }
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = QCoreApplication::arguments().mid(1);
    kvelt::initSubsystems();
    kvelt::CliInteraction cli(kvelt::Answer::No);
    kvelt::setInteraction(&cli);
    const int rc = kvelt::cli::dispatch(args);
    kvelt::setInteraction(nullptr);
    if (!freshRuntime.isEmpty())
        QDir(freshRuntime).removeRecursively();
    return rc;
}
