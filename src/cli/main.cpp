// kvelt-cli: the headless face of the workstation.
#include "base/UserInteraction.h"
#include "cli/Cli.h"
#include "init/Subsystems.h"

#include <QGuiApplication>
#include <QDir>

#include <cerrno>
#include <clocale>
#include <sys/stat.h>
#include <unistd.h>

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
    // rather than a warning on every command.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kvelt-runtime-" + QByteArray::number(getuid());
        if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = QCoreApplication::arguments().mid(1);
    kvelt::initSubsystems();
    kvelt::CliInteraction cli(kvelt::Answer::No);
    kvelt::setInteraction(&cli);
    const int rc = kvelt::cli::dispatch(args);
    kvelt::setInteraction(nullptr);
    return rc;
}
