/*
 * Works out which graduations folder to use from the stored path, and prepares that folder at
 * start-up. An empty stored path is replaced by the default folder before the tool file is
 * installed into whatever folder graduationsFolder then returns.
 */
#include "tools/GraduationsFolder.h"
#include "tools/ToolBase.h"

#include "app/AppContext.h"
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace kvelt::tools {

QString defaultGraduationsFolder(const QString &programFolder) { return joinPath(programFolder, QStringLiteral("Graduations")); }

QString graduationsFolder(const AppContext &app)
{
    const QString stored = app.gradPath();
    if (!stored.isEmpty() && QFileInfo(stored).isAbsolute())
        return QDir::cleanPath(stored);
    return defaultGraduationsFolder(app.programFolder());
}

bool prepareGraduationsFolder(AppContext &app)
{
    // Only an empty path is overwritten. A relative stored path stays stored as it is, but
    // graduationsFolder still passes over it.
    if (app.gradPath().isEmpty())
        app.setGradPath(defaultGraduationsFolder(app.programFolder()));
    return installDefaultToolFile(graduationsFolder(app));
}

} // namespace kvelt::tools
